/*
 * Draws discs, lines and aligned text onto the caller's pixels through one world transform. For
 * shapes, the transformed extent goes to RenderMask, which produces a clipped coverage mask that
 * XBlendMask mixes into the surface. Text takes another path: XLayout splits and places the lines
 * in untransformed coordinates, and DrawString then moves each line's anchor through the matrix
 * and has the engine draw it turned. RotateAt therefore updates the matrix and the angle together,
 * since shapes use the first and text needs both. SetFont has to succeed before strings can be
 * laid out.
 */
#include "platform/graphics.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace qeLibrary::plat {

namespace {

constexpr double kPi = 3.14159265358979323846;

int32_t Height(TextEngine* engine, const std::string& text) {
  return engine != nullptr ? engine->Measure(text).height : 0;
}

}  // namespace

// The surface description is copied, but its pixels and the engine stay the caller's and must
// outlive this object. A null engine is accepted: SetFont then fails and text is left out, while
// shapes still work.
Graphics::Graphics(const TextSurface& surface, TextEngine* engine)
    : m_surface(surface), m_engine(engine) {}

void Graphics::RotateAt(double degrees, double x, double y) {
  // A single NaN or infinity would stay in the matrix and spoil all later drawing, so such a turn
  // is ignored.
  if (!std::isfinite(degrees) || !std::isfinite(x) || !std::isfinite(y)) return;
  // R about (x, y), applied before the present transform.
  const double r = degrees * kPi / 180.0;
  const double c = std::cos(r), s = std::sin(r);
  const double ra = c, rb = s, rc = -s, rd = c;
  // The offsets keep (x, y) fixed. For 90 degrees about (10, 0), re is 10 and rf is -10: (10, 0)
  // maps to itself and (20, 0) to (10, 10), which is clockwise with y pointing down.
  const double re = x - c * x + s * y;
  const double rf = y - s * x - c * y;
  const double* m = m_matrix;
  // Built aside because m points at m_matrix itself; writing in place would feed already changed
  // terms into the later ones.
  const double out[6] = {m[0] * ra + m[2] * rb, m[1] * ra + m[3] * rb,
                         m[0] * rc + m[2] * rd, m[1] * rc + m[3] * rd,
                         m[0] * re + m[2] * rf + m[4], m[1] * re + m[3] * rf + m[5]};
  std::copy(out, out + 6, m_matrix);
  m_rotation += degrees;
}

void Graphics::XApply(double& x, double& y) const {
  const double* m = m_matrix;
  // Both results are computed before either is stored, as ny still needs the old x.
  const double nx = m[0] * x + m[2] * y + m[4];
  const double ny = m[1] * x + m[3] * y + m[5];
  x = nx;
  y = ny;
}

// Does no clipping: the box must already lie inside the surface, which RenderMask ensures. Surface
// rows are taken as tightly packed, four bytes a pixel.
void Graphics::XBlendMask(const uint8_t* mask, int32_t stride, int32_t left, int32_t top,
                          int32_t width, int32_t height, uint8_t red, uint8_t green,
                          uint8_t blue) {
  for (int32_t row = 0; row < height; ++row) {
    const int32_t y = top + row;
    // With bottom-up storage the top row is last in memory: for height 100, y 0 is memory row 99.
    // The 64-bit type also keeps the offset product below from overflowing.
    const int64_t memoryRow = m_surface.bottomUp ? m_surface.height - 1 - y : y;
    uint8_t* p = m_surface.pixels + (memoryRow * m_surface.width + left) * 4;
    const uint8_t* cover = mask + static_cast<int64_t>(row) * stride;
    for (int32_t col = 0; col < width; ++col, p += 4) {
      const uint32_t a = cover[col];
      if (a == 0) continue;
      if (a == 255) {
        p[0] = blue;
        p[1] = green;
        p[2] = red;
        continue;
      }
      // Weighted mean of colour and old value; adding 127 rounds to nearest instead of down. Blue
      // 200 at coverage 128 over 100 gives (25600 + 12700 + 127) / 255 = 150.
      p[0] = static_cast<uint8_t>((blue * a + p[0] * (255 - a) + 127) / 255);
      p[1] = static_cast<uint8_t>((green * a + p[1] * (255 - a) + 127) / 255);
      p[2] = static_cast<uint8_t>((red * a + p[2] * (255 - a) + 127) / 255);
    }
  }
}

