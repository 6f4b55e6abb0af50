// The only place that knows the operating system: POSIX here, the C runtime's
// low-level calls on Windows.
#include "platform_files.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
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
#include <climits>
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
// An existing file opened for writing as the open above would, but neither
// created nor emptied.
int sys_open_existing_write(const char* name) { return _open(name, _O_WRONLY | _O_BINARY | _O_NOINHERIT); }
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
// An existing file opened for writing as the open above would, but neither
// created nor emptied.
int sys_open_existing_write(const char* name) { return ::open(name, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); }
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

// Whether the input file just opened on `fd`, `size` bytes long, is `file`,
// of `file_size` bytes (-1: not known). Only a file of that size can be it:
// on Windows the identity is asked for only then.
bool opened_file_is(int fd, std::int64_t size, FileIdentity& identity, const FileIdentity& file,
                    std::int64_t file_size) {
    if (!file.known) return false;
#ifdef _WIN32
    if (file_size >= 0 && size != file_size) return false;
    if (!identity.known) identity = file_identity(fd);
#else
    (void)fd;
    (void)size;
    (void)file_size;
#endif
    return same_file(identity, file);
}

// Whether the input file just opened is a result file being written in
// place, reached through a link.
bool is_result_being_written(int fd, std::int64_t size, FileIdentity& identity) {
    for (const ResultBeingWritten& result : being_written)
        if (opened_file_is(fd, size, identity, result.identity, result.size)) return true;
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

// A result written under a temporary name beside the file it replaces, from
// its creation until it is renamed over that file or removed.
enum ReplacementState : int { Unused = 0, Writing = 1, Waiting = 2 };
struct Replacement {
    volatile std::sig_atomic_t state = Unused;
    std::string temporary;  // set before the file is made, left alone until it is gone
    std::string target;  // the file it replaces, links followed
    FileIdentity replaced;  // that file when the run began writing; unknown when there was none
    std::int64_t replaced_size = 0;
    bool failed = false;  // a write failed: it replaces nothing
};
// The report, the means file and the table.
constexpr int MostReplacements = 3;
Replacement replacements[MostReplacements];
unsigned next_temporary = 0;
bool stopping_prepared = false;

// What a temporary file's name says: whose result it is (the target's name
// before it), which program made it, and which run (its process number).
constexpr char TemporaryMark[] = ".station_means-temporary-";

int free_replacement() {
    for (int i = 0; i < MostReplacements; ++i)
        if (replacements[i].state == Unused) return i;
    return NoReplacement;
}

// The replacement in `state` whose replaced file the input just opened on
// `fd` is; NoReplacement when none.
int replacement_reached(int fd, std::int64_t size, FileIdentity& identity, int state) {
    for (int i = 0; i < MostReplacements; ++i) {
        const Replacement& r = replacements[i];
        if (r.state == state && opened_file_is(fd, size, identity, r.replaced, r.replaced_size)) return i;
    }
    return NoReplacement;
}

// Every temporary file still there; called where nothing may be allocated.
void remove_temporaries() {
    for (Replacement& r : replacements) {
        if (r.state == Unused) continue;
#ifdef _WIN32
        DeleteFileA(r.temporary.c_str());
#else
        ::unlink(r.temporary.c_str());
#endif
    }
}

// A run that ends without renaming a result (out of memory in pass 2)
// leaves no temporary file behind.
void remove_temporaries_at_exit() {
    remove_temporaries();
    for (Replacement& r : replacements) r.state = Unused;
}

std::string temporary_name(const std::string& target) {
#ifdef _WIN32
    unsigned long run = GetCurrentProcessId();
#else
    unsigned long run = static_cast<unsigned long>(::getpid());
#endif
    return target + TemporaryMark + std::to_string(run) + "-" + std::to_string(next_temporary++);
}

#ifdef _WIN32
volatile LONG stopping_held = 0;

// Ctrl-C and Ctrl-Break: the temporary files go, then the console's own
// handler ends the run as it ends any program. Held back, the stop waits
// until the renames are done.
BOOL WINAPI on_console_stop(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    while (stopping_held) Sleep(1);
    remove_temporaries();
    return FALSE;
}

void prepare_stopping() {
    if (stopping_prepared) return;
    stopping_prepared = true;
    SetConsoleCtrlHandler(on_console_stop, TRUE);
    std::atexit(remove_temporaries_at_exit);
}

void block_stopping(bool) {}
void unblock_stopping() {}

int error_of_system(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return ENOENT;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_WRITE_PROTECT:
        return EROFS;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return EACCES;
    default:
        return EIO;
    }
}

