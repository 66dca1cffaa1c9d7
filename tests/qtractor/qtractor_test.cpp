// Pelta.clap in Debian's Qtractor 0.9.31: its plug-in scanner, fed the files
// that CLAP_PATH holds as Qtractor feeds it; and Qtractor itself on JACK's dummy
// driver under Xvfb, with a configuration folder of its own and a stand-in for
// the ALSA sequencer (without one Qtractor starts no engine), loading a session
// with Pelta on a track, opening the editor embedded in its own window, and
// saving what a drag on a knob changed.
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "clap_abi.h"
#include "clap_plugin.h"
#include "host_programs.h"
#include "identity.h"
#include "layout.h"
#include "parameter_info.h"

// Last: Xlib's macros would clash with the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include "jack_server.h"
#include "x11_input.h"
#include "x11_windows.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using hosts::Child;
using hosts::waitFor;
using x11_test::closeWindow;
using x11_test::windowName;

std::string readFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A folder of its own for each run, removed at the end.
struct ScratchFolder {
    fs::path path = fs::temp_directory_path() / ("pelta-qtractor-" + std::to_string(getpid()));
    ScratchFolder() {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~ScratchFolder() { fs::remove_all(path); }
};

// Every .clap file below the folders of a CLAP_PATH, as Qtractor 0.9.31 finds
// them: the folders replace the default ones, and the search recurses.
std::vector<std::string> clapFilesOf(const std::string& clapPath) {
    std::vector<std::string> files;
    std::stringstream folders(clapPath);
    for (std::string folder; std::getline(folders, folder, ':');) {
        if (folder.empty() || !fs::is_directory(folder)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(folder, fs::directory_options::follow_directory_symlink))
            if (entry.path().extension() == ".clap") files.push_back(entry.path().string());
    }
    return files;
}

std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> out;
    std::stringstream in(line);
    for (std::string field; std::getline(in, field, '|');) out.push_back(field);
    return out;
}

TEST(QtractorScan, FindsPeltaFromClapPath) {
    ASSERT_TRUE(fs::exists(QTRACTOR_PLUGIN_SCAN)) << QTRACTOR_PLUGIN_SCAN << " is missing (Debian package qtractor)";
    ScratchFolder scratch;
    // Pelta in a sub-folder of the second folder; the first is empty.
    const fs::path empty = scratch.path / "empty", nested = scratch.path / "plugins" / "dynamics";
    fs::create_directories(empty);
    fs::create_directories(nested);
    const fs::path installed = nested / "Pelta.clap";
    fs::copy_file(PELTA_CLAP_PLUGIN, installed);
    const std::vector<std::string> files = clapFilesOf(empty.string() + ":" + (scratch.path / "plugins").string());
    ASSERT_EQ(files, std::vector<std::string>{installed.string()});

    std::string input;
    for (const std::string& file : files) input += "CLAP:" + file + "\n";
    std::ofstream(scratch.path / "input.txt") << input;
    const hosts::Outcome scan =
        hosts::run({"sh", "-c", hosts::quoted(QTRACTOR_PLUGIN_SCAN) + " < " + hosts::quoted((scratch.path / "input.txt").string())});
    ASSERT_EQ(scan.status, 0) << scan.output;
    // CLAP|name|audio in:out|MIDI in:out|controls in:out|flags|file|index|hash
    std::vector<std::string> line;
    std::stringstream lines(scan.output);
    for (std::string text; std::getline(lines, text);)
        if (text.rfind("CLAP|", 0) == 0) line = fields(text);
    ASSERT_EQ(line.size(), 9u) << scan.output;
    EXPECT_EQ(line[1], kPluginName);
    EXPECT_EQ(line[2], "2:2") << "audio channels of the main ports";
    EXPECT_EQ(line[3], "0:0") << "no note ports";
    EXPECT_EQ(line[4], std::to_string(pelta_clap::kParamCount) + ":0") << "automatable parameters, none read-only";
    for (const char* flag : {"GUI", "EXT", "RT"})
        EXPECT_NE(("," + line[5] + ",").find(std::string(",") + flag + ","), std::string::npos) << flag << " in " << line[5];
    EXPECT_EQ(line[6], installed.string());
    EXPECT_EQ(line[7], "0");
    EXPECT_TRUE(std::regex_match(line[8], std::regex("0x[0-9a-f]+"))) << line[8];

    // The scanner prints no vendor; Qtractor reads it from the descriptor when it
    // opens the plug-in's type, as here.
    void* module = dlopen(installed.c_str(), RTLD_LOCAL | RTLD_LAZY);
    ASSERT_NE(module, nullptr) << dlerror();
    const auto* entry = static_cast<const clap::plugin_entry*>(dlsym(module, "clap_entry"));
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(entry->init(installed.c_str()));
    const auto* factory = static_cast<const clap::plugin_factory*>(entry->get_factory(clap::PLUGIN_FACTORY_ID));
    ASSERT_NE(factory, nullptr);
    const clap::plugin_descriptor* descriptor = factory->get_plugin_descriptor(factory, 0);
    ASSERT_NE(descriptor, nullptr);
    EXPECT_STREQ(descriptor->vendor, kVendorName);
    EXPECT_STREQ(descriptor->name, kPluginName);
    entry->deinit();
    dlclose(module);
}

