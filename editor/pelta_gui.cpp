/*
 * Runs the editor window: builds the controls from the layout tables and carries values between
 * them and the effect. User moves arrive through beginEdit, valueChanged and endEdit and go on to
 * the effect; the effect's changes come back through setParameter, which stores them only while
 * published is set. The periodic work sits in idle: a pending zoom choice, the meters, the clip
 * colour and the readout. Building ends with publish and tearing down starts with withdraw, and
 * where both locks are held the frame's is taken before the effect's.
 */
#include "pelta_gui.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <mutex>
#include <string>
#include <vector>

#include "canimknob.h"
#include "caption_language.h"
#include "cbitmap.h"
#include "cframe.h"
#include "cmoviebitmap.h"
#include "cn_button.h"
#include "conoffbutton.h"
#include "ctextlabel.h"
#include "offscreen/offscreen_image.h"
#include "meter_scale.h"
#include "parameter_info.h"
#include "platform/platform_window.h"
#include "scaled_artwork.h"
#include "user_settings.h"

namespace {

using namespace layout;

// Shared by every editor in the process; survives closing and destroying them.
std::atomic<float> languageChoice{-1.0f};

// A Filter value that is on at its lowest setting: just above the "Off" of 0.
constexpr float kFilterOnMarker = 1e-6f;
constexpr uint32_t kMeterPeriodMs = 10;
constexpr uint32_t kClipHoldMs = 500;
constexpr int32_t kLastControlledParameter = kNumRealParameters - 1;

CRect toRect(const Rect& r) { return CRect(r.left, r.top, r.right, r.bottom); }

// One wheel step: about one display step of the parameter, at most a hundred steps
// over the range.
float wheelIncrement(const ParameterDefinition& definition) {
    // One decimal over a range of 24 gives 10 * 24 + 1 = 241 steps, halved to 120.5 and then
    // 60.25, so a wheel step moves the knob by about 0.0166.
    double steps = std::pow(10.0, definition.decimals) * (definition.max - definition.min) + 1;
    while (steps > 100) steps /= 2;
    return static_cast<float>(1 / steps);
}

// Frames are stacked vertically in a strip; a remainder smaller than one frame is dropped.
int32_t framesOf(const CBitmap* bitmap, int32_t frameHeight) { return bitmap->getHeight() / frameHeight; }

// The parameter a control's gesture is about, or -1 for a control that sets none.
int32_t gestureParameter(int32_t tag) {
    // The filter switch has a tag of its own but edits Filter, so its gestures are reported for
    // that parameter.
    if (tag >= 0 && tag <= kLastControlledParameter) return tag;
    return tag == kFilterSwitchTag ? kFilter : -1;
}

// Where a control shows its value while it moves, and in which caption font;
// false for controls that show none (the option lines print their value).
bool readoutPlace(int32_t tag, CRect& box, CFontId& font) {
    const auto widened = [](const Rect& r) {
        // Narrow captions grow on both sides to the minimum width, the odd pixel going right: a
        // shortfall of 15 adds 7 left and 8 right.
        const int32_t grow = std::max(0, kReadoutMinWidth - (r.right - r.left));
        return CRect(r.left - grow / 2, r.top, r.right + (grow - grow / 2), r.bottom);
    };
    for (int i = 0; i < kNumKnobs; ++i)
        if (kKnobs[i].tag == tag) {
            box = widened(kKnobCaptions[i]);
            font = kCaptionFont;
            return true;
        }
    if (tag != kFilterSwitchTag && tag != kAttackMode) return false;
    box = widened(tag == kAttackMode ? kSigmaCaption : kFilterOffCaption);
    font = kSwitchCaptionFont;
    return true;
}

// The display text with its unit where the text is a number ("-18.4 dB",
// "inf : 1"); words ("Off", "M/S") stand alone.
std::string readoutText(EditorEffect& effect, int32_t index) {
    char text[kParameterTextChars + 1] = {};
    effect.parameterDisplay(index, text);
    std::string shown = text;
    const std::size_t start = shown.find_first_not_of(' ');
    // A text of spaces only becomes empty, which also keeps shown[0] below from being read.
    shown = start == std::string::npos ? std::string() : shown.substr(start);
    const char* unit = kParameterDefinitions[index].label;
    const bool number = !shown.empty() && (std::isdigit(static_cast<unsigned char>(shown[0])) || shown[0] == '-' ||
                                           shown[0] == '+' || shown[0] == '.' || shown.rfind("inf", 0) == 0);
    if (number && unit && *unit) shown += std::string(" ") + unit;
    return shown;
}

}  // namespace

