// The text buffer: a station data file's bytes brought in piece by piece
// through the run's buffer, Ctrl-Z and carriage returns dealt with as each
// piece arrives (see text_buffer.h for what every piece keeps).
#include "input/text_buffer.h"

#include <bit>
#include <cstddef>
#include <cstring>

#include "input/byte_classes_avx2.h"
#include "input/byte_classes_neon.h"
#include "input/byte_classes_sse2.h"
#include "input/byte_classes_swar.h"

namespace {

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

// Every carriage return is taken out of the text, so that one inside a token
// joins its two halves and CR LF line ends read as LF. One beside other
// whitespace joins nothing when taken out, and as whitespace itself reads
// the same where it stands: it is left there, and the text is moved only
// from the first one that joins.
bool beside_whitespace(const char* first, const char* last, const char* c) {
    if (c + 1 < last && c[1] == '\n') return true;  // the usual CR LF, tested first
    bool blank_before = c > first && c[-1] != CarriageReturn && is_space(c[-1]);
    bool blank_after = c + 1 < last && c[1] != CarriageReturn && is_space(c[1]);
    return blank_before || blank_after;
}

// The low `count` bits, `count` below 64.
std::uint64_t bits_below(unsigned count) { return (std::uint64_t{1} << count) - 1; }

// Ends the text at the first Ctrl-Z from `from` on, if there is one; gives
// back `from`.
char* end_at_ctrl_z(char* from, char*& last, bool& text_ends) {
    if (char* stop = static_cast<char*>(std::memchr(from, EndOfText, static_cast<std::size_t>(last - from)))) {
        last = stop;
        text_ends = true;
    }
    return from;
}

// One look at each byte of the piece, 64 at a time: the Ctrl-Z that ends the
// text (`last` and `text_ends` set there), and the first carriage return
// that joins the bytes on either side, or `last` when none does. A carriage
// return whose neighbour inside the 64 bytes is other whitespace is passed
// from the classes alone; the rest are looked at one by one.
template <class Unit>
char* first_joining_return(char* first, char*& last, bool& text_ends) {
    char* p = first;
    for (; last - p >= static_cast<std::ptrdiff_t>(MapBytes); p += MapBytes) {
        // The usual window, every carriage return before a line feed, is
        // passed at one look, two windows at a time where they are (the
        // byte after them must be text, too).
        if constexpr (Unit::SeesLineEndReturns) {
            if (last - p > static_cast<std::ptrdiff_t>(2 * MapBytes) &&
                Unit::template only_line_end_returns_in<2 * MapBytes>(p)) {
                p += MapBytes;
                continue;
            }
            if (last - p > static_cast<std::ptrdiff_t>(MapBytes) && Unit::template only_line_end_returns_in<MapBytes>(p))
                continue;
        }
        ReturnClasses c = Unit::classify_returns(p);
        std::uint64_t returns = c.returns;
        if (c.ends != 0) {
            unsigned at = static_cast<unsigned>(std::countr_zero(c.ends));
            last = p + at;
            text_ends = true;
            returns &= bits_below(at);
        }
        std::uint64_t others = c.spaces & ~c.returns;
        for (std::uint64_t unsure = returns & ~((others << 1) | (others >> 1)); unsure != 0; unsure &= unsure - 1) {
            char* cr = p + std::countr_zero(unsure);
            // A Ctrl-Z further on is still to be found; it cannot change
            // what this carriage return joins, being no whitespace itself.
            if (!beside_whitespace(first, last, cr)) return c.ends != 0 ? cr : end_at_ctrl_z(cr, last, text_ends);
        }
        if (c.ends != 0) return last;
    }
    end_at_ctrl_z(p, last, text_ends);
    for (; p < last; ++p)
        if (*p == CarriageReturn && !beside_whitespace(first, last, p)) return p;
    return last;
}

// Takes out the carriage returns from `out`, the first that joins, to
// `last`; gives back the new end of the text.
char* drop_carriage_returns(char* first, char* out, char* last) {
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

// Whether a Ctrl-Z at `mark` may cut off text: a byte after it in the piece
// that is neither whitespace nor a Ctrl-Z, or bytes of the file not yet
// brought in. The usual Ctrl-Z at the very end, or before blank lines, does not.
bool may_hold_text_after(const TokenReader& r, const char* mark, const char* piece_end) {
    bool file_goes_on = r.memory_next ? r.memory_next != r.memory_end : !r.file.at_end;
    if (file_goes_on) return true;
    for (const char* p = mark + 1; p < piece_end; ++p)
        if (*p != EndOfText && !is_space(*p)) return true;
    return false;
}

// The next piece of the file read to `first`, with room for `room` bytes,
// carriage returns dealt with and a Ctrl-Z ending it; gives back where the
// piece ends, `first` when none came.
char* read_piece(TokenReader& r, char* first, std::size_t room) {
    r.padded = false;
    std::size_t n = fetch_bytes(r, first, room);
    if (n == 0) {
        r.text_done = true;
        return first;
    }
    char* last = first + n;
    bool at_mark = false;
    // A carriage return that ended the piece before joins what follows only
    // when the text goes on with a byte that is not whitespace, or with more.
    if (r.return_at_piece_end && (*first == CarriageReturn || !is_space(*first))) r.maybe_joined = true;
    char* joining = r.first_joining_return(first, last, at_mark);
    if (at_mark) {
        r.text_done = r.ended_at_mark = true;
        r.text_after_mark = may_hold_text_after(r, last, first + n);
    }
    r.return_at_piece_end = joining + 1 == last;
    if (joining != last) {
        if (joining + 1 != last) r.maybe_joined = true;
        last = drop_carriage_returns(first, joining, last);
    }
    // The last piece: blanks after it (over a Ctrl-Z and what followed it)
    // end its last token as the end of the text does.
    bool last_piece = at_mark || (r.memory_next ? r.memory_next == r.memory_end : r.file.at_end);
    if (last_piece) {
        std::memset(last, ' ', TextEndPadding);
        r.padded = true;
    }
    return last;
}

}  // namespace

template <UnitName Name>
char* unit_first_joining_return(char* first, char*& last, bool& text_ends) {
    return UnitCode<Name>::run([&] { return first_joining_return<BytesOf<Name>>(first, last, text_ends); });
}

template char* unit_first_joining_return<UnitName::Words>(char*, char*&, bool&);
#if defined(STATION_MEANS_HAS_SSE2)
template char* unit_first_joining_return<UnitName::Sse2>(char*, char*&, bool&);
#endif
#if defined(STATION_MEANS_HAS_AVX2)
template char* unit_first_joining_return<UnitName::Avx2>(char*, char*&, bool&);
#endif
#if defined(STATION_MEANS_HAS_NEON)
template char* unit_first_joining_return<UnitName::Neon>(char*, char*&, bool&);
#endif

std::int64_t count_line_feeds(const char* first, const char* last) {
    std::int64_t count = 0;
    for (const char* p = first; (p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(last - p))));
         ++p)
        ++count;
    return count;
}

