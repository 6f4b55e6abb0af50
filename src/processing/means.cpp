// Annual means: missing months left out, the sum always divided by 12.
#include "processing/means.h"

#include <cmath>
#include <cstddef>

#include "processing/extended_math.h"
#include "input/reading_warnings.h"

namespace {

bool in_period(const RunParameters& parameters, std::int32_t year) {
    return parameters.period_start <= year && year <= parameters.period_end;
}

// One month added to the annual sum, unless it is missing.
double add_month(double sum, double month) {
    return std::fabs(month) < MissingThreshold ? extended_add(sum, month) : sum;
}

void put_means_line(ResultWriter& means, std::int32_t year, double mean) {
    put_integer(means, year);
    put_char(means, ' ');
    put_real(means, mean);
    put_line_end(means);
}

// The means of two records at once: each sum is its own chain of extended
// additions, month by month exactly as annual_mean forms it, and the two
// chains run side by side instead of one waiting on the other.
void put_means_lines_of_two(ResultWriter& means, const std::int32_t* years, const double (*months)[MonthsPerYear]) {
    double first_sum = 0.0;
    double second_sum = 0.0;
    for (int month = 0; month < MonthsPerYear; ++month) {
        first_sum = add_month(first_sum, months[0][month]);
        second_sum = add_month(second_sum, months[1][month]);
    }
    put_means_line(means, years[0], extended_mean_scale(first_sum));
    put_means_line(means, years[1], extended_mean_scale(second_sum));
}

// Records of the period read and not yet written, in file order.
constexpr int HeldRecords = 16;
static_assert(HeldRecords % 2 == 0, "held records are written in pairs");

struct PeriodRecords {
    std::int32_t years[HeldRecords];
    double months[HeldRecords][MonthsPerYear];
    int count = 0;
};

// Writes the held records in pairs, and an odd last one alone: the walk
// writes them when all are held (an even count) and once it is over.
void put_held_means(ResultWriter& means, PeriodRecords& held) {
    int i = 0;
    for (; i + 2 <= held.count; i += 2) put_means_lines_of_two(means, held.years + i, held.months + i);
    if (i < held.count) put_means_line(means, held.years[i], annual_mean(held.months[i]));
    held.count = 0;
}

// Only the months of records inside the period are converted; the others are
// checked for form, so the walk ends exactly where pass 1's did. Records in
// the period are written in their order. Gives back how many lines were
// written.
std::int64_t write_station_means(const RunParameters& parameters, TokenReader& station, ResultWriter& means) {
    std::int64_t lines = 0;
    PeriodRecords held;
    std::int32_t year = 0;
    for (;;) {
        // Runs of plain records, those of the period converted as they go.
        int taken = take_year_records(station, parameters.period_start, parameters.period_end,
                                      held.years + held.count, held.months + held.count, HeldRecords - held.count);
        held.count += taken;
        lines += taken;
        if (held.count == HeldRecords) {
            put_held_means(means, held);
            continue;
        }
        // The record the run stopped at, read one by one.
        if (!read_int(station, year)) break;
        if (in_period(parameters, year)) {
            if (!read_months(station, held.months[held.count])) break;
            held.years[held.count++] = year;
            ++lines;
            if (held.count == HeldRecords) put_held_means(means, held);
        } else if (!skip_months(station)) {
            break;
        }
    }
    put_held_means(means, held);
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

double annual_mean(const double (&months)[MonthsPerYear]) {
    double sum = 0.0;
    for (double month : months) sum = add_month(sum, month);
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
        if (station_index < table.flags.size() && table.flags[station_index] == 1) {
            // An empty period has been named once already, for every station.
            std::int64_t lines = write_station_means(parameters, station, means);
            if (lines == 0 && !period_is_empty(parameters))
                warn_no_record_in_period(storage.station_file, station_index, parameters, means_name);
        }
        ++station_index;
        close_token_reader(station);
    }
    close_token_reader(list);
    return finish_result_file(means);
}
