// Working storage that can never be obtained, for the run that must stop
// before touching any file.
#include "run_driver.h"

std::unique_ptr<WorkingStorage> obtain_working_storage() { return nullptr; }
