// Pass 1: which stations' records cover the requested period, the console
// listing of their data files, and the selection report.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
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
    RecordYears years;  // told when no station is selected
};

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
