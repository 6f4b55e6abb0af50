// The text forms of the result files: integers in plain decimal, reals in
// general notation with six significant digits.
#pragma once

#include <cstddef>
#include <cstdint>

#include "input/vector_code.h"

constexpr std::size_t IntegerTextSize = 12;  // "-2147483648"
constexpr std::size_t RealTextSize = 32;     // "-1.79769e+308" with room to spare

// Both write into `text` and give back the number of characters, no terminator.
std::size_t integer_text(std::int32_t value, char* text);
std::size_t real_text(double value, char* text);

// The integer and the real as the two above write them, a space between,
// into `text` of IntegerTextSize + 1 + RealTextSize bytes.
std::size_t integer_real_text(std::int32_t integer, double real, char* text);

// Four lines, each an integer and a real as integer_real_text writes them
// followed by the two bytes of `line_end`, one after the other into `text`
// of IntegerReal4TextSize bytes; gives back their length.
constexpr std::size_t IntegerReal4TextSize = 4 * (IntegerTextSize + 1 + RealTextSize + 2);
std::size_t integer_real_lines4(const std::int32_t* integers, const double* reals, const char* line_end, char* text);

#if defined(STATION_MEANS_HAS_AVX2)
// Four lines at once with AVX2 where all four are usual and decided, each as
// integer_real_text writes it and `line_end` after it, for the AVX2 entry of
// the table of units; gives back the end of the text, or null where a line
// is not, for the lines to be written one by one.
char* usual_lines4_avx2(const std::int32_t* integers, const double* reals, const char* line_end, char* out);
#endif
