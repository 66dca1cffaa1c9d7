// The editor window offscreen: its controls in drawing order, what each one shows,
// the option panel, the caption language, and building and tearing down windows.
#include <malloc.h>

#include <clocale>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "canimknob.h"
#include "caption_language.h"
#include "cmoviebitmap.h"
#include "cn_button.h"
#include "conoffbutton.h"
#include "ctextlabel.h"
#include "editor_fixture.h"

namespace {

// Lies outside the tags in the tables below, which run from 0 to 106, so it cannot be taken for a
// real one.
constexpr int32_t kNoTag = -100;

// One expected view. The rectangle is left, top, right, bottom in window pixels, so {55, 35, 143,
// 123} is 88 by 88, and the bitmap is a resource id.
struct Expected {
    const char* type;
    int32_t tag;  // kNoTag: the control has none
    CRect rect;
    int32_t bitmap;  // 0: none
};

// Creation order, which is the drawing order.
const Expected kWindowViews[] = {
    {"CMovieBitmap", 0, {0, 0, 672, 504}, 101},
    {"CAnimKnob", 0, {55, 35, 143, 123}, 102},
    {"CAnimKnob", 3, {56, 148, 144, 236}, 102},
    {"CAnimKnob", 4, {55, 259, 143, 347}, 102},
    {"CAnimKnob", 5, {55, 370, 143, 458}, 102},
    {"CAnimKnob", 1, {229, 259, 317, 347}, 102},
    {"CAnimKnob", 2, {229, 371, 317, 459}, 102},
    {"CAnimKnob", 7, {382, 260, 470, 348}, 102},
    {"CAnimKnob", 9, {382, 371, 470, 459}, 102},
    {"CAnimKnob", 6, {536, 36, 624, 124}, 102},
    {"CAnimKnob", 8, {536, 148, 624, 236}, 102},
    {"CAnimKnob", 10, {537, 260, 625, 348}, 106},
    {"CAnimKnob", 11, {534, 371, 622, 459}, 107},
    {"COnOffButton", 100, {178, 67, 208, 97}, 105},
    {"COnOffButton", 12, {179, 178, 209, 208}, 105},
    {"COnOffButton", 101, {463, 178, 493, 208}, 105},
    {"CMovieBitmap", 102, {462, 68, 492, 97}, 103},
    {"CMovieBitmap", 103, {275, 88, 415, 167}, 104},
    {"CTextLabel", kNoTag, {1, 1, 100, 10}, 0},
    {"COnOffButton", 104, {613, 481, 641, 509}, 108},
    {"COnOffButton", 105, {3, 488, 13, 502}, 109},
};
// The buttons run from the bottom of the column upwards. They are added after the window's own
// views, so their indices start at kNumWindowViews.
const Expected kOptionViews[] = {
    {"CNButton", 18, {19, 488, 155, 502}, 115}, {"CNButton", 17, {19, 470, 155, 484}, 114},
    {"CNButton", 16, {19, 442, 155, 456}, 113}, {"CNButton", 15, {19, 424, 155, 438}, 112},
    {"CNButton", 14, {19, 406, 155, 420}, 111}, {"CNButton", 13, {19, 388, 155, 402}, 110},
    {"CNButton", 106, {19, 370, 155, 384}, 116},
};
// Both counts come from the tables, so a new row extends every check that uses them.
constexpr int32_t kNumOptionViews = sizeof kOptionViews / sizeof kOptionViews[0];
constexpr int32_t kNumWindowViews = sizeof kWindowViews / sizeof kWindowViews[0];

// Compares count views, starting at index first of the frame. A failed assertion leaves only this
// helper; the calling test carries on.
void expectViews(CFrame* frame, const Expected* expected, int32_t count, int32_t first) {
    for (int32_t i = 0; i < count; ++i) {
        const Expected& e = expected[i];
        SCOPED_TRACE(std::string(e.type) + " tag " + std::to_string(e.tag));
        ASSERT_LT(first + i, frame->getNbViews());
        CView* view = frame->getView(first + i);
        EXPECT_TRUE(view->isTypeOf(e.type));
        // The label's row has no tag to compare, so the cast to CControl is skipped for it.
        if (e.tag != kNoTag) {
            EXPECT_EQ(static_cast<CControl*>(view)->getTag(), e.tag);
        }
        EXPECT_EQ(view->getViewSize(), e.rect);
        if (e.bitmap == 0) {
            EXPECT_EQ(view->getBackground(), nullptr);
        } else {
            // Stops here on a missing bitmap, because the next line dereferences it.
            ASSERT_NE(view->getBackground(), nullptr);
            EXPECT_EQ(view->getBackground()->getResourceId(), e.bitmap);
        }
    }
}

// The film-strip frame a control's value selects, and the strip's frame height.
int32_t selectedFrame(CView* view, int32_t& frameHeight) {
    // The type name decides which cast is valid, so each test must come before its cast.
    if (view->isTypeOf("CAnimKnob")) {
        auto* knob = static_cast<CAnimKnob*>(view);
        frameHeight = knob->getHeightOfOneImage();
        return knob->frameForValue();
    }
    if (view->isTypeOf("CMovieBitmap")) {
        auto* movie = static_cast<CMovieBitmap*>(view);
        frameHeight = movie->getHeightOfOneImage();
        return movie->frameForValue();
    }
    auto* control = static_cast<CControl*>(view);
    if (view->isTypeOf("CNButton")) {
        auto* button = static_cast<CNButton*>(view);
        // The strip holds one frame for each state, stacked vertically. With five states a value
        // of 0.75 gives 0.75 * 4 = 3, the fourth frame; fractions are cut off.
        frameHeight = view->getBackground()->getHeight() / button->getStateCount();
        return static_cast<int32_t>(control->getValue() * static_cast<float>(button->getStateCount() - 1));
    }
    // What remains is treated as an on/off button with two frames, and any value other than 0
    // selects the second.
    frameHeight = view->getBackground()->getHeight() / 2;
    return control->getValue() == 0 ? 0 : 1;
}

// What the window should show at one pixel: the panel, then every bitmap control
// over it in drawing order, each with the frame its value selects (or, for the
// view `replaced`, the frame `replacement`).
class Composite {
public:
    // The frame is borrowed, so a Composite must not be used after its window closes. The panel
    // bitmap is its own and is released in the destructor.
    explicit Composite(CFrame* frame) : frame(frame), panel(new CBitmap(100)) {}
    ~Composite() { panel->forget(); }

