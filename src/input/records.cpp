// Record readers: each gives back a record only when every one of its tokens
// was read, so a failed token ends the walk over its file.
#include "input/records.h"

#include "input/text_buffer.h"

ParametersOutcome read_run_parameters(const std::string& name, ReadBuffer& buffer, RunParameters& parameters) {
    ParametersOutcome outcome;
    TokenReader reader = open_token_reader(name, buffer);
    if (reader.open_error != 0) {
        outcome.status = ParametersStatus::CannotOpen;
        outcome.open_error = reader.open_error;
    } else if (!read_int(reader, parameters.period_start) || !read_int(reader, parameters.period_end) ||
               !read_int(reader, parameters.carried_value)) {
        outcome.status = ParametersStatus::TooFewIntegers;
    }
    outcome.maybe_joined = reader.maybe_joined;
    close_token_reader(reader);
    return outcome;
}

bool read_station_entry(TokenReader& reader, StationEntry& entry) {
    return read_text(reader, entry.code) && read_real(reader, entry.aux_real_1) &&
           read_real(reader, entry.aux_real_2) && read_int(reader, entry.aux_int);
}

bool read_months(TokenReader& reader, double (&months)[MonthsPerYear]) {
    return read_reals(reader, months, MonthsPerYear);
}

bool skip_months(TokenReader& reader) { return skip_reals(reader, MonthsPerYear); }

bool read_year_record(TokenReader& reader, YearRecord& record) {
    return read_int(reader, record.year) && read_months(reader, record.months);
}

bool read_record_year(TokenReader& reader, std::int32_t& year) {
    return read_int(reader, year) && skip_months(reader);
}

namespace {

// The records of `run` added after those already seen, and whether the
// years may have fallen out of step where the two meet.
void add_walked_records(RecordRun& seen, const RecordRun& run) {
    if (run.count == 0) return;
    seen.maybe_out_of_step |= run.maybe_out_of_step || (seen.count != 0 && run.first < seen.last);
    add_records(seen, run);
}

bool kept_full(const KeptRecords* kept) { return kept != nullptr && kept->count == kept->capacity; }

enum class RecordByRules { Read, NotRead, PastTheRange };

// The walk's one fall-back: the record where the runs stopped, read by the
// token rules and treated as the walk treats a record (kept when the walk
// keeps its year; past the range, for a walk in order, it is not read).
RecordByRules read_record_by_rules(TokenReader& reader, const RecordWalkRequest& request, RecordRun& seen) {
    std::int32_t year = 0;
    if (!read_int(reader, year)) return RecordByRules::NotRead;
    if (request.in_order && year > request.range.high) return RecordByRules::PastTheRange;
    // A point straight after the year: it may have been cut from a real.
    // The next piece of the text is brought in for it, as the first
    // month's read would bring it in.
    if (reader.pos == reader.end) refill(reader);
    bool maybe_cut = reader.pos < reader.end && *reader.pos == '.';
    KeptRecords* kept = request.kept;
    bool keep = request.walk == RecordWalk::KeepInRange && request.range.low <= year && year <= request.range.high;
    if (keep) {
        auto at = static_cast<std::ptrdiff_t>(kept->count) * MonthsPerYear;
        if (!read_reals(reader, kept->values + at, MonthsPerYear)) return RecordByRules::NotRead;
        kept->keys[kept->count++] = year;
    } else if (!skip_months(reader)) {
        return RecordByRules::NotRead;
    }
    add_walked_records(seen, RecordRun{1, year, year, maybe_cut});
    return RecordByRules::Read;
}

// On through the file: runs of plain records, each record beyond them read
// by the rules, until the text ends, a record cannot be read, or the
// records kept fill their room. The file's pieces are looked at by the
// unit's code, chosen here once.
template <UnitName Unit>
void walk_year_records(TokenReader& reader, const RecordWalkRequest& request, YearWalk& walk) {
    reader.first_joining_return = &unit_first_joining_return<Unit>;
    while (!walk.ended && !kept_full(request.kept)) {
        // The runs read only the text at hand: a file's first piece, or the
        // next once one is used up, is brought in before them, as the
        // record readers would bring it in for the next record.
        if (reader.pos == reader.end) refill(reader);
        add_walked_records(walk.seen, walk_plain_records<Unit>(reader, request));
        if (kept_full(request.kept)) return;
        if (at_text_end(reader)) {
            walk.ended = true;
            return;
        }
        RecordByRules read = read_record_by_rules(reader, request, walk.seen);
        walk.ended = read != RecordByRules::Read;
        walk.stopped = read == RecordByRules::NotRead;
    }
}

}  // namespace

template <UnitName Unit>
void count_year_records(TokenReader& reader, YearWalk& walk) {
    RecordWalkRequest request;
    request.walk = RecordWalk::Count;
    request.reals = MonthsPerYear;
    walk_year_records<Unit>(reader, request, walk);
}

template <UnitName Unit>
int take_year_records(TokenReader& reader, std::int32_t low, std::int32_t high, bool years_in_order,
                      std::int32_t* years, double (*months)[MonthsPerYear], int capacity, YearWalk& walk) {
    KeptRecords kept{years, months[0], capacity, 0};
    RecordWalkRequest request;
    request.walk = RecordWalk::KeepInRange;
    request.reals = MonthsPerYear;
    request.range = WalkRange{low, high};
    request.kept = &kept;
    request.in_order = years_in_order;
    if (capacity > 0) walk_year_records<Unit>(reader, request, walk);
    return kept.count;
}

void pass_records_outside(TokenReader& reader, std::int32_t low, std::int32_t high) {
    RecordWalkRequest request;
    request.walk = RecordWalk::StopInRange;
    request.reals = MonthsPerYear;
    request.range = WalkRange{low, high};
    if (reader.pos == reader.end) refill(reader);
    walk_plain_records<BaselineUnit>(reader, request);
}

#define STATION_MEANS_STATION_WALKS(Unit)                                                                        \
    template void count_year_records<Unit>(TokenReader&, YearWalk&);                                          \
    template int take_year_records<Unit>(TokenReader&, std::int32_t, std::int32_t, bool, std::int32_t*,        \
                                         double (*)[MonthsPerYear], int, YearWalk&);
STATION_MEANS_STATION_WALKS(UnitName::Words)
#if defined(STATION_MEANS_HAS_SSE2)
STATION_MEANS_STATION_WALKS(UnitName::Sse2)
#endif
#if defined(STATION_MEANS_HAS_AVX2)
STATION_MEANS_STATION_WALKS(UnitName::Avx2)
#endif
#if defined(STATION_MEANS_HAS_NEON)
STATION_MEANS_STATION_WALKS(UnitName::Neon)
#endif
#undef STATION_MEANS_STATION_WALKS

void station_file_name(const std::string& code, std::string& name) {
    name.clear();
    name += 't';
    name += code;
    name.append("r.dat");
}
