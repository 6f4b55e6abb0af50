// Entry point: arguments and environment are ignored; the run works on the
// fixed files of the current working folder.
#include <new>

#include "run_driver.h"

int main() {
    std::unique_ptr<WorkingStorage> storage = obtain_working_storage();
    if (!storage) return report_missing_storage();
    try {
        return run_station_means(*storage);
    } catch (const std::bad_alloc&) {
        // A station list far beyond the usual size can still outgrow memory.
        return report_missing_storage();
    }
}
