// The rows of the means table, beside the means file in pass 2.
#include "processing/means_table.h"

#include <cmath>
#include <string_view>

#include "processing/means.h"
#include "processing/text_form.h"

namespace {

constexpr std::string_view TableHeader = "entry,code,year,mean,valid_months,valid_mean";

// A row after its start: "YEAR,MEAN,MONTHS,VALID_MEAN" and the line end.
constexpr std::size_t RowRestSize = IntegerTextSize + 1 + RealTextSize + 1 + 2 + 1 + RealTextSize + 2;

int months_counted(const double (&months)[MonthsPerYear]) {
    int counted = 0;
    for (double month : months) counted += std::fabs(month) < MissingThreshold ? 1 : 0;
    return counted;
}

std::size_t row_rest_text(std::int32_t year, double mean, double sum, const double (&months)[MonthsPerYear],
                          char* text) {
    // The means line's own text, its one space turned into a comma.
    std::size_t n = integer_real_text(year, mean, text);
    for (std::size_t i = 0; i < n; ++i) {
        if (text[i] == ' ') {
            text[i] = ',';
            break;
        }
    }
    text[n++] = ',';
    int counted = months_counted(months);
    if (counted >= 10) text[n++] = '1';
    text[n++] = static_cast<char>('0' + counted % 10);
    text[n++] = ',';
    if (counted > 0) n += real_text(sum / counted, text + n);
    text[n++] = ResultLineEnd[0];
    text[n++] = ResultLineEnd[1];
    return n;
}

}  // namespace

void put_table_header(ResultWriter& table) {
    put_bytes(table, TableHeader.data(), TableHeader.size());
    put_line_end(table);
}

void table_row_start(std::size_t entry, const std::string& code, std::string& start) {
    start = std::to_string(entry);
    start += ',';
    if (code.find_first_of(",\"") == std::string::npos) {
        start += code;
    } else {
        start += '"';
        for (char c : code) {
            if (c == '"') start += '"';
            start += c;
        }
        start += '"';
    }
    start += ',';
}

void put_table_rows(ResultWriter& table, const std::string& start, const std::int32_t* years, const double* means,
                    const double* sums, const double (*months)[MonthsPerYear], int count) {
    for (int k = 0; k < count; ++k) {
        put_bytes(table, start.data(), start.size());
        char rest[RowRestSize];
        put_bytes(table, rest, row_rest_text(years[k], means[k], sums[k], months[k], rest));
    }
}