std::wstring wide_name(const std::string& name) {
    int size = MultiByteToWideChar(CP_ACP, 0, name.c_str(), -1, nullptr, 0);
    std::wstring wide(size > 0 ? static_cast<std::size_t>(size) : 1, L'\0');
    if (size > 0) MultiByteToWideChar(CP_ACP, 0, name.c_str(), -1, wide.data(), size);
    return wide;
}

// The temporary file, open for writing and shared for deletion, so that a
// stop can remove it while it is still open; -1 when none could be made.
int make_temporary(Replacement& r) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        r.temporary = temporary_name(r.target);
        HANDLE handle = CreateFileA(r.temporary.c_str(), GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            if (GetLastError() == ERROR_FILE_EXISTS) continue;
            return -1;
        }
        r.state = Writing;
        int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
        if (fd < 0) {
            CloseHandle(handle);
            DeleteFileA(r.temporary.c_str());
            r.state = Unused;
        }
        return fd;
    }
    return -1;
}

// Links are not followed here: a result name that is a link or any other
// reparse point is written through in place.
bool replacing_target(const std::string& name, std::string& target) {
    DWORD attributes = GetFileAttributesA(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return false;
    target = name;
    return true;
}

// What the replaced file was: one link, a regular file, no reparse point.
struct ReplacedFile {
    FileIdentity identity;
    std::int64_t size = 0;
};

bool replaceable_file(int fd, ReplacedFile& old) {
    struct _stat64 info;
    HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    BY_HANDLE_FILE_INFORMATION about;
    if (_fstat64(fd, &info) != 0 || (info.st_mode & _S_IFMT) != _S_IFREG || handle == INVALID_HANDLE_VALUE ||
        !GetFileInformationByHandle(handle, &about) || about.nNumberOfLinks != 1)
        return false;
    old.identity = {about.dwVolumeSerialNumber, (std::uint64_t{about.nFileIndexHigh} << 32) | about.nFileIndexLow, true};
    old.size = static_cast<std::int64_t>(info.st_size);
    return true;
}

bool keeps_owner_and_mode(int, const ReplacedFile&) { return true; }

bool is_regular(int fd) {
    struct _stat64 info;
    return _fstat64(fd, &info) == 0 && (info.st_mode & _S_IFMT) == _S_IFREG;
}

int empty_file(int fd) { return _chsize_s(fd, 0); }

int rename_over(const Replacement& r) {
    if (MoveFileExW(wide_name(r.temporary).c_str(), wide_name(r.target).c_str(), MOVEFILE_REPLACE_EXISTING))
        return 0;
    return error_of_system(GetLastError());
}

void remove_file(const std::string& name) { DeleteFileA(name.c_str()); }
#else
constexpr int StoppingSignals[] = {SIGINT, SIGTERM, SIGHUP};

sigset_t stopping_signals() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : StoppingSignals) sigaddset(&set, signal);
    return set;
}

// The temporary files go; then the signal's own action, raised again, ends
// the run as it would have ended it before any result was begun.
extern "C" void on_stopping_signal(int signal) {
    remove_temporaries();
    struct sigaction own = {};
    own.sa_handler = SIG_DFL;
    sigemptyset(&own.sa_mask);
    ::sigaction(signal, &own, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signal);
}

// A signal that the run was started with ignored (nohup, a background job)
// stays ignored.
void prepare_stopping() {
    if (stopping_prepared) return;
    stopping_prepared = true;
    for (int signal : StoppingSignals) {
        struct sigaction before;
        if (::sigaction(signal, nullptr, &before) != 0 || before.sa_handler == SIG_IGN) continue;
        struct sigaction own = {};
        own.sa_handler = on_stopping_signal;
        sigfillset(&own.sa_mask);
        ::sigaction(signal, &own, nullptr);
    }
    std::atexit(remove_temporaries_at_exit);
}

sigset_t mask_before_hold;
sigset_t mask_before_block;

// Between the making of a temporary file and the mark that says it is there,
// a stop would leave it behind.
void block_stopping(bool for_hold) {
    sigset_t set = stopping_signals();
    ::sigprocmask(SIG_BLOCK, &set, for_hold ? &mask_before_hold : &mask_before_block);
}
void unblock_stopping() { ::sigprocmask(SIG_SETMASK, &mask_before_block, nullptr); }

// The file that `name` reaches through symbolic links, whether it exists or
// not; false when the links go round or cannot be read.
bool replacing_target(const std::string& name, std::string& target) {
    target = name;
    for (int hop = 0; hop < 40; ++hop) {
        struct stat info;
        if (::lstat(target.c_str(), &info) != 0) return errno == ENOENT;
        if (!S_ISLNK(info.st_mode)) return true;
        char text[PATH_MAX];
        ssize_t length = ::readlink(target.c_str(), text, sizeof text);
        if (length <= 0 || static_cast<std::size_t>(length) >= sizeof text) return false;
        std::string link(text, static_cast<std::size_t>(length));
        std::size_t slash = target.rfind('/');
        // A relative link is read from the folder the link is in.
        target = link[0] == '/' || slash == std::string::npos ? link : target.substr(0, slash + 1) + link;
    }
    return false;
}

