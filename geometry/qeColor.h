// Colour value of the display settings: red in the lowest byte, then green,
// blue and alpha in the top byte (0xAABBGGRR as a number). Colours the
// system makes itself carry alpha 0xCC.
#pragma once

#include <cstdint>

#include "foundation/qeObject.h"

namespace qeLibrary {

constexpr uint32_t QE_COLOR_ALPHA = 0xCC;
constexpr int QE_PALETTE_SIZE = 38;

class qeColor : public qeInterfaceSerialize {
 public:
  qeColor() = default;
  // Alpha 0xCC; a negative component leaves its byte 0.
  qeColor(int red, int green, int blue);
  explicit qeColor(uint32_t value) : m_value(value) {}
  qeColor(const qeColor&) = default;
  qeColor& operator=(const qeColor&) = default;

  // The four bytes, red first.
  void Write(qeArchive& archive) const override;
  void Read(qeArchive& archive) override;
  // A new colour with the same value; the caller owns it.
  virtual qeColor* Clone() const;

  uint32_t GetValue() const { return m_value; }
  void SetValue(uint32_t value) { m_value = value; }
  int GetRed() const { return m_value & 0xFF; }
  int GetGreen() const { return (m_value >> 8) & 0xFF; }
  int GetBlue() const { return (m_value >> 16) & 0xFF; }
  int GetAlpha() const { return (m_value >> 24) & 0xFF; }
  bool operator==(const qeColor& other) const { return m_value == other.m_value; }
  bool operator!=(const qeColor& other) const { return m_value != other.m_value; }

  // Grey of (30 r + 59 g + 11 b) / 130, darker than the weighted mean;
  // alpha 0xCC.
  void ToGray();
  // White stays as it is (alpha included); anything else becomes black with
  // alpha 0xCC.
  void ToBlackAndWhite();
  // trunc(0.3 r) + trunc(0.59 g) + trunc(0.11 b).
  int32_t GetLuminance() const;
  // Each of red, green and blue becomes trunc(0.4 c); alpha 0xCC. The move
  // preview draws moved objects this way.
  void Darken();
  // Mixes towards other: each of red, green and blue becomes
  // trunc(other x t + own x (1 - t)) with t clamped to 0 .. 1 (NaN counts as
  // 0); alpha 0xCC.
  void Blend(const qeColor& other, double t);
  // The palette entry at index modulo 38.
  void SetFromPalette(uint32_t index);

 private:
  uint32_t m_value = 0;
};

}  // namespace qeLibrary
