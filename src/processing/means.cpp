// Annual means: missing months left out, the sum always divided by 12.
#include "processing/means.h"

#include <cmath>
#include <cstddef>

#include "processing/extended_math.h"

namespace {

bool in_period(const RunParameters& parameters, std::int32_t year) {
    return parameters.period_start <= year && year <= parameters.period_end;
}

void put_means_line(ResultWriter& means, const YearRecord& record) {
    put_integer(means, record.year);
    put_char(means, ' ');
    put_real(means, annual_mean(record.months));
    put_line_end(means);
}

// Only the months of records inside the period are converted; the others are
// checked for form, so the walk ends exactly where pass 1's did.
void write_station_means(const RunParameters& parameters, TokenReader& station, ResultWriter& means) {
    YearRecord record;
    while (read_int(station, record.year)) {
        if (in_period(parameters, record.year)) {
            if (!read_months(station, record.months)) break;
            put_means_line(means, record);
        } else if (!skip_months(station)) {
            break;
        }
    }
}

}  // namespace

double annual_mean(const double (&months)[MonthsPerYear]) {
    double sum = 0.0;
    for (double month : months)
        if (std::fabs(month) < MissingThreshold) sum = extended_add(sum, month);
    return extended_mean_scale(sum);
}

ResultOutcome write_annual_means(const RunParameters& parameters, const SelectionTable& table,
                                 const std::string& list_name, const std::string& means_name,
                                 WalkStorage& storage, WriteBuffer& buffer) {
    prepare_extended_precision();
    // Created before the station list is read, so it exists after every run.
    ResultWriter means = begin_result_file(means_name, buffer);
    TokenReader list = open_token_reader(list_name, storage.list_buffer);
    std::size_t station_index = 0;
    while (read_station_entry(list, storage.entry)) {
        station_file_name(storage.entry.code, storage.station_file);
        TokenReader station = open_token_reader(storage.station_file, storage.station_buffer);
        if (station_index < table.flags.size() && table.flags[station_index] == 1)
            write_station_means(parameters, station, means);
        ++station_index;
        close_token_reader(station);
    }
    close_token_reader(list);
    return finish_result_file(means);
}
