// Whole runs with the options of a run: the means table (--table), the
// strict exit status (--strict) and the folder to work in (-C DIR), each in a
// fresh folder, the files compared byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "run_harness.h"

namespace fs = std::filesystem;

namespace {

class OptionsTest : public InRunFolder<> {
protected:
    void put(const std::string& name, const std::string& text) { write_file(folder, name, crlf(text)); }
    RunResult run(const std::string& arguments) { return run_in_folder(folder, STATION_MEANS_EXE, arguments); }
    std::string file(const std::string& name) { return read_file(folder, name); }
    void put_two_stations();
};

// Stations A (selected, two lines) and B (no data file: one warning).
void OptionsTest::put_two_stations() {
    put("info.dat", "1990 1991 3\n");
    put("tabl.dat", "A 0 0 0\nB 0 0 0\n");
    put("tAr.dat", "1990 1 2 3 4 5 6 7 8 9 10 11 12\n1991 10 10 10 10 10 10 10 10 10 10 10 -999.9\n");
}

const std::string TwoListing = "tAr.dat\r\ntBr.dat\r\n";
const std::string TwoReport = "1990 1991 3\r\n1\r\n0\r\n";
const std::string TwoMeans = "1990 6.5\r\n1991 9.16667\r\n";
const std::string TwoWarning = "station_means: warning: tBr.dat: cannot be read: no such file; the station is not selected\r\n";
const std::string TwoTable = "entry,code,year,mean,valid_months,valid_mean\r\n1,A,1990,6.5,12,6.5\r\n1,A,1991,9.16667,11,10\r\n";

// Twelve values of 1.5, the first `missing` of them replaced by markers of
// every kind, so the record has 12 - missing months.
std::string record_with_missing(int year, int missing) {
    const char* const Markers[] = {"-999.9", "100", "-100", "999.9", "1e300"};
    std::string line = std::to_string(year);
    for (int m = 0; m < 12; ++m) line += m < missing ? std::string(" ") + Markers[m % 5] : std::string(" 1.5");
    return line + "\n";
}

}  // namespace

// The mean of the months counted comes from their sum, not from the mean
// written beside it: one month of 12.00025 is a mean of 12.0002 (to six
// digits), where twelve times the rounded mean would give 12.0003.
TEST_F(OptionsTest, TableMeanOfTheMonthsCountedComesFromTheirSum) {
    put("info.dat", "1990 1990 0\n");
    put("tabl.dat", "A 0 0 0\n");
    put("tAr.dat", "1990 12.00025 -999.9 -999.9 -999.9 -999.9 -999.9 -999.9 -999.9 -999.9 -999.9 -999.9 -999.9\n");
    RunResult result = run("--table");
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(file("m_out.csv"), "entry,code,year,mean,valid_months,valid_mean\r\n1,A,1990,1.00002,1,12.0002\r\n");
}

