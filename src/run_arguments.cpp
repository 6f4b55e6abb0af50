// Reading the command line, and the usage and version texts.
#include "run_arguments.h"

#include <cmath>
#include <string>
#include <string_view>

#include "input/real_form.h"
#include "processing/means_table.h"
#include "platform_files.h"
#include "vector_units.h"
#include "warning_line.h"

#ifndef STATION_MEANS_VERSION
#define STATION_MEANS_VERSION "unknown"
#endif

namespace {

// Every option of the command line, in the order the usage text lists them.
// The usage text is made from this table and the command line read with it.
// A new option is an entry here, a case of read_run_command's choice, and
// its part in the README's Options and the man page's OPTIONS, which a test
// holds to name every spelling.
constexpr CommandOption CommandOptions[] = {
    {OptionKind::Usage, {"--help", "-h", "/?"}, "", false, "--help", "", {}},
    {OptionKind::Version, {"--version"}, "", false, "--version", "", {}},
    {OptionKind::Table, {"--table"}, "", false, "[--table]", "--table",
     {"also write m_out.csv: ", TableHeader, ", one row per line of m_out.dat"}},
    {OptionKind::Strict, {"--strict"}, "", false, "[--strict]", "--strict",
     {"end with status 4 when a warning was written"}},
    {OptionKind::MissingFrom, {"--missing-from"}, "--missing-from=", true, "[--missing-from X]", "--missing-from X",
     {"magnitudes of X or more are missing, not of 100 or more"}},
    {OptionKind::Folder, {"-C", "--directory"}, "--directory=", true, "[-C DIR | --directory=DIR]",
     "-C DIR, --directory DIR, --directory=DIR", {"work in folder DIR, as if started there"}},
};

// The lines made from the options fit a terminal of 80 columns.
constexpr std::size_t UsageWidth = 79;
constexpr std::string_view UsageStart = "Usage: station_means ";
constexpr std::string_view UsageAlternative = "       station_means ";
// The column where an option's help begins in the list of options.
constexpr std::size_t HelpColumn = 23;

constexpr std::string_view UsageFiles =
    "Run it in a folder of station files, or name the folder with -C.\r\n"
    "\r\n"
    "Reads   info.dat       first year, last year, a carried value\r\n"
    "        tabl.dat       the station list: code, two reals, an integer per station\r\n"
    "        t<code>r.dat   per station: a year and 12 monthly values per record\r\n"
    "Writes  info_out.dat   the period, then 1 (selected) or 0 per station\r\n"
    "        m_out.dat      year and annual mean, for each selected station's\r\n"
    "                       records in the period (magnitudes of 100 or more\r\n"
    "                       are missing; the sum is divided by 12)\r\n"
    "Lists each station data file on standard output; warnings about input\r\n"
    "that is not used go to standard error.\r\n"
    "\r\n";

constexpr std::string_view UsageStatus =
    "\r\n"
    "Exit status: 0 run complete; 1 info.dat unusable or a result file not fully\r\n"
    "written; 2 an unknown option, a refused --missing-from, no folder after -C,\r\n"
    "or a folder that cannot be entered; 3 out of memory; 4 with --strict,\r\n"
    "complete but with warnings.\r\n"
    "Manual: man station_means (in the sources: man -l doc/station_means.1)\r\n";

// The usage text and the version: shown apart, as the other way to start
// the tool, and not in the list of options.
bool runs_nothing(const CommandOption& option) {
    return option.kind == OptionKind::Usage || option.kind == OptionKind::Version;
}

// The synopses of the options of a run after "Usage: station_means", as many
// to a line as fit, then the usage and version as the other way to start it.
void put_synopsis(std::string& text) {
    text += UsageStart;
    std::size_t column = UsageStart.size();
    bool first = true;
    for (const CommandOption& option : CommandOptions) {
        if (runs_nothing(option)) continue;
        if (!first && column + 1 + option.synopsis.size() > UsageWidth) {
            text += "\r\n";
            text.append(UsageStart.size(), ' ');
            column = UsageStart.size();
        } else if (!first) {
            text += ' ';
            ++column;
        }
        text += option.synopsis;
        column += option.synopsis.size();
        first = false;
    }
    text += "\r\n";
    text += UsageAlternative;
    first = true;
    for (const CommandOption& option : CommandOptions) {
        if (!runs_nothing(option)) continue;
        if (!first) text += " | ";
        text += option.synopsis;
        first = false;
    }
    text += "\r\n";
}

// Where the line of `help` that has `room` columns ends: all of it when it
// fits, else at the last blank or after the last comma that still fits.
std::size_t help_line_end(std::string_view help, std::size_t room) {
    if (help.size() <= room) return help.size();
    std::size_t end = 0;
    for (std::size_t at = 1; at <= room; ++at) {
        if (help[at] == ' ' || (help[at - 1] == ',' && help[at] != ' ')) end = at;
    }
    return end == 0 ? help.size() : end;
}

// An option's help from HelpColumn on, wrapped to the usage width.
void put_option_help(std::string& text, std::string_view help) {
    bool first = true;
    while (!help.empty()) {
        if (!first) text.append(HelpColumn, ' ');
        std::size_t end = help_line_end(help, UsageWidth - HelpColumn);
        text += help.substr(0, end);
        text += "\r\n";
        help.remove_prefix(end);
        if (!help.empty() && help.front() == ' ') help.remove_prefix(1);
        first = false;
    }
}

// Each option of a run: its forms, and its help beside them, or on the next
// lines where the forms leave no room.
void put_option_list(std::string& text) {
    text += "Options:\r\n";
    for (const CommandOption& option : CommandOptions) {
        if (runs_nothing(option)) continue;
        text += "  ";
        text += option.forms;
        std::size_t column = 2 + option.forms.size();
        if (column < HelpColumn) {
            text.append(HelpColumn - column, ' ');
        } else {
            text += "\r\n";
            text.append(HelpColumn, ' ');
        }
        std::string help;
        for (std::string_view piece : option.help) help += piece;
        put_option_help(text, help);
    }
}

// The option that `argument` is, in one of its spellings or as its
// assigned form, with the value that form holds.
struct OptionMatch {
    const CommandOption* option = nullptr;
    bool assigned = false;
    std::string_view value;
};

OptionMatch match_option(std::string_view argument) {
    for (const CommandOption& option : CommandOptions) {
        for (std::string_view spelling : option.spellings) {
            if (!spelling.empty() && argument == spelling) return {&option, false, {}};
        }
        if (!option.assigned.empty() && argument.starts_with(option.assigned))
            return {&option, true, argument.substr(option.assigned.size())};
    }
    return {};
}

// The bytes of an argument a message shows, as many as of a token.
constexpr std::size_t ShownArgumentBytes = 40;

// Whether `text` is a threshold of missing months: one real as the input
// files write it, positive and finite, with no blank in it.
bool read_threshold(std::string_view text, MissingFrom& missing_from) {
    double value = 0.0;
    if (!whole_text_real(text.data(), text.data() + text.size(), value)) return false;
    if (!(value > 0.0) || !std::isfinite(value)) return false;
    missing_from.threshold = value;
    missing_from.written = text;
    return true;
}

constexpr std::string_view VersionText = "station_means " STATION_MEANS_VERSION " (MIT License)\r\n";

}  // namespace

