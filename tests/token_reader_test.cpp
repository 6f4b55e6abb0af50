// The token rules by which the text of info.dat, the station list and the
// station data files becomes integers, reals and station codes. Every case is
// read through buffers of many sizes, so every token is also met split across
// refills, and through real files in a scratch folder.
#include <gtest/gtest.h>

#include <bit>
#include <cerrno>
#include <cfloat>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "input/record_runs.h"
#include "input/token_reader.h"
#include "vector_units.h"

using namespace std::string_literals;

namespace {

enum class Kind { Int, Real, Text };

struct Step {
    Kind kind;
    bool ok;
    std::int32_t int_value = 0;
    // Real: the token as written, whose strtod value is expected (CRs are
    // removed before converting). Text: the expected token.
    std::string expected;
};

Step int_ok(std::int32_t value) { return {Kind::Int, true, value, {}}; }
Step int_fails() { return {Kind::Int, false, 0, {}}; }
Step real_ok(std::string as_written) { return {Kind::Real, true, 0, std::move(as_written)}; }
Step real_fails() { return {Kind::Real, false, 0, {}}; }
Step text_ok(std::string token) { return {Kind::Text, true, 0, std::move(token)}; }
Step text_fails() { return {Kind::Text, false, 0, {}}; }

// One piece of file text and the reads made on it, in order. When no read
// fails, the text must be used up afterwards: a further read_text fails.
struct TokenCase {
    std::string name;
    std::string text;
    std::vector<Step> steps;
};

std::string without_carriage_returns(std::string text) {
    std::erase(text, '\r');
    return text;
}

// What the C library's decimal conversion makes of the token: the value every
// real read must reproduce bit for bit.
double strtod_value(const std::string& as_written) {
    std::string token = without_carriage_returns(as_written);
    char* end = nullptr;
    double value = std::strtod(token.c_str(), &end);
    EXPECT_EQ(end, token.c_str() + token.size()) << "strtod does not take the whole expected token";
    return value;
}

std::uint64_t bits(double value) { return std::bit_cast<std::uint64_t>(value); }

// Short and printable, for failure messages about tokens up to a megabyte long.
std::string shown(const std::string& text) {
    std::string out;
    for (unsigned char c : text.substr(0, 60)) {
        if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
        } else {
            static const char hex[] = "0123456789abcdef";
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    if (text.size() > 60) out += "... (" + std::to_string(text.size()) + " bytes)";
    return out;
}

std::string repeated(char c, std::size_t count) { return std::string(count, c); }

// The decimal digits of m × 2^k.
std::string exact_binary_integer(std::uint64_t m, int k) {
    std::vector<int> digits;  // least significant first
    for (; m > 0; m /= 10) digits.push_back(static_cast<int>(m % 10));
    for (int i = 0; i < k; ++i) {
        int carry = 0;
        for (int& d : digits) {
            int v = d * 2 + carry;
            d = v % 10;
            carry = v / 10;
        }
        if (carry > 0) digits.push_back(carry);
    }
    std::string whole;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) whole += static_cast<char>('0' + *it);
    return whole;
}

// The exact decimal expansion of m × 2^-e: a real that lies exactly halfway
// between two doubles needs all of these digits to be rounded right.
std::string exact_binary_fraction(std::uint64_t m, int e) {
    std::vector<int> digits;  // least significant first
    for (; m > 0; m /= 10) digits.push_back(static_cast<int>(m % 10));
    for (int i = 0; i < e; ++i) {  // m × 2^-e = m × 5^e × 10^-e
        int carry = 0;
        for (int& d : digits) {
            int v = d * 5 + carry;
            d = v % 10;
            carry = v / 10;
        }
        while (carry > 0) {
            digits.push_back(carry % 10);
            carry /= 10;
        }
    }
    std::string whole;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) whole += static_cast<char>('0' + *it);
    if (whole.size() <= static_cast<std::size_t>(e)) whole.insert(0, static_cast<std::size_t>(e) + 1 - whole.size(), '0');
    whole.insert(whole.size() - static_cast<std::size_t>(e), ".");
    return whole;
}

constexpr std::size_t Megabyte = 1'000'000;

