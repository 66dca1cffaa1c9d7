#pragma once
// The needle meter's scale: readings 0 to 0.2 take the first 13 of its 140 frame
// steps, linear in the reading; 0.2 to full scale (+3 dB) the remaining 127.
#include <algorithm>
#include <cmath>

inline const double kMeterFullScale = std::pow(10.0, 0.15);

// The needle position 0..1 for a mean meter reading.
inline double needlePosition(double reading) {
    const double g = std::min(reading, kMeterFullScale);
    if (g > 0.2) return 13.0 / 140 + 127.0 / 140 * (g - 0.2) / (kMeterFullScale - 0.2);
    return 13.0 / 28 * std::max(g, 0.0);
}
