#pragma once
// The editor window's fixed layout: bitmap numbers, control rectangles, tags and
// knob sweeps, read by the editor, the artwork generator and the tests. Rectangles
// are left, top, right, bottom in window pixels; a parameter's control carries the
// parameter's number as its tag.
#include <cstdint>

#include "identity.h"
#include "parameter_info.h"

namespace layout {

struct Rect {
    int32_t left, top, right, bottom;
};

// Bitmap numbers of the module's assets.
enum BitmapId : int32_t {
    kPanelBitmap = 100,
    kCaptionBitmap = 101,
    kKnobBitmap = 102,
    kLampBitmap = 103,
    kMeterBitmap = 104,
    kSwitchBitmap = 105,
    kModeKnobBitmap = 106,
    kFactorKnobBitmap = 107,
    kLanguageBitmap = 108,
    kArrowBitmap = 109,
    kInputLinesBitmap = 110,
    kLimiterLinesBitmap = 111,
    kSaturationLinesBitmap = 112,
    kBypassLinesBitmap = 113,
    kRenderLinesBitmap = 114,
    kDitherLinesBitmap = 115,
    kZoomLinesBitmap = 116,
};

// The bitmaps that open loads, in loading order; the panel stays loaded.
constexpr int32_t kLoadedBitmaps[] = {101, 102, 105, 104, 103, 106, 107, 108,
                                      109, 110, 111, 112, 113, 114, 115, 116};
constexpr int kNumLoadedBitmaps = sizeof kLoadedBitmaps / sizeof kLoadedBitmaps[0];

// Tags of the controls that are not parameters.
enum ControlTag : int32_t {
    kFilterSwitchTag = 100,
    kMeterSourceTag = 101,
    kLimiterLampTag = 102,
    kMeterTag = 103,
    kLanguageTag = 104,
    kOptionsArrowTag = 105,
    kZoomTag = 106,
};

// Angles in radians, counter-clockwise from 3 o'clock; a negative range sweeps clockwise.
struct Sweep {
    double start, range;
};
constexpr Sweep kSweepFull{3.8179078, -4.473628};
constexpr Sweep kSweepMode{2.9482102, -2.7436576};
constexpr Sweep kSweepFactor{2.2539182, -1.3025392};

struct KnobPlace {
    int32_t tag;  // the parameter number
    Rect rect;
    int32_t bitmap;
    Sweep sweep;
};

// In member order, which is also the creation and drawing order.
constexpr KnobPlace kKnobs[] = {
    {kFilter, {55, 35, 143, 123}, kKnobBitmap, kSweepFull},
    {kAttack, {56, 148, 144, 236}, kKnobBitmap, kSweepFull},
    {kRelease, {55, 259, 143, 347}, kKnobBitmap, kSweepFull},
    {kRatio, {55, 370, 143, 458}, kKnobBitmap, kSweepFull},
    {kThreshold, {229, 259, 317, 347}, kKnobBitmap, kSweepFull},
    {kKnee, {229, 371, 317, 459}, kKnobBitmap, kSweepFull},
    {kMakeup, {382, 260, 470, 348}, kKnobBitmap, kSweepFull},
    {kDryWet, {382, 371, 470, 459}, kKnobBitmap, kSweepFull},
    {kLimiter, {536, 36, 624, 124}, kKnobBitmap, kSweepFull},
    {kMidScoop, {536, 148, 624, 236}, kKnobBitmap, kSweepFull},
    {kStereoMode, {537, 260, 625, 348}, kModeKnobBitmap, kSweepMode},
    {kOversampling, {534, 371, 622, 459}, kFactorKnobBitmap, kSweepFactor},
};
constexpr int kNumKnobs = sizeof kKnobs / sizeof kKnobs[0];
constexpr int kKnobFrameHeight = 88;

struct Place {
    int32_t tag;
    Rect rect;
    int32_t bitmap;
};

constexpr Rect kWindow{0, 0, 672, 504};
constexpr Place kCaptionOverlay{0, kWindow, kCaptionBitmap};
constexpr Place kFilterSwitch{kFilterSwitchTag, {178, 67, 208, 97}, kSwitchBitmap};
constexpr Place kAttackModeSwitch{kAttackMode, {179, 178, 209, 208}, kSwitchBitmap};
constexpr Place kMeterSourceSwitch{kMeterSourceTag, {463, 178, 493, 208}, kSwitchBitmap};
constexpr Place kLimiterLamp{kLimiterLampTag, {462, 68, 492, 97}, kLampBitmap};
constexpr Place kMeter{kMeterTag, {275, 88, 415, 167}, kMeterBitmap};
constexpr Rect kVersionLabel{1, 1, 100, 10};
constexpr const char* kVersionText = kEditorVersionLabel;
// Reaches 5 pixels below the window; only transparent margin is clipped.
constexpr Place kLanguageButton{kLanguageTag, {613, 481, 641, 509}, kLanguageBitmap};
constexpr Place kOptionsArrow{kOptionsArrowTag, {3, 488, 13, 502}, kArrowBitmap};

// The option column, stacked upward from y = 502, in member order.
constexpr Place kOptionButtons[] = {
    {kDither, {19, 488, 155, 502}, kDitherLinesBitmap},
    {kRender8x, {19, 470, 155, 484}, kRenderLinesBitmap},
    {kBypass, {19, 442, 155, 456}, kBypassLinesBitmap},
    {kSaturationMode, {19, 424, 155, 438}, kSaturationLinesBitmap},
    {kLimiterMode, {19, 406, 155, 420}, kLimiterLinesBitmap},
    {kInput, {19, 388, 155, 402}, kInputLinesBitmap},
};
constexpr int kNumOptionButtons = sizeof kOptionButtons / sizeof kOptionButtons[0];
// The user's zoom, above the option column where the editor can draw at other
// scales: Auto, then 100% to 300%.
constexpr Place kZoomLine{kZoomTag, {19, 370, 155, 384}, kZoomLinesBitmap};
constexpr int kOptionLineHeight = 14;
// The toolkit's font 6.
constexpr int32_t kVersionFont = 6;

// The caption boxes of the knobs, in kKnobs' order, and of the two parameter
// levers (the caption below each). The panel engraves the captions in them, and
// a control's value shows in its box while it moves.
constexpr Rect kKnobCaptions[] = {
    {63, 120, 135, 136},  {65, 233, 135, 249},  {60, 344, 138, 360},  {59, 456, 139, 470},
    {223, 344, 323, 360}, {237, 456, 309, 472}, {381, 345, 471, 361}, {391, 456, 461, 472},
    {540, 121, 620, 137}, {533, 233, 627, 249}, {549, 345, 613, 361}, {525, 456, 631, 472},
};
static_assert(sizeof kKnobCaptions / sizeof kKnobCaptions[0] == kNumKnobs);
constexpr Rect kFilterOffCaption{170, 99, 216, 114};
constexpr Rect kSigmaCaption{167, 210, 221, 225};
// A readout is at least this wide, centred on its caption box.
constexpr int32_t kReadoutMinWidth = 64;
// How long a value stays shown after the control last moved.
constexpr uint32_t kReadoutHoldMs = 1000;

}  // namespace layout
