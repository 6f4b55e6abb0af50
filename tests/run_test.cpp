// Whole runs of the tool: console listing, selection report and means file,
// byte for byte, and the exit status, in a fresh folder each time.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#endif

#include "processing/result_writer.h"
#include "run_harness.h"
#include "vector_units.h"

namespace fs = std::filesystem;

namespace {

class RunTest : public InRunFolder<> {
protected:
    void put(const std::string& name, const std::string& text) { write_file(folder, name, crlf(text)); }
    // Every run is made again with --table, which must change nothing but
    // add the table of its means lines.
    RunResult run(const std::string& arguments = "") {
        return run_also_with_table(folder, STATION_MEANS_EXE, arguments);
    }
    std::string report() { return read_file(folder, "info_out.dat"); }
    std::string means() { return read_file(folder, "m_out.dat"); }
    void put_worked_example();
    void put_example_without_warnings();
};

// Period 1990-1991; stations 01, 02, 03 flagged 1, 0, 1. Station 02 holds
// records inside the period that must not be written, being unselected.
void RunTest::put_worked_example() {
    put("info.dat", "1990 1991 3\n");
    put("tabl.dat", "01 52.1 13.4 34\n02 48.2 16.4 171\n03 47.3 11.4 574\n");
    put("t01r.dat",
             "1989 1 1 1 1 1 1 1 1 1 1 1 1\n"
             "1990 1 2 3 4 5 6 7 8 9 10 11 12\n"
             "1991 10.0 10.0 10.0 10.0 10.0 10.0 10.0 10.0 10.0 10.0 10.0 -999.9\n");
    put("t02r.dat",
             "1991 1 1 1 1 1 1 1 1 1 1 1 1\n"
             "1992 1 1 1 1 1 1 1 1 1 1 1 1\n");
    put("t03r.dat",
             "1990 -999.9 -999.9 100 -100 999.9 100.0 -999.9 -999.9 -999.9 -999.9 -999.9 -999.9\n"
             "1991 -5.2 -3.1 0.4 6.8 12.5 17.9 20.3 19.6 14.2 8.1 1.7 -2.9\n"
             "1992 1 1 1 1 1 1 1 1 1 1 1 1\n");
}

// The worked example with its values of 100 in magnitude written as codes,
// for the runs whose warnings must be their own alone.
void RunTest::put_example_without_warnings() {
    put_worked_example();
    put("t03r.dat",
             "1990 -999.9 -999.9 999.9 -999.9 999.9 999.9 -999.9 -999.9 -999.9 -999.9 -999.9 -999.9\n"
             "1991 -5.2 -3.1 0.4 6.8 12.5 17.9 20.3 19.6 14.2 8.1 1.7 -2.9\n"
             "1992 1 1 1 1 1 1 1 1 1 1 1 1\n");
}

// Its values of 100, -100 and 100.0 count as missing but are no codes.
const std::string WorkedWarning =
    "station_means: warning: t03r.dat:1: \"100\", month 3 of the record of 1990, counts as missing, since its "
    "magnitude is 100 or more, but it is no missing-value code (a code has nines only, such as -999.9 or 9999); "
    "the records of the period hold 3 such values; these months count as missing, so the file may hold "
    "precipitation, pressure or degrees Fahrenheit, which the threshold of 100 does not suit (see "
    "--missing-from)\r\n";
const std::string WorkedListing = "t01r.dat\r\nt02r.dat\r\nt03r.dat\r\n";
const std::string WorkedReport = "1990 1991 3\r\n1\r\n0\r\n1\r\n";
const std::string WorkedMeans = "1990 6.5\r\n1991 9.16667\r\n1990 0\r\n1991 7.525\r\n";

}  // namespace

TEST_F(RunTest, WorkedExampleGivesFourMeansLines) {
    put_worked_example();
    RunResult result = run();
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.console, WorkedListing);
    EXPECT_EQ(result.errors, WorkedWarning);
    EXPECT_EQ(report(), WorkedReport);
    EXPECT_EQ(means(), WorkedMeans);
    EXPECT_EQ(folder_entries(folder), (std::vector<std::string>{"info.dat", "info_out.dat", "m_out.dat", "t01r.dat",
                                                                 "t02r.dat", "t03r.dat", "tabl.dat"}));
}

