#pragma once
// The plug-in's window: a 672 x 504 panel drawn from bitmaps, with twelve knobs,
// three lever switches, a needle meter, a limiter lamp, the caption overlay, the
// version label that doubles as a clip indicator, and a fold-out column of six
// option buttons. It follows the effect's parameters and shows its meters; it
// knows the effect only through EditorEffect, and no plug-in format at all.
#include <cstdint>

#include "ccontrol.h"
#include "ceditor.h"
#include "editor_effect.h"
#include "layout.h"

class CAnimKnob;
class CBitmap;
class CMovieBitmap;
class CNButton;
class COnOffButton;
class CTextLabel;

class PeltaGUI : public CEditor, public CControlListener {
public:
    // The effect outlives the editor.
    explicit PeltaGUI(EditorEffect& effect);
    // Closes an open window first.
    ~PeltaGUI() override;

    // Builds the window inside parent (an X11 Window id; null for an offscreen
    // window). False, with nothing built, when the window cannot be made. A second
    // open without a close replaces the first window.
    bool open(void* parent) override;
    void close() override;
    void idle() override;
    // A gesture on a control, handed to the effect for the parameter the control
    // sets (the filter switch sets Filter); controls that set no parameter make none.
    bool beginEdit(int32_t tag) override;
    bool endEdit(int32_t tag) override;

    // The effect's notification of a parameter change, from any thread, under the
    // effect's lock. Stores control values only; drawing waits for idle.
    virtual void setParameter(int32_t index, float value);

    void valueChanged(CControl* control) override;

    // The parameter control with this tag, or null.
    CControl* findControl(int32_t tag) const;

    // The screen's scale (image pixels per window pixel), clamped to 1-4: the
    // window is drawn at it (getRect() is the window's size in the screen's
    // pixels). An open window is built again at once in the same parent.
    // Answers whether the size changed. Where the artwork cannot be drawn at a
    // scale, the window stays at 1.
    bool setScale(double scale);
    // The scale the window is (or will be) drawn at.
    double getScale() const { return scale; }

    // The caption language of every window in the process: -1 undecided, 0
    // Russian captions only, 1 the English overlay.
    static float getLanguageChoice();
    static void setLanguageChoice(float choice);

private:
    void buildControls();
    void releaseBitmaps();
    CBitmap* loaded(int32_t id) const;
    void toggleOptions();
    void readMeters();
    void showClips();
    // Whether the user's Filter knob position is meant (the switch is on).
    float filterKnobValue() const;
    // The value readout over a control's caption: shown (or moved to the
    // control) while it moves, gone kReadoutHoldMs after it last moved.
    void showReadout(int32_t tag);
    void updateReadout();
    void hideReadout();

    EditorEffect& effect;

    // The panel at scale 1 stays loaded; at other scales it is drawn when the
    // window opens.
    CBitmap* background = nullptr;
    CBitmap* scaledBackground = nullptr;
    double scale = 1;
    CBitmap* bitmaps[layout::kNumLoadedBitmaps] = {};
    CAnimKnob* knobs[layout::kNumKnobs] = {};
    COnOffButton* filterSwitch = nullptr;
    COnOffButton* attackModeSwitch = nullptr;
    COnOffButton* meterSourceSwitch = nullptr;
    CMovieBitmap* vuMeter = nullptr;
    CMovieBitmap* limiterLamp = nullptr;
    CMovieBitmap* captionOverlay = nullptr;
    COnOffButton* languageButton = nullptr;
    COnOffButton* optionsArrow = nullptr;
    CNButton* optionButtons[layout::kNumOptionButtons] = {};
    bool optionsShown = false;
    CTextLabel* versionLabel = nullptr;

    CTextLabel* readout = nullptr;  // held by the frame while shown
    int32_t readoutParameter = -1;
    bool readoutHeld = false;  // a gesture is under way
    uint32_t readoutTick = 0;

    uint32_t lastMeterTick = 0;
    double levelSum = 0;
    double activitySum = 0;
    uint32_t readingCount = 0;
    bool clipShown = false;
    uint32_t clipTick = 0;

    // The controls are complete and may be set from other threads. Written and
    // read only under the effect's lock.
    bool published = false;
};