std::vector<TokenCase> token_cases() {
    std::vector<TokenCase> cases = {
        // Integers: years, the run parameters and aux_int.
        {"integer_plain", "1951", {int_ok(1951)}},
        {"integer_leading_zeros_are_decimal", "0042 010 -007", {int_ok(42), int_ok(10), int_ok(-7)}},
        {"integer_sign_apart_from_digits", "- 5", {int_ok(-5)}},
        {"integer_sign_at_line_end_digits_on_next_line", "-\n5 +\r\n\t\v\f7", {int_ok(-5), int_ok(7)}},
        {"integer_largest", "2147483647 +2147483647", {int_ok(2147483647), int_ok(2147483647)}},
        {"integer_smallest", "-2147483648", {int_ok(-2147483647 - 1)}},
        {"integer_limits_with_leading_zeros", "000000000000002147483647 -000000000000002147483648",
         {int_ok(2147483647), int_ok(-2147483647 - 1)}},
        {"integer_leading_zeros_a_word_and_more",
         "00000000000000000000000000001951 0000000 00000000 000000001 0000000000000000x 000000012345678",
         {int_ok(1951), int_ok(0), int_ok(0), int_ok(1), int_ok(0), text_ok("x"), int_ok(12345678)}},
        {"integer_too_large_then_many_digits_fails", "21474836480000000000000000000000000000007 5",
         {int_fails(), int_fails()}},
        {"integer_one_past_largest_fails", "2147483648", {int_fails()}},
        {"integer_one_past_smallest_fails", "-2147483649", {int_fails()}},
        {"integer_wraps_32_bits_fails", "4294967296", {int_fails()}},
        {"integer_wraps_64_bits_fails", "18446744073709551616", {int_fails()}},
        {"integer_ten_times_largest_fails", "21474836470", {int_fails()}},
        // Ten digits that reach 2^31 exactly, then one more: the eleventh
        // digit still counts, so these are far below the smallest integer.
        {"integer_ten_times_smallest_fails", "-21474836480", {int_fails()}},
        {"integer_eleven_digits_below_smallest_fails", "-21474836489 5", {int_fails(), int_fails()}},
        {"integer_thirty_digits_fails", "-123456789012345678901234567890", {int_fails()}},
        {"integer_failure_ends_reader_before_next_token", "2147483648 5", {int_fails(), int_fails()}},
        {"integer_no_base_prefix", "0x10", {int_ok(0), int_fails()}},
        {"integer_no_base_prefix_x_starts_next_read", "0x10", {int_ok(0), text_ok("x10")}},
        {"integer_year_written_as_real", "1990.0", {int_ok(1990), real_ok(".0")}},
        {"integer_sign_alone_fails", "-", {int_fails()}},
        {"integer_sign_then_blanks_to_end_fails", "+ \n ", {int_fails()}},
        {"integer_two_signs_fail", "--5", {int_fails()}},
        {"integer_sign_then_letter_fails", "- x", {int_fails()}},
        {"integer_letter_fails", "x1", {int_fails()}},
        {"integer_at_decimal_point_fails", ".5", {int_fails()}},
        {"integer_at_comma_fails", ",5", {int_fails()}},
        {"integer_ends_at_letter", "12ab", {int_ok(12), text_ok("ab")}},
        {"integer_after_plus_sign", "+0", {int_ok(0)}},
        {"integer_negative_zero", "-0", {int_ok(0)}},

        // Reals: the monthly values and the station entry's aux reals.
        {"real_integer_form", "5", {real_ok("5")}},
        {"real_no_digits_before_point", ".5", {real_ok(".5")}},
        {"real_no_digits_after_point", "5.", {real_ok("5.")}},
        {"real_negative_no_leading_digit", "-.5", {real_ok("-.5")}},
        {"real_plus_sign", "+7", {real_ok("+7")}},
        {"real_exponent", "1e3", {real_ok("1e3")}},
        {"real_capital_exponent_negative", "2.5E-2", {real_ok("2.5E-2")}},
        {"real_exponent_plus_sign", "1.5e+2 1E5", {real_ok("1.5e+2"), real_ok("1E5")}},
        {"real_exponent_after_bare_point", "1.e2 5.E-1", {real_ok("1.e2"), real_ok("5.E-1")}},
        {"real_two_run_together_with_sign", "12.5-3.0", {real_ok("12.5"), real_ok("-3.0")}},
        {"real_two_run_together_with_plus", "1e2+3", {real_ok("1e2"), real_ok("+3")}},
        {"real_sign_apart_from_digits", "- 5", {real_ok("-5")}},
        {"real_sign_on_one_line_digits_on_next", "-\n.5 +\r\n2.5", {real_ok("-.5"), real_ok("+2.5")}},
        {"real_second_point_starts_next_real", "1.5.5", {real_ok("1.5"), real_ok(".5")}},
        {"real_exponent_ends_at_point", "5e3.5", {real_ok("5e3"), real_ok(".5")}},
        {"real_decimal_comma", "1,5", {real_ok("1"), real_fails()}},
        {"real_decimal_comma_then_integer", "1,5", {real_ok("1"), int_fails()}},
        {"real_exponent_letter_without_digits_fails", "1.5e", {real_fails()}},
        {"real_exponent_sign_without_digits_fails", "1.5E+", {real_fails()}},
        {"real_exponent_minus_without_digits_fails", "1.5e- 3", {real_fails()}},
        {"real_no_blank_inside_exponent", "1.5e 3", {real_fails()}},
        {"real_exponent_letter_then_letter_fails", "2ex", {real_fails()}},
        {"real_d_is_no_exponent_letter", "1.5d3", {real_ok("1.5"), real_fails()}},
        {"real_d_is_no_exponent_letter_integer_next", "1.5d3", {real_ok("1.5"), int_fails()}},
        {"real_infinity_word_fails", "inf", {real_fails()}},
        {"real_infinity_long_word_fails", "-infinity", {real_fails()}},
        {"real_nan_word_fails", "nan", {real_fails()}},
        {"real_hexadecimal_reads_zero_then_x_fails", "0x1p3", {real_ok("0"), real_fails()}},
        {"real_hexadecimal_x_starts_next_read", "0x1A", {real_ok("0"), text_ok("x1A")}},
        {"real_point_alone_fails", ".", {real_fails()}},
        {"real_point_then_blank_fails", ". 5", {real_fails()}},
        {"real_sign_alone_fails", "-", {real_fails()}},
        {"real_sign_and_point_fails", "-.", {real_fails()}},
        {"real_exponent_without_mantissa_fails", "e5", {real_fails()}},
        {"real_point_exponent_without_digits_fails", ".e5", {real_fails()}},
        {"real_two_signs_fail", "+-5", {real_fails()}},
        {"real_leading_and_trailing_zeros", "00.500 -000.0", {real_ok("00.500"), real_ok("-000.0")}},
        {"real_negative_zero", "-0", {real_ok("-0")}},
        {"real_negative_zero_fraction_exponent", "-0.0e5 -.0", {real_ok("-0.0e5"), real_ok("-.0")}},
        {"real_exponent_with_many_digits", "1e00000000000000000000000000000000003 2.5E-000000000000000000000000001",
         {real_ok("1e00000000000000000000000000000000003"), real_ok("2.5E-000000000000000000000000001")}},
        {"real_exponent_far_beyond_any_counter", "1e99999999999999999999999999 1e-99999999999999999999999999",
         {real_ok("1e99999999999999999999999999"), real_ok("1e-99999999999999999999999999")}},
        {"real_zero_with_huge_exponent", "0e99999999999999999999 0.000e-99999999999999999999",
         {real_ok("0e99999999999999999999"), real_ok("0.000e-99999999999999999999")}},
        {"real_beyond_range_is_infinite", "1e999 -1e400 1.8e308",
         {real_ok("1e999"), real_ok("-1e400"), real_ok("1.8e308")}},
        {"real_largest_double_and_rounding_to_it", "1.7976931348623157e308 1.7976931348623158e308",
         {real_ok("1.7976931348623157e308"), real_ok("1.7976931348623158e308")}},
        {"real_tiny_is_subnormal", "1e-320 4.9406564584124654e-324 -2.2250738585072011e-308",
         {real_ok("1e-320"), real_ok("4.9406564584124654e-324"), real_ok("-2.2250738585072011e-308")}},
        {"real_tiny_around_half_the_smallest_subnormal", "2.4703282292062328e-324 2.4703282292062327e-324",
         {real_ok("2.4703282292062328e-324"), real_ok("2.4703282292062327e-324")}},
        {"real_too_tiny_is_zero", "1e-330 -1e-999 1e-400", {real_ok("1e-330"), real_ok("-1e-999"), real_ok("1e-400")}},
        {"real_halfway_integers_tie_to_even", "9007199254740993 9007199254740995",
         {real_ok("9007199254740993"), real_ok("9007199254740995")}},
        {"real_just_above_halfway_rounds_up", "9007199254740993.0000000000000000000001",
         {real_ok("9007199254740993.0000000000000000000001")}},
        {"real_nineteen_digits_and_more", "12345678901234567890 0.1 0.3 123456.789e-3",
         {real_ok("12345678901234567890"), real_ok("0.1"), real_ok("0.3"), real_ok("123456.789e-3")}},

        // Text tokens: station codes.
        {"text_runs_to_whitespace_through_digits", "AB12.5", {text_ok("AB12.5")}},
        {"text_takes_signs_and_points", "12.5-3.0 07", {text_ok("12.5-3.0"), text_ok("07")}},
        {"text_high_bytes_belong_to_token", "\x80\xff\xe9" "A\xa0\x85 B", {text_ok("\x80\xff\xe9" "A\xa0\x85"), text_ok("B")}},
        {"text_nul_byte_belongs_to_token", "A\0B C\0"s, {text_ok("A\0B"s), text_ok("C\0"s)}},
        {"text_at_end_fails", "  \n ", {text_fails()}},
        {"text_single_character", "7", {text_ok("7")}},

        // Where tokens meet.
        {"high_byte_ends_integer", "12\x80", {int_ok(12), int_fails()}},
        {"high_byte_ends_integer_and_starts_text", "12\xff" "3", {int_ok(12), text_ok("\xff" "3")}},
        {"high_byte_ends_real", "1.5\xa0" "7", {real_ok("1.5"), real_fails()}},
        {"high_byte_ends_real_and_starts_text", "1.5\x85", {real_ok("1.5"), text_ok("\x85")}},
        {"nul_byte_ends_number", "5\0" "6"s, {int_ok(5), text_ok("\0" "6"s)}},
        {"nul_byte_is_not_whitespace", "\0" "5"s, {int_fails()}},
        {"no_break_space_is_not_whitespace", "\xa0" "5", {int_fails()}},
        {"next_line_byte_is_not_whitespace", "\x85" "5", {real_fails()}},
        {"no_break_space_does_not_end_text", "AB\xa0" "CD", {text_ok("AB\xa0" "CD")}},

        // Whitespace is exactly six bytes; carriage returns vanish before any
        // token is read, so one inside a token joins its halves.
        {"each_whitespace_byte_separates", "1 2\t3\n4\v5\f6", {int_ok(1), int_ok(2), int_ok(3), int_ok(4), int_ok(5), int_ok(6)}},
        {"whitespace_bytes_separate_text", "a b\tc\nd\ve\ff", {text_ok("a"), text_ok("b"), text_ok("c"), text_ok("d"), text_ok("e"), text_ok("f")}},
        {"other_control_bytes_are_not_whitespace", "a\x01\x08\x0e\x1b\x1f\x7f" "b", {text_ok("a\x01\x08\x0e\x1b\x1f\x7f" "b")}},
        {"carriage_return_inside_integer_joins", "1\r2", {int_ok(12)}},
        {"carriage_returns_inside_real_join", "1\r.\r5\re\r-\r3", {real_ok("1\r.\r5\re\r-\r3")}},
        {"carriage_return_between_tokens_joins_them", "AB\rCD 12\r\r34", {text_ok("ABCD"), int_ok(1234)}},
        {"bare_carriage_return_line_ends_join_lines", "1.5\r2.5\r", {real_ok("1.5\r2"), real_ok(".5\r")}},
        {"crlf_line_ends_read_as_line_feeds", "1\r\n2\r\n\r\n3\r\n", {int_ok(1), int_ok(2), int_ok(3)}},
        {"carriage_return_between_sign_and_digits", "-\r5", {int_ok(-5)}},
        {"carriage_return_inside_exponent", "1e\r5", {real_ok("1e\r5")}},
        {"only_carriage_returns_is_empty_text", "\r\r\r", {int_fails()}},
        {"carriage_returns_around_whitespace", "\r 7 \r", {int_ok(7)}},

        // Ctrl-Z ends the text; nothing after it is ever read.
        {"ctrl_z_at_end", "1 2\r\n\x1a", {int_ok(1), int_ok(2), int_fails()}},
        {"ctrl_z_ends_integer", "12\x1a" "34", {int_ok(12), int_fails()}},
        {"ctrl_z_ends_real", "1.5\x1a" "e3", {real_ok("1.5"), real_fails()}},
        {"ctrl_z_cuts_exponent_short", "1.5e\x1a" "3", {real_fails()}},
        {"ctrl_z_ends_text_token", "AB\x1a" "CD", {text_ok("AB"), text_fails()}},
        {"ctrl_z_after_sign", "-\x1a" "5", {int_fails()}},
        {"ctrl_z_at_start", "\x1a" "1951", {int_fails()}},
        {"text_after_ctrl_z_never_read", "7\n\x1a\n8\n\x1a" "9", {int_ok(7), int_fails()}},
        {"carriage_return_before_ctrl_z", "1\r\x1a" "2", {int_ok(1), int_fails()}},
        // The buffer is searched 64 bytes at a time: a carriage return that
        // joins, found early, must not hide a Ctrl-Z far after it.
        {"ctrl_z_far_after_joining_carriage_return", "1\r2" + std::string(100, ' ') + "3\x1a 4",
         {int_ok(12), int_ok(3), text_fails()}},
        {"ctrl_z_far_after_carriage_return_line_ends", "1\r\n" + std::string(100, ' ') + "3\r\n\x1a 4",
         {int_ok(1), int_ok(3), text_fails()}},

        // Empty and blank text.
        {"empty_text_integer", "", {int_fails()}},
        {"empty_text_real", "", {real_fails()}},
        {"empty_text_text", "", {text_fails()}},
        {"whitespace_only", " \t\n\v\f\r\n  ", {real_fails()}},
        {"blank_run_before_token", std::string(5000, ' ') + "\n\n\t42", {int_ok(42)}},

        // A failed read ends the reader: a token that would read is not read.
        {"failed_read_ends_reader", "x 5 AB", {int_fails(), text_fails()}},
        {"failed_real_ends_reader", "1.5e x", {real_fails(), text_fails()}},
        {"reads_at_end_of_text_keep_failing", "5", {int_ok(5), int_fails(), real_fails(), text_fails()}},
    };

    // Carriage returns on each side of the 64-byte edges the buffer is
    // searched by: one that joins, two in a row that join, one of a CR LF
    // line end, and a Ctrl-Z in the same places.
    for (std::size_t at = 60; at <= 68; ++at) {
        std::string lead(at - 1, ' ');
        std::string place = std::to_string(at);
        cases.push_back({"carriage_return_joins_at_byte_" + place, lead + "4\r5 6", {int_ok(45), int_ok(6)}});
        cases.push_back({"crlf_line_end_at_byte_" + place, lead + "4\r\n5", {int_ok(4), int_ok(5)}});
        cases.push_back({"ctrl_z_at_byte_" + place, lead + "4\r\x1a" "5", {int_ok(4), text_fails()}});
        cases.push_back({"carriage_returns_in_a_row_join_at_byte_" + place, lead + "4\r\r5 6", {int_ok(45), int_ok(6)}});
    }

    return cases;
}

