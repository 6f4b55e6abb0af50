// The only place that knows the operating system: POSIX here, the C runtime's
// low-level calls on Windows.
#include "platform_files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#ifdef _WIN32
#include <direct.h>
#include <io.h>
#include <stdio.h>
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <csignal>
#include <poll.h>
#include <unistd.h>
#endif

namespace {

// Room for an error line and its CR LF on the stack; longer ones are written
// in two pieces.
constexpr std::size_t ErrorLineBytes = 512;

// Which file an open descriptor reaches, whatever name it was opened by: a
// link to a file has the identity of that file.
struct FileIdentity {
    std::uint64_t volume = 0;
    std::uint64_t index = 0;
    bool known = false;
};

#ifdef _WIN32
constexpr int StdoutFd = 1;
constexpr int StderrFd = 2;
int sys_open_read(const char* name) { return _open(name, _O_RDONLY | _O_BINARY | _O_NOINHERIT); }
int sys_open_write(const char* name, bool truncate) {
    return _open(name, _O_WRONLY | _O_CREAT | (truncate ? _O_TRUNC : 0) | _O_BINARY | _O_NOINHERIT,
                 _S_IREAD | _S_IWRITE);
}
// Cuts a regular file at the place written up to; 0 or the error number.
int cut_at_written_end(int fd) {
    long long end = _lseeki64(fd, 0, SEEK_CUR);
    struct _stat64 info;
    if (end < 0 || _fstat64(fd, &info) != 0 || (info.st_mode & _S_IFMT) != _S_IFREG || info.st_size <= end) return 0;
    return _chsize_s(fd, end);
}
long sys_read(int fd, char* bytes, std::size_t size) {
    unsigned int chunk = size > (1u << 30) ? (1u << 30) : static_cast<unsigned int>(size);
    return _read(fd, bytes, chunk);
}
long sys_write(int fd, const char* bytes, std::size_t size) {
    unsigned int chunk = size > (1u << 30) ? (1u << 30) : static_cast<unsigned int>(size);
    return _write(fd, bytes, chunk);
}
int sys_close(int fd) { return _close(fd); }
// st_ino is always 0 here: the volume and the file index name the file.
FileIdentity file_identity(int fd) {
    HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    BY_HANDLE_FILE_INFORMATION info;
    if (handle == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(handle, &info)) return {};
    return {info.dwVolumeSerialNumber, (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow, true};
}
// The identity is not asked for here: it costs more than the opening itself.
bool is_regular_file(int fd, std::int64_t& size, FileIdentity&) {
    struct _stat64 info;
    if (_fstat64(fd, &info) != 0 || (info.st_mode & _S_IFMT) != _S_IFREG) return false;
    size = static_cast<std::int64_t>(info.st_size);
    return true;
}
// A pipe is written in blocking mode here: a full one holds the write itself.
bool waited_until_writable(int, int) { return false; }
// Windows refuses to open a directory at all (EACCES), where POSIX opens it
// and the type check refuses it: a name that exists but is no regular file
// is given the same reason on both.
bool names_other_than_regular_file(const char* name) {
    struct _stat64 info;
    return _stat64(name, &info) == 0 && (info.st_mode & _S_IFMT) != _S_IFREG;
}
// The console streams start in text mode, which would turn the CR LF of every
// line into CR CR LF. They are switched before the first byte reaches either,
// whichever message comes first: the storage message precedes the run.
void binary_console() {
    static bool done = false;
    if (done) return;
    _setmode(StdoutFd, _O_BINARY);
    _setmode(StderrFd, _O_BINARY);
    done = true;
}
#else
constexpr int StdoutFd = STDOUT_FILENO;
constexpr int StderrFd = STDERR_FILENO;
// O_NONBLOCK: opening a FIFO without a writer must not wait for one.
int sys_open_read(const char* name) { return ::open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); }
int sys_open_write(const char* name, bool truncate) {
    return ::open(name, O_WRONLY | O_CREAT | (truncate ? O_TRUNC : 0) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
}
// Cuts a regular file at the place written up to; 0 or the error number.
int cut_at_written_end(int fd) {
    off_t end = ::lseek(fd, 0, SEEK_CUR);
    struct stat info;
    if (end < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= end) return 0;
    return ::ftruncate(fd, end) == 0 ? 0 : errno;
}
long sys_read(int fd, char* bytes, std::size_t size) { return static_cast<long>(::read(fd, bytes, size)); }
long sys_write(int fd, const char* bytes, std::size_t size) { return static_cast<long>(::write(fd, bytes, size)); }
int sys_close(int fd) { return ::close(fd); }
FileIdentity identity_of(const struct stat& info) {
    return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino), true};
}
FileIdentity file_identity(int fd) {
    struct stat info;
    if (::fstat(fd, &info) != 0) return {};
    return identity_of(info);
}
bool is_regular_file(int fd, std::int64_t& size, FileIdentity& identity) {
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return false;
    size = static_cast<std::int64_t>(info.st_size);
    identity = identity_of(info);
    return true;
}
// A result file that is a FIFO with a reader is written as usual: back to
// blocking writes once it is open.
void make_blocking(int fd) {
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}
// A console stream that whoever started the run left non-blocking (a pipe to
// a slow reader) is waited on while it is full, so that no line is lost.
// True when the write that failed with `error` can be tried again.
bool waited_until_writable(int fd, int error) {
    if (error != EAGAIN && error != EWOULDBLOCK) return false;
    pollfd stream{fd, POLLOUT, 0};
    for (;;) {
        // Ready, or in error or hung up: the next write says which.
        if (::poll(&stream, 1, -1) > 0) return true;
        if (errno != EINTR) return false;
    }
}
#endif

