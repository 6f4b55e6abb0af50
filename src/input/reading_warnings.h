// What a run says on standard error about input it cannot use: files that
// cannot be read, readings that stop before the end of a file, text a
// Ctrl-Z cuts off, a station file without a record, an empty period, a run
// that selects nothing. Each is one warning line; the reading itself is not
// changed.
#pragma once

#include <cstdint>
#include <string>

#include "input/reading_stops.h"
#include "input/records.h"
#include "warning_line.h"

// What a walk over the station list or a station data file noticed as it
// went, cheaply; its warnings look into the file only for these.
struct WalkSigns {
    bool stopped = false;            // the walk ended before the end of the text
    bool maybe_joined = false;       // a carriage return may have joined two tokens
    bool maybe_out_of_step = false;  // station data files: the years may have fallen out of step
    bool no_record = false;          // station data files: read to the end of a text without a token
    bool ended_at_mark = false;      // a Ctrl-Z ended the text
    bool text_after_mark = false;    // and the file may hold text after it
};

// Whether anything of the walk is worth a warning, or a look for one.
inline bool worth_a_look(const WalkSigns& signs) {
    return signs.stopped || signs.maybe_joined || signs.maybe_out_of_step || signs.no_record ||
           signs.text_after_mark;
}

void warn_station_list_unreadable(const std::string& name, int open_error);

// Reads the station list again to say, in this order, where lines ending in
// CR alone joined tokens, where and why its reading stopped, and what a
// Ctrl-Z the reading reached cut off; each only where it happened.
void warn_station_list_reading(const std::string& name, ReadBuffer& buffer, const WalkSigns& signs);

void warn_station_file_unreadable(const std::string& name, int open_error);

// Reads the station data file again to say, in this order, where lines
// ending in CR alone joined tokens, where its records fell out of step, that
// it holds no record, where and why its reading stopped, and what a Ctrl-Z
// the reading reached cut off; each only where it happened.
void warn_station_file_reading(const std::string& name, ReadBuffer& buffer, const WalkSigns& signs);

// Reads the run parameter file again, when its lines may end in CR alone, to
// say where that joined tokens before the end of its third integer.
void warn_parameters_reading(const std::string& name, ReadBuffer& buffer);

// What a run parameter file that cannot be used holds that explains it: a
// byte order mark, tokens joined by a CR. Each note begins "; ".
std::string parameters_failure_notes(const std::string& name, ReadBuffer& buffer, bool maybe_joined);

void warn_empty_period(const std::string& name, const RunParameters& parameters);

// No station of a list of at least one got flag 1: the period of the named
// run parameter file, and how far the records of the station data files
// reach, when any held one.
void warn_nothing_selected(const std::string& name, const RunParameters& parameters, bool any_records,
                           std::int32_t earliest_first, std::int32_t latest_last);

// "A to B", the period as info.dat gives it.
void put_period(WarningLine& line, const RunParameters& parameters);