PeltaGUI::PeltaGUI(EditorEffect& effect) : effect(effect), background(new CBitmap(kPanelBitmap)) {
    rect = CRect(0, 0, background->getWidth(), background->getHeight());
}

PeltaGUI::~PeltaGUI() {
    // The window goes first, since at scale 1 its frame draws the background released next.
    close();
    background->forget();
    background = nullptr;
}

float PeltaGUI::getLanguageChoice() { return languageChoice.load(std::memory_order_relaxed); }

void PeltaGUI::setLanguageChoice(float choice) { languageChoice.store(choice, std::memory_order_relaxed); }

namespace {

// 0 (no scale) stays 0; others are clamped to the scales drawn.
double clampedScale(double value) {
    // NaN, infinite and negative values also count as no scale; 0.5 becomes 1 and 6 becomes 4.
    if (!std::isfinite(value) || value <= 0) return 0;
    return std::clamp(value, 1.0, 4.0);
}

// The zoom line's states, in its bitmap's order; 0 is automatic.
constexpr double kZoomChoices[] = {0, 1, 1.25, 1.5, 1.75, 2, 2.5, 3};
constexpr int kZoomChoiceCount = sizeof kZoomChoices / sizeof kZoomChoices[0];

std::atomic<double>& userZoom() {
    // The settings file is read once, at the first use in the process; later changes live only in
    // this atomic until applyZoomChoice writes them.
    static std::atomic<double> zoom{clampedScale(user_settings::readZoom())};
    return zoom;
}

int zoomLineState(double zoom) {
    int nearest = 0;
    // Ties keep the smaller zoom, as the comparison is strict: 1.125 lies midway between 1 and
    // 1.25 and gives state 1. A zoom of 4 gives the last state, 3.
    for (int i = 1; i < kZoomChoiceCount; ++i)
        if (zoom > 0 && std::fabs(kZoomChoices[i] - zoom) < std::fabs(kZoomChoices[nearest] - zoom)) nearest = i;
    // A positive zoom of 0.5 or less is no nearer to 1 than to 0, yet must not read as automatic.
    return zoom > 0 && nearest == 0 ? 1 : nearest;
}

}  // namespace

double PeltaGUI::getUserZoom() { return userZoom().load(std::memory_order_relaxed); }

void PeltaGUI::setUserZoom(double zoom) { userZoom().store(clampedScale(zoom), std::memory_order_relaxed); }

double PeltaGUI::chosenScale() const {
    // Each 0 passes the decision on to the next source, so the order of these tests is the order
    // of precedence.
    double wanted = getUserZoom();
    if (wanted == 0) wanted = hostScale;
    if (wanted == 0) wanted = clampedScale(toolkit::screenScale().scale);
    // The fonts are looked for only where another scale is wanted.
    return wanted == 1 || !scaled_artwork::available() ? 1 : wanted;
}

const CRect& PeltaGUI::getRect() const {
    // A closed window has the size it would open at.
    if (frame == nullptr) rect = toolkit::toImage(toRect(kWindow), chosenScale());
    return rect;
}

// With a toolkit scale of 2, an image of 1344 x 1008 is reported as 672 x 504. The origin is
// dropped.
CRect PeltaGUI::toToolkit(const CRect& size) {
    const double applied = toolkit::screenScale().toolkitApplied;
    if (applied <= 1) return size;
    return CRect(0, 0, static_cast<int32_t>(std::lround(size.width() / applied)),
                 static_cast<int32_t>(std::lround(size.height() / applied)));
}

