/*
 * Records a drawing twice as it is made: as SVG text in svg_ and as grey pixels in pixels_. Line
 * feeds both and Rect is built from it, while Text reaches the SVG alone. The SVG's closing tag is
 * added only on writing, so a sheet can be written and then drawn on further.
 */
#include "sheet_image.h"

#include "png_image.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>

namespace glyphsheet {

namespace {

std::string Num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

// Works byte by byte: control bytes and everything from 127 up are dropped, so a multi-byte UTF-8
// character vanishes whole.
std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      default:
        if (static_cast<unsigned char>(c) >= 32 && static_cast<unsigned char>(c) < 127) out += c;
    }
  }
  return out;
}

}  // namespace

Sheet::Sheet(int width, int height)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height, 255) {
  svg_ = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) +
         "\" height=\"" + std::to_string(height) + "\">\n<rect width=\"100%\" height=\"100%\" " +
         "fill=\"white\"/>\n";
}

// Points off the page are ignored, so callers need not clip. The darker value wins: 200 over 225
// gives 200, and 225 over 200 leaves it, so drawing order does not matter in the raster.
void Sheet::Plot(int x, int y, uint8_t grey) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  uint8_t& p = pixels_[static_cast<size_t>(y) * width_ + x];
  p = std::min(p, grey);
}

void Sheet::Line(double x1, double y1, double x2, double y2, double width, uint8_t grey) {
  svg_ += "<line x1=\"" + Num(x1) + "\" y1=\"" + Num(y1) + "\" x2=\"" + Num(x2) + "\" y2=\"" +
          Num(y2) + "\" stroke=\"rgb(" + std::to_string(grey) + "," + std::to_string(grey) + "," +
          std::to_string(grey) + ")\" stroke-width=\"" + Num(width) +
          "\" stroke-linecap=\"round\"/>\n";
  // Stamp a disc of the line's width along the line, one pixel apart.
  const double len = std::hypot(x2 - x1, y2 - y1);
  // At least one step keeps the divisions below valid for a zero-length line, which becomes a dot.
  const int steps = std::max(1, static_cast<int>(std::ceil(len)));
  // Width 1 gives r = 0.5 and a limit of 0.5, so only the centre pixel is set; width 2 gives a
  // limit of 1.25 and a plus of five pixels.
  const double r = std::max(0.5, width / 2);
  const int ir = static_cast<int>(std::ceil(r));
  for (int i = 0; i <= steps; ++i) {
    const double cx = x1 + (x2 - x1) * i / steps;
    const double cy = y1 + (y2 - y1) * i / steps;
    for (int dy = -ir; dy <= ir; ++dy)
      for (int dx = -ir; dx <= ir; ++dx)
        if (dx * dx + dy * dy <= r * r + 0.25)
          Plot(static_cast<int>(std::lround(cx)) + dx, static_cast<int>(std::lround(cy)) + dy, grey);
  }
}

void Sheet::Rect(double x, double y, double w, double h, uint8_t grey) {
  Line(x, y, x + w, y, 1, grey);
  Line(x + w, y, x + w, y + h, 1, grey);
  Line(x + w, y + h, x, y + h, 1, grey);
  Line(x, y + h, x, y, 1, grey);
}

void Sheet::Text(double x, double y, double size, const std::string& text) {
  svg_ += "<text x=\"" + Num(x) + "\" y=\"" + Num(y) + "\" font-family=\"monospace\" font-size=\"" +
          Num(size) + "\" fill=\"rgb(90,90,160)\">" + Escape(text) + "</text>\n";
}


bool Sheet::WriteSvg(const std::string& path) const {
  std::ofstream out(path, std::ios::binary);
  out << svg_ << "</svg>\n";
  return static_cast<bool>(out);
}

bool Sheet::WritePng(const std::string& path) const {
  return tools::WritePngFile(path, pixels_.data(), width_, height_, 1);
}

}  // namespace glyphsheet
