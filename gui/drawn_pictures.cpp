// Small pictures drawn here, pixel by pixel on a 16 x 16 grid: the icon
// buttons' Save, Copy and properties pane, the arrow of a button that
// opens a menu, the find results' kinds and the design view's cursors.
// Drawn rather than taken from the icon theme, whose symbolic icons come
// out as stray marks at this size, and the same on every desktop.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <utility>

#include "gui/presenter_internal.h"

namespace qeLibrary::gui {

namespace {

constexpr int kGrid = 16;

// A clear 16 x 16 picture to draw on.
class Canvas {
 public:
  Canvas() : image_(kGrid, kGrid) {
    image_.InitAlpha();
    std::fill(image_.GetAlpha(), image_.GetAlpha() + kGrid * kGrid, 0);
  }
  void Put(int x, int y, uint32_t rgb) {
    if (x < 0 || y < 0 || x >= kGrid || y >= kGrid) return;
    image_.SetRGB(x, y, (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    image_.SetAlpha(x, y, 0xFF);
  }
  // The cells x1..x2, y1..y2, both ends included.
  void Fill(int x1, int y1, int x2, int y2, uint32_t rgb) {
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) Put(x, y, rgb);
  }
  void Frame(int x1, int y1, int x2, int y2, uint32_t rgb) {
    Fill(x1, y1, x2, y1, rgb);
    Fill(x1, y2, x2, y2, rgb);
    Fill(x1, y1, x1, y2, rgb);
    Fill(x2, y1, x2, y2, rgb);
  }
  // A straight line of cells (Bresenham).
  void Line(int x1, int y1, int x2, int y2, uint32_t rgb) {
    const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1), sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    for (int err = dx + dy;;) {
      Put(x1, y1, rgb);
      if (x1 == x2 && y1 == y2) return;
      const int e2 = 2 * err;
      if (e2 >= dy) err += dy, x1 += sx;
      if (e2 <= dx) err += dx, y1 += sy;
    }
  }
  wxBitmap Bitmap(int size) const {
    if (size == kGrid) return wxBitmap(image_);
    wxImage scaled = image_.Scale(size, size, wxIMAGE_QUALITY_NEAREST);
    return wxBitmap(scaled);
  }

