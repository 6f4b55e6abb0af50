// The record readers and the reading rule every walk over the station list or
// a station data file follows: records given back complete, in file order,
// each exactly once, until the text ends or a read fails. Also the run
// parameters of info.dat and the naming of station data files.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "input/records.h"
#include "vector_units.h"

using namespace std::string_literals;

namespace {

// A plain aggregate, so the tables can fill it with nested braces. Months left out of a row become
// 0, so a row with too few values expects zeros instead of failing to compile.
struct ExpectedRecord {
    std::int32_t year;
    double months[MonthsPerYear];
};

// Months are compared exactly, with no tolerance: a value read from text must be the same double
// the compiler makes of the literal in the table. One differing month is enough to make the
// records unequal.
bool operator==(const YearRecord& a, const ExpectedRecord& b) {
    if (a.year != b.year) return false;
    for (int m = 0; m < MonthsPerYear; ++m)
        if (a.months[m] != b.months[m]) return false;
    return true;
}

// Used only in failure messages. std::to_string writes a double with six decimals, so two months
// that differ further down print alike even though the comparison above tells them apart.
std::string describe(const YearRecord& r) {
    std::string out = std::to_string(r.year) + ":";
    for (double m : r.months) out += " " + std::to_string(m);
    return out;
}

// Station data file text and the records a walk over it gives back.
struct RecordCase {
    // Becomes part of the GoogleTest test name, so it must be unique in the table and made of
    // letters, digits and underscores only.
    const char* name;
    std::string text;
    std::vector<ExpectedRecord> records;
};

// No line break is part of these texts, so each case can put its own line end, blank or Ctrl-Z
// after them. This one mixes the forms a real may take: signed, without a leading digit (.5), with
// a bare point (5.) and with an exponent (6e0).
const std::string Line1951 = "1951 1.5 -2.5 3 .5 5. 6e0 7 8 9 10 11 99.9";
const ExpectedRecord Record1951 = {1951, {1.5, -2.5, 3, .5, 5, 6, 7, 8, 9, 10, 11, 99.9}};
const std::string Line1952 = "1952 -1 -2 -3 -4 -5 -6 -7 -8 -9 -10 -11 -12";
const ExpectedRecord Record1952 = {1952, {-1, -2, -3, -4, -5, -6, -7, -8, -9, -10, -11, -12}};
// Eleven zeros and then 100: if one token were lost or taken twice, 100 would no longer be the
// twelfth month and the comparison would fail.
const std::string Line1953 = "1953 0 0 0 0 0 0 0 0 0 0 0 100";
const ExpectedRecord Record1953 = {1953, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 100}};

