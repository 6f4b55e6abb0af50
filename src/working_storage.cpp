// Where the run's working storage comes from: the heap, once per run.
#include <new>

#include "run_driver.h"

std::unique_ptr<WorkingStorage> obtain_working_storage() {
    try {
        auto storage = std::make_unique<WorkingStorage>();
        prepare_working_storage(*storage);
        return storage;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
