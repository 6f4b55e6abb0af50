// The plain paths of the record runs stage, for the token rules: each takes
// what it can from the marks of a classified window and leaves the rest.
#pragma once

#include <cstdint>

#include "input/token_reader.h"

// An integer from a clean run of at most eight bytes with no point, ending
// inside the window: read as read_int reads it. False, with nothing
// consumed, for any other token.
bool take_plain_int(TokenReader& reader, std::int32_t& value);

// Takes up to `count` reals in a row from clean runs that end inside the
// window, converted into `values` unless it is null; gives back how many it
// took, the read position at the first real not taken.
int take_plain_reals(TokenReader& reader, double* values, int count);
