// The VST3 view under a real X server (Xvfb): a test host gives it a frame with
// a run loop, attaches it to an X window, drives the run loop's timer, clicks a
// control through XTest and sees the edit arrive at the component handler.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <tuple>
#include <vector>

#include "effect.h"
#include "ccontrol.h"
#include "cframe.h"
#include "layout.h"
#include "pelta_gui.h"
#include "vst3_abi.h"

// Last: Xlib's macros (None, Bool, Status) would clash with the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include "x11_input.h"
#include "x11_windows.h"

namespace {

using namespace vst3;

// The frame, which also answers IRunLoop, as Ardour 7's does.
class HostFrame final : public IPlugFrame, public linux_ui::IRunLoop {
public:
    // Handlers in order of registration, held as plain pointers without a reference. A view must
    // unregister its handler before it goes away, or tick() would call a dead object; the tests
    // check that the list is empty after removed().
    std::vector<linux_ui::ITimerHandler*> timers;
    // Whether resizeView gives the view its size (calling onSize at once, as
    // Ardour does), and the sizes asked for.
    bool resizes = false;
    // Width and height of each resizeView call, recorded even when the request is then refused.
    std::vector<std::pair<int32, int32>> asked;

    // The two bases are separate subobjects with their own vtables, so each ID needs its own cast.
    // FUnknown is answered through IPlugFrame, as a direct cast would be ambiguous. The result is
    // cleared first, so an unknown ID leaves null.
    tresult VST3_API queryInterface(const TUID iid, void** obj) override {
        *obj = nullptr;
        if (IPlugFrame::iid.matches(iid) || FUnknown::iid.matches(iid))
            *obj = static_cast<IPlugFrame*>(this);
        else if (linux_ui::IRunLoop::iid.matches(iid))
            *obj = static_cast<linux_ui::IRunLoop*>(this);
        return *obj ? kResultOk : kNoInterface;
    }
    // The fixture owns the frame as a member, so the count is constant and release() never
    // deletes.
    uint32 VST3_API addRef() override { return 1; }
    uint32 VST3_API release() override { return 1; }
    // When allowed, onSize runs before this returns, so the view is re-entered while still inside
    // its own request. When refused, the view is not called back.
    tresult VST3_API resizeView(IPlugView* view, ViewRect* size) override {
        asked.emplace_back(size->right - size->left, size->bottom - size->top);
        if (!resizes) return kResultFalse;
        return view->onSize(size);
    }
    // File descriptor events are refused, so under this host the editor has to get its work done
    // from the timer alone.
    tresult VST3_API registerEventHandler(linux_ui::IEventHandler*, FileDescriptor) override { return kResultFalse; }
    tresult VST3_API unregisterEventHandler(linux_ui::IEventHandler*) override { return kResultFalse; }
    // The interval is checked only for zero and not kept: tick() sets the pace.
    tresult VST3_API registerTimer(linux_ui::ITimerHandler* handler, TimerInterval ms) override {
        if (ms == 0) return kInvalidArgument;
        timers.push_back(handler);
        return kResultOk;
    }
    // Removes one entry, the first match, and reports an unknown handler with kResultFalse.
    tresult VST3_API unregisterTimer(linux_ui::ITimerHandler* handler) override {
        const auto found = std::find(timers.begin(), timers.end(), handler);
        if (found == timers.end()) return kResultFalse;
        timers.erase(found);
        return kResultOk;
    }
    // Fires every registered timer once, whatever interval it asked for. onTimer must not register
    // or unregister a timer, since that would change the vector under the loop.
    void tick() {
        for (linux_ui::ITimerHandler* timer : timers) timer->onTimer();
    }
};

// Records the edit calls in the order they arrive, so a test can check that an edit was begun
// before it was performed.
class Handler final : public IComponentHandler {
public:
    // The kind of call ('b' begin, 'p' perform, 'e' end), the parameter and the value, which is 0
    // for begin and end.
    std::vector<std::tuple<char, ParamID, double>> edits;