// Stray arguments that are no options give one warning, which names the
// first of them (cut like a token) and counts the rest.
TEST_F(RunTest, ArgumentsAreIgnoredWithOneWarning) {
    put_example_without_warnings();
    const struct {
        std::string arguments;
        std::string named;
    } cases[] = {{"extra", "argument \"extra\" is"},
                 {"1 2 info.dat", "arguments \"1\" and 2 more are"},
                 {std::string(50, 'w'), "argument \"" + std::string(40, 'w') + "...\" is"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        RunResult result = run(c.arguments);
        EXPECT_EQ(result.exit_status, 0);
        EXPECT_EQ(result.console, WorkedListing);
        EXPECT_EQ(result.errors, "station_means: warning: " + c.named +
                                     " ignored; the run works on the files of the current folder (see --help)\r\n");
        EXPECT_EQ(report(), WorkedReport);
        EXPECT_EQ(means(), WorkedMeans);
    }
}

// The version, then the unit this processor gets and every unit the
// executable holds, so that a report of a fault names the path that ran.
std::string version_lines() {
    std::string held;
    for (const VectorUnit& unit : held_units()) held += std::string(" ") + unit.label;
    return "station_means " STATION_MEANS_VERSION " (MIT License)\r\nvector unit: " +
           std::string(widest_unit_here().label) + " (held:" + held + ")\r\n";
}

TEST_F(RunTest, VersionNamesTheUnitOfTheRun) {
    RunResult result = run_in_folder(folder, STATION_MEANS_EXE, "--version");
    EXPECT_EQ(result.console, version_lines());
#if defined(STATION_MEANS_WIDEST_UNIT)
#elif defined(__x86_64__)
    bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2");
    EXPECT_EQ(lines_of(result.console).at(1),
              std::string("vector unit: ") + (avx2 ? "avx2" : "sse2") + " (held: words sse2 avx2)");
#elif defined(__aarch64__)
    EXPECT_EQ(lines_of(result.console).at(1), "vector unit: neon (held: words neon)");
#endif
}

// Asking for the usage text or the version runs nothing: no file is read,
// written or created, whatever else stands on the command line.
TEST_F(RunTest, UsageAndVersionTouchNoFile) {
    struct Case {
        const char* arguments;
        bool usage;
    };
    const Case cases[] = {{"--help", true},       {"-h", true},
                          {"/?", true},           {"--version", false},
                          {"x --version y", false}, {"--version --help", true},
                          {"-h --version", true},   {"--period 1 2 --help", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        RunFolder own = make_run_folder();
        write_file(own, "info.dat", "1990 1991 3\r\n");
        write_file(own, "tabl.dat", "01 1 2 3\r\n");
        write_file(own, "t01r.dat", "1990 1 2 3 4 5 6 7 8 9 10 11 12\r\n");
        write_file(own, "m_out.dat", "earlier means\r\n");
        RunResult result = run_in_folder(own, STATION_MEANS_EXE, c.arguments);
        EXPECT_EQ(result.exit_status, 0);
        EXPECT_EQ(result.errors, "");
        if (c.usage) {
            EXPECT_EQ(result.console, read_file(RunFolder{STATION_MEANS_GOLDEN}, "usage.txt"));
        } else {
            EXPECT_EQ(result.console, version_lines());
        }
        EXPECT_EQ(folder_entries(own), (std::vector<std::string>{"info.dat", "m_out.dat", "t01r.dat", "tabl.dat"}));
        EXPECT_EQ(read_file(own, "m_out.dat"), "earlier means\r\n");
        remove_run_folder(own);
    }
}

TEST_F(RunTest, LineFeedOnlyAndCtrlZEndedInputReadAlike) {
    put_worked_example();
    // The same files with LF line ends, one record spread over lines and a
    // Ctrl-Z with junk after it, as some editors leave.
    write_file(folder, "t03r.dat",
               "1990 -999.9 -999.9 100 -100 999.9 100.0\n-999.9 -999.9 -999.9 -999.9 -999.9 -999.9\n"
               "1991 -5.2 -3.1 0.4 6.8 12.5 17.9 20.3 19.6 14.2 8.1 1.7 -2.9 1992 1 1 1 1 1 1 1 1 1 1 1 1"
               "\x1a"
               "1993 junk");
    RunResult result = run();
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(report(), WorkedReport);
    EXPECT_EQ(means(), WorkedMeans);
}

TEST_F(RunTest, ExistingResultFilesAreReplacedNotAppended) {
    put_worked_example();
    std::string old(5000, 'x');
    write_file(folder, "info_out.dat", old);
    write_file(folder, "m_out.dat", old);
    RunResult result = run();
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(report(), WorkedReport);
    EXPECT_EQ(means(), WorkedMeans);
}

TEST_F(RunTest, NoStationSelectedStillEmptiesTheMeansFile) {
    put("info.dat", "2000 1990 -7\n");  // inverted period: nothing lies inside it
    put("tabl.dat", "A 0 0 0\n");
    put("tAr.dat", "1995 1 1 1 1 1 1 1 1 1 1 1 1\n");
    write_file(folder, "m_out.dat", "old means\r\n");
    RunResult result = run();
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.console, "tAr.dat\r\n");
    // A single record of 1995 is both at most 2000 and at least 1990.
    EXPECT_EQ(report(), "2000 1990 -7\r\n1\r\n");
    EXPECT_TRUE(file_exists(folder, "m_out.dat"));
    EXPECT_EQ(means(), "");
}

TEST_F(RunTest, EmptyOrMissingStationList) {
    struct Case {
        const char* name;
        bool write_list;
        const char* list;
    };
    const Case cases[] = {{"missing", false, ""}, {"empty", true, ""}, {"whitespace only", true, " \r\n\r\n\t\r\n"}};
    for (const Case& c : cases) {
        // Only a list that is not there is worth a word: an empty one is read to its end.
        const std::string errors =
            c.write_list ? "" : "station_means: warning: tabl.dat: cannot be read: no such file; no station is read\r\n";
        SCOPED_TRACE(c.name);
        RunFolder own = make_run_folder();
        write_file(own, "info.dat", "1951 1990 3\r\n");
        if (c.write_list) write_file(own, "tabl.dat", c.list);
        RunResult result = run_also_with_table(own, STATION_MEANS_EXE);
        EXPECT_EQ(result.exit_status, 0);
        EXPECT_EQ(result.console, "");
        EXPECT_EQ(result.errors, errors);
        EXPECT_EQ(read_file(own, "info_out.dat"), "1951 1990 3\r\n");
        EXPECT_TRUE(file_exists(own, "m_out.dat"));
        EXPECT_EQ(read_file(own, "m_out.dat"), "");
        remove_run_folder(own);
    }
}

TEST_F(RunTest, CodeListedTwiceGivesTwoLinesTwoFlagsAndItsBlockTwice) {
    put("info.dat", "1990 1991 0\n");
    put("tabl.dat", "07 1 2 3\n7 1 2 3\n07 1 2 3\n");
    put("t07r.dat", "1990 12 12 12 12 12 12 12 12 12 12 12 12\n1991 1.2 1.2 1.2 1.2 1.2 1.2 1.2 1.2 1.2 1.2 1.2 1.2\n");
    RunResult result = run();
    EXPECT_EQ(result.exit_status, 0);
    // Leading zeros stay part of the code; the code 7 names another file.
    EXPECT_EQ(result.console, "t07r.dat\r\nt7r.dat\r\nt07r.dat\r\n");
    EXPECT_EQ(report(), "1990 1991 0\r\n1\r\n0\r\n1\r\n");
    EXPECT_EQ(means(), "1990 12\r\n1991 1.2\r\n1990 12\r\n1991 1.2\r\n");
}

TEST_F(RunTest, RecordsOutsideThePeriodAreSkippedAndReadingGoesOn) {
    put("info.dat", "1990 1995 1\n");
    put("tabl.dat", "S 0 0 0\n");
    put("tSr.dat",
        "1985 1 1 1 1 1 1 1 1 1 1 1 1\n"
        "1995 2 2 2 2 2 2 2 2 2 2 2 2\n"
        "1989 3 3 3 3 3 3 3 3 3 3 3 3\n"
        "1990 4 4 4 4 4 4 4 4 4 4 4 4\n"
        "1980 5 5 5 5 5 5 5 5 5 5 5 5\n"
        "1991 6 6 6 6 6 6 6 6 6 6 6 6\n"
        "1995 7 7 7 7 7 7 7 7 7 7 7 7\n"
        "1996 8 8 8 8 8 8 8 8 8 8 8 8\n");
    RunResult result = run();
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(report(), "1990 1995 1\r\n1\r\n");
    // File order, both bounds inclusive, a repeated year written twice.
    EXPECT_EQ(means(), "1995 2\r\n1990 4\r\n1991 6\r\n1995 7\r\n");
}

TEST_F(RunTest, FailedTokenEndsTheStationWalkInBothPasses) {
    put("info.dat", "1990 1990 0\n");
    put("tabl.dat", "A 0 0 0\nB 0 0 0\n");
    // A's walk ends at the decimal comma: 1990 is its last record, so it is
    // selected, and only that record gives a means line.
    put("tAr.dat", "1980 1 1 1 1 1 1 1 1 1 1 1 1\n1990 2 2 2 2 2 2 2 2 2 2 2 2\n1991 1,5 1 1 1 1 1 1 1 1 1 1 1\n");
    // B's second record is incomplete: its last complete record is 1989.
    put("tBr.dat", "1980 1 1 1 1 1 1 1 1 1 1 1 1\n1989 2 2 2 2 2 2 2 2 2 2 2 2\n1990 3 3 3\n");
    RunResult result = run();
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(report(), "1990 1990 0\r\n1\r\n0\r\n");
    EXPECT_EQ(means(), "1990 2\r\n");
}

// However many records of the period come before the token that ends the
// walk (here inside a record of the period), each gives its line, in file
// order, and nothing after them.
TEST_F(RunTest, EveryRecordBeforeAFailedTokenGivesItsLineInOrder) {
    put("tabl.dat", "S 0 0 0\n");
    for (int count = 1; count <= 6; ++count) {
        SCOPED_TRACE(std::to_string(count) + " records in the period before the failed one");
        put("info.dat", "1990 " + std::to_string(1989 + count) + " 0\n");
        std::string records;
        std::string expected;
        for (int i = 0; i < count; ++i) {
            std::string year = std::to_string(1990 + i);
            std::string month = std::to_string((i + 1) * 12);
            records += year;
            for (int m = 0; m < 12; ++m) records += " " + month;
            records += "\n";
            expected += year + " " + month + "\r\n";
        }
        records += "1990 1 1 1 1 1 1 1 1 1 1 1,5\n1991 1 1 1 1 1 1 1 1 1 1 1 1\n";
        put("tSr.dat", records);
        RunResult result = run();
        EXPECT_EQ(result.exit_status, 0);
        EXPECT_EQ(report(), "1990 " + std::to_string(1989 + count) + " 0\r\n1\r\n");
        EXPECT_EQ(means(), expected);
    }
}

TEST_F(RunTest, StationWithoutRecordsIsListedAndNotSelected) {
    put("info.dat", "1990 1990 0\n");
    // X's fourth field is a large number that a comparison with the period
    // would take for a year; the station has no data file at all.
    put("tabl.dat", "X 0 0 2500\nE 0 0 2500\nJ 0 0 2500\n");
    put("tEr.dat", "\n\n  \n");
    put("tJr.dat", "1990 1 2 3\n");  // no complete record
    RunResult result = run();
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.console, "tXr.dat\r\ntEr.dat\r\ntJr.dat\r\n");
    EXPECT_EQ(report(), "1990 1990 0\r\n0\r\n0\r\n0\r\n");
    EXPECT_EQ(means(), "");
}

