// What a run says on standard error about input it cannot use: files that
// cannot be read, readings that stop before the end of a file, an empty
// period. Each is one warning line; the reading itself is not changed.
#pragma once

#include <string>

#include "input/reading_stops.h"
#include "input/records.h"
#include "warning_line.h"

void warn_station_list_unreadable(const std::string& name, int open_error);

// Reads the station list again to say where and why its reading stopped.
void warn_station_list_stop(const std::string& name, ReadBuffer& buffer);

void warn_station_file_unreadable(const std::string& name, int open_error);

// Reads the station data file again to say where and why its reading stopped.
void warn_station_file_stop(const std::string& name, ReadBuffer& buffer);

void warn_empty_period(const std::string& name, const RunParameters& parameters);

// "A to B", the period as info.dat gives it.
void put_period(WarningLine& line, const RunParameters& parameters);
