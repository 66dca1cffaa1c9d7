#pragma once

// Degree-8 fits of x^(1/r) for the ratios r = 1.1 + 0.1 * row, row 0..98: the
// coefficients p0..p8 in ascending powers, then the upper limit L of the fit.
constexpr int kPowerCurveRows = 99;
extern const double powerCurveTable[kPowerCurveRows][10];