    tresult VST3_API queryInterface(const TUID, void** obj) override {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 VST3_API addRef() override { return 1; }
    uint32 VST3_API release() override { return 1; }
    tresult VST3_API beginEdit(ParamID id) override {
        edits.emplace_back('b', id, 0);
        return kResultOk;
    }
    tresult VST3_API performEdit(ParamID id, ParamValue value) override {
        edits.emplace_back('p', id, value);
        return kResultOk;
    }
    tresult VST3_API endEdit(ParamID id) override {
        edits.emplace_back('e', id, 0);
        return kResultOk;
    }
    tresult VST3_API restartComponent(int32) override { return kResultOk; }
};

class Vst3Editor : public ::testing::Test {
protected:
    void SetUp() override {
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr) << "no X display: run on Xvfb (scripts/setup.sh installs xvfb)";
        int event = 0, error = 0, major = 0, minor = 0;
        ASSERT_TRUE(XTestQueryExtension(display, &event, &error, &major, &minor)) << "no XTest extension";
        parent = newParent();
        // Language and zoom are set through the class and not the effect, so they could carry over
        // from an earlier test. Fixing them before the effect exists keeps the 672 by 504 size and
        // the click positions valid.
        PeltaGUI::setLanguageChoice(1.0f);
        PeltaGUI::setUserZoom(0);
        effect = new pelta3::Effect;
        effect->initialize(nullptr);
        effect->setComponentHandler(&handler);
    }
    // GoogleTest runs this even when an ASSERT in SetUp failed, hence the null checks. The effect
    // goes first, while the window, the display and the handler it was given still exist.
    void TearDown() override {
        if (effect) {
            effect->terminate();
            effect->release();
        }
        if (!display) return;
        if (parent) XDestroyWindow(display, parent);
        XCloseDisplay(display);
    }

    Window newParent() { return x11_test::newParentWindow(display); }
    // An X window ID is an integer, but attached() takes a pointer: the number itself travels in
    // the pointer and nothing is pointed to.
    void* handle(Window window) { return reinterpret_cast<void*>(static_cast<uintptr_t>(window)); }

    unsigned childrenOf(Window window) { return x11_test::childCount(display, window); }

    void click(int x, int y) { x11_test::click(display, parent, x, y); }

    // The host's run loop, about 60 times a second, until done() or two seconds.
    template <typename Done>
    bool tickUntil(Done done) {
        // 120 rounds of 16 ms are about 1.9 seconds. Each round ticks before it asks, so done()
        // sees what that tick handled, and the sleep gives the X server time to deliver input.
        for (int i = 0; i < 120; ++i) {
            frame.tick();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
        return false;
    }

    Display* display = nullptr;
    Window parent = 0;
    pelta3::Effect* effect = nullptr;
    HostFrame frame;
    Handler handler;
};

TEST_F(Vst3Editor, AClickReachesTheHostAsAnEdit) {
    IPlugView* view = effect->createView(kEditorViewType);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID), kResultTrue);
    EXPECT_EQ(view->isPlatformTypeSupported(kPlatformTypeHWND), kResultFalse);
    EXPECT_EQ(view->canResize(), kResultFalse);
    // The frame has to be set before attached(), because it is where the view finds the run loop
    // for its timer. The single timer is checked below.
    ASSERT_EQ(view->setFrame(&frame), kResultOk);
    ASSERT_EQ(view->attached(handle(parent), kPlatformTypeX11EmbedWindowID), kResultOk);
    ViewRect size{};
    ASSERT_EQ(view->getSize(&size), kResultOk);
    EXPECT_EQ(size.right - size.left, 672);
    EXPECT_EQ(size.bottom - size.top, 504);
    EXPECT_EQ(frame.timers.size(), 1u);

