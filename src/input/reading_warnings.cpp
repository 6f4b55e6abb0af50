// The warnings about the input: the file and line, the token quoted with its
// hidden bytes escaped, what stood there, and what the run leaves out.
#include "input/reading_warnings.h"

#include <cerrno>

#include "platform_files.h"
#include "warning_line.h"

namespace {

// What the station list's fields hold in the usual lists; the run reads and
// ignores them, but a user finds the column by these names.
constexpr const char* EntryFieldNames[EntryFields] = {
    "code", "first real (latitude in the examples)", "second real (longitude in the examples)",
    "integer (elevation in the examples)"};

// The closing dots stand inside the quotes, so a token cut to the bytes kept for showing cannot
// pass for a whole one.
void put_token(WarningLine& line, const TokenPeek& token) {
    put_text(line, "\"");
    put_shown_bytes(line, std::string_view(token.bytes, token.size), TokenShownBytes);
    put_text(line, token.longer ? "...\"" : "\"");
}

// A station code as its entry begins, unquoted like the file names.
void put_code(WarningLine& line, const TokenPeek& code) {
    put_shown_bytes(line, std::string_view(code.bytes, code.size), TokenShownBytes);
    if (code.longer) put_text(line, "...");
}

// "name:line: "
void begin_at_line(WarningLine& line, const std::string& name, std::int64_t number) {
    begin_warning(line);
    put_file_name(line, name);
    put_text(line, ":");
    put_number(line, number);
    put_text(line, ": ");
}

// Both texts end in "inside ", so the caller must go on with the name of the entry or record.
void put_text_end(WarningLine& line, const ReadingStop& stop) {
    put_text(line, stop.at_end_mark ? "the text ends at a Ctrl-Z byte inside " : "the text ends inside ");
}

// Added whatever kind of stop it was, just before the warning is finished. It brings its own "; ",
// so it can follow any text and adds nothing when the file has no mark.
void put_byte_order_mark_note(WarningLine& line, const ReadingStop& stop) {
    if (stop.byte_order_mark)
        put_text(line, "; the file begins with a UTF-8 byte order mark (\\xEF\\xBB\\xBF), which is not whitespace");
}

void put_utf16_note(WarningLine& line, bool utf16) {
    if (utf16)
        put_text(line, "; the file seems to be UTF-16 text: save it as ASCII or UTF-8 without a byte order mark");
}

// The notes on how the file is saved, when they explain where it stopped.
void put_saved_as_notes(WarningLine& line, const std::string& name, ReadBuffer& buffer, const ReadingStop& stop) {
    put_byte_order_mark_note(line, stop);
    put_utf16_note(line, file_begins_as_utf16(name, buffer));
}

// What a Ctrl-Z with text after it does, and where two files joined got it.
void put_end_mark(WarningLine& line, const EndMark& mark) {
    put_text(line, "a Ctrl-Z byte ends the text, so the ");
    put_number(line, mark.bytes_after);
    put_text(line, mark.bytes_after == 1 ? " byte" : " bytes");
    put_text(line, " after it in the file are not read (two files joined into one end this way)");
}

// Given only when the reading reached the Ctrl-Z: a walk that stopped at a
// token that does not fit never got there.
void warn_text_after_mark(const std::string& name, ReadBuffer& buffer, const WalkSigns& signs,
                          const ReadingStop& stop) {
    if (!signs.text_after_mark || stop.kind == StopKind::TokenDoesNotFit) return;
    EndMark mark = find_end_mark(name, buffer);
    if (!mark.found || !mark.text_after) return;
    WarningLine line;
    begin_at_line(line, name, mark.line);
    put_end_mark(line, mark);
    finish_warning(line);
}

// The reason in words of the data, the same on every system.
void put_open_error(WarningLine& line, int open_error) {
    // System error numbers and the program's own codes share this switch, so the program's codes
    // must differ from the system's, or the duplicate labels would not compile.
    switch (open_error) {
        case ENOENT:
            put_text(line, "no such file");
            return;
        case EACCES:
        case EPERM:
            put_text(line, "permission denied");
            return;
        case ENAMETOOLONG:
            put_text(line, "the name is too long");
            return;
        case NotRegularFile:
            put_text(line, "not a regular file");
            return;
        case NotInWorkingFolder:
            put_text(line, "its code holds a path separator or a NUL byte, so it names no file in this folder");
            return;
        default:
            // Any other code takes its words from describe_file_error. The text follows the file
            // name and "cannot be read: ", so it must read on from there.
            put_text(line, describe_file_error(open_error));
    }
}

bool holds_hidden_bytes(const std::string& name) {
    for (char c : name)
        if (is_hidden_byte(c)) return true;
    return false;
}

// Bytes that would not show on a console are named, so a code that looks
// right but is not can be mended.
void put_hidden_bytes_note(WarningLine& line, const std::string& name) {
    // The mark is looked for anywhere in the name and before other hidden bytes, and at most one
    // note is added: a name that holds both gets the mark's note.
    if (name.find(ByteOrderMark) != std::string::npos)
        put_text(line, "; its code holds a UTF-8 byte order mark, shown as \\xEF\\xBB\\xBF");
    else if (holds_hidden_bytes(name))
        put_text(line, "; its name holds bytes that do not show, shown as \\xHH");
}

// "name: cannot be read: reason; what the run does about it".
void begin_unreadable(WarningLine& line, const std::string& name, int open_error, std::string_view consequence) {
    // The line is left open so that a caller can add notes; the caller must call finish_warning.
    // The consequence has to begin with its own "; ".
    begin_warning(line);
    put_file_name(line, name);
    put_text(line, ": cannot be read: ");
    put_open_error(line, open_error);
    put_text(line, consequence);
}

// Values separated by commas: the text they stand in, and that blanks or
// tabs must separate them.
void put_comma_separated(WarningLine& line, const ReadingStop& stop) {
    put_token(line, stop.number);
    put_text(line, " seems to hold values separated by commas (a CSV file), which must be separated by blanks or "
                   "tabs: ");
    put_token(line, stop.token);
}

void warn_entry_stop(const std::string& name, ReadBuffer& buffer, const ReadingStop& stop) {
    WarningLine line;
    if (stop.kind == StopKind::TokenDoesNotFit && stop.comma_separated) {
        begin_at_line(line, name, stop.line);
        put_comma_separated(line, stop);
        put_text(line, " does not fit the entry of station ");
        put_code(line, stop.unit_start);
        put_text(line, " as its ");
        put_text(line, EntryFieldNames[stop.field]);
        put_text(line, "; this entry and every later one are not read");
    } else if (stop.kind == StopKind::TokenDoesNotFit && stop.decimal_comma) {
        begin_at_line(line, name, stop.line);
        put_token(line, stop.number);
        put_text(line, ", which begins as the ");
        put_text(line, EntryFieldNames[stop.number_field]);
        put_text(line, " of the entry of station ");
        put_code(line, stop.unit_start);
        put_text(line, ", has a decimal comma: ");
        put_token(line, stop.token);
        put_text(line, " does not fit its ");
        put_text(line, EntryFieldNames[stop.field]);
        put_text(line, "; this entry and every later one are not read");
    } else if (stop.kind == StopKind::TokenDoesNotFit) {
        begin_at_line(line, name, stop.line);
        put_token(line, stop.token);
        put_text(line, " does not fit the entry of station ");
        put_code(line, stop.unit_start);
        put_text(line, " as its ");
        put_text(line, EntryFieldNames[stop.field]);
        put_text(line, "; this entry and every later one are not read");
    } else if (stop.kind == StopKind::TextEndsInside) {
        begin_at_line(line, name, stop.line);
        put_text_end(line, stop);
        put_text(line, "the entry of station ");
        put_code(line, stop.unit_start);
        put_text(line, ", after ");
        put_number(line, stop.field);
        put_text(line, " of its ");
        put_number(line, EntryFields);
        put_text(line, " fields; that entry is not read");
    } else {
        // The list read differently the second time: it has changed meanwhile.
        begin_warning(line);
        put_file_name(line, name);
        put_text(line, ": its reading stopped before the end of the file; no later entry is read");
    }
    put_saved_as_notes(line, name, buffer, stop);
    finish_warning(line);
}

// "month 5 of the record of 1961", "the year of the record of 1961".
void put_record_field(WarningLine& line, int field, std::int32_t year) {
    // Field 0 is the year and field m is month m, so the index is printed as it is.
    if (field == 0) {
        put_text(line, "the year");
    } else {
        put_text(line, "month ");
        put_number(line, field);
    }
    put_text(line, " of the record of ");
    put_number(line, year);
}

// A number with a decimal comma: where it began, and where its part from the
// comma on was tried.
void put_record_decimal_comma(WarningLine& line, const ReadingStop& stop) {
    // The year printed is the one of the record the number began in, even when the stop is at the
    // next record's year, because the walk sets stop.year only after a year has been read.
    put_token(line, stop.number);
    put_text(line, ", which begins as ");
    put_record_field(line, stop.number_field, stop.year);
    put_text(line, ", has a decimal comma: ");
    put_token(line, stop.token);
    // The number was the last month of its record, so its part from the comma on was tried as the
    // next record's year.
    if (stop.field == 0) {
        put_text(line, " does not fit the year of the record after it");
    } else if (stop.number_field == 0) {
        // The year itself had the comma: from 1961,5 the walk takes 1961 as the year and tries
        // ",5" as month 1.
        put_text(line, " does not fit month 1 of that record");
    } else {
        put_text(line, " does not fit month ");
        put_number(line, stop.field);
    }
}

// "the year of the first record", "month 3 of the record of 1961": the
// field a token that does not fit stood in.
void put_field_stopped_in(WarningLine& line, const ReadingStop& stop) {
    if (stop.field == 0) {
        put_text(line, "the year of ");
        if (stop.units_before == 0) {
            put_text(line, "the first record");
        } else {
            put_text(line, "the record after that of ");
            put_number(line, stop.year);
        }
    } else {
        put_text(line, "month ");
        put_number(line, stop.field);
        put_text(line, " of the record of ");
        put_number(line, stop.year);
    }
}

void warn_record_stop(const std::string& name, ReadBuffer& buffer, const ReadingStop& stop) {
    WarningLine line;
    if (stop.kind == StopKind::TokenDoesNotFit && stop.comma_separated) {
        begin_at_line(line, name, stop.line);
        put_comma_separated(line, stop);
        put_text(line, " does not fit ");
        put_field_stopped_in(line, stop);
        put_text(line, "; the rest of the file is not used");
    } else if (stop.kind == StopKind::TokenDoesNotFit && stop.decimal_comma) {
        begin_at_line(line, name, stop.line);
        put_record_decimal_comma(line, stop);
        put_text(line, "; the rest of the file is not used");
    } else if (stop.kind == StopKind::TokenDoesNotFit) {
        begin_at_line(line, name, stop.line);
        put_token(line, stop.token);
        put_text(line, " does not fit ");
        put_field_stopped_in(line, stop);
        put_text(line, "; the rest of the file is not used");
    } else if (stop.kind == StopKind::TextEndsInside) {
        begin_at_line(line, name, stop.line);
        put_text_end(line, stop);
        put_text(line, "the record of ");
        put_number(line, stop.year);
        put_text(line, ", after ");
        put_number(line, stop.field - 1);
        put_text(line, " of its ");
        put_number(line, MonthsPerYear);
        put_text(line, " monthly values; that record is not used");
    } else {
        begin_warning(line);
        put_file_name(line, name);
        put_text(line, ": its reading stopped before the end of the file; the rest of the file is not used");
    }
    put_saved_as_notes(line, name, buffer, stop);
    finish_warning(line);
}

// What joined tokens are and what to do about them.
void put_joined_tokens(WarningLine& line, const JoinedTokens& joined) {
    // Adds neither a beginning nor an end, so it serves both a warning of its own and the notes on
    // a parameter file. The text shown is the joined one: 3.1, a carriage return and 1962 appear
    // as "3.11962".
    put_token(line, joined.text);
    put_text(line,
             " joins the bytes on either side of a carriage return, which is no line break; lines that end in CR "
             "alone must be converted to LF or CR LF line ends");
}

void warn_joined_tokens(const std::string& name, const JoinedTokens& joined) {
    WarningLine line;
    begin_at_line(line, name, joined.line);
    put_joined_tokens(line, joined);
    finish_warning(line);
}

void warn_out_of_step(const std::string& name, const OutOfStep& step) {
    WarningLine line;
    begin_at_line(line, name, step.line);
    put_text(line, "the record of ");
    put_number(line, step.year);
    put_text(line, " is out of step: ");
    if (step.kind == StepKind::YearCutFromReal) {
        put_text(line, "its year is cut from the number ");
        put_token(line, step.number);
        put_text(line, ", so a record before it has a value too many or too few, or the years are written as reals");
    } else {
        put_text(line, "its year is less than ");
        put_number(line, step.year_before);
        put_text(line,
                 ", that of the record before it, so a record before it has a value too many or too few, or the "
                 "file is not in year order");
    }
    if (step.count > 1) {
        put_text(line, "; ");
        put_number(line, step.count);
        put_text(line, " records of the file are out of step, the last at line ");
        put_number(line, step.last_line);
    }
    put_text(line, "; the records are used as read, and the station is judged on its first and last records as they "
                   "stand");
    finish_warning(line);
}

void warn_no_record(const std::string& name, const WalkSigns& signs) {
    WarningLine line;
    begin_warning(line);
    put_file_name(line, name);
    put_text(line, signs.ended_at_mark ? ": holds no record: its text, which a Ctrl-Z ends, holds no token"
                                       : ": holds no record: the file is empty or holds whitespace alone");
    put_text(line, "; the station is not selected");
    finish_warning(line);
}

}  // namespace

