// What the code of each vector unit is compiled with: the units this build
// holds, their names, and UnitCode, which compiles a unit's stage as one
// function for its instructions. The stages build their instances from it;
// the table of units (vector_units.h), above them, assembles those.
#pragma once

// The units this build can hold. SSE2 is the x86-64 baseline; AVX2 is
// chosen at run time on the processors that have it, its paths compiled for
// it alone (a target attribute), so the executable still runs on every
// x86-64 (on Windows too: the toolchain file has the assembler turn the
// aligned moves of 32-byte values, which Windows' 16-byte stack alignment
// would break, into unaligned ones); NEON is the AArch64 baseline.
#if defined(__SSE2__)
#define STATION_MEANS_HAS_SSE2 1
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#define STATION_MEANS_HAS_AVX2 1
#define STATION_MEANS_AVX2_TARGET __attribute__((target("avx2,bmi,bmi2,popcnt")))
#endif
#if defined(__aarch64__) && defined(__ARM_NEON) && defined(__GNUC__)
#define STATION_MEANS_HAS_NEON 1
#endif

enum class UnitName { Words, Sse2, Avx2, Neon };

// The unit every processor of the build's architecture has: SSE2 on
// x86-64, NEON on AArch64, plain words elsewhere. Stages that work a token
// at a time use it, with no choice made while they run.
#if defined(STATION_MEANS_HAS_SSE2)
constexpr UnitName BaselineUnit = UnitName::Sse2;
#elif defined(STATION_MEANS_HAS_NEON)
constexpr UnitName BaselineUnit = UnitName::Neon;
#else
constexpr UnitName BaselineUnit = UnitName::Words;
#endif

// Runs `path` with everything it calls inlined into it (flatten) and
// compiled for the unit's instructions, so that a unit's stage is one
// function however many small steps it is written in.
template <UnitName Unit>
struct UnitCode {
    template <class Path>
    [[gnu::flatten]] static auto run(const Path& path) {
        return path();
    }
};

#if defined(STATION_MEANS_HAS_AVX2)
template <>
struct UnitCode<UnitName::Avx2> {
    template <class Path>
    [[gnu::flatten]] STATION_MEANS_AVX2_TARGET static auto run(const Path& path) {
        return path();
    }
};
#endif

// Whether the AVX2 unit's bit deposit (pdep) is one quick instruction: the
// AMD processors of family 17h run it as microcode, tens of times slower
// than the steps it saves.
bool bit_deposit_is_fast();
