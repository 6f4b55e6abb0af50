// Finding where a file's reading stops: the fields of each entry or record
// taken one by one with the walk's own token rules, each token looked at
// before it is read, so the stop is found exactly where the walk ended.
#include "input/reading_stops.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "input/text_buffer.h"

namespace {

enum class FieldKind { Text, Real, Integer };

constexpr FieldKind EntryKinds[EntryFields] = {FieldKind::Text, FieldKind::Real, FieldKind::Real,
                                               FieldKind::Integer};

// A record's year, then a real for each month, however many months that is.
constexpr std::array<FieldKind, RecordFields> record_kinds() {
    std::array<FieldKind, RecordFields> kinds{};
    kinds.fill(FieldKind::Real);
    kinds[0] = FieldKind::Integer;
    return kinds;
}
constexpr std::array<FieldKind, RecordFields> RecordKinds = record_kinds();

// The code is only looked at, never held: it may be of any length.
bool read_field(TokenReader& reader, FieldKind kind, std::int32_t& integer) {
    switch (kind) {
        case FieldKind::Text:
            return skip_text(reader);
        case FieldKind::Real:
            return skip_real(reader);
        case FieldKind::Integer:
            return read_int(reader, integer);
    }
    return false;
}

// The byte the text goes on with at the read position, a blank at its end.
char next_byte(TokenReader& reader) {
    if (reader.pos == reader.end && !refill(reader)) return ' ';
    return *reader.pos;
}

// `48,30` or `-5,00`: one comma with a digit after it and no point. The
// number's text as far as it is kept decides; a longer one is judged by
// its first bytes.
bool has_one_decimal_comma(const TokenPeek& number) {
    std::string_view text(number.bytes, number.size);
    std::size_t comma = text.find(',');
    return comma != std::string_view::npos && text.find(',', comma + 1) == std::string_view::npos &&
           text.find('.') == std::string_view::npos && comma + 1 < text.size() && is_digit(text[comma + 1]);
}

// A number written with a decimal comma reads as the number before the comma
// and a token from the comma on, which does not fit: named from where it began.
void note_decimal_comma(ReadingStop& stop, const TokenPeek& previous, int fields) {
    if (stop.token.size == 0 || stop.token.bytes[0] != ',' || !is_digit(stop.token.before)) return;
    stop.decimal_comma = true;
    stop.number = previous;
    stop.number_field = stop.field == 0 ? fields - 1 : stop.field - 1;
    stop.comma_separated = !has_one_decimal_comma(previous);
}

// Records read whole are in step while no year is cut from a real and none
// goes back; the first that is not is kept.
void note_out_of_step(ReadingStop& stop, bool year_cut, std::int32_t year_before) {
    OutOfStep& step = stop.out_of_step;
    bool goes_back = stop.units_before > 0 && stop.year < year_before;
    if (!year_cut && !goes_back) return;
    ++step.count;
    step.last_line = stop.unit_start.line;
    if (step.kind != StepKind::InStep) return;
    step.kind = year_cut ? StepKind::YearCutFromReal : StepKind::YearGoesBack;
    step.line = stop.unit_start.line;
    step.year = stop.year;
    step.year_before = year_before;
    step.number = stop.unit_start;
}

// Unit after unit, field after field, until a field cannot be read or
// `most_units` are read. An integer first field is a record's year, kept to
// say which record stopped and whether the records stay in step.
ReadingStop find_stop(TokenReader& reader, const FieldKind* kinds, int fields, std::int64_t most_units) {
    ReadingStop stop;
    reader.count_lines = true;
    stop.byte_order_mark = text_begins_with(reader, ByteOrderMark);
    const bool records = kinds[0] == FieldKind::Integer;
    std::int32_t year_before = 0;
    TokenPeek previous;
    for (; stop.units_before < most_units; ++stop.units_before) {
        bool year_cut = false;
        for (int field = 0; field < fields; ++field) {
            TokenPeek peek;
            if (!peek_token(reader, peek)) {
                if (field == 0) return stop;  // read to the end: no stop
                stop.kind = StopKind::TextEndsInside;
                stop.field = field;
                stop.line = stop.unit_start.line;
                stop.at_end_mark = reader.ended_at_mark;
                return stop;
            }
            if (field == 0) stop.unit_start = peek;
            std::int32_t integer = 0;
            if (!read_field(reader, kinds[field], integer)) {
                stop.kind = StopKind::TokenDoesNotFit;
                stop.field = field;
                stop.line = peek.line;
                stop.token = peek;
                note_decimal_comma(stop, previous, fields);
                return stop;
            }
            if (field == 0 && records) {
                stop.year = integer;
                year_cut = next_byte(reader) == '.';
            }
            previous = peek;
        }
        if (records) {
            note_out_of_step(stop, year_cut, year_before);
            year_before = stop.year;
        }
    }
    return stop;
}

// Every unit a walk reads.
constexpr std::int64_t AllUnits = INT64_MAX;


ReadingStop find_stop_in_file(const std::string& name, ReadBuffer& buffer, const FieldKind* kinds, int fields) {
    TokenReader reader = open_token_reader(name, buffer);
    ReadingStop stop = find_stop(reader, kinds, fields, AllUnits);
    close_token_reader(reader);
    return stop;
}

// The run parameters: first year, last year, carried value.
constexpr int ParametersFields = 3;
constexpr FieldKind ParametersKinds[ParametersFields] = {FieldKind::Integer, FieldKind::Integer, FieldKind::Integer};

// The token's bytes as far as they are kept to show it.
void keep_shown_byte(TokenPeek& text, char c) {
    if (text.size < TokenShownBytes)
        text.bytes[text.size++] = c;
    else
        text.longer = true;
}

// What one of the findings below gives on the named file, read from its
// start through the run's buffer and closed again.
template <class Found>
Found read_file_again(const std::string& name, ReadBuffer& buffer, Found (*find)(TokenReader&)) {
    TokenReader reader = open_token_reader(name, buffer);
    Found found = find(reader);
    close_token_reader(reader);
    return found;
}

}  // namespace

