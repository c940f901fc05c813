// Schematic texts on the draw state: one line through the painter's font,
// several lines through the vector drawing, overbar marks as bars.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "model/qeSchGfx.h"
#include "model/qeSchematic.h"
#include "platform/graphics.h"
#include "render/qeRenderer.h"

namespace qeLibrary {

namespace {

// The design kind picks the overbar notation that SplitOverbarText reads. A kind outside these
// three falls through to '~' as its mark.
constexpr int32_t kKindBackslash = 0x60002;
constexpr int32_t kKindNoMarks = 0x60006;
constexpr int32_t kKindPercent = 0x60007;
constexpr double kPi = 3.14159265358979323846;

// Exchanges the two outer justifications, 1 (text starts at the anchor) and 4 (text ends at it); a
// centred 2 comes back unchanged. SwapV does the same for 16 and 64.
int32_t SwapH(int32_t j) { return j == 1 ? 4 : j == 4 ? 1 : j; }
int32_t SwapV(int32_t j) { return j == 16 ? 64 : j == 64 ? 16 : j; }

double Trunc(double v) {
  // NaN is the one value that differs from itself. It becomes 0 here because clamp and trunc would
  // pass it on, and casting it to an integer is undefined. The limits of 1e9 fit int32_t, so
  // callers may cast the result.
  if (!(v == v)) return 0;
  return std::trunc(std::clamp(v, -1.0e9, 1.0e9));
}

// The text box of width w and height h placed at `at` by the
// justifications and turned by `angle` degrees about it: its start corner
// (low x, low y), end corner (high x, high y) and the turned box's bounds.
struct TextBox {
  qePoint start, end;
  qeRect bounds;
};
TextBox PlaceTextBox(const qePoint& at, double w, double h, double angle, int32_t hJust,
                     int32_t vJust) {
  // Offsets of the low corner from the anchor before turning. With w = 10, h = 4, hJust 2 and
  // vJust 16 the box spans -5 .. 5 across and -4 .. 0 upwards, so it hangs below the anchor.
  const double x0 = hJust == 1 ? 0.0 : hJust == 4 ? -w : -w / 2;
  const double y0 = vJust == 64 ? 0.0 : vJust == 16 ? -h : -h / 2;
  const double r = angle * kPi / 180.0;
  const double c = std::cos(r), s = std::sin(r);
  auto turn = [&](double x, double y) {
    return qePoint(at.x + x * c - y * s, at.y + x * s + y * c);
  };
  TextBox box;
  box.start = turn(x0, y0);
  box.end = turn(x0 + w, y0 + h);
  // The start and end corners alone do not give the bounds once the box is turned: for a square at
  // 45 degrees they share one x and would yield a box without width. So all four corners are
  // measured.
  const qePoint corners[4] = {box.start, turn(x0 + w, y0), box.end, turn(x0, y0 + h)};
  double minX = corners[0].x, maxX = minX, minY = corners[0].y, maxY = minY;
  for (const qePoint& p : corners) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  box.bounds = qeRect(minX, minY, maxX, maxY);
  return box;
}

// Drawing a text also refreshes its stored box, which is why labels reach the drawing code as
// non-const. Later view tests and the small-text frame read this box.
void StoreBox(qeSchLabel& label, const qeRect& box) {
  label.frame = box;
  label.SetBoundBox(box);
}

plat::StringAlign AlignH(int32_t j) {
  return j == 1 ? plat::StringAlign::Near : j == 2 ? plat::StringAlign::Centre
                                                   : plat::StringAlign::Far;
}
plat::StringAlign AlignV(int32_t j) {
  return j == 16 ? plat::StringAlign::Near : j == 32 ? plat::StringAlign::Centre
                                                     : plat::StringAlign::Far;
}

}  // namespace

// Returns the text without its marks. The two lists run in parallel and hold byte offsets and
// lengths within the returned text, not within the input. They are emptied first, so a text
// without marks leaves both empty.
qeString qeRenderer::SplitOverbarText(const qeString& text, qeContainerVector<int32_t>& starts,
                                      qeContainerVector<int32_t>& lengths) const {
  starts.RemoveAll();
  lengths.RemoveAll();
  const std::string in = text.GetText() != nullptr ? text.GetText() : "";
  const int32_t kind = m_schematic != nullptr ? m_schematic->GetDesignKind() : kKindNoMarks;
  if (m_schematic == nullptr || kind == kKindNoMarks) return qeString(in.c_str());
  std::string out;
  out.reserve(in.size());
  if (kind == kKindBackslash) {
    for (size_t i = 0; i < in.size(); ++i) {
      if (in[i] != '\\') {
        out += in[i];
        continue;
      }
      // Here a backslash bars the character before it: A\B\C gives ABC with runs (0,1) and (1,1).
      // A leading backslash, or one that follows another, is dropped without adding a run.
      if (i > 0 && in[i - 1] != '\\' && !out.empty()) {
        starts.Add(static_cast<int32_t>(out.size()) - 1);
        lengths.Add(1);
      }
    }
    return qeString(out.c_str());
  }
  const char mark = kind == kKindPercent ? '%' : '~';
  bool inRun = false;
  int32_t opened = 0;
  // Ends the open run at the current output length. ~RD~/WR gives RD/WR with one run, start 0 and
  // length 2. Two marks in a row store a run of length 0, which the drawing code passes over.
  auto close = [&]() {
    starts.Add(opened);
    lengths.Add(static_cast<int32_t>(out.size()) - opened);
    inRun = false;
  };
  for (char c : in) {
    if (c == mark) {
      if (inRun) {
        close();
      } else {
        inRun = true;
        opened = static_cast<int32_t>(out.size());
      }
      continue;
    }
    // A run stops before the line break, so a bar does not carry over to the next line; the next
    // mark then opens a new run instead of closing the old one.
    if (c == '\n' && inRun) close();
    out += c;
  }
  if (inRun) close();
  return qeString(out.c_str());
}

void qeRenderer::DrawSchText(qeSchLabel* label, const qeColor& color, const qeTransform& T) {
  if (label == nullptr || !label->IsVisible() || m_painter == nullptr) return;
  // Folded into 0 .. 359 first, so that -180 turns like 180.
  int32_t a = static_cast<int32_t>(Trunc(T.angle + label->angle)) % 360;
  if (a < 0) a += 360;
  int32_t h = label->hJustify;
  int32_t v = label->vJustify;
  const bool turned = a >= 91 && a <= 270;
  // Texts that would read upside down are turned by a further 180 degrees. Swapping both
  // justifications keeps them on the same side of the anchor: 180 with hJustify 1 becomes 0 with
  // 4. An angle of 90 stays, and 270 becomes 90.
  if (turned) {
    a = (a + 180) % 360;
    h = SwapH(h);
    v = SwapV(v);
  }
  const std::string text = label->GetLabelText().GetText() != nullptr ? label->GetLabelText().GetText() : "";
  if (!text.empty() && text.find('\n') != std::string::npos)
    XSchTextLines(*label, color, T, a, h, v);
  else
    XSchTextOneLine(*label, color, T, a, h, v, turned);
}

void qeRenderer::XSchTextLines(qeSchLabel& label, const qeColor& color, const qeTransform& T,
                               int32_t a, int32_t h, int32_t v) {
  const double s = T.GetScaleX();
  const qeRect box = label.GetBoundBox();
  // Under two pixels high, the box stored earlier is framed in place of the text, and it stays as
  // it was.
  if (s * box.GetHeight() < 2) {
    DrawRectFrame(box, color.GetRed(), color.GetGreen(), color.GetBlue(), T);
    return;
  }
  plat::Graphics g(m_painter->GetSurface(), m_painter->GetTextEngine());
  g.SetAntiAlias(true);
  if (!g.SetFont("Segoe UI", Trunc(s * label.charHeight * 0.6))) return;
  const qePoint O = T.GetTransformedPoint(label.position);
  if (!std::isfinite(O.x) || !std::isfinite(O.y)) return;
  g.RotateAt(-a, O.x, O.y);
  qeContainerVector<int32_t> starts, lengths;
  const std::string display = SplitOverbarText(label.GetLabelText(), starts, lengths).GetText();
  const uint8_t r = static_cast<uint8_t>(color.GetRed()), gr = static_cast<uint8_t>(color.GetGreen()),
                b = static_cast<uint8_t>(color.GetBlue());
  g.DrawString(display, O.x, O.y, AlignH(h), AlignV(v), r, gr, b);
  const plat::RectF B = g.MeasureString(display, O.x, O.y, AlignH(h), AlignV(v));
  // Bars along the top of each run, turning with the text.
  if (!display.empty() && starts.GetCount() != 0 && starts.GetCount() == lengths.GetCount()) {
    std::vector<std::pair<int32_t, int32_t>> ranges;
    for (int32_t i = 0; i < starts.GetCount(); ++i) ranges.push_back({starts.GetAt(i), lengths.GetAt(i)});
    for (const plat::RectF& run : g.MeasureRanges(display, O.x, O.y, AlignH(h), AlignV(v), ranges))
      if (run.width > 0) g.DrawLine(run.x, run.y, run.x + run.width, run.y, 0, r, gr, b);
  }
  if (s * B.height > 5) {
    // The measured box is in pixels and not yet turned. It goes back to design units through the
    // inverse of T and is then turned by a; the shifts around the turn make it go about
    // label.position rather than the origin.
    const qeTransform back = T.GetInverse();
    qeRect drawn = back.GetTransformedRect(qeRect(B.x, B.y, B.x + B.width, B.y + B.height));
    qeTransform turn;
    turn.Translate(label.position.x, label.position.y);
    turn.Rotate(a);
    turn.Translate(-label.position.x, -label.position.y);
    StoreBox(label, turn.GetTransformedRect(drawn));
  }
}

void qeRenderer::XSchTextOneLine(qeSchLabel& label, const qeColor& color, const qeTransform& T,
                                 int32_t a, int32_t h, int32_t v, bool /*turned*/) {
  const double s = T.GetScaleX();
  const double f = Trunc(s * label.charHeight);
  // The painter's alpha is changed for this text only, so each way out below has to put the
  // previous value back.
  const int32_t previous = m_painter->SetAlpha(255);
  SetPainterColor(color);
  // The test on s also protects the divisions by s further down.
  if (f < 2 || s <= 0) {
    const qeRect box = label.GetBoundBox();
    DrawRectFrame(box, color.GetRed(), color.GetGreen(), color.GetBlue(), T);
    m_painter->SetAlpha(previous);
    return;
  }
  // The mirror value swaps the stored justification, so a turned text keeps
  // its turned one.
  if (label.values[2] == 1) v = SwapV(label.vJustify);
  else if (label.values[2] == 2) h = SwapH(label.hJustify);
  m_painter->SelectArialFont(static_cast<int32_t>(f), a);
  m_painter->SetTextColor(color.GetRed(), color.GetGreen(), color.GetBlue());

  qeContainerVector<int32_t> starts, lengths;
  const std::string display = SplitOverbarText(label.GetLabelText(), starts, lengths).GetText();
  const plat::TextExtent extent = m_painter->GetTextExtent(display);
  // The extent is in pixels, and dividing by s gives design units: 40 pixels at a scale of 2 make
  // a box 20 wide, which T maps back to 40 pixels.
  const TextBox box = PlaceTextBox(label.position, extent.width / s, extent.height / s, a, h, v);
  const qePoint K1 = T.GetTransformedPoint(box.start);
  const qePoint K2 = T.GetTransformedPoint(box.end);

  // Bars along the top edge, only for texts across or up the page.
  if (!display.empty() && (a == 0 || a == 90)) {
    plat::Graphics g(m_painter->GetSurface(), m_painter->GetTextEngine());
    const uint8_t r = static_cast<uint8_t>(color.GetRed()),
                  gr = static_cast<uint8_t>(color.GetGreen()),
                  b = static_cast<uint8_t>(color.GetBlue());
    for (int32_t i = 0; i < starts.GetCount() && i < lengths.GetCount(); ++i) {
      const int32_t first = starts.GetAt(i), length = lengths.GetAt(i);
      // A start equal to the text's size is allowed, since substr then returns an empty string; a
      // larger one would make it throw.
      if (length <= 0 || first < 0 || static_cast<size_t>(first) > display.size()) continue;
      // The width of the text before the run places the bar, and the run's own width gives its
      // length. For ABCD with run (2,2) the bar begins after AB and spans CD. At 90 degrees the
      // same distances are taken up the page, as decreasing pixel y.
      const double wp = m_painter->GetTextExtent(display.substr(0, first)).width;
      const double wr = m_painter->GetTextExtent(display.substr(first, length)).width;
      if (a == 0)
        g.DrawLine(Trunc(K1.x) + wp, Trunc(K2.y), Trunc(K1.x) + wp + wr, Trunc(K2.y), 0, r, gr, b);
      else
        g.DrawLine(Trunc(K2.x), Trunc(K1.y) - wp, Trunc(K2.x), Trunc(K1.y) - wp - wr, 0, r, gr, b);
    }
  }
  // Trunc would turn a NaN coordinate into 0 and draw the text at the bitmap's edge, so such
  // positions are left out before the cast.
  if (std::isfinite(K1.x) && std::isfinite(K1.y))
    m_painter->TextOut(static_cast<int32_t>(Trunc(K1.x)), static_cast<int32_t>(Trunc(K1.y)), display);
  StoreBox(label, box.bounds);
  m_painter->SetAlpha(previous);
}

}  // namespace qeLibrary
