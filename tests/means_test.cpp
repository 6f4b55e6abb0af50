// The annual mean of one record: missing months left out, the sum divided by
// 12, the sum and product in extended precision, as the means pass forms it.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "double_rounding.h"
#include "processing/annual_sums.h"
#include "processing/extended_math.h"
#include "processing/means.h"
#include "processing/text_form.h"
#include "vector_units.h"

namespace {

// The sums under the usual threshold, nothing marked.
const MonthRule UsualRule{MissingThreshold, std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::quiet_NaN()};

struct MeanCase {
    const char* name;
    double months[MonthsPerYear];
    const char* text;
};

std::string mean_text(const double (&months)[MonthsPerYear]) {
    char text[RealTextSize];
    return std::string(text, real_text(annual_mean(months), text));
}

TEST(AnnualMean, Table) {
    const MeanCase cases[] = {
        {"eleven tens and one missing", {10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, -999.9}, "9.16667"},
        {"exactly 100 is missing", {100, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, "0.916667"},
        {"exactly -100 is missing", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, -100}, "0.916667"},
        {"just inside the threshold",
         {-99.99, -99.99, -99.99, -99.99, -99.99, -99.99, -99.99, -99.99, -99.99, -99.99, -99.99, -99.99},
         "-99.99"},
        {"rounds up to 100",
         {99.999996, 99.999996, 99.999996, 99.999996, 99.999996, 99.999996, 99.999996, 99.999996, 99.999996,
          99.999996, 99.999996, 99.999996},
         "100"},
        {"a small mean in scientific form", {0.0006, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "5e-05"},
        {"all missing", {-999.9, -999.9, 999.9, 100, -100, 1e300, -999.9, -999.9, -999.9, -999.9, -999.9, -999.9},
         "0"},
        {"months 1 to 12", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, "6.5"},
        {"a cold winter", {-5.2, -3.1, 0.4, 6.8, 12.5, 17.9, 20.3, 19.6, 14.2, 8.1, 1.7, -2.9}, "7.525"},
        {"cancelling to zero", {1.5, -1.5, 2.25, -2.25, 0, 0, 0, 0, 0, 0, 0, 0}, "0"},
    };
    for (const MeanCase& c : cases) EXPECT_EQ(mean_text(c.months), c.text) << c.name;
}

TEST(AnnualMean, AllMissingIsPositiveZero) {
    const double months[MonthsPerYear] = {-999.9, -999.9, -999.9, -999.9, -999.9, -999.9,
                                          -999.9, -999.9, -999.9, -999.9, -999.9, -999.9};
    double mean = annual_mean(months);
    EXPECT_EQ(mean, 0.0);
    EXPECT_FALSE(std::signbit(mean));
}

// Where one rounding and two disagree: 90 plus 2^-47 + 2^-66 rounds at 64
// bits to a tie that then goes to even at double precision.
TEST(AnnualMean, SumIsRoundedTwiceAsInExtendedPrecision) {
    const double months[MonthsPerYear] = {90, 0x1.00002p-47, -999.9, -999.9, -999.9, -999.9,
                                          -999.9, -999.9, -999.9, -999.9, -999.9, -999.9};
    EXPECT_EQ(annual_mean(months), 0x1.ep+2);
}

// The sum of one record as the integer path forms it, month by month, apart
// from any shortcut of the sums.
double reference_sum(const double (&months)[MonthsPerYear], double threshold = MissingThreshold) {
    double sum = 0.0;
    for (double month : months) sum = soft_extended_add(sum, std::fabs(month) < threshold ? month : 0.0);
    return sum;
}

// A month for the chain whose sum so far is `sum`: mostly one-decimal values,
// and among them missing markers, zeros of both signs, values at the
// threshold, tiny and subnormal values, and values near half a unit of the
// sum's last place, where one rounding and two differ.
double random_month(std::mt19937_64& rng, double sum) {
    switch (rng() % 16) {
        case 0: return -999.9;
        case 1: return (rng() & 1) != 0 ? 0.0 : -0.0;
        case 2: return (rng() & 1) != 0 ? 99.99999999999999 : -100.0;
        case 3: return (rng() & 1) != 0 ? 1e-310 : 1e-7;
        case 4: return std::numeric_limits<double>::quiet_NaN();
        case 5:
        case 6:
        case 7: {
            if (sum == 0.0) break;
            double unit = std::nextafter(std::fabs(sum), 2e3) - std::fabs(sum);
            double near_half = unit / 2 * (1 + static_cast<double>(static_cast<std::int64_t>(rng() % 9) - 4) * 0x1p-40);
            return (rng() & 1) != 0 ? near_half : -near_half;
        }
        default: break;
    }
    return static_cast<double>(static_cast<std::int64_t>(rng() % 1001) - 500) / 10.0;
}

// A magnitude of 100 or more is missing, as users' files mark it, unless a
// threshold is given; the sums of several records rely on a finite one to
// leave out their checks for NaN.
// The months just either side of 100, and markers beyond double's range, in
// every place of a group of records, must give the sums of that rule, so the
// test fails wherever the threshold is moved.
TEST(AnnualSums, MonthsEitherSideOfOneHundred) {
    const double below = std::nextafter(100.0, 0.0);
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double pattern[] = {100.0, -100.0, below, -below, inf, -inf, nan, 1.5, below, below};
    constexpr int Records = 16;
    double months[Records][MonthsPerYear];
    double expected[Records];
    for (int r = 0; r < Records; ++r) {
        double sum = 0.0;
        for (int m = 0; m < MonthsPerYear; ++m) {
            double month = pattern[static_cast<std::size_t>(r * 3 + m * (r % 4 + 1)) % std::size(pattern)];
            months[r][m] = month;
            sum = soft_extended_add(sum, std::fabs(month) < 100.0 ? month : 0.0);
        }
        expected[r] = sum;
    }
    for (int count : {Records, 3, 1}) {
        double sums[Records];
        annual_sums(months, count, UsualRule, sums);
        for (int r = 0; r < count; ++r) {
            EXPECT_EQ(std::bit_cast<std::uint64_t>(sums[r]), std::bit_cast<std::uint64_t>(expected[r]))
                << "record " << r << " of " << count << ": " << sums[r] << ", not " << expected[r];
            EXPECT_EQ(std::bit_cast<std::uint64_t>(annual_mean(months[r])),
                      std::bit_cast<std::uint64_t>(soft_extended_mean_scale(expected[r])))
                << "record " << r;
        }
    }
}

// Records summed together, by the vector unit where there is one, must each
// have the bits of their own month-by-month extended sum, whichever record of
// a group takes the slower additions and however many are summed at once.
TEST(AnnualSums, EveryRecordHasTheBitsOfItsOwnChain) {
    std::mt19937_64 rng{0x5A75'0000'0000'0002u};
    constexpr int Most = 16;
    long differ = 0;
    long rounded_twice = 0;
    for (int round = 0; round < 4000; ++round) {
        for (int count = 1; count <= Most; ++count) {
            double months[Most][MonthsPerYear];
            double expected[Most];
            for (int i = 0; i < count; ++i) {
                double sum = 0.0;
                for (double& month : months[i]) {
                    month = random_month(rng, sum);
                    double kept = std::fabs(month) < MissingThreshold ? month : 0.0;
                    double once = sum + kept;
                    sum = soft_extended_add(sum, kept);
                    if (std::bit_cast<std::uint64_t>(once) != std::bit_cast<std::uint64_t>(sum)) ++rounded_twice;
                }
                expected[i] = reference_sum(months[i]);
            }
            double sums[Most];
            annual_sums(months, count, UsualRule, sums);
            for (int i = 0; i < count; ++i) {
                if (std::bit_cast<std::uint64_t>(sums[i]) != std::bit_cast<std::uint64_t>(expected[i]) &&
                    ++differ <= 10)
                    ADD_FAILURE() << "record " << i << " of " << count << ": " << std::hexfloat << sums[i]
                                  << ", expected " << expected[i];
            }
        }
    }
    EXPECT_EQ(differ, 0);
    // The cases must reach the additions where plain double sums would be wrong.
    if (!double_addition_rounds_once()) return note_double_rounding("that the cases round twice");
    EXPECT_GT(rounded_twice, 1000);
}

// Under thresholds far above 100 (and one below it) the months kept can be
// far apart in magnitude, cancel, lie either side of the threshold, or add
// up beyond double's range; every record summed with others must still have
// the bits of its own chain, and its mean those of the reference.
TEST(AnnualSums, OtherThresholdsKeepEveryRecordsOwnChain) {
    std::mt19937_64 rng{0x5A75'0000'0000'0028u};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    long differ = 0;
    for (double threshold : {999.9, 1e4, 9999.9, 1e6, 1e300, std::numeric_limits<double>::max(), 10.0, 0.5}) {
        const MonthRule rule{threshold, nan, nan};
        for (int round = 0; round < 1500; ++round) {
            constexpr int Most = 9;
            int count = 1 + static_cast<int>(rng() % Most);
            double months[Most][MonthsPerYear] = {};
            for (int i = 0; i < count; ++i) {
                for (double& month : months[i]) {
                    switch (rng() % 8) {
                        case 0: month = std::nextafter(threshold, (rng() & 1) != 0 ? 0.0 : HUGE_VAL); break;
                        case 1: month = threshold; break;
                        case 2: month = 0.1; break;
                        case 3: month = threshold * static_cast<double>(rng() % 1000) / 1000.0; break;
                        case 4: month = -months[i][rng() % MonthsPerYear]; break;  // cancels an earlier month, or not
                        default: month = static_cast<double>(static_cast<std::int64_t>(rng() % 200001) - 100000) / 10.0;
                    }
                    if (!std::isfinite(month)) month = threshold;
                    if ((rng() & 3) == 0) month = -month;
                }
            }
            double sums[Most];
            annual_sums(months, count, rule, sums);
            for (int i = 0; i < count; ++i) {
                double expected = reference_sum(months[i], threshold);
                bool same = std::bit_cast<std::uint64_t>(sums[i]) == std::bit_cast<std::uint64_t>(expected) &&
                            std::bit_cast<std::uint64_t>(annual_mean(months[i], threshold)) ==
                                std::bit_cast<std::uint64_t>(soft_extended_mean_scale(expected));
                if (!same && ++differ <= 10)
                    ADD_FAILURE() << "threshold " << threshold << ", record " << i << " of " << count << ": "
                                  << std::hexfloat << sums[i] << ", expected " << expected;
            }
        }
    }
    EXPECT_EQ(differ, 0);
}

// The record's third addition, a little under 0.0625 to a little under 128,
// has operands just under 2^11 apart and is not exact. Judged exact (by a
// bound of 2^11 instead of 2^10) the record keeps its plain double sum, and
// its mean reads 10.6666 instead of 10.6667. It is summed with three other
// records, in each place of its group.
TEST(AnnualSums, AdditionOfOperandsFarApartIsRedoneInEveryPlaceOfAGroup) {
    constexpr double Record[MonthsPerYear] = {99.0, 28.99999999997084, 0.06249999999998578, -30.06269999997083, 30.0,
                                              0, 0, 0, 0, 0, 0, 0};
    constexpr int Group = 4;
    for (int place = 0; place < Group; ++place) {
        SCOPED_TRACE("record " + std::to_string(place) + " of its group");
        double months[Group][MonthsPerYear] = {};
        for (int i = 0; i < Group; ++i)
            for (int m = 0; m < MonthsPerYear; ++m) months[i][m] = i == place ? Record[m] : 1.5;
        double sums[Group];
        annual_sums(months, Group, UsualRule, sums);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(sums[place]), std::bit_cast<std::uint64_t>(reference_sum(months[place])))
            << std::hexfloat << sums[place];
        char text[RealTextSize];
        EXPECT_EQ(std::string(text, real_text(extended_mean_scale(sums[place]), text)), "10.6667");
    }
}

// The x87 control word; some C runtimes start with its precision at 53 bits.
// Where there is none, the integer path forms the means and the same text is
// expected of it.
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
unsigned short x87_control() {
    unsigned short control = 0;
    __asm__ volatile("fnstcw %0" : "=m"(control));
    return control;
}
void set_x87_control(unsigned short control) { __asm__ volatile("fldcw %0" : : "m"(control)); }
#else
unsigned short x87_control() { return 0; }
void set_x87_control(unsigned short) {}
#endif

constexpr unsigned short PrecisionBits = 0x0300;  // the precision control field
constexpr unsigned short Precision53 = 0x0200;

void write_text(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The means file that pass 2 writes for one selected station with this text;
// with a precision field, the x87 unit is set to it before the pass.
std::string means_file_of(const std::string& station_text, const RunParameters& parameters,
                          unsigned short x87_precision = 0) {
    namespace fs = std::filesystem;
    fs::path folder = fs::temp_directory_path() / ("station_means_means_" + std::to_string(std::random_device{}()));
    fs::create_directories(folder);
    fs::path previous = fs::current_path();
    fs::current_path(folder);
    write_text("tabl.dat", "A 0 0 0\r\n");
    write_text("tAr.dat", station_text);
    SelectionTable table;
    table.flags = {1};
    table.list_hash = add_code_hash(0, "A");
    WalkStorage storage;
    storage.walks = run_unit().station_walks;
    storage.list_buffer = make_read_buffer();
    storage.station_buffer = make_read_buffer();
    WriteBuffer buffer = make_write_buffer();
    unsigned short control = x87_control();
    if (x87_precision != 0) set_x87_control(static_cast<unsigned short>((control & ~PrecisionBits) | x87_precision));
    const std::string list = "tabl.dat", means_name = "m_out.dat", report = "info_out.dat";
    MissingFrom missing_from;
    ResultOutcome outcome =
        write_annual_means({parameters, table, missing_from}, {list, means_name, report, buffer}, storage).means;
    set_x87_control(control);
    EXPECT_EQ(replace_result_file(outcome.replacement), 0);
    std::string means = read_text("m_out.dat");
    fs::current_path(previous);
    fs::remove_all(folder);
    EXPECT_EQ(outcome.error, 0);
    return means;
}

// 84.0009 plus 7.1055e-15, the other ten months missing. In extended
// precision the sum is a tie between two doubles, which goes to the even
// one, 84.0009; rounded once to 53 bits it is the next double up, and the
// mean reads 7.00008 instead of 7.00007. Three years, fewer than the means
// are formed at a time. The precision is lowered before the means pass
// starts: the pass must set it back to 64 bits itself.
TEST(MeansFile, IsFormedInExtendedPrecisionWhateverTheX87UnitWasSetTo) {
    const std::string months = " 84.0009 7.1055e-15 -999.9 -999.9 -999.9 -999.9 -999.9 -999.9 -999.9 -999.9 -999.9 -999.9\r\n";
    EXPECT_EQ(means_file_of("1961" + months + "1962" + months + "1963" + months, RunParameters{1961, 1963, 0},
                            Precision53),
              "1961 7.00007\r\n1962 7.00007\r\n1963 7.00007\r\n");
}

// The means of many records are formed several at a time; each line must
// still be its own record's annual mean, in file order, whatever the number
// of records in the period and wherever the records outside it fall. The
// months hold missing markers, -0.0, tiny values (whose sums round twice)
// and the usual one-decimal values.
TEST(MeansFile, EveryRecordOfThePeriodIsItsOwnAnnualMean) {
    std::mt19937_64 rng{0x3EA5'0000'0000'0001u};
    const char* const Odd[] = {"-999.9", "-0.0", "7.105427357601002e-15", "7.1055e-15", "99.99", "-100", "1e-310", "0"};
    for (int count : {1, 2, 7, 8, 9, 15, 16, 17, 31, 33, 100}) {
        std::string text;
        std::string expected;
        for (int i = 0; i < count; ++i) {
            // Years of the period out of order, records outside it between them.
            if (rng() % 3 == 0) text += std::to_string(1700 + static_cast<int>(rng() % 100)) + " 1 2 3 4 5 6 7 8 9 10 11 12\r\n";
            int year = 1900 + static_cast<int>(rng() % 100);
            double months[MonthsPerYear];
            text += std::to_string(year);
            for (double& month : months) {
                std::string token;
                if (rng() % 6 == 0) {
                    token = Odd[rng() % std::size(Odd)];
                } else {
                    token = std::to_string(static_cast<int>(rng() % 801) - 400);
                    token.insert(token.size() - (token.size() > 1 && token[0] != '-' ? 1 : 0), ".");
                    if (token[0] == '.') token.insert(0, "0");
                }
                month = std::strtod(token.c_str(), nullptr);
                text += " " + token;
            }
            text += "\r\n";
            expected += std::to_string(year) + " " + mean_text(months) + "\r\n";
        }
        SCOPED_TRACE(std::to_string(count) + " records in the period");
        EXPECT_EQ(means_file_of(text, RunParameters{1900, 1999, 0}), expected);
    }
}

// Pass 2's reading of the station list held to pass 1's: another number of
// entries, another code anywhere, or the same codes in another order is a
// changed list; the same codes in the same order never are.
struct ListChangeCase {
    const char* name;
    std::vector<std::string> first;   // the codes pass 1 read
    std::vector<std::string> second;  // the codes pass 2 reads
    bool changed;
};

TEST(StationListReadAgain, IsChangedByAnyOtherCodeOrCount) {
    const std::string long_code(20, 'L');
    std::string long_changed = long_code;
    long_changed[10] = 'M';  // in the middle of a code hashed 8 bytes at a time
    const ListChangeCase cases[] = {
        {"unchanged", {"A", "B", "C"}, {"A", "B", "C"}, false},
        {"both empty", {}, {}, false},
        {"a long code unchanged", {long_code, "B"}, {long_code, "B"}, false},
        {"one code changed", {"A", "B", "C"}, {"A", "X", "C"}, true},
        {"the last code changed", {"A", "B", "C"}, {"A", "B", "X"}, true},
        {"a code cut short", {"AB"}, {"A"}, true},
        {"a code made longer", {"A"}, {"AB"}, true},
        {"a long code changed inside", {long_code}, {long_changed}, true},
        {"the same codes in another order", {"A", "B"}, {"B", "A"}, true},
        {"a code twice, one of them moved", {"A", "A", "B"}, {"A", "B", "A"}, true},
        {"fewer entries", {"A", "B"}, {"A"}, true},
        {"none left", {"A"}, {}, true},
        {"more entries", {"A"}, {"A", "B"}, true},
        {"entries where pass 1 read none", {}, {"A"}, true},
        {"an empty code more", {"A"}, {"A", ""}, true},
    };
    for (const ListChangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        SelectionTable table;
        for (const std::string& code : c.first) {
            table.flags.push_back(0);
            table.list_hash = add_code_hash(table.list_hash, code);
        }
        ListCheck check;
        for (const std::string& code : c.second) count_entry(check, code);
        EXPECT_EQ(list_changed(check, table), c.changed);
        EXPECT_EQ(check.entries, c.second.size());
    }
}

}  // namespace
