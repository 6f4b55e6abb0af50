// Annual means: missing months left out, the sum always divided by 12.
#include "processing/means.h"

#include <cstddef>
#include <limits>

#include "processing/annual_sums.h"
#include "processing/extended_math.h"
#include "processing/means_table.h"
#include "processing/misjudged_values.h"
#include "input/reading_warnings.h"

namespace {

// Records of the period read and not yet written, in file order.
constexpr int HeldRecords = 64;

struct PeriodRecords {
    std::int32_t years[HeldRecords];
    double months[HeldRecords][MonthsPerYear];
    int count = 0;
};

// Where a station's means go: the means file, and the table with the start
// of the station's rows when there is one.
struct MeansOutput {
    ResultWriter& means;
    ResultWriter* table;
    const std::string& row_start;
};

// The means of the held records, written in their order; the months their
// sums mark are judged for the values the threshold misjudges.
void put_held_means(MeansOutput& out, PeriodRecords& held, MisjudgedCheck& check) {
    double sums[HeldRecords];
    if (annual_sums(held.months, held.count, check.rule, sums)) check_marked_months(held.months, held.count, check);
    double annual_means[HeldRecords];
    for (int k = 0; k < held.count; ++k) annual_means[k] = extended_mean_scale(sums[k]);
    if (out.table)
        put_means_and_rows(out.means, *out.table, out.row_start, held.years, annual_means, sums, held.months,
                           held.count, check.rule.threshold);
    else
        put_integer_real_lines(out.means, held.years, annual_means, held.count);
    held.count = 0;
}

// Only the months of records inside the period are converted; the others are
// checked for form, so the walk ends exactly where pass 1's did, or, for a
// station whose years pass 1 found never to go back, at the first year past
// the period, after which no record can lie in it. Records in the period
// are written in their order. Gives back how many lines were written.
std::int64_t write_station_means(const RunParameters& parameters, const StationWalks& walks, TokenReader& station,
                                 bool years_in_order, MeansOutput& means, MisjudgedCheck& check) {
    std::int64_t lines = 0;
    PeriodRecords held;
    YearWalk walk;
    while (!walk.ended) {
        int taken = walks.take_year_records(station, parameters.period_start, parameters.period_end, years_in_order,
                                      held.years + held.count, held.months + held.count, HeldRecords - held.count,
                                      walk);
        held.count += taken;
        lines += taken;
        if (held.count == HeldRecords) put_held_means(means, held, check);
    }
    put_held_means(means, held, check);
    return lines;
}

// A selected station that gives no lines leaves no mark in the means file,
// where the blocks of the stations are told apart only by counting them.
void warn_no_record_in_period(const std::string& station_file, std::size_t station_index,
                              const RunParameters& parameters, const std::string& means_name) {
    WarningLine line;
    begin_warning(line);
    put_file_name(line, station_file);
    put_text(line, ": selected, but none of its records lies in the period ");
    put_period(line, parameters);
    put_text(line, "; entry ");
    put_number(line, static_cast<std::int64_t>(station_index) + 1);
    put_text(line, " of the station list has no lines in ");
    put_text(line, means_name);
    finish_warning(line);
}

}  // namespace

double annual_mean(const double (&months)[MonthsPerYear], double threshold) {
    return extended_mean_scale(annual_sum(months, threshold));
}

MeansOutcome write_annual_means(const RunParameters& parameters, const SelectionTable& table,
                                const std::string& list_name, const std::string& means_name, WalkStorage& storage,
                                WriteBuffer& buffer, const MeansTableRequest& table_request,
                                const MissingFrom& missing_from) {
    prepare_extended_precision();
    // Created before the station list is read, so it exists after every run;
    // the table with it, once the means file is there to be told apart.
    ResultWriter means = begin_result_file(means_name, buffer);
    ResultWriter rows;
    if (table_request.name) {
        rows = begin_result_file_apart(*table_request.name, *table_request.buffer, table_request.apart,
                                       table_request.apart_count);
        put_table_header(rows);
    }
    MeansOutput out{means, table_request.name ? &rows : nullptr, storage.row_start};
    TokenReader list = open_token_reader(list_name, storage.list_buffer);
    std::size_t station_index = 0;
    // The value last judged sound, carried from file to file: most station
    // lists write one code in every file.
    double judged = std::numeric_limits<double>::quiet_NaN();
    while (read_station_entry(list, storage.entry)) {
        station_file_name(storage.entry.code, storage.station_file);
        // Opened whether the station is selected or not: the run's file
        // events are fixed, every station data file opened and closed once in
        // each pass, so a run touches the same files in the same order as
        // the runs before it.
        TokenReader station = open_token_reader(storage.station_file, storage.station_buffer);
        bool selected = station_index < table.flags.size() && table.flags[station_index] == 1;
        std::int64_t lines = 0;
        MisjudgedCheck check = begin_misjudged_check(missing_from.threshold, judged);
        if (selected) {
            if (out.table) table_row_start(station_index + 1, storage.entry.code, storage.row_start);
            bool years_in_order =
                station_index < table.years_in_order.size() && table.years_in_order[station_index];
            lines = write_station_means(parameters, storage.walks, station, years_in_order, out, check);
            judged = check.rule.judged;
        }
        close_token_reader(station);
        if (selected) {
            // The file is read again only when the check flagged it.
            warn_misjudged_values(storage.station_file, storage.station_buffer, parameters, missing_from, check);
            // An empty period has been named once already, for every station.
            if (lines == 0 && !period_is_empty(parameters))
                warn_no_record_in_period(storage.station_file, station_index, parameters, means_name);
        }
        ++station_index;
    }
    close_token_reader(list);
    MeansOutcome outcome;
    outcome.means = finish_result_file(means);
    if (out.table) outcome.table = finish_result_file(rows);
    return outcome;
}
