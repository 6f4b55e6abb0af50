// Byte classes eight bytes at a time in plain 64-bit integers: the unit of
// processors without a vector unit this reader knows, and the reference the
// vector units are tested against.
//
// Keeps: the classes of byte_classes.h. Relies on: little-endian words (the
// record runs are used only where WordScan holds); no carry ever crosses a
// byte in the sums below, since every byte's top bit is cleared first.
#pragma once

#include "input/byte_classes.h"

// The top bit of every byte of `word` that equals `byte`.
STATION_MEANS_HOT std::uint64_t bytes_equal(std::uint64_t word, unsigned char byte) {
    std::uint64_t x = word ^ (EveryByte * byte);
    return ~(((x & ~TopBits) + ~TopBits) | x) & TopBits;
}

// The whitespace bytes of a word, as the top bit of each byte.
STATION_MEANS_HOT std::uint64_t space_bytes(std::uint64_t word) {
    std::uint64_t low = word & ~TopBits;
    std::uint64_t from_tab = (low + EveryByte * (0x80 - '\t')) & TopBits;
    std::uint64_t past_return = (low + EveryByte * (0x80 - ('\r' + 1))) & TopBits;
    return bytes_equal(word, ' ') | (from_tab & ~past_return & ~word);
}

// The top bit of each of eight bytes gathered into one byte, the first byte
// in the lowest bit.
STATION_MEANS_HOT std::uint64_t gather_top_bits(std::uint64_t top) { return ((top >> 7) * 0x0102040810204080u) >> 56; }

struct SwarBytes {
    static constexpr bool DepositsBits = false;
    static constexpr bool SeesLineEndReturns = false;

    // The top bits of a word's bytes gathered, placed at `shift` in a window's bits.
    STATION_MEANS_HOT static std::uint64_t bits_of(std::uint64_t top, unsigned shift) {
        return gather_top_bits(top) << shift;
    }

    STATION_MEANS_HOT static ByteClasses classify(const char* p) {
        ByteClasses c;
        for (unsigned at = 0; at < MapBytes; at += WordSize) {
            std::uint64_t word = load_word(p + at);
            c.spaces |= bits_of(space_bytes(word), at);
            c.digits |= bits_of(~non_digit_bytes(word ^ (EveryByte * '0')) & TopBits, at);
            c.points |= bits_of(bytes_equal(word, '.'), at);
            c.signs |= bits_of(bytes_equal(word, '-') | bytes_equal(word, '+'), at);
        }
        return c;
    }

    STATION_MEANS_HOT static ReturnClasses classify_returns(const char* p) {
        ReturnClasses c;
        for (unsigned at = 0; at < MapBytes; at += WordSize) {
            std::uint64_t word = load_word(p + at);
            c.spaces |= bits_of(space_bytes(word), at);
            c.returns |= bits_of(bytes_equal(word, '\r'), at);
            c.ends |= bits_of(bytes_equal(word, '\x1a'), at);
        }
        return c;
    }

    // The set bits of a word. Where the target's baseline has no popcount
    // instruction (x86-64 before its second level), std::popcount is a
    // library call on every window.
    STATION_MEANS_HOT static int count_bits(std::uint64_t bits) {
#if defined(__x86_64__) && !defined(__POPCNT__)
        bits -= (bits >> 1) & 0x5555555555555555u;
        bits = (bits & 0x3333333333333333u) + ((bits >> 2) & 0x3333333333333333u);
        bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
        return static_cast<int>((bits * EveryByte) >> 56);
#else
        return std::popcount(bits);
#endif
    }
};

template <>
struct UnitBytes<UnitName::Words> {
    using type = SwarBytes;
};
