// Writes one benchmark data set (run parameters, station list and station data
// files) into a folder. The bytes depend only on the set's name.
//
//   bench_generate typical|large|many|long_token FOLDER
//
// typical     100 stations x 150 yearly records, archive columns; 80 selected.
// large       100 stations x 100,000 records (about 640 MB); period 25001..75000
//             selects the 50 stations whose years run 1..100000, and half of
//             their records lie in it; the others miss by one year at one end.
// many        20,000 station entries x 20 records; half selected, half of a
//             selected station's records in the period.
// long_token  three small stations, one with a 100,000,000-digit monthly value
//             inside the period, one with a year written with 100,000,000
//             leading zeros: memory must not grow with a token's length.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "data_text.h"

namespace {

constexpr std::size_t FlushSize = std::size_t{1} << 20;
constexpr long long LongTokenDigits = 100'000'000;

struct StationPlan {
    std::string code;
    long long first_year = 0;
    long long record_count = 0;
    int offset_tenths = 0;       // the station's climate against the season table
    bool has_long_real = false;  // the 3rd month of long_real_year is a 100 MB real
    long long long_real_year = 0;
    bool has_long_year = false;  // long_year is written with 100 MB of leading zeros
    long long long_year = 0;
};

struct DataSet {
    long long period_start = 0;
    long long period_end = 0;
    long long carried_value = 3;
    bool columns = true;
    std::vector<StationPlan> stations;
};

struct OutputFile {
    std::FILE* file = nullptr;
    std::string pending;
    std::string path;
};

[[noreturn]] void give_up(const std::string& what) {
    std::fprintf(stderr, "bench_generate: %s\n", what.c_str());
    std::exit(1);
}

OutputFile create_output(const std::string& folder, const std::string& name) {
    OutputFile out;
    out.path = folder + "/" + name;
    out.file = std::fopen(out.path.c_str(), "wb");
    if (!out.file) give_up("cannot create " + out.path);
    out.pending.reserve(FlushSize + 4096);
    return out;
}

void flush_output(OutputFile& out) {
    if (!out.pending.empty() && std::fwrite(out.pending.data(), 1, out.pending.size(), out.file) != out.pending.size())
        give_up("cannot write " + out.path);
    out.pending.clear();
}

void flush_if_full(OutputFile& out) {
    if (out.pending.size() >= FlushSize) flush_output(out);
}

void close_output(OutputFile& out) {
    flush_output(out);
    if (std::fclose(out.file) != 0) give_up("cannot write " + out.path);
    out.file = nullptr;
}

// A long run of one character or of pseudo-random digits, written in pieces.
void append_long_digits(OutputFile& out, Random& r, long long count, bool zeros) {
    while (count > 0) {
        long long piece = count < 65536 ? count : 65536;
        for (long long i = 0; i < piece; ++i)
            out.pending += zeros ? '0' : static_cast<char>('0' + random_below(r, 10));
        count -= piece;
        flush_if_full(out);
    }
}

// A code of two characters, as the station list format has them.
std::string two_character_code(std::size_t index) {
    static const char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string code;
    code += Alphabet[index / 36 % 36];
    code += Alphabet[index % 36];
    return code;
}

DataSet typical_set(Random& r) {
    DataSet set;
    set.period_start = 1951;
    set.period_end = 1990;
    for (std::size_t i = 0; i < 100; ++i) {
        StationPlan s;
        s.code = two_character_code(i);
        s.record_count = 150;
        if (i % 10 == 3)
            s.first_year = 1961;  // starts after the period has begun
        else if (i % 10 == 7)
            s.first_year = 1691;  // ends in 1840
        else
            s.first_year = 1851 + random_below(r, 21);
        s.offset_tenths = static_cast<int>(random_below(r, 61)) - 30;
        set.stations.push_back(s);
    }
    return set;
}

DataSet large_set(Random& r) {
    DataSet set;
    set.period_start = 25001;
    set.period_end = 75000;
    set.columns = false;
    for (std::size_t i = 0; i < 100; ++i) {
        StationPlan s;
        s.code = two_character_code(i);
        s.record_count = 100'000;
        if (i % 2 == 0)
            s.first_year = 1;  // 1..100000: selected, records 25001..75000 in the period
        else if (i % 4 == 1)
            s.first_year = set.period_start + 1;  // first record one year late
        else
            s.first_year = set.period_end - s.record_count;  // last record one year early
        s.offset_tenths = static_cast<int>(random_below(r, 61)) - 30;
        set.stations.push_back(s);
    }
    return set;
}

DataSet many_set(Random& r) {
    DataSet set;
    set.period_start = 1946;
    set.period_end = 1955;
    for (std::size_t i = 0; i < 20'000; ++i) {
        StationPlan s;
        char code[16];
        std::snprintf(code, sizeof code, "S%05zu", i);
        s.code = code;
        s.record_count = 20;
        if (i % 2 == 0)
            s.first_year = 1941;  // 1941..1960: selected, 1946..1955 in the period
        else if (i % 4 == 1)
            s.first_year = 1947;
        else
            s.first_year = 1935;  // ends in 1954
        s.offset_tenths = static_cast<int>(random_below(r, 61)) - 30;
        set.stations.push_back(s);
    }
    return set;
}

DataSet long_token_set(Random& r) {
    DataSet set;
    set.period_start = 1951;
    set.period_end = 1990;
    const char* codes[] = {"AA", "LT", "LY"};
    for (const char* code : codes) {
        StationPlan s;
        s.code = code;
        s.first_year = 1941;
        s.record_count = 60;
        s.offset_tenths = static_cast<int>(random_below(r, 61)) - 30;
        if (s.code == "LT") {
            s.has_long_real = true;
            s.long_real_year = 1970;
        }
        if (s.code == "LY") {
            s.has_long_year = true;
            s.long_year = 1980;
        }
        set.stations.push_back(s);
    }
    return set;
}

void write_station_file(const std::string& folder, const DataSet& set, const StationPlan& s, Random& r) {
    OutputFile out = create_output(folder, "t" + s.code + "r.dat");
    for (long long k = 0; k < s.record_count; ++k) {
        long long year = s.first_year + k;
        if (s.has_long_real && year == s.long_real_year) {
            append_integer(out.pending, year);
            for (int month = 0; month < MonthCount; ++month) {
                out.pending += ' ';
                if (month == 2) {
                    out.pending += "12.";
                    append_long_digits(out, r, LongTokenDigits, false);
                } else {
                    append_tenths(out.pending, month_tenths(r, month, s.offset_tenths));
                }
            }
            out.pending += "\r\n";
        } else if (s.has_long_year && year == s.long_year) {
            append_long_digits(out, r, LongTokenDigits, true);
            std::string rest;
            append_record(rest, r, year, s.offset_tenths, set.columns);
            out.pending += rest;
        } else {
            append_record(out.pending, r, year, s.offset_tenths, set.columns);
        }
        flush_if_full(out);
    }
    close_output(out);
}

void write_data_set(const std::string& folder, const DataSet& set, Random& r) {
    OutputFile info = create_output(folder, "info.dat");
    append_integer(info.pending, set.period_start);
    info.pending += ' ';
    append_integer(info.pending, set.period_end);
    info.pending += ' ';
    append_integer(info.pending, set.carried_value);
    info.pending += "\r\n";
    close_output(info);

    OutputFile list = create_output(folder, "tabl.dat");
    for (const StationPlan& s : set.stations) {
        append_station_entry(list.pending, r, s.code);
        flush_if_full(list);
    }
    close_output(list);

    for (const StationPlan& s : set.stations) write_station_file(folder, set, s, r);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_generate typical|large|many|long_token FOLDER\n");
        return 2;
    }
    std::string name = argv[1];
    std::string folder = argv[2];
    Random r{0x5354415449304E53u};  // one fixed seed for every set
    DataSet set;
    if (name == "typical")
        set = typical_set(r);
    else if (name == "large")
        set = large_set(r);
    else if (name == "many")
        set = many_set(r);
    else if (name == "long_token")
        set = long_token_set(r);
    else
        give_up("unknown data set \"" + name + "\" (typical, large, many or long_token)");

    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) give_up("cannot create folder " + folder + ": " + error.message());
    write_data_set(folder, set, r);
    return 0;
}
