// Whole runs with --missing-from: its refused forms, the threshold of 100
// given or not, the means and table rows under other thresholds held bit for
// bit to the month-by-month extended sums, and the warnings for the values a
// threshold misjudges.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "processing/extended_math.h"
#include "run_harness.h"

namespace {

const std::string Warning = "station_means: warning: ";
const std::string Refusal = "station_means: --missing-from needs a positive number after it (see --help)\r\n";

class MissingFromTest : public InRunFolder<> {
protected:
    RunResult run(const std::string& arguments) { return run_in_folder(folder, STATION_MEANS_EXE, arguments); }
    std::string file(const std::string& name) { return read_file(folder, name); }
};

// "1961 v v ... v" with the twelve months given, CR LF.
std::string record_line(int year, const std::vector<std::string>& months) {
    std::string line = std::to_string(year);
    for (const std::string& month : months) line += " " + month;
    return line + "\r\n";
}

std::string g6(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

// The means line and table row of one record as the reference forms them:
// the kept months added one by one in extended precision, the sum scaled by
// the twelfth, both written as %.6g writes them.
struct Expected {
    std::string means;
    std::string table;
};

void expect_record(Expected& e, int year, const std::vector<std::string>& months, double threshold) {
    double sum = 0.0;
    int counted = 0;
    for (const std::string& text : months) {
        double month = std::strtod(text.c_str(), nullptr);
        if (!(std::fabs(month) < threshold)) continue;
        sum = soft_extended_add(sum, month);
        ++counted;
    }
    std::string mean = g6(soft_extended_mean_scale(sum));
    e.means += std::to_string(year) + " " + mean + "\r\n";
    e.table += "1,A," + std::to_string(year) + "," + mean + "," + std::to_string(counted) + "," +
               (counted > 0 ? g6(sum / counted) : "") + "\r\n";
}

TEST_F(MissingFromTest, RefusedFormsStopTheRunBeforeAnyFile) {
    write_file(folder, "info.dat", "1961 1961 3\r\n");
    write_file(folder, "tabl.dat", "A 0 0 0\r\n");
    write_file(folder, "tAr.dat", record_line(1961, std::vector<std::string>(12, "1.5")));
    for (const char* arguments :
         {"--missing-from", "--missing-from=", "--missing-from -5", "--missing-from=-999.9", "--missing-from 0",
          "--missing-from=0.0e7", "--missing-from 1e-400", "--missing-from 1e309", "--missing-from inf",
          "--missing-from nan", "--missing-from x", "--missing-from 1,5", "--missing-from 100x", "--missing-from 1e",
          "--missing-from .", "--missing-from ++5", "--missing-from=+", "--missing-from=+-5",
          "--missing-from -C", "--missing-from --table", "--missing-from 0x10",
          // The last one given counts, but one refused refuses the run.
          "--missing-from x --missing-from 999.9", "--missing-from 999.9 --missing-from=0", "--table --missing-from"}) {
        SCOPED_TRACE(arguments);
        RunResult result = run(arguments);
        EXPECT_EQ(result.exit_status, 2);
        EXPECT_EQ(result.console, "");
        EXPECT_EQ(result.errors, Refusal);
        EXPECT_FALSE(file_exists(folder, "info_out.dat"));
        EXPECT_FALSE(file_exists(folder, "m_out.dat"));
    }
}

TEST_F(MissingFromTest, UsageAndVersionStillWin) {
    for (const char* arguments : {"--missing-from --help", "--missing-from x -h", "--missing-from=0 /?",
                                  "--missing-from 5 --version", "--version --missing-from"}) {
        SCOPED_TRACE(arguments);
        RunResult result = run(arguments);
        EXPECT_EQ(result.exit_status, 0);
        EXPECT_EQ(result.errors, "");
        EXPECT_NE(result.console.find(std::string(arguments).find("version") != std::string::npos ? "station_means 1"
                                                                                                  : "--missing-from X"),
                  std::string::npos)
            << result.console;
        EXPECT_FALSE(file_exists(folder, "m_out.dat"));
    }
}

// Months of every kind the threshold of 100 judges: a run with it given, in
// any form, has the bytes of a run without it.
TEST_F(MissingFromTest, OneHundredGivesTheBytesOfARunWithoutIt) {
    write_file(folder, "info.dat", "1961 1963 3\r\n");
    write_file(folder, "tabl.dat", "A 0 0 0\r\nB 0 0 0\r\n");
    write_file(folder, "tAr.dat",
               record_line(1961, {"100", "-100", "99.99999999999999", "-99.9", "999.9", "1e300", "0.1", "-0.0", "5",
                                  "6", "7", "8"}) +
                   record_line(1962, {"-999.9", "-999.9", "-999.9", "-999.9", "-999.9", "-999.9", "-999.9", "-999.9",
                                      "-999.9", "-999.9", "-999.9", "-999.9"}) +
                   record_line(1963, {"100.0", "1e2", "99.5", "-99.5", "1", "2", "3", "4", "5", "6", "7", "8"}));
    write_file(folder, "tBr.dat", record_line(1961, std::vector<std::string>(12, "2.5")) +
                                      record_line(1963, std::vector<std::string>(12, "-99.99")));
    RunResult plain = run("--table");
    std::string means = file("m_out.dat");
    std::string table = file("m_out.csv");
    std::string report = file("info_out.dat");
    for (const char* arguments : {"--table --missing-from 100", "--missing-from=100 --table",
                                  "--missing-from 5 --table --missing-from 100"}) {
        SCOPED_TRACE(arguments);
        RunResult result = run(arguments);
        EXPECT_EQ(result.exit_status, plain.exit_status);
        EXPECT_EQ(result.console, plain.console);
        EXPECT_EQ(result.errors, plain.errors);
        EXPECT_EQ(file("m_out.dat"), means);
        EXPECT_EQ(file("m_out.csv"), table);
        EXPECT_EQ(file("info_out.dat"), report);
    }
    // Other ways of writing 100 name it as written, and write the same files.
    for (const char* arguments : {"--table --missing-from +100", "--table --missing-from 1e2", "--table --missing-from 100.000"}) {
        SCOPED_TRACE(arguments);
        RunResult result = run(arguments);
        EXPECT_EQ(result.console, plain.console);
        EXPECT_EQ(file("m_out.dat"), means);
        EXPECT_EQ(file("m_out.csv"), table);
    }
}

struct ThresholdCase {
    const char* written;
    std::vector<std::vector<std::string>> records;
};

// Thresholds far above 100 and below it, values at and either side of each,
// magnitudes far apart, sums that cancel, sums whose mean lies near a
// rounding boundary of six digits, and sums beyond the range of double.
TEST_F(MissingFromTest, MeansAreTheExtendedSumsOfTheMonthsTheThresholdKeeps) {
    const std::vector<ThresholdCase> cases = {
        {"1e4",
         {{"0.1", "9999.9", "0.1", "9999.9", "-9999.9", "0.1", "9999.9", "0.2", "-0.1", "1e4", "9999.8", "0.3"},
          {"9999.9", "-9999.9", "0.1", "-0.1", "1234.5", "-1234.5", "0.3", "0", "-0.0", "10000", "-10000", "0.7"},
          {"1234.565", "1234.565", "1234.565", "1234.565", "1234.565", "1234.565", "1234.565", "1234.565",
           "1234.565", "1234.565", "1234.565", "1234.565"},
          {"9999.999999999998", "-9999.999999999998", "9999.9", "9999.9", "9999.9", "9999.9", "9999.9", "9999.9",
           "9999.9", "9999.9", "9999.9", "0.05"}}},
        {"999.9",
         {{"999.8", "999.9", "-999.8", "-999.9", "999.89", "1000", "0.1", "999.8", "500.5", "-999.85", "999.8999999",
           "1"},
          {"-999.9", "-999.9", "-999.9", "-999.9", "-999.9", "-999.9", "-999.9", "-999.9", "-999.9", "-999.9",
           "-999.9", "-999.9"},
          {"812.3", "640.1", "0.1", "0.2", "999.8", "999.8", "999.8", "999.8", "999.8", "999.8", "999.8", "83.35"}}},
        {"10",
         {{"9.99", "10", "-10", "-9.99", "50", "1", "2", "3", "4", "5", "6", "7"},
          {"-999.9", "99.9", "9.9", "-9.9", "0.01", "0.02", "10.0", "1e1", "9.999999999999998", "0", "0", "0"}}},
        {"1e300",
         {{"1e299", "1e299", "-1e299", "5", "1e-300", "3e299", "-2e299", "1e300", "1e-5", "0", "7", "1"}}},
        {"1.7976931348623157e308",
         {{"1e308", "1e308", "-1", "0", "1e308", "5", "-1e308", "0", "0", "0", "0", "0"},
          {"-1.7e308", "-1.7e308", "1", "2", "0", "0", "0", "0", "0", "0", "0", "0"},
          {"1.7976931348623157e308", "-1.7976931348623157e308", "0.5", "0", "0", "0", "0", "0", "0", "0", "0",
           "0"}}},
    };
    std::mt19937_64 random(28);
    for (const ThresholdCase& c : cases) {
        SCOPED_TRACE(c.written);
        double threshold = std::strtod(c.written, nullptr);
        // The cases, then records of months near the threshold, so that the
        // sums of several records at once meet them in every place.
        std::vector<std::vector<std::string>> records = c.records;
        for (int n = 0; n < 150; ++n) {
            std::vector<std::string> months;
            for (int m = 0; m < 12; ++m) {
                double near = threshold * (1.0 + static_cast<double>(static_cast<int>(random() % 2001) - 1000) * 1e-6);
                if (!std::isfinite(near)) near = threshold;
                double month = random() % 3 == 0 ? near : static_cast<double>(static_cast<int>(random() % 20001) - 10000) / 10.0;
                if (random() % 7 == 0) month = -month;
                if (random() % 13 == 0) month = std::nextafter(threshold, random() % 2 == 0 ? 0.0 : HUGE_VAL);
                if (!std::isfinite(month)) month = threshold;
                char text[40];
                std::snprintf(text, sizeof text, "%.17g", month);
                months.push_back(text);
            }
            records.push_back(months);
        }
        std::string data;
        Expected expected;
        for (std::size_t k = 0; k < records.size(); ++k) {
            data += record_line(1000 + static_cast<int>(k), records[k]);
            expect_record(expected, 1000 + static_cast<int>(k), records[k], threshold);
        }
        write_file(folder, "info.dat", "1000 " + std::to_string(999 + records.size()) + " 3\r\n");
        write_file(folder, "tabl.dat", "A 0 0 0\r\n");
        write_file(folder, "tAr.dat", data);
        RunResult result = run(std::string("--table --missing-from ") + c.written);
        EXPECT_EQ(result.exit_status, 0);
        EXPECT_EQ(file("m_out.dat"), expected.means);
        EXPECT_EQ(file("m_out.csv"), "entry,code,year,mean,valid_months,valid_mean\r\n" + expected.table);
    }
}

// "NAME:LINE: "VALUE", month M of the record of YEAR, " and the rest of
// each kind's warning.
std::string counted_missing(const std::string& at, const std::string& value, int month, int year, int count,
                            const std::string& threshold = "100") {
    return Warning + at + ": \"" + value + "\", month " + std::to_string(month) + " of the record of " +
           std::to_string(year) + ", counts as missing, since its magnitude is " + threshold +
           " or more, but it is no missing-value code (a code has nines only, such as -999.9 or 9999); the records "
           "of the period hold " + std::to_string(count) + (count == 1 ? " such value" : " such values") +
           "; these months count as missing, so the file may hold precipitation, pressure or degrees Fahrenheit, "
           "which the threshold of " + threshold + " does not suit (see --missing-from)\r\n";
}

std::string counted_as_data(const std::string& at, const std::string& value, int month, int year, int count,
                            const std::string& threshold = "100") {
    return Warning + at + ": \"" + value + "\", month " + std::to_string(month) + " of the record of " +
           std::to_string(year) + ", looks like a missing-value code but counts as data, since only magnitudes of " +
           threshold + " or more are missing; the records of the period hold " + std::to_string(count) +
           (count == 1 ? " such value" : " such values") + "\r\n";
}

std::string twelve(const std::string& month) {
    std::string text;
    for (int m = 0; m < 12; ++m) text += " " + month;
    return text;
}

struct MisjudgedCase {
    const char* name;
    std::string arguments;
    std::string list;
    std::vector<std::pair<std::string, std::string>> files;
    std::string errors;
};

void PrintTo(const MisjudgedCase& c, std::ostream* out) { *out << c.name; }

std::vector<MisjudgedCase> misjudged_cases() {
    const std::string a = "A 0 0 0\r\n";
    const std::string long_value = "1000.0000000000000000000000000000000000000001";
    return {
        // Codes and ordinary values: no warning.
        {"CodesAndValuesGiveNone", "", a,
         {{"tAr.dat", "1960" + twelve("-999.9") + "\r\n1961 -999.9 9999 -9.9 99.9 -99.8 99 -9999 99999 999.9 -999.00 "
                      "1.5 2.5\r\n1962" + twelve("9999") + "\r\n1963" + twelve("-9.9") + "\r\n1964" + twelve("100") + "\r\n"}},
         ""},
        // A precipitation of 101.2 and more: the first named, all counted;
        // 990 and 0.999 are no codes; outside the period nothing counts.
        {"ValuesCountedMissing", "", a,
         {{"tAr.dat", "1960 500 1 1 1 1 1 1 1 1 1 1 1\r\n1961 1 2 3 4 5 6 101.2 -999.9 9999 1 1 1\r\n"
                      "1962 990 1 1 1 1 1 1 1 1 1 1 1\r\n1963 1 1 1 1 1 1 1 1 1 1 1 " + long_value + "\r\n"}},
         counted_missing("tAr.dat:2", "101.2", 7, 1961, 3)},
        {"CodesCountedAsData", "", a,
         {{"tAr.dat", "1961 1 1 -99.9 -99.9 1 1 1 1 1 1 1 1\r\n1962 -99 1 1 1 1 1 1 1 1 1 1 -99.99\r\n"
                      "1963 -99.8 -9.9 99.9 1 1 1 1 1 1 1 1 1\r\n"}},
         counted_as_data("tAr.dat:1", "-99.9", 3, 1961, 4)},
        // Both kinds in one file: the one counted missing first, whatever
        // stands first in the file.
        {"BothKindsInTheirOrder", "", a,
         {{"tAr.dat", "1961 -99.9 1 1 1 1 1 1 1 1 1 1 1\r\n1962 1 1\r\n1 1 1 1 1 1 1 1 1 250\r\n1963" + twelve("1") + "\r\n"}},
         counted_missing("tAr.dat:3", "250", 12, 1962, 1) + counted_as_data("tAr.dat:1", "-99.9", 1, 1961, 1)},
        // Under a threshold of 1000 a -999.9 counts as data; 999.9 does not
        // look like a negative code; 1000.5 counts as missing.
        {"ThresholdGivenIsNamedAsWritten", "--missing-from 1e3", a,
         {{"tAr.dat", "1961 -999.9 999.9 1000.5 1 1 1 1 1 1 1 1 -999.9\r\n1962" + twelve("-99.9") + "\r\n1963" + twelve("1") + "\r\n"}},
         counted_missing("tAr.dat:1", "1000.5", 3, 1961, 1, "1e3") +
             counted_as_data("tAr.dat:1", "-999.9", 1, 1961, 14, "1e3")},
        // At or below 99.99 a -99.99 is missing, and a code: no warning.
        {"CodeMissingUnderASmallThreshold", "--missing-from 99.99", a,
         {{"tAr.dat", "1961" + twelve("-99.99") + "\r\n1962" + twelve("-999.9") + "\r\n1963" + twelve("50") + "\r\n"}},
         ""},
        // Under a threshold below 1 a 0.9 is no code: it is written with a 0.
        {"SmallThresholdCountsItsOwnValues", "--missing-from=0.5", a,
         {{"tAr.dat", "1961 0.4 0.5 0.9 -0.99 1 1 1 1 1 1 1 1\r\n1962" + twelve("0.1") + "\r\n1963" + twelve("0.1") + "\r\n"}},
         counted_missing("tAr.dat:1", "0.5", 2, 1961, 11, "0.5")},
        // A value longer than a token is shown: its first 40 bytes.
        {"LongValueIsShownInPart", "", a,
         {{"tAr.dat", "1961" + twelve("1") + "\r\n1962 " + long_value + twelve("1").substr(2) + "\r\n1963" + twelve("1") + "\r\n"}},
         counted_missing("tAr.dat:2", long_value.substr(0, 40) + "...", 1, 1962, 1)},
        // Each entry of a file listed twice has its own warning.
        {"EachEntryHasItsWarning", "", "A 0 0 0\r\nB 0 0 0\r\nA 0 0 0\r\n",
         {{"tAr.dat", "1961 1 1 1 1 1 1 1 1 1 1 1 200\r\n1962" + twelve("1") + "\r\n1963" + twelve("1") + "\r\n"},
          {"tBr.dat", "1961" + twelve("1") + "\r\n1963" + twelve("1") + "\r\n"}},
         counted_missing("tAr.dat:1", "200", 12, 1961, 1) + counted_missing("tAr.dat:1", "200", 12, 1961, 1)},
    };
}

class MisjudgedTest : public InRunFolder<::testing::TestWithParam<MisjudgedCase>> {};

TEST_P(MisjudgedTest, NamesTheFirstValueAndCountsThem) {
    const MisjudgedCase& c = GetParam();
    write_file(folder, "info.dat", "1961 1963 3\r\n");
    write_file(folder, "tabl.dat", c.list);
    for (const auto& [name, bytes] : c.files) write_file(folder, name, bytes);
    RunResult result = run_in_folder(folder, STATION_MEANS_EXE, c.arguments);
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.errors, c.errors);
    // Under --strict each counts as a warning.
    RunResult strict = run_in_folder(folder, STATION_MEANS_EXE, c.arguments + " --strict");
    EXPECT_EQ(strict.exit_status, c.errors.empty() ? 0 : 4);
}

INSTANTIATE_TEST_SUITE_P(Files, MisjudgedTest, ::testing::ValuesIn(misjudged_cases()),
                         [](const ::testing::TestParamInfo<MisjudgedCase>& c) { return std::string(c.param.name); });

}  // namespace
