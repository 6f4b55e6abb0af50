// Whether this machine's double arithmetic rounds once, checked where the
// tests run. The x87 unit (32-bit x86 without SSE2, Debian's i386) carries
// a double addition in extended precision and rounds it twice; a test whose
// own cases rely on one rounding says so there instead of failing.
#pragma once

#include <cstdio>

// 1 + (2^-53 + 2^-64) rounded once goes up to the next double; rounded to a
// 64-bit significand first it is a tie, which then goes to even, to 1.
inline bool double_addition_rounds_once() {
    volatile double one = 1.0;
    volatile double nudge = 0x1.002p-53;
    volatile double sum = one + nudge;
    return sum != 1.0;
}

// The line a test writes in place of a check that double rounding leaves out.
inline void note_double_rounding(const char* what) {
    std::printf("note: %s left unchecked: double additions here round twice (x87 extended precision)\n", what);
}