// The result files being written: the means file, and the table beside it.
struct ResultBeingWritten {
    int fd = -1;
    FileIdentity identity;
    std::int64_t size = 0;  // bytes written to it so far; -1 once a write failed
};
constexpr int MostResultsOpen = 2;
ResultBeingWritten being_written[MostResultsOpen];

ResultBeingWritten* result_being_written(int fd) {
    for (ResultBeingWritten& result : being_written)
        if (result.fd == fd) return &result;
    return nullptr;
}

bool same_file(const FileIdentity& a, const FileIdentity& b) {
    return a.known && b.known && a.volume == b.volume && a.index == b.index;
}

// Whether the input file just opened on `fd`, `size` bytes long, is a
// result file being written, reached through a link.
bool is_result_being_written(int fd, std::int64_t size, FileIdentity identity) {
    for (const ResultBeingWritten& result : being_written) {
        if (!result.identity.known) continue;
#ifdef _WIN32
        // Only a file of the size written so far can be it: the identity is
        // asked for only then.
        if (result.size >= 0 && size != result.size) continue;
        if (!identity.known) identity = file_identity(fd);
#else
        (void)fd;
        (void)size;
#endif
        if (same_file(identity, result.identity)) return true;
    }
    return false;
}

// The file a name reaches, links followed; unknown when there is none.
FileIdentity named_file_identity(const std::string& name) {
#ifdef _WIN32
    int fd = _open(name.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    if (fd < 0) return {};
    FileIdentity identity = file_identity(fd);
    _close(fd);
    return identity;
#else
    struct stat info;
    if (::stat(name.c_str(), &info) != 0) return {};
    return identity_of(info);
#endif
}

int write_all(int fd, const char* bytes, std::size_t size) {
    while (size > 0) {
        long written = sys_write(fd, bytes, size);
        if (written < 0) {
            int error = errno;
            if (error == EINTR || waited_until_writable(fd, error)) continue;
            return error;
        }
        if (written == 0) return EIO;
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return 0;
}

}  // namespace

bool names_working_folder_file(const std::string& name) {
    if (name.empty()) return false;
    for (char c : name) {
        if (c == '/' || c == '\0') return false;
#ifdef _WIN32
        if (c == '\\' || c == ':') return false;
#endif
    }
    return true;
}

int open_input_file(const std::string& name, InputFile& file) {
    file.fd = -1;
    if (!names_working_folder_file(name)) return NotInWorkingFolder;
    int fd = sys_open_read(name.c_str());
    if (fd < 0) {
        int error = errno;
#ifdef _WIN32
        if (names_other_than_regular_file(name.c_str())) return NotRegularFile;
#endif
        return error;
    }
    std::int64_t size = 0;
    FileIdentity identity;
    if (!is_regular_file(fd, size, identity)) {
        sys_close(fd);
        return NotRegularFile;
    }
    file.fd = fd;
    file.size = size;
    file.taken = 0;
    // A station data file that is the means file being written (a link to
    // it) would give back whatever part of the means the write buffer has
    // flushed so far: it holds no records for this pass.
    file.at_end = is_result_being_written(fd, size, identity);
    return 0;
}

std::size_t read_input_file(InputFile& file, char* bytes, std::size_t size) {
    // A regular file whose read came back short once every byte it held was
    // taken is at its end: no further read is spent to learn it, which on a
    // long station list of short files is a good part of the system calls.
    // A file that gives its size as 0 (those the kernel makes up as they are
    // read, reached through a link) is read until a read gives nothing.
    if (file.fd < 0 || file.at_end) return 0;
    for (;;) {
        long got = sys_read(file.fd, bytes, size);
        if (got >= 0) {
            file.taken += got;
            if (static_cast<std::size_t>(got) < size && file.size > 0 && file.taken >= file.size) file.at_end = true;
            return static_cast<std::size_t>(got);
        }
        if (errno != EINTR) return 0;
    }
}

void close_input_file(InputFile& file) {
    if (file.fd >= 0) sys_close(file.fd);
    file.fd = -1;
}

int create_result_file(const std::string& name, ResultFile& file, ResultReplacing replacing) {
    file.fd = -1;
    bool truncate = replacing == ResultReplacing::TruncateAtOpen;
    int fd = sys_open_write(name.c_str(), truncate);
    if (fd < 0) return errno;
#ifndef _WIN32
    make_blocking(fd);
#endif
    file.fd = fd;
    file.cut_at_close = !truncate;
    // A file written over in place holds its old bytes beyond the new ones
    // until it is cut: its size tells nothing of what has been written.
    if (ResultBeingWritten* free_slot = result_being_written(-1))
        *free_slot = ResultBeingWritten{fd, file_identity(fd), truncate ? 0 : -1};
    return 0;
}

std::size_t same_file_among(const std::string& name, const std::string* const* others, std::size_t count) {
    // A name that reaches no file yet is none of them: the usual case costs
    // one look.
    FileIdentity identity = named_file_identity(name);
    if (!identity.known) return count;
    for (std::size_t i = 0; i < count; ++i)
        if (same_file(identity, named_file_identity(*others[i]))) return i;
    return count;
}

int write_result_file(ResultFile& file, const char* bytes, std::size_t size) {
    if (file.fd < 0) return EBADF;
    int error = write_all(file.fd, bytes, size);
    ResultBeingWritten* result = result_being_written(file.fd);
    if (result && result->size >= 0) result->size = error == 0 ? result->size + static_cast<std::int64_t>(size) : -1;
    return error;
}

int close_result_file(ResultFile& file) {
    if (file.fd < 0) return 0;
    if (ResultBeingWritten* result = result_being_written(file.fd)) *result = ResultBeingWritten{};
    int cut = file.cut_at_close ? cut_at_written_end(file.fd) : 0;
    int result = sys_close(file.fd) == 0 ? 0 : errno;
    file.fd = -1;
    return cut != 0 ? cut : result;
}

void prepare_console() {
#ifdef _WIN32
    binary_console();
#else
    // A listing piped into a reader that has gone (`| head`) must not end
    // the run before the result files are written: the write fails with
    // EPIPE instead, and the listing is informational.
    std::signal(SIGPIPE, SIG_IGN);
#endif
}

void write_console(const char* bytes, std::size_t size) {
    // The listing is informational: a closed or full standard output does not
    // stop the selection.
#ifdef _WIN32
    binary_console();
#endif
    (void)write_all(StdoutFd, bytes, size);
}

void write_error_text(const char* bytes, std::size_t size) {
#ifdef _WIN32
    binary_console();
#endif
    (void)write_all(StderrFd, bytes, size);
}

void write_error_line(std::string_view text) {
    // Nothing allocated: the message of a run out of memory comes this way.
    // One write a line where it fits, so no line is broken by another writer.
    char line[ErrorLineBytes];
    if (text.size() + 2 <= sizeof line) {
        std::memcpy(line, text.data(), text.size());
        std::memcpy(line + text.size(), "\r\n", 2);
        write_error_text(line, text.size() + 2);
    } else {
        write_error_text(text.data(), text.size());
        write_error_text("\r\n", 2);
    }
}

std::string describe_file_error(int error) {
    if (error == NotRegularFile) return "not a regular file";
    if (error == NotInWorkingFolder) return "names no file in the working folder";
    return std::strerror(error);
}

int enter_folder(const std::string& folder) {
    // An empty name is no folder on any system, whatever chdir makes of it.
    if (folder.empty() || folder.find('\0') != std::string::npos) return ENOENT;
#ifdef _WIN32
    return _chdir(folder.c_str()) == 0 ? 0 : errno;
#else
    return ::chdir(folder.c_str()) == 0 ? 0 : errno;
#endif
}
