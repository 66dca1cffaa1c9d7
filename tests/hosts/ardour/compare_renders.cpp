// Compares two renders of the same material that may be shifted against each
// other by a few frames (hosts align latency in their own way): finds the
// shift with the smallest largest difference and prints both.
// Usage: compare_renders A.wav B.wav MAX_SHIFT TOLERANCE FRAMES; exit 0 when both
// are FRAMES long, A is not silent (a peak of -20 dBFS at least) and the smallest
// largest difference is at most TOLERANCE.
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct Audio {
    int channels = 0;
    std::vector<double> samples;
    long frames() const { return channels ? static_cast<long>(samples.size()) / channels : 0; }
};

bool read(const char* path, Audio& audio) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path, SFM_READ, &info);
    if (!file) return false;
    audio.channels = info.channels;
    audio.samples.resize(static_cast<size_t>(info.frames * info.channels));
    sf_readf_double(file, audio.samples.data(), info.frames);
    sf_close(file);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: compare_renders A.wav B.wav MAX_SHIFT TOLERANCE FRAMES\n");
        return 2;
    }
    Audio a, b;
    if (!read(argv[1], a) || !read(argv[2], b) || a.channels != b.channels || a.frames() == 0) {
        std::fprintf(stderr, "cannot read two renders with the same channels from %s and %s\n", argv[1], argv[2]);
        return 1;
    }
    const long maxShift = std::atol(argv[3]);
    const double tolerance = std::atof(argv[4]);
    const long frames = std::atol(argv[5]);
    if (a.frames() != frames || b.frames() != frames) {
        std::fprintf(stderr, "the renders are %ld and %ld frames long, not %ld\n", a.frames(), b.frames(), frames);
        return 1;
    }
    double peak = 0;
    for (const double s : a.samples) peak = std::max(peak, std::fabs(s));
    if (peak < 0.1) {
        std::fprintf(stderr, "%s is silent (peak %.3g)\n", argv[1], peak);
        return 1;
    }
    // Frames near the ends may lack a partner at some shifts.
    const long margin = maxShift;
    long bestShift = 0;
    double best = INFINITY;
    for (long shift = -maxShift; shift <= maxShift; ++shift) {
        double largest = 0;
        for (long i = margin; i < a.frames() - margin && largest < best; ++i) {
            const long j = i + shift;
            if (j < 0 || j >= b.frames()) continue;
            for (int c = 0; c < a.channels; ++c)
                largest = std::max(largest, std::fabs(a.samples[static_cast<size_t>(i * a.channels + c)] -
                                                      b.samples[static_cast<size_t>(j * b.channels + c)]));
        }
        if (largest < best) {
            best = largest;
            bestShift = shift;
        }
    }
    std::printf("peak %.1f dBFS, shift %ld frames, largest difference %.3g (%.1f dBFS)\n", 20 * std::log10(peak),
                bestShift, best, best > 0 ? 20 * std::log10(best) : -INFINITY);
    return best <= tolerance ? 0 : 1;
}