// Long reals: the value must still round as the whole token does. Built only
// by the test that reads them, as they take megabytes.
std::string zeros() { return repeated('0', Megabyte); }
std::string nines() { return repeated('9', Megabyte); }
std::string three_thousand_digits() {
    std::string digits;
    for (int i = 0; i < 300; ++i) digits += "1234567890";
    return digits;
}
const std::string AMillionAndOne = std::to_string(Megabyte + 1);

// One real token whose value is strtod's of the same text.
TokenCase single_real(const char* name, const std::string& token) { return {name, token, {real_ok(token)}}; }

// Exactly halfway between two doubles, in all the hundreds of digits that
// takes: just below the smallest normal double, above the largest double,
// and just above 1.
std::string halfway_below_smallest_normal() { return exact_binary_fraction((std::uint64_t{1} << 53) - 3, 1075); }
std::string halfway_above_largest_double() { return exact_binary_integer((std::uint64_t{1} << 54) - 1, 970); }
std::string halfway_above_one() { return exact_binary_fraction((std::uint64_t{1} << 53) + 1, 53); }

struct LongCase {
    const char* name;
    TokenCase (*build)(const char* name);
};

const LongCase LongCases[] = {
    {"real_three_thousand_digit_fraction", [](const char* n) { return single_real(n, "0." + three_thousand_digits()); }},
    {"real_three_thousand_digit_mantissa_scaled_down",
     [](const char* n) { return single_real(n, three_thousand_digits() + "e-2990"); }},
    {"real_three_thousand_digit_mantissa_beyond_range",
     [](const char* n) { return single_real(n, "-" + three_thousand_digits()); }},
    {"real_megabyte_of_zeros_then_one", [](const char* n) { return single_real(n, "0." + zeros() + "1"); }},
    // The kept digits fill up in the middle of a run of digits: the first
    // digit past them is the only one that says "a little more".
    {"real_fraction_rounds_on_the_digit_after_the_kept_ones",
     [](const char* n) { return single_real(n, "0.9007199254740993" + repeated('0', 784) + "1"); }},
    {"real_mantissa_rounds_on_the_digit_after_the_kept_ones",
     [](const char* n) { return single_real(n, "9007199254740993" + repeated('0', 784) + "1e-800"); }},
    {"real_mantissa_kept_digits_end_on_a_halfway_tie",
     [](const char* n) { return single_real(n, "9007199254740993" + repeated('0', 790) + "e-806"); }},
    {"real_fraction_leading_zeros_then_kept_digits_full",
     [](const char* n) { return single_real(n, "0." + repeated('0', 900) + "2" + repeated('5', 805) + "e900"); }},
    {"real_megabyte_of_zeros_then_one_scaled_back",
     [](const char* n) { return single_real(n, "0." + zeros() + "1e" + AMillionAndOne); }},
    {"real_megabyte_of_nines_fraction",
     [](const char* n) {
         return TokenCase{n, "0." + nines() + " -1." + nines(), {real_ok("0." + nines()), real_ok("-1." + nines())}};
     }},
    {"real_megabyte_of_nines_mantissa_scaled_down", [](const char* n) { return single_real(n, nines() + "e-1000000"); }},
    {"real_megabyte_mantissa_beyond_range", [](const char* n) { return single_real(n, nines()); }},
    {"real_halfway_then_megabyte_of_zeros_ties_to_even",
     [](const char* n) { return single_real(n, "9007199254740993." + zeros()); }},
    {"real_halfway_then_far_nonzero_digit_rounds_up",
     [](const char* n) { return single_real(n, "9007199254740993." + zeros() + "1"); }},
    {"real_halfway_mantissa_then_far_nonzero_digit_rounds_up",
     [](const char* n) { return single_real(n, "9007199254740993" + zeros() + "1e-" + AMillionAndOne); }},
    {"real_halfway_below_smallest_normal_ties_to_even",
     [](const char* n) { return single_real(n, halfway_below_smallest_normal()); }},
    {"real_halfway_below_smallest_normal_then_far_one_rounds_up",
     [](const char* n) { return single_real(n, halfway_below_smallest_normal() + zeros() + "1"); }},
    {"real_just_under_halfway_below_smallest_normal_rounds_down",
     [](const char* n) {
         std::string token = halfway_below_smallest_normal();
         token.back() = '4';
         return single_real(n, token + repeated('9', 5000));
     }},
    // Rounds to even, which is infinity; a little less is the largest double.
    {"real_halfway_above_largest_double_is_infinite",
     [](const char* n) { return single_real(n, halfway_above_largest_double()); }},
    {"real_just_under_halfway_above_largest_double",
     [](const char* n) {
         std::string token = halfway_above_largest_double();
         token.back() = '1';
         return single_real(n, token);
     }},
    {"real_halfway_above_one_ties_to_even", [](const char* n) { return single_real(n, halfway_above_one()); }},
    {"real_halfway_above_one_then_far_one_rounds_up",
     [](const char* n) { return single_real(n, halfway_above_one() + zeros() + "1"); }},
};

