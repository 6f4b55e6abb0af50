// Warning lines: the program's name, the place, what happened, what the run
// did about it, with the input's bytes escaped where they would not show.
#include "warning_line.h"

#include <cstring>

#include "platform_files.h"

namespace {

constexpr std::string_view WarningPrefix = "station_means: warning: ";
constexpr std::string_view LineEnd = "\r\n";

// One count for the whole process, never set back to 0, so a second run in the same process would
// also count the warnings of the first.
std::size_t warning_count = 0;

// Text beyond the room is cut, keeping room for the line end.
void put_raw(WarningLine& line, std::string_view text) {
    // Keeps size at 1022 or less, 1024 without the two bytes of the line end. The subtraction is
    // unsigned and would wrap on a line already finished, so a line must be begun again before
    // more text is put into it.
    std::size_t room = WarningLineRoom - LineEnd.size() - line.size;
    std::size_t n = text.size() < room ? text.size() : room;
    std::memcpy(line.text + line.size, text.data(), n);
    line.size += n;
}

}  // namespace

void begin_warning(WarningLine& line) {
    line.size = 0;
    put_raw(line, WarningPrefix);
}

void begin_message(WarningLine& line) { line.size = 0; }

void put_text(WarningLine& line, std::string_view text) { put_raw(line, text); }

void put_number(WarningLine& line, std::int64_t value) {
    // The longest value takes 20 characters, 19 digits and a sign.
    char digits[24];
    std::size_t n = 0;
    // Negated as an unsigned value, because the lowest 64-bit integer has no positive counterpart
    // and negating it as signed would overflow.
    std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    do {
        // Fills the array from its end, as the lowest digit comes first: -40 puts '0' at 23, '4'
        // at 22 and '-' at 21, and the text is the last three characters. The loop runs at least
        // once, so zero gives "0".
        digits[sizeof digits - 1 - n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) digits[sizeof digits - 1 - n++] = '-';
    put_raw(line, std::string_view(digits + sizeof digits - n, n));
}

bool is_hidden_byte(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return u < 0x20 || u >= 0x7F;
}

bool is_escaped_byte(char c) { return is_hidden_byte(c) || c == '\\' || c == '"'; }

// `most` counts bytes of the input, not characters written: 64 bytes that are all escaped take 256
// characters.
void put_shown_bytes(WarningLine& line, std::string_view bytes, std::size_t most) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::size_t shown = bytes.size() < most ? bytes.size() : most;
    for (std::size_t i = 0; i < shown; ++i) {
        char c = bytes[i];
        if (!is_escaped_byte(c)) {
            put_raw(line, std::string_view(&c, 1));
            continue;
        }
        // Unsigned, so that a byte beyond ASCII cannot give a negative index into Hex: 0xE9 gives
        // 14 and 9, shown as \xE9.
        unsigned char u = static_cast<unsigned char>(c);
        char escaped[4] = {'\\', 'x', Hex[u >> 4], Hex[u & 0xF]};
        put_raw(line, std::string_view(escaped, sizeof escaped));
    }
    if (bytes.size() > most) put_raw(line, "...");
}

void put_file_name(WarningLine& line, std::string_view name) { put_shown_bytes(line, name, NameShownBytes); }

void finish_warning(WarningLine& line) {
    // The only place that counts; a message ended by finish_message directly leaves the count
    // alone.
    ++warning_count;
    finish_message(line);
}

std::size_t warnings_written() { return warning_count; }

void finish_message(WarningLine& line) {
    // Needs no test for room, since put_raw always leaves these two bytes free.
    std::memcpy(line.text + line.size, LineEnd.data(), LineEnd.size());
    line.size += LineEnd.size();
    write_error_text(line.text, line.size);
}
