// The committed bitmaps: the shapes the editor relies on, the placement of
// what moves in them, and that the generator reproduces them byte for byte.
#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <stdlib.h>

#include "layout.h"
#include "shading.h"
#include "strips.h"

namespace {

// Decodes the committed PNGs and checks them as pixels. The assets table gives each file's size,
// frame count and alpha; frames are stacked top to bottom, so row y of frame f lies at f times the
// frame height plus y. load turns a file into an Image, and small measuring helpers reduce regions
// of it to an angle, a mean column or a mean luminance that the tests compare with the artwork
// layout and sweeps. The last test runs the generator into a temporary folder and compares whole
// files, so it also catches changes the measurements tolerate.
const std::string resources = PELTA_RESOURCES_DIR;

struct Image {
  int width = 0;
  int height = 0;
  bool alpha = false;
  std::vector<unsigned char> rgba;  // straight, 8 bits a channel

  // Rows are packed without padding, four bytes to a pixel. Nothing checks the range, so x and y
  // must lie inside the image.
  const unsigned char* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
  // Weighs the straight colour and ignores alpha, so a transparent pixel can still count as light;
  // callers that care test the alpha byte as well.
  double luminance(int x, int y) const {
    const unsigned char* p = at(x, y);
    return (0.3 * p[0] + 0.59 * p[1] + 0.11 * p[2]) / 255.0;
  }
};

// A failure is recorded without ending the test. If the header cannot be read, the caller gets a 0
// x 0 image without pixels.
Image load(const std::string& name) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  Image image;
  const std::string path = resources + "/" + name;
  if (!png_image_begin_read_from_file(&png, path.c_str())) {
    ADD_FAILURE() << "cannot decode " << path;
    return image;
  }
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  // Has to be read before the format is overwritten with RGBA below, which would make every file
  // appear to have alpha.
  image.alpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  png.format = PNG_FORMAT_RGBA;
  // The size follows from the format, so this comes after RGBA is chosen: four bytes for each
  // pixel.
  image.rgba.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr))
    ADD_FAILURE() << "cannot decode the pixels of " << path;
  return image;
}

// A file that cannot be opened gives an empty vector, which differs from any real PNG.
std::vector<unsigned char> bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Asset {
  const char* file;
  int width, height, frames;
  bool alpha;
};

constexpr Asset assets[] = {
    {"100-panel.png", 672, 504, 1, false},         {"101-captions-en.png", 672, 1008, 2, true},
    {"102-knob.png", 88, 9064, 103, true},         {"103-lamp.png", 30, 319, 11, true},
    {"104-vu-meter.png", 140, 11139, 141, false},  {"105-lever.png", 30, 60, 2, true},
    {"106-knob-modes.png", 88, 616, 7, true},      {"107-knob-factors.png", 88, 352, 4, true},
    {"108-en-plate.png", 28, 56, 2, true},         {"109-arrow.png", 10, 28, 2, true},
    {"110-option-input.png", 136, 70, 5, true},    {"111-option-limiter.png", 136, 42, 3, true},
    {"112-option-saturation.png", 136, 42, 3, true}, {"113-option-bypass.png", 136, 28, 2, true},
    {"114-option-render.png", 136, 28, 2, true},   {"115-option-dither.png", 136, 28, 2, true},
};

TEST(Artwork, EveryAssetHasItsSizeAndAlpha) {
  for (const Asset& a : assets) {
    SCOPED_TRACE(a.file);
    const Image image = load(a.file);
    EXPECT_EQ(image.width, a.width);
    EXPECT_EQ(image.height, a.height);
    // The height must divide evenly into frames: the lamp's 319 rows make 11 frames of 29.
    EXPECT_EQ(image.height % a.frames, 0);
    EXPECT_EQ(image.alpha, a.alpha);
  }
}

