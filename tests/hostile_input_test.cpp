// Whole runs on inputs no station list should hold: special files in place of
// the input and result files, binary bytes, huge tokens and lists, a station
// data file beyond 4 GB. Every run must end by itself with its decided exit
// status, write nothing but the two result files, and never crash.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "run_harness.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace fs = std::filesystem;

namespace {

constexpr int DefaultBoundSeconds = 30;
// Exit status of timeout(1) when it had to stop the run.
constexpr int TimedOut = 124;

// A bounded run, made again with --table unless the folder holds what its
// copy cannot be (a hard link, which not every system's link count shows): a
// run that waited on a FIFO or read a device forever shows as TimedOut
// instead of hanging the suite; where timeout(1) is missing the elapsed time
// of both is judged.
RunResult run_bounded(const RunFolder& folder, int seconds = DefaultBoundSeconds, bool with_table_too = true) {
    auto started = std::chrono::steady_clock::now();
    RunResult result = with_table_too ? run_also_with_table(folder, STATION_MEANS_EXE, "", seconds)
                                      : run_in_folder(folder, STATION_MEANS_EXE, "", seconds);
    if (std::chrono::steady_clock::now() - started > std::chrono::seconds(2 * seconds)) result.exit_status = TimedOut;
    return result;
}

// A record whose twelve months all hold `month`, so its mean is `month`.
std::string record(int year, const std::string& month = "1") {
    std::string line = std::to_string(year);
    for (int m = 0; m < 12; ++m) line += " " + month;
    return line + "\r\n";
}

// The usual run beside the hostile file: period 1961-1990, stations A and B,
// both covering it.
const std::string Parameters = "1961 1990 3\r\n";
const std::string StationList = "A 48.21 16.36 203\r\nB 47.07 15.45 366\r\n";
const std::string StationA = record(1961, "1") + record(1975, "-999.9") + record(1990, "2.5");
const std::string StationB = record(1960, "-3") + record(1990, "4");
const std::string MeansA = "1961 1\r\n1975 0\r\n1990 2.5\r\n";
const std::string MeansB = "1990 4\r\n";
const std::string UsualListing = "tAr.dat\r\ntBr.dat\r\n";
const std::string UsualReport = "1961 1990 3\r\n1\r\n1\r\n";

// What a run must leave as it found it: each entry's kind and, for a regular
// file, its size and time of last change (cheap even for the 4 GiB file).
struct EntryState {
    std::string name;
    fs::file_type type;
    std::uintmax_t size;
    fs::file_time_type written;
    bool operator==(const EntryState&) const = default;
};

void PrintTo(const EntryState& e, std::ostream* out) {
    *out << e.name << " (type " << static_cast<int>(e.type) << ", " << e.size << " bytes)";
}

std::vector<EntryState> states_except_results(const RunFolder& folder) {
    std::vector<EntryState> states;
    for (const std::string& name : folder_entries(folder)) {
        if (name == "info_out.dat" || name == "m_out.dat") continue;
        fs::path path = folder.path / name;
        EntryState e{name, fs::symlink_status(path).type(), 0, {}};
        if (e.type == fs::file_type::regular) {
            e.size = fs::file_size(path);
            e.written = fs::last_write_time(path);
        }
        states.push_back(e);
    }
    return states;
}

class HostileInputTest : public InRunFolder<> {
protected:
    void put_usual_run() {
        write_file(folder, "info.dat", Parameters);
        write_file(folder, "tabl.dat", StationList);
        write_file(folder, "tAr.dat", StationA);
        write_file(folder, "tBr.dat", StationB);
    }

