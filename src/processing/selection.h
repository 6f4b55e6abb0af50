// Pass 1: which stations' records cover the requested period, the console
// listing of their data files, and the selection report.
#pragma once

#include <cstddef>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "input/records.h"
#include "processing/result_writer.h"

// The first size of the selection table, not a limit: the station lists
// were made for this many stations, and the table grows for longer ones, so
// no station is lost.
constexpr std::size_t MaxStations = 100;

// How far the records of the station data files reach: the earliest year
// of a first record and the latest of a last record, over the files that
// held one, entry by entry.
struct RecordYears {
    bool any = false;
    std::int32_t earliest_first = 0;
    std::int32_t latest_last = 0;
};

// One flag per station entry, in list order: 1 selected, 0 not; and
// whether the station's years were found never to go back, so that pass 2
// can end its walk at the first year past the period.
struct SelectionTable {
    std::vector<std::int32_t> flags;
    std::vector<bool> years_in_order;
    // A hash of the codes of the list in their order, so that pass 2 can
    // tell a list changed since without keeping the codes, whatever their
    // number and length.
    std::uint64_t list_hash = 0;
    RecordYears years;  // told when no station is selected
};

// The bytes of a piece of a code of at most 8 bytes as one word, each byte
// in it: the first and last four, or the first, middle and last byte.
inline std::uint64_t code_word(const char* bytes, std::size_t size) {
    if (size >= 4) {
        std::uint32_t low;
        std::uint32_t high;
        std::memcpy(&low, bytes, 4);
        std::memcpy(&high, bytes + size - 4, 4);
        return low | (std::uint64_t{high} << 32);
    }
    if (size == 0) return 0;
    return std::uint64_t{static_cast<unsigned char>(bytes[0])} |
           std::uint64_t{static_cast<unsigned char>(bytes[size / 2])} << 8 |
           std::uint64_t{static_cast<unsigned char>(bytes[size - 1])} << 16;
}

// The hash of a station code, 8 bytes at a time: the codes of a list of
// 20,000 stations are hashed in each pass. Only compared within a run, so
// the byte order does not matter.
inline std::uint64_t station_code_hash(std::string_view code) {
    constexpr std::uint64_t Odd = 0x9E3779B97F4A7C15u;
    std::uint64_t hash = (code.size() + 1) * 0xC2B2AE3D27D4EB4Fu;
    std::size_t at = 0;
    for (; code.size() - at > 8; at += 8) {
        std::uint64_t word;
        std::memcpy(&word, code.data() + at, 8);
        hash = (hash ^ word) * Odd;
        hash ^= hash >> 32;
    }
    return (hash ^ code_word(code.data() + at, code.size() - at)) * Odd;
}

// The hash of a list's codes so far with one more code after them; another
// code, or the same codes in another order, changes it but for about one
// list in 2^64.
inline std::uint64_t add_code_hash(std::uint64_t list_hash, std::string_view code) {
    constexpr std::uint64_t Odd = 0xD6E8FEB86659FD93u;
    std::uint64_t hash = (std::rotl(list_hash, 23) ^ station_code_hash(code)) * Odd;
    return hash ^ (hash >> 32);
}

// Pass 2's reading of the station list, to be held to pass 1's: how many
// entries it has read, and the hash of their codes.
struct ListCheck {
    std::size_t entries = 0;
    std::uint64_t list_hash = 0;
};

inline void count_entry(ListCheck& check, std::string_view code) {
    ++check.entries;
    check.list_hash = add_code_hash(check.list_hash, code);
}

// True when the list read again holds more or fewer entries than pass 1
// read, or other codes.
bool list_changed(const ListCheck& check, const SelectionTable& table);

// Whether a station list of at least one entry selected none of them.
bool nothing_selected(const SelectionTable& table);

// The buffers a walk over the station list borrows from the run: the code of
// the entry read last, its data file name, and the bytes of the two open files.
struct WalkStorage {
    // The walks over a station file of the run's unit, which the run sets;
    // the plain-word ones until it does.
    StationWalks walks = unit_station_walks<UnitName::Words>();
    StationEntry entry;
    std::string station_file;
    std::string row_start;  // with the means table: "ENTRY,CODE," of the station
    ReadBuffer list_buffer;
    ReadBuffer station_buffer;
};

// The coverage rule: the first record in file order at most period_start, the
// last at least period_end. A station without records is not selected.
std::int32_t station_flag(const RunParameters& parameters, bool has_records, std::int32_t first_year,
                          std::int32_t last_year);

// Walks the station list, lists each station data file on standard output
// and fills the table; gives back the station count.
std::size_t select_stations(const RunParameters& parameters, const std::string& list_name, SelectionTable& table,
                            WalkStorage& storage);

ResultOutcome write_selection_report(const RunParameters& parameters, const SelectionTable& table,
                                     std::size_t station_count, const std::string& report_name,
                                     WriteBuffer& buffer);
