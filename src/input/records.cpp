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

bool read_record_year(TokenReader& reader, std::int32_t& year, bool& maybe_cut) {
    if (!read_int(reader, year)) return false;
    // A point straight after the year; the next piece of the text is
    // brought in for it, as the first month's read would bring it in.
    if (reader.pos == reader.end) refill(reader);
    maybe_cut = reader.pos < reader.end && *reader.pos == '.';
    return skip_months(reader);
}

namespace {

// The runs of records read only the text at hand: a file's first piece, or
// the next once one is used up, is brought in before them, as the record
// readers would bring it in for the next record.
void bring_in_text(TokenReader& reader) {
    if (reader.pos == reader.end) refill(reader);
}

}  // namespace

RecordRun skip_year_records(TokenReader& reader, std::int32_t low, std::int32_t high) {
    bring_in_text(reader);
    return skip_plain_records(reader, MonthsPerYear, low, high);
}

int take_year_records(TokenReader& reader, std::int32_t low, std::int32_t high, std::int32_t* years,
                      double (*months)[MonthsPerYear], int capacity) {
    bring_in_text(reader);
    int converted = 0;
    keep_plain_records(reader, MonthsPerYear, low, high, years, months[0], capacity, converted);
    return converted;
}

void station_file_name(const std::string& code, std::string& name) {
    name.clear();
    name += 't';
    name += code;
    name.append("r.dat");
}