// Each row pairs a text with the complete records expected from it, so a record that is cut short
// or holds a failed token is missing from its row. Rows without any record expect the very first
// read to fail.
std::vector<RecordCase> record_cases() {
    const std::string& a = Line1951;
    const std::string& b = Line1952;
    const std::string& c = Line1953;
    const ExpectedRecord& ra = Record1951;
    const ExpectedRecord& rb = Record1952;
    const ExpectedRecord& rc = Record1953;
    // Some rows follow a shift by hand. In "1990.0 1 2 ..." the year takes 1990 and leaves ".0",
    // which is month 1, so 11 is month 12 and the 12 left over starts a record the text cannot
    // finish. In the row with decimal months, "0.5" gives year 0 and month .5. After eleven whole
    // months, 1952 is month 12, the following 1 is a year, and 1953 closes that record.
    return {
        {"one_record_per_line", a + "\n" + b + "\n" + c + "\n", {ra, rb, rc}},
        {"record_spread_over_lines",
         "1951\n1.5\n-2.5 3\n\n .5 5. 6e0 7\n8 9 10 11\n99.9\n1952 -1 -2 -3 -4 -5 -6\n-7 -8 -9 -10 -11 -12\n", {ra, rb}},
        {"several_records_on_one_line", a + " " + b + "\t" + c + "\n", {ra, rb, rc}},
        {"blank_lines_between_records", "\n\n" + a + "\n\n   \n\t\n" + b + "\n\n" + c + "\n", {ra, rb, rc}},
        {"last_record_without_line_break", a + "\n" + b, {ra, rb}},
        {"last_record_then_blank_region", a + "\n" + b + "\n\n   \n\t\t\n\n \v\f\n", {ra, rb}},
        {"crlf_line_ends", a + "\r\n" + b + "\r\n\r\n", {ra, rb}},
        {"ctrl_z_after_last_record", a + "\r\n" + b + "\r\n\x1a", {ra, rb}},
        {"ctrl_z_right_after_last_token", a + "\n" + b + "\x1a", {ra, rb}},
        {"records_after_ctrl_z_never_read", a + "\n\x1a" + b + "\n" + c + "\n", {ra}},
        {"empty_file", "", {}},
        {"whitespace_only_file", " \n\t\r\n\v\f  \n", {}},
        {"ctrl_z_only_file", "\x1a" "1951", {}},
        {"single_record", a, {ra}},
        // Eleven monthly values: the next year becomes month 12, and the
        // walk goes on with the tokens shifted by one.
        {"record_with_eleven_months",
         "1951 1 2 3 4 5 6 7 8 9 10 11\n1952 1 2 3 4 5 6 7 8 9 10 11 12\n1953 1 2 3 4 5 6 7 8 9 10 11 12\n",
         {{1951, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 1952}}, {1, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 1953}}}},
        {"record_with_eleven_months_then_decimal_months",
         "1951 1 2 3 4 5 6 7 8 9 10 11\n1952 0.5 0.5 0.5 0.5 0.5 0.5 0.5 0.5 0.5 0.5 0.5 0.5\n",
         {{1951, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 1952}}, {0, {.5, .5, .5, .5, .5, .5, .5, .5, .5, .5, .5, .5}}}},
        {"year_written_as_real", "1990.0 1 2 3 4 5 6 7 8 9 10 11 12\n", {{1990, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}}}},
        {"bare_carriage_return_line_ends_join_lines",
         "1951 1 2 3 4 5 6 7 8 9 10 11 12\r1952 1 2 3 4 5 6 7 8 9 10 11 12\r",
         {{1951, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 121952}}}},
        {"months_run_together_with_signs", "1951 1-2-3-4-5-6-7-8-9-10-11-12", {{1951, {1, -2, -3, -4, -5, -6, -7, -8, -9, -10, -11, -12}}}},
        {"sign_apart_from_year_and_month", "- 44 - 1 2 3 4 5 6 7 8 9 10 11\n12", {{-44, {-1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}}}},
        // A failed token ends the walk: records before it are given back, the
        // one holding it and everything after it are not.
        {"letter_in_month", a + "\n1952 1 2 x 4 5 6 7 8 9 10 11 12\n" + c + "\n", {ra}},
        {"decimal_comma_in_month", a + "\n1952 1,5 2 3 4 5 6 7 8 9 10 11 12\n" + c + "\n", {ra}},
        {"exponent_without_digits_in_month", a + "\n" + b + "\n1953 1 2 3 4 5 6 7 8 9 10 11 1e\n" + a + "\n", {ra, rb}},
        {"d_exponent_in_month", a + "\n1952 1.5d3 2 3 4 5 6 7 8 9 10 11 12\n", {ra}},
        {"year_beyond_32_bits", a + "\n2147483648 1 2 3 4 5 6 7 8 9 10 11 12\n" + c + "\n", {ra}},
        {"year_sign_without_digits", a + "\n- x 1 2 3 4 5 6 7 8 9 10 11 12\n", {ra}},
        {"failed_first_token", "x " + a + "\n", {}},
        {"record_cut_short_by_end_of_text", a + "\n" + b + "\n1953 0 0 0\n", {ra, rb}},
        {"record_cut_short_by_ctrl_z", a + "\n1952 0 0 0\x1a 0 0 0 0 0 0 0 0 0\n", {ra}},
        {"year_cut_short_by_end_of_text", a + "\n1953", {ra}},
        {"extreme_years", "-2147483648 1 2 3 4 5 6 7 8 9 10 11 12 2147483647 1 2 3 4 5 6 7 8 9 10 11 12",
         {{-2147483647 - 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}}, {2147483647, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}}}},
    };
}

// Built at the first call and kept until the program ends, so the references the tests take into
// it stay valid. The test parameters are indexes into this table, which means the order of its
// rows must not change between calls.
const std::vector<RecordCase>& all_record_cases() {
    static const std::vector<RecordCase> cases = record_cases();
    return cases;
}

// The same records are expected at every size. With 1, 2 or 7 bytes a token such as 1951 can be
// cut by a refill; 64 bytes hold the 42 of Line1951 and the beginning of the next record.
const std::size_t BufferSizes[] = {1, 2, 7, 64, ReadBufferSize};

using RecordParam = std::tuple<std::size_t, std::size_t>;  // case index, buffer size

// Gives 0 to count - 1, for example {0, 1, 2} for 3, and an empty list for 0.
std::vector<std::size_t> indexes_of(std::size_t count) {
    std::vector<std::size_t> indexes(count);
    for (std::size_t i = 0; i < count; ++i) indexes[i] = i;
    return indexes;
}

// The records of one walk, as the reading rule takes them.
std::vector<YearRecord> walk_year_records(TokenReader& reader) {
    std::vector<YearRecord> records;
    // One record serves the whole walk. push_back copies it before the next read writes to it, and
    // whatever a failed last read leaves in it is not stored.
    YearRecord record;
    while (read_year_record(reader, record)) records.push_back(record);
    return records;
}

// The years of the same walk as station selection makes it.
std::vector<std::int32_t> walk_record_years(TokenReader& reader) {
    // Only years come back, yet a year counts only if its twelve months follow: for a text ending
    // in "1953 0 0 0" the tests expect 1953 to be missing here too.
    std::vector<std::int32_t> years;
    std::int32_t year = 0;
    while (read_record_year(reader, year)) years.push_back(year);
    return years;
}

void expect_records(const std::vector<YearRecord>& got, const std::vector<ExpectedRecord>& expected) {
    // Stops before the loop could index past the shorter list. A failed ASSERT leaves only this
    // function, so the caller still goes on to check and close its reader.
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_TRUE(got[i] == expected[i]) << "record " << i + 1 << " reads " << describe(got[i]);
}

