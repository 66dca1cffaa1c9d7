/*
 * Reads and writes audio through libsndfile and decides which format an output gets. Readers and
 * the memory source both deliver interleaved doubles in blocks, and each keeps its own position,
 * so a caller reads until it gets 0 frames. A writer is opened with a format such as
 * chooseOutputFormat() returns, takes blocks, and then ends with finish() on success or discard()
 * on failure. Errors become Failure exceptions whose text names the file or the format concerned.
 */
#include "audio_file.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <utility>

#include "failure.h"

namespace render {

namespace {

// "Take.WAV" gives "wav". A dot before the last slash belongs to a directory, so "mix.v2/take"
// gives an empty string, as does a path without a dot.
std::string lowerExtension(const std::string& path) {
    const auto slash = path.find_last_of('/');
    const auto dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string extension = path.substr(dot + 1);
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which a plain char can hold in non-ASCII names.
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

// 0 means that the extension names no known container, and chooseOutputFormat() then falls back.
int containerForExtension(const std::string& extension) {
    if (extension == "wav" || extension == "wave") return SF_FORMAT_WAV;
    if (extension == "aif" || extension == "aiff" || extension == "aifc") return SF_FORMAT_AIFF;
    if (extension == "flac") return SF_FORMAT_FLAC;
    return 0;
}

int encodingByName(const std::string& name) {
    if (name == "pcm16") return SF_FORMAT_PCM_16;
    if (name == "pcm24") return SF_FORMAT_PCM_24;
    if (name == "pcm32") return SF_FORMAT_PCM_32;
    if (name == "float") return SF_FORMAT_FLOAT;
    return SF_FORMAT_DOUBLE;
}

// sf_format_check() wants a complete description, so a common sample rate fills the remaining
// field; the real rate plays no part in the answer.
bool valid(int format, int channels) {
    SF_INFO probe{};
    probe.format = format;
    probe.channels = channels;
    probe.samplerate = 44100;
    return sf_format_check(&probe) != 0;
}

std::string containerName(int format) {
    switch (format & SF_FORMAT_TYPEMASK) {
        case SF_FORMAT_WAV: return "WAV";
        case SF_FORMAT_AIFF: return "AIFF";
        case SF_FORMAT_FLAC: return "FLAC";
        default: {
            // For containers not named above, libsndfile's own name is used, and a plain word if
            // it has none.
            SF_FORMAT_INFO formatInfo{};
            formatInfo.format = format & SF_FORMAT_TYPEMASK;
            if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &formatInfo, sizeof formatInfo) == 0 &&
                formatInfo.name != nullptr) {
                return formatInfo.name;
            }
            return "audio";
        }
    }
}

std::string encodingName(int format) {
    switch (format & SF_FORMAT_SUBMASK) {
        case SF_FORMAT_PCM_S8:
        case SF_FORMAT_PCM_U8: return "8-bit PCM";
        case SF_FORMAT_PCM_16: return "16-bit PCM";
        case SF_FORMAT_PCM_24: return "24-bit PCM";
        case SF_FORMAT_PCM_32: return "32-bit PCM";
        case SF_FORMAT_FLOAT: return "32-bit float";
        case SF_FORMAT_DOUBLE: return "64-bit float";
        default: return "compressed";
    }
}

}  // namespace

SoundFileReader::SoundFileReader(const std::string& path) : path(path) {
    file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) {
        // libsndfile has already failed here; opening the file plainly only tells a missing or
        // unreadable file from one that is not audio, so that the message fits.
        FILE* probe = std::fopen(path.c_str(), "rb");
        if (probe == nullptr) throw Failure("cannot open '" + path + "': no such file or not readable");
        std::fclose(probe);
        throw Failure("cannot read '" + path + "' as audio: " + sf_strerror(nullptr));
    }
    if (info.channels < 1 || info.channels > 2) {
        const int channels = info.channels;
        // A constructor that throws gets no destructor call, so the handle must be closed here and
        // in the next check.
        sf_close(file);
        file = nullptr;
        throw Failure("'" + path + "' has " + std::to_string(channels) +
                      " channels; pelta-render renders mono or stereo files");
    }
    if (info.samplerate <= 0) {
        sf_close(file);
        file = nullptr;
        throw Failure("'" + path + "' reports no sample rate");
    }
}

SoundFileReader::~SoundFileReader() {
    if (file != nullptr) sf_close(file);
}

