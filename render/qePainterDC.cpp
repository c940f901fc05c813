// Bitmap, pixels, stamps, rectangles and thin lines of the rasteriser.
#include "render/qePainterDC.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "foundation/qeMsg.h"
#include "render/qePainterClip.h"
#include "render/qePainterRuns.h"

namespace qeLibrary {

// Pixels are read and written as words: blue, green, red, reserved in
// memory are 0xXXRRGGBB.
static_assert(std::endian::native == std::endian::little);

// The repeat kernel for this processor, chosen once as the library starts;
// a painter used before that (while other static objects are made) has the
// narrow one, which every processor runs.
static qePainterRuns::RepeatRun g_repeatRun = qePainterRuns::RepeatRunNarrow;
[[maybe_unused]] static const bool g_repeatRunChosen = (g_repeatRun = qePainterRuns::ChosenRepeatRun(), true);

qePainterDC::qePainterDC(plat::TextEngine* reference, int32_t width, int32_t height,
                         const qePoint& origin)
    : m_origin(origin), m_text(reference) {
  const int64_t bytes = static_cast<int64_t>(width) * height * 4;
  if (width > 0 && height > 0 && bytes <= INT32_MAX && m_pixels.Allocate(static_cast<size_t>(bytes))) {
    m_width = width;
    m_height = height;
    m_staleRows.assign(static_cast<size_t>(height), 0);
  } else {
    qeMsgReport(QE_LEVEL_ERROR, "QEMSG_COMMON_MEMORYOVER");
  }
  if (reference != nullptr) {
    if (HasPixels() && m_mask.Allocate(static_cast<size_t>(m_width) * m_height)) {
      m_maskFrom.assign(static_cast<size_t>(m_height), m_width);
      m_maskTo.assign(static_cast<size_t>(m_height), 0);
      m_stamp = 1;
    }
    m_crossings.reserve(kBufferStep);
    m_points.reserve(kBufferStep);
  }
}

qePainterDC::~qePainterDC() = default;

void qePainterDC::Reset(const qePoint& origin) {
  if (!m_blank) {
    m_stale = true;
    std::fill(m_staleRows.begin(), m_staleRows.end(), 1);
    m_staleCount = m_height;
  }
  m_blank = true;
  ResetKeepingPixels(origin);
}

void qePainterDC::XZeroStale() const {
  if (m_staleCount == m_height) {
    std::memset(m_pixels.data(), 0, m_pixels.size());
  } else {
    const size_t row = static_cast<size_t>(m_width) * 4;
    for (int32_t y = 0; y < m_height; ++y)
      if (m_staleRows[static_cast<size_t>(y)] != 0)
        std::memset(m_pixels.data() + static_cast<size_t>(m_height - 1 - y) * row, 0, row);
  }
  m_stale = false;
  m_staleCount = 0;
}

void qePainterDC::XZeroStaleRows(int32_t first, int32_t last) {
  for (int32_t y = first; y <= last; ++y) {
    uint8_t& stale = m_staleRows[static_cast<size_t>(y)];
    if (stale == 0) continue;
    stale = 0;
    std::memset(XPixel(0, y), 0, static_cast<size_t>(m_width) * 4);
    --m_staleCount;
  }
  if (m_staleCount == 0) m_stale = false;
}

void qePainterDC::XClearMask() {
  // Only the cells written since the mask was last cleared: a board's
  // small shapes touch a sliver of a full-screen mask.
  for (size_t y = 0; y < m_maskFrom.size(); ++y) {
    if (m_maskFrom[y] < m_maskTo[y])
      std::memset(m_mask.data() + y * static_cast<size_t>(m_width) + m_maskFrom[y], 0,
                  static_cast<size_t>(m_maskTo[y] - m_maskFrom[y]));
    m_maskFrom[y] = m_width;
    m_maskTo[y] = 0;
  }
  m_maskStale = false;
}

void qePainterDC::ResetKeepingPixels(const qePoint& origin) {
  m_origin = origin;
  if (!m_mask.empty()) {
    m_maskStale = true;
    m_stamp = 1;
  }
  m_stampMode = false;
  m_red = m_green = m_blue = 0;
  m_rowBlue = m_rowGreen = m_rowRed = nullptr;
  SetAlpha(204);
  DeselectFont();
  m_textRed = 255;
  m_textGreen = 255;
  m_textBlue = 0;
}

uint32_t qePainterDC::GetPixel(int32_t x, int32_t y) const {
  if (m_blank || x < 0 || y < 0 || x >= m_width || y >= m_height) return 0;
  if (m_stale && m_staleRows[static_cast<size_t>(y)] != 0) return 0;
  const uint8_t* p = m_pixels.data() + ((static_cast<int64_t>(m_height) - 1 - y) * m_width + x) * 4;
  return (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[0];
}

uint8_t qePainterDC::GetStampCell(int32_t x, int32_t y) const {
  if (m_mask.empty() || m_maskStale || x < 0 || y < 0 || x >= m_width || y >= m_height) return 0;
  return m_mask[static_cast<size_t>(y) * m_width + x];
}

void qePainterDC::SetColor(int32_t red, int32_t green, int32_t blue) {
  red = std::clamp(red, 0, 255);
  green = std::clamp(green, 0, 255);
  blue = std::clamp(blue, 0, 255);
  // The blend rows and lanes depend on the colour and the alpha alone: the
  // drawers set the colour again for every object and every part of one
  // (a board's objects of one key mostly share it), and finding the rows
  // again cost more than blending the few pixels of a short line.
  if (red == m_red && green == m_green && blue == m_blue) return;
  m_red = red;
  m_green = green;
  m_blue = blue;
  m_rowBlue = m_rowGreen = m_rowRed = nullptr;
}

int32_t qePainterDC::SetAlpha(int32_t alpha) {
  const int32_t previous = m_alpha;
  alpha = std::clamp(alpha, 0, 255);
  const double blend = alpha / 255.0, keep = 1.0 - alpha / 255.0;
  // The tables are kept when the factors they are made of stay the same to
  // the bit: labels and holes draw opaque and put the alpha back one object
  // at a time. (A new painter's factors are written out, not computed, and
  // may differ in the last bit from those of its alpha.)
  if (alpha == m_alpha && std::memcmp(&blend, &m_blend, sizeof blend) == 0 &&
      std::memcmp(&keep, &m_keep, sizeof keep) == 0)
    return previous;
  m_alpha = alpha;
  m_blend = blend;
  m_keep = keep;
  m_tableBuilt.clear();
  m_rowBlue = m_rowGreen = m_rowRed = nullptr;
  return previous;
}

const uint8_t* qePainterDC::XBlendTable(int32_t channel) {
  if (m_tableBuilt.empty()) {
    m_tableBuilt.assign(256, 0);
    m_tableClass.assign(256, kIrregular);
    m_tables.resize(256 * 256);
  }
  uint8_t* row = m_tables.data() + channel * 256;
  if (!m_tableBuilt[channel]) {
    // The row is compared with its whole-number form as it is built: the
    // double arithmetic differs from floor(n / 255) only where n / 255 is a
    // whole number, and there by one at most.
    int32_t downs = 0, keeps = 0;
    bool irregular = false;
    for (int old = 0; old < 256; ++old) {
      row[old] = static_cast<uint8_t>(static_cast<int>(channel * m_blend + old * m_keep));
      const int32_t n = channel * m_alpha + old * (255 - m_alpha), q = n / 255;
      if (n > 0 && n % 255 == 0 && row[old] == q - 1)
        ++downs;
      else if (row[old] != q)
        irregular = true;
      else if (n > 0 && n % 255 == 0)
        ++keeps;
    }
    m_tableClass[channel] = irregular ? kIrregular : downs == 0 ? kExact : keeps == 0 ? kDownAtMultiples : kMixed;
    m_tableBuilt[channel] = 1;
  }
  return row;
}

void qePainterDC::XBlendRows() {
  if (m_rowBlue != nullptr) return;
  m_runKnown = false;
  m_rowBlue = XBlendTable(m_blue);
  m_rowGreen = XBlendTable(m_green);
  m_rowRed = XBlendTable(m_red);
  const int32_t channels[3] = {m_blue, m_green, m_red};
  m_arithmetic = true;
  for (int lane = 0; lane < 8; ++lane) {
    const int32_t k = lane % 4;
    if (k == 3) {  // reserved: zero here, the old byte put back afterwards
      m_laneKeep[lane] = m_laneBase[lane] = m_laneDown[lane] = m_laneCheck[lane] = 0;
      continue;
    }
    const BlendClass c = static_cast<BlendClass>(m_tableClass[channels[k]]);
    if (c == kIrregular) m_arithmetic = false;
    m_laneKeep[lane] = static_cast<uint16_t>(255 - m_alpha);
    m_laneBase[lane] = static_cast<uint16_t>(channels[k] * m_alpha);
    m_laneDown[lane] = c == kDownAtMultiples ? 1 : 0;
    m_laneCheck[lane] = c == kMixed ? 0xFFFF : 0;
  }
}

inline bool qePainterDC::XBlendFour(uint8_t* p, uint32_t& last, uint32_t& result) const {
#if defined(__SSE2__)
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i zero = _mm_setzero_si128();
  const __m128i keep = _mm_load_si128(reinterpret_cast<const __m128i*>(m_laneKeep));
  const __m128i base = _mm_load_si128(reinterpret_cast<const __m128i*>(m_laneBase));
  const __m128i down = _mm_load_si128(reinterpret_cast<const __m128i*>(m_laneDown));
  const __m128i check = _mm_load_si128(reinterpret_cast<const __m128i*>(m_laneCheck));
  int flags = 0;
  // n <= 255 x 255 fits an unsigned 16-bit lane; floor(n / 255) is
  // (n x 0x8081) >> 23 for every such n.
  auto blend = [&](__m128i old) {
    const __m128i n = _mm_add_epi16(_mm_mullo_epi16(old, keep), base);
    const __m128i q = _mm_srli_epi16(_mm_mulhi_epu16(n, _mm_set1_epi16(static_cast<int16_t>(0x8081))), 7);
    const __m128i multiple =
        _mm_andnot_si128(_mm_cmpeq_epi16(n, zero), _mm_cmpeq_epi16(_mm_mullo_epi16(q, _mm_set1_epi16(255)), n));
    flags |= _mm_movemask_epi8(_mm_and_si128(multiple, check));
    return _mm_sub_epi16(q, _mm_and_si128(multiple, down));
  };
  const __m128i lo = blend(_mm_unpacklo_epi8(v, zero));
  const __m128i hi = blend(_mm_unpackhi_epi8(v, zero));
  if (flags != 0) return false;
  const __m128i reserved = _mm_set1_epi32(static_cast<int32_t>(0xFF000000u));
  const __m128i r = _mm_or_si128(_mm_andnot_si128(reserved, _mm_packus_epi16(lo, hi)), _mm_and_si128(v, reserved));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), r);
  last = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_shuffle_epi32(v, 0xFF)));
  result = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_shuffle_epi32(r, 0xFF)));
  return true;