// Mean angle (counter-clockwise from 3 o'clock) of the pointer's cream pixels
// on the knob's cap.
double pointerAngle(const Image& strip, int frame) {
  double sx = 0, sy = 0;
  for (int y = 0; y < 88; ++y) {
    for (int x = 0; x < 88; ++x) {
      // Measured from pixel centres to the middle of the 88-pixel frame, so the offsets are
      // symmetric: column 0 gives -43.5 and column 87 gives 43.5.
      const double dx = x + 0.5 - 44, dy = y + 0.5 - 44;
      const double r = std::hypot(dx, dy);
      // Only the ring from 7 to 17 pixels around the centre counts, which keeps light pixels
      // farther out from pulling the angle.
      if (r < 7 || r > 17 || strip.luminance(x, frame * 88 + y) < 0.5) continue;
      sx += dx;
      // Image rows grow downwards, so dy is subtracted to make angles run counter-clockwise.
      sy -= dy;
    }
  }
  // Summing vectors before taking the angle avoids averaging angles across the jump from pi to
  // -pi.
  return std::atan2(sy, sx);
}

// The remainder brings the difference into -pi to pi, so 3.1 and -3.1 are about 0.08 apart, not
// 6.2.
double angleBetween(double a, double b) { return std::abs(std::remainder(a - b, 2 * M_PI)); }

// The knobs' geometry, kept between frames, gives each frame exactly as it is
// drawn alone; kept for another scale, it is not used.
TEST(Artwork, KnobsDrawTheSameFromTheirKeptGeometry) {
  for (const double scale : {1.25, 2.0, 3.0}) {
    const auto cache = artwork::newLayerCache(scale);
    const auto other = artwork::newLayerCache(scale + 0.5);
    for (const int id : {102, 106, 107}) {
      const int frames = artwork::findStrip(id)->frames;
      // Starts at the last frame, so the later ones draw with a cache already filled by a
      // different frame; for 103 frames the order is 102, 0, 51.
      for (const int frame : {frames - 1, 0, frames / 2}) {
        SCOPED_TRACE("asset " + std::to_string(id) + " frame " + std::to_string(frame) + " at " +
                     std::to_string(scale));
        const artwork::Target target{scale, frame};
        const auto alone = artwork::shadedLayer(id, target);
        // Without this, two empty layers could compare equal and the test would pass with nothing
        // drawn.
        ASSERT_FALSE(alone.empty());
        EXPECT_TRUE(artwork::shadedLayer(id, target, cache.get()) == alone);
        EXPECT_TRUE(artwork::shadedLayer(id, target, other.get()) == alone);
      }
    }
  }
}

TEST(Artwork, KnobPointersFollowTheirSweeps) {
  struct Strip {
    const char* file;
    int frames;
    artwork::Sweep sweep;
  };
  const Strip strips[] = {{"102-knob.png", 103, artwork::sweepContinuous},
                          {"106-knob-modes.png", 7, artwork::sweepModes},
                          {"107-knob-factors.png", 4, artwork::sweepFactors}};
  for (const Strip& s : strips) {
    const Image image = load(s.file);
    for (int frame : {0, s.frames / 2, s.frames - 1}) {
      SCOPED_TRACE(std::string(s.file) + " frame " + std::to_string(frame));
      // The first frame maps to 0 and the last to 1, hence frames - 1: frame 51 of 103 gives 0.5,
      // and frame 2 of 4 gives 2/3.
      const double expected = s.sweep.angle(double(frame) / (s.frames - 1));
      EXPECT_LT(angleBetween(pointerAngle(image, frame), expected), 0.06);
    }
    // Nothing but the pointer side is opaque at the frame's corners.
    EXPECT_EQ(image.at(0, 0)[3], 0);
    EXPECT_EQ(image.at(87, 87)[3], 0);
  }
}

// Mean x of the pixels where `frame` is clearly darker than `other`: the needle.
double needleX(const Image& meter, int frame, int other) {
  double sum = 0;
  int count = 0;
  for (int y = 0; y < 79; ++y) {
    for (int x = 0; x < 140; ++x) {
      // Subtracting another frame cancels the unchanging dial. Only pixels darker in `frame`
      // count, so the needle of `other` is left out as long as the two stand apart.
      if (meter.luminance(x, other * 79 + y) - meter.luminance(x, frame * 79 + y) > 0.3) {
        sum += x;
        ++count;
      }
    }
  }
  EXPECT_GT(count, 20) << "no needle in frame " << frame;
  // The expectation above does not stop the function, so a count of zero is kept out of the
  // division.
  return count ? sum / count : 0;
}

