// The record runs stage of the token reader: whole records taken together
// from the marks of classified windows, for the record readers; and the
// plain paths the token rules try first, each taking what it can from the
// marks of a window and leaving the rest. All of it is defined in
// record_runs.cpp.
#pragma once

#include <cstdint>

#include "input/token_reader.h"
#include "input/vector_code.h"

// Records of one integer followed by reals, taken together.
struct RecordRun {
    std::int64_t count = 0;  // records taken
    std::int32_t first = 0;  // the integer of the first record taken
    std::int32_t last = 0;   // the integer of the last record taken
    // A record's integer is less than the one before it in the run, or
    // may have been cut from a real: the walk may have fallen out of step.
    // Every walk sets it by the same step (take_record); set for a year
    // cut from a real only by the record readers, which can see that.
    bool maybe_out_of_step = false;
};

// The records of `run` added after those already seen, in file order.
inline void add_records(RecordRun& seen, const RecordRun& run) {
    if (run.count == 0) return;
    if (seen.count == 0) seen.first = run.first;
    seen.last = run.last;
    seen.count += run.count;
}

// What a walk over records does with each record's integer.
enum class RecordWalk {
    Count,        // nothing: every record is counted, its first and last integer kept
    StopInRange,  // the first record whose integer lies in the range ends the walk
    KeepInRange,  // a record whose integer lies in the range is kept, its reals converted
};

// The integers, `low` to `high`, that stop or keep records.
struct WalkRange {
    std::int32_t low = 0;
    std::int32_t high = 0;
};

// Where a walk that keeps records puts them: the integer of the k-th in
// keys[k], its reals in values from values[k * reals]; `count` of
// `capacity` taken so far.
struct KeptRecords {
    std::int32_t* keys = nullptr;
    double* values = nullptr;
    int capacity = 0;
    int count = 0;
};

// A walk over records of an integer and `reals` reals.
struct RecordWalkRequest {
    RecordWalk walk = RecordWalk::Count;
    int reals = 0;
    WalkRange range;                // for StopInRange and KeepInRange
    KeptRecords* kept = nullptr;    // for KeepInRange
    // For StopInRange and KeepInRange: the integers are known never to go
    // back, so the first above the range ends the walk, as it would end
    // StopInRange's: no record after it can lie in the range.
    bool in_order = false;
};

// Takes whole records, the reals checked for form only unless the record
// is kept, while each record is plain (one clean run per token, all of it
// in the text at hand) and the walk lets it go on. Reads them exactly as
// read_int and read_reals or skip_reals would; stops before the first
// record it cannot take so, with the read position at that record's start
// and the reader readable, leaving that record to them. A walk that keeps
// records converts their reals exactly as read_reals does, from
// kept->values[kept->count * reals] on, and ends after the record that
// fills `kept`; where this build cannot convert them so, the records of
// the range stop it instead, none kept. Gives back every record taken.
// One instance for each unit the build holds, its steps compiled for the
// unit as one function.
template <UnitName Unit>
RecordRun walk_plain_records(TokenReader& reader, const RecordWalkRequest& request);

// --- for the token rules, in plain words on every processor

// An integer from a clean run of at most eight bytes with no point, ending
// inside the window: read as read_int reads it. False, with nothing
// consumed, for any other token.
bool take_plain_int(TokenReader& reader, std::int32_t& value);

// Takes up to `count` reals in a row from clean runs that end inside the
// window, converted into `values` unless it is null; gives back how many it
// took, the read position at the first real not taken.
int take_plain_reals(TokenReader& reader, double* values, int count);