namespace {

// A coverage mask over the surface box [x0, x1) x [y0, y1) with the world
// transform in place; the drawing callback builds and fills or strokes the
// path.
template <class Paint>
void RenderMask(double minX, double minY, double maxX, double maxY, int32_t surfaceWidth,
                int32_t surfaceHeight, const double* matrix, bool antiAlias, Paint paint,
                const std::function<void(const uint8_t*, int32_t, int32_t, int32_t, int32_t,
                                         int32_t)>& blend) {
  if (!std::isfinite(minX) || !std::isfinite(minY) || !std::isfinite(maxX) ||
      !std::isfinite(maxY))
    return;
  // One pixel of margin leaves room for edge smoothing. A span of 10.3 to 20.2 becomes 9 to 22, so
  // 13 columns. Clamping happens in double, before the casts, so huge coordinates cannot overflow
  // an integer.
  const double x0 = std::max(std::floor(minX) - 1, 0.0);
  const double y0 = std::max(std::floor(minY) - 1, 0.0);
  const double x1 = std::min(std::ceil(maxX) + 1, static_cast<double>(surfaceWidth));
  const double y1 = std::min(std::ceil(maxY) + 1, static_cast<double>(surfaceHeight));
  if (x1 <= x0 || y1 <= y0) return;
  const int32_t left = static_cast<int32_t>(x0), top = static_cast<int32_t>(y0);
  const int32_t w = static_cast<int32_t>(x1) - left, h = static_cast<int32_t>(y1) - top;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return;
  }
  cairo_t* cr = cairo_create(surface);
  cairo_set_antialias(cr, antiAlias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  // Cairo applies the transform added last to a point first: the path goes through the world
  // matrix to surface coordinates, then shifts so that (left, top) becomes the mask's origin.
  cairo_translate(cr, -left, -top);
  cairo_matrix_t m;
  cairo_matrix_init(&m, matrix[0], matrix[1], matrix[2], matrix[3], matrix[4], matrix[5]);
  cairo_transform(cr, &m);
  paint(cr);
  cairo_destroy(cr);
  // Pending drawing must be flushed before the bytes are read directly. They belong to the cairo
  // surface, so blending has to finish before it is destroyed. The stride is asked for because
  // cairo may pad rows beyond w.
  cairo_surface_flush(surface);
  blend(cairo_image_surface_get_data(surface), cairo_image_surface_get_stride(surface), left, top,
        w, h);
  cairo_surface_destroy(surface);
}

}  // namespace

void Graphics::FillEllipse(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t red,
                           uint8_t green, uint8_t blue) {
  if (m_surface.pixels == nullptr || width <= 0 || height <= 0) return;
  // All four corners are transformed, since after a turn any of them can be the extreme one.
  // Converting to double first avoids integer overflow in x + width.
  double xs[4] = {double(x), double(x) + width, double(x), double(x) + width};
  double ys[4] = {double(y), double(y), double(y) + height, double(y) + height};
  for (int i = 0; i < 4; ++i) XApply(xs[i], ys[i]);
  const double cx = x + width / 2.0, cy = y + height / 2.0;
  RenderMask(
      *std::min_element(xs, xs + 4), *std::min_element(ys, ys + 4), *std::max_element(xs, xs + 4),
      *std::max_element(ys, ys + 4), m_surface.width, m_surface.height, m_matrix, m_antiAlias,
      [&](cairo_t* cr) {
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        // Stretches a unit circle to the box: x 10 and width 20 give centre 20 and radius 10.
        // Restoring afterwards drops the scale but keeps the path. A zero size would make the
        // matrix singular, hence the early return.
        cairo_scale(cr, width / 2.0, height / 2.0);
        cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
        cairo_restore(cr);
        cairo_fill(cr);
      },
      [&](const uint8_t* mask, int32_t stride, int32_t left, int32_t top, int32_t w, int32_t h) {
        XBlendMask(mask, stride, left, top, w, h, red, green, blue);
      });
}

