// Annual sums several records at a time. Every monthly addition is judged
// as extended_sum_is_exact judges it: a record whose additions are all
// exact has its plain double sum for its extended one. A record with any
// addition that is not (about one in sixty) is summed again, month by
// month, as extended_add adds.
//
// What the judgement may leave out, whatever the threshold: it is finite, so
// a month kept is finite, and a missing one is +0.0; no operand is ever NaN.
// Under the usual threshold of 100 a sum stays below 1200. Under a larger one
// a sum may overflow to an infinity: a plain double addition rounds the exact
// sum to it as the extended one does; the sum's next nonzero month then fails
// the judgement (an infinity is never below 1024 times a finite magnitude),
// so the record is summed again, and an infinity plus +0.0 is exact. 1024
// times a magnitude near the largest double overflows to an infinity, which
// keeps the comparison true exactly where the true product is the larger.
//
// The marks cost the groups two comparisons and two bitwise steps a month.
#include "processing/annual_sums.h"

#include <cfloat>
#include <cmath>
#include <cstdint>

#include "processing/extended_math.h"
#include "processing/means.h"
#include "vector_units.h"

#if defined(STATION_MEANS_HAS_SSE2)
#include <emmintrin.h>
#endif
#if defined(STATION_MEANS_HAS_AVX2)
#include <immintrin.h>
#endif
#if defined(STATION_MEANS_HAS_NEON)
#include <arm_neon.h>
#endif

namespace {

// A month as it is added to the annual sum: a missing one as +0.0, which
// leaves every sum as it was (a sum begun at +0.0 is never -0.0).
double month_or_zero(double month, double threshold) { return std::fabs(month) < threshold ? month : 0.0; }

bool is_marked(double month, const MonthRule& rule) {
    return std::fabs(month) >= rule.marked_from && month != rule.judged;
}

// A record's sum one month after another; `marked` set when one is marked.
double chained_sum(const double (&months)[MonthsPerYear], const MonthRule& rule, bool& marked) {
    double sum = 0.0;
    for (double month : months) {
        marked |= is_marked(month, rule);
        sum = extended_add(sum, month_or_zero(month, rule.threshold));
    }
    return sum;
}

#if defined(STATION_MEANS_HAS_SSE2) || defined(STATION_MEANS_HAS_NEON)
// The records of a group summed side by side whose bit in `exact` is clear
// summed again one by one.
void sum_again_unless_exact(const double (*months)[MonthsPerYear], int count, int exact, double threshold,
                            double* sums) {
    for (int i = 0; i < count; ++i) {
        if ((exact >> i & 1) == 0) sums[i] = annual_sum(months[i], threshold);
    }
}
#endif

#if defined(STATION_MEANS_HAS_SSE2)
// The rule as vectors of two, broadcast once per stage.
struct Rule2 {
    __m128d threshold;
    __m128d marked_from;
    __m128d judged;
};

Rule2 rule2(const MonthRule& rule) {
    return {_mm_set1_pd(rule.threshold), _mm_set1_pd(rule.marked_from), _mm_set1_pd(rule.judged)};
}

// One month added to two chains; `exact` keeps whether every addition so
// far was exact in both, `marks` whether a month was marked.
void add_month2(__m128d& sums, __m128d& exact, __m128d& marks, __m128d months, const Rule2& rule) {
    const __m128d magnitude_bits = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFF));
    __m128d b = _mm_and_pd(months, magnitude_bits);
    marks = _mm_or_pd(marks, _mm_and_pd(_mm_cmpge_pd(b, rule.marked_from), _mm_cmpneq_pd(months, rule.judged)));
    __m128d kept = _mm_cmplt_pd(b, rule.threshold);
    months = _mm_and_pd(months, kept);
    b = _mm_and_pd(b, kept);
    __m128d a = _mm_and_pd(sums, magnitude_bits);
    __m128d smaller = _mm_min_pd(a, b);
    __m128d larger = _mm_max_pd(a, b);
    __m128d close = _mm_and_pd(_mm_cmplt_pd(larger, _mm_mul_pd(_mm_set1_pd(1024.0), smaller)),
                               _mm_cmpge_pd(smaller, _mm_set1_pd(DBL_MIN)));
    exact = _mm_and_pd(exact, _mm_or_pd(_mm_cmpeq_pd(smaller, _mm_setzero_pd()), close));
    sums = _mm_add_pd(sums, months);
}

