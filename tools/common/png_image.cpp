/*
 * Builds a complete PNG in memory and can write it to disk. WritePngFile calls EncodePng, which
 * wraps a pixel buffer as a row source for EncodePngRows; that function deflates the rows one by
 * one and frames the result through Chunk. Encoding failures travel up as an empty vector, which
 * WritePngFile turns into false before the target file is opened.
 */
#include "png_image.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace tools {
namespace {

void PutBE32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// The length counts the data alone, while the CRC covers type and data, so start is taken after
// the length is written. An empty chunk such as IEND has length 0 and a CRC over its four type
// bytes.
void Chunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
  PutBE32(png, static_cast<uint32_t>(data.size()));
  const size_t start = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  PutBE32(png, static_cast<uint32_t>(crc32(0, png.data() + start, static_cast<uInt>(png.size() - start))));
}

}  // namespace

std::vector<uint8_t> EncodePngRows(int32_t width, int32_t height, int channels, const PngRowSource& row,
                                   int level) {
  if (width <= 0 || height <= 0 || (channels != 1 && channels != 3) || !row) return {};
  const size_t rowBytes = static_cast<size_t>(width) * channels;
  if (rowBytes + 1 > 0xFFFFFFFFu) return {};
  z_stream zs{};
  if (deflateInit(&zs, level) != Z_OK) return {};
  // The image data, one filter byte (none) and the row's bytes a row, fed
  // to deflate a row at a time into a buffer that grows as it fills.
  std::vector<uint8_t> line(rowBytes + 1);
  std::vector<uint8_t> packed(std::max<size_t>(deflateBound(&zs, static_cast<uLong>(rowBytes + 1)) * 2, 1 << 16));
  zs.next_out = packed.data();
  zs.avail_out = static_cast<uInt>(packed.size());
  bool ok = true;
  // Runs height + 1 passes: the extra one supplies no row and repeats Z_FINISH until Z_STREAM_END.
  for (int32_t y = 0; y <= height && ok; ++y) {
    const bool last = y == height;
    if (!last) {
      line[0] = 0;
      row(y, line.data() + 1);
      zs.next_in = line.data();
      zs.avail_in = static_cast<uInt>(line.size());
    }
    for (;;) {
      // All of packed is in use here, so 65536 bytes become 131072. resize may move the buffer, so
      // next_out must be set again.
      if (zs.avail_out == 0) {
        const size_t used = packed.size();
        packed.resize(used * 2);
        zs.next_out = packed.data() + used;
        zs.avail_out = static_cast<uInt>(packed.size() - used);
      }
      const int result = deflate(&zs, last ? Z_FINISH : Z_NO_FLUSH);
      if (result == Z_STREAM_END) break;
      if (result != Z_OK && result != Z_BUF_ERROR) {
        ok = false;
        break;
      }
      if (!last && zs.avail_in == 0) break;
    }
  }
  const size_t packedSize = zs.total_out;
  deflateEnd(&zs);
  if (!ok) return {};
  packed.resize(packedSize);
  std::vector<uint8_t> header;
  PutBE32(header, static_cast<uint32_t>(width));
  PutBE32(header, static_cast<uint32_t>(height));
  // 8 bits per sample, grey (0) or RGB (2), no interlace.
  header.insert(header.end(), {8, static_cast<uint8_t>(channels == 3 ? 2 : 0), 0, 0, 0});
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // Signature 8, IHDR 25, IDAT framing 12 and IEND 12 make 57 bytes besides the packed data, so 64
  // spares a reallocation.
  png.reserve(packed.size() + 64);
  Chunk(png, "IHDR", header);
  Chunk(png, "IDAT", packed);
  Chunk(png, "IEND", {});
  return png;
}

std::vector<uint8_t> EncodePng(const uint8_t* pixels, int32_t width, int32_t height, int channels) {
  if (pixels == nullptr) return {};
  // A negative width would wrap to a huge size_t; it becomes 0 here and EncodePngRows refuses it.
  const size_t rowBytes = static_cast<size_t>(std::max(width, 0)) * channels;
  return EncodePngRows(
      width, height, channels,
      [pixels, rowBytes](int32_t y, uint8_t* out) {
        std::memcpy(out, pixels + static_cast<size_t>(y) * rowBytes, rowBytes);
      },
      6);
}

bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose stands first so that the file is closed even after a short write.
  return std::fclose(f) == 0 && written;
}

bool WritePngFile(const std::string& path, const uint8_t* pixels, int32_t width, int32_t height,
                  int channels) {
  const std::vector<uint8_t> png = EncodePng(pixels, width, height, channels);
  return !png.empty() && WriteFileBytes(path, png);
}

}  // namespace tools