void Graphics::DrawLine(double x1, double y1, double x2, double y2, double width, uint8_t red,
                        uint8_t green, uint8_t blue) {
  if (m_surface.pixels == nullptr) return;
  // Written so that a NaN width also falls back to 1.
  const double pen = width > 1 ? width : 1.0;
  // Whole-pixel coordinates name pixels: without smoothing a thin line runs
  // through their centres, as on the painter.
  if (!m_antiAlias && pen <= 1) {
    x1 += 0.5;
    y1 += 0.5;
    x2 += 0.5;
    y2 += 0.5;
  }
  double ax = x1, ay = y1, bx = x2, by = y2;
  XApply(ax, ay);
  XApply(bx, by);
  // The transformed ends only size the mask; the callback draws the original ones because cairo
  // applies the matrix itself. Round caps reach half a pen beyond the ends, so a whole pen of
  // margin covers them at any angle.
  RenderMask(
      std::min(ax, bx) - pen, std::min(ay, by) - pen, std::max(ax, bx) + pen,
      std::max(ay, by) + pen, m_surface.width, m_surface.height, m_matrix, m_antiAlias,
      [&](cairo_t* cr) {
        cairo_set_line_width(cr, pen);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_move_to(cr, x1, y1);
        cairo_line_to(cr, x2, y2);
        cairo_stroke(cr);
      },
      [&](const uint8_t* mask, int32_t stride, int32_t left, int32_t top, int32_t w, int32_t h) {
        XBlendMask(mask, stride, left, top, w, h, red, green, blue);
      });
}

bool Graphics::SetFont(const std::string& family, double emPoints) {
  // Cleared first so that any failure leaves height 0, which XLayout takes as having no font.
  m_family.clear();
  m_fontHeight = 0;
  if (m_engine == nullptr || !std::isfinite(emPoints)) return false;
  // Points at 96 dots per inch.
  const double pixels = std::round(emPoints * 96.0 / 72.0);
  if (pixels < 1 || pixels > 100000) return false;
  const int32_t height = static_cast<int32_t>(pixels);
  for (const std::string& face : {family, std::string("sans-serif")}) {
    if (m_engine->SelectFont(face, height, 0)) {
      m_family = face;
      m_fontHeight = height;
      return true;
    }
  }
  return false;
}

std::vector<Graphics::Line> Graphics::XLayout(const std::string& text, double x, double y,
                                              StringAlign horizontal, StringAlign vertical,
                                              RectF& box) {
  box = RectF{x, y, 0, 0};
  std::vector<Line> lines;
  // A non-zero height implies a non-null engine, because SetFont sets it only after that check.
  // The font is selected again without a turn, since DrawString selects it turned.
  if (m_fontHeight == 0 || !m_engine->SelectFont(m_family, m_fontHeight, 0)) return lines;
  size_t start = 0;
  int32_t widest = 0;
  for (;;) {
    // Empty text still gives one empty line, and a final line feed adds another. "a\r\nb" yields
    // "a" at index 0 and "b" at index 3: the carriage return is dropped from the piece but still
    // counts in the index.
    const size_t end = text.find('\n', start);
    std::string piece = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!piece.empty() && piece.back() == '\r') piece.pop_back();
    const int32_t w = m_engine->Measure(piece).width;
    widest = std::max(widest, w);
    lines.push_back({start, piece, 0, 0, w});
    if (end == std::string::npos) break;
    start = end + 1;
  }
  const int32_t lineHeight = std::max(Height(m_engine, "X"), 1);
  const double totalHeight = static_cast<double>(lineHeight) * static_cast<double>(lines.size());
  auto offset = [](StringAlign a, double size) {
    return a == StringAlign::Near ? 0.0 : a == StringAlign::Centre ? -size / 2 : -size;
  };
  box.x = x + offset(horizontal, widest);
  box.y = y + offset(vertical, totalHeight);
  box.width = widest;
  box.height = totalHeight;
  for (size_t i = 0; i < lines.size(); ++i) {
    Line& line = lines[i];
    const double spare = widest - line.width;
    line.x = box.x + (horizontal == StringAlign::Near     ? 0.0
                      : horizontal == StringAlign::Centre ? spare / 2
                                                          : spare);
    line.y = box.y + static_cast<double>(lineHeight) * static_cast<double>(i);
  }
  return lines;
}

