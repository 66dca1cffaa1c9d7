#include "screenshot.h"

#include <malloc.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>

#include "cframe.h"
#include "editor_effect.h"
#include "effect_core.h"
#include "failure.h"
#include "pelta_gui.h"

namespace render {

namespace {

// The editor's view of an effect core of its own; no host to tell of gestures.
class ScreenshotEffect : public EditorEffect {
public:
    EffectCore core;

    float parameterValue(int32_t index) override { return core.getParameter(index); }
    void parameterDisplay(int32_t index, char* text) override { core.parameterDisplay(index, text); }
    void beginGesture(int32_t) override {}
    void changeParameter(int32_t index, float value) override { core.setParameter(index, value); }
    void endGesture(int32_t) override {}
    MeterReading meterReading() override {
        const EffectCore::MeterReading reading = core.meterReading();
        return {reading.level, reading.limiterActivity};
    }
    bool takeClipFlags() override { return core.takeClipFlags(); }
    void setMeterShowsGain(bool showsGain) override { core.setMeterShowsGain(showsGain); }
    os::RecursiveLock& effectLock() override { return core.effectLock(); }
};

std::string lower(std::string text) {
    // tolower() is undefined for negative values other than EOF, hence the cast to unsigned char
    // first.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// As for rendering: the exact name, then the name in any case, then the number.
int32_t programNumber(const EffectCore& core, const std::string& name) {
    char text[kProgramNameChars + 1] = {};
    // Two full passes, so an exact match late in the list beats a match in another case near its
    // start.
    for (const bool ignoreCase : {false, true}) {
        for (int32_t i = 0; i < kNumPrograms; ++i) {
            core.programNameIndexed(i, text);
            if (ignoreCase ? lower(text) == lower(name) : name == text) return i;
        }
    }
    char* end = nullptr;
    const long number = std::strtol(name.c_str(), &end, 10);
    // The whole text must be a number counted from 0: "3" picks the fourth program, while "3x" and
    // an empty name are refused.
    if (!name.empty() && *end == '\0' && number >= 0 && number < kNumPrograms) return static_cast<int32_t>(number);
    throw Failure("unknown program '" + name + "' (see pelta-render --list)");
}

// The heap the process holds, in megabytes: what the open editor takes is the
// growth of it, its images and its painted frames being all on the heap.
double heapMegabytes() {
    const struct mallinfo2 heap = mallinfo2();
    return static_cast<double>(heap.uordblks + heap.hblkhd) / (1024 * 1024);
}

}  // namespace

ScreenshotCost writeScreenshot(const std::string& path, const std::string& program, Captions captions,
                               double scale) {
    std::unique_ptr<ScreenshotEffect> effect;
    std::unique_ptr<PeltaGUI> editor;
    try {
        effect = std::make_unique<ScreenshotEffect>();
        editor = std::make_unique<PeltaGUI>(*effect);
    } catch (const std::bad_alloc&) {
        throw Failure("out of memory while building the effect");
    }
    if (!program.empty()) effect->core.setProgram(programNumber(effect->core, program));
    if (captions == Captions::english) PeltaGUI::setLanguageChoice(1.0f);
    if (captions == Captions::russian) PeltaGUI::setLanguageChoice(0.0f);

    // The scale asked for, whatever zoom the user keeps for the editor.
    PeltaGUI::setUserZoom(0);
    const double memoryBefore = heapMegabytes();
    const auto start = std::chrono::steady_clock::now();
    editor->setHostScale(scale);
    if (!editor->open(nullptr)) throw Failure("cannot draw the editor window");
    editor->idle();
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    const ScreenshotCost cost{editor->getRect().width(), editor->getRect().height(), took.count(),
                              heapMegabytes() - memoryBefore};
    if (!editor->getFrame()->writePng(path.c_str())) throw Failure("cannot write '" + path + "'");
    return cost;
}

}  // namespace render
