// Vector drawing on a 32-bit pixel surface: the stand-in for the
// platform's device-independent graphics (surfaces with smoothing, solid
// discs, pens with round caps, strings laid out with alignment, turned about
// a point, and measured by whole string or by character range).
//
// Shapes are rendered with cairo into a coverage mask the size of the
// shape's box and then blended into the surface's blue, green and red
// bytes, so the surface keeps its row order and its reserved byte is never
// written. Texts are drawn and measured with the text engine the caller
// passes (the painter's), so the fixed-metrics engine gives exact boxes.
//
// A Graphics object is used by one thread and lives for one drawing call;
// it holds no pixels of its own.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/text.h"

namespace qeLibrary::plat {

enum class StringAlign { Near, Centre, Far };

struct RectF {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};

class Graphics {
 public:
  Graphics(const TextSurface& surface, TextEngine* engine);
  Graphics(const Graphics&) = delete;
  Graphics& operator=(const Graphics&) = delete;
  ~Graphics() = default;

  // Anti-aliased edges for lines and discs; off after construction.
  void SetAntiAlias(bool on) { m_antiAlias = on; }
  // Prepends a turn by `degrees` (clockwise on the y-down surface) about
  // (x, y) to the world transform; what is drawn afterwards turns with it.
  void RotateAt(double degrees, double x, double y);

  // The disc inside the whole-pixel box (x, y, width, height).
  void FillEllipse(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t red,
                   uint8_t green, uint8_t blue);
  // A pen line with round caps; width 0 is one pixel.
  void DrawLine(double x1, double y1, double x2, double y2, double width, uint8_t red,
                uint8_t green, uint8_t blue);

  // The font of the family with an em size in points at 96 dpi; a family
  // the engine cannot make falls back to "sans-serif". False when neither
  // can be made (strings then draw nothing and measure empty).
  bool SetFont(const std::string& family, double emPoints);
  int32_t GetFontPixelHeight() const { return m_fontHeight; }
  const std::string& GetFontFamily() const { return m_family; }

  // Lines split at line feeds, each aligned in the box of the widest;
  // the box is aligned on the point (near: starts there, far: ends there)
  // both ways. Boxes are in layout (untransformed) coordinates.
  RectF MeasureString(const std::string& text, double x, double y, StringAlign horizontal,
                      StringAlign vertical);
  // One box per (first, length) character range of the text; a range that
  // crosses a line feed covers only its first line.
  std::vector<RectF> MeasureRanges(const std::string& text, double x, double y,
                                   StringAlign horizontal, StringAlign vertical,
                                   const std::vector<std::pair<int32_t, int32_t>>& ranges);
  void DrawString(const std::string& text, double x, double y, StringAlign horizontal,
                  StringAlign vertical, uint8_t red, uint8_t green, uint8_t blue);

 private:
  struct Line {
    size_t first;   // index of its first character in the text
    std::string text;
    double x, y;    // top-left of its box in layout coordinates
    int32_t width;
  };
  std::vector<Line> XLayout(const std::string& text, double x, double y, StringAlign horizontal,
                            StringAlign vertical, RectF& box);
  void XApply(double& x, double& y) const;
  // Blends the colour with the coverage of a mask whose top-left pixel is
  // (left, top) on the surface.
  void XBlendMask(const uint8_t* mask, int32_t stride, int32_t left, int32_t top, int32_t width,
                  int32_t height, uint8_t red, uint8_t green, uint8_t blue);

  TextSurface m_surface;
  TextEngine* m_engine = nullptr;
  bool m_antiAlias = false;
  // World transform x' = a x + c y + e, y' = b x + d y + f.
  double m_matrix[6] = {1, 0, 0, 1, 0, 0};
  double m_rotation = 0;  // degrees, clockwise on the surface
  std::string m_family;
  int32_t m_fontHeight = 0;
};

}  // namespace qeLibrary::plat