#else
  (void)p, (void)last, (void)result;
  return false;
#endif
}

void qePainterDC::XBlendRun(uint8_t* p, int32_t n) {
  m_blank = false;
  if (m_alpha == 255) {
    const uint32_t color = XColorWord();
    // Two pixels per 64-bit word, the reserved bytes kept.
    const uint64_t colors = (static_cast<uint64_t>(color) << 32) | color;
    int32_t i = 0;
    for (; i + 2 <= n; i += 2, p += 8) {
      uint64_t old;
      std::memcpy(&old, p, 8);
      old = (old & 0xFF000000FF000000ull) | colors;
      std::memcpy(p, &old, 8);
    }
    for (; i < n; ++i, p += 4) {
      uint32_t old;
      std::memcpy(&old, p, 4);
      old = (old & 0xFF000000u) | color;
      std::memcpy(p, &old, 4);
    }
    return;
  }
  XBlendRows();
  const uint8_t* tb = m_rowBlue;
  const uint8_t* tg = m_rowGreen;
  const uint8_t* tr = m_rowRed;
  // Whole pixels at a time; a run over one background (a plane over black,
  // a fill over a fill) repeats the last result without the lookups, many
  // pixels at once while all of them have that background. The reserved
  // byte is written back as it was (a pixel equal to the last one has its
  // reserved byte too).
  // Pixels over changing backgrounds go four at a time through the
  // whole-number form; where that cannot give the tables' value, and at the
  // end of the run, one at a time through the tables.
  uint32_t last = m_runLast, result = m_runResult;
  bool known = m_runKnown;
  for (int32_t i = 0; i < n;) {
    if (known && i + 4 <= n) {
      const int32_t done = g_repeatRun(p, n - i, last, result);
      if (done > 0) {
        i += done;
        p += static_cast<size_t>(done) * 4;
        continue;
      }
    }
    int32_t single = 1;
    if (m_arithmetic && i + 4 <= n) {
      if (XBlendFour(p, last, result)) {
        known = true;
        i += 4;
        p += 16;
        continue;
      }
      single = 4;
    }
    for (int32_t end = i + single; i < end; ++i, p += 4) {
      uint32_t old;
      std::memcpy(&old, p, 4);
      if (!known || old != last) {
        last = old;
        known = true;
        result = XBlendWord(old, tr, tg, tb);
      }
      std::memcpy(p, &result, 4);
    }
  }
  m_runLast = last;
  m_runResult = result;
  m_runKnown = known;
}

