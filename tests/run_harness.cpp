// Runs through the system's command interpreter, which exists both on POSIX
// and on Windows.
#include "run_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#ifdef _WIN32
#include <process.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

std::string unique_suffix() {
    static std::atomic<unsigned> counter{0};
    auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
#ifdef _WIN32
    long long pid = static_cast<long long>(::_getpid());
#else
    long long pid = static_cast<long long>(::getpid());
#endif
    std::ostringstream name;
    name << pid << '_' << ticks << '_' << counter++;
    return name.str();
}

std::string quoted(const fs::path& path) { return "\"" + path.string() + "\""; }

}  // namespace

// The command that starts the program. The build names it by a host path:
// under wine a Unix absolute path is reachable on drive Z:, and cmd.exe would
// otherwise take it as relative to the run folder's drive. A Linux cross
// build has no binfmt_misc to rely on, so its emulator is named first.
std::string program_command(const std::string& executable) {
#ifdef _WIN32
    if (!executable.empty() && executable[0] == '/') {
        std::string windows_path = "Z:" + executable;
        std::replace(windows_path.begin(), windows_path.end(), '/', '\\');
        return quoted(fs::path(windows_path));
    }
#endif
#ifdef STATION_MEANS_EMULATOR
    return std::string(STATION_MEANS_EMULATOR) + " " + quoted(fs::path(executable));
#else
    return quoted(fs::path(executable));
#endif
}

RunFolder make_run_folder() {
    RunFolder folder;
    folder.path = fs::temp_directory_path() / ("station_means_run_" + unique_suffix());
    fs::create_directories(folder.path / "work");
    folder.path /= "work";
    return folder;
}

void remove_run_folder(RunFolder& folder) {
    if (folder.path.empty()) return;
    std::error_code ignored;
    fs::remove_all(folder.path.parent_path(), ignored);
    folder.path.clear();
}