// One row per means line, in their order: the entry of the station (a code
// listed twice has its block twice, under each entry), codes with a comma or
// a quote quoted, the months counted from 0 to 12, and the mean of the
// months counted, empty for none.
TEST_F(OptionsTest, TableTellsOfEveryMeansLineWithItsStationAndMonths) {
    put("info.dat", "1990 2002 0\n");
    std::string list = "P 0 0 0\na,b 0 0 0\nN 0 0 0\nP 0 0 0\n";
#ifndef _WIN32
    list += "q\"x 0 0 0\n";  // Windows has no file name with a double quote
#endif
    put("tabl.dat", list);
    std::string records;
    for (int k = 0; k <= 12; ++k) records += record_with_missing(1990 + k, 12 - k);
    put("tPr.dat", records);
    put("ta,br.dat",
        "1990 10 20 31 -999.9 -999.9 -999.9 -999.9 -999.9 -999.9 -999.9 -999.9 -999.9\n"
        "1991 -0.0 -0.0 -0.0 -0.0 -0.0 -0.0 -0.0 -0.0 -0.0 -0.0 -0.0 -0.0\n"
        "1992 0.0006 -999.9 -999.9 -999.9 -999.9 -999.9 -999.9 -999.9 -999.9 -999.9 -999.9 -999.9\n"
        "2002 100 -100 99.99 99.99 99.99 99.99 99.99 99.99 99.99 99.99 99.99 99.99\n");
    put("tNr.dat", "1991 1 1 1 1 1 1 1 1 1 1 1 1\n2002 1 1 1 1 1 1 1 1 1 1 1 1\n");  // starts too late
#ifndef _WIN32
    put("tq\"xr.dat", "1990 1 1 1 1 1 1 1 1 1 1 1 1\n2002 2 2 2 2 2 2 2 2 2 2 2 2\n");
#endif
    write_file(folder, "m_out.csv", std::string(5000, 'x'));  // a stale table is replaced

    RunResult result = run("--table");
    EXPECT_EQ(result.exit_status, 0);
    // The markers of 100 and 1e300 are no codes: each entry of a file that
    // holds them is warned of.
    auto counted_missing = [](const std::string& at, int month, int year, int count) {
        return "station_means: warning: " + at + ": \"100\", month " + std::to_string(month) + " of the record of " +
               std::to_string(year) +
               ", counts as missing, since its magnitude is 100 or more, but it is no missing-value code (a code has "
               "nines only, such as -999.9 or 9999); the records of the period hold " +
               std::to_string(count) +
               " such values; these months count as missing, so the file may hold precipitation, pressure or degrees "
               "Fahrenheit, which the threshold of 100 does not suit (see --missing-from)\r\n";
    };
    EXPECT_EQ(result.errors, counted_missing("tPr.dat:1", 2, 1990, 44) + counted_missing("ta,br.dat:4", 1, 2002, 2) +
                                 counted_missing("tPr.dat:1", 2, 1990, 44));

    const char* const PMeans[] = {"0",   "0.125", "0.25",  "0.375", "0.5",  "0.625", "0.75",
                                  "0.875", "1",   "1.125", "1.25", "1.375", "1.5"};
    std::string p_rows;
    for (int k = 0; k <= 12; ++k)
        p_rows += std::to_string(1990 + k) + "," + PMeans[k] + "," + std::to_string(k) + "," + (k > 0 ? "1.5" : "") +
                  "\r\n";
    std::string expected = "entry,code,year,mean,valid_months,valid_mean\r\n";
    auto station_rows = [](const std::string& start, const std::string& rows) {
        std::string out;
        for (const std::string& line : lines_of(rows)) out += start + line + "\r\n";
        return out;
    };
    expected += station_rows("1,P,", p_rows);
    expected += "2,\"a,b\",1990,5.08333,3,20.3333\r\n"
                "2,\"a,b\",1991,0,12,0\r\n"
                "2,\"a,b\",1992,5e-05,1,0.0006\r\n"
                "2,\"a,b\",2002,83.325,10,99.99\r\n";
    expected += station_rows("4,P,", p_rows);
#ifndef _WIN32
    expected += "5,\"q\"\"x\",1990,1,12,1\r\n5,\"q\"\"x\",2002,2,12,2\r\n";
#endif
    EXPECT_EQ(file("m_out.csv"), expected);
    EXPECT_EQ(table_mismatch(file("m_out.csv"), file("m_out.dat")), "");
    std::vector<std::vector<std::string>> rows = csv_rows(file("m_out.csv"));
    ASSERT_GT(rows.size(), 15u);
    EXPECT_EQ(rows[14][1], "a,b");  // a CSV reader gets the code back as it was
}

TEST_F(OptionsTest, TableIsWrittenWhenTheMeansFileCannotBe) {
    put_two_stations();
    fs::create_directories(folder.path / "m_out.dat");
    RunResult result = run("--table");
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.errors.rfind(TwoWarning + "station_means: cannot write \"m_out.dat\": ", 0), 0u) << result.errors;
    EXPECT_EQ(file("m_out.csv"), TwoTable);
}

