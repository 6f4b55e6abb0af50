// Result files replaced whole: written under a temporary name and renamed
// over the old file at the end of the run, or written in place where a user
// made the result something to write through; and what a stopped run leaves.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#endif

#include "run_harness.h"

namespace fs = std::filesystem;

namespace {

constexpr char TemporaryMark[] = ".station_means-temporary-";

std::string record(int year, const std::string& month) {
    std::string line = std::to_string(year);
    for (int m = 0; m < 12; ++m) line += " " + month;
    return line + "\r\n";
}

const std::string Parameters = "1961 1962 0\r\n";
const std::string List = "A 0 0 0\r\n";
const std::string StationA = record(1961, "2.5") + record(1962, "5");
const std::string NewReport = "1961 1962 0\r\n1\r\n";
const std::string NewMeans = "1961 2.5\r\n1962 5\r\n";
const std::string OldBytes = "old result\r\n";

// The temporary files in a folder.
std::vector<std::string> temporaries_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        if (name.find(TemporaryMark) != std::string::npos) names.push_back(name);
    }
    return names;
}

class ResultReplacingTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = make_run_folder();
        write_file(folder, "info.dat", Parameters);
        write_file(folder, "tabl.dat", List);
        write_file(folder, "tAr.dat", StationA);
    }
    void TearDown() override {
#ifndef _WIN32
        std::error_code ignored;
        fs::permissions(folder.path, fs::perms::owner_all, fs::perm_options::add, ignored);
#endif
        remove_run_folder(folder);
    }
    RunResult run(const std::string& arguments = "--table") { return run_in_folder(folder, STATION_MEANS_EXE, arguments, 60); }

    RunFolder folder;
};

TEST_F(ResultReplacingTest, CompletedRunLeavesNoTemporaryFile) {
    write_file(folder, "m_out.dat", OldBytes);
    RunResult result = run();
    EXPECT_EQ(result.exit_status, 0) << result.errors;
    EXPECT_EQ(read_file(folder, "info_out.dat"), NewReport);
    EXPECT_EQ(read_file(folder, "m_out.dat"), NewMeans);
    EXPECT_EQ(temporaries_in(folder.path), std::vector<std::string>{});
}

// A result with a second link is written through, so that both names give
// the new bytes, as a user who made the link meant; each result alike.
TEST_F(ResultReplacingTest, HardLinkedResultsAreWrittenThroughBothNames) {
    const char* const results[] = {"info_out.dat", "m_out.dat", "m_out.csv"};
    for (const char* name : results) {
        write_file(folder, name, OldBytes + OldBytes + OldBytes);
        fs::create_hard_link(folder.path / name, folder.path / (std::string("kept_") + name));
    }
    RunResult result = run();
    EXPECT_EQ(result.exit_status, 0) << result.errors;
    EXPECT_EQ(read_file(folder, "kept_info_out.dat"), NewReport);
    EXPECT_EQ(read_file(folder, "kept_m_out.dat"), NewMeans);
    EXPECT_EQ(read_file(folder, "kept_m_out.csv"), read_file(folder, "m_out.csv"));
#ifndef _WIN32
    // The C++ library of the Windows build gives 1 for every file.
    for (const char* name : results) EXPECT_EQ(fs::hard_link_count(folder.path / name), 2u) << name;
#endif
}

#ifndef _WIN32

// Runs the tool as a user without rights of its own, where the suite runs as
// root (which may write any file): setpriv, where there is one.
RunResult run_without_rights(const RunFolder& folder, const std::string& arguments) {
    if (::geteuid() != 0) return run_in_folder(folder, STATION_MEANS_EXE, arguments, 60);
    fs::path out = folder.path.parent_path() / "console.out";
    fs::path err = folder.path.parent_path() / "console.err";
    std::string command = "cd \"" + folder.path.string() + "\" && setpriv --reuid=65534 --regid=65534 --clear-groups " +
                          program_command(STATION_MEANS_EXE) + " " + arguments + " > \"" + out.string() +
                          "\" 2> \"" + err.string() + "\" < /dev/null";
    int raw = std::system(command.c_str());
    RunResult result;
    result.exit_status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + (WIFSIGNALED(raw) ? WTERMSIG(raw) : 0);
    result.console = read_path(out);
    result.errors = read_path(err);
    return result;
}

bool can_run_without_rights() {
    return ::geteuid() != 0 || std::system("setpriv --reuid=65534 --regid=65534 --clear-groups true 2> /dev/null") == 0;
}

// --- Written in place ------------------------------------------------------------

