// Where the reading of a station list or a station data file stopped before
// the end of its text, found by reading the file again field by field; and
// what its stored bytes hold that the text does not show: a Ctrl-Z with
// bytes after it, the start of UTF-16 text.
#pragma once

#include <cstdint>
#include <string>

#include "input/records.h"
#include "input/token_reader.h"

enum class StopKind {
    None,             // the text was read to its end
    TokenDoesNotFit,  // a token could not be read as its field
    TextEndsInside,   // the text ended part way through an entry or record
};

// Where a walk over year records first fell out of step: a record read
// whole whose year was cut from the front of a real, or is less than the
// year of the whole record before it.
enum class StepKind {
    InStep,         // no such record
    YearCutFromReal, // the year is followed at once by a point
    YearGoesBack,   // the year is less than the one before
};

struct OutOfStep {
    StepKind kind = StepKind::InStep;
    std::int64_t line = 0;     // of the record's year
    std::int32_t year = 0;
    std::int32_t year_before = 0;  // the year of the whole record before it
    TokenPeek number;          // the number the year was cut from
    std::int64_t count = 0;    // records out of step in the file, this one included
    std::int64_t last_line = 0;  // of the last record out of step
};

struct ReadingStop {
    StopKind kind = StopKind::None;
    std::int64_t line = 0;  // of the token that does not fit, or of the first token of the unit the text ends in
    int field = 0;          // the field the token stood in, or how many fields of the unit were there
    std::int64_t units_before = 0;  // entries or records read whole before the stop
    std::int32_t year = 0;  // records: the year of the record stopped in, or of the one before at its year
    TokenPeek token;        // the token that does not fit
    TokenPeek unit_start;   // the first token of the unit stopped in (an entry's code, a record's year)
    bool at_end_mark = false;     // the text was ended by a Ctrl-Z
    bool byte_order_mark = false; // the file begins with a UTF-8 byte order mark
    // The token that does not fit begins with a comma straight after the
    // digits of the field before it: a number written with a decimal comma,
    // which began in `number_field` and reads, from there, as `number`.
    bool decimal_comma = false;
    int number_field = 0;
    TokenPeek number;
    // With decimal_comma: the number's text, up to the next whitespace, is
    // rather values separated by commas (more than one comma, a point, or
    // no digit after the comma), as a CSV file holds them.
    bool comma_separated = false;
    OutOfStep out_of_step;  // records: where they first fell out of step, if they did
};

// A run of carriage returns with bytes other than whitespace right before
// and right after it, which stand side by side once they are dropped.
struct JoinedTokens {
    bool found = false;
    std::int64_t line = 0;
    std::int64_t place = 0;  // of the byte after the run, counted as TokenPeek::place
    TokenPeek text;          // the joined text as read, from its first byte
};

// Whether the joined tokens lie in the part of the text the reading went
// through: before the first byte of the token it stopped at, if it stopped.
inline bool read_through(const JoinedTokens& joined, const ReadingStop& stop) {
    return joined.found && (stop.kind != StopKind::TokenDoesNotFit || joined.place < stop.token.place);
}

// The first Ctrl-Z of a file's stored bytes, which ends its text, and what
// the file holds after it.
struct EndMark {
    bool found = false;
    std::int64_t line = 0;          // of the Ctrl-Z
    std::int64_t bytes_after = 0;   // every byte after it, whitespace included
    bool text_after = false;        // one of them is neither whitespace nor a Ctrl-Z
};

// The run parameters read again: where the reading of the three integers
// stopped, if it did, and how far into the text it went.
struct ParametersStop {
    ReadingStop stop;
    std::int64_t end_place = 0;  // after the third integer, counted as TokenPeek::place
};

// The bytes some editors put at the start of a UTF-8 file.
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

// Fields of a station entry: the code, two reals, an integer.
constexpr int EntryFields = 4;
// Fields of a year record: the year, then the months, so that field m is
// month m (the warnings name months by it).
constexpr int RecordFields = 1 + MonthsPerYear;

// Reads the named file again from its start, as the walks read it, and says
// where and why its reading stops.
ReadingStop find_entry_stop(const std::string& name, ReadBuffer& buffer);
ReadingStop find_record_stop(const std::string& name, ReadBuffer& buffer);

ParametersStop find_parameters_stop(const std::string& name, ReadBuffer& buffer);

// Reads the named file's stored bytes to find its first joined tokens,
// before a Ctrl-Z.
JoinedTokens find_joined_tokens(const std::string& name, ReadBuffer& buffer);

// Reads the named file's stored bytes to find its first Ctrl-Z.
EndMark find_end_mark(const std::string& name, ReadBuffer& buffer);

// Whether the named file's first stored bytes are those of UTF-16 text: a
// byte order mark (FF FE or FE FF), or two characters of ASCII each beside
// a NUL.
bool file_begins_as_utf16(const std::string& name, ReadBuffer& buffer);

// The same on a reader just opened (tests read text in memory).
ReadingStop find_entry_stop(TokenReader& reader);
ReadingStop find_record_stop(TokenReader& reader);
ParametersStop find_parameters_stop(TokenReader& reader);
JoinedTokens find_joined_tokens(TokenReader& reader);
EndMark find_end_mark(TokenReader& reader);
bool begins_as_utf16(TokenReader& reader);
