// The command line: a run takes no arguments, but asking for the usage text
// or the version must never start a run that overwrites the result files.
#pragma once

#include <string>

enum class RunRequest {
    Run,                   // no arguments
    RunIgnoringArguments,  // arguments that mean nothing to the run
    Usage,                 // --help, -h or /?
    Version,               // --version
};

RunRequest read_run_request(int argc, const char* const* argv);

// Both on standard output, each line ended by CR LF like every line of the tool.
void write_usage();
void write_version();

// The version text: the version, then the vector unit of the run and the
// units the executable holds.
std::string version_text();

void warn_ignored_arguments();
