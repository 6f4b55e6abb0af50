// The text forms of the result files: integers and six-digit reals.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "processing/text_form.h"

namespace {

std::string real_string(double value) {
    char text[RealTextSize];
    return std::string(text, real_text(value, text));
}

std::string integer_string(std::int32_t value) {
    char text[IntegerTextSize];
    return std::string(text, integer_text(value, text));
}

std::string printf_string(double value) {
    char text[64];
    int n = std::snprintf(text, sizeof text, "%.6g", value);
    return std::string(text, static_cast<std::size_t>(n));
}

struct RealCase {
    double value;
    const char* text;
};

class RealTextTest : public ::testing::TestWithParam<RealCase> {};

TEST_P(RealTextTest, SixSignificantDigits) {
    EXPECT_EQ(real_string(GetParam().value), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RealTextTest,
    ::testing::Values(RealCase{12.3456789, "12.3457"}, RealCase{100, "100"}, RealCase{0.0001, "0.0001"},
                      RealCase{-3.5, "-3.5"}, RealCase{110.0 / 12.0, "9.16667"}, RealCase{0, "0"},
                      RealCase{-0.0, "-0"}, RealCase{0.00005, "5e-05"}, RealCase{0.000123456789, "0.000123457"},
                      RealCase{99.999996, "100"}, RealCase{0.00009999996, "0.0001"},
                      RealCase{10.03125, "10.0312"},  // exactly halfway: to even
                      RealCase{10.03375, "10.0337"},  // looks halfway, but the binary value lies below
                      RealCase{1234567, "1.23457e+06"}, RealCase{123456, "123456"}, RealCase{999999.5, "1e+06"},
                      RealCase{-0.00001234, "-1.234e-05"}, RealCase{1e-100, "1e-100"}, RealCase{6.5, "6.5"},
                      RealCase{7.525, "7.525"}, RealCase{-99.99, "-99.99"}, RealCase{0.916666666666666, "0.916667"},
                      RealCase{std::numeric_limits<double>::denorm_min(), "4.94066e-324"},
                      RealCase{std::numeric_limits<double>::max(), "1.79769e+308"}));

TEST(RealText, AgreesWithPrintfOnRandomValues) {
    std::mt19937_64 random(20261222);
    std::uniform_real_distribution<double> means(-100.0, 100.0);
    std::uniform_int_distribution<int> tenths(-9999, 9999);
    for (int i = 0; i < 300000; ++i) {
        double bits_value = std::bit_cast<double>(random());
        if (std::isfinite(bits_value)) {
            ASSERT_EQ(real_string(bits_value), printf_string(bits_value));
        }
        double mean = means(random);
        ASSERT_EQ(real_string(mean), printf_string(mean));
        // Sums of one-decimal months divided by 12, as the means file holds.
        double typical = tenths(random) / 10.0 / 12.0;
        ASSERT_EQ(real_string(typical), printf_string(typical));
        double tiny = mean * 1e-6;
        ASSERT_EQ(real_string(tiny), printf_string(tiny));
    }
}

// Where six digits are decided by a hair: values next to a rounding
// midpoint (seven digits ending in 5) and next to a power of ten, in every
// decade the means can reach and beyond, with their neighbouring doubles.
TEST(RealText, AgreesWithPrintfNearMidpointsAndPowersOfTen) {
    std::mt19937_64 random(20261223);
    std::uniform_int_distribution<int> seven_digits(100000, 999999);
    std::vector<double> values;
    for (int decade = -30; decade <= 32; ++decade) {
        double scale = std::pow(10.0, decade);
        values.push_back(scale);
        values.push_back(9.999995 * scale);
        values.push_back(9.9999949999 * scale);
        values.push_back(1.000005 * scale);
        for (int i = 0; i < 200; ++i) values.push_back((seven_digits(random) * 10.0 + 5.0) * scale * 1e-7);
    }
    for (double exact : {1234565.0, 1234575.0, 8765435.0, 999999.5, 99999.95, 0.1234565, 2.5e-5, 0.00009999995, 0.0001}) values.push_back(exact);
    for (double value : values) {
        for (double v : {value, std::nextafter(value, 0.0), std::nextafter(value, HUGE_VAL)}) {
            ASSERT_EQ(real_string(v), printf_string(v)) << std::hexfloat << v;
            ASSERT_EQ(real_string(-v), printf_string(-v)) << std::hexfloat << v;
        }
    }
}

// Six digits at every place a fixed form can put the point, and beyond it
// in scientific form: the digits are cut and put together word-wise, so each
// count of trailing zeros must meet each place of the point.
TEST(RealText, AgreesWithPrintfForSixDigitsAtEveryPlaceOfThePoint) {
    for (int exponent = -6; exponent <= 7; ++exponent) {
        // The usual means (exponents 0 and -1) densely, the rest sampled.
        int stride = exponent == 0 || exponent == -1 ? 7 : 97;
        for (int digits = 100000; digits <= 999999; digits += stride) {
            for (int zeros : {0, 1, 2, 3, 4, 5}) {
                int rounded = digits;
                for (int z = 0; z < zeros; ++z) rounded = rounded / 10 * 10;
                double v = rounded * std::pow(10.0, exponent - 5);
                ASSERT_EQ(real_string(v), printf_string(v)) << std::hexfloat << v;
                ASSERT_EQ(real_string(-v), printf_string(-v)) << std::hexfloat << v;
            }
        }
    }
}

// A means line's year and mean are put together at once where the mean is
// usual, and four lines at once where the vector unit allows; every line
// must read as the year's text, a space and the mean's text. Years of every length and beyond eight digits, means across the
// usual range and past its ends, near rounding midpoints and powers of ten.
TEST(IntegerRealText, ReadsAsTheIntegerASpaceAndTheReal) {
    std::mt19937_64 random(20261224);
    std::vector<double> reals;
    for (int decade = -2; decade <= 7; ++decade) {
        double scale = std::pow(10.0, decade);
        for (double v : {scale, 9.999995 * scale, 9.9999949999 * scale, 1.000005 * scale, 9.999999 * scale})
            reals.push_back(v);
        for (int i = 0; i < 2000; ++i) {
            reals.push_back((static_cast<double>(random() % 900000 + 100000) * 10.0 + 5.0) * scale * 1e-7);
            reals.push_back(static_cast<double>(random() % 100000) / 1000.0 * scale);
        }
    }
    for (double exact : {1.0, 999999.5, 999999.4, 99999.95, 10.03125, 10.03375, 0.99999995, 1e6}) reals.push_back(exact);
    std::uniform_real_distribution<double> means(-100.0, 100.0);
    for (int i = 0; i < 200000; ++i) reals.push_back(means(random));
    const std::int32_t years[] = {0, 7, 10, 99, 1990, 25001, 99999, 100000, 1234567, 99999999, 100000000,
                                  2147483647, -1, -1990, std::numeric_limits<std::int32_t>::min()};
    std::size_t k = 0;
    // Four lines at a time as well, mostly usual years, so that groups of
    // four usual lines and groups with one unusual line both come.
    std::int32_t group_years[4];
    double group_reals[4];
    std::string group_expected;
    int in_group = 0;
    for (double real : reals) {
        for (double v : {real, -real, std::nextafter(real, 0.0), std::nextafter(real, HUGE_VAL)}) {
            std::int32_t year = k % 5 == 0 ? years[k / 5 % std::size(years)] : static_cast<std::int32_t>(random() % 100000);
            ++k;
            char text[IntegerTextSize + 1 + RealTextSize];
            std::string line(text, integer_real_text(year, v, text));
            std::string expected = integer_string(year) + " " + real_string(v);
            ASSERT_EQ(line, expected) << std::hexfloat << v;
            group_years[in_group] = year;
            group_reals[in_group] = v;
            group_expected += expected + "\r\n";
            if (++in_group == 4) {
                char lines[IntegerReal4TextSize];
                ASSERT_EQ(std::string(lines, integer_real_lines4(group_years, group_reals, "\r\n", lines)),
                          group_expected);
                in_group = 0;
                group_expected.clear();
            }
        }
    }
}

TEST(IntegerText, PlainDecimal) {
    const std::pair<std::int32_t, const char*> cases[] = {{0, "0"},         {7, "7"},          {-7, "-7"},
                                                          {1990, "1990"},   {-1990, "-1990"},  {2147483647, "2147483647"},
                                                          {std::numeric_limits<std::int32_t>::min(), "-2147483648"}};
    for (const auto& [value, text] : cases) EXPECT_EQ(integer_string(value), text);
}

}  // namespace