RunCommand read_run_command(int argc, const char* const* argv) {
    RunCommand command;
    // The usage text and the version win wherever they stand, even where a
    // folder is due: nothing is run then.
    bool usage = false;
    bool version = false;
    for (int i = 1; i < argc; ++i) {
        OptionMatch match = match_option(argv[i]);
        if (match.option == nullptr || match.assigned) continue;
        if (match.option->kind == OptionKind::Usage) usage = true;
        if (match.option->kind == OptionKind::Version) version = true;
    }
    if (usage || version) {
        command.request = usage ? RunRequest::Usage : RunRequest::Version;
        return command;
    }
    for (int i = 1; i < argc; ++i) {
        std::string_view argument = argv[i];
        OptionMatch match = match_option(argument);
        if (match.option == nullptr) {
            if (argument.starts_with('-')) {
                // A mistyped option would otherwise run on the wrong folder.
                command.request = RunRequest::UnknownOption;
                command.unknown_option = argument;
                return command;
            }
            if (command.ignored_arguments++ == 0) command.first_ignored = argument;
            continue;
        }
        // The argument after an option that takes a value is always its
        // value, even when it begins with "-".
        bool value_missing = match.option->takes_value && !match.assigned && i + 1 == argc;
        if (match.option->takes_value && !match.assigned && !value_missing) match.value = argv[++i];
        switch (match.option->kind) {
        case OptionKind::Table:
            command.options.table = true;
            break;
        case OptionKind::Strict:
            command.options.strict = true;
            break;
        case OptionKind::MissingFrom:
            if (value_missing || !read_threshold(match.value, command.options.missing_from)) {
                command.request = RunRequest::ThresholdRefused;
                return command;
            }
            break;
        case OptionKind::Folder:
            if (value_missing) {
                command.request = RunRequest::FolderMissing;
                command.folder_option = argument;
                return command;
            }
            command.has_folder = true;
            command.folder = match.value;
            break;
        case OptionKind::Usage:
        case OptionKind::Version:
            break;
        }
    }
    return command;
}

