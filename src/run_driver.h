// The run: parameters, pass 1 with the console listing, the selection report,
// pass 2 with the means file, strictly one after the other.
#pragma once

#include <memory>
#include <string>

#include "input/records.h"
#include "processing/means.h"
#include "processing/result_writer.h"
#include "processing/selection.h"

// The fixed names of the run's files in the working folder.
struct RunFileNames {
    std::string parameters = "info.dat";
    std::string report = "info_out.dat";
    std::string station_list = "tabl.dat";
    std::string means = "m_out.dat";
    std::string table = "m_out.csv";  // the means table, written only when it is asked for
};

// What the command line asks of a run besides its files.
struct RunOptions {
    bool table = false;   // the means table beside the means file
    bool strict = false;  // a run that warned ends with RunWithWarnings
    MissingFrom missing_from;  // the threshold of missing months, 100 unless given
};

// Everything a run works in, obtained once before the first file is opened.
struct WorkingStorage {
    RunFileNames names;
    RunParameters parameters;
    SelectionTable selection;  // pass 1's flag for each station of the list
    WalkStorage walk;
    WriteBuffer result_buffer;
    WriteBuffer table_buffer;  // obtained only for a run that writes the table
};

// Exit statuses of a run.
constexpr int RunCompleted = 0;
constexpr int RunIncomplete = 1;   // no usable run parameters, or a result file not fully written
constexpr int RunNotStarted = 2;   // a folder option without its folder, a folder that cannot be entered, or a refused threshold
constexpr int RunWithoutStorage = 3;
constexpr int RunWithWarnings = 4;  // with --strict: complete, but something was left out

// Obtains the working storage, or null when there is no memory for it.
std::unique_ptr<WorkingStorage> obtain_working_storage();

// Fills freshly obtained storage; may throw std::bad_alloc.
void prepare_working_storage(WorkingStorage& storage);

// The one choice of code for the station files, made as a run starts: the
// walks of the run's vector unit.
void choose_station_walks(WalkStorage& walk);

// Runs every phase in the current working folder; gives back the exit status.
// May throw std::bad_alloc while the table's buffer is obtained, before any file.
int run_station_means(WorkingStorage& storage, const RunOptions& options = {});

// The stop for want of memory: its message, and the status to exit with.
int report_missing_storage();