TEST(Artwork, NeedleSweepsLeftToRightAndTheRestingMeterIsOnThePanel) {
  const Image meter = load("104-vu-meter.png");
  // Positions on the left are measured against the last frame and those on the right against frame
  // 0, which keeps the two needles from overlapping.
  const double first = needleX(meter, 0, 140);
  const double knee = needleX(meter, 13, 140);
  const double zeroVu = needleX(meter, 97, 0);
  const double last = needleX(meter, 140, 0);
  EXPECT_LT(first, 30);
  EXPECT_LT(first, knee);
  EXPECT_LT(knee, zeroVu);
  EXPECT_LT(zeroVu, last);
  EXPECT_GT(last, 110);

  const Image panel = load("100-panel.png");
  // The panel must hold frame 0 of the meter at this place, compared on the three colour bytes, so
  // that the first drawn meter does not change the picture.
  const artwork::Rect& m = artwork::vuMeter;
  for (int y = 0; y < m.height(); ++y)
    for (int x = 0; x < m.width(); ++x)
      ASSERT_EQ(std::memcmp(panel.at(m.left + x, m.top + y), meter.at(x, y), 3), 0) << x << "," << y;
}

TEST(Artwork, EnglishPlatesCoverTheCaptionBoxesAndNothingElse) {
  const Image overlay = load("101-captions-en.png");
  // Right and bottom edges are exclusive, matching the loops over the boxes further down.
  auto inBox = [](int x, int y) {
    for (const artwork::Caption& c : artwork::captions)
      if (x >= c.box.left && x < c.box.right && y >= c.box.top && y < c.box.bottom) return true;
    return false;
  };
  int visible = 0;
  for (int y = 0; y < 504; ++y) {
    for (int x = 0; x < 672; ++x) {
      // Frame 0 has to be wholly transparent; the plates are in frame 1, which starts at row 504.
      ASSERT_EQ(overlay.at(x, y)[3], 0) << "frame 0 at " << x << "," << y;
      const unsigned char alpha = overlay.at(x, 504 + y)[3];
      if (!inBox(x, y)) {
        ASSERT_EQ(alpha, 0) << "outside every caption box at " << x << "," << y;
      }
      visible += alpha > 0;
    }
  }
  // The checks inside the loop would also pass on a fully transparent overlay.
  EXPECT_GT(visible, 0);
  // Each plate hides its box but the rounded corners.
  for (const artwork::Caption& c : artwork::captions) {
    SCOPED_TRACE(c.english);
    for (int y = c.box.top + 2; y < c.box.bottom - 2; ++y)
      for (int x = c.box.left + 2; x < c.box.right - 2; ++x) ASSERT_EQ(overlay.at(x, 504 + y)[3], 255);
  }
}

// Right and bottom are exclusive, and the rectangle must not be empty because its area is the
// divisor.
double meanLuminance(const Image& image, int left, int top, int right, int bottom) {
  double sum = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) sum += image.luminance(x, y);
  return sum / ((right - left) * (bottom - top));
}

TEST(Artwork, PanelKeepsTheVersionLabelLightAndTheOptionColumnDark) {
  const Image panel = load("100-panel.png");
  const artwork::Rect& label = artwork::versionLabel;
  EXPECT_GT(meanLuminance(panel, label.left, label.top, label.right, label.bottom), 0.6);
  const artwork::Rect& arrow = artwork::optionsArrow;
  EXPECT_LT(meanLuminance(panel, arrow.left, arrow.top, arrow.right, arrow.bottom), 0.3);
  // The option lines share the column with the Ratio knob's scale; the ground stays dark.
  const artwork::Rect& column = artwork::optionColumn;
  EXPECT_LT(meanLuminance(panel, column.left, column.top, column.right, column.bottom), 0.3);
}

