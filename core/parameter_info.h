#pragma once
// The parameter table and the descriptor of one parameter: range, current plain
// value, display rules and the engine update that a change triggers.
#include <atomic>
#include <cstdint>

enum class ParameterKind { linear, decibel };

// Parameter numbers, in host order.
enum ParameterIndex : int32_t {
    kFilter = 0,
    kThreshold = 1,
    kKnee = 2,
    kAttack = 3,
    kRelease = 4,
    kRatio = 5,
    kLimiter = 6,
    kMakeup = 7,
    kMidScoop = 8,
    kDryWet = 9,
    kStereoMode = 10,
    kOversampling = 11,
    kAttackMode = 12,
    kInput = 13,
    kLimiterMode = 14,
    kSaturationMode = 15,
    kBypass = 16,
    kRender8x = 17,
    kDither = 18,
    kSpare1 = 19,
    kSpare2 = 20,
    kNumParameters = 21,
};

// The engine computation that a parameter feeds. Parameters of one group are
// applied together: a change of any member recomputes the whole group.
enum class UpdateGroup : int32_t {
    detector,         // Filter, Attack, Release, Att.mode
    curve,            // Thresh., Knee, Ratio, Sat.mode
    limiterCeiling,   // Limiter
    gains,            // Makeup, Dry/Wet, Input
    midScoop,         // MidScoop
    stereoMode,       // St.mode
    oversampling,     // Oversmpl, Render8x
    limiterPosition,  // Lim.mode
    bypass,           // Bypass
    dither,           // Dither
    none,             // the two spares
};

// The constant part of a descriptor; the texts are shared by every instance.
struct ParameterDefinition {
    const char* name;
    const char* label;  // null: none
    double min;
    double max;
    ParameterKind kind;
    const char* textAtMin;  // null: none
    const char* textAtMax;  // null: none
    const char* const* valueNames;  // null: not a list; else one per integer from min to max
    int32_t decimals;
    UpdateGroup group = UpdateGroup::none;
    // The stable symbol formats name the parameter by (LV2's port symbol); saved
    // sessions and presets hold it, so it never changes. Null for a spare slot,
    // which is kept only for the VST2 numbering and no other format shows.
    const char* symbol = nullptr;
};

namespace parameter_rows {
inline constexpr const char* kStereoModeNames[] = {"Mono-L", "2 Mono", "R-S.chn", "Mid.", "Side", "M/S", "Stereo"};
inline constexpr const char* kOversamplingNames[] = {"1x", "2x", "4x", "8x"};
inline constexpr const char* kAttackModeNames[] = {"sigma", "alpha"};
inline constexpr const char* kInputNames[] = {"0", "+6", "+12", "-12", "-6"};
inline constexpr const char* kLimiterModeNames[] = {"Pre", "Post", "Off"};
inline constexpr const char* kSaturationModeNames[] = {"Ratio", "Off", "On"};
inline constexpr const char* kOffOnNames[] = {"Off", "On"};
inline constexpr const char* kDitherNames[] = {"High", "Low"};

constexpr ParameterKind lin = ParameterKind::linear;
constexpr ParameterKind dB = ParameterKind::decibel;
using G = UpdateGroup;

inline constexpr ParameterDefinition kTable[kNumParameters] = {
    // name, label, min, max, kind, text at min, text at max, list, decimals, group, symbol
    {"Filter", "Hz", 40, 260, lin, "Off", nullptr, nullptr, 0, G::detector, "filter"},
    {"Thresh.", "dB", -40, 0, dB, nullptr, nullptr, nullptr, 1, G::curve, "threshold"},
    {"Knee", nullptr, 0, 1, lin, "Softer", "Harder", nullptr, 1, G::curve, "knee"},
    {"Attack", "ms", 1, 100, lin, nullptr, nullptr, nullptr, 0, G::detector, "attack"},
    {"Release", "ms", 50, 1000, lin, nullptr, nullptr, nullptr, 0, G::detector, "release"},
    {"Ratio", ": 1", 1.1, 11, lin, nullptr, "inf", nullptr, 1, G::curve, "ratio"},
    {"Limiter", "dB", -12, 0, dB, nullptr, nullptr, nullptr, 1, G::limiterCeiling, "limiter"},
    {"Makeup", "dB", -12, 12, dB, nullptr, nullptr, nullptr, 1, G::gains, "makeup"},
    {"MidScoop", "dB", -12, 12, dB, nullptr, nullptr, nullptr, 1, G::midScoop, "mid_scoop"},
    {"Dry/Wet", "%", 0, 99, lin, nullptr, nullptr, nullptr, 0, G::gains, "dry_wet"},
    {"St.mode", nullptr, 0, 6, lin, nullptr, nullptr, kStereoModeNames, 0, G::stereoMode, "stereo_mode"},
    {"Oversmpl", nullptr, 0, 3, lin, nullptr, nullptr, kOversamplingNames, 0, G::oversampling, "oversampling"},
    {"Att.mode", nullptr, 0, 1, lin, nullptr, nullptr, kAttackModeNames, 0, G::detector, "attack_mode"},
    {"Input", "dB", 0, 4, lin, nullptr, nullptr, kInputNames, 0, G::gains, "input"},
    {"Lim.mode", nullptr, 0, 2, lin, nullptr, nullptr, kLimiterModeNames, 0, G::limiterPosition, "limiter_mode"},
    {"Sat.mode", nullptr, 0, 2, lin, nullptr, nullptr, kSaturationModeNames, 0, G::curve, "saturation_mode"},
    {"Bypass", nullptr, 0, 1, lin, nullptr, nullptr, kOffOnNames, 0, G::bypass, "bypass"},
    {"Render8x", nullptr, 0, 1, lin, nullptr, nullptr, kOffOnNames, 0, G::oversampling, "render_8x"},
    {"Dither", nullptr, 0, 1, lin, nullptr, nullptr, kDitherNames, 0, G::dither, "dither"},
    {"n/a", nullptr, 0, 1, lin, nullptr, nullptr, nullptr, 1, G::none},
    {"n/a", nullptr, 0, 1, lin, nullptr, nullptr, nullptr, 1, G::none},
};
}  // namespace parameter_rows