// A FIFO with a reader gets the means through it and stays a FIFO.
TEST_F(ResultReplacingTest, FifoIsWrittenThroughAndStaysAFifo) {
    fs::path fifo = folder.path / "m_out.dat";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
    int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0) << std::strerror(errno);
    RunResult result = run();
    char bytes[256];
    ssize_t got = ::read(reader, bytes, sizeof bytes);
    ::close(reader);
    EXPECT_EQ(result.exit_status, 0) << result.errors;
    EXPECT_EQ(std::string(bytes, got > 0 ? static_cast<std::size_t>(got) : 0), NewMeans);
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo)));
    EXPECT_EQ(temporaries_in(folder.path), std::vector<std::string>{});
}

// In a folder where no file can be made, result files that can be written
// are written in place, and a result that does not exist cannot be made, in
// the words it always had.
TEST_F(ResultReplacingTest, FolderWithoutWriteRightsWritesResultsInPlace) {
    if (!can_run_without_rights()) GTEST_SKIP() << "runs as root without setpriv: no user without rights to run as";
    write_file(folder, "info_out.dat", OldBytes);
    write_file(folder, "m_out.dat", OldBytes + OldBytes);
    fs::permissions(folder.path / "info_out.dat", fs::perms::all);
    fs::permissions(folder.path / "m_out.dat", fs::perms::all);
    fs::permissions(folder.path, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    RunResult result = run_without_rights(folder, "--table");
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.errors, "station_means: cannot write \"m_out.csv\": Permission denied\r\n");
    EXPECT_EQ(read_file(folder, "info_out.dat"), NewReport);
    EXPECT_EQ(read_file(folder, "m_out.dat"), NewMeans);
    EXPECT_FALSE(file_exists(folder, "m_out.csv"));
}

// A result mounted on its own name, as a container mounts one file of the
// host, cannot be renamed over: it takes the new bytes in place, as runs
// always wrote it, and no temporary file is left beside it.
TEST_F(ResultReplacingTest, ResultMountedOnItsNameIsWrittenInPlace) {
    if (std::system("unshare -m true 2> /dev/null") != 0)
        GTEST_SKIP() << "no mount namespace to mount a result file in (unshare -m needs root)";
    write_file(folder, "m_out.dat", OldBytes);
    write_file(folder, "mounted_m_out.dat", OldBytes + OldBytes);
    fs::path err = folder.path.parent_path() / "console.err";
    std::string command = "cd \"" + folder.path.string() +
                          "\" && unshare -m sh -c 'mount --bind mounted_m_out.dat m_out.dat && exec " +
                          program_command(STATION_MEANS_EXE) + "' > /dev/null 2> \"" + err.string() + "\" < /dev/null";
    int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 0) << read_path(err);
    EXPECT_EQ(read_path(err), "");
    EXPECT_EQ(read_file(folder, "mounted_m_out.dat"), NewMeans);
    EXPECT_EQ(read_file(folder, "m_out.dat"), OldBytes);  // the name beneath the mount, untouched
    EXPECT_EQ(read_file(folder, "info_out.dat"), NewReport);
    EXPECT_EQ(temporaries_in(folder.path), std::vector<std::string>{});
}

// A result owned by another user, which the run may write but whose owner
// a new file could not take, is written in place and keeps its owner.
TEST_F(ResultReplacingTest, ResultOfAnotherOwnerIsWrittenInPlace) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a result file another owner than the run's";
    if (!can_run_without_rights()) GTEST_SKIP() << "runs as root without setpriv: no user without rights to run as";
    write_file(folder, "m_out.dat", OldBytes + OldBytes);
    fs::permissions(folder.path / "m_out.dat", fs::perms::all);
    fs::permissions(folder.path, fs::perms::all);
    struct stat before;
    ASSERT_EQ(::stat((folder.path / "m_out.dat").c_str(), &before), 0);
    ASSERT_EQ(before.st_uid, 0u);
    RunResult result = run_without_rights(folder, "");
    EXPECT_EQ(result.exit_status, 0) << result.errors;
    EXPECT_EQ(read_file(folder, "m_out.dat"), NewMeans);
    struct stat after;
    ASSERT_EQ(::stat((folder.path / "m_out.dat").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_uid, 0u);
    EXPECT_EQ(temporaries_in(folder.path), std::vector<std::string>{});
}

// --- Replaced by rename ----------------------------------------------------------

