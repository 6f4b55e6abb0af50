// The text buffer stage of the token reader: brings a file's bytes into the
// reader's buffer piece by piece, with Ctrl-Z and carriage returns already
// dealt with, so the stages after it read plain text.
//
// Keeps, after every refill: [pos, end) is the next piece of the file's text
// with nothing from a Ctrl-Z on, no carriage return that stood inside a
// token (its two halves joined, as if it had never been there), and every
// other carriage return either taken out or left where it stands beside other
// whitespace, where it reads as whitespace; `window` is cleared, since marks
// made for the old bytes say nothing of the new. With `count_lines` set,
// `line_feeds_before` and `token_bytes_before` count the line feeds and the
// other bytes than whitespace of the text before `counted_to`, which a
// refill moves to the buffer's first byte (carriage returns taken out never
// are line feeds).
// After the last piece of the text, TextEndPadding blanks follow `end` in
// the buffer, and `padded` says so.
// Relies on: the buffer is the reader's alone between refills; a stage that
// keeps pointers into it drops them when it refills.
#pragma once

#include <cstdint>

#include "input/token_reader.h"
#include "input/vector_code.h"

constexpr char CarriageReturn = '\r';
constexpr char EndOfText = '\x1a';  // Ctrl-Z, as old editors end a file

// Space, tab, line feed, vertical tab, form feed, carriage return: 0x09 to
// 0x0D and 0x20, tested as one lookup in a 64-bit mask.
constexpr std::uint64_t SpaceMask = (std::uint64_t{1} << 0x20) | (std::uint64_t{0x1F} << 0x09);

inline bool is_space(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return u <= 0x20 && ((SpaceMask >> u) & 1) != 0;
}

inline bool is_digit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

// Brings the next piece of text into the buffer once the last is used up;
// false when the text has ended. With count_lines, first counts the line
// feeds of the text it replaces.
bool refill(TokenReader& reader);

// Moves the unread text to the front of the buffer and reads more after it,
// so a token that reaches the buffer's end can be looked at whole; false
// when no more text came. Keeps what refill keeps for the new bytes.
bool refill_keeping_unread(TokenReader& reader);

std::int64_t count_line_feeds(const char* first, const char* last);
// The bytes other than whitespace from `first` to `last`.
std::int64_t count_token_bytes(const char* first, const char* last);

// Up to `room` of the file's bytes as they are stored, carriage returns and
// Ctrl-Z left in: for reading a file apart from its tokens.
std::size_t read_stored_bytes(TokenReader& reader, char* into, std::size_t room);

// One look at each byte of a piece of text [first, last) as it arrives, by
// one unit, which a reader holds for its file (the plain-word one unless a
// station file's walk chose its own): ends the text at the first
// Ctrl-Z (`last` and `text_ends` set there) and gives back the first
// carriage return that joins the bytes on either side, or `last` when none
// does. Reads no byte from `last` on.
template <UnitName Unit>
char* unit_first_joining_return(char* first, char*& last, bool& text_ends);

// Moves to the next byte that is not whitespace; false when the text ends first.
inline bool skip_whitespace(TokenReader& r) {
    for (;;) {
        while (r.pos < r.end && is_space(*r.pos)) ++r.pos;
        if (r.pos < r.end) return true;
        if (!refill(r)) return false;
    }
}
