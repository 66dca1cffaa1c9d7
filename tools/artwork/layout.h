// Where the editor's controls sit on the panel, and the one table of caption
// boxes: the panel engraves each Russian caption centred in its box and the
// English overlay covers the same box with a plate, so the two always agree.
#pragma once

#include "editor/layout.h"

namespace artwork {

// Window pixels; right and bottom are exclusive.
struct Rect {
  int left, top, right, bottom;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
  double centreX() const { return (left + right) / 2.0; }
  double centreY() const { return (top + bottom) / 2.0; }
};

constexpr Rect fromLayout(const layout::Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

constexpr int panelWidth = layout::kWindow.right;
constexpr int panelHeight = layout::kWindow.bottom;
// The light trim along the panel's top edge.
constexpr int trimHeight = 15;

// Radians counter-clockwise from 3 o'clock; value 0 at start, 1 at start + range.
struct Sweep {
  double start, range;
  double angle(double value) const { return start + range * value; }
};
constexpr Sweep fromLayout(const layout::Sweep& s) { return {s.start, s.range}; }
constexpr Sweep sweepContinuous = fromLayout(layout::kSweepFull);
constexpr Sweep sweepModes = fromLayout(layout::kSweepMode);
constexpr Sweep sweepFactors = fromLayout(layout::kSweepFactor);

// A knob's scale on the panel: the numbers at its ends (none where captions
// of the table name the ends) and a centre number for the bipolar ones. The
// knobs are the editor's, in its order.
struct KnobScale {
  Rect rect;
  Sweep sweep;
  int steps;  // tick intervals of the scale
  const char* low;
  const char* high;
  const char* centre;
};

constexpr KnobScale knobScale(int knob, int steps, const char* low, const char* high, const char* centre) {
  return {fromLayout(layout::kKnobs[knob].rect), fromLayout(layout::kKnobs[knob].sweep), steps, low, high, centre};
}

constexpr KnobScale knobScales[] = {
    knobScale(0, 10, "40", "260", nullptr),  // Filter
    knobScale(1, 10, "1", "100", nullptr),  // Attack
    knobScale(2, 10, "50", "1000", nullptr),  // Release
    knobScale(3, 10, "1.1", "\u221e", nullptr),  // Ratio
    knobScale(4, 10, "-40", "0", nullptr),  // Thresh.
    knobScale(5, 10, nullptr, nullptr, nullptr),  // Knee
    knobScale(6, 10, "-12", "+12", "0"),  // Makeup
    knobScale(7, 10, "0", "99", nullptr),  // Dry/Wet
    knobScale(8, 10, "-12", "0", nullptr),  // Limiter
    knobScale(9, 10, "-12", "+12", "0"),  // MidScoop
    knobScale(10, 6, nullptr, nullptr, nullptr),  // St.mode
    knobScale(11, 3, nullptr, nullptr, nullptr),  // Oversmpl
};
constexpr int stereoModeKnob = 10;
constexpr int oversamplingKnob = 11;
static_assert(layout::kKnobs[stereoModeKnob].tag == kStereoMode && layout::kKnobs[oversamplingKnob].tag == kOversampling);
static_assert(sizeof knobScales / sizeof knobScales[0] == layout::kNumKnobs);
constexpr const char* factorMarks[] = {"1x", "2x", "4x", "8x"};

constexpr Rect filterSwitch = fromLayout(layout::kFilterSwitch.rect);
constexpr Rect attackModeSwitch = fromLayout(layout::kAttackModeSwitch.rect);
constexpr Rect meterSourceSwitch = fromLayout(layout::kMeterSourceSwitch.rect);
constexpr Rect limiterLamp = fromLayout(layout::kLimiterLamp.rect);
constexpr Rect vuMeter = fromLayout(layout::kMeter.rect);
constexpr Rect versionLabel = fromLayout(layout::kVersionLabel);
constexpr Rect languageButton = fromLayout(layout::kLanguageButton.rect);
constexpr Rect optionsArrow = fromLayout(layout::kOptionsArrow.rect);
// From the top of the highest option line to the bottom of the lowest.
constexpr Rect optionColumn{layout::kOptionButtons[0].rect.left, layout::kOptionButtons[layout::kNumOptionButtons - 1].rect.top,
                            layout::kOptionButtons[0].rect.right, layout::kOptionButtons[0].rect.bottom};

// Knob scale radii around a knob's centre.
constexpr double tickInner = 31;
constexpr double tickMinor = 34;
constexpr double tickMajor = 36;
constexpr double labelRadius = 38;

enum class CaptionStyle { Caption, Switch, Scale, Mode };

struct Caption {
  const char* russian;
  const char* english;
  CaptionStyle style;
  Rect box;
};

// Every text's capitals are centred one pixel above its box's centre, which
// leaves room below for the descenders of Д, р and у.
// Knob captions sit under their knobs (the Ratio caption in the gap between
// the Bypass and Render option lines), switch captions above and below the
// lever (up is the first of each pair), the Knee ends and the seven stereo
// modes beside their scale positions.
constexpr Caption captions[] = {
    {"ФИЛЬТР", "FILTER", CaptionStyle::Caption, fromLayout(layout::kKnobCaptions[0])},
    {"АТАКА", "ATTACK", CaptionStyle::Caption, fromLayout(layout::kKnobCaptions[1])},
    {"ВОССТ.", "RELEASE", CaptionStyle::Caption, fromLayout(layout::kKnobCaptions[2])},
    {"СТЕПЕНЬ", "RATIO", CaptionStyle::Caption, fromLayout(layout::kKnobCaptions[3])},
    {"ПОРОГ", "THRESHOLD", CaptionStyle::Caption, fromLayout(layout::kKnobCaptions[4])},
    {"КОЛЕНО", "KNEE", CaptionStyle::Caption, fromLayout(layout::kKnobCaptions[5])},
    {"УСИЛЕНИЕ", "MAKEUP", CaptionStyle::Caption, fromLayout(layout::kKnobCaptions[6])},
    {"СУХОЙ", "DRY MIX", CaptionStyle::Caption, fromLayout(layout::kKnobCaptions[7])},
    {"ЛИМИТЕР", "LIMITER", CaptionStyle::Caption, fromLayout(layout::kKnobCaptions[8])},
    {"СЕРЕДИНА", "MID SCOOP", CaptionStyle::Caption, fromLayout(layout::kKnobCaptions[9])},
    {"РЕЖИМ", "MODE", CaptionStyle::Caption, fromLayout(layout::kKnobCaptions[10])},
    {"ПЕРЕДИСКР.", "UPSAMPLING", CaptionStyle::Caption, fromLayout(layout::kKnobCaptions[11])},
    {"ВКЛ", "ON", CaptionStyle::Switch, {176, 52, 210, 67}},
    {"ВЫКЛ", "OFF", CaptionStyle::Switch, fromLayout(layout::kFilterOffCaption)},
    {"АЛЬФА", "ALPHA", CaptionStyle::Switch, {166, 163, 222, 178}},
    {"СИГМА", "SIGMA", CaptionStyle::Switch, fromLayout(layout::kSigmaCaption)},
    {"ЛИМИТ", "LIMIT", CaptionStyle::Switch, {450, 99, 504, 114}},
    {"ВХОД", "INPUT", CaptionStyle::Switch, {455, 163, 501, 178}},
    {"ПОДАВЛ.", "GR", CaptionStyle::Switch, {445, 210, 511, 225}},
    {"Мягче", "Soft", CaptionStyle::Scale, {202, 433, 242, 447}},
    {"Жёстче", "Hard", CaptionStyle::Scale, {304, 433, 352, 447}},
    {"Моно-Л", "Mono-L", CaptionStyle::Mode, {494, 292, 542, 306}},
    {"2 Моно", "2 Mono", CaptionStyle::Mode, {503, 277, 549, 291}},
    {"П-упр.", "R-S.chn", CaptionStyle::Mode, {512, 262, 562, 276}},
    {"Сер.", "Mid.", CaptionStyle::Mode, {565, 251, 597, 265}},
    {"Бок.", "Side", CaptionStyle::Mode, {600, 262, 630, 276}},
    {"С/Б", "M/S", CaptionStyle::Mode, {613, 277, 639, 291}},
    {"Стерео", "Stereo", CaptionStyle::Mode, {620, 292, 666, 306}},
};

}  // namespace artwork