TEST_F(RunTest, LongCodeIsUsedWholeInBothPasses) {
    put("info.dat", "2000 2000 0\n");
    put("tabl.dat", "ABCDEFGH 1 2 3\nAB 1 2 3\n");
    put("tABCDEFGHr.dat", "2000 24 24 24 24 24 24 24 24 24 24 24 24\n");
    put("tABr.dat", "2000 1 1 1 1 1 1 1 1 1 1 1 1\n");
    RunResult result = run();
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.console, "tABCDEFGHr.dat\r\ntABr.dat\r\n");
    EXPECT_EQ(report(), "2000 2000 0\r\n1\r\n1\r\n");
    EXPECT_EQ(means(), "2000 24\r\n2000 1\r\n");
}

TEST_F(RunTest, CodeWithPathSeparatorNamesNoReadableFile) {
    put("info.dat", "2000 2000 0\n");
    put("tabl.dat", "/x 1 2 3\nq/../x 1 2 3\n");
    // Files that the codes would reach if they were used as paths.
    fs::create_directories(folder.path / "t");
    fs::create_directories(folder.path / "tq");
    put("t/xr.dat", "2000 1 1 1 1 1 1 1 1 1 1 1 1\n");
    put("tq/../xr.dat", "2000 1 1 1 1 1 1 1 1 1 1 1 1\n");
    RunResult result = run();
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.console, "t/xr.dat\r\ntq/../xr.dat\r\n");
    EXPECT_EQ(report(), "2000 2000 0\r\n0\r\n0\r\n");
    EXPECT_EQ(means(), "");
}

