// Token rules: carriage returns dropped wherever they stand, Ctrl-Z ends the
// text, six whitespace bytes, signs that may stand apart from their digits.
#include "input/token_reader.h"

#include <bit>
#include <cfloat>
#include <charconv>
#include <cstring>
#include <limits>
#include <system_error>

#include "exact_powers.h"
#include "input/real_form.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr char CarriageReturn = '\r';
constexpr char EndOfText = '\x1a';  // Ctrl-Z, as old editors end a file

// Space, tab, line feed, vertical tab, form feed, carriage return: 0x09 to
// 0x0D and 0x20, tested as one lookup in a 64-bit mask.
constexpr std::uint64_t SpaceMask = (std::uint64_t{1} << 0x20) | (std::uint64_t{0x1F} << 0x09);

bool is_space(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return u <= 0x20 && ((SpaceMask >> u) & 1) != 0;
}

bool is_digit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

// Up to `room` bytes of the file, or of the text in memory, to `into`.
std::size_t fetch_bytes(TokenReader& r, char* into, std::size_t room) {
    if (r.memory_next) {
        std::size_t left = static_cast<std::size_t>(r.memory_end - r.memory_next);
        std::size_t n = left < room ? left : room;
        std::memcpy(into, r.memory_next, n);
        r.memory_next += n;
        return n;
    }
    return read_input_file(r.file, into, room);
}

// Takes out every carriage return, so that one inside a token joins its two
// halves and CR LF line ends read as LF. A carriage return beside other
// whitespace joins nothing when dropped, so it becomes a blank instead, which
// reads the same and leaves the rest of the text where it lies.
bool beside_whitespace(const char* first, const char* last, const char* c) {
    if (c + 1 < last && c[1] == '\n') return true;  // the usual CR LF, tested first
    bool blank_before = c > first && c[-1] != CarriageReturn && is_space(c[-1]);
    bool blank_after = c + 1 < last && c[1] != CarriageReturn && is_space(c[1]);
    return blank_before || blank_after;
}

// Blanks out, where they lie, the carriage returns beside other whitespace
// (the usual CR LF), up to the first one that must be taken out; gives back
// where that one stands, or `last`.
char* blank_carriage_returns(char* first, char* last) {
    char* p = first;
#if defined(__SSE2__)
    const __m128i carriage_return = _mm_set1_epi8(CarriageReturn);
    for (; last - p >= 16; p += 16) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        auto found = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, carriage_return)));
        for (; found != 0; found &= found - 1) {
            char* c = p + std::countr_zero(found);
            if (!beside_whitespace(first, last, c)) return c;
            *c = ' ';
        }
    }
#endif
    for (; p < last; ++p) {
        if (*p != CarriageReturn) continue;
        if (!beside_whitespace(first, last, p)) return p;
        *p = ' ';
    }
    return last;
}

char* drop_carriage_returns(char* first, char* last) {
    char* out = blank_carriage_returns(first, last);  // end of the text kept so far
    char* in = out;
    while (in < last) {
        char* found = static_cast<char*>(std::memchr(in, CarriageReturn, static_cast<std::size_t>(last - in)));
        char* stop = found ? found : last;
        std::size_t n = static_cast<std::size_t>(stop - in);
        if (out != in) std::memmove(out, in, n);
        out += n;
        if (!found) break;
        in = found + 1;
        bool blank_before = out > first && is_space(out[-1]);
        bool blank_after = in < last && *in != CarriageReturn && is_space(*in);
        if (blank_before || blank_after) *out++ = ' ';
    }
    return out;
}

// The next piece of the file read to `first`, with room for `room` bytes,
// carriage returns dropped and a Ctrl-Z ending it; gives back where the piece
// ends, `first` when none came.
char* read_piece(TokenReader& r, char* first, std::size_t room) {
    std::size_t n = fetch_bytes(r, first, room);
    if (n == 0) {
        r.text_done = true;
        return first;
    }
    char* last = first + n;
    if (char* stop = static_cast<char*>(std::memchr(first, EndOfText, n))) {
        last = stop;
        r.text_done = true;
        r.ended_at_mark = true;
    }
    return drop_carriage_returns(first, last);
}

