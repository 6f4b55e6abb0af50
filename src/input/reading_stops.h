// Where the reading of a station list or a station data file stopped before
// the end of its text, found by reading the file again field by field.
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

// The same on a reader just opened (tests read text in memory).
ReadingStop find_entry_stop(TokenReader& reader);
ReadingStop find_record_stop(TokenReader& reader);
