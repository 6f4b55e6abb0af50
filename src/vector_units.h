// The vector units as one table: each entry supplies every stage's code that
// depends on the unit (the walks over a station file, with the byte classes,
// the carriage-return and Ctrl-Z look of the text buffer, the record runs
// and the conversion of plain values; the annual sums of several records;
// the means lines four at once). One entry is chosen once, before the first
// file is read; the run hands its walks to the passes, each called once a
// file or a block of records. The table sits above the stages: it
// assembles their instances, and they never call up into it for a walk.
//
// Keeps: every entry gives the same bytes in both result files, the same
// console listing and the same warnings as the plain-word entry, the
// reference, for every input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "input/records.h"
#include "input/vector_code.h"

struct MonthRule;

struct RecordWalkRequest;

struct VectorUnit {
    UnitName name;
    const char* label;  // as --version names it
    bool (*runs_here)();

    // Both passes' walks over a station file (records.h), the record runs
    // and the text buffer's look at each piece built for the unit.
    StationWalks station_walks;

    // The steps of those walks on their own, for the tests and fuzzers that
    // hold each unit to the reference; the run never calls them: the text
    // buffer's look at a piece, and one walk over runs of records.
    char* (*first_joining_return)(char* first, char*& last, bool& text_ends);
    RecordRun (*walk_plain_records)(TokenReader& reader, const RecordWalkRequest& request);

    // The annual sums of `count` records (twelve months each) and their
    // marks, as annual_sums.
    bool (*annual_sums)(const double (*months)[12], int count, const MonthRule& rule, double* sums);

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
