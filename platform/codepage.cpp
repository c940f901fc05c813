/*
 * Maps single bytes to code points through a 32-entry table and writes those as UTF-8 of one to
 * three bytes.
 */
#include "platform/codepage.h"

namespace qeLibrary::plat {

namespace {
// 0x80 .. 0x9F; from 0xA0 on the byte is its own code point (Latin-1).
constexpr uint16_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
}  // namespace

uint32_t Cp1252ToUnicode(uint8_t byte) {
  if (byte >= 0x80 && byte < 0xA0) return kHigh[byte - 0x80];
  return byte;
}

std::string Cp1252ToUtf8(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    // The cast to an unsigned byte keeps a negative char from becoming a huge code point.
    const uint32_t u = Cp1252ToUnicode(static_cast<uint8_t>(c));
    if (u == 0) {
      out += '?';
    } else if (u < 0x80) {
      out += static_cast<char>(u);
    } else if (u < 0x800) {
      // Byte 0xE9 becomes C3 A9.
      out += static_cast<char>(0xC0 | (u >> 6));
      out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
      // Byte 0x80 is 0x20AC and becomes E2 82 AC. Three bytes suffice, as the largest table entry
      // is 0x2122.
      out += static_cast<char>(0xE0 | (u >> 12));
      out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (u & 0x3F));
    }
  }
  return out;
}

}  // namespace qeLibrary::plat
