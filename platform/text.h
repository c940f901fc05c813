// Text output onto 32-bit pixel surfaces: the stand-in for the platform's
// fonts, text extents and text drawing.
//
// A text engine holds one selected font (face, height, angle) and draws
// anti-aliased text of that font into a surface. Two engines exist:
//  - the FreeType engine renders the outlines of a TrueType file. Every face
//    name maps to DejaVu Sans (Debian package fonts-dejavu-core), so "Segoe
//    UI" and "Arial" look alike; a face can be mapped to another file.
//  - the fixed-metrics engine needs no font file: every character is a cell
//    of fixed size, drawn as a solid box. Tests use it for exact pixels.
//
// Heights are cell heights in pixels (ascent plus descent), as the height of
// a platform font; angles are degrees counterclockwise. Text is measured
// unrotated: the width is the sum of the glyphs' hinted advances, the height
// the font's ascent plus descent at that size.
//
// An engine holds one selected font and FreeType state: it is used by one
// thread at a time (each render thread gets its own engine).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace qeLibrary::plat {

// 32-bit pixels in the order blue, green, red, reserved; rows bottom-up when
// bottomUp is set (pixel (x, y) is then in row height - 1 - y of memory).
struct TextSurface {
  uint8_t* pixels = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  bool bottomUp = true;
};

struct TextExtent {
  int32_t width = 0;    // advance of the whole text
  int32_t height = 0;   // cell height: ascent + descent
  int32_t ascent = 0;   // above the baseline
  int32_t descent = 0;  // below the baseline
};

// Blends a run of `count` pixels (blue, green, red, reserved) towards the
// colour by a coverage byte each: channel + (colour - channel) x coverage /
// 255 in whole numbers, truncated, so 0 leaves a pixel as it is and 255
// writes the colour. The reserved byte is never written. What a glyph's row
// of anti-aliased coverage does to a surface.
void BlendCoverageRow(uint8_t* pixels, const uint8_t* coverage, int64_t count, uint8_t red, uint8_t green,
                      uint8_t blue);

class TextEngine {
 public:
  virtual ~TextEngine() = default;

  // Selects a font; false when no font could be made (nothing is drawn then).
  virtual bool SelectFont(const std::string& face, int32_t height, int32_t angleDegrees) = 0;
  // Extent of the text in the selected font, unrotated.
  virtual TextExtent Measure(const std::string& text) = 0;
  // Draws the text with the bottom left corner of its unrotated box at
  // (x, y) (y down), turned about that corner by the font's angle. Pixels
  // outside the surface are left alone; the reserved byte is never written.
  virtual void Draw(const TextSurface& surface, int32_t x, int32_t y, const std::string& text,
                    uint8_t red, uint8_t green, uint8_t blue) = 0;
  // Which engine and font file, for logs and the sampler.
  virtual std::string Describe() const = 0;
};

// Default font file of the FreeType engine.
constexpr const char* kDefaultFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The FreeType engine on fontFile; null when FreeType or the file is not
// usable.
std::unique_ptr<TextEngine> CreateFreeTypeTextEngine(const std::string& fontFile = kDefaultFontFile);
// The folder of the DejaVu Sans faces (fonts-dejavu-core has the upright
// and bold faces, fonts-dejavu-extra the oblique ones).
constexpr const char* kDefaultFontFolder = "/usr/share/fonts/truetype/dejavu";
// The FreeType engine in DejaVu Sans of a weight and slant: the style's own
// face from `folder` when it is there, else a face without the missing
// slant or weight with FreeType making it (a slanted or emboldened
// outline), so that an italic text never shows upright. Null when no face
// of the folder is usable.
std::unique_ptr<TextEngine> CreateStyledTextEngine(bool bold, bool italic,
                                                   const std::string& folder = kDefaultFontFolder);
// The fixed-metrics engine: a character advances height / 2 pixels (at
// least 1); ascent is height - height / 4, descent height / 4. A character
// other than a space paints its advance x ascent box, one pixel in from the
// left, with full coverage. The angle is kept but boxes are drawn unturned.
std::unique_ptr<TextEngine> CreateFixedTextEngine();
// The FreeType engine when it can be made, else the fixed-metrics engine.
std::unique_ptr<TextEngine> CreateDefaultTextEngine();

}  // namespace qeLibrary::plat