// After the walk the reader is ended: a record reader gives back none at once.
void expect_walk_over(TokenReader& reader) {
    // Checked before the two reads below, since they could end the reader themselves and so hide a
    // walk that had stopped too soon.
    EXPECT_TRUE(reader.ended);
    YearRecord record;
    std::int32_t year = 0;
    EXPECT_FALSE(read_year_record(reader, record));
    EXPECT_FALSE(read_record_year(reader, year));
}

// Both tests below run for every pair of a table row and a buffer size.
class YearRecordWalk : public testing::TestWithParam<RecordParam> {};

TEST_P(YearRecordWalk, GivesBackCompleteRecordsInFileOrderOnce) {
    const RecordCase& c = all_record_cases()[std::get<0>(GetParam())];
    // The reader works in this buffer, so the buffer is declared first and outlives it. The text
    // is a reference into the static table and stays in place as well.
    ReadBuffer buffer = make_read_buffer(std::get<1>(GetParam()));
    TokenReader reader = open_token_reader_on_text(c.text, buffer);
    std::vector<YearRecord> records = walk_year_records(reader);
    expect_records(records, c.records);
    expect_walk_over(reader);
    close_token_reader(reader);
}

// Selection reads only the years; its walk must end exactly where the walk of
// the annual means ends, or the two passes would see different records.
TEST_P(YearRecordWalk, YearsOnlyWalkEndsWhereFullWalkEnds) {
    const RecordCase& c = all_record_cases()[std::get<0>(GetParam())];
    ReadBuffer buffer = make_read_buffer(std::get<1>(GetParam()));
    TokenReader reader = open_token_reader_on_text(c.text, buffer);
    std::vector<std::int32_t> years = walk_record_years(reader);
    expect_walk_over(reader);
    close_token_reader(reader);
    std::vector<std::int32_t> expected;
    // The years are taken from the same table row that the full walk is held against, so the two
    // walks are tied together through the table without running both here.
    for (const ExpectedRecord& r : c.records) expected.push_back(r.year);
    EXPECT_EQ(years, expected);
}

