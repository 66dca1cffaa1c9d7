// Draws the editor's seventeen bitmaps into the given folder. Run by hand from
// the source root after changing the artwork, and commit the results:
//   draw_artwork resources
// With --scale S it draws them at that scale instead, as the editor does on a
// screen of that scale (for looking at them; nothing of that is committed).
// With --frames as well, each frame of a strip is a file of its own,
// ID-FRAME.png: the Windows build embeds those, which its editor decodes one
// frame at a time.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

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
    for (int f = 0; f < strip.frames; ++f) {
      cairo_surface_t* surface = drawAsset(strip.id, Target{target.scale, f});
      writePng(surface, out + "/" + std::to_string(strip.id) + "-" + std::to_string(f) + ".png", strip.alpha);
      cairo_surface_destroy(surface);
    }
  }
  return 0;
}