int make_temporary(Replacement& r, mode_t mode) {
    int fd = -1;
    block_stopping(false);
    for (int attempt = 0; attempt < 100; ++attempt) {
        r.temporary = temporary_name(r.target);
        fd = ::open(r.temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) break;
    }
    if (fd >= 0) r.state = Writing;
    unblock_stopping();
    return fd;
}

using ReplacedFile = struct stat;

bool replaceable_file(int fd, ReplacedFile& old) {
    return ::fstat(fd, &old) == 0 && S_ISREG(old.st_mode) && old.st_nlink == 1;
}

// The new file takes the old one's owner, group and permission bits; false
// when they cannot be kept.
bool keeps_owner_and_mode(int fd, const ReplacedFile& old) {
    struct stat made;
    if (::fstat(fd, &made) != 0) return false;
    if ((made.st_uid != old.st_uid || made.st_gid != old.st_gid) && ::fchown(fd, old.st_uid, old.st_gid) != 0)
        return false;
    return ::fchmod(fd, old.st_mode & 07777) == 0;
}

bool is_regular(int fd) {
    struct stat info;
    return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

int empty_file(int fd) { return ::ftruncate(fd, 0) == 0 ? 0 : errno; }

int rename_over(const Replacement& r) { return ::rename(r.temporary.c_str(), r.target.c_str()) == 0 ? 0 : errno; }

void remove_file(const std::string& name) { ::unlink(name.c_str()); }

// Where a name lies, its folder's links resolved: two names that give the
// same place name one file, whether it exists yet or not.
std::string resolved_place(const std::string& path) {
    std::size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    char resolved[PATH_MAX];
    if (!::realpath(folder.c_str(), resolved)) return {};
    return std::string(resolved) + "/" + (slash == std::string::npos ? path : path.substr(slash + 1));
}
#endif

void discard_replacement(int slot) {
    Replacement& r = replacements[slot];
    block_stopping(false);
    remove_file(r.temporary);
    r.state = Unused;
    unblock_stopping();
}

// Opens the temporary file that is to replace `name`; 0 and the file, or -1
// when the result is to be written in place. `old` is the file it replaces,
// null for a new name.
int begin_replacement(const std::string& name, const ReplacedFile* old, ResultFile& file) {
    int slot = free_replacement();
    if (slot == NoReplacement) return -1;
    Replacement& r = replacements[slot];
    if (!replacing_target(name, r.target)) return -1;
    prepare_stopping();
#ifdef _WIN32
    int fd = make_temporary(r);
#else
    // Made private; the old file's bits are given to it once its owner is set.
    int fd = make_temporary(r, old ? 0600 : 0666);
#endif
    if (fd < 0) return -1;
    if (old && !keeps_owner_and_mode(fd, *old)) {
        sys_close(fd);
        discard_replacement(slot);
        return -1;
    }
#ifdef _WIN32
    r.replaced = old ? old->identity : FileIdentity{};
    r.replaced_size = old ? old->size : 0;
#else
    r.replaced = old ? identity_of(*old) : FileIdentity{};
    r.replaced_size = old ? static_cast<std::int64_t>(old->st_size) : 0;
#endif
    r.failed = false;
    file.fd = fd;
    file.replacement = slot;
    return 0;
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

// A result under its temporary name is told apart by the file it replaces.
void register_being_written(const ResultFile& file, std::int64_t size) {
    if (file.replacement != NoReplacement) return;
    if (ResultBeingWritten* free_slot = result_being_written(-1))
        *free_slot = ResultBeingWritten{file.fd, file_identity(file.fd), size};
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
    // A station data file that is the means file being written (a link to
    // it) would give back whatever part of the means the write buffer has
    // flushed so far: it holds no records for this pass.
    bool in_writing = is_result_being_written(fd, size, identity) ||
                         replacement_reached(fd, size, identity, Writing) != NoReplacement;
    // One that is a result already written, not yet renamed into place (the
    // report, in pass 2), reads the new result, as it would once in place.
    int written = in_writing ? NoReplacement : replacement_reached(fd, size, identity, Waiting);
    if (written != NoReplacement) {
        sys_close(fd);
        fd = sys_open_read(replacements[written].temporary.c_str());
        if (fd < 0) return errno;
        if (!is_regular_file(fd, size, identity)) {
            sys_close(fd);
            return NotRegularFile;
        }
    }
    file.fd = fd;
    file.size = size;
    file.taken = 0;
    file.at_end = in_writing;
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
    file = ResultFile{};
    bool truncate = replacing == ResultReplacing::TruncateAtOpen;
    // Opened first as the run has always opened it, so that a result it
    // cannot write fails in the same words; replaced only then.
    int fd = sys_open_existing_write(name.c_str());
    if (fd < 0) {
        int error = errno;
        if (error != ENOENT) return error;
        if (begin_replacement(name, nullptr, file) == 0) {
            register_being_written(file, 0);
            return 0;
        }
        fd = sys_open_write(name.c_str(), truncate);
        if (fd < 0) return errno;
    } else {
        ReplacedFile old;
        if (replaceable_file(fd, old) && begin_replacement(name, &old, file) == 0) {
            sys_close(fd);
            register_being_written(file, 0);
            return 0;
        }
        // Written through in place: emptied as the open would have emptied it.
        int error = truncate && is_regular(fd) ? empty_file(fd) : 0;
        if (error != 0) {
            sys_close(fd);
            return error;
        }
    }
#ifndef _WIN32
    make_blocking(fd);
#endif
    file.fd = fd;
    file.cut_at_close = !truncate;
    // A file written over in place holds its old bytes beyond the new ones
    // until it is cut: its size tells nothing of what has been written.
    register_being_written(file, truncate ? 0 : -1);
    return 0;
}

std::size_t same_file_among(const std::string& name, const std::string* const* others, std::size_t count) {
    // A name that reaches no file yet is none of them: the usual case costs
    // one look.
    FileIdentity identity = named_file_identity(name);
    if (identity.known) {
        for (std::size_t i = 0; i < count; ++i)
            if (same_file(identity, named_file_identity(*others[i]))) return i;
        return count;
    }
#ifndef _WIN32
    // A name that reaches no file yet may still be where another result
    // that this run makes anew will be put, through links either way.
    std::string target;
    if (!replacing_target(name, target)) return count;
    std::string place = resolved_place(target);
    if (place.empty()) return count;
    for (std::size_t i = 0; i < count; ++i) {
        std::string other;
        if (!named_file_identity(*others[i]).known && replacing_target(*others[i], other) &&
            resolved_place(other) == place)
            return i;
    }
#endif
    return count;
}

int write_result_file(ResultFile& file, const char* bytes, std::size_t size) {
    if (file.fd < 0) return EBADF;
    int error = write_all(file.fd, bytes, size);
    if (error != 0 && file.replacement != NoReplacement) replacements[file.replacement].failed = true;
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
    int error = cut != 0 ? cut : result;
    if (file.replacement != NoReplacement) {
        // A result not wholly written replaces nothing: the old file stays.
        if (error != 0 || replacements[file.replacement].failed) {
            discard_replacement(file.replacement);
            file.replacement = NoReplacement;
        } else {
            replacements[file.replacement].state = Waiting;
        }
    }
    return error;
}

void hold_stopping_signals() {
#ifdef _WIN32
    InterlockedExchange(&stopping_held, 1);
#else
    block_stopping(true);
#endif
}

void release_stopping_signals() {
#ifdef _WIN32
    InterlockedExchange(&stopping_held, 0);
#else
    ::sigprocmask(SIG_SETMASK, &mask_before_hold, nullptr);
#endif
}

#ifndef _WIN32
// The new bytes copied into the file a result replaces, in place: for a
// name that cannot be renamed over, as a file mounted on its own name (a
// container's bind mount), which today's runs wrote in place. 0 or the
// error number.
int copy_over(const Replacement& r) {
    int from = sys_open_read(r.temporary.c_str());
    if (from < 0) return errno;
    int to = sys_open_existing_write(r.target.c_str());
    if (to < 0) {
        int error = errno;
        sys_close(from);
        return error;
    }
    int error = empty_file(to);
    static char bytes[64 * 1024];
    while (error == 0) {
        long got = sys_read(from, bytes, sizeof bytes);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) error = errno;
        if (got <= 0) break;
        error = write_all(to, bytes, static_cast<std::size_t>(got));
    }
    if (sys_close(to) != 0 && error == 0) error = errno;
    sys_close(from);
    return error;
}
#endif

int replace_result_file(int replacement) {
    if (replacement == NoReplacement || replacements[replacement].state != Waiting) return 0;
    Replacement& r = replacements[replacement];
    int error = rename_over(r);
    bool copied = false;
#ifndef _WIN32
    if (error == EBUSY || error == EXDEV) {
        error = copy_over(r);
        copied = true;
    }
#endif
    if (error != 0 || copied) remove_file(r.temporary);
    r.state = Unused;
    return error;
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
