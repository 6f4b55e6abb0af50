// The vector units as one table: each entry supplies every stage's code that
// depends on the unit (the byte classes and the carriage-return and Ctrl-Z
// look of the text buffer, the record runs, the conversion of plain values,
// the annual sums of several records, the means lines four at once). One
// entry is chosen once, before the first file is read, and every stage
// calls through it.
//
// Keeps: every entry gives the same bytes in both result files, the same
// console listing and the same warnings as the plain-word entry, the
// reference, for every input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

struct TokenReader;
struct RecordRun;
struct RecordWalkRequest;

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

struct VectorUnit {
    UnitName name;
    const char* label;  // as --version names it
    bool (*runs_here)();

    // The text buffer: the Ctrl-Z that ends a piece's text and the first
    // carriage return that joins the bytes on either side.
    char* (*first_joining_return)(char* first, char*& last, bool& text_ends);

    // The record runs, as walk_plain_records, take_plain_reals and
    // take_plain_int take them.
    RecordRun (*walk_records)(TokenReader& reader, const RecordWalkRequest& request);
    int (*take_reals)(TokenReader& reader, double* values, int count);
    bool (*take_int)(TokenReader& reader, std::int32_t& value);

    // The annual sums of `count` records (twelve months each), as annual_sums.
    void (*annual_sums)(const double (*months)[12], int count, double* sums);

    // Four usual means lines at once, as integer_real_lines4 writes them;
    // null where they are not all usual. Null for a unit without it.
    char* (*usual_lines4)(const std::int32_t* years, const double* means, const char* line_end, char* out);
};

// Every unit this executable holds, the plain-word reference first, then
// narrowest to widest.
std::span<const VectorUnit> held_units();

// The unit of this run: the widest the processor runs.
extern const VectorUnit* RunUnit;
inline const VectorUnit& run_unit() { return *RunUnit; }

// The widest unit of held_units() that this processor runs (up to the one
// a build for measuring a narrower unit names).
const VectorUnit& widest_unit_here();

// A held unit by its label, or null.
const VectorUnit* held_unit(const char* label);

// For tests, which run each unit the processor has against the reference:
// every stage after this call goes through `unit`.
void use_unit_for_run(const VectorUnit& unit);

// Whether the AVX2 unit's bit deposit (pdep) is one quick instruction: the
// AMD processors of family 17h run it as microcode, tens of times slower
// than the steps it saves.
bool bit_deposit_is_fast();