void qePainterDC::BlendPixel(int32_t x, int32_t y) {
  if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
  if (m_stampMode) {
    if (m_mask.empty()) return;
    XSettleMask();
    uint8_t& cell = m_mask[static_cast<size_t>(y) * m_width + x];
    if (cell == m_stamp) return;
    cell = static_cast<uint8_t>(m_stamp);
    XMaskWritten(y, x, x + 1);
  }
  XSettleRows(y, y);
  XBlendRun(XPixel(x, y), 1);
}

void qePainterDC::XSpan(int32_t y, int32_t x0, int32_t x1, SpanMode mode) {
  if (y < 0 || y >= m_height) return;
  x0 = std::max(x0, 0);
  x1 = std::min(x1, m_width);
  if (x0 >= x1) return;
  const bool stamped = mode == SpanMode::kBlendStamped || (mode == SpanMode::kBlend && m_stampMode);
  if (mode == SpanMode::kMark || stamped) {
    if (m_mask.empty()) return;
    XSettleMask();
    uint8_t* cells = m_mask.data() + static_cast<size_t>(y) * m_width;
    const uint8_t stamp = static_cast<uint8_t>(m_stamp);
    XMaskWritten(y, x0, x1);
    if (mode == SpanMode::kMark) {
      std::memset(cells + x0, stamp, static_cast<size_t>(x1 - x0));
      return;
    }
    // Runs of cells not yet stamped are blended together; the end of a run
    // is the next stamped cell, found by memchr.
    XSettleRows(y, y);
    int32_t x = x0;
    while (x < x1) {
      while (x < x1 && cells[x] == stamp) ++x;
      if (x >= x1) break;
      const int32_t start = x;
      const void* hit = std::memchr(cells + x, stamp, static_cast<size_t>(x1 - x));
      x = hit != nullptr ? static_cast<int32_t>(static_cast<const uint8_t*>(hit) - cells) : x1;
      std::memset(cells + start, stamp, static_cast<size_t>(x - start));
      XBlendRun(XPixel(start, y), x - start);
    }
    return;
  }
  XSettleRows(y, y);
  XBlendRun(XPixel(x0, y), x1 - x0);
}

