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

// `count` means lines, as put_integer_real_lines writes them, and for each
// its row of the table: the start, the year and mean as the line has them,
// the months counted, and their sum (what the mean scales by the twelfth)
// divided by that count, nothing for no month; a month is counted when its
// magnitude is below `threshold`. Each line's text is formed once for both
// files.
void put_means_and_rows(ResultWriter& means_file, ResultWriter& table, const std::string& start,
                        const std::int32_t* years, const double* means, const double* sums,
                        const double (*months)[MonthsPerYear], int count, double threshold);
