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

std::int32_t select_one_station(const RunParameters& parameters, WalkStorage& storage, bool& years_in_order) {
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
    // may end in CR alone may have read them wrongly: it says so once the
    // file is closed.
    YearWalk walk;
    storage.walks.count_year_records(station, walk);
    bool maybe_joined = station.maybe_joined;
    close_token_reader(station);
    if (walk.stopped || walk.seen.maybe_out_of_step || maybe_joined)
        warn_station_file_reading(storage.station_file, storage.station_buffer, walk.stopped, maybe_joined);
    const RecordRun& seen = walk.seen;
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
    TokenReader list = open_token_reader(list_name, storage.list_buffer);
    if (list.open_error != 0) warn_station_list_unreadable(list_name, list.open_error);
    bool stopped = false;
    while (list.open_error == 0 && !at_text_end(list)) {
        if (!read_station_entry(list, storage.entry)) {
            stopped = true;
            break;
        }
        bool years_in_order = false;
        table.flags.push_back(select_one_station(parameters, storage, years_in_order));
        table.years_in_order.push_back(years_in_order);
    }
    bool maybe_joined = list.maybe_joined;
    close_token_reader(list);
    if (stopped || maybe_joined) warn_station_list_reading(list_name, storage.list_buffer, stopped, maybe_joined);
    return table.flags.size();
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
