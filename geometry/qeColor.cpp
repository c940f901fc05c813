/*
 * Converts and recolours display colours held as one packed 32-bit number. The operations read the
 * components through the getters, compute new ones and store them again through Pack, which puts
 * the fixed alpha in place of the old one. White in ToBlackAndWhite is the exception and keeps its
 * value.
 */
#include "geometry/qeColor.h"

#include "foundation/qeArchive.h"

namespace qeLibrary {

namespace {

struct Rgb {
  uint8_t r, g, b;
};

// Default layer colours. Entries 2 and 37, and 3 and 18, are the same.
const Rgb kPalette[QE_PALETTE_SIZE] = {
    {0, 0, 127},     {0, 127, 255},   {255, 255, 0},   {128, 128, 0},   {153, 50, 204},
    {255, 91, 0},    {122, 91, 244},  {100, 100, 100}, {244, 0, 214},   {0, 255, 255},
    {64, 0, 128},    {64, 127, 128},  {64, 127, 255},  {64, 255, 64},   {128, 0, 0},
    {128, 0, 255},   {128, 64, 0},    {128, 64, 64},   {128, 128, 0},   {128, 128, 192},
    {128, 128, 255}, {128, 192, 0},   {128, 192, 127}, {128, 255, 0},   {128, 255, 128},
    {128, 255, 255}, {192, 127, 64},  {192, 128, 128}, {192, 192, 128}, {192, 192, 255},
    {255, 0, 0},     {64, 0, 0},      {255, 0, 255},   {255, 127, 0},   {255, 127, 127},
    {255, 128, 255}, {255, 192, 64},  {255, 255, 0},
};

// Masks instead of clamping, so a component of 300 is stored as 44.
uint32_t Pack(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  return (r & 0xFF) | (g & 0xFF) << 8 | (b & 0xFF) << 16 | (a & 0xFF) << 24;
}

}  // namespace

qeColor::qeColor(int red, int green, int blue)
    : m_value(Pack(red >= 0 ? red : 0, green >= 0 ? green : 0, blue >= 0 ? blue : 0,
                   QE_COLOR_ALPHA)) {}

void qeColor::Write(qeArchive& archive) const { archive << m_value; }
void qeColor::Read(qeArchive& archive) { archive >> m_value; }

qeColor* qeColor::Clone() const { return new qeColor(*this); }

// The weights add up to 100 but the divisor is 130, so white becomes 25500 / 130 = 196.
void qeColor::ToGray() {
  const uint32_t g = (30 * GetRed() + 59 * GetGreen() + 11 * GetBlue()) / 130;
  m_value = Pack(g, g, g, QE_COLOR_ALPHA);
}

void qeColor::ToBlackAndWhite() {
  if (GetRed() == 255 && GetGreen() == 255 && GetBlue() == 255) return;
  m_value = Pack(0, 0, 0, QE_COLOR_ALPHA);
}

// Truncates, so 99 becomes 39; a second call darkens the result again.
void qeColor::Darken() {
  const auto dark = [](int c) { return static_cast<uint32_t>(c * 0.4); };
  m_value = Pack(dark(GetRed()), dark(GetGreen()), dark(GetBlue()), QE_COLOR_ALPHA);
}

void qeColor::Blend(const qeColor& other, double t) {
  // Written so that NaN falls to 0 instead of reaching the integer cast.
  if (!(t > 0.0)) t = 0.0;
  // With t in 0 .. 1 the mix stays between the two components and fits a byte: 100 towards 200 at
  // 0.25 gives 125.
  if (t > 1.0) t = 1.0;
  const auto mix = [t](int theirs, int own) {
    return static_cast<uint32_t>(theirs * t + own * (1.0 - t));
  };
  m_value = Pack(mix(other.GetRed(), GetRed()), mix(other.GetGreen(), GetGreen()),
                 mix(other.GetBlue(), GetBlue()), QE_COLOR_ALPHA);
}

// The three terms are truncated one by one, so white yields 76 + 150 + 28 = 254, not 255.
int32_t qeColor::GetLuminance() const {
  return static_cast<int32_t>(0.3 * GetRed()) + static_cast<int32_t>(0.59 * GetGreen()) +
         static_cast<int32_t>(0.11 * GetBlue());
}

// The index wraps, so 38 gives entry 0 and 40 gives entry 2.
void qeColor::SetFromPalette(uint32_t index) {
  const Rgb& c = kPalette[index % QE_PALETTE_SIZE];
  m_value = Pack(c.r, c.g, c.b, QE_COLOR_ALPHA);
}

}  // namespace qeLibrary
