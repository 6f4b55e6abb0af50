// The vector units that classify 64 bytes of a station data file at once:
// each must give the same class bits as the plain-word unit (and the same
// carriage returns and Ctrl-Z for the text buffer), byte for byte, for every
// byte value and for the mixes of digits, signs, points and
// whitespace that year records are made of.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "input/byte_classes.h"
#include "input/byte_classes_avx2.h"
#include "input/byte_classes_neon.h"
#include "input/byte_classes_sse2.h"
#include "input/byte_classes_swar.h"
#include "vector_units.h"

namespace {

// 64 bytes and the 8 past them that a window's word loads may reach.
struct Window {
    char bytes[MapBytes + WordSize];
};

#if defined(STATION_MEANS_HAS_SSE2) || defined(STATION_MEANS_HAS_NEON)
bool same_classes(const ByteClasses& a, const ByteClasses& b) {
    return a.spaces == b.spaces && a.digits == b.digits && a.points == b.points && a.signs == b.signs;
}

bool same_classes(const ReturnClasses& a, const ReturnClasses& b) {
    return a.spaces == b.spaces && a.returns == b.returns && a.ends == b.ends;
}

std::string shown(const Window& w) {
    std::string out;
    for (std::size_t i = 0; i < MapBytes; ++i) {
        auto c = static_cast<unsigned char>(w.bytes[i]);
        if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
        } else {
            const char* hex = "0123456789abcdef";
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Windows of each kind: every byte value in every place (each byte value
// stands once in each of the 64 places over 256 windows), then random mixes
// weighted to the bytes of year records and their near neighbours in the
// code table (the bytes just outside each class's range).
std::vector<Window> test_windows() {
    std::vector<Window> windows;
    for (unsigned shift = 0; shift < 256; ++shift) {
        Window w{};
        for (std::size_t i = 0; i < sizeof w.bytes; ++i) w.bytes[i] = static_cast<char>((i * 37 + shift) & 0xFF);
        windows.push_back(w);
    }
    const std::string near = " \t\n\v\f\r\x08\x0e\x1f\x21\x1a/0123456789:.-+,eE\x80\xff\xa0\xb0";
    std::mt19937_64 random(15);
    for (int n = 0; n < 20000; ++n) {
        Window w{};
        for (char& c : w.bytes) c = near[random() % near.size()];
        windows.push_back(w);
    }
    return windows;
}

TEST(ByteClasses, EveryUnitGivesThePlainWordClasses) {
    for (const Window& w : test_windows()) {
        ByteClasses expected = SwarBytes::classify(w.bytes);
        ReturnClasses expected_returns = SwarBytes::classify_returns(w.bytes);
#if defined(STATION_MEANS_HAS_SSE2)
        ASSERT_TRUE(same_classes(Sse2Bytes::classify(w.bytes), expected)) << "SSE2 on \"" << shown(w) << '"';
        ASSERT_TRUE(same_classes(Sse2Bytes::classify_returns(w.bytes), expected_returns))
            << "SSE2 carriage returns on \"" << shown(w) << '"';
#endif
#if defined(STATION_MEANS_HAS_NEON)
        ASSERT_TRUE(same_classes(NeonBytes::classify(w.bytes), expected)) << "NEON on \"" << shown(w) << '"';
        ASSERT_TRUE(same_classes(NeonBytes::classify_returns(w.bytes), expected_returns))
            << "NEON carriage returns on \"" << shown(w) << '"';
#endif
#if defined(STATION_MEANS_HAS_AVX2)
        if (held_unit("avx2")->runs_here()) {
            ASSERT_TRUE(same_classes(Avx2Bytes::classify(w.bytes), expected)) << "AVX2 on \"" << shown(w) << '"';
            ASSERT_TRUE(same_classes(Avx2Bytes::classify_returns(w.bytes), expected_returns))
                << "AVX2 carriage returns on \"" << shown(w) << '"';
        }
#endif
    }
}
#endif

TEST(ByteClasses, PlainWordClassesAreTheTokenRulesBytes) {
    // The reference itself, byte by byte: whitespace is exactly the six bytes
    // the token rules skip; digits, points and signs exactly their bytes.
    for (unsigned value = 0; value < 256; ++value) {
        Window w{};
        for (char& c : w.bytes) c = 'x';
        w.bytes[value % MapBytes] = static_cast<char>(value);
        ByteClasses c = SwarBytes::classify(w.bytes);
        std::uint64_t bit = std::uint64_t{1} << (value % MapBytes);
        bool space = value == ' ' || (value >= '\t' && value <= '\r');
        EXPECT_EQ((c.spaces & bit) != 0, space) << value;
        EXPECT_EQ((c.digits & bit) != 0, value >= '0' && value <= '9') << value;
        EXPECT_EQ((c.points & bit) != 0, value == '.') << value;
        EXPECT_EQ((c.signs & bit) != 0, value == '-' || value == '+') << value;
        EXPECT_EQ(c.spaces & ~bit, 0u) << value;
        ReturnClasses returns = SwarBytes::classify_returns(w.bytes);
        EXPECT_EQ(returns.spaces, c.spaces) << value;
        EXPECT_EQ((returns.returns & bit) != 0, value == '\r') << value;
        EXPECT_EQ((returns.ends & bit) != 0, value == 0x1a) << value;
        EXPECT_EQ((returns.returns | returns.ends) & ~bit, 0u) << value;
    }
}

// The marks of a window, byte by byte as their rules read: a byte spoils its
// run when it is no digit, point or sign; when it is a sign not first in its
// run or with whitespace after it; when it is a point with whitespace after
// it that starts its run or comes after a sign; when it is a point with another point before it in its
// run; or when eight bytes of its run come before it. The byte past the
// window counts as no whitespace, and the window's first byte starts a run.
void reference_marks(const char* bytes, std::uint64_t& starts, std::uint64_t& spoilt) {
    auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    starts = 0;
    spoilt = 0;
    int run_length = 0;  // bytes of the run before this one
    bool point_before = false;
    for (std::size_t i = 0; i < MapBytes; ++i) {
        char c = bytes[i];
        if (space(c)) {
            run_length = 0;
            point_before = false;
            continue;
        }
        std::uint64_t bit = std::uint64_t{1} << i;
        bool first = run_length == 0;
        bool space_after = i + 1 < MapBytes && space(bytes[i + 1]);
        bool sign = c == '+' || c == '-';
        bool bad = !(sign || c == '.' || (c >= '0' && c <= '9'));
        if (sign && (!first || space_after)) bad = true;
        if (c == '.' && space_after && (first || bytes[i - 1] == '+' || bytes[i - 1] == '-')) bad = true;
        if (c == '.' && point_before) bad = true;
        if (run_length >= 8) bad = true;
        if (first) starts |= bit;
        if (bad) spoilt |= bit;
        if (c == '.') point_before = true;
        ++run_length;
    }
}

TEST(ByteMarks, SpoiltBytesAsTheirRulesSay) {
    // Runs of every length up to past a word, with points, signs and other
    // bytes anywhere in them.
    const std::string bytes = "   \t\n0123456789..++--eE,x";
    std::mt19937_64 random(16);
    for (int n = 0; n < 200000; ++n) {
        Window w{};
        int mode = static_cast<int>(random() % 3);
        for (char& c : w.bytes) {
            std::uint64_t r = random();
            if (mode == 0) {
                c = bytes[r % bytes.size()];
            } else {
                // Longer runs: whitespace seldom.
                c = r % 12 == 0 ? ' ' : bytes[5 + (r >> 8) % (bytes.size() - 5)];
                if (mode == 2 && (r >> 20) % 4 != 0) c = static_cast<char>('0' + (r >> 24) % 10);
            }
        }
        std::uint64_t starts = 0;
        std::uint64_t spoilt = 0;
        mark_windows_bytes(SwarBytes::classify(w.bytes), starts, spoilt);
        std::uint64_t expected_starts = 0;
        std::uint64_t expected_spoilt = 0;
        reference_marks(w.bytes, expected_starts, expected_spoilt);
        ASSERT_EQ(starts, expected_starts) << std::string(w.bytes, MapBytes);
        ASSERT_EQ(spoilt, expected_spoilt) << std::string(w.bytes, MapBytes);
    }
}

}  // namespace
