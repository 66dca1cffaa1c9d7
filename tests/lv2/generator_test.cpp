// The generated Turtle against the core's tables: names, ranges, defaults, units
// and scale points of the ports, and the factory programs as presets.
#include <gtest/gtest.h>

#include <string>

#include "parameter_info.h"
#include "ports.h"
#include "program_bank.h"
#include "ttl_text.h"

namespace {

const ttl::Bundle kBundle{"pelta.so", "pelta_ui.so", 2};

// The description of the port with this symbol, from its opening bracket to its close.
std::string portBlock(const std::string& ttl, const std::string& symbol) {
    const size_t at = ttl.find("lv2:symbol \"" + symbol + "\"");
    if (at == std::string::npos) return "";
    const size_t begin = ttl.rfind("    [\n", at);
    const size_t end = ttl.find("\n    ]", at);
    return ttl.substr(begin, end - begin);
}

struct PortCase {
    int32_t parameter;
    const char* expected[6];  // lines the port's description holds
};

// One row per kind of port: a switch, lists, numbers with and without a unit,
// end texts and the unit without a counterpart in the vocabulary.
const PortCase kPortCases[] = {
    {kFilter, {"lv2:name \"Filter\"", "lv2:minimum 40 ;", "lv2:maximum 260 ;", "lv2:default 120.300003 ;",
               "units:unit units:hz", "[ rdfs:label \"Off\" ; rdf:value 40 ]"}},
    {kThreshold, {"lv2:name \"Thresh.\"", "lv2:minimum -40 ;", "lv2:maximum 0 ;", "lv2:default -10 ;",
                  "units:unit units:db", "lv2:index 5 ;"}},
    {kRatio, {"lv2:minimum 1.1 ;", "lv2:maximum 11 ;", "units:symbol \": 1\"",
              "[ rdfs:label \"inf\" ; rdf:value 11 ]", "lv2:default 4.02049971 ;", "lv2:name \"Ratio\""}},
    {kDryWet, {"lv2:name \"Dry/Wet\"", "units:unit units:pc", "lv2:maximum 99 ;", "lv2:default 0 ;",
               "lv2:index 13 ;", "lv2:minimum 0 ;"}},
    {kStereoMode, {"lv2:portProperty lv2:integer , lv2:enumeration ;", "[ rdfs:label \"Mono-L\" ; rdf:value 0 ]",
                   "[ rdfs:label \"M/S\" ; rdf:value 5 ]", "[ rdfs:label \"Stereo\" ; rdf:value 6 ]",
                   "lv2:default 6 ;", "lv2:maximum 6 ;"}},
    {kOversampling, {"lv2:default 2 ;", "[ rdfs:label \"8x\" ; rdf:value 3 ]", "lv2:enumeration",
                     "lv2:maximum 3 ;", "lv2:name \"Oversmpl\"", "lv2:minimum 0 ;"}},
    {kInput, {"[ rdfs:label \"+12\" ; rdf:value 2 ]", "[ rdfs:label \"-6\" ; rdf:value 4 ]", "lv2:enumeration",
              "lv2:name \"Input\"", "lv2:maximum 4 ;", "lv2:default 0 ;"}},
    {kBypass, {"lv2:portProperty lv2:integer , lv2:toggled ;", "[ rdfs:label \"On\" ; rdf:value 1 ]",
               "lv2:name \"Bypass\"", "lv2:default 0 ;", "lv2:maximum 1 ;", "lv2:index 20 ;"}},
    {kDither, {"[ rdfs:label \"High\" ; rdf:value 0 ]", "[ rdfs:label \"Low\" ; rdf:value 1 ]", "lv2:enumeration",
               "lv2:name \"Dither\"", "lv2:index 22 ;", "lv2:default 0 ;"}},
};

TEST(Lv2Turtle, PortsFollowTheParameterTable) {
    const std::string ttl = ttl::pluginDescription(kBundle);
    for (const PortCase& c : kPortCases) {
        const std::string block = portBlock(ttl, lv2port::kParameterSymbols[c.parameter]);
        ASSERT_FALSE(block.empty()) << lv2port::kParameterSymbols[c.parameter];
        for (const char* line : c.expected) EXPECT_NE(block.find(line), std::string::npos) << block << "\nlacks " << line;
    }
    // Lists show their names, not a unit (Input's "dB" belongs to its texts).
    EXPECT_EQ(portBlock(ttl, "input").find("units:unit"), std::string::npos);
    // The spares have no port; everything else does, once.
    for (int32_t i = 0; i < lv2port::kParameterPorts; ++i)
        EXPECT_EQ(ttl.find(std::string("lv2:name \"") + kParameterDefinitions[i].name + "\""),
                  ttl.rfind(std::string("lv2:name \"") + kParameterDefinitions[i].name + "\""));
    EXPECT_EQ(ttl.find("\"n/a\""), std::string::npos);
}

TEST(Lv2Turtle, DesignatedPortsAndTheUi) {
    const std::string ttl = ttl::pluginDescription(kBundle);
    const std::string latency = portBlock(ttl, "latency");
    EXPECT_NE(latency.find("lv2:designation lv2:latency"), std::string::npos);
    EXPECT_NE(latency.find("lv2:reportsLatency"), std::string::npos);
    EXPECT_NE(latency.find("lv2:OutputPort"), std::string::npos);
    const std::string freewheel = portBlock(ttl, "freewheel");
    EXPECT_NE(freewheel.find("lv2:designation lv2:freeWheeling"), std::string::npos);
    EXPECT_NE(freewheel.find("lv2:InputPort"), std::string::npos);
    for (const char* meter : {"meter_level", "limiter_activity", "clip"})
        EXPECT_NE(portBlock(ttl, meter).find("lv2:OutputPort"), std::string::npos) << meter;
    EXPECT_NE(ttl.find("a ui:X11UI"), std::string::npos);
    EXPECT_NE(ttl.find("ui:binary <pelta_ui.so>"), std::string::npos);
    EXPECT_NE(ttl.find("lv2:requiredFeature ui:idleInterface , ui:parent"), std::string::npos);
    // run() neither allocates, waits nor calls the system, whatever changes.
    EXPECT_NE(ttl.find("lv2:optionalFeature lv2:hardRTCapable ;"), std::string::npos);
    EXPECT_NE(ttl::manifest(kBundle).find("lv2:binary <pelta.so>"), std::string::npos);
}

TEST(Lv2Turtle, PresetsAreTheFactoryPrograms) {
    const std::string ttl = ttl::presets();
    for (int32_t p = 0; p < kNumPrograms; ++p)
        EXPECT_NE(ttl.find(std::string("rdfs:label \"") + kFactoryPrograms[p].name + "\""), std::string::npos) << p;
    // "premaster": Filter Off, St.mode Stereo, Oversmpl 8x, Input +6, Lim.mode Post, Sat.mode On.
    const size_t premaster = ttl.find("rdfs:label \"premaster\"");
    const std::string values = ttl.substr(premaster);
    for (const char* line : {"\"filter\" ; pset:value 40.0 ]", "\"stereo_mode\" ; pset:value 6.0 ]",
                             "\"oversampling\" ; pset:value 3.0 ]", "\"input\" ; pset:value 1.0 ]",
                             "\"limiter_mode\" ; pset:value 1.0 ]", "\"saturation_mode\" ; pset:value 2.0 ]"})
        EXPECT_NE(values.find(line), std::string::npos) << line;
    // Every value a decimal: lilv hands an integer literal to hosts as an integer,
    // which hosts applying floats ignore.
    for (size_t at = ttl.find("pset:value "); at != std::string::npos; at = ttl.find("pset:value ", at + 1)) {
        const std::string value = ttl.substr(at + 11, ttl.find(' ', at + 11) - at - 11);
        EXPECT_NE(value.find('.'), std::string::npos) << value;
    }
    EXPECT_EQ(ttl::decimal(-12), "-12.0");
    EXPECT_EQ(ttl::decimal(0.5), "0.5");
    EXPECT_EQ(ttl::decimal(1e-6), "1e-06");
    // "room" stores St.mode 0.285714: index 1, "2 Mono".
    EXPECT_EQ(ttl::portValue(kStereoMode, 0.285714f), 1);
}

TEST(Lv2Turtle, PortValuesComeBackAsTheCoresValues) {
    // Every list index, and both ends of every range, map to exactly what the core stores.
    for (int32_t i = 0; i < lv2port::kParameterPorts; ++i) {
        const ParameterDefinition& d = kParameterDefinitions[i];
        for (const float end : {0.0f, 1.0f})
            EXPECT_EQ(normalizedForPlain(d, ttl::portValue(i, end)), end) << d.name;
        if (!d.valueNames) continue;
        for (int32_t v = static_cast<int32_t>(d.min); v <= static_cast<int32_t>(d.max); ++v) {
            ParameterInfo info(d);
            info.setNormalized(normalizedForPlain(d, v));
            EXPECT_EQ(info.valueIndex(), v) << d.name;
        }
    }
}

}  // namespace
