// Which vector unit classifies the windows: chosen once, from what the
// processor has, capped where the build asks for a narrower one so that each
// unit's path can be tested on a machine that has a wider one.
#include "input/byte_classes.h"

#include "input/byte_classes_avx2.h"
#include "input/byte_classes_sse2.h"

namespace {

ByteUnit widest_byte_unit() {
#if defined(STATION_MEANS_BYTE_CLASSES_SWAR)
    return ByteUnit::Swar;
#else
#if defined(STATION_MEANS_HAS_AVX2) && !defined(STATION_MEANS_BYTE_CLASSES_SSE2)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") &&
        __builtin_cpu_supports("popcnt"))
        return ByteUnit::Avx2;
#endif
#if defined(STATION_MEANS_HAS_SSE2)
    return ByteUnit::Sse2;
#else
    return ByteUnit::Swar;
#endif
#endif
}

}  // namespace

ByteUnit chosen_byte_unit() {
    static const ByteUnit unit = widest_byte_unit();
    return unit;
}

bool bit_deposit_is_fast() {
#if defined(STATION_MEANS_HAS_AVX2)
    static const bool fast = [] {
        __builtin_cpu_init();
        return !__builtin_cpu_is("amdfam17h");
    }();
    return fast;
#else
    return false;
#endif
}