ReadingStop find_entry_stop(TokenReader& reader) { return find_stop(reader, EntryKinds, EntryFields, AllUnits); }

ReadingStop find_record_stop(TokenReader& reader) {
    return find_stop(reader, RecordKinds.data(), RecordFields, AllUnits);
}

// Read as a walk over one unit of three integers; the reading of the run
// parameters is not a year record walk, so no year is kept.
ParametersStop find_parameters_stop(TokenReader& reader) {
    ParametersStop parameters;
    parameters.stop = find_stop(reader, ParametersKinds, ParametersFields, 1);
    parameters.stop.year = 0;
    parameters.stop.out_of_step = OutOfStep{};
    parameters.end_place = text_place(reader).token_bytes;
    return parameters;
}

ParametersStop find_parameters_stop(const std::string& name, ReadBuffer& buffer) {
    return read_file_again(name, buffer, find_parameters_stop);
}

// The stored bytes one by one: a carriage return is no byte of the text, a
// Ctrl-Z ends it. The run of returns counts once a byte of a token stood
// before it and another follows; the joined text goes on to the next blank.
JoinedTokens find_joined_tokens(TokenReader& reader) {
    JoinedTokens joined;
    std::int64_t line = 1;
    std::int64_t place = 0;
    bool after_token_byte = false;
    bool returns_after_it = false;
    TokenPeek word;
    for (;;) {
        std::size_t n = reader.ended ? 0 : read_stored_bytes(reader, reader.buffer, reader.buffer_size);
        if (n == 0) break;
        for (const char* p = reader.buffer; p < reader.buffer + n; ++p) {
            char c = *p;
            if (c == EndOfText) return joined;
            if (c == CarriageReturn) {
                returns_after_it = after_token_byte;
                continue;
            }
            if (is_space(c)) {
                if (joined.found) return joined;
                if (c == '\n') ++line;
                after_token_byte = returns_after_it = false;
                word = TokenPeek{};
                continue;
            }
            if (returns_after_it && !joined.found) {
                joined.found = true;
                joined.line = line;
                joined.place = place;
                joined.text = word;
                joined.text.line = line;
            }
            keep_shown_byte(joined.found ? joined.text : word, c);
            ++place;
            after_token_byte = true;
            returns_after_it = false;
        }
    }
    return joined;
}

// The stored bytes one by one, as find_joined_tokens reads them: line feeds
// up to the first Ctrl-Z, then every byte after it.
EndMark find_end_mark(TokenReader& reader) {
    EndMark mark;
    std::int64_t line = 1;
    for (;;) {
        std::size_t n = reader.ended ? 0 : read_stored_bytes(reader, reader.buffer, reader.buffer_size);
        if (n == 0) break;
        const char* p = reader.buffer;
        const char* last = reader.buffer + n;
        if (!mark.found) {
            const char* at = static_cast<const char*>(std::memchr(p, EndOfText, n));
            line += count_line_feeds(p, at ? at : last);
            if (!at) continue;
            mark.found = true;
            mark.line = line;
            p = at + 1;
        }
        mark.bytes_after += last - p;
        for (; p < last && !mark.text_after; ++p) mark.text_after = *p != EndOfText && !is_space(*p);
    }
    return mark;
}

// FF FE or FE FF, or "x\0y\0" or "\0x\0y": text in UTF-16, little- or
// big-endian, with or without its byte order mark.
bool begins_as_utf16(TokenReader& reader) {
    unsigned char first[4] = {};
    std::size_t held = 0;
    while (held < sizeof first && !reader.ended) {
        std::size_t n = read_stored_bytes(reader, reinterpret_cast<char*>(first) + held, sizeof first - held);
        if (n == 0) break;
        held += n;
    }
    if (held >= 2 && ((first[0] == 0xFF && first[1] == 0xFE) || (first[0] == 0xFE && first[1] == 0xFF))) return true;
    if (held < 4) return false;
    bool little = first[0] != 0 && first[1] == 0 && first[2] != 0 && first[3] == 0;
    bool big = first[0] == 0 && first[1] != 0 && first[2] == 0 && first[3] != 0;
    return little || big;
}

EndMark find_end_mark(const std::string& name, ReadBuffer& buffer) {
    return read_file_again(name, buffer, find_end_mark);
}

bool file_begins_as_utf16(const std::string& name, ReadBuffer& buffer) {
    return read_file_again(name, buffer, begins_as_utf16);
}

ReadingStop find_entry_stop(const std::string& name, ReadBuffer& buffer) {
    return find_stop_in_file(name, buffer, EntryKinds, EntryFields);
}

ReadingStop find_record_stop(const std::string& name, ReadBuffer& buffer) {
    return find_stop_in_file(name, buffer, RecordKinds.data(), RecordFields);
}

JoinedTokens find_joined_tokens(const std::string& name, ReadBuffer& buffer) {
    return read_file_again(name, buffer, find_joined_tokens);
}
