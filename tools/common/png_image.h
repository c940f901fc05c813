// PNG output shared by the developer tools that write pictures (glyph
// sheets, raster masks, painter samplers).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// Encodes 8-bit pixels given top row first: `channels` is 1 (grey) or 3
// (red, green, blue). Returns an empty vector for a bad size or when the
// deflate step fails.
std::vector<uint8_t> EncodePng(const uint8_t* pixels, int32_t width, int32_t height, int channels);

// Writes every byte or reports failure (also on a failed close).
bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);

// EncodePng then WriteFileBytes.
bool WritePngFile(const std::string& path, const uint8_t* pixels, int32_t width, int32_t height,
                  int channels);

}  // namespace tools
