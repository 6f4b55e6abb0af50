// The text forms of the result files: integers in plain decimal, reals in
// general notation with six significant digits.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr std::size_t IntegerTextSize = 12;  // "-2147483648"
constexpr std::size_t RealTextSize = 32;     // "-1.79769e+308" with room to spare

// Both write into `text` and give back the number of characters, no terminator.
std::size_t integer_text(std::int32_t value, char* text);
std::size_t real_text(double value, char* text);

// The integer and the real as the two above write them, a space between,
// into `text` of IntegerTextSize + 1 + RealTextSize bytes.
std::size_t integer_real_text(std::int32_t integer, double real, char* text);