bool PeltaGUI::setHostScale(double wanted) {
    // A copy, because getRect returns a reference to rect, which the rebuild and the second
    // getRect call change.
    const CRect previous = getRect();
    hostScale = clampedScale(wanted);
    rebuildAtChosenScale();
    return getRect() != previous;
}

// Does nothing for a closed window or an unchanged scale. The order matters: notifications stop,
// views leave the frame, the editor's references go, and only then the bitmaps they drew from.
void PeltaGUI::rebuildAtChosenScale() {
    const double next = chosenScale();
    if (frame == nullptr || next == scale) return;
    const bool shown = optionsShown;
    std::lock_guard<CFrame> holdFrame(*frame);
    withdraw();
    // The frame and its child window stay, for hosts that hold the window.
    while (frame->getNbViews() > 0) frame->removeView(frame->getView(frame->getNbViews() - 1));
    forgetControls();
    releaseBitmaps();
    // If the frame refuses the scale, the old one stays in force and the bitmaps below are loaded
    // to match it.
    if (frame->setScale(next)) scale = next;
    frame->setBackground(loadBitmaps());
    rect = frame->getImageSize();
    buildControls();
    publish();
    if (shown) {
        // buildControls left the column folded, and toggleOptions follows the arrow's value, so
        // the arrow is set first.
        optionsArrow->setValue(1);
        toggleOptions();
    }
}

CBitmap* PeltaGUI::loadBitmaps() {
    const auto bitmapOf = [this](int32_t id) {
        // A null from scaled_artwork falls back to the unscaled asset, so each slot gets a bitmap.
        CBitmap* drawn = scale == 1 ? nullptr : scaled_artwork::bitmap(id, scale);
        return drawn != nullptr ? drawn : new CBitmap(id);
    };
    for (int i = 0; i < kNumLoadedBitmaps; ++i) bitmaps[i] = bitmapOf(kLoadedBitmaps[i]);
    if (scale != 1) scaledBackground = bitmapOf(kPanelBitmap);
    return scaledBackground != nullptr ? scaledBackground : background;
}

void PeltaGUI::publish() {
    // Published last: from here on the effect's notifications reach the controls,
    // and none can slip in between reading the values and publishing.
    std::lock_guard<os::RecursiveLock> holdEffect(effect.effectLock());
    // Must precede the loop: setParameter ignores calls while this is false.
    published = true;
    for (int32_t i = 0; i < kNumParameters; ++i) setParameter(i, effect.parameterValue(i));
}

// Needs a frame, so close calls it before clearing that pointer.
void PeltaGUI::withdraw() {
    {
        // First: no notification may reach a control that is going.
        std::lock_guard<CFrame> holdFrame(*frame);
        // Notifications run under this lock, so taking it waits out one already under way; those
        // that follow find published false.
        std::lock_guard<os::RecursiveLock> holdEffect(effect.effectLock());
        published = false;
    }
    hideReadout();
}

void PeltaGUI::forgetControls() {
    // The editor holds a reference to each option button because folded ones are not in the frame.
    // The other controls belong to the frame, so below only their pointers are cleared. Call this
    // only after buildControls, as the buttons are not tested for null.
    for (CNButton*& button : optionButtons) {
        button->forget();
        button = nullptr;
    }
    if (zoomLine != nullptr) zoomLine->forget();
    zoomLine = nullptr;
    // A choice not yet applied is dropped with the line it would be read from.
    zoomChosen = false;
    for (CAnimKnob*& knob : knobs) knob = nullptr;
    filterSwitch = attackModeSwitch = meterSourceSwitch = languageButton = optionsArrow = nullptr;
    vuMeter = limiterLamp = captionOverlay = nullptr;
    versionLabel = nullptr;
    optionsShown = false;
}

