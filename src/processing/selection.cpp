// Station selection: the first and last record of each station data file
// against the requested period.
#include "processing/selection.h"

#include "input/reading_warnings.h"
#include "platform_files.h"

namespace {

// Lists the data file as soon as its open was tried, so a reader of the
// console sees each station before its records are read.
void list_station_file(const std::string& name) {
    std::string line = name;
    line += "\r\n";
    write_console(line.data(), line.size());
}

void add_record_years(RecordYears& years, const RecordRun& seen) {
    if (seen.count == 0) return;
    if (!years.any || seen.first < years.earliest_first) years.earliest_first = seen.first;
    if (!years.any || seen.last > years.latest_last) years.latest_last = seen.last;
    years.any = true;
}

std::int32_t select_one_station(const RunParameters& parameters, WalkStorage& storage, RecordYears& years,
                                bool& years_in_order) {
    years_in_order = false;
    station_file_name(storage.entry.code, storage.station_file);
    TokenReader station = open_token_reader(storage.station_file, storage.station_buffer);
    list_station_file(storage.station_file);
    if (station.open_error != 0) {
        warn_station_file_unreadable(storage.station_file, station.open_error);
        close_token_reader(station);
        return station_flag(parameters, false, 0, 0);
    }

    // A walk that ends anywhere but at the end of the text has left records
    // out, and one whose years may have fallen out of step or whose lines
    // may end in CR alone may have read them wrongly, and one that read no
    // record or met a Ctrl-Z with text after it has not read what the file
    // holds: it says so once the file is closed.
    YearWalk walk;
    storage.walks.count_year_records(station, walk);
    const RecordRun& seen = walk.seen;
    WalkSigns signs;
    signs.stopped = walk.stopped;
    signs.maybe_joined = station.maybe_joined;
    signs.maybe_out_of_step = seen.maybe_out_of_step;
    signs.no_record = !walk.stopped && seen.count == 0;
    signs.ended_at_mark = station.ended_at_mark;
    signs.text_after_mark = station.text_after_mark;
    close_token_reader(station);
    if (worth_a_look(signs)) warn_station_file_reading(storage.station_file, storage.station_buffer, signs);
    add_record_years(years, seen);
    years_in_order = !seen.maybe_out_of_step;
    return station_flag(parameters, seen.count > 0, seen.first, seen.last);
}

}  // namespace

std::int32_t station_flag(const RunParameters& parameters, bool has_records, std::int32_t first_year,
                          std::int32_t last_year) {
    if (!has_records) return 0;
    return first_year <= parameters.period_start && last_year >= parameters.period_end ? 1 : 0;
}

std::size_t select_stations(const RunParameters& parameters, const std::string& list_name, SelectionTable& table,
                            WalkStorage& storage) {
    table.flags.clear();
    table.years_in_order.clear();
    table.list_hash = 0;
    table.years = RecordYears{};
    TokenReader list = open_token_reader(list_name, storage.list_buffer);
    if (list.open_error != 0) warn_station_list_unreadable(list_name, list.open_error);
    bool stopped = false;
    while (list.open_error == 0 && !at_text_end(list)) {
        if (!read_station_entry(list, storage.entry)) {
            stopped = true;
            break;
        }
        bool years_in_order = false;
        table.flags.push_back(select_one_station(parameters, storage, table.years, years_in_order));
        table.years_in_order.push_back(years_in_order);
        table.list_hash = add_code_hash(table.list_hash, storage.entry.code);
    }
    WalkSigns signs;
    signs.stopped = stopped;
    signs.maybe_joined = list.maybe_joined;
    signs.ended_at_mark = list.ended_at_mark;
    signs.text_after_mark = list.text_after_mark;
    close_token_reader(list);
    if (worth_a_look(signs)) warn_station_list_reading(list_name, storage.list_buffer, signs);
    return table.flags.size();
}

bool list_changed(const ListCheck& check, const SelectionTable& table) {
    return check.entries != table.flags.size() || check.list_hash != table.list_hash;
}

bool nothing_selected(const SelectionTable& table) {
    for (std::int32_t flag : table.flags)
        if (flag == 1) return false;
    return !table.flags.empty();
}

ResultOutcome write_selection_report(const RunParameters& parameters, const SelectionTable& table,
                                     std::size_t station_count, const std::string& report_name,
                                     WriteBuffer& buffer) {
    ResultWriter report = begin_result_file(report_name, buffer);
    put_integer(report, parameters.period_start);
    put_char(report, ' ');
    put_integer(report, parameters.period_end);
    put_char(report, ' ');
    put_integer(report, parameters.carried_value);
    put_line_end(report);
    for (std::size_t i = 0; i < station_count; ++i) {
        put_integer(report, table.flags[i]);
        put_line_end(report);
    }
    return finish_result_file(report);
}
