/*
 * Finds and loads the three faces, sets text with them, and moves pixels between cairo surfaces,
 * plain word arrays and PNG files. The faces sit in a file-wide table that is filled once, so
 * loading has to succeed before any text is measured or drawn. Text calls work with whatever font
 * the context holds, so a face and size are selected first. Pixel words are premultiplied ARGB
 * with no row padding, while surfaces pad rows to their stride, hence the copying row by row in
 * both directions.
 */
#include "canvas.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace artwork {

namespace {

struct FaceSpec {
  const char* family;
  const char* style;
};

// Indexed by Face.
constexpr FaceSpec faceSpecs[] = {
    {"Liberation Sans", "Bold"},
    {"Liberation Serif", "Bold Italic"},
    {"Liberation Mono", "Bold"},
};
// Derived from the table so that the faces array and the loading loop grow with it; the order must
// stay that of the Face enum, which useFont turns into an index.
constexpr int faceCount = sizeof faceSpecs / sizeof faceSpecs[0];

FT_Library library = nullptr;
// Null until openFaces fills them; useFont reads an entry without checking it.
cairo_font_face_t* faces[faceCount] = {};

// The result is always false, so a caller can report and give up in one return statement.
bool fail(const std::string& what) {
  std::fprintf(stderr, "artwork: %s\n", what.c_str());
  return false;
}

[[noreturn]] void die(const std::string& what) {
  fail(what);
  std::exit(1);
}

// The one file that carries exactly this family and style; when several do,
// the first path in byte order, so the choice never depends on scan order.
std::string findFontFile(const FaceSpec& spec, int& index) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(spec.family));
  FcPatternAddString(pattern, FC_STYLE, reinterpret_cast<const FcChar8*>(spec.style));
  FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, nullptr);
  FcFontSet* set = FcFontList(nullptr, pattern, objects);
  std::string best;
  // The loop condition also covers a null set, which leaves best empty.
  for (int i = 0; set && i < set->nfont; ++i) {
    FcChar8* file = nullptr;
    int fileIndex = 0;
    if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
    FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &fileIndex);
    const std::string path(reinterpret_cast<const char*>(file));
    // Path and index are replaced together, because a font file can hold several faces and an
    // index only means something for its own file.
    if (best.empty() || path < best) {
      best = path;
      index = fileIndex;
    }
  }
  if (set) FcFontSetDestroy(set);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  return best;
}

std::vector<cairo_glyph_t> layoutGlyphs(cairo_t* cr, const std::string& text, double x, double y,
                                        double tracking) {
  cairo_glyph_t* glyphs = nullptr;
  int count = 0;
  cairo_scaled_font_text_to_glyphs(cairo_get_scaled_font(cr), x, y, text.c_str(),
                                   static_cast<int>(text.size()), &glyphs, &count, nullptr, nullptr,
                                   nullptr);
  // The glyphs are copied into a vector so that cairo's own array can be freed right here.
  std::vector<cairo_glyph_t> result(glyphs, glyphs + count);
  cairo_glyph_free(glyphs);
  // The first glyph stays put and each later one moves by its position in the run: with tracking
  // 2, the third glyph shifts by 4.
  for (int i = 0; i < count; ++i) result[i].x += i * tracking;
  return result;
}

}  // namespace

// Stops at the first face that cannot be found, loaded or confirmed; faces set before that stay in
// the table. It starts the libraries anew on each call, so go through loadFonts, which runs it
// once.
bool openFaces() {
  if (!FcInit()) return fail("fontconfig failed to start");
  if (FT_Init_FreeType(&library)) return fail("FreeType failed to start");
  for (int i = 0; i < faceCount; ++i) {
    int index = 0;
    const std::string file = findFontFile(faceSpecs[i], index);
    if (file.empty())
      return fail(std::string("font not found: ") + faceSpecs[i].family + " " + faceSpecs[i].style +
                  " (install fonts-liberation)");
    FT_Face face = nullptr;
    if (FT_New_Face(library, file.c_str(), index, &face)) return fail("cannot load " + file);
    // Fontconfig made the match, so the names stored in the opened file are compared as well, in
    // case its index points at another face.
    if (std::strcmp(face->family_name, faceSpecs[i].family) != 0 ||
        std::strcmp(face->style_name, faceSpecs[i].style) != 0)
      return fail("unexpected face in " + file);
    // The faces live as long as the process: cairo keeps them in its caches.
    faces[i] = cairo_ft_font_face_create_for_ft_face(face, 0);
  }
  return true;
}