void qePainterDC::MarkStamp(int32_t x, int32_t y) {
  if (m_mask.empty() || x < 0 || y < 0 || x >= m_width || y >= m_height) return;
  XSettleMask();
  m_mask[static_cast<size_t>(y) * m_width + x] = static_cast<uint8_t>(m_stamp);
  XMaskWritten(y, x, x + 1);
}

void qePainterDC::NextStamp() {
  XSettleMask();
  if (m_stamp == 0 || m_stamp == 255) XClearMask();
  if (++m_stamp > 255) m_stamp = 1;
}

void qePainterDC::Clear(int32_t red, int32_t green, int32_t blue) {
  const uint8_t r = static_cast<uint8_t>(std::clamp(red, 0, 255));
  const uint8_t g = static_cast<uint8_t>(std::clamp(green, 0, 255));
  const uint8_t b = static_cast<uint8_t>(std::clamp(blue, 0, 255));
  const uint32_t color = (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) | b;
  // A blank bitmap (reset, nothing drawn) is black already, reserved bytes
  // zero: black needs nothing, another colour is a plain fill.
  if (m_blank) {
    if (color == 0) return;
    // Every byte is written: bytes left from before a reset need no zeroing.
    m_blank = m_stale = false;
    const size_t words = m_pixels.size() / 4;
    for (size_t i = 0; i < words; ++i) std::memcpy(m_pixels.data() + i * 4, &color, 4);
    return;
  }
  // Whole words, eight at a time: the compiler keeps them in vector
  // registers. The reserved byte is kept (zero in rows not drawn on since a
  // reset, so those are zeroed first).
  XSettle();
  uint8_t* p = m_pixels.data();
  const size_t words = m_pixels.size() / 4;
  size_t i = 0;
  for (; i + 8 <= words; i += 8) {
    uint32_t w[8];
    std::memcpy(w, p + i * 4, sizeof w);
    for (uint32_t& v : w) v = (v & 0xFF000000u) | color;
    std::memcpy(p + i * 4, w, sizeof w);
  }
  for (; i < words; ++i) {
    uint32_t old;
    std::memcpy(&old, p + i * 4, 4);
    old = (old & 0xFF000000u) | color;
    std::memcpy(p + i * 4, &old, 4);
  }
}

