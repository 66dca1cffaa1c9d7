#include "parameter_search.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <vector>

#include "failure.h"
#include "plugin.h"

namespace render {

namespace {

// Normalized values probed first: fine enough that every entry of a list of up to a
// thousand texts shows up, and every step of a typical one-decimal display.
constexpr int kGrid = 1024;
// More distinct texts than this and the parameter is described by its range.
constexpr size_t kListLimit = 32;

std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The number a text starts with ("-18.0", "+6", "150 Hz"); none for "inf", "Off" or
// when digits follow the number's end.
std::optional<double> numberIn(const std::string& text) {
    if (text.empty()) return std::nullopt;
    const char first = text[0];
    if (!std::isdigit(static_cast<unsigned char>(first)) && first != '-' && first != '+' && first != '.') {
        return std::nullopt;
    }
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || errno != 0 || !std::isfinite(value)) return std::nullopt;
    for (const char* rest = end; *rest != '\0'; ++rest) {
        if (std::isdigit(static_cast<unsigned char>(*rest))) return std::nullopt;
    }
    return value;
}

std::string joined(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& item : items) out += (out.empty() ? "" : ", ") + item;
    return out;
}

class DisplaySearch {
public:
    DisplaySearch(Plugin& plugin, int32_t index) : plugin(plugin), index(index) {
        for (int k = 0; k <= kGrid; ++k) texts.push_back(displayAt(gridValue(k)));
    }

    std::string displayAt(double normalized) {
        plugin.setParameter(index, static_cast<float>(normalized));
        return plugin.parameterDisplay(index);
    }

    // The first grid text that `matches`, and the normalized value chosen inside the
    // stretch of values that display it.
    template <typename Match>
    std::optional<float> byText(Match&& matches) {
        for (int k = 0; k <= kGrid; ++k) {
            if (matches(texts[k])) return inside(gridValue(k), texts[k]);
        }
        return std::nullopt;
    }

    // The value whose display is the number nearest to `wanted`, found by bisection
    // between the grid points that bracket it. Throws when `wanted` is out of range.
    float byNumber(double wanted, const std::string& label) {
        std::vector<int> numeric;
        for (int k = 0; k <= kGrid; ++k) {
            if (numberIn(texts[k])) numeric.push_back(k);
        }
        if (numeric.size() < 2) throw Failure("expected one of: " + joined(distinctTexts()));
        auto valueAt = [&](int k) { return *numberIn(texts[k]); };
        const auto [lowest, highest] = std::minmax_element(
            numeric.begin(), numeric.end(), [&](int a, int b) { return valueAt(a) < valueAt(b); });
        if (wanted < valueAt(*lowest) || wanted > valueAt(*highest)) {
            throw Failure("out of range: from " + texts[*lowest] + " to " + texts[*highest] + label);
        }
        const double direction = valueAt(numeric.back()) >= valueAt(numeric.front()) ? 1 : -1;
        auto reached = [&](const std::string& text) {
            const auto value = numberIn(text);
            return value && direction * *value >= direction * wanted;
        };
        for (size_t i = 0; i + 1 < numeric.size(); ++i) {
            const int a = numeric[i];
            const int b = numeric[i + 1];
            if (reached(texts[a]) || !reached(texts[b])) continue;
            const auto [below, above] = boundary(gridValue(a), gridValue(b), reached);
            const std::string aboveText = displayAt(above);
            const std::string belowText = displayAt(below);
            const bool takeBelow = numberIn(belowText) &&
                                   std::fabs(*numberIn(belowText) - wanted) < std::fabs(*numberIn(aboveText) - wanted);
            return takeBelow ? inside(below, belowText) : inside(above, aboveText);
        }
        // The extremes themselves (the range check let `wanted` through).
        const int k = std::fabs(valueAt(*lowest) - wanted) <= std::fabs(valueAt(*highest) - wanted) ? *lowest : *highest;
        return inside(gridValue(k), texts[k]);
    }

    // The distinct texts in the order the values show them.
    std::vector<std::string> distinctTexts() const {
        std::vector<std::string> seen;
        for (const std::string& text : texts) {
            if (std::find(seen.begin(), seen.end(), text) == seen.end()) seen.push_back(text);
        }
        return seen;
    }

    // "one of: a, b, c" for a list, else the numeric range and the other texts.
    std::string describe(const std::string& label) const {
        const std::vector<std::string> seen = distinctTexts();
        if (seen.size() <= kListLimit) return "one of: " + joined(seen);
        std::vector<std::string> words;
        std::optional<size_t> lowest, highest;
        for (size_t k = 0; k < texts.size(); ++k) {
            const auto value = numberIn(texts[k]);
            if (!value) {
                if (std::find(words.begin(), words.end(), texts[k]) == words.end()) words.push_back(texts[k]);
                continue;
            }
            if (!lowest || *value < *numberIn(texts[*lowest])) lowest = k;
            if (!highest || *value >= *numberIn(texts[*highest])) highest = k;
        }
        std::string range = lowest ? "a number from " + texts[*lowest] + " to " + texts[*highest] + label : "";
        if (words.empty()) return range;
        return joined(words) + (range.empty() ? "" : " or " + range);
    }

private:
    static double gridValue(int k) { return static_cast<double>(k) / kGrid; }

