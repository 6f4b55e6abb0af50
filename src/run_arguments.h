// The command line: the options of a run, and the usage and version texts,
// which must never start a run that overwrites the result files.
#pragma once

#include <string>
#include <string_view>

#include "run_driver.h"

enum class RunRequest {
    Run,
    Usage,          // --help, -h or /?
    Version,        // --version
    FolderMissing,  // -C or --directory with nothing after it
    UnknownOption,  // an argument that begins with "-" and is no option
    ThresholdRefused,  // --missing-from without a positive number after it
};

struct RunCommand {
    RunRequest request = RunRequest::Run;
    RunOptions options;
    // Arguments that do not begin with "-": stored scripts may pass them,
    // so they are ignored, with a warning naming the first.
    std::string_view first_ignored;
    int ignored_arguments = 0;
    bool has_folder = false;
    std::string folder;              // the last folder given, as given
    std::string_view folder_option;  // with FolderMissing: how the option was written
    std::string_view unknown_option;  // with UnknownOption: the argument as given
};

RunCommand read_run_command(int argc, const char* const* argv);

// Both on standard output, each line ended by CR LF like every line of the tool.
void write_usage();
void write_version();

// The version text: the version, then the vector unit of the run and the
// units the executable holds.
std::string version_text();

// Names the first ignored argument, how many more there are, and the folder
// the run works in.
void warn_ignored_arguments(const RunCommand& command);

// The message for a folder option without its folder; gives back the status.
int report_folder_missing(const RunCommand& command);

// The message for an argument that looks like an option but is none; gives
// back the status.
int report_unknown_option(const RunCommand& command);
// The message for a refused --missing-from; gives back the status.
int report_threshold_refused();

// Makes the given folder the working folder of the run. False, with its
// message written, when it cannot be entered.
bool enter_run_folder(const std::string& folder);
