// Entry point: the usage and version texts on request; otherwise a run on
// the fixed files of the current folder, or of the folder given.
#include <new>

#include "run_arguments.h"
#include "run_driver.h"

int main(int argc, char** argv) {
    RunCommand command = read_run_command(argc, argv);
    if (command.request == RunRequest::Usage) {
        write_usage();
        return RunCompleted;
    }
    if (command.request == RunRequest::Version) {
        write_version();
        return RunCompleted;
    }
    if (command.request == RunRequest::FolderMissing) return report_folder_missing(command);
    if (command.request == RunRequest::UnknownOption) return report_unknown_option(command);
    if (command.request == RunRequest::ThresholdRefused) return report_threshold_refused();
    std::unique_ptr<WorkingStorage> storage = obtain_working_storage();
    if (!storage) return report_missing_storage();
    if (command.ignored_arguments > 0) warn_ignored_arguments(command);
    if (command.has_folder && !enter_run_folder(command.folder)) return RunNotStarted;
    try {
        return run_station_means(*storage, command.options);
    } catch (const std::bad_alloc&) {
        // A station list far beyond the usual size can still outgrow memory.
        return report_missing_storage();
    }
}
