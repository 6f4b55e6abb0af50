// The annual sums of the records of the period: the months that are not
// missing added in extended precision, month by month, rounded to double
// after each addition; several records side by side where the vector unit
// allows, with the same bits as one record at a time.
#pragma once

#include "input/records.h"
#include "input/vector_code.h"

// What the sums of a group of records are told: which months are missing,
// and which months to mark for the check of the values the threshold
// misjudges (a month of magnitude `marked_from` or more that is not the
// value `judged`, which the check has judged already).
struct MonthRule {
    double threshold = 0.0;    // a month of this magnitude or more, or NaN, is missing; finite
    double marked_from = 0.0;  // a NaN: nothing is marked
    double judged = 0.0;       // a NaN: no value is left unmarked
};

// The sum of each of `count` records' months, a missing month added as +0.0,
// by the run's unit. Gives back whether a month of the records is marked.
bool annual_sums(const double (*months)[MonthsPerYear], int count, const MonthRule& rule, double* sums);

// The sum of one record's months, one by one: the reference of every unit.
double annual_sum(const double (&months)[MonthsPerYear], double threshold);

// The same sums by each unit's way, for the table of units: one record at a
// time (the reference), two at a time (SSE2, NEON), four at a time (AVX2).
bool annual_sums_one_by_one(const double (*months)[MonthsPerYear], int count, const MonthRule& rule, double* sums);
#if defined(STATION_MEANS_HAS_SSE2) || defined(STATION_MEANS_HAS_NEON)
bool annual_sums_in_pairs(const double (*months)[MonthsPerYear], int count, const MonthRule& rule, double* sums);
#endif
#if defined(STATION_MEANS_HAS_AVX2)
bool annual_sums_avx2(const double (*months)[MonthsPerYear], int count, const MonthRule& rule, double* sums);
#endif
