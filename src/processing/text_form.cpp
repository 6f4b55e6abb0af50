// Six significant digits, rounded half to even on the exact binary value,
// fixed or scientific form as the magnitude asks, trailing zeros removed.
#include "processing/text_form.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

#include "exact_powers.h"
#include "vector_units.h"

#if defined(STATION_MEANS_HAS_AVX2)
#include <immintrin.h>
#endif

namespace {

constexpr int SignificantDigits = 6;

// The six digits of a scaled mean from 1e5 up to 1e6, rounded half to even,
// when the scaled value lies far enough from a rounding midpoint for that to
// round the exact value alike (see six_digits); false otherwise. The digits
// may round up to 1000000.
bool rounded_six(double scaled, std::uint32_t& rounded) {
    // Truncation is the floor here, the value being positive.
    auto whole_digits = static_cast<std::uint32_t>(scaled);
    double fraction = scaled - static_cast<double>(whole_digits);  // exact: both below 2^20
    rounded = whole_digits + (fraction > 0.5 ? 1u : 0u);
    return std::fabs(fraction - 0.5) >= 1e-9;
}

// The six significant digits of `magnitude` (positive, finite) and the
// decimal exponent of the first, when one scaling by an exact power of ten
// decides them: the scaled value is off the exact one by at most half its
// last bit (about 6e-11), so unless it lies that close to a rounding
// midpoint, rounding it half to even rounds the exact value alike. False
// otherwise, and for magnitudes that no exact power of ten brings to six
// digits; the general conversion then decides.
bool six_digits(double magnitude, std::uint32_t& digits, int& exponent) {
    int x = 0;
    if (magnitude >= 1.0) {
        while (x < LargestExactPower && magnitude >= ExactPowersOfTen[x + 1]) ++x;
    } else {
        while (x > SignificantDigits - 1 - LargestExactPower && magnitude * ExactPowersOfTen[-x] < 1.0) --x;
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        int scale = SignificantDigits - 1 - x;
        if (scale > LargestExactPower || -scale > LargestExactPower) return false;
        double scaled = scale >= 0 ? magnitude * ExactPowersOfTen[scale] : magnitude / ExactPowersOfTen[-scale];
        if (scaled < 1e5) {
            --x;
            continue;
        }
        if (scaled >= 1e6) {
            ++x;
            continue;
        }
        std::uint32_t rounded = 0;
        if (!rounded_six(scaled, rounded)) return false;
        if (rounded == 1000000) {
            rounded = 100000;
            ++x;
        }
        digits = rounded;
        exponent = x;
        return true;
    }
    return false;
}

// The eight decimal digits of `value` (below 10^8) as the bytes of one word,
// the first digit in the lowest byte, each byte a digit's value: the number
// split into two halves of four digits, each half into two pairs, each pair
// into two digits, all halves (then pairs) at once by multiplications that
// stand for the divisions by 100 and by 10, exact for numbers this small.
std::uint64_t digit_values8(std::uint32_t value) {
    std::uint64_t halves = (value / 10000) | (std::uint64_t{value % 10000} << 32);
    std::uint64_t hundreds = ((halves * 10486) >> 20) & 0x0000007F0000007Fu;
    std::uint64_t pairs = hundreds | ((halves - hundreds * 100) << 16);
    std::uint64_t tens = ((pairs * 103) >> 10) & 0x000F000F000F000Fu;
    return tens | ((pairs - tens * 10) << 8);
}

// Eight bytes of text at `out`, the first in the lowest byte of `bytes`;
// the text has room for them past any form's end.
void store_eight(char* out, std::uint64_t bytes) {
    if constexpr (std::endian::native == std::endian::big) bytes = __builtin_bswap64(bytes);
    std::memcpy(out, &bytes, sizeof bytes);
}

// The low `count` bytes of a word, `count` from 0 to 7.
std::uint64_t low_bytes(std::uint64_t word, int count) { return word & ((std::uint64_t{1} << (8 * count)) - 1); }

// Six digit characters, the first in the lowest byte, and how many of them
// are kept: the trailing zeros are the top digit bytes that are '0' (the
// first digit never is).
constexpr std::uint64_t SixZeros = 0x303030303030u;
int kept_digits(std::uint64_t word) { return SignificantDigits - std::countl_zero((word ^ SixZeros) << 16) / 8; }

// Six digit characters (of `word`, the first lowest) in fixed form with
// `whole` of them before the point, `kept` of them in all: the point after
// the whole digits, the rest moved up past it, or no point when no digit
// after it is kept. `out` has room for 8 bytes; gives back the text's end.
char* put_fixed_digits(std::uint64_t word, int kept, int whole, char* out) {
    std::uint64_t fraction = (low_bytes(word, kept) >> (8 * whole)) << (8 * (whole + 1));
    std::uint64_t with_point = low_bytes(word, whole) | (std::uint64_t{'.'} << (8 * whole)) | fraction;
    bool point = kept > whole;
    store_eight(out, point ? with_point : low_bytes(word, whole));
    return out + (point ? kept + 1 : whole);
}

// The text of six digits with the decimal exponent of the first, as general
// notation writes it: fixed form for exponents from -4 to 5, scientific
// otherwise, trailing zeros and a bare point removed. The digits are formed
// as the bytes of one word, and the fixed forms are put together from it.
std::size_t general_text(bool negative, std::uint32_t digits, int exponent, char* text) {
    // The first digit in the lowest byte; the two top bytes are empty.
    std::uint64_t word = (digit_values8(digits) >> 16) + SixZeros;
    int kept = kept_digits(word);
    std::uint64_t significant = low_bytes(word, kept);
    char* out = text;
    if (negative) *out++ = '-';
    if (exponent < -4 || exponent >= SignificantDigits) {
        char d[8];
        store_eight(d, significant);
        *out++ = d[0];
        if (kept > 1) {
            *out++ = '.';
            std::memcpy(out, d + 1, static_cast<std::size_t>(kept - 1));
            out += kept - 1;
        }
        *out++ = 'e';
        *out++ = exponent < 0 ? '-' : '+';
        int e = exponent < 0 ? -exponent : exponent;
        if (e >= 100) *out++ = static_cast<char>('0' + e / 100);
        *out++ = static_cast<char>('0' + e / 10 % 10);
        *out++ = static_cast<char>('0' + e % 10);
    } else if (exponent >= 0) {
        out = put_fixed_digits(word, kept, exponent + 1, out);
    } else {
        constexpr std::uint64_t ZeroPoint = 0x303030303030'2E30u;  // "0.000000"
        store_eight(out, ZeroPoint);
        out += 2 + (-exponent - 1);
        store_eight(out, significant);
        out += kept;
    }
    return static_cast<std::size_t>(out - text);
}

// A usual line's text from its parts, put together in words: the year's
// eight digit values (the first in the lowest byte) with the count of zeros
// that lead them, the mean's sign, its six digit characters, how many of
// them are kept and how many stand before the point. `out` has room for 8
// bytes past every part; gives back the text's end.
char* put_usual_text(std::uint64_t year_digits, int leading, bool negative, std::uint64_t mean_word, int kept,
                     int whole, char* out) {
    store_eight(out, (year_digits + 0x3030303030303030u) >> (8 * leading));
    out += 8 - leading;
    out[0] = ' ';
    out[1] = '-';
    out += negative ? 2 : 1;
    return put_fixed_digits(mean_word, kept, whole, out);
}

// The two bytes of a line end after a line's text; gives back the end.
char* put_line_end_text(const char* line_end, char* out) {
    out[0] = line_end[0];
    out[1] = line_end[1];
    return out + 2;
}

// The zeros that lead eight digit values (all but the last, for 0).
int leading_zeros(std::uint64_t digits) { return std::countr_zero(digits | (std::uint64_t{1} << 56)) / 8; }

// The year of a means line and the usual mean, from 1 to 999999.5 in
// magnitude, put together with no branch on the digits: the decimal
// exponent counted by comparisons, the six digits by one exact scaling (as
// six_digits decides them; 0 where it would not decide). `text` has room
// for 8 bytes past every part.
std::size_t usual_integer_real_text(std::int32_t integer, double real, char* text) {
    double magnitude = std::fabs(real);
    int x = (magnitude >= 1e1) + (magnitude >= 1e2) + (magnitude >= 1e3) + (magnitude >= 1e4) + (magnitude >= 1e5);
    double scaled = magnitude * ExactPowersOfTen[SignificantDigits - 1 - x];
    // A product rounded up to 10^6, a near-midpoint, or six nines rounded up.
    std::uint32_t rounded = 0;
    if (scaled >= 1e6 || !rounded_six(scaled, rounded) || rounded == 1000000) return 0;
    std::uint64_t year_digits = digit_values8(static_cast<std::uint32_t>(integer));
    std::uint64_t mean_word = (digit_values8(rounded) >> 16) + SixZeros;
    char* end = put_usual_text(year_digits, leading_zeros(year_digits), real < 0, mean_word, kept_digits(mean_word),
                               x + 1, text);
    return static_cast<std::size_t>(end - text);
}

// Whether a means line is usual: a year of eight digits or fewer, not
// negative, and a mean from 1 up to a million in magnitude.
bool usual_line(std::int32_t integer, double magnitude) {
    return integer >= 0 && integer < 100000000 && magnitude >= 1.0 && magnitude < 1e6;
}

#if defined(STATION_MEANS_HAS_AVX2)
// One of eight doubles for each lane's index (0 to 7), by two permutes
// of the table's halves instead of a gather: the two halves of each
// double picked by their own index.
STATION_MEANS_AVX2_TARGET __m256d pick_of_eight(const double* table, __m256i index) {
    const __m256i low_entries = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(table));
    const __m256i high_entries = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(table + 4));
    __m256i twice = _mm256_slli_epi64(index, 1);
    __m256i halves = _mm256_or_si256(twice, _mm256_slli_epi64(_mm256_add_epi64(twice, _mm256_set1_epi64x(1)), 32));
    __m256i low = _mm256_permutevar8x32_epi32(low_entries, halves);
    __m256i high = _mm256_permutevar8x32_epi32(high_entries, halves);
    __m256i from_high = _mm256_cmpgt_epi64(index, _mm256_set1_epi64x(3));
    return _mm256_castsi256_pd(_mm256_blendv_epi8(low, high, from_high));
}