    // Runs with the folder's entries noted before, and checks that the run
    // ended by itself with `status`, added exactly the result files a run
    // with that status adds, and changed no other entry.
    RunResult run_expecting(int status, int seconds = DefaultBoundSeconds, bool with_table_too = true) {
        std::vector<std::string> before = folder_entries(folder);
        std::vector<EntryState> inputs_before = states_except_results(folder);
        RunResult result = run_bounded(folder, seconds, with_table_too);
        EXPECT_NE(result.exit_status, TimedOut) << "the run did not end within " << seconds << " s";
        EXPECT_EQ(result.exit_status, status) << "errors: " << result.errors;
        std::vector<std::string> expected = before;
        if (status == 0 || !results_absent_on_failure) {
            for (const char* name : {"info_out.dat", "m_out.dat"})
                if (std::find(expected.begin(), expected.end(), name) == expected.end()) expected.push_back(name);
        }
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(folder_entries(folder), expected);
        EXPECT_EQ(states_except_results(folder), inputs_before) << "the run changed an input or a special file";
        return result;
    }

    std::string result_file(const std::string& name) { return read_file(folder, name); }

    // Exit status 1 without run parameters leaves no result file; with a
    // result file that cannot be written, the other is still there.
    bool results_absent_on_failure = true;
};

void expect_parameters_refused(const RunResult& result) {
    EXPECT_EQ(result.console, "");
    std::vector<std::string> lines = lines_of(result.errors);
    ASSERT_EQ(lines.size(), 1u) << result.errors;
    EXPECT_NE(lines[0].find("\"info.dat\""), std::string::npos) << lines[0];
    EXPECT_TRUE(ends_every_line_in_crlf(result.errors));
}

// --- Special files in place of an input file --------------------------------

enum class SpecialKind { Directory, Fifo, DevZeroLink };
enum class Replaced { DataFile, List, RunParameterFile };

struct SpecialCase {
    SpecialKind kind;
    Replaced replaced;
};

std::string case_name(const ::testing::TestParamInfo<SpecialCase>& info) {
    const char* kind = info.param.kind == SpecialKind::Directory ? "Directory"
                       : info.param.kind == SpecialKind::Fifo    ? "Fifo"
                                                                 : "DevZeroLink";
    const char* replaced = info.param.replaced == Replaced::DataFile   ? "AsStationFile"
                           : info.param.replaced == Replaced::List ? "AsStationList"
                                                                          : "AsParameters";
    return std::string(kind) + replaced;
}

// Gives back an empty string when made, otherwise why the case cannot run here.
std::string make_special(const fs::path& path, SpecialKind kind) {
    switch (kind) {
    case SpecialKind::Directory:
        fs::create_directory(path);
        // Something inside, so that a reader that took it for a file would
        // see more than nothing.
        write_file(RunFolder{path}, "inner.dat", StationA);
        return "";
    case SpecialKind::Fifo:
#ifdef _WIN32
        return "FIFOs are POSIX only";
#else
        return ::mkfifo(path.string().c_str(), 0644) == 0 ? "" : "mkfifo failed";
#endif
    case SpecialKind::DevZeroLink:
#ifdef _WIN32
        return "/dev/zero is POSIX only";
#else
        fs::create_symlink("/dev/zero", path);
        return "";
#endif
    }
    return "unknown kind";
}

void PrintTo(const SpecialCase& c, std::ostream* out) {
    *out << case_name(::testing::TestParamInfo<SpecialCase>(c, 0));
}

class SpecialInputTest : public HostileInputTest, public ::testing::WithParamInterface<SpecialCase> {};

TEST_P(SpecialInputTest, IsTakenAsUnreadableWithoutWaiting) {
    const SpecialCase& c = GetParam();
    put_usual_run();
    const char* name = c.replaced == Replaced::DataFile   ? "tBr.dat"
                       : c.replaced == Replaced::List ? "tabl.dat"
                                                             : "info.dat";
    fs::remove(folder.path / name);
    std::string why_not = make_special(folder.path / name, c.kind);
    if (!why_not.empty()) GTEST_SKIP() << why_not;

    switch (c.replaced) {
    case Replaced::DataFile: {
        // Station B has no readable data file: listed, not selected.
        RunResult result = run_expecting(0);
        EXPECT_EQ(result.console, UsualListing);
        EXPECT_EQ(result.errors,
                  "station_means: warning: tBr.dat: cannot be read: not a regular file; the station is not selected\r\n");
        EXPECT_EQ(result_file("info_out.dat"), "1961 1990 3\r\n1\r\n0\r\n");
        EXPECT_EQ(result_file("m_out.dat"), MeansA);
        break;
    }
    case Replaced::List: {
        RunResult result = run_expecting(0);
        EXPECT_EQ(result.console, "");
        EXPECT_EQ(result.errors,
                  "station_means: warning: tabl.dat: cannot be read: not a regular file; no station is read\r\n");
        EXPECT_EQ(result_file("info_out.dat"), Parameters);
        EXPECT_EQ(result_file("m_out.dat"), "");
        break;
    }
    case Replaced::RunParameterFile: {
        RunResult result = run_expecting(1);
        expect_parameters_refused(result);
        break;
    }
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryKindInEveryPlace, SpecialInputTest,
    ::testing::Values(SpecialCase{SpecialKind::Directory, Replaced::DataFile},
                      SpecialCase{SpecialKind::Directory, Replaced::List},
                      SpecialCase{SpecialKind::Directory, Replaced::RunParameterFile},
                      SpecialCase{SpecialKind::Fifo, Replaced::DataFile},
                      SpecialCase{SpecialKind::Fifo, Replaced::List},
                      SpecialCase{SpecialKind::Fifo, Replaced::RunParameterFile},
                      SpecialCase{SpecialKind::DevZeroLink, Replaced::DataFile},
                      SpecialCase{SpecialKind::DevZeroLink, Replaced::List},
                      SpecialCase{SpecialKind::DevZeroLink, Replaced::RunParameterFile}),
    case_name);

// --- Binary bytes and NUL bytes in the inputs ---------------------------------

struct BinaryCase {
    const char* name;
    std::string parameters;
    std::string station_list;
    std::string station_a;
    int status;
    std::string listing;  // expected console, when status is 0
    std::string report;
    std::string means;
    bool posix_only = false;  // file names with bytes Windows cannot take
    std::string errors = "";  // the warnings, in order
};

// The bytes of a literal, NUL bytes included.
template <std::size_t N>
std::string raw(const char (&text)[N]) {
    return std::string(text, N - 1);
}

std::vector<BinaryCase> binary_cases() {
    std::vector<BinaryCase> cases;
    cases.push_back({"ParametersStartWithNul", raw("\0 1961 1990 3"), StationList, StationA, 1, "", "", ""});
    cases.push_back({"NulEndsTheSecondParameter", raw("1961\0 1990 3"), StationList, StationA, 1, "", "", ""});
    cases.push_back({"BinaryAfterTheThreeParameters", raw("1961 1990 3\0\xff\x80\x1a\r junk"), StationList,
                     StationA, 0, UsualListing, UsualReport, MeansA + MeansB});
    // A code holding NUL names no readable file; a code of bytes above 0x7F
    // names a file like any other.
    cases.push_back({"CodesWithNulAndHighBytes", Parameters,
                     "A 1 2 3\r\n" + raw("\0\x01\x80 1 2 3\r\n") + "\xfe\xff 1 2 3\r\nB 1 2 3\r\n", StationA, 0,
                     "tAr.dat\r\n" + raw("t\0\x01\x80r.dat\r\n") + "t\xfe\xffr.dat\r\ntBr.dat\r\n",
                     "1961 1990 3\r\n1\r\n0\r\n1\r\n1\r\n", MeansA + MeansB + MeansB, true,
                     "station_means: warning: t\\x00\\x01\\x80r.dat: cannot be read: its code holds a path separator "
                     "or a NUL byte, so it names no file in this folder; the station is not selected; its name holds "
                     "bytes that do not show, shown as \\xHH\r\n"});
    // Garbage where a real belongs ends the walk over the station list.
    cases.push_back({"GarbageEndsTheStationList", Parameters, "A 1 2 3\r\n\x01\x02 \xff\xfe 1 2 3\r\nB 1 2 3\r\n",
                     StationA, 0, "tAr.dat\r\n", "1961 1990 3\r\n1\r\n", MeansA, false,
                     "station_means: warning: tabl.dat:2: \"\\xFF\\xFE\" does not fit the entry of station "
                     "\\x01\\x02 as its first real (latitude in the examples); this entry and every later one are "
                     "not read\r\n"});
    // A NUL between records ends the walk: the last record seen is 1961.
    cases.push_back({"NulBetweenRecords", Parameters, StationList, record(1961) + raw("\0") + record(1990), 0,
                     UsualListing, "1961 1990 3\r\n0\r\n1\r\n", MeansB, false,
                     "station_means: warning: tAr.dat:2: \"\\x001990\" does not fit the year of the record after "
                     "that of 1961; the rest of the file is not used\r\n"});
    cases.push_back({"NulInsideTheFirstRecord", Parameters, StationList,
                     raw("1961 1 2\0 3 4 5 6 7 8 9 10 11 12\r\n") + record(1990), 0, UsualListing,
                     "1961 1990 3\r\n0\r\n1\r\n", MeansB, false,
                     "station_means: warning: tAr.dat:1: \"\\x00\" does not fit month 3 of the record of 1961; the "
                     "rest of the file is not used\r\n"});
    return cases;
}

void PrintTo(const BinaryCase& c, std::ostream* out) { *out << c.name; }

class BinaryInputTest : public HostileInputTest, public ::testing::WithParamInterface<BinaryCase> {};

TEST_P(BinaryInputTest, GivesTheDecidedResults) {
    const BinaryCase& c = GetParam();
#ifdef _WIN32
    if (c.posix_only) GTEST_SKIP() << "file names with bytes above 0x7F are POSIX only";
#endif
    write_file(folder, "info.dat", c.parameters);
    write_file(folder, "tabl.dat", c.station_list);
    write_file(folder, "tAr.dat", c.station_a);
    write_file(folder, "tBr.dat", StationB);
    if (c.posix_only) write_file(folder, "t\xfe\xffr.dat", StationB);
    RunResult result = run_expecting(c.status);
    if (c.status != 0) {
        expect_parameters_refused(result);
        return;
    }
    EXPECT_EQ(result.errors, c.errors);
    EXPECT_EQ(result.console, c.listing);
    EXPECT_EQ(result_file("info_out.dat"), c.report);
    EXPECT_EQ(result_file("m_out.dat"), c.means);
}

INSTANTIATE_TEST_SUITE_P(HandMade, BinaryInputTest, ::testing::ValuesIn(binary_cases()),
                         [](const ::testing::TestParamInfo<BinaryCase>& c) { return std::string(c.param.name); });

// Random bytes after a usable start of every input: whatever they hold, the
// results keep their shape.
TEST_F(HostileInputTest, RandomBytesInEveryInputKeepTheResultsInShape) {
    std::mt19937 random(20261222);
    auto garbage = [&random](std::size_t size) {
        std::string text(size, '\0');
        for (char& c : text) c = static_cast<char>(random() & 0xFF);
        return text;
    };
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        for (const std::string& name : folder_entries(folder)) fs::remove_all(folder.path / name);
        // Without Ctrl-Z, the garbage after the usable start is read, not cut off.
        auto no_ctrl_z = [](std::string text) {
            std::replace(text.begin(), text.end(), '\x1a', '\x1b');
            return text;
        };
        write_file(folder, "info.dat", "1961 1990 3 " + garbage(64));
        write_file(folder, "tabl.dat", StationList + (round % 2 ? no_ctrl_z(garbage(4096)) : garbage(4096)));
        write_file(folder, "tAr.dat", StationA + garbage(4096));
        write_file(folder, "tBr.dat", garbage(4096));
        RunResult result = run_expecting(0);
        // Garbage stops the readings: warnings only, each a whole line.
        EXPECT_TRUE(ends_every_line_in_crlf(result.errors));
        for (const std::string& line : lines_of(result.errors))
            EXPECT_EQ(line.rfind("station_means: warning: ", 0), 0u) << line;
        EXPECT_TRUE(ends_every_line_in_crlf(result.console));
        std::string report = result_file("info_out.dat");
        std::string means = result_file("m_out.dat");
        EXPECT_TRUE(ends_every_line_in_crlf(report));
        EXPECT_TRUE(ends_every_line_in_crlf(means));
        std::vector<std::string> listing = lines_of(result.console);
        std::vector<std::string> report_lines = lines_of(report);
        ASSERT_GE(listing.size(), 2u);
        EXPECT_EQ(listing[0], "tAr.dat");
        EXPECT_EQ(listing[1], "tBr.dat");
        ASSERT_EQ(report_lines.size(), listing.size() + 1);
        EXPECT_EQ(report_lines[0], "1961 1990 3");
        EXPECT_EQ(report_lines[1], "1");  // A's first and last usable records are 1961 and 1990
        for (std::size_t i = 1; i < report_lines.size(); ++i)
            EXPECT_TRUE(report_lines[i] == "0" || report_lines[i] == "1") << report_lines[i];
        EXPECT_EQ(means.compare(0, MeansA.size(), MeansA), 0) << means;
    }
}

// --- Sizes far beyond any real station list -----------------------------------

TEST_F(HostileInputTest, TenMegabyteStationCodeIsListedAndNotSelected) {
    const std::string code(10u << 20, 'x');
    write_file(folder, "info.dat", Parameters);
    write_file(folder, "tabl.dat", "A 1 2 3\r\n" + code + " 1 2 3\r\nB 1 2 3\r\n");
    write_file(folder, "tAr.dat", StationA);
    write_file(folder, "tBr.dat", StationB);
    RunResult result = run_expecting(0);
    // No file can have that name: the station has no records, and its
    // warning shows the start of the name only.
    EXPECT_EQ(result.errors.rfind("station_means: warning: t" + std::string(63, 'x') + "...: cannot be read: ", 0), 0u)
        << result.errors.substr(0, 200);
    EXPECT_EQ(std::count(result.errors.begin(), result.errors.end(), '\n'), 1);
    EXPECT_TRUE(result.console == "tAr.dat\r\nt" + code + "r.dat\r\ntBr.dat\r\n")
        << "console of " << result.console.size() << " bytes";
    EXPECT_EQ(result_file("info_out.dat"), "1961 1990 3\r\n1\r\n0\r\n1\r\n");
    EXPECT_EQ(result_file("m_out.dat"), MeansA + MeansB);
}

TEST_F(HostileInputTest, HundredThousandStationEntriesAreAllListedFlaggedAndPaired) {
    constexpr int Entries = 100000;
    std::string list, listing, report = Parameters, means;
    for (int i = 0; i < Entries; ++i) {
        // A covers the period, N has no data file, B starts too late.
        const char* code = i % 3 == 0 ? "A" : i % 3 == 1 ? "N" : "B";
        list += std::string(code) + " 1.5 -2.5 " + std::to_string(i) + "\r\n";
        listing += "t" + std::string(code) + "r.dat\r\n";
        report += i % 3 == 0 ? "1\r\n" : "0\r\n";
        if (i % 3 == 0) means += MeansA;
    }
    write_file(folder, "info.dat", Parameters);
    write_file(folder, "tabl.dat", list);
    write_file(folder, "tAr.dat", StationA);
    write_file(folder, "tBr.dat", record(1962) + record(1990));
    RunResult result = run_expecting(0, 120);
    // One warning for each entry of N, the station without a data file.
    std::vector<std::string> warnings = lines_of(result.errors);
    EXPECT_EQ(warnings.size(), static_cast<std::size_t>(Entries / 3));
    for (const std::string& line : warnings)
        ASSERT_EQ(line, "station_means: warning: tNr.dat: cannot be read: no such file; the station is not selected");
    EXPECT_TRUE(result.console == listing) << "console of " << result.console.size() << " bytes";
    EXPECT_TRUE(result_file("info_out.dat") == report);
    EXPECT_TRUE(result_file("m_out.dat") == means);
}

// --- Result files that cannot be written -----------------------------------------

enum class Unwritable { Directory, DevFullLink, FifoWithoutReader };

struct UnwritableCase {
    Unwritable kind;
    const char* result;  // the result file that cannot be written
};

void PrintTo(const UnwritableCase& c, std::ostream* out) {
    *out << (c.kind == Unwritable::Directory ? "directory" : c.kind == Unwritable::DevFullLink ? "link to /dev/full" : "FIFO")
         << " as " << c.result;
}

class UnwritableResultTest : public HostileInputTest, public ::testing::WithParamInterface<UnwritableCase> {};

TEST_P(UnwritableResultTest, IsReportedAndTheOtherResultStillWritten) {
    const UnwritableCase& c = GetParam();
    put_usual_run();
    fs::path target = folder.path / c.result;
    switch (c.kind) {
    case Unwritable::Directory:
        fs::create_directory(target);
        break;
    case Unwritable::DevFullLink:
#ifdef _WIN32
        GTEST_SKIP() << "/dev/full is POSIX only";
#else
        fs::create_symlink("/dev/full", target);
#endif
        break;
    case Unwritable::FifoWithoutReader:
#ifdef _WIN32
        GTEST_SKIP() << "FIFOs are POSIX only";
#else
        ASSERT_EQ(::mkfifo(target.string().c_str(), 0644), 0);
#endif
        break;
    }
    results_absent_on_failure = false;
    RunResult result = run_expecting(1);
    EXPECT_EQ(result.console, UsualListing);
    std::vector<std::string> lines = lines_of(result.errors);
    ASSERT_EQ(lines.size(), 1u) << result.errors;
    EXPECT_TRUE(ends_every_line_in_crlf(result.errors));
    EXPECT_EQ(lines[0].rfind(std::string("station_means: cannot write \"") + c.result + "\": ", 0), 0u) << lines[0];
    if (std::string(c.result) == "info_out.dat") {
        EXPECT_EQ(result_file("m_out.dat"), MeansA + MeansB);
    } else {
        EXPECT_EQ(result_file("info_out.dat"), UsualReport);
    }
    // The special file is still what it was.
    std::error_code ignored;
    EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(target, ignored)));
}