// Without usable run parameters no result file is touched, the table neither.
TEST_F(OptionsTest, TableIsLeftAloneWithoutRunParameters) {
    put("tabl.dat", "A 0 0 0\n");
    write_file(folder, "m_out.csv", "earlier table\r\n");
    RunResult result = run("--table");
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(file("m_out.csv"), "earlier table\r\n");
    EXPECT_EQ(folder_entries(folder), (std::vector<std::string>{"m_out.csv", "tabl.dat"}));
}

namespace {

enum class Blocker { Directory, DevFull, SymbolicLink, HardLink };

struct UnwritableTableCase {
    const char* name;
    Blocker blocker;
    const char* other;   // the file m_out.csv is a link to, if any
    const char* reason;  // the reason the message must give; empty: the system's
};

void PrintTo(const UnwritableTableCase& c, std::ostream* out) { *out << c.name; }

class UnwritableTableTest : public OptionsTest, public ::testing::WithParamInterface<UnwritableTableCase> {};

}  // namespace

// A table that cannot be written is named with its reason, the run goes on
// and ends with 1, and every other file is as without --table. One that is
// another file of the run is never truncated or written.
TEST_P(UnwritableTableTest, IsNamedAndEverythingElseIsAsWithoutIt) {
    const UnwritableTableCase& c = GetParam();
    put_two_stations();
    const std::string list = file("tabl.dat");
    const std::string parameters = file("info.dat");
    std::error_code error;
    switch (c.blocker) {
    case Blocker::Directory:
        fs::create_directories(folder.path / "m_out.csv");
        break;
    case Blocker::DevFull:
#ifdef _WIN32
        GTEST_SKIP() << "no /dev/full on Windows";
#endif
        if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
        fs::create_symlink("/dev/full", folder.path / "m_out.csv", error);
        break;
    case Blocker::SymbolicLink:
        if (!file_exists(folder, c.other)) write_file(folder, c.other, "");
        fs::create_symlink(c.other, folder.path / "m_out.csv", error);
        break;
    case Blocker::HardLink:
        if (!file_exists(folder, c.other)) write_file(folder, c.other, "");
        fs::create_hard_link(folder.path / c.other, folder.path / "m_out.csv", error);
        break;
    }
    if (error) GTEST_SKIP() << "cannot make the link here: " << error.message();

    RunResult result = run("--table");
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.console, TwoListing);
    const std::string message = TwoWarning + "station_means: cannot write \"m_out.csv\": ";
    if (*c.reason) {
        EXPECT_EQ(result.errors, message + c.reason + "\r\n");
    } else {
        EXPECT_EQ(result.errors.rfind(message, 0), 0u) << result.errors;
    }
    EXPECT_EQ(std::count(result.errors.begin(), result.errors.end(), '\n'), 2);
    EXPECT_EQ(file("info.dat"), parameters);
    EXPECT_EQ(file("tabl.dat"), list);
    EXPECT_EQ(file("info_out.dat"), TwoReport);
    EXPECT_EQ(file("m_out.dat"), TwoMeans);
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, UnwritableTableTest,
    ::testing::Values(
        UnwritableTableCase{"Directory", Blocker::Directory, "", ""},
        UnwritableTableCase{"FullDevice", Blocker::DevFull, "", "No space left on device"},
        UnwritableTableCase{"SymbolicLinkToParameters", Blocker::SymbolicLink, "info.dat", "it is the same file as \"info.dat\""},
        UnwritableTableCase{"SymbolicLinkToList", Blocker::SymbolicLink, "tabl.dat", "it is the same file as \"tabl.dat\""},
        UnwritableTableCase{"SymbolicLinkToReport", Blocker::SymbolicLink, "info_out.dat", "it is the same file as \"info_out.dat\""},
        UnwritableTableCase{"SymbolicLinkToMeans", Blocker::SymbolicLink, "m_out.dat", "it is the same file as \"m_out.dat\""},
        UnwritableTableCase{"HardLinkToParameters", Blocker::HardLink, "info.dat", "it is the same file as \"info.dat\""},
        UnwritableTableCase{"HardLinkToList", Blocker::HardLink, "tabl.dat", "it is the same file as \"tabl.dat\""},
        UnwritableTableCase{"HardLinkToReport", Blocker::HardLink, "info_out.dat", "it is the same file as \"info_out.dat\""},
        UnwritableTableCase{"HardLinkToMeans", Blocker::HardLink, "m_out.dat", "it is the same file as \"m_out.dat\""}),
    [](const ::testing::TestParamInfo<UnwritableTableCase>& c) { return std::string(c.param.name); });