// The one row of every parameter, in parameter order.
inline constexpr const ParameterDefinition (&kParameterDefinitions)[kNumParameters] = parameter_rows::kTable;

constexpr bool isSpare(const ParameterDefinition& definition) { return definition.symbol == nullptr; }

namespace parameter_detail {
constexpr int32_t countRealParameters() {
    int32_t real = 0;
    for (const ParameterDefinition& d : kParameterDefinitions) real += isSpare(d) ? 0 : 1;
    return real;
}
constexpr bool realParametersComeFirst() {
    for (int32_t i = 1; i < kNumParameters; ++i)
        if (!isSpare(kParameterDefinitions[i]) && isSpare(kParameterDefinitions[i - 1])) return false;
    return true;
}
}  // namespace parameter_detail

// The parameters a host sees in every format but VST2, which also numbers the
// spares: numbers 0..kNumRealParameters-1.
constexpr int32_t kNumRealParameters = parameter_detail::countRealParameters();
static_assert(parameter_detail::realParametersComeFirst(), "the spares come after every real parameter");

// 0 for a continuous parameter, else the number of steps of its list or switch.
constexpr int32_t stepCount(const ParameterDefinition& definition) {
    return definition.valueNames ? static_cast<int32_t>(definition.max - definition.min) : 0;
}

// The plain value a user's text names: a list entry, an end text, or a number in
// the parameter's units (clamped to the range); false when it names none.
bool plainForText(const ParameterDefinition& definition, const char* text, double& plain);

// The normalized value for a plain value in the displayed unit (a list's index for
// a list), for formats whose hosts speak plain values. Outside the range it gives
// the nearer end; NaN stays NaN, which setNormalized ignores. A list's index maps to
// a value that setNormalized turns back into that index.
float normalizedForPlain(const ParameterDefinition& definition, double plain);
// The plain value that setNormalized stores for n.
double plainForNormalized(const ParameterDefinition& definition, float n);

// Display texts are at most this many characters.
constexpr int32_t kParameterTextChars = 8;

class ParameterInfo {
public:
    explicit ParameterInfo(const ParameterDefinition& definition)
        : definition_(definition), value_(definition.min) {}
    ParameterInfo(const ParameterInfo&) = delete;
    ParameterInfo& operator=(const ParameterInfo&) = delete;

    const ParameterDefinition& definition() const { return definition_; }

    // n is normalized: exactly 0 and exactly 1 give the range ends exactly. Hosts
    // do send values outside 0..1 and NaN: the former are clamped, the latter
    // ignored, so the value never leaves min..max (lists and gain tables index by it).
    void setNormalized(float n);
    double normalized() const;
    double value() const { return value_.load(std::memory_order_relaxed); }
    // Decibels as a linear gain, anything else as it is.
    double engineValue() const;
    // floor(value), for lists and switches.
    int32_t valueIndex() const;
    // Writes at most kParameterTextChars characters and a terminator.
    void displayText(char* out) const;

private:
    const ParameterDefinition& definition_;
    // Written outside the effect's lock and read from any thread: whole values only.
    std::atomic<double> value_;
    static_assert(std::atomic<double>::is_always_lock_free, "descriptor values must be lock-free");
};
