// The command line read from the table of options, the usage text made from
// it, and the README and the man page held to name every option.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "run_arguments.h"

namespace {

// A file of the source tree, whole.
std::string source_file(const std::string& name) {
    std::ifstream in(std::string(STATION_MEANS_SOURCE_DIR) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The usage text as it has always been, byte for byte.
TEST(CommandLineTest, UsageTextIsMadeFromTheOptions) { EXPECT_EQ(usage_text(), source_file("tests/golden/usage.txt")); }

struct CommandCase {
    const char* name;
    std::vector<const char*> arguments;
    RunRequest request;
    bool table = false;
    bool strict = false;
    const char* folder = nullptr;     // none given when null
    const char* threshold = "100";    // as written
    int ignored = 0;
    std::string_view shown = {};      // the ignored, unknown or folder option the messages show
};

const CommandCase CommandCases[] = {
    {"nothing", {}, RunRequest::Run},
    {"table_and_strict", {"--strict", "--table"}, RunRequest::Run, true, true},
    {"folder_short", {"-C", "d"}, RunRequest::Run, false, false, "d"},
    {"folder_long", {"--directory", "d"}, RunRequest::Run, false, false, "d"},
    {"folder_assigned", {"--directory=d=e"}, RunRequest::Run, false, false, "d=e"},
    {"folder_assigned_empty", {"--directory="}, RunRequest::Run, false, false, ""},
    {"folder_taken_though_an_option", {"-C", "--table"}, RunRequest::Run, false, false, "--table"},
    {"last_folder_counts", {"-C", "a", "--directory=b", "-C", "c"}, RunRequest::Run, false, false, "c"},
    {"folder_missing_short", {"--table", "-C"}, RunRequest::FolderMissing, true, false, nullptr, "100", 0, "-C"},
    {"folder_missing_long", {"--directory"}, RunRequest::FolderMissing, false, false, nullptr, "100", 0,
     "--directory"},
    {"threshold", {"--missing-from", "999.9"}, RunRequest::Run, false, false, nullptr, "999.9"},
    {"threshold_assigned", {"--missing-from=1e4", "--table"}, RunRequest::Run, true, false, nullptr, "1e4"},
    {"last_threshold_counts", {"--missing-from=5", "--missing-from", "+100"}, RunRequest::Run, false, false, nullptr,
     "+100"},
    {"threshold_missing", {"--missing-from"}, RunRequest::ThresholdRefused},
    {"threshold_negative", {"--missing-from", "-5"}, RunRequest::ThresholdRefused},
    {"threshold_taken_though_an_option", {"--missing-from", "--table"}, RunRequest::ThresholdRefused},
    {"threshold_assigned_empty", {"--missing-from=", "5"}, RunRequest::ThresholdRefused},
    {"threshold_refused_before_later_right_one", {"--missing-from=0", "--missing-from=5"},
     RunRequest::ThresholdRefused},
    {"unknown_mistyped", {"--tabel"}, RunRequest::UnknownOption, false, false, nullptr, "100", 0, "--tabel"},
    {"unknown_abbreviation", {"--dir", "d"}, RunRequest::UnknownOption, false, false, nullptr, "100", 0, "--dir"},
    {"unknown_assigned_flag", {"--table=1"}, RunRequest::UnknownOption, false, false, nullptr, "100", 0,
     "--table=1"},
    {"unknown_joined_folder", {"-Cd"}, RunRequest::UnknownOption, false, false, nullptr, "100", 0, "-Cd"},
    {"unknown_dash", {"x", "-"}, RunRequest::UnknownOption, false, false, nullptr, "100", 1, "-"},
    {"unknown_before_refused_threshold", {"--", "--missing-from"}, RunRequest::UnknownOption, false, false, nullptr,
     "100", 0, "--"},
    {"ignored", {"x", "--table", "y"}, RunRequest::Run, true, false, nullptr, "100", 2, "x"},
    {"unknown_assigned_help", {"--help=1"}, RunRequest::UnknownOption, false, false, nullptr, "100", 0, "--help=1"},
    {"usage_after_unknown", {"--tabel", "-h"}, RunRequest::Usage},
    {"usage_as_folder", {"-C", "/?"}, RunRequest::Usage},
    {"usage_as_threshold", {"--missing-from", "--help"}, RunRequest::Usage},
    {"usage_over_version", {"--version", "-h"}, RunRequest::Usage},
    {"version_as_folder", {"--directory", "--version"}, RunRequest::Version},
};

class CommandTest : public ::testing::TestWithParam<CommandCase> {};

TEST_P(CommandTest, ReadsAsTheOptionsSay) {
    const CommandCase& c = GetParam();
    std::vector<const char*> argv{"station_means"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    RunCommand command = read_run_command(static_cast<int>(argv.size()), argv.data());
    ASSERT_EQ(command.request, c.request);
    if (c.request == RunRequest::Usage || c.request == RunRequest::Version) return;
    if (c.request == RunRequest::FolderMissing) {
        EXPECT_EQ(command.folder_option, c.shown);
    }
    if (c.request == RunRequest::UnknownOption) {
        EXPECT_EQ(command.unknown_option, c.shown);
    }
    if (c.request != RunRequest::Run) return;
    EXPECT_EQ(command.options.table, c.table);
    EXPECT_EQ(command.options.strict, c.strict);
    EXPECT_EQ(command.has_folder, c.folder != nullptr);
    if (c.folder != nullptr) {
        EXPECT_EQ(command.folder, c.folder);
    }
    EXPECT_EQ(command.options.missing_from.written, c.threshold);
    EXPECT_EQ(command.ignored_arguments, c.ignored);
    if (c.ignored > 0) {
        EXPECT_EQ(command.first_ignored, c.shown);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryForm, CommandTest, ::testing::ValuesIn(CommandCases),
                         [](const ::testing::TestParamInfo<CommandCase>& c) { return std::string(c.param.name); });

// The part of `text` from the line `heading` to the next line that begins
// with `next`; empty when there is no such heading.
std::string section(const std::string& text, const std::string& heading, const std::string& next) {
    std::size_t start = text.find("\n" + heading + "\n");
    if (start == std::string::npos) return {};
    std::size_t end = text.find("\n" + next, start + heading.size() + 2);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The man page's text with its escaped hyphens and font changes as read.
std::string roff_text(const std::string& roff) {
    std::string text;
    for (std::size_t i = 0; i < roff.size(); ++i) {
        if (roff.compare(i, 2, "\\-") == 0) {
            text += '-';
            ++i;
        } else if (roff.compare(i, 2, "\\f") == 0 && i + 2 < roff.size()) {
            i += 2;
        } else {
            text += roff[i];
        }
    }
    return text;
}

bool option_character(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// Whether `text` holds `form` as a word of its own, not only as the start of
// its assigned form: an assigned form ("--directory=") with its value
// straight after it.
bool names(const std::string& text, std::string_view form) {
    bool assigned = form.ends_with('=');
    for (std::size_t at = text.find(form); at != std::string::npos; at = text.find(form, at + 1)) {
        bool starts = at == 0 || !option_character(text[at - 1]);
        std::size_t after = at + form.size();
        bool ends = assigned || after == text.size() || (!option_character(text[after]) && text[after] != '=');
        if (starts && ends) return true;
    }
    return false;
}

// Every form the command line takes whole: each spelling and each assigned
// start.
std::vector<std::string> option_forms() {
    std::vector<std::string> forms;
    for (const CommandOption& option : command_options()) {
        for (std::string_view spelling : option.spellings) {
            if (!spelling.empty()) forms.emplace_back(spelling);
        }
        if (!option.assigned.empty()) forms.emplace_back(option.assigned);
    }
    return forms;
}

// Every form of every option that `text` does not name.
std::vector<std::string> unnamed_options(const std::string& text) {
    std::vector<std::string> unnamed;
    for (const std::string& form : option_forms()) {
        if (!names(text, form)) unnamed.push_back(form);
    }
    return unnamed;
}

struct Document {
    const char* name;
    std::string options;  // the part that describes the options
};

std::vector<Document> documents() {
    return {{"README.md", section(source_file("README.md"), "## Options", "## ")},
            {"doc/station_means.1", roff_text(section(source_file("doc/station_means.1"), ".SH OPTIONS", ".SH "))}};
}

TEST(CommandLineTest, DocumentsNameEveryOption) {
    for (const Document& document : documents()) {
        ASSERT_FALSE(document.options.empty()) << document.name << " has no part on the options";
        EXPECT_EQ(unnamed_options(document.options), std::vector<std::string>{})
            << document.name << " does not name these options where it describes them";
    }
}

// The check above finds each form that a text leaves out, also where it
// stands only inside a longer word.
TEST(CommandLineTest, AnOptionLeftOutOfADocumentIsFound) {
    std::vector<std::string> forms = option_forms();
    for (const std::string& left_out : forms) {
        std::string text;
        for (const std::string& form : forms) {
            if (form != left_out) text += "`" + form + "`, ";
        }
        text += "x" + left_out;
        if (!left_out.ends_with('=')) text += " " + left_out + "x " + left_out + "=X";
        EXPECT_EQ(unnamed_options(text), std::vector<std::string>{left_out}) << text;
    }
}

}  // namespace
