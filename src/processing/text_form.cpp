// Six significant digits, rounded half to even on the exact binary value,
// fixed or scientific form as the magnitude asks, trailing zeros removed.
#include "processing/text_form.h"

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

// The text of six digits with the decimal exponent of the first, as general
// notation writes it: fixed form for exponents from -4 to 5, scientific
// otherwise, trailing zeros and a bare point removed.
std::size_t general_text(bool negative, std::uint32_t digits, int exponent, char* text) {
    char d[SignificantDigits];
    for (int i = SignificantDigits - 1; i >= 0; --i) {
        d[i] = static_cast<char>('0' + digits % 10);
        digits /= 10;
    }
    int kept = SignificantDigits;
    while (kept > 1 && d[kept - 1] == '0') --kept;
    char* out = text;
    if (negative) *out++ = '-';
    if (exponent < -4 || exponent >= SignificantDigits) {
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
        std::memcpy(out, d, static_cast<std::size_t>(whole));
        out += whole;
        if (kept > whole) {
            *out++ = '.';
            std::memcpy(out, d + whole, static_cast<std::size_t>(kept - whole));
            out += kept - whole;
        }
    } else {
        *out++ = '0';
        *out++ = '.';
        for (int i = 0; i < -exponent - 1; ++i) *out++ = '0';
        std::memcpy(out, d, static_cast<std::size_t>(kept));
        out += kept;
    }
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
