// The check of the values the threshold misjudges: judged in pass 2 on the
// months its sums mark, found again in the file only when it flagged one.
#include "processing/misjudged_values.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "warning_line.h"

namespace {

// The first value of a kind in the records of the period, as written.
struct MisjudgedValue {
    std::int64_t count = 0;
    TokenPeek first;
    int month = 0;
    std::int32_t year = 0;
};

struct MisjudgedValues {
    MisjudgedValue counted_missing;
    MisjudgedValue counted_as_data;
};

void note_value(MisjudgedValue& value, const TokenPeek& peek, int month, std::int32_t year) {
    if (value.count++ > 0) return;
    value.first = peek;
    value.month = month;
    value.year = year;
}

// Record after record, as the means walk reads them: a year, then twelve
// months, until a field cannot be read or the first value of each kind the
// check counted is found; the months of a record of the period read whole
// are judged.
MisjudgedValues find_misjudged_values(TokenReader& reader, const RunParameters& parameters, double threshold,
                                      const MisjudgedCheck& check) {
    MisjudgedValues found;
    reader.count_lines = true;
    for (;;) {
        if ((check.counted_missing == 0 || found.counted_missing.count > 0) &&
            (check.counted_as_data == 0 || found.counted_as_data.count > 0))
            break;
        // Records outside the period are only checked for form, as the walk
        // does: in runs, then one by one where a run stops.
        pass_records_outside(reader, parameters.period_start, parameters.period_end);
        std::int32_t year = 0;
        if (!read_int(reader, year)) break;
        if (year < parameters.period_start || year > parameters.period_end) {
            if (!skip_months(reader)) break;
            continue;
        }
        TokenPeek peeks[MonthsPerYear];
        double months[MonthsPerYear];
        int read = 0;
        for (; read < MonthsPerYear; ++read) {
            if (!peek_token(reader, peeks[read]) || !read_real(reader, months[read])) break;
        }
        if (read < MonthsPerYear) break;
        for (int m = 0; m < MonthsPerYear; ++m) {
            Misjudged kind = misjudged(months[m], threshold);
            if (kind == Misjudged::CountedMissing) note_value(found.counted_missing, peeks[m], m + 1, year);
            if (kind == Misjudged::CountedAsData) note_value(found.counted_as_data, peeks[m], m + 1, year);
        }
    }
    return found;
}

// "NAME:LINE: "VALUE", month M of the record of YEAR, "
void begin_value_warning(WarningLine& line, const std::string& name, const MisjudgedValue& value) {
    begin_warning(line);
    put_file_name(line, name);
    put_text(line, ":");
    put_number(line, value.first.line);
    put_text(line, ": \"");
    put_shown_bytes(line, std::string_view(value.first.bytes, value.first.size), TokenShownBytes);
    put_text(line, value.first.longer ? "...\", month " : "\", month ");
    put_number(line, value.month);
    put_text(line, " of the record of ");
    put_number(line, value.year);
    put_text(line, ", ");
}

void put_threshold(WarningLine& line, const MissingFrom& missing_from) {
    put_shown_bytes(line, missing_from.written, TokenShownBytes);
}

// "; the records of the period hold N such values"
void put_value_count(WarningLine& line, const MisjudgedValue& value) {
    put_text(line, "; the records of the period hold ");
    put_number(line, value.count);
    put_text(line, value.count == 1 ? " such value" : " such values");
}

void warn_counted_missing(const std::string& name, const MissingFrom& missing_from, const MisjudgedValue& value) {
    WarningLine line;
    begin_value_warning(line, name, value);
    put_text(line, "counts as missing, since its magnitude is ");
    put_threshold(line, missing_from);
    put_text(line, " or more, but it is no missing-value code (a code has nines only, such as -999.9 or 9999)");
    put_value_count(line, value);
    put_text(line, "; these months count as missing, so the file may hold precipitation, pressure or degrees "
                   "Fahrenheit, which the threshold of ");
    put_threshold(line, missing_from);
    put_text(line, " does not suit (see --missing-from)");
    finish_warning(line);
}

void warn_counted_as_data(const std::string& name, const MissingFrom& missing_from, const MisjudgedValue& value) {
    WarningLine line;
    begin_value_warning(line, name, value);
    put_text(line, "looks like a missing-value code but counts as data, since only magnitudes of ");
    put_threshold(line, missing_from);
    put_text(line, " or more are missing");
    put_value_count(line, value);
    finish_warning(line);
}

}  // namespace

bool is_missing_code(double magnitude) {
    if (!(magnitude > 0.0) || !std::isfinite(magnitude)) return false;
    // The shortest form that reads back as the same double, D.DDDe±X.
    char text[32];
    char* end = std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific).ptr;
    int digits = 0;
    const char* p = text;
    for (; p < end && *p != 'e'; ++p) {
        if (*p == '.') continue;
        if (*p != '9') return false;
        ++digits;
    }
    int exponent = 0;
    std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), end, exponent);
    // Written out, no 0 before the point (0.999) nor before it from the
    // exponent (990).
    return exponent >= 0 && digits > exponent;
}

Misjudged misjudged(double month, double threshold) {
    double magnitude = std::fabs(month);
    if (magnitude >= threshold) return is_missing_code(magnitude) ? Misjudged::No : Misjudged::CountedMissing;
    if (month < 0 && magnitude >= CodeLikeFrom && is_missing_code(magnitude)) return Misjudged::CountedAsData;
    return Misjudged::No;
}

MisjudgedCheck begin_misjudged_check(double threshold, double judged) {
    MisjudgedCheck check;
    check.rule.threshold = threshold;
    check.rule.marked_from = std::fmin(threshold, CodeLikeFrom);
    check.rule.judged = judged;
    check.last_value = std::numeric_limits<double>::quiet_NaN();
    return check;
}

void check_marked_months(const double (*months)[MonthsPerYear], int count, MisjudgedCheck& check) {
    for (int k = 0; k < count; ++k) {
        for (double month : months[k]) {
            MonthRule& rule = check.rule;
            if (!(std::fabs(month) >= rule.marked_from) || month == rule.judged) continue;
            if (!(month == check.last_value)) {
                check.last_value = month;
                check.last_kind = misjudged(month, rule.threshold);
            }
            if (check.last_kind == Misjudged::No) {
                // Most files write one code throughout: the sums mark it no more.
                rule.judged = month;
                continue;
            }
            if (check.last_kind == Misjudged::CountedMissing) ++check.counted_missing;
            if (check.last_kind == Misjudged::CountedAsData) ++check.counted_as_data;
        }
    }
}

void warn_misjudged_values(const std::string& name, ReadBuffer& buffer, const RunParameters& parameters,
                           const MissingFrom& missing_from, const MisjudgedCheck& check) {
    if (check.counted_missing == 0 && check.counted_as_data == 0) return;
    TokenReader reader = open_token_reader(name, buffer);
    MisjudgedValues found = find_misjudged_values(reader, parameters, missing_from.threshold, check);
    close_token_reader(reader);
    found.counted_missing.count = check.counted_missing;
    found.counted_as_data.count = check.counted_as_data;
    if (found.counted_missing.count > 0) warn_counted_missing(name, missing_from, found.counted_missing);
    if (found.counted_as_data.count > 0) warn_counted_as_data(name, missing_from, found.counted_as_data);
}
