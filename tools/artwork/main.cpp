// Draws the editor's seventeen bitmaps into the given folder. Run by hand from
// the source root after changing the artwork, and commit the results:
//   draw_artwork resources
// With --scale S it draws them at that scale instead, as the editor does on a
// screen of that scale (for looking at them; nothing of that is committed).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "artwork.h"
#include "canvas.h"

int main(int argc, char** argv) {
  using namespace artwork;
  Target target;
  if (argc == 4 && std::strcmp(argv[1], "--scale") == 0) {
    char* end = nullptr;
    target.scale = std::strtod(argv[2], &end);
    if (*end != '\0' || !(target.scale >= 0.5 && target.scale <= 4)) {
      std::fprintf(stderr, "draw_artwork: the scale must be a number from 0.5 to 4\n");
      return 2;
    }
  } else if (argc != 2) {
    std::fprintf(stderr, "usage: draw_artwork [--scale S] OUTPUT_FOLDER\n");
    return 2;
  }
  const std::string out = argv[argc - 1];
  if (!loadFonts() || !captionsFit()) return 1;
  for (int i = 0; i < stripCount; ++i) {
    cairo_surface_t* surface = drawAsset(strips[i].id, target);
    writePng(surface, out + "/" + strips[i].file, strips[i].alpha);
    cairo_surface_destroy(surface);
  }
  return 0;
}
