// The table of vector units, and the one choice of a run's unit: the widest
// that the processor runs.
#include "vector_units.h"

#include <cstring>

#include "input/record_runs.h"
#include "input/records.h"
#include "input/text_buffer.h"
#include "processing/annual_sums.h"
#include "processing/text_form.h"

namespace {

bool always_runs() { return true; }

#if defined(STATION_MEANS_HAS_AVX2)
bool avx2_runs_here() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") &&
           __builtin_cpu_supports("popcnt");
}
#endif

// An entry with every stage of the input built for `Unit`, and the
// processing stages that the unit has its own code for.
template <UnitName Unit>
constexpr VectorUnit unit_entry(const char* label, bool (*runs_here)(),
                                bool (*sums)(const double (*)[MonthsPerYear], int, const MonthRule&, double*),
                                char* (*lines4)(const std::int32_t*, const double*, const char*, char*)) {
    return VectorUnit{Unit,
                      label,
                      runs_here,
                      unit_station_walks<Unit>(),
                      &unit_first_joining_return<Unit>,
                      &walk_plain_records<Unit>,
                      sums,
                      lines4};
}

const VectorUnit Units[] = {
    unit_entry<UnitName::Words>("words", &always_runs, &annual_sums_one_by_one, nullptr),
#if defined(STATION_MEANS_HAS_SSE2)
    unit_entry<UnitName::Sse2>("sse2", &always_runs, &annual_sums_in_pairs, nullptr),
#endif
#if defined(STATION_MEANS_HAS_AVX2)
    unit_entry<UnitName::Avx2>("avx2", &avx2_runs_here, &annual_sums_avx2, &usual_lines4_avx2),
#endif
#if defined(STATION_MEANS_HAS_NEON)
    unit_entry<UnitName::Neon>("neon", &always_runs, &annual_sums_in_pairs, nullptr),
#endif
};

}  // namespace

std::span<const VectorUnit> held_units() { return Units; }

const VectorUnit& widest_unit_here() {
    const VectorUnit* widest = &Units[0];
    for (const VectorUnit& unit : Units) {
        if (unit.runs_here()) widest = &unit;
#if defined(STATION_MEANS_WIDEST_UNIT)
        // A build that measures a narrower unit goes no further.
        if (std::strcmp(unit.label, STATION_MEANS_WIDEST_UNIT) == 0) break;
#endif
    }
    return *widest;
}

const VectorUnit* held_unit(const char* label) {
    for (const VectorUnit& unit : Units)
        if (std::strcmp(unit.label, label) == 0) return &unit;
    return nullptr;
}

const VectorUnit* RunUnit = &widest_unit_here();

void use_unit_for_run(const VectorUnit& unit) { RunUnit = &unit; }
