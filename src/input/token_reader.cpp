// Token rules: carriage returns dropped wherever they stand, Ctrl-Z ends the
// text, six whitespace bytes, signs that may stand apart from their digits.
#include "input/token_reader.h"

#include <charconv>
#include <cstring>
#include <limits>
#include <system_error>

#include "input/real_form.h"

namespace {

constexpr char CarriageReturn = '\r';
constexpr char EndOfText = '\x1a';  // Ctrl-Z, as old editors end a file

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool is_digit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

std::size_t fetch_bytes(TokenReader& r) {
    if (r.memory_next) {
        std::size_t left = static_cast<std::size_t>(r.memory_end - r.memory_next);
        std::size_t n = left < r.buffer_size ? left : r.buffer_size;
        std::memcpy(r.buffer, r.memory_next, n);
        r.memory_next += n;
        return n;
    }
    return read_input_file(r.file, r.buffer, r.buffer_size);
}

// Squeezes out every carriage return, so that one inside a token joins its
// two halves and CR LF line ends read as LF.
char* drop_carriage_returns(char* first, char* last) {
    char* out = static_cast<char*>(std::memchr(first, CarriageReturn, static_cast<std::size_t>(last - first)));
    if (!out) return last;
    char* in = out + 1;
    while (in < last) {
        char* next = static_cast<char*>(std::memchr(in, CarriageReturn, static_cast<std::size_t>(last - in)));
        char* stop = next ? next : last;
        std::size_t n = static_cast<std::size_t>(stop - in);
        std::memmove(out, in, n);
        out += n;
        in = stop + 1;
    }
    return out;
}

// Brings the next piece of text into the buffer once the last is used up;
// false when the text has ended.
bool refill(TokenReader& r) {
    while (!r.text_done) {
        std::size_t n = fetch_bytes(r);
        if (n == 0) {
            r.text_done = true;
            return false;
        }
        char* first = r.buffer;
        char* last = first + n;
        if (char* stop = static_cast<char*>(std::memchr(first, EndOfText, n))) {
            last = stop;
            r.text_done = true;
        }
        last = drop_carriage_returns(first, last);
        r.pos = first;
        r.end = last;
        if (first < last) return true;
    }
    return false;
}

// Moves to the next byte that is not whitespace; false when the text ends first.
bool skip_whitespace(TokenReader& r) {
    for (;;) {
        while (r.pos < r.end && is_space(*r.pos)) ++r.pos;
        if (r.pos < r.end) return true;
        if (!refill(r)) return false;
    }
}

bool fail(TokenReader& r) {
    r.ended = true;
    return false;
}

// The optional sign of a number and the blanks that may follow it; true when
// a byte to read the digits from follows.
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
            auto result = std::from_chars(start, stop, v);
            if (result.ec != std::errc{}) {
                // Beyond the range of double: the kept digits say which way.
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

}  // namespace

ReadBuffer make_read_buffer(std::size_t size) {
    ReadBuffer buffer;
    buffer.bytes = std::make_unique_for_overwrite<char[]>(size);
    buffer.size = size;
    return buffer;
}

TokenReader open_token_reader(const std::string& name, ReadBuffer& buffer) {
    TokenReader r;
    r.buffer = buffer.bytes.get();
    r.buffer_size = buffer.size;
    r.pos = r.end = r.buffer;
    r.open_error = open_input_file(name, r.file);
    r.text_done = r.ended = (r.open_error != 0);
    return r;
}

TokenReader open_token_reader_on_text(std::string_view text, ReadBuffer& buffer) {
    TokenReader r;
    r.buffer = buffer.bytes.get();
    r.buffer_size = buffer.size;
    r.pos = r.end = r.buffer;
    r.memory_next = text.data();
    r.memory_end = text.data() + text.size();
    r.text_done = r.ended = false;
    if (!r.memory_next) r.memory_next = r.memory_end = r.buffer;  // empty text
    return r;
}

void close_token_reader(TokenReader& r) {
    close_input_file(r.file);
    r.memory_next = r.memory_end = nullptr;
    r.pos = r.end = r.buffer;
    r.text_done = r.ended = true;
}

bool read_int(TokenReader& r, std::int32_t& value) {
    bool negative = false;
    if (!read_sign(r, negative) || !is_digit(*r.pos)) return fail(r);
    // Judged by value: leading zeros never make a year too long.
    constexpr std::uint64_t Limit = std::uint64_t{1} << 31;
    std::uint64_t magnitude = 0;
    for (;;) {
        while (r.pos < r.end && is_digit(*r.pos)) {
            if (magnitude <= Limit) magnitude = magnitude * 10 + static_cast<std::uint64_t>(*r.pos - '0');
            ++r.pos;
        }
        if (r.pos < r.end || !refill(r)) break;
    }
    if (magnitude > Limit || (!negative && magnitude == Limit)) return fail(r);
    value = negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude))
                     : static_cast<std::int32_t>(magnitude);
    return true;
}

bool read_real(TokenReader& r, double& value) { return take_real(r, &value); }

bool skip_real(TokenReader& r) { return take_real(r, nullptr); }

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