bool loadFonts() {
  static std::once_flag once;
  static bool loaded = false;
  // The outcome is kept whether good or bad: after a failure, later calls return false without
  // another search.
  std::call_once(once, [] { loaded = openFaces(); });
  return loaded;
}

void useFont(cairo_t* cr, Face face, double size) {
  cairo_set_font_face(cr, faces[static_cast<int>(face)]);
  cairo_set_font_size(cr, size);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
  // Without metric hinting, advances are not rounded to whole pixels, so text keeps its
  // proportions at different scales.
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);
}

TextExtent measure(cairo_t* cr, const std::string& text, double tracking) {
  cairo_text_extents_t extents;
  cairo_text_extents(cr, text.c_str(), &extents);
  cairo_text_extents_t capital;
  cairo_text_extents(cr, "H", &capital);
  const auto glyphs = layoutGlyphs(cr, text, 0, 0, 0);
  // Tracking counts only the gaps between glyphs: four glyphs with tracking 2 add 6. The empty
  // case is split off because size() - 1 is unsigned and would wrap round.
  const double spacing = glyphs.empty() ? 0 : tracking * (glyphs.size() - 1);
  return {extents.x_advance + spacing, capital.height};
}

void showText(cairo_t* cr, const std::string& text, double x, double baseline, double tracking) {
  const auto glyphs = layoutGlyphs(cr, text, x, baseline, tracking);
  cairo_show_glyphs(cr, glyphs.data(), static_cast<int>(glyphs.size()));
}

void showCentred(cairo_t* cr, const std::string& text, double cx, double cy, double tracking) {
  const TextExtent e = measure(cr, text, tracking);
  // Because y grows downwards, half the capital height is added to reach the baseline: cy 50 with
  // capitals 10 high gives 55. Using the height of H keeps the baseline the same whatever letters
  // the text holds.
  showText(cr, text, cx - e.width / 2, cy + e.capHeight / 2, tracking);
}

void engrave(cairo_t* cr, const std::string& text, double cx, double cy, const Colour& fill,
             double tracking) {
  const TextExtent e = measure(cr, text, tracking);
  const double x = cx - e.width / 2;
  const double baseline = cy + e.capHeight / 2;
  // Dark copy up and left, light copy down and right, then the fill on top, so that only thin
  // edges of the first two show. Both scale with the fill's alpha and fade along with it.
  cairo_set_source_rgba(cr, 0, 0, 0, 0.55 * fill.a);
  showText(cr, text, x - 0.5, baseline - 0.6, tracking);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.16 * fill.a);
  showText(cr, text, x + 0.5, baseline + 0.7, tracking);
  setSource(cr, fill);
  showText(cr, text, x, baseline, tracking);
}

cairo_surface_t* createStrip(cairo_format_t format, int w, int h, int frames, const Target& t) {
  // A negative frame means the whole strip. The height is converted to pixels for one frame and
  // then multiplied, so every frame gets the same whole number of rows.
  return cairo_image_surface_create(format, t.pixels(w), t.pixels(h) * (t.frame < 0 ? frames : 1));
}

void frameOrigin(cairo_t* cr, const Target& t, int f, int h) {
  // The reset keeps calls for successive frames from adding up. The translation comes before the
  // scale, so the frame's top is taken in image pixels and not scaled a second time.
  cairo_identity_matrix(cr);
  cairo_translate(cr, 0, t.top(f, h));
  cairo_scale(cr, t.scale, t.scale);
}

std::vector<std::uint32_t> wordsOf(cairo_surface_t* surface) {
  std::vector<std::uint32_t> words;
  cairo_surface_flush(surface);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return words;
  const int width = cairo_image_surface_get_width(surface);
  const int height = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const bool opaque = cairo_image_surface_get_format(surface) == CAIRO_FORMAT_RGB24;
  words.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    std::uint32_t* row = words.data() + static_cast<size_t>(y) * width;
    // Rows are copied singly because the stride may be larger than width times 4.
    std::memcpy(row, data + static_cast<size_t>(y) * stride, static_cast<size_t>(width) * 4);
    if (opaque)
      for (int x = 0; x < width; ++x) row[x] |= 0xFF000000u;
  }
  return words;
}

