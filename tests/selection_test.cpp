// The coverage rule through whole runs: one station a case, its flag read
// from the selection report.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "run_harness.h"

namespace {

// One row of the table. The flag is "1" when the first record's year is at or before the period's
// start and the last record's year is at or after its end, otherwise "0", as it is with no
// records.
struct CoverageCase {
    const char* name;
    const char* period;  // "period_start period_end"
    std::vector<int> years;  // record years in file order
    const char* flag;
};

class CoverageTest : public ::testing::TestWithParam<CoverageCase> {};

// The checks are EXPECT, not ASSERT, so a failed one still lets the run folder be removed at the
// end.
TEST_P(CoverageTest, FlagOfTheStation) {
    const CoverageCase& c = GetParam();
    RunFolder folder = make_run_folder();
    write_file(folder, "info.dat", std::string(c.period) + " 0\r\n");
    // The code S1 gives the data file its name, tS1r.dat.
    write_file(folder, "tabl.dat", "S1 0 0 0\r\n");
    std::string records;
    // The months are the same in every record, so only the years and their order tell the cases
    // apart.
    for (int year : c.years) records += std::to_string(year) + " 1 1 1 1 1 1 1 1 1 1 1 1\r\n";
    write_file(folder, "tS1r.dat", records);
    RunResult result = run_in_folder(folder, STATION_MEANS_EXE);
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.console, "tS1r.dat\r\n");
    EXPECT_EQ(read_file(folder, "info_out.dat"), std::string(c.period) + " 0\r\n" + c.flag + "\r\n");
    remove_run_folder(folder);
}

// Position decides, not size: {1950, 2000, 1980} against 1950 to 1990 gives "0", because the last
// record, 1980, is before 1990.
INSTANTIATE_TEST_SUITE_P(
    Table, CoverageTest,
    ::testing::Values(
        CoverageCase{"first equals start", "1950 1990", {1950, 1991}, "1"},
        CoverageCase{"first one after start", "1950 1990", {1951, 1990}, "0"},
        CoverageCase{"last equals end", "1950 1990", {1940, 1990}, "1"},
        CoverageCase{"last one before end", "1950 1990", {1940, 1989}, "0"},
        CoverageCase{"first in file order, not smallest", "1950 1990", {1960, 1950, 1990}, "0"},
        CoverageCase{"last in file order, not largest", "1950 1990", {1950, 2000, 1980}, "0"},
        CoverageCase{"gaps are not looked for", "1950 1990", {1950, 1990}, "1"},
        CoverageCase{"single record below", "1950 1990", {1950}, "0"},
        CoverageCase{"single record on a one-year period", "1970 1970", {1970}, "1"},
        CoverageCase{"inverted period covered by one year", "2000 1990", {1995}, "1"},
        CoverageCase{"inverted period not covered", "2000 1990", {2001, 1995}, "0"},
        CoverageCase{"negative years compare signed", "-5 3", {-10, 0, 3}, "1"},
        CoverageCase{"extreme years", "-2147483648 2147483647", {-2147483648, 2147483647}, "1"},
        CoverageCase{"extreme years missed by one", "-2147483647 2147483647", {-2147483647, 2147483646}, "0"},
        CoverageCase{"no records", "1950 1990", {}, "0"}),
    [](const ::testing::TestParamInfo<CoverageCase>& param_info) {
        // GoogleTest takes only letters, digits and underscores in these names and needs them
        // unique, so two rows must differ in more than punctuation. "first equals start" becomes
        // first_equals_start.
        std::string name;
        // The cast matters because isalnum is undefined for negative char values.
        for (const char* p = param_info.param.name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

}  // namespace
