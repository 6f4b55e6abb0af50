// Throughput of the token reader on text in memory, in bytes of text per
// second: integers (years), reals with their value (read_real), reals checked
// for form only (skip_real, as pass 1 and the records outside the period read
// them), text tokens (station codes), and whole year records, one by one and
// in runs taken together. The text goes through the run's read buffer
// exactly as a file's bytes would.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "data_text.h"
#include "input/records.h"
#include "input/token_reader.h"
#include "vector_units.h"

namespace {

// Checked before each token or record is appended, so a text ends at least this long, usually a
// few bytes over; measure therefore takes its byte count from text.size().
constexpr std::size_t TextSize = std::size_t{8} << 20;

// Years are drawn evenly from 1 to 100,000, so about nine in ten have five digits. Thirteen go on
// a line, as many numbers as a year record holds, and even the last is followed by a blank or CR
// LF.
std::string years_text() {
    Random r{1};
    std::string text;
    int on_line = 0;
    while (text.size() < TextSize) {
        append_integer(text, 1 + random_below(r, 100'000));
        if (++on_line == 13) {
            text += "\r\n";
            on_line = 0;
        } else {
            text += ' ';
        }
    }
    return text;
}

// The fixed seed gives BM_read_real and BM_skip_real identical bytes, so their results can be
// compared directly. About 3% of the values are -999.9.
std::string months_text() {
    Random r{2};
    std::string text;
    int month = 0;
    while (text.size() < TextSize) {
        append_tenths(text, month_tenths(r, month, 0));
        // Starting again at 0 after twelve values also keeps month a valid index into
        // SeasonTenths.
        if (++month == MonthCount) {
            text += "\r\n";
            month = 0;
        } else {
            text += ' ';
        }
    }
    return text;
}

std::string codes_text() {
    static const char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    Random r{3};
    std::string text;
    int on_line = 0;
    while (text.size() < TextSize) {
        // The draw is 0 to 35, so the terminating NUL at Alphabet[36] is never picked.
        text += Alphabet[random_below(r, 36)];
        text += Alphabet[random_below(r, 36)];
        if (++on_line == 10) {
            text += "\r\n";
            on_line = 0;
        } else {
            text += ' ';
        }
    }
    return text;
}

// Years count up from 1 without gaps. In columns a record takes 84 bytes for its months, 2 for CR
// LF and the year's digits: 87 bytes for year 1, 91 from year 10000 on, so the text holds about
// 92,000 records.
std::string records_text() {
    Random r{4};
    std::string text;
    for (long long year = 1; text.size() < TextSize; ++year) append_record(text, r, year, 0, true);
    return text;
}

// Each iteration opens a new reader at the start of the text, while the buffer is made once,
// outside the timing. The whole text is counted as processed whatever read_all returns, so
// read_all must read to the end for the byte rate to hold.
template <typename ReadAll>
void measure(benchmark::State& state, const std::string& text, ReadAll read_all) {
    ReadBuffer buffer = make_read_buffer();
    std::int64_t tokens = 0;
    for (auto _ : state) {
        TokenReader reader = open_token_reader_on_text(text, buffer);
        tokens += read_all(reader);
        close_token_reader(reader);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
    // The total covers all iterations; kIsRate divides it by the elapsed time to give tokens per
    // second.
    state.counters["tokens"] = benchmark::Counter(static_cast<double>(tokens), benchmark::Counter::kIsRate);
}

void BM_read_int(benchmark::State& state) {
    // The library may call this function several times while it settles the iteration count; being
    // static, the text is built only on the first call.
    static const std::string text = years_text();  // made before the timed loop
    measure(state, text, [](TokenReader& reader) {
        std::int64_t n = 0;
        std::int32_t value = 0;
        while (read_int(reader, value)) {
            // Keeps the compiler from dropping the conversion of a value that is otherwise unused.
            benchmark::DoNotOptimize(value);
            ++n;
        }
        return n;
    });
}

void BM_read_real(benchmark::State& state) {
    static const std::string text = months_text();
    measure(state, text, [](TokenReader& reader) {
        std::int64_t n = 0;
        double value = 0.0;
        while (read_real(reader, value)) {
            benchmark::DoNotOptimize(value);
            ++n;
        }
        return n;
    });
}

void BM_skip_real(benchmark::State& state) {
    static const std::string text = months_text();
    measure(state, text, [](TokenReader& reader) {
        std::int64_t n = 0;
        while (skip_real(reader)) ++n;
        return n;
    });
}

void BM_read_text(benchmark::State& state) {
    static const std::string text = codes_text();
    measure(state, text, [](TokenReader& reader) {
        std::int64_t n = 0;
        std::string code;
        while (read_text(reader, code)) {
            benchmark::DoNotOptimize(code.data());
            ++n;
        }
        return n;
    });
}

void BM_read_year_record(benchmark::State& state) {
    static const std::string text = records_text();
    measure(state, text, [](TokenReader& reader) {
        std::int64_t n = 0;
        YearRecord record;
        while (read_year_record(reader, record)) {
            benchmark::DoNotOptimize(record.months[11]);
            // A record counts as its year plus twelve months, 13 tokens, which keeps the token
            // rate comparable with the single-token benchmarks.
            n += 1 + MonthCount;
        }
        return n;
    });
}

void BM_read_record_year(benchmark::State& state) {
    static const std::string text = records_text();
    measure(state, text, [](TokenReader& reader) {
        std::int64_t n = 0;
        std::int32_t year = 0;
        while (read_record_year(reader, year)) {
            benchmark::DoNotOptimize(year);
            n += 1 + MonthCount;
        }
        return n;
    });
}

// Pass 1 as selection walks a station: runs of plain records taken together,
// any other record read alone.
void BM_count_year_records(benchmark::State& state) {
    static const std::string text = records_text();
    measure(state, text, [](TokenReader& reader) {
        YearWalk walk;
        run_unit().station_walks.count_year_records(reader, walk);
        benchmark::DoNotOptimize(walk.seen.last);
        return walk.seen.count * (1 + MonthCount);
    });
}

}  // namespace

BENCHMARK(BM_read_int);
BENCHMARK(BM_read_real);
BENCHMARK(BM_skip_real);
BENCHMARK(BM_read_text);
BENCHMARK(BM_read_year_record);
BENCHMARK(BM_read_record_year);
BENCHMARK(BM_count_year_records);

BENCHMARK_MAIN();
