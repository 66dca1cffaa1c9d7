#pragma once
// Audio files through libsndfile, read and written in blocks of interleaved doubles
// so that a long file never has to fit in memory.
#include <sndfile.h>

#include <cstdint>
#include <string>
#include <vector>

namespace render {

class AudioSource {
public:
    virtual ~AudioSource() = default;
    virtual int channels() const = 0;
    virtual double rate() const = 0;
    virtual int64_t frames() const = 0;
    // Reads up to `count` frames; returns how many were read (0 at the end).
    virtual int64_t read(double* interleaved, int64_t count) = 0;
    virtual std::string describe() const = 0;
};

class SoundFileReader final : public AudioSource {
public:
    // Opens a mono or stereo file; throws Failure otherwise.
    explicit SoundFileReader(const std::string& path);
    ~SoundFileReader() override;
    SoundFileReader(const SoundFileReader&) = delete;
    SoundFileReader& operator=(const SoundFileReader&) = delete;

    int channels() const override { return info.channels; }
    double rate() const override { return info.samplerate; }
    int64_t frames() const override { return info.frames; }
    int64_t read(double* interleaved, int64_t count) override;
    std::string describe() const override;
    int format() const { return info.format; }

private:
    std::string path;
    SF_INFO info{};
    SNDFILE* file = nullptr;
};

// Audio already in memory (the demo loop).
class MemorySource final : public AudioSource {
public:
    MemorySource(std::vector<double> interleaved, int channels, double rate, std::string name);
    int channels() const override { return channelCount; }
    double rate() const override { return sampleRate; }
    int64_t frames() const override;
    int64_t read(double* interleaved, int64_t count) override;
    std::string describe() const override { return name; }

private:
    std::vector<double> samples;
    int channelCount;
    double sampleRate;
    std::string name;
    int64_t position = 0;
};

class SoundFileWriter {
public:
    // Creates (or replaces) the file; throws Failure when it cannot.
    SoundFileWriter(const std::string& path, int format, int channels, double rate);
    ~SoundFileWriter();
    SoundFileWriter(const SoundFileWriter&) = delete;
    SoundFileWriter& operator=(const SoundFileWriter&) = delete;

    void write(const double* interleaved, int64_t count);
    // Flushes and closes; throws Failure if the data did not reach the disk.
    void finish();
    // Closes and removes a file left incomplete by a failed render.
    void discard();

private:
    std::string path;
    SNDFILE* file = nullptr;
};

// The output's libsndfile format: the container from the output's extension (else the
// input's, else WAV), the encoding from `encoding` (else the input's when the container
// can hold it, else 32-bit float, or 24-bit PCM where floats cannot be stored).
// `inputFormat` is 0 when there is no input file. Throws Failure for impossible pairs.
int chooseOutputFormat(const std::string& outputPath, int inputFormat, const std::string& encoding);

std::string describeFormat(int format);
bool holdsDoubles(int format);
bool holdsIntegers(int format);

}  // namespace render
