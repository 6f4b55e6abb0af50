// Whole runs in a scratch folder, on run parameters, station lists and
// station data files cut from the fuzz input. Each run is checked for what
// must hold whatever the input: the console listing and the selection report
// match the station list, flags are 0 or 1, means lines have their fixed
// form, every line ends in CR LF, and no file other than the three result
// files appears; some runs set the threshold of missing months. The results, the means table included (every run writes
// it), are also compared with what the reference reader says the run should
// give, and each other vector unit the processor runs must give the same
// bytes as the run's own.
//
// Input: pieces separated by "|~|": info.dat, tabl.dat, then the station data
// files, one for each distinct code of the station list in list order (as far
// as there are pieces), so that some stations have data and the rest none.
// Set WHOLE_RUN_FUZZ_STDERR=1 to leave standard error alone during the run,
// to see a sanitizer report from inside it.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "processing/extended_math.h"
#include "processing/means.h"
#include "reference_tokens.h"
#include "run_driver.h"
#include "vector_units.h"
#include "warning_line.h"

namespace {

constexpr std::string_view Separator = "|~|";

std::string base_folder;  // holds the work folder and the captured console
std::string work_folder;
bool keep_stderr = false;

[[noreturn]] void violated(const std::string& what) {
    std::fprintf(stderr, "whole_run_fuzz: %s\n", what.c_str());
    std::abort();
}

[[noreturn]] void system_failed(const char* what) {
    std::fprintf(stderr, "whole_run_fuzz: %s: %s\n", what, std::strerror(errno));
    std::abort();
}

std::vector<std::string> folder_names(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) system_failed("opendir");
    while (dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

void clear_folder(const std::string& folder) {
    for (const std::string& name : folder_names(folder))
        if (::unlink((folder + "/" + name).c_str()) != 0) system_failed("unlink");
}

void remove_scratch() {
    if (base_folder.empty()) return;
    clear_folder(work_folder);
    ::rmdir(work_folder.c_str());
    ::unlink((base_folder + "/console.out").c_str());
    ::unlink((base_folder + "/errors.out").c_str());
    ::rmdir(base_folder.c_str());
}

void write_whole(const std::string& path, std::string_view bytes) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) system_failed("create input file");
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) system_failed("write input file");
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    ::close(fd);
}

// Gives back false when the file does not exist.
bool read_whole(const std::string& path, std::string& bytes) {
    bytes.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char chunk[65536];
    for (;;) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) system_failed("read result file");
        if (n == 0) break;
        bytes.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return true;
}

std::vector<std::string_view> cut_pieces(std::string_view input) {
    std::vector<std::string_view> pieces;
    for (;;) {
        std::size_t at = input.find(Separator);
        if (at == std::string_view::npos) break;
        pieces.push_back(input.substr(0, at));
        input.remove_prefix(at + Separator.size());
    }
    pieces.push_back(input);
    return pieces;
}

// A station data file name the file system can hold in the work folder.
bool can_create(const std::string& name) {
    return name.size() <= NAME_MAX && name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

std::string station_name(const std::string& code) { return "t" + code + "r.dat"; }

// The lines of a result file or the console, each of which must end in CR LF.
std::vector<std::string> crlf_lines(const std::string& text, const char* what) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t lf = text.find('\n', start);
        if (lf == std::string::npos) violated(std::string(what) + ": last line has no line end");
        if (lf == start || text[lf - 1] != '\r') violated(std::string(what) + ": a line ends in LF without CR");
        std::string line = text.substr(start, lf - 1 - start);
        if (line.find('\r') != std::string::npos) violated(std::string(what) + ": a lone CR inside a line");
        lines.push_back(line);
        start = lf + 1;
    }
    return lines;
}

