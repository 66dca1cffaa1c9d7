// The editor on a scaled screen: every control drawn from the artwork at that
// scale where the layout puts it times the scale, text drawn at the image's
// resolution, and the mouse and wheel measured in window pixels.
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "artwork.h"
#include "canimknob.h"
#include "canvas.h"
#include "cmoviebitmap.h"
#include "cn_button.h"
#include "conoffbutton.h"
#include "editor_fixture.h"
#include "offscreen/offscreen_image.h"

namespace {

// The artwork's frames at one scale, drawn by the generator's own code.
class Artwork {
public:
    explicit Artwork(double scale) : scale(scale) {}
    ~Artwork() {
        for (auto& drawn : frames) cairo_surface_destroy(drawn.second);
    }
    Artwork(const Artwork&) = delete;
    Artwork& operator=(const Artwork&) = delete;

    // One pixel of frame `frame` of asset id, premultiplied 0xAARRGGBB; 0 outside.
    uint32_t pixel(int32_t id, int32_t frame, int32_t x, int32_t y) {
        cairo_surface_t*& surface = frames[{id, frame}];
        if (!surface) surface = artwork::drawAsset(id, artwork::Target{scale, frame});
        if (x < 0 || y < 0 || x >= cairo_image_surface_get_width(surface) ||
            y >= cairo_image_surface_get_height(surface))
            return 0;
        cairo_surface_flush(surface);
        const auto* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
        const uint32_t p = reinterpret_cast<const uint32_t*>(row)[x];
        return cairo_image_surface_get_format(surface) == CAIRO_FORMAT_RGB24 ? p | 0xFF000000u : p;
    }

private:
    double scale;
    std::map<std::pair<int32_t, int32_t>, cairo_surface_t*> frames;
};

int32_t shownFrame(CView* view) {
    if (view->isTypeOf("CAnimKnob")) return static_cast<CAnimKnob*>(view)->frameForValue();
    if (view->isTypeOf("CMovieBitmap")) return static_cast<CMovieBitmap*>(view)->frameForValue();
    auto* control = static_cast<CControl*>(view);
    if (view->isTypeOf("CNButton")) {
        const int32_t states = static_cast<CNButton*>(view)->getStateCount();
        return static_cast<int32_t>(control->getValue() * static_cast<float>(states - 1));
    }
    return control->getValue() == 0 ? 0 : 1;
}

// The luminance steps between horizontal neighbours inside an image area.
double steepestStep(CFrame* frame, const CRect& area) {
    double steepest = 0;
    const auto luminance = [](uint32_t p) {
        return 0.3 * ((p >> 16) & 0xff) + 0.59 * ((p >> 8) & 0xff) + 0.11 * (p & 0xff);
    };
    for (int32_t y = area.top; y < area.bottom; ++y)
        for (int32_t x = area.left + 1; x < area.right; ++x)
            steepest = std::max(steepest, std::fabs(luminance(frame->pixelAt(x, y)) - luminance(frame->pixelAt(x - 1, y))));
    return steepest;
}

class ScaledEditorTest : public EditorTest, public ::testing::WithParamInterface<double> {};

TEST_P(ScaledEditorTest, EveryControlShowsTheArtworkDrawnAtTheScale) {
    const double scale = GetParam();
    ASSERT_TRUE(artwork::loadFonts());
    effect->setProgram(1);
    gui->setHostScale(scale);
    EXPECT_EQ(gui->getRect(), toolkit::toImage(CRect(0, 0, 672, 504), scale));
    openWindow();
    clickCentre(find<COnOffButton>(105, "COnOffButton"));  // in window pixels, which at 1x are the image's
    if (scale != 1) {
        const CRect& arrow = find<COnOffButton>(105, "COnOffButton")->getViewSize();
        const CRect at = toolkit::toImage(arrow, scale);
        click(CPoint((at.left + at.right) / 2, (at.top + at.bottom) / 2));
        click(CPoint((at.left + at.right) / 2, (at.top + at.bottom) / 2));
    }
    gui->idle();
    ASSERT_EQ(frame()->getImageSize(), gui->getRect());

    Artwork art(scale);
    const CRect image = frame()->getImageSize();
    const CRect label = toolkit::toImage(CRect(1, 1, 100, 10), scale);
    int32_t checked = 0;
    for (int32_t i = 1; i < frame()->getNbViews(); ++i) {
        CView* view = frame()->getView(i);
        if (view->getBackground() == nullptr) continue;
        SCOPED_TRACE("view " + std::to_string(i) + " tag " + std::to_string(static_cast<CControl*>(view)->getTag()));
        const CRect area = toolkit::toImage(view->getViewSize(), scale).intersection(image);
        int32_t mismatches = 0;
        for (int32_t y = area.top; y < area.bottom; ++y)
            for (int32_t x = area.left; x < area.right; ++x) {
                if (label.pointInside(CPoint(x, y))) continue;
                // The panel, then every control over it, as the layout places them times the scale.
                uint32_t expected = art.pixel(100, 0, x, y);
                for (int32_t j = 0; j < frame()->getNbViews(); ++j) {
                    CView* other = frame()->getView(j);
                    const CRect at = toolkit::toImage(other->getViewSize(), scale);
                    if (other->getBackground() == nullptr || !at.pointInside(CPoint(x, y))) continue;
                    const int32_t id = other->getBackground()->getResourceId();
                    expected = over(art.pixel(id, shownFrame(other), x - at.left, y - at.top), expected);
                }
                if (!near(frame()->pixelAt(x, y), expected)) ++mismatches;
                ++checked;
            }
        EXPECT_EQ(mismatches, 0);
    }
    EXPECT_GT(checked, 100000 * scale * scale);
}

TEST_P(ScaledEditorTest, TextIsDrawnAtTheImagesResolution) {
    const double scale = GetParam();
    gui->setHostScale(scale);
    openWindow();
    gui->idle();
    const CRect label = toolkit::toImage(CRect(1, 1, 100, 10), scale);
    // Text drawn at the resolution keeps edges as steep as at 1x; an enlarged
    // copy would smear them over several pixels.
    const double steepest = steepestStep(frame(), label);
    gui->close();
    gui->setHostScale(1);
    openWindow();
    gui->idle();
    EXPECT_GT(steepest, 0.8 * steepestStep(frame(), CRect(1, 1, 100, 10)));
    EXPECT_GT(steepest, 60);
}

// A drag of the same distance in window pixels (scale times as many image
// pixels) turns a knob as far at every scale, and hit areas grow with the scale.
TEST_P(ScaledEditorTest, MouseAndWheelWorkInWindowPixels) {
    const double scale = GetParam();
    const auto turned = [&](double at, int32_t mode) {
        gui->setHostScale(at);
        gui->setKnobMode(mode);
        effect->setParameter(kThreshold, 0.4f);
        openWindow();
        CAnimKnob* knob = find<CAnimKnob>(kThreshold, "CAnimKnob");
        const float before = knob->getValue();
        const CRect r = toolkit::toImage(knob->getViewSize(), at);
        const CPoint start((r.left + r.right) / 2, r.bottom - 2);
        const CPoint end(r.right - 2, (r.top + r.bottom) / 2 - toolkit::toImage(30, at));
        frame()->onMouseDown(start, kLButton);
        frame()->onMouseMoved(end, kLButton);
        frame()->onMouseUp(end, 0);
        const float change = knob->getValue() - before;
        gui->close();
        return change;
    };
    for (const int32_t mode : {kLinearMode, kCircularMode, kRelativCircularMode}) {
        SCOPED_TRACE("knob mode " + std::to_string(mode));
        const float atOne = turned(1, mode);
        EXPECT_NE(atOne, 0.0f);
        EXPECT_NEAR(turned(scale, mode), atOne, 0.02f);
    }

    gui->setHostScale(scale);
    openWindow();
    CAnimKnob* knob = find<CAnimKnob>(kRatio, "CAnimKnob");
    const float before = knob->getValue();
    // Inside the scaled knob, outside its rectangle at 1x.
    const CRect r = toolkit::toImage(knob->getViewSize(), scale);
    EXPECT_TRUE(frame()->onWheel(CPoint(r.right - 2, r.bottom - 2), 1.0f, 0));
    EXPECT_GT(knob->getValue(), before);
}

INSTANTIATE_TEST_SUITE_P(Scales, ScaledEditorTest, ::testing::Values(1.5, 2.0),
                         [](const ::testing::TestParamInfo<double>& info) {
                             return info.param == 1.5 ? std::string("OneAndAHalf") : std::string("Two");
                         });

}  // namespace
