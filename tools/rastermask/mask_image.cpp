#include "mask_image.h"

#include <array>
#include <cstdio>
#include <memory>

#include "geometry/qeRasterMask.h"

namespace rastermask {

namespace {

uint8_t Grey(uint8_t cell, const std::vector<uint8_t>& labels) {
  if (cell == 0) return 255;
  for (size_t i = 0; i < labels.size(); ++i) {
    if (cell == labels[i]) return static_cast<uint8_t>(30 + (60 * i) % 150);
    if (cell == labels[i] + 1) return 215;
  }
  return 128;  // a label of an earlier, unlisted region
}

std::vector<uint8_t> Pixels(const qeLibrary::qeRasterMask& mask, const std::vector<uint8_t>& labels,
                            int zoom, int& width, int& height) {
  width = mask.GetWidth() * zoom;
  height = mask.GetHeight() * zoom;
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    const int row = mask.GetHeight() - 1 - y / zoom;
    for (int x = 0; x < width; ++x) pixels[static_cast<size_t>(y) * width + x] = Grey(mask.GetCell(x / zoom, row), labels);
  }
  return pixels;
}

uint32_t Crc32(const uint8_t* data, size_t n, uint32_t crc) {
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

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void Chunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
  Put32(png, static_cast<uint32_t>(data.size()));
  std::vector<uint8_t> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  png.insert(png.end(), body.begin(), body.end());
  Put32(png, Crc32(body.data(), body.size(), 0));
}

// A zlib stream of stored deflate blocks.
std::vector<uint8_t> Stored(const std::vector<uint8_t>& raw) {
  std::vector<uint8_t> z = {0x78, 0x01};
  size_t at = 0;
  do {
    const size_t n = std::min<size_t>(raw.size() - at, 65535);
    z.push_back(at + n == raw.size() ? 1 : 0);
    z.push_back(static_cast<uint8_t>(n));
    z.push_back(static_cast<uint8_t>(n >> 8));
    z.push_back(static_cast<uint8_t>(~n));
    z.push_back(static_cast<uint8_t>(~n >> 8));
    z.insert(z.end(), raw.begin() + at, raw.begin() + at + n);
    at += n;
  } while (at < raw.size());
  uint32_t a = 1, b = 0;
  for (uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  Put32(z, (b << 16) | a);
  return z;
}

std::vector<uint8_t> Png(const std::vector<uint8_t>& pixels, int width, int height) {
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  Put32(header, static_cast<uint32_t>(width));
  Put32(header, static_cast<uint32_t>(height));
  header.insert(header.end(), {8, 0, 0, 0, 0});  // 8-bit grey, no interlace
  Chunk(png, "IHDR", header);
  std::vector<uint8_t> raw;
  raw.reserve(static_cast<size_t>(width + 1) * height);
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);  // no filter
    raw.insert(raw.end(), pixels.begin() + static_cast<size_t>(y) * width,
               pixels.begin() + static_cast<size_t>(y + 1) * width);
  }
  Chunk(png, "IDAT", Stored(raw));
  Chunk(png, "IEND", {});
  return png;
}

}  // namespace

std::string WriteMaskImage(const qeLibrary::qeRasterMask& mask, const std::vector<uint8_t>& labels,
                           int zoom, const std::string& path) {
  if (mask.GetCells() == nullptr) return "the mask has no cells";
  int width = 0, height = 0;
  const std::vector<uint8_t> pixels = Pixels(mask, labels, zoom, width, height);
  std::vector<uint8_t> bytes;
  if (path.size() > 4 && path.compare(path.size() - 4, 4, ".png") == 0) {
    bytes = Png(pixels, width, height);
  } else {
    const std::string header = "P5\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    bytes.assign(header.begin(), header.end());
    bytes.insert(bytes.end(), pixels.begin(), pixels.end());
  }
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
  if (!file) return "cannot open " + path + " for writing";
  if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) return "cannot write " + path;
  if (std::fclose(file.release()) != 0) return "cannot write " + path;
  return "";
}

}  // namespace rastermask
