#pragma once
// The plug-in's window: a 672 x 504 panel drawn from bitmaps, with twelve knobs,
// three lever switches, a needle meter, a limiter lamp, the caption overlay, the
// version label that doubles as a clip indicator, and a fold-out column of six
// option buttons. It follows the effect's parameters and shows its meters; it
// knows the effect only through EditorEffect, and no plug-in format at all.
#include <cstdint>
#include <functional>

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

    // The window's scale, image pixels per window pixel: getRect() is the
    // window's size in the screen's pixels. The sources, strongest first: the
    // user's zoom, the scale the host gives, the screen's (GDK_SCALE, Xft.dpi).
    // Each is clamped to 1-4; where the artwork cannot be drawn at other scales
    // the window stays at 1.
    double getScale() const { return chosenScale(); }
    const CRect& getRect() const override;
    // The host's scale, 0 where it gives none. An open window is built again
    // at once in the same parent; answers whether the window's size changed.
    bool setHostScale(double scale);
    double getHostScale() const { return hostScale; }
    // A size in the units of a toolkit host that scales every size it is told
    // by the screen's toolkit scale itself (GDK_SCALE).
    static CRect toToolkit(const CRect& size);
    // The format's way to ask its host for a new window size when the user's
    // zoom changes it: true when the host took the size. Without one the size
    // is taken.
    using ResizeRequest = std::function<bool(int32_t width, int32_t height)>;
    void setResizeRequest(ResizeRequest request) { resizeRequest = std::move(request); }

    // The user's zoom, the same for every window of the process: 0 follows the
    // host and the screen. It starts from the user's settings file; setting it
    // changes no file (the zoom line saves the user's choice).
    static double getUserZoom();
    static void setUserZoom(double zoom);

    // The caption language of every window in the process: -1 undecided, 0
    // Russian captions only, 1 the English overlay.
    static float getLanguageChoice();
    static void setLanguageChoice(float choice);

private:
    void buildControls();
    // The bitmaps at the window's scale; answers the panel.
    CBitmap* loadBitmaps();
    void releaseBitmaps();
    // The controls take the effect's values, and its notifications from now on.
    void publish();
    // No notification reaches the controls any more, and the readout is gone.
    void withdraw();
    // Drops the editor's hold on the controls (the frame holds the views).
    void forgetControls();
    CBitmap* loaded(int32_t id) const;
    void toggleOptions();
    void readMeters();
    void showClips();
    // Whether the user's Filter knob position is meant (the switch is on).
    float filterKnobValue() const;
    // The scale the sources choose now.
    double chosenScale() const;
    // Builds an open window again at the chosen scale, if it changed.
    void rebuildAtChosenScale();
    // The zoom line's choice, applied at the next idle pass, outside the
    // window's own event handling.
    void applyZoomChoice();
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
    double scale = 1;  // of the window built
    double hostScale = 0;
    ResizeRequest resizeRequest;
    CNButton* zoomLine = nullptr;  // null where only scale 1 can be drawn
    bool zoomChosen = false;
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
