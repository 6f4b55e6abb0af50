// Reads the text of one input file token by token: integers, reals and text,
// through a fixed-size buffer, so memory stays the same whatever the size of
// a station data file or the length of a number.
//
// This is the reader and its tokens; two stages define what it declares:
//   text_buffer.cpp  the read buffer, and opening and closing a reader;
//   token_rules.cpp  the tokens, from read_int to text_begins_with.
// The runs of plain records (RecordRun, walk_plain_records and its modes)
// are the third stage's, declared with it in record_runs.h. The buffer stage's own header (text_buffer.h) and
// byte_classes.h hold what the stages share with each other, not with the
// reader's users: opening a reader here keeps those out of every file that
// reads one.
//
// "Plain", throughout the reader, means read by the record runs from the
// marks of a 64-byte window alone (byte_classes.h): a plain token is one
// clean run of at most eight bytes ending inside the window, an optional
// sign joined to digits, with at most one point in a real and none in an
// integer, and no exponent; a plain record is an integer and its reals, each
// a plain token, all in the text at hand.
// Every other token is read byte by byte by the token rules, with the same
// result.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform_files.h"

// Large enough that reading is dominated by the bytes, not the calls.
constexpr std::size_t ReadBufferSize = std::size_t{1} << 16;

// Whitespace written after the last piece of a text, past the buffer's
// size if need be, so that the text's last records read as fast as the rest.
constexpr std::size_t TextEndPadding = 72;

// --- text_buffer.cpp

// The bytes a reader reads through (with room for the padding after them);
// owned by the run, lent to each walk.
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
    bool ended_at_mark = false;  // the text was ended by a Ctrl-Z byte
    // That Ctrl-Z may have cut off text: the file may hold bytes other than
    // whitespace after it.
    bool text_after_mark = false;
    // `end` is the end of the whole text, and TextEndPadding bytes of
    // whitespace follow it in the buffer.
    bool padded = false;
    bool ended = true;  // a read failed or the file could not be opened
    int open_error = 0;  // why the file could not be opened, 0 if it was
    // Set to find the line and place of a token where a file's reading
    // stopped: the line feeds and the bytes other than whitespace of the
    // text before `counted_to` are then counted on as the reading goes, each
    // refill first counting the text it replaces; and the byte of the text
    // just before the buffer's first byte is kept (a blank at the start).
    bool count_lines = false;
    std::int64_t line_feeds_before = 0;
    std::int64_t token_bytes_before = 0;
    const char* counted_to = nullptr;
    char byte_before_buffer = ' ';
    // A piece of the text held a carriage return that may have joined the
    // bytes on either side of it: lines ending in CR alone, most likely.
    bool maybe_joined = false;
    bool return_at_piece_end = false;  // the last piece's last byte was such a return
    // The look at each piece as it arrives for Ctrl-Z and joining returns
    // (text_buffer.h): the baseline unit's (vector_code.h), unless the walk
    // over a station file chose its unit's once for the file.
    char* (*first_joining_return)(char* first, char*& last, bool& text_ends) = nullptr;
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

// Where the read position lies in the text: its line, and how many bytes
// other than whitespace come before it (carriage returns are whitespace, so
// that count is the same whether they were taken out or not, and can be
// held to one found by reading the stored bytes apart). With count_lines,
// and only for a read position that moves forward from one call to the next.
struct TextPlace {
    std::int64_t line = 0;
    std::int64_t token_bytes = 0;
};
TextPlace text_place(TokenReader& reader);

// --- token_rules.cpp

bool read_int(TokenReader& reader, std::int32_t& value);
bool read_real(TokenReader& reader, double& value);
// A real whose value is not needed: its form is checked, nothing converted.
bool skip_real(TokenReader& reader);
// `count` reals in a row, read or checked exactly as one call per real would,
// faster on the plain one-decimal values of year records.
bool read_reals(TokenReader& reader, double* values, int count);
bool skip_reals(TokenReader& reader, int count);
bool read_text(TokenReader& reader, std::string& text);
// A text token whose bytes are not needed: taken, nothing kept, whatever its length.
bool skip_text(TokenReader& reader);

// True when nothing but whitespace is left of the text: a walk that stops
// here has read its file to the end.
bool at_text_end(TokenReader& reader);

// The bytes of a token kept to show it in a message: enough to recognise it,
// never the whole of a token of any length.
constexpr std::size_t TokenShownBytes = 40;

struct TokenPeek {
    std::int64_t line = 0;  // line of the token's first byte, from 1; counted only with count_lines
    std::int64_t place = 0;  // bytes other than whitespace before it in the text; only with count_lines
    char before = ' ';       // the byte of the text just before it; only with count_lines
    char bytes[TokenShownBytes] = {};
    std::size_t size = 0;
    bool longer = false;  // the token goes on past the bytes kept
};

// Moves to the next token and tells its line and first bytes, up to the next
// whitespace, without taking it; false when the text ends first.
bool peek_token(TokenReader& reader, TokenPeek& peek);

// For a reader just opened: whether its text begins with these bytes.
bool text_begins_with(TokenReader& reader, std::string_view bytes);
