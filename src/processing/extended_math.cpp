// Extended-precision sum and scaling of the monthly values: the x87 path and
// the integer path that gives its bits where there is no x87 long double.
#include "processing/extended_math.h"

#include <bit>
#include <cstdint>
#include <limits>
#include <utility>

static_assert(std::numeric_limits<long double>::digits != 64 ||
                  (MeanFactorExtended == static_cast<long double>(MeanFactorSignificand) * 0x1p-67L &&
                   MeanFactorExtended == 1.0L / 12.0L),
              "MeanFactorExtended must be the 64-bit-significand value nearest 1/12");

void prepare_extended_precision() {
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
    if constexpr (!UsesSoftExtended) {
        // Precision control to the 64-bit significand and rounding to
        // nearest, whatever the C runtime set at start-up: some set 53 bits.
        unsigned short control = 0;
        __asm__ volatile("fnstcw %0" : "=m"(control));
        control = static_cast<unsigned short>((control & ~0x0F00u) | 0x0300u);
        __asm__ volatile("fldcw %0" : : "m"(control));
    }
#endif
}

// ---------------------------------------------------------------------------
// Integer emulation. An extended intermediate never leaves the range of the
// 15-bit extended exponent for double operands, so only the 64-bit rounding
// of the significand and the final rounding to double (normal or subnormal
// grid) need to be modelled.

namespace {

constexpr std::uint64_t SignBit = std::uint64_t{1} << 63;
constexpr std::uint64_t FractionMask = (std::uint64_t{1} << 52) - 1;
constexpr std::uint64_t InfinityBits = 0x7FF0000000000000u;
constexpr int MinNormalExponent = -1022;
constexpr int MaxExponent = 1023;

// 128-bit unsigned value hi * 2^64 + lo.
struct Wide {
    std::uint64_t hi;
    std::uint64_t lo;
};

// A nonzero finite double as sign and significand with its leading 1 at bit
// 52 (subnormals normalised): value = significand * 2^(exponent - 52).
struct Unpacked {
    bool negative;
    std::uint64_t significand;
    int exponent;
};

bool is_zero(std::uint64_t bits)
{
    return (bits & ~SignBit) == 0;
}

bool is_finite(std::uint64_t bits)
{
    return (bits & InfinityBits) != InfinityBits;
}

Unpacked unpack(std::uint64_t bits)
{
    Unpacked u{};
    u.negative = (bits & SignBit) != 0;
    const int field = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t fraction = bits & FractionMask;
    if (field == 0) {
        const int shift = std::countl_zero(fraction) - 11;
        u.significand = fraction << shift;
        u.exponent = MinNormalExponent - shift;
    } else {
        u.significand = fraction | (std::uint64_t{1} << 52);
        u.exponent = field - 1023;
    }
    return u;
}

Wide add(Wide x, Wide y)
{
    Wide r{};
    r.lo = x.lo + y.lo;
    r.hi = x.hi + y.hi + (r.lo < x.lo ? 1 : 0);
    return r;
}

// Requires x >= y.
Wide subtract(Wide x, Wide y)
{
    Wide r{};
    r.lo = x.lo - y.lo;
    r.hi = x.hi - y.hi - (x.lo < y.lo ? 1 : 0);
    return r;
}

// Shift right by d >= 0; any bit shifted out is ORed into bit 0 ("sticky").
// Bit 0 lies far below the 64-bit rounding position, so the rounded result
// is that of the exact sum.
Wide shift_right_sticky(Wide x, int d)
{
    if (d == 0) {
        return x;
    }
    if (d >= 128) {
        return Wide{0, (x.hi | x.lo) != 0 ? 1u : 0u};
    }
    Wide r{};
    std::uint64_t lost = 0;
    if (d < 64) {
        lost = x.lo << (64 - d);
        r.lo = (x.lo >> d) | (x.hi << (64 - d));
        r.hi = x.hi >> d;
    } else if (d == 64) {
        lost = x.lo;
        r.lo = x.hi;
    } else {
        lost = x.lo | (x.hi << (128 - d));
        r.lo = x.hi >> (d - 64);
    }
    r.lo |= (lost != 0 ? 1u : 0u);
    return r;
}

// Shift left by 0 <= d < 128.
Wide shift_left(Wide x, int d)
{
    if (d == 0) {
        return x;
    }
    if (d >= 64) {
        return Wide{x.lo << (d - 64), 0};
    }
    return Wide{(x.hi << d) | (x.lo >> (64 - d)), x.lo << d};
}

// Full 64 x 64 -> 128-bit product from 32-bit halves.
Wide multiply(std::uint64_t a, std::uint64_t b)
{
    const std::uint64_t a_lo = a & 0xFFFFFFFFu;
    const std::uint64_t a_hi = a >> 32;
    const std::uint64_t b_lo = b & 0xFFFFFFFFu;
    const std::uint64_t b_hi = b >> 32;
    const std::uint64_t ll = a_lo * b_lo;
    const std::uint64_t lh = a_lo * b_hi;
    const std::uint64_t hl = a_hi * b_lo;
    const std::uint64_t hh = a_hi * b_hi;
    const std::uint64_t mid = (ll >> 32) + (lh & 0xFFFFFFFFu) + (hl & 0xFFFFFFFFu);
    return Wide{hh + (lh >> 32) + (hl >> 32) + (mid >> 32), (mid << 32) | (ll & 0xFFFFFFFFu)};
}

// Round-to-nearest-even step from an exact extended value to double:
// value = significand * 2^(exponent - 63), leading 1 at bit 63. Below the
// normal range the rounding is done once, directly on the subnormal grid.
double extended_to_double(bool negative, std::uint64_t significand, int exponent)
{
    const std::uint64_t sign = negative ? SignBit : 0;
    int drop = 11;
    if (exponent < MinNormalExponent) {
        drop += MinNormalExponent - exponent;
    }
    if (drop > 64) {
        // Below half the smallest subnormal: rounds to a zero of the same sign.
        return std::bit_cast<double>(sign);
    }
    std::uint64_t kept = 0;
    std::uint64_t rest = significand;
    std::uint64_t half = SignBit;
    if (drop < 64) {
        kept = significand >> drop;
        rest = significand & ((std::uint64_t{1} << drop) - 1);
        half = std::uint64_t{1} << (drop - 1);
    }
    if (rest > half || (rest == half && (kept & 1) != 0)) {
        ++kept;
    }
    if (exponent < MinNormalExponent) {
        // kept counts units of 2^-1074; a carry into bit 52 is exactly the
        // bit pattern of the smallest normal double.
        return std::bit_cast<double>(sign | kept);
    }
    if ((kept >> 53) != 0) {
        kept >>= 1;
        ++exponent;
    }
    if (exponent > MaxExponent) {
        return std::bit_cast<double>(sign | InfinityBits);
    }
    return std::bit_cast<double>(sign | (static_cast<std::uint64_t>(exponent + 1023) << 52) |
                                 (kept & FractionMask));
}

// Exact nonzero value r * 2^scale: round to a 64-bit significand (the
// extended result), then to double.
double round_twice(bool negative, Wide r, int scale)
{
    const int leading_zeros = r.hi != 0 ? std::countl_zero(r.hi) : 64 + std::countl_zero(r.lo);
    const Wide n = shift_left(r, leading_zeros);
    std::uint64_t significand = n.hi;
    int exponent = scale + 127 - leading_zeros;
    if (n.lo > SignBit || (n.lo == SignBit && (significand & 1) != 0)) {
        ++significand;
        if (significand == 0) {
            significand = SignBit;
            ++exponent;
        }
    }
    return extended_to_double(negative, significand, exponent);
}

} // namespace

