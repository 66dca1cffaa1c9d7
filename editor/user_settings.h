#pragma once
// The user's own settings for every Pelta window, kept across sessions and
// hosts in a small file of their own (never in a session or preset): on Linux
// $XDG_CONFIG_HOME/pelta/settings (~/.config/pelta/settings), on Windows
// %APPDATA%\Pelta\settings. One "key=value" line per setting; lines this
// version does not know are kept.
#include <string>

namespace user_settings {

// The file's path; empty where no configuration folder is known.
std::string path();

// The zoom kept in the file: 0 for automatic (also without a file, or for a
// value that is not a zoom), else a scale from 1 to 4.
double readZoom();
// Keeps the zoom (0: automatic), writing a new file in place of the old one;
// false when it cannot be written.
bool writeZoom(double zoom);

}  // namespace user_settings
