// The grammar of a real, as the four places that apply it must agree on it:
// the scanner of a real's bytes, the sign rule of the token rules, the marks
// that let the record runs read a window's plain numbers, and the standard
// conversion that gives a scanned real its value. Every string the fuzzers'
// dictionaries make, of one, two or three entries, is put to all four.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "input/byte_classes.h"
#include "input/byte_classes_swar.h"
#include "input/real_form.h"
#include "input/text_buffer.h"
#include "input/token_reader.h"

namespace {

// The entries of a libFuzzer dictionary: name="bytes", with \xHH, \\ and \"
// escapes; comments and blank lines are passed over.
std::vector<std::string> dictionary_entries(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> entries;
    std::string line;
    while (std::getline(in, line)) {
        std::size_t open = line.find('"');
        std::size_t close = line.rfind('"');
        if (line.empty() || line[0] == '#' || open == std::string::npos || close == open) continue;
        std::string bytes;
        for (std::size_t i = open + 1; i < close; ++i) {
            if (line[i] != '\\') {
                bytes += line[i];
            } else if (line[++i] == 'x') {
                bytes += static_cast<char>(std::stoi(line.substr(i + 1, 2), nullptr, 16));
                i += 2;
            } else {
                bytes += line[i];
            }
        }
        entries.push_back(bytes);
    }
    return entries;
}

std::vector<std::string> dictionary_strings() {
    std::vector<std::string> entries;
    for (const char* name : {"token_reader.dict", "whole_run.dict"}) {
        std::vector<std::string> more = dictionary_entries(std::string(STATION_MEANS_FUZZ_DIR) + "/" + name);
        EXPECT_FALSE(more.empty()) << "no entries read from " << name;
        entries.insert(entries.end(), more.begin(), more.end());
    }
    std::sort(entries.begin(), entries.end());
    entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
    std::vector<std::string> strings;
    for (const std::string& a : entries) {
        strings.push_back(a);
        for (const std::string& b : entries) {
            strings.push_back(a + b);
            for (const std::string& c : entries) strings.push_back(a + b + c);
        }
    }
    return strings;
}

const std::vector<std::string>& all_strings() {
    static const std::vector<std::string> strings = dictionary_strings();
    return strings;
}

std::string shown(const std::string& bytes) {
    std::string text;
    for (char c : bytes) {
        auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u > 0x7E || c == '\\') {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", u);
            text += hex;
        } else {
            text += c;
        }
    }
    return text;
}

// Failures are counted and only the first few shown: one fault in the
// grammar would otherwise fill the log with thousands of its cases.
constexpr int ShownFailures = 5;

// Wherever the scanner finds a complete real, the conversion must take the
// same bytes, and give the value that the scanner's kept digits round to.
TEST(RealGrammar, ConversionTakesWhatTheScannerTakes) {
    int failures = 0;
    for (const std::string& s : all_strings()) {
        // Every suffix: a real may begin anywhere a sign or a blank ended.
        for (std::size_t from = 0; from < s.size(); ++from) {
            const char* first = s.data() + from;
            const char* last = s.data() + s.size();
            RealScan scan;
            const char* stop = scan_real_bytes(scan, first, last);
            if (!real_form_complete(scan)) continue;
            double converted = 0.0;
            auto result = std::from_chars(first, stop, converted);
            RealDigits digits;
            RealScan again;
            again.keep = &digits;
            scan_real_bytes(again, first, stop);
            double kept = real_digits_value(digits);
            bool agree = result.ptr == stop &&
                         (result.ec == std::errc::result_out_of_range ||
                          (result.ec == std::errc{} && std::bit_cast<std::uint64_t>(converted) ==
                                                           std::bit_cast<std::uint64_t>(kept)));
            if (!agree && ++failures <= ShownFailures)
                ADD_FAILURE() << "\"" << shown(std::string(first, last)) << "\": the scanner takes "
                              << stop - first << " bytes, the conversion " << result.ptr - first;
        }
    }
    EXPECT_EQ(failures, 0);
}