    // The options arrow, then the Dither line it unfolds: "High" steps to "Low".
    for (int i = 0; i < 10; ++i) frame.tick();
    click(8, 495);
    ASSERT_TRUE(tickUntil([&] {
        // The frame is fetched again on each poll and may be null. The type is checked before the
        // cast, since only then is getTag() valid on the view.
        CFrame* editorFrame = effect->editor().getFrame();
        for (int32_t i = 0; editorFrame && i < editorFrame->getNbViews(); ++i) {
            CView* control = editorFrame->getView(i);
            if (control->isTypeOf("COnOffButton") && static_cast<CControl*>(control)->getTag() == layout::kOptionsArrowTag)
                return static_cast<CControl*>(control)->getValue() == 1.0f;
        }
        return false;
    })) << "the click did not reach the editor";
    // Sent only after the arrow reads 1, because the Dither line takes clicks only once it is
    // unfolded.
    click(80, 495);
    ASSERT_TRUE(tickUntil([&] {
        return std::any_of(handler.edits.begin(), handler.edits.end(),
                           [](const auto& e) { return std::get<0>(e) == 'p' && std::get<1>(e) == kDither; });
    })) << "no performEdit of Dither";
    const auto perform = std::find_if(handler.edits.begin(), handler.edits.end(),
                                      [](const auto& e) { return std::get<0>(e) == 'p'; });
    // One step moves Dither to index 1, which the host receives as the normalized value 1.0. The
    // core must hold the same step, so host and effect agree after the click.
    EXPECT_DOUBLE_EQ(std::get<2>(*perform), 1.0);
    EXPECT_EQ(std::get<0>(handler.edits.front()), 'b');
    EXPECT_EQ(effect->effectCore().parameter(kDither).valueIndex(), 1);

    // The closing order used throughout: removed() while the frame is still set, so the timer can
    // be unregistered from it, then the frame is cleared, then the reference is released.
    EXPECT_EQ(view->removed(), kResultOk);
    EXPECT_TRUE(frame.timers.empty());
    view->setFrame(nullptr);
    view->release();
}

// The host's content scale: the window drawn at it, its new size asked of
// the frame, and a refused size leaving the window as it was.
TEST_F(Vst3Editor, TheContentScaleDrawsTheWindowAtItUnlessTheHostKeepsItsSize) {
    IPlugView* view = effect->createView(kEditorViewType);
    ASSERT_NE(view, nullptr);
    void* support = nullptr;
    // A successful query hands out a reference of its own, which scaling->release() gives back at
    // the end, separately from the view's.
    ASSERT_EQ(view->queryInterface(IPlugViewContentScaleSupport::iid.tuid(), &support), kResultOk);
    auto* scaling = static_cast<IPlugViewContentScaleSupport*>(support);
    // The size of the real X window and the size the view reports are read separately, so a view
    // that answers a new size without drawing it would be caught.
    const auto childSize = [&] { return x11_test::onlyChildSize(display, parent); };
    const auto viewSize = [&] {
        ViewRect size{};
        view->getSize(&size);
        return std::make_pair(size.right - size.left, size.bottom - size.top);
    };
    ASSERT_EQ(view->setFrame(&frame), kResultOk);
    EXPECT_EQ(scaling->setContentScaleFactor(0), kInvalidArgument);
    // Twice 672 by 504 is 1344 by 1008. With no window yet there is nothing to resize, so the
    // frame is not asked and the factor takes effect at attached().
    EXPECT_EQ(scaling->setContentScaleFactor(2), kResultTrue);
    EXPECT_TRUE(frame.asked.empty()) << "before attached the size is only answered";
    EXPECT_EQ(viewSize(), std::make_pair(1344, 1008));
    ASSERT_EQ(view->attached(handle(parent), kPlatformTypeX11EmbedWindowID), kResultOk);
    EXPECT_EQ(childSize(), std::make_pair(1344, 1008));

    frame.resizes = true;
    // 672 by 504 times 1.5 is 1008 by 756. The frame calls onSize inside this call, so view and
    // window already have the new size when it returns.
    EXPECT_EQ(scaling->setContentScaleFactor(1.5f), kResultTrue);
    ASSERT_EQ(frame.asked.size(), 1u);
    EXPECT_EQ(frame.asked[0], std::make_pair(1008, 756));
    EXPECT_EQ(viewSize(), std::make_pair(1008, 756));
    EXPECT_EQ(childSize(), std::make_pair(1008, 756));

    frame.resizes = false;
    // The frame refuses, so the factor must fall back to 1.5 as well as the sizes; a scale of 2 in
    // a window of 1008 by 756 would cut the drawing off.
    EXPECT_EQ(scaling->setContentScaleFactor(2), kResultFalse);
    EXPECT_EQ(viewSize(), std::make_pair(1008, 756));
    EXPECT_EQ(childSize(), std::make_pair(1008, 756));
    EXPECT_EQ(effect->editor().getFrame()->getScale(), 1.5);

    scaling->release();
    EXPECT_EQ(view->removed(), kResultOk);
    view->setFrame(nullptr);
    view->release();
}