bool is_plain_integer(const std::string& text) {
    std::size_t i = text[0] == '-' ? 1 : 0;
    if (i >= text.size()) return false;
    if (text[i] == '0' && (text.size() > i + 1 || i == 1)) return false;  // no leading zeros, no -0
    for (; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

std::string general_6(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

void check_means_line(const std::string& line, const RunParameters& parameters, double threshold) {
    std::size_t space = line.find(' ');
    if (space == std::string::npos || space == 0 || line.find(' ', space + 1) != std::string::npos)
        violated("means line without exactly one space: \"" + printable(line) + "\"");
    std::string year = line.substr(0, space);
    std::string mean = line.substr(space + 1);
    if (!is_plain_integer(year) || year.size() > 11) violated("means line year not plain decimal: \"" + printable(line) + "\"");
    long long year_value = std::strtoll(year.c_str(), nullptr, 10);
    if (year_value < parameters.period_start || year_value > parameters.period_end)
        violated("means line outside the period: \"" + printable(line) + "\"");
    if (mean.empty() || general_6(std::strtod(mean.c_str(), nullptr)) != mean)
        violated("means line mean not in six-digit general form: \"" + printable(line) + "\"");
    // Twelve months below the threshold, divided by 12, and rounded to six
    // digits; a sum beyond double's range is an infinity.
    double magnitude = std::fabs(std::strtod(mean.c_str(), nullptr));
    bool overflowed = std::isinf(magnitude) && threshold > 1e300;
    if (magnitude > threshold * 1.00001 && !overflowed)
        violated("mean of magnitude above the threshold: \"" + printable(line) + "\"");
}

// What the run must give, taken with the reference reader.
struct Expected {
    bool parameters_read = false;
    RunParameters parameters;
    std::vector<std::string> codes;  // every station entry, in list order
    std::string console;
    std::string report;
    std::string means;
    std::string table;  // m_out.csv
    // How each warning line must begin, in order: the file, and the line of a
    // reading that stops, of records out of step and of tokens joined by a
    // carriage return, as the reference reading finds them.
    std::vector<std::string> warnings;
};

std::string warning_about(const std::string& name) {
    WarningLine line;
    begin_warning(line);
    put_file_name(line, name);
    return std::string(line.text, line.size);
}

std::size_t line_at(std::string_view text, std::size_t at) {
    return 1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

constexpr std::size_t Nowhere = std::string_view::npos;

// Where the reference reading of a text stops and where it first falls out
// of step, as lines (0 for none); and the offset of the token it stops at,
// Nowhere when it reads to the end of the text.
struct ReferenceReading {
    std::size_t stop_line = 0;
    std::size_t stop_at = Nowhere;
    std::size_t step_line = 0;
    std::size_t units = 0;  // entries or records read whole
};

ReferenceReading reference_reading(std::string_view text, bool entries) {
    ReferenceReading reading;
    ReferenceReader r = reference_reader(text.data(), text.size());
    const int fields = entries ? 4 : 13;
    const int integer_field = entries ? 3 : 0;
    bool have_year = false;
    std::int32_t year_before = 0;
    for (;;) {
        std::size_t unit_start = 0;
        std::int32_t year = 0;
        bool year_cut = false;
        for (int field = 0; field < fields; ++field) {
            if (reference_skip_space(r) < 0) {
                if (field != 0) reading.stop_line = line_at(text, unit_start);
                return reading;
            }
            if (field == 0) unit_start = r.at;
            std::size_t token_start = r.at;
            std::string code;
            double real = 0;
            std::int32_t integer = 0;
            bool read = entries && field == 0 ? reference_text(r, code)
                        : field == integer_field ? reference_int(r, integer)
                                                 : reference_real(r, real);
            if (!read) {
                reading.stop_line = line_at(text, token_start);
                reading.stop_at = token_start;
                return reading;
            }
            if (!entries && field == 0) {
                year = integer;
                year_cut = reference_peek(r) == '.';
            }
        }
        // A whole record: out of step when its year was cut from a real or
        // goes back from the whole record's before it.
        if (!entries && reading.step_line == 0 && (year_cut || (have_year && year < year_before)))
            reading.step_line = line_at(text, unit_start);
        ++reading.units;
        have_year = true;
        year_before = year;
    }
}

// The offset of the byte after the first run of carriage returns with a
// byte of a token right before and right after it, before any Ctrl-Z;
// Nowhere when there is none.
std::size_t reference_joined_at(std::string_view text) {
    text = text.substr(0, text.find('\x1a'));
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (text[i] != '\r' || text[i - 1] == '\r' || reference_is_space(static_cast<unsigned char>(text[i - 1])))
            continue;
        std::size_t after = i;
        while (after < text.size() && text[after] == '\r') ++after;
        if (after < text.size() && !reference_is_space(static_cast<unsigned char>(text[after])))
            return after;
    }
    return Nowhere;
}

// "name:line: " for the joined tokens of a text read as far as `read_to`.
void expect_joined(std::vector<std::string>& warnings, const std::string& name, std::string_view text,
                   std::size_t read_to) {
    std::size_t at = reference_joined_at(text);
    if (at != Nowhere && (read_to == Nowhere || at < read_to))
        warnings.push_back(warning_about(name) + ":" + std::to_string(line_at(text, at)) + ": \"");
}

// "name:line: " for the first Ctrl-Z of a text the reading reached (it did
// not stop at a token that does not fit) with a byte after it that is
// neither whitespace nor a Ctrl-Z.
void expect_end_mark(std::vector<std::string>& warnings, const std::string& name, std::string_view text,
                     const ReferenceReading& reading) {
    std::size_t mark = text.find('\x1a');
    if (mark == Nowhere || reading.stop_at != Nowhere) return;
    for (std::size_t i = mark + 1; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c != 0x1A && !reference_is_space(c)) {
            warnings.push_back(warning_about(name) + ":" + std::to_string(line_at(text, mark)) + ": a Ctrl-Z ");
            return;
        }
    }
}

// The warnings of one station data file, or the station list, in the order
// the run gives them: joined tokens, records out of step, a file without a
// record, the stop, the text a Ctrl-Z cut off.
void expect_reading(std::vector<std::string>& warnings, const std::string& name, std::string_view text,
                    bool entries) {
    ReferenceReading reading = reference_reading(text, entries);
    expect_joined(warnings, name, text, reading.stop_at);
    if (reading.step_line != 0)
        warnings.push_back(warning_about(name) + ":" + std::to_string(reading.step_line) + ": the record of ");
    if (!entries && reading.units == 0 && reading.stop_line == 0)
        warnings.push_back(warning_about(name) + ": holds no record: ");
    if (reading.stop_line != 0) warnings.push_back(warning_about(name) + ":" + std::to_string(reading.stop_line) + ": ");
    expect_end_mark(warnings, name, text, reading);
}

// The threshold of a run, picked from the input: most runs keep 100; the
// others take a value near 100, 999.9 or 1e4, or one of any magnitude.
MissingFrom pick_threshold(std::string_view input) {
    std::uint64_t h = 14695981039346656037u;
    for (unsigned char c : input) h = (h ^ c) * 1099511628211u;
    MissingFrom missing_from;
    double threshold = MissingThreshold;
    int ulps = static_cast<int>(h >> 32 & 7) - 3;
    switch (h % 8) {
        case 4: threshold = 100.0; break;
        case 5: threshold = 999.9; break;
        case 6: threshold = 1e4; break;
        case 7: threshold = std::ldexp(1.0 + static_cast<double>(h >> 40 & 0xFFFF) / 65536.0, static_cast<int>(h >> 20 & 0x7FF) - 1023); break;
        default: return missing_from;
    }
    for (; ulps > 0; --ulps) threshold = std::nextafter(threshold, HUGE_VAL);
    for (; ulps < 0; ++ulps) threshold = std::nextafter(threshold, 0.0);
    if (!(threshold > 0.0) || !std::isfinite(threshold)) return missing_from;
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", threshold);
    missing_from.threshold = std::strtod(text, nullptr);
    missing_from.written = text;
    return missing_from;
}

// Whether a magnitude's shortest decimal, written out, is nines only apart
// from a point: found by trying every number of digits with the C library.
bool reference_is_code(double magnitude) {
    if (!(magnitude > 0.0) || !std::isfinite(magnitude)) return false;
    char text[64];
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*e", digits - 1, magnitude);
        if (std::strtod(text, nullptr) == magnitude) break;
    }
    const char* e = std::strchr(text, 'e');
    int nines = 0;
    for (const char* p = text; p < e; ++p) {
        if (*p == '.') continue;
        if (*p != '9') return false;
        ++nines;
    }
    int exponent = std::atoi(e + 1);
    return exponent >= 0 && nines > exponent;
}

// A record with the offset of each month's token, for the line a warning names.
struct PlacedRecord {
    ReferenceRecord record;
    std::size_t month_at[12] = {};
};

bool placed_year_record(ReferenceReader& r, PlacedRecord& placed) {
    if (!reference_int(r, placed.record.year)) return false;
    for (int m = 0; m < 12; ++m) {
        reference_skip_space(r);
        placed.month_at[m] = r.at;
        if (!reference_real(r, placed.record.months[m])) return false;
    }
    return true;
}

// The warnings for the values the threshold misjudges in a selected
// station's records of the period: counted as missing, then counted as data.
void expect_misjudged(std::vector<std::string>& warnings, const std::string& name, std::string_view text,
                      const std::vector<PlacedRecord>& records, const RunParameters& rp, double threshold) {
    std::size_t first[2] = {Nowhere, Nowhere};
    for (const PlacedRecord& placed : records) {
        if (placed.record.year < rp.period_start || placed.record.year > rp.period_end) continue;
        for (int m = 0; m < 12; ++m) {
            double month = placed.record.months[m];
            double magnitude = std::fabs(month);
            int kind = -1;
            if (magnitude >= threshold && !reference_is_code(magnitude)) kind = 0;
            if (magnitude < threshold && month < 0 && magnitude >= 99.0 && reference_is_code(magnitude)) kind = 1;
            if (kind >= 0 && first[kind] == Nowhere) first[kind] = placed.month_at[m];
        }
    }
    for (std::size_t at : first)
        if (at != Nowhere) warnings.push_back(warning_about(name) + ":" + std::to_string(line_at(text, at)) + ": \"");
}

// The table's code field: quoted, each quote doubled, when it holds a comma
// or a quote.
std::string csv_code(const std::string& code) {
    if (code.find_first_of(",\"") == std::string::npos) return code;
    std::string field = "\"";
    for (char c : code) field += c == '"' ? std::string("\"\"") : std::string(1, c);
    return field + "\"";
}

// The row of a record in the table, taken month by month.
std::string table_row(std::size_t entry, const std::string& code, const ReferenceRecord& record, double threshold) {
    double sum = 0.0;
    int counted = 0;
    for (double month : record.months) {
        if (!(std::fabs(month) < threshold)) continue;
        sum = extended_add(sum, month);
        ++counted;
    }
    return std::to_string(entry) + "," + csv_code(code) + "," + std::to_string(record.year) + "," +
           general_6(annual_mean(record.months, threshold)) + "," + std::to_string(counted) + "," +
           (counted > 0 ? general_6(sum / counted) : "") + "\r\n";
}

Expected expect_run(const std::string_view* info, const std::string_view* list,
                    const std::vector<std::pair<std::string, std::string_view>>& stations, double threshold) {
    Expected e;
    if (!info) return e;
    ReferenceReader p = reference_reader(info->data(), info->size());
    RunParameters& rp = e.parameters;
    if (!reference_int(p, rp.period_start) || !reference_int(p, rp.period_end) || !reference_int(p, rp.carried_value))
        return e;
    e.parameters_read = true;
    expect_joined(e.warnings, "info.dat", *info, p.at);
    e.table = "entry,code,year,mean,valid_months,valid_mean\r\n";
    e.report = std::to_string(rp.period_start) + " " + std::to_string(rp.period_end) + " " +
               std::to_string(rp.carried_value) + "\r\n";
    bool empty_period = rp.period_start > rp.period_end;
    if (empty_period) e.warnings.push_back(warning_about("info.dat") + ": the period ");
    if (!list) {
        e.warnings.push_back(warning_about("tabl.dat") + ": cannot be read: ");
        return e;
    }
    std::vector<std::string> pass_2_warnings;

    ReferenceReader l = reference_reader(list->data(), list->size());
    ReferenceEntry entry;
    bool any_selected = false;
    bool any_records = false;
    std::int32_t earliest_first = 0;
    std::int32_t latest_last = 0;
    while (reference_station_entry(l, entry)) {
        e.codes.push_back(entry.code);
        std::string name = station_name(entry.code);
        e.console += name + "\r\n";
        const std::string_view* data = nullptr;
        for (const auto& station : stations)
            if (station.first == name) data = &station.second;

        std::vector<PlacedRecord> records;
        if (data) {
            ReferenceReader s = reference_reader(data->data(), data->size());
            PlacedRecord record;
            while (placed_year_record(s, record)) records.push_back(record);
            expect_reading(e.warnings, name, *data, false);
        } else {
            e.warnings.push_back(warning_about(name) + ": cannot be read: ");
        }
        bool selected = !records.empty() && records.front().record.year <= rp.period_start &&
                        records.back().record.year >= rp.period_end;
        e.report += selected ? "1\r\n" : "0\r\n";
        any_selected |= selected;
        if (!records.empty()) {
            earliest_first = any_records ? std::min(earliest_first, records.front().record.year) : records.front().record.year;
            latest_last = any_records ? std::max(latest_last, records.back().record.year) : records.back().record.year;
            any_records = true;
        }
        if (!selected) continue;
        std::size_t lines_before = e.means.size();
        for (const PlacedRecord& placed : records) {
            const ReferenceRecord& record = placed.record;
            if (record.year < rp.period_start || record.year > rp.period_end) continue;
            e.means += std::to_string(record.year) + " " + general_6(annual_mean(record.months, threshold)) + "\r\n";
            e.table += table_row(e.codes.size(), entry.code, record, threshold);
        }
        expect_misjudged(pass_2_warnings, name, *data, records, rp, threshold);
        if (e.means.size() == lines_before && !empty_period)
            pass_2_warnings.push_back(warning_about(name) + ": selected, but none of its records lies in the period ");
    }
    expect_reading(e.warnings, "tabl.dat", *list, true);
    if (!e.codes.empty() && !any_selected) {
        std::string reach = any_records ? ": the records of the station data files begin in " +
                                              std::to_string(earliest_first) + " at the earliest and end in " +
                                              std::to_string(latest_last) + " at the latest;"
                                        : ": no station data file holds a record;";
        e.warnings.push_back(warning_about("") + "no station is selected for the period " +
                             std::to_string(rp.period_start) + " to " + std::to_string(rp.period_end) +
                             " of info.dat" + reach);
    }
    e.warnings.insert(e.warnings.end(), pass_2_warnings.begin(), pass_2_warnings.end());
    return e;
}

int run_with_console(std::string& console, std::string& errors, const MissingFrom& missing_from) {
    std::string console_path = base_folder + "/console.out";
    std::string errors_path = base_folder + "/errors.out";
    std::fflush(stdout);
    std::fflush(stderr);
    int saved_out = ::dup(STDOUT_FILENO);
    int saved_err = ::dup(STDERR_FILENO);
    int out = ::open(console_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    int err = ::open(errors_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (saved_out < 0 || saved_err < 0 || out < 0 || err < 0) system_failed("console capture");
    ::dup2(out, STDOUT_FILENO);
    if (!keep_stderr) ::dup2(err, STDERR_FILENO);

    auto storage = std::make_unique<WorkingStorage>();
    prepare_working_storage(*storage);
    RunOptions options;
    options.table = true;
    options.missing_from = missing_from;
    int status = run_station_means(*storage, options);
    storage.reset();

    ::dup2(saved_out, STDOUT_FILENO);
    ::dup2(saved_err, STDERR_FILENO);
    ::close(saved_out);
    ::close(saved_err);
    ::close(out);
    ::close(err);
    read_whole(console_path, console);
    read_whole(errors_path, errors);
    return status;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/whole_run_fuzz_XXXXXX";
    std::vector<char> path(pattern.begin(), pattern.end());
    path.push_back('\0');
    if (!::mkdtemp(path.data())) system_failed("mkdtemp");
    base_folder = path.data();
    work_folder = base_folder + "/work";
    if (::mkdir(work_folder.c_str(), 0755) != 0) system_failed("mkdir");
    if (::chdir(work_folder.c_str()) != 0) system_failed("chdir");
    const char* keep = std::getenv("WHOLE_RUN_FUZZ_STDERR");
    keep_stderr = keep && *keep && *keep != '0';
    std::atexit(remove_scratch);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> pieces = cut_pieces(input);

    // The input files: info.dat, tabl.dat, and station data files named after
    // the station list's codes, first come first served.
    std::set<std::string> inputs;
    const std::string_view* info = nullptr;
    const std::string_view* list = nullptr;
    std::vector<std::pair<std::string, std::string_view>> stations;
    if (pieces.size() > 0) {
        info = &pieces[0];
        write_whole("info.dat", pieces[0]);
        inputs.insert("info.dat");
    }
    if (pieces.size() > 1) {
        list = &pieces[1];
        write_whole("tabl.dat", pieces[1]);
        inputs.insert("tabl.dat");
        ReferenceReader l = reference_reader(list->data(), list->size());
        ReferenceEntry entry;
        std::size_t next_piece = 2;
        while (next_piece < pieces.size() && reference_station_entry(l, entry)) {
            std::string name = station_name(entry.code);
            if (!can_create(name) || inputs.count(name)) continue;
            write_whole(name, pieces[next_piece]);
            inputs.insert(name);
            stations.emplace_back(name, pieces[next_piece]);
            ++next_piece;
        }
    }
    MissingFrom missing_from = pick_threshold(input);
    Expected expected = expect_run(info, list, stations, missing_from.threshold);

    std::string console, errors;
    int status = run_with_console(console, errors, missing_from);

    std::set<std::string> after;
    for (const std::string& name : folder_names(work_folder)) after.insert(name);
    std::set<std::string> allowed = inputs;
    if (expected.parameters_read) {
        allowed.insert("info_out.dat");
        allowed.insert("m_out.dat");
        allowed.insert("m_out.csv");
    }
    if (after != allowed) {
        std::string names;
        for (const std::string& name : after) names += " \"" + printable(name) + "\"";
        violated("folder holds other files than the inputs and results:" + names);
    }

    if (!expected.parameters_read) {
        // No period: nothing listed, no result file, one message naming info.dat.
        if (status != 1) violated("run without run parameters ended with status " + std::to_string(status));
        if (!console.empty()) violated("run without run parameters wrote a console listing");
        if (!keep_stderr) {
            std::vector<std::string> lines = crlf_lines(errors, "standard error");
            if (lines.size() != 1 || lines[0].find("\"info.dat\"") == std::string::npos)
                violated("run without run parameters: not one error line naming info.dat: " + printable(errors));
        }
        clear_folder(work_folder);
        return 0;
    }

    if (status != 0) violated("complete run ended with status " + std::to_string(status));
    if (!keep_stderr) {
        // Whatever standard error says, the files above and below are
        // checked alike; it must say exactly what the run left out.
        std::vector<std::string> warnings = crlf_lines(errors, "standard error");
        if (warnings.size() != expected.warnings.size())
            violated(std::to_string(warnings.size()) + " warnings where " + std::to_string(expected.warnings.size()) +
                     " are due: " + printable(errors));
        for (std::size_t i = 0; i < warnings.size(); ++i)
            if (warnings[i].compare(0, expected.warnings[i].size(), expected.warnings[i]) != 0)
                violated("warning \"" + printable(warnings[i]) + "\" does not begin \"" +
                         printable(expected.warnings[i]) + "\"");
    }

    std::string report, means, table;
    read_whole("info_out.dat", report);
    read_whole("m_out.dat", means);
    read_whole("m_out.csv", table);

    // What holds whatever the reference says: one listing line and one flag
    // line per station entry, flags 0 or 1, means lines in their form.
    std::size_t entries = expected.codes.size();
    std::vector<std::string> console_lines = crlf_lines(console, "console listing");
    std::vector<std::string> report_lines = crlf_lines(report, "info_out.dat");
    std::vector<std::string> means_lines = crlf_lines(means, "m_out.dat");
    if (console_lines.size() != entries)
        violated("console listing has " + std::to_string(console_lines.size()) + " lines for " + std::to_string(entries) + " station entries");
    if (report_lines.size() != 1 + entries)
        violated("info_out.dat has " + std::to_string(report_lines.size()) + " lines for " + std::to_string(entries) + " station entries");
    for (std::size_t i = 1; i < report_lines.size(); ++i)
        if (report_lines[i] != "0" && report_lines[i] != "1") violated("flag line \"" + printable(report_lines[i]) + "\"");
    for (std::size_t i = 0; i < console_lines.size(); ++i)
        if (console_lines[i] != station_name(expected.codes[i]))
            violated("console line " + std::to_string(i) + " is \"" + printable(console_lines[i]) + "\"");
    for (const std::string& line : means_lines) check_means_line(line, expected.parameters, missing_from.threshold);

    // And exactly what the reference reading of the same files gives.
    if (report != expected.report) violated("info_out.dat differs: \"" + printable(report) + "\" expected \"" + printable(expected.report) + "\"");
    if (means != expected.means) violated("m_out.dat differs: \"" + printable(means) + "\" expected \"" + printable(expected.means) + "\"");
    if (console != expected.console) violated("console listing differs from the reference");
    if (table != expected.table) violated("m_out.csv differs: \"" + printable(table) + "\" expected \"" + printable(expected.table) + "\"");

    // Every other unit the processor runs: the same status and bytes.
    for (const VectorUnit& unit : held_units()) {
        if (!unit.runs_here() || &unit == &run_unit()) continue;
        const VectorUnit& widest = run_unit();
        use_unit_for_run(unit);
        std::string unit_console, unit_errors, unit_report, unit_means, unit_table;
        int unit_status = run_with_console(unit_console, unit_errors, missing_from);
        use_unit_for_run(widest);
        read_whole("info_out.dat", unit_report);
        read_whole("m_out.dat", unit_means);
        read_whole("m_out.csv", unit_table);
        if (unit_status != status || unit_console != console || unit_errors != errors || unit_report != report ||
            unit_means != means || unit_table != table)
            violated(std::string("the ") + unit.label + " unit's run differs from the " + widest.label + " unit's");
    }

    clear_folder(work_folder);
    return 0;
}
