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

// "tabl.dat: its station list changed during the run: " to begin with.
void begin_list_changed(WarningLine& line, const std::string& list_name) {
    begin_warning(line);
    put_file_name(line, list_name);
    put_text(line, ": its station list changed during the run: ");
}

void end_list_changed(WarningLine& line, const MeansFiles& files) {
    put_text(line, ", so ");
    put_text(line, files.means);
    put_text(line, " may not match ");
    put_text(line, files.report);
    finish_warning(line);
}

// The list read again is not the one pass 1 read, as when it was rewritten
// during the run or is the report just written: it holds another number of
// entries, or other codes.
void warn_list_changed(const MeansFiles& files, const ListCheck& check, const SelectionTable& selection) {
    WarningLine line;
    begin_list_changed(line, files.list);
    if (check.entries != selection.flags.size()) {
        put_text(line, "it now holds ");
        put_number(line, static_cast<std::int64_t>(check.entries));
        put_text(line, check.entries == 1 ? " entry" : " entries");
        put_text(line, ", not the ");
        put_number(line, static_cast<std::int64_t>(selection.flags.size()));
        put_text(line, " it held when the stations were selected");
    } else {
        put_text(line, "its entries now name other stations than when the stations were selected");
    }
    end_list_changed(line, files);
}

// The results of pass 2: the means file, and the table when one is asked for.
struct MeansResults {
    ResultWriter means;
    ResultWriter rows;
    bool table = false;
};

// Opens the results. The means file is created before the station list is
// read, so it exists after every run; the table with it, once the means file
// is there to be told apart.
void open_means_results(const MeansFiles& files, MeansResults& results) {
    results.means = begin_result_file(files.means, files.buffer);
    const MeansTableRequest& table_request = files.table;
    if (table_request.name) {
        results.table = true;
        results.rows = begin_result_file_apart(*table_request.name, *table_request.buffer, table_request.apart,
                                       table_request.apart_count);
        put_table_header(results.rows);
    }
}

MeansOutcome finish_means_results(MeansResults& results) {
    MeansOutcome outcome;
    outcome.means = finish_result_file(results.means);
    if (results.table) outcome.table = finish_result_file(results.rows);
    return outcome;
}

// Where the walk over the list stands: the entry read last, counted from 0;
// the value last judged sound, carried from file to file, since most station
// lists write one code in every file; and the list held to pass 1's.
struct ListWalk {
    std::size_t station_index = 0;
    double judged = std::numeric_limits<double>::quiet_NaN();
    ListCheck check;
};

// Reads one station of the list: its data file is opened whether the station
// is selected or not, since the run's file events are fixed, every station
// data file opened and closed once in each pass, so a run touches the same
// files in the same order as the runs before it. A selected station's means
// and rows are written, then its warnings given.
void read_one_station(const MeansPass& pass, const MeansFiles& files, WalkStorage& storage, MeansOutput& out,
                      ListWalk& walk) {
    std::size_t station_index = walk.station_index;
    const SelectionTable& table = pass.selection;
    station_file_name(storage.entry.code, storage.station_file);
    TokenReader station = open_token_reader(storage.station_file, storage.station_buffer);
    bool selected = station_index < table.flags.size() && table.flags[station_index] == 1;
    std::int64_t lines = 0;
    MisjudgedCheck check = begin_misjudged_check(pass.missing_from.threshold, walk.judged);
    if (selected) {
        if (out.table) table_row_start(station_index + 1, storage.entry.code, storage.row_start);
        bool years_in_order = station_index < table.years_in_order.size() && table.years_in_order[station_index];
        lines = write_station_means(pass.parameters, storage.walks, station, years_in_order, out, check);
        walk.judged = check.rule.judged;
    }
    close_token_reader(station);
    if (selected) {
        // The file is read again only when the check flagged it.
        warn_misjudged_values(storage.station_file, storage.station_buffer, pass.parameters, pass.missing_from,
                              check);
        // An empty period has been named once already, for every station.
        if (lines == 0 && !period_is_empty(pass.parameters))
            warn_no_record_in_period(storage.station_file, station_index, pass.parameters, files.means);
    }
}

// Walks the station list again, station by station; a list that is not the
// one pass 1 read is named once, at its end.
void walk_station_list(const MeansPass& pass, const MeansFiles& files, WalkStorage& storage, MeansOutput& out) {
    TokenReader list = open_token_reader(files.list, storage.list_buffer);
    ListWalk walk;
    while (read_station_entry(list, storage.entry)) {
        count_entry(walk.check, storage.entry.code);
        read_one_station(pass, files, storage, out, walk);
        ++walk.station_index;
    }
    close_token_reader(list);
    if (list_changed(walk.check, pass.selection)) warn_list_changed(files, walk.check, pass.selection);
}

}  // namespace

double annual_mean(const double (&months)[MonthsPerYear], double threshold) {
    return extended_mean_scale(annual_sum(months, threshold));
}

MeansOutcome write_annual_means(const MeansPass& pass, const MeansFiles& files, WalkStorage& storage) {
    prepare_extended_precision();
    MeansResults results;
    open_means_results(files, results);
    MeansOutput out{results.means, results.table ? &results.rows : nullptr, storage.row_start};
    walk_station_list(pass, files, storage, out);
    return finish_means_results(results);
}