std::int64_t count_line_feeds(const char* first, const char* last) {
    std::int64_t count = 0;
    for (const char* p = first; (p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(last - p)))); ++p)
        ++count;
    return count;
}

// Brings the next piece of text into the buffer once the last is used up;
// false when the text has ended.
bool refill(TokenReader& r) {
    while (!r.text_done) {
        if (r.count_lines) r.line_feeds_before += count_line_feeds(r.buffer, r.end);
        char* last = read_piece(r, r.buffer, r.buffer_size);
        r.pos = r.buffer;
        r.end = last;
        r.window = nullptr;
        if (r.buffer < last) return true;
    }
    return false;
}

// Moves the unread text to the front of the buffer and reads more after it;
// false when no more text came.
bool refill_keeping_unread(TokenReader& r) {
    std::size_t held = static_cast<std::size_t>(r.end - r.pos);
    if (r.text_done || held >= r.buffer_size) return false;
    if (r.count_lines) r.line_feeds_before += count_line_feeds(r.buffer, r.pos);
    std::memmove(r.buffer, r.pos, held);
    r.pos = r.buffer;
    r.end = r.buffer + held;
    r.window = nullptr;
    while (!r.text_done) {
        char* last = read_piece(r, r.end, r.buffer_size - held);
        bool came = last > r.end;
        r.end = last;
        if (came) return true;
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

// Dividing an exact integer by an exact power of ten rounds once, to the
// double nearest the decimal value, only where double arithmetic has no
// wider intermediate that would round twice.
constexpr bool DivisionRoundsOnce = FLT_EVAL_METHOD == 0;

#if defined(__GNUC__)
#define STATION_MEANS_HOT [[gnu::always_inline]] inline
#else
#define STATION_MEANS_HOT inline
#endif

// Eight bytes of text at a time, the first byte in the lowest place, for the
// usual short monthly value. Each byte's top bit marks the bytes of interest.
constexpr bool WordScan = std::endian::native == std::endian::little;
constexpr std::uint64_t EveryByte = 0x0101010101010101u;
constexpr std::uint64_t TopBits = EveryByte * 0x80;
constexpr std::size_t WordSize = 8;

std::uint64_t load_word(const char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

// The top bit of every byte of `values` (each byte a digit's value when it
// holds a digit) that is not 0 to 9. No carry crosses a byte.
std::uint64_t non_digit_bytes(std::uint64_t values) {
    return (((values & ~TopBits) + EveryByte * (0x80 - 10)) | values) & TopBits;
}

// The low `bits` bits of a word, `bits` from 0 to 64.
std::uint64_t low_bits(std::uint64_t word, unsigned bits) {
    return bits >= 64 ? word : word & ((std::uint64_t{1} << bits) - 1);
}

// The decimal value of eight digit values, the first byte most significant.
std::uint64_t eight_digits_value(std::uint64_t values) {
    values = values * 10 + (values >> 8);
    return (((values & 0x000000FF000000FFu) * (100 + (std::uint64_t{1000000} << 32))) +
            (((values >> 16) & 0x000000FF000000FFu) * (1 + (std::uint64_t{10000} << 32)))) >>
           32;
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

// ---------------------------------------------------------------------------
// The fast path for the usual station data: 64 bytes of the buffer at a time
// are classified at once (whitespace, digits, points, signs), and from those
// classes every byte is marked that keeps its run of non-whitespace bytes
// from being one plain number (an optional sign joined to digits with at most
// one point). A record whose runs are all clean is read from the marks alone;
// anything else is left to the token rules above, which read it exactly.

constexpr std::size_t MapBytes = 64;

// One bit a byte of the window, the first byte in the lowest bit.
struct ByteClasses {
    std::uint64_t spaces = 0;
    std::uint64_t digits = 0;
    std::uint64_t points = 0;
    std::uint64_t signs = 0;
};

#if defined(__SSE2__)
STATION_MEANS_HOT ByteClasses classify_bytes(const char* p) {
    ByteClasses c;
    const __m128i tab = _mm_set1_epi8('\t');
    const __m128i four = _mm_set1_epi8(4);
    const __m128i nine = _mm_set1_epi8(9);
    for (std::size_t i = 0; i < MapBytes / 16; ++i) {
        __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
        __m128i from_tab = _mm_sub_epi8(x, tab);
        __m128i space = _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8(' ')),
                                     _mm_cmpeq_epi8(_mm_min_epu8(from_tab, four), from_tab));
        __m128i from_zero = _mm_sub_epi8(x, _mm_set1_epi8('0'));
        __m128i digit = _mm_cmpeq_epi8(_mm_min_epu8(from_zero, nine), from_zero);
        __m128i point = _mm_cmpeq_epi8(x, _mm_set1_epi8('.'));
        __m128i sign = _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('-')), _mm_cmpeq_epi8(x, _mm_set1_epi8('+')));
        unsigned shift = static_cast<unsigned>(16 * i);
        c.spaces |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(space))) << shift;
        c.digits |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(digit))) << shift;
        c.points |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(point))) << shift;
        c.signs |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(sign))) << shift;
    }
    return c;
}
#else
// The top bit of every byte of `word` that equals `byte`.
std::uint64_t bytes_equal(std::uint64_t word, unsigned char byte) {
    std::uint64_t x = word ^ (EveryByte * byte);
    return ~(((x & ~TopBits) + ~TopBits) | x) & TopBits;
}