RectF Graphics::MeasureString(const std::string& text, double x, double y, StringAlign horizontal,
                              StringAlign vertical) {
  RectF box;
  XLayout(text, x, y, horizontal, vertical, box);
  return box;
}

std::vector<RectF> Graphics::MeasureRanges(const std::string& text, double x, double y,
                                           StringAlign horizontal, StringAlign vertical,
                                           const std::vector<std::pair<int32_t, int32_t>>& ranges) {
  RectF box;
  const std::vector<Line> lines = XLayout(text, x, y, horizontal, vertical, box);
  std::vector<RectF> out;
  if (lines.empty()) return out;
  for (const auto& [first, length] : ranges) {
    RectF r;
    if (first < 0 || length <= 0 || static_cast<size_t>(first) >= text.size()) {
      // A range that cannot be placed still gets an empty box, so results keep the same indexes as
      // the ranges.
      out.push_back(r);
      continue;
    }
    const Line* line = &lines.front();
    // Lines are in text order, so the last one starting at or before the range is the one holding
    // it.
    for (const Line& l : lines)
      if (l.first <= static_cast<size_t>(first)) line = &l;
    const size_t at = static_cast<size_t>(first) - line->first;
    // Cuts the run at its line's end: in "ab\ncd" the range (3, 5) covers just "cd". A range
    // starting on the line feed of "\r\n" has an offset past the stripped text, where substr would
    // throw without the clamp.
    const size_t n = std::min(static_cast<size_t>(length), line->text.size() - std::min(at, line->text.size()));
    const int32_t before = m_engine->Measure(line->text.substr(0, at)).width;
    const int32_t run = m_engine->Measure(line->text.substr(std::min(at, line->text.size()), n)).width;
    r.x = line->x + before;
    r.y = line->y;
    r.width = run;
    r.height = box.height / static_cast<double>(lines.size());
    out.push_back(r);
  }
  return out;
}

void Graphics::DrawString(const std::string& text, double x, double y, StringAlign horizontal,
                          StringAlign vertical, uint8_t red, uint8_t green, uint8_t blue) {
  if (m_surface.pixels == nullptr) return;
  RectF box;
  const std::vector<Line> lines = XLayout(text, x, y, horizontal, vertical, box);
  if (lines.empty()) return;
  const double lineHeight = box.height / static_cast<double>(lines.size());
  // The engine turns counterclockwise about each line's bottom-left corner.
  const double turn = std::fmod(-m_rotation, 360.0);
  if (!m_engine->SelectFont(m_family, m_fontHeight, static_cast<int32_t>(std::lround(turn))))
    return;
  for (const Line& line : lines) {
    double cx = line.x, cy = line.y + lineHeight;
    XApply(cx, cy);
    // The limit stays within the int32_t range for the casts below; only the affected line is
    // skipped.
    if (!std::isfinite(cx) || !std::isfinite(cy) || std::fabs(cx) > 1e9 || std::fabs(cy) > 1e9)
      continue;
    m_engine->Draw(m_surface, static_cast<int32_t>(std::lround(cx)),
                   static_cast<int32_t>(std::lround(cy)), line.text, red, green, blue);
  }
}

}  // namespace qeLibrary::plat
