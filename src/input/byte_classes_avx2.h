// Byte classes thirty-two bytes at a time with AVX2, on the processors that
// have it; the functions that use it are compiled for it alone (a target
// attribute), so the executable still runs on every x86-64.
//
// Keeps: the classes of byte_classes.h, bit for bit as SwarBytes gives them.
// Relies on: being inlined only into functions compiled with
// STATION_MEANS_AVX2_TARGET, and those called only through the AVX2 entry
// of the table of units, which is chosen only where the processor has AVX2,
// BMI1, BMI2 and POPCNT.
#pragma once

#include "input/byte_classes.h"

#if defined(STATION_MEANS_HAS_AVX2)
#include <immintrin.h>

// Tables for one shuffle of a vector's bytes by their low four bits: the
// byte of each class whose low bits those are, or 0 (which no byte with
// other low bits equals). The whitespace bytes have six different low
// halves, and so do the signs and the point: a byte is of the class when
// the table gives it back itself. A byte from 0x80 up shuffles to 0, never
// itself.
struct alignas(32) ShuffleTable {
    char bytes[32];
};

constexpr ShuffleTable shuffle_table(const char* members) {
    ShuffleTable t{};
    for (; *members != '\0'; ++members) {
        unsigned low = static_cast<unsigned char>(*members) & 15;
        t.bytes[low] = t.bytes[low + 16] = *members;  // AVX2 shuffles each 16-byte half alone
    }
    // 0 stands for "none" everywhere but at low bits 0, where it is itself a
    // byte with those low bits: a byte that is no member has none there.
    if (t.bytes[0] == 0) t.bytes[0] = t.bytes[16] = 1;
    return t;
}

inline constexpr ShuffleTable SpaceTable = shuffle_table(" \t\n\v\f\r");
inline constexpr ShuffleTable SignOrPointTable = shuffle_table("+-.");

// Everything here is inlined into the AVX2 paths (flatten), which carry the
// target themselves.
struct Avx2Bytes {
    static constexpr bool DepositsBits = true;
    static constexpr bool SeesLineEndReturns = true;

    // The bytes of `x` that the table gives back unchanged.
    STATION_MEANS_AVX2_TARGET static __m256i members(__m256i x, const ShuffleTable& table) {
        __m256i t = _mm256_load_si256(reinterpret_cast<const __m256i*>(table.bytes));
        return _mm256_cmpeq_epi8(_mm256_shuffle_epi8(t, x), x);
    }

    STATION_MEANS_AVX2_TARGET static __m256i spaces_of(__m256i x) { return members(x, SpaceTable); }

    STATION_MEANS_AVX2_TARGET static __m256i equal(__m256i x, char byte) {
        return _mm256_cmpeq_epi8(x, _mm256_set1_epi8(byte));
    }

    // The top bits of a vector's bytes, placed at `shift` in a window's bits.
    STATION_MEANS_AVX2_TARGET static std::uint64_t bits_of(__m256i v, unsigned shift) {
        return static_cast<std::uint64_t>(static_cast<unsigned>(_mm256_movemask_epi8(v))) << shift;
    }

    STATION_MEANS_AVX2_TARGET static ByteClasses classify(const char* p) {
        ByteClasses c;
        std::uint64_t signs_or_points = 0;
        for (unsigned at = 0; at < MapBytes; at += 32) {
            __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + at));
            __m256i from_zero = _mm256_sub_epi8(x, _mm256_set1_epi8('0'));
            c.spaces |= bits_of(spaces_of(x), at);
            c.digits |= bits_of(_mm256_cmpeq_epi8(_mm256_min_epu8(from_zero, _mm256_set1_epi8(9)), from_zero), at);
            c.points |= bits_of(equal(x, '.'), at);
            signs_or_points |= bits_of(members(x, SignOrPointTable), at);
        }
        c.signs = signs_or_points & ~c.points;
        return c;
    }

    // Whether the `Bytes` bytes from `p` hold no Ctrl-Z and no carriage
    // return but those right before a line feed (the byte after them,
    // p[Bytes], too): the usual text of a file with CR LF line ends, passed
    // at one test. Reads Bytes + 1 bytes.
    template <unsigned Bytes>
    STATION_MEANS_AVX2_TARGET static bool only_line_end_returns_in(const char* p) {
        __m256i others = _mm256_setzero_si256();
        for (unsigned at = 0; at < Bytes; at += 32) {
            __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + at));
            __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + at + 1));
            others = _mm256_or_si256(others, _mm256_andnot_si256(equal(next, '\n'), equal(x, '\r')));
            others = _mm256_or_si256(others, equal(x, '\x1a'));
        }
        return _mm256_testz_si256(others, others) != 0;
    }

    STATION_MEANS_AVX2_TARGET static ReturnClasses classify_returns(const char* p) {
        ReturnClasses c;
        for (unsigned at = 0; at < MapBytes; at += 32) {
            __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + at));
            c.spaces |= bits_of(spaces_of(x), at);
            c.returns |= bits_of(equal(x, '\r'), at);
            c.ends |= bits_of(equal(x, '\x1a'), at);
        }
        return c;
    }

    // The `n`-th lowest set bit of `bits` (n from 1, at most their count),
    // by one bit deposit.
    STATION_MEANS_AVX2_TARGET static std::uint64_t deposit_bit(std::uint64_t bits, int n) {
        return _pdep_u64(std::uint64_t{1} << (n - 1), bits);
    }

    // The popcnt instruction, which this unit's paths are compiled for.
    STATION_MEANS_AVX2_TARGET static int count_bits(std::uint64_t bits) { return __builtin_popcountll(bits); }
};

template <>
struct UnitBytes<UnitName::Avx2> {
    using type = Avx2Bytes;
};
#endif
