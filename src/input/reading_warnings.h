// What a run says on standard error about input it cannot use: files that
// cannot be read, readings that stop before the end of a file, an empty
// period. Each is one warning line; the reading itself is not changed.
#pragma once

#include <string>

#include "input/reading_stops.h"
#include "input/records.h"
#include "warning_line.h"

void warn_station_list_unreadable(const std::string& name, int open_error);

// Reads the station list again to say where and why its reading stopped,
// and, when its lines may end in CR alone, where that joined tokens.
void warn_station_list_reading(const std::string& name, ReadBuffer& buffer, bool stopped, bool maybe_joined);

void warn_station_file_unreadable(const std::string& name, int open_error);

// Reads the station data file again to say, in this order, where lines
// ending in CR alone joined tokens, where its records fell out of step, and
// where and why its reading stopped; each only where it happened.
void warn_station_file_reading(const std::string& name, ReadBuffer& buffer, bool stopped, bool maybe_joined);

// Reads the run parameter file again, when its lines may end in CR alone, to
// say where that joined tokens before the end of its third integer.
void warn_parameters_reading(const std::string& name, ReadBuffer& buffer);

// What a run parameter file that cannot be used holds that explains it: a
// byte order mark, tokens joined by a CR. Each note begins "; ".
std::string parameters_failure_notes(const std::string& name, ReadBuffer& buffer, bool maybe_joined);

void warn_empty_period(const std::string& name, const RunParameters& parameters);

// "A to B", the period as info.dat gives it.
void put_period(WarningLine& line, const RunParameters& parameters);
