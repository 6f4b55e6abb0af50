// Six significant digits, rounded half to even on the exact binary value,
// fixed or scientific form as the magnitude asks, trailing zeros removed.
#include "processing/text_form.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

#include "exact_powers.h"

namespace {

constexpr int SignificantDigits = 6;

// The six significant digits of `magnitude` (positive, finite) and the
// decimal exponent of the first, when one scaling by an exact power of ten
// decides them: the scaled value is off the exact one by at most half its
// last bit (about 6e-11), so unless it lies that close to a rounding
// midpoint, rounding it half to even rounds the exact value alike. False
// otherwise, and for magnitudes that no exact power of ten brings to six
// digits; the general conversion then decides.
bool six_digits(double magnitude, std::uint32_t& digits, int& exponent) {
    int x = 0;
    if (magnitude >= 1.0) {
        while (x < LargestExactPower && magnitude >= ExactPowersOfTen[x + 1]) ++x;
    } else {
        while (x > SignificantDigits - 1 - LargestExactPower && magnitude * ExactPowersOfTen[-x] < 1.0) --x;
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        int scale = SignificantDigits - 1 - x;
        if (scale > LargestExactPower || -scale > LargestExactPower) return false;
        double scaled = scale >= 0 ? magnitude * ExactPowersOfTen[scale] : magnitude / ExactPowersOfTen[-scale];
        if (scaled < 1e5) {
            --x;
            continue;
        }
        if (scaled >= 1e6) {
            ++x;
            continue;
        }
        // Truncation is the floor here, the value being positive.
        auto whole_digits = static_cast<std::uint32_t>(scaled);
        double whole = static_cast<double>(whole_digits);
        double fraction = scaled - whole;  // exact: both below 2^20
        if (std::fabs(fraction - 0.5) < 1e-9) return false;
        std::uint32_t rounded = whole_digits + (fraction > 0.5 ? 1u : 0u);
        if (rounded == 1000000) {
            rounded = 100000;
            ++x;
        }
        digits = rounded;
        exponent = x;
        return true;
    }
    return false;
}

// The eight decimal digits of `value` (below 10^8) as the bytes of one word,
// the first digit in the lowest byte, each byte a digit's value: the number
// split into two halves of four digits, each half into two pairs, each pair
// into two digits, all halves (then pairs) at once by multiplications that
// stand for the divisions by 100 and by 10, exact for numbers this small.
std::uint64_t digit_values8(std::uint32_t value) {
    std::uint64_t halves = (value / 10000) | (std::uint64_t{value % 10000} << 32);
    std::uint64_t hundreds = ((halves * 10486) >> 20) & 0x0000007F0000007Fu;
    std::uint64_t pairs = hundreds | ((halves - hundreds * 100) << 16);
    std::uint64_t tens = ((pairs * 103) >> 10) & 0x000F000F000F000Fu;
    return tens | ((pairs - tens * 10) << 8);
}

// Eight bytes of text at `out`, the first in the lowest byte of `bytes`;
// the text has room for them past any form's end.
void store_eight(char* out, std::uint64_t bytes) {
    if constexpr (std::endian::native == std::endian::big) bytes = __builtin_bswap64(bytes);
    std::memcpy(out, &bytes, sizeof bytes);
}

// The low `count` bytes of a word, `count` from 0 to 7.
std::uint64_t low_bytes(std::uint64_t word, int count) { return word & ((std::uint64_t{1} << (8 * count)) - 1); }

// The text of six digits with the decimal exponent of the first, as general
// notation writes it: fixed form for exponents from -4 to 5, scientific
// otherwise, trailing zeros and a bare point removed. The digits are formed
// as the bytes of one word, and the fixed forms are put together from it.
std::size_t general_text(bool negative, std::uint32_t digits, int exponent, char* text) {
    // The first digit in the lowest byte; the two top bytes are empty.
    constexpr std::uint64_t Zeros = 0x303030303030u;
    std::uint64_t word = (digit_values8(digits) >> 16) + Zeros;
    // Trailing zeros are the word's top digit bytes that are '0'; the first
    // digit never is.
    int kept = SignificantDigits - std::countl_zero((word ^ Zeros) << 16) / 8;
    std::uint64_t significant = low_bytes(word, kept);
    char* out = text;
    if (negative) *out++ = '-';
    if (exponent < -4 || exponent >= SignificantDigits) {
        char d[8];
        store_eight(d, significant);
        *out++ = d[0];
        if (kept > 1) {
            *out++ = '.';
            std::memcpy(out, d + 1, static_cast<std::size_t>(kept - 1));
            out += kept - 1;
        }
        *out++ = 'e';
        *out++ = exponent < 0 ? '-' : '+';
        int e = exponent < 0 ? -exponent : exponent;
        if (e >= 100) *out++ = static_cast<char>('0' + e / 100);
        *out++ = static_cast<char>('0' + e / 10 % 10);
        *out++ = static_cast<char>('0' + e % 10);
    } else if (exponent >= 0) {
        int whole = exponent + 1;
        if (kept > whole) {
            // The point after the whole digits, the rest moved up past it.
            std::uint64_t fraction = (significant >> (8 * whole)) << (8 * (whole + 1));
            store_eight(out, low_bytes(word, whole) | (std::uint64_t{'.'} << (8 * whole)) | fraction);
            out += kept + 1;
        } else {
            store_eight(out, low_bytes(word, whole));
            out += whole;
        }
    } else {
        constexpr std::uint64_t ZeroPoint = 0x303030303030'2E30u;  // "0.000000"
        store_eight(out, ZeroPoint);
        out += 2 + (-exponent - 1);
        store_eight(out, significant);
        out += kept;
    }
    return static_cast<std::size_t>(out - text);
}

// The year of a means line and the usual mean, from 1 to 999999.5 in
// magnitude, put together in words with no branch on the digits: the
// decimal exponent counted by comparisons, the six digits by one exact
// scaling (as six_digits decides them, false where it would not), the
// zeros before the year and after the mean cut off by counting bits.
// `text` has room for 8 bytes past every part.
std::size_t usual_integer_real_text(std::int32_t integer, double real, char* text) {
    double magnitude = std::fabs(real);
    int x = (magnitude >= 1e1) + (magnitude >= 1e2) + (magnitude >= 1e3) + (magnitude >= 1e4) + (magnitude >= 1e5);
    double scaled = magnitude * ExactPowersOfTen[SignificantDigits - 1 - x];
    auto whole_digits = static_cast<std::uint32_t>(scaled);
    double fraction = scaled - static_cast<double>(whole_digits);  // exact: both below 2^20
    std::uint32_t rounded = whole_digits + (fraction > 0.5 ? 1u : 0u);
    // A product rounded up to 10^6, a near-midpoint, or six nines rounded up.
    if (scaled >= 1e6 || std::fabs(fraction - 0.5) < 1e-9 || rounded == 1000000) return 0;
    std::uint64_t year_digits = digit_values8(static_cast<std::uint32_t>(integer));
    int leading = std::countr_zero(year_digits | (std::uint64_t{1} << 56)) / 8;
    store_eight(text, (year_digits + 0x3030303030303030u) >> (8 * leading));
    char* out = text + (8 - leading);
    *out = ' ';
    out[1] = '-';
    out += real < 0 ? 2 : 1;
    constexpr std::uint64_t Zeros = 0x303030303030u;
    std::uint64_t word = (digit_values8(rounded) >> 16) + Zeros;
    int kept = SignificantDigits - std::countl_zero((word ^ Zeros) << 16) / 8;
    int whole = x + 1;
    std::uint64_t fraction_digits = (low_bytes(word, kept) >> (8 * whole)) << (8 * (whole + 1));
    std::uint64_t with_point = low_bytes(word, whole) | (std::uint64_t{'.'} << (8 * whole)) | fraction_digits;
    bool point = kept > whole;
    store_eight(out, point ? with_point : low_bytes(word, whole));
    out += point ? kept + 1 : whole;
    return static_cast<std::size_t>(out - text);
}

}  // namespace

std::size_t integer_text(std::int32_t value, char* text) {
    return static_cast<std::size_t>(std::to_chars(text, text + IntegerTextSize, value).ptr - text);
}

std::size_t real_text(double value, char* text) {
    // Most means are decided by one exact scaling; the general conversion
    // takes zero, the extremes and the near-midpoints.
    double magnitude = std::fabs(value);
    std::uint32_t digits = 0;
    int exponent = 0;
    if (magnitude > 0.0 && magnitude <= 1e30 && six_digits(magnitude, digits, exponent))
        return general_text(std::signbit(value), digits, exponent, text);
    auto result = std::to_chars(text, text + RealTextSize, value, std::chars_format::general, SignificantDigits);
    return static_cast<std::size_t>(result.ptr - text);
}

std::size_t integer_real_text(std::int32_t integer, double real, char* text) {
    double magnitude = std::fabs(real);
    if (integer >= 0 && integer < 100000000 && magnitude >= 1.0 && magnitude < 1e6) {
        if (std::size_t n = usual_integer_real_text(integer, real, text); n != 0) return n;
    }
    std::size_t n = integer_text(integer, text);
    text[n++] = ' ';
    return n + real_text(real, text + n);
}