TEST_F(RunTest, MoreThanOneHundredStationsAreAllProcessedAndPaired) {
    put("info.dat", "1990 1991 0\n");
    std::string list;
    std::string expected_listing;
    std::string expected_report = "1990 1991 0\r\n";
    std::string expected_means;
    for (int i = 0; i < 250; ++i) {
        std::string code = "s" + std::to_string(i);
        list += code + " 1.5 2.5 " + std::to_string(i) + "\n";
        expected_listing += "t" + code + "r.dat\r\n";
        // Every third station starts too late; the others differ by their means.
        bool selected = i % 3 != 0;
        int first = selected ? 1990 : 1991;
        std::string value = std::to_string(i % 90);
        std::string months;
        for (int m = 0; m < 12; ++m) months += " " + value;
        put("t" + code + "r.dat", std::to_string(first) + months + "\n1991" + months + "\n");
        expected_report += selected ? "1\r\n" : "0\r\n";
        if (selected) expected_means += "1990 " + value + "\r\n1991 " + value + "\r\n";
    }
    put("tabl.dat", list);
    RunResult result = run();
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.console, expected_listing);
    EXPECT_EQ(report(), expected_report);
    EXPECT_EQ(means(), expected_means);
}

TEST_F(RunTest, ParameterFileProblemsStopTheRunBeforeAnyResultFile) {
    struct Case {
        const char* name;
        bool write;
        std::string text;
        const char* message_part;
        const char* not_in_message = "; ";  // no note
    };
    const Case cases[] = {
        {"missing", false, "", "No such file"},
        {"empty", true, "", "three integers"},
        {"two integers", true, "1990 1991\r\n", "three integers"},
        {"a word among them", true, "1990 x 3\r\n", "three integers"},
        {"a year beyond 32 bits", true, "1990 99999999999 3\r\n", "three integers"},
        {"a byte order mark", true, "\xEF\xBB\xBF" "1990 1991 3\r\n",
         "three integers (first year, last year, carried value); the file begins with a UTF-8 byte order mark "
         "(\\xEF\\xBB\\xBF), which is not whitespace\r\n",
         "carriage return"},
        {"lines ending in CR alone", true, "1990\r1991\r3\r",
         "three integers (first year, last year, carried value); at line 1, \"199019913\" joins the bytes on either "
         "side of a carriage return, which is no line break; lines that end in CR alone must be converted to LF or "
         "CR LF line ends\r\n",
         "byte order mark"},
        {"a CR joining past the token that does not fit", true, "1990 x\ry 3\r\n", "three integers", "; "},
        {"UTF-16 text", true, std::string("\xFF\xFE" "1\0" "9\0" "9\0" "0\0", 10),
         "three integers (first year, last year, carried value); the file seems to be UTF-16 text: save it as ASCII "
         "or UTF-8 without a byte order mark\r\n",
         "UTF-8 byte order mark"},
        {"UTF-16 text without its byte order mark", true, std::string("1\0" "9\0" " \0", 6),
         "UTF-16 text: save it as ASCII or UTF-8 without a byte order mark\r\n", "\xFF"},
        {"UTF-16 text, big-endian", true, std::string("\0" "1\0" "9", 4), "UTF-16 text", "\xFF"},
        {"a Ctrl-Z before the third integer", true, "1990 1991\x1a 3\r\n",
         "three integers (first year, last year, carried value); at line 1, a Ctrl-Z byte ends the text, so the 4 "
         "bytes after it in the file are not read (two files joined into one end this way)\r\n",
         "UTF-16"},
        {"a Ctrl-Z that ends it as DOS files end", true, "1990 1991\x1a\r\n\x1a", "three integers", "; "},
        {"a Ctrl-Z after the token that does not fit", true, "1990 x\x1a 3\r\n", "three integers", "; "},
        {"bytes with a NUL that are no UTF-16", true, std::string("19\0" "90", 5), "three integers", "; "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunFolder own = make_run_folder();
        if (c.write) write_file(own, "info.dat", c.text);
        write_file(own, "tabl.dat", "A 0 0 0\r\n");
        write_file(own, "tAr.dat", "1990 1 1 1 1 1 1 1 1 1 1 1 1\r\n");
        write_file(own, "m_out.dat", "earlier means\r\n");
        RunResult result = run_also_with_table(own, STATION_MEANS_EXE);
        EXPECT_EQ(result.exit_status, 1);
        EXPECT_EQ(result.console, "");
        EXPECT_NE(result.errors.find("\"info.dat\""), std::string::npos) << result.errors;
        EXPECT_NE(result.errors.find(c.message_part), std::string::npos) << result.errors;
        EXPECT_EQ(result.errors.find(c.not_in_message), std::string::npos) << result.errors;
        EXPECT_EQ(std::count(result.errors.begin(), result.errors.end(), '\n'), 1);
        EXPECT_FALSE(file_exists(own, "info_out.dat"));
        EXPECT_EQ(read_file(own, "m_out.dat"), "earlier means\r\n");
        remove_run_folder(own);
    }
}

TEST_F(RunTest, ParameterFileWithMoreTokensReadsOnlyTheFirstThree) {
    put_worked_example();
    write_file(folder, "info.dat", "1990\r\n+ 1991\r\n0003 and then some words\r\n");
    RunResult result = run();
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(report(), WorkedReport);
    EXPECT_EQ(means(), WorkedMeans);
}

TEST_F(RunTest, WithoutWorkingStorageTheRunStopsBeforeAnyFile) {
    put_worked_example();
    RunResult result = run_in_folder(folder, STATION_MEANS_WITHOUT_STORAGE_EXE);
    EXPECT_EQ(result.exit_status, 3);
    EXPECT_EQ(result.console, "");
    EXPECT_EQ(result.errors, "Abnormal program termination\r\n");
    EXPECT_FALSE(file_exists(folder, "info_out.dat"));
    EXPECT_FALSE(file_exists(folder, "m_out.dat"));
}

// The real program on a heap that runs out and stays out: at the start, when
// its working storage is obtained, and later, while a station code of
// megabytes is read. The message is written without any memory, the run
// stops there with 3, and no result file is touched.
TEST_F(RunTest, MemoryRunningOutStopsTheRunWithItsMessage) {
    struct Case {
        const char* name;
        const char* executable;
        std::string list;
        std::string console;
    };
    const Case cases[] = {
        {"working storage refused", STATION_MEANS_STORAGE_REFUSED_EXE, "01 0 0 0\r\n", ""},
        {"station code beyond memory", STATION_MEANS_MEMORY_RUNS_OUT_EXE,
         "01 0 0 0\r\n" + std::string(std::size_t{2} << 20, 'x') + " 0 0 0\r\n03 0 0 0\r\n", "t01r.dat\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunFolder own = make_run_folder();
        write_file(own, "info.dat", "1990 1991 3\r\n");
        write_file(own, "tabl.dat", c.list);
        write_file(own, "t01r.dat", "1990 1 1 1 1 1 1 1 1 1 1 1 1\r\n1991 1 1 1 1 1 1 1 1 1 1 1 1\r\n");
        RunResult result = run_in_folder(own, c.executable);
        EXPECT_EQ(result.exit_status, 3);
        EXPECT_EQ(result.console, c.console);
        EXPECT_EQ(result.errors, "Abnormal program termination\r\n");
        EXPECT_FALSE(file_exists(own, "info_out.dat"));
        EXPECT_FALSE(file_exists(own, "m_out.dat"));
        remove_run_folder(own);
    }
}

TEST_F(RunTest, ReportThatCannotBeCreatedIsNamedAndMeansStillWritten) {
    put_example_without_warnings();
    fs::create_directories(folder.path / "info_out.dat");
    RunResult result = run();
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.console, WorkedListing);
    EXPECT_NE(result.errors.find("\"info_out.dat\""), std::string::npos) << result.errors;
    EXPECT_EQ(std::count(result.errors.begin(), result.errors.end(), '\n'), 1);
    EXPECT_EQ(means(), WorkedMeans);
}

TEST_F(RunTest, MeansFileThatCannotBeCreatedIsNamedAndReportStillWritten) {
    put_example_without_warnings();
    fs::create_directories(folder.path / "m_out.dat");
    RunResult result = run();
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_NE(result.errors.find("\"m_out.dat\""), std::string::npos) << result.errors;
    EXPECT_EQ(std::count(result.errors.begin(), result.errors.end(), '\n'), 1);
    EXPECT_EQ(report(), WorkedReport);
}

TEST_F(RunTest, FailedWritesToAFullDeviceAreReported) {
#ifdef _WIN32
    GTEST_SKIP() << "no /dev/full on Windows";
#else
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    struct Case {
        const char* full_file;
        const char* other_file;
    };
    for (const Case c : {Case{"info_out.dat", "m_out.dat"}, Case{"m_out.dat", "info_out.dat"}}) {
        SCOPED_TRACE(c.full_file);
        RunFolder own = make_run_folder();
        write_file(own, "info.dat", "1990 1991 3\r\n");
        write_file(own, "tabl.dat", "01 0 0 0\r\n");
        write_file(own, "t01r.dat", "1990 1 1 1 1 1 1 1 1 1 1 1 1\r\n1991 2 2 2 2 2 2 2 2 2 2 2 2\r\n");
        fs::create_symlink("/dev/full", own.path / c.full_file);
        RunResult result = run_also_with_table(own, STATION_MEANS_EXE);
        EXPECT_EQ(result.exit_status, 1);
        EXPECT_NE(result.errors.find(std::string("\"") + c.full_file + "\""), std::string::npos) << result.errors;
        EXPECT_NE(result.errors.find("No space left"), std::string::npos) << result.errors;
        EXPECT_EQ(std::count(result.errors.begin(), result.errors.end(), '\n'), 1);
        std::string other = read_file(own, c.other_file);
        EXPECT_EQ(other, std::string(c.other_file) == "m_out.dat" ? "1990 1\r\n1991 2\r\n" : "1990 1991 3\r\n1\r\n");
        remove_run_folder(own);
    }
#endif
}

#ifndef _WIN32
namespace {

// Bytes waiting in a pipe or FIFO to be read.
std::size_t bytes_waiting(int fd) {
    int count = 0;
    return ::ioctl(fd, FIONREAD, &count) == 0 && count > 0 ? static_cast<std::size_t>(count) : 0;
}

// Waits, within a bound that only a run gone wrong reaches, until at least
// `count` bytes wait in the pipe.
bool wait_for_bytes(int fd, std::size_t count) {
    for (int waited = 0; waited < 60000; ++waited) {
        if (bytes_waiting(fd) >= count) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

std::string read_to_end(int fd) {
    std::string bytes;
    char chunk[16384];
    for (;;) {
        ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return bytes;
        bytes.append(chunk, static_cast<std::size_t>(got));
    }
}

}  // namespace
#endif

// m_out.dat is a FIFO. Its first reader leaves while station A's means are
// still being written, so a write fails; a second reader comes once the run
// has gone on to the warnings of the stations after A, and the writes after
// that would succeed. The failed write still counts: the means file is named
// and the exit status is 1.
//
// No step hangs on timing. The FIFO holds fewer bytes than A's means, so
// whenever the first reader leaves, once A's means have begun to arrive, some
// are still to be written. Standard error is a pipe filled beforehand, of
// which the test frees one page: the run is held at the first warning that
// does not fit it, well after A, until the second reader has come.
TEST_F(RunTest, FailedMeansWriteStaysReportedWhenALaterWriteSucceeds) {
#if defined(_WIN32) || !defined(F_GETPIPE_SZ)
    GTEST_SKIP() << "needs POSIX FIFOs whose capacity can be asked for";
#else
    const fs::path means_path = folder.path / "m_out.dat";
    ASSERT_EQ(::mkfifo(means_path.c_str(), 0600), 0) << std::strerror(errno);
    int first_reader = ::open(means_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(first_reader, 0) << std::strerror(errno);
    const int means_capacity = ::fcntl(first_reader, F_GETPIPE_SZ);
    ASSERT_GT(means_capacity, 0);

    // More of A's means than the FIFO and the write buffer hold together, so
    // that some are still to be written when the first reader leaves.
    constexpr std::size_t LineBytes = 8;  // "1962 1\r\n"
    const std::size_t a_records = (static_cast<std::size_t>(means_capacity) + 3 * WriteBufferSize) / LineBytes;
    std::string station_a = "1961 1 1 1 1 1 1 1 1 1 1 1 1\n";
    for (std::size_t i = 0; i < a_records; ++i) station_a += "1962 1 1 1 1 1 1 1 1 1 1 1 1\n";
    station_a += "1963 1 1 1 1 1 1 1 1 1 1 1 1\n";
    // Stations selected with no record in the period, each warned of in
    // pass 2 as its turn comes, more than a page of warnings; then one more
    // with means, for a last write.
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::size_t empty = page / 100 + 2;
    std::string list = "A 0 0 0\n";
    std::vector<std::string> warnings;
    for (std::size_t i = 0; i < empty; ++i) {
        list += "B 0 0 0\n";
        warnings.push_back("station_means: warning: tBr.dat: selected, but none of its records lies in the period "
                           "1961 to 1963; entry " + std::to_string(i + 2) +
                           " of the station list has no lines in m_out.dat\r\n");
    }
    list += "E 0 0 0\n";
    put("info.dat", "1961 1963 0\n");
    put("tabl.dat", list);
    put("tAr.dat", station_a);
    put("tBr.dat", "1950 1 1 1 1 1 1 1 1 1 1 1 1\n1970 1 1 1 1 1 1 1 1 1 1 1 1\n");
    put("tEr.dat", "1961 1 1 1 1 1 1 1 1 1 1 1 1\n1963 1 1 1 1 1 1 1 1 1 1 1 1\n");

    // Standard error full, one whole page at a time.
    int errors[2];
    ASSERT_EQ(::pipe2(errors, O_CLOEXEC), 0);
    ::fcntl(errors[1], F_SETFL, ::fcntl(errors[1], F_GETFL) | O_NONBLOCK);
    std::size_t filled = 0;
    const std::string filler(page, '#');
    for (ssize_t written = 0; (written = ::write(errors[1], filler.data(), page)) > 0;)
        filled += static_cast<std::size_t>(written);
    ::fcntl(errors[1], F_SETFL, ::fcntl(errors[1], F_GETFL) & ~O_NONBLOCK);
    // The warnings that fit the page to be freed; the next one holds the run.
    std::size_t fitting = 0;
    std::size_t fitting_bytes = 0;
    while (fitting < warnings.size() && fitting_bytes + warnings[fitting].size() <= page)
        fitting_bytes += warnings[fitting++].size();
    ASSERT_LT(fitting, warnings.size());

    std::string command = "cd \"" + folder.path.string() + "\" && exec " + program_command(STATION_MEANS_EXE) +
                          " < /dev/null > /dev/null";
    pid_t child = ::fork();
    if (child == 0) {
        ::dup2(errors[1], STDERR_FILENO);
        ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(errors[1]);

    bool means_began = wait_for_bytes(first_reader, 1);
    ::close(first_reader);
    std::string freed(page, '\0');
    bool page_freed = ::read(errors[0], freed.data(), page) == static_cast<ssize_t>(page);
    bool past_a = page_freed && wait_for_bytes(errors[0], filled - page + fitting_bytes);
    int second_reader = -1;
    // Opened without waiting, then read with waits, should the run have
    // closed the means file already.
    if (means_began && past_a) second_reader = ::open(means_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (second_reader >= 0) ::fcntl(second_reader, F_SETFL, ::fcntl(second_reader, F_GETFL) & ~O_NONBLOCK);
    if (second_reader < 0) ::kill(child, SIGKILL);
    std::string error_text;
    std::thread drain([&] { error_text = read_to_end(errors[0]); });
    if (second_reader >= 0) {
        (void)read_to_end(second_reader);
        ::close(second_reader);
    }
    drain.join();
    ::close(errors[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(means_began) << "no means came through the FIFO";
    ASSERT_TRUE(past_a) << "the run did not reach the warnings after station A";
    ASSERT_GE(second_reader, 0) << std::strerror(errno);

    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1);
    // After what is left of the filler: every warning, then the means file named.
    const std::size_t left = filled - page;
    EXPECT_EQ(error_text.find_first_not_of('#'), left);
    const std::string run_errors = error_text.substr(std::min(left, error_text.size()));
    std::string expected_warnings;
    for (const std::string& warning : warnings) expected_warnings += warning;
    EXPECT_TRUE(run_errors.starts_with(expected_warnings)) << "the warnings are not all there, in order";
    std::vector<std::string> lines = lines_of(run_errors);
    ASSERT_EQ(lines.size(), empty + 1);
    EXPECT_TRUE(lines.back().starts_with("station_means: cannot write \"m_out.dat\": ")) << lines.back();
    EXPECT_TRUE(ends_every_line_in_crlf(run_errors));
#endif
}

// A script that pipes the listing into `head -c 1` closes the pipe after the
// first line: the run must still write both result files and end with 0.
TEST_F(RunTest, ClosedConsolePipeDoesNotEndTheRun) {
#ifdef _WIN32
    GTEST_SKIP() << "a reader that has gone ends no process on Windows";
#else
    constexpr int Entries = 5000;
    put("info.dat", "1990 1990 0\n");
    put("t01r.dat", "1990 1 1 1 1 1 1 1 1 1 1 1 1\n");
    std::string list;
    std::string expected_report = "1990 1990 0\r\n";
    std::string expected_means;
    for (int i = 0; i < Entries; ++i) {
        list += "01 0 0 0\n";
        expected_report += "1\r\n";
        expected_means += "1990 1\r\n";
    }
    put("tabl.dat", list);
    fs::path status_file = folder.path.parent_path() / "status";
    std::string command = "cd \"" + folder.path.string() + "\" && ( " + program_command(STATION_MEANS_EXE) +
                          " < /dev/null 2> /dev/null; echo $? > \"" + status_file.string() +
                          "\" ) | head -c 1 > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(read_path(status_file), "0\n");
    // Compared whole, but not printed whole: thousands of lines.
    EXPECT_TRUE(report() == expected_report) << "info_out.dat is not the full report";
    EXPECT_TRUE(means() == expected_means) << "m_out.dat is not the full means file";
#endif
}

#ifndef _WIN32
namespace {

// What a run wrote to one console stream (`stream`: 1 or 2) that it found a
// pipe already full, left non-blocking by whoever started the run, with a
// reader that waits before it reads at all and then reads in portions with
// pauses. The bytes that filled the pipe beforehand are taken off again.
struct FullPipeRun {
    int exit_status = -1;
    bool filler_intact = false;
    std::string bytes;
};

FullPipeRun run_into_full_pipe(const RunFolder& folder, int stream) {
    FullPipeRun run;
    int ends[2];
    if (::pipe(ends) != 0) return run;
    ::fcntl(ends[1], F_SETFL, ::fcntl(ends[1], F_GETFL) | O_NONBLOCK);
    std::size_t filled = 0;
    for (std::size_t piece : {std::size_t{4096}, std::size_t{1}}) {
        const std::string filler(piece, '#');
        while (::write(ends[1], filler.data(), piece) == static_cast<ssize_t>(piece)) filled += piece;
    }
    std::string command = "cd \"" + folder.path.string() + "\" && exec " + program_command(STATION_MEANS_EXE) +
                          " < /dev/null " + (stream == STDOUT_FILENO ? "2>" : ">") + " /dev/null";
    pid_t child = ::fork();
    if (child == 0) {
        ::dup2(ends[1], stream);
        ::close(ends[0]);
        ::close(ends[1]);
        ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(ends[1]);
    // A run that gives up on the full pipe ends meanwhile; one that waits
    // for the reader does not.
    int status = 0;
    bool ended = false;
    for (int waited = 0; waited < 200 && !ended; waited += 5) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ended = ::waitpid(child, &status, WNOHANG) == child;
    }
    std::string bytes;
    char chunk[16384];
    for (;;) {
        ssize_t got = ::read(ends[0], chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        bytes.append(chunk, static_cast<std::size_t>(got));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ::close(ends[0]);
    if (!ended) ::waitpid(child, &status, 0);
    run.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    run.filler_intact = bytes.size() >= filled && bytes.find_first_not_of('#') >= filled;
    run.bytes = bytes.substr(std::min(filled, bytes.size()));
    return run;
}

}  // namespace
#endif

// A console stream handed over non-blocking, as a pipe to a slow reader can
// be, is waited on while it is full: every listing line, and the message on
// standard error, arrives whole and in order.
TEST_F(RunTest, FullNonBlockingConsolePipeLosesNoLine) {
#ifdef _WIN32
    GTEST_SKIP() << "console streams are not left non-blocking on Windows";
#else
    constexpr int Entries = 20000;
    std::string list;
    std::string listing;
    for (int i = 0; i < Entries; ++i) {
        list += "S" + std::to_string(i) + " 0 0 0\n";
        listing += "tS" + std::to_string(i) + "r.dat\r\n";
    }
    put("tabl.dat", list);
    struct Case {
        const char* name;
        int stream;
        const char* parameters;
        int exit_status;
        std::string bytes;
    };
    const Case cases[] = {
        {"listing on standard output", STDOUT_FILENO, "1990 1990 0\n", 0, listing},
        {"message on standard error", STDERR_FILENO, "1990 x\n", 1,
         "station_means: \"info.dat\" does not begin with three integers (first year, last year, carried value)\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put("info.dat", c.parameters);
        FullPipeRun run = run_into_full_pipe(folder, c.stream);
        EXPECT_EQ(run.exit_status, c.exit_status);
        EXPECT_TRUE(run.filler_intact);
        // Compared whole, but not printed whole: thousands of lines.
        EXPECT_EQ(run.bytes.size(), c.bytes.size());
        EXPECT_TRUE(run.bytes == c.bytes) << "the stream does not hold every line in order";
    }
#endif
}

// The example data set, against the files it is known to give.
TEST_F(RunTest, ExampleDataGivesTheGoldenFiles) {
    for (const auto& entry : fs::directory_iterator(STATION_MEANS_EXAMPLES))
        if (entry.path().extension() == ".dat") fs::copy_file(entry.path(), folder.path / entry.path().filename());
    RunResult result = run();
    fs::path golden = fs::path(STATION_MEANS_GOLDEN) / "example";
    RunFolder golden_folder{golden};
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.errors, read_file(golden_folder, "errors.txt"));
    EXPECT_EQ(result.console, read_file(golden_folder, "console.txt"));
    EXPECT_EQ(report(), read_file(golden_folder, "info_out.dat"));
    EXPECT_EQ(means(), read_file(golden_folder, "m_out.dat"));
}
