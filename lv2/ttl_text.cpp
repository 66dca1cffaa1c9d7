/*
 * Builds the three Turtle texts of the LV2 bundle as strings from the parameter table, the port
 * numbers and the factory programs. manifest names the plug-in and its presets and points to the
 * other two files, pluginDescription writes the ports, their groups and the UI, and presets writes
 * the stored values. Defaults and preset values both go through portValue, so they follow one
 * conversion. Much of the punctuation depends on position: audio and parameter ports end in a
 * comma, and the extra ports must follow to close the list.
 */
#include "ttl_text.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "parameter_info.h"
#include "ports.h"
#include "program_bank.h"

namespace ttl {

namespace {

// Prefixes hold only within one Turtle file, so each text begins with the full set, used there or
// not.
const char* const kPrefixes =
    "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
    "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
    "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
    "@prefix opts: <http://lv2plug.in/ns/ext/options#> .\n"
    "@prefix pg: <http://lv2plug.in/ns/ext/port-groups#> .\n"
    "@prefix pprops: <http://lv2plug.in/ns/ext/port-props#> .\n"
    "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
    "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
    "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
    "@prefix ui: <http://lv2plug.in/ns/extensions/ui#> .\n"
    "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
    "@prefix urid: <http://lv2plug.in/ns/ext/urid#> .\n\n";

// Makes a Turtle string literal, with a backslash before each quote and backslash. The text must
// hold no line break, which this short form of literal does not allow.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// Nothing is escaped, so the text must already be a valid URI or relative file name.
std::string uri(const std::string& text) { return "<" + text + ">"; }

// The program's index is part of the URI, so reordering the factory programs would give a known
// URI another program's values. manifest and presets must both use it to speak of the same preset.
std::string presetUri(int32_t program) { return std::string(lv2port::kPluginUri) + ":preset:" + std::to_string(program); }

// The stereo input and output groups, under the plug-in's URI as its presets are;
// like it, they never change.
std::string groupUri(bool input) { return std::string(lv2port::kPluginUri) + (input ? ":in" : ":out"); }

bool isSwitch(const ParameterDefinition& d) {
    // The range is tested before the names, so that a second name is read only from a list that
    // has two entries.
    return d.valueNames && d.max - d.min == 1 && std::strcmp(d.valueNames[0], "Off") == 0 &&
           std::strcmp(d.valueNames[1], "On") == 0;
}

// The LV2 unit of a continuous parameter's display; lists show names, not units.
std::string unit(const ParameterDefinition& d) {
    if (d.valueNames || !d.label) return "";
    // A std::string makes the comparisons below compare characters, not pointers.
    const std::string label = d.label;
    if (label == "Hz") return "units:hz";
    if (label == "dB") return "units:db";
    if (label == "ms") return "units:ms";
    if (label == "%") return "units:pc";
    // No unit of the vocabulary is a ratio.
    return "[ a units:Unit ; rdfs:label \"ratio\" ; units:symbol " + quoted(label) + " ; units:render " +
           quoted("%f" + label) + " ]";
}

std::string scalePoint(double value, const char* label) {
    return "[ rdfs:label " + quoted(label) + " ; rdf:value " + number(value) + " ]";
}

// Writes one parameter's port in plain units, the units run() reads from it. The closing comma is
// unconditional, so another port has to follow.
void controlPort(std::ostringstream& out, int32_t index) {
    const ParameterDefinition& d = kParameterDefinitions[index];
    out << "    [\n        a lv2:InputPort , lv2:ControlPort ;\n"
        << "        lv2:index " << lv2port::parameterPort(index) << " ;\n"
        << "        lv2:symbol " << quoted(lv2port::kParameterSymbols[index]) << " ;\n"
        << "        lv2:name " << quoted(d.name) << " ;\n"
        << "        lv2:default " << number(portValue(index, kFactoryPrograms[0].values[index])) << " ;\n"
        << "        lv2:minimum " << number(d.min) << " ;\n"
        << "        lv2:maximum " << number(d.max) << " ;\n";
    const std::string u = unit(d);
    if (!u.empty()) out << "        units:unit " << u << " ;\n";
    // The points are gathered first because they share one predicate, which is left out altogether
    // when there are none.
    std::string points;
    const auto addPoint = [&points](const std::string& point) { points += (points.empty() ? "" : " , ") + point; };
    if (d.valueNames) {
        out << "        lv2:portProperty lv2:integer , " << (isSwitch(d) ? "lv2:toggled" : "lv2:enumeration") << " ;\n";
        // Both ends count, and the names start at 0 whatever the minimum: a list from 1 to 3 gives
        // the points 1, 2 and 3 with names 0, 1 and 2.
        for (int32_t v = 0; v <= static_cast<int32_t>(d.max - d.min); ++v) addPoint(scalePoint(d.min + v, d.valueNames[v]));
    } else {
        // Without a list, only an end of the range that has its own text gets a point.
        if (d.textAtMin) addPoint(scalePoint(d.min, d.textAtMin));
        if (d.textAtMax) addPoint(scalePoint(d.max, d.textAtMax));
    }
    if (!points.empty()) out << "        lv2:scalePoint " << points << " ;\n";
    out << "    ] ,\n";
}

// Each audio port is a channel of its stereo group, which hosts that take a
// group as one stereo stream (GStreamer) need.
struct AudioPort {
    uint32_t index;
    bool input;
    // A prefixed name such as pg:left, written as it is; the symbol and the name below are quoted.
    const char* designation;
    const char* symbol;
    const char* name;
};

// Ends in a comma like controlPort, since further ports follow in the same list.
void audioPort(std::ostringstream& out, const AudioPort& a) {
    out << "    [\n        a lv2:AudioPort , " << (a.input ? "lv2:InputPort" : "lv2:OutputPort") << " ;\n"
        << "        lv2:index " << a.index << " ;\n        lv2:symbol " << quoted(a.symbol) << " ;\n"
        << "        lv2:name " << quoted(a.name) << " ;\n"
        << "        pg:group " << uri(groupUri(a.input)) << " ;\n"
        << "        lv2:designation " << a.designation << " ;\n    ] ,\n";
}

// Writes a subject of its own, ending in a full stop, so it may only come after the plug-in's own
// statement is closed. Its URI must be the one audioPort puts in pg:group.
void stereoGroup(std::ostringstream& out, bool input) {
    out << uri(groupUri(input)) << "\n    a " << (input ? "pg:InputGroup" : "pg:OutputGroup") << " , pg:StereoGroup ;\n"
        << "    lv2:symbol " << quoted(input ? "in" : "out") << " ;\n"
        << "    rdfs:label " << quoted(input ? "Input" : "Output") << " .\n\n";
}

// A control port outside the parameter table, with its range already in the port's units.
struct ExtraPort {
    uint32_t index;
    bool input;
    const char* symbol;
    const char* name;
    // The default is written for inputs only.
    double defaultValue, minimum, maximum;
    // Raw Turtle, not escaped, which has to bring its own closing semicolon.
    const char* properties;  // after lv2:default/minimum/maximum
};

}  // namespace

std::string number(double value) {
    // Nine digits give every float back exactly; Turtle reads "1e-06" as a double
    // and "0.5" as a decimal, both numbers to a host.
    char text[32];
    // Turtle needs a point as the decimal sign, which the C locale gives; a program starts in that
    // locale and keeps it until it calls setlocale.
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

// Keeps a whole number from reading as a Turtle integer: 3 becomes 3.0, while 0.5 and 1e-06 stay
// as they are. The n in the search also leaves inf and nan without a suffix.
std::string decimal(double value) {
    const std::string text = number(value);
    return text.find_first_of(".en") == std::string::npos ? text + ".0" : text;
}

// Converts a normalized value to what the port carries. A list gives its whole entry, so a plain
// 2.7 becomes 2. Other values are rounded to float first, because a port holds a float and
// number's nine digits then restore exactly that one.
double portValue(int32_t parameter, float normalized) {
    const ParameterDefinition& d = kParameterDefinitions[parameter];
    const double plain = plainForNormalized(d, normalized);
    return d.valueNames ? std::floor(plain) : static_cast<double>(static_cast<float>(plain));
}

// Hosts read the manifest first to find what a bundle offers, so it stays short and leaves the
// rest to rdfs:seeAlso. The file names given there must match those the generator writes.
std::string manifest(const Bundle& bundle) {
    std::ostringstream out;
    out << kPrefixes;
    out << uri(lv2port::kPluginUri) << "\n    a lv2:Plugin ;\n    lv2:binary " << uri(bundle.pluginBinary)
        << " ;\n    rdfs:seeAlso <pelta.ttl> .\n\n";
    // Each preset is announced here too, so that a host can list it before loading presets.ttl.
    for (int32_t p = 0; p < kNumPrograms; ++p)
        out << uri(presetUri(p)) << "\n    a pset:Preset ;\n    lv2:appliesTo " << uri(lv2port::kPluginUri)
            << " ;\n    rdfs:seeAlso <presets.ttl> .\n\n";
    return out.str();
}

// Writes the plug-in, its two stereo groups and its UI as separate subjects, each closed by a full
// stop before the next begins.
std::string pluginDescription(const Bundle& bundle) {
    std::ostringstream out;
    out << kPrefixes;
    out << uri(lv2port::kPluginUri) << "\n    a lv2:Plugin , lv2:CompressorPlugin , doap:Project ;\n"
        << "    doap:name " << quoted(kPluginName) << " ;\n"
        << "    doap:maintainer [ foaf:name " << quoted(kVendorName) << " ] ;\n"
        << "    lv2:minorVersion " << kLv2MinorVersion << " ;\n    lv2:microVersion " << kLv2MicroVersion << " ;\n"
        << "    lv2:optionalFeature lv2:hardRTCapable ;\n"
        << "    ui:ui " << uri(lv2port::kUiUri) << " ;\n"
        << "    pg:mainInput " << uri(groupUri(true)) << " ;\n"
        << "    pg:mainOutput " << uri(groupUri(false)) << " ;\n"
        << "    lv2:port\n";
    const AudioPort audio[] = {
        {lv2port::kInLeft, true, "pg:left", "in_l", "In L"},
        {lv2port::kInRight, true, "pg:right", "in_r", "In R"},
        {lv2port::kOutLeft, false, "pg:left", "out_l", "Out L"},
        {lv2port::kOutRight, false, "pg:right", "out_r", "Out R"},
    };
    for (const AudioPort& a : audio) audioPort(out, a);
    // Audio, parameters and extras are written in the order of the port numbers, which LV2 wants
    // to run from 0 without gaps.
    for (int32_t i = 0; i < lv2port::kParameterPorts; ++i) controlPort(out, i);
    // These rows cover the ports after the parameters; a port added to the enum needs a row here,
    // or its index would be missing from the description.
    const ExtraPort extras[] = {
        {lv2port::kFreeWheeling, true, "freewheel", "Freewheel", 0, 0, 1,
         "lv2:designation lv2:freeWheeling ;\n        lv2:portProperty lv2:toggled , pprops:notOnGUI ;"},
        {lv2port::kMeterShowsGain, true, "meter_gr", "Meter GR", 1, 0, 1,
         "lv2:portProperty lv2:toggled , pprops:notAutomatic ;"},
        {lv2port::kLatency, false, "latency", "Latency", 0, 0, static_cast<double>(bundle.latencyFrames),
         "lv2:designation lv2:latency ;\n        lv2:portProperty lv2:reportsLatency , lv2:integer ;\n"
         "        units:unit units:frame ;"},
        {lv2port::kMeterLevel, false, "meter_level", "Meter", 0, 0, 2, ""},
        {lv2port::kLimiterActivity, false, "limiter_activity", "Limiting", 0, 0, 1, ""},
        {lv2port::kClip, false, "clip", "Clip", 0, 0, 1, "lv2:portProperty lv2:toggled ;"},
    };
    // Counted by index because the last port ends the whole statement with a full stop instead of
    // a comma.
    for (size_t e = 0; e < sizeof extras / sizeof extras[0]; ++e) {
        const ExtraPort& x = extras[e];
        out << "    [\n        a " << (x.input ? "lv2:InputPort" : "lv2:OutputPort") << " , lv2:ControlPort ;\n"
            << "        lv2:index " << x.index << " ;\n        lv2:symbol " << quoted(x.symbol) << " ;\n"
            << "        lv2:name " << quoted(x.name) << " ;\n";
        if (x.input) out << "        lv2:default " << number(x.defaultValue) << " ;\n";
        out << "        lv2:minimum " << number(x.minimum) << " ;\n        lv2:maximum " << number(x.maximum) << " ;\n";
        if (*x.properties) out << "        " << x.properties << "\n";
        out << "    ]" << (e + 1 < sizeof extras / sizeof extras[0] ? " ,\n" : " .\n\n");
    }
    stereoGroup(out, true);
    stereoGroup(out, false);

    out << uri(lv2port::kUiUri) << "\n    a ui:X11UI ;\n    ui:binary " << uri(bundle.uiBinary) << " ;\n"
        << "    lv2:requiredFeature ui:idleInterface , ui:parent ;\n"
        << "    lv2:optionalFeature ui:resize , ui:touch , ui:noUserResize ;\n"
        << "    lv2:extensionData ui:idleInterface ;\n"
        << "    lv2:optionalFeature opts:options , urid:map ;\n"
        << "    opts:supportedOption ui:scaleFactor ;\n"
        << "    lv2:extensionData opts:interface ;\n"
        << "    ui:portNotification\n";
    // Hosts report control inputs to a UI unasked, but outputs only on request. These are the
    // three outputs portEvent handles, and the symbols must match those in extras.
    const char* notified[] = {"meter_level", "limiter_activity", "clip"};
    for (size_t n = 0; n < 3; ++n)
        out << "        [ ui:plugin " << uri(lv2port::kPluginUri) << " ; lv2:symbol " << quoted(notified[n])
            << " ; ui:protocol ui:floatProtocol ]" << (n + 1 < 3 ? " ,\n" : " .\n");
    return out.str();
}

// Writes each factory program as a preset. Values are tied to ports by symbol, not index, and the
// symbols come from the same table controlPort uses, so the two agree.
std::string presets() {
    std::ostringstream out;
    out << kPrefixes;
    for (int32_t p = 0; p < kNumPrograms; ++p) {
        out << uri(presetUri(p)) << "\n    a pset:Preset ;\n    lv2:appliesTo " << uri(lv2port::kPluginUri) << " ;\n"
            << "    rdfs:label " << quoted(kFactoryPrograms[p].name) << " ;\n    lv2:port\n";
        // Only parameters with ports are stored, so loading a preset leaves the meter source
        // alone. decimal writes a list's entry 2 as 2.0, where the port description has a bare 2.
        for (int32_t i = 0; i < lv2port::kParameterPorts; ++i)
            out << "        [ lv2:symbol " << quoted(lv2port::kParameterSymbols[i]) << " ; pset:value "
                << decimal(portValue(i, kFactoryPrograms[p].values[i])) << " ]"
                << (i + 1 < lv2port::kParameterPorts ? " ,\n" : " .\n\n");
    }
    return out.str();
}

}  // namespace ttl
