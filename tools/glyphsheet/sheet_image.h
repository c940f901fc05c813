// The two outputs of the glyph sheet: an SVG document built as text and a
// grey-scale raster written as an uncompressed PNG (no library needed).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace glyphsheet {

// Line drawing in page coordinates (pixels, y down) into either output.
class Sheet {
 public:
  Sheet(int width, int height);

  void Line(double x1, double y1, double x2, double y2, double width, uint8_t grey);
  void Rect(double x, double y, double w, double h, uint8_t grey);
  // Text goes into the SVG only; the PNG shows the strokes.
  void Text(double x, double y, double size, const std::string& text);

  bool WriteSvg(const std::string& path) const;
  bool WritePng(const std::string& path) const;

 private:
  void Plot(int x, int y, uint8_t grey);

  int width_;
  int height_;
  std::vector<uint8_t> pixels_;  // 8-bit grey, white background
  std::string svg_;
};

}  // namespace glyphsheet