void qePainterDC::FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (x1 > m_width || x2 < 0 || y1 > m_height || y2 < 0) return;
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, m_width);
  y2 = std::min(y2, m_height);
  for (int32_t y = y1; y <= y2; ++y) XSpan(y, x1, x2 + 1, SpanMode::kBlend);
}

void qePainterDC::DrawRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  DrawLine(x1, y1, x2, y1, 0, QE_LINE_CENTER, QE_END_ROUND);
  DrawLine(x2, y1, x2, y2, 0, QE_LINE_CENTER, QE_END_ROUND);
  DrawLine(x2, y2, x1, y2, 0, QE_LINE_CENTER, QE_END_ROUND);
  DrawLine(x1, y2, x1, y1, 0, QE_LINE_CENTER, QE_END_ROUND);
}

void qePainterDC::DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, double halfWidth,
                           int type, int endMode) {
  if (endMode != QE_END_ROUND && endMode != QE_END_SQUARE) return;
  if (!XIsThick(halfWidth, type)) {
    DrawThinLine(x1, y1, x2, y2);
  } else if (endMode == QE_END_ROUND) {
    DrawThickLine(x1, y1, x2, y2, halfWidth, type == QE_LINE_FILLED);
  } else {
    DrawThickLineByAngle(x1, y1, x2, y2, halfWidth, type == QE_LINE_FILLED);
  }
}

void qePainterDC::DrawLineOneRoundEnd(int32_t x1, int32_t y1, int32_t x2, int32_t y2, double halfWidth,
                                      int type, bool roundFirst) {
  if (!XIsThick(halfWidth, type))
    DrawThinLine(x1, y1, x2, y2);
  else
    XThickLineOneRoundEnd(x1, y1, x2, y2, halfWidth, type == QE_LINE_FILLED, roundFirst);
}

