// Pass 2: the annual means of the selected stations' records inside the
// period, written to the means file.
#pragma once

#include <cfloat>
#include <string>

#include "input/records.h"
#include "processing/result_writer.h"
#include "processing/selection.h"

// A monthly value of this magnitude or more is a missing-value marker,
// unless --missing-from sets another threshold. Every month kept is
// therefore finite and below the threshold: the sums of several records at
// once (annual_sums.cpp) leave out the checks for NaN on that ground, and
// say how they meet the infinity a sum under a large threshold can reach.
constexpr double MissingThreshold = 100.0;

// The threshold of a run, and its text as the user gave it, which the
// warnings name.
struct MissingFrom {
    double threshold = MissingThreshold;
    std::string written = "100";
};

// The sum of the months that are not missing, divided by 12 whatever their
// number, in extended precision month by month. The means pass forms its
// means several records at a time; this is the one-record form that the
// tests and the whole run fuzzer hold every means line to.
double annual_mean(const double (&months)[MonthsPerYear], double threshold = MissingThreshold);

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
                                WriteBuffer& buffer, const MeansTableRequest& table_request = {},
                                const MissingFrom& missing_from = {});
