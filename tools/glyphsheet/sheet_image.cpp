#include "sheet_image.h"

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

uint32_t Crc32(const uint8_t* data, size_t n, uint32_t crc = 0) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  crc = ~crc;
  for (size_t i = 0; i < n; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

void PutBE32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void Chunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
  PutBE32(png, static_cast<uint32_t>(data.size()));
  std::vector<uint8_t> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  png.insert(png.end(), body.begin(), body.end());
  PutBE32(png, Crc32(body.data(), body.size()));
}

// A zlib stream of stored (uncompressed) deflate blocks.
std::vector<uint8_t> ZlibStored(const std::vector<uint8_t>& raw) {
  std::vector<uint8_t> out = {0x78, 0x01};
  size_t pos = 0;
  do {
    const size_t n = std::min<size_t>(65535, raw.size() - pos);
    const bool last = pos + n == raw.size();
    out.push_back(last ? 1 : 0);
    out.push_back(static_cast<uint8_t>(n & 0xFF));
    out.push_back(static_cast<uint8_t>(n >> 8));
    out.push_back(static_cast<uint8_t>(~n & 0xFF));
    out.push_back(static_cast<uint8_t>((~n >> 8) & 0xFF));
    out.insert(out.end(), raw.begin() + static_cast<long>(pos), raw.begin() + static_cast<long>(pos + n));
    pos += n;
  } while (pos < raw.size());
  uint32_t a = 1, b = 0;
  for (uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  PutBE32(out, (b << 16) | a);
  return out;
}

}  // namespace

Sheet::Sheet(int width, int height)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height, 255) {
  svg_ = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) +
         "\" height=\"" + std::to_string(height) + "\">\n<rect width=\"100%\" height=\"100%\" " +
         "fill=\"white\"/>\n";
}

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
  const int steps = std::max(1, static_cast<int>(std::ceil(len)));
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
  std::vector<uint8_t> raw;
  raw.reserve(static_cast<size_t>(width_ + 1) * height_);
  for (int y = 0; y < height_; ++y) {
    raw.push_back(0);  // no filter
    raw.insert(raw.end(), pixels_.begin() + static_cast<long>(y) * width_,
               pixels_.begin() + static_cast<long>(y + 1) * width_);
  }
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  PutBE32(header, static_cast<uint32_t>(width_));
  PutBE32(header, static_cast<uint32_t>(height_));
  header.insert(header.end(), {8, 0, 0, 0, 0});  // 8-bit grey
  Chunk(png, "IHDR", header);
  Chunk(png, "IDAT", ZlibStored(raw));
  Chunk(png, "IEND", {});
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  return static_cast<bool>(out);
}

}  // namespace glyphsheet