// ---- Qtractor itself ---------------------------------------------------------

std::vector<Window> childrenOf(Display* display, Window window) {
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    std::vector<Window> out;
    if (XQueryTree(display, window, &root, &parent, &children, &count) && children) {
        out.assign(children, children + count);
        XFree(children);
    }
    return out;
}

std::string topLevelNames(Display* display) {
    std::string out;
    for (Window w : childrenOf(display, DefaultRootWindow(display))) out += " \"" + windowName(display, w) + "\"";
    return out;
}

// A top-level window whose title holds text.
Window topLevelNamed(Display* display, const std::string& text) {
    for (Window w : childrenOf(display, DefaultRootWindow(display)))
        if (windowName(display, w).find(text) != std::string::npos) return w;
    return 0;
}

// A viewable window of the editor's size with no children, anywhere below window.
Window editorBelow(Display* display, Window window) {
    for (Window child : childrenOf(display, window)) {
        XWindowAttributes a;
        if (XGetWindowAttributes(display, child, &a) && a.map_state == IsViewable &&
            a.width == layout::kWindow.right && a.height == layout::kWindow.bottom &&
            childrenOf(display, child).empty())
            return child;
        if (Window found = editorBelow(display, child)) return found;
    }
    return 0;
}

// The track list's plug-in entry: its green "active" lamp in the bus column of
// the first track, left of the plug-in's name.
bool findPluginLamp(Display* display, Window mainWindow, int& x, int& y) {
    constexpr int kLeft = 140, kTop = 150, kWidth = 70, kHeight = 80;
    XImage* image = XGetImage(display, mainWindow, kLeft, kTop, kWidth, kHeight, AllPlanes, ZPixmap);
    if (!image) return false;
    bool found = false;
    for (int j = 0; j < kHeight && !found; ++j)
        for (int i = 0; i < kWidth && !found; ++i) {
            const unsigned long p = XGetPixel(image, i, j);
            const int r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
            if (g > 170 && r < 110 && b < 110) {
                x = kLeft + i;
                y = kTop + j;
                found = true;
            }
        }
    XDestroyImage(image);
    return found;
}

// The plain value Qtractor saved for the parameter of that name, or NaN.
double savedParameter(const std::string& session, const std::string& name) {
    // Qt writes the attributes in any order.
    const std::regex param("<param [^>]*name=\"" + std::regex_replace(name, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") +
                           "\"[^>]*>([^<]*)</param>");
    std::smatch m;
    return std::regex_search(session, m, param) ? std::atof(m[1].str().c_str()) : std::nan("");
}

// A session of one stereo audio track, monitored so that Qtractor runs its
// plug-ins, with Pelta on it at its defaults.
std::string sessionWithPelta(const fs::path& folder, const std::string& plugin) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE qtractorSession>\n"
           "<session name=\"pelta\" version=\"Qtractor 0.9.31\">\n"
           " <properties>\n  <directory>" + folder.string() + "</directory>\n"
           "  <sample-rate>48000</sample-rate>\n </properties>\n"
           " <tracks>\n  <track type=\"audio\" name=\"Audio 1\">\n"
           "   <state>\n    <monitor>1</monitor>\n   </state>\n"
           "   <plugins>\n    <plugin type=\"CLAP\">\n"
           "     <filename>" + plugin + "</filename>\n     <index>0</index>\n"
           "     <label>" + kPluginName + "</label>\n     <activated>1</activated>\n"
           "    </plugin>\n   </plugins>\n  </track>\n </tracks>\n</session>\n";
}

