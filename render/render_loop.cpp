/*
 * Pulls blocks from the source, runs them through the plug-in and writes the result, in float or
 * double from one template. The plug-in's output lags by the compensation, so that many frames are
 * dropped at the start and as much silence is fed in after the source ends. Input frames wait in a
 * FrameQueue until their delayed output arrives, which lets the difference peak compare matching
 * frames. Levels are gathered on both sides along the way, and for the plot too if it is asked
 * for.
 */
#include "render_loop.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "audio_file.h"
#include "level_windows.h"
#include "plugin.h"
#include "progress.h"

namespace render {

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Input frames waiting for the output frames they line up with.
class FrameQueue {
public:
    // A ring without a test for full or empty, so the caller must size it for the most frames that
    // can wait. At most the compensation is left over from earlier blocks and one block is added
    // before any pop, hence compensation + block: 100 and 512 need 612.
    FrameQueue(int64_t capacity, int channels)
        : samples(static_cast<size_t>(capacity * channels)), capacity(capacity), channels(channels) {}

    void push(const double* frame) {
        std::copy(frame, frame + channels, &samples[static_cast<size_t>(tail * channels)]);
        tail = (tail + 1) % capacity;
    }

    // The pointer leads into the ring and holds until a later push() overwrites that slot.
    const double* pop() {
        const double* frame = &samples[static_cast<size_t>(head * channels)];
        head = (head + 1) % capacity;
        return frame;
    }

private:
    std::vector<double> samples;
    int64_t capacity;
    int channels;
    int64_t head = 0;
    int64_t tail = 0;
};

template <typename Sample>
class Buffers {
public:
    Buffers(int channels, int32_t frames)
        : data(static_cast<size_t>(channels), std::vector<Sample>(static_cast<size_t>(frames), Sample(0))) {
        // Taken once all channels exist; they are not resized afterwards, so the pointers stay
        // valid. A copy of this object would still point into the original's samples.
        for (auto& channel : data) pointers.push_back(channel.data());
    }
    Sample** channels() { return pointers.data(); }
    Sample& at(int channel, int64_t frame) { return data[static_cast<size_t>(channel)][static_cast<size_t>(frame)]; }

private:
    std::vector<std::vector<Sample>> data;
    std::vector<Sample*> pointers;
};

template <typename Sample>
RenderResult run(Plugin& plugin, AudioSource& source, SoundFileWriter& writer, const RenderSettings& settings) {
    const int32_t block = settings.blockSize;
    const int inChannels = source.channels();
    const int outChannels = settings.outputChannels;
    // Plug-ins may touch both channels of a stereo pair whatever they report, so
    // there are always at least two buffers on each side.
    const int pluginInputs = std::max(plugin.numInputs(), 2);
    Buffers<Sample> inputs(pluginInputs, block);
    Buffers<Sample> outputs(std::max(plugin.numOutputs(), 2), block);
    std::vector<double> readBuffer(static_cast<size_t>(block * inChannels));
    std::vector<double> writeBuffer(static_cast<size_t>(block * outChannels));
    FrameQueue waiting(settings.compensation + block, inChannels);

    RenderResult result;
    result.input.resize(static_cast<size_t>(inChannels));
    result.output.resize(static_cast<size_t>(outChannels));
    result.differencePeak.assign(static_cast<size_t>(outChannels), 0.0);

    Progress progress(source.frames());
    const auto started = Clock::now();
    int64_t read = 0;
    int64_t flushed = 0;
    int64_t skipped = 0;
    bool ended = false;
    for (;;) {
        // A short read marks the end, and the source is not asked again. With 1000 frames, blocks
        // of 512 and a compensation of 100, the passes process 512, then 488 + 24 of silence, then
        // 76 of silence, and write 412, 512 and 76 frames. The fourth pass has nothing left and
        // ends the loop.
        const int64_t got = ended ? 0 : source.read(readBuffer.data(), block);
        if (got < block) ended = true;
        const int64_t silence = ended ? std::min<int64_t>(block - got, settings.compensation - flushed) : 0;
        const auto frames = static_cast<int32_t>(got + silence);
        if (frames == 0) break;
        flushed += silence;

        for (int64_t i = 0; i < got; ++i) {
            const double* frame = &readBuffer[static_cast<size_t>(i * inChannels)];
            waiting.push(frame);
            for (int c = 0; c < inChannels; ++c) {
                ChannelLevels& levels = result.input[static_cast<size_t>(c)];
                levels.peak = std::max(levels.peak, std::fabs(frame[c]));
                levels.sumSquares += frame[c] * frame[c];
            }
            // A mono file feeds both inputs; further inputs get silence.
            for (int c = 0; c < pluginInputs; ++c) {
                inputs.at(c, i) = c < 2 ? static_cast<Sample>(frame[std::min(c, inChannels - 1)]) : Sample(0);
            }
        }
        // The buffers still hold the previous block, so the flushing silence has to be written
        // out.
        for (int64_t i = got; i < frames; ++i) {
            for (int c = 0; c < pluginInputs; ++c) inputs.at(c, i) = Sample(0);
        }
        if (settings.plotLevels != nullptr) settings.plotLevels->input.add(readBuffer.data(), got, inChannels);

        const auto processStart = Clock::now();
        // Timed on its own, so that pluginSeconds leaves out reading, writing and statistics.
        plugin.process(inputs.channels(), outputs.channels(), frames);
        result.pluginSeconds += secondsSince(processStart);

        int64_t kept = 0;
        for (int64_t i = 0; i < frames; ++i) {
            // The count runs across blocks: with a compensation of 1000 and blocks of 512, the
            // first block is dropped whole and 488 frames of the second follow.
            if (skipped < settings.compensation) {
                ++skipped;
                continue;
            }
            // The output must not get ahead of the input read so far, or pop() would return a
            // frame that was not pushed. This block's frames are not yet in `read`, hence the sum.
            if (result.frames + kept >= read + got) break;
            const double* in = waiting.pop();
            for (int c = 0; c < outChannels; ++c) {
                const double value = static_cast<double>(outputs.at(c, i));
                ChannelLevels& levels = result.output[static_cast<size_t>(c)];
                levels.peak = std::max(levels.peak, std::fabs(value));
                levels.sumSquares += value * value;
                double& difference = result.differencePeak[static_cast<size_t>(c)];
                // An output channel beyond the input's is compared with the last input channel, so
                // both sides of a stereo output are measured against a mono source's channel 0.
                difference = std::max(difference, std::fabs(value - in[std::min(c, inChannels - 1)]));
                writeBuffer[static_cast<size_t>(kept * outChannels + c)] = value;
            }
            ++kept;
        }
        read += got;
        writer.write(writeBuffer.data(), kept);
        if (settings.plotLevels != nullptr) settings.plotLevels->output.add(writeBuffer.data(), kept, outChannels);
        result.frames += kept;
        progress.update(result.frames);
    }
    progress.finish();
    if (settings.plotLevels != nullptr) {
        settings.plotLevels->input.finish();
        settings.plotLevels->output.finish();
    }
    result.wallSeconds = secondsSince(started);
    return result;
}

}  // namespace

// The precision here must match the one given to plugin.start(), since it decides which process()
// overload is called.
RenderResult renderThrough(Plugin& plugin, AudioSource& source, SoundFileWriter& writer,
                           const RenderSettings& settings) {
    return settings.doublePrecision ? run<double>(plugin, source, writer, settings)
                                    : run<float>(plugin, source, writer, settings);
}

}  // namespace render