void write_file(const RunFolder& folder, const std::string& name, const std::string& bytes) {
    std::ofstream out(folder.path / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write fixture " + name);
}

std::string read_path(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string read_file(const RunFolder& folder, const std::string& name) { return read_path(folder.path / name); }

bool file_exists(const RunFolder& folder, const std::string& name) {
    std::error_code ignored;
    return fs::exists(fs::symlink_status(folder.path / name, ignored));
}

std::vector<std::string> folder_entries(const RunFolder& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder.path)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

RunResult run_in_folder(const RunFolder& folder, const std::string& executable, const std::string& arguments,
                        int bound_seconds) {
    fs::path out = folder.path.parent_path() / "console.out";
    fs::path err = folder.path.parent_path() / "console.err";
    std::string program = program_command(executable);
#ifdef _WIN32
    (void)bound_seconds;  // no timeout(1) here: the caller judges the elapsed time
    std::string command = "cd /d " + quoted(folder.path) + " && " + program + " " + arguments +
                          " > " + quoted(out) + " 2> " + quoted(err) + " < NUL";
    // cmd.exe drops the outer quotes of a command that starts with one.
    command = "\"" + command + "\"";
#else
    // A run that waits on a FIFO or reads a device forever is stopped by
    // timeout(1) where there is one, instead of hanging the suite.
    static const bool has_timeout = std::system("command -v timeout > /dev/null 2>&1") == 0;
    if (bound_seconds > 0 && has_timeout) program = "timeout -k 5 " + std::to_string(bound_seconds) + " " + program;
    std::string command = "cd " + quoted(folder.path) + " && " + program + " " + arguments +
                          " > " + quoted(out) + " 2> " + quoted(err) + " < /dev/null";
#endif
    int raw = std::system(command.c_str());
    RunResult result;
#ifdef _WIN32
    result.exit_status = raw;
#else
    result.exit_status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + (WIFSIGNALED(raw) ? WTERMSIG(raw) : 0);
#endif
    result.console = read_path(out);
    result.errors = read_path(err);
    return result;
}

std::string crlf(const std::string& text) {
    std::string result;
    for (char c : text) {
        if (c == '\n') result += '\r';
        result += c;
    }
    return result;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));  // a line without CR LF: caught by the callers
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

bool ends_every_line_in_crlf(const std::string& text) {
    if (text.empty()) return true;
    if (text.size() < 2 || text.compare(text.size() - 2, 2, "\r\n") != 0) return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return false;
    return true;
}

std::vector<std::vector<std::string>> csv_rows(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string field;
    std::size_t i = 0;
    bool field_started = false;
    while (i < text.size()) {
        char c = text[i];
        if (c == '"' && !field_started && field.empty()) {
            // A quoted field: "" stands for one quote, and it ends at the lone one.
            ++i;
            for (;;) {
                if (i >= text.size()) return {};
                if (text[i] == '"') {
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        field += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += text[i++];
            }
            field_started = true;
            if (i < text.size() && text[i] != ',' && text[i] != '\r') return {};
            continue;
        }
        if (c == ',') {
            row.push_back(field);
            field.clear();
            field_started = false;
            ++i;
        } else if (c == '\r') {
            if (i + 1 >= text.size() || text[i + 1] != '\n') return {};
            row.push_back(field);
            rows.push_back(row);
            row.clear();
            field.clear();
            field_started = false;
            i += 2;
        } else if (c == '"' || c == '\n') {
            return {};  // a quote inside a bare field, or a bare LF
        } else {
            field += c;
            field_started = true;
            ++i;
        }
    }
    if (!row.empty() || !field.empty()) return {};  // the last row has no CR LF
    return rows;
}

std::string table_mismatch(const std::string& table, const std::string& means) {
    std::vector<std::vector<std::string>> rows = csv_rows(table);
    if (rows.empty()) return "m_out.csv is no CSV in CR LF lines";
    const std::vector<std::string> header{"entry", "code", "year", "mean", "valid_months", "valid_mean"};
    if (rows[0] != header) return "m_out.csv has another header";
    std::vector<std::string> lines = lines_of(means);
    if (rows.size() != lines.size() + 1)
        return "m_out.csv has " + std::to_string(rows.size() - 1) + " rows for " + std::to_string(lines.size()) +
               " means lines";
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::vector<std::string>& row = rows[n + 1];
        if (row.size() != header.size()) return "row " + std::to_string(n + 1) + " has another number of fields";
        if (row[2] + " " + row[3] != lines[n])
            return "row " + std::to_string(n + 1) + " tells of \"" + row[2] + " " + row[3] + "\", the means line of \"" +
                   lines[n] + "\"";
    }
    return "";
}

namespace {

// A copy of the folder that is the same files: regular files and folders
// copied, symbolic links copied as links. False when the folder holds
// anything a copy cannot be (a hard link, a FIFO, a device).
bool copy_folder(const fs::path& from, const fs::path& to) {
    for (const auto& entry : fs::directory_iterator(from)) {
        fs::path target = to / entry.path().filename();
        fs::file_status status = entry.symlink_status();
        if (fs::is_symlink(status)) {
            fs::copy_symlink(entry.path(), target);
        } else if (fs::is_directory(status)) {
            fs::create_directory(target);
            if (!copy_folder(entry.path(), target)) return false;
        } else if (fs::is_regular_file(status) && fs::hard_link_count(entry.path()) == 1) {
            fs::copy_file(entry.path(), target);
        } else {
            return false;
        }
    }
    return true;
}

bool is_regular(const fs::path& path) {
    std::error_code ignored;
    return fs::is_regular_file(fs::symlink_status(path, ignored));
}

// The bytes of a result that is a file, through a link or not; a folder or
// a device in its place reads as nothing.
std::string result_bytes(const fs::path& path) {
    std::error_code ignored;
    return fs::is_regular_file(fs::status(path, ignored)) ? read_path(path) : std::string();
}

}  // namespace

RunResult run_also_with_table(const RunFolder& folder, const std::string& executable, const std::string& arguments,
                              int bound_seconds) {
    RunFolder twin = make_run_folder();
    bool copied = copy_folder(folder.path, twin.path);
    RunResult plain = run_in_folder(folder, executable, arguments, bound_seconds);
    if (!copied) {
        remove_run_folder(twin);
        return plain;
    }
    RunResult with_table = run_in_folder(twin, executable, "--table " + arguments, bound_seconds);
    SCOPED_TRACE("the same run with --table");
    EXPECT_EQ(with_table.exit_status, plain.exit_status);
    EXPECT_TRUE(with_table.console == plain.console) << "another console listing";
    EXPECT_EQ(with_table.errors, plain.errors);
    for (const char* name : {"info_out.dat", "m_out.dat"}) {
        EXPECT_EQ(file_exists(twin, name), file_exists(folder, name)) << name;
        EXPECT_TRUE(result_bytes(twin.path / name) == result_bytes(folder.path / name)) << name << " differs";
    }
    // A run without usable run parameters leaves the table as it was, like
    // the other results; one that completes writes it beside the means file.
    bool without_parameters = plain.exit_status == 1 && (plain.errors.rfind("station_means: cannot read \"info.dat\"", 0) == 0 ||
                                                         plain.errors.rfind("station_means: \"info.dat\" does not", 0) == 0);
    if (without_parameters) {
        EXPECT_EQ(file_exists(twin, "m_out.csv"), file_exists(folder, "m_out.csv"));
        EXPECT_TRUE(result_bytes(twin.path / "m_out.csv") == result_bytes(folder.path / "m_out.csv"))
            << "m_out.csv was touched";
    } else if (plain.exit_status != 3 && is_regular(twin.path / "m_out.dat")) {
        EXPECT_TRUE(is_regular(twin.path / "m_out.csv")) << "no m_out.csv beside m_out.dat";
        EXPECT_EQ(table_mismatch(read_file(twin, "m_out.csv"), read_file(twin, "m_out.dat")), "");
    }
    remove_run_folder(twin);
    return plain;
}