// digit_values8 in each of four lanes, numbers below 10^8: the halves by a
// multiplication standing for the division by 10^4 (exact for every 32-bit
// number), then pairs and digits in 32- and 16-bit lanes.
STATION_MEANS_AVX2_TARGET __m256i digit_values8_of_four(__m256i numbers) {
    __m256i high = _mm256_srli_epi64(_mm256_mul_epu32(numbers, _mm256_set1_epi64x(0xD1B71759)), 45);
    __m256i low = _mm256_sub_epi64(numbers, _mm256_mul_epu32(high, _mm256_set1_epi64x(10000)));
    __m256i halves = _mm256_or_si256(high, _mm256_slli_epi64(low, 32));
    __m256i hundreds = _mm256_srli_epi32(_mm256_mullo_epi32(halves, _mm256_set1_epi32(10486)), 20);
    __m256i pairs = _mm256_or_si256(
        hundreds, _mm256_slli_epi32(_mm256_sub_epi32(halves, _mm256_mullo_epi32(hundreds, _mm256_set1_epi32(100))), 16));
    __m256i tens = _mm256_srli_epi16(_mm256_mullo_epi16(pairs, _mm256_set1_epi16(103)), 10);
    return _mm256_or_si256(
        tens, _mm256_slli_epi16(_mm256_sub_epi16(pairs, _mm256_mullo_epi16(tens, _mm256_set1_epi16(10))), 8));
}
#endif

}  // namespace