void warn_station_list_unreadable(const std::string& name, int open_error) {
    WarningLine line;
    begin_unreadable(line, name, open_error, "; no station is read");
    finish_warning(line);
}

void warn_station_list_reading(const std::string& name, ReadBuffer& buffer, const WalkSigns& signs) {
    ReadingStop stop;
    if (signs.stopped || signs.maybe_joined) stop = find_entry_stop(name, buffer);
    if (signs.maybe_joined) {
        JoinedTokens joined = find_joined_tokens(name, buffer);
        if (read_through(joined, stop)) warn_joined_tokens(name, joined);
    }
    if (signs.stopped) warn_entry_stop(name, buffer, stop);
    warn_text_after_mark(name, buffer, signs, stop);
}

void warn_station_file_unreadable(const std::string& name, int open_error) {
    WarningLine line;
    begin_unreadable(line, name, open_error, "; the station is not selected");
    // Must come before finish_warning, as it adds to the same line. The name is checked here
    // because odd bytes in a station's code can be why no such file is found.
    put_hidden_bytes_note(line, name);
    finish_warning(line);
}

void warn_station_file_reading(const std::string& name, ReadBuffer& buffer, const WalkSigns& signs) {
    ReadingStop stop;
    if (signs.stopped || signs.maybe_joined || signs.maybe_out_of_step) stop = find_record_stop(name, buffer);
    if (signs.maybe_joined) {
        JoinedTokens joined = find_joined_tokens(name, buffer);
        if (read_through(joined, stop)) warn_joined_tokens(name, joined);
    }
    if (stop.out_of_step.kind != StepKind::InStep) warn_out_of_step(name, stop.out_of_step);
    if (signs.no_record) warn_no_record(name, signs);
    if (signs.stopped) warn_record_stop(name, buffer, stop);
    warn_text_after_mark(name, buffer, signs, stop);
}