// A reader on `text` read real by real: each real's bits, and whether the
// walk went to the end of the text.
struct RealWalk {
    std::vector<std::uint64_t> reals;
    bool at_end = false;
    bool operator==(const RealWalk&) const = default;
};

RealWalk walk_reals(const std::string& text, ReadBuffer& buffer) {
    RealWalk walk;
    TokenReader reader = open_token_reader_on_text(text, buffer);
    double value = 0.0;
    while (!at_text_end(reader) && read_real(reader, value)) walk.reals.push_back(std::bit_cast<std::uint64_t>(value));
    walk.at_end = !reader.ended;
    close_token_reader(reader);
    return walk;
}

// A run the window marks leave clean is read by the record runs; the token
// rules (the sign rule, the scanner, the conversion) must read it alike, as
// one real to its last byte with the same bits. A buffer of 32 bytes holding
// the run and blanks, with more blanks to come, gives no window: there the
// token rules read it.
TEST(RealGrammar, CleanRunsAreRealsOfTheTokenRules) {
    ReadBuffer whole = make_read_buffer();
    ReadBuffer narrow = make_read_buffer(32);
    int failures = 0;
    long clean_runs = 0;
    for (const std::string& s : all_strings()) {
        // The window sees the text as the text buffer hands it on: carriage
        // returns dealt with, cut at a Ctrl-Z, blanks after its end.
        TokenReader reader = open_token_reader_on_text(s, whole);
        if (reader.pos == reader.end && !refill(reader)) continue;
        ASSERT_TRUE(reader.padded);
        std::uint64_t starts = 0;
        std::uint64_t spoilt = 0;
        ByteClasses classes = SwarBytes::classify(reader.pos);
        mark_windows_bytes(classes, starts, spoilt);
        std::vector<std::string> runs;
        for (std::uint64_t left = starts; left != 0; left &= left - 1) {
            unsigned begin = static_cast<unsigned>(std::countr_zero(left));
            std::uint64_t after = classes.spaces >> begin;
            if (after == 0) break;  // runs on past the window
            unsigned length = static_cast<unsigned>(std::countr_zero(after));
            std::uint64_t bits = length < 64 ? (std::uint64_t{1} << length) - 1 : ~std::uint64_t{0};
            if (((spoilt >> begin) & bits) == 0) runs.emplace_back(reader.pos + begin, length);
        }
        close_token_reader(reader);
        for (const std::string& run : runs) {
            ++clean_runs;
            std::string text = run + std::string(100, ' ');
            RealWalk by_runs = walk_reals(text, whole);
            RealWalk by_rules = walk_reals(text, narrow);
            bool agree = by_rules.reals.size() == 1 && by_rules.at_end && by_runs == by_rules;
            if (!agree && ++failures <= ShownFailures)
                ADD_FAILURE() << "clean run \"" << shown(run) << "\" of \"" << shown(s) << "\": the token rules read "
                              << by_rules.reals.size() << " reals, the runs " << by_runs.reals.size();
        }
    }
    EXPECT_EQ(failures, 0);
    EXPECT_GT(clean_runs, 0) << "no string made a clean run";
}

// The whole string read as reals, through buffers that leave the reading to
// the token rules byte by byte, to them a piece at a time, and to the record
// runs wherever a window serves: the same reals, ending at the same place.
TEST(RealGrammar, EveryBufferReadsTheSameReals) {
    ReadBuffer tiny = make_read_buffer(1);
    ReadBuffer narrow = make_read_buffer(32);
    ReadBuffer whole = make_read_buffer();
    int failures = 0;
    for (const std::string& s : all_strings()) {
        RealWalk by_bytes = walk_reals(s, tiny);
        bool agree = walk_reals(s, narrow) == by_bytes && walk_reals(s, whole) == by_bytes;
        if (!agree && ++failures <= ShownFailures)
            ADD_FAILURE() << "\"" << shown(s) << "\" reads differently with another buffer";
    }
    EXPECT_EQ(failures, 0);
}

}  // namespace
