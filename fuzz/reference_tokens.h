// A second, deliberately plain reader of the input text: one byte at a time,
// written straight from the token rules, with no buffer, no refill and no
// shortcut. The fuzz targets hold the real reader and the record walks to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

struct ReferenceReader {
    const unsigned char* bytes = nullptr;
    std::size_t size = 0;
    std::size_t at = 0;  // raw offset of the next byte, carriage returns not yet skipped
    bool ended = false;
};

inline ReferenceReader reference_reader(const void* bytes, std::size_t size) {
    ReferenceReader r;
    r.bytes = static_cast<const unsigned char*>(bytes);
    r.size = size;
    return r;
}

// The next character of the text, or -1 where the text ends: carriage returns
// are not characters of the text, and Ctrl-Z ends it.
inline int reference_peek(ReferenceReader& r) {
    while (r.at < r.size && r.bytes[r.at] == 0x0D) ++r.at;
    if (r.at >= r.size || r.bytes[r.at] == 0x1A) return -1;
    return r.bytes[r.at];
}

inline void reference_take(ReferenceReader& r) { ++r.at; }

inline bool reference_is_space(int c) {
    return c == 0x20 || c == 0x09 || c == 0x0A || c == 0x0B || c == 0x0C || c == 0x0D;
}

inline bool reference_is_digit(int c) { return c >= '0' && c <= '9'; }

// Skips whitespace; the next character, or -1 when the text ends first.
inline int reference_skip_space(ReferenceReader& r) {
    int c = reference_peek(r);
    while (c >= 0 && reference_is_space(c)) {
        reference_take(r);
        c = reference_peek(r);
    }
    return c;
}

inline bool reference_fail(ReferenceReader& r) {
    r.ended = true;
    return false;
}

// The sign of a number and the whitespace that may follow it. `text` gets the
// sign, so that the token's text reads as one number without the blanks.
inline bool reference_sign(ReferenceReader& r, std::string& text) {
    int c = reference_skip_space(r);
    if (c < 0) return false;
    if (c == '+' || c == '-') {
        text += static_cast<char>(c);
        reference_take(r);
        if (reference_skip_space(r) < 0) return false;
    }
    return true;
}

inline std::size_t reference_digits(ReferenceReader& r, std::string& text) {
    std::size_t count = 0;
    for (int c = reference_peek(r); reference_is_digit(c); c = reference_peek(r)) {
        text += static_cast<char>(c);
        reference_take(r);
        ++count;
    }
    return count;
}

inline bool reference_int(ReferenceReader& r, std::int32_t& value) {
    if (r.ended) return false;
    std::string text;
    if (!reference_sign(r, text)) return reference_fail(r);
    std::size_t sign_length = text.size();
    if (reference_digits(r, text) == 0) return reference_fail(r);
    // The magnitude judged digit by digit, without any fixed-width arithmetic
    // that a long run of digits could overflow.
    std::size_t first = sign_length;
    while (first + 1 < text.size() && text[first] == '0') ++first;
    std::string digits = text.substr(first);
    bool negative = sign_length == 1 && text[0] == '-';
    const std::string limit = negative ? "2147483648" : "2147483647";
    if (digits.size() > limit.size() || (digits.size() == limit.size() && digits > limit)) return reference_fail(r);
    std::int64_t magnitude = 0;
    for (char d : digits) magnitude = magnitude * 10 + (d - '0');
    value = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
    return true;
}

// Reads a real's form; `text` gets the token as one number (sign directly
// before the digits, no carriage returns), for strtod to convert.
inline bool reference_real_text(ReferenceReader& r, std::string& text) {
    text.clear();
    if (r.ended) return false;
    if (!reference_sign(r, text)) return reference_fail(r);
    std::size_t digits = reference_digits(r, text);
    if (reference_peek(r) == '.') {
        text += '.';
        reference_take(r);
        digits += reference_digits(r, text);
    }
    if (digits == 0) return reference_fail(r);
    int c = reference_peek(r);
    if (c == 'e' || c == 'E') {
        text += static_cast<char>(c);
        reference_take(r);
        c = reference_peek(r);
        if (c == '+' || c == '-') {
            text += static_cast<char>(c);
            reference_take(r);
        }
        if (reference_digits(r, text) == 0) return reference_fail(r);
    }
    return true;
}

inline bool reference_real(ReferenceReader& r, double& value) {
    std::string text;
    if (!reference_real_text(r, text)) return false;
    value = std::strtod(text.c_str(), nullptr);
    return true;
}

inline bool reference_text(ReferenceReader& r, std::string& text) {
    text.clear();
    if (r.ended) return false;
    int c = reference_skip_space(r);
    if (c < 0) return reference_fail(r);
    while (c >= 0 && !reference_is_space(c)) {
        text += static_cast<char>(c);
        reference_take(r);
        c = reference_peek(r);
    }
    return true;
}

// The records, taken with the reference tokens exactly as the walks take them.
struct ReferenceEntry {
    std::string code;
};

inline bool reference_station_entry(ReferenceReader& r, ReferenceEntry& entry) {
    double aux_real = 0.0;
    std::int32_t aux_int = 0;
    return reference_text(r, entry.code) && reference_real(r, aux_real) && reference_real(r, aux_real) &&
           reference_int(r, aux_int);
}

struct ReferenceRecord {
    std::int32_t year = 0;
    double months[12] = {};
};

inline bool reference_year_record(ReferenceReader& r, ReferenceRecord& record) {
    if (!reference_int(r, record.year)) return false;
    for (double& month : record.months)
        if (!reference_real(r, month)) return false;
    return true;
}

// Bytes as a finding's message shows them: printable ASCII as it is, every
// other byte as \xNN, cut after about 400 characters.
inline std::string printable(std::string_view bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        }
        if (out.size() > 400) {
            out += "... (" + std::to_string(bytes.size()) + " bytes)";
            break;
        }
    }
    return out;
}
