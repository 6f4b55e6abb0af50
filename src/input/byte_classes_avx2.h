// Byte classes thirty-two bytes at a time with AVX2, on the processors that
// have it, and the plain monthly values of a window converted four at once;
// the functions that use it are compiled for it alone (a target attribute),
// so the executable still runs on every x86-64.
//
// Keeps: the classes of byte_classes.h, bit for bit as SwarBytes gives them;
// the same double for each plain value as the one-at-a-time conversion of
// the record runs (the same digits, one division by the same exact power of
// ten).
// Relies on: being inlined only into functions compiled with
// STATION_MEANS_AVX2_TARGET, and those called only once chosen_byte_unit()
// has found AVX2, BMI1, BMI2 and POPCNT; plain values of at most eight bytes
// with at most one point, as the record runs' marks guarantee. Not built for
// Windows: its GCC does not align the stack for 32-byte values spilled there.
#pragma once

#include "exact_powers.h"
#include "input/byte_classes.h"

#if defined(__x86_64__) && !defined(_WIN32) && defined(__GNUC__)
#include <immintrin.h>

#define STATION_MEANS_HAS_AVX2 1
#define STATION_MEANS_AVX2_TARGET __attribute__((target("avx2,bmi,bmi2,popcnt")))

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
    static constexpr bool ConvertsFourAtOnce = true;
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

    // One of eight doubles for each lane's index (0 to 7), by two permutes
    // of the table's halves instead of a gather: the two halves of each
    // double picked by their own index.
    STATION_MEANS_AVX2_TARGET static __m256d pick_of_eight(const double* table, __m256i index) {
        const __m256i low_entries = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(table));
        const __m256i high_entries = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(table + 4));
        __m256i twice = _mm256_slli_epi64(index, 1);
        __m256i halves = _mm256_or_si256(twice, _mm256_slli_epi64(_mm256_add_epi64(twice, _mm256_set1_epi64x(1)), 32));
        __m256i low = _mm256_permutevar8x32_epi32(low_entries, halves);
        __m256i high = _mm256_permutevar8x32_epi32(high_entries, halves);
        __m256i from_high = _mm256_cmpgt_epi64(index, _mm256_set1_epi64x(3));
        return _mm256_castsi256_pd(_mm256_blendv_epi8(low, high, from_high));
    }

    // 10^f for each lane's count f of digits after the point (0 to 7): the
    // first eight powers are exact in single precision, so the four counts
    // packed pick them by one permute, widened exactly to double.
    STATION_MEANS_AVX2_TARGET static __m256d power_of_ten(__m256i fraction) {
        static constexpr float Powers[8] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f};
        __m256i counts = _mm256_permutevar8x32_epi32(fraction, _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6));
        __m256 picked = _mm256_permutevar8x32_ps(_mm256_loadu_ps(Powers), counts);
        return _mm256_cvtps_pd(_mm256_castps256_ps128(picked));
    }

    // Four clean runs of at most eight bytes (each the low bytes of a word,
    // `lengths` bytes long) converted at once, exactly as plain_value
    // converts each: the same digit values, the same point taken out, the
    // same one division by an exact power of ten, the sign set by its bit.
    STATION_MEANS_AVX2_TARGET static void plain_values4(const std::uint64_t* words, const std::uint32_t* lengths,
                                                        double* out) {
        const __m256i zero = _mm256_setzero_si256();
        const __m256i one = _mm256_set1_epi64x(1);
        // Built from the four words, not loaded as one: they were just
        // stored one by one, and one wide load of narrow stores waits.
        __m256i word = _mm256_set_epi64x(static_cast<long long>(words[3]), static_cast<long long>(words[2]),
                                         static_cast<long long>(words[1]), static_cast<long long>(words[0]));
        __m256i length = _mm256_set_epi64x(lengths[3], lengths[2], lengths[1], lengths[0]);
        __m256i first_byte = _mm256_and_si256(word, _mm256_set1_epi64x(0xFF));
        __m256i negative = _mm256_cmpeq_epi64(first_byte, _mm256_set1_epi64x('-'));
        __m256i sign = _mm256_or_si256(negative, _mm256_cmpeq_epi64(first_byte, _mm256_set1_epi64x('+')));
        // Digit values, the run moved to the top of its word, a sign cleared.
        __m256i values = _mm256_andnot_si256(_mm256_and_si256(sign, _mm256_set1_epi64x(0xFF)),
                                             _mm256_xor_si256(word, _mm256_set1_epi8('0')));
        values = _mm256_sllv_epi64(values, _mm256_sub_epi64(_mm256_set1_epi64x(64), _mm256_slli_epi64(length, 3)));
        // The point: the one byte that is no digit value (bytes never carry).
        __m256i not_digit = _mm256_and_si256(
            _mm256_or_si256(_mm256_add_epi8(_mm256_and_si256(values, _mm256_set1_epi8(0x7F)), _mm256_set1_epi8(0x76)),
                            values),
            _mm256_set1_epi8(static_cast<char>(0x80)));
        __m256i point = _mm256_srli_epi64(not_digit, 7);  // the point byte's lowest bit, or 0
        __m256i below = _mm256_sub_epi64(point, one);
        __m256i through = _mm256_sub_epi64(_mm256_slli_epi64(point, 8), one);
        // The digits before the point moved up over it.
        __m256i joined = _mm256_or_si256(_mm256_andnot_si256(through, values),
                                         _mm256_slli_epi64(_mm256_and_si256(values, below), 8));
        __m256i no_point = _mm256_cmpeq_epi64(point, zero);
        values = _mm256_blendv_epi8(joined, values, no_point);
        // Digits after the point: the bytes above it, one each, summed.
        __m256i fraction = _mm256_sad_epu8(
            _mm256_andnot_si256(through, _mm256_set1_epi8(1)), zero);
        // Eight digit values to one number: pairs, fours, then the two fours.
        __m256i pairs = _mm256_maddubs_epi16(values, _mm256_set1_epi16(0x010A));
        __m256i fours = _mm256_madd_epi16(pairs, _mm256_set1_epi32(0x00010064));
        __m256i eight =
            _mm256_add_epi64(_mm256_mul_epu32(fours, _mm256_set1_epi64x(10000)), _mm256_srli_epi64(fours, 32));
        __m128i low_halves =
            _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(eight, _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6)));
        __m256d v = _mm256_div_pd(_mm256_cvtepi32_pd(low_halves), power_of_ten(fraction));
        __m256d sign_bit = _mm256_castsi256_pd(_mm256_slli_epi64(negative, 63));
        _mm256_storeu_pd(out, _mm256_or_pd(v, sign_bit));
    }

    // The `n`-th lowest set bit of `bits` (n from 1, at most their count),
    // by one bit deposit.
    STATION_MEANS_AVX2_TARGET static std::uint64_t deposit_bit(std::uint64_t bits, int n) {
        return _pdep_u64(std::uint64_t{1} << (n - 1), bits);
    }

    // The popcnt instruction, which this unit's paths are compiled for.
    STATION_MEANS_AVX2_TARGET static int count_bits(std::uint64_t bits) { return __builtin_popcountll(bits); }
};
#endif
