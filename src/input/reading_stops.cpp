// Finding where a file's reading stops: the fields of each entry or record
// taken one by one with the walk's own token rules, each token looked at
// before it is read, so the stop is found exactly where the walk ended.
#include "input/reading_stops.h"

#include <array>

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

// Unit after unit, field after field, until a field cannot be read. An
// integer first field is a record's year, kept to say which record stopped.
ReadingStop find_stop(TokenReader& reader, const FieldKind* kinds, int fields) {
    ReadingStop stop;
    reader.count_lines = true;
    stop.byte_order_mark = text_begins_with(reader, ByteOrderMark);
    for (;; ++stop.units_before) {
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
                return stop;
            }
            if (field == 0 && kinds[0] == FieldKind::Integer) stop.year = integer;
        }
    }
}

ReadingStop find_stop_in_file(const std::string& name, ReadBuffer& buffer, const FieldKind* kinds, int fields) {
    TokenReader reader = open_token_reader(name, buffer);
    ReadingStop stop = find_stop(reader, kinds, fields);
    close_token_reader(reader);
    return stop;
}

}  // namespace

ReadingStop find_entry_stop(TokenReader& reader) { return find_stop(reader, EntryKinds, EntryFields); }

ReadingStop find_record_stop(TokenReader& reader) { return find_stop(reader, RecordKinds.data(), RecordFields); }

ReadingStop find_entry_stop(const std::string& name, ReadBuffer& buffer) {
    return find_stop_in_file(name, buffer, EntryKinds, EntryFields);
}

ReadingStop find_record_stop(const std::string& name, ReadBuffer& buffer) {
    return find_stop_in_file(name, buffer, RecordKinds.data(), RecordFields);
}