    uint32_t at(int32_t x, int32_t y, const CView* replaced = nullptr, int32_t replacement = 0) const {
        uint32_t pixel = panel->pixelAt(x, y);
        for (int32_t i = 0; i < frame->getNbViews(); ++i) {
            CView* view = frame->getView(i);
            const CRect& r = view->getViewSize();
            // Views without a bitmap, such as the version label, add nothing here, which is why
            // mismatches() has to leave the label's area out.
            if (view->getBackground() == nullptr || !r.pointInside(CPoint(x, y))) continue;
            int32_t height = 0;
            const int32_t selected = selectedFrame(view, height);
            const int32_t shown = view == replaced ? replacement : selected;
            // Turns window coordinates into strip coordinates. For a view at (56, 148) with
            // 88-pixel frames, window pixel (60, 150) in frame 2 is read at x = 4, y = 2 + 2 * 88
            // = 178.
            pixel = over(view->getBackground()->pixelAt(x - r.left, y - r.top + shown * height), pixel);
        }
        return pixel;
    }

    // Pixels of the view's rectangle, within the window and outside the version
    // label's text, that differ from the composite.
    int32_t mismatches(const CView* view, const CView* replaced = nullptr, int32_t replacement = 0) const {
        // The language plate reaches down to y = 509 while the window ends at 504, so its last
        // five rows are never drawn and must not be counted.
        const CRect r = view->getViewSize().intersection(CRect(0, 0, 672, 504));
        const CRect label(1, 1, 100, 10);
        int32_t count = 0;
        for (int32_t y = r.top; y < r.bottom; ++y)
            for (int32_t x = r.left; x < r.right; ++x)
                if (!label.pointInside(CPoint(x, y)) && !near(frame->pixelAt(x, y), at(x, y, replaced, replacement)))
                    ++count;
        return count;
    }

private:
    CFrame* frame;
    CBitmap* panel;
};

// Nothing is opened first: the size has to be available while the editor has no window.
TEST_F(EditorTest, RectangleIsKnownBeforeTheFirstOpen) {
    ERect* rect = nullptr;
    ASSERT_TRUE(effect->getEditor()->getRect(&rect));
    EXPECT_EQ(rect->top, 0);
    EXPECT_EQ(rect->left, 0);
    EXPECT_EQ(rect->bottom, 504);
    EXPECT_EQ(rect->right, 672);
    EXPECT_EQ(effect->getAeffect()->flags, 0x1019);
}

TEST_F(EditorTest, OpenBuildsTheControlsInDrawingOrderWithOptionsHidden) {
    openWindow();
    // The exact count catches extra views, which the row-by-row comparison would not notice.
    ASSERT_EQ(frame()->getNbViews(), kNumWindowViews);
    expectViews(frame(), kWindowViews, kNumWindowViews, 0);
    EXPECT_EQ(find<COnOffButton>(105, "COnOffButton")->getValue(), 0.0f);

    auto* label = findLabel();
    EXPECT_STREQ(label->getText(), " 0.2.168");
    EXPECT_EQ(label->getFontColor(), kBlackCColor);
    EXPECT_EQ(label->getBackColor(), kTransparentCColor);
    EXPECT_EQ(label->getFrameColor(), kTransparentCColor);
    EXPECT_EQ(label->getHoriAlign(), kLeftText);
    EXPECT_TRUE(label->getTransparency());
    EXPECT_EQ(label->getFont(), kNormalFontVerySmall);
}

TEST_F(EditorTest, EveryControlShowsTheFrameItsValueSelects) {
    effect->setProgram(1);
    // Pairs of parameter index and value for the option buttons. The indices are small whole
    // numbers, which a float holds exactly.
    const float options[][2] = {{13, 0.5f}, {14, 1.0f}, {15, 0.5f}, {16, 1.0f}, {17, 0.0f}, {18, 1.0f}};
    for (const auto& o : options) effect->setParameter(static_cast<int32_t>(o[0]), o[1]);
    for (const float language : {1.0f, 0.0f}) {
        SCOPED_TRACE(language == 1.0f ? "English captions" : "Russian captions");
        // Set before the window opens, so that each pass builds its window in the language under
        // test.
        PeltaGUI::setLanguageChoice(language);
        openWindow();
        // Written straight into the engine. No audio is processed in this test, so nothing
        // replaces these values before the meters read them.
        for (ChannelProcessor& channel : engine().channels) {
            channel.meterValue = 0.5;
            channel.limiter.activity = 0.6;
        }
        idleAt(2000);
        clickCentre(find<COnOffButton>(105, "COnOffButton"));
        ASSERT_EQ(frame()->getNbViews(), kNumWindowViews + kNumOptionViews);
        // Gives the window a chance to repaint with the option buttons before its pixels are read.
        gui->idle();

        // Built anew in each pass, because it refers to the frame of the window that is open now.
        const Composite expected(frame());
        // View 0 spans the whole window and lies beneath the others, so their comparisons already
        // include it.
        for (int32_t i = 1; i < frame()->getNbViews(); ++i) {
            CView* view = frame()->getView(i);
            if (view->getBackground() == nullptr) continue;
            SCOPED_TRACE("view " + std::to_string(i) + " tag " + std::to_string(static_cast<CControl*>(view)->getTag()));
            int32_t height = 0;
            const int32_t shown = selectedFrame(view, height);
            // The deliberately wrong frame is the next one, or the previous one when the last is
            // shown. With two frames, 0 is checked against 1 and 1 against 0, so a strip needs at
            // least two.
            const int32_t frames = view->getBackground()->getHeight() / height;
            EXPECT_EQ(expected.mismatches(view), 0);
            // The comparison can tell frames apart: a neighbouring one does not match.
            EXPECT_GT(expected.mismatches(view, view, shown + 1 < frames ? shown + 1 : shown - 1), 0);
        }
        gui->close();
    }
}

TEST_F(EditorTest, OptionPanelFoldsOutAndInKeepingTheValues) {
    openWindow();
    // Set while the button is hidden, to show later that it picks up the value.
    effect->setParameter(kInput, 0.75f);
    auto* arrow = find<COnOffButton>(105, "COnOffButton");
    // Spans the buttons with tags 13 to 18. The one with tag 106 ends at y = 384, above this area,
    // and is not sampled.
    const CRect column(19, 388, 155, 502);
    // Lets the editor repaint, then copies the column row by row, so two results can be compared
    // directly.
    const auto columnPixels = [&] {
        gui->idle();
        std::vector<uint32_t> pixels;
        for (int32_t y = column.top; y < column.bottom; ++y)
            for (int32_t x = column.left; x < column.right; ++x) pixels.push_back(frame()->pixelAt(x, y));
        return pixels;
    };
    const std::vector<uint32_t> hidden = columnPixels();

    clickCentre(arrow);
    EXPECT_EQ(arrow->getValue(), 1.0f);
    ASSERT_EQ(frame()->getNbViews(), kNumWindowViews + kNumOptionViews);
    expectViews(frame(), kOptionViews, kNumOptionViews, kNumWindowViews);
    EXPECT_NE(columnPixels(), hidden);
    auto* input = find<CNButton>(kInput, "CNButton");
    EXPECT_EQ(input->getValue(), 0.75f);
    EXPECT_EQ(Composite(frame()).mismatches(input), 0);

    clickCentre(arrow);
    EXPECT_EQ(frame()->getNbViews(), kNumWindowViews);
    // Exact equality, without the tolerance of near(): folding in has to restore the very pixels
    // that were there before.
    EXPECT_EQ(columnPixels(), hidden);

    // Hidden buttons still follow the effect and show the new value when shown.
    effect->setParameter(kInput, 0.25f);
    clickCentre(arrow);
    // The same pointer as before: folding the panel in takes the buttons out of the frame but
    // keeps the objects alive.
    EXPECT_EQ(find<CNButton>(kInput, "CNButton"), input);
    EXPECT_EQ(input->getValue(), 0.25f);
    gui->idle();
    EXPECT_EQ(Composite(frame()).mismatches(input), 0);
}

TEST_F(EditorTest, OptionButtonClicksReachTheEffect) {
    openWindow();
    clickCentre(find<COnOffButton>(105, "COnOffButton"));
    auto* input = find<CNButton>(kInput, "CNButton");
    clickCentre(input);
    EXPECT_EQ(input->getValue(), 0.25f);
    EXPECT_EQ(effect->getParameter(kInput), 0.25f);
    ASSERT_FALSE(testHost().automated.empty());
    // A click must change the effect and also tell the host, which records the parameter index
    // with the new value.
    EXPECT_EQ(testHost().automated.back(), std::make_pair(int32_t{kInput}, 0.25f));
    // Right clicks step backwards and wrap round: 0.25 goes to 0, then to 1.
    clickCentre(input, kRButton);
    clickCentre(input, kRButton);
    EXPECT_EQ(effect->getParameter(kInput), 1.0f);
}

TEST_F(EditorTest, KnobWheelStepsFollowTheParameterRanges) {
    openWindow();
    // The expected wheel step is a fraction of the 0 to 1 range. A step of 1/7 gives eight
    // positions and 0.25 gives five.
    const std::pair<int32_t, float> increments[] = {
        {kFilter, 1 / 55.25f}, {kThreshold, 1 / 50.125f}, {kKnee, 1 / 11.0f},
        {kAttack, 0.01f},      {kStereoMode, 1 / 7.0f},   {kOversampling, 0.25f},
    };
    for (const auto& [tag, increment] : increments) {
        // The cast is not checked by type, so every tag in this list must belong to a knob.
        auto* knob = static_cast<CAnimKnob*>(gui->findControl(tag));
        ASSERT_NE(knob, nullptr);
        EXPECT_FLOAT_EQ(knob->getWheelInc(), increment) << "parameter " << tag;
        EXPECT_EQ(knob->getDefaultValue(), 0.5f);
    }
    auto* mode = static_cast<CAnimKnob*>(gui->findControl(kStereoMode));
    EXPECT_FLOAT_EQ(mode->getStartAngle(), 2.9482102f);
    // The negative range turns towards smaller angles, ending at 2.9482102 - 2.7436576 =
    // 0.2045526.
    EXPECT_FLOAT_EQ(mode->getRangeAngle(), -2.7436576f);
}

TEST_F(EditorTest, LanguageChoiceSurvivesCloseOpenAndASecondInstance) {
    openWindow();
    auto* plate = find<COnOffButton>(104, "COnOffButton");
    EXPECT_EQ(plate->getValue(), 1.0f);
    // Tag 0 belongs to both the caption strip and the first knob, so the type name is what tells
    // them apart.
    EXPECT_EQ(find<CMovieBitmap>(0, "CMovieBitmap")->getValue(), 1.0f);
    clickCentre(plate);
    EXPECT_EQ(PeltaGUI::getLanguageChoice(), 0.0f);
    EXPECT_EQ(find<CMovieBitmap>(0, "CMovieBitmap")->getValue(), 0.0f);
    // The language is not a parameter, so the host must not see it as automation.
    EXPECT_TRUE(testHost().automated.empty());
    gui->close();

    openWindow();
    // Looked up again, because closing the window destroyed the view that plate points to.
    EXPECT_EQ(find<COnOffButton>(104, "COnOffButton")->getValue(), 0.0f);
    EXPECT_EQ(find<CMovieBitmap>(0, "CMovieBitmap")->getValue(), 0.0f);

    // The choice is shared by all instances, so a new effect opens in the language picked in the
    // first one.
    plugin second(testHostCallback);
    ASSERT_TRUE(second.editor()->open(nullptr));
    CFrame* other = second.editor()->getFrame();
    EXPECT_EQ(static_cast<CControl*>(other->getView(0))->getValue(), 0.0f);
}

TEST_F(EditorTest, UndecidedLanguageAsksTheUserLocaleAndLeavesTheHostsSetting) {
    const char* before = std::getenv("LC_ALL");
    // Copied before setenv, which may invalidate the pointer from getenv. Afterwards before only
    // tells whether the variable was set.
    const std::string saved = before ? before : "";
    setenv("LC_ALL", "C.UTF-8", 1);
    // A known starting value, so the check below can tell whether opening the editor changed the
    // process locale.
    std::setlocale(LC_CTYPE, "C");
    // A negative choice means undecided. Opening the window settles it, here as English because
    // the locale is not Russian.
    PeltaGUI::setLanguageChoice(-1.0f);
    openWindow();
    EXPECT_EQ(PeltaGUI::getLanguageChoice(), 1.0f);
    EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C");
    if (before) setenv("LC_ALL", saved.c_str(), 1);
    else unsetenv("LC_ALL");
}

TEST(CaptionLanguage, RecognisesRussianLocaleNamesOfBothRuntimes) {
    // A bare "ru" counts when the name ends there or goes on with an underscore, a dot or an at
    // sign, so "rus" and "run_RU" fail. The long form is case-sensitive, and a null name is not
    // Russian.
    const std::pair<const char*, bool> names[] = {
        {"Russian_Russia.1251", true}, {"Russian", true}, {"ru_RU.UTF-8", true}, {"ru_UA", true},
        {"ru", true}, {"ru.UTF-8", true}, {"ru@petr1708", true}, {"russian", false}, {"rus", false},
        {"run_RU", false}, {"C", false}, {"en_US.UTF-8", false}, {"", false}, {nullptr, false},
    };
    for (const auto& [name, russian] : names)
        EXPECT_EQ(caption::isRussianLocaleName(name), russian) << (name ? name : "(none)");
}

// Live views and bitmaps before any window: the panel, and nothing else.
struct LiveCounts {
    // The initialisers read the counters on construction, so declaring a LiveCounts takes a
    // snapshot at that point.
    int32_t views = CView::getLiveCount();
    int32_t bitmaps = CBitmap::getLiveCount();
};

TEST_F(EditorTest, ManyOpenCloseCyclesLeaveNothingBehind) {
    const LiveCounts closed;
    // A few cycles first, so that memory allocated once and then kept does not count as growth
    // below.
    for (int i = 0; i < 5; ++i) {
        openWindow();
        clickCentre(find<COnOffButton>(105, "COnOffButton"));
        gui->idle();
        gui->close();
    }
    const size_t heap = mallinfo2().uordblks;
    for (int i = 0; i < 1000; ++i) {
        openWindow();
        // Alternates between closing with the option buttons shown and with them hidden, as both
        // have to release the buttons.
        if (i % 2 == 0) clickCentre(find<COnOffButton>(105, "COnOffButton"));
        gui->close();
        ASSERT_EQ(CView::getLiveCount(), closed.views) << "cycle " << i;
        ASSERT_EQ(CBitmap::getLiveCount(), closed.bitmaps) << "cycle " << i;
    }
    // The allowance is 262144 bytes over 1000 cycles, so a steady leak of about 263 bytes per
    // cycle already fails.
    EXPECT_LT(mallinfo2().uordblks, heap + 256 * 1024);
}

TEST_F(EditorTest, SurvivesHostsThatCloseTooOftenOrOpenTwice) {
    const LiveCounts closed;
    // Closing and idling before any window exists must do nothing.
    gui->close();
    gui->close();
    gui->idle();
    EXPECT_EQ(CView::getLiveCount(), closed.views);

    openWindow();
    const LiveCounts open;
    // A second open without a close must not add a second set of views or bitmaps.
    openWindow();
    EXPECT_EQ(CView::getLiveCount(), open.views);
    EXPECT_EQ(CBitmap::getLiveCount(), open.bitmaps);
    gui->close();
    gui->close();
    EXPECT_EQ(CView::getLiveCount(), closed.views);
    EXPECT_EQ(CBitmap::getLiveCount(), closed.bitmaps);
    EXPECT_FALSE(gui->isOpen());
}

TEST_F(EditorTest, DeletingTheEffectWithItsWindowOpenReleasesEverything) {
    // The baseline is taken with no effect alive, so it also covers what the effect itself holds.
    // From here gui dangles, and the new effect's editor is used instead.
    effect.reset();
    const LiveCounts none;
    effect = std::make_unique<plugin>(testHostCallback);
    ASSERT_TRUE(effect->editor()->open(nullptr));
    effect.reset();
    EXPECT_EQ(CView::getLiveCount(), none.views);
    EXPECT_EQ(CBitmap::getLiveCount(), none.bitmaps);
}

TEST_F(EditorTest, WithoutADisplayOpenFailsAndBuildsNothing) {
    const char* display = std::getenv("DISPLAY");
    const std::string saved = display ? display : "";
    setenv("DISPLAY", ":4242", 1);
    const LiveCounts closed;
    // The parent has to be non-null, since a null one opens offscreen and needs no display. The
    // value is no real window; opening must fail at the display.
    EXPECT_FALSE(gui->open(reinterpret_cast<void*>(uintptr_t{0x1234})));
    EXPECT_EQ(frame(), nullptr);
    EXPECT_FALSE(gui->isOpen());
    EXPECT_EQ(CView::getLiveCount(), closed.views);
    EXPECT_EQ(CBitmap::getLiveCount(), closed.bitmaps);
    // Idle and close must also cope with an editor whose open failed.
    gui->idle();
    gui->close();
    if (display) setenv("DISPLAY", saved.c_str(), 1);
    else unsetenv("DISPLAY");
}

TEST_F(EditorTest, ParametersFromOtherThreadsWhileWindowsComeAndGo) {
    std::atomic<bool> stop{false};
    std::thread automation([&] {
        float x = 0;
        for (int32_t i = 0; !stop.load(); ++i) {
            // Steps of 1/16 are exact in a float, so x reaches exactly 1 before it returns to 0.
            x = x >= 1 ? 0 : x + 0.0625f;
            effect->setParameter(i % kNumParameters, x);
            std::this_thread::yield();
        }
    });
    std::thread audio([&] {
        std::vector<float> left(64, 0.5f), right(64, -0.5f);
        // Input and output are the same buffers, so each block is processed in place and its
        // result feeds the next.
        float* in[] = {left.data(), right.data()};
        float* out[] = {left.data(), right.data()};
        while (!stop.load()) effect->processReplacing(in, out, 64);
    });
    for (int i = 0; i < 30; ++i) {
        openWindow();
        idleAt(fakeTick + 10);
        // The meter source is engine state that blocks read: written under the lock.
        clickCentre(find<COnOffButton>(101, "COnOffButton"));
        gui->close();
    }
    // Both threads use the effect, so they must have ended before the values are compared;
    // otherwise a parameter could change between the two reads.
    stop = true;
    automation.join();
    audio.join();
    openWindow();
    // Starts at 1 because tag 0 is shared by the caption strip and a knob, which makes a lookup by
    // tag alone ambiguous.
    for (int32_t i = 1; i <= kDither; ++i)
        EXPECT_EQ(gui->findControl(i)->getValue(), effect->getParameter(i)) << "parameter " << i;
}

}  // namespace