// Asks Qtractor to save its session (SIGUSR1, its session-manager hook) and
// waits until the file is written anew.
std::string saveSession(const Child& qtractor, const fs::path& file) {
    const auto before = fs::last_write_time(file);
    const std::string old = readFile(file);
    kill(qtractor.pid, SIGUSR1);
    std::string text;
    waitFor([&] {
        if (fs::last_write_time(file) == before) return false;
        text = readFile(file);
        return text.find("</session>") != std::string::npos && text != old;
    }, 10000ms);
    return text;
}

TEST(QtractorSession, LoadsPeltaOpensTheEditorAndSavesADrag) {
    ASSERT_HOST("qtractor", "qtractor");
    ASSERT_HOST("jackd", "jackd2");
    ASSERT_HOST("jack_wait", "jackd2");
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr) << "no X display: this test runs on Xvfb (Debian package xvfb)";

    ScratchFolder scratch;
    const fs::path home = scratch.path / "home", clapFolder = scratch.path / "clap";
    fs::create_directories(home);
    fs::permissions(home, fs::perms::owner_all);
    fs::create_directories(clapFolder);
    const fs::path plugin = clapFolder / "Pelta.clap";
    fs::copy_file(PELTA_CLAP_PLUGIN, plugin);
    const fs::path session = scratch.path / "pelta.qtr";
    std::ofstream(session) << sessionWithPelta(scratch.path, plugin.string());

    jack_test::JackServer jack("pelta-qtractor-" + std::to_string(getpid()),
                               {"HOME=" + home.string(), "XDG_CONFIG_HOME=" + (home / ".config").string(),
                                "XDG_CACHE_HOME=" + (home / ".cache").string(), "XDG_RUNTIME_DIR=" + home.string(),
                                "CLAP_PATH=" + clapFolder.string(), "LC_ALL=C"},
                               (scratch.path / "").string());
    std::string why;
    ASSERT_TRUE(jack.start("48000", "512", why)) << why;

    std::vector<std::string> qtractorEnvironment = jack.environment;
    qtractorEnvironment.push_back(std::string("LD_PRELOAD=") + PELTA_SEQUENCER_STAND_IN);
    // Qtractor on the session, its main window and the plug-in's entry in the
    // track list, which shows once the plug-in is on the track. Qtractor's
    // connection to JACK fails now and then while other servers start (it then
    // shows an error and keeps its untitled session): started again then.
    int lampX = 0, lampY = 0;
    const auto openSession = [&](Child& qtractor, const std::string& log) {
        Window window = 0;
        for (int attempt = 0; attempt < 3 && !window; ++attempt) {
            qtractor.start({"qtractor", session.string()}, qtractorEnvironment, (scratch.path / log).string());
            waitFor([&] {
                window = topLevelNamed(display, session.string());
                return window != 0 || topLevelNamed(display, "Error") != 0;
            }, 20000ms);
            if (window) break;
            kill(qtractor.pid, SIGKILL);
            qtractor.wait(5000ms);
        }
        if (window && !waitFor([&] { return findPluginLamp(display, window, lampX, lampY); }, 10000ms)) return Window(0);
        return window;
    };
    // Closing the main window of a saved session quits Qtractor, which tears
    // the plug-in down on the way: no crash, status 0. Late events from the
    // plug-in may reach Qtractor after a save and mark the session modified again
    // (its title says so), and then it would ask whether to save: saved until it
    // stays clean.
    const auto quit = [&](Child& qtractor, Window window) {
        auto cleanSince = std::chrono::steady_clock::now();
        EXPECT_TRUE(waitFor([&] {
            if (windowName(display, window).find("modified") == std::string::npos)
                return std::chrono::steady_clock::now() - cleanSince > 2000ms;
            saveSession(qtractor, session);
            cleanSince = std::chrono::steady_clock::now();
            return false;
        }, 30000ms)) << windowName(display, window);
        closeWindow(display, window);
        EXPECT_EQ(qtractor.wait(20000ms), 0) << "windows:" << topLevelNames(display) << "\n" << qtractor.output();
    };

    Child qtractor;
    const Window mainWindow = openSession(qtractor, "qtractor.log");
    ASSERT_NE(mainWindow, 0u) << "Qtractor showed no session with the plug-in on its track; windows:"
                              << topLevelNames(display) << "\n" << qtractor.output();

    const std::string loaded = saveSession(qtractor, session);
    ASSERT_NE(loaded.find("<plugin type=\"CLAP\">"), std::string::npos) << loaded;
    EXPECT_NE(loaded.find("<config key=\"state\">"), std::string::npos) << "no state saved:\n" << loaded;
    const char* threshold = kParameterDefinitions[kThreshold].name;
    const double before = savedParameter(loaded, threshold);
    ASSERT_FALSE(std::isnan(before)) << "no saved value of " << threshold << ":\n" << loaded;

    // A double click on the entry opens the editor, embedded in a window of Qtractor's.
    x11_test::click(display, mainWindow, lampX + 20, lampY);
    x11_test::click(display, mainWindow, lampX + 20, lampY);
    Window editor = 0;
    ASSERT_TRUE(waitFor([&] { return (editor = editorBelow(display, DefaultRootWindow(display))) != 0; }, 10000ms))
        << "no editor window:\n" << qtractor.output();
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    XQueryTree(display, editor, &root, &parent, &children, &count);
    if (children) XFree(children);
    EXPECT_NE(parent, root) << "the editor is not embedded";

    // A drag on the threshold knob: from 12 o'clock round to the right and down.
    const layout::Rect knob = [] {
        for (const layout::KnobPlace& k : layout::kKnobs)
            if (k.tag == kThreshold) return k.rect;
        return layout::Rect{};
    }();
    const int cx = (knob.left + knob.right) / 2;
    x11_test::moveTo(display, editor, cx, knob.top + 8);
    XTestFakeButtonEvent(display, Button1, True, 0);
    XSync(display, False);
    for (int step = 1; step <= 10; ++step) {
        x11_test::moveTo(display, editor, cx + 4 * step, knob.top + 8 + 6 * step);
        usleep(30000);
    }
    XTestFakeButtonEvent(display, Button1, False, 0);
    XSync(display, False);

    std::string dragged;
    EXPECT_TRUE(waitFor([&] {
        dragged = saveSession(qtractor, session);
        return savedParameter(dragged, threshold) != before;
    }, 10000ms)) << "the drag did not reach Qtractor's " << threshold << " (" << before << "):\n" << dragged;
    std::printf("Qtractor saved %s as %g before the drag and %g after it\n", threshold, before,
                savedParameter(dragged, threshold));

    quit(qtractor, mainWindow);

    // Loaded again, the session gives Pelta its state right after activation:
    // the dragged value comes back from the state alone, with the parameter
    // values Qtractor keeps beside it taken out of the file.
    std::string text = readFile(session);
    const double saved = savedParameter(text, threshold);
    const size_t params = text.find("<params>"), paramsEnd = text.find("</params>");
    ASSERT_TRUE(params != std::string::npos && paramsEnd != std::string::npos) << text;
    text.erase(params, paramsEnd + std::strlen("</params>") - params);
    std::ofstream(session) << text;
    Child reloaded;
    const Window again = openSession(reloaded, "reloaded.log");
    ASSERT_NE(again, 0u) << "Qtractor did not load the saved session; windows:" << topLevelNames(display) << "\n"
                         << reloaded.output();
    kill(reloaded.pid, SIGUSR1);
    std::string restored;
    EXPECT_TRUE(waitFor([&] {
        restored = readFile(session);
        return savedParameter(restored, threshold) == saved;
    }, 10000ms)) << threshold << " was saved as " << saved << ", and after loading:\n" << restored;
    quit(reloaded, again);
    XCloseDisplay(display);
}

}  // namespace
