// The entry point of the test programs that are run once for each vector
// unit: `--vector-unit=NAME` sends every stage of the program's tests
// through that unit instead of the widest the processor has. A unit the
// executable does not hold fails the program; one the processor cannot run
// skips it (exit status 77).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "vector_units.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const char* option = "--vector-unit=";
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], option, std::strlen(option)) != 0) continue;
        const char* label = argv[i] + std::strlen(option);
        const VectorUnit* unit = held_unit(label);
        if (!unit) {
            std::fprintf(stderr, "no vector unit \"%s\" in this build\n", label);
            return 1;
        }
        if (!unit->runs_here()) {
            std::printf("the processor has no %s: skipped\n", label);
            return 77;
        }
        use_unit_for_run(*unit);
        std::printf("every stage through the %s unit\n", label);
    }
    return RUN_ALL_TESTS();
}