#if defined(STATION_MEANS_HAS_AVX2)
// The exponents, scalings, roundings and digits of the four in vector lanes,
// the texts put together one by one.
STATION_MEANS_AVX2_TARGET char* usual_lines4_avx2(const std::int32_t* integers, const double* reals,
                                                  const char* line_end, char* out) {
    static constexpr double Scales[8] = {1e5, 1e4, 1e3, 1e2, 1e1, 1e0, 1e0, 1e0};  // 10^(5 - x)
    const __m256d magnitude_bits = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FFFFFFFFFFFFFFF));
    __m256d real = _mm256_loadu_pd(reals);
    __m256d magnitude = _mm256_and_pd(real, magnitude_bits);
    __m256i x = _mm256_setzero_si256();
    for (int power = 1; power <= 5; ++power)
        x = _mm256_sub_epi64(x, _mm256_castpd_si256(
                                    _mm256_cmp_pd(magnitude, _mm256_set1_pd(ExactPowersOfTen[power]), _CMP_GE_OQ)));
    __m256d scaled = _mm256_mul_pd(magnitude, pick_of_eight(Scales, x));
    __m256d whole = _mm256_round_pd(scaled, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
    __m256d fraction = _mm256_sub_pd(scaled, whole);  // exact
    __m256d rounded = _mm256_add_pd(
        whole, _mm256_and_pd(_mm256_cmp_pd(fraction, _mm256_set1_pd(0.5), _CMP_GT_OQ), _mm256_set1_pd(1.0)));
    __m256d million = _mm256_set1_pd(1e6);
    __m256d usual = _mm256_and_pd(_mm256_cmp_pd(magnitude, _mm256_set1_pd(1.0), _CMP_GE_OQ),
                                  _mm256_cmp_pd(scaled, million, _CMP_LT_OQ));
    usual = _mm256_and_pd(usual, _mm256_cmp_pd(rounded, million, _CMP_LT_OQ));
    usual = _mm256_and_pd(usual, _mm256_cmp_pd(_mm256_and_pd(_mm256_sub_pd(fraction, _mm256_set1_pd(0.5)), magnitude_bits),
                                               _mm256_set1_pd(1e-9), _CMP_GE_OQ));
    __m128i years = _mm_loadu_si128(reinterpret_cast<const __m128i*>(integers));
    __m128i usual_years = _mm_and_si128(_mm_cmpgt_epi32(years, _mm_set1_epi32(-1)),
                                        _mm_cmplt_epi32(years, _mm_set1_epi32(100000000)));
    if (_mm256_movemask_pd(usual) != 15 || _mm_movemask_ps(_mm_castsi128_ps(usual_years)) != 15) return nullptr;
    __m256i year_digits = digit_values8_of_four(_mm256_cvtepu32_epi64(years));
    __m256i mean_digits = digit_values8_of_four(_mm256_cvtepu32_epi64(_mm256_cvtpd_epi32(rounded)));
    __m256i mean_words = _mm256_add_epi64(_mm256_srli_epi64(mean_digits, 16), _mm256_set1_epi64x(SixZeros));
    alignas(32) std::uint64_t year_lanes[4];
    alignas(32) std::uint64_t mean_lanes[4];
    alignas(32) std::int64_t x_lanes[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(year_lanes), year_digits);
    _mm256_store_si256(reinterpret_cast<__m256i*>(mean_lanes), mean_words);
    _mm256_store_si256(reinterpret_cast<__m256i*>(x_lanes), x);
    int negative = _mm256_movemask_pd(real);
    for (int i = 0; i < 4; ++i) {
        out = put_usual_text(year_lanes[i], leading_zeros(year_lanes[i]), (negative >> i & 1) != 0, mean_lanes[i],
                             kept_digits(mean_lanes[i]), static_cast<int>(x_lanes[i]) + 1, out);
        out = put_line_end_text(line_end, out);
    }
    return out;
}
#endif