const std::vector<TokenCase>& short_cases() {
    static const std::vector<TokenCase> cases = token_cases();
    return cases;
}

std::size_t case_count() { return short_cases().size() + std::size(LongCases); }

std::string case_name(std::size_t index) {
    if (index < short_cases().size()) return short_cases()[index].name;
    return LongCases[index - short_cases().size()].name;
}

TokenCase case_at(std::size_t index) {
    if (index < short_cases().size()) return short_cases()[index];
    const LongCase& c = LongCases[index - short_cases().size()];
    return c.build(c.name);
}

// Makes the case's reads on the reader. With `skip`, reals are read with
// skip_real, whose form rules must be exactly those of read_real.
void make_reads(TokenReader& reader, const TokenCase& c, bool skip) {
    bool failed = false;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
        const Step& step = c.steps[i];
        SCOPED_TRACE("read " + std::to_string(i + 1));
        bool ok = false;
        switch (step.kind) {
        case Kind::Int: {
            std::int32_t value = 123456789;
            ok = read_int(reader, value);
            if (ok && step.ok) {
                EXPECT_EQ(value, step.int_value);
            }
            break;
        }
        case Kind::Real: {
            if (skip) {
                ok = skip_real(reader);
            } else {
                double value = 123456789.0;
                ok = read_real(reader, value);
                if (ok && step.ok) {
                    double expected = strtod_value(step.expected);
                    EXPECT_EQ(bits(value), bits(expected))
                        << "read " << value << ", strtod gives " << expected << " for " << shown(step.expected);
                }
            }
            break;
        }
        case Kind::Text: {
            std::string token = "previous";
            ok = read_text(reader, token);
            if (ok && step.ok) {
                EXPECT_EQ(shown(token), shown(step.expected));
            }
            break;
        }
        }
        EXPECT_EQ(ok, step.ok);
        if (!ok) failed = true;
    }

    if (!failed) {
        // Every byte of the text was meant to be taken by the reads above.
        std::string rest;
        EXPECT_FALSE(read_text(reader, rest)) << "text left over: " << shown(rest);
    }
    // Ended now: a read fails at once and consumes nothing.
    EXPECT_TRUE(reader.ended);
    const char* pos = reader.pos;
    const char* memory_next = reader.memory_next;
    std::int32_t value = 0;
    double real = 0.0;
    std::string token;
    EXPECT_FALSE(read_int(reader, value));
    EXPECT_FALSE(read_real(reader, real));
    EXPECT_FALSE(skip_real(reader));
    EXPECT_FALSE(read_text(reader, token));
    EXPECT_EQ(reader.pos, pos);
    EXPECT_EQ(reader.memory_next, memory_next);
}

// 1 to 7 bytes split nearly every token; the default size reads most texts
// whole; 4 MiB holds even a megabyte-long real in one piece.
const std::size_t MemoryBufferSizes[] = {1, 2, 3, 7, 64, ReadBufferSize, std::size_t{1} << 22};
const std::size_t FileBufferSizes[] = {7, 64, ReadBufferSize};

using TokenParam = std::tuple<std::size_t, std::size_t>;  // case index, buffer size

std::string token_param_name(const testing::TestParamInfo<TokenParam>& info) {
    return case_name(std::get<0>(info.param)) + "_buffer_" + std::to_string(std::get<1>(info.param));
}

std::vector<std::size_t> case_indexes() {
    std::vector<std::size_t> indexes(case_count());
    for (std::size_t i = 0; i < indexes.size(); ++i) indexes[i] = i;
    return indexes;
}

class TokenRulesInMemory : public testing::TestWithParam<TokenParam> {};

TEST_P(TokenRulesInMemory, ReadsAsTheRulesSay) {
    const TokenCase c = case_at(std::get<0>(GetParam()));
#ifdef _WIN32
    // The expected values come from the C runtime's strtod, which in MinGW takes most of a
    // minute for each megabyte-long real and misreads some of them.
    if (c.text.size() >= Megabyte) GTEST_SKIP() << "MinGW's strtod is too slow and inexact to check megabyte-long reals";
#endif
    ReadBuffer buffer = make_read_buffer(std::get<1>(GetParam()));
    for (bool skip : {false, true}) {
        SCOPED_TRACE(skip ? "reals skipped" : "reals converted");
        TokenReader reader = open_token_reader_on_text(c.text, buffer);
        EXPECT_FALSE(reader.ended);
        make_reads(reader, c, skip);
        close_token_reader(reader);
    }
}

INSTANTIATE_TEST_SUITE_P(token_reader, TokenRulesInMemory,
                         testing::Combine(testing::ValuesIn(case_indexes()), testing::ValuesIn(MemoryBufferSizes)),
                         token_param_name);