INSTANTIATE_TEST_SUITE_P(EveryKindForEachResult, UnwritableResultTest,
                         ::testing::Values(UnwritableCase{Unwritable::Directory, "info_out.dat"},
                                           UnwritableCase{Unwritable::Directory, "m_out.dat"},
                                           UnwritableCase{Unwritable::DevFullLink, "info_out.dat"},
                                           UnwritableCase{Unwritable::DevFullLink, "m_out.dat"},
                                           UnwritableCase{Unwritable::FifoWithoutReader, "info_out.dat"},
                                           UnwritableCase{Unwritable::FifoWithoutReader, "m_out.dat"}),
                         [](const ::testing::TestParamInfo<UnwritableCase>& c) {
                             std::string kind = c.param.kind == Unwritable::Directory     ? "Directory"
                                                : c.param.kind == Unwritable::DevFullLink ? "DevFullLink"
                                                                                          : "FifoWithoutReader";
                             return kind + (std::string(c.param.result) == "info_out.dat" ? "AsReport" : "AsMeans");
                         });

// --- A station data file that is the means file ---------------------------------

enum class MeansLink { Symbolic, Hard };

class MeansFileAsStationFileTest : public HostileInputTest, public ::testing::WithParamInterface<MeansLink> {};

// Station L's data file is a link to m_out.dat. Pass 1 reads the means file
// as it stands, which selects L; in pass 2 it is the file being written, and
// what of it could be read back would depend on how much of station A's
// means the write buffer has flushed by then (A's lines are more than one
// buffer). It holds no records there.
TEST_P(MeansFileAsStationFileTest, HoldsNoRecordsInPassTwo) {
    constexpr int Years = 10000;
    std::string station_a;
    std::string means_a;
    for (int year = 1; year <= Years; ++year) {
        station_a += record(year, "2.5");
        means_a += std::to_string(year) + " 2.5\r\n";
    }
    ASSERT_GT(means_a.size(), std::size_t{1} << 16);
    write_file(folder, "info.dat", "1 " + std::to_string(Years) + " 0\r\n");
    write_file(folder, "tabl.dat", "A 0 0 0\r\nL 0 0 0\r\n");
    write_file(folder, "tAr.dat", station_a);
    write_file(folder, "m_out.dat", record(1) + record(Years));
    std::error_code error;
    if (GetParam() == MeansLink::Symbolic)
        fs::create_symlink("m_out.dat", folder.path / "tLr.dat", error);
    else
        fs::create_hard_link(folder.path / "m_out.dat", folder.path / "tLr.dat", error);
    if (error) GTEST_SKIP() << "cannot make the link here: " << error.message();
    RunResult result = run_bounded(folder, DefaultBoundSeconds, GetParam() == MeansLink::Symbolic);
    EXPECT_EQ(result.exit_status, 0);
    // Selected on what pass 1 read, empty in pass 2: its block is empty, and said so.
    EXPECT_EQ(result.errors, "station_means: warning: tLr.dat: selected, but none of its records lies in the period 1 "
                             "to " + std::to_string(Years) + "; entry 2 of the station list has no lines in m_out.dat\r\n");
    EXPECT_EQ(result.console, "tAr.dat\r\ntLr.dat\r\n");
    EXPECT_EQ(result_file("info_out.dat"), "1 " + std::to_string(Years) + " 0\r\n1\r\n1\r\n");
    std::string means = result_file("m_out.dat");
    EXPECT_EQ(means.size(), means_a.size());
    EXPECT_TRUE(means == means_a) << "m_out.dat holds more or other lines than station A's";
}