// The whitespace bytes of a word, as the top bit of each byte.
std::uint64_t space_bytes(std::uint64_t word) {
    std::uint64_t low = word & ~TopBits;
    std::uint64_t from_tab = (low + EveryByte * (0x80 - '\t')) & TopBits;
    std::uint64_t past_return = (low + EveryByte * (0x80 - ('\r' + 1))) & TopBits;
    return bytes_equal(word, ' ') | (from_tab & ~past_return & ~word);
}

// The top bit of each of eight bytes gathered into one byte, the first byte
// in the lowest bit.
std::uint64_t gather_top_bits(std::uint64_t top) { return ((top >> 7) * 0x0102040810204080u) >> 56; }

STATION_MEANS_HOT ByteClasses classify_bytes(const char* p) {
    ByteClasses c;
    for (std::size_t i = 0; i < MapBytes / WordSize; ++i) {
        std::uint64_t word = load_word(p + i * WordSize);
        unsigned shift = static_cast<unsigned>(i * WordSize);
        c.spaces |= gather_top_bits(space_bytes(word)) << shift;
        c.digits |= gather_top_bits(~non_digit_bytes(word ^ (EveryByte * '0')) & TopBits) << shift;
        c.points |= gather_top_bits(bytes_equal(word, '.')) << shift;
        c.signs |= gather_top_bits(bytes_equal(word, '-') | bytes_equal(word, '+')) << shift;
    }
    return c;
}
#endif

// Marks the bytes that keep their run from being one plain number: any byte
// but a digit, point or sign; a sign not first in its run or with no byte
// joined after it; a point that is a run's only digitless content; a second
// point in a run. Bit 0 of the window is taken as a run's first byte: the
// window starts where the token rules would start reading.
STATION_MEANS_HOT void mark_windows_bytes(const ByteClasses& c, std::uint64_t& starts, std::uint64_t& spoilt) {
    std::uint64_t runs = ~c.spaces;
    starts = runs & ~(runs << 1);
    std::uint64_t joined = runs & (runs << 1);  // bytes that continue the run of the byte before
    std::uint64_t followed_by_space = c.spaces >> 1;
    spoilt = runs & ~(c.digits | c.points | c.signs);
    spoilt |= c.signs & (~starts | followed_by_space);
    spoilt |= c.points & followed_by_space & (starts | (c.signs << 1));
    // Bytes after a point in the same run, spread by doubling steps to
    // seven bytes on; a run longer than eight bytes is left to the token
    // rules from its ninth byte, so no second point goes unseen.
    std::uint64_t after_point = (c.points << 1) & joined;
    std::uint64_t span = joined;
    for (unsigned step = 1; step < WordSize; step *= 2) {
        after_point |= (after_point << step) & span;
        span &= span << step;
    }
    spoilt |= (after_point & c.points) | span;
}

