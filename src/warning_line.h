// One warning line on standard error, put together in fixed room so that
// telling what a run leaves out never needs memory of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// Room for the longest warning: a file name and a code each shown with their
// first bytes, every one escaped, a token likewise, and the notes.
constexpr std::size_t WarningLineRoom = 1024;

// The bytes of a file name a warning shows: enough for any real station
// file, far less than a code of any length.
constexpr std::size_t NameShownBytes = 64;

struct WarningLine {
    char text[WarningLineRoom];
    std::size_t size = 0;
};

// "station_means: warning: " to begin with.
void begin_warning(WarningLine& line);

// An empty line, for a message that is no warning.
void begin_message(WarningLine& line);

void put_text(WarningLine& line, std::string_view text);
void put_number(WarningLine& line, std::int64_t value);

// Bytes of the input as they are where they print, every other byte (and the
// backslash and double quote, so nothing shown is ambiguous) as \xHH; at most
// `most` bytes, then "..." when there were more.
void put_shown_bytes(WarningLine& line, std::string_view bytes, std::size_t most);

// A file name as warnings show it.
void put_file_name(WarningLine& line, std::string_view name);

// Whether a byte of the input is shown as \xHH.
bool is_escaped_byte(char c);

// Whether a byte would not show on a console as it is: control bytes and
// bytes beyond ASCII.
bool is_hidden_byte(char c);

// Ends the line with CR LF and writes it to standard error.
void finish_warning(WarningLine& line);
void finish_message(WarningLine& line);

// How many warning lines the run has written so far: a strict run that
// left something out must not end as a clean one.
std::size_t warnings_written();