// A station data file that is the table (a link to it): with --table it is
// being written in pass 2 and holds nothing there, as the means file would;
// without, m_out.csv is a file like any other and its records count twice.
TEST_F(OptionsTest, StationFileThatIsTheTableHoldsNothingWhileItIsWritten) {
    struct Case {
        const char* arguments;
        bool hard_link;
        std::string errors;
        std::string means;
    };
    const std::string NoLines =
        "station_means: warning: tLr.dat: selected, but none of its records lies in the period 1990 to 1991; entry 2 "
        "of the station list has no lines in m_out.dat\r\n";
    const std::string BothStations = "1990 1\r\n1991 1\r\n1990 2\r\n1991 2\r\n";
    const Case cases[] = {
        {"--table", false, NoLines, "1990 1\r\n1991 1\r\n"},
        {"--table", true, NoLines, "1990 1\r\n1991 1\r\n"},
        {"", false, "", BothStations},
        {"", true, "", BothStations},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.arguments) + (c.hard_link ? " hard link" : " symbolic link"));
        RunFolder own = make_run_folder();
        write_file(own, "info.dat", "1990 1991 0\r\n");
        write_file(own, "tabl.dat", "A 0 0 0\r\nL 0 0 0\r\n");
        write_file(own, "tAr.dat", "1990 1 1 1 1 1 1 1 1 1 1 1 1\r\n1991 1 1 1 1 1 1 1 1 1 1 1 1\r\n");
        write_file(own, "m_out.csv", "1990 2 2 2 2 2 2 2 2 2 2 2 2\r\n1991 2 2 2 2 2 2 2 2 2 2 2 2\r\n");
        std::error_code error;
        if (c.hard_link)
            fs::create_hard_link(own.path / "m_out.csv", own.path / "tLr.dat", error);
        else
            fs::create_symlink("m_out.csv", own.path / "tLr.dat", error);
        if (error) {
            remove_run_folder(own);
            continue;  // no such link here
        }
        RunResult result = run_in_folder(own, STATION_MEANS_EXE, c.arguments);
        EXPECT_EQ(result.exit_status, 0);
        EXPECT_EQ(result.errors, c.errors);
        EXPECT_EQ(read_file(own, "info_out.dat"), "1990 1991 0\r\n1\r\n1\r\n");  // pass 1 read it as it stood
        EXPECT_EQ(read_file(own, "m_out.dat"), c.means);
        remove_run_folder(own);
    }
}

namespace {

struct StrictCase {
    const char* name;
    const char* arguments;
    bool with_warning;   // station B has no data file
    bool means_blocked;  // m_out.dat is a folder
    bool parameters;     // info.dat is there
    int plain_status;    // without --strict
    int strict_status;
};

void PrintTo(const StrictCase& c, std::ostream* out) { *out << c.name; }

class StrictTest : public OptionsTest, public ::testing::WithParamInterface<StrictCase> {};

}  // namespace

