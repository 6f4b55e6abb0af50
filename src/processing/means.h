// Pass 2: the annual means of the selected stations' records inside the
// period, written to the means file.
#pragma once

#include <string>

#include "input/records.h"
#include "processing/result_writer.h"
#include "processing/selection.h"

// A monthly value of this magnitude or more is a missing-value marker.
constexpr double MissingThreshold = 100.0;

// The sum of the months that are not missing, divided by 12 whatever their
// number, in extended precision month by month.
double annual_mean(const double (&months)[MonthsPerYear]);

// Walks the station list again and writes one means line per record in the
// period of every station whose flag is 1.
ResultOutcome write_annual_means(const RunParameters& parameters, const SelectionTable& table,
                                 const std::string& list_name, const std::string& means_name,
                                 WalkStorage& storage, WriteBuffer& buffer);
