/*
 * Builds a stereo loop of drums, bass and chords from formulas, scales it to a fixed peak and
 * interleaves it. Each instrument function describes its waveform as a lambda of the seconds since
 * the note began, and add() samples that lambda and sums it into the mix. The snare and the hats
 * draw from one shared noise generator, so the order of their calls is part of the result. Gains
 * inside the voices are relative, because the whole mix is rescaled at the end.
 */
#include "demo.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace render {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kBeat = 0.5;  // seconds: 120 beats per minute
constexpr int kBeats = 8;      // two bars of four
constexpr double kPeak = 0.7;  // about -3 dBFS, so the loop drives a compressor

// A fixed-seed generator: the loop must not change between runs or machines.
class Noise {
public:
    // Three xorshift steps advance the state, which must not start at zero because zero would map
    // to itself. Dividing by 2^31 and subtracting 1 gives values from just above -1 to just below
    // 1; a state of 2147483648 gives 0.
    double next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<double>(state) / 2147483648.0 - 1.0;
    }

private:
    uint32_t state = 0x9E3779B9u;
};

struct Frame {
    double left;
    double right;
};

// Calls the voice once per frame in rising time order, which the noise voices need because they
// remember the previous sample.
template <typename Voice>
void add(std::vector<Frame>& mix, double rate, double start, double length, double gainLeft,
         double gainRight, Voice&& voice) {
    const auto first = static_cast<size_t>(std::lround(start * rate));
    const auto count = static_cast<size_t>(std::lround(length * rate));
    // Start and length are rounded separately, so a note can overrun the mix: at 1002 Hz the last
    // bass note starts at frame 3758 and has 251 frames, one more than fits in 4008.
    for (size_t i = 0; i < count && first + i < mix.size(); ++i) {
        const double value = voice(static_cast<double>(i) / rate);
        mix[first + i].left += gainLeft * value;
        mix[first + i].right += gainRight * value;
    }
}

void kick(std::vector<Frame>& mix, double rate, double at) {
    add(mix, rate, at, 0.45, 0.9, 0.9, [](double t) {
        // Pitch falls from 150 Hz to 50 Hz; the phase is the integral of that sweep.
        const double phase = 2 * kPi * (50 * t + 100 * 0.03 * (1 - std::exp(-t / 0.03)));
        return std::sin(phase) * std::exp(-t / 0.22);
    });
}

void snare(std::vector<Frame>& mix, double rate, double at, Noise& noise) {
    // Lives outside the lambda and is captured by reference, so it carries over between frames and
    // starts at 0 for a new hit.
    double previous = 0;
    add(mix, rate, at, 0.3, 0.5, 0.45, [&](double t) {
        const double white = noise.next();
        const double bright = white - previous;  // first difference: a gentle high-pass
        previous = white;
        return 0.6 * bright * std::exp(-t / 0.1) + 0.5 * std::sin(2 * kPi * 190 * t) * std::exp(-t / 0.06);
    });
}

void hat(std::vector<Frame>& mix, double rate, double at, double level, Noise& noise) {
    double previous = 0;
    add(mix, rate, at, 0.08, 0.4 * level, 0.6 * level, [&](double t) {
        const double white = noise.next();
        const double bright = white - previous;
        previous = white;
        return bright * std::exp(-t / 0.018);
    });
}

void bassNote(std::vector<Frame>& mix, double rate, double at, double frequency) {
    add(mix, rate, at, kBeat / 2, 0.4, 0.4, [frequency](double t) {
        // The 4 ms ramp starts the note from zero, which avoids a click.
        const double envelope = std::min(1.0, t / 0.004) * std::exp(-t / 0.2);
        const double phase = 2 * kPi * frequency * t;
        return envelope * (std::sin(phase) + 0.5 * std::sin(2 * phase) + 0.25 * std::sin(3 * phase));
    });
}

void chord(std::vector<Frame>& mix, double rate, double at, const double (&notes)[4]) {
    const double length = 4 * kBeat;
    for (const double frequency : notes) {
        // Slightly detuned copies left and right give the chord its width.
        for (const double detune : {0.997, 1.003}) {
            // The flat copy gets 0.12 left and 0.04 right, the sharp one the reverse, so both
            // sides carry 0.16 in total.
            const double left = detune < 1 ? 0.12 : 0.04;
            add(mix, rate, at, length, left, 0.16 - left, [frequency, detune, length](double t) {
                // Fades in over 80 ms and reaches zero at the chord's end, so the next chord takes
                // over without a step.
                const double envelope = std::min(1.0, t / 0.08) * std::min(1.0, (length - t) / 0.05);
                const double phase = 2 * kPi * frequency * detune * t;
                return envelope * (std::sin(phase) + std::sin(3 * phase) / 9);
            });
        }
    }
}

}  // namespace

std::vector<double> synthesizeDemo(double rate) {
    std::vector<Frame> mix(static_cast<size_t>(std::lround(kBeats * kBeat * rate)), Frame{0, 0});
    Noise noise;

    for (int beat = 0; beat < kBeats; ++beat) {
        const double at = beat * kBeat;
        if (beat % 2 == 0) kick(mix, rate, at);
        if (beat % 2 == 1) snare(mix, rate, at, noise);
        hat(mix, rate, at, 0.35, noise);
        hat(mix, rate, at + kBeat / 2, 0.2, noise);
    }
    // An extra kick at 3.25 s, halfway between the last two beats.
    kick(mix, rate, 6.5 * kBeat);

    const double bassLine[kBeats * 2] = {55, 55, 110, 55, 55, 82.41, 98, 55,
                                         43.65, 43.65, 87.31, 43.65, 49, 49, 98, 49};
    for (int step = 0; step < kBeats * 2; ++step) bassNote(mix, rate, step * kBeat / 2, bassLine[step]);

    chord(mix, rate, 0, {220.00, 261.63, 329.63, 392.00});      // A minor seventh
    chord(mix, rate, 4 * kBeat, {174.61, 220.00, 261.63, 329.63});  // F major seventh

    double peak = 0;
    for (const Frame& f : mix) peak = std::max({peak, std::fabs(f.left), std::fabs(f.right)});
    // One factor for both channels keeps the stereo balance; a silent mix gets 0 instead of a
    // division by zero.
    const double scale = peak > 0 ? kPeak / peak : 0;
    std::vector<double> interleaved;
    interleaved.reserve(mix.size() * 2);
    for (const Frame& f : mix) {
        interleaved.push_back(f.left * scale);
        interleaved.push_back(f.right * scale);
    }
    return interleaved;
}

}  // namespace render
