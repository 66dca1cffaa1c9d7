/*
 * Designs the compression curve and the mid-scoop equaliser and copies the results into each
 * channel of the engine. A scoop setting goes from linear gain to dB, then to four section gains
 * and an output gain, and finally to coefficients.
 */
#include <cmath>

#include "stereo_engine.h"

namespace {
// One section of the mid-scoop: frequency, shape, and dB per 12 dB of amount.
struct ScoopSetting {
    double hz, shape, dbPer12;
};

struct ScoopSettings {
    ScoopSetting shelf, peak1, peak2, peak3;
    double outputDbPer12;
};

constexpr ScoopSettings midScoopBoost = {
    {332, 0.7, 6.5}, {1452, 0.3, 7.0}, {3470, 1.1, -13.0}, {8200, 0.3, 9.0}, -6.57};
constexpr ScoopSettings midScoopCut = {
    {296, 0.7, -6.5}, {1669, 0.5, -12.0}, {3659, 0.3, 12.0}, {8200, 0.6, -12.0}, 3.48};

ScoopBand band(const ScoopSetting& s, double u, double rate) {
    return {s.hz / rate, s.shape, std::pow(10.0, s.dbPer12 * u * 0.05)};
}
}  // namespace

// The sign of the amount picks the table and its size scales each dB figure in it: +6 dB gives u =
// 0.5, so the boost shelf gets 3.25 dB, a factor of about 1.454.
ScoopEq designMidScoop(double amountDb, double rate) {
    const double u = std::fabs(amountDb * 0.08333333333333333);
    const ScoopSettings& s = amountDb < 0 ? midScoopCut : midScoopBoost;
    return designScoopEq(band(s.shelf, u, rate), band(s.peak1, u, rate), band(s.peak2, u, rate),
                         band(s.peak3, u, rate), std::pow(10.0, s.outputDbPer12 * u * 0.05));
}

void setCurve(StereoEngine& engine, double threshold, double knee, double ratio) {
    for (ChannelProcessor& ch : engine.channels) copyCurveDesign(ch.curve, designCurve(threshold, knee, ratio));
}

void setMidScoop(StereoEngine& engine, double gain, double hostRate) {
    const double amountDb = 20 * std::log10(gain);
    for (ChannelProcessor& ch : engine.channels) {
        const double rate = ch.subSamples * hostRate;
        copyScoopCoefficients(ch.scoopWet, designMidScoop(amountDb, rate));
        // The dry path gets the opposite amount, and with it the other set of settings.
        copyScoopCoefficients(ch.scoopDry, designMidScoop(-amountDb, rate));
        // A gain of exactly 1 is 0 dB, which makes each section gain 1, so the stage can be left
        // out.
        ch.scoopOn = gain != 1;
    }
}
