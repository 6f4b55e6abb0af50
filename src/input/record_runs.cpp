// The record runs stage of the token reader: runs of plain tokens read from
// the marks of a classified window instead of byte by byte. A record whose
// runs are all clean is read from the marks alone: where each token starts
// and ends comes from the bit masks, not from the token before it. Anything
// else (exponents, signs apart from their digits, runs longer than eight
// bytes, tokens at the buffer's edge) is left to the token rules, which read
// it exactly; both give the same reads.
//
// Keeps: the window kept with the reader (window, window_starts,
// window_spaces, window_spoilt) is used again only while the read position
// lies inside it on the first byte of a run or on whitespace; every path
// here leaves the position so, or clears the window (the runs of records
// hold their windows in registers and leave the reader none). A
// path that cannot take a token leaves the read position where the token
// rules are to start: the token's first byte, or for a record the first
// byte of its year. A kept record's values are written only once the
// record is whole.
// Relies on: a run longer than eight bytes is marked spoilt from its ninth
// byte and a run's second point is marked (byte_classes.h), so every clean
// run fits one eight-byte word and holds one point at most; a window starts
// where the token rules would start reading, so the k-th run that ends in
// it is the one of its k-th start; the window is classified only with 64 + 8
// bytes after its start in the buffer, of text or of the blanks written
// after the text's last piece, so a word load from a clean run's start never
// leaves the buffer and blanks end the last token as the end of the text
// does; the buffer stage has already taken every carriage return out of
// tokens.
#include "input/record_runs.h"

#include <bit>
#include <cfloat>
#include <cstdint>

#include "exact_powers.h"
#include "input/byte_classes_avx2.h"
#include "input/byte_classes_neon.h"
#include "input/byte_classes_sse2.h"
#include "input/byte_classes_swar.h"
#include "input/plain_values_avx2.h"
#include "input/plain_values_neon.h"

static_assert(TextEndPadding >= MapBytes + WordSize, "a window and a word load fit in the padding");

