// The annual sums of the records of the period: the months that are not
// missing added in extended precision, month by month, rounded to double
// after each addition; several records side by side where the vector unit
// allows, with the same bits as one record at a time.
#pragma once

#include "input/records.h"

// The sum of each of `count` records' months, a missing month added as +0.0.
void annual_sums(const double (*months)[MonthsPerYear], int count, double* sums);
