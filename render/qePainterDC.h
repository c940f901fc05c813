// qePainterDC: the software rasteriser and the 32-bit bitmap it draws into.
//
// Pixels are whole numbers with (0, 0) at the top-left corner, x to the
// right and y downwards. Every primitive paints in one current colour with
// one current opacity: a pixel becomes trunc(colour x alpha/255 + old x
// (1 - alpha/255)) per byte, or the colour itself at alpha 255. The bitmap
// keeps the platform's layout: rows bottom-up, bytes blue, green, red and a
// reserved byte that is never written.
//
// The stamp mask (one byte per pixel) lets a primitive built of overlapping
// pieces blend each pixel once: NextStamp starts a generation, and while
// stamp mode is on a pixel whose cell already holds the current stamp is
// skipped. Cells marked in advance (MarkStamp, MarkCircle, MarkPolygon) cut
// holes the same way.
//
// Every operation ignores pixels outside the bitmap and is safe for any
// 32-bit input; callers that start from design coordinates convert them with
// ToPixel (or the double-precision line and circle forms), which clip in
// double before anything becomes an integer.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/qeContainerVector.h"
#include "geometry/qePoint.h"
#include "platform/text.h"

namespace qeLibrary {

struct qeIntPoint {
  int32_t x = 0;
  int32_t y = 0;
};

// Line types and end modes of DrawLine.
constexpr int QE_LINE_FILLED = 1;
constexpr int QE_LINE_CENTER = 2;
constexpr int QE_LINE_OUTLINE = 3;
constexpr int QE_END_ROUND = 0;
constexpr int QE_END_SQUARE = 1;

// Bytes taken zeroed from calloc: the pages of a large block come fresh
// from the system and are touched only where they are drawn on, where
// clearing a vector touched every page of every bitmap and mask first.
class qeZeroedBytes {
 public:
  qeZeroedBytes() = default;
  qeZeroedBytes(const qeZeroedBytes&) = delete;
  qeZeroedBytes& operator=(const qeZeroedBytes&) = delete;
  ~qeZeroedBytes() { std::free(m_data); }
  // n zero bytes in place of the ones held; false (and none held) when
  // they cannot be had.
  bool Allocate(size_t n) {
    std::free(m_data);
    m_data = n > 0 ? static_cast<uint8_t*>(std::calloc(n, 1)) : nullptr;
    m_size = m_data != nullptr ? n : 0;
    return m_data != nullptr;
  }
  uint8_t* data() const { return m_data; }
  size_t size() const { return m_size; }
  bool empty() const { return m_size == 0; }
  uint8_t& operator[](size_t i) const { return m_data[i]; }

 private:
  uint8_t* m_data = nullptr;
  size_t m_size = 0;
};

class qePainterDC {
 public:
  // Coordinates beyond this distance from the bitmap are clamped by ToPixel;
  // far enough that clamping never changes what is visible, near enough
  // that sums and doubled differences stay inside 32 bits.
  static constexpr int32_t kPixelLimit = 1 << 28;
  static constexpr int32_t kBufferStep = 1200;

  // The text engine plays the part of the reference context: with one, the
  // painter has a stamp mask, sized buffers, and draws text through it (the
  // painter does not own it); without one there is no mask and no text. A
  // bitmap that cannot be made (size 0 or negative, or over 2 GiB) leaves
  // the painter without pixels; that is reported and nothing is drawn.
  qePainterDC(plat::TextEngine* reference, int32_t width, int32_t height,
              const qePoint& origin = qePoint());
  qePainterDC(const qePainterDC&) = delete;
  qePainterDC& operator=(const qePainterDC&) = delete;
  ~qePainterDC();
  // Makes the painter as a new one of its size and reference would be (black
  // bitmap, default colours and opacity, no font) at a new origin, keeping
  // its storage: a draw state set up again at the same size reuses it.
  void Reset(const qePoint& origin);
  // The same with the pixels left as they are, for a caller that writes
  // every one of them next: clearing them first would be wasted.
  void ResetKeepingPixels(const qePoint& origin);

