#pragma once
// Who the plug-in is, in every format. Hosts store the IDs in sessions and
// presets: each is chosen once and never changes.
#include <cstdint>

#ifndef PELTA_VENDOR
#error "PELTA_VENDOR (the vendor string) comes from the build"
#endif
#ifndef PELTA_VERSION
#error "PELTA_VERSION (the project's version) comes from the build"
#endif

inline constexpr const char* kPluginName = "Pelta";
inline constexpr const char* kVendorName = PELTA_VENDOR;
inline constexpr const char* kVendorUrl = "";
inline constexpr const char* kManualUrl = "";
inline constexpr const char* kSupportUrl = "";
inline constexpr const char* kPluginDescription = "Stereo compressor with limiter and oversampling";

// The one version every format shows (the project's, from CMake). Two numbers
// stay as the first releases fixed them: the editor's label and VST2's
// vendor version and plug-in version, which hosts compare.
inline constexpr const char* kVersion = PELTA_VERSION;
inline constexpr const char* kEditorVersionLabel = " 0.2.168";
inline constexpr int32_t kVst2VendorVersion = 200;
inline constexpr int32_t kVst2PluginVersion = 1;

// VST2: the unique ID, as four characters.
inline constexpr const char kVst2UniqueId[] = "PEL2";
// VST3: the class ID (four 32-bit words) and the program change's parameter ID.
inline constexpr uint32_t kVst3ClassIdWords[4] = {0x50454C33, 0xA1C64D2B, 0x8E5F1D07, 0x3B92C6E4};
inline constexpr uint32_t kVst3ProgramParameterId = 1000;
// LV2: the plug-in's and the UI's URIs, and the versions its description gives.
// The micro version rises with a description that keeps the ports; a new port
// would come after the others, with the minor version raised.
inline constexpr const char* kLv2PluginUri = "urn:pelta-audio:pelta";
inline constexpr const char* kLv2UiUri = "urn:pelta-audio:pelta:ui";
inline constexpr int32_t kLv2MinorVersion = 2;
inline constexpr int32_t kLv2MicroVersion = 1;
// CLAP: the descriptor's ID, and the program change's parameter ID (as in VST3).
inline constexpr const char* kClapPluginId = "pelta-audio.pelta";
inline constexpr uint32_t kClapProgramParameterId = 1000;
