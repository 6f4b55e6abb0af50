// Where the reading of a station list or station data file stops: the kind of
// stop, its line, the field, the record's year and the token, found the same
// whatever the size of the read buffer, so lines counted across refills and
// tokens cut by the buffer's end are shown whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/reading_stops.h"

namespace {

struct StopCase {
    const char* name;
    std::string text;
    bool entries;  // a station list, not a station data file
    StopKind kind;
    std::int64_t line;
    int field;
    std::int64_t units_before;
    std::int32_t year;
    std::string token;  // as kept: at most 40 bytes
    bool longer = false;
    bool at_end_mark = false;
    bool byte_order_mark = false;
};

std::string record(int year, const std::string& month = "1.5") {
    std::string line = std::to_string(year);
    for (int m = 0; m < 12; ++m) line += " " + month;
    return line + "\r\n";
}

std::string records(int first, int count) {
    std::string text;
    for (int year = first; year < first + count; ++year) text += record(year);
    return text;
}

std::vector<StopCase> stop_cases() {
    std::vector<StopCase> cases;
    const std::string r = records(1961, 3);
    cases.push_back({"CleanRecords", r, false, StopKind::None, 0, 0, 3, 1963, ""});
    cases.push_back({"CleanWithBlankLinesAndCtrlZAfter", r + "\r\n  \r\n\x1a 12 junk", false, StopKind::None, 0, 0, 3,
                     1963, ""});
    cases.push_back({"EmptyFile", "", false, StopKind::None, 0, 0, 0, 0, ""});
    cases.push_back({"NotAvailableAsMonth", r + "1964 1 2 NA 4 5 6 7 8 9 10 11 12\r\n", false,
                     StopKind::TokenDoesNotFit, 4, 3, 3, 1964, "NA"});
    cases.push_back({"DecimalComma", r + "1964 1,5 2 3 4 5 6 7 8 9 10 11 12\r\n", false, StopKind::TokenDoesNotFit, 4,
                     2, 3, 1964, ",5"});
    cases.push_back({"YearOutOfRange", r + "99999999999 1 2 3 4 5 6 7 8 9 10 11 12\r\n", false,
                     StopKind::TokenDoesNotFit, 4, 0, 3, 1963, "99999999999"});
    cases.push_back({"ByteOrderMark", "\xEF\xBB\xBF" + r, false, StopKind::TokenDoesNotFit, 1, 0, 0, 0,
                     "\xEF\xBB\xBF" "1961", false, false, true});
    // Nothing but the mark: it is the whole first token, and still named.
    cases.push_back({"OnlyAByteOrderMark", "\xEF\xBB\xBF", false, StopKind::TokenDoesNotFit, 1, 0, 0, 0,
                     "\xEF\xBB\xBF", false, false, true});
    cases.push_back({"LoneSignAtTheEnd", r + "1964 1 2 -", false, StopKind::TokenDoesNotFit, 4, 3, 3, 1964, "-"});
    cases.push_back({"LonePoint", r + "1964 . 2", false, StopKind::TokenDoesNotFit, 4, 1, 3, 1964, "."});
    cases.push_back({"ExponentWithoutDigits", r + "1964 1e 2", false, StopKind::TokenDoesNotFit, 4, 1, 3, 1964, "1e"});
    cases.push_back({"ShortLastRecord", r + "1964 1 2 3 4 5 6 7 8 9 10 11\r\n", false, StopKind::TextEndsInside, 4,
                     12, 3, 1964, ""});
    cases.push_back({"YearAlone", r + "1964\r\n", false, StopKind::TextEndsInside, 4, 1, 3, 1964, ""});
    cases.push_back({"CtrlZInsideARecord", r + "1964 1 2\x1a 3 4 5 6 7 8 9 10 11 12\r\n", false,
                     StopKind::TextEndsInside, 4, 3, 3, 1964, "", false, true});
    // Line feeds are counted as stored: a bare CR is no line break (it joins
    // 12 and 1962 into one December), and the CR of CR LF changes nothing.
    cases.push_back({"BareCarriageReturnsAreNoLineBreaks", "1961 1 2 3 4 5 6 7 8 9 10 11 12\r\r\r1962 x", false,
                     StopKind::TokenDoesNotFit, 1, 0, 1, 1961, "x"});
    cases.push_back({"LongTokenIsCut", r + "1964 x" + std::string(50, '7') + " 2", false, StopKind::TokenDoesNotFit, 4,
                     1, 3, 1964, "x" + std::string(39, '7'), true});
    cases.push_back({"TokenOfFortyBytesIsWhole", r + "1964 x" + std::string(39, '7') + " 2", false,
                     StopKind::TokenDoesNotFit, 4, 1, 3, 1964, "x" + std::string(39, '7')});
    cases.push_back({"TokenOfFortyBytesAtTheEnd", r + "1964 x" + std::string(39, '7'), false,
                     StopKind::TokenDoesNotFit, 4, 1, 3, 1964, "x" + std::string(39, '7')});
    // A line feed as the file's very first byte is a line of its own.
    cases.push_back({"LineFeedFirst", "\nx", false, StopKind::TokenDoesNotFit, 2, 0, 0, 0, "x"});
    cases.push_back({"LineFeedFirstThenRecords", "\n" + r + "1964 NA", false, StopKind::TokenDoesNotFit, 5, 1, 3,
                     1964, "NA"});
    // Far down a file: the line is counted over many buffers.
    cases.push_back({"FarDown", records(1, 5000) + "5001 1 2 3 NA", false, StopKind::TokenDoesNotFit, 5001, 4, 5000,
                     5001, "NA"});

    const std::string list = "A 48.3 14.3 262\r\n12 47.1 15.4 350\r\n";
    cases.push_back({"CleanList", list + "\r\n", true, StopKind::None, 0, 0, 2, 0, ""});
    cases.push_back({"DecimalCommaInList", list + "02 -5,00 14.29 262\r\nB 1 2 3\r\n", true, StopKind::TokenDoesNotFit,
                     3, 2, 2, 0, ",00"});
    cases.push_back({"ThreeFieldsThenALetterCode", list + "C7 1 2\r\nD 1 2 3\r\n", true, StopKind::TokenDoesNotFit, 4,
                     3, 2, 0, "D"});
    cases.push_back({"ListEndsInsideAnEntry", list + "D 1", true, StopKind::TextEndsInside, 3, 2, 2, 0, ""});
    return cases;
}

void PrintTo(const StopCase& c, std::ostream* out) { *out << c.name; }

class ReadingStopTest : public ::testing::TestWithParam<StopCase> {};

TEST_P(ReadingStopTest, IsFoundWhereTheWalkEnds) {
    const StopCase& c = GetParam();
    for (std::size_t size : {std::size_t{48}, std::size_t{61}, std::size_t{100}, std::size_t{4096}, ReadBufferSize}) {
        SCOPED_TRACE("buffer of " + std::to_string(size) + " bytes");
        ReadBuffer buffer = make_read_buffer(size);
        TokenReader reader = open_token_reader_on_text(c.text, buffer);
        ReadingStop stop = c.entries ? find_entry_stop(reader) : find_record_stop(reader);
        close_token_reader(reader);
        EXPECT_EQ(stop.kind, c.kind);
        EXPECT_EQ(stop.units_before, c.units_before);
        EXPECT_EQ(stop.byte_order_mark, c.byte_order_mark);
        if (c.kind == StopKind::None) continue;
        EXPECT_EQ(stop.line, c.line);
        EXPECT_EQ(stop.field, c.field);
        if (!c.entries) {
            EXPECT_EQ(stop.year, c.year);
        }
        EXPECT_EQ(std::string(stop.token.bytes, stop.token.size), c.token);
        EXPECT_EQ(stop.token.longer, c.longer);
        EXPECT_EQ(stop.at_end_mark, c.at_end_mark);
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, ReadingStopTest, ::testing::ValuesIn(stop_cases()),
                         [](const ::testing::TestParamInfo<StopCase>& c) { return std::string(c.param.name); });

// Where records first fall out of step, and where a decimal comma's number
// began, found alike whatever the buffer's size.
struct StepCase {
    const char* name;
    std::string text;
    StepKind kind;
    std::int64_t line;
    std::int32_t year;
    std::int32_t year_before;  // with YearGoesBack
    std::string number;        // with YearCutFromReal
};

std::vector<StepCase> step_cases() {
    const std::string r = records(1961, 3);
    return {
        {"InStep", r + record(1963) + record(1970), StepKind::InStep, 0, 0, 0, ""},
        {"GoesBack", r + record(1962), StepKind::YearGoesBack, 4, 1962, 1963, ""},
        {"OnlyTheFirstIsKept", r + record(1962) + record(1950), StepKind::YearGoesBack, 4, 1962, 1963, ""},
        {"CutFromAReal", r + "1964.0 1 2 3 4 5 6 7 8 9 10 11\r\n", StepKind::YearCutFromReal, 4, 1964, 1963,
         "1964.0"},
        // A point in the next piece of the text: the buffer's end falls
        // right after the year for some of the sizes tried.
        {"CutAtEveryPlace", records(1, 40) + "41.5 1 2 3 4 5 6 7 8 9 10 11\r\n", StepKind::YearCutFromReal, 41, 41, 40,
         "41.5"},
        // Only records read whole count: a cut year in a short last record
        // is the stop's to tell.
        {"CutButNotWhole", r + "1964.0 1 2\r\n", StepKind::InStep, 0, 0, 0, ""},
        {"FollowedBySign", r + "1964-1 2 3 4 5 6 7 8 9 10 11 12\r\n", StepKind::InStep, 0, 0, 0, ""},
    };
}

void PrintTo(const StepCase& c, std::ostream* out) { *out << c.name; }

class OutOfStepTest : public ::testing::TestWithParam<StepCase> {};

TEST_P(OutOfStepTest, IsTheFirstWholeRecordOutOfStep) {
    const StepCase& c = GetParam();
    for (std::size_t size : {std::size_t{48}, std::size_t{61}, std::size_t{100}, std::size_t{4096}, ReadBufferSize}) {
        SCOPED_TRACE("buffer of " + std::to_string(size) + " bytes");
        ReadBuffer buffer = make_read_buffer(size);
        TokenReader reader = open_token_reader_on_text(c.text, buffer);
        OutOfStep step = find_record_stop(reader).out_of_step;
        close_token_reader(reader);
        EXPECT_EQ(step.kind, c.kind);
        if (c.kind == StepKind::InStep) continue;
        EXPECT_EQ(step.line, c.line);
        EXPECT_EQ(step.year, c.year);
        EXPECT_EQ(step.year_before, c.year_before);
        if (c.kind == StepKind::YearCutFromReal) {
            EXPECT_EQ(std::string(step.number.bytes, step.number.size), c.number);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, OutOfStepTest, ::testing::ValuesIn(step_cases()),
                         [](const ::testing::TestParamInfo<StepCase>& c) { return std::string(c.param.name); });

TEST(DecimalComma, IsNamedFromWhereItsNumberBegan) {
    struct Case {
        std::string text;
        bool entries;
        bool decimal_comma;
        int number_field;
        std::string number;
        bool comma_separated = false;  // rather values separated by commas
    };
    const Case cases[] = {
        {"A 48,30 14.29 262\r\n", true, true, 1, "48,30"},
        {"1961 1 2 12.5-3,5 6 7 8 9 10 11 12\r\n", false, true, 4, "-3,5"},
        {"A 48.30 ,5 262\r\n", true, false, 0, ""},    // after a blank: no number before it
        {"A 48., 14.29 262\r\n", true, false, 0, ""},  // after a point, not digits
        {record(1961) + "1962 1 2,5", false, true, 2, "2,5"},
        {"1961 1 2 3 4 5 6 7 8 9 10 11 12,5\r\n", false, true, 12, "12,5"},
        {"1961,0 1 2 3 4 5 6 7 8 9 10 11 12\r\n", false, true, 0, "1961,0"},
        // Separators: two commas, a point beside the comma, no digit after it.
        {"1961,3.53,2.1\r\n", false, true, 0, "1961,3.53,2.1", true},
        {"1961 1,2,3\r\n", false, true, 1, "1,2,3", true},
        {"1961 1.5,2\r\n", false, true, 1, "1.5,2", true},
        {"1961, 1 2\r\n", false, true, 0, "1961,", true},
        {"1961 1,x\r\n", false, true, 1, "1,x", true},
        {"A 48.3,14.3,262\r\n", true, true, 1, "48.3,14.3,262", true},
    };
    for (const Case& c : cases) {
        for (std::size_t size : {std::size_t{48}, std::size_t{50}, ReadBufferSize}) {
            SCOPED_TRACE(c.text + " in a buffer of " + std::to_string(size) + " bytes");
            ReadBuffer buffer = make_read_buffer(size);
            TokenReader reader = open_token_reader_on_text(c.text, buffer);
            ReadingStop stop = c.entries ? find_entry_stop(reader) : find_record_stop(reader);
            close_token_reader(reader);
            ASSERT_EQ(stop.kind, StopKind::TokenDoesNotFit);
            EXPECT_EQ(stop.decimal_comma, c.decimal_comma);
            if (!c.decimal_comma) continue;
            EXPECT_EQ(stop.number_field, c.number_field);
            EXPECT_EQ(std::string(stop.number.bytes, stop.number.size), c.number);
            EXPECT_EQ(stop.comma_separated, c.comma_separated);
        }
    }
}

// The first Ctrl-Z of the stored bytes, its line counted across pieces of
// any size, and every byte after it.
TEST(EndMark, IsTheFirstCtrlZWithWhatFollowsIt) {
    struct Case {
        std::string text;
        bool found;
        std::int64_t line;
        std::int64_t bytes_after;
        bool text_after;
    };
    const Case cases[] = {
        {records(1961, 3), false, 0, 0, false},
        {records(1961, 3) + "\x1a", true, 4, 0, false},
        {records(1961, 3) + "\x1a\r\n\r\n \t\x1a\x1a", true, 4, 8, false},
        {records(1961, 3) + "\x1a" + records(1964, 2), true, 4, 2 * 54, true},
        {"\r\n\r\n\x1a\x1a" + std::string(200, ' ') + "x", true, 3, 202, true},
        {"1961\r\r\n1\x1a" "2", true, 2, 1, true},  // a CR is no line break
    };
    for (const Case& c : cases) {
        for (std::size_t size : {std::size_t{1}, std::size_t{7}, std::size_t{48}, ReadBufferSize}) {
            SCOPED_TRACE(c.text.substr(0, 30) + " in a buffer of " + std::to_string(size) + " bytes");
            ReadBuffer buffer = make_read_buffer(size);
            TokenReader reader = open_token_reader_on_text(c.text, buffer);
            EndMark mark = find_end_mark(reader);
            close_token_reader(reader);
            EXPECT_EQ(mark.found, c.found);
            EXPECT_EQ(mark.line, c.line);
            EXPECT_EQ(mark.bytes_after, c.bytes_after);
            EXPECT_EQ(mark.text_after, c.text_after);
        }
    }
}

// A byte order mark of UTF-16, or the NUL beside each of the first two
// characters; not a NUL anywhere else, nor fewer than two bytes.
TEST(Utf16, IsToldByTheFirstStoredBytes) {
    const struct {
        std::string text;
        bool utf16;
    } cases[] = {
        {"\xFF\xFE", true},
        {"\xFE\xFF" "1", true},
        {std::string("1\0" "9\0", 4), true},
        {std::string("\0" "1\0" "9", 4), true},
        {std::string("\r\0\n\0", 4), true},
        {"\xFF", false},
        {"\xEF\xBB\xBF" "1961", false},
        {std::string("1\0" "9", 3), false},
        {std::string("1\0\0\0", 4), false},
        {std::string("\0\0" "19", 4), false},
        {std::string("19\0" "6", 4), false},
        {"1961 1 2", false},
        {"", false},
    };
    for (const auto& c : cases) {
        for (std::size_t size : {std::size_t{1}, std::size_t{3}, ReadBufferSize}) {
            ReadBuffer buffer = make_read_buffer(size);
            TokenReader reader = open_token_reader_on_text(c.text, buffer);
            EXPECT_EQ(begins_as_utf16(reader), c.utf16) << c.text.size() << " bytes, buffer of " << size;
            close_token_reader(reader);
        }
    }
}

// The first run of carriage returns between two bytes of tokens, found in
// the stored bytes whatever the pieces they are read in, with its place
// among the tokens' bytes to hold against where a reading stopped.
TEST(JoinedTokens, AreFoundInTheStoredBytes) {
    struct Case {
        std::string text;
        bool found;
        std::int64_t line;
        std::int64_t place;
        std::string shown;
        bool longer = false;
    };
    const Case cases[] = {
        {"1 2.2\r1962 3\r\n", true, 1, 4, "2.21962"},
        {"1\r\n2\n3\r\r\r4 5", true, 3, 3, "34"},
        {"1\r\n2 \r3\r \n\r\r\n", false, 0, 0, ""},
        {"1 2\r\x1a" "3", false, 0, 0, ""},
        {"1 2\x1a" "3\r4", false, 0, 0, ""},
        {"\r1 2", false, 0, 0, ""},
        {std::string(45, '7') + "\r8", true, 1, 45, std::string(40, '7'), true},
        {"ab\r" + std::string(45, '7'), true, 1, 2, "ab" + std::string(38, '7'), true},
    };
    for (const Case& c : cases) {
        for (std::size_t size : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{48}, ReadBufferSize}) {
            SCOPED_TRACE(c.text + " in pieces of " + std::to_string(size) + " bytes");
            ReadBuffer buffer = make_read_buffer(size);
            TokenReader reader = open_token_reader_on_text(c.text, buffer);
            JoinedTokens joined = find_joined_tokens(reader);
            close_token_reader(reader);
            EXPECT_EQ(joined.found, c.found);
            if (!c.found) continue;
            EXPECT_EQ(joined.line, c.line);
            EXPECT_EQ(joined.place, c.place);
            EXPECT_EQ(std::string(joined.text.bytes, joined.text.size), c.shown);
            EXPECT_EQ(joined.text.longer, c.longer);
        }
    }
}

// The place of a token where a reading stops counts the same bytes as the
// stored bytes' reading: a CR that joins right before the token is not
// before it, one that joins inside an earlier token is.
TEST(JoinedTokens, CountOnlyBeforeWhereTheReadingStopped) {
    struct Case {
        std::string text;
        bool read_through;
    };
    const Case cases[] = {
        {record(1961) + "1962 1\rNA", false},
        {record(1961) + "1962 x\r1", false},
        {"1961 1\r2 3 4 5 6 7 8 9 10 11 12 13\r\n1962 NA", true},
        {"1961 1\r2 3 4 5 6 7 8 9 10 11 12 13\r\n1962 1 2", true},  // the text ends inside a record
        {record(1961) + "1962 1\r2 3 4 5 6 7 8 9 10 11 12 13\r\n", true},
    };
    for (const Case& c : cases) {
        for (std::size_t size : {std::size_t{48}, std::size_t{61}, ReadBufferSize}) {
            SCOPED_TRACE(c.text + " in a buffer of " + std::to_string(size) + " bytes");
            ReadBuffer buffer = make_read_buffer(size);
            TokenReader reader = open_token_reader_on_text(c.text, buffer);
            ReadingStop stop = find_record_stop(reader);
            close_token_reader(reader);
            reader = open_token_reader_on_text(c.text, buffer);
            JoinedTokens joined = find_joined_tokens(reader);
            close_token_reader(reader);
            EXPECT_EQ(read_through(joined, stop), c.read_through);
        }
    }
}

// Looking at a token never changes what the reads that follow it give. A
// buffer shorter than the bytes a warning shows holds a token's first bytes
// only, full to its end; the rest of the text must still come after them.
TEST(PeekToken, LeavesTheTokensAsTheyWere) {
    const std::string text = "1961 " + std::string(45, '9') + " -2.5\r\n  7";
    for (std::size_t size : {std::size_t{1}, std::size_t{7}, std::size_t{39}, std::size_t{40}, std::size_t{48},
                             std::size_t{50}, std::size_t{64}, std::size_t{4096}}) {
        SCOPED_TRACE("buffer of " + std::to_string(size) + " bytes");
        const std::size_t shown = size < TokenShownBytes ? size : TokenShownBytes;
        ReadBuffer buffer = make_read_buffer(size);
        TokenReader reader = open_token_reader_on_text(text, buffer);
        reader.count_lines = true;
        TokenPeek peek;
        std::int32_t year = 0;
        ASSERT_TRUE(peek_token(reader, peek));
        EXPECT_EQ(std::string(peek.bytes, peek.size), std::string("1961").substr(0, shown));
        EXPECT_EQ(peek.longer, shown < 4);
        ASSERT_TRUE(read_int(reader, year));
        EXPECT_EQ(year, 1961);
        ASSERT_TRUE(peek_token(reader, peek));
        EXPECT_EQ(std::string(peek.bytes, peek.size), std::string(shown, '9'));
        EXPECT_TRUE(peek.longer);
        double value = 0;
        ASSERT_TRUE(read_real(reader, value));
        EXPECT_EQ(value, 1e45 - 1);
        ASSERT_TRUE(read_real(reader, value));
        EXPECT_EQ(value, -2.5);
        ASSERT_TRUE(peek_token(reader, peek));
        EXPECT_EQ(peek.line, 2);
        ASSERT_TRUE(read_int(reader, year));
        EXPECT_EQ(year, 7);
        EXPECT_FALSE(peek_token(reader, peek));
        close_token_reader(reader);
    }
}

}  // namespace
