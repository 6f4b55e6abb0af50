// The rows of the means table, formed in pass 2 from the means lines.
#include "processing/means_table.h"

#include <cmath>
#include <cstring>
#include <string_view>

#include "processing/text_form.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr std::string_view TableHeader = "entry,code,year,mean,valid_months,valid_mean";

// The text of a means line without its line end: "YEAR MEAN".
constexpr std::size_t LineTextSize = IntegerTextSize + 1 + RealTextSize;

// Bytes copied at once: a row's start and a mean's text are most often no
// longer, and every text they come from and go to has that much room past it.
constexpr std::size_t CopyBytes = 16;

// A row after its start: "YEAR,MEAN,MONTHS,VALID_MEAN" and the line end,
// with room for the copies past its end.
constexpr std::size_t RowRestSize = LineTextSize + 1 + 2 + 1 + RealTextSize + 2 + CopyBytes;

// Lines of four at a time, with room for the copies past the last.
constexpr std::size_t LinesSize = IntegerReal4TextSize + CopyBytes;

// Copies `size` bytes; where the source and the target have room past them,
// all in one copy of a fixed size.
void copy_text(char* out, const char* text, std::size_t size) {
    if (size <= CopyBytes)
        std::memcpy(out, text, CopyBytes);
    else
        std::memcpy(out, text, size);
}

int months_counted(const double (&months)[MonthsPerYear], double threshold_value) {
#if defined(__SSE2__)
    // Two months at a time: a bit for each whose magnitude is below the mark.
    const __m128d magnitude_bits = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFF));
    const __m128d threshold = _mm_set1_pd(threshold_value);
    int counted = 0;
    for (int m = 0; m < MonthsPerYear; m += 2) {
        __m128d magnitude = _mm_and_pd(_mm_loadu_pd(months + m), magnitude_bits);
        int kept = _mm_movemask_pd(_mm_cmplt_pd(magnitude, threshold));
        counted += (kept & 1) + (kept >> 1);
    }
    return counted;
#else
    int counted = 0;
    for (double month : months) counted += std::fabs(month) < threshold_value ? 1 : 0;
    return counted;
#endif
}

// Where the byte `c` first stands in `text`, which holds it and has room
// for CopyBytes past its start.
std::size_t find_byte(const char* text, char c) {
#if defined(__SSE2__)
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
    int found = _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)));
    if (found != 0) return static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(found)));
#endif
    std::size_t at = 0;
    while (text[at] != c) ++at;
    return at;
}

// The row after its start, from the means line's text (`line`, `size`
// bytes, with room for CopyBytes past it) into `out` of RowRestSize bytes.
// Gives back the end.
char* put_row_rest(const char* line, std::size_t size, double mean, double sum,
                   const double (&months)[MonthsPerYear], double threshold, char* out) {
    copy_text(out, line, size);
    std::size_t space = find_byte(line, ' ');
    out[space] = ',';
    char* at = out + size;
    *at++ = ',';
    int counted = months_counted(months, threshold);
    if (counted >= 10) *at++ = '1';
    *at++ = static_cast<char>('0' + counted % 10);
    *at++ = ',';
    if (counted > 0) {
        double valid_mean = sum / static_cast<double>(counted);
        // Twelve months: the division most often gives the mean itself,
        // whose text is at hand.
        if (valid_mean == mean && std::signbit(valid_mean) == std::signbit(mean)) {
            copy_text(at, line + space + 1, size - space - 1);
            at += size - space - 1;
        } else {
            at += real_text(valid_mean, at);
        }
    }
    *at++ = ResultLineEnd[0];
    *at++ = ResultLineEnd[1];
    return at;
}

// A station's row start, kept with room for one copy of a fixed size.
struct RowStart {
    const std::string& text;
    char padded[CopyBytes] = {};
    bool short_text = false;
};

void put_row(ResultWriter& w, RowStart& start, const char* line, std::size_t size, double mean, double sum,
             const double (&months)[MonthsPerYear], double threshold) {
    // Formed in the buffer itself where it has room for the longest row.
    if (start.short_text && w.buffer_size - w.used >= CopyBytes + RowRestSize) {
        char* out = w.buffer + w.used;
        std::memcpy(out, start.padded, CopyBytes);
        char* end = put_row_rest(line, size, mean, sum, months, threshold, out + start.text.size());
        w.used += static_cast<std::size_t>(end - out);
        return;
    }
    put_bytes(w, start.text.data(), start.text.size());
    char rest[RowRestSize];
    char* end = put_row_rest(line, size, mean, sum, months, threshold, rest);
    put_bytes(w, rest, static_cast<std::size_t>(end - rest));
}

// The lines in `text`, each ended by CR LF, and the row of each.
void put_rows_of_lines(ResultWriter& table, RowStart& start, const char* text, const double* means,
                       const double* sums, const double (*months)[MonthsPerYear], int count, double threshold) {
    for (int k = 0; k < count; ++k) {
        std::size_t size = find_byte(text, ResultLineEnd[0]);
        put_row(table, start, text, size, means[k], sums[k], months[k], threshold);
        text += size + 2;
    }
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

void put_means_and_rows(ResultWriter& means_file, ResultWriter& table, const std::string& start_text,
                        const std::int32_t* years, const double* means, const double* sums,
                        const double (*months)[MonthsPerYear], int count, double threshold) {
    RowStart start{start_text};
    start.short_text = start_text.size() <= CopyBytes;
    if (start.short_text) std::memcpy(start.padded, start_text.data(), start_text.size());
    char lines[LinesSize];
    int i = 0;
    // Four lines at a time, as the means file has them written without a table.
    for (; i + 4 <= count; i += 4) {
        std::size_t n = integer_real_lines4(years + i, means + i, ResultLineEnd, lines);
        put_bytes(means_file, lines, n);
        put_rows_of_lines(table, start, lines, means + i, sums + i, months + i, 4, threshold);
    }
    for (; i < count; ++i) {
        std::size_t n = integer_real_text(years[i], means[i], lines);
        lines[n++] = ResultLineEnd[0];
        lines[n++] = ResultLineEnd[1];
        put_bytes(means_file, lines, n);
        put_rows_of_lines(table, start, lines, means + i, sums + i, months + i, 1, threshold);
    }
}