std::size_t integer_text(std::int32_t value, char* text) {
    return static_cast<std::size_t>(std::to_chars(text, text + IntegerTextSize, value).ptr - text);
}

std::size_t real_text(double value, char* text) {
    // Most means are decided by one exact scaling; the general conversion
    // takes zero, the extremes and the near-midpoints.
    double magnitude = std::fabs(value);
    std::uint32_t digits = 0;
    int exponent = 0;
    if (magnitude > 0.0 && magnitude <= 1e30 && six_digits(magnitude, digits, exponent))
        return general_text(std::signbit(value), digits, exponent, text);
    auto result = std::to_chars(text, text + RealTextSize, value, std::chars_format::general, SignificantDigits);
    return static_cast<std::size_t>(result.ptr - text);
}

std::size_t integer_real_text(std::int32_t integer, double real, char* text) {
    if (usual_line(integer, std::fabs(real))) {
        if (std::size_t n = usual_integer_real_text(integer, real, text); n != 0) return n;
    }
    std::size_t n = integer_text(integer, text);
    text[n++] = ' ';
    return n + real_text(real, text + n);
}

std::size_t integer_real_lines4(const std::int32_t* integers, const double* reals, const char* line_end, char* text) {
    if (auto lines4 = run_unit().usual_lines4) {
        if (char* end = lines4(integers, reals, line_end, text)) return static_cast<std::size_t>(end - text);
    }
    char* out = text;
    for (int i = 0; i < 4; ++i) {
        out += integer_real_text(integers[i], reals[i], out);
        out = put_line_end_text(line_end, out);
    }
    return static_cast<std::size_t>(out - text);
}
