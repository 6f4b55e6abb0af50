// Reads the text of one input file token by token: integers, reals and text,
// through a fixed-size buffer, so memory stays the same whatever the size of
// a station data file or the length of a number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform_files.h"

// Large enough that reading is dominated by the bytes, not the calls.
constexpr std::size_t ReadBufferSize = std::size_t{1} << 16;

// The bytes a reader reads through; owned by the run, lent to each walk.
struct ReadBuffer {
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0;
};

ReadBuffer make_read_buffer(std::size_t size = ReadBufferSize);

struct TokenReader {
    InputFile file;
    // Text held in memory instead of a file (tests, fuzzing); handed out in
    // pieces of the buffer's size, exactly as a file's bytes would be.
    const char* memory_next = nullptr;
    const char* memory_end = nullptr;
    char* buffer = nullptr;
    std::size_t buffer_size = 0;
    char* pos = nullptr;  // next unread byte of the text
    char* end = nullptr;  // end of the text in the buffer
    bool text_done = true;  // no more text will come: end of file, read error or Ctrl-Z
    bool ended = true;  // a read failed or the file could not be opened
    int open_error = 0;  // why the file could not be opened, 0 if it was
    // 64 bytes of the buffer from `window`, one bit a byte: where whitespace
    // lies, where runs of other bytes start, and which bytes keep their run
    // from being one plain number. Kept from one read to the next until the
    // buffer refills.
    const char* window = nullptr;
    std::uint64_t window_spaces = 0;
    std::uint64_t window_starts = 0;
    std::uint64_t window_spoilt = 0;
};

// A reader on the named file, or one ended from the start when the file is
// missing, unreadable or not a regular file.
TokenReader open_token_reader(const std::string& name, ReadBuffer& buffer);

// A reader on text in memory, read through the buffer like a file.
TokenReader open_token_reader_on_text(std::string_view text, ReadBuffer& buffer);

void close_token_reader(TokenReader& reader);

bool read_int(TokenReader& reader, std::int32_t& value);
bool read_real(TokenReader& reader, double& value);
// A real whose value is not needed: its form is checked, nothing converted.
bool skip_real(TokenReader& reader);
// `count` reals in a row, read or checked exactly as one call per real would,
// faster on the plain one-decimal values of year records.
bool read_reals(TokenReader& reader, double* values, int count);
bool skip_reals(TokenReader& reader, int count);
bool read_text(TokenReader& reader, std::string& text);

// Records of one integer followed by reals, taken together.
struct RecordRun {
    std::int64_t count = 0;  // records taken
    std::int32_t first = 0;  // the integer of the first record taken
    std::int32_t last = 0;   // the integer of the last record taken
};

// The records of `run` added after those already seen, in file order.
inline void add_records(RecordRun& seen, const RecordRun& run) {
    if (run.count == 0) return;
    if (seen.count == 0) seen.first = run.first;
    seen.last = run.last;
    seen.count += run.count;
}

// Takes whole records of an integer and `reals` reals, the reals checked for
// form only, while each record is plain (one clean run per token, all of it
// in the text at hand) and its integer lies outside `stop_low` to
// `stop_high` (none when `stop_low` is greater). Reads them exactly as
// read_int and skip_reals would; stops before the first record it cannot
// take so, with the read position at that record's start and the reader
// readable, leaving that record to them.
RecordRun skip_plain_records(TokenReader& reader, int reals, std::int32_t stop_low, std::int32_t stop_high);