std::span<const CommandOption> command_options() { return CommandOptions; }

std::string usage_text() {
    std::string text;
    put_synopsis(text);
    text += UsageFiles;
    put_option_list(text);
    text += UsageStatus;
    return text;
}

void write_usage() {
    prepare_console();
    std::string text = usage_text();
    write_console(text.data(), text.size());
}

// The second line names the vector unit this run chose and the units the
// executable holds, so that a report of a fault names the path that ran.
std::string version_text() {
    std::string text(VersionText);
    text += "vector unit: ";
    text += run_unit().label;
    text += " (held:";
    for (const VectorUnit& unit : held_units()) {
        text += ' ';
        text += unit.label;
    }
    text += ")\r\n";
    return text;
}

void write_version() {
    prepare_console();
    std::string text = version_text();
    write_console(text.data(), text.size());
}

void warn_ignored_arguments(const RunCommand& command) {
    WarningLine line;
    begin_warning(line);
    put_text(line, command.ignored_arguments == 1 ? "argument \"" : "arguments \"");
    put_shown_bytes(line, command.first_ignored, ShownArgumentBytes);
    put_text(line, "\"");
    if (command.ignored_arguments > 1) {
        put_text(line, " and ");
        put_number(line, command.ignored_arguments - 1);
        put_text(line, " more");
    }
    put_text(line, command.ignored_arguments == 1 ? " is ignored" : " are ignored");
    put_text(line, "; the run works on the files of ");
    if (command.has_folder) {
        put_text(line, "\"");
        put_file_name(line, command.folder);
        put_text(line, "\"");
    } else {
        put_text(line, "the current folder");
    }
    put_text(line, " (see --help)");
    finish_warning(line);
}

int report_folder_missing(const RunCommand& command) {
    prepare_console();
    write_error_line("station_means: " + std::string(command.folder_option) +
                     " needs the folder to work in after it (see --help)");
    return RunNotStarted;
}

int report_unknown_option(const RunCommand& command) {
    prepare_console();
    WarningLine line;
    begin_message(line);
    put_text(line, "station_means: unknown option \"");
    put_shown_bytes(line, command.unknown_option, ShownArgumentBytes);
    put_text(line, "\" (see --help)");
    finish_message(line);
    return RunNotStarted;
}

int report_threshold_refused() {
    prepare_console();
    write_error_line("station_means: --missing-from needs a positive number after it (see --help)");
    return RunNotStarted;
}

bool enter_run_folder(const std::string& folder) {
    int error = enter_folder(folder);
    if (error == 0) return true;
    WarningLine line;
    begin_message(line);
    put_text(line, "station_means: cannot enter \"");
    put_file_name(line, folder);
    put_text(line, "\": ");
    put_text(line, describe_file_error(error));
    finish_message(line);
    return false;
}
