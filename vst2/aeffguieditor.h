#pragma once
// The VST2 face of a toolkit editor: the host's editor opcodes, which the
// effect's dispatcher hands to its AEffEditor, go to the toolkit editor; the
// rectangle is the editor's, in the binary interface's 16-bit form.
#include <cstdint>

#include "aeffeditor.h"

class AudioEffect;
class CEditor;
class CFrame;

class AEffGUIEditor : public AEffEditor {
public:
    // Registers itself as the effect's editor (which sets the has-editor flag).
    // The toolkit editor outlives this glue.
    AEffGUIEditor(AudioEffect* effect, CEditor& editor);

    bool getRect(ERect** rect) override;
    bool open(void* parent) override;
    void close() override;
    void idle() override;
    bool onKeyDown(int32_t character, int32_t virtualKey, int32_t modifiers) override;
    bool onKeyUp(int32_t character, int32_t virtualKey, int32_t modifiers) override;
    bool onWheel(float distance) override;
    // kVstKnobModeCircular, ...RelativeCircular, ...Linear.
    bool setKnobMode(int32_t mode) override;

    CFrame* getFrame() const;
    CEditor& toolkitEditor() const { return editor; }

private:
    CEditor& editor;
    ERect rect{};
};