// The runs of the window from the read position on, and whether each byte
// spoils its run, kept with the reader while the position stays inside the
// window at the first byte of a run or at whitespace. A run that reaches the
// window's last byte may go on past it: its end is not marked.
struct TokenMap {
    const char* base;
    std::uint64_t starts;
    std::uint64_t ends;
    std::uint64_t spoilt;
};

STATION_MEANS_HOT bool map_tokens(TokenReader& r, TokenMap& map) {
    const char* p = r.pos;
    unsigned offset = 0;
    bool cached = r.window && p >= r.window && p < r.window + MapBytes;
    if (cached) {
        offset = static_cast<unsigned>(p - r.window);
        // Inside a run the marks were made for the whole run, not for the
        // part the token rules would read from here.
        cached = (((r.window_starts | r.window_spaces) >> offset) & 1) != 0;
    }
    if (!cached) {
        if (static_cast<std::size_t>(r.end - p) < MapBytes + WordSize) return false;
        ByteClasses classes = classify_bytes(p);
        r.window = p;
        r.window_spaces = classes.spaces;
        mark_windows_bytes(classes, r.window_starts, r.window_spoilt);
        offset = 0;
    }
    std::uint64_t from_here = ~std::uint64_t{0} << offset;
    std::uint64_t runs = ~r.window_spaces & from_here;
    map.base = r.window;
    map.starts = r.window_starts & from_here;
    map.ends = runs & ~(runs >> 1) & ~(std::uint64_t{1} << (MapBytes - 1));
    map.spoilt = r.window_spoilt & from_here;
    return true;
}

// The bits from `first` to `last`, both below 64.
std::uint64_t bit_range(unsigned first, unsigned last) {
    return ((~std::uint64_t{0} >> (63 - last)) >> first) << first;
}

// On from the window to the first of `starts`, a run to be mapped afresh
// from its start, or past the window when there is none.
STATION_MEANS_HOT void resume_after_window(TokenReader& r, const TokenMap& map, std::uint64_t starts) {
    r.pos = const_cast<char*>(map.base + (starts != 0 ? std::countr_zero(starts) : MapBytes));
    r.window = nullptr;
}

// Once every run that ends in the window, the last at `last`, is taken: on
// to the run that goes past the window, or past it when only blanks are left.
STATION_MEANS_HOT void leave_window(TokenReader& r, const TokenMap& map, unsigned last) {
    resume_after_window(r, map, map.starts & ~bit_range(0, last));
}

// No run ends in the window from the read position: on to the next run, or
// past the window. False when that run already starts the window, a run
// longer than the window that the token rules must read.
STATION_MEANS_HOT bool pass_window_without_ends(TokenReader& r, const TokenMap& map) {
    if ((map.starts & 1) != 0) return false;
    resume_after_window(r, map, map.starts);
    return true;
}

// The byte values (digits as 0 to 9) of a run of `length` bytes, at most
// eight, in the low bytes of `word`, after its sign if it has one; `bits`
// is what is left of the run, in bits.
STATION_MEANS_HOT std::uint64_t unsigned_values(std::uint64_t word, unsigned length, bool& negative, unsigned& bits) {
    std::uint64_t first_byte = word & 0xFF;
    negative = first_byte == '-';
    unsigned lead = (negative || first_byte == '+') ? 8 : 0;
    bits = length * 8 - lead;
    return low_bits((word ^ (EveryByte * '0')) >> lead, bits);
}