void warn_parameters_reading(const std::string& name, ReadBuffer& buffer) {
    ParametersStop parameters = find_parameters_stop(name, buffer);
    JoinedTokens joined = find_joined_tokens(name, buffer);
    // The reading ends after three integers while the text may go on, so the limit is end_place
    // and not read_through. In "1961 1990 5", a carriage return and "x", the integers take 9 token
    // bytes and x has place 9, so nothing is reported.
    if (joined.found && joined.place < parameters.end_place) warn_joined_tokens(name, joined);
}

std::string parameters_failure_notes(const std::string& name, ReadBuffer& buffer, bool maybe_joined) {
    ParametersStop parameters = find_parameters_stop(name, buffer);
    WarningLine line;
    put_saved_as_notes(line, name, buffer, parameters.stop);
    if (parameters.stop.kind != StopKind::TokenDoesNotFit) {
        EndMark mark = find_end_mark(name, buffer);
        if (mark.found && mark.text_after) {
            put_text(line, "; at line ");
            put_number(line, mark.line);
            put_text(line, ", ");
            put_end_mark(line, mark);
        }
    }
    if (maybe_joined) {
        JoinedTokens joined = find_joined_tokens(name, buffer);
        if (read_through(joined, parameters.stop)) {
            put_text(line, "; at line ");
            put_number(line, joined.line);
            put_text(line, ", ");
            put_joined_tokens(line, joined);
        }
    }
    return std::string(line.text, line.size);
}

