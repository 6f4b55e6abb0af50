// Entry point: the usage and version texts on request; otherwise arguments
// are ignored and the run works on the fixed files of the current folder.
#include <new>

#include "run_arguments.h"
#include "run_driver.h"

int main(int argc, char** argv) {
    RunRequest request = read_run_request(argc, argv);
    if (request == RunRequest::Usage) {
        write_usage();
        return RunCompleted;
    }
    if (request == RunRequest::Version) {
        write_version();
        return RunCompleted;
    }
    std::unique_ptr<WorkingStorage> storage = obtain_working_storage();
    if (!storage) return report_missing_storage();
    if (request == RunRequest::RunIgnoringArguments) warn_ignored_arguments();
    try {
        return run_station_means(*storage);
    } catch (const std::bad_alloc&) {
        // A station list far beyond the usual size can still outgrow memory.
        return report_missing_storage();
    }
}
