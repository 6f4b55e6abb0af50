// The annual mean of one record: missing months left out, the sum divided by
// 12, the sum and product in extended precision.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "processing/means.h"
#include "processing/text_form.h"

namespace {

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

}  // namespace
