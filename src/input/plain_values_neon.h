// The conversion of plain monthly values two at once with NEON, for the
// record runs of the NEON unit.
//
// Keeps: the same double for each plain value as the one-at-a-time
// conversion of the record runs (the same digits, one division by the same
// exact power of ten).
// Relies on: plain values of at most eight bytes with at most one point, as
// the record runs' marks guarantee.
#pragma once

#include <cstdint>

#include "exact_powers.h"
#include "input/vector_code.h"

#if defined(STATION_MEANS_HAS_NEON)
#include <arm_neon.h>

// Two clean runs of at most eight bytes (each the low bytes of a word,
// `lengths` bytes long) converted at once, exactly as plain_value converts
// each: the same digit values, the same point taken out, the same one
// division by an exact power of ten, the sign set by its bit.
inline void plain_values2(const std::uint64_t* words, const std::uint32_t* lengths, double* out) {
    const uint64x2_t byte = vdupq_n_u64(0xFF);
    uint64x2_t word = vld1q_u64(words);
    uint64x2_t first_byte = vandq_u64(word, byte);
    uint64x2_t negative = vceqq_u64(first_byte, vdupq_n_u64('-'));
    uint64x2_t sign = vorrq_u64(negative, vceqq_u64(first_byte, vdupq_n_u64('+')));
    // Digit values, the run moved to the top of its word, a sign cleared.
    uint64x2_t values = vbicq_u64(veorq_u64(word, vdupq_n_u64(0x3030303030303030u)), vandq_u64(sign, byte));
    int64x2_t length = vreinterpretq_s64_u64(vmovl_u32(vld1_u32(lengths)));
    values = vshlq_u64(values, vsubq_s64(vdupq_n_s64(64), vshlq_n_s64(length, 3)));
    // The point: the one byte that is no digit value (bytes never carry).
    uint8x16_t digits = vreinterpretq_u8_u64(values);
    uint8x16_t not_digit =
        vandq_u8(vorrq_u8(vaddq_u8(vandq_u8(digits, vdupq_n_u8(0x7F)), vdupq_n_u8(0x76)), digits), vdupq_n_u8(0x80));
    uint64x2_t point = vshrq_n_u64(vreinterpretq_u64_u8(not_digit), 7);  // the point byte's lowest bit, or 0
    const uint64x2_t one = vdupq_n_u64(1);
    uint64x2_t below = vsubq_u64(point, one);
    uint64x2_t through = vsubq_u64(vshlq_n_u64(point, 8), one);
    // The digits before the point moved up over it.
    uint64x2_t joined = vorrq_u64(vbicq_u64(values, through), vshlq_n_u64(vandq_u64(values, below), 8));
    uint64x2_t no_point = vceqq_u64(point, vdupq_n_u64(0));
    values = vbslq_u64(no_point, values, joined);
    // Digits after the point: the bytes above it, one each, summed.
    uint8x16_t above = vreinterpretq_u8_u64(vbicq_u64(vdupq_n_u64(0x0101010101010101u), through));
    uint64x2_t fraction = vpaddlq_u32(vpaddlq_u16(vpaddlq_u8(above)));
    // Eight digit values to one number: pairs, fours, then the two fours.
    uint16x8_t pairs16 = vreinterpretq_u16_u64(values);
    uint16x8_t pairs = vmlaq_n_u16(vshrq_n_u16(pairs16, 8), vandq_u16(pairs16, vdupq_n_u16(0xFF)), 10);
    uint32x4_t fours32 = vreinterpretq_u32_u16(pairs);
    uint32x4_t fours = vmlaq_n_u32(vshrq_n_u32(fours32, 16), vandq_u32(fours32, vdupq_n_u32(0xFFFF)), 100);
    uint64x2_t eights64 = vreinterpretq_u64_u32(fours);
    uint64x2_t eight = vaddq_u64(vshrq_n_u64(eights64, 32), vmull_n_u32(vmovn_u64(eights64), 10000));
    float64x2_t power = {ExactPowersOfTen[vgetq_lane_u64(fraction, 0)], ExactPowersOfTen[vgetq_lane_u64(fraction, 1)]};
    float64x2_t v = vdivq_f64(vcvtq_f64_u64(eight), power);
    uint64x2_t sign_bit = vshlq_n_u64(vandq_u64(negative, one), 63);
    vst1q_f64(out, vreinterpretq_f64_u64(vorrq_u64(vreinterpretq_u64_f64(v), sign_bit)));
}
#endif
