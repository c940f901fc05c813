/*
 * Paints a raster mask's cells as grey pixels and writes them to a file. One helper enlarges and
 * flips the grid, asking another for each cell's grey. The writer picks PNG or PGM by the path's
 * ending and builds the whole file in memory before opening it, so a mask without cells or a
 * failed encoding leaves an existing file untouched.
 */
#include "mask_image.h"

#include <array>
#include <cstdio>
#include <memory>

#include "geometry/qeRasterMask.h"
#include "png_image.h"

namespace rastermask {

namespace {

uint8_t Grey(uint8_t cell, const std::vector<uint8_t>& labels) {
  if (cell == 0) return 255;
  for (size_t i = 0; i < labels.size(); ++i) {
    // The first five labels get 30, 90, 150, 60 and 120; the sixth starts again at 30.
    if (cell == labels[i]) return static_cast<uint8_t>(30 + (60 * i) % 150);
    // A region's holes carry its label plus one.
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

}  // namespace

std::string WriteMaskImage(const qeLibrary::qeRasterMask& mask, const std::vector<uint8_t>& labels,
                           int zoom, const std::string& path) {
  if (mask.GetCells() == nullptr) return "the mask has no cells";
  int width = 0, height = 0;
  const std::vector<uint8_t> pixels = Pixels(mask, labels, zoom, width, height);
  std::vector<uint8_t> bytes;
  if (path.size() > 4 && path.compare(path.size() - 4, 4, ".png") == 0) {
    bytes = tools::EncodePng(pixels.data(), width, height, 1);
    if (bytes.empty()) return "cannot encode the image";
  } else {
    const std::string header = "P5\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    bytes.assign(header.begin(), header.end());
    bytes.insert(bytes.end(), pixels.begin(), pixels.end());
  }
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
  if (!file) return "cannot open " + path + " for writing";
  if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) return "cannot write " + path;
  // Closing flushes buffered bytes, so it can fail too; release() keeps the deleter from closing
  // twice.
  if (std::fclose(file.release()) != 0) return "cannot write " + path;
  return "";
}

}  // namespace rastermask
