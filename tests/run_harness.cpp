// Runs through the system's command interpreter, which exists both on POSIX
// and on Windows.
#include "run_harness.h"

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