TEST_F(Vst3Editor, AttachAndRemoveAHundredTimesLeavesNothingBehind) {
    // An ASSERT inside the lambda returns from that one cycle only, not from the test.
    const auto cycle = [&] {
        IPlugView* view = effect->createView(kEditorViewType);
        view->setFrame(&frame);
        ASSERT_EQ(view->attached(handle(parent), kPlatformTypeX11EmbedWindowID), kResultOk);
        // A second view cannot show the same editor at the same time.
        IPlugView* second = effect->createView(nullptr);
        EXPECT_EQ(second->attached(handle(parent), kPlatformTypeX11EmbedWindowID), kResultFalse);
        second->release();
        frame.tick();
        ASSERT_EQ(view->removed(), kResultOk);
        view->setFrame(nullptr);
        view->release();
        // Waits until the server has handled the requests sent so far, so the child count is taken
        // after the window was destroyed.
        XSync(display, False);
        EXPECT_EQ(childrenOf(parent), 0u);
        EXPECT_TRUE(frame.timers.empty());
    };
    const auto [before, after] = x11_test::heapAroundCycles(cycle);
    // The limit of 256 KiB is for all cycles together and leaves room for caches and allocator
    // slack, while a leaked editor per cycle should go beyond it.
    EXPECT_LT(after, before + 256 * 1024) << "heap grew from " << before << " to " << after << " bytes";
}

TEST_F(Vst3Editor, AParentDestroyedFirstDoesNoHarm) {
    IPlugView* view = effect->createView(kEditorViewType);
    view->setFrame(&frame);
    ASSERT_EQ(view->attached(handle(parent), kPlatformTypeX11EmbedWindowID), kResultOk);
    frame.tick();
    // The X server destroys child windows along with their parent, so the editor's window is gone
    // while the view still believes it is attached. The ticks and removed() must cope with that.
    XDestroyWindow(display, parent);
    XSync(display, False);
    // Cleared so that TearDown does not destroy the same window again.
    parent = 0;
    for (int i = 0; i < 5; ++i) frame.tick();
    EXPECT_EQ(view->removed(), kResultOk);
    view->setFrame(nullptr);
    view->release();

    // And the editor opens again in a new window.
    parent = newParent();
    // A new view on the same effect: the loss of the old window must not leave the editor marked
    // as in use, or attached() would refuse as it does for a second view.
    view = effect->createView(kEditorViewType);
    view->setFrame(&frame);
    EXPECT_EQ(view->attached(handle(parent), kPlatformTypeX11EmbedWindowID), kResultOk);
    frame.tick();
    EXPECT_EQ(view->removed(), kResultOk);
    view->release();
}

}  // namespace