// A fresh empty working folder for each test; input files are opened by
// plain name in the current directory, as the tool opens them.
class ScratchFolder {
public:
    ScratchFolder() {
        std::random_device random;
        previous_ = std::filesystem::current_path();
        path_ = std::filesystem::temp_directory_path() /
                ("station_means_tokens_" + std::to_string(random()) + "_" + std::to_string(random()));
        std::filesystem::create_directory(path_);
        std::filesystem::current_path(path_);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

private:
    std::filesystem::path previous_;
    std::filesystem::path path_;
};

void write_bytes(const std::string& name, const std::string& bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << name;
}

class TokenRulesInFiles : public testing::TestWithParam<TokenParam> {
protected:
    ScratchFolder folder_;
};

TEST_P(TokenRulesInFiles, ReadsAsTheRulesSay) {
    const TokenCase c = case_at(std::get<0>(GetParam()));
#ifdef _WIN32
    // The expected values come from the C runtime's strtod, which in MinGW takes most of a
    // minute for each megabyte-long real and misreads some of them.
    if (c.text.size() >= Megabyte) GTEST_SKIP() << "MinGW's strtod is too slow and inexact to check megabyte-long reals";
#endif
    write_bytes("t07r.dat", c.text);
    ReadBuffer buffer = make_read_buffer(std::get<1>(GetParam()));
    for (bool skip : {false, true}) {
        SCOPED_TRACE(skip ? "reals skipped" : "reals converted");
        TokenReader reader = open_token_reader("t07r.dat", buffer);
        EXPECT_EQ(reader.open_error, 0);
        EXPECT_FALSE(reader.ended);
        make_reads(reader, c, skip);
        close_token_reader(reader);
    }
}

INSTANTIATE_TEST_SUITE_P(token_reader, TokenRulesInFiles,
                         testing::Combine(testing::ValuesIn(case_indexes()), testing::ValuesIn(FileBufferSizes)),
                         token_param_name);

// A piece of text that ends in "1\r", its next piece beginning "5": the
// carriage return joins the two, whatever the buffer held past the piece
// from earlier reads. Line feeds there would make it look like the usual CR
// LF line end to a look at whole windows that read one byte too far. The
// buffers are one and two windows long.
TEST(CarriageReturnAtAPieceEnd, JoinsWithTheNextPieceWhateverFollowsInTheBuffer) {
    for (std::size_t size : {std::size_t{64}, std::size_t{128}}) {
        SCOPED_TRACE("buffer of " + std::to_string(size) + " bytes");
        ReadBuffer buffer = make_read_buffer(size);
        std::memset(buffer.bytes.get(), '\n', size + TextEndPadding);
        const std::string text = std::string(size - 2, ' ') + "1\r5 6";
        TokenReader reader = open_token_reader_on_text(text, buffer);
        std::int32_t value = 0;
        ASSERT_TRUE(read_int(reader, value));
        EXPECT_EQ(value, 15);
        ASSERT_TRUE(read_int(reader, value));
        EXPECT_EQ(value, 6);
        EXPECT_TRUE(reader.maybe_joined) << "the join must be told, for the warning";
        close_token_reader(reader);
    }
}

// The same at the end of a whole piece of a station file: "1." and "5"
// joined by the return that ends the piece read as one real, and the reader
// says a return may have joined two tokens, so that the run warns.
TEST(CarriageReturnAtAPieceEnd, IsToldAtTheEndOfAWholePiece) {
    ReadBuffer buffer = make_read_buffer();
    const std::string text = std::string(ReadBufferSize - 3, ' ') + "1.\r5 6";
    TokenReader reader = open_token_reader_on_text(text, buffer);
    double value = 0.0;
    ASSERT_TRUE(read_real(reader, value));
    EXPECT_EQ(value, 1.5);
    ASSERT_TRUE(read_real(reader, value));
    EXPECT_EQ(value, 6.0);
    EXPECT_TRUE(reader.maybe_joined);
    close_token_reader(reader);
}

#ifndef _WIN32
// The lowest free descriptor: unchanged after a reader is opened and closed
// when the reader keeps no file open behind it.
int lowest_free_descriptor() {
    int fd = ::dup(0);
    if (fd >= 0) ::close(fd);
    return fd;
}
#endif

// How a station file name can fail to name a readable file.
enum class Unreadable { Missing, Directory, Fifo, PathSeparator, NulInName, EmptyName };

struct OpeningCase {
    const char* name;
    Unreadable how;
    int open_error;  // the reason given back; NotRegularFile for what is no file
};

class StationFileOpening : public testing::TestWithParam<OpeningCase> {
protected:
    ScratchFolder folder_;
    ReadBuffer buffer_ = make_read_buffer(64);
};

// Whatever stands behind the name, the reader is ended from the start, every
// read fails, nothing waits and no file stays open.
TEST_P(StationFileOpening, GivesReaderEndedFromStart) {
    std::string name = "tAr.dat";
    switch (GetParam().how) {
    case Unreadable::Missing:
        break;
    case Unreadable::Directory:
        std::filesystem::create_directory(name);
        break;
    case Unreadable::Fifo:
#ifdef _WIN32
        GTEST_SKIP() << "no FIFOs on Windows";
#else
        ASSERT_EQ(::mkfifo(name.c_str(), 0600), 0) << std::strerror(errno);
#endif
        break;
    case Unreadable::PathSeparator:
        std::filesystem::create_directory("sub");
        write_bytes("sub/tAr.dat", "1951 1 2 3 4 5 6 7 8 9 10 11 12");
        name = "sub/tAr.dat";
        break;
    case Unreadable::NulInName:
        write_bytes("tA", "1951 1 2 3 4 5 6 7 8 9 10 11 12");
        name = "tA\0r.dat"s;
        break;
    case Unreadable::EmptyName:
        name.clear();
        break;
    }
#ifndef _WIN32
    int free_before = lowest_free_descriptor();
    ::alarm(20);  // a reader that waits for a FIFO's writer would never come back
#endif
    TokenReader reader = open_token_reader(name, buffer_);
#ifndef _WIN32
    ::alarm(0);
#endif
    EXPECT_TRUE(reader.ended);
    EXPECT_EQ(reader.open_error, GetParam().open_error);
    std::int32_t year = 0;
    double month = 0.0;
    std::string code;
    EXPECT_FALSE(read_int(reader, year));
    EXPECT_FALSE(read_real(reader, month));
    EXPECT_FALSE(skip_real(reader));
    EXPECT_FALSE(read_text(reader, code));
    // Closing a reader whose file never opened is harmless, even twice.
    close_token_reader(reader);
    close_token_reader(reader);
#ifndef _WIN32
    EXPECT_EQ(lowest_free_descriptor(), free_before) << "a file was left open";
#endif
}

const OpeningCase OpeningCases[] = {
    {"missing_file", Unreadable::Missing, ENOENT},
    {"directory", Unreadable::Directory, NotRegularFile},
    {"fifo", Unreadable::Fifo, NotRegularFile},
    {"code_with_path_separator", Unreadable::PathSeparator, NotInWorkingFolder},
    {"code_with_nul_byte", Unreadable::NulInName, NotInWorkingFolder},
    {"empty_name", Unreadable::EmptyName, NotInWorkingFolder},
};

INSTANTIATE_TEST_SUITE_P(token_reader, StationFileOpening, testing::ValuesIn(OpeningCases),
                         [](const testing::TestParamInfo<OpeningCase>& param) { return std::string(param.param.name); });

// Readers on real files, through buffers that split the tokens and one that
// holds the whole file.
class StationFileReading : public testing::TestWithParam<std::size_t> {
protected:
    ScratchFolder folder_;
    ReadBuffer buffer_ = make_read_buffer(GetParam());
};

TEST_P(StationFileReading, ReopenedFileGivesSameTokensFromItsStart) {
    write_bytes("tabl.dat", "07 1.5 2.5 3\r\nA -1 .5 4\r\n");
#ifndef _WIN32
    int free_before = lowest_free_descriptor();
#endif
    std::vector<std::string> passes[2];
    for (auto& tokens : passes) {
        TokenReader reader = open_token_reader("tabl.dat", buffer_);
        std::string token;
        while (read_text(reader, token)) tokens.push_back(token);
        close_token_reader(reader);
    }
    EXPECT_EQ(passes[0], (std::vector<std::string>{"07", "1.5", "2.5", "3", "A", "-1", ".5", "4"}));
    EXPECT_EQ(passes[0], passes[1]);
#ifndef _WIN32
    EXPECT_EQ(lowest_free_descriptor(), free_before) << "a closed reader left its file open";
#endif
}

TEST_P(StationFileReading, ClosingPartWayEndsTheReader) {
    write_bytes("t12r.dat", "1951 1 2 3 4 5 6 7 8 9 10 11 12\n");
    TokenReader reader = open_token_reader("t12r.dat", buffer_);
    std::int32_t year = 0;
    EXPECT_TRUE(read_int(reader, year));
    EXPECT_EQ(year, 1951);
    close_token_reader(reader);
    EXPECT_TRUE(reader.ended);
    EXPECT_FALSE(read_int(reader, year));
}

// A file the kernel makes up as it is read gives its size as 0 and comes in
// several short reads: all of it is read, not just the first piece.
TEST_P(StationFileReading, FileThatGivesItsSizeAsZeroIsReadToItsEnd) {
#ifndef __linux__
    GTEST_SKIP() << "needs /proc";
#else
    std::ifstream whole("/proc/cpuinfo");
    if (!whole) GTEST_SKIP() << "no /proc/cpuinfo here";
    std::vector<std::string> expected;
    for (std::string token; whole >> token;) expected.push_back(token);
    std::filesystem::create_symlink("/proc/cpuinfo", "tabl.dat");
    TokenReader reader = open_token_reader("tabl.dat", buffer_);
    std::vector<std::string> tokens;
    for (std::string token; read_text(reader, token);) tokens.push_back(token);
    close_token_reader(reader);
    ASSERT_GT(expected.size(), std::size_t{100});
    EXPECT_EQ(tokens.size(), expected.size());
    EXPECT_TRUE(tokens == expected);
#endif
}

TEST_P(StationFileReading, ReadErrorCountsAsEndOfText) {
#ifdef _WIN32
    GTEST_SKIP() << "needs a descriptor whose reads fail";
#else
    std::string text = "1951";
    while (text.size() < GetParam() + 100) text += " 1952";
    write_bytes("t07r.dat", text);
    TokenReader reader = open_token_reader("t07r.dat", buffer_);
    std::int32_t year = 0;
    ASSERT_TRUE(read_int(reader, year));
    EXPECT_EQ(year, 1951);
    // From here on every read of the file fails, as reading a directory does;
    // what the buffer already holds is still read.
    int broken = ::open(".", O_RDONLY | O_DIRECTORY);
    ASSERT_GE(broken, 0);
    ASSERT_EQ(::dup2(broken, reader.file.fd), reader.file.fd);
    ::close(broken);
    std::size_t later_years = 0;
    while (read_int(reader, year)) {
        // The last may be cut short where the text ended.
        EXPECT_TRUE(year == 1952 || year == 195 || year == 19 || year == 1) << year;
        ++later_years;
    }
    EXPECT_LT(later_years, (text.size() - 4) / 5) << "years past the read error were read";
    EXPECT_TRUE(reader.ended);
    std::string token;
    EXPECT_FALSE(read_text(reader, token));
    close_token_reader(reader);
#endif
}

TEST_P(StationFileReading, TextTokenLongerThanTheBufferIsTakenWhole) {
    // The reader sets no length limit on a text token.
    std::string code(100'000, 'Q');
    code[50'000] = '\x80';
    write_bytes("tabl.dat", "  " + code + "\r\n5");
    TokenReader reader = open_token_reader("tabl.dat", buffer_);
    std::string token;
    ASSERT_TRUE(read_text(reader, token));
    EXPECT_TRUE(token == code) << "token of " << token.size() << " bytes";
    std::int32_t value = 0;
    EXPECT_TRUE(read_int(reader, value));
    EXPECT_EQ(value, 5);
    close_token_reader(reader);
}

TEST_P(StationFileReading, OneBufferServesWalksOneAfterAnother) {
    write_bytes("t07r.dat", "1951 -2.5e1 AB");
    for (int walk = 0; walk < 3; ++walk) {
        TokenReader reader = walk == 1 ? open_token_reader_on_text("1951 -2.5e1 AB", buffer_)
                                       : open_token_reader("t07r.dat", buffer_);
        std::int32_t year = 0;
        double month = 0.0;
        std::string code;
        EXPECT_TRUE(read_int(reader, year));
        EXPECT_TRUE(read_real(reader, month));
        EXPECT_TRUE(read_text(reader, code));
        EXPECT_EQ(year, 1951);
        EXPECT_EQ(month, -25.0);
        EXPECT_EQ(code, "AB");
        EXPECT_FALSE(read_text(reader, code));
        close_token_reader(reader);
    }
}

INSTANTIATE_TEST_SUITE_P(token_reader, StationFileReading, testing::Values(std::size_t{1}, std::size_t{5}, ReadBufferSize),
                         [](const testing::TestParamInfo<std::size_t>& param) {
                             return "buffer_" + std::to_string(param.param);
                         });

}  // namespace

// ---------------------------------------------------------------------------
// Records read in one large buffer take the whole-window path wherever the
// runs are plain; a buffer shorter than a window never does. Both must give
// the same reads, value for value, on plain records mixed with every form
// that leaves the plain path: exponents, signs apart or doubled, second
// points, bare points, long digit strings, carriage returns inside tokens
// and beside blanks, other bytes, runs that cross a window's edge.
namespace {

enum class WalkStep { Int, Reals, SkipReals, Real, Text };

struct StepResult {
    bool ok = false;
    std::int32_t integer = 0;
    std::vector<std::uint64_t> bits;  // reals bit for bit
    std::string text;
    bool operator==(const StepResult&) const = default;
};

// A month's token. Odd forms that read as one real are common; forms that
// end the walk, or split into two tokens and so shift the record, are rare,
// so that walks run long.
std::string random_token(std::mt19937_64& rng) {
    static const char* const OneReal[] = {"1e3", "-2.5E-2", "- 5", "+ 7.5", "-\r\n6", "5.", ".5", "-.5", "+.5", "-0",
                                          "000000000000012.5", "1\r2", "3.\r5", "\r4", "4\r", "-\r1.5", "2147483648",
                                          "99999999", "123456789", "-12345678", "1234567.8", "0.00000001"};
    static const char* const EndsOrShifts[] = {"--1", "+-2", "..5", ".", "-.", "+.", "1.5d3", "0x10", "1,5", "inf",
                                               "nan", "\x01", "\xb1", "7e", "\x1b", "1.2.3", "12-3", "-"};
    std::uniform_int_distribution<int> pick(0, 999);
    int p = pick(rng);
    if (p < 2) return EndsOrShifts[std::uniform_int_distribution<std::size_t>(0, std::size(EndsOrShifts) - 1)(rng)];
    if (p < 60) return OneReal[std::uniform_int_distribution<std::size_t>(0, std::size(OneReal) - 1)(rng)];
    if (p < 70) {
        std::string digits(std::uniform_int_distribution<int>(9, 70)(rng), '7');
        return p % 2 == 0 ? digits : "-" + digits.substr(0, 5) + "." + digits;
    }
    if (p < 100) return "-999.9";
    std::string token;
    if (p < 400) token += '-';
    else if (p < 420) token += '+';
    token += std::to_string(std::uniform_int_distribution<int>(0, 999)(rng));
    if (p % 10 != 0) token += "." + std::to_string(std::uniform_int_distribution<int>(0, 99)(rng));
    return token;
}

// A year, mostly plain; sometimes signed, zero-padded, or split by a CR.
std::string random_year(std::mt19937_64& rng) {
    std::string year = std::to_string(std::uniform_int_distribution<int>(1700, 2100)(rng));
    switch (std::uniform_int_distribution<int>(0, 39)(rng)) {
    case 0: return "+" + year;
    case 1: return "- " + year;
    case 2: return "0000000" + year;
    case 3: return year.substr(0, 2) + "\r" + year.substr(2);
    case 4: return "-" + year;
    default: return year;
    }
}

std::string random_station_text(std::mt19937_64& rng) {
    static const char* const Blanks[] = {" ", "  ", "   ", "\t", "\r\n", "\n", " \r\n", "\v", "\f", "\r \n"};
    std::string text;
    int records = std::uniform_int_distribution<int>(50, 600)(rng);
    for (int i = 0; i < records; ++i) {
        text += random_year(rng);
        for (int m = 0; m < 12; ++m) {
            text += Blanks[std::uniform_int_distribution<std::size_t>(0, 3)(rng)];
            text += random_token(rng);
        }
        text += Blanks[std::uniform_int_distribution<std::size_t>(4, std::size(Blanks) - 1)(rng)];
    }
    return text;
}

std::vector<StepResult> read_steps(const std::string& text, std::size_t buffer_size, const std::vector<WalkStep>& steps) {
    ReadBuffer buffer = make_read_buffer(buffer_size);
    TokenReader reader = open_token_reader_on_text(text, buffer);
    std::vector<StepResult> results;
    for (WalkStep step : steps) {
        StepResult r;
        double values[12] = {};
        switch (step) {
        case WalkStep::Int:
            r.ok = read_int(reader, r.integer);
            break;
        case WalkStep::Reals:
            r.ok = read_reals(reader, values, 12);
            if (r.ok)
                for (double v : values) r.bits.push_back(std::bit_cast<std::uint64_t>(v));
            break;
        case WalkStep::SkipReals:
            r.ok = skip_reals(reader, 12);
            break;
        case WalkStep::Real:
            r.ok = read_real(reader, values[0]);
            if (r.ok) r.bits.push_back(std::bit_cast<std::uint64_t>(values[0]));
            break;
        case WalkStep::Text:
            r.ok = read_text(reader, r.text);
            break;
        }
        results.push_back(r);
        if (!r.ok) break;
    }
    close_token_reader(reader);
    return results;
}

}  // namespace

TEST(WholeWindowReading, GivesTheSameReadsAsTokenByToken) {
    std::mt19937_64 rng{0x57A7'10A5'0000'0001u};
    std::size_t total_steps = 0;
    for (int round = 0; round < 400; ++round) {
        std::string text = random_station_text(rng);
        std::vector<WalkStep> steps;
        while (steps.size() < 2000) {
            int p = std::uniform_int_distribution<int>(0, 199)(rng);
            steps.push_back(p == 0 ? WalkStep::Text : p == 1 ? WalkStep::Real : WalkStep::Int);
            steps.push_back(p % 2 == 0 ? WalkStep::Reals : WalkStep::SkipReals);
        }
        SCOPED_TRACE("round " + std::to_string(round));
        std::vector<StepResult> byte_by_byte = read_steps(text, 7, steps);
        for (std::size_t size : {std::size_t{100}, std::size_t{4096}, ReadBufferSize}) {
            SCOPED_TRACE("buffer " + std::to_string(size));
            std::vector<StepResult> windowed = read_steps(text, size, steps);
            ASSERT_EQ(windowed.size(), byte_by_byte.size());
            for (std::size_t i = 0; i < windowed.size(); ++i) ASSERT_EQ(windowed[i], byte_by_byte[i]) << "step " << i;
        }
        total_steps += byte_by_byte.size();
    }
    // The generator must keep walks long, or the windows would hardly be used.
    EXPECT_GT(total_steps, std::size_t{20000});
}

// Every plain value that fits one word (no sign or either sign, digits before
// the point, a point or none, 0 to 7 digits after it, up to eight bytes in
// all), starting at every byte of a window: whole inside it, or running over
// its edge. Each fraction length divides by its own power of ten, so each
// must be met on the whole-window path.
namespace {

constexpr std::size_t WordBytes = 8;     // the longest value read as one word
constexpr std::size_t WindowBytes = 64;  // the bytes classified at once

std::vector<std::string> one_word_plain_values() {
    const std::string digits = "30517942";  // every place a different digit
    std::vector<std::string> values;
    for (std::string sign : {"", "-", "+"})
        for (std::size_t whole = 0; whole <= WordBytes; ++whole)
            for (int fraction = -1; fraction <= 7; ++fraction) {  // -1: no point
                std::string value = sign + digits.substr(0, whole);
                if (fraction >= 0) value += "." + digits.substr(whole, static_cast<std::size_t>(fraction));
                bool has_digit = whole > 0 || fraction > 0;
                if (has_digit && value.size() <= WordBytes) values.push_back(value);
            }
    return values;
}

}  // namespace

TEST(WholeWindowReading, PlainValuesOfEveryFractionLengthAtEveryPlace) {
    const std::vector<WalkStep> steps = {WalkStep::Reals, WalkStep::Reals};
    std::vector<std::string> values = one_word_plain_values();
    for (const std::string& value : values) {
        for (std::size_t place = 0; place < WindowBytes; ++place) {
            // The value at `place`, then 23 more of it one blank apart, and
            // text enough behind them for a window to be mapped at the last.
            std::string text(place, ' ');
            for (int i = 0; i < 24; ++i) text += value + " ";
            text += std::string(2 * WindowBytes, ' ');
            std::vector<StepResult> byte_by_byte = read_steps(text, 7, steps);
            ASSERT_EQ(byte_by_byte.size(), steps.size()) << value;
            ASSERT_TRUE(byte_by_byte.back().ok) << value;
            ASSERT_TRUE(read_steps(text, ReadBufferSize, steps) == byte_by_byte)
                << "\"" << value << "\" starting at byte " << place << " of the window";
        }
    }
}

// Runs of plain records taken together must read as the records read one by
// one: the same records, the same years, and the walk going on from the same
// place, for any range of years that stops a run.
namespace {

struct RecordRead {
    std::int32_t year = 0;
    std::vector<std::uint64_t> months;  // converted only for years that stop a run
    bool operator==(const RecordRead&) const = default;
};

struct YearRange {
    std::int32_t low;
    std::int32_t high;
};

bool stops(const YearRange& range, std::int32_t year) { return range.low <= year && year <= range.high; }

// The walk's mode for a range: a range with no year (low greater) stops
// nothing and the walk counts; with room for records, it keeps those of
// the range; else they stop it.
RecordWalkRequest walk_request(const YearRange& range, int reals, KeptRecords* kept) {
    RecordWalkRequest request;
    request.walk = range.low > range.high ? RecordWalk::Count
                   : kept                 ? RecordWalk::KeepInRange
                                          : RecordWalk::StopInRange;
    request.reals = reals;
    request.range = WalkRange{range.low, range.high};
    request.kept = kept;
    return request;
}

// Reads one record as the walks do: months converted for a year in the
// range, checked for form otherwise.
constexpr int MaxReals = 17;  // one more than a run converts

bool read_one_record(TokenReader& reader, const YearRange& range, int reals, RecordRead& record) {
    record = RecordRead{};
    if (!read_int(reader, record.year)) return false;
    if (!stops(range, record.year)) return skip_reals(reader, reals);
    double months[MaxReals] = {};
    if (!read_reals(reader, months, reals)) return false;
    for (int m = 0; m < reals; ++m) record.months.push_back(std::bit_cast<std::uint64_t>(months[m]));
    return true;
}

std::vector<RecordRead> records_one_by_one(const std::string& text, const YearRange& range, int reals = 12) {
    ReadBuffer buffer = make_read_buffer(7);
    TokenReader reader = open_token_reader_on_text(text, buffer);
    std::vector<RecordRead> records;
    RecordRead record;
    while (read_one_record(reader, range, reals, record)) records.push_back(record);
    return records;
}

// The walk with runs taken together, checked against the records one by one
// as it goes; gives back how many records the runs took. With a capacity,
// the runs keep the records of the range (at most that many a run) instead
// of stopping at them, and each kept record must be the one read one by one.
std::size_t check_runs_against(const std::string& text, std::size_t buffer_size, const YearRange& range,
                               const std::vector<RecordRead>& expected, int reals = 12, int capacity = 0,
                               std::size_t* kept_in_runs = nullptr) {
    ReadBuffer buffer = make_read_buffer(buffer_size);
    TokenReader reader = open_token_reader_on_text(text, buffer);
    std::size_t next = 0;
    std::size_t in_runs = 0;
    std::vector<std::int32_t> keys(static_cast<std::size_t>(capacity) + 1, -1);
    std::vector<double> values((static_cast<std::size_t>(capacity) + 1) * static_cast<std::size_t>(reals), -1.0);
    for (;;) {
        int kept = 0;
        KeptRecords into{keys.data(), values.data(), capacity, 0};
        RecordRun run = run_unit().walk_plain_records(reader, walk_request(range, reals, capacity > 0 ? &into : nullptr));
        kept = into.count;
        EXPECT_GE(run.count, 0);
        EXPECT_LE(kept, capacity);
        auto count = static_cast<std::size_t>(run.count);
        EXPECT_LE(next + count, expected.size()) << "a run took records that are not there";
        if (next + count > expected.size()) return in_runs;
        if (count > 0) {
            EXPECT_EQ(run.first, expected[next].year) << "record " << next;
            EXPECT_EQ(run.last, expected[next + count - 1].year) << "record " << next + count - 1;
        }
        int seen_kept = 0;
        for (std::size_t i = next; i < next + count; ++i) {
            if (!stops(range, expected[i].year)) continue;
            EXPECT_GT(capacity, 0) << "record " << i << " should have stopped the run";
            EXPECT_LT(seen_kept, kept) << "record " << i << " was taken but not kept";
            if (seen_kept >= kept) break;
            RecordRead record;
            record.year = keys[static_cast<std::size_t>(seen_kept)];
            for (int m = 0; m < reals; ++m)
                record.months.push_back(std::bit_cast<std::uint64_t>(
                    values[static_cast<std::size_t>(seen_kept) * static_cast<std::size_t>(reals) +
                           static_cast<std::size_t>(m)]));
            EXPECT_EQ(record, expected[i]) << "kept record " << i;
            ++seen_kept;
        }
        EXPECT_EQ(seen_kept, kept) << "records kept that were not taken";
        if (kept_in_runs) *kept_in_runs += static_cast<std::size_t>(kept);
        next += count;
        in_runs += count;
        EXPECT_FALSE(reader.ended);
        RecordRead record;
        bool ok = read_one_record(reader, range, reals, record);
        EXPECT_EQ(ok, next < expected.size()) << "after record " << next;
        if (!ok || next >= expected.size()) return in_runs;
        EXPECT_EQ(record, expected[next]) << "record " << next;
        ++next;
    }
}

// That the runs kept more than `least` records. Where a double division
// rounds twice (the x87 unit), a run converts no real, since its value
// would be off; the records to be kept stop it and the token rules read them.
void expect_kept_in_runs(std::size_t kept_in_runs, std::size_t least) {
    if (FLT_EVAL_METHOD == 0) {
        EXPECT_GT(kept_in_runs, least);
    } else {
        EXPECT_EQ(kept_in_runs, std::size_t{0});
        std::printf("note: no record kept in runs: double divisions here round twice (x87 extended precision)\n");
    }
}

// How many records a run may keep: none (the run stops at the records of the
// range instead), one, an odd few, and as many as the means pass holds.
constexpr int KeptCapacities[] = {0, 1, 3, 16};

constexpr YearRange RunStopRanges[] = {
    {1, 0},                  // no year stops a run, as in selection
    {1800, 1999},            // a period, as in the means pass
    {1950, 1950},            // a single year
    {INT32_MIN, INT32_MAX},  // every year stops
    {INT32_MIN, 1700},       // only the lowest years stop
};

}  // namespace

TEST(PlainRecordRuns, ReadAsTheRecordsOneByOne) {
    std::mt19937_64 rng{0x57A7'10A5'0000'0002u};
    std::size_t taken_in_runs = 0;
    std::size_t kept_in_runs = 0;
    for (int round = 0; round < 150; ++round) {
        std::string text = random_station_text(rng);
        for (const YearRange& range : RunStopRanges) {
            std::vector<RecordRead> expected = records_one_by_one(text, range);
            for (std::size_t size : {std::size_t{100}, std::size_t{4096}, ReadBufferSize}) {
                for (int capacity : KeptCapacities) {
                    SCOPED_TRACE("round " + std::to_string(round) + ", years " + std::to_string(range.low) + " to " +
                                 std::to_string(range.high) + ", buffer " + std::to_string(size) + ", keeping " +
                                 std::to_string(capacity));
                    taken_in_runs += check_runs_against(text, size, range, expected, 12, capacity, &kept_in_runs);
                    if (HasFailure()) return;
                }
            }
        }
    }
    // The runs must really be used, or the check would prove nothing.
    EXPECT_GT(taken_in_runs, std::size_t{20000});
    expect_kept_in_runs(kept_in_runs, 5000);
}

// Records of other lengths than a year's twelve months, down to none, and
// integers of every plain length: signed, zero-padded, up to eight bytes.
std::string random_leading_int(std::mt19937_64& rng) {
    static const char* const Forms[] = {"12345678", "+1234567", "-1234567", "00001950", "+5",  "-12",
                                        "7",        "99999999", "1800",     "1999",     "-0",  "0000000"};
    if (std::uniform_int_distribution<int>(0, 2)(rng) == 0)
        return Forms[std::uniform_int_distribution<std::size_t>(0, std::size(Forms) - 1)(rng)];
    return random_year(rng);
}

TEST(PlainRecordRuns, RecordsOfAnyLengthReadAsOneByOne) {
    std::mt19937_64 rng{0x57A7'10A5'0000'0003u};
    for (int reals : {0, 1, 5, 13, 16, MaxReals}) {
        std::size_t taken_in_runs = 0;
        std::size_t kept_in_runs = 0;
        for (int round = 0; round < 40; ++round) {
            std::string text;
            int records = std::uniform_int_distribution<int>(50, 400)(rng);
            for (int i = 0; i < records; ++i) {
                text += random_leading_int(rng);
                for (int m = 0; m < reals; ++m) text += (m % 3 == 0 ? "  " : " ") + random_token(rng);
                text += "\r\n";
            }
            for (const YearRange& range : RunStopRanges) {
                std::vector<RecordRead> expected = records_one_by_one(text, range, reals);
                for (std::size_t size : {std::size_t{100}, std::size_t{4096}}) {
                    for (int capacity : KeptCapacities) {
                        SCOPED_TRACE(std::to_string(reals) + " reals, round " + std::to_string(round) + ", years " +
                                     std::to_string(range.low) + " to " + std::to_string(range.high) + ", buffer " +
                                     std::to_string(size) + ", keeping " + std::to_string(capacity));
                        taken_in_runs +=
                            check_runs_against(text, size, range, expected, reals, capacity, &kept_in_runs);
                        if (HasFailure()) return;
                    }
                }
            }
        }
        EXPECT_GT(taken_in_runs, std::size_t{2000}) << reals << " reals";
        // Past the most reals a run converts, the records of the range stop it.
        if (reals < MaxReals) {
            SCOPED_TRACE(std::to_string(reals) + " reals");
            expect_kept_in_runs(kept_in_runs, 200);
        } else {
            EXPECT_EQ(kept_in_runs, std::size_t{0}) << reals << " reals";
        }
    }
}

// Years written otherwise than plainly (a sign, zeros in front, minus zero)
// and the largest and smallest a plain run holds, at the very edges of the
// years that stop or keep records and beyond what any year reaches: each
// record is stopped at, kept or passed as when read one by one.
TEST(PlainRecordRuns, YearsWrittenAnyWayMeetTheRangeAsTheirValues) {
    const char* const years[] = {"-0",     "+0",       "00",        "0",        "-05",      "-5",
                                 "+1950",  "01950",    "1950",      "-9999999", "99999999", "+9999999",
                                 "-0000001", "1949",  "1951",     "+0000001", "1"};
    std::string text;
    for (int round = 0; round < 3; ++round) {
        for (const char* year : years) {
            text += year;
            for (int m = 0; m < 12; ++m) text += " -1.5";
            text += "\n";
        }
    }
    const YearRange ranges[] = {{0, 0},
                                {-5, 0},
                                {1, 1950},
                                {1950, 1950},
                                {-9999999, -9999999},
                                {99999999, INT32_MAX},
                                {100000000, INT32_MAX},
                                {INT32_MIN, -10000000},
                                {-10000000, -9999999},
                                {INT32_MIN, -1}};
    for (const YearRange& range : ranges) {
        std::vector<RecordRead> expected = records_one_by_one(text, range);
        ASSERT_EQ(expected.size(), 3 * std::size(years));
        for (int capacity : KeptCapacities) {
            SCOPED_TRACE("years " + std::to_string(range.low) + " to " + std::to_string(range.high) + ", keeping " +
                         std::to_string(capacity));
            check_runs_against(text, ReadBufferSize, range, expected, 12, capacity);
        }
    }
}

// Texts where a run must stop at one exact record.
struct RunStopCase {
    const char* name;
    std::string text;
};

std::string plain_record(int year) {
    std::string record = std::to_string(year);
    for (int m = 0; m < 12; ++m) record += "   -1.5";
    return record + "\r\n";
}

std::string plain_records(int first, int count) {
    std::string text;
    for (int year = first; year < first + count; ++year) text += plain_record(year);
    return text;
}

void PrintTo(const RunStopCase& c, std::ostream* out) { *out << c.name; }

class PlainRecordRunStops : public testing::TestWithParam<RunStopCase> {};

TEST_P(PlainRecordRunStops, WalkGoesOnAsRecordByRecord) {
    const std::string& text = GetParam().text;
    for (const YearRange& range : RunStopRanges) {
        std::vector<RecordRead> expected = records_one_by_one(text, range);
        for (std::size_t size : {std::size_t{72}, std::size_t{100}, std::size_t{1000}, ReadBufferSize}) {
            for (int capacity : KeptCapacities) {
                SCOPED_TRACE("years " + std::to_string(range.low) + " to " + std::to_string(range.high) +
                             ", buffer " + std::to_string(size) + ", keeping " + std::to_string(capacity));
                check_runs_against(text, size, range, expected, 12, capacity);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    token_reader, PlainRecordRunStops,
    testing::Values(RunStopCase{"clean", plain_records(1901, 40)},
                    RunStopCase{"spoilt_month", plain_records(1901, 10) + "1911 1 2 3 4 5 1..5 7 8 9 10 11 12\n" +
                                                    plain_records(1912, 10)},
                    RunStopCase{"month_split_in_two", plain_records(1901, 10) + "1911 1 2 3 4 5 6.5.5 7 8 9 10 11 12\n" +
                                                          plain_records(1912, 10)},
                    RunStopCase{"year_with_point", plain_records(1901, 10) + "1911.5 1 2 3 4 5 6 7 8 9 10 11\n" +
                                                       plain_records(1912, 10)},
                    RunStopCase{"year_zero_padded", plain_records(1901, 10) + "0000001911 " +
                                                        plain_record(1).substr(2) + plain_records(1912, 10)},
                    RunStopCase{"sign_apart", plain_records(1901, 10) + "1911 1 2 3 - 4 5 6 7 8 9 10 11 12\n" +
                                                  plain_records(1912, 10)},
                    RunStopCase{"exponent", plain_records(1901, 10) + "1911 1e3 2 3 4 5 6 7 8 9 10 11 12\n" +
                                                plain_records(1912, 10)},
                    RunStopCase{"long_month", plain_records(1901, 10) + "1911 1 2 3 4 5 6 7 8 9 10 11 " +
                                                  std::string(200, '9') + "\n" + plain_records(1912, 10)},
                    RunStopCase{"record_cut_short", plain_records(1901, 10) + "1911 1 2 3"},
                    RunStopCase{"bad_byte_ends_walk", plain_records(1901, 10) + "1911 1 2 3 4 x 6 7 8 9 10 11 12\n" +
                                                          plain_records(1912, 10)},
                    RunStopCase{"years_at_stop_range_edges", plain_records(1795, 10) + plain_records(1945, 10) +
                                                                 plain_records(1995, 10)},
                    RunStopCase{"wide_blanks", plain_records(1901, 3) + std::string(300, ' ') + plain_records(1904, 3) +
                                                   std::string(300, '\n') + plain_records(1907, 3)}),
    [](const testing::TestParamInfo<RunStopCase>& c) { return std::string(c.param.name); });
