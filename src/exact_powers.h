// Powers of ten that a double holds exactly: multiplying or dividing by one
// of them rounds once, which both the reading of monthly values and the
// writing of means rely on.
#pragma once

inline constexpr double ExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                              1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
inline constexpr int LargestExactPower = 22;

static_assert(sizeof ExactPowersOfTen / sizeof ExactPowersOfTen[0] == LargestExactPower + 1);