// --strict changes the exit status of a complete run that warned, and
// nothing else: listing, messages and files are those of the same run
// without it. Statuses 1 win over 4.
TEST_P(StrictTest, EndsWithFourOnlyForACompleteRunThatWarned) {
    const StrictCase& c = GetParam();
    put_two_stations();
    if (!c.with_warning) put("tBr.dat", "1990 1 1 1 1 1 1 1 1 1 1 1 1\n1991 2 2 2 2 2 2 2 2 2 2 2 2\n");
    if (c.means_blocked) fs::create_directories(folder.path / "m_out.dat");
    if (!c.parameters) fs::remove(folder.path / "info.dat");

    RunResult plain = run(c.arguments);
    std::string report = file("info_out.dat");
    std::string means = c.means_blocked ? "" : file("m_out.dat");
    RunResult strict = run(std::string("--strict ") + c.arguments);
    EXPECT_EQ(plain.exit_status, c.plain_status);
    EXPECT_EQ(strict.exit_status, c.strict_status);
    EXPECT_EQ(strict.console, plain.console);
    EXPECT_EQ(strict.errors, plain.errors);
    EXPECT_EQ(file("info_out.dat"), report);
    if (!c.means_blocked) {
        EXPECT_EQ(file("m_out.dat"), means);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, StrictTest,
    ::testing::Values(StrictCase{"NoWarning", "", false, false, true, 0, 0},
                      StrictCase{"StationWarning", "", true, false, true, 0, 4},
                      StrictCase{"IgnoredArgument", "extra", false, false, true, 0, 4},
                      StrictCase{"UnknownOption", "-x", false, false, true, 2, 2},
                      StrictCase{"WarningAndUnwritableMeans", "", true, true, true, 1, 1},
                      StrictCase{"NoRunParameters", "", true, false, false, 1, 1},
                      StrictCase{"WarningWithTable", "--table", true, false, true, 0, 4}),
    [](const ::testing::TestParamInfo<StrictCase>& c) { return std::string(c.param.name); });

// Each of the warnings that a run with every station file at hand can
// still give counts under --strict like any other.
TEST_F(OptionsTest, StrictCountsWarningsOfFilesThatAreThere) {
    const std::string covered = "1990 1 1 1 1 1 1 1 1 1 1 1 1\n1991 2 2 2 2 2 2 2 2 2 2 2 2\n";
    const struct {
        const char* name;
        std::string station_file;
        long warnings;
    } cases[] = {
        {"empty station data file, so no station selected", "", 2},
        {"text after a Ctrl-Z", covered + "\x1a" + covered, 1},
        {"no station selected", "1991 1 1 1 1 1 1 1 1 1 1 1 1\n", 1},
        {"values separated by commas", covered + "1992,1,2\n", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        put("info.dat", "1990 1991 3\n");
        put("tabl.dat", "A 0 0 0\n");
        put("tAr.dat", c.station_file);
        RunResult plain = run("");
        RunResult strict = run("--strict");
        EXPECT_EQ(plain.exit_status, 0);
        EXPECT_EQ(strict.exit_status, 4);
        EXPECT_EQ(std::count(strict.errors.begin(), strict.errors.end(), '\n'), c.warnings);
        EXPECT_EQ(strict.errors, plain.errors);
    }
}

namespace {

enum class Where { Sub, Here, Nowhere };

struct FolderCase {
    const char* name;
    std::string arguments;
    int status;
    Where results;        // which folder the run worked in
    std::string errors;   // exactly, or with `prefix` its beginning
    bool prefix = false;
    bool posix_only = false;
};

std::string unknown(const std::string& shown) { return "station_means: unknown option \"" + shown + "\" (see --help)\r\n"; }

std::vector<FolderCase> folder_cases() {
    return {
        {"TwoArguments", "-C sub", 0, Where::Sub, ""},
        {"LongOption", "--directory sub", 0, Where::Sub, ""},
        {"LongOptionAssigned", "--directory=sub", 0, Where::Sub, ""},
        {"LastOneCounts", "-C nowhere --directory=here -C sub", 0, Where::Sub, ""},
        {"LastOneCountsEvenMissing", "-C sub --directory nowhere", 2, Where::Nowhere,
         "station_means: cannot enter \"nowhere\": No such file or directory\r\n"},
        {"Missing", "-C nowhere", 2, Where::Nowhere,
         "station_means: cannot enter \"nowhere\": No such file or directory\r\n"},
        {"AFile", "-C info.dat", 2, Where::Nowhere, "station_means: cannot enter \"info.dat\": ", true},
        {"EmptyName", "--directory=", 2, Where::Nowhere, "station_means: cannot enter \"\": ", true},
        {"BytesThatDoNotShow", "-C \"$(printf 'caf\\303\\251')\"", 2, Where::Nowhere,
         "station_means: cannot enter \"caf\\xC3\\xA9\": No such file or directory\r\n", false, true},
        {"IgnoredArgumentFirst", "extra -C nowhere", 2, Where::Nowhere,
         "station_means: warning: argument \"extra\" is ignored; the run works on the files of \"nowhere\" (see "
         "--help)\r\nstation_means: cannot enter \"nowhere\": No such file or directory\r\n"},
        {"IgnoredArgumentsNameTheFolder", "one -C here two --directory=sub three", 0, Where::Sub,
         "station_means: warning: arguments \"one\" and 2 more are ignored; the run works on the files of \"sub\" "
         "(see --help)\r\n"},
        {"NoFolderAfterShortOption", "extra -C", 2, Where::Nowhere,
         "station_means: -C needs the folder to work in after it (see --help)\r\n"},
        {"NoFolderAfterLongOption", "-C sub --directory", 2, Where::Nowhere,
         "station_means: --directory needs the folder to work in after it (see --help)\r\n"},
        // An argument that begins with "-" and is no option stops the run
        // before any file is touched: the first such one is named.
        {"OneWordIsNoOption", "-Csub", 2, Where::Nowhere, unknown("-Csub")},
        {"AbbreviationIsNoOption", "--dir sub --tab", 2, Where::Nowhere, unknown("--dir")},
        {"DoubleDashIsNoOption", "-- -C sub", 2, Where::Nowhere, unknown("--")},
        {"LoneDashIsNoOption", "-C sub -", 2, Where::Nowhere, unknown("-")},
        {"WrongCaseIsNoOption", "-c sub", 2, Where::Nowhere, unknown("-c")},
        {"AfterAnIgnoredArgument", "extra --tabel", 2, Where::Nowhere, unknown("--tabel")},
        {"BeforeAMissingFolder", "--dir=sub -C", 2, Where::Nowhere, unknown("--dir=sub")},
        {"LongOneIsCut", "--" + std::string(50, 'x'), 2, Where::Nowhere, unknown("--" + std::string(38, 'x') + "...")},
        {"BytesThatDoNotShowInAnOption", "\"$(printf -- '-caf\\303\\251')\"", 2, Where::Nowhere,
         unknown("-caf\\xC3\\xA9"), false, true},
        // A folder that begins with "-" is the folder, never an option.
        {"FolderThatLooksLikeAnOption", "-C -x", 2, Where::Nowhere,
         "station_means: cannot enter \"-x\": No such file or directory\r\n"},
        {"AssignedFolderThatLooksLikeAnOption", "--directory=-x", 2, Where::Nowhere,
         "station_means: cannot enter \"-x\": No such file or directory\r\n"},
    };
}

void PrintTo(const FolderCase& c, std::ostream* out) { *out << c.name; }

class FolderTest : public OptionsTest, public ::testing::WithParamInterface<FolderCase> {};

}  // namespace

// The run works in the folder given, reading and writing only there, as if
// started there; a folder it cannot enter, or none given, ends it with 2
// before any file is read or written.
TEST_P(FolderTest, RunsInTheFolderGivenOrTouchesNoFile) {
    const FolderCase& c = GetParam();
#ifdef _WIN32
    if (c.posix_only) GTEST_SKIP() << "printf in the command line is POSIX only";
#endif
    // The folder the run is started in holds other stations than sub.
    put("info.dat", "1990 1990 0\n");
    put("tabl.dat", "H 0 0 0\n");
    put("tHr.dat", "1990 3 3 3 3 3 3 3 3 3 3 3 3\n");
    fs::create_directories(folder.path / "sub");
    fs::create_directories(folder.path / "here");
    RunFolder sub{folder.path / "sub"};
    write_file(sub, "info.dat", "1990 1991 3\r\n");
    write_file(sub, "tabl.dat", "A 0 0 0\r\n");
    write_file(sub, "tAr.dat", "1990 1 2 3 4 5 6 7 8 9 10 11 12\r\n1991 10 10 10 10 10 10 10 10 10 10 10 -999.9\r\n");

    RunResult result = run(c.arguments);
    EXPECT_EQ(result.exit_status, c.status);
    if (c.prefix) {
        EXPECT_EQ(result.errors.rfind(c.errors, 0), 0u) << result.errors;
        EXPECT_EQ(std::count(result.errors.begin(), result.errors.end(), '\n'), 1);
    } else {
        EXPECT_EQ(result.errors, c.errors);
    }

    const std::vector<std::string> here_inputs{"here", "info.dat", "sub", "tHr.dat", "tabl.dat"};
    const std::vector<std::string> sub_inputs{"info.dat", "tAr.dat", "tabl.dat"};
    std::vector<std::string> here_after = here_inputs;
    std::vector<std::string> sub_after = sub_inputs;
    switch (c.results) {
    case Where::Sub:
        EXPECT_EQ(result.console, "tAr.dat\r\n");
        EXPECT_EQ(read_file(sub, "info_out.dat"), "1990 1991 3\r\n1\r\n");
        EXPECT_EQ(read_file(sub, "m_out.dat"), "1990 6.5\r\n1991 9.16667\r\n");
        sub_after = {"info.dat", "info_out.dat", "m_out.dat", "tAr.dat", "tabl.dat"};
        break;
    case Where::Here:
        EXPECT_EQ(result.console, "tHr.dat\r\n");
        EXPECT_EQ(file("m_out.dat"), "1990 3\r\n");
        here_after = {"here", "info.dat", "info_out.dat", "m_out.dat", "sub", "tHr.dat", "tabl.dat"};
        break;
    case Where::Nowhere:
        EXPECT_EQ(result.console, "");
        break;
    }
    EXPECT_EQ(folder_entries(folder), here_after);
    EXPECT_EQ(folder_entries(sub), sub_after);
    EXPECT_TRUE(folder_entries(RunFolder{folder.path / "here"}).empty());
}

INSTANTIATE_TEST_SUITE_P(EveryForm, FolderTest, ::testing::ValuesIn(folder_cases()),
                         [](const ::testing::TestParamInfo<FolderCase>& c) { return std::string(c.param.name); });

// The usage text and the version win even where a folder is due, and over
// an unknown option.
TEST_F(OptionsTest, UsageAndVersionWinRightAfterTheFolderOption) {
    put_two_stations();
    for (const char* arguments :
         {"-C --help", "--directory --version", "-C nowhere -h", "--table --strict /?", "--tabel -h", "- --version"}) {
        SCOPED_TRACE(arguments);
        RunResult result = run(arguments);
        EXPECT_EQ(result.exit_status, 0);
        EXPECT_EQ(result.errors, "");
        EXPECT_FALSE(result.console.empty());
        EXPECT_EQ(folder_entries(folder), (std::vector<std::string>{"info.dat", "tAr.dat", "tabl.dat"}));
    }
    RunResult usage = run("--help");
    for (const char* named : {"--table", "--strict", "-C DIR", "--directory=DIR", "2 ", "4 "})
        EXPECT_NE(usage.console.find(named), std::string::npos) << named;
}

// The three together: the table in the folder given, and the strict status
// for the warning there.
TEST_F(OptionsTest, FolderTableAndStrictTogether) {
    fs::create_directories(folder.path / "data");
    RunFolder data{folder.path / "data"};
    write_file(data, "info.dat", "1990 1991 3\r\n");
    write_file(data, "tabl.dat", "A 0 0 0\r\nB 0 0 0\r\n");
    write_file(data, "tAr.dat", "1990 1 2 3 4 5 6 7 8 9 10 11 12\r\n1991 10 10 10 10 10 10 10 10 10 10 10 -999.9\r\n");
    RunResult result = run("--strict -C data --table");
    EXPECT_EQ(result.exit_status, 4);
    EXPECT_EQ(result.console, TwoListing);
    EXPECT_EQ(result.errors, TwoWarning);
    EXPECT_EQ(read_file(data, "info_out.dat"), TwoReport);
    EXPECT_EQ(read_file(data, "m_out.dat"), TwoMeans);
    EXPECT_EQ(read_file(data, "m_out.csv"), TwoTable);
    EXPECT_EQ(folder_entries(folder), std::vector<std::string>{"data"});
}