void put_period(WarningLine& line, const RunParameters& parameters) {
    put_number(line, parameters.period_start);
    put_text(line, " to ");
    put_number(line, parameters.period_end);
}

// Checks nothing itself: the caller must have found the first year to be after the last. A period
// of a single year, with both equal, is not empty.
void warn_empty_period(const std::string& name, const RunParameters& parameters) {
    WarningLine line;
    begin_warning(line);
    put_file_name(line, name);
    put_text(line, ": the period ");
    put_period(line, parameters);
    put_text(line, " is empty (its first year is after its last); no means are written");
    finish_warning(line);
}

void warn_nothing_selected(const std::string& name, const RunParameters& parameters, bool any_records,
                           std::int32_t earliest_first, std::int32_t latest_last) {
    WarningLine line;
    begin_warning(line);
    put_text(line, "no station is selected for the period ");
    put_period(line, parameters);
    put_text(line, " of ");
    put_file_name(line, name);
    if (any_records) {
        put_text(line, ": the records of the station data files begin in ");
        put_number(line, earliest_first);
        put_text(line, " at the earliest and end in ");
        put_number(line, latest_last);
        put_text(line, " at the latest");
    } else {
        put_text(line, ": no station data file holds a record");
    }
    put_text(line, "; m_out.dat holds no means");
    finish_warning(line);
}