// The value of a clean run of at most eight bytes in the low bytes of
// `word`: an optional sign, digits, at most one point. Exact: at most eight
// digits are one exact double, and dividing by an exact power of ten rounds
// once, to the double nearest the decimal value.
STATION_MEANS_HOT double plain_value(std::uint64_t word, unsigned length) {
    bool negative = false;
    unsigned count = 0;  // digits and point, in bits
    std::uint64_t values = unsigned_values(word, length, negative, count);
    unsigned fraction = 0;  // digits after the point
    if (std::uint64_t point = non_digit_bytes(values); point != 0) {
        // The digits after the point moved down over it.
        unsigned at = static_cast<unsigned>(std::countr_zero(point)) - 7;
        values = low_bits(values, at) | (((values >> at) >> 8) << at);
        count -= 8;
        fraction = (count - at) / 8;
    }
    // A spoilt run ("-", "." and the like) may leave no digits; its value is
    // never used, but the shift must stay inside the word.
    double v = static_cast<double>(eight_digits_value(values << ((64 - count) & 63)));
    v /= ExactPowersOfTen[fraction];
    // The sign set by its bit, not by a branch: a third of the months are
    // negative, in no order a predictor could follow.
    return std::bit_cast<double>(std::bit_cast<std::uint64_t>(v) | (std::uint64_t{negative} << 63));
}

// Takes up to `count` reals in a row from clean runs (at most eight bytes
// each) that end inside the window, converted when their value is wanted;
// gives back how many it took. The runs of one window are taken
// together: when one of them is not clean, the window's runs are left, from
// the first, for the token rules to read.
template <bool Convert>
int take_plain_reals(TokenReader& r, double* values, int count) {
    int taken = 0;
    TokenMap map;
    while (taken < count && map_tokens(r, map)) {
        std::uint64_t starts = map.starts;
        std::uint64_t ends = map.ends;
        if (ends == 0) {
            if (!pass_window_without_ends(r, map)) return taken;
            continue;
        }
        unsigned first = static_cast<unsigned>(std::countr_zero(starts));
        unsigned last = first;
        int window_taken = taken;
        while (taken < count && ends != 0) {
            unsigned start = static_cast<unsigned>(std::countr_zero(starts));
            last = static_cast<unsigned>(std::countr_zero(ends));
            starts &= starts - 1;
            ends &= ends - 1;
            unsigned length = last - start + 1;
            // A run longer than a word is spoilt, and its value never used.
            if constexpr (Convert)
                values[taken] = plain_value(load_word(map.base + start), length < WordSize ? length : WordSize);
            ++taken;
        }
        if ((map.spoilt & bit_range(first, last)) != 0) return window_taken;
        if (ends != 0) {
            r.pos = const_cast<char*>(map.base + last + 1);
        } else {
            leave_window(r, map, last);
        }
    }
    return taken;
}

// The value of a clean run of `length` bytes at `run`, when it is an integer
// (no point) of at most eight bytes, read as one word; false otherwise.
STATION_MEANS_HOT bool plain_int_value(const char* run, unsigned length, std::int32_t& value) {
    if (length > WordSize) return false;
    bool negative = false;
    unsigned count = 0;  // digits, in bits
    std::uint64_t values = unsigned_values(load_word(run), length, negative, count);
    if (non_digit_bytes(values) != 0) return false;  // a point: the integer ends before it
    auto magnitude = static_cast<std::int32_t>(eight_digits_value(values << ((64 - count) & 63)));
    value = negative ? -magnitude : magnitude;
    return true;
}

// An integer from a clean run of at most eight bytes with no point, ending
// inside the window: read as read_int reads it. False, with nothing
// consumed, for any other token.
STATION_MEANS_HOT bool take_plain_int(TokenReader& r, std::int32_t& value) {
    TokenMap map;
    if (!map_tokens(r, map)) return false;
    if (map.ends == 0 && map.base != r.pos) {
        // The run goes past the kept window: map afresh from here.
        r.window = nullptr;
        if (!map_tokens(r, map)) return false;
    }
    if (map.ends == 0) return false;
    unsigned first = static_cast<unsigned>(std::countr_zero(map.starts));
    unsigned last = static_cast<unsigned>(std::countr_zero(map.ends));
    unsigned length = last - first + 1;
    if ((map.spoilt & bit_range(first, last)) != 0) return false;
    if (!plain_int_value(map.base + first, length, value)) return false;
    r.pos = const_cast<char*>(map.base + last + 1);
    return true;
}