 private:
  wxImage image_;
};

constexpr uint32_t kInk = 0x2E3436;       // outlines
constexpr uint32_t kPaper = 0xFFFFFF;
constexpr uint32_t kLines = 0x8A9096;     // text lines on paper
constexpr uint32_t kBlue = 0x3465A4;
constexpr uint32_t kDeepBlue = 0x204A87;
constexpr uint32_t kSteel = 0xBABDB6;
constexpr uint32_t kCopper = 0xC17D11;
constexpr uint32_t kGold = 0xEDB530;
constexpr uint32_t kGreen = 0x3E8C2A;
constexpr uint32_t kBody = 0x555753;

// Save: a blue disk with its metal shutter above and a white label below.
Canvas SavePicture() {
  Canvas c;
  c.Fill(1, 1, 14, 14, kBlue);
  c.Frame(1, 1, 14, 14, kDeepBlue);
  c.Fill(4, 2, 11, 5, kSteel);
  c.Fill(9, 3, 10, 4, kDeepBlue);  // the shutter's window
  c.Fill(3, 8, 12, 13, kPaper);
  c.Fill(5, 10, 10, 10, kLines);
  c.Fill(5, 12, 10, 12, kLines);
  return c;
}

// Copy: two sheets, the front one over the back one's lower right.
Canvas CopyPicture() {
  Canvas c;
  c.Fill(1, 1, 9, 11, kPaper);
  c.Frame(1, 1, 9, 11, kInk);
  for (int y : {4, 6, 8}) c.Fill(3, y, 7, y, kLines);
  c.Fill(6, 4, 14, 14, kPaper);
  c.Frame(6, 4, 14, 14, kInk);
  for (int y : {7, 9, 11}) c.Fill(8, y, 12, y, kLines);
  return c;
}

// The properties pane: a window with a blue title and name-value rows.
Canvas PropertiesPicture() {
  Canvas c;
  c.Fill(1, 2, 14, 13, kPaper);
  c.Frame(1, 2, 14, 13, kInk);
  c.Fill(2, 3, 13, 4, kBlue);
  for (int y : {7, 9, 11}) {
    c.Fill(3, y, 5, y, kInk);
    c.Fill(8, y, 12, y, kLines);
  }
  c.Fill(7, 6, 7, 12, kSteel);  // the names column's edge
  return c;
}

// The arrow of a button that opens a menu.
Canvas MenuArrowPicture() {
  Canvas c;
  for (int row = 0; row < 4; ++row) c.Fill(4 + row, 6 + row, 11 - row, 6 + row, kInk);
  return c;
}

// The find results' kinds.
Canvas NetPicture() {
  Canvas c;
  // A track between two pads, bent once.
  c.Line(3, 12, 7, 8, kGreen), c.Line(4, 12, 8, 8, kGreen);
  c.Fill(8, 7, 12, 8, kGreen);
  c.Fill(1, 11, 4, 14, kCopper);
  c.Fill(11, 5, 14, 9, kCopper);
  c.Put(2, 12, kGold), c.Put(12, 6, kGold);
  return c;
}

Canvas ComponentPicture() {
  Canvas c;
  // A chip with three legs on each side.
  for (int y : {4, 7, 10}) {
    c.Fill(1, y, 3, y + 1, kSteel);
    c.Fill(12, y, 14, y + 1, kSteel);
  }
  c.Fill(4, 2, 11, 13, kBody);
  c.Frame(4, 2, 11, 13, kInk);
  c.Fill(6, 3, 7, 4, kSteel);  // pin 1's mark
  return c;
}

Canvas PinPicture() {
  Canvas c;
  // A round pad with its drill.
  static constexpr std::array<int, 12> kHalf = {2, 4, 5, 5, 6, 6, 6, 6, 5, 5, 4, 2};
  for (int row = 0; row < 12; ++row) c.Fill(8 - kHalf[row], 2 + row, 7 + kHalf[row], 2 + row, kGold);
  c.Fill(6, 6, 9, 9, kCopper);
  c.Fill(7, 5, 8, 10, kCopper);
  c.Fill(5, 7, 10, 8, kCopper);
  return c;
}

Canvas PartPicture() {
  Canvas c;
  // A schematic resistor: a box with a lead on each side.
  c.Fill(0, 7, 3, 8, kDeepBlue);
  c.Fill(12, 7, 15, 8, kDeepBlue);
  c.Fill(4, 5, 11, 10, kPaper);
  c.Frame(4, 5, 11, 10, kDeepBlue);
  c.Frame(5, 6, 10, 9, kDeepBlue);
  return c;
}

// --- The design view's cursors ------------------------------------------
//
// 32 x 32 like the platform's cursors. The hands (open 214, grabbing 215)
// are drawn in the top-left 16 x 16 with their hot spot at (7, 5), on the
// middle finger; the cross hairs (dark lines 245, light lines 255) are thin
// lines across the whole cursor with an open centre at the hot spot.

constexpr int kCursorSize = 32;

struct Span {
  int x1, x2, y1, y2;  // cells, both ends included
};

// A hand: the filled cells in white, every empty cell beside one (the gaps
// between the fingers among them) in black.
wxImage HandCursor(std::initializer_list<Span> spans) {
  bool in[kGrid][kGrid] = {};
  for (const Span& s : spans)
    for (int y = s.y1; y <= s.y2; ++y)
      for (int x = s.x1; x <= s.x2; ++x) in[y][x] = true;
  wxImage image(kCursorSize, kCursorSize);
  image.InitAlpha();
  std::fill(image.GetAlpha(), image.GetAlpha() + kCursorSize * kCursorSize, 0);
  auto filled = [&](int x, int y) { return x >= 0 && y >= 0 && x < kGrid && y < kGrid && in[y][x]; };
  for (int y = 0; y < kGrid; ++y)
    for (int x = 0; x < kGrid; ++x) {
      const bool edge = !in[y][x] && (filled(x - 1, y) || filled(x + 1, y) || filled(x, y - 1) || filled(x, y + 1));
      if (!in[y][x] && !edge) continue;
      const unsigned char v = in[y][x] ? 0xFF : 0x00;
      image.SetRGB(x, y, v, v, v);
      image.SetAlpha(x, y, 0xFF);
    }
  image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_X, 7);
  image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_Y, 5);
  return image;
}

wxImage CrossCursor(unsigned char level) {
  wxImage image(kCursorSize, kCursorSize);
  image.InitAlpha();
  std::fill(image.GetAlpha(), image.GetAlpha() + kCursorSize * kCursorSize, 0);
  constexpr int kCentre = 15, kOpen = 4;
  for (int i = 0; i < kCursorSize; ++i) {
    if (std::abs(i - kCentre) <= kOpen) continue;
    for (auto [x, y] : {std::pair{i, kCentre}, std::pair{kCentre, i}}) {
      image.SetRGB(x, y, level, level, level);
      image.SetAlpha(x, y, 0xFF);
    }
  }
  image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_X, kCentre);
  image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_Y, kCentre);
  return image;
}

