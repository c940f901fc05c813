#include "png_writer.h"

#include <vector>

#include "png_image.h"

namespace sampler {

bool WritePng(const std::string& path, const uint8_t* bits, int32_t width, int32_t height) {
  if (bits == nullptr || width <= 0 || height <= 0) return false;
  // The bitmap's last row is the picture's first; pixels are blue, green,
  // red, reserved.
  std::vector<uint8_t> rgb;
  rgb.reserve(static_cast<size_t>(width) * height * 3);
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* row = bits + static_cast<size_t>(height - 1 - y) * width * 4;
    for (int32_t x = 0; x < width; ++x) {
      rgb.push_back(row[x * 4 + 2]);
      rgb.push_back(row[x * 4 + 1]);
      rgb.push_back(row[x * 4]);
    }
  }
  return tools::WritePngFile(path, rgb.data(), width, height, 3);
}

}  // namespace sampler
