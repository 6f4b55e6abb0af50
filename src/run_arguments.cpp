// Reading the command line, and the usage and version texts.
#include "run_arguments.h"

#include <cmath>
#include <string>
#include <string_view>

#include "input/real_form.h"
#include "platform_files.h"
#include "vector_units.h"
#include "warning_line.h"

#ifndef STATION_MEANS_VERSION
// Used when the build gives no version. Whatever is defined must be a string literal, because
// VersionText joins it to its neighbours by literal concatenation.
#define STATION_MEANS_VERSION "unknown"
#endif

namespace {

constexpr std::string_view UsageText =
    "Usage: station_means [--table] [--strict] [--missing-from X]\r\n"
    "                     [-C DIR | --directory=DIR]\r\n"
    "       station_means --help | --version\r\n"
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
    "\r\n"
    "Options:\r\n"
    "  --table              also write m_out.csv: entry,code,year,mean,valid_months,\r\n"
    "                       valid_mean, one row per line of m_out.dat\r\n"
    "  --strict             end with status 4 when a warning was written\r\n"
    "  --missing-from X     magnitudes of X or more are missing, not of 100 or more\r\n"
    "  -C DIR, --directory DIR, --directory=DIR\r\n"
    "                       work in folder DIR, as if started there\r\n"
    "\r\n"
    "Exit status: 0 run complete; 1 info.dat unusable or a result file not fully\r\n"
    "written; 2 an unknown option, a refused --missing-from, no folder after -C,\r\n"
    "or a folder that cannot be entered; 3 out of memory; 4 with --strict,\r\n"
    "complete but with warnings.\r\n"
    "Manual: man station_means (in the sources: man -l doc/station_means.1)\r\n";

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

// --missing-from X or --missing-from=X at argument `i`, the value after the
// option always taken as its value; false when the threshold is refused.
bool take_missing_from(int argc, const char* const* argv, int& i, MissingFrom& missing_from) {
    constexpr std::string_view ThresholdAssigned = "--missing-from=";
    std::string_view argument = argv[i];
    if (argument.starts_with(ThresholdAssigned)) return read_threshold(argument.substr(ThresholdAssigned.size()), missing_from);
    if (i + 1 == argc) return false;
    return read_threshold(argv[++i], missing_from);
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
        std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h" || argument == "/?") usage = true;
        if (argument == "--version") version = true;
    }
    if (usage || version) {
        command.request = usage ? RunRequest::Usage : RunRequest::Version;
        return command;
    }
    constexpr std::string_view FolderAssigned = "--directory=";
    for (int i = 1; i < argc; ++i) {
        std::string_view argument = argv[i];
        if (argument == "--table") {
            command.options.table = true;
        } else if (argument == "--strict") {
            command.options.strict = true;
        } else if (argument == "-C" || argument == "--directory") {
            if (i + 1 == argc) {
                command.request = RunRequest::FolderMissing;
                command.folder_option = argument;
                return command;
            }
            command.has_folder = true;
            command.folder = argv[++i];
        } else if (argument == "--missing-from" || argument.starts_with("--missing-from=")) {
            if (!take_missing_from(argc, argv, i, command.options.missing_from)) {
                command.request = RunRequest::ThresholdRefused;
                return command;
            }
        } else if (argument.starts_with(FolderAssigned)) {
            command.has_folder = true;
            command.folder = argument.substr(FolderAssigned.size());
        } else if (argument.starts_with('-')) {
            // A mistyped option would otherwise run on the wrong folder.
            command.request = RunRequest::UnknownOption;
            command.unknown_option = argument;
            return command;
        } else {
            if (command.ignored_arguments++ == 0) command.first_ignored = argument;
        }
    }
    return command;
}

void write_usage() {
    prepare_console();
    write_console(UsageText.data(), UsageText.size());
}

// The second line names the vector unit this run chose and the units the
// executable holds, so that a report of a fault names the path that ran.
std::string version_text() {
    std::string text(VersionText);
    text += "vector unit: ";
    text += run_unit().label;
    text += " (held:";
    // Each label brings its own leading space, and the order is that of the table of units, for
    // example "vector unit: avx2 (held: words sse2 avx2)".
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

// Only for a command whose request is FolderMissing; otherwise folder_option is empty and the
// message would name no option.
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

// Must come before the run, whose file names are relative and so follow the working folder. The
// message is built with begin_message and finish_message, so it does not add to the count of
// warnings.
bool enter_run_folder(const std::string& folder) {
    int error = enter_folder(folder);
    if (error == 0) return true;
    WarningLine line;
    begin_message(line);
    put_text(line, "station_means: cannot enter \"");
    // Escapes quotes and hidden bytes and cuts a long name, so the closing quote and the reason
    // after it still fit in the line.
    put_file_name(line, folder);
    put_text(line, "\": ");
    put_text(line, describe_file_error(error));
    finish_message(line);
    return false;
}
