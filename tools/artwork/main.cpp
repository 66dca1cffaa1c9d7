// Draws the editor's seventeen bitmaps into the given folder. Run by hand from
// the source root after changing the artwork, and commit the results:
//   draw_artwork resources
// With --scale S it draws them at that scale instead, as the editor does on a
// screen of that scale (for looking at them; nothing of that is committed).
// With --frames as well, each frame of a strip is a file of its own,
// ID-FRAME.png, holding what an editor without cairo cannot draw itself: the
// frame's words (not colours) exclusive-or'd with its shaded layer, else, after
// the first frame, with the strip's first frame. A frame that is its shaded
// layer alone (the knobs', the lamp's) has no file. The Windows build embeds
// these; its editor shades the layers and undoes the difference.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "artwork.h"
#include "canvas.h"

int main(int argc, char** argv) {
  using namespace artwork;
  Target target;
  bool frames = false;
  if ((argc == 4 || argc == 5) && std::strcmp(argv[1], "--scale") == 0) {
    char* end = nullptr;
    target.scale = std::strtod(argv[2], &end);
    if (*end != '\0' || !(target.scale >= 0.5 && target.scale <= 4)) {
      std::fprintf(stderr, "draw_artwork: the scale must be a number from 0.5 to 4\n");
      return 2;
    }
    frames = argc == 5;
    if (frames && std::strcmp(argv[3], "--frames") != 0) argc = 0;
  }
  if (argc != 2 && argc != 4 && argc != 5) {
    std::fprintf(stderr, "usage: draw_artwork [--scale S [--frames]] OUTPUT_FOLDER\n");
    return 2;
  }
  const std::string out = argv[argc - 1];
  if (!loadFonts() || !captionsFit()) return 1;
  for (int i = 0; i < stripCount; ++i) {
    const Strip& strip = strips[i];
    if (!frames) {
      cairo_surface_t* surface = drawAsset(strip.id, target);
      writePng(surface, out + "/" + strip.file, strip.alpha);
      cairo_surface_destroy(surface);
      continue;
    }
    std::vector<std::uint32_t> first;
    for (int f = 0; f < strip.frames; ++f) {
      const Target frame{target.scale, f};
      cairo_surface_t* surface = drawAsset(strip.id, frame);
      std::vector<std::uint32_t> words = wordsOf(surface);
      cairo_surface_destroy(surface);
      if (f == 0) first = words;
      std::vector<std::uint32_t> reference = shadedLayer(strip.id, frame);
      if (reference.empty() && f > 0) reference = first;
      bool differs = false;
      for (size_t i = 0; i < words.size(); ++i) {
        if (!reference.empty()) words[i] ^= reference[i];
        differs = differs || words[i] != 0;
      }
      if (differs)
        writeWordsPng(words, frame.pixels(strip.width), frame.pixels(strip.frameHeight),
                      out + "/" + std::to_string(strip.id) + "-" + std::to_string(f) + ".png", strip.alpha);
    }
  }
  return 0;
}
