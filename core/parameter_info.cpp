/*
 * Converts a parameter between the normalized number a host sends, the plain value in its
 * displayed unit, the engine's value and text. The plain value is the stored form: setNormalized
 * writes it through plainForNormalized, and the other members derive their results from it when
 * asked. normalizedForPlain and plainForText work from the definition alone and store nothing.
 */
#include "parameter_info.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "text_copy.h"

// The ends skip the arithmetic because end texts and several mappings compare with min and max,
// which a rounding error would miss.
double plainForNormalized(const ParameterDefinition& definition, float n) {
    if (n <= 0.0f) return definition.min;
    if (n >= 1.0f) return definition.max;
    return definition.min + (definition.max - definition.min) * static_cast<double>(n);
}

float normalizedForPlain(const ParameterDefinition& definition, double plain) {
    if (std::isnan(plain)) return std::numeric_limits<float>::quiet_NaN();
    // Hosts hold plain values as floats: a range end rounded to float is that end.
    const float rounded = static_cast<float>(plain);
    // The float nearest to Ratio's minimum of 1.1 is about 1.10000002, above the double, so only
    // the rounded comparison recognises it as the end.
    if (plain <= definition.min || rounded <= static_cast<float>(definition.min)) return 0.0f;
    if (plain >= definition.max || rounded >= static_cast<float>(definition.max)) return 1.0f;
    float n = static_cast<float>((plain - definition.min) / (definition.max - definition.min));
    if (definition.valueNames) {
        // A list's index must not round down to the one below.
        const double index = std::floor(plain);
        while (std::floor(plainForNormalized(definition, n)) < index) n = std::nextafter(n, 1.0f);
    }
    return n;
}

void ParameterInfo::setNormalized(float n) {
    if (std::isnan(n)) return;
    value_.store(plainForNormalized(definition_, n), std::memory_order_relaxed);
}

double ParameterInfo::normalized() const { return (value() - definition_.min) / (definition_.max - definition_.min); }

double ParameterInfo::engineValue() const {
    const double v = value();
    return definition_.kind == ParameterKind::decibel ? std::pow(10.0, v * 0.05) : v;
}

// An on/off switch reads 1 only at its maximum: normalized 0.99 is still 0.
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
    // Halves round up: Attack at normalized 0.5 is 50.5 and shows "51".
    if (definition_.decimals == 0)
        std::snprintf(text, sizeof text, "%d", static_cast<int>(std::floor(v + 0.5)));
    else
        std::snprintf(text, sizeof text, "%.*f", static_cast<int>(definition_.decimals), v);
    copyText(out, text, kParameterTextChars);
}

bool plainForText(const ParameterDefinition& definition, const char* text, double& plain) {
    if (!text) return false;
    if (definition.valueNames) {
        // Inclusive, because a list has one more name than steps.
        for (int32_t step = 0; step <= stepCount(definition); ++step) {
            if (std::strcmp(text, definition.valueNames[step]) == 0) {
                plain = definition.min + step;
                return true;
            }
        }
        return false;
    }
    if (definition.textAtMin && std::strcmp(text, definition.textAtMin) == 0) {
        plain = definition.min;
        return true;
    }
    // Must precede the number parsing: strtod reads Ratio's "inf" as infinity, which is rejected
    // below.
    if (definition.textAtMax && std::strcmp(text, definition.textAtMax) == 0) {
        plain = definition.max;
        return true;
    }
    char* end = nullptr;
    const double number = std::strtod(text, &end);
    // Text after the number is ignored, so "50 ms" gives 50.
    if (end == text || !std::isfinite(number)) return false;
    plain = number < definition.min ? definition.min : number > definition.max ? definition.max : number;
    return true;
}
