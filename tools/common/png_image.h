// PNG output shared by the developer tools that write pictures (glyph
// sheets, raster masks, painter samplers, board pictures).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tools {

// Encodes 8-bit pixels given top row first: `channels` is 1 (grey) or 3
// (red, green, blue). Returns an empty vector for a bad size or when the
// deflate step fails.
std::vector<uint8_t> EncodePng(const uint8_t* pixels, int32_t width, int32_t height, int channels);

// Writes row y's width x channels bytes, top row first, into `out`.
using PngRowSource = std::function<void(int32_t y, uint8_t* out)>;

// The same from rows made as they are packed, at a zlib level (1 fastest,
// 9 smallest): the picture never exists whole as bytes, so a caller with
// pixels of another layout converts one row at a time.
std::vector<uint8_t> EncodePngRows(int32_t width, int32_t height, int channels, const PngRowSource& row,
                                   int level);

// Writes every byte or reports failure (also on a failed close).
bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);

// EncodePng then WriteFileBytes.
bool WritePngFile(const std::string& path, const uint8_t* pixels, int32_t width, int32_t height,
                  int channels);

}  // namespace tools
