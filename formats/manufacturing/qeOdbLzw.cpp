// ".Z" job files: the LZW format of the Unix compress program, decoded in
// memory.
//
// Codes start 9 bits wide and grow to the width the header allows (9 to
// 16). compress writes codes in groups of eight; when the width changes, or
// after a clear code, the rest of the current group is padding, so the read
// position moves on to the next group boundary of the old width.
#include <cstdint>
#include <string>
#include <vector>

#include "formats/manufacturing/qeOdbUnpack.h"

namespace qeLibrary {

namespace {

constexpr int kInitBits = 9;
constexpr uint32_t kClear = 256;

class qeOdbLzwDecoder {
 public:
  qeOdbLzwDecoder(const std::string& in, std::string& out, std::string& reason, int64_t maxBytes)
      : m_in(in), m_out(out), m_reason(reason), m_maxBytes(maxBytes) {}

  bool Run() {
    if (m_in.size() < 3 || static_cast<unsigned char>(m_in[0]) != 0x1F || static_cast<unsigned char>(m_in[1]) != 0x9D)
      return Fail("the data is not in the compress format");
    const unsigned flags = static_cast<unsigned char>(m_in[2]);
    m_maxBits = static_cast<int>(flags & 0x1F);
    m_blockMode = (flags & 0x80) != 0;
    if (m_maxBits < kInitBits || m_maxBits > 16) return Fail("the compressed data names an impossible code width");
    m_maxMaxCode = uint32_t{1} << m_maxBits;
    m_prefix.assign(m_maxMaxCode, 0);
    m_suffix.assign(m_maxMaxCode, 0);
    for (uint32_t c = 0; c < 256; ++c) m_suffix[c] = static_cast<unsigned char>(c);
    m_totalBits = static_cast<uint64_t>(m_in.size()) * 8;
    m_pos = 24;
    m_epoch = 24;
    SetWidth(kInitBits);
    m_freeEnt = m_blockMode ? 257 : 256;
    return Decode();
  }

 private:
  bool Decode() {
    int64_t oldCode = -1;
    unsigned char finChar = 0;
    std::vector<unsigned char> stack;
    stack.reserve(m_maxMaxCode);
    while (m_pos + static_cast<uint64_t>(m_bits) <= m_totalBits) {
      if (m_freeEnt > m_maxCode) {
        NextGroup();
        SetWidth(m_bits + 1);
        continue;
      }
      uint32_t code = ReadCode();
      if (oldCode == -1) {
        if (code >= 256) return Fail("the compressed data is damaged");
        finChar = static_cast<unsigned char>(code);
        oldCode = code;
        if (!Put(&finChar, 1)) return false;
        continue;
      }
      if (code == kClear && m_blockMode) {
        m_freeEnt = 256;
        NextGroup();
        SetWidth(kInitBits);
        continue;
      }
      const uint32_t inCode = code;
      stack.clear();
      if (code >= m_freeEnt) {
        if (code > m_freeEnt) return Fail("the compressed data is damaged");
        stack.push_back(finChar);
        code = static_cast<uint32_t>(oldCode);
      }
      while (code >= 256) {
        if (stack.size() > m_maxMaxCode) return Fail("the compressed data is damaged");
        stack.push_back(m_suffix[code]);
        code = m_prefix[code];
      }
      finChar = m_suffix[code];
      stack.push_back(finChar);
      std::string piece(stack.rbegin(), stack.rend());
      if (!Put(reinterpret_cast<const unsigned char*>(piece.data()), piece.size())) return false;
      if (m_freeEnt < m_maxMaxCode) {
        m_prefix[m_freeEnt] = static_cast<uint16_t>(oldCode);
        m_suffix[m_freeEnt] = finChar;
        ++m_freeEnt;
      }
      oldCode = inCode;
    }
    return true;
  }

  // As compress reads: 9 bits first, with 511 as the last code before the
  // width grows; at the widest the table may fill completely.
  void SetWidth(int bits) {
    m_bits = bits;
    m_maxCode = bits != kInitBits && bits == m_maxBits ? m_maxMaxCode : (uint32_t{1} << bits) - 1;
  }

  // Skips to the next boundary of a group of eight codes of the present
  // width, counted from where that width began.
  void NextGroup() {
    const uint64_t group = static_cast<uint64_t>(m_bits) * 8;
    const uint64_t rel = m_pos - m_epoch;
    m_pos = m_epoch + (rel + group - 1) / group * group;
    m_epoch = m_pos;
  }

  uint32_t ReadCode() {
    uint32_t code = 0;
    for (int i = 0; i < m_bits; ++i) {
      const uint64_t bit = m_pos + static_cast<uint64_t>(i);
      const unsigned byte = static_cast<unsigned char>(m_in[static_cast<size_t>(bit >> 3)]);
      code |= ((byte >> (bit & 7)) & 1u) << i;
    }
    m_pos += static_cast<uint64_t>(m_bits);
    return code;
  }

  bool Put(const unsigned char* bytes, size_t n) {
    if (static_cast<int64_t>(m_out.size() + n) > m_maxBytes) return Fail("the compressed data expands beyond its bound");
    m_out.append(reinterpret_cast<const char*>(bytes), n);
    return true;
  }

  bool Fail(const char* why) {
    m_reason = why;
    return false;
  }

  const std::string& m_in;
  std::string& m_out;
  std::string& m_reason;
  int64_t m_maxBytes;
  int m_maxBits = 16;
  bool m_blockMode = true;
  uint32_t m_maxMaxCode = 0;
  uint32_t m_maxCode = 0;
  uint32_t m_freeEnt = 0;
  int m_bits = kInitBits;
  uint64_t m_totalBits = 0;
  uint64_t m_pos = 0;
  uint64_t m_epoch = 0;
  std::vector<uint16_t> m_prefix;
  std::vector<unsigned char> m_suffix;
};

}  // namespace

bool qeOdbDecompressZ(const std::string& input, std::string& output, std::string& reason, int64_t maxBytes) {
  output.clear();
  reason.clear();
  qeOdbLzwDecoder decoder(input, output, reason, maxBytes);
  return decoder.Run();
}

}  // namespace qeLibrary
