// The files of a run as the operating system sees them: opening station data
// for reading, creating result files, console and error lines. Nothing else in
// the program calls the operating system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// An input file open for reading; fd < 0 when none is open.
struct InputFile {
    int fd = -1;
    std::int64_t size = 0;  // bytes the file held when opened
    std::int64_t taken = 0;  // bytes read so far
    bool at_end = false;  // a read came back short with every byte taken
};

// A result written in place has no renaming to wait for.
constexpr int NoReplacement = -1;

// Why an input file could not be opened: NotRegularFile, NotInWorkingFolder,
// or a system error number. Why a result file was not written: SameAsOtherFile,
// or a system error number.
constexpr int NotRegularFile = -1;
constexpr int NotInWorkingFolder = -2;
constexpr int SameAsOtherFile = -3;

// A station code with a path separator or a NUL byte would reach outside the
// working folder or name another file than the one listed, so such a name
// names no readable file.
bool names_working_folder_file(const std::string& name);

// Opens a regular file for reading, never blocking (a FIFO or device named
// like a station file is refused, not waited on). Gives back 0 and an open
// file, or the reason it cannot be read. A result file being written, when
// reached this way, opens as a file that holds nothing.
int open_input_file(const std::string& name, InputFile& file);

// Up to `size` bytes; 0 at the end of the file or on a read error, which
// counts as the end of its text.
std::size_t read_input_file(InputFile& file, char* bytes, std::size_t size);

void close_input_file(InputFile& file);

// A result file created for writing in binary mode, so that every line break
// stays exactly CR LF; fd < 0 when it could not be created.
//
// A result is written under a temporary name beside the file it replaces
// (links followed) and renamed over it once the run is complete, so that a
// run that is killed or interrupted, or one beside it in the same folder,
// leaves every result whole: the old bytes or the new. A FIFO, a device, a
// file with more than one link, one whose owner or group the new file could
// not keep, and one in a folder where no file can be made are written in
// place, as a user who made them so meant them to be written.
struct ResultFile {
    int fd = -1;
    bool cut_at_close = false;  // written over in place, cut to its new length when closed
    int replacement = NoReplacement;  // the renaming that is to put it in place
};

// How an existing result file written in place is replaced: emptied when it
// is opened, or written over and cut to its new length when it is closed. The
// second spares the flush that some file systems (ext4) make on closing a
// file emptied and written anew, which costs more than a short run's whole
// table. A result under a temporary name starts empty either way.
enum class ResultReplacing { TruncateAtOpen, CutAtClose };

// Creates or opens for replacing; gives back 0 or the system error number,
// the error that opening the name itself for writing gives when it cannot
// be written. At most two result files are open at once, three begun.
int create_result_file(const std::string& name, ResultFile& file,
                       ResultReplacing replacing = ResultReplacing::TruncateAtOpen);

// Which of the `count` names reaches the existing file that `name` reaches,
// through links or not; `count` when none does.
std::size_t same_file_among(const std::string& name, const std::string* const* others, std::size_t count);

// Writes all bytes; gives back 0 or the system error number.
int write_result_file(ResultFile& file, const char* bytes, std::size_t size);

// Gives back 0 or the system error number of the cut or the close. A
// result written under a temporary name that failed is removed; one that did
// not waits for replace_result_file, and is what the name gives to a reader
// until then (a station data file or station list that is the report reads
// the new report).
int close_result_file(ResultFile& file);

// While they are held back, SIGINT, SIGTERM and SIGHUP (Ctrl-C and
// Ctrl-Break on Windows) wait until they are released; once released, or
// when they come at any other time, the temporary files are removed and the
// run dies of the signal as it would have without them.
void hold_stopping_signals();
void release_stopping_signals();

// Renames the closed result over the file it replaces; gives back 0 or the
// system error number, its temporary file removed then. NoReplacement gives 0.
int replace_result_file(int replacement);

// Standard output and error in binary mode, so CR LF reaches them unchanged;
// on POSIX a closed console pipe no longer ends the process.
void prepare_console();

// Delivers the bytes to standard output at once; on POSIX a standard output
// left non-blocking is waited on while it is full.
void write_console(const char* bytes, std::size_t size);

// One line on standard error, ended by CR LF; allocates nothing.
void write_error_line(std::string_view text);

// Bytes on standard error exactly as given, in one write where they fit.
void write_error_text(const char* bytes, std::size_t size);

// The system's wording of an error number, or of NotRegularFile.
std::string describe_file_error(int error);

// Makes `folder` the working folder; gives back 0 or the system error number.
int enter_folder(const std::string& folder);
