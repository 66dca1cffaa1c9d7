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
};

extern const ParameterDefinition kParameterDefinitions[kNumParameters];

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
