// The byte classes stage of the token reader: 64 bytes of a station data
// file's text classified at once (whitespace, digits, points, signs), and
// from those classes the marks of the bytes that keep their run from being
// one plain number. Each vector unit has its own small header that fills
// ByteClasses; the marks are made from the classes alike for all of them.
//
// Keeps: a class bit is set exactly where the byte has that class, bit i for
// byte i; every unit gives the same bits for the same bytes.
// Relies on: 64 readable bytes from the window's start, and 8 more past them
// for the eight-byte loads of a run that ends near the window's edge (the
// record runs check r.end before classifying).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "input/vector_code.h"

#if defined(__GNUC__)
#define STATION_MEANS_HOT [[gnu::always_inline]] inline
#else
#define STATION_MEANS_HOT inline
#endif

constexpr std::size_t MapBytes = 64;

// One bit a byte of the window, the first byte in the lowest bit.
struct ByteClasses {
    std::uint64_t spaces = 0;
    std::uint64_t digits = 0;
    std::uint64_t points = 0;
    std::uint64_t signs = 0;
};

// What the text buffer looks for in each 64 bytes it brings in, one bit a
// byte: whitespace, carriage returns, Ctrl-Z.
struct ReturnClasses {
    std::uint64_t spaces = 0;
    std::uint64_t returns = 0;
    std::uint64_t ends = 0;
};

// Each unit's byte classes (SwarBytes, Sse2Bytes, ...), named by the unit.
template <UnitName Unit>
struct UnitBytes;
template <UnitName Unit>
using BytesOf = typename UnitBytes<Unit>::type;

// Eight bytes of text at a time, the first byte in the lowest place, for the
// usual short monthly value. Each byte's top bit marks the bytes of interest.
constexpr std::uint64_t EveryByte = 0x0101010101010101u;
constexpr std::uint64_t TopBits = EveryByte * 0x80;
constexpr std::size_t WordSize = 8;

// The first byte in the lowest place on every processor: a big-endian one
// (s390x) turns its word round, so its classes and values are those of the
// same text anywhere.
STATION_MEANS_HOT std::uint64_t load_word(const char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    return word;
}

// The top bit of every byte of `values` (each byte a digit's value when it
// holds a digit) that is not 0 to 9. No carry crosses a byte.
STATION_MEANS_HOT std::uint64_t non_digit_bytes(std::uint64_t values) {
    return (((values & ~TopBits) + EveryByte * (0x80 - 10)) | values) & TopBits;
}

// The end of the run of digits from `p`, eight bytes at a time: a long
// number costs a step a word, not a byte.
inline const char* digit_run_end(const char* p, const char* last) {
    while (last - p >= static_cast<std::ptrdiff_t>(WordSize) && non_digit_bytes(load_word(p) ^ (EveryByte * '0')) == 0)
        p += WordSize;
    while (p < last && static_cast<unsigned char>(*p - '0') < 10) ++p;
    return p;
}

// The end of the run of '0' digits from `p`, eight bytes at a time.
inline const char* zero_run_end(const char* p, const char* last) {
    while (last - p >= static_cast<std::ptrdiff_t>(WordSize) && load_word(p) == EveryByte * '0') p += WordSize;
    while (p < last && *p == '0') ++p;
    return p;
}

// The marks of a window's bytes, made from their classes.
struct WindowMarks {
    std::uint64_t starts;        // the first byte of each run
    std::uint64_t ends;          // the last byte of each run that ends inside the window
    std::uint64_t spoilt;        // the bytes that keep their run from being one plain number
    std::uint64_t after_points;  // the blank after each run that holds one point
};

// Marks the bytes that keep their run from being one plain number: any byte
// but a digit, point or sign; a sign not first in its run or with no byte
// joined after it; a point that is a run's only digitless content; a second
// point in a run. Bit 0 of the window is taken as a run's first byte: the
// window starts where the token rules would start reading.
// The sign rule mirrors read_sign's (token_rules.cpp), which lets blanks
// follow a sign: a sign is clean only first in its run with a byte joined
// after it, so that a sign apart from its digits is always left to read_sign.
// The last byte of the window ends no run: the byte after it is not seen.
STATION_MEANS_HOT WindowMarks mark_window(const ByteClasses& c) {
    WindowMarks m;
    std::uint64_t runs = ~c.spaces;
    std::uint64_t after_run = runs << 1;  // bytes whose byte before is of a run
    std::uint64_t followed_by_space = c.spaces >> 1;
    m.starts = runs & ~after_run;
    m.ends = runs & followed_by_space;
    std::uint64_t spoilt = ~(c.spaces | c.digits | c.points | c.signs);
    spoilt |= c.signs & ~(m.starts & ~followed_by_space);
    spoilt |= c.points & followed_by_space & (m.starts | (c.signs << 1));
    // A second point in a run: adding the points to the runs' bits carries
    // from the first point of each run to its end, through the other points,
    // which stay set (points are never whitespace, so no carry leaves a run
    // but onto the blank after it, where a run with one point sets a bit).
    std::uint64_t runs_with_points = runs + c.points;
    spoilt |= runs_with_points & c.points;
    m.after_points = runs_with_points & c.spaces;
    // A run longer than eight bytes is left to the token rules from its
    // ninth byte, so that every clean run fits one eight-byte word: the bytes
    // whose eight bytes before are of their run, by doubling steps.
    std::uint64_t span = runs & after_run;
    for (unsigned step = 1; step < WordSize; step *= 2) span &= span << step;
    m.spoilt = spoilt | span;
    return m;
}

// The first bytes of the runs and the bytes that spoil them.
STATION_MEANS_HOT void mark_windows_bytes(const ByteClasses& c, std::uint64_t& starts, std::uint64_t& spoilt) {
    WindowMarks m = mark_window(c);
    starts = m.starts;
    spoilt = m.spoilt;
}
