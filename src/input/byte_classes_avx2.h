// Byte classes thirty-two bytes at a time with AVX2, on the processors that
// have it; the functions that use it are compiled for it alone (a target
// attribute), so the executable still runs on every x86-64.
//
// Keeps: the classes of byte_classes.h, bit for bit as SwarBytes gives them.
// Relies on: being inlined only into functions compiled with
// STATION_MEANS_AVX2_TARGET, and those called only once chosen_byte_unit()
// has found AVX2, BMI1, BMI2 and POPCNT. Not built for Windows: its GCC does not
// align the stack for 32-byte values spilled there.
#pragma once

#include "input/byte_classes.h"

#if defined(__x86_64__) && !defined(_WIN32) && defined(__GNUC__)
#include <immintrin.h>

#define STATION_MEANS_HAS_AVX2 1
#define STATION_MEANS_AVX2_TARGET __attribute__((target("avx2,bmi,bmi2,popcnt")))

// Everything here is inlined into the AVX2 paths (flatten), which carry the
// target themselves.
struct Avx2Bytes {
    // The six whitespace bytes: a space, or 0x09 to 0x0D.
    STATION_MEANS_AVX2_TARGET static __m256i spaces_of(__m256i x) {
        __m256i from_tab = _mm256_sub_epi8(x, _mm256_set1_epi8('\t'));
        return _mm256_or_si256(_mm256_cmpeq_epi8(x, _mm256_set1_epi8(' ')),
                               _mm256_cmpeq_epi8(_mm256_min_epu8(from_tab, _mm256_set1_epi8(4)), from_tab));
    }

    STATION_MEANS_AVX2_TARGET static __m256i equal(__m256i x, char byte) {
        return _mm256_cmpeq_epi8(x, _mm256_set1_epi8(byte));
    }

    // The top bits of a vector's bytes, placed at `shift` in a window's bits.
    STATION_MEANS_AVX2_TARGET static std::uint64_t bits_of(__m256i v, unsigned shift) {
        return static_cast<std::uint64_t>(static_cast<unsigned>(_mm256_movemask_epi8(v))) << shift;
    }

    STATION_MEANS_AVX2_TARGET static ByteClasses classify(const char* p) {
        ByteClasses c;
        for (unsigned at = 0; at < MapBytes; at += 32) {
            __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + at));
            __m256i from_zero = _mm256_sub_epi8(x, _mm256_set1_epi8('0'));
            c.spaces |= bits_of(spaces_of(x), at);
            c.digits |= bits_of(_mm256_cmpeq_epi8(_mm256_min_epu8(from_zero, _mm256_set1_epi8(9)), from_zero), at);
            c.points |= bits_of(equal(x, '.'), at);
            c.signs |= bits_of(_mm256_or_si256(equal(x, '-'), equal(x, '+')), at);
        }
        return c;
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

    // The popcnt instruction, which this unit's paths are compiled for.
    STATION_MEANS_AVX2_TARGET static int count_bits(std::uint64_t bits) { return __builtin_popcountll(bits); }
};
#endif