namespace {

// With count_lines: what is known of the text up to `upto`, about to be
// replaced, is counted on from `counted_to`.
void count_text_up_to(TokenReader& r, const char* upto) {
    r.line_feeds_before += count_line_feeds(r.counted_to, upto);
    r.token_bytes_before += count_token_bytes(r.counted_to, upto);
    r.counted_to = upto;
}

void count_text_left(TokenReader& r, const char* upto) {
    count_text_up_to(r, upto);
    if (upto > r.buffer) r.byte_before_buffer = upto[-1];
    r.counted_to = r.buffer;
}

}  // namespace

std::int64_t count_token_bytes(const char* first, const char* last) {
    // is_space as two comparisons, which the compiler turns into vector
    // steps: a file read again to name a line is counted through whole.
    std::int64_t count = 0;
    for (const char* p = first; p < last; ++p) {
        unsigned char u = static_cast<unsigned char>(*p);
        count += (u == 0x20 || static_cast<unsigned char>(u - 0x09) < 5) ? 0 : 1;
    }
    return count;
}

// Counted on from where the last count stopped, so that looking at every
// token of a file costs one pass over it.
TextPlace text_place(TokenReader& r) {
    count_text_up_to(r, r.pos);
    return TextPlace{r.line_feeds_before + 1, r.token_bytes_before};
}

std::size_t read_stored_bytes(TokenReader& r, char* into, std::size_t room) { return fetch_bytes(r, into, room); }

bool refill(TokenReader& r) {
    while (!r.text_done) {
        if (r.count_lines) count_text_left(r, r.end);
        char* last = read_piece(r, r.buffer, r.buffer_size);
        r.pos = r.buffer;
        r.end = last;
        r.window = nullptr;
        if (r.buffer < last) return true;
    }
    return false;
}

bool refill_keeping_unread(TokenReader& r) {
    std::size_t held = static_cast<std::size_t>(r.end - r.pos);
    if (r.text_done || held >= r.buffer_size) return false;
    if (r.count_lines) count_text_left(r, r.pos);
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

ReadBuffer make_read_buffer(std::size_t size) {
    ReadBuffer buffer;
    buffer.bytes = std::make_unique_for_overwrite<char[]>(size + TextEndPadding);
    buffer.size = size;
    return buffer;
}

TokenReader open_token_reader(const std::string& name, ReadBuffer& buffer) {
    TokenReader r;
    r.first_joining_return = &unit_first_joining_return<BaselineUnit>;
    r.buffer = buffer.bytes.get();
    r.buffer_size = buffer.size;
    r.counted_to = r.pos = r.end = r.buffer;
    r.open_error = open_input_file(name, r.file);
    r.text_done = r.ended = (r.open_error != 0);
    return r;
}

TokenReader open_token_reader_on_text(std::string_view text, ReadBuffer& buffer) {
    TokenReader r;
    r.first_joining_return = &unit_first_joining_return<BaselineUnit>;
    r.buffer = buffer.bytes.get();
    r.buffer_size = buffer.size;
    r.counted_to = r.pos = r.end = r.buffer;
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

