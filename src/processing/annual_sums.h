// The annual sums of the records of the period: the months that are not
// missing added in extended precision, month by month, rounded to double
// after each addition; several records side by side where the vector unit
// allows, with the same bits as one record at a time.
#pragma once

#include "input/records.h"
#include "input/vector_code.h"

// The sum of each of `count` records' months, a missing month added as +0.0,
// by the run's unit.
void annual_sums(const double (*months)[MonthsPerYear], int count, double* sums);

// The same sums by each unit's way, for the table of units: one record at a
// time (the reference), two at a time (SSE2, NEON), four at a time (AVX2).
void annual_sums_one_by_one(const double (*months)[MonthsPerYear], int count, double* sums);
#if defined(STATION_MEANS_HAS_SSE2) || defined(STATION_MEANS_HAS_NEON)
void annual_sums_in_pairs(const double (*months)[MonthsPerYear], int count, double* sums);
#endif
#if defined(STATION_MEANS_HAS_AVX2)
void annual_sums_avx2(const double (*months)[MonthsPerYear], int count, double* sums);
#endif
