// Byte classes sixteen bytes at a time with NEON, which every AArch64
// processor has.
//
// Keeps: the classes of byte_classes.h, bit for bit as SwarBytes gives them.
// Relies on: the NEON baseline of AArch64; nothing beyond it.
#pragma once

#include "input/byte_classes_swar.h"

#if defined(STATION_MEANS_HAS_NEON)
#include <arm_neon.h>

struct NeonBytes {
    static constexpr bool DepositsBits = false;
    static constexpr bool SeesLineEndReturns = true;

    // The six whitespace bytes: a space, or 0x09 to 0x0D.
    STATION_MEANS_HOT static uint8x16_t spaces_of(uint8x16_t x) {
        return vorrq_u8(vceqq_u8(x, vdupq_n_u8(' ')), vcleq_u8(vsubq_u8(x, vdupq_n_u8('\t')), vdupq_n_u8(4)));
    }

    STATION_MEANS_HOT static uint8x16_t equal(uint8x16_t x, char byte) {
        return vceqq_u8(x, vdupq_n_u8(static_cast<std::uint8_t>(byte)));
    }

    // The bytes of four vectors that are all ones, as the bits of a window
    // (NEON has no move of the bytes' top bits): each byte weighed by its
    // bit within its eight, then each eight added up into one byte.
    STATION_MEANS_HOT static std::uint64_t bits_of(uint8x16_t a, uint8x16_t b, uint8x16_t c, uint8x16_t d) {
        const uint8x16_t weights = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
        uint8x16_t ab = vpaddq_u8(vandq_u8(a, weights), vandq_u8(b, weights));
        uint8x16_t cd = vpaddq_u8(vandq_u8(c, weights), vandq_u8(d, weights));
        uint8x16_t all = vpaddq_u8(ab, cd);
        all = vpaddq_u8(all, all);
        return vgetq_lane_u64(vreinterpretq_u64_u8(all), 0);
    }

    struct Window {
        uint8x16_t part[4];
    };

    STATION_MEANS_HOT static Window load(const char* p) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(p);
        return Window{{vld1q_u8(bytes), vld1q_u8(bytes + 16), vld1q_u8(bytes + 32), vld1q_u8(bytes + 48)}};
    }

    STATION_MEANS_HOT static ByteClasses classify(const char* p) {
        Window w = load(p);
        uint8x16_t digits[4];
        for (int i = 0; i < 4; ++i) digits[i] = vcleq_u8(vsubq_u8(w.part[i], vdupq_n_u8('0')), vdupq_n_u8(9));
        ByteClasses c;
        c.spaces = bits_of(spaces_of(w.part[0]), spaces_of(w.part[1]), spaces_of(w.part[2]), spaces_of(w.part[3]));
        c.digits = bits_of(digits[0], digits[1], digits[2], digits[3]);
        c.points = bits_of(equal(w.part[0], '.'), equal(w.part[1], '.'), equal(w.part[2], '.'), equal(w.part[3], '.'));
        uint8x16_t signs[4];
        for (int i = 0; i < 4; ++i) signs[i] = vorrq_u8(equal(w.part[i], '-'), equal(w.part[i], '+'));
        c.signs = bits_of(signs[0], signs[1], signs[2], signs[3]);
        return c;
    }

    STATION_MEANS_HOT static ReturnClasses classify_returns(const char* p) {
        Window w = load(p);
        ReturnClasses c;
        c.spaces = bits_of(spaces_of(w.part[0]), spaces_of(w.part[1]), spaces_of(w.part[2]), spaces_of(w.part[3]));
        c.returns = bits_of(equal(w.part[0], '\r'), equal(w.part[1], '\r'), equal(w.part[2], '\r'),
                            equal(w.part[3], '\r'));
        c.ends = bits_of(equal(w.part[0], '\x1a'), equal(w.part[1], '\x1a'), equal(w.part[2], '\x1a'),
                         equal(w.part[3], '\x1a'));
        return c;
    }

    // Whether the `Bytes` bytes from `p` hold no Ctrl-Z and no carriage
    // return but those right before a line feed (the byte after them,
    // p[Bytes], too): the usual text of a file with CR LF line ends, passed
    // at one test. Reads Bytes + 1 bytes.
    template <unsigned Bytes>
    STATION_MEANS_HOT static bool only_line_end_returns_in(const char* p) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(p);
        uint8x16_t others = vdupq_n_u8(0);
        for (unsigned at = 0; at < Bytes; at += 16) {
            uint8x16_t x = vld1q_u8(bytes + at);
            uint8x16_t next = vld1q_u8(bytes + at + 1);
            others = vorrq_u8(others, vbicq_u8(equal(x, '\r'), equal(next, '\n')));
            others = vorrq_u8(others, equal(x, '\x1a'));
        }
        return vmaxvq_u8(others) == 0;
    }

    STATION_MEANS_HOT static int count_bits(std::uint64_t bits) { return std::popcount(bits); }
};

template <>
struct UnitBytes<UnitName::Neon> {
    using type = NeonBytes;
};
#endif