// A result that the run may not write fails as it always did, and the old
// file stays as it was; the other results are still replaced.
TEST_F(ResultReplacingTest, ResultOfModeFourFourFourFailsAndStaysWhole) {
    if (!can_run_without_rights()) GTEST_SKIP() << "runs as root without setpriv: no user without rights to run as";
    for (const char* name : {"info_out.dat", "m_out.dat"}) {
        SCOPED_TRACE(name);
        RunFolder own = make_run_folder();
        write_file(own, "info.dat", Parameters);
        write_file(own, "tabl.dat", List);
        write_file(own, "tAr.dat", StationA);
        write_file(own, name, OldBytes);
        fs::permissions(own.path / name, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        fs::permissions(own.path, fs::perms::all);
        RunResult result = run_without_rights(own, "");
        EXPECT_EQ(result.exit_status, 1);
        EXPECT_EQ(result.errors, std::string("station_means: cannot write \"") + name + "\": Permission denied\r\n");
        EXPECT_EQ(read_file(own, name), OldBytes);
        std::string other = std::string(name) == "m_out.dat" ? "info_out.dat" : "m_out.dat";
        EXPECT_EQ(read_file(own, other), other == "m_out.dat" ? NewMeans : NewReport);
        EXPECT_EQ(temporaries_in(own.path), std::vector<std::string>{});
        remove_run_folder(own);
    }
}

// A symbolic link stays a link; the file it reaches, in another folder,
// is replaced there, a missing one made; the permission bits of each old
// file are kept.
TEST_F(ResultReplacingTest, SymbolicLinkedResultsReplaceTheirTargets) {
    fs::create_directories(folder.path / "kept" / "deeper");
    write_file(folder, "kept/means", OldBytes);
    fs::permissions(folder.path / "kept" / "means", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_symlink("kept/means", folder.path / "m_out.dat");
    fs::create_symlink("kept/report", folder.path / "info_out.dat");  // reaches no file yet
    // A link to a link, the second relative to its own folder.
    fs::create_symlink("deeper/../table", folder.path / "kept" / "table_link");
    fs::create_symlink("kept/table_link", folder.path / "m_out.csv");
    RunResult result = run();
    EXPECT_EQ(result.exit_status, 0) << result.errors;
    for (const char* name : {"m_out.dat", "info_out.dat", "m_out.csv"})
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(folder.path / name))) << name;
    EXPECT_EQ(read_file(folder, "kept/means"), NewMeans);
    EXPECT_EQ(read_file(folder, "kept/report"), NewReport);
    EXPECT_EQ(read_file(folder, "kept/table"), read_file(folder, "m_out.csv"));
    EXPECT_NE(read_file(folder, "kept/table"), "");
    EXPECT_EQ(fs::status(folder.path / "kept" / "means").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(temporaries_in(folder.path), std::vector<std::string>{});
    EXPECT_EQ(temporaries_in(folder.path / "kept"), std::vector<std::string>{});
}

// --- The files' identity in pass 2 -----------------------------------------------

// A station list that is the report (a link to it) is read in pass 2 as the
// new report: its first entry, code 1961, is then the station selected
// first, whose means the means file holds.
TEST_F(ResultReplacingTest, StationListThatIsTheReportReadsTheNewReportInPassTwo) {
    write_file(folder, "info_out.dat", List);
    fs::remove(folder.path / "tabl.dat");
    fs::create_symlink("info_out.dat", folder.path / "tabl.dat");
    write_file(folder, "t1961r.dat", record(1961, "7") + record(1962, "8"));
    RunResult result = run();
    EXPECT_EQ(result.exit_status, 0) << result.errors;
    EXPECT_EQ(result.console, "tAr.dat\r\n");
    EXPECT_EQ(read_file(folder, "info_out.dat"), NewReport);
    EXPECT_EQ(read_file(folder, "m_out.dat"), "1961 7\r\n1962 8\r\n");
    EXPECT_EQ(result.errors, "station_means: warning: tabl.dat: its station list changed during the run: its entries "
                             "now name other stations than when the stations were selected, so m_out.dat may not "
                             "match info_out.dat\r\n");
}

// A station list that is the report, read in pass 2 as the new report, is
// named as changed during the run once, at the end of that reading: by its
// number of entries where that differs, else by its codes; one that reads as
// it did before gives no warning; each counts under --strict.
TEST_F(ResultReplacingTest, StationListThatIsTheReportIsNamedWhenItChanged) {
    struct Case {
        const char* name;
        std::string old_report;  // the list that pass 1 reads
        const char* arguments;
        int status;
        std::string errors;
    };
    const std::string changed = "station_means: warning: tabl.dat: its station list changed during the run: ";
    const std::string may_not_match = ", so m_out.dat may not match info_out.dat\r\n";
    // The new report of an old list of n entries reads as (3 + n) / 4
    // entries, the first of code 1961, the second of the code of the flag of
    // the old second entry.
    const Case cases[] = {
        {"another code at entry 2, and fewer entries", "1961 1962 0 1\r\nB 0 0 0\r\n0 0 0 0\r\n0 0 0 0\r\n0 0 0 0\r\n",
         "", 0, changed + "it now holds 2 entries, not the 5 it held when the stations were selected" + may_not_match},
        {"another code at entry 1", List, "", 0,
         changed + "its entries now name other stations than when the stations were selected" +
             may_not_match},
        {"fewer entries", "1961 1962 0 1\r\n0 0 0 0\r\n", "", 0,
         changed + "it now holds 1 entry, not the 2 it held when the stations were selected" + may_not_match},
        {"another code, strict", List, "--strict", 4,
         changed + "its entries now name other stations than when the stations were selected" +
             may_not_match},
        {"fewer entries, strict", "1961 1962 0 1\r\n0 0 0 0\r\n", "--strict", 4,
         changed + "it now holds 1 entry, not the 2 it held when the stations were selected" + may_not_match},
        {"read as it was, strict", NewReport, "--strict", 0, ""},
    };
    // Stations that read cleanly and are not selected: only the list warns.
    write_file(folder, "tBr.dat", record(1970, "1"));
    write_file(folder, "t0r.dat", record(1970, "1"));
    write_file(folder, "t1961r.dat", record(1961, "7") + record(1962, "8"));
    fs::remove(folder.path / "tabl.dat");
    fs::create_symlink("info_out.dat", folder.path / "tabl.dat");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(folder, "info_out.dat", c.old_report);
        RunResult result = run(c.arguments);
        EXPECT_EQ(result.exit_status, c.status);
        EXPECT_EQ(result.errors, c.errors);
    }
}