// The set bits of a word. Without the popcnt instruction in the target's
// baseline, std::popcount is a library call on every window.
int count_bits(std::uint64_t bits) {
#if defined(__x86_64__) && !defined(__POPCNT__)
    bits -= (bits >> 1) & 0x5555555555555555u;
    bits = (bits & 0x3333333333333333u) + ((bits >> 2) & 0x3333333333333333u);
    bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
    return static_cast<int>((bits * EveryByte) >> 56);
#else
    return std::popcount(bits);
#endif
}

// `count` reals in a row, exactly as `count` reads one by one.
bool take_reals(TokenReader& r, double* values, int count) {
    int taken = 0;
    if (DivisionRoundsOnce && WordScan && !r.ended)
        taken = values ? take_plain_reals<true>(r, values, count) : take_plain_reals<false>(r, values, count);
    for (; taken < count; ++taken) {
        double* value = values ? values + taken : nullptr;
        if (!take_real(r, value)) return false;
    }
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
    if (WordScan && !r.ended && take_plain_int(r, value)) return true;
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

RecordRun skip_plain_records(TokenReader& r, int reals, std::int32_t stop_low, std::int32_t stop_high) {
    RecordRun run;
    if (!WordScan || r.ended || reals < 0) return run;
    // Window by window: the clean runs that end in it are counted off record
    // by record. A record not taken whole is left, from its start, to the
    // token rules; the marks kept for the window stay true for any run start
    // or blank inside it, so going back there is safe.
    char* record_start = r.pos;
    int left = 0;  // runs of the current record still to come; 0: its integer is next
    std::int32_t leading = 0;  // the integer of the current record
    TokenMap map;
    while (map_tokens(r, map)) {
        std::uint64_t starts = map.starts;
        std::uint64_t ends = map.ends;
        if (ends == 0) {
            if (!pass_window_without_ends(r, map)) break;
            continue;
        }
        // Runs ending before the first spoilt byte are clean; the one holding
        // it, and all after, are not.
        std::uint64_t clean =
            map.spoilt != 0 ? ends & low_bits(~std::uint64_t{0}, static_cast<unsigned>(std::countr_zero(map.spoilt)))
                            : ends;
        std::uint64_t clean_ends = clean;
        while (clean_ends != 0) {
            if (left == 0) {
                unsigned first = static_cast<unsigned>(std::countr_zero(starts));
                unsigned last = static_cast<unsigned>(std::countr_zero(clean_ends));
                if (!plain_int_value(map.base + first, last - first + 1, leading) ||
                    (stop_low <= leading && leading <= stop_high)) {
                    r.pos = record_start;
                    return run;
                }
                starts &= starts - 1;
                clean_ends &= clean_ends - 1;
                left = reals;
                if (left == 0) {
                    add_records(run, RecordRun{1, leading, leading});
                    record_start = const_cast<char*>(map.base + last + 1);
                }
                continue;
            }
            int here = count_bits(clean_ends);
            if (here < left) {
                left -= here;
                break;
            }
            // The record ends in this window, at its `left`-th run from here.
            for (int skip = 1; skip < left; ++skip) clean_ends &= clean_ends - 1;
            unsigned last = static_cast<unsigned>(std::countr_zero(clean_ends));
            std::uint64_t through = bit_range(0, last);
            clean_ends &= ~through;
            starts &= ~through;
            left = 0;
            add_records(run, RecordRun{1, leading, leading});
            record_start = const_cast<char*>(map.base + last + 1);
        }
        if (clean != ends) break;  // a spoilt run ends here: its record is left whole
        leave_window(r, map, static_cast<unsigned>(63 - std::countl_zero(ends)));
    }
    r.pos = record_start;
    return run;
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
    peek.line = r.line_feeds_before + count_line_feeds(r.buffer, r.pos) + 1;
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
