// The conversion of plain monthly values four at once with AVX2, for the
// record runs of the AVX2 unit.
//
// Keeps: the same double for each plain value as the one-at-a-time
// conversion of the record runs (the same digits, one division by the same
// exact power of ten).
// Relies on: being called only from functions compiled with
// STATION_MEANS_AVX2_TARGET; plain values of at most eight bytes with at
// most one point, as the record runs' marks guarantee, each at the start of
// a word and ending there or before a whitespace byte, as a run that ends
// inside its window does.
#pragma once

#include <cstdint>

#include "input/vector_code.h"

#if defined(STATION_MEANS_HAS_AVX2)
#include <immintrin.h>

// 10^f for each lane's count f of digits after the point (0 to 7): the
// first eight powers are exact in single precision, so the four counts
// packed pick them by one permute, widened exactly to double.
STATION_MEANS_AVX2_TARGET inline __m256d lane_powers_of_ten(__m256i fraction) {
    static constexpr float Powers[8] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f};
    __m256i counts = _mm256_permutevar8x32_epi32(fraction, _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6));
    __m256 picked = _mm256_permutevar8x32_ps(_mm256_loadu_ps(Powers), counts);
    return _mm256_cvtps_pd(_mm256_castps256_ps128(picked));
}

// Four clean runs of at most eight bytes, each the low bytes of a word and
// moved to its top by `shift` bits, converted at once, exactly as
// plain_value converts each: the same digit values, the same point taken
// out, the same one division by an exact power of ten, the sign set by its
// bit.
STATION_MEANS_AVX2_TARGET inline void plain_values4_shifted(__m256i word, __m256i shift, double* out) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i one = _mm256_set1_epi64x(1);
    __m256i first_byte = _mm256_and_si256(word, _mm256_set1_epi64x(0xFF));
    __m256i negative = _mm256_cmpeq_epi64(first_byte, _mm256_set1_epi64x('-'));
    __m256i sign = _mm256_or_si256(negative, _mm256_cmpeq_epi64(first_byte, _mm256_set1_epi64x('+')));
    // Digit values, the run moved to the top of its word, a sign cleared.
    __m256i values = _mm256_andnot_si256(_mm256_and_si256(sign, _mm256_set1_epi64x(0xFF)),
                                         _mm256_xor_si256(word, _mm256_set1_epi8('0')));
    values = _mm256_sllv_epi64(values, shift);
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
    __m256d v = _mm256_div_pd(_mm256_cvtepi32_pd(low_halves), lane_powers_of_ten(fraction));
    __m256d sign_bit = _mm256_castsi256_pd(_mm256_slli_epi64(negative, 63));
    _mm256_storeu_pd(out, _mm256_or_pd(v, sign_bit));
}

// Four clean runs of at most eight bytes, each at the start of its word and
// ending there or before a blank (a byte below 0x21, as no byte of a clean
// run is), converted at once, as plain_value converts each. Each run is
// moved up by eight bits for each byte from its first blank on.
STATION_MEANS_AVX2_TARGET inline void plain_values4_of_words(const std::uint64_t* words, double* out) {
    __m256i word = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(words));
    __m256i blanks = _mm256_cmpgt_epi8(_mm256_set1_epi8(0x21), word);
    __m256i first_blank = _mm256_and_si256(blanks, _mm256_sub_epi64(_mm256_setzero_si256(), blanks));
    __m256i run = _mm256_sub_epi64(first_blank, _mm256_set1_epi64x(1));  // the run's bytes; all for no blank
    __m256i shift = _mm256_sad_epu8(_mm256_andnot_si256(run, _mm256_set1_epi8(8)), _mm256_setzero_si256());
    plain_values4_shifted(word, shift, out);
}
#endif
