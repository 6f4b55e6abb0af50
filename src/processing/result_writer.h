// A result file written through one buffer: lines of integers and reals, each
// ended by CR LF. A failure to create or write it is kept, not lost, so the
// run can say which file is incomplete.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform_files.h"

// Every line of every result file ends so.
constexpr char ResultLineEnd[] = "\r\n";

constexpr std::size_t WriteBufferSize = std::size_t{1} << 16;

struct WriteBuffer {
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0;
};

WriteBuffer make_write_buffer(std::size_t size = WriteBufferSize);

struct ResultWriter {
    ResultFile file;
    char* buffer = nullptr;
    std::size_t buffer_size = 0;
    std::size_t used = 0;
    int error = 0;  // the first failure: 0, SameAsOtherFile, or the system error number
    const std::string* same_as = nullptr;  // with SameAsOtherFile: the file it is
};

// What became of a result file once it is closed.
struct ResultOutcome {
    int error = 0;  // 0 when every byte reached the file
    const std::string* same_as = nullptr;  // with SameAsOtherFile: the file it is
    int replacement = NoReplacement;  // written whole under a temporary name, to be renamed into place
};

// Creates the file, truncating an existing one.
ResultWriter begin_result_file(const std::string& name, WriteBuffer& buffer);

// The same, unless the name reaches one of the `count` files named in
// `apart` (a link to one): that file is then neither truncated nor written.
// An existing file is written over and cut to its new length when closed.
ResultWriter begin_result_file_apart(const std::string& name, WriteBuffer& buffer, const std::string* const* apart,
                                     std::size_t count);

void put_bytes(ResultWriter& writer, const char* bytes, std::size_t size);
void put_char(ResultWriter& writer, char c);
void put_integer(ResultWriter& writer, std::int32_t value);
void put_line_end(ResultWriter& writer);
// One line of an integer and a real, "INTEGER REAL" and CR LF, formed at
// once: the means file is millions of them.
void put_integer_real_line(ResultWriter& writer, std::int32_t integer, double real);
// `count` such lines, the integers and reals taken in turn.
void put_integer_real_lines(ResultWriter& writer, const std::int32_t* integers, const double* reals, int count);

// Writes what is buffered and closes the file. A result written under a
// temporary name is renamed into place by replace_result_file.
ResultOutcome finish_result_file(ResultWriter& writer);
