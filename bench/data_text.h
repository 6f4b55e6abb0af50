// The text of benchmark station data: a fixed pseudo-random sequence and the
// writing of station entries and year records, shared by the data generator
// and the token reader benchmarks so both read the same kind of bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// splitmix64: its sequence is fixed by its definition, unlike the standard
// library's distributions, so a data set is the same bytes on every machine
// and with every compiler.
struct Random {
    std::uint64_t state;
};

inline std::uint64_t next_random(Random& r) {
    std::uint64_t z = (r.state += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
}

// 0 <= result < n.
inline std::uint32_t random_below(Random& r, std::uint32_t n) {
    return static_cast<std::uint32_t>(((next_random(r) >> 32) * n) >> 32);
}

inline void append_integer(std::string& out, long long value) {
    char digits[24];
    int n = 0;
    unsigned long long magnitude = value < 0 ? 0ull - static_cast<unsigned long long>(value)
                                             : static_cast<unsigned long long>(value);
    do {
        digits[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) out += '-';
    while (n > 0) out += digits[--n];
}

// A value in tenths written with one decimal: -21 gives "-2.1", 5 gives "0.5".
inline void append_tenths(std::string& out, int tenths) {
    if (tenths < 0) out += '-';
    int magnitude = tenths < 0 ? -tenths : tenths;
    append_integer(out, magnitude / 10);
    out += '.';
    out += static_cast<char>('0' + magnitude % 10);
}

// Right-aligns what was appended since `start` to `width` characters.
inline void align_right(std::string& out, std::size_t start, std::size_t width) {
    std::size_t length = out.size() - start;
    if (length < width) out.insert(start, width - length, ' ');
}

constexpr int MonthCount = 12;
constexpr int MissingTenths = -9999;  // -999.9, the usual mark of a missing month
constexpr std::uint32_t MissingPerMille = 30;

// Monthly mean temperatures of a mid-latitude station, in tenths of a degree.
constexpr int SeasonTenths[MonthCount] = {-15, 0, 35, 85, 130, 165, 185, 175, 140, 90, 40, 5};

inline int month_tenths(Random& r, int month, int station_offset) {
    if (random_below(r, 1000) < MissingPerMille) return MissingTenths;
    return SeasonTenths[month] + station_offset + static_cast<int>(random_below(r, 81)) - 40;
}

// One year record on one line, CR LF ended: the year, then twelve months
// either in columns of six (as station archives write them) or one blank apart.
inline void append_record(std::string& out, Random& r, long long year, int station_offset, bool columns) {
    append_integer(out, year);
    for (int month = 0; month < MonthCount; ++month) {
        out += ' ';
        std::size_t start = out.size();
        append_tenths(out, month_tenths(r, month, station_offset));
        if (columns) align_right(out, start, 6);
    }
    out += "\r\n";
}

// One station entry: code, latitude, longitude, elevation.
inline void append_station_entry(std::string& out, Random& r, const std::string& code) {
    out += code;
    out += ' ';
    long long latitude = 4500 + random_below(r, 500);  // hundredths of a degree
    long long longitude = 950 + random_below(r, 800);
    append_integer(out, latitude / 100);
    out += '.';
    out += static_cast<char>('0' + latitude / 10 % 10);
    out += static_cast<char>('0' + latitude % 10);
    out += ' ';
    append_integer(out, longitude / 100);
    out += '.';
    out += static_cast<char>('0' + longitude / 10 % 10);
    out += static_cast<char>('0' + longitude % 10);
    out += ' ';
    append_integer(out, 100 + random_below(r, 2900));
    out += "\r\n";
}
