#include "screenshot.h"

#include <cctype>
#include <cstdlib>
#include <memory>
#include <new>

#include "cframe.h"
#include "failure.h"
#include "pelta_gui.h"
#include "shell/plugin.h"

namespace render {

namespace {

intptr_t VST2_CALL screenshotHost(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
    return opcode == audioMasterVersion ? kVstVersion : 0;
}

std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// As for rendering: the exact name, then the name in any case, then the number.
int32_t programNumber(::plugin& effect, const std::string& name) {
    char text[kProgramNameChars + 1] = {};
    for (const bool ignoreCase : {false, true}) {
        for (int32_t i = 0; i < kNumPrograms; ++i) {
            effect.getProgramNameIndexed(0, i, text);
            if (ignoreCase ? lower(text) == lower(name) : name == text) return i;
        }
    }
    char* end = nullptr;
    const long number = std::strtol(name.c_str(), &end, 10);
    if (!name.empty() && *end == '\0' && number >= 0 && number < kNumPrograms) return static_cast<int32_t>(number);
    throw Failure("unknown program '" + name + "' (see pelta-render --list)");
}

}  // namespace

void writeScreenshot(const std::string& path, const std::string& program, Captions captions) {
    std::unique_ptr<::plugin> effect;
    try {
        effect = std::make_unique<::plugin>(screenshotHost);
    } catch (const std::bad_alloc&) {
        throw Failure("out of memory while building the effect");
    }
    if (!program.empty()) effect->setProgram(programNumber(*effect, program));
    if (captions == Captions::english) PeltaGUI::setLanguageChoice(1.0f);
    if (captions == Captions::russian) PeltaGUI::setLanguageChoice(0.0f);

    PeltaGUI* editor = effect->editor();
    if (!editor->open(nullptr)) throw Failure("cannot draw the editor window");
    editor->idle();
    if (!editor->getFrame()->writePng(path.c_str())) throw Failure("cannot write '" + path + "'");
}

}  // namespace render
