/*
 * Keeps one setting, the zoom, in a small text file whose place is worked out from the environment
 * at every call, so nothing is cached between calls. Reading takes the first zoom line and answers
 * 0 for an unusable value. Writing reads the file again, drops its zoom lines, appends the new one
 * last and goes through a neighbouring .new file that is then renamed over the target.
 */
#include "user_settings.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace user_settings {

namespace {

constexpr const char* kZoomKey = "zoom=";

std::vector<std::string> readLines(const std::string& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    std::string line;
    // A settings file is a few lines; anything far longer is not ours.
    while (lines.size() < 100 && std::getline(in, line))
        if (line.size() < 200) lines.push_back(line);
    return lines;
}

}  // namespace

std::string path() {
#ifdef _WIN32
    const char* appData = std::getenv("APPDATA");
    if (!appData || !*appData) return {};
    return std::string(appData) + "\\Pelta\\settings";
#else
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // XDG base directories are absolute paths; a relative one is ignored.
    if (config && config[0] == '/') return std::string(config) + "/pelta/settings";
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') return {};
    return std::string(home) + "/.config/pelta/settings";
#endif
}

double readZoom() {
    const std::string file = path();
    if (file.empty()) return 0;
    for (const std::string& line : readLines(file)) {
        if (line.rfind(kZoomKey, 0) != 0) continue;
        const std::string value = line.substr(std::char_traits<char>::length(kZoomKey));
        char* end = nullptr;
        const double zoom = std::strtod(value.c_str(), &end);
        // The word auto stops strtod at its first letter, so it reads as 0, as do 2x and 7; 1.5
        // passes. The negated range test also turns NaN away.
        if (value.empty() || *end != '\0' || !(zoom >= 1 && zoom <= 4)) return 0;
        return zoom;
    }
    return 0;
}

bool writeZoom(double zoom) {
    const std::string file = path();
    if (file.empty()) return false;
    std::vector<std::string> lines;
    for (std::string& line : readLines(file))
        if (line.rfind(kZoomKey, 0) != 0) lines.push_back(std::move(line));
    std::ostringstream value;
    if (zoom == 0)
        value << "auto";
    else
        value << zoom;
    lines.push_back(kZoomKey + value.str());

    std::error_code error;
    const std::filesystem::path target(file);
    // A failure here is not tested by itself: without the folder the stream below cannot open, and
    // the !out test returns false.
    std::filesystem::create_directories(target.parent_path(), error);
    const std::filesystem::path temporary = target.string() + ".new";
    {
        std::ofstream out(temporary, std::ios::trunc);
        for (const std::string& line : lines) out << line << '\n';
        // Pushes the buffered text out, so that a full disk shows in the stream state before the
        // old file is replaced.
        out.flush();
        if (!out) {
            std::filesystem::remove(temporary, error);
            return false;
        }
    }
    std::filesystem::rename(temporary, target, error);
    if (error) {
        // Where a rename cannot replace a file.
        std::filesystem::remove(target, error);
        std::filesystem::rename(temporary, target, error);
    }
    if (error) std::filesystem::remove(temporary, error);
    return !error;
}

}  // namespace user_settings