TEST(Artwork, SmallPartsShowTheirStates) {
  const Image lamp = load("103-lamp.png");
  // Below any luminance, so frame 0 passes and each later frame must be strictly brighter than the
  // one before.
  double previous = -1;
  for (int f = 0; f < 11; ++f) {
    const double level = meanLuminance(lamp, 8, f * 29 + 8, 22, f * 29 + 21);
    EXPECT_GT(level, previous) << "lamp frame " << f;
    previous = level;
  }

  // Lever: the ball is below the nut in frame 0 and above it in frame 1.
  const Image lever = load("105-lever.png");
  auto brightRowMean = [&](int frame) {
    double sum = 0;
    int count = 0;
    for (int y = 0; y < 30; ++y)
      for (int x = 11; x < 19; ++x)
        if (lever.at(x, frame * 30 + y)[3] == 255 && lever.luminance(x, frame * 30 + y) > 0.75) {
          sum += y;
          ++count;
        }
    // With no bright pixel the result is the middle row, 15, which fails both expectations below.
    return count ? sum / count : 15.0;
  };
  EXPECT_GT(brightRowMean(0), 16);
  EXPECT_LT(brightRowMean(1), 14);

  // EN plate: blue, then beige; the five rows below the window stay empty.
  const Image plate = load("108-en-plate.png");
  // Bytes run red, green, blue, alpha, so index 2 is blue and index 0 is red.
  const unsigned char* blue = plate.at(5, 5);
  const unsigned char* beige = plate.at(5, 28 + 5);
  EXPECT_GT(blue[2], blue[0] + 40);
  EXPECT_GT(beige[0], beige[2] + 40);
  for (int f = 0; f < 2; ++f)
    for (int y = 23; y < 28; ++y)
      for (int x = 0; x < 28; ++x) ASSERT_EQ(plate.at(x, f * 28 + y)[3], 0);

  const Image arrow = load("109-arrow.png");
  EXPECT_EQ(arrow.at(4, 7)[3], 255);
  EXPECT_LT(arrow.luminance(4, 7) + 0.3, arrow.luminance(4, 14 + 7));
  EXPECT_EQ(arrow.at(8, 2)[3], 0);
}

TEST(Artwork, OptionLinesAreLightTextOnTransparentGround) {
  for (const Asset& a : assets) {
    // rfind from position 0 matches only at the start of the name, which selects 110 to 115.
    if (std::string(a.file).rfind("11", 0) != 0) continue;
    SCOPED_TRACE(a.file);
    const Image image = load(a.file);
    for (int line = 0; line < a.frames; ++line) {
      int text = 0, clear = 0;
      for (int y = line * 14; y < line * 14 + 14; ++y)
        for (int x = 0; x < 136; ++x) {
          const unsigned char* p = image.at(x, y);
          // Half-transparent edge pixels fall into neither count; only nearly opaque, light ones
          // are text.
          text += p[3] > 200 && image.luminance(x, y) > 0.6;
          clear += p[3] == 0;
        }
      EXPECT_GT(text, 40) << "line " << line;
      // More than half of the line's 1904 pixels, that is over 952, must be fully transparent.
      EXPECT_GT(clear, 136 * 14 / 2) << "line " << line;
    }
  }
}

TEST(Artwork, GeneratorReproducesTheCommittedFiles) {
  std::string folder = (std::filesystem::temp_directory_path() / "pelta-artwork-XXXXXX").string();
  // mkdtemp replaces the X's inside the string itself, so from here on folder names the directory
  // it created.
  ASSERT_NE(mkdtemp(folder.data()), nullptr);
  const std::string command = std::string("\"") + PELTA_DRAW_ARTWORK + "\" \"" + folder + "\"";
  ASSERT_EQ(std::system(command.c_str()), 0);
  for (const Asset& a : assets) {
    // Compared as a plain truth value so that a mismatch prints the message and not the bytes of
    // both files.
    EXPECT_TRUE(bytes(folder + "/" + a.file) == bytes(resources + "/" + a.file))
        << a.file << " differs from a fresh drawing: run draw_artwork resources and commit";
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