void PeltaGUI::applyZoomChoice() {
    zoomChosen = false;
    if (zoomLine == nullptr) return;
    const double before = getUserZoom();
    // The line's value is its state divided by 7: state 3 gives about 0.43, which rounds back to 3
    // and means a zoom of 1.5.
    const int state = static_cast<int>(std::lround(zoomLine->getValue() * (kZoomChoiceCount - 1)));
    const double zoom = kZoomChoices[std::clamp(state, 0, kZoomChoiceCount - 1)];
    // Set before chosenScale is asked, which reads it; a refusal by the host puts the old zoom
    // back.
    setUserZoom(zoom);
    const double next = chosenScale();
    if (next != scale) {
        const CRect size = toolkit::toImage(toRect(kWindow), next);
        // Hosts that size their window at once ask the editor for it.
        const CRect previous = rect;
        rect = size;
        if (resizeRequest && !resizeRequest(size.width(), size.height())) {
            // The host keeps the window's size: so does the editor.
            rect = previous;
            setUserZoom(before);
            zoomLine->setValue(static_cast<float>(zoomLineState(before)) / (kZoomChoiceCount - 1));
            zoomLine->setDirty();
            return;
        }
    }
    // Saved only once the host has taken the size, and also when the new choice leaves the scale
    // as it is, such as automatic resolving to the current scale.
    user_settings::writeZoom(zoom);
    rebuildAtChosenScale();
}

// Null for an id not in kLoadedBitmaps. buildControls uses the results unchecked, so each bitmap
// the layout names for a control must be in that table.
CBitmap* PeltaGUI::loaded(int32_t id) const {
    for (int i = 0; i < kNumLoadedBitmaps; ++i)
        if (kLoadedBitmaps[i] == id) return bitmaps[i];
    return nullptr;
}

void PeltaGUI::releaseBitmaps() {
    for (CBitmap*& bitmap : bitmaps) {
        if (bitmap != nullptr) bitmap->forget();
        bitmap = nullptr;
    }
    if (scaledBackground != nullptr) scaledBackground->forget();
    scaledBackground = nullptr;
}

bool PeltaGUI::open(void* parent) {
    // Some hosts open again without closing: the new parent replaces the old one.
    if (frame != nullptr) close();
    CEditor::open(parent);
    // Set before loadBitmaps, which picks the artwork by it.
    scale = chosenScale();
    CBitmap* panel = loadBitmaps();

    // Kept in a local until it proves valid, so that a failed open leaves frame null and the
    // editor closed.
    CFrame* window = new CFrame(CRect(0, 0, panel->getWidth(), panel->getHeight()), parent, this, scale);
    if (!window->isValid()) {
        window->forget();
        releaseBitmaps();
        CEditor::close();
        return false;
    }
    window->setBackground(panel);
    rect = window->getImageSize();
    frame = window;

    // Held until the controls are complete and published, so that nothing else that takes the
    // frame's lock meets a half-built window.
    std::lock_guard<CFrame> holdFrame(*frame);
    buildControls();
    publish();
    return true;
}

