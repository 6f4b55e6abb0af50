// The plain paths of the record runs stage, for the token rules: each takes
// what it can from the marks of a classified window and leaves the rest.
#pragma once

#include <cstdint>

#include "input/token_reader.h"
#include "vector_units.h"

// An integer from a clean run of at most eight bytes with no point, ending
// inside the window: read as read_int reads it. False, with nothing
// consumed, for any other token.
bool take_plain_int(TokenReader& reader, std::int32_t& value);

// Takes up to `count` reals in a row from clean runs that end inside the
// window, converted into `values` unless it is null; gives back how many it
// took, the read position at the first real not taken.
int take_plain_reals(TokenReader& reader, double* values, int count);

// Where a run of plain records puts the records it keeps: the integer of
// the k-th in keys[k], its reals in values from values[k * reals].
struct KeptRecords {
    std::int32_t* keys = nullptr;
    double* values = nullptr;
    int capacity = 0;
    int count = 0;
};

// The record runs of one unit, for its entry in the table of units: as
// skip_plain_records, keep_plain_records (into `kept`, at most 16 reals a
// record), take_plain_reals and take_plain_int take them, once those have
// found that the runs apply.
template <UnitName Unit>
struct RecordRunPaths {
    static RecordRun skip_records(TokenReader& reader, int reals, std::int32_t stop_low, std::int32_t stop_high);
    static RecordRun keep_records(TokenReader& reader, int reals, std::int32_t keep_low, std::int32_t keep_high,
                                  KeptRecords& kept);
    static int take_reals(TokenReader& reader, double* values, int count);
    static bool take_int(TokenReader& reader, std::int32_t& value);
};