// The clip runs in double: single precision misplaced the clipped ends of
// lines that start far outside the bitmap by tens of pixels. The box reaches
// one pixel beyond the top and left edges, as it does beyond the bottom and
// right ones, so that a clipped end pixel, which is not painted, always lies
// outside the bitmap: a line leaving through the top or left edge paints the
// edge pixel too.
bool qePainterDC::ClipLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t& ox1,
                           int32_t& oy1, int32_t& ox2, int32_t& oy2) const {
  auto code = [this](int32_t x, int32_t y) {
    return (y > m_height ? 8 : 0) | (y < -1 ? 4 : 0) | (x > m_width ? 2 : 0) | (x < -1 ? 1 : 0);
  };
  const int c1 = code(x1, y1), c2 = code(x2, y2);
  if ((c1 | c2) == 0) {
    ox1 = x1, oy1 = y1, ox2 = x2, oy2 = y2;
    return true;
  }
  if ((c1 & c2) != 0) return false;
  double ax = x1, ay = y1, bx = x2, by = y2;
  if (!ClipDouble(ax, ay, bx, by, -1, -1, m_width, m_height)) return false;
  ox1 = static_cast<int32_t>(std::trunc(ax));
  oy1 = static_cast<int32_t>(std::trunc(ay));
  ox2 = static_cast<int32_t>(std::trunc(bx));
  oy2 = static_cast<int32_t>(std::trunc(by));
  return true;
}

void qePainterDC::DrawThinLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t dashOn,
                               int32_t dashOff) {
  if (x1 == x2 && y1 == y2) {
    BlendPixel(x1, y1);
    return;
  }
  int32_t ax, ay, bx, by;
  if (!ClipLine(x1, y1, x2, y2, ax, ay, bx, by)) return;
  const int64_t dx = static_cast<int64_t>(bx) - ax, dy = static_cast<int64_t>(by) - ay;
  const int32_t sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
  const int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
  const bool yMajor = ady > adx;
  const int64_t n = yMajor ? ady : adx, m = yMajor ? adx : ady;
  if (n < 1) return;
  const bool dashed = dashOn > 0 && dashOff > 0;
  // A plain line whose pixels all lie in the bitmap (the end pixel, never
  // painted, inside the ends' box too) needs no bounds test per pixel (a
  // stamped one still tests its stamp): most lines of a board are short and
  // wholly inside.
  if (!dashed && !m_pixels.empty() && std::min(ax, bx) >= 0 && std::max(ax, bx) < m_width &&
      std::min(ay, by) >= 0 && std::max(ay, by) < m_height) {
    XThinLineInside(ax, ay, sx, sy, n, m, yMajor);
    return;
  }
  bool drawing = true;
  int32_t onCount = 0, offCount = 0;
  int64_t e = 2 * m - n;
  int32_t x = ax, y = ay;
  for (int64_t i = 0; i < n; ++i) {
    if (drawing) {
      BlendPixel(x, y);
      ++onCount;
    } else {
      ++offCount;
    }
    if (e >= 0) {
      if (yMajor) x += sx; else y += sy;
      e -= 2 * n;
    }
    if (yMajor) y += sy; else x += sx;
    e += 2 * m;
    if (!dashed) continue;
    if (drawing && onCount >= dashOn) {
      drawing = false;
      onCount = offCount = 0;
    } else if (!drawing && offCount >= dashOff) {
      drawing = true;
      onCount = offCount = 0;
    }
  }
}

bool qePainterDC::ThinLineIfInside(double x1, double y1, double x2, double y2) {
  // Written so that a NaN is not inside; a value inside converts to a
  // 32-bit integer, which is whole where it equals the value.
  const double w = m_width, h = m_height;
  if (!(x1 >= 0 && x1 < w && x2 >= 0 && x2 < w && y1 >= 0 && y1 < h && y2 >= 0 && y2 < h) || m_pixels.empty())
    return false;
  const auto ax = static_cast<int32_t>(x1), ay = static_cast<int32_t>(y1), bx = static_cast<int32_t>(x2),
             by = static_cast<int32_t>(y2);
  if (ax != x1 || ay != y1 || bx != x2 || by != y2) return false;
  if (ax == bx && ay == by) {
    BlendPixel(ax, ay);
    return true;
  }
  XThinLineInside(ax, ay, bx, by);
  return true;
}

