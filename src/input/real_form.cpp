// The grammar of a real token and the rounding of its kept digits.
#include "input/real_form.h"

#include <charconv>
#include <limits>
#include <system_error>

#include "input/byte_classes.h"

namespace {

// Beyond this the explicit exponent only says "huge": the value is already
// infinite or zero, whatever the mantissa.
constexpr std::int64_t ExponentCap = 1'000'000'000'000LL;

// Decimal magnitudes outside this range are infinite or round to zero for
// every mantissa: DBL_MAX is below 10^309, half the smallest subnormal above
// 10^-325.
constexpr std::int64_t OverflowMagnitude = 310;
constexpr std::int64_t UnderflowMagnitude = -330;

bool is_digit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

void keep_mantissa_digit(RealDigits& d, char c) {
    if (d.kept == 0 && c == '0') return;  // leading zeros carry no value
    if (d.kept < MaxKeptDigits) {
        d.digits[d.kept++] = c;
    } else {
        ++d.scale;
        if (c != '0') d.dropped_nonzero = true;
    }
}

void keep_fraction_digit(RealDigits& d, char c) {
    if (d.kept == 0 && c == '0') {
        --d.scale;
    } else if (d.kept < MaxKeptDigits) {
        d.digits[d.kept++] = c;
        --d.scale;
    } else if (c != '0') {
        d.dropped_nonzero = true;
    }
}

bool any_nonzero(const char* p, const char* run) {
    for (; p < run; ++p)
        if (*p != '0') return true;
    return false;
}

// A run of mantissa digits: kept one by one while there is room, then only
// counted, each further digit scaling the value by ten.
void keep_mantissa_digits(RealDigits& d, const char* p, const char* run) {
    for (; p < run && d.kept < MaxKeptDigits; ++p) keep_mantissa_digit(d, *p);
    d.scale += run - p;
    if (!d.dropped_nonzero && any_nonzero(p, run)) d.dropped_nonzero = true;
}

// A run of fraction digits: the same, but digits past the kept ones leave the
// scale as it is.
void keep_fraction_digits(RealDigits& d, const char* p, const char* run) {
    for (; p < run && d.kept < MaxKeptDigits; ++p) keep_fraction_digit(d, *p);
    if (!d.dropped_nonzero && any_nonzero(p, run)) d.dropped_nonzero = true;
}

void keep_exponent_digit(RealDigits& d, char c) {
    if (d.exponent < ExponentCap) d.exponent = d.exponent * 10 + (c - '0');
}

}  // namespace

const char* scan_real_bytes(RealScan& scan, const char* p, const char* last) {
    RealDigits* keep = scan.keep;
    while (p < last) {
        char c = *p;
        switch (scan.part) {
        case RealPart::Mantissa:
            if (is_digit(c)) {
                // A real of many digits is taken run by run, not state by state.
                const char* run = digit_run_end(p, last);
                if (keep) keep_mantissa_digits(*keep, p, run);
                scan.mantissa_digits += static_cast<std::uint64_t>(run - p);
                p = run;
                continue;
            } else if (c == '.') {
                scan.part = RealPart::Fraction;
            } else if ((c == 'e' || c == 'E') && scan.mantissa_digits > 0) {
                scan.part = RealPart::ExponentLetter;
            } else {
                scan.finished = true;
                return p;
            }
            break;
        case RealPart::Fraction:
            if (is_digit(c)) {
                const char* run = digit_run_end(p, last);
                if (keep) keep_fraction_digits(*keep, p, run);
                scan.mantissa_digits += static_cast<std::uint64_t>(run - p);
                p = run;
                continue;
            } else if ((c == 'e' || c == 'E') && scan.mantissa_digits > 0) {
                scan.part = RealPart::ExponentLetter;
            } else {
                scan.finished = true;
                return p;
            }
            break;
        case RealPart::ExponentLetter:
            if (c == '+' || c == '-') {
                if (keep) keep->exponent_negative = (c == '-');
                scan.part = RealPart::ExponentSign;
            } else if (is_digit(c)) {
                if (keep) keep_exponent_digit(*keep, c);
                scan.part = RealPart::ExponentDigits;
            } else {
                scan.finished = true;
                return p;
            }
            break;
        case RealPart::ExponentSign:
            if (is_digit(c)) {
                if (keep) keep_exponent_digit(*keep, c);
                scan.part = RealPart::ExponentDigits;
            } else {
                scan.finished = true;
                return p;
            }
            break;
        case RealPart::ExponentDigits:
            if (is_digit(c)) {
                if (keep) keep_exponent_digit(*keep, c);
            } else {
                scan.finished = true;
                return p;
            }
            break;
        }
        ++p;
    }
    return p;
}

bool real_form_complete(const RealScan& scan) {
    switch (scan.part) {
    case RealPart::Mantissa:
    case RealPart::Fraction:
        return scan.mantissa_digits > 0;
    case RealPart::ExponentDigits:
        return true;
    case RealPart::ExponentLetter:
    case RealPart::ExponentSign:
        return false;
    }
    return false;
}

double real_digits_value(RealDigits& d) {
    if (d.kept == 0) return 0.0;
    std::int64_t exponent = d.exponent_negative ? -d.exponent : d.exponent;
    std::int64_t scale = d.scale + exponent;
    int count = d.kept;
    if (d.dropped_nonzero) {
        // A nonzero digit past the kept ones only says "a little more".
        d.digits[count++] = '1';
        --scale;
    }
    std::int64_t magnitude = scale + count;
    if (magnitude > OverflowMagnitude) return std::numeric_limits<double>::infinity();
    if (magnitude < UnderflowMagnitude) return 0.0;

    char text[MaxKeptDigits + 32];
    char* end = text;
    for (int i = 0; i < count; ++i) *end++ = d.digits[i];
    *end++ = 'e';
    end = std::to_chars(end, text + sizeof text, scale).ptr;
    double value = 0.0;
    auto result = std::from_chars(text, end, value);
    if (result.ec == std::errc::result_out_of_range)
        return magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    return value;
}

bool whole_text_real(const char* first, const char* last, double& value) {
    bool negative = first < last && *first == '-';
    if (first < last && (*first == '+' || *first == '-')) ++first;
    RealDigits digits;
    RealScan scan;
    scan.keep = &digits;
    if (scan_real_bytes(scan, first, last) != last || !real_form_complete(scan)) return false;
    double magnitude = real_digits_value(digits);
    value = negative ? -magnitude : magnitude;
    return true;
}