// The table never overwrites another result, even one this run makes anew
// and that is not yet under its name when the table is begun: a link from
// the table to it, or from it to the table.
TEST_F(ResultReplacingTest, TableLinkedToANewResultIsRefused) {
    struct Case {
        const char* link;
        const char* other;
    };
    for (const Case c : {Case{"m_out.csv", "info_out.dat"}, Case{"m_out.csv", "m_out.dat"},
                         Case{"info_out.dat", "info_out.dat"}, Case{"m_out.dat", "m_out.dat"}}) {
        SCOPED_TRACE(std::string(c.link) + " linked, the same as " + c.other);
        for (const char* name : {"info_out.dat", "m_out.dat", "m_out.csv"}) {
            std::error_code ignored;
            fs::remove(folder.path / name, ignored);
        }
        bool from_table = std::string(c.link) == "m_out.csv";
        fs::create_symlink(from_table ? c.other : "m_out.csv", folder.path / c.link);
        RunResult result = run();
        EXPECT_EQ(result.exit_status, 1);
        EXPECT_EQ(result.errors,
                  std::string("station_means: cannot write \"m_out.csv\": it is the same file as \"") + c.other + "\"\r\n");
        std::string other_file = from_table ? c.other : "m_out.csv";
        EXPECT_EQ(read_file(folder, other_file), std::string(c.other) == "m_out.dat" ? NewMeans : NewReport);
    }
}

// --- A run stopped in pass 2 -----------------------------------------------------

// A run held in pass 2, every result begun: standard error is a full pipe,
// and its first warning (station B selected with no record in the period)
// waits until the test reads the pipe.
class HeldRunTest : public ResultReplacingTest {
protected:
    void SetUp() override {
        ResultReplacingTest::SetUp();
        write_file(folder, "tabl.dat", "A 0 0 0\r\nB 0 0 0\r\n");
        write_file(folder, "tBr.dat", record(1950, "1") + record(1970, "1"));
        for (const char* name : {"info_out.dat", "m_out.dat", "m_out.csv"}) write_file(folder, name, OldBytes);
    }
    void TearDown() override {
        if (errors_reader >= 0) ::close(errors_reader);
        if (child > 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        }
        ResultReplacingTest::TearDown();
    }