void PeltaGUI::buildControls() {
    CBitmap* overlay = loaded(kCaptionOverlay.bitmap);
    const int32_t overlayHeight = kCaptionOverlay.rect.bottom - kCaptionOverlay.rect.top;
    captionOverlay = new CMovieBitmap(toRect(kCaptionOverlay.rect), this, kCaptionOverlay.tag,
                                      framesOf(overlay, overlayHeight), overlayHeight, overlay);
    frame->addView(captionOverlay);
    // Only the first window to find the language undecided asks for the default; later ones take
    // over the choice made since.
    if (getLanguageChoice() == -1.0f) setLanguageChoice(caption::userDefaultLanguage());
    captionOverlay->setValue(getLanguageChoice());

    for (int i = 0; i < kNumKnobs; ++i) {
        const KnobPlace& place = kKnobs[i];
        CBitmap* strip = loaded(place.bitmap);
        knobs[i] = new CAnimKnob(toRect(place.rect), this, place.tag, framesOf(strip, kKnobFrameHeight),
                                 kKnobFrameHeight, strip, CPoint(0, 0));
        knobs[i]->setStartAngle(static_cast<float>(place.sweep.start));
        knobs[i]->setRangeAngle(static_cast<float>(place.sweep.range));
        knobs[i]->setWheelInc(wheelIncrement(kParameterDefinitions[place.tag]));
        frame->addView(knobs[i]);
    }

    const auto lever = [this](const Place& place) {
        COnOffButton* button =
            new COnOffButton(toRect(place.rect), this, place.tag, loaded(place.bitmap), kPostListenerUpdate);
        frame->addView(button);
        return button;
    };
    const auto display = [this](const Place& place) {
        CBitmap* strip = loaded(place.bitmap);
        // The height of the place is also the height of one frame, so the strip must be a stack of
        // frames of exactly that height.
        const int32_t height = place.rect.bottom - place.rect.top;
        CMovieBitmap* movie =
            new CMovieBitmap(toRect(place.rect), this, place.tag, framesOf(strip, height), height, strip, CPoint(0, 0));
        frame->addView(movie);
        return movie;
    };
    filterSwitch = lever(kFilterSwitch);
    attackModeSwitch = lever(kAttackModeSwitch);
    meterSourceSwitch = lever(kMeterSourceSwitch);
    limiterLamp = display(kLimiterLamp);
    vuMeter = display(kMeter);

    versionLabel = new CTextLabel(toRect(kVersionLabel), kVersionText);
    versionLabel->setBackColor(kTransparentCColor);
    // A clip seen before the window closed still shows until its hold runs out.
    versionLabel->setFontColor(clipShown ? kRedCColor : kBlackCColor);
    versionLabel->setFrameColor(kTransparentCColor);
    versionLabel->setHoriAlign(kLeftText);
    versionLabel->setTransparency(true);
    versionLabel->setFont(static_cast<CFontId>(kVersionFont));
    frame->addView(versionLabel);

    languageButton = lever(kLanguageButton);
    languageButton->setValue(captionOverlay->getValue());
    optionsArrow = lever(kOptionsArrow);

    // Created but not added to the frame: toggleOptions adds them when the column unfolds.
    for (int i = 0; i < kNumOptionButtons; ++i) {
        const Place& place = kOptionButtons[i];
        CBitmap* lines = loaded(place.bitmap);
        optionButtons[i] = new CNButton(toRect(place.rect), this, place.tag, lines, kPostListenerUpdate);
        optionButtons[i]->setStyle(kPostListenerUpdate);
        optionButtons[i]->setDefaultValue(0);
        optionButtons[i]->setStateCount(lines->getHeight() / kOptionLineHeight);
    }
    if (scaled_artwork::available()) {
        CBitmap* lines = loaded(kZoomLine.bitmap);
        zoomLine = new CNButton(toRect(kZoomLine.rect), this, kZoomLine.tag, lines, kPostListenerUpdate);
        zoomLine->setStyle(kPostListenerUpdate);
        zoomLine->setDefaultValue(0);
        // The bitmap must have one line per entry of kZoomChoices, because values are scaled by
        // kZoomChoiceCount - 1.
        zoomLine->setStateCount(lines->getHeight() / kOptionLineHeight);
        zoomLine->setValue(static_cast<float>(zoomLineState(getUserZoom())) / (kZoomChoiceCount - 1));
    }
    optionsShown = false;
}

void PeltaGUI::close() {
    if (frame != nullptr) {
        withdraw();
        CFrame* window = frame;
        // Cleared before the window is released, so that calls arriving during the teardown find
        // no frame and return.
        frame = nullptr;
        window->forget();
        forgetControls();
        releaseBitmaps();
    }
    CEditor::close();
}

