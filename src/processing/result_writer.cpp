// Buffered writing of the selection report and the means file.
#include "processing/result_writer.h"

#include <cstring>

#include "processing/text_form.h"

namespace {

// Once an error is kept, the buffered bytes are dropped instead of written, yet `used` still
// returns to 0, so put_bytes finds room again and its loop ends.
void flush(ResultWriter& w) {
    if (w.used == 0) return;
    if (w.error == 0) w.error = write_result_file(w.file, w.buffer, w.used);
    w.used = 0;
}

}  // namespace

WriteBuffer make_write_buffer(std::size_t size) {
    WriteBuffer buffer;
    // The bytes start uninitialized; flush hands on only the first `used` of them, which the put
    // functions have filled.
    buffer.bytes = std::make_unique_for_overwrite<char[]>(size);
    buffer.size = size;
    return buffer;
}

ResultWriter begin_result_file(const std::string& name, WriteBuffer& buffer) {
    ResultWriter w;
    // The writer borrows the buffer, which must outlive it and serve no other writer until
    // finish_result_file has flushed.
    w.buffer = buffer.bytes.get();
    w.buffer_size = buffer.size;
    w.error = create_result_file(name, w.file);
    return w;
}

ResultWriter begin_result_file_apart(const std::string& name, WriteBuffer& buffer, const std::string* const* apart,
                                     std::size_t count) {
    ResultWriter w;
    w.buffer = buffer.bytes.get();
    w.buffer_size = buffer.size;
    std::size_t same = same_file_among(name, apart, count);
    // An index equal to `count` means that no name in `apart` matched.
    if (same == count) {
        w.error = create_result_file(name, w.file, ResultReplacing::CutAtClose);
    } else {
        // No file is created here; the kept error makes flush drop whatever the caller still puts.
        w.error = SameAsOtherFile;
        w.same_as = apart[same];
    }
    return w;
}

void put_bytes(ResultWriter& w, const char* bytes, std::size_t size) {
    // A full buffer is flushed only when more bytes come. With 65530 of 65536 bytes used, putting
    // 10 copies 6, flushes, then copies 4. The buffer size must not be 0, or the loop would never
    // advance.
    while (size > 0) {
        if (w.used == w.buffer_size) flush(w);
        std::size_t room = w.buffer_size - w.used;
        std::size_t n = size < room ? size : room;
        std::memcpy(w.buffer + w.used, bytes, n);
        w.used += n;
        bytes += n;
        size -= n;
    }
}

void put_char(ResultWriter& w, char c) { put_bytes(w, &c, 1); }

void put_integer(ResultWriter& w, std::int32_t value) {
    char text[IntegerTextSize];
    put_bytes(w, text, integer_text(value, text));
}

void put_line_end(ResultWriter& w) { put_bytes(w, ResultLineEnd, 2); }

void put_integer_real_line(ResultWriter& w, std::int32_t integer, double real) {
    constexpr std::size_t LineSize = IntegerTextSize + 1 + RealTextSize + 2;
    char line[LineSize];
    // Formed in the buffer itself where it has room for the longest line.
    char* text = w.buffer_size - w.used >= LineSize ? w.buffer + w.used : line;
    std::size_t n = integer_real_text(integer, real, text);
    text[n++] = ResultLineEnd[0];
    text[n++] = ResultLineEnd[1];
    if (text == line) {
        put_bytes(w, line, n);
    } else {
        w.used += n;
    }
}

void put_integer_real_lines(ResultWriter& w, const std::int32_t* integers, const double* reals, int count) {
    int i = 0;
    // Four at a time, formed in the buffer itself where it has room for
    // them; where it has not, put in as any bytes are, so that every write
    // but the last is still a whole buffer.
    for (; i + 4 <= count; i += 4) {
        // The room asked for is a fixed bound, since the formatter stores whole words that may
        // reach past the text's end.
        if (w.buffer_size - w.used >= IntegerReal4TextSize) {
            w.used += integer_real_lines4(integers + i, reals + i, ResultLineEnd, w.buffer + w.used);
        } else {
            char lines[IntegerReal4TextSize];
            put_bytes(w, lines, integer_real_lines4(integers + i, reals + i, ResultLineEnd, lines));
        }
    }
    // The last 0 to 3 lines: a count of 10 leaves 2.
    for (; i < count; ++i) put_integer_real_line(w, integers[i], reals[i]);
}

ResultOutcome finish_result_file(ResultWriter& w) {
    flush(w);
    int close_error = close_result_file(w.file);
    if (w.error == 0) w.error = close_error;
    return ResultOutcome{w.error, w.same_as, w.file.replacement};
}
