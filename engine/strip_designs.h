#pragma once
// The designs behind the configuration operations, open for tests.
#include "biquad.h"
#include "scoop_eq.h"

struct HighPassPair {
    Biquad first, second;
};
HighPassPair designHighPassPair(double hz, double rate);
double highPassPairQ(double hz);
// The gentle side-chain shelf used while the Filter is off.
Biquad designSidechainShelf(double rate);
// The meter's smoothing low-pass for a filter that runs once per host sample.
Biquad designMeterLowPass(double hostRate);
ScoopEq designMidScoop(double amountDb, double rate);