// Tag kFilter finds the knob, as the filter switch has its own tag. The language button, options
// arrow and zoom line are not searched.
CControl* PeltaGUI::findControl(int32_t tag) const {
    for (CAnimKnob* knob : knobs)
        if (knob != nullptr && knob->getTag() == tag) return knob;
    for (CControl* button : {static_cast<CControl*>(filterSwitch), static_cast<CControl*>(attackModeSwitch),
                             static_cast<CControl*>(meterSourceSwitch)})
        if (button != nullptr && button->getTag() == tag) return button;
    for (CNButton* button : optionButtons)
        if (button != nullptr && button->getTag() == tag) return button;
    return nullptr;
}

// Takes no lock, relying on the effect's being held by the caller. Taking the frame's here would
// reverse the order used in withdraw and could deadlock.
void PeltaGUI::setParameter(int32_t index, float value) {
    if (!published || index < 0 || index > kLastControlledParameter) return;
    if (index == kFilter) {
        // 0 is the switch's "Off"; the knob keeps the frequency the user chose.
        if (value == 0) {
            filterSwitch->setValue(0);
        } else {
            findControl(kFilter)->setValue(effect.parameterValue(kFilter));
            filterSwitch->setValue(1);
        }
        return;
    }
    if (CControl* control = findControl(index)) control->setValue(effect.parameterValue(index));
}

// With the switch on and the knob at its lowest, the effect gets 1e-6; when that value is notified
// back, setParameter sees it is not 0 and leaves the switch on.
float PeltaGUI::filterKnobValue() const {
    const float v = findControl(kFilter)->getValue();
    return v == 0 ? kFilterOnMarker : v;
}

void PeltaGUI::valueChanged(CControl* control) {
    if (frame == nullptr) return;
    const int32_t tag = control->getTag();
    if (tag == kFilter) {
        // While the switch is off, turning the knob only moves the knob; its position reaches the
        // effect when the switch goes on.
        if (filterSwitch->getValue() == 1) effect.changeParameter(kFilter, filterKnobValue());
    } else if (tag > kFilter && tag <= kLastControlledParameter) {
        effect.changeParameter(tag, control->getValue());
    } else if (tag == kFilterSwitchTag) {
        effect.changeParameter(kFilter, control->getValue() == 1 ? filterKnobValue() : 0.0f);
    } else if (tag == kMeterSourceTag) {
        effect.setMeterShowsGain(control->getValue() == 0);
    } else if (tag == kLanguageTag) {
        captionOverlay->setValue(control->getValue());
        captionOverlay->setDirty();
        // Read by windows built later; others already open keep their overlay.
        setLanguageChoice(control->getValue());
    } else if (tag == kOptionsArrowTag) {
        toggleOptions();
    } else if (tag == kZoomTag) {
        // Only noted here, because applying it can rebuild the window and release the very control
        // that is calling.
        zoomChosen = true;
    }
    // After the effect has the value, so that the readout shows the new one.
    showReadout(tag);
}

void PeltaGUI::toggleOptions() {
    std::vector<CNButton*> lines(std::begin(optionButtons), std::end(optionButtons));
    if (zoomLine != nullptr) lines.push_back(zoomLine);
    // Removal ends only the frame's reference; the editor's own keeps the buttons for the next
    // unfolding.
    if (optionsShown)
        for (CNButton* button : lines) frame->removeView(button);
    optionsShown = optionsArrow->getValue() == 1;
    if (optionsShown) {
        for (CNButton* button : lines) {
            frame->addView(button);
            // The frame took the editor's reference over; keep one of our own.
            button->remember();
        }
    }
    frame->setDirty();
}

void PeltaGUI::idle() {
    if (frame == nullptr) return;
    // Outside the window's lock: a new zoom builds the window again.
    if (zoomChosen && !isInIdleStuff()) applyZoomChoice();
    // Applying a zoom calls out to the host, which may have closed the editor meanwhile.
    if (frame == nullptr) return;
    std::lock_guard<CFrame> hold(*frame);
    readMeters();
    showClips();
    // A held readout stays however long the gesture lasts. While shown it is refreshed each pass,
    // so it also follows changes made elsewhere.
    if (readout != nullptr) {
        if (!readoutHeld && getTicks() - readoutTick >= kReadoutHoldMs)
            hideReadout();
        else
            updateReadout();
    }
    if (!isInIdleStuff()) frame->idle();
}