INSTANTIATE_TEST_SUITE_P(EveryLink, MeansFileAsStationFileTest,
                         ::testing::Values(MeansLink::Symbolic, MeansLink::Hard),
                         [](const ::testing::TestParamInfo<MeansLink>& c) {
                             return std::string(c.param == MeansLink::Symbolic ? "SymbolicLink" : "HardLink");
                         });

// --- A station data file beyond 4 GB ----------------------------------------------

// Records on both sides of the 4 GiB mark, the first one past it straddling
// it, with blanks between: a reader that counted offsets in 32 bits, or that
// stopped early, would miss the last record (1990) and so the selection.
TEST_F(HostileInputTest, StationFileBeyondFourGigabytesIsReadToItsEnd) {
#ifndef STATION_MEANS_SLOW_TESTS
    GTEST_SKIP() << "writes and reads a 4 GiB file; built only with STATION_MEANS_SLOW_TESTS";
#else
    constexpr std::uint64_t FourGiB = std::uint64_t{1} << 32;
    std::error_code space_error;
    fs::space_info space = fs::space(folder.path, space_error);
    if (space_error || space.available < FourGiB + (std::uint64_t{1} << 30))
        GTEST_SKIP() << "needs 5 GiB free in the temporary folder";

    write_file(folder, "info.dat", "1950 1990 0\r\n");
    write_file(folder, "tabl.dat", "A 1 2 3\r\n");
    fs::path station = folder.path / "tAr.dat";
    std::FILE* out = std::fopen(station.string().c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::string expected_means;
    auto put = [&](const std::string& bytes) { ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), out), bytes.size()); };
    auto put_year = [&](int year) {
        std::string month = std::to_string(year % 7);
        put(record(year, month));
        expected_means += std::to_string(year) + " " + month + "\r\n";
    };
    put_year(1950);
    std::uint64_t written = record(1950).size();
    // Blanks, not holes: a hole reads as NUL bytes, which end the walk.
    const std::string blanks(std::size_t{8} << 20, ' ');
    const std::uint64_t straddle_at = FourGiB - 6;
    while (written + blanks.size() <= straddle_at) {
        put(blanks);
        written += blanks.size();
    }
    put(std::string(static_cast<std::size_t>(straddle_at - written), '\n'));
    for (int year = 1951; year <= 1990; ++year) put_year(year);
    ASSERT_EQ(std::fclose(out), 0);
    ASSERT_GT(fs::file_size(station), FourGiB);

    // Run once: a copy to run it again with --table would double the time
    // and the room of a test that is slow already.
    RunResult result = run_expecting(0, 900, false);
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(result.console, "tAr.dat\r\n");
    EXPECT_EQ(result_file("info_out.dat"), "1950 1990 0\r\n1\r\n");
    EXPECT_EQ(result_file("m_out.dat"), expected_means);
    fs::remove(station);
#endif
}

}  // namespace