// The buffer size keeps the names of one row's tests apart, as in "single_record_buffer_7".
std::string record_param_name(const testing::TestParamInfo<RecordParam>& info) {
    return std::string(all_record_cases()[std::get<0>(info.param)].name) + "_buffer_" +
           std::to_string(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(records, YearRecordWalk,
                         testing::Combine(testing::ValuesIn(indexes_of(all_record_cases().size())),
                                          testing::ValuesIn(BufferSizes)),
                         record_param_name);

// A month written in a given form, in the second of three records.
struct MonthForm {
    const char* name;
    // Pasted into the line as text, so a form may hold a blank of its own ("1e 5") or make two
    // months ("12.5-3").
    const char* month;
    bool walk_goes_on;  // false: the walk ends at that record
};

class YearsOnlyWalk : public testing::TestWithParam<MonthForm> {};

// Selection never converts the months, yet must stop at the same record as
// the walk of the annual means for every form a month may take.
TEST_P(YearsOnlyWalk, EndsAtTheSameRecordAsTheFullWalk) {
    const MonthForm& form = GetParam();
    // The form is month 6, and 13 is one token more than a record needs. It matters for a sign
    // alone: "- 7" reads as -7, so 8 to 13 fill the last six months and 1953 is still a year.
    // Without the 13, that record would take 1953 as its twelfth month.
    std::string text = Line1951 + "\n1952 1 2 3 4 5 " + form.month + " 7 8 9 10 11 12 13\n" + Line1953 + "\n";
    for (std::size_t size : {std::size_t{1}, std::size_t{3}, ReadBufferSize}) {
        SCOPED_TRACE("buffer " + std::to_string(size));
        ReadBuffer buffer = make_read_buffer(size);
        TokenReader full = open_token_reader_on_text(text, buffer);
        std::vector<YearRecord> records = walk_year_records(full);
        // The second reader uses the same buffer, so the first is closed before it opens. The
        // records have been copied out by then.
        close_token_reader(full);
        TokenReader years_only = open_token_reader_on_text(text, buffer);
        std::vector<std::int32_t> years = walk_record_years(years_only);
        close_token_reader(years_only);
        std::vector<std::int32_t> full_years;
        for (const YearRecord& r : records) full_years.push_back(r.year);
        // Comparing the walks with each other is not enough, as both could stop at the same wrong
        // record; the check below also fixes where they stop.
        EXPECT_EQ(years, full_years);
        if (form.walk_goes_on) {
            // Only 1951 and 1952 are certain, because what follows depends on the tokens the form
            // used up. After "5." the spare 13 is read as a year, after "12.5-3" the 12 is, and
            // after "-" it is 1953.
            EXPECT_GE(years.size(), 2u);
        } else {
            // Exactly one year: the record holding the bad form is not given back, and the walk
            // does not pick up again at the 1953 line.
            EXPECT_EQ(years, std::vector<std::int32_t>{1951});
        }
    }
}

// What decides is the form, not the size of the value: 1e999 and -1e-999 lie outside a double's
// range but are well formed, so the walk goes on. A blank ends a number, so "1e 5" is an exponent
// without digits and not 1e5.
const MonthForm MonthForms[] = {
    {"exponent_letter_without_digits", "1e", false},
    {"exponent_sign_without_digits", "1E+", false},
    {"exponent_minus_without_digits", "1e-", false},
    {"blank_inside_exponent", "1e 5", false},
    {"point_alone", ".", false},
    {"letter", "x", false},
    {"comma_first", ",5", false},
    {"infinity_word", "inf", false},
    {"nan_word", "nan", false},
    {"exponent_without_mantissa", "e5", false},
    {"point_then_exponent", ".e1", false},
    {"two_signs", "--1", false},
    // These read, but leave a byte that no number starts with for the next month.
    {"hexadecimal", "0x", false},
    {"decimal_comma", "1,", false},
    {"d_exponent", "1.5d", false},
    {"beyond_range", "1e999", true},
    {"underflow", "-1e-999", true},
    {"bare_point_after_digits", "5.", true},
    {"bare_point_before_digits", ".5", true},
    {"negative_no_leading_digit", "-.5", true},
    {"exponent_leading_zeros", "1e+0003", true},
    {"two_run_together", "12.5-3", true},
    // A sign alone takes the next month's digits, so the walk goes on shifted.
    {"minus_alone", "-", true},
    {"plus_alone", "+", true},
    {"leading_zeros", "0042", true},
};

INSTANTIATE_TEST_SUITE_P(records, YearsOnlyWalk, testing::ValuesIn(MonthForms),
                         [](const testing::TestParamInfo<MonthForm>& param) { return std::string(param.param.name); });

// Station list text and the entries a walk over it gives back.
struct EntryCase {
    const char* name;
    std::string text;
    std::vector<StationEntry> entries;
};

// A code is whatever stands up to the next blank, so "12.5" and high bytes are codes, and a code
// listed twice gives two entries. In "07 1 2 3.5" the integer stops at 3 and ".5" becomes the next
// code; the A after it is no real, so one entry is left.
std::vector<EntryCase> entry_cases() {
    // Where a \x1a is followed by B, the string literal is split in two, because B is a hex digit
    // and would otherwise be taken into the escape.
    return {
        {"one_entry_per_line", "07 52.5 13.4 34\nA -1 .5 0042\nC7 1e3 -2.5E-2 -7\n",
         {{"07", 52.5, 13.4, 34}, {"A", -1, .5, 42}, {"C7", 1e3, -0.025, -7}}},
        {"entries_spread_and_run_together", "07\n52.5\n13.4 34 A -1 .5\n\n\n42", {{"07", 52.5, 13.4, 34}, {"A", -1, .5, 42}}},
        {"last_entry_then_blank_region", "07 1 2 3\n\n \t \n\n", {{"07", 1, 2, 3}}},
        {"crlf_and_ctrl_z", "07 1 2 3\r\nA 4 5 6\r\n\x1a" "B 7 8 9\r\n", {{"07", 1, 2, 3}, {"A", 4, 5, 6}}},
        {"code_of_high_bytes_and_digits", "\xe9\xa0 1 2 3\n12.5 4 5 6\n", {{"\xe9\xa0", 1, 2, 3}, {"12.5", 4, 5, 6}}},
        {"same_code_twice", "07 1 2 3\n07 1 2 3\n", {{"07", 1, 2, 3}, {"07", 1, 2, 3}}},
        {"long_code_taken_whole", "ABCDEFG 1 2 3\n", {{"ABCDEFG", 1, 2, 3}}},
        {"empty_list", "", {}},
        {"whitespace_only_list", "\n \r\n\t\n", {}},
        // Three tokens, then an entry starting with a letter: the letter code
        // is read as the missing aux_int, that read fails, the walk ends.
        {"entry_with_three_tokens_then_letter_code", "07 1 2 3\nA 52.5 13.4\nB 1 2 3\n", {{"07", 1, 2, 3}}},
        // Three tokens, then an entry starting with a digit: the walk goes on
        // with every token shifted.
        {"entry_with_three_tokens_then_digit_code", "A 52.5 13.4\n12 1 2 3\n4 5 6 7\n",
         {{"A", 52.5, 13.4, 12}, {"1", 2, 3, 4}}},
        {"aux_int_beyond_32_bits", "07 1 2 3\nA 1 2 2147483648\nB 1 2 3\n", {{"07", 1, 2, 3}}},
        {"aux_int_written_as_real", "07 1 2 3.5\nA 1 2 3\n", {{"07", 1, 2, 3}}},
        {"aux_real_with_decimal_comma", "07 1,5 2 3\n", {}},
        {"entry_cut_short_by_end_of_text", "07 1 2 3\nA 1 2", {{"07", 1, 2, 3}}},
    };
}

// Reals are compared exactly and codes byte by byte, so "07" and "7" are different entries.
bool same_entry(const StationEntry& a, const StationEntry& b) {
    return a.code == b.code && a.aux_real_1 == b.aux_real_1 && a.aux_real_2 == b.aux_real_2 && a.aux_int == b.aux_int;
}

const std::vector<EntryCase>& all_entry_cases() {
    static const std::vector<EntryCase> cases = entry_cases();
    return cases;
}

// The parameter type is shared with the record walks, but here its first number is an index into
// all_entry_cases().
class StationEntryWalk : public testing::TestWithParam<RecordParam> {};

TEST_P(StationEntryWalk, GivesBackCompleteEntriesInListOrderOnce) {
    const EntryCase& c = all_entry_cases()[std::get<0>(GetParam())];
    ReadBuffer buffer = make_read_buffer(std::get<1>(GetParam()));
    TokenReader reader = open_token_reader_on_text(c.text, buffer);
    std::vector<StationEntry> entries;
    StationEntry entry;
    while (read_station_entry(reader, entry)) entries.push_back(entry);
    // Asked before the extra read below, which could end the reader itself. That read must then
    // give no entry, even where text is left after the token that failed.
    EXPECT_TRUE(reader.ended);
    EXPECT_FALSE(read_station_entry(reader, entry));
    close_token_reader(reader);
    // The reader is closed above this line because a failed ASSERT returns from the test at once.
    // It also keeps the loop from indexing past the shorter list.
    ASSERT_EQ(entries.size(), c.entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
        EXPECT_TRUE(same_entry(entries[i], c.entries[i]))
            << "entry " << i + 1 << " reads " << entries[i].code << " " << entries[i].aux_real_1 << " "
            << entries[i].aux_real_2 << " " << entries[i].aux_int;
}

std::string entry_param_name(const testing::TestParamInfo<RecordParam>& info) {
    return std::string(all_entry_cases()[std::get<0>(info.param)].name) + "_buffer_" +
           std::to_string(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(records, StationEntryWalk,
                         testing::Combine(testing::ValuesIn(indexes_of(all_entry_cases().size())),
                                          testing::ValuesIn(BufferSizes)),
                         entry_param_name);

// A fresh empty working folder: info.dat and station files are opened by
// plain name in the current directory, as the tool opens them.
class WorkingFolder : public testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        // Saved before the change of folder, so that TearDown can go back. The current directory
        // belongs to the whole process, so these tests cannot share a process with threads that
        // rely on it.
        previous_ = std::filesystem::current_path();
        // Two random numbers keep the folders apart when several test processes run at the same
        // time.
        path_ = std::filesystem::temp_directory_path() /
                ("station_means_records_" + std::to_string(random()) + "_" + std::to_string(random()));
        std::filesystem::create_directory(path_);
        std::filesystem::current_path(path_);
    }
    void TearDown() override {
        // With an error_code these calls report a failure instead of throwing, so a folder that
        // cannot be removed does not fail the test.
        std::error_code ignored;
        // The process leaves the folder before it is removed, since some systems refuse to delete
        // a current directory.
        std::filesystem::current_path(previous_, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    static void write_bytes(const std::string& name, const std::string& bytes) {
        // Binary mode puts the bytes on disk as given. In text mode Windows would write each line
        // feed as CR LF, and the cases about line ends would test something else.
        std::ofstream out(name, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        ASSERT_TRUE(out.good()) << name;
    }

    ReadBuffer buffer_ = make_read_buffer();

private:
    std::filesystem::path previous_;
    std::filesystem::path path_;
};

// WorkingFolder is already a testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class StationDataFile : public WorkingFolder, public testing::WithParamInterface<std::size_t> {
protected:
    // GoogleTest sets the parameter before it constructs the fixture, so GetParam() may be used in
    // a member's initialiser.
    ReadBuffer sized_ = make_read_buffer(GetParam());
};

TEST_P(StationDataFile, WalkOverFileGivesEveryRecordOnce) {
    // The blank line between two records and the one before the Ctrl-Z must be passed over like
    // any other white space, neither ending the walk nor adding a record.
    write_bytes("t07r.dat", Line1951 + "\r\n" + Line1952 + "\r\n\r\n" + Line1953 + "\r\n\r\n\x1a");
    TokenReader reader = open_token_reader("t07r.dat", sized_);
    expect_records(walk_year_records(reader), {Record1951, Record1952, Record1953});
    expect_walk_over(reader);
    close_token_reader(reader);
}

TEST_P(StationDataFile, MissingFileYieldsNoRecords) {
    // Opening reports nothing here: a missing file is expected to look like an empty one, with a
    // reader that can still be walked and closed.
    TokenReader reader = open_token_reader("t99r.dat", sized_);
    EXPECT_TRUE(walk_year_records(reader).empty());
    expect_walk_over(reader);
    close_token_reader(reader);
}

TEST_P(StationDataFile, DirectoryYieldsNoRecords) {
    // A case apart from the missing file, because on POSIX systems a directory can be opened for
    // reading and only the read fails.
    std::filesystem::create_directory("t07r.dat");
    TokenReader reader = open_token_reader("t07r.dat", sized_);
    EXPECT_TRUE(walk_year_records(reader).empty());
    expect_walk_over(reader);
    close_token_reader(reader);
}

// Both passes open the station list afresh and must see the same entries.
TEST_P(StationDataFile, StationListReadAgainGivesSameEntries) {
    write_bytes("tabl.dat", "07 52.5 13.4 34\nA -1 .5 42\n");
    std::vector<std::string> codes[2];
    for (auto& pass : codes) {
        TokenReader reader = open_token_reader("tabl.dat", sized_);
        StationEntry entry;
        while (read_station_entry(reader, entry)) pass.push_back(entry.code);
        close_token_reader(reader);
    }
    // Checked against the literal codes first; two passes that both read nothing would also be
    // equal to each other.
    EXPECT_EQ(codes[0], (std::vector<std::string>{"07", "A"}));
    EXPECT_EQ(codes[0], codes[1]);
}

INSTANTIATE_TEST_SUITE_P(records, StationDataFile, testing::Values(std::size_t{1}, std::size_t{5}, ReadBufferSize),
                         [](const testing::TestParamInfo<std::size_t>& param) {
                             return "buffer_" + std::to_string(param.param);
                         });

struct ParametersCase {
    const char* name;
    std::string text;
    ParametersStatus status;
    RunParameters expected;  // compared only when read
};

class RunParametersRead : public WorkingFolder, public testing::WithParamInterface<ParametersCase> {};

TEST_P(RunParametersRead, ReadsOnlyTheFirstThreeIntegers) {
    const ParametersCase& c = GetParam();
    write_bytes("info.dat", c.text);
    RunParameters parameters;
#ifndef _WIN32
    // dup returns the lowest free descriptor, so the same number before and after shows that the
    // call closed what it opened. If it is 5 before and info.dat stays open as 5, the second dup
    // gives 6.
    int free_before = ::dup(0);
    ::close(free_before);
#endif
    ParametersOutcome outcome = read_run_parameters("info.dat", buffer_, parameters);
#ifndef _WIN32
    int free_after = ::dup(0);
    ::close(free_after);
    EXPECT_EQ(free_after, free_before) << "info.dat was left open";
#endif
    EXPECT_EQ(outcome.status, c.status);
    // Holds for too few integers as well: the file was opened, and only its content fell short.
    EXPECT_EQ(outcome.open_error, 0);
    if (c.status == ParametersStatus::Read) {
        EXPECT_EQ(parameters.period_start, c.expected.period_start);
        EXPECT_EQ(parameters.period_end, c.expected.period_end);
        EXPECT_EQ(parameters.carried_value, c.expected.carried_value);
    }
}

// Reading ends with the third integer, so "3x" and any text after it do no harm, while in "1951
// 1990.5 3" the second integer stops at 1990 and ".5" fails as the third. The values are not
// judged: "- 1990" gives a period_end of -1990, before the period_start of 1951.
const ParametersCase ParametersCases[] = {
    {"one_line", "1951 1990 3\n", ParametersStatus::Read, {1951, 1990, 3}},
    {"one_per_line_crlf", "1951\r\n1990\r\n3\r\n", ParametersStatus::Read, {1951, 1990, 3}},
    {"no_line_break", "1951 1990 3", ParametersStatus::Read, {1951, 1990, 3}},
    {"more_than_three_tokens", "1951 1990 3 4 5\nanything at all 1,5 x\n", ParametersStatus::Read, {1951, 1990, 3}},
    {"third_integer_ends_at_letter", "1951 1990 3x", ParametersStatus::Read, {1951, 1990, 3}},
    {"leading_zeros_and_signs", "+01951 - 1990 -0", ParametersStatus::Read, {1951, -1990, 0}},
    {"limits", "-2147483648 2147483647 0", ParametersStatus::Read, {-2147483647 - 1, 2147483647, 0}},
    {"ctrl_z_after_three", "1951 1990 3\x1a garbage", ParametersStatus::Read, {1951, 1990, 3}},
    {"two_integers", "1951 1990\n", ParametersStatus::TooFewIntegers, {}},
    {"one_integer", "1951", ParametersStatus::TooFewIntegers, {}},
    {"empty", "", ParametersStatus::TooFewIntegers, {}},
    {"whitespace_only", " \r\n\t\n", ParametersStatus::TooFewIntegers, {}},
    {"letter_among_them", "1951 x 3", ParametersStatus::TooFewIntegers, {}},
    {"real_among_them", "1951 1990.5 3", ParametersStatus::TooFewIntegers, {}},
    {"beyond_32_bits", "1951 1990 2147483648", ParametersStatus::TooFewIntegers, {}},
    {"ctrl_z_before_third", "1951 1990\x1a 3", ParametersStatus::TooFewIntegers, {}},
};

INSTANTIATE_TEST_SUITE_P(records, RunParametersRead, testing::ValuesIn(ParametersCases),
                         [](const testing::TestParamInfo<ParametersCase>& param) { return std::string(param.param.name); });

// How info.dat can fail to be a readable file.
enum class NoParameters { Missing, Directory, Unreadable, Fifo };

struct CannotOpenCase {
    const char* name;
    NoParameters how;
    int open_error;  // the system's reason, or NotRegularFile
};

class RunParametersCannotOpen : public WorkingFolder, public testing::WithParamInterface<CannotOpenCase> {};

TEST_P(RunParametersCannotOpen, GivesTheReason) {
    const CannotOpenCase& c = GetParam();
    switch (c.how) {
    case NoParameters::Missing:
        // Nothing to prepare, as SetUp made the folder new and empty.
        break;
    case NoParameters::Directory:
        std::filesystem::create_directory("info.dat");
        break;
    case NoParameters::Unreadable:
#ifdef _WIN32
        GTEST_SKIP() << "no unreadable permission bits on Windows";
#else
        // The superuser can read a file whatever its mode, so the open would succeed and the case
        // would prove nothing.
        if (::geteuid() == 0) GTEST_SKIP() << "permissions do not stop the superuser";
        write_bytes("info.dat", "1951 1990 3\n");
        // The content is written first, since mode 0 would refuse that open too. TearDown can
        // still delete the file, because on POSIX this depends on the folder's permissions and not
        // on the file's.
        ASSERT_EQ(::chmod("info.dat", 0), 0);
#endif
        break;
    case NoParameters::Fifo:
#ifdef _WIN32
        GTEST_SKIP() << "no FIFOs on Windows";
#else
        // The FIFO has no writer, so an ordinary blocking open for reading would wait here without
        // end.
        ASSERT_EQ(::mkfifo("info.dat", 0600), 0);
#endif
        break;
    }
    RunParameters parameters;
#ifndef _WIN32
    ::alarm(20);  // a reader that waits for a FIFO's writer would never come back
#endif
    ParametersOutcome outcome = read_run_parameters("info.dat", buffer_, parameters);
#ifndef _WIN32
    ::alarm(0);
#endif
    EXPECT_EQ(outcome.status, ParametersStatus::CannotOpen);
    EXPECT_EQ(outcome.open_error, c.open_error);
}

// A missing or unreadable file fails in the system's own open, and errno's value is passed on. A
// directory and a FIFO do exist and are turned down for what they are, hence NotRegularFile.
const CannotOpenCase CannotOpenCases[] = {
    {"missing", NoParameters::Missing, ENOENT},
    {"directory", NoParameters::Directory, NotRegularFile},
    {"unreadable", NoParameters::Unreadable, EACCES},
    {"fifo", NoParameters::Fifo, NotRegularFile},
};

INSTANTIATE_TEST_SUITE_P(records, RunParametersCannotOpen, testing::ValuesIn(CannotOpenCases),
                         [](const testing::TestParamInfo<CannotOpenCase>& param) { return std::string(param.param.name); });

struct NameCase {
    const char* name;
    std::string code;
    std::string file_name;
};

class StationFileName : public testing::TestWithParam<NameCase> {};

TEST_P(StationFileName, IsTThenCodeExactlyThenRDat) {
    // The name buffer is reused from station to station.
    std::string name = "t_left_over_from_the_previous_station_r.dat";
    // The old name is longer than any expected one, so a call that appended to it or left its tail
    // standing would fail: code "07" must give the eight bytes "t07r.dat" and no more.
    station_file_name(GetParam().code, name);
    EXPECT_EQ(name, GetParam().file_name);
}

// The code goes into the name byte for byte: "07" and "7" name different files, letters keep their
// case, and the point in "12.5" stays.
const NameCase NameCases[] = {
    {"leading_zero_kept", "07", "t07r.dat"},
    {"one_digit", "7", "t7r.dat"},
    {"one_letter", "A", "tAr.dat"},
    {"case_kept", "ab", "tabr.dat"},
    {"letter_and_digit", "C7", "tC7r.dat"},
    {"zero", "0", "t0r.dat"},
    {"long_code_whole", "ABCDEFG", "tABCDEFGr.dat"},
    {"high_bytes", "\xe9\xa0", "t\xe9\xa0r.dat"},
    {"real_looking_code", "12.5", "t12.5r.dat"},
};

INSTANTIATE_TEST_SUITE_P(records, StationFileName, testing::ValuesIn(NameCases),
                         [](const testing::TestParamInfo<NameCase>& param) { return std::string(param.param.name); });

// Pass 1 takes runs of plain records without reading their years; where a
// year may be less than the one before, the run must say so, or the walk
// would miss records out of step. In order, it must not, or every file
// would be read a second time.
TEST(YearRecordRuns, SayWhenAYearMayGoBack) {
    struct Case {
        std::vector<std::string> years;
        bool may_go_back;
    };
    const Case cases[] = {
        {{"1961", "1962", "1962", "1990"}, false},
        {{"8", "9", "10", "11", "99", "100", "99999999"}, false},
        {{"-25000", "-2", "-1", "0", "1", "+2"}, false},
        {{"1962", "1961"}, true},
        {{"10", "9"}, true},
        {{"99999999", "1"}, true},
        {{"-1", "-2"}, true},
        {{"-9", "-10"}, true},
        {{"0", "-1"}, true},
        {{"5", "+4"}, true},
        {{"1962", "01961"}, true},  // a leading zero: judged exactly by the walk
        // Years written otherwise than plainly are judged by their values.
        {{"0099", "0100", "101", "+102", "000103"}, false},
        {{"0", "-0", "+0", "00"}, false},
        {{"-05", "-5", "-4", "-0004"}, false},
        {{"01952", "+1951"}, true},
        {{"+7", "-0007"}, true},
    };
    for (const Case& c : cases) {
        std::string text;
        for (const std::string& year : c.years) text += year + " 1 2 3 4 5 6 7 8 9 10 11 12\r\n";
        SCOPED_TRACE(text);
        ReadBuffer buffer = make_read_buffer();
        TokenReader reader = open_token_reader_on_text(text, buffer);
        YearWalk walk;
        run_unit().station_walks.count_year_records(reader, walk);
        close_token_reader(reader);
        const RecordRun& run = walk.seen;
        ASSERT_EQ(run.count, static_cast<std::int64_t>(c.years.size()));
        EXPECT_EQ(run.maybe_out_of_step, c.may_go_back);
    }
}

// Twelve months that the runs take, and twelve of which one is ten bytes
// long, so that the token rules read the record alone.
const std::string PlainMonths = " 1 2 3 4 5 6 7 8 9 10 11 12\r\n";
const std::string MonthsReadAlone = " 1.00000000 2 3 4 5 6 7 8 9 10 11 12\r\n";

// The walk reads a record that is not plain by the token rules and goes on
// in runs after it: where the two meet, and in the record read alone, a
// year may go back or be cut from a real just as inside a run, and the walk
// must say so.
TEST(YearRecordRuns, SayWhereRecordsReadAloneMayBeOutOfStep) {
    struct Case {
        const char* name;
        std::string text;
        std::int64_t count;
        bool may_go_back;
    };
    const Case cases[] = {
        {"back_after_one_read_alone", "1962" + MonthsReadAlone + "1961" + PlainMonths, 2, true},
        {"back_into_one_read_alone", "1962" + PlainMonths + "1961" + MonthsReadAlone, 2, true},
        {"in_step_around_one_read_alone", "1961" + MonthsReadAlone + "1962" + PlainMonths + "1963" + MonthsReadAlone, 3, false},
        {"year_cut_from_a_real", "1990" + PlainMonths + "1999.5 1 2 3 4 5 6 7 8 9 10 11\r\n", 2, true},
        {"year_cut_after_one_read_alone", "1990" + MonthsReadAlone + "1999.5 1 2 3 4 5 6 7 8 9 10 11\r\n", 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReadBuffer buffer = make_read_buffer();
        TokenReader reader = open_token_reader_on_text(c.text, buffer);
        YearWalk walk;
        run_unit().station_walks.count_year_records(reader, walk);
        close_token_reader(reader);
        EXPECT_FALSE(walk.stopped);
        EXPECT_EQ(walk.seen.count, c.count);
        EXPECT_EQ(walk.seen.maybe_out_of_step, c.may_go_back);
    }
}

// Pass 2 keeps the records of the period. Where pass 1 found that the years
// never go back, the walk ends at the first year past the period, whether
// the runs or the token rules meet it; elsewhere it reads on, and a record
// of the period after a later year is kept too.
TEST(YearRecordRuns, KeepThePeriodAndEndPastItOnlyForYearsInOrder) {
    struct Case {
        const char* name;
        std::string text;
        bool in_order;
        std::vector<std::int32_t> kept;
        bool stopped;
    };
    const Case cases[] = {
        {"back_into_the_period", "1990" + PlainMonths + "1995" + PlainMonths + "1992" + PlainMonths, false, {1990, 1992}, false},
        {"read_alone_back", "1990" + PlainMonths + "1995" + MonthsReadAlone + "1991" + MonthsReadAlone, false, {1990, 1991}, false},
        {"in_order_ends_in_runs", "1990" + PlainMonths + "1991" + PlainMonths + "1995" + PlainMonths + "x", true, {1990, 1991},
         false},
        {"in_order_ends_read_alone", "1990" + MonthsReadAlone + "1995" + MonthsReadAlone + "x", true, {1990}, false},
        {"not_in_order_stops_at_the_token", "1990" + PlainMonths + "1995" + PlainMonths + "x", false, {1990}, true},
        {"in_order_before_the_period", "1980" + PlainMonths + "1990" + MonthsReadAlone + "1992" + PlainMonths, true,
         {1990, 1992}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int capacity : {1, 2, 8}) {
            ReadBuffer buffer = make_read_buffer();
            TokenReader reader = open_token_reader_on_text(c.text, buffer);
            YearWalk walk;
            std::vector<std::int32_t> kept;
            std::int32_t years[8];
            double months_kept[8][MonthsPerYear];
            while (!walk.ended) {
                int taken = run_unit().station_walks.take_year_records(reader, 1990, 1992, c.in_order, years, months_kept, capacity, walk);
                for (int k = 0; k < taken; ++k) {
                    kept.push_back(years[k]);
                    EXPECT_EQ(months_kept[k][11], 12.0);
                }
            }
            close_token_reader(reader);
            EXPECT_EQ(kept, c.kept) << "capacity " << capacity;
            EXPECT_EQ(walk.stopped, c.stopped) << "capacity " << capacity;
        }
    }
}

}  // namespace