bool PeltaGUI::beginEdit(int32_t tag) {
    const int32_t index = gestureParameter(tag);
    if (index < 0) return false;
    effect.beginGesture(index);
    showReadout(tag);
    // Set after showReadout, which may go through hideReadout and so clear the flag.
    readoutHeld = readout != nullptr;
    return true;
}

bool PeltaGUI::endEdit(int32_t tag) {
    const int32_t index = gestureParameter(tag);
    if (index < 0) return false;
    effect.endGesture(index);
    if (readoutHeld) {
        readoutHeld = false;
        // The hold time counts from the release, not from the last movement.
        readoutTick = getTicks();
        updateReadout();
    }
    return true;
}

void PeltaGUI::showReadout(int32_t tag) {
    CRect box;
    CFontId font = kCaptionFont;
    if (frame == nullptr || !readoutPlace(tag, box, font)) return;
    const int32_t index = gestureParameter(tag);
    readoutTick = getTicks();
    // The box is compared as well, since the filter knob and the filter switch share a parameter
    // but show it in different places.
    if (readout != nullptr && readoutParameter == index && readout->getViewSize() == box) {
        updateReadout();
        return;
    }
    hideReadout();
    readout = new CTextLabel(box, readoutText(effect, index).c_str());
    // Lets the mouse reach what lies under the label.
    readout->setMouseEnabled(false);
    // The English captions' plate: dark anodised strip, lit edge, engraved letters.
    readout->setBackColor(CColor{34, 34, 36, 255});
    readout->setFrameColor(CColor{255, 255, 255, 40});
    readout->setFontColor(CColor{237, 230, 207, 255});
    readout->setFont(font);
    readout->setHoriAlign(kCenterText);
    readoutParameter = index;
    frame->addView(readout);
}

void PeltaGUI::updateReadout() {
    if (readout == nullptr) return;
    const std::string text = readoutText(effect, readoutParameter);
    // Called at each idle pass, so the label is touched only when its text differs.
    if (text != readout->getText()) readout->setText(text.c_str());
}

void PeltaGUI::hideReadout() {
    // The editor keeps no reference to the readout, so the pointer is invalid once the frame lets
    // go of it.
    if (readout != nullptr && frame != nullptr) frame->removeView(readout);
    readout = nullptr;
    readoutParameter = -1;
    readoutHeld = false;
}

void PeltaGUI::readMeters() {
    const EditorEffect::MeterReading reading = effect.meterReading();
    // Readings add up over the idle passes and their mean is shown: levels 0.1 and 0.3 average 0.2
    // and put the needle at 13/140. The count is at least 1 when divided by.
    levelSum += reading.level;
    activitySum += reading.limiterActivity;
    ++readingCount;

    const uint32_t now = getTicks();
    // Unsigned subtraction survives the tick counter's wrap: from 4294967290 to 5 is 11 ms. An
    // early return keeps the sums for the next pass.
    if (now - lastMeterTick < kMeterPeriodMs) return;
    vuMeter->setValue(static_cast<float>(needlePosition(levelSum / readingCount)));
    vuMeter->setDirty();
    limiterLamp->setValue(static_cast<float>(activitySum / readingCount));
    limiterLamp->setDirty();
    lastMeterTick = now;
    levelSum = 0;
    activitySum = 0;
    readingCount = 0;
}

void PeltaGUI::showClips() {
    const uint32_t now = getTicks();
    if (effect.takeClipFlags()) {
        if (!clipShown) versionLabel->setFontColor(kRedCColor);
        clipShown = true;
        // Each new clip restarts the hold: clips seen at 1000 and 1300 ms keep the label red until
        // 1800.
        clipTick = now;
    } else if (clipShown && now - clipTick >= kClipHoldMs) {
        clipShown = false;
        versionLabel->setFontColor(kBlackCColor);
    }
}
