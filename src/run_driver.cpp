// The run driver: every file event of a run in its fixed order.
#include "run_driver.h"

#include <iterator>

#include "input/reading_warnings.h"
#include "platform_files.h"
#include "processing/means.h"
#include "vector_units.h"
#include "warning_line.h"

namespace {

// Call only with an outcome whose error is not 0. The pointer same_as is followed for
// SameAsOtherFile alone; every other error is put into words by describe_file_error.
void report_result_failure(const std::string& name, const ResultOutcome& outcome) {
    std::string reason = outcome.error == SameAsOtherFile ? "it is the same file as \"" + *outcome.same_as + "\""
                                                          : describe_file_error(outcome.error);
    write_error_line("station_means: cannot write \"" + name + "\": " + reason);
}

// The notes for a file that opened but did not begin with three integers are drawn from `buffer`,
// so this must run before the buffer is used for another file.
void report_parameters_failure(const std::string& name, const ParametersOutcome& outcome, ReadBuffer& buffer) {
    if (outcome.status == ParametersStatus::CannotOpen)
        write_error_line("station_means: cannot read \"" + name + "\": " + describe_file_error(outcome.open_error));
    else
        write_error_line("station_means: \"" + name + "\" does not begin with three integers (first year, last year, carried value)" +
                         parameters_failure_notes(name, buffer, outcome.maybe_joined));
}

// Every result renamed into place at once, the report first and the means
// file last, with the stopping signals held back: a run stopped before
// leaves the old flags beside the old means, never new flags beside them.
bool put_results_in_place(const RunFileNames& names, const ResultOutcome& report, const MeansOutcome& means) {
    const ResultOutcome* const finished[] = {&report, &means.table, &means.means};
    const std::string* const finished_names[] = {&names.report, &names.table, &names.means};
    int errors[std::size(finished)];
    hold_stopping_signals();
    for (std::size_t i = 0; i < std::size(finished); ++i) errors[i] = replace_result_file(finished[i]->replacement);
    release_stopping_signals();
    bool all_in_place = true;
    for (std::size_t i = 0; i < std::size(finished); ++i) {
        if (errors[i] == 0) continue;
        report_result_failure(*finished_names[i], ResultOutcome{errors[i]});
        all_in_place = false;
    }
    return all_in_place;
}

}  // namespace

void prepare_working_storage(WorkingStorage& storage) {
    storage.selection.flags.reserve(MaxStations);
    storage.selection.years_in_order.reserve(MaxStations);
    storage.walk.entry.code.reserve(16);
    storage.walk.station_file.reserve(32);
    storage.walk.list_buffer = make_read_buffer();
    storage.walk.station_buffer = make_read_buffer();
    storage.result_buffer = make_write_buffer();
}

int report_missing_storage() {
    write_error_line("Abnormal program termination");
    return RunWithoutStorage;
}

void choose_station_walks(WalkStorage& walk) { walk.walks = run_unit().station_walks; }

int run_station_means(WorkingStorage& storage, const RunOptions& options) {
    prepare_console();
    choose_station_walks(storage.walk);
    const RunFileNames& names = storage.names;
    if (options.table && !storage.table_buffer.bytes) storage.table_buffer = make_write_buffer();

    // Without a period nothing can be selected: stop before any result file
    // is touched, so earlier results stay as they were.
    ParametersOutcome parameters = read_run_parameters(names.parameters, storage.walk.list_buffer, storage.parameters);
    if (parameters.status != ParametersStatus::Read) {
        report_parameters_failure(names.parameters, parameters, storage.walk.list_buffer);
        return RunIncomplete;
    }
    if (parameters.maybe_joined) warn_parameters_reading(names.parameters, storage.walk.list_buffer);

    if (period_is_empty(storage.parameters)) warn_empty_period(names.parameters, storage.parameters);

    std::size_t station_count = select_stations(storage.parameters, names.station_list, storage.selection, storage.walk);
    if (nothing_selected(storage.selection)) {
        const RecordYears& years = storage.selection.years;
        warn_nothing_selected(names.parameters, storage.parameters, years.any, years.earliest_first,
                              years.latest_last);
    }

    int status = RunCompleted;
    ResultOutcome report = write_selection_report(storage.parameters, storage.selection, station_count, names.report,
                                                  storage.result_buffer);
    if (report.error != 0) {
        report_result_failure(names.report, report);
        status = RunIncomplete;
    }

    // The table never overwrites one of the run's other files.
    const std::string* const table_apart[] = {&names.parameters, &names.station_list, &names.report, &names.means};
    MeansFiles means_files{names.station_list, names.means, names.report, storage.result_buffer};
    if (options.table) means_files.table = {&names.table, &storage.table_buffer, table_apart, std::size(table_apart)};
    MeansOutcome means = write_annual_means({storage.parameters, storage.selection, options.missing_from}, means_files,
                                            storage.walk);
    if (means.means.error != 0) {
        report_result_failure(names.means, means.means);
        status = RunIncomplete;
    }
    if (means.table.error != 0) {
        report_result_failure(names.table, means.table);
        status = RunIncomplete;
    }
    if (!put_results_in_place(names, report, means)) status = RunIncomplete;
    if (options.strict && status == RunCompleted && warnings_written() > 0) status = RunWithWarnings;
    return status;
}
