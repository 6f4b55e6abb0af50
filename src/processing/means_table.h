// The means table: every line of the means file again as a CSV row, with
// the station it belongs to and how many months its mean had.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "input/records.h"
#include "processing/result_writer.h"

// The names of the columns, the table's first line.
void put_table_header(ResultWriter& table);

// "ENTRY,CODE," that begins each row of a station: its entry counted from 1,
// its code quoted (each double quote doubled) when it holds a comma or a
// double quote, as any CSV reader expects.
void table_row_start(std::size_t entry, const std::string& code, std::string& start);

// One row for each of `count` records: the start, the year and mean as the
// means line has them, the months counted, and their sum (what the mean
// scales by the twelfth) divided by that count; nothing for no month.
void put_table_rows(ResultWriter& table, const std::string& start, const std::int32_t* years, const double* means,
                    const double* sums, const double (*months)[MonthsPerYear], int count);
