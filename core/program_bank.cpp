/*
 * Builds the table of factory programs and copies it into a bank. Each program lists the
 * parameters it sets, program() spreads them into an array indexed by parameter, and the
 * ProgramBank constructor copies names and values into its own storage. The values are normalized
 * and get their meaning from the ranges in kParameterDefinitions, so a changed range changes what
 * the programs set. Nothing here touches the descriptors or the engine.
 */
#include "program_bank.h"

#include "text_copy.h"

namespace {

// One entry of a program's list. Because it carries its parameter, the order of the entries
// doesn't matter and a parameter can be left out. The value is normalized, 0 to 1, for lists too.
struct Setting {
    ParameterIndex parameter;
    float value;
};

// A row of the table: the settings it names; every other parameter is 0.
template <size_t N>
constexpr FactoryProgram program(const char* name, const Setting (&settings)[N]) {
    // The empty braces zero the whole array before the loop, which is what gives an unnamed
    // parameter its 0. Zero means the low end of the range, not neutral: Makeup at 0 would be -12
    // dB, so a program that wants no gain change must name it with 0.5.
    FactoryProgram row{name, {}};
    // The enumerator is the array index. If a parameter were named twice, the later entry would
    // win.
    for (const Setting& setting : settings) row.values[setting.parameter] = setting.value;
    return row;
}

}  // namespace