// The pan direction cursors (light lines 217-225, dark lines 246-254),
// one per way the view travels while a stroke pan or an automatic pan
// runs, numbered like the keypad seen on the window (8 up, 2 down, 6
// right): an arrow from the hot spot in the middle towards that way, a
// ring where the pointer is too near the pan's origin to move it (5).
// Lines in the given level, edged in the other one.
wxImage DirectionCursor(int direction, unsigned char level) {
  static constexpr int kWay[10][2] = {{1, 0}, {-1, 1}, {0, 1}, {1, 1}, {-1, 0}, {0, 0}, {1, 0}, {-1, -1}, {0, -1}, {1, -1}};
  constexpr int kCentre = 15;
  const double length = std::hypot(kWay[direction][0], kWay[direction][1]);
  const double ux = length > 0 ? kWay[direction][0] / length : 0, uy = length > 0 ? kWay[direction][1] / length : 0;
  auto drawn = [&](int x, int y) {
    const double px = x - kCentre, py = y - kCentre;
    if (length == 0) {
      const double r = std::hypot(px, py);
      return std::abs(r - 5.0) <= 0.8 || r <= 1.0;
    }
    const double along = px * ux + py * uy, across = px * -uy + py * ux;
    if (along >= -1.0 && along <= 8.0 && std::abs(across) <= 1.0) return true;  // the shaft
    return along >= 7.0 && along <= 14.0 && std::abs(across) <= (14.0 - along) * 0.8;  // the head
  };
  wxImage image(kCursorSize, kCursorSize);
  image.InitAlpha();
  std::fill(image.GetAlpha(), image.GetAlpha() + kCursorSize * kCursorSize, 0);
  for (int y = 1; y < kCursorSize - 1; ++y)
    for (int x = 1; x < kCursorSize - 1; ++x) {
      bool edge = false;
      for (int dy = -1; dy <= 1 && !edge; ++dy)
        for (int dx = -1; dx <= 1 && !edge; ++dx) edge = drawn(x + dx, y + dy);
      if (!edge) continue;
      const unsigned char v = drawn(x, y) ? level : static_cast<unsigned char>(0xFF - level);
      image.SetRGB(x, y, v, v, v);
      image.SetAlpha(x, y, 0xFF);
    }
  image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_X, kCentre);
  image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_Y, kCentre);
  return image;
}

}  // namespace

wxImage DrawnCursorImage(int32_t shape) {
  switch (shape) {
    case 214:  // the open hand: four fingers up, the thumb out to the left
      return HandCursor({{4, 5, 2, 8}, {7, 8, 1, 8}, {10, 11, 2, 8}, {13, 14, 4, 9}, {4, 14, 8, 12}, {5, 13, 13, 13},
                         {6, 12, 14, 14}, {1, 2, 6, 6}, {1, 3, 7, 7}, {2, 4, 8, 8}, {3, 4, 9, 9}});
    case 215:  // the grabbing hand: the fingers curled to knuckles, the thumb in
      return HandCursor({{4, 5, 6, 8}, {7, 8, 5, 8}, {10, 11, 5, 8}, {13, 14, 6, 9}, {4, 14, 8, 12}, {5, 13, 13, 13},
                         {6, 12, 14, 14}, {2, 3, 8, 10}});
    case 245: return CrossCursor(0x00);  // dark lines, for a light background
    case 255: return CrossCursor(0xFF);  // light lines, for a dark background
    default: break;
  }
  // The pan directions by cursor number, from the keypad's way 1 to 9.
  static constexpr int kDark[9] = {252, 254, 251, 253, 246, 247, 250, 249, 248};
  static constexpr int kLight[9] = {224, 223, 222, 225, 217, 218, 221, 220, 219};
  for (int way = 1; way <= 9; ++way) {
    if (shape == kDark[way - 1]) return DirectionCursor(way, 0x00);
    if (shape == kLight[way - 1]) return DirectionCursor(way, 0xFF);
  }
  return wxImage();
}

wxBitmap DrawnPicture(int32_t bitmapId, int size) {
  switch (bitmapId) {
    case 377: return SavePicture().Bitmap(size);
    case 375: return CopyPicture().Bitmap(size);
    case 394: return PropertiesPicture().Bitmap(size);
    default: return wxBitmap();
  }
}

wxBitmap MenuArrowBitmap(int size) { return MenuArrowPicture().Bitmap(size); }

const wxBitmap* FindResultPicture(int32_t image) {
  // Made once and kept to the end: a bitmap must not outlive the toolkit
  // into the exit's destructors.
  static const auto* pictures = new std::array<wxBitmap, kFindResultPictures>{
      NetPicture().Bitmap(kGrid), ComponentPicture().Bitmap(kGrid), PinPicture().Bitmap(kGrid),
      PartPicture().Bitmap(kGrid)};
  return image >= 0 && image < kFindResultPictures ? &(*pictures)[static_cast<size_t>(image)] : nullptr;
}

}  // namespace qeLibrary::gui
