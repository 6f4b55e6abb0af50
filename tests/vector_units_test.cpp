// Every vector unit the processor runs, held to the plain-word unit stage by
// stage and over whole runs: the pieces of text with their carriage returns
// and Ctrl-Z, the runs of records of both passes, the conversion of plain
// values, the annual sums, the means lines four at once, and the result
// files of a run. A unit the processor lacks is not listed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "input/plain_values_avx2.h"
#include "input/plain_values_neon.h"
#include "input/records.h"
#include "input/text_buffer.h"
#include "processing/annual_sums.h"
#include "processing/text_form.h"
#include "run_driver.h"
#include "vector_units.h"

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

// A unit shown by its name in the test list.
void PrintTo(const VectorUnit* unit, std::ostream* out) { *out << unit->label; }

namespace {

const VectorUnit& words_unit() { return held_units()[0]; }

// The units to hold to the reference: every other unit the processor runs.
std::vector<const VectorUnit*> units_here() {
    std::vector<const VectorUnit*> units;
    for (const VectorUnit& unit : held_units())
        if (&unit != &words_unit() && unit.runs_here()) units.push_back(&unit);
    return units;
}

TEST(VectorUnits, PlainWordsComeFirstAndTheRunTakesTheWidestHere) {
    ASSERT_FALSE(held_units().empty());
    EXPECT_EQ(words_unit().name, UnitName::Words);
    EXPECT_STREQ(words_unit().label, "words");
    EXPECT_EQ(&run_unit(), &widest_unit_here());
#if !defined(STATION_MEANS_WIDEST_UNIT)
    const VectorUnit* widest = &words_unit();
    for (const VectorUnit& unit : held_units())
        if (unit.runs_here()) widest = &unit;
    EXPECT_EQ(&widest_unit_here(), widest);
#endif
}

// What each platform the tool ships for must hold: a build that lost a unit
// would still pass every comparison below.
TEST(VectorUnits, TheBuildHoldsItsPlatformsUnits) {
    std::vector<std::string> labels;
    for (const VectorUnit& unit : held_units()) labels.push_back(unit.label);
#if defined(__x86_64__)
    EXPECT_EQ(labels, (std::vector<std::string>{"words", "sse2", "avx2"}));
#elif defined(__aarch64__)
    EXPECT_EQ(labels, (std::vector<std::string>{"words", "neon"}));
#endif
    for (const VectorUnit& unit : held_units()) EXPECT_EQ(held_unit(unit.label), &unit);
    EXPECT_EQ(held_unit("none"), nullptr);
}

// Every comparison below switches the run's unit: a switch that did
// nothing would hold the widest unit to itself.
TEST(VectorUnits, TheRunTakesTheUnitItIsGiven) {
    for (const VectorUnit& unit : held_units()) {
        if (!unit.runs_here()) continue;
        use_unit_for_run(unit);
        EXPECT_EQ(&run_unit(), &unit) << unit.label;
    }
    use_unit_for_run(widest_unit_here());
}

// A run walks its station files with its unit's walks, whichever unit it
// was given.
TEST(VectorUnits, TheRunWalksStationFilesWithItsUnit) {
    for (const VectorUnit& unit : held_units()) {
        if (!unit.runs_here()) continue;
        use_unit_for_run(unit);
        WalkStorage walk;
        choose_station_walks(walk);
        EXPECT_EQ(walk.walks.count_year_records, unit.station_walks.count_year_records) << unit.label;
        EXPECT_EQ(walk.walks.take_year_records, unit.station_walks.take_year_records) << unit.label;
        // Each entry holds its own unit's walks, not the reference's.
        if (&unit != &words_unit()) {
            EXPECT_NE(unit.station_walks.count_year_records, words_unit().station_walks.count_year_records)
                << unit.label;
        }
    }
    use_unit_for_run(widest_unit_here());
}

class UnitTest : public ::testing::TestWithParam<const VectorUnit*> {
protected:
    const VectorUnit& unit() const { return *GetParam(); }
    void TearDown() override { use_unit_for_run(widest_unit_here()); }
};

std::string unit_label(const ::testing::TestParamInfo<const VectorUnit*>& info) { return info.param->label; }

// Pieces of text as the text buffer sees them: CR LF and LF line ends,
// carriage returns inside tokens, beside blanks and in pairs, a Ctrl-Z now
// and then, at every length around the one- and two-window looks.
std::string random_piece(std::mt19937_64& random, std::size_t size) {
    const std::string bytes = "0123456789 .-\n\t";
    std::string piece;
    while (piece.size() < size) {
        std::uint64_t r = random() % 100;
        if (r < 6) {
            piece += "\r\n";
        } else if (r < 8) {
            piece += '\r';
        } else if (r == 8 && random() % 8 == 0) {
            piece += '\x1a';
        } else {
            piece += bytes[random() % bytes.size()];
        }
    }
    piece.resize(size);
    return piece;
}

TEST_P(UnitTest, PiecesOfTextEndAndJoinAsThePlainWords) {
    std::mt19937_64 random(22);
    for (int n = 0; n < 20000; ++n) {
        std::size_t size = random() % 300;
        std::string piece = random_piece(random, size);
        // Bytes past the piece that a look must never take for its own.
        std::string held = piece + "\r5\x1a" + std::string(64, '\r');
        std::string other = held;
        char* last = held.data() + size;
        char* other_last = other.data() + size;
        bool ends = false;
        bool other_ends = false;
        char* joining = words_unit().first_joining_return(held.data(), last, ends);
        char* other_joining = unit().first_joining_return(other.data(), other_last, other_ends);
        ASSERT_EQ(other_last - other.data(), last - held.data()) << piece;
        ASSERT_EQ(other_ends, ends) << piece;
        ASSERT_EQ(other_joining - other.data(), joining - held.data()) << piece;
    }
}

// Station data files of every kind the record runs meet: plain records
// with CR LF or LF line ends, records spread over lines, exponents, long
// numbers, signs apart from their digits, missing values, a carriage return
// inside a token, now and then a token that ends the file's reading.
std::string random_station_text(std::mt19937_64& random, int records) {
    const char* odd_values[] = {"15e-1", "+.5", "-0", "1234567890.25", "- 5", "7.", ".5", "1\r2", "0042",
                                "-999.9", "12.5-3.0", "99.0", "28.99999999997084", "1e3"};
    std::string text;
    const char* line_end = random() % 2 ? "\r\n" : "\n";
    for (int k = 0; k < records; ++k) {
        int year = 1900 + static_cast<int>(random() % 130);
        if (random() % 50 == 0) text += "+";
        text += std::to_string(year);
        for (int m = 0; m < MonthsPerYear; ++m) {
            text += random() % 30 == 0 ? "\t" : " ";
            std::uint64_t r = random() % 100;
            if (r < 3) {
                text += odd_values[random() % (sizeof odd_values / sizeof odd_values[0])];
            } else if (r < 6) {
                text += "999.9";
            } else {
                int tenths = static_cast<int>(random() % 800) - 400;
                char value[16];
                std::snprintf(value, sizeof value, "%s%d.%d", tenths < 0 ? "-" : "", std::abs(tenths) / 10,
                              std::abs(tenths) % 10);
                text += value;
            }
            if (random() % 40 == 0) text += line_end;
        }
        text += line_end;
        if (random() % 400 == 0) text += random() % 2 ? "x1" : "1,5";
        if (random() % 600 == 0) text += '\x1a';
    }
    return text;
}

// What both passes read of a station data file, as one transcript: pass 1's
// record count, first and last year; pass 2's years and the bits of each
// converted month; and where each walk ended.
std::string read_as_the_passes(const std::string& text, std::size_t buffer_size, std::int32_t low,
                               std::int32_t high) {
    ReadBuffer buffer = make_read_buffer(buffer_size);
    std::string out;
    TokenReader pass1 = open_token_reader_on_text(text, buffer);
    YearWalk walk1;
    run_unit().station_walks.count_year_records(pass1, walk1);
    const RecordRun& seen = walk1.seen;
    out += "pass 1: " + std::to_string(seen.count) + " " + std::to_string(seen.first) + " " +
           std::to_string(seen.last) + " " + std::to_string(seen.maybe_out_of_step) + " " +
           std::to_string(walk1.stopped) + "\n";
    TokenReader pass2 = open_token_reader_on_text(text, buffer);
    std::int32_t years[8];
    double months[8][MonthsPerYear];
    YearWalk walk2;
    while (!walk2.ended) {
        int taken = run_unit().station_walks.take_year_records(pass2, low, high, !seen.maybe_out_of_step, years, months, 8, walk2);
        for (int k = 0; k < taken; ++k) {
            out += std::to_string(years[k]);
            for (double month : months[k]) {
                std::uint64_t bits = 0;
                std::memcpy(&bits, &month, sizeof bits);
                out += " " + std::to_string(bits);
            }
            out += "\n";
        }
    }
    out += "pass 2: " + std::to_string(walk2.seen.count) + " " + std::to_string(walk2.stopped) + "\n";
    out += "ended at mark " + std::to_string(pass2.ended_at_mark) + "\n";
    return out;
}

TEST_P(UnitTest, StationFilesReadAsThePlainWords) {
    std::mt19937_64 random(2222);
    const std::size_t buffer_sizes[] = {41, 64, 100, 257, 4096, ReadBufferSize};
    for (int n = 0; n < 300; ++n) {
        std::string text = random_station_text(random, 1 + static_cast<int>(random() % 60));
        std::size_t buffer_size = buffer_sizes[n % (sizeof buffer_sizes / sizeof buffer_sizes[0])];
        std::int32_t low = 1900 + static_cast<std::int32_t>(random() % 130);
        std::int32_t high = low + static_cast<std::int32_t>(random() % 40);
        use_unit_for_run(words_unit());
        std::string expected = read_as_the_passes(text, buffer_size, low, high);
        use_unit_for_run(unit());
        ASSERT_EQ(read_as_the_passes(text, buffer_size, low, high), expected)
            << "buffer of " << buffer_size << " bytes, period " << low << " to " << high << ", text:\n"
            << text;
    }
}

// Months of every kind the sums meet: tenths, missing values, values whose
// additions are exact only in extended precision, and the sums of four
// whose judgement of exactness turns on the ratio of 2^10.
std::vector<std::vector<double>> sum_cases() {
    std::vector<std::vector<double>> records = {
        {99.0, 28.99999999997084, 0.06249999999998578, -30.06269999997083, 30.0, 0, 0, 0, 0, 0, 0, 0},
        {1e-300, 1.0, -1.0, 99.9, -99.9, 100.0, -100.0, 1e-17, 0.1, 0.2, 0.3, 0.0},
        {-0.0, -0.0, -0.0, -0.0, -0.0, -0.0, -0.0, -0.0, -0.0, -0.0, -0.0, -0.0},
        {1024.0, 1.0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {0.5, 512.0, 999.9, 0.0009765625, 0, 0, 0, 0, 0, 0, 0, 0.1},
        // Sums that a threshold far above 100 lets grow wide, cancel or
        // overflow to an infinity and stay there.
        {0.1, 9999.9, 0.1, 9999.9, -9999.9, 0.1, 1e4, -1e4, 0.2, 9999.8, 0.1, 0.3},
        {1e308, 1e308, -1.0, 0.0, 1e308, 5.0, -1e308, 0, 0, 0, 0, 0},
        {-1.7e308, -1.7e308, 1.0, 2.0, 0, 0, 0, 0, 0, 0, 0, 0},
        {1e300, -1e300, 1e-300, 12345.6, -12345.6, 9999, -9999, 999.9, -999.9, 99999, 0.1, 0}};
    std::mt19937_64 random(7);
    for (int n = 0; n < 4000; ++n) {
        std::vector<double> months;
        for (int m = 0; m < MonthsPerYear; ++m) {
            std::uint64_t r = random() % 10;
            double tenths = static_cast<double>(static_cast<int>(random() % 2000) - 1000) / 10.0;
            double month = r == 0 ? 999.9 : r == 1 ? std::ldexp(tenths, -static_cast<int>(random() % 40)) : tenths;
            // A record in eight with the magnitudes of precipitation in mm.
            if (n % 8 == 0 && r > 1) month = std::ldexp(tenths, static_cast<int>(random() % 8));
            months.push_back(month);
        }
        records.push_back(months);
    }
    return records;
}

TEST_P(UnitTest, AnnualSumsHaveThePlainWordsBits) {
    std::vector<std::vector<double>> records = sum_cases();
    std::vector<double> months(records.size() * MonthsPerYear);
    for (std::size_t k = 0; k < records.size(); ++k)
        std::copy(records[k].begin(), records[k].end(), months.begin() + static_cast<std::ptrdiff_t>(k * MonthsPerYear));
    const auto* as_records = reinterpret_cast<const double (*)[MonthsPerYear]>(months.data());
    const double none = std::numeric_limits<double>::quiet_NaN();
    // The usual threshold, the thresholds of precipitation and pressure, one
    // at which sums overflow, the largest, and one below 1; marks from 99,
    // from the threshold or none, with a value judged or none.
    const MonthRule rules[] = {{100.0, 99.0, none},     {100.0, none, none},     {100.0, 99.0, -999.9},
                               {999.9, 99.0, -999.9},   {1e4, 1e4, 999.9},       {1e300, 99.0, none},
                               {DBL_MAX, 99.0, 1e308},  {0.5, 0.5, none},        {9999.9, none, none}};
    for (const MonthRule& rule : rules) {
        SCOPED_TRACE("threshold " + std::to_string(rule.threshold) + ", marked from " + std::to_string(rule.marked_from));
        // Groups of every count, so that fours, pairs and the rest all meet each record.
        for (int start = 0; start < 8; ++start) {
            for (int count = 0; count <= 9; ++count) {
                std::size_t n = records.size() - static_cast<std::size_t>(start + count);
                for (std::size_t first = static_cast<std::size_t>(start); first < n;
                     first += static_cast<std::size_t>(count + 1)) {
                    double expected[9];
                    double sums[9];
                    bool marks = words_unit().annual_sums(as_records + first, count, rule, expected);
                    ASSERT_EQ(unit().annual_sums(as_records + first, count, rule, sums), marks)
                        << "marks of " << count << " records from " << first;
                    for (int k = 0; k < count; ++k)
                        ASSERT_EQ(std::memcmp(&sums[k], &expected[k], sizeof(double)), 0)
                            << "record " << first + static_cast<std::size_t>(k) << " in a group of " << count
                            << ": " << sums[k] << " for " << expected[k];
                }
            }
        }
    }
}

TEST_P(UnitTest, FourMeansLinesAtOnceReadAsOneByOne) {
    if (!unit().usual_lines4) GTEST_SKIP() << "the unit writes the lines one by one";
    std::vector<double> means = {1.0,      0.99999999, 999999.4, 999999.5, 999999.6,   1e6,      -1.0,
                                 10.6667,  10.66665,   0.5,      -0.0,     123456.5,   2.5,      -33.33333333,
                                 1e-5,     12.5,       100.0,    7.0000005, 1234567.0, 9.9999995};
    std::vector<std::int32_t> years = {0, 1, 1990, 99999999, 100000000, -1, -2147483647 - 1, 2147483647, 7, 20001};
    std::mt19937_64 random(31);
    for (int n = 0; n < 20000; ++n) {
        double scale = std::pow(10.0, static_cast<double>(random() % 8) - 1.0);
        means.push_back(static_cast<double>(static_cast<std::int64_t>(random() % 20000001) - 10000000) / 1e6 * scale);
        years.push_back(static_cast<std::int32_t>(random() % 3000));
    }
    const char line_end[2] = {'\r', '\n'};
    int at_once = 0;
    for (std::size_t i = 0; i + 4 <= means.size(); ++i) {
        std::int32_t four_years[4];
        for (std::size_t k = 0; k < 4; ++k) four_years[k] = years[(i + k) % years.size()];
        char text[IntegerReal4TextSize];
        char* end = unit().usual_lines4(four_years, means.data() + i, line_end, text);
        if (!end) continue;
        ++at_once;
        std::string expected;
        for (std::size_t k = 0; k < 4; ++k) {
            char line[IntegerTextSize + 1 + RealTextSize];
            expected.append(line, integer_real_text(four_years[k], means[i + k], line));
            expected += "\r\n";
        }
        ASSERT_EQ(std::string(text, end), expected) << "from mean " << means[i];
    }
    EXPECT_GT(at_once, 1000) << "too few groups of four usual lines to hold the unit to anything";
}

// The standard output and error of a run in this process, caught in files.
struct CaughtOutput {
    int saved_out = -1;
    int saved_err = -1;
};

CaughtOutput catch_output(const std::filesystem::path& out, const std::filesystem::path& err) {
    std::fflush(nullptr);
    CaughtOutput caught{dup(1), dup(2)};
    FILE* o = std::fopen(out.string().c_str(), "wb");
    FILE* e = std::fopen(err.string().c_str(), "wb");
    dup2(fileno(o), 1);
    dup2(fileno(e), 2);
    std::fclose(o);
    std::fclose(e);
    return caught;
}

void release_output(CaughtOutput& caught) {
    std::fflush(nullptr);
    dup2(caught.saved_out, 1);
    dup2(caught.saved_err, 2);
    close(caught.saved_out);
    close(caught.saved_err);
}

std::string file_bytes(const std::filesystem::path& path) {
    std::string bytes;
    if (FILE* f = std::fopen(path.string().c_str(), "rb")) {
        char chunk[4096];
        for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) bytes.append(chunk, n);
        std::fclose(f);
    }
    return bytes;
}

// A whole run in this process, with the run's unit: the exit status, the
// console, the errors and both result files, in one text.
std::string whole_run(const std::filesystem::path& folder) {
    std::filesystem::path back = std::filesystem::current_path();
    std::filesystem::path out = folder.parent_path() / (folder.filename().string() + ".out");
    std::filesystem::path err = folder.parent_path() / (folder.filename().string() + ".err");
    auto storage = std::make_unique<WorkingStorage>();
    prepare_working_storage(*storage);
    std::filesystem::current_path(folder);
    CaughtOutput caught = catch_output(out, err);
    int status = run_station_means(*storage);
    release_output(caught);
    std::filesystem::current_path(back);
    std::string run = "status " + std::to_string(status) + "\n== console\n" + file_bytes(out) + "== errors\n" +
                      file_bytes(err) + "== info_out.dat\n" + file_bytes(folder / "info_out.dat") +
                      "== m_out.dat\n" + file_bytes(folder / "m_out.dat");
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    return run;
}

void write_bytes(const std::filesystem::path& path, const std::string& bytes) {
    FILE* f = std::fopen(path.string().c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// A station list of many stations, each file of many records of every
// kind, a period that cuts through them, and the worked example's files.
void write_run_files(const std::filesystem::path& folder, std::uint64_t seed) {
    std::mt19937_64 random(seed);
    int first = 1900 + static_cast<int>(random() % 100);
    write_bytes(folder / "info.dat", std::to_string(first) + " " + std::to_string(first + 30) + " 3\r\n");
    std::string list;
    for (int s = 0; s < 12; ++s) {
        std::string code = std::to_string(10 + s);
        list += code + " 1.5 2.5 " + std::to_string(s) + "\r\n";
        write_bytes(folder / ("t" + code + "r.dat"), random_station_text(random, 20 + static_cast<int>(random() % 400)));
    }
    write_bytes(folder / "tabl.dat", list);
}

TEST_P(UnitTest, WholeRunsWriteThePlainWordsBytes) {
    std::filesystem::path root = std::filesystem::temp_directory_path() /
                                 ("station_means_units_" + std::to_string(std::random_device{}()));
    for (std::uint64_t seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        std::filesystem::path folder = root / std::to_string(seed);
        std::filesystem::create_directories(folder);
        write_run_files(folder, seed);
        use_unit_for_run(words_unit());
        std::string expected = whole_run(folder);
        use_unit_for_run(unit());
        std::string run = whole_run(folder);
        ASSERT_EQ(run.size(), expected.size());
        ASSERT_TRUE(run == expected) << run.substr(0, 2000);
    }
    std::filesystem::remove_all(root);
}

// The conversions of several plain values at once that this processor runs,
// four values a call.
struct FourValues {
    const char* unit;
    void (*convert)(const std::uint64_t* words, const std::uint32_t* lengths, double* out);
};

#if defined(STATION_MEANS_HAS_AVX2)
// The unit's way for the records a walk keeps: the words show the lengths.
STATION_MEANS_AVX2_TARGET void avx2_four_values(const std::uint64_t* words, const std::uint32_t*, double* out) {
    plain_values4_of_words(words, out);
}
#endif

#if defined(STATION_MEANS_HAS_NEON)
void neon_four_values(const std::uint64_t* words, const std::uint32_t* lengths, double* out) {
    plain_values2(words, lengths, out);
    plain_values2(words + 2, lengths + 2, out + 2);
}
#endif

std::vector<FourValues> four_values_here() {
    std::vector<FourValues> conversions;
#if defined(STATION_MEANS_HAS_AVX2)
    if (held_unit("avx2")->runs_here()) conversions.push_back({"avx2", &avx2_four_values});
#endif
#if defined(STATION_MEANS_HAS_NEON)
    conversions.push_back({"neon", &neon_four_values});
#endif
    return conversions;
}

// Plain monthly values (an optional sign, digits, at most one point, at most
// eight bytes) converted several at a time must be what strtod makes of each.
TEST(PlainValues, SeveralAtOnceReadAsStrtod) {
    if (four_values_here().empty()) GTEST_SKIP() << "no unit here converts several values at once";
    std::vector<std::string> tokens = {"5", "5.", ".5", "-.5", "+7", "-0", "0.0", "12345678", "-1234567",
                                       "+1234567", "1234567.", ".1234567", "-999.9", "0.000001", "9999999.",
                                       "-9.99999", "100", "+.1", "-3.0", "21.8"};
    std::mt19937_64 random(4);
    for (int n = 0; n < 20000; ++n) {
        std::string token;
        int signs = static_cast<int>(random() % 3);
        if (signs == 1) token += '-';
        if (signs == 2) token += '+';
        int digits = 1 + static_cast<int>(random() % static_cast<unsigned>(8 - token.size()));
        int point = static_cast<int>(random() % static_cast<unsigned>(digits + 2)) - 1;  // -1: none
        for (int i = 0; i < digits; ++i) {
            if (i == point && token.size() < 8) token += '.';
            if (token.size() < 8) token += static_cast<char>('0' + random() % 10);
        }
        if (point == digits && token.size() < 8) token += '.';
        bool has_digit = token.find_first_of("0123456789") != std::string::npos;
        if (has_digit) tokens.push_back(token);
    }
    while (tokens.size() % 4 != 0) tokens.push_back("1");
    for (const FourValues& conversion : four_values_here()) {
        SCOPED_TRACE(conversion.unit);
        for (std::size_t i = 0; i < tokens.size(); i += 4) {
            std::uint64_t words[4];
            std::uint32_t lengths[4];
            for (std::size_t k = 0; k < 4; ++k) {
                // After the token, a blank and then whatever the text holds
                // next, as in a window: none of it may count.
                static const char Blanks[] = " \t\n\v\f\r";
                static const char Next[] = "0123456789.-+ \n";
                char bytes[8];
                for (char& byte : bytes) byte = Next[random() % (sizeof Next - 1)];
                if (tokens[i + k].size() < 8) bytes[tokens[i + k].size()] = Blanks[random() % (sizeof Blanks - 1)];
                std::memcpy(bytes, tokens[i + k].data(), tokens[i + k].size());
                std::memcpy(&words[k], bytes, sizeof bytes);
                lengths[k] = static_cast<std::uint32_t>(tokens[i + k].size());
            }
            double values[4];
            conversion.convert(words, lengths, values);
            for (std::size_t k = 0; k < 4; ++k) {
                double expected = std::strtod(tokens[i + k].c_str(), nullptr);
                ASSERT_EQ(std::memcmp(&values[k], &expected, sizeof expected), 0)
                    << tokens[i + k] << " read as " << values[k] << ", strtod gives " << expected;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryUnitHere, UnitTest, ::testing::ValuesIn(units_here()), unit_label);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(UnitTest);

}  // namespace
