#pragma once
// The effect side of the binary interface: owns the AEffect record, turns the
// host's calls on it into virtual calls, and calls the host back.
#include <cstdint>

#include "aeffect.h"

class AEffEditor;

class AudioEffect {
public:
    AudioEffect(HostCallback host, int32_t numPrograms, int32_t numParams);
    // Deletes the registered editor.
    virtual ~AudioEffect();
    AudioEffect(const AudioEffect&) = delete;
    AudioEffect& operator=(const AudioEffect&) = delete;

    AEffect* getAeffect() { return &cEffect; }

    // Every opcode the effect answers; an unknown one answers 0 and changes nothing.
    // effClose calls close(); the record's dispatcher then deletes the effect.
    virtual intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);

    virtual void open() {}
    virtual void close() {}
    virtual void suspend() {}
    virtual void resume() {}
    virtual void setSampleRate(float) {}
    virtual void setBlockSize(int32_t frames) { blockSize = frames; }

    virtual void processReplacing(float** inputs, float** outputs, int32_t sampleFrames) = 0;
    virtual void processDoubleReplacing(double**, double**, int32_t) {}

    virtual void setParameter(int32_t, float) {}
    virtual float getParameter(int32_t) { return 0; }
    // setParameter, then tells the host that the parameter moved.
    virtual void setParameterAutomated(int32_t index, float value);
    // The start and end of a user's gesture on a parameter, for the host's undo
    // and automation recording; true when the host took note.
    bool beginEdit(int32_t index) { return callHost(audioMasterBeginEdit, index) != 0; }
    bool endEdit(int32_t index) { return callHost(audioMasterEndEdit, index) != 0; }

    // The dispatcher hands these text pointers over only when they are not null.
    virtual void getParameterName(int32_t, char*) {}
    virtual void getParameterLabel(int32_t, char*) {}
    virtual void getParameterDisplay(int32_t, char*) {}

    // The dispatcher passes only program numbers within 0..numPrograms-1.
    virtual void setProgram(int32_t program) { curProgram = program; }
    virtual int32_t getProgram() { return curProgram; }
    virtual void setProgramName(char*) {}
    virtual void getProgramName(char*) {}

    // Registers the editor (owned from then on) and sets or clears the editor flag.
    void setEditor(AEffEditor* newEditor);
    AEffEditor* getEditor() const { return editor; }

    int32_t getBlockSize() const { return blockSize; }

protected:
    // A missing host answers 0 to everything.
    intptr_t callHost(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0) const;

    void setNumInputs(int32_t n) { cEffect.numInputs = n; }
    void setNumOutputs(int32_t n) { cEffect.numOutputs = n; }
    void setInitialDelay(int32_t frames) { cEffect.initialDelay = frames; }
    void setUniqueID(int32_t id) { cEffect.uniqueID = id; }
    void setVersion(int32_t version) { cEffect.version = version; }
    void addFlags(int32_t flags) { cEffect.flags |= flags; }

    const int32_t numPrograms;
    const int32_t numParams;

private:
    HostCallback host;
    AEffEditor* editor = nullptr;
    int32_t curProgram = 0;
    int32_t blockSize = 1024;
    AEffect cEffect{};
};