    // Starts the run and waits until its three temporary files are there.
    bool start_held_run() {
        int errors[2];
        if (::pipe2(errors, O_CLOEXEC) != 0) return false;
        ::fcntl(errors[1], F_SETFL, ::fcntl(errors[1], F_GETFL) | O_NONBLOCK);
        const std::string filler(4096, '#');
        while (::write(errors[1], filler.data(), filler.size()) > 0) filled += filler.size();
        while (::write(errors[1], filler.data(), 1) > 0) ++filled;
        ::fcntl(errors[1], F_SETFL, ::fcntl(errors[1], F_GETFL) & ~O_NONBLOCK);
        std::string command = "cd \"" + folder.path.string() + "\" && exec " + program_command(STATION_MEANS_EXE) +
                              " --table < /dev/null > /dev/null";
        child = ::fork();
        if (child == 0) {
            ::dup2(errors[1], STDERR_FILENO);
            ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(errors[1]);
        errors_reader = errors[0];
        for (int waited = 0; waited < 30000; ++waited) {
            if (temporaries_in(folder.path).size() == 3) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    // Reads standard error to its end and waits for the run; its wait status.
    int finish_run(std::string& errors_text) {
        char chunk[4096];
        for (ssize_t got; (got = ::read(errors_reader, chunk, sizeof chunk)) != 0;)
            if (got > 0) errors_text.append(chunk, static_cast<std::size_t>(got));
            else if (errno != EINTR) break;
        errors_text.erase(0, std::min(filled, errors_text.size()));
        int status = 0;
        ::waitpid(child, &status, 0);
        child = -1;
        return status;
    }
    void expect_old_results() {
        for (const char* name : {"info_out.dat", "m_out.dat", "m_out.csv"}) EXPECT_EQ(read_file(folder, name), OldBytes) << name;
    }

    pid_t child = -1;
    int errors_reader = -1;
    std::size_t filled = 0;
};

class StoppingSignalTest : public HeldRunTest, public ::testing::WithParamInterface<int> {};

// The temporary files go, the old results stay, and the run dies of the
// signal itself, as a shell or a script's loop expects.
TEST_P(StoppingSignalTest, RemovesTemporariesAndDiesOfTheSignal) {
    ASSERT_TRUE(start_held_run()) << "the run did not begin its result files";
    ::kill(child, GetParam());
    std::string errors_text;
    int status = finish_run(errors_text);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == GetParam()) << "wait status " << status;
    EXPECT_EQ(temporaries_in(folder.path), std::vector<std::string>{});
    expect_old_results();
}

INSTANTIATE_TEST_SUITE_P(EverySignal, StoppingSignalTest, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& c) {
                             return std::string(c.param == SIGINT ? "Interrupt" : c.param == SIGTERM ? "Terminate" : "HangUp");
                         });

// A run killed outright leaves the old results whole and its temporary
// files behind, each named after its result and the run's process.
TEST_F(HeldRunTest, KilledRunLeavesOldResultsAndNamedTemporaries) {
    ASSERT_TRUE(start_held_run()) << "the run did not begin its result files";
    pid_t run = child;
    ::kill(child, SIGKILL);
    std::string errors_text;
    (void)finish_run(errors_text);
    expect_old_results();
    std::vector<std::string> left = temporaries_in(folder.path);
    ASSERT_EQ(left.size(), 3u);
    for (const std::string& name : left) {
        bool named_after_a_result = name.starts_with("info_out.dat.") || name.starts_with("m_out.dat.") ||
                                    name.starts_with("m_out.csv.");
        EXPECT_TRUE(named_after_a_result) << name;
        // Under an emulator the process signalled may not be the one that named it.
#ifndef STATION_MEANS_EMULATOR
        EXPECT_NE(name.find(TemporaryMark + std::to_string(run) + "-"), std::string::npos) << name;
#else
        (void)run;
#endif
    }
}

// A rename that fails at the end (the report's name taken by a folder while
// the run was held) is reported after the run's other messages, in the words
// of a write that failed; its temporary file goes and the others are renamed.
TEST_F(HeldRunTest, FailedRenameIsReportedAtTheEnd) {
    ASSERT_TRUE(start_held_run()) << "the run did not begin its result files";
    fs::remove(folder.path / "info_out.dat");
    fs::create_directories(folder.path / "info_out.dat" / "inside");
    std::string errors_text;
    int status = finish_run(errors_text);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "wait status " << status;
    std::vector<std::string> lines = lines_of(errors_text);
    ASSERT_EQ(lines.size(), 2u) << errors_text;
    EXPECT_TRUE(lines[0].starts_with("station_means: warning: tBr.dat: selected")) << lines[0];
    EXPECT_TRUE(lines[1].starts_with("station_means: cannot write \"info_out.dat\": ")) << lines[1];
    EXPECT_TRUE(fs::is_directory(folder.path / "info_out.dat"));
    EXPECT_EQ(read_file(folder, "m_out.dat"), NewMeans);
    EXPECT_EQ(temporaries_in(folder.path), std::vector<std::string>{});
}

#endif

}  // namespace
