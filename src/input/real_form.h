// The form of a real token, checked byte by byte so that a real split across
// reads of a station data file is judged exactly like one read whole. The
// scanner only checks the form; when a value is wanted it also keeps the
// significant digits that decide the rounding.
#pragma once

#include <cstddef>
#include <cstdint>

// More significant digits than any double's exact decimal needs (767), so a
// value rounded from the kept digits plus a sticky digit rounds as the whole
// token does.
constexpr int MaxKeptDigits = 800;

// The digits of one real, for its conversion: value = digits × 10^scale,
// before the explicit exponent is applied.
struct RealDigits {
    char digits[MaxKeptDigits + 1];
    int kept = 0;
    bool dropped_nonzero = false;
    std::int64_t scale = 0;
    std::int64_t exponent = 0;  // the explicit exponent's magnitude, saturated
    bool exponent_negative = false;
};

enum class RealPart : std::uint8_t { Mantissa, Fraction, ExponentLetter, ExponentSign, ExponentDigits };

// Where the scan of one real stands; starts after the sign and the blanks
// that may follow it.
struct RealScan {
    RealPart part = RealPart::Mantissa;
    std::uint64_t mantissa_digits = 0;
    bool finished = false;  // a byte that cannot continue the real was met
    RealDigits* keep = nullptr;  // null when only the form matters
};

// Takes the bytes of [first, last) that continue the real and gives back the
// first byte not taken; sets `finished` when that byte is inside the range.
const char* scan_real_bytes(RealScan& scan, const char* first, const char* last);

// Whether what was scanned, up to the byte that ended it or the end of the
// text, is a complete real.
bool real_form_complete(const RealScan& scan);

// The value of the kept digits, correctly rounded to double; overflow gives
// infinity and underflow the correctly rounded tiny value or zero.
double real_digits_value(RealDigits& digits);

// Whether the whole of `text` is one real as the input files write it, its
// sign (if any) joined to its digits; its value then in `value`, rounded as
// a real read from a file is.
bool whole_text_real(const char* first, const char* last, double& value);
