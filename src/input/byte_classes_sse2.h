// Byte classes sixteen bytes at a time with SSE2, which every x86-64
// processor has.
//
// Keeps: the classes of byte_classes.h, bit for bit as SwarBytes gives them.
// Relies on: the SSE2 baseline of x86-64; nothing beyond it.
#pragma once

#include "input/byte_classes_swar.h"

#if defined(STATION_MEANS_HAS_SSE2)
#include <emmintrin.h>

struct Sse2Bytes {
    static constexpr bool DepositsBits = false;
    static constexpr bool SeesLineEndReturns = false;

    // The six whitespace bytes: a space, or 0x09 to 0x0D.
    STATION_MEANS_HOT static __m128i spaces_of(__m128i x) {
        __m128i from_tab = _mm_sub_epi8(x, _mm_set1_epi8('\t'));
        return _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8(' ')),
                            _mm_cmpeq_epi8(_mm_min_epu8(from_tab, _mm_set1_epi8(4)), from_tab));
    }

    STATION_MEANS_HOT static __m128i equal(__m128i x, char byte) { return _mm_cmpeq_epi8(x, _mm_set1_epi8(byte)); }

    // The top bits of a vector's bytes, placed at `shift` in a window's bits.
    STATION_MEANS_HOT static std::uint64_t bits_of(__m128i v, unsigned shift) {
        return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(v))) << shift;
    }

    STATION_MEANS_HOT static ByteClasses classify(const char* p) {
        ByteClasses c;
        for (unsigned at = 0; at < MapBytes; at += 16) {
            __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
            __m128i from_zero = _mm_sub_epi8(x, _mm_set1_epi8('0'));
            c.spaces |= bits_of(spaces_of(x), at);
            c.digits |= bits_of(_mm_cmpeq_epi8(_mm_min_epu8(from_zero, _mm_set1_epi8(9)), from_zero), at);
            c.points |= bits_of(equal(x, '.'), at);
            c.signs |= bits_of(_mm_or_si128(equal(x, '-'), equal(x, '+')), at);
        }
        return c;
    }

    STATION_MEANS_HOT static ReturnClasses classify_returns(const char* p) {
        ReturnClasses c;
        for (unsigned at = 0; at < MapBytes; at += 16) {
            __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
            c.spaces |= bits_of(spaces_of(x), at);
            c.returns |= bits_of(equal(x, '\r'), at);
            c.ends |= bits_of(equal(x, '\x1a'), at);
        }
        return c;
    }

    STATION_MEANS_HOT static int count_bits(std::uint64_t bits) { return SwarBytes::count_bits(bits); }
};

template <>
struct UnitBytes<UnitName::Sse2> {
    using type = Sse2Bytes;
};
#endif
