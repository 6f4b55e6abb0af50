// The two steps of an annual mean in 80-bit extended precision, rounded to
// double after each: by the x87 unit where long double is that format, by
// integer arithmetic everywhere else, with the same bits.
#pragma once

#include <bit>
#include <cstdint>
#include <limits>

// Extended-precision steps of the annual mean.
//
// The annual sum is built month by month; each addition is carried out in
// 80-bit extended precision (64-bit significand, round to nearest even) and
// rounded back to double before the next month is added. The sum is then
// multiplied by MeanFactor in extended precision and the product rounded to
// double. The two roundings per step are what the means file depends on: a
// plain double computation differs in the last bit for rare records, which
// can change the 6-digit text of a mean near a rounding boundary.
//
// Where long double is the x87 80-bit format, the hardware does this directly.
// Elsewhere (or when STATION_MEANS_SOFT_EXTENDED is defined for every target
// that includes this header) an integer-only emulation gives bit-identical
// results for every finite input.

// MeanFactor: the extended value nearest 1/12, significand
// 0xAAAAAAAAAAAAAAAB times 2^-67, i.e. 1/12 + 2^-67/3: about 2.3e-21 above
// 1/12, a relative excess of 2^-65 (about 2.7e-20). Dividing the annual sum
// by 12 is done as a multiplication by it, so a mean is that slightly above
// the exact twelfth of its sum before rounding.
inline constexpr std::uint64_t MeanFactorSignificand = 0xAAAAAAAAAAAAAAABu;
inline constexpr int MeanFactorExponent = -67;
// The same value as an x87 long double literal (only exact where long double
// has a 64-bit significand; used only there).
inline constexpr long double MeanFactorExtended = 0xA.AAAAAAAAAAAAAABp-7L;

#if defined(STATION_MEANS_SOFT_EXTENDED)
inline constexpr bool UsesSoftExtended = true;
#else
inline constexpr bool UsesSoftExtended = std::numeric_limits<long double>::digits != 64;
#endif

// The same two operations in 64-bit integer arithmetic only, bit-exact with
// the x87 results for all finite inputs (a sum may overflow to an infinity)
// and for an infinite sum, which stays as it is: under a threshold far above
// 100 a year's sum can overflow, and its later months leave it so.
double soft_extended_add(double sum, double value);
double soft_extended_mean_scale(double sum);

// Sets the x87 unit to the 64-bit significand and rounding to nearest where
// the x87 path is used; nothing elsewhere. Called once before the means.
void prepare_extended_precision();

// Whether (extended)sum + (extended)value is surely exact: when one is zero
// and the other finite, or both are normal and each is less than 2^10 times
// the other, so that their exponents differ by at most 10. Their exact sum
// is then a multiple of the smaller one's unit and below 2^(d + 54) of it,
// d the difference, so it has at most 64 significant bits; rounding it to
// double is a plain double addition's one rounding.
inline bool extended_sum_is_exact(double sum, double value) {
    constexpr double Near = 1024.0;  // 2^10
    double a = sum < 0 ? -sum : sum;
    double b = value < 0 ? -value : value;
    if (!(a <= std::numeric_limits<double>::max() && b <= std::numeric_limits<double>::max())) return false;
    if (a == 0.0 || b == 0.0) return true;
    return a < Near * b && b < Near * a && a >= std::numeric_limits<double>::min() &&
           b >= std::numeric_limits<double>::min();
}

// A sum as a double, before the next month is added to it. Where doubles
// are computed by the x87 unit (32-bit x86 without SSE2: Debian's i386), a
// double addition is held in an 80-bit register, and GCC rounds it to
// double only when it happens to store it: a record's sum could run on
// unrounded through its months. Passing it through memory rounds it.
inline double stored_double(double x) {
#if defined(__i386__) && !defined(__SSE2_MATH__) && defined(__GNUC__)
    __asm__("" : "+m"(x));
#endif
    return x;
}

// (double)((extended)sum + (extended)value); inline, as it runs for every
// month. Most monthly additions are exact in extended precision and take
// the double addition that gives the same bits: its one rounding, at the
// store on the x87 unit, is of the exact sum.
inline double extended_add(double sum, double value) {
    if (extended_sum_is_exact(sum, value)) return stored_double(sum + value);
    if constexpr (UsesSoftExtended) {
        return soft_extended_add(sum, value);
    } else {
        return stored_double(static_cast<double>(static_cast<long double>(sum) + static_cast<long double>(value)));
    }
}

// (double)((extended)sum * MeanFactor)
inline double extended_mean_scale(double sum) {
    if constexpr (UsesSoftExtended) {
        return soft_extended_mean_scale(sum);
    } else {
        return stored_double(static_cast<double>(static_cast<long double>(sum) * MeanFactorExtended));
    }
}