namespace {

// The low `bits` bits of a word, `bits` from 0 to 64.
STATION_MEANS_HOT std::uint64_t low_bits(std::uint64_t word, unsigned bits) {
    return bits >= 64 ? word : word & ((std::uint64_t{1} << bits) - 1);
}

STATION_MEANS_HOT std::uint64_t byte_swap(std::uint64_t word) {
#if defined(__GNUC__)
    return __builtin_bswap64(word);
#else
    std::uint64_t swapped = 0;
    for (int i = 0; i < 8; ++i) swapped = (swapped << 8) | ((word >> (8 * i)) & 0xFF);
    return swapped;
#endif
}

// The decimal value of eight digit values, the first byte most significant.
STATION_MEANS_HOT std::uint64_t eight_digits_value(std::uint64_t values) {
    values = values * 10 + (values >> 8);
    return (((values & 0x000000FF000000FFu) * (100 + (std::uint64_t{1000000} << 32))) +
            (((values >> 16) & 0x000000FF000000FFu) * (1 + (std::uint64_t{10000} << 32)))) >>
           32;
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

// Whether a window can be classified at `p`: the 64 + 8 bytes from it are
// text, or the text ends among them and the blanks after it are written.
STATION_MEANS_HOT bool window_fits(const TokenReader& r, const char* p) {
    auto have = static_cast<std::size_t>(r.end - p);
    return have != 0 && (have >= MapBytes + WordSize || r.padded);
}

// The last byte from which a window can be classified, once one can be at
// the read position: the text's last byte when the blanks after it are
// written, else the last with 64 + 8 bytes of text from it. A walk only
// moves on through the text, never past its end, so it asks once, not at
// every window.
STATION_MEANS_HOT const char* last_window_start(const TokenReader& r) {
    return r.padded ? r.end - 1 : r.end - (MapBytes + WordSize);
}

// From a window at `p` on to the first of `starts`, a run to be read from
// its start, or past the window when there is none; a window over the
// blanks after the text ends at the text's end.
STATION_MEANS_HOT const char* next_window(const TokenReader& r, const char* p, std::uint64_t starts) {
    const char* next = p + (starts != 0 ? std::countr_zero(starts) : MapBytes);
    return next < r.end ? next : r.end;
}

template <class Unit>
bool map_tokens(TokenReader& r, TokenMap& map) {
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
        if (!window_fits(r, p)) return false;
        ByteClasses classes = Unit::classify(p);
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
STATION_MEANS_HOT std::uint64_t bit_range(unsigned first, unsigned last) {
    // Two shifted past the top bit is 0, so the bits through 63 are all.
    return ((std::uint64_t{2} << last) - 1) & (~std::uint64_t{0} << first);
}

// On from the window to the first of `starts`, a run to be mapped afresh
// from its start, or past the window when there is none.
STATION_MEANS_HOT void resume_after_window(TokenReader& r, const TokenMap& map, std::uint64_t starts) {
    r.pos = const_cast<char*>(next_window(r, map.base, starts));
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
    std::uint64_t first_byte = word & 0xFF;
    bool negative = first_byte == '-';
    bool sign = ((first_byte - '+') & ~std::uint64_t{2}) == 0;  // '+' or '-', two apart
    // Digit values, the run moved to the top of the word so that the bytes
    // below it (and a sign, cleared) read as leading zeros.
    std::uint64_t values = ((word ^ (EveryByte * '0')) & ~(std::uint64_t{sign} * 0xFF)) << ((64 - 8 * length) & 63);
    unsigned fraction = 0;  // digits after the point
    if (std::uint64_t point = non_digit_bytes(values); point != 0) {
        // The digits before the point moved up over it.
        unsigned at = static_cast<unsigned>(std::countr_zero(point)) - 7;
        values = (((values >> at) >> 8) << at << 8) | ((values & ((std::uint64_t{1} << at) - 1)) << 8);
        fraction = (56 - at) / 8;
    }
    double v = static_cast<double>(eight_digits_value(values));
    v /= ExactPowersOfTen[fraction];
    // The sign set by its bit, not by a branch: a third of the months are
    // negative, in no order a predictor could follow.
    return std::bit_cast<double>(std::bit_cast<std::uint64_t>(v) | (std::uint64_t{negative} << 63));
}

// The length of a clean run of at most eight bytes at the start of `word`,
// its run ending there or before a blank: its bytes (signs, digits, a
// point) all lie from 0x21 to 0x7F, every whitespace byte below 0x21, so it
// ends at the first byte below 0x21 (the lowest flagged: a byte is flagged
// by borrowing only above one flagged itself), or fills the word.
STATION_MEANS_HOT unsigned held_run_length(std::uint64_t word) {
    std::uint64_t blanks = (word - EveryByte * 0x21) & ~word & TopBits;
    return blanks != 0 ? static_cast<unsigned>(std::countr_zero(blanks)) / 8 : 8;
}

// Whether a unit converts the values of four clean runs at once, and how:
// from words and their lengths, for the token rules' plain paths (which run
// the baseline unit), and from words that show their lengths
// (held_run_length), for the records a walk keeps. Declared only, so that
// a unit uses no way it does not define.
template <class Unit>
constexpr bool ConvertsFourAtOnce = false;
template <class Unit>
void four_plain_values(const std::uint64_t* words, const std::uint32_t* lengths, double* out);
template <class Unit>
void four_plain_values_of_words(const std::uint64_t* words, double* out);
#if defined(STATION_MEANS_HAS_AVX2)
template <>
constexpr bool ConvertsFourAtOnce<Avx2Bytes> = true;
template <>
STATION_MEANS_AVX2_TARGET void four_plain_values_of_words<Avx2Bytes>(const std::uint64_t* words, double* out) {
    plain_values4_of_words(words, out);
}
#endif
#if defined(STATION_MEANS_HAS_NEON)
template <>
constexpr bool ConvertsFourAtOnce<NeonBytes> = true;
template <>
void four_plain_values<NeonBytes>(const std::uint64_t* words, const std::uint32_t* lengths, double* out) {
    plain_values2(words, lengths, out);
    plain_values2(words + 2, lengths + 2, out + 2);
}
template <>
void four_plain_values_of_words<NeonBytes>(const std::uint64_t* words, double* out) {
    std::uint32_t lengths[4];
    for (int i = 0; i < 4; ++i) lengths[i] = held_run_length(words[i]);
    four_plain_values<NeonBytes>(words, lengths, out);
}
#endif

// Takes up to `count` reals in a row from clean runs (at most eight bytes
// each) that end inside the window, converted when their value is wanted;
// gives back how many it took. The runs of one window are taken
// together: when one of them is not clean, the window's runs are left, from
// the first, for the token rules to read (values already written for them
// are written again there). A unit that converts four at once gets them in
// fours, the rest of the window one by one.
template <class Unit, bool Convert>
int plain_reals(TokenReader& r, double* values, int count) {
    int taken = 0;
    TokenMap map;
    while (taken < count && map_tokens<Unit>(r, map)) {
        std::uint64_t starts = map.starts;
        std::uint64_t ends = map.ends;
        if (ends == 0) {
            if (!pass_window_without_ends(r, map)) return taken;
            continue;
        }
        unsigned first = static_cast<unsigned>(std::countr_zero(starts));
        unsigned last = first;
        int window_taken = taken;
        // Runs held for a unit that converts four at once.
        std::uint64_t words[4];
        std::uint32_t lengths[4];
        int held = 0;
        while (taken < count && ends != 0) {
            unsigned start = static_cast<unsigned>(std::countr_zero(starts));
            last = static_cast<unsigned>(std::countr_zero(ends));
            starts &= starts - 1;
            ends &= ends - 1;
            unsigned length = last - start + 1;
            // A run longer than a word is spoilt, and its value never used.
            if (length > WordSize) length = WordSize;
            if constexpr (Convert && ConvertsFourAtOnce<Unit>) {
                words[held] = load_word(map.base + start);
                lengths[held] = length;
                if (++held == 4) {
                    four_plain_values<Unit>(words, lengths, values + taken - 3);
                    held = 0;
                }
            } else if constexpr (Convert) {
                values[taken] = plain_value(load_word(map.base + start), length);
            }
            ++taken;
        }
        for (int i = 0; i < held; ++i) values[taken - held + i] = plain_value(words[i], lengths[i]);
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
template <class Unit>
bool plain_int(TokenReader& r, std::int32_t& value) {
    TokenMap map;
    if (!map_tokens<Unit>(r, map)) return false;
    if (map.ends == 0 && map.base != r.pos) {
        // The run goes past the kept window: map afresh from here.
        r.window = nullptr;
        if (!map_tokens<Unit>(r, map)) return false;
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

// One window of a run of records, classified from where the token rules
// would start reading, so that the k-th run that ends in it is the one of
// its k-th start.
struct RecordWindow {
    std::uint64_t starts;  // where runs start
    std::uint64_t ends;    // where the runs that end inside the window end
    std::uint64_t clean;   // the ends of those before the first spoilt byte
    std::uint64_t after_points;  // the byte after each run that holds a point
};

// From a window at `p` on to the byte after the last of its run ends
// (`ends` not 0), whitespace where the token rules would start reading. A
// run ends only at a byte of the text, never in the blanks after it, so
// this is at most the text's end.
STATION_MEANS_HOT const char* past_last_end(const char* p, std::uint64_t ends) {
    return p + (64 - std::countl_zero(ends));
}

template <class Unit>
STATION_MEANS_HOT RecordWindow record_window(const char* p) {
    WindowMarks m = mark_window(Unit::classify(p));
    RecordWindow w;
    w.starts = m.starts;
    w.ends = m.ends;
    // Runs ending before the first spoilt byte are clean; the one holding
    // it, and all after, are not.
    w.clean = m.spoilt != 0 ? w.ends & low_bits(~std::uint64_t{0}, static_cast<unsigned>(std::countr_zero(m.spoilt)))
                            : w.ends;
    w.after_points = m.after_points;
    return w;
}

// The `n`-th lowest set bit of `bits` (n from 1, at most their count) in
// the lowest set bit of the result: by one bit deposit where the unit has a
// quick one, else by clearing the bits below it one by one.
template <class Unit>
STATION_MEANS_HOT std::uint64_t nth_bit(std::uint64_t bits, int n, bool fast_deposit) {
    if constexpr (Unit::DepositsBits) {
        if (fast_deposit) return Unit::deposit_bit(bits, n);
    }
    for (int skip = 1; skip < n; ++skip) bits &= bits - 1;
    return bits;
}

// Reals of the records a run keeps, at most this many a record.
constexpr int MaxKeptReals = 16;

// The values of `count` clean runs held as words that show their lengths
// (held_run_length), in order: a unit that converts four at once finds the
// lengths of four at once; the others, one by one.
template <class Unit>
STATION_MEANS_HOT void plain_values_of_words(const std::uint64_t* words, int count, double* out) {
    int i = 0;
    if constexpr (ConvertsFourAtOnce<Unit>) {
        for (; i + 4 <= count; i += 4) four_plain_values_of_words<Unit>(words + i, out + i);
    }
    for (; i < count; ++i) out[i] = plain_value(words[i], held_run_length(words[i]));
}

// The steps the walks of records share. Each walk goes window by window,
// the window kept in registers, never with the reader, which is left with
// none: the clean runs that end in a window are counted off record by
// record, from `starts` and `clean_ends`, the runs of each not taken yet.
// A record not taken whole is left, from its start, to the token rules.

// A window in which no run ends: on to the next run, or past the window.
// False when that run already starts the window, a run longer than the
// window that the token rules must read.
STATION_MEANS_HOT bool pass_record_window_without_ends(const TokenReader& r, const char*& p, const RecordWindow& w) {
    if ((w.starts & 1) != 0) return false;
    p = next_window(r, p, w.starts);
    return true;
}

// Once the window's clean runs are counted off: on to the blank after the
// last run that ends in it. False when a spoilt run ends there: the record
// that holds it is left whole.
STATION_MEANS_HOT bool pass_record_window(const char*& p, const RecordWindow& w) {
    if (w.clean != w.ends) return false;
    p = past_last_end(p, w.ends);
    return true;
}

// The next run of the window taken off: its first byte and its last.
STATION_MEANS_HOT void take_run(std::uint64_t& starts, std::uint64_t& clean_ends, unsigned& first, unsigned& last) {
    first = static_cast<unsigned>(std::countr_zero(starts));
    last = static_cast<unsigned>(std::countr_zero(clean_ends));
    starts &= starts - 1;
    clean_ends &= clean_ends - 1;
}

// Passes the `left` runs of a record still to come, those of the window
// all at once: true, `last` at the record's last run, when the record ends
// in the window; false, `left` lessened, when it goes on past it.
template <class Unit>
STATION_MEANS_HOT bool pass_record_runs(std::uint64_t& starts, std::uint64_t& clean_ends, int& left, unsigned& last,
                                        bool fast_deposit) {
    int here = Unit::count_bits(clean_ends);
    if (here < left) {
        left -= here;
        return false;
    }
    // The record ends in this window, at its `left`-th run from here.
    std::uint64_t at = nth_bit<Unit>(clean_ends, left, fast_deposit);
    last = static_cast<unsigned>(std::countr_zero(at));
    std::uint64_t through = at ^ (at - 1);  // the bits up to `last`, with it
    clean_ends &= ~through;
    starts &= ~through;
    left = 0;
    return true;
}

// Holds the runs of a kept record that are in the window, as words, from
// `word` on: as many as the window has, or as are left; each word starts at
// its run, whose length it shows (held_run_length). Then on as
// pass_record_runs goes: true, `last` at the record's last run, when the
// record ends in the window.
template <class Unit>
STATION_MEANS_HOT bool hold_record_runs(const char* p, std::uint64_t& starts, std::uint64_t& clean_ends, int& left,
                                        unsigned& last, std::uint64_t* word, bool fast_deposit) {
    int here = Unit::count_bits(clean_ends);
    int taking = here < left ? here : left;
    for (int k = 0; k < taking; ++k) {
        word[k] = load_word(p + std::countr_zero(starts));
        starts &= starts - 1;
    }
    return pass_record_runs<Unit>(starts, clean_ends, left, last, fast_deposit);
}

// The order key of a year: its digits as one number, the first byte
// highest, negated after a minus. Keys of years written plainly (no sign but
// a minus, no zero in front of other digits, no minus zero) order like their
// values: a longer run of digits is larger, runs of one length compare digit
// by digit. A clean year holds at most eight bytes, so its value lies from
// -9999999 to 99999999; an integer beyond those gets a key beyond every
// year's.
std::int64_t value_key(std::int64_t value) {
    if (value > 99999999) return INT64_MAX;
    if (value < -9999999) return INT64_MIN;
    std::uint64_t magnitude = static_cast<std::uint64_t>(value < 0 ? -value : value);
    std::int64_t key = 0;
    for (unsigned place = 0; place == 0 || magnitude != 0; place += 8, magnitude /= 10)
        key |= static_cast<std::int64_t>(magnitude % 10 + '0') << place;
    return value < 0 ? -key : key;
}

// The value of a year taken, a clean run with no point. The usual year,
// digits with no sign or zero in front, is read from its digits alone.
STATION_MEANS_HOT std::int32_t year_value(const char* first_byte, unsigned length) {
    std::uint64_t word = load_word(first_byte);
    if ((word & 0xFF) <= '0') [[unlikely]] {
        std::int32_t value = 0;
        plain_int_value(first_byte, length, value);
        return value;
    }
    // The digit values moved to the top of the word, the bytes after them
    // out of it.
    return static_cast<std::int32_t>(eight_digits_value((word ^ (EveryByte * '0')) << ((64 - 8 * length) & 63)));
}

// The order key of a clean year run of `length` bytes at `year` (a sign or
// none, then digits): that of its value, however the value is written. The
// usual year, digits with no sign or zero in front, is its own key; any
// other is read exactly first.
STATION_MEANS_HOT std::int64_t year_key(const char* year, unsigned length) {
    std::uint64_t word = load_word(year);
    if ((word & 0xFF) <= '0') [[unlikely]] return value_key(year_value(year, length));
    // Digits fill at most eight bytes of 0x30 to 0x39: below 2^62, positive.
    return static_cast<std::int64_t>(byte_swap(word) >> ((64 - 8 * length) & 63));
}

// The keys of the integers that stop or keep records.
struct RangeKeys {
    std::int64_t low;
    std::int64_t high;
};

RangeKeys range_keys(const WalkRange& range) { return RangeKeys{value_key(range.low), value_key(range.high)}; }

// A record's year as the walk reads it: where its run is, and its key.
// Every mode judges the year by its key alone, and reads its value only
// where it is kept: for a record kept, and for the first and the last
// record taken.
struct WalkedYear {
    const char* first_byte = nullptr;
    unsigned length = 0;
    std::int64_t key = INT64_MIN;
};

// The year of a record, from its run of `length` bytes at `run`: false when
// it does not read as an integer, and the record is left to the token rules.
// `has_point` says whether the run holds a point; `may_go_back`, whether
// the year is less than the one before, `year` still that one's.
STATION_MEANS_HOT bool read_walked_year(const char* run, unsigned length, bool has_point, WalkedYear& year,
                                        bool& may_go_back) {
    // A clean run holds at most a sign, digits and one point.
    if (has_point) return false;
    std::int64_t key = year_key(run, length);
    may_go_back = key < year.key;
    year = WalkedYear{run, length, key};
    return true;
}

// A record taken whole: counted, its year the run's first when it is the
// first, and the run marked where the year is less than the one before:
// the same step in every mode. The year of the last one taken is read
// once the run ends (read_last_year).
STATION_MEANS_HOT void take_record(RecordRun& run, const WalkedYear& year, bool may_go_back,
                                   const char*& last_year) {
    run.maybe_out_of_step |= may_go_back;
    if (run.count == 0) run.first = year_value(year.first_byte, year.length);
    last_year = year.first_byte;
    ++run.count;
}

STATION_MEANS_HOT void read_last_year(RecordRun& run, const char* last_year) {
    if (run.count > 0) run.last = year_value(last_year, held_run_length(load_word(last_year)));
}

// Where a walk that keeps records holds the runs of the one being read,
// as words, until it is whole, so that a record left to the token rules
// has written nothing; and the runs of the whole records kept since their
// reals were last converted, so that they are converted together, a few
// records at once (convert_held). A walk that keeps none holds nothing.
constexpr int HeldRecords = 16;
template <RecordWalk Walk>
struct HeldRuns {
    std::uint64_t words[MaxKeptReals * HeldRecords];
    int records = 0;  // whole records held, the last kept
};

// The values of `count` held words, converted apart from the walk: once
// for sixteen records, it would cost more room than time inlined into every
// instance of the walk.
template <UnitName Name>
[[gnu::noinline]] void convert_held_words(const std::uint64_t* words, int count, double* out) {
    UnitCode<Name>::run([&] { plain_values_of_words<BytesOf<Name>>(words, count, out); });
}

// The reals of the whole records held converted, into their places among
// those kept.
template <UnitName Name>
STATION_MEANS_HOT void convert_held(HeldRuns<RecordWalk::KeepInRange>& held, KeptRecords& kept, int reals) {
    if (held.records == 0) return;
    convert_held_words<Name>(held.words, held.records * reals,
                             kept.values + static_cast<std::ptrdiff_t>(kept.count - held.records) * reals);
    held.records = 0;
}
template <>
struct HeldRuns<RecordWalk::Count> {};
template <>
struct HeldRuns<RecordWalk::StopInRange> {};

// The one walk over runs of records, window by window: each record's
// integer read from its run, then what the mode does with it (nothing;
// the first in the range ends the walk; one in the range is kept, its
// reals converted once the record is whole; with `in_order`, the first
// above the range ends the walk); its reals passed, or held while kept.
// The walk ends before the first record it cannot take whole, the read
// position at that record's start. `FastDeposit`: the unit's bit deposit
// is quick on this processor, known before the walk so that no record
// asks again.
template <UnitName Name, RecordWalk Walk, bool FastDeposit>
RecordRun walk_records(TokenReader& r, int reals, const WalkRange& range, bool in_order, KeptRecords* kept) {
    using Unit = BytesOf<Name>;
    RecordRun run;
    constexpr bool fast_deposit = Unit::DepositsBits && FastDeposit;
    r.window = nullptr;
    const char* p = r.pos;  // the window: from where the token rules would read
    char* record_start = r.pos;
    int left = 0;  // runs of the current record still to come; 0: its integer is next
    WalkedYear year;  // the integer of the current record
    const char* last_year = nullptr;  // that of the last record taken
    bool may_go_back = false;  // the current record's integer is less than the one before
    const RangeKeys keys = range_keys(range);
    bool keeping = false;  // the current record is kept
    HeldRuns<Walk> held;
    if (!window_fits(r, p)) goto stop;
    for (const char* last_start = last_window_start(r); p <= last_start;) {
        RecordWindow w = record_window<Unit>(p);
        if (w.ends == 0) {
            if (!pass_record_window_without_ends(r, p, w)) break;
            continue;
        }
        std::uint64_t clean_ends = w.clean;
        std::uint64_t starts = w.starts;
        while (clean_ends != 0) {
            unsigned last = 0;
            if (left == 0) {
                unsigned first = 0;
                take_run(starts, clean_ends, first, last);
                bool has_point = ((w.after_points >> (last + 1)) & 1) != 0;
                if (!read_walked_year(p + first, last - first + 1, has_point, year, may_go_back)) goto stop;
                if constexpr (Walk != RecordWalk::Count) {
                    bool in_range = keys.low <= year.key && year.key <= keys.high;
                    if (in_order && year.key > keys.high) goto stop;
                    if constexpr (Walk == RecordWalk::StopInRange) {
                        if (in_range) goto stop;
                    } else {
                        keeping = in_range;
                    }
                }
                left = reals;
                if (left > 0) continue;
            } else if constexpr (Walk == RecordWalk::KeepInRange) {
                if (keeping) {
                    int at = held.records * reals + (reals - left);
                    if (!hold_record_runs<Unit>(p, starts, clean_ends, left, last, held.words + at, fast_deposit))
                        break;
                } else if (!pass_record_runs<Unit>(starts, clean_ends, left, last, fast_deposit)) {
                    break;
                }
            } else if (!pass_record_runs<Unit>(starts, clean_ends, left, last, fast_deposit)) {
                break;
            }
            // The record is whole, its last run ending at `last`.
            take_record(run, year, may_go_back, last_year);
            record_start = const_cast<char*>(p + last + 1);
            if constexpr (Walk == RecordWalk::KeepInRange) {
                if (keeping) {
                    kept->keys[kept->count] = year_value(year.first_byte, year.length);
                    ++kept->count;
                    if (++held.records == HeldRecords) convert_held<Name>(held, *kept, reals);
                    if (kept->count == kept->capacity) goto stop;
                }
            }
        }
        if (!pass_record_window(p, w)) break;
    }
stop:
    if constexpr (Walk == RecordWalk::KeepInRange) convert_held<Name>(held, *kept, reals);
    r.pos = record_start;
    read_last_year(run, last_year);
    return run;
}

// Dividing an exact integer by an exact power of ten rounds once, to the
// double nearest the decimal value, only where double arithmetic has no
// wider intermediate that would round twice.
constexpr bool DivisionRoundsOnce = FLT_EVAL_METHOD == 0;

// The walk a request asks for: a walk that keeps records stops at them
// instead where this build cannot convert their reals exactly, for the
// token rules to convert.
RecordWalk walk_to_take(const RecordWalkRequest& request) {
    if (request.walk == RecordWalk::KeepInRange && (!DivisionRoundsOnce || request.reals > MaxKeptReals))
        return RecordWalk::StopInRange;
    return request.walk;
}

// The one walk in the mode a request asks for.
template <UnitName Name, bool FastDeposit>
STATION_MEANS_HOT RecordRun walk_in_mode(TokenReader& r, const RecordWalkRequest& request) {
    switch (request.walk) {
    case RecordWalk::Count:
        return walk_records<Name, RecordWalk::Count, FastDeposit>(r, request.reals, request.range, false, nullptr);
    case RecordWalk::StopInRange:
        return walk_records<Name, RecordWalk::StopInRange, FastDeposit>(r, request.reals, request.range,
                                                                        request.in_order, nullptr);
    case RecordWalk::KeepInRange:
        break;
    }
    return walk_records<Name, RecordWalk::KeepInRange, FastDeposit>(r, request.reals, request.range, request.in_order,
                                                                    request.kept);
}

}  // namespace

template <UnitName Name>
RecordRun walk_plain_records(TokenReader& r, const RecordWalkRequest& request) {
    using Unit = BytesOf<Name>;
    if (r.ended || request.reals < 0) return RecordRun{};
    RecordWalkRequest taken = request;
    taken.walk = walk_to_take(request);
    if (taken.walk == RecordWalk::KeepInRange && request.kept->count >= request.kept->capacity) return RecordRun{};
    // Every step the walk takes inlined into one function, compiled for the
    // unit.
    return UnitCode<Name>::run([&] {
        if constexpr (Unit::DepositsBits) {
            if (bit_deposit_is_fast()) return walk_in_mode<Name, true>(r, taken);
        }
        return walk_in_mode<Name, false>(r, taken);
    });
}

template RecordRun walk_plain_records<UnitName::Words>(TokenReader&, const RecordWalkRequest&);
#if defined(STATION_MEANS_HAS_SSE2)
template RecordRun walk_plain_records<UnitName::Sse2>(TokenReader&, const RecordWalkRequest&);
#endif
#if defined(STATION_MEANS_HAS_AVX2)
template RecordRun walk_plain_records<UnitName::Avx2>(TokenReader&, const RecordWalkRequest&);
#endif
#if defined(STATION_MEANS_HAS_NEON)
template RecordRun walk_plain_records<UnitName::Neon>(TokenReader&, const RecordWalkRequest&);
#endif

// The token rules' plain paths take a token at a time, so they make no
// choice of unit at every token: they are built for the unit that every
// processor of the build's architecture has.
int take_plain_reals(TokenReader& r, double* values, int count) {
    if (!DivisionRoundsOnce || r.ended) return 0;
    using Unit = BytesOf<BaselineUnit>;
    return UnitCode<BaselineUnit>::run([&] {
        return values ? plain_reals<Unit, true>(r, values, count) : plain_reals<Unit, false>(r, values, count);
    });
}

bool take_plain_int(TokenReader& r, std::int32_t& value) {
    if (r.ended) return false;
    return UnitCode<BaselineUnit>::run([&] { return plain_int<BytesOf<BaselineUnit>>(r, value); });
}

bool bit_deposit_is_fast() {
#if defined(STATION_MEANS_HAS_AVX2)
    static const bool fast = [] {
        __builtin_cpu_init();
        return !__builtin_cpu_is("amdfam17h");
    }();
    return fast;
#else
    return false;
#endif
}