// The steps of DrawThinLine without the dashes or the clip: the same
// pixels, each blended once as XBlendRun blends it (the colour word written
// when opaque, else the blend tables looked up), and in stamp mode each
// stamped and skipped as BlendPixel does. A board's outlines are drawn
// stamped, a few pixels a line at fit view.
void qePainterDC::XThinLineInside(int32_t x, int32_t y, int32_t sx, int32_t sy, int64_t n, int64_t m,
                                  bool yMajor) {
  if (m_stampMode) {
    if (m_mask.empty()) return;
    XSettleMask();
    XThinLineStamped(x, y, sx, sy, n, m, yMajor);
    return;
  }
  const uint32_t color = XColorWord();
  XSettleLineRows(y, sy, yMajor ? n : m);
  m_blank = false;
  // The pixel walks by byte steps: a row up the picture is a row back in
  // the bottom-up bitmap.
  const ptrdiff_t across = static_cast<ptrdiff_t>(sx) * 4, down = -static_cast<ptrdiff_t>(sy) * m_width * 4;
  const ptrdiff_t major = yMajor ? down : across, minor = yMajor ? across : down;
  uint8_t* p = XPixel(x, y);
  int64_t e = 2 * m - n;
  if (m_alpha == 255) {
    for (int64_t i = 0; i < n; ++i) {
      uint32_t old;
      std::memcpy(&old, p, 4);
      old = (old & 0xFF000000u) | color;
      std::memcpy(p, &old, 4);
      if (e >= 0) {
        p += minor;
        e -= 2 * n;
      }
      p += major;
      e += 2 * m;
    }
    return;
  }
  XBlendRows();
  const uint8_t* tb = m_rowBlue;
  const uint8_t* tg = m_rowGreen;
  const uint8_t* tr = m_rowRed;
  for (int64_t i = 0; i < n; ++i) {
    uint32_t old;
    std::memcpy(&old, p, 4);
    old = XBlendWord(old, tr, tg, tb);
    std::memcpy(p, &old, 4);
    if (e >= 0) {
      p += minor;
      e -= 2 * n;
    }
    p += major;
    e += 2 * m;
  }
}

void qePainterDC::XThinLineStamped(int32_t x, int32_t y, int32_t sx, int32_t sy, int64_t n, int64_t m,
                                   bool yMajor) {
  const bool opaque = m_alpha == 255;
  const uint32_t color = XColorWord();
  const auto stamp = static_cast<uint8_t>(m_stamp);
  bool settled = false;
  // Mask cells and pixels walk by steps beside the coordinates, which the
  // rows' written spans need.
  const ptrdiff_t cellDown = static_cast<ptrdiff_t>(sy) * m_width;
  const ptrdiff_t pixelAcross = static_cast<ptrdiff_t>(sx) * 4, pixelDown = -cellDown * 4;
  uint8_t* cell = m_mask.data() + static_cast<size_t>(y) * m_width + x;
  uint8_t* p = XPixel(x, y);
  int64_t e = 2 * m - n;
  const int32_t firstY = y;
  for (int64_t i = 0; i < n; ++i) {
    if (*cell != stamp) {
      *cell = stamp;
      XMaskWritten(y, x, x + 1);
      // As the first pixel blended would: the bitmap is settled and the
      // current colour's tables made once a pixel is to be written.
      if (!settled) {
        XSettleLineRows(firstY, sy, yMajor ? n : m);
        m_blank = false;
        if (!opaque) XBlendRows();
        settled = true;
      }
      uint32_t old;
      std::memcpy(&old, p, 4);
      if (opaque)
        old = (old & 0xFF000000u) | color;
      else
        old = XBlendWord(old, m_rowRed, m_rowGreen, m_rowBlue);
      std::memcpy(p, &old, 4);
    }
    const bool stepY = yMajor || e >= 0, stepX = !yMajor || e >= 0;
    if (e >= 0) e -= 2 * n;
    e += 2 * m;
    if (stepX) {
      x += sx;
      cell += sx;
      p += pixelAcross;
    }
    if (stepY) {
      y += sy;
      cell += cellDown;
      p += pixelDown;
    }
  }
}

}  // namespace qeLibrary
