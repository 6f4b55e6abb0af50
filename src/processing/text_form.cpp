// Six significant digits, rounded half to even on the exact binary value,
// fixed or scientific form as the magnitude asks, trailing zeros removed.
#include "processing/text_form.h"

#include <charconv>

namespace {

constexpr int SignificantDigits = 6;

}  // namespace

std::size_t integer_text(std::int32_t value, char* text) {
    return static_cast<std::size_t>(std::to_chars(text, text + IntegerTextSize, value).ptr - text);
}

std::size_t real_text(double value, char* text) {
    auto result = std::to_chars(text, text + RealTextSize, value, std::chars_format::general, SignificantDigits);
    return static_cast<std::size_t>(result.ptr - text);
}
