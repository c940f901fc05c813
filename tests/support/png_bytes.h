// Small PNG files made in memory for tests of picture readers: a solid
// colour of any size, written with stored (uncompressed) deflate blocks so
// no encoder is needed, and a header alone that declares any size.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

namespace qeTest {

inline uint32_t PngCrc(const std::string& bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char c : bytes) {
    crc ^= c;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return crc ^ 0xFFFFFFFFu;
}

inline void PngPut32(std::string& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

inline void PngChunk(std::string& out, const char* type, const std::string& data) {
  PngPut32(out, static_cast<uint32_t>(data.size()));
  const std::string body = std::string(type, 4) + data;
  out += body;
  PngPut32(out, PngCrc(body));
}

// The signature and an IHDR chunk declaring `width` x `height` RGB pixels.
inline std::string PngHeader(uint32_t width, uint32_t height) {
  std::string out("\x89PNG\r\n\x1a\n", 8);
  std::string ihdr;
  PngPut32(ihdr, width);
  PngPut32(ihdr, height);
  ihdr += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, no filter, no interlace
  PngChunk(out, "IHDR", ihdr);
  return out;
}

// A whole PNG of one colour (0xRRGGBB).
inline std::string SolidPng(uint32_t width, uint32_t height, uint32_t rgb) {
  std::string raw;
  for (uint32_t y = 0; y < height; ++y) {
    raw += '\0';  // filter: none
    for (uint32_t x = 0; x < width; ++x) {
      raw += static_cast<char>((rgb >> 16) & 0xFF);
      raw += static_cast<char>((rgb >> 8) & 0xFF);
      raw += static_cast<char>(rgb & 0xFF);
    }
  }
  std::string z("\x78\x01", 2);
  for (size_t at = 0; at < raw.size() || at == 0; at += 65535) {
    const size_t n = std::min<size_t>(65535, raw.size() - at);
    z += static_cast<char>(at + n >= raw.size() ? 1 : 0);
    z += static_cast<char>(n & 0xFF);
    z += static_cast<char>(n >> 8);
    z += static_cast<char>(~n & 0xFF);
    z += static_cast<char>((~n >> 8) & 0xFF);
    z += raw.substr(at, n);
    if (raw.empty()) break;
  }
  uint32_t a = 1, b = 0;
  for (unsigned char c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  PngPut32(z, (b << 16) | a);
  std::string out = PngHeader(width, height);
  PngChunk(out, "IDAT", z);
  PngChunk(out, "IEND", "");
  return out;
}

}  // namespace qeTest
