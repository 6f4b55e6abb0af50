// The record runs stage of the token reader: whole records taken together
// from the marks of classified windows, for the record readers; and the
// plain paths the token rules try first, each taking what it can from the
// marks of a window and leaving the rest. All of it is defined in
// record_runs.cpp.
#pragma once

#include <cstdint>

#include "input/token_reader.h"
#include "vector_units.h"

// Records of one integer followed by reals, taken together.
struct RecordRun {
    std::int64_t count = 0;  // records taken
    std::int32_t first = 0;  // the integer of the first record taken
    std::int32_t last = 0;   // the integer of the last record taken
    // A record's integer may be less than the one before it, or cut from a
    // real: the walk may have fallen out of step. Set where it cannot be
    // ruled out cheaply; never clear where it holds.
    bool maybe_out_of_step = false;
};

// The records of `run` added after those already seen, in file order.
inline void add_records(RecordRun& seen, const RecordRun& run) {
    if (run.count == 0) return;
    if (seen.count == 0) seen.first = run.first;
    seen.last = run.last;
    seen.count += run.count;
}

// Takes whole records of an integer and `reals` reals, the reals checked for
// form only, while each record is plain (one clean run per token, all of it
// in the text at hand) and its integer lies outside `stop_low` to
// `stop_high` (none when `stop_low` is greater). Reads them exactly as
// read_int and skip_reals would; stops before the first record it cannot
// take so, with the read position at that record's start and the reader
// readable, leaving that record to them.
RecordRun skip_plain_records(TokenReader& reader, int reals, std::int32_t stop_low, std::int32_t stop_high);

// Takes whole records as skip_plain_records does, except that a record whose
// integer lies in `keep_low` to `keep_high` does not stop the run: it is
// kept, its integer in keys[k] and its reals, converted exactly as
// read_reals converts them, from values[k * reals] on, for the k-th record
// kept. Stops as skip_plain_records stops, or after the `capacity`-th record
// kept. Gives back every record taken; `kept` says how many of them were
// kept. Where reals cannot be converted so, the records to be kept stop the
// run as in skip_plain_records and none is kept.
RecordRun keep_plain_records(TokenReader& reader, int reals, std::int32_t keep_low, std::int32_t keep_high,
                             std::int32_t* keys, double* values, int capacity, int& kept);

// --- for the token rules and the table of units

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
