// The user's zoom: the option line that sets it, the host asked for the new
// size (and a refusal keeping the window as it was), and the settings file
// that keeps it across sessions.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "cn_button.h"
#include "conoffbutton.h"
#include "editor_fixture.h"
#include "offscreen/offscreen_image.h"
#include "user_settings.h"

namespace {

using layout::kOptionsArrowTag;
using layout::kZoomTag;

class ZoomTest : public EditorTest {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() / ("pelta-zoom-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
        EditorTest::SetUp();
    }
    void TearDown() override {
        EditorTest::TearDown();
        PeltaGUI::setUserZoom(0);
        std::filesystem::remove_all(folder);
        ::unsetenv("XDG_CONFIG_HOME");
    }
    std::string settingsText() const {
        std::ifstream in(folder / "pelta" / "settings");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Opens the option column and clicks the zoom line, then lets idle apply it.
    void clickZoom(int32_t buttons = kLButton) {
        if (frame()->getNbViews() < 25) clickCentre(find<COnOffButton>(kOptionsArrowTag, "COnOffButton"));
        CNButton* zoom = find<CNButton>(kZoomTag, "CNButton");
        ASSERT_NE(zoom, nullptr);
        const CRect r = toolkit::toImage(zoom->getViewSize(), frame()->getScale());
        click(CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2), buttons);
        gui->idle();
    }

    std::filesystem::path folder;
};

TEST_F(ZoomTest, TheZoomLineStepsThroughTheScalesAsksTheHostAndIsKept) {
    std::vector<std::pair<int32_t, int32_t>> asked;
    bool hostAgrees = true;
    gui->setResizeRequest([&](int32_t width, int32_t height) {
        asked.emplace_back(width, height);
        return hostAgrees;
    });
    gui->setHostScale(0);
    openWindow();
    clickZoom();  // Auto to 100%: the same size, nothing to ask
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(PeltaGUI::getUserZoom(), 1.0);
    EXPECT_NE(settingsText().find("zoom=1\n"), std::string::npos);
    clickZoom();  // 125%
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], std::make_pair(840, 630));
    EXPECT_EQ(frame()->getScale(), 1.25);
    EXPECT_EQ(gui->getRect(), CRect(0, 0, 840, 630));
    // The window was built again with the option column still out.
    EXPECT_NE(find<CNButton>(kZoomTag, "CNButton"), nullptr);
    EXPECT_NE(settingsText().find("zoom=1.25\n"), std::string::npos);

    // A host that keeps its window's size keeps the editor's too.
    hostAgrees = false;
    clickZoom();
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(frame()->getScale(), 1.25);
    EXPECT_EQ(gui->getRect(), CRect(0, 0, 840, 630));
    EXPECT_EQ(PeltaGUI::getUserZoom(), 1.25);
    EXPECT_NE(settingsText().find("zoom=1.25\n"), std::string::npos);

    // The user's zoom rules over the host's scale.
    hostAgrees = true;
    gui->setHostScale(2);
    EXPECT_EQ(frame()->getScale(), 1.25);
    // Control + click goes back to Auto, where the host's scale holds.
    clickZoom(kLButton | kControl);
    EXPECT_EQ(PeltaGUI::getUserZoom(), 0.0);
    EXPECT_EQ(frame()->getScale(), 2.0);
    EXPECT_NE(settingsText().find("zoom=auto\n"), std::string::npos);
}

TEST_F(ZoomTest, TheSettingsFileKeepsOtherLinesAndIgnoresWhatIsNotAZoom) {
    EXPECT_EQ(user_settings::path(), (folder / "pelta" / "settings").string());
    EXPECT_EQ(user_settings::readZoom(), 0.0) << "no file";
    ASSERT_TRUE(user_settings::writeZoom(1.5));
    EXPECT_EQ(user_settings::readZoom(), 1.5);
    {
        std::ofstream out(folder / "pelta" / "settings", std::ios::app);
        out << "colour=dark\n";
    }
    ASSERT_TRUE(user_settings::writeZoom(2.5));
    EXPECT_EQ(settingsText(), "colour=dark\nzoom=2.5\n");
    EXPECT_EQ(user_settings::readZoom(), 2.5);
    for (const char* bad : {"zoom=0.5\n", "zoom=9\n", "zoom=nan\n", "zoom=2x\n", "zoom=\n", "zoom=auto\n"}) {
        SCOPED_TRACE(bad);
        std::ofstream(folder / "pelta" / "settings", std::ios::trunc) << bad;
        EXPECT_EQ(user_settings::readZoom(), 0.0);
    }
    // A relative XDG_CONFIG_HOME is not a configuration folder: HOME's is used.
    ::setenv("XDG_CONFIG_HOME", "relative", 1);
    EXPECT_EQ(user_settings::path(), std::string(std::getenv("HOME")) + "/.config/pelta/settings");
    // A folder that cannot be made fails the write without harm.
    const std::filesystem::path blocker = folder / "file";
    std::filesystem::create_directories(folder);
    std::ofstream(blocker) << "x";
    ::setenv("XDG_CONFIG_HOME", blocker.c_str(), 1);
    EXPECT_FALSE(user_settings::writeZoom(2));
}

}  // namespace