  int32_t GetWidth() const { return m_width; }
  int32_t GetHeight() const { return m_height; }
  const qePoint& GetOrigin() const { return m_origin; }
  bool HasPixels() const { return !m_pixels.empty(); }
  // Nothing has been drawn since the painter was made or reset: every
  // pixel reads as black, without its bytes being looked at.
  bool IsBlank() const { return m_blank; }
  // The bitmap bits (bottom-up rows of blue, green, red, reserved).
  const uint8_t* GetBits() const {
    XSettle();
    return m_pixels.data();
  }
  int32_t GetByteCount() const { return static_cast<int32_t>(m_pixels.size()); }
  // Pixel (x, y) as 0xRRGGBB; 0 outside the bitmap.
  uint32_t GetPixel(int32_t x, int32_t y) const;
  bool HasStampMask() const { return !m_mask.empty(); }
  uint8_t GetStampCell(int32_t x, int32_t y) const;
  int32_t GetCurrentStamp() const { return m_stamp; }

  // Current colour, each 0..255 (values outside are clamped).
  void SetColor(int32_t red, int32_t green, int32_t blue);
  int32_t GetRed() const { return m_red; }
  int32_t GetGreen() const { return m_green; }
  int32_t GetBlue() const { return m_blue; }
  // Stores alpha clamped to 0..255; gives the previous alpha.
  int32_t SetAlpha(int32_t alpha);
  int32_t GetAlpha() const { return m_alpha; }
  bool GetStampMode() const { return m_stampMode; }
  void SetStampMode(bool on) { m_stampMode = on; }

  void BlendPixel(int32_t x, int32_t y);
  void MarkStamp(int32_t x, int32_t y);
  // New stamp generation; the mask is zeroed once every 255 generations.
  void NextStamp();
  // Sets every pixel's colour bytes, ignoring opacity and stamps.
  void Clear(int32_t red, int32_t green, int32_t blue);