// The sums of two records, and a bit for each (the first lowest) that is set
// when every one of its additions was exact.
int plain_sums2(const double (*months)[MonthsPerYear], const Rule2& rule, double* sums, bool& marked) {
    __m128d s = _mm_setzero_pd();
    __m128d exact = _mm_castsi128_pd(_mm_set1_epi64x(-1));
    __m128d marks = _mm_setzero_pd();
    for (int m = 0; m < MonthsPerYear; m += 2) {
        __m128d first = _mm_loadu_pd(months[0] + m);
        __m128d second = _mm_loadu_pd(months[1] + m);
        add_month2(s, exact, marks, _mm_unpacklo_pd(first, second), rule);
        add_month2(s, exact, marks, _mm_unpackhi_pd(first, second), rule);
    }
    _mm_storeu_pd(sums, s);
    marked |= _mm_movemask_pd(marks) != 0;
    return _mm_movemask_pd(exact);
}
#endif

#if defined(STATION_MEANS_HAS_NEON)
struct Rule2 {
    float64x2_t threshold;
    float64x2_t marked_from;
    float64x2_t judged;
};

Rule2 rule2(const MonthRule& rule) {
    return {vdupq_n_f64(rule.threshold), vdupq_n_f64(rule.marked_from), vdupq_n_f64(rule.judged)};
}

// One month added to two chains, as the SSE2 add_month2 adds it.
void add_month2(float64x2_t& sums, uint64x2_t& exact, uint64x2_t& marks, float64x2_t months, const Rule2& rule) {
    float64x2_t b = vabsq_f64(months);
    marks = vorrq_u64(marks, vbicq_u64(vcgeq_f64(b, rule.marked_from), vceqq_f64(months, rule.judged)));
    uint64x2_t kept = vcltq_f64(b, rule.threshold);
    months = vreinterpretq_f64_u64(vandq_u64(vreinterpretq_u64_f64(months), kept));
    b = vreinterpretq_f64_u64(vandq_u64(vreinterpretq_u64_f64(b), kept));
    float64x2_t a = vabsq_f64(sums);
    float64x2_t smaller = vminq_f64(a, b);
    float64x2_t larger = vmaxq_f64(a, b);
    uint64x2_t close = vandq_u64(vcltq_f64(larger, vmulq_f64(vdupq_n_f64(1024.0), smaller)),
                                 vcgeq_f64(smaller, vdupq_n_f64(DBL_MIN)));
    exact = vandq_u64(exact, vorrq_u64(vceqq_f64(smaller, vdupq_n_f64(0.0)), close));
    sums = vaddq_f64(sums, months);
}

// The sums of two records, with a bit for each as the SSE2 plain_sums2 gives.
int plain_sums2(const double (*months)[MonthsPerYear], const Rule2& rule, double* sums, bool& marked) {
    float64x2_t s = vdupq_n_f64(0.0);
    uint64x2_t exact = vdupq_n_u64(~std::uint64_t{0});
    uint64x2_t marks = vdupq_n_u64(0);
    for (int m = 0; m < MonthsPerYear; m += 2) {
        float64x2_t first = vld1q_f64(months[0] + m);
        float64x2_t second = vld1q_f64(months[1] + m);
        add_month2(s, exact, marks, vzip1q_f64(first, second), rule);
        add_month2(s, exact, marks, vzip2q_f64(first, second), rule);
    }
    vst1q_f64(sums, s);
    marked |= (vgetq_lane_u64(marks, 0) | vgetq_lane_u64(marks, 1)) != 0;
    return static_cast<int>((vgetq_lane_u64(exact, 0) & 1) | (vgetq_lane_u64(exact, 1) & 2));
}
#endif

#if defined(STATION_MEANS_HAS_AVX2)
struct Rule4 {
    __m256d threshold;
    __m256d marked_from;
    __m256d judged;
};

STATION_MEANS_AVX2_TARGET Rule4 rule4(const MonthRule& rule) {
    return {_mm256_set1_pd(rule.threshold), _mm256_set1_pd(rule.marked_from), _mm256_set1_pd(rule.judged)};
}

