// Whole runs whose input cannot all be used: each file, station and record
// left out gives one warning line on standard error, naming the file, line and
// token, while the console listing, result files and exit status stay what
// the same input has always given. Input read to its end gives none.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_harness.h"

namespace {

const std::string Warning = "station_means: warning: ";

std::string record(int year, const std::string& month = "1.5") {
    std::string line = std::to_string(year);
    for (int m = 0; m < 12; ++m) line += " " + month;
    return line + "\r\n";
}

std::string records(int first, int last) {
    std::string text;
    for (int year = first; year <= last; ++year) text += record(year);
    return text;
}

std::string means_lines(int first, int last) {
    std::string text;
    for (int year = first; year <= last; ++year) text += std::to_string(year) + " 1.5\r\n";
    return text;
}

struct File {
    std::string name;
    std::string bytes;
};

struct WarningCase {
    const char* name;
    std::vector<File> files;  // info.dat 1961 1963 3 unless given
    std::string errors;       // every warning, in order
    std::string report;       // flag lines after the parameter line
    std::string means;
    std::string parameters = "1961 1963 3";  // the first line of info_out.dat
};

const std::string OutOfStepMeaning =
    "; the records are used as read, and the station is judged on its first and last records as they stand\r\n";
const std::string ConvertLineEnds =
    " joins the bytes on either side of a carriage return, which is no line break; lines that end in CR alone must "
    "be converted to LF or CR LF line ends\r\n";

// With more than one record out of step: how many, and the line of the last.
std::string extent(int count, int last_line) {
    if (count == 1) return "";
    return "; " + std::to_string(count) + " records of the file are out of step, the last at line " +
           std::to_string(last_line);
}

std::string cut_year(const std::string& at, int year, const std::string& number, int count = 1, int last_line = 0) {
    return Warning + at + ": the record of " + std::to_string(year) + " is out of step: its year is cut from the number \"" +
           number + "\", so a record before it has a value too many or too few, or the years are written as reals" +
           extent(count, last_line) + OutOfStepMeaning;
}

std::string year_goes_back(const std::string& at, int year, int before, int count = 1, int last_line = 0) {
    return Warning + at + ": the record of " + std::to_string(year) + " is out of step: its year is less than " +
           std::to_string(before) +
           ", that of the record before it, so a record before it has a value too many or too few, or the file is "
           "not in year order" +
           extent(count, last_line) + OutOfStepMeaning;
}

// After tabl.dat's warnings, when no station got flag 1: the period, and how
// far the station data files' records reach.
std::string nothing_selected(int earliest_first, int latest_last, const std::string& period = "1961 to 1963") {
    return Warning + "no station is selected for the period " + period +
           " of info.dat: the records of the station data files begin in " + std::to_string(earliest_first) +
           " at the earliest and end in " + std::to_string(latest_last) + " at the latest; m_out.dat holds no means\r\n";
}

std::string nothing_selected_without_records(const std::string& period = "1961 to 1963") {
    return Warning + "no station is selected for the period " + period +
           " of info.dat: no station data file holds a record; m_out.dat holds no means\r\n";
}

// A Ctrl-Z the reading reached, with text after it.
std::string end_mark(const std::string& at, std::size_t bytes_after) {
    return Warning + at + ": a Ctrl-Z byte ends the text, so the " + std::to_string(bytes_after) +
           " bytes after it in the file are not read (two files joined into one end this way)\r\n";
}

std::string joined(const std::string& at, const std::string& text) {
    return Warning + at + ": \"" + text + "\"" + ConvertLineEnds;
}

// The records of the years given, in that order, each month 1.5.
std::string records_of(const std::vector<std::string>& years) {
    std::string text;
    for (const std::string& year : years) {
        text += year;
        for (int m = 0; m < 12; ++m) text += " 1.5";
        text += "\r\n";
    }
    return text;
}

std::string means_of(const std::vector<int>& years) {
    std::string text;
    for (int year : years) text += std::to_string(year) + " 1.5\r\n";
    return text;
}

// Records whose lines end in CR alone.
std::string with_bare_returns(std::string text) {
    std::string out;
    for (char c : text)
        if (c != '\n') out += c;
    return out;
}

std::vector<WarningCase> warning_cases() {
    const std::string a = records(1960, 1964);
    const std::string list_ab = "A 48.3 14.3 262\r\nB 47.1 15.4 350\r\n";
    std::vector<WarningCase> cases;

    // Read to the end, however the text is laid out: no word. A Ctrl-Z
    // that ends a file as DOS files end, before nothing or blank lines
    // alone; a file of one record; stations that do not cover the period in
    // a run that selects others.
    cases.push_back({"CleanLayoutsGiveNone",
                     {{"info.dat", "1961 1963 3 and a comment\r\n"},
                      {"tabl.dat", "A 48.3 14.3 262\r\nB 1 2 3\r\nC 1 2 3\r\nD 1 2 3\r\nE 1 2 3\r\n\x1a"},
                      {"tAr.dat", a + "\r\n\r\n   \t\r\n"},
                      {"tBr.dat", records(1960, 1963) + "1964 999 -999.9 1 1 1 1 1 1 1 1 1 1\x1a"},
                      {"tCr.dat", record(1975)},
                      {"tDr.dat", a + "\x1a\r\n\r\n \t\x1a\x1a\r\n"},
                      {"tEr.dat", records(1962, 1964)}},
                     "",
                     "1\r\n1\r\n0\r\n1\r\n0\r\n",
                     means_lines(1961, 1963) + means_lines(1961, 1963) + means_lines(1961, 1963)});
    cases.push_back({"MissingStationFile",
                     {{"tabl.dat", list_ab}, {"tAr.dat", a}},
                     Warning + "tBr.dat: cannot be read: no such file; the station is not selected\r\n",
                     "1\r\n0\r\n",
                     means_lines(1961, 1963)});
    cases.push_back({"DecimalCommaEndsTheStationList",
                     {{"tabl.dat", "A 48.3 14.3 262\r\n02 -5,00 14.29 262\r\nB 47.1 15.4 350\r\n"}, {"tAr.dat", a}},
                     Warning +
                         "tabl.dat:2: \"-5,00\", which begins as the first real (latitude in the examples) of the "
                         "entry of station 02, has a decimal comma: \",00\" does not fit its second real (longitude "
                         "in the examples); this entry and every later one are not read\r\n",
                     "1\r\n",
                     means_lines(1961, 1963)});
    cases.push_back({"StationListEndsInsideAnEntry",
                     {{"tabl.dat", "A 48.3 14.3 262\r\nB 47.1\r\n"}, {"tAr.dat", a}, {"tBr.dat", a}},
                     Warning + "tabl.dat:2: the text ends inside the entry of station B, after 2 of its 4 fields; "
                               "that entry is not read\r\n",
                     "1\r\n",
                     means_lines(1961, 1963)});
    cases.push_back({"ByteOrderMarkOnAStationFile",
                     {{"tabl.dat", list_ab}, {"tAr.dat", a}, {"tBr.dat", "\xEF\xBB\xBF" + a}},
                     Warning +
                         "tBr.dat:1: \"\\xEF\\xBB\\xBF1960\" does not fit the year of the first record; the rest of the "
                         "file is not used; the file begins with a UTF-8 byte order mark (\\xEF\\xBB\\xBF), which is "
                         "not whitespace\r\n",
                     "1\r\n0\r\n",
                     means_lines(1961, 1963)});
    cases.push_back({"ByteOrderMarkOnTheStationList",
                     {{"tabl.dat", "\xEF\xBB\xBF" + list_ab}, {"tAr.dat", a}, {"tBr.dat", a}},
                     Warning +
                         "t\\xEF\\xBB\\xBFAr.dat: cannot be read: no such file; the station is not selected; its code "
                         "holds a UTF-8 byte order mark, shown as \\xEF\\xBB\\xBF\r\n",
                     "0\r\n1\r\n",
                     means_lines(1961, 1963)});
    cases.push_back({"NotAvailableCutsTheLaterYears",
                     {{"tabl.dat", list_ab},
                      {"tAr.dat", a},
                      {"tBr.dat", records(1960, 1961) + "1962 1 2 NA 4 5 6 7 8 9 10 11 12\r\n" + records(1963, 1964)}},
                     Warning + "tBr.dat:3: \"NA\" does not fit month 3 of the record of 1962; the rest of the file is "
                               "not used\r\n",
                     "1\r\n0\r\n",
                     means_lines(1961, 1963)});
    cases.push_back({"ShortLastRecord",
                     {{"tabl.dat", list_ab}, {"tAr.dat", a}, {"tBr.dat", a + "1965 1 2 3 4 5 6 7 8 9 10 11\r\n"}},
                     Warning + "tBr.dat:6: the text ends inside the record of 1965, after 11 of its 12 monthly values; "
                               "that record is not used\r\n",
                     "1\r\n1\r\n",
                     means_lines(1961, 1963) + means_lines(1961, 1963)});
    cases.push_back({"CtrlZInsideARecord",
                     {{"tabl.dat", list_ab}, {"tAr.dat", a}, {"tBr.dat", a + "1965 1 2\x1a 3 4 5 6 7 8 9 10 11 12\r\n"}},
                     Warning + "tBr.dat:6: the text ends at a Ctrl-Z byte inside the record of 1965, after 2 of its 12 "
                               "monthly values; that record is not used\r\n" +
                         end_mark("tBr.dat:6", std::string(" 3 4 5 6 7 8 9 10 11 12\r\n").size()),
                     "1\r\n1\r\n",
                     means_lines(1961, 1963) + means_lines(1961, 1963)});
    // Selected on its first and last records, with none between in the
    // period: its block in the means file is empty.
    cases.push_back({"SelectedWithoutARecordInThePeriod",
                     {{"tabl.dat", list_ab}, {"tAr.dat", a}, {"tBr.dat", record(1950) + record(1970)}},
                     Warning + "tBr.dat: selected, but none of its records lies in the period 1961 to 1963; entry 2 of "
                               "the station list has no lines in m_out.dat\r\n",
                     "1\r\n1\r\n",
                     means_lines(1961, 1963)});
    // An empty period says so once, and then nothing of the stations it selects.
    cases.push_back({"EmptyPeriod",
                     {{"info.dat", "1990 1961 3\r\n"}, {"tabl.dat", list_ab}, {"tAr.dat", record(1975)}, {"tBr.dat", a}},
                     Warning + "info.dat: the period 1990 to 1961 is empty (its first year is after its last); no means "
                               "are written\r\n",
                     "1\r\n1\r\n",
                     "",
                     "1990 1961 3"});
    // The longest lines: every byte of a name or code escaped, and still the
    // whole message with its note.
    cases.push_back({"EscapedNameKeepsItsNote",
                     {{"tabl.dat", "\xEF\xBB\xBF" + std::string(60, '\x80') + " 1 2 3\r\n"}},
                     Warning + "t\\xEF\\xBB\\xBF" + [] {
                         std::string shown;
                         for (int i = 0; i < 60; ++i) shown += "\\x80";
                         return shown;
                     }() + "...: cannot be read: no such file; the station is not selected; its code holds a UTF-8 "
                           "byte order mark, shown as \\xEF\\xBB\\xBF\r\n" +
                         nothing_selected_without_records(),
                     "0\r\n",
                     ""});
    cases.push_back({"LongCodeIsCut",
                     {{"tabl.dat", "A 1 2 3\r\n" + std::string(50, 'C') + " 1 x 3\r\n"}, {"tAr.dat", a}},
                     Warning + "tabl.dat:2: \"x\" does not fit the entry of station " + std::string(40, 'C') +
                         "... as its second real (longitude in the examples); this entry and every later one are not "
                         "read\r\n",
                     "1\r\n",
                     means_lines(1961, 1963)});
    // Each entry speaks for itself, in list order, each warning once.
    cases.push_back({"DuplicateEntriesWarnEach",
                     {{"tabl.dat", "B 1 2 3\r\nA 1 2 3\r\nB 1 2 3\r\nN 1 2 3\r\n"},
                      {"tAr.dat", a},
                      {"tBr.dat", a + "1965 x\r\n"}},
                     Warning + "tBr.dat:6: \"x\" does not fit month 1 of the record of 1965; the rest of the file is not "
                               "used\r\n" +
                         Warning + "tBr.dat:6: \"x\" does not fit month 1 of the record of 1965; the rest of the file "
                                   "is not used\r\n" +
                         Warning + "tNr.dat: cannot be read: no such file; the station is not selected\r\n",
                     "1\r\n1\r\n1\r\n0\r\n",
                     means_lines(1961, 1963) + means_lines(1961, 1963) + means_lines(1961, 1963)});
    // DEL does not show either: escaped in a name, with its note, and in a token.
    cases.push_back({"DelByteIsEscaped",
                     {{"tabl.dat", "A 48.3 14.3 262\r\nB\x7F 47.1 15.4 350\r\nC 1 2 3\r\n"},
                      {"tAr.dat", a},
                      {"tCr.dat", a + "1965 \x7F\r\n"}},
                     Warning + "tB\\x7Fr.dat: cannot be read: no such file; the station is not selected; its name "
                               "holds bytes that do not show, shown as \\xHH\r\n" +
                         Warning + "tCr.dat:6: \"\\x7F\" does not fit month 1 of the record of 1965; the rest of the "
                                   "file is not used\r\n",
                     "1\r\n0\r\n1\r\n",
                     means_lines(1961, 1963) + means_lines(1961, 1963)});
    cases.push_back({"NegativeYearKeepsItsSign",
                     {{"tabl.dat", list_ab},
                      {"tAr.dat", a},
                      {"tBr.dat", records(1960, 1961) + "-1962 1 2 NA 4 5 6 7 8 9 10 11 12\r\n"}},
                     Warning + "tBr.dat:3: \"NA\" does not fit month 3 of the record of -1962; the rest of the file "
                               "is not used\r\n",
                     "1\r\n0\r\n",
                     means_lines(1961, 1963)});
    // The only record of the period is not plain (its January has an
    // exponent) and is read on its own: it is still the station's line.
    cases.push_back({"RecordOfThePeriodReadOnItsOwnIsALine",
                     {{"tabl.dat", list_ab},
                      {"tAr.dat", a},
                      {"tBr.dat", record(1960) + "1962 15e-1 1.5 1.5 1.5 1.5 1.5 1.5 1.5 1.5 1.5 1.5 1.5\r\n" +
                                      record(1964)}},
                     "",
                     "1\r\n1\r\n",
                     means_lines(1961, 1963) + means_lines(1962, 1962)});
#ifndef _WIN32
    // Longer than a name may be here: said in the run's own words.
    cases.push_back({"NameTooLongForTheSystem",
                     {{"tabl.dat", "A 48.3 14.3 262\r\n" + std::string(300, 'L') + " 47.1 15.4 350\r\n"},
                      {"tAr.dat", a}},
                     Warning + "t" + std::string(63, 'L') +
                         "...: cannot be read: the name is too long; the station is not selected\r\n",
                     "1\r\n0\r\n",
                     means_lines(1961, 1963)});
#endif
    return cases;
}

// Records read whole but out of step, and the layouts that are not.
std::vector<WarningCase> out_of_step_cases() {
    const std::string list = "A 48.3 14.3 262\r\n";
    std::vector<WarningCase> cases;
    // 1961 has eleven values: 1962 is its December, and the record after is
    // read as one of the year 3, from 1962's January 3.9.
    cases.push_back({"ElevenValues",
                     {{"tabl.dat", list},
                      {"tAr.dat", records(1959, 1960) + "1961 1 2 3 4 5 6 7 8 9 10 11\r\n1962 3.9 1 1 1 1 1 1 1 1 1 "
                                                        "1 1\r\n" + records(1963, 1964)}},
                     cut_year("tAr.dat:4", 3, "3.9") + Warning +
                         "tAr.dat:4: \"1962\", month 12 of the record of 1961, counts as missing, since its magnitude "
                         "is 100 or more, but it is no missing-value code (a code has nines only, such as -999.9 or "
                         "9999); the records of the period hold 1 such value; these months count as missing, so the "
                         "file may hold precipitation, pressure or degrees Fahrenheit, which the threshold of 100 does "
                         "not suit (see --missing-from)\r\n",
                     "1\r\n",
                     "1961 5.5\r\n1963 1.5\r\n"});
    // One value too many: the thirteenth is the next record's year.
    cases.push_back({"ThirteenValues",
                     {{"tabl.dat", list},
                      {"tAr.dat", records(1959, 1960) + "1961 1 1 1 1 1 1 1 1 1 1 1 1 2.5\r\n" + records(1962, 1964)}},
                     cut_year("tAr.dat:3", 2, "2.5", 3, 5) + Warning +
                         "tAr.dat:6: the text ends inside the record of 1, after 4 of its 12 monthly values; that "
                         "record is not used\r\n" + nothing_selected(1959, 1),
                     "0\r\n",
                     ""});
    // Years from a spreadsheet: the first record is already cut, and the
    // shift ends the text inside a record.
    cases.push_back({"YearsWrittenAsReals",
                     {{"tabl.dat", list}, {"tAr.dat", records_of({"1960.0", "1961.0", "1962.0", "1963.0", "1964.0"})}},
                     cut_year("tAr.dat:1", 1960, "1960.0", 5, 4) + Warning +
                         "tAr.dat:5: the text ends inside the record of 1, after 5 of its 12 monthly values; that "
                         "record is not used\r\n" + nothing_selected(1960, 1),
                     "0\r\n",
                     ""});
    cases.push_back({"DescendingYears",
                     {{"tabl.dat", list}, {"tAr.dat", records_of({"1964", "1963", "1962", "1961", "1960"})}},
                     year_goes_back("tAr.dat:2", 1963, 1964, 4, 5) + nothing_selected(1964, 1960),
                     "0\r\n",
                     ""});
    // Far into a long file, past the first piece of its text; and once per
    // entry, in pass 1 alone.
    cases.push_back({"GoesBackFarDown",
                     {{"tabl.dat", list + "A 1 2 3\r\n"}, {"tAr.dat", records(1, 3000) + records(1961, 1963)}},
                     year_goes_back("tAr.dat:3001", 1961, 3000) + year_goes_back("tAr.dat:3001", 1961, 3000),
                     "1\r\n1\r\n",
                     means_lines(1961, 1963) + means_lines(1961, 1963) + means_lines(1961, 1963) +
                         means_lines(1961, 1963)});
    // Years that are written oddly are judged by their values.
    cases.push_back({"LeadingZeroGoesBack",
                     {{"tabl.dat", list}, {"tAr.dat", records_of({"1960", "1962", "01961", "1963"})}},
                     year_goes_back("tAr.dat:3", 1961, 1962),
                     "1\r\n",
                     means_of({1962, 1961, 1963})});
    cases.push_back({"NegativeYearsGoBack",
                     {{"tabl.dat", list}, {"tAr.dat", records_of({"-5", "-7", "1970"})}},
                     year_goes_back("tAr.dat:2", -7, -5) + Warning +
                         "tAr.dat: selected, but none of its records lies in the period 1961 to 1963; entry 1 of the "
                         "station list has no lines in m_out.dat\r\n",
                     "1\r\n",
                     ""});
    cases.push_back({"CutAndStopped",
                     {{"tabl.dat", list}, {"tAr.dat", records(1960, 1961) + "1962.5 1 1 1 1 1 1 1 1 1 1 1 1\r\n1963 NA\r\n"}},
                     cut_year("tAr.dat:3", 1962, "1962.5") + Warning +
                         "tAr.dat:4: \"NA\" does not fit month 2 of the record of 1; the rest of the file is not "
                         "used\r\n" + nothing_selected(1960, 1962),
                     "0\r\n",
                     ""});
    // In step: a year twice, a gap, a year followed at once by a sign,
    // signed and zero-led years in order.
    cases.push_back({"InStepLayoutsGiveNone",
                     {{"tabl.dat", "A 1 2 3\r\nB 1 2 3\r\nC 1 2 3\r\n"},
                      {"tAr.dat", records_of({"1960", "1961", "1961", "1963", "1970"})},
                      {"tBr.dat", "1960-999.9 1 1 1 1 1 1 1 1 1 1 1\r\n1961-999.9-999.9 1 1 1 1 1 1 1 1 1 1\r\n" +
                                      records(1962, 1964)},
                      {"tCr.dat", records_of({"-7", "-5", "+0", "0", "01961", "1962", "+01963", "1964"})}},
                     "",
                     "1\r\n1\r\n1\r\n",
                     means_of({1961, 1961, 1963}) + "1961 0.833333\r\n1962 1.5\r\n1963 1.5\r\n" +
                         means_of({1961, 1962, 1963})});
    return cases;
}

// Lines that end in CR alone, in each of the three kinds of file.
std::vector<WarningCase> joined_token_cases() {
    const std::string list = "A 48.3 14.3 262\r\n";
    std::vector<WarningCase> cases;
    // Every line's last value runs into the next line's year, and the next
    // year is cut from the value after it: the file reads to its end, out
    // of step, all on line 1.
    cases.push_back({"StationFileWithBareReturns",
                     {{"tabl.dat", list}, {"tAr.dat", with_bare_returns(records(1960, 1964))}},
                     joined("tAr.dat:1", "1.51961") + cut_year("tAr.dat:1", 1, "1.5", 4, 1) + nothing_selected(1960, 1),
                     "0\r\n",
                     ""});
    // "7" CR "AB" reads as 7 and AB, and is still said.
    cases.push_back({"ReadApartButJoined",
                     {{"tabl.dat", "A 1 2 7\rAB 1 2 3\r\n"}, {"tAr.dat", records(1960, 1964)}, {"tABr.dat", records(1960, 1964)}},
                     joined("tabl.dat:1", "7AB"),
                     "1\r\n1\r\n",
                     means_lines(1961, 1963) + means_lines(1961, 1963)});
    // The station list: said after its stations, before where it stopped.
    cases.push_back({"StationList",
                     {{"tabl.dat", "A 48.3 14.3 262\rB 1 2,5 3\r\n"}, {"tAr.dat", records(1960, 1964)}},
                     joined("tabl.dat:1", "262B") + Warning +
                         "tabl.dat:1: \"2,5\", which begins as the second real (longitude in the examples) of the "
                         "entry of station B, has a decimal comma: \",5\" does not fit its integer (elevation in the "
                         "examples); this entry and every later one are not read\r\n",
                     "1\r\n",
                     means_lines(1961, 1963)});
    // In info.dat as far as its third integer: the carried value 3 and 4
    // read as 34.
    cases.push_back({"RunParameters",
                     {{"info.dat", "1961 1963 3\r4\r\n"}, {"tabl.dat", list}, {"tAr.dat", records(1960, 1964)}},
                     joined("info.dat:1", "34"),
                     "1\r\n",
                     means_lines(1961, 1963),
                     "1961 1963 34"});
    // None for a CR right after the carried value: the text it joins to
    // that value lies past the three integers, where the run never reads.
    cases.push_back({"ReturnRightAfterTheCarriedValueGivesNone",
                     {{"info.dat", "1961 1963 3\rx\r\n"}, {"tabl.dat", list}, {"tAr.dat", records(1960, 1964)}},
                     "",
                     "1\r\n",
                     means_lines(1961, 1963)});
    // None for CR LF, a CR between blanks, a CR where a blank stands on one
    // side, one inside or right before the token where the reading stops, in
    // info.dat past its third integer, and one before a Ctrl-Z.
    cases.push_back({"ReturnsThatJoinNothingGiveNone",
                     {{"info.dat", "1961 1963 3 x\ry\r\n"},
                      {"tabl.dat", "A 1 2 3\r\nB 1 2 3 \r\r C 1 2 3\r\nD 1 2 3\r\nE 1 2 3\r\n"},
                      {"tAr.dat", records(1960, 1964) + "1965 \r1\r 2\r\n"},
                      {"tBr.dat", records(1960, 1964) + "1965 x\r1\r2\r\n"},
                      {"tCr.dat", records(1960, 1964) + "2.5\r\x1a" "3\r4"},
                      {"tDr.dat", records(1960, 1964) + "\r\r\n"},
                      {"tEr.dat", records(1960, 1964) + "1965 1\rNA"}},
                     Warning + "tAr.dat:6: the text ends inside the record of 1965, after 2 of its 12 monthly values; "
                               "that record is not used\r\n" +
                         Warning + "tBr.dat:6: \"x12\" does not fit month 1 of the record of 1965; the rest of the "
                                   "file is not used\r\n" +
                         Warning + "tCr.dat:6: the text ends at a Ctrl-Z byte inside the record of 2, after 1 of its "
                                   "12 monthly values; that record is not used\r\n" +
                         end_mark("tCr.dat:6", 3) +
                         Warning + "tEr.dat:6: \"NA\" does not fit month 2 of the record of 1965; the rest of the "
                                   "file is not used\r\n",
                     "1\r\n1\r\n1\r\n1\r\n1\r\n",
                     means_lines(1961, 1963) + means_lines(1961, 1963) + means_lines(1961, 1963) +
                         means_lines(1961, 1963) + means_lines(1961, 1963)});
    return cases;
}

// A Ctrl-Z the reading reached with text after it, a station data file
// without a record, and a run that selects nothing.
std::vector<WarningCase> text_end_cases() {
    const std::string a = records(1960, 1964);
    const std::string list_ab = "A 48.3 14.3 262\r\nB 47.1 15.4 350\r\n";
    const std::string joined_file = records(1965, 1966);
    std::vector<WarningCase> cases;
    // Two files joined into one: the second is not read, and the station,
    // whose last record is then 1964, keeps its flag here.
    cases.push_back({"CtrlZJoinsTwoFiles",
                     {{"tabl.dat", list_ab}, {"tAr.dat", a}, {"tBr.dat", records(1960, 1962) + "\x1a" + joined_file}},
                     end_mark("tBr.dat:4", 1 + joined_file.size() - 1),
                     "1\r\n0\r\n",
                     means_lines(1961, 1963)});
    // Once per entry of the station list, in pass 1 alone; and in tabl.dat,
    // after the stations it lists.
    cases.push_back({"CtrlZOncePerEntryAndInTheStationList",
                     {{"tabl.dat", "A 1 2 3\r\nA 1 2 3\r\n\x1a" "B 1 2 3\r\n"}, {"tAr.dat", a + "\x1a\r\nx"}},
                     end_mark("tAr.dat:6", 3) + end_mark("tAr.dat:6", 3) + end_mark("tabl.dat:3", 9),
                     "1\r\n1\r\n",
                     means_lines(1961, 1963) + means_lines(1961, 1963)});
    // Past the first piece of the text: a Ctrl-Z far down; one near the top
    // whose text comes far after it; whitespace alone far after one.
    cases.push_back({"CtrlZFarFromTheText",
                     {{"tabl.dat", list_ab + "C 1 2 3\r\n"},
                      {"tAr.dat", records(1, 3000) + "\x1a" + joined_file},
                      {"tBr.dat", a + "\x1a" + std::string(200000, ' ') + "\r\n" + joined_file},
                      {"tCr.dat", a + "\x1a" + std::string(200000, '\n')}},
                     end_mark("tAr.dat:3001", joined_file.size()) + end_mark("tBr.dat:6", 200002 + joined_file.size()),
                     "1\r\n1\r\n1\r\n",
                     means_lines(1961, 1963) + means_lines(1961, 1963) + means_lines(1961, 1963)});
    // A reading that stopped before the Ctrl-Z, at a token that does not
    // fit, never reached it; nor one stopped at a sign the Ctrl-Z leaves
    // without digits.
    cases.push_back({"StoppedBeforeItsCtrlZ",
                     {{"tabl.dat", list_ab + "C 1 2 3\r\n"},
                      {"tAr.dat", a + "1965 NA\r\n\x1a" + joined_file},
                      {"tBr.dat", a + "1965 1 2 -\x1a" "5 6 7 8 9 10 11 12\r\n"},
                      {"tCr.dat", a + "1965 1 2e\x1a" "5 6 7 8 9 10 11 12\r\n"}},
                     Warning + "tAr.dat:6: \"NA\" does not fit month 1 of the record of 1965; the rest of the file is "
                               "not used\r\n" +
                         Warning + "tBr.dat:6: \"-\" does not fit month 3 of the record of 1965; the rest of the file "
                                   "is not used\r\n" +
                         Warning + "tCr.dat:6: \"2e\" does not fit month 2 of the record of 1965; the rest of the "
                                   "file is not used\r\n",
                     "1\r\n1\r\n1\r\n",
                     means_lines(1961, 1963) + means_lines(1961, 1963) + means_lines(1961, 1963)});
    // Each kind of file that holds no token; one with a Ctrl-Z first also
    // says what the Ctrl-Z cut off. A file of one record is no such file.
    cases.push_back({"StationFilesWithoutARecord",
                     {{"tabl.dat", "A 1 2 3\r\nB 1 2 3\r\nC 1 2 3\r\nD 1 2 3\r\nE 1 2 3\r\n"},
                      {"tAr.dat", a},
                      {"tBr.dat", ""},
                      {"tCr.dat", " \r\n\t\r\n"},
                      {"tDr.dat", "\r\n\x1a" + a},
                      {"tEr.dat", record(1962)}},
                     Warning + "tBr.dat: holds no record: the file is empty or holds whitespace alone; the station is "
                               "not selected\r\n" +
                         Warning + "tCr.dat: holds no record: the file is empty or holds whitespace alone; the station "
                                   "is not selected\r\n" +
                         Warning + "tDr.dat: holds no record: its text, which a Ctrl-Z ends, holds no token; the "
                                   "station is not selected\r\n" +
                         end_mark("tDr.dat:2", a.size()),
                     "1\r\n0\r\n0\r\n0\r\n0\r\n",
                     means_lines(1961, 1963)});
    // The lines of one station data file in their order: joined tokens,
    // records out of step, where the reading stopped, the Ctrl-Z.
    cases.push_back({"EveryKindInItsOrder",
                     {{"tabl.dat", list_ab},
                      {"tAr.dat", a},
                      {"tBr.dat", "1960 1 1 1 1 1 1 1 1 1 1 1 1.5\r1961 1 1 1 1 1 1 1 1 1 1 1 1\n1962 3.9 1\x1a 1 1\n"}},
                     joined("tBr.dat:1", "1.51961") + year_goes_back("tBr.dat:1", 1, 1960) + Warning +
                         "tBr.dat:2: the text ends at a Ctrl-Z byte inside the record of 3, after 2 of its 12 monthly "
                         "values; that record is not used\r\n" +
                         end_mark("tBr.dat:2", 5),
                     "1\r\n0\r\n",
                     means_lines(1961, 1963)});
    // Years written with two digits: no file covers the period, and the
    // warning says how far their records reach.
    cases.push_back({"TwoDigitYearsSelectNothing",
                     {{"info.dat", "61 63 3\r\n"}, {"tabl.dat", list_ab}, {"tAr.dat", a}, {"tBr.dat", records(1950, 1970)}},
                     nothing_selected(1950, 1970, "61 to 63"),
                     "0\r\n0\r\n",
                     "",
                     "61 63 3"});
    // Said after tabl.dat's own warnings; and without a record anywhere.
    cases.push_back({"NoStationFileHoldsARecord",
                     {{"tabl.dat", "A 1 2 3\r\nB 1 x\r\n"}},
                     Warning + "tAr.dat: cannot be read: no such file; the station is not selected\r\n" + Warning +
                         "tabl.dat:2: \"x\" does not fit the entry of station B as its second real (longitude in the "
                         "examples); this entry and every later one are not read\r\n" +
                         nothing_selected_without_records(),
                     "0\r\n",
                     ""});
    return cases;
}

// Values separated by commas told from a decimal comma, and UTF-16 text.
std::vector<WarningCase> saved_as_cases() {
    const std::string a = records(1960, 1964);
    const std::string csv_note = " seems to hold values separated by commas (a CSV file), which must be separated by "
                                 "blanks or tabs: ";
    const std::string utf16_note =
        "; the file seems to be UTF-16 text: save it as ASCII or UTF-8 without a byte order mark\r\n";
    auto utf16 = [](const std::string& text) {
        std::string wide;
        for (char c : text) wide += std::string(1, c) + '\0';
        return wide;
    };
    std::vector<WarningCase> cases;
    cases.push_back({"CommaSeparatedStationFile",
                     {{"tabl.dat", "A 1 2 3\r\nB 1 2 3\r\nC 1 2 3\r\nD 1 2 3\r\n"},
                      {"tAr.dat", a},
                      {"tBr.dat", a + "1965,3.53,2.1,4\r\n"},
                      {"tCr.dat", a + "1965, 3.5 3.5\r\n"},
                      {"tDr.dat", a + "1965 1 2 3 4,5,6\r\n"}},
                     Warning + "tBr.dat:6: \"1965,3.53,2.1,4\"" + csv_note +
                         "\",3.53,2.1,4\" does not fit month 1 of the record of 1965; the rest of the file is not used\r\n" +
                         Warning + "tCr.dat:6: \"1965,\"" + csv_note +
                         "\",\" does not fit month 1 of the record of 1965; the rest of the file is not used\r\n" +
                         Warning + "tDr.dat:6: \"4,5,6\"" + csv_note +
                         "\",5,6\" does not fit month 5 of the record of 1965; the rest of the file is not used\r\n",
                     "1\r\n1\r\n1\r\n1\r\n",
                     means_lines(1961, 1963) + means_lines(1961, 1963) + means_lines(1961, 1963) +
                         means_lines(1961, 1963)});
    // A decimal comma in a month, and in a year read as an integer, keeps
    // its own words.
    cases.push_back({"DecimalCommaIsNoSeparator",
                     {{"tabl.dat", "A 1 2 3\r\nB 1 2 3\r\n"},
                      {"tAr.dat", a + "1965 -5,00 1\r\n"},
                      {"tBr.dat", a + "1965,5 1\r\n"}},
                     Warning + "tAr.dat:6: \"-5,00\", which begins as month 1 of the record of 1965, has a decimal "
                               "comma: \",00\" does not fit month 2; the rest of the file is not used\r\n" +
                         Warning + "tBr.dat:6: \"1965,5\", which begins as the year of the record of 1965, has a "
                                   "decimal comma: \",5\" does not fit month 1 of that record; the rest of the file "
                                   "is not used\r\n",
                     "1\r\n1\r\n",
                     means_lines(1961, 1963) + means_lines(1961, 1963)});
    cases.push_back({"CommaSeparatedStationListAfterACode",
                     {{"tabl.dat", "A 1 2 3\r\nB 47.1,15.4,350\r\n"}, {"tAr.dat", a}},
                     Warning + "tabl.dat:2: \"47.1,15.4,350\"" + csv_note +
                         "\",15.4,350\" does not fit the entry of station B as its second real (longitude in the "
                         "examples); this entry and every later one are not read\r\n",
                     "1\r\n",
                     means_lines(1961, 1963)});
    cases.push_back({"Utf16StationFile",
                     {{"tabl.dat", "A 1 2 3\r\nB 1 2 3\r\n"}, {"tAr.dat", a}, {"tBr.dat", "\xFF\xFE" + utf16(a)}},
                     Warning + "tBr.dat:1: \"\\xFF\\xFE1\\x009\\x006\\x000\\x00\" does not fit the year of the first "
                               "record; the rest of the file is not used" + utf16_note,
                     "1\r\n0\r\n",
                     means_lines(1961, 1963)});
    cases.push_back({"Utf16StationListWithoutItsMark",
                     {{"tabl.dat", utf16("A 1 2 3\r\n")}, {"tAr.dat", a}},
                     Warning + "tabl.dat:1: \"\\x001\\x00\" does not fit the entry of station A\\x00 as its first real "
                               "(latitude in the examples); this entry and every later one are not read" + utf16_note,
                     "",
                     ""});
    return cases;
}

std::vector<WarningCase> all_warning_cases() {
    std::vector<WarningCase> cases = warning_cases();
    for (auto more : {out_of_step_cases, joined_token_cases, text_end_cases, saved_as_cases}) {
        std::vector<WarningCase> next = more();
        cases.insert(cases.end(), next.begin(), next.end());
    }
    return cases;
}

void PrintTo(const WarningCase& c, std::ostream* out) { *out << c.name; }

class WarningTest : public InRunFolder<::testing::TestWithParam<WarningCase>> {};

TEST_P(WarningTest, NamesWhatTheRunLeavesOut) {
    const WarningCase& c = GetParam();
    write_file(folder, "info.dat", "1961 1963 3\r\n");
    for (const File& file : c.files) write_file(folder, file.name, file.bytes);
    RunResult result = run_also_with_table(folder, STATION_MEANS_EXE);
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.errors, c.errors);
    EXPECT_EQ(read_file(folder, "info_out.dat"), c.parameters + "\r\n" + c.report);
    EXPECT_EQ(read_file(folder, "m_out.dat"), c.means);
}

INSTANTIATE_TEST_SUITE_P(Folders, WarningTest, ::testing::ValuesIn(all_warning_cases()),
                         [](const ::testing::TestParamInfo<WarningCase>& c) { return std::string(c.param.name); });

}  // namespace
