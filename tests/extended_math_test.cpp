#include "processing/extended_math.h"

#include <gtest/gtest.h>

#include "double_rounding.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr bool HasX87LongDouble = std::numeric_limits<long double>::digits == 64;

constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr double MinSub = 0x1p-1074; // smallest subnormal double

std::uint64_t bits_of(double x)
{
    return std::bit_cast<std::uint64_t>(x);
}

std::string hex(double x)
{
    char text[64];
    std::snprintf(text, sizeof text, "%a", x);
    return text;
}

::testing::AssertionResult same_bits(double actual, double expected)
{
    if (bits_of(actual) == bits_of(expected)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "got " << hex(actual) << ", expected " << hex(expected);
}

// References straight from the x87 hardware. The factor is computed here as
// 1/12 in long double rather than taken from the library, so that a wrong
// library constant cannot hide.
double x87_add(double sum, double value)
{
    return static_cast<double>(static_cast<long double>(sum) + static_cast<long double>(value));
}

double x87_mean_scale(double sum)
{
    static const long double twelfth = 1.0L / 12.0L;
    return static_cast<double>(static_cast<long double>(sum) * twelfth);
}

// ---------------------------------------------------------------------------
// Known answers, obtained with x87 long double on x86-64. They run on every
// platform, so they check the soft path where no x87 is at hand.

struct AddCase {
    const char* what;
    double sum;
    double value;
    double expected;
};

struct ScaleCase {
    const char* what;
    double sum;
    double expected;
};

void check_add_table(const std::vector<AddCase>& table)
{
    for (const AddCase& c : table) {
        SCOPED_TRACE(std::string(c.what) + ": " + hex(c.sum) + " + " + hex(c.value));
        EXPECT_TRUE(same_bits(soft_extended_add(c.sum, c.value), c.expected));
        EXPECT_TRUE(same_bits(extended_add(c.sum, c.value), c.expected));
        if constexpr (HasX87LongDouble) {
            EXPECT_TRUE(same_bits(x87_add(c.sum, c.value), c.expected));
        }
    }
}

void check_scale_table(const std::vector<ScaleCase>& table)
{
    for (const ScaleCase& c : table) {
        SCOPED_TRACE(std::string(c.what) + ": " + hex(c.sum));
        EXPECT_TRUE(same_bits(soft_extended_mean_scale(c.sum), c.expected));
        EXPECT_TRUE(same_bits(extended_mean_scale(c.sum), c.expected));
        if constexpr (HasX87LongDouble) {
            EXPECT_TRUE(same_bits(x87_mean_scale(c.sum), c.expected));
        }
    }
}

// Exact sum just past a double halfway point, but within half a 64-bit unit
// of it: the extended rounding lands on the halfway point and the rounding
// to double then goes to even, against the direction of the exact sum.
TEST(ExtendedAddKnownAnswers, DoubleRoundingOfTheSum)
{
    const std::vector<AddCase> table = {
        {"a month value just above half a unit of 90", 90.0, 0x1.00002p-47, 90.0},
        {"the same below zero", -90.0, -0x1.00002p-47, -90.0},
        {"just below half a unit of an odd sum rounds up", 0x1.0000000000001p+0, 0x1.fffep-54,
         0x1.0000000000002p+0},
        {"subtraction across a power of two", 1.0, -0x1.00001p-54, 1.0},
        {"subtraction across a power of two, below zero", -1.0, 0x1.00001p-54, -1.0},
        {"64-bit tie to even, then double tie to even", 1.0, 0x1.002p-53, 1.0},
    };
    check_add_table(table);
    // Each of these is a case where a plain double addition differs.
    if (!double_addition_rounds_once()) return note_double_rounding("that a plain addition differs");
    for (const AddCase& c : table) {
        EXPECT_NE(bits_of(c.sum + c.value), bits_of(c.expected)) << c.what;
    }
}

TEST(ExtendedAddKnownAnswers, ExactTiesAndCarries)
{
    check_add_table({
        {"exact tie goes to even, carrying into the exponent", 0x1.fffffffffffffp+0, 0x1p-53, 2.0},
        {"exact tie to even stays", 1.0, 0x1p-53, 1.0},
        {"exact tie to even rounds up from odd", 0x1.0000000000001p+0, 0x1p-53, 0x1.0000000000002p+0},
        {"one decimal values", 0.1, 0.2, 0x1.3333333333334p-2},
        {"cancellation of the leading bits", 0x1.0000000000001p+0, -1.0, 0x1p-52},
        {"a one-decimal partial sum and a month", -0x1.2bf851eb851ebp+10, 99.9,
         -0x1.12feb851eb851p+10},
    });
}

TEST(ExtendedAddKnownAnswers, SubnormalOperandsAndSums)
{
    check_add_table({
        {"two smallest subnormals", MinSub, MinSub, 2 * MinSub},
        {"smallest normal minus smallest subnormal", DBL_MIN, -MinSub, 0x0.fffffffffffffp-1022},
        {"largest subnormal plus smallest subnormal", 0x0.fffffffffffffp-1022, MinSub, DBL_MIN},
        {"subnormal lost against 1", 1.0, MinSub, 1.0},
        {"subnormal lost against -1", -1.0, MinSub, -1.0},
        {"subnormal difference of normals", 0x1.0000000000003p-1022, -0x1.0000000000001p-1022,
         2 * MinSub},
        {"mixed subnormals", 0x0.8000000000001p-1022, 0x0.7ffffffffffffp-1022, DBL_MIN},
    });
}

TEST(ExtendedAddKnownAnswers, SignedZerosAndCancellation)
{
    check_add_table({
        {"+0 + -0", 0.0, -0.0, 0.0},
        {"-0 + +0", -0.0, 0.0, 0.0},
        {"-0 + -0", -0.0, -0.0, -0.0},
        {"+0 + +0", 0.0, 0.0, 0.0},
        {"-0 + month", -0.0, 2.5, 2.5},
        {"month + -0", 2.5, -0.0, 2.5},
        {"-0 + smallest subnormal", -0.0, MinSub, MinSub},
        {"-0 + negative subnormal", -0.0, -MinSub, -MinSub},
        {"x - x", 12.3, -12.3, 0.0},
        {"-x + x", -12.3, 12.3, 0.0},
        {"subnormal cancels", MinSub, -MinSub, 0.0},
        {"huge cancels", -DBL_MAX, DBL_MAX, 0.0},
    });
}

TEST(ExtendedAddKnownAnswers, LargeExponentGapsAndOverflow)
{
    check_add_table({
        {"1e300 + 1e-300", 1e300, 1e-300, 1e300},
        {"1e-300 + 1e300", 1e-300, 1e300, 1e300},
        {"-1e300 + 1e-300", -1e300, 1e-300, -1e300},
        {"1e300 - 1e-300", 1e300, -1e-300, 1e300},
        {"power of two minus a subnormal", 0x1p1023, -MinSub, 0x1p1023},
        {"largest plus largest", DBL_MAX, DBL_MAX, Inf},
        {"largest plus half its unit ties away to infinity", DBL_MAX, 0x1p970, Inf},
        {"largest plus a quarter unit", DBL_MAX, 0x1p969, DBL_MAX},
        {"negative overflow", -DBL_MAX, -0x1p970, -Inf},
        // A year's sum under a threshold far above 100 can overflow; its
        // later months leave the infinity as it is.
        {"infinity plus a month", Inf, -1e308, Inf},
        {"minus infinity plus a month", -Inf, 1e308, -Inf},
        {"infinity plus zero", Inf, 0.0, Inf},
        {"infinity plus a tiny month", Inf, MinSub, Inf},
    });
}

TEST(ExtendedMeanScaleKnownAnswers, OrdinarySums)
{
    check_scale_table({
        {"the x87 sum of 90 and 0x1.00002p-47", 90.0, 7.5},
        {"the plain double sum of the same", 0x1.6800000000001p+6, 0x1.e000000000001p+2},
        {"+0", 0.0, 0.0},
        {"-0 keeps its sign", -0.0, -0.0},
        {"one", 1.0, 0x1.5555555555555p-4},
        {"twelve", 12.0, 1.0},
        {"minus twelve", -12.0, -1.0},
        {"110", 110.0, 0x1.2555555555555p+3},
        {"12 x -99.99", -0x1.2bf851eb851ebp+10, -0x1.8ff5c28f5c28fp+6},
        {"largest double", DBL_MAX, 0x1.5555555555555p+1020},
        {"minus largest double", -DBL_MAX, -0x1.5555555555555p+1020},
        {"an overflowed sum", Inf, Inf},
        {"a sum overflowed below", -Inf, -Inf},
    });
}

// Means below the normal range: the extended product is normal, and its
// conversion rounds once on the subnormal grid of double. Where the product
// is a subnormal halfway point plus MeanFactor's excess over 1/12, the
// 64-bit rounding drops the excess and the tie goes to even; rounding the
// exact product only once (as a 128-bit long double times the same factor
// does) would round up.
TEST(ExtendedMeanScaleKnownAnswers, TinyAndSubnormalSums)
{
    check_scale_table({
        {"smallest subnormal", MinSub, 0.0},
        {"minus smallest subnormal", -MinSub, -0.0},
        {"6 units: half a unit, tie to even zero", 6 * MinSub, 0.0},
        {"18 units: 1.5 units, tie to even 2", 18 * MinSub, 2 * MinSub},
        {"30 units: 2.5 units, tie to even 2", 30 * MinSub, 2 * MinSub},
        {"-30 units", -30 * MinSub, -2 * MinSub},
        {"12 units", 12 * MinSub, MinSub},
        {"5 units: below half a unit", 5 * MinSub, 0.0},
        {"7 units: mean between half a unit and one unit", 7 * MinSub, MinSub},
        {"11 units", 11 * MinSub, MinSub},
        {"smallest normal", DBL_MIN, 0x0.1555555555555p-1022},
        {"normal sum with a subnormal tie as mean", 0x1.8000000000003p-1021, 0x0.4p-1022},
        {"normal sum with a normal mean", 0x1p-1018, 0x1.5555555555555p-1022},
        {"subnormal sum", 0x0.012688b70e62bp-1022, 0x0.00188b6496884p-1022},
        // Rounding to 53 significant bits before the subnormal grid would
        // give 0x0.e0ba5c9996ef8p-1022.
        {"no intermediate 53-bit rounding", 0x1.51178ae662675p-1019, 0x0.e0ba5c9996ef9p-1022},
    });
}

// Whole records, months in file order, with the missing-month rule of the
// annual mean (|v| >= 100 is left out, the divisor stays 12).
using Months = std::array<double, 12>;

double record_sum(const Months& months, double (*add)(double, double))
{
    double sum = 0.0;
    for (double v : months) {
        if (std::fabs(v) < 100.0) {
            sum = add(sum, v);
        }
    }
    return sum;
}

struct RecordCase {
    const char* what;
    Months months;
    double sum;
    double mean;
};

TEST(ExtendedRecordKnownAnswers, TwelveMonthSumsAndMeans)
{
    const std::vector<RecordCase> table = {
        {"months 1 to 12", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 78.0, 6.5},
        {"eleven 10.0 and one missing", {10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, -999.9}, 110.0,
         0x1.2555555555555p+3},
        {"a year of temperatures",
         {-5.2, -3.1, 0.4, 6.8, 12.5, 17.9, 20.3, 19.6, 14.2, 8.1, 1.7, -2.9},
         0x1.6933333333332p+6, 0x1.e199999999998p+2},
        {"twelve -99.99",
         {-99.99, -99.99, -99.99, -99.99, -99.99, -99.99, -99.99, -99.99, -99.99, -99.99, -99.99,
          -99.99},
         -0x1.2bf851eb851ebp+10, -0x1.8ff5c28f5c28fp+6},
        {"100 is missing", {100, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 11.0, 0x1.d555555555555p-1},
        {"twelve 99.999996",
         {99.999996, 99.999996, 99.999996, 99.999996, 99.999996, 99.999996, 99.999996, 99.999996,
          99.999996, 99.999996, 99.999996, 99.999996},
         0x1.2bffff36ac647p+10, 0x1.8ffffef39085fp+6},
        {"one small month", {0.0006, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0x1.3a92a30553261p-11,
         0x1.a36e2eb1c432cp-15},
        {"all missing", {100, -100, 999.9, -999.9, 100, 100, 100, 100, 100, 100, 100, 100}, 0.0, 0.0},
        {"negative zeros leave the sum +0",
         {-0.0, -0.0, -0.0, -0.0, -0.0, -0.0, -0.0, -0.0, -0.0, -0.0, -0.0, -0.0}, 0.0, 0.0},
        // Plain double arithmetic gives the sum 0x1.6800000000001p+6 and the
        // mean 0x1.e000000000001p+2 here.
        {"double rounding in the sum", {90, 0x1.00002p-47, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 90.0, 7.5},
    };
    for (const RecordCase& c : table) {
        SCOPED_TRACE(c.what);
        const double soft_sum = record_sum(c.months, soft_extended_add);
        EXPECT_TRUE(same_bits(soft_sum, c.sum));
        EXPECT_TRUE(same_bits(soft_extended_mean_scale(soft_sum), c.mean));
        const double sum = record_sum(c.months, extended_add);
        EXPECT_TRUE(same_bits(sum, c.sum));
        EXPECT_TRUE(same_bits(extended_mean_scale(sum), c.mean));
        if constexpr (HasX87LongDouble) {
            const double x87_sum = record_sum(c.months, x87_add);
            EXPECT_TRUE(same_bits(x87_sum, c.sum));
            EXPECT_TRUE(same_bits(x87_mean_scale(x87_sum), c.mean));
        }
    }
}

// ---------------------------------------------------------------------------
// The factor itself.

TEST(MeanFactor, SignificandIsTheNearestToOneTwelfth)
{
    // 3 * 0xAAAAAAAAAAAAAAAB = 2^65 + 1, so the value is 1/12 + 2^-67/3: the
    // nearest 64-bit significand, a third of a unit above.
    EXPECT_EQ(MeanFactorSignificand * 3u, 1u); // modulo 2^64
    EXPECT_EQ(MeanFactorSignificand >> 63, 1u);
    EXPECT_EQ(MeanFactorExponent, -67);
}

TEST(MeanFactor, LongDoubleConstantIsTheX87Twelfth)
{
    if constexpr (!HasX87LongDouble) {
        GTEST_SKIP() << "long double is not the x87 80-bit format here";
    } else {
        volatile long double one = 1.0L;
        volatile long double twelve = 12.0L;
        EXPECT_EQ(MeanFactorExtended, one / twelve);
        EXPECT_EQ(MeanFactorExtended, std::ldexp(static_cast<long double>(MeanFactorSignificand),
                                                 MeanFactorExponent));
        int exponent = 0;
        const long double fraction = std::frexp(MeanFactorExtended, &exponent);
        EXPECT_EQ(exponent, -3);
        EXPECT_EQ(static_cast<std::uint64_t>(std::ldexp(fraction, 64)), MeanFactorSignificand);
    }
}

TEST(ExtendedPath, ReportsWhichArithmeticRuns)
{
    std::printf("[   INFO   ] extended_add and extended_mean_scale use %s\n",
                UsesSoftExtended ? "the integer emulation" : "x87 long double");
    RecordProperty("extended_path", UsesSoftExtended ? "soft" : "x87");
    if (!UsesSoftExtended) {
        EXPECT_TRUE(HasX87LongDouble);
    }
}

// ---------------------------------------------------------------------------
// Seeded random comparison. Every generated case is compared bit for bit
// with x87 long double where that exists; everywhere, a digest of all soft
// results is compared with the digest x87 gave on x86-64, so the soft path
// is checked case by case on other platforms too. The generators use only
// raw std::mt19937_64 output (its sequence is fixed by the standard) and
// exact operations, so the cases are the same on every platform. After
// changing a generator, take the new digest from the failure message on
// x86-64, where the case-by-case comparison has vouched for it.

constexpr std::uint64_t Seed = 0x5EED'2024'0A11'0001u;
constexpr std::uint64_t ExponentMask = std::uint64_t{0x7FF} << 52;
constexpr std::uint64_t FractionMask = (std::uint64_t{1} << 52) - 1;
constexpr std::uint64_t SignMask = std::uint64_t{1} << 63;

double from_bits(std::uint64_t bits)
{
    return std::bit_cast<double>(bits);
}

double random_finite(std::mt19937_64& rng)
{
    for (;;) {
        const std::uint64_t bits = rng();
        if ((bits & ExponentMask) != ExponentMask) {
            return from_bits(bits);
        }
    }
}

// Random sign and fraction with the given biased exponent field (0..2046).
double random_with_field(std::mt19937_64& rng, std::uint64_t field)
{
    return from_bits((rng() & ~ExponentMask) | (field << 52));
}

std::uint64_t exponent_field(double x)
{
    return (bits_of(x) & ExponentMask) >> 52;
}

std::uint64_t below(std::mt19937_64& rng, std::uint64_t n)
{
    return rng() % n;
}

// A value with one decimal, |v| <= max_tenths / 10, as station files hold.
double one_decimal(std::mt19937_64& rng, std::int64_t max_tenths)
{
    const auto tenths =
        static_cast<std::int64_t>(below(rng, static_cast<std::uint64_t>(2 * max_tenths + 1))) - max_tenths;
    return static_cast<double>(tenths) / 10.0;
}

struct Digest {
    std::uint64_t value = 0x243F6A8885A308D3u;
    void add(double x)
    {
        value = (std::rotl(value, 23) ^ bits_of(x)) * 0x9E3779B97F4A7C15u;
    }
};

// Compares one generated case and folds the soft result into the digest.
struct Checker {
    Digest digest;
    long cases = 0;
    long mismatches = 0;

    void add_case(double sum, double value)
    {
        ++cases;
        const double soft = soft_extended_add(sum, value);
        digest.add(soft);
        bool ok = bits_of(extended_add(sum, value)) == bits_of(soft);
        double reference = soft;
        if constexpr (HasX87LongDouble) {
            reference = x87_add(sum, value);
            ok = ok && bits_of(reference) == bits_of(soft);
        }
        if (!ok && ++mismatches <= 10) {
            ADD_FAILURE() << hex(sum) << " + " << hex(value) << ": soft " << hex(soft) << ", x87 "
                          << hex(reference) << ", extended_add " << hex(extended_add(sum, value));
        }
    }

    void scale_case(double sum)
    {
        ++cases;
        const double soft = soft_extended_mean_scale(sum);
        digest.add(soft);
        bool ok = bits_of(extended_mean_scale(sum)) == bits_of(soft);
        double reference = soft;
        if constexpr (HasX87LongDouble) {
            reference = x87_mean_scale(sum);
            ok = ok && bits_of(reference) == bits_of(soft);
        }
        if (!ok && ++mismatches <= 10) {
            ADD_FAILURE() << hex(sum) << " * MeanFactor: soft " << hex(soft) << ", x87 " << hex(reference)
                          << ", extended_mean_scale " << hex(extended_mean_scale(sum));
        }
    }

    void expect_digest(std::uint64_t expected) const
    {
        EXPECT_EQ(mismatches, 0);
        EXPECT_EQ(digest.value, expected) << "digest 0x" << std::hex << digest.value << " over " << std::dec
                                          << cases << " cases";
    }
};

class ExtendedRandom : public ::testing::Test {
protected:
    std::mt19937_64 rng{Seed};
    Checker check;
};

TEST_F(ExtendedRandom, AddOfRandomBitPatterns)
{
    for (int i = 0; i < 1'000'000; ++i) {
        const double a = random_finite(rng);
        check.add_case(a, random_finite(rng));
    }
    check.expect_digest(0xda4037d29f7e9d6au);
}

// Exponents within 70 of each other: carries, partial and total
// cancellation, and sticky bits right at the rounding positions.
TEST_F(ExtendedRandom, AddWithNearbyExponents)
{
    for (int i = 0; i < 1'000'000; ++i) {
        const double a = random_finite(rng);
        const auto field = static_cast<std::int64_t>(exponent_field(a)) + static_cast<std::int64_t>(below(rng, 141)) - 70;
        double b = random_with_field(rng, static_cast<std::uint64_t>(std::clamp<std::int64_t>(field, 0, 2046)));
        switch (below(rng, 32)) {
        case 0:
            b = -a;
            break;
        case 1:
            b = from_bits(bits_of(-a) + below(rng, 3)); // a few units from -a
            break;
        default:
            break;
        }
        check.add_case(a, b);
    }
    check.expect_digest(0x21551f95634d3bfcu);
}

TEST_F(ExtendedRandom, AddOfOneDecimalValues)
{
    for (int i = 0; i < 1'000'000; ++i) {
        const double sum = one_decimal(rng, 12'000);
        check.add_case(sum, one_decimal(rng, 999));
    }
    check.expect_digest(0x3804582900043cfeu);
}

// The value sits near half a double unit of the sum (or of the unit below a
// power of two): its leading bit lands on or next to the rounding bit of the
// sum, and its fraction is a long run of zeros or ones followed by random
// bits, so the exact sum is within a few 64-bit units of a double halfway
// point on either side.
TEST_F(ExtendedRandom, AddNearDoubleHalfwayPoints)
{
    long differs_from_double = 0;
    for (int i = 0; i < 1'000'000; ++i) {
        const std::uint64_t field = 64 + below(rng, 2046 - 64 + 1);
        const double sum = random_with_field(rng, field);
        const std::uint64_t value_field = field - 55 + below(rng, 4);
        std::uint64_t fraction = (rng() & FractionMask) >> below(rng, 64);
        if ((rng() & 1) != 0) {
            fraction ^= FractionMask;
        }
        const double value = from_bits((rng() & SignMask) | (value_field << 52) | fraction);
        check.add_case(sum, value);
        if (bits_of(soft_extended_add(sum, value)) != bits_of(sum + value)) {
            ++differs_from_double;
        }
    }
    check.expect_digest(0xd107de6a667c7c54u);
    // The generator must really produce double-rounding cases.
    if (!double_addition_rounds_once()) return note_double_rounding("that the cases round twice");
    EXPECT_GT(differs_from_double, 50'000);
}

// Operands in and near the subnormal range: subnormal sums, exact
// differences, and carries into the smallest normal.
TEST_F(ExtendedRandom, AddOfTinyOperands)
{
    for (int i = 0; i < 500'000; ++i) {
        const double a = random_with_field(rng, below(rng, 4));
        check.add_case(a, random_with_field(rng, below(rng, 60)));
    }
    check.expect_digest(0x02fc5d89fecd6d3bu);
}

TEST_F(ExtendedRandom, MeanScaleOfRandomBitPatterns)
{
    for (int i = 0; i < 1'000'000; ++i) {
        check.scale_case(random_finite(rng));
    }
    check.expect_digest(0xf7bb1097fdbabdd7u);
}

TEST_F(ExtendedRandom, MeanScaleOfOneDecimalSums)
{
    for (int i = 0; i < 500'000; ++i) {
        check.scale_case(one_decimal(rng, 12'000));
    }
    check.expect_digest(0x30bb6f54aacd2ac6u);
}

// Sums whose mean lies below the normal range: random ones, sums of a few
// smallest subnormals (means near zero and the smallest subnormal), and sums
// built as 3 * (2q + 1) * 2^-1073 (mean an exact subnormal halfway point plus
// the factor's excess) or one unit beside them.
TEST_F(ExtendedRandom, MeanScaleOfTinySums)
{
    for (int i = 0; i < 1'200'000; ++i) {
        if (i % 3 == 0) {
            check.scale_case(random_with_field(rng, below(rng, 8)));
        } else if (i % 3 == 1) {
            check.scale_case(from_bits(below(rng, 4096) | (rng() & SignMask)));
        } else {
            const std::uint64_t q = below(rng, (std::uint64_t{1} << 53) / 6);
            const double tie = std::ldexp(static_cast<double>(3 * (2 * q + 1)), -1073);
            const std::uint64_t nudged = bits_of(tie) + below(rng, 3) - 1;
            check.scale_case(from_bits(nudged | (rng() & SignMask)));
        }
    }
    check.expect_digest(0x1d5855aff164cf32u);
}

// Whole records: one-decimal months, missing months, and months with full
// random significands far smaller than the running sum.
TEST_F(ExtendedRandom, TwelveMonthRecords)
{
    const double missing[] = {-999.9, 999.9, 100.0, -100.0, 123.4};
    long sums_differ_from_double = 0;
    Months months{};
    for (int record = 0; record < 300'000; ++record) {
        for (double& v : months) {
            const std::uint64_t kind = below(rng, 16);
            if (kind == 0) {
                v = missing[below(rng, 5)];
            } else if (kind <= 3) {
                v = random_with_field(rng, 1023 - 60 + below(rng, 67)); // |v| < 128
            } else {
                v = one_decimal(rng, 999);
            }
        }
        const double soft_sum = record_sum(months, soft_extended_add);
        const double soft_mean = soft_extended_mean_scale(soft_sum);
        check.digest.add(soft_sum);
        check.digest.add(soft_mean);
        ++check.cases;
        bool ok = bits_of(record_sum(months, extended_add)) == bits_of(soft_sum) &&
                  bits_of(extended_mean_scale(soft_sum)) == bits_of(soft_mean);
        double reference_sum = soft_sum;
        double reference_mean = soft_mean;
        if constexpr (HasX87LongDouble) {
            reference_sum = record_sum(months, x87_add);
            reference_mean = x87_mean_scale(reference_sum);
            ok = ok && bits_of(reference_sum) == bits_of(soft_sum) && bits_of(reference_mean) == bits_of(soft_mean);
        }
        if (!ok && ++check.mismatches <= 10) {
            ADD_FAILURE() << "record " << record << ": soft sum " << hex(soft_sum) << " mean " << hex(soft_mean)
                          << ", x87 sum " << hex(reference_sum) << " mean " << hex(reference_mean);
        }
        double plain = 0.0;
        for (double v : months) {
            if (std::fabs(v) < 100.0) {
                plain += v;
            }
        }
        if (bits_of(plain) != bits_of(soft_sum)) {
            ++sums_differ_from_double;
        }
    }
    check.expect_digest(0x0a53c67ef28e8cf5u);
    // Some records must show the difference the extended arithmetic makes.
    if (!double_addition_rounds_once()) return note_double_rounding("that some sums differ from plain ones");
    EXPECT_GT(sums_differ_from_double, 0);
}

} // namespace
