// Pass 2: the annual means of the selected stations' records inside the
// period, written to the means file.
#pragma once

#include <cfloat>
#include <string>

#include "input/records.h"
#include "processing/result_writer.h"
#include "processing/selection.h"

// A monthly value of this magnitude or more is a missing-value marker.
// Every month kept is therefore finite and below it, and a year's sum below
// MonthsPerYear times it: the sums of several records at once
// (annual_sums.cpp) leave out the checks for infinities and NaN on that
// ground, and a test of the months either side of 100 holds it there.
constexpr double MissingThreshold = 100.0;
static_assert(MonthsPerYear * MissingThreshold * 1024 < DBL_MAX, "the annual sums' exactness test would overflow");

// The sum of the months that are not missing, divided by 12 whatever their
// number, in extended precision month by month. The means pass forms its
// means several records at a time; this is the one-record form that the
// tests and the whole run fuzzer hold every means line to.
double annual_mean(const double (&months)[MonthsPerYear]);

// The means table asked for beside the means file: its name, its buffer, and
// the files it must never be.
struct MeansTableRequest {
    const std::string* name = nullptr;  // null: no table
    WriteBuffer* buffer = nullptr;
    const std::string* const* apart = nullptr;
    std::size_t apart_count = 0;
};

struct MeansOutcome {
    ResultOutcome means;
    ResultOutcome table;
};

// Walks the station list again and writes one means line per record in the
// period of every station whose flag is 1, and its row of the table when
// one is asked for.
MeansOutcome write_annual_means(const RunParameters& parameters, const SelectionTable& table,
                                const std::string& list_name, const std::string& means_name, WalkStorage& storage,
                                WriteBuffer& buffer, const MeansTableRequest& table_request = {});
