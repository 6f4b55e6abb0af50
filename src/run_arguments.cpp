// Reading the command line, and the usage and version texts.
#include "run_arguments.h"

#include <string>
#include <string_view>

#include "platform_files.h"
#include "vector_units.h"
#include "warning_line.h"

#ifndef STATION_MEANS_VERSION
#define STATION_MEANS_VERSION "unknown"
#endif

namespace {

constexpr std::string_view UsageText =
    "Usage: station_means [--help | --version]\r\n"
    "Run it in a folder of station files; it takes no other arguments.\r\n"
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
    "Exit status: 0 run complete; 1 info.dat unusable or a result file not\r\n"
    "fully written; 3 out of memory.\r\n"
    "Manual: man station_means\r\n";

constexpr std::string_view VersionText = "station_means " STATION_MEANS_VERSION " (MIT License)\r\n";

}  // namespace

RunRequest read_run_request(int argc, const char* const* argv) {
    bool usage = false;
    bool version = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h" || argument == "/?") usage = true;
        if (argument == "--version") version = true;
    }
    if (usage) return RunRequest::Usage;
    if (version) return RunRequest::Version;
    return argc > 1 ? RunRequest::RunIgnoringArguments : RunRequest::Run;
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

void warn_ignored_arguments() {
    WarningLine line;
    begin_warning(line);
    put_text(line, "arguments are ignored; the run works on the files of the current folder (see --help)");
    finish_warning(line);
}
