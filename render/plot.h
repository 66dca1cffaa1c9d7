#pragma once
// --plot: a picture of what the plug-in did to a render's levels, drawn with cairo from
// the windows in level_windows.h. The extension picks the kind: .png or .svg for the
// picture, .csv for the windows themselves as a table.
#include <limits>
#include <string>
#include <vector>

namespace render {

class Plugin;
struct PlotLevels;

enum class PlotFormat { png, svg, table };

struct PlotInfo {
    std::string subject;                // the title's first line: what went where, how long
    std::vector<std::string> settings;  // the program and every --set, as the plug-in shows them
    double seconds = 0;                 // the render's length
    double threshold = std::numeric_limits<double>::quiet_NaN();  // dBFS; NaN when unknown
    int width = 1200;
    int height = 600;
};

// Checks, before anything is rendered, that a plot can be written to `path`: a known
// extension, an existing folder, and write permission. Throws Failure naming the path.
PlotFormat checkPlotPath(const std::string& path);

// The threshold the plug-in displays, in dBFS, or NaN.
double displayedThreshold(Plugin& plugin);

// Writes the plot, or removes what it began when that fails; throws Failure naming the path.
void writePlot(const std::string& path, const PlotLevels& levels, const PlotInfo& info);

}  // namespace render
