// The token rules, byte by byte: integers, reals and text as the station
// files write them, read through the text buffer. The plain tokens of year
// records are tried first on the record runs' marks; whatever those leave is
// read here, exactly.
//
// Keeps: a token is taken whole or the reader ends (`ended`), never half;
// on success the read position is just past the token's last byte. Looking
// at a token (peek_token) takes nothing: the reader stays on its first byte.
// Relies on: the text buffer's pieces hold no Ctrl-Z and no carriage return
// inside a token; a token may run on through any number of pieces.
#include "input/token_reader.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <system_error>

#include "input/byte_classes.h"
#include "input/real_form.h"
#include "input/record_runs.h"
#include "input/text_buffer.h"

namespace {

bool fail(TokenReader& r) {
    r.ended = true;
    return false;
}

// The optional sign of a number and the blanks that may follow it; true when
// a byte to read the digits from follows. mark_windows_bytes (byte_classes.h)
// mirrors this rule: a sign it leaves clean is first in its run with a byte
// joined after it; a sign apart from its digits is always read here.
bool read_sign(TokenReader& r, bool& negative) {
    negative = false;
    if (r.ended || !skip_whitespace(r)) return false;
    if (*r.pos == '+' || *r.pos == '-') {
        negative = (*r.pos == '-');
        ++r.pos;
        if (!skip_whitespace(r)) return false;
    }
    return true;
}

// A real that runs to the end of the buffer: scanned on through further
// pieces of the text, keeping the digits that decide its value.
bool scan_real_across_pieces(TokenReader& r, RealDigits* keep) {
    RealScan scan;
    scan.keep = keep;
    for (;;) {
        r.pos = const_cast<char*>(scan_real_bytes(scan, r.pos, r.end));
        if (scan.finished) break;
        if (!refill(r)) break;
    }
    return real_form_complete(scan);
}

// Scans a real from the read position: gives back true and moves past it
// when its form is complete. With `value`, also converts it.
bool take_real(TokenReader& r, double* value) {
    bool negative = false;
    if (!read_sign(r, negative)) return fail(r);

    RealScan scan;
    const char* start = r.pos;
    const char* stop = scan_real_bytes(scan, start, r.end);
    if (scan.finished || r.text_done) {
        // The whole token is in the buffer: the common case.
        if (!real_form_complete(scan)) return fail(r);
        if (value) {
            double v = 0.0;
            // The scan is the grammar; the conversion only gives the value of
            // the bytes it took.
            auto result = std::from_chars(start, stop, v);
            if (result.ec != std::errc{} || result.ptr != stop) {
                // Beyond the range of double (or, against the grammar, ended
                // elsewhere): the kept digits decide.
                RealDigits digits;
                RealScan again;
                again.keep = &digits;
                scan_real_bytes(again, start, stop);
                v = real_digits_value(digits);
            }
            *value = negative ? -v : v;
        }
        r.pos = const_cast<char*>(stop);
        return true;
    }

    if (!value) {
        if (!scan_real_across_pieces(r, nullptr)) return fail(r);
        return true;
    }
    RealDigits digits;
    if (!scan_real_across_pieces(r, &digits)) return fail(r);
    double v = real_digits_value(digits);
    *value = negative ? -v : v;
    return true;
}

// `count` reals in a row, exactly as `count` reads one by one.
bool take_reals(TokenReader& r, double* values, int count) {
    int taken = take_plain_reals(r, values, count);
    for (; taken < count; ++taken) {
        double* value = values ? values + taken : nullptr;
        if (!take_real(r, value)) return false;
    }
    return true;
}

}  // namespace

bool read_int(TokenReader& r, std::int32_t& value) {
    if (take_plain_int(r, value)) return true;
    bool negative = false;
    if (!read_sign(r, negative) || !is_digit(*r.pos)) return fail(r);
    // Judged by value: leading zeros never make a year too long.
    constexpr std::uint64_t Limit = std::uint64_t{1} << 31;
    std::uint64_t magnitude = 0;
    for (;;) {
        while (r.pos < r.end && is_digit(*r.pos)) {
            // Leading zeros, and the digits of a value already too large,
            // leave the value as it is: passed a word at a time.
            if (magnitude == 0 && *r.pos == '0') {
                r.pos = const_cast<char*>(zero_run_end(r.pos, r.end));
            } else if (magnitude > Limit) {
                r.pos = const_cast<char*>(digit_run_end(r.pos, r.end));
            } else {
                magnitude = magnitude * 10 + static_cast<std::uint64_t>(*r.pos - '0');
                ++r.pos;
            }
        }
        if (r.pos < r.end || !refill(r)) break;
    }
    if (magnitude > Limit || (!negative && magnitude == Limit)) return fail(r);
    value = negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude))
                     : static_cast<std::int32_t>(magnitude);
    return true;
}

bool read_real(TokenReader& r, double& value) { return take_reals(r, &value, 1); }

bool skip_real(TokenReader& r) { return take_reals(r, nullptr, 1); }

bool read_reals(TokenReader& r, double* values, int count) { return take_reals(r, values, count); }

bool skip_reals(TokenReader& r, int count) { return take_reals(r, nullptr, count); }

bool read_text(TokenReader& r, std::string& text) {
    text.clear();
    if (r.ended || !skip_whitespace(r)) return fail(r);
    for (;;) {
        const char* start = r.pos;
        while (r.pos < r.end && !is_space(*r.pos)) ++r.pos;
        text.append(start, static_cast<std::size_t>(r.pos - start));
        if (r.pos < r.end || !refill(r)) break;
    }
    return true;
}

bool skip_text(TokenReader& r) {
    if (r.ended || !skip_whitespace(r)) return fail(r);
    for (;;) {
        while (r.pos < r.end && !is_space(*r.pos)) ++r.pos;
        if (r.pos < r.end || !refill(r)) break;
    }
    return true;
}

bool at_text_end(TokenReader& r) { return !r.ended && !skip_whitespace(r); }

bool peek_token(TokenReader& r, TokenPeek& peek) {
    peek = TokenPeek{};
    if (r.ended || !skip_whitespace(r)) return false;
    // One byte more than is shown tells whether the token goes on.
    for (;;) {
        std::size_t held = static_cast<std::size_t>(r.end - r.pos);
        std::size_t look = held < TokenShownBytes + 1 ? held : TokenShownBytes + 1;
        std::size_t size = 0;
        while (size < look && !is_space(r.pos[size])) ++size;
        if (size < look || look == TokenShownBytes + 1 || !refill_keeping_unread(r)) {
            peek.size = size < TokenShownBytes ? size : TokenShownBytes;
            peek.longer = size > TokenShownBytes || (size == held && !r.text_done);
            break;
        }
    }
    std::memcpy(peek.bytes, r.pos, peek.size);
    if (r.count_lines) {
        TextPlace place = text_place(r);
        peek.line = place.line;
        peek.place = place.token_bytes;
        peek.before = r.pos > r.buffer ? r.pos[-1] : r.byte_before_buffer;
    }
    return true;
}

bool text_begins_with(TokenReader& r, std::string_view bytes) {
    if (r.ended) return false;
    if (r.pos == r.end && !refill(r)) return false;
    while (static_cast<std::size_t>(r.end - r.pos) < bytes.size() && refill_keeping_unread(r)) {
    }
    std::size_t held = static_cast<std::size_t>(r.end - r.pos);
    return held >= bytes.size() && std::memcmp(r.pos, bytes.data(), bytes.size()) == 0;
}