  // Both corners included.
  void FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  void DrawRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  // Half-width in pixels, type QE_LINE_*, end mode QE_END_*.
  void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, double halfWidth, int type,
                int endMode);
  // The same with one round end, at the first point (`roundFirst`) or at
  // the second, and one square end: the outer segment of a path whose other
  // end joins the next segment (a GDSII path with round ends). The square
  // end moves outwards as in DrawThickLineByAngle; ends that coincide make
  // a disc.
  void DrawLineOneRoundEnd(int32_t x1, int32_t y1, int32_t x2, int32_t y2, double halfWidth, int type,
                           bool roundFirst);
  // One pixel wide; dashed when both lengths are positive. The end pixel is
  // not painted (a line whose ends coincide paints that pixel).
  void DrawThinLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t dashOn = 0,
                    int32_t dashOff = 0);
  // DrawThinLine for ends whose pixels both lie inside the bitmap, at full
  // opacity outside stamp mode (the caller has made sure of all three):
  // the same pixels without the clip, the tests or the calls between. A
  // board's labels seen from afar are millions of strokes of a pixel or
  // two, where those cost more than the pixel.
  [[gnu::always_inline]] void ThinLineInsideOpaque(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const int32_t dx = x2 - x1, dy = y2 - y1;
    if (static_cast<uint32_t>(dx + 1) > 2 || static_cast<uint32_t>(dy + 1) > 2) {
      XThinLineInside(x1, y1, x2, y2);
      return;
    }
    // Ends at most a pixel apart paint the start pixel alone: the end pixel
    // of a thin line is never painted, and ends that coincide paint theirs.
    OpaquePixelInside(x1, y1);
  }
  // DrawLine of a thin line (half width under 1, or a centre line) whose
  // ends are whole pixels inside the bitmap, as the integer entry draws it;
  // false, with nothing drawn, for other ends. The double-precision DrawLine
  // takes it first: most lines of a board at fit view are such, and spared
  // the clips and conversions.
  bool ThinLineIfInside(double x1, double y1, double x2, double y2);
  // BlendPixel at full opacity outside stamp mode for a pixel inside the
  // bitmap.
  [[gnu::always_inline]] void OpaquePixelInside(int32_t x, int32_t y) {
    XSettleRows(y, y);
    m_blank = false;
    uint8_t* p = XPixel(x, y);
    uint32_t old;
    std::memcpy(&old, p, 4);
    old = (old & 0xFF000000u) | XColorWord();
    std::memcpy(p, &old, 4);
  }
  // Liang-Barsky clip against 0..width, 0..height; false when the line
  // misses.
  bool ClipLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t& ox1, int32_t& oy1,
                int32_t& ox2, int32_t& oy2) const;
  void DrawThickLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, double halfWidth, bool filled);
  void DrawThickLineByAngle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, double halfWidth,
                            bool filled);

  // Closed rings; the bounds give the rows and columns to scan (callers
  // pass the bounding box). Even-odd rule, so a void given as a further
  // ring of the same point list (joined by a bridge) stays open. The last
  // row and column of the shape are not painted.
  void FillPolygon(const qeIntPoint* points, int32_t count, int32_t xmin, int32_t ymin,
                   int32_t xmax, int32_t ymax);
  // Forces stamp mode for the call; true when any pixel was treated.
  bool FillPolygonStamped(const qeIntPoint* points, int32_t count, int32_t xmin, int32_t ymin,
                          int32_t xmax, int32_t ymax);
  // Writes stamps into the filled area and paints nothing.
  void MarkPolygon(const qeIntPoint* points, int32_t count, int32_t xmin, int32_t ymin,
                   int32_t xmax, int32_t ymax);

  void DrawCircle(int32_t cx, int32_t cy, int32_t radius, bool filled);
  void DrawCircleOutline(int32_t cx, int32_t cy, int32_t radius);
  void MarkCircle(int32_t cx, int32_t cy, int32_t radius);

  // Double-precision entries for coordinates straight from a transform:
  // the line is clipped in double against the bitmap grown by its width,
  // and a circle is culled or, when it is far larger than the bitmap, drawn
  // as at most 120 clipped chords, so deep zoom neither overflows nor makes
  // more pieces.
  static int32_t ToPixel(double value);
  void DrawLine(double x1, double y1, double x2, double y2, double halfWidth, int type, int endMode);
  void DrawCircle(double cx, double cy, double radius, bool filled);
  // The same for the outline of DrawCircleOutline (no shift of the centre)
  // and for the stamps of MarkCircle; near the bitmap they are the integer
  // forms.
  void DrawCircleOutline(double cx, double cy, double radius);
  void MarkCircle(double cx, double cy, double radius);
  // The first count points as a closed ring in pixel coordinates (x, y
  // only), clipped in double to a square around the bitmap, then filled
  // like the integer form.
  void FillPolygon(const qeContainerVector<qePoint>& points, int32_t count);
  // Every pixel whose centre lies within `radius` of the segment from
  // (x1, y1) to (x2, y2), pixel coordinates in double (a disc when the ends
  // coincide): a stroke as wide as it is on film, not shifted by the
  // truncation of its ends, the same across as along. Row by row, each row
  // one span.
  void FillCapsule(double x1, double y1, double x2, double y2, double radius);
  // Every pixel whose centre lies inside the rectangle, corners in double.
  void FillRectByCentres(double x1, double y1, double x2, double y2);

  // Text through the reference engine. The font cache key is height and
  // angle (not the face): asking for the same height and angle keeps the
  // font selected before.
  void SelectSegoeFont(int32_t height, int32_t angleDegrees);
  void SelectArialFont(int32_t height, int32_t angleDegrees);
  const std::string& GetFontFace() const { return m_fontFace; }
  // Drops the selected font: the next selection of any face, height and
  // angle starts afresh.
  void DeselectFont();
  void SetTextColor(int32_t red, int32_t green, int32_t blue);
  // Draws with the bottom of the text box at y; nothing without a font.
  void TextOut(int32_t x, int32_t y, const std::string& text);
  plat::TextExtent GetTextExtent(const std::string& text) const;
  // The reference engine (null without one) and the bitmap as a surface,
  // for the vector drawing of schematic dots and texts.
  plat::TextEngine* GetTextEngine() const { return m_text; }
  plat::TextSurface GetSurface() {
    XSettle();
    m_blank = false;
    return {m_pixels.empty() ? nullptr : m_pixels.data(), m_width, m_height, true};
  }

 private:
  enum class SpanMode { kBlend, kBlendStamped, kMark };

  uint8_t* XPixel(int32_t x, int32_t y) {
    return m_pixels.data() + ((static_cast<int64_t>(m_height) - 1 - y) * m_width + x) * 4;
  }
  // Treats pixels x0 <= x < x1 of row y (already inside the bitmap).
  void XSpan(int32_t y, int32_t x0, int32_t x1, SpanMode mode);
  void XBlendRun(uint8_t* p, int32_t n);
  // Blends four pixels with the current colour's whole-number form, giving
  // the last one's old and new words; false, with nothing written, when one
  // of them needs the tables.
  inline bool XBlendFour(uint8_t* p, uint32_t& last, uint32_t& result) const;
  // The blend tables of the current colour's three channels, built once;
  // making them forgets the last blended pixel.
  void XBlendRows();
  void XMaskWritten(int32_t y, int32_t x0, int32_t x1) {
    int32_t& from = m_maskFrom[static_cast<size_t>(y)];
    int32_t& to = m_maskTo[static_cast<size_t>(y)];
    if (x0 < from) from = x0;
    if (x1 > to) to = x1;
  }
  // Whether DrawLine draws a line of this half width and type by its
  // outline rather than as a thin line.
  static bool XIsThick(double halfWidth, int type) {
    return halfWidth >= 1 && (type == QE_LINE_FILLED || type == QE_LINE_OUTLINE);
  }
  void XThinLineInside(int32_t x, int32_t y, int32_t sx, int32_t sy, int64_t n, int64_t m, bool yMajor);
  // The same from one end to the other.
  [[gnu::always_inline]] void XThinLineInside(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const int32_t dx = x2 - x1, dy = y2 - y1;
    const int32_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    const bool yMajor = ady > adx;
    XThinLineInside(x1, y1, dx < 0 ? -1 : 1, dy < 0 ? -1 : 1, yMajor ? ady : adx, yMajor ? adx : ady, yMajor);
  }
  // The current colour as a pixel's word, its reserved byte zero.
  [[gnu::always_inline]] uint32_t XColorWord() const {
    return (static_cast<uint32_t>(static_cast<uint8_t>(m_red)) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(m_green)) << 8) | static_cast<uint8_t>(m_blue);
  }
  // A pixel's word blended through the colour's tables, its reserved byte
  // kept.
  [[gnu::always_inline]] static uint32_t XBlendWord(uint32_t old, const uint8_t* tr, const uint8_t* tg,
                                                    const uint8_t* tb) {
    return (old & 0xFF000000u) | (static_cast<uint32_t>(tr[(old >> 16) & 0xFF]) << 16) |
           (static_cast<uint32_t>(tg[(old >> 8) & 0xFF]) << 8) | tb[old & 0xFF];
  }
  void XThinLineStamped(int32_t x, int32_t y, int32_t sx, int32_t sy, int64_t n, int64_t m, bool yMajor);
  const uint8_t* XBlendTable(int32_t channel);
  // How a table row follows from whole numbers, n = channel x alpha + old x
  // (255 - alpha): kExact when every entry is floor(n / 255); kDownAtMultiples
  // when it is that less one wherever n is a positive multiple of 255 (the
  // double arithmetic lands just below the whole number there); kMixed when
  // some such multiples are one less and others not; kIrregular otherwise.
  enum BlendClass : uint8_t { kExact, kDownAtMultiples, kMixed, kIrregular };
  void XScanPolygon(const qeIntPoint* points, int32_t count, int32_t xmin, int32_t ymin,
                    int32_t xmax, int32_t ymax, bool roundHalf, SpanMode mode, bool& any);
  // The outline of a thick line from A to B: a half circle about an end
  // that is round, its two side points about one that is not.
  void XThickOutline(const qeIntPoint& a, const qeIntPoint& b, int32_t angle, double halfWidth,
                     int32_t step, bool roundA = true, bool roundB = true);
  void XDrawOutlineRing(bool filled);
  void XThickLineOneRoundEnd(int32_t x1, int32_t y1, int32_t x2, int32_t y2, double halfWidth, bool filled,
                             bool roundFirst);
  void XDisc(int32_t cx, int32_t cy, int32_t r, SpanMode mode);
  // Chords of the part of a very large circle that can reach the bitmap.
  void XArcChords(double cx, double cy, double r);
  void XDiscRows(double cx, double cy, double r, SpanMode mode);
  static bool XIsNearCircle(double cx, double cy, double r);
  bool XMissesCircle(double cx, double cy, double r) const;
  void XSelectFont(const char* face, int32_t height, int32_t angle);

  // Zeroes the bytes of a bitmap reset since it was last drawn on: Reset
  // leaves that to the drawing or reading of the pixels, so that a painter
  // set up on one thread and drawn on another is cleared by the drawing
  // thread, and a bitmap cleared to a colour next is written once. Drawing
  // zeroes each row as it first draws on it (rows first..last, inside the
  // bitmap): a plane over the tile then meets its rows already in the
  // cache instead of in a separate pass over the whole bitmap. Reading the
  // bits, or handing them out, zeroes every row left.
  void XSettle() const {
    if (m_stale) XZeroStale();
  }
  void XSettleRows(int32_t first, int32_t last) {
    if (m_stale) XZeroStaleRows(first, last);
  }
  void XZeroStale() const;
  void XZeroStaleRows(int32_t first, int32_t last);
  // The rows of a thin line from row y, `rows` rows in direction sy (its
  // end row, not painted, is inside the bitmap too).
  void XSettleLineRows(int32_t y, int32_t sy, int64_t rows) {
    if (!m_stale) return;
    const int32_t end = static_cast<int32_t>(y + sy * rows);
    XZeroStaleRows(std::min(y, end), std::max(y, end));
  }
  // The mask of a reset painter is cleared the same way, by the first use
  // of the mask: Reset runs on the thread that sets the painter up.
  void XSettleMask() {
    if (m_maskStale) XClearMask();
  }
  void XClearMask();

  mutable qeZeroedBytes m_pixels;
  // Every pixel is black (a new or reset painter nothing has drawn on yet):
  // clearing it to black then has nothing to do.
  bool m_blank = true;
  // Some rows still hold the picture from before the reset (which is black
  // to every reader): those marked in m_staleRows, m_staleCount of them.
  mutable bool m_stale = false;
  mutable std::vector<uint8_t> m_staleRows;
  mutable int32_t m_staleCount = 0;
  qeZeroedBytes m_mask;
  // The mask's written cells are still to be cleared after a reset.
  bool m_maskStale = false;
  // Per row of the mask, the cells [from, to) written since it was last
  // cleared (from >= to: none).
  std::vector<int32_t> m_maskFrom, m_maskTo;
  int32_t m_stamp = 0;
  int32_t m_width = 0;
  int32_t m_height = 0;
  qePoint m_origin;
  int32_t m_red = 0;
  int32_t m_green = 0;
  int32_t m_blue = 0;
  int32_t m_alpha = 204;
  double m_blend = 0.8;
  double m_keep = 0.2;
  std::vector<int32_t> m_crossings;
  std::vector<qeIntPoint> m_points;
  bool m_stampMode = false;

  // Blend results per colour value for the current alpha, built on first
  // use: the same double arithmetic as per pixel, done once per value.
  std::vector<uint8_t> m_tables;   // 256 x 256
  std::vector<uint8_t> m_tableBuilt;
  std::vector<uint8_t> m_tableClass;  // BlendClass of each built row
  // The current colour's whole-number form in 16-bit lanes (blue, green,
  // red, reserved, twice): old x keep + base, divided by 255, less down
  // where that is a positive multiple; a multiple in a lane with check set
  // goes through the tables. Valid when m_arithmetic is set.
  alignas(16) uint16_t m_laneKeep[8] = {};
  alignas(16) uint16_t m_laneBase[8] = {};
  alignas(16) uint16_t m_laneDown[8] = {};
  alignas(16) uint16_t m_laneCheck[8] = {};
  bool m_arithmetic = false;
  // The last pixel a blended run met and what it became, kept from one run
  // to the next while the colour and alpha stay: the spans of a plane cut
  // by clearances each start over the background the one before ended on.
  uint32_t m_runLast = 0;
  uint32_t m_runResult = 0;
  bool m_runKnown = false;
  // Rows of the current colour; null after the colour or alpha changed.
  const uint8_t* m_rowBlue = nullptr;
  const uint8_t* m_rowGreen = nullptr;
  const uint8_t* m_rowRed = nullptr;

  struct Edge {
    int32_t x0, y0, x1, y1;  // (x0, y0) is the edge's end point P(k)
    int32_t top, bottom;      // rows top < y <= bottom cross
  };
  std::vector<Edge> m_edges;
  std::vector<int32_t> m_active;
  qeContainerVector<qePoint> m_clipped;
  std::vector<qeIntPoint> m_converted;

  plat::TextEngine* m_text = nullptr;
  std::string m_fontFace;
  int32_t m_fontHeight = 0;
  int32_t m_fontAngle = 0;
  uint8_t m_textRed = 255;
  uint8_t m_textGreen = 255;
  uint8_t m_textBlue = 0;
};

}  // namespace qeLibrary