double soft_extended_add(double sum, double value)
{
    std::uint64_t a = std::bit_cast<std::uint64_t>(sum);
    std::uint64_t b = std::bit_cast<std::uint64_t>(value);
    // An infinity (or NaN) takes the plain addition, whose result the x87
    // unit gives too.
    if (!is_finite(a) || !is_finite(b)) {
        return sum + value;
    }
    if (is_zero(a) && is_zero(b)) {
        // -0 only when both are -0 (round to nearest).
        return std::bit_cast<double>(a & b);
    }
    if (is_zero(b)) {
        return sum;
    }
    if (is_zero(a)) {
        return value;
    }
    // Finite doubles order by magnitude like their bit patterns without sign.
    if ((a & ~SignBit) < (b & ~SignBit)) {
        std::swap(a, b);
    }
    const Unpacked big = unpack(a);
    const Unpacked small = unpack(b);
    // Leading bit of the larger operand at bit 125: room for a carry above
    // and 61 bits below the 64-bit rounding position.
    const Wide x{big.significand << 9, 0};
    const Wide y = shift_right_sticky(Wide{small.significand << 9, 0}, big.exponent - small.exponent);
    Wide r{};
    if (big.negative == small.negative) {
        r = add(x, y);
    } else {
        r = subtract(x, y);
        if (r.hi == 0 && r.lo == 0) {
            return 0.0; // exact cancellation gives +0 under round to nearest
        }
    }
    return round_twice(big.negative, r, big.exponent - 125);
}

double soft_extended_mean_scale(double sum)
{
    const std::uint64_t s = std::bit_cast<std::uint64_t>(sum);
    if (is_zero(s) || !is_finite(s)) {
        return sum;
    }
    const Unpacked u = unpack(s);
    return round_twice(u.negative, multiply(u.significand, MeanFactorSignificand),
                       u.exponent - 52 + MeanFactorExponent);
}
