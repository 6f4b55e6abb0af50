// The records of the three input files and the readers that take them one
// complete record at a time: the run parameters, station entries, year records.
#pragma once

#include <cstdint>
#include <string>

#include "input/record_runs.h"
#include "input/token_reader.h"

struct RunParameters {
    std::int32_t period_start = 0;
    std::int32_t period_end = 0;
    std::int32_t carried_value = 0;  // passed on to the selection report, never interpreted
};

// A first year after the last: no record can lie in the period.
inline bool period_is_empty(const RunParameters& parameters) {
    return parameters.period_start > parameters.period_end;
}

struct StationEntry {
    std::string code;
    double aux_real_1 = 0.0;
    double aux_real_2 = 0.0;
    std::int32_t aux_int = 0;
};

constexpr int MonthsPerYear = 12;

struct YearRecord {
    std::int32_t year = 0;
    double months[MonthsPerYear] = {};
};

enum class ParametersStatus { Read, CannotOpen, TooFewIntegers };

struct ParametersOutcome {
    ParametersStatus status = ParametersStatus::Read;
    int open_error = 0;  // with CannotOpen: the system's reason
    bool maybe_joined = false;  // a carriage return may have joined two tokens
};

// Reads the three integers of the run parameter file; anything after them is
// never looked at.
ParametersOutcome read_run_parameters(const std::string& name, ReadBuffer& buffer, RunParameters& parameters);

// The next complete station entry; false when there is none.
bool read_station_entry(TokenReader& reader, StationEntry& entry);

// The next complete year record; false when there is none. The run never
// calls it (its walks take records in runs, or the year and the months
// apart): it is the plain token-by-token reading that the tests hold the
// record walks to, and the benchmarks measure them against.
bool read_year_record(TokenReader& reader, YearRecord& record);

// The year of the next complete record, its months checked for form but not
// converted: selection looks only at years.
bool read_record_year(TokenReader& reader, std::int32_t& year);

// A walk over the year records of one station file, the records taken in
// runs where they are plain (token_reader.h) and one by one by the token
// rules where they are not; either way every year is seen in file order.
struct YearWalk {
    // Every record read so far. Its maybe_out_of_step is set where the
    // years may have fallen out of step: a year less than the one before,
    // or one that may have been cut from the front of a real (a point
    // straight after it).
    RecordRun seen;
    bool stopped = false;  // a record could not be read: the rest of the file is not used
    bool ended = false;    // the walk is over: the text is read to its end, or it stopped
};

// Pass 1's walk: every record of the file counted, its months checked for
// form but not converted, to the end of the text or the first record that
// cannot be read.
template <UnitName Unit>
void count_year_records(TokenReader& reader, YearWalk& walk);

// Pass 2's walk: on from where `walk` left off, the records whose year
// lies in `low` to `high` taken, each year into `years` and its months,
// converted as read_months converts them, into `months`; the others
// checked for form. Ends, `walk.ended` set, where count_year_records ends,
// or once `capacity` records are taken, for the caller to walk on. With
// `years_in_order` (count_year_records found that no year goes back) it
// ends, the same, at the first year past `high`: no record after it lies
// in the range. Gives back how many it took.
template <UnitName Unit>
int take_year_records(TokenReader& reader, std::int32_t low, std::int32_t high, bool years_in_order,
                      std::int32_t* years, double (*months)[MonthsPerYear], int capacity, YearWalk& walk);

// The records up to the next whose year lies in `low` to `high`, passed in
// runs and checked for form only, with the baseline unit: for a file read
// again to name what a warning found, which a record read by the token
// rules then goes on from. Stops at that record's start, or where the runs
// stop, the reader readable.
void pass_records_outside(TokenReader& reader, std::int32_t low, std::int32_t high);

// Both passes' walks of one unit, an entry of the table of units: chosen
// once for the run, called once for each station file (pass 1) or each
// block of its records (pass 2). The walks read the file's pieces with the
// unit's look at them too, chosen once for the file.
struct StationWalks {
    void (*count_year_records)(TokenReader& reader, YearWalk& walk) = nullptr;
    int (*take_year_records)(TokenReader& reader, std::int32_t low, std::int32_t high, bool years_in_order,
                             std::int32_t* years, double (*months)[MonthsPerYear], int capacity,
                             YearWalk& walk) = nullptr;
};

template <UnitName Unit>
constexpr StationWalks unit_station_walks() {
    return StationWalks{&count_year_records<Unit>, &take_year_records<Unit>};
}

// The twelve months of a record whose year has been read.
bool read_months(TokenReader& reader, double (&months)[MonthsPerYear]);
bool skip_months(TokenReader& reader);

// "t" + the code exactly as read + "r.dat", into `name`.
void station_file_name(const std::string& code, std::string& name);