STATION_MEANS_AVX2_TARGET void add_month4(__m256d& sums, __m256d& exact, __m256d& marks, __m256d months,
                                          const Rule4& rule) {
    const __m256d magnitude_bits = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FFFFFFFFFFFFFFF));
    __m256d b = _mm256_and_pd(months, magnitude_bits);
    marks = _mm256_or_pd(marks, _mm256_andnot_pd(_mm256_cmp_pd(months, rule.judged, _CMP_EQ_OQ),
                                                 _mm256_cmp_pd(b, rule.marked_from, _CMP_GE_OQ)));
    __m256d kept = _mm256_cmp_pd(b, rule.threshold, _CMP_LT_OQ);
    months = _mm256_and_pd(months, kept);
    b = _mm256_and_pd(b, kept);
    __m256d a = _mm256_and_pd(sums, magnitude_bits);
    __m256d smaller = _mm256_min_pd(a, b);
    __m256d larger = _mm256_max_pd(a, b);
    __m256d close =
        _mm256_and_pd(_mm256_cmp_pd(larger, _mm256_mul_pd(_mm256_set1_pd(1024.0), smaller), _CMP_LT_OQ),
                      _mm256_cmp_pd(smaller, _mm256_set1_pd(DBL_MIN), _CMP_GE_OQ));
    exact = _mm256_and_pd(exact, _mm256_or_pd(_mm256_cmp_pd(smaller, _mm256_setzero_pd(), _CMP_EQ_OQ), close));
    sums = _mm256_add_pd(sums, months);
}

// The sums of four records, with a bit for each as plain_sums2 gives. Four
// months of the four records are turned into four vectors of one month.
STATION_MEANS_AVX2_TARGET int plain_sums4(const double (*months)[MonthsPerYear], const Rule4& rule, double* sums,
                                          bool& marked) {
    __m256d s = _mm256_setzero_pd();
    __m256d exact = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
    __m256d marks = _mm256_setzero_pd();
    for (int m = 0; m < MonthsPerYear; m += 4) {
        __m256d r0 = _mm256_loadu_pd(months[0] + m);
        __m256d r1 = _mm256_loadu_pd(months[1] + m);
        __m256d r2 = _mm256_loadu_pd(months[2] + m);
        __m256d r3 = _mm256_loadu_pd(months[3] + m);
        __m256d even01 = _mm256_unpacklo_pd(r0, r1);  // months m and m + 2 of records 0 and 1
        __m256d odd01 = _mm256_unpackhi_pd(r0, r1);
        __m256d even23 = _mm256_unpacklo_pd(r2, r3);
        __m256d odd23 = _mm256_unpackhi_pd(r2, r3);
        add_month4(s, exact, marks, _mm256_permute2f128_pd(even01, even23, 0x20), rule);
        add_month4(s, exact, marks, _mm256_permute2f128_pd(odd01, odd23, 0x20), rule);
        add_month4(s, exact, marks, _mm256_permute2f128_pd(even01, even23, 0x31), rule);
        add_month4(s, exact, marks, _mm256_permute2f128_pd(odd01, odd23, 0x31), rule);
    }
    _mm256_storeu_pd(sums, s);
    marked |= _mm256_movemask_pd(marks) != 0;
    return _mm256_movemask_pd(exact);
}
#endif

}  // namespace

bool annual_sums(const double (*months)[MonthsPerYear], int count, const MonthRule& rule, double* sums) {
    return run_unit().annual_sums(months, count, rule, sums);
}

double annual_sum(const double (&months)[MonthsPerYear], double threshold) {
    double sum = 0.0;
    for (double month : months) sum = extended_add(sum, month_or_zero(month, threshold));
    return sum;
}

bool annual_sums_one_by_one(const double (*months)[MonthsPerYear], int count, const MonthRule& rule, double* sums) {
    bool marked = false;
    for (int i = 0; i < count; ++i) sums[i] = chained_sum(months[i], rule, marked);
    return marked;
}

#if defined(STATION_MEANS_HAS_SSE2) || defined(STATION_MEANS_HAS_NEON)
// Two records at a time: the SSE2 baseline of x86-64 (and the AVX2 unit's
// way with the pair left after its fours), the NEON one of AArch64.
bool annual_sums_in_pairs(const double (*months)[MonthsPerYear], int count, const MonthRule& rule, double* sums) {
    const Rule2 rule_2 = rule2(rule);
    bool marked = false;
    int i = 0;
    for (; i + 2 <= count; i += 2) {
        int exact = plain_sums2(months + i, rule_2, sums + i, marked);
        if (exact != 3) sum_again_unless_exact(months + i, 2, exact, rule.threshold, sums + i);
    }
    return annual_sums_one_by_one(months + i, count - i, rule, sums + i) || marked;
}
#endif

#if defined(STATION_MEANS_HAS_AVX2)
bool annual_sums_avx2(const double (*months)[MonthsPerYear], int count, const MonthRule& rule, double* sums) {
    const Rule4 rule_4 = rule4(rule);
    bool marked = false;
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        int exact = plain_sums4(months + i, rule_4, sums + i, marked);
        if (exact != 15) sum_again_unless_exact(months + i, 4, exact, rule.threshold, sums + i);
    }
    return annual_sums_in_pairs(months + i, count - i, rule, sums + i) || marked;
}
#endif
