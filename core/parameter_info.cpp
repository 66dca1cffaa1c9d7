/*
 * Holds the range table of the parameters and converts between normalized, plain, engine and text
 * forms. setNormalized turns a normalized value into a plain one, and the descriptor keeps only
 * that; the engine value, list index and display text are derived from it on demand.
 * normalizedForPlain runs the other way, for hosts that speak plain values, and its result is
 * meant to go through setNormalized.
 */
#include "parameter_info.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "text_copy.h"

namespace {

// Each list needs one name per integer of its row's range, since displayText indexes without a
// check: St.mode runs 0 to 6 and has seven. Names past eight characters would be cut.
const char* const kStereoModeNames[] = {"Mono-L", "2 Mono", "R-S.chn", "Mid.", "Side", "M/S", "Stereo"};
const char* const kOversamplingNames[] = {"1x", "2x", "4x", "8x"};
const char* const kAttackModeNames[] = {"sigma", "alpha"};
const char* const kInputNames[] = {"0", "+6", "+12", "-12", "-6"};
const char* const kLimiterModeNames[] = {"Pre", "Post", "Off"};
const char* const kSaturationModeNames[] = {"Ratio", "Off", "On"};
const char* const kOffOnNames[] = {"Off", "On"};
const char* const kDitherNames[] = {"High", "Low"};

constexpr ParameterKind lin = ParameterKind::linear;
constexpr ParameterKind dB = ParameterKind::decibel;
using G = UpdateGroup;

}  // namespace

// Rows follow ParameterIndex, so a row and its enumerator move together. For a list the maximum is
// the last index, not the number of names.
const ParameterDefinition kParameterDefinitions[kNumParameters] = {
    {"Filter", "Hz", 40, 260, lin, "Off", nullptr, nullptr, 0, G::detector},
    {"Thresh.", "dB", -40, 0, dB, nullptr, nullptr, nullptr, 1, G::curve},
    {"Knee", nullptr, 0, 1, lin, "Softer", "Harder", nullptr, 1, G::curve},
    {"Attack", "ms", 1, 100, lin, nullptr, nullptr, nullptr, 0, G::detector},
    {"Release", "ms", 50, 1000, lin, nullptr, nullptr, nullptr, 0, G::detector},
    {"Ratio", ": 1", 1.1, 11, lin, nullptr, "inf", nullptr, 1, G::curve},
    {"Limiter", "dB", -12, 0, dB, nullptr, nullptr, nullptr, 1, G::limiterCeiling},
    {"Makeup", "dB", -12, 12, dB, nullptr, nullptr, nullptr, 1, G::gains},
    {"MidScoop", "dB", -12, 12, dB, nullptr, nullptr, nullptr, 1, G::midScoop},
    {"Dry/Wet", "%", 0, 99, lin, nullptr, nullptr, nullptr, 0, G::gains},
    {"St.mode", nullptr, 0, 6, lin, nullptr, nullptr, kStereoModeNames, 0, G::stereoMode},
    {"Oversmpl", nullptr, 0, 3, lin, nullptr, nullptr, kOversamplingNames, 0, G::oversampling},
    {"Att.mode", nullptr, 0, 1, lin, nullptr, nullptr, kAttackModeNames, 0, G::detector},
    {"Input", "dB", 0, 4, lin, nullptr, nullptr, kInputNames, 0, G::gains},
    {"Lim.mode", nullptr, 0, 2, lin, nullptr, nullptr, kLimiterModeNames, 0, G::limiterPosition},
    {"Sat.mode", nullptr, 0, 2, lin, nullptr, nullptr, kSaturationModeNames, 0, G::curve},
    {"Bypass", nullptr, 0, 1, lin, nullptr, nullptr, kOffOnNames, 0, G::bypass},
    {"Render8x", nullptr, 0, 1, lin, nullptr, nullptr, kOffOnNames, 0, G::oversampling},
    {"Dither", nullptr, 0, 1, lin, nullptr, nullptr, kDitherNames, 0, G::dither},
    {"n/a", nullptr, 0, 1, lin, nullptr, nullptr, nullptr, 1, G::none},
    {"n/a", nullptr, 0, 1, lin, nullptr, nullptr, nullptr, 1, G::none},
};

// The ends are returned as they stand, not interpolated, because displayText, curveRatio and
// alphaAttack compare the stored value with them.
double plainForNormalized(const ParameterDefinition& definition, float n) {
    if (n <= 0.0f) return definition.min;
    if (n >= 1.0f) return definition.max;
    return definition.min + (definition.max - definition.min) * static_cast<double>(n);
}

float normalizedForPlain(const ParameterDefinition& definition, double plain) {
    if (std::isnan(plain)) return std::numeric_limits<float>::quiet_NaN();
    // Hosts hold plain values as floats: a range end rounded to float is that end.
    const float rounded = static_cast<float>(plain);
    // For example, 1.1 as a float is about 1.10000002, above the Ratio's minimum as a double; the
    // second test still makes it 0.
    if (plain <= definition.min || rounded <= static_cast<float>(definition.min)) return 0.0f;
    if (plain >= definition.max || rounded >= static_cast<float>(definition.max)) return 1.0f;
    float n = static_cast<float>((plain - definition.min) / (definition.max - definition.min));
    // St.mode 5 gives 5/6, which as a float falls just short and would come back as 4.9999999,
    // index 4; one nextafter step brings it to 5. The loop ends because plain is below max here
    // and n = 1 gives max.
    if (definition.valueNames) {
        // A list's index must not round down to the one below.
        const double index = std::floor(plain);
        while (std::floor(plainForNormalized(definition, n)) < index) n = std::nextafter(n, 1.0f);
    }
    return n;
}

void ParameterInfo::setNormalized(float n) {
    // NaN would fail both clamping tests in plainForNormalized and be stored.
    if (std::isnan(n)) return;
    value_.store(plainForNormalized(definition_, n), std::memory_order_relaxed);
}

double ParameterInfo::normalized() const { return (value() - definition_.min) / (definition_.max - definition_.min); }

double ParameterInfo::engineValue() const {
    const double v = value();
    return definition_.kind == ParameterKind::decibel ? std::pow(10.0, v * 0.05) : v;
}

// Only the very top of a list's range reaches the last index: Bypass at 0.99 is still 0, and
// Oversmpl at 0.75 is 2.25, so 2.
int32_t ParameterInfo::valueIndex() const { return static_cast<int32_t>(std::floor(value())); }

void ParameterInfo::displayText(char* out) const {
    const double v = value();
    char text[kParameterTextChars + 1];
    if (definition_.valueNames) {
        copyText(out, definition_.valueNames[static_cast<int32_t>(std::floor(v - definition_.min))],
                 kParameterTextChars);
        return;
    }
    if (v == definition_.min && definition_.textAtMin) {
        copyText(out, definition_.textAtMin, kParameterTextChars);
        return;
    }
    if (v == definition_.max && definition_.textAtMax) {
        copyText(out, definition_.textAtMax, kParameterTextChars);
        return;
    }
    // Rounds halves up: the Filter at 0.365 is 120.3 Hz and reads 120.
    if (definition_.decimals == 0)
        std::snprintf(text, sizeof text, "%d", static_cast<int>(std::floor(v + 0.5)));
    else
        std::snprintf(text, sizeof text, "%.*f", static_cast<int>(definition_.decimals), v);
    copyText(out, text, kParameterTextChars);
}