    // Bisection between a normalized value where `holds` is false and one where it is
    // true, down to neighbouring floats; returns the last false and the first true.
    template <typename Holds>
    std::pair<double, double> boundary(double no, double yes, Holds&& holds) {
        for (int step = 0; step < 64; ++step) {
            const auto middle = static_cast<float>((no + yes) / 2);
            if (middle == static_cast<float>(no) || middle == static_cast<float>(yes)) break;
            (holds(displayAt(middle)) ? yes : no) = middle;
        }
        return {no, yes};
    }

    // The middle of the stretch of values around `start` that display `text`, or its end
    // where it reaches 0 or 1: the ends are the values a plug-in maps exactly.
    float inside(double start, const std::string& text) {
        auto same = [&](const std::string& other) { return other == text; };
        auto differs = [&](const std::string& other) { return other != text; };
        double low = start;
        double high = start;
        int k = static_cast<int>(std::ceil(start * kGrid)) - 1;
        for (; k >= 0 && texts[k] == text; --k) low = gridValue(k);
        if (k < 0) return 0.0f;
        low = boundary(gridValue(k), low, same).second;
        k = static_cast<int>(std::floor(start * kGrid)) + 1;
        for (; k <= kGrid && texts[k] == text; ++k) high = gridValue(k);
        if (k > kGrid) return 1.0f;
        high = boundary(high, gridValue(k), differs).first;
        const auto middle = static_cast<float>((low + high) / 2);
        return displayAt(middle) == text ? middle : static_cast<float>(start);
    }

    Plugin& plugin;
    int32_t index;
    std::vector<std::string> texts;  // the display at each grid point
};

}  // namespace

int32_t findParameter(Plugin& plugin, const std::string& name) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < plugin.numParams(); ++i) names.push_back(plugin.parameterName(i));
    for (const bool ignoreCase : {false, true}) {
        std::vector<int32_t> found;
        for (int32_t i = 0; i < plugin.numParams(); ++i) {
            if (ignoreCase ? lower(names[i]) == lower(name) : names[i] == name) found.push_back(i);
        }
        if (found.size() == 1) return found[0];
        if (found.size() > 1) {
            throw Failure("parameter name '" + name + "' is shared by parameters " + std::to_string(found[0]) +
                          " and " + std::to_string(found[1]) + "; give the number instead");
        }
    }
    char* end = nullptr;
    const long number = std::strtol(name.c_str(), &end, 10);
    if (*end == '\0' && number >= 0 && number < plugin.numParams()) return static_cast<int32_t>(number);
    if (names.empty()) throw Failure("unknown parameter '" + name + "': the plug-in has no parameters");
    throw Failure("unknown parameter '" + name + "'; the parameters are: " + joined(names));
}

float setByDisplay(Plugin& plugin, int32_t index, const std::string& wanted) {
    const float original = plugin.parameter(index);
    const std::string name = plugin.parameterName(index);
    const std::string label = plugin.parameterLabel(index);
    const std::string unit = label.empty() ? "" : " " + label;
    DisplaySearch search(plugin, index);
    const auto wantedNumber = numberIn(wanted);

    std::optional<float> found = search.byText([&](const std::string& t) { return t == wanted; });
    if (!found) found = search.byText([&](const std::string& t) { return lower(t) == lower(wanted); });
    if (!found && wantedNumber) {
        found = search.byText([&](const std::string& t) { return numberIn(t) == wantedNumber; });
    }
    try {
        if (!found && wantedNumber && search.distinctTexts().size() > kListLimit) {
            found = search.byNumber(*wantedNumber, unit);
        }
        if (!found) throw Failure("expected " + search.describe(unit));
    } catch (const Failure& failure) {
        plugin.setParameter(index, original);
        throw Failure("cannot set " + name + " to '" + wanted + "': " + failure.what());
    }
    plugin.setParameter(index, *found);
    return *found;
}

int32_t findProgram(Plugin& plugin, const std::string& name) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < plugin.numPrograms(); ++i) names.push_back(plugin.programName(i));
    for (const bool ignoreCase : {false, true}) {
        for (int32_t i = 0; i < plugin.numPrograms(); ++i) {
            if (!names[i].empty() && (ignoreCase ? lower(names[i]) == lower(name) : names[i] == name)) return i;
        }
    }
    char* end = nullptr;
    const long number = std::strtol(name.c_str(), &end, 10);
    if (!name.empty() && *end == '\0' && number >= 0 && number < plugin.numPrograms()) {
        return static_cast<int32_t>(number);
    }
    std::vector<std::string> listed;
    for (int32_t i = 0; i < plugin.numPrograms(); ++i) {
        listed.push_back(std::to_string(i) + (names[i].empty() ? "" : " \"" + names[i] + "\""));
    }
    if (listed.empty()) throw Failure("unknown program '" + name + "': the plug-in has no programs");
    throw Failure("unknown program '" + name + "'; the programs are: " + joined(listed));
}

}  // namespace render
