#include "gui/clipboard_picture.h"

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace qeLibrary::gui {

namespace {

void PutBigEndian(std::string& out, uint32_t value) {
  const char bytes[4] = {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
                         static_cast<char>(value >> 8), static_cast<char>(value)};
  out.append(bytes, 4);
}

// A chunk: its length, its type and data, and the CRC of type and data.
void PutChunk(std::string& out, const char type[4], const std::string& data) {
  PutBigEndian(out, static_cast<uint32_t>(data.size()));
  const size_t start = out.size();
  out.append(type, 4);
  out += data;
  PutBigEndian(out, static_cast<uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(out.data() + start),
                                                static_cast<uInt>(out.size() - start))));
}

}  // namespace

// The size as two little-endian 32-bit values, then the pixels as
// little-endian 0x00RRGGBB: blue, green, red and a spare byte each.
bool PictureSize(const std::string& bitmapBytes, uint32_t& width, uint32_t& height) {
  if (bitmapBytes.size() < 8) return false;
  const auto* bytes = reinterpret_cast<const unsigned char*>(bitmapBytes.data());
  const auto sizeAt = [bytes](size_t at) {
    return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
           static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
  };
  width = sizeAt(0);
  height = sizeAt(4);
  return width > 0 && height > 0 && width <= INT32_MAX && height <= INT32_MAX &&
         bitmapBytes.size() - 8 == static_cast<uint64_t>(width) * height * 4;
}

std::string EncodeFastPng(const std::string& bitmapBytes) {
  uint32_t pictureWidth = 0, pictureHeight = 0;
  if (!PictureSize(bitmapBytes, pictureWidth, pictureHeight)) return {};
  const auto* bytes = reinterpret_cast<const unsigned char*>(bitmapBytes.data());
  const size_t width = pictureWidth;
  // A row of the image data: its filter byte (1, "Sub") and three bytes a
  // pixel, each the difference from the same byte of the pixel before.
  const size_t rowBytes = 1 + width * 3;
  if (rowBytes > UINT32_MAX / 2) return {};
  z_stream z{};
  if (deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
  std::string compressed;
  std::vector<unsigned char> row(rowBytes), chunk(1u << 17);
  bool ok = true;
  const auto pump = [&](int flush) {
    do {
      z.next_out = chunk.data();
      z.avail_out = static_cast<uInt>(chunk.size());
      const int status = deflate(&z, flush);
      if (status == Z_STREAM_ERROR) {
        ok = false;
        return;
      }
      compressed.append(reinterpret_cast<const char*>(chunk.data()), chunk.size() - z.avail_out);
    } while (z.avail_out == 0);
  };
  for (uint32_t y = 0; y < pictureHeight && ok; ++y) {
    const unsigned char* from = bytes + 8 + static_cast<size_t>(y) * width * 4;
    unsigned char* to = row.data();
    *to++ = 1;
    unsigned char r0 = 0, g0 = 0, b0 = 0;
    for (size_t x = 0; x < width; ++x, from += 4) {
      const unsigned char b = from[0], g = from[1], r = from[2];
      *to++ = static_cast<unsigned char>(r - r0);
      *to++ = static_cast<unsigned char>(g - g0);
      *to++ = static_cast<unsigned char>(b - b0);
      r0 = r, g0 = g, b0 = b;
    }
    z.next_in = row.data();
    z.avail_in = static_cast<uInt>(rowBytes);
    pump(Z_NO_FLUSH);
  }
  if (ok) pump(Z_FINISH);
  deflateEnd(&z);
  if (!ok) return {};

  std::string png("\x89PNG\r\n\x1a\n", 8);
  std::string header;
  PutBigEndian(header, pictureWidth);
  PutBigEndian(header, pictureHeight);
  header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, standard filters, no interlace
  PutChunk(png, "IHDR", header);
  PutChunk(png, "IDAT", compressed);
  PutChunk(png, "IEND", {});
  return png;
}

ClipboardPicture::ClipboardPicture(std::shared_ptr<const std::string> bitmapBytes)
    : wxDataObjectSimple(wxDataFormat(wxString("image/png"))), picture_(std::move(bitmapBytes)) {}

const std::string& ClipboardPicture::Png() const {
  if (!encoded_) {
    if (picture_ != nullptr) png_ = EncodeFastPng(*picture_);
    encoded_ = true;
  }
  return png_;
}

size_t ClipboardPicture::GetDataSize() const { return Png().size(); }

bool ClipboardPicture::GetDataHere(void* buffer) const {
  const std::string& png = Png();
  if (png.empty()) return false;
  std::memcpy(buffer, png.data(), png.size());
  return true;
}

// The desktop clipboard only takes pictures from here; it never hands one in.
bool ClipboardPicture::SetData(size_t, const void*) { return false; }

}  // namespace qeLibrary::gui