// The position in the table is the program number. In Default, Threshold 0.75 is -40 + 40 * 0.75 =
// -10 dB, Ratio 0.295 is about 4.02 and Makeup 0.5 is 0 dB. List values are floored to an index,
// so the last digit can matter: Oversmpl 0.666667 times 3 is just above 2 and gives 4x, where
// 0.666666 would give 2x. St.mode 0.285714 is 1.71, so 2 Mono. No program names Bypass, Render8x
// or Dither, which leaves them at Off, Off and High.
const FactoryProgram kFactoryPrograms[kNumPrograms] = {
    program("Default",
            {{kFilter, 0.365f}, {kThreshold, 0.75f}, {kKnee, 1}, {kAttack, 0.092632f}, {kRelease, 0.062632f},
             {kRatio, 0.295f}, {kLimiter, 1}, {kMakeup, 0.5f}, {kMidScoop, 0.5f}, {kDryWet, 0},
             {kStereoMode, 1}, {kOversampling, 0.712532f}, {kAttackMode, 0}, {kInput, 0}, {kLimiterMode, 0},
             {kSaturationMode, 0}}),
    program("kick",
            {{kFilter, 0.321541f}, {kThreshold, 0.317027f}, {kKnee, 1}, {kAttack, 0.121224f},
             {kRelease, 0.111678f}, {kRatio, 0.454162f}, {kLimiter, 0.699709f}, {kMakeup, 0.51875f},
             {kMidScoop, 0.667227f}, {kDryWet, 0}, {kStereoMode, 0}, {kOversampling, 0.75f}, {kAttackMode, 0},
             {kInput, 0}, {kLimiterMode, 0}, {kSaturationMode, 0}}),
    program("snare",
            {{kFilter, 0.125496f}, {kThreshold, 0.461371f}, {kKnee, 1}, {kAttack, 0.089893f},
             {kRelease, 0.103039f}, {kRatio, 0.248341f}, {kLimiter, 0.657598f}, {kMakeup, 0.683333f},
             {kMidScoop, 0.384709f}, {kDryWet, 0}, {kStereoMode, 0}, {kOversampling, 0}, {kAttackMode, 0},
             {kInput, 0}, {kLimiterMode, 0}, {kSaturationMode, 0}}),
    program("overheads",
            {{kFilter, 0.352615f}, {kThreshold, 0.43038f}, {kKnee, 1}, {kAttack, 0.114262f},
             {kRelease, 0.052162f}, {kRatio, 0.229738f}, {kLimiter, 0.653128f}, {kMakeup, 0.614167f},
             {kMidScoop, 0.619271f}, {kDryWet, 0}, {kStereoMode, 1}, {kOversampling, 0.666667f},
             {kAttackMode, 0}, {kInput, 0}, {kLimiterMode, 0}, {kSaturationMode, 0}}),
    program("room",
            {{kFilter, 0.428284f}, {kThreshold, 0.432358f}, {kKnee, 0}, {kAttack, 0}, {kRelease, 0},
             {kRatio, 0.211346f}, {kLimiter, 0.347005f}, {kMakeup, 0.586667f}, {kMidScoop, 0.373281f},
             {kDryWet, 0}, {kStereoMode, 0.285714f}, {kOversampling, 0}, {kAttackMode, 0}, {kInput, 0},
             {kLimiterMode, 0}, {kSaturationMode, 0}}),
    program("DRUM BUSS",
            {{kFilter, 0.398659f}, {kThreshold, 0.707318f}, {kKnee, 1}, {kAttack, 0.086583f},
             {kRelease, 0.064362f}, {kRatio, 0.28062f}, {kLimiter, 0.698251f}, {kMakeup, 0.507917f},
             {kMidScoop, 0.56639f}, {kDryWet, 0}, {kStereoMode, 1}, {kOversampling, 0.666667f},
             {kAttackMode, 0}, {kInput, 0}, {kLimiterMode, 0}, {kSaturationMode, 0}}),
    program("bass",
            {{kFilter, 0.605942f}, {kThreshold, 0.569567f}, {kKnee, 0.496851f}, {kAttack, 0},
             {kRelease, 0.229738f}, {kRatio, 0.908186f}, {kLimiter, 1}, {kMakeup, 0.615416f},
             {kMidScoop, 0.599585f}, {kDryWet, 0}, {kStereoMode, 0}, {kOversampling, 0}, {kAttackMode, 1},
             {kInput, 0}, {kLimiterMode, 0}, {kSaturationMode, 0}}),
    program("vocal (ins.1)",
            {{kFilter, 0.364998f}, {kThreshold, 0.249161f}, {kKnee, 0}, {kAttack, 0}, {kRelease, 0.143473f},
             {kRatio, 0.066123f}, {kLimiter, 0}, {kMakeup, 0.752654f}, {kMidScoop, 0.419396f}, {kDryWet, 0},
             {kStereoMode, 0}, {kOversampling, 0.666667f}, {kAttackMode, 1}, {kInput, 0}, {kLimiterMode, 0},
             {kSaturationMode, 0}}),
    program("vocal (ins.2)",
            {{kFilter, 0.364998f}, {kThreshold, 0.691042f}, {kKnee, 0}, {kAttack, 0.03f},
             {kRelease, 0.062632f}, {kRatio, 1}, {kLimiter, 1}, {kMakeup, 0.519167f}, {kMidScoop, 0.5f},
             {kDryWet, 0}, {kStereoMode, 0}, {kOversampling, 0}, {kAttackMode, 1}, {kInput, 0},
             {kLimiterMode, 0}, {kSaturationMode, 0}}),
    program("back vocal",
            {{kFilter, 0.364998f}, {kThreshold, 0.624277f}, {kKnee, 0}, {kAttack, 0}, {kRelease, 0.069103f},
             {kRatio, 0.091662f}, {kLimiter, 0.507268f}, {kMakeup, 0.6675f}, {kMidScoop, 0.5f}, {kDryWet, 0},
             {kStereoMode, 0}, {kOversampling, 0.666667f}, {kAttackMode, 1}, {kInput, 0}, {kLimiterMode, 0},
             {kSaturationMode, 0}}),
    program("funky dbl.guitars",
            {{kFilter, 0.364998f}, {kThreshold, 0.468689f}, {kKnee, 1}, {kAttack, 0}, {kRelease, 0.062632f},
             {kRatio, 0.295f}, {kLimiter, 0.999634f}, {kMakeup, 0.68521f}, {kMidScoop, 0.422144f},
             {kDryWet, 0}, {kStereoMode, 0.285714f}, {kOversampling, 0}, {kAttackMode, 0}, {kInput, 0},
             {kLimiterMode, 0}, {kSaturationMode, 0}}),
    program("solo guitar",
            {{kFilter, 0}, {kThreshold, 0.62232f}, {kKnee, 1}, {kAttack, 0}, {kRelease, 0.062632f},
             {kRatio, 0.295f}, {kLimiter, 1}, {kMakeup, 0.485833f}, {kMidScoop, 0.408815f}, {kDryWet, 0},
             {kStereoMode, 0}, {kOversampling, 0.524454f}, {kAttackMode, 0}, {kInput, 0}, {kLimiterMode, 0},
             {kSaturationMode, 0}}),
    program("acoustic guitar",
            {{kFilter, 0.364998f}, {kThreshold, 0.722834f}, {kKnee, 0.025259f}, {kAttack, 0.02f},
             {kRelease, 0.016824f}, {kRatio, 0.09239f}, {kLimiter, 1}, {kMakeup, 0.560833f},
             {kMidScoop, 0.418927f}, {kDryWet, 0}, {kStereoMode, 0}, {kOversampling, 0.666667f},
             {kAttackMode, 1}, {kInput, 0}, {kLimiterMode, 0}, {kSaturationMode, 0}}),
    program("keyboards",
            {{kFilter, 0.364998f}, {kThreshold, 0.536424f}, {kKnee, 0.636364f}, {kAttack, 0.013414f},
             {kRelease, 0.105266f}, {kRatio, 0.124215f}, {kLimiter, 1}, {kMakeup, 0.726252f},
             {kMidScoop, 0.5f}, {kDryWet, 0}, {kStereoMode, 0.285714f}, {kOversampling, 0.666667f},
             {kAttackMode, 0}, {kInput, 0}, {kLimiterMode, 0}, {kSaturationMode, 0}}),
    program("Master BUSS",
            {{kFilter, 0}, {kThreshold, 0.766674f}, {kKnee, 0}, {kAttack, 0.08f}, {kRelease, 0.033649f},
             {kRatio, 0.082318f}, {kLimiter, 0.983471f}, {kMakeup, 0.507917f}, {kMidScoop, 0.5f}, {kDryWet, 0},
             {kStereoMode, 1}, {kOversampling, 0.75f}, {kAttackMode, 1}, {kInput, 0}, {kLimiterMode, 0},
             {kSaturationMode, 0}}),
    program("premaster",
            {{kFilter, 0}, {kThreshold, 0.458178f}, {kKnee, 0}, {kAttack, 0.084891f}, {kRelease, 0.035132f},
             {kRatio, 0}, {kLimiter, 0.911927f}, {kMakeup, 0.586187f}, {kMidScoop, 0.445597f}, {kDryWet, 0},
             {kStereoMode, 1}, {kOversampling, 1}, {kAttackMode, 1}, {kInput, 0.25f}, {kLimiterMode, 0.5f},
             {kSaturationMode, 1}}),
};

// Gives the bank its own copy, so its names and values can change while the constant table stays
// as it is. currentProgram starts at 0, Default, from its initializer in the class. The
// descriptors aren't set here: they start at their own minima.
ProgramBank::ProgramBank() {
    for (int32_t p = 0; p < kNumPrograms; ++p) {
        // The buffer has one place more than kProgramNameChars, for the terminator; a longer name
        // would be cut at 24 characters.
        copyText(programNames[p], kFactoryPrograms[p].name, kProgramNameChars);
        // Copies the zeros of unnamed parameters too, so that no entry is left uninitialized.
        for (int32_t i = 0; i < kNumParameters; ++i) programValues[p][i] = kFactoryPrograms[p].values[i];
    }
}