int64_t SoundFileReader::read(double* interleaved, int64_t count) {
    const sf_count_t got = sf_readf_double(file, interleaved, count);
    // A short count alone is the normal end of the file; it is a failure only when libsndfile also
    // reports an error.
    if (got < count && sf_error(file) != SF_ERR_NO_ERROR) {
        throw Failure("reading '" + path + "' failed: " + sf_strerror(file));
    }
    return got;
}

std::string SoundFileReader::describe() const {
    return path + " (" + describeFormat(info.format) + ")";
}

MemorySource::MemorySource(std::vector<double> interleaved, int channels, double rate, std::string name)
    : samples(std::move(interleaved)), channelCount(channels), sampleRate(rate), name(std::move(name)) {}

int64_t MemorySource::frames() const {
    return static_cast<int64_t>(samples.size()) / channelCount;
}

int64_t MemorySource::read(double* interleaved, int64_t count) {
    // Position counts frames, not samples, hence the factor below. With 1000 frames, position 900
    // and count 256 this takes 100, and the next call takes 0.
    const int64_t take = std::min(count, frames() - position);
    std::copy(samples.begin() + position * channelCount,
              samples.begin() + (position + take) * channelCount, interleaved);
    position += take;
    return take;
}

SoundFileWriter::SoundFileWriter(const std::string& path, int format, int channels, double rate)
    : path(path) {
    SF_INFO info{};
    info.format = format;
    info.channels = channels;
    // libsndfile takes a whole-number rate, so the nearest one is used: 44099.7 becomes 44100.
    info.samplerate = static_cast<int>(rate + 0.5);
    file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) {
        throw Failure("cannot write '" + path + "': " + sf_strerror(nullptr));
    }
    // Integer files clip out-of-range samples instead of wrapping them around.
    if (holdsIntegers(format)) sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
}

SoundFileWriter::~SoundFileWriter() {
    if (file != nullptr) sf_close(file);
}

void SoundFileWriter::write(const double* interleaved, int64_t count) {
    if (sf_writef_double(file, interleaved, count) != count) {
        throw Failure("writing '" + path + "' failed: " + sf_strerror(file));
    }
}

void SoundFileWriter::finish() {
    SNDFILE* closing = file;
    // Cleared before closing, so that the destructor does not close the handle a second time when
    // the line below throws.
    file = nullptr;
    if (sf_close(closing) != 0) throw Failure("writing '" + path + "' failed while closing it");
}

// Also works after finish(): the handle is then null and only the removal remains. An open file is
// closed first because Windows would refuse to delete it.
void SoundFileWriter::discard() {
    if (file != nullptr) {
        sf_close(file);
        file = nullptr;
    }
    std::remove(path.c_str());
}

int chooseOutputFormat(const std::string& outputPath, int inputFormat, const std::string& encoding) {
    int container = containerForExtension(lowerExtension(outputPath));
    if (container == 0) container = inputFormat != 0 ? (inputFormat & SF_FORMAT_TYPEMASK) : SF_FORMAT_WAV;

    if (!encoding.empty()) {
        // Container and encoding occupy separate bits of the format, so they combine with a
        // bitwise or.
        const int format = container | encodingByName(encoding);
        if (!valid(format, 2)) {
            throw Failure(containerName(format) + " files cannot hold " + encodingName(format) +
                          " samples (--encoding " + encoding + ")");
        }
        return format;
    }
    if (inputFormat != 0) {
        // Returning the input's format whole keeps its other bits too, such as the byte order,
        // which the masked combination below drops.
        if ((inputFormat & SF_FORMAT_TYPEMASK) == container) return inputFormat;
        const int same = container | (inputFormat & SF_FORMAT_SUBMASK);
        if (valid(same, 2)) return same;
    }
    // For a float WAV going to "out.flac", FLAC with float is invalid both above and here, so the
    // result is FLAC with 24-bit PCM.
    const int asFloat = container | SF_FORMAT_FLOAT;
    return valid(asFloat, 2) ? asFloat : (container | SF_FORMAT_PCM_24);
}

std::string describeFormat(int format) {
    return containerName(format) + ", " + encodingName(format);
}

bool holdsDoubles(int format) {
    return (format & SF_FORMAT_SUBMASK) == SF_FORMAT_DOUBLE;
}

bool holdsIntegers(int format) {
    const int encoding = format & SF_FORMAT_SUBMASK;
    // Whatever is not float or double counts as integer, compressed encodings included, so the
    // writer turns clipping on for those as well.
    return encoding != SF_FORMAT_FLOAT && encoding != SF_FORMAT_DOUBLE;
}

}  // namespace render