cairo_surface_t* createLayerSurface(int id, cairo_format_t format, const Target& t) {
  const Strip* strip = findStrip(id);
  const std::vector<std::uint32_t> words = shadedLayer(id, t);
  // Null, with no surface created, when the id has no strip or its layer is empty.
  if (!strip || words.empty()) return nullptr;
  cairo_surface_t* surface = createStrip(format, strip->width, strip->frameHeight, strip->frames, t);
  const int width = cairo_image_surface_get_width(surface);
  const int height = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  // The layer must hold exactly as many pixels as the new surface, since the surface's size drives
  // the copy.
  for (int y = 0; y < height; ++y)
    std::memcpy(data + static_cast<size_t>(y) * stride, &words[static_cast<size_t>(y) * width], width * 4u);
  // Tells cairo that the pixels were changed behind its back, so that it drops anything it had
  // cached from them.
  cairo_surface_mark_dirty(surface);
  return surface;
}

void setSource(cairo_t* cr, const Colour& c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  // Starts a fresh subpath, otherwise the first arc would be joined by a line to the current
  // point. Cairo adds the straight sides between the arcs itself.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

namespace {

// Bytes of 8-bit RGB or RGBA rows, packed, as a PNG file.
void writeRows(const std::vector<png_byte>& bytes, int width, int height, int channels, const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) die("cannot write " + path);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // The pointers are tested first because png_jmpbuf needs a valid png. A later libpng error jumps
  // back to this line and ends the process through die.
  if (!png || !info || setjmp(png_jmpbuf(png))) die("libpng failed on " + path);
  png_init_io(png, file);
  png_set_compression_level(png, 9);
  png_set_IHDR(png, info, width, height, 8, channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y)
    png_write_row(png, const_cast<png_byte*>(&bytes[static_cast<size_t>(y) * width * channels]));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  // Buffered bytes may reach the disk only at this point, so a full disk can first show up here.
  if (std::fclose(file) != 0) die("cannot write " + path);
}

}  // namespace

void writePng(cairo_surface_t* surface, const std::string& path, bool alpha) {
  cairo_surface_flush(surface);
  const int width = cairo_image_surface_get_width(surface);
  const int height = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int channels = alpha ? 4 : 3;

  std::vector<png_byte> pixels(static_cast<size_t>(width) * height * channels);
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
    for (int x = 0; x < width; ++x) {
      const std::uint32_t p = row[x];
      // With alpha 255 the division below gives each channel back unchanged, so opaque output
      // ignores the undefined top byte.
      std::uint32_t a = alpha ? p >> 24 : 255;
      png_byte* out = &pixels[(static_cast<size_t>(y) * width + x) * channels];
      for (int c = 0; c < 3; ++c) {
        const std::uint32_t v = (p >> (16 - 8 * c)) & 0xff;
        // Undoes the premultiplication with rounding: v 64 at alpha 128 gives (16320 + 64) / 128 =
        // 128. Zero alpha is handled apart to avoid dividing by it, and the cap holds channels
        // that exceed their alpha.
        out[c] = static_cast<png_byte>(a == 0 ? 0 : std::min<std::uint32_t>(255, (v * 255 + a / 2) / a));
      }
      if (alpha) out[3] = static_cast<png_byte>(a);
    }
  }
  writeRows(pixels, width, height, channels, path);
}

void writeWordsPng(const std::vector<std::uint32_t>& words, int width, int height, const std::string& path,
                   bool alpha) {
  const int channels = alpha ? 4 : 3;
  std::vector<png_byte> bytes;
  bytes.reserve(words.size() * channels);
  // The casts keep the low eight bits, so 0x80402010 becomes 40 20 10, then 80 when alpha is on.
  // Nothing is divided by alpha, unlike in writePng, so data packed into words survives exactly.
  for (const std::uint32_t w : words) {
    bytes.push_back(static_cast<png_byte>(w >> 16));
    bytes.push_back(static_cast<png_byte>(w >> 8));
    bytes.push_back(static_cast<png_byte>(w));
    if (alpha) bytes.push_back(static_cast<png_byte>(w >> 24));
  }
  writeRows(bytes, width, height, channels, path);
}

}  // namespace artwork
