// Values the threshold misjudges, in the records whose means pass 2
// writes: a magnitude at the threshold or more that is no missing-value code
// (counted as missing), and a negative code below it (counted as data).
#pragma once

#include <string>

#include "input/records.h"
#include "input/token_reader.h"
#include "processing/annual_sums.h"
#include "processing/means.h"

// A negative missing-value code of this magnitude or more that counts as
// data is named: -99, -99.9, -99.99 under the usual threshold.
constexpr double CodeLikeFrom = 99.0;

// Whether a magnitude, written out in the fewest significant digits that
// read back as the same double, is nines only, apart from a decimal point:
// 999.9, 9999, 99.99 (not 990, nor 0.999, for their 0).
bool is_missing_code(double magnitude);

enum class Misjudged { No, CountedMissing, CountedAsData };

// How the threshold misjudges a month, if it does.
Misjudged misjudged(double month, double threshold);

// What pass 2 has found in one file for one station entry, and the rule its
// sums mark months by: only the months that may be misjudged, apart from
// the last value judged sound.
struct MisjudgedCheck {
    MonthRule rule;
    std::int64_t counted_missing = 0;  // how many of each kind
    std::int64_t counted_as_data = 0;
    double last_value = 0.0;  // the last value judged, and how: a file most often repeats it
    Misjudged last_kind = Misjudged::No;
};

// The check of one file; `judged` a value already judged sound (NaN for none).
MisjudgedCheck begin_misjudged_check(double threshold, double judged);

// Judges the marked months of `count` records of the period.
void check_marked_months(const double (*months)[MonthsPerYear], int count, MisjudgedCheck& check);

// For a file the check flagged: reads it again, as the walk reads it, up to
// the first value of each kind found, to show it as written, and writes a
// warning for each kind with the count the check made.
void warn_misjudged_values(const std::string& name, ReadBuffer& buffer, const RunParameters& parameters,
                           const MissingFrom& missing_from, const MisjudgedCheck& check);
