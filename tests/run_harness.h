// Whole runs of the built executable in a fresh temporary folder, with the
// bytes it writes read back exactly.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

struct RunFolder {
    std::filesystem::path path;
};

struct RunResult {
    int exit_status = -1;
    std::string console;  // standard output
    std::string errors;   // standard error
};

// A new empty folder, removed again by remove_run_folder.
RunFolder make_run_folder();
void remove_run_folder(RunFolder& folder);

// A test, or a table of cases (`InRunFolder<::testing::TestWithParam<Case>>`),
// that runs in a fresh folder of its own, removed after it.
template <class Test = ::testing::Test>
class InRunFolder : public Test {
protected:
    void SetUp() override { folder = make_run_folder(); }
    void TearDown() override { remove_run_folder(folder); }
    RunFolder folder;
};

void write_file(const RunFolder& folder, const std::string& name, const std::string& bytes);
std::string read_file(const RunFolder& folder, const std::string& name);
bool file_exists(const RunFolder& folder, const std::string& name);
// Names of the entries of the folder, sorted.
std::vector<std::string> folder_entries(const RunFolder& folder);

// Runs the executable with the folder as working directory; the console and
// error output are captured outside the folder.
// With bound_seconds > 0 the run is stopped after that long where timeout(1)
// exists, and then ends with its status 124.
RunResult run_in_folder(const RunFolder& folder, const std::string& executable, const std::string& arguments = "",
                        int bound_seconds = 0);

// The run as run_in_folder makes it, and the same run with --table in a
// copy of the folder made before it: the copy must end with the same exit
// status, console, standard error, selection report and means file, and
// m_out.csv must tell of the means file's lines, one row each. Checked with
// GoogleTest expectations; the plain run's result is given back. A folder
// whose copy would not be the same files (hard links, FIFOs) is run once.
RunResult run_also_with_table(const RunFolder& folder, const std::string& executable,
                              const std::string& arguments = "", int bound_seconds = 0);

// The fields of each row of a CSV text in CR LF lines, quotes undone; rows
// that are no well-formed CSV give an empty list.
std::vector<std::vector<std::string>> csv_rows(const std::string& text);

// What is wrong with `table` as the table of `means`: empty when its header
// and its rows' year and mean tell of the means lines one for one.
std::string table_mismatch(const std::string& table, const std::string& means);

// The shell command that starts the executable on this platform (a wine
// drive path, or the emulator of a cross build first).
std::string program_command(const std::string& executable);

// The whole content of a file, empty when it cannot be read.
std::string read_path(const std::filesystem::path& path);

// Turns "a\nb\n" into "a\r\nb\r\n": expected files are written readably.
std::string crlf(const std::string& text);

// The lines of a console, error or result text, without their CR LF.
std::vector<std::string> lines_of(const std::string& text);

// Every line, the last one included, ends in CR LF, and no LF stands alone.
bool ends_every_line_in_crlf(const std::string& text);
