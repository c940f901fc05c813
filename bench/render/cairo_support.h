// What the render benchmarks share to draw the same picture with cairo
// (Debian libcairo2-dev): an RGB image surface the size of the painter's
// bitmap, cleared and set up the way the draw state draws (anti-aliasing
// off, round caps, even-odd rule, design units in with y up), and the share
// of pixels where the two pictures differ.
#pragma once

#ifdef NORVANE_HAVE_CAIRO

#include <cairo.h>

#include <cstdint>
#include <cstdlib>

#include "render/qePainterDC.h"

namespace qeBench {

class CairoCanvas {
 public:
  CairoCanvas(int width, int height)
      : m_width(width),
        m_height(height),
        m_surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height)),
        m_cr(cairo_create(m_surface)) {}
  CairoCanvas(const CairoCanvas&) = delete;
  CairoCanvas& operator=(const CairoCanvas&) = delete;
  ~CairoCanvas() {
    cairo_destroy(m_cr);
    cairo_surface_destroy(m_surface);
  }

  cairo_t* Get() const { return m_cr; }

  // Black, no transform, then the drawing state; with scale > 0 the
  // transform maps design units to pixels, y up, design (0, 0) at the
  // lower left corner.
  void Begin(double scale = 0) {
    cairo_identity_matrix(m_cr);
    cairo_set_source_rgb(m_cr, 0, 0, 0);
    cairo_paint(m_cr);
    cairo_set_antialias(m_cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_line_cap(m_cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_fill_rule(m_cr, CAIRO_FILL_RULE_EVEN_ODD);
    if (scale > 0) {
      cairo_translate(m_cr, 0, m_height);
      cairo_scale(m_cr, scale, -scale);
    }
  }

  // Finishes drawing and gives the pixels to the caller's optimiser guard.
  const uint8_t* End() {
    cairo_surface_flush(m_surface);
    return cairo_image_surface_get_data(m_surface);
  }

  // Share of pixels whose channels differ by more than `tolerance` from
  // the painter's picture of the same size.
  double DifferingShare(const qeLibrary::qePainterDC& painter, int tolerance = 8) {
    const uint8_t* data = End();
    const int stride = cairo_image_surface_get_stride(m_surface);
    int64_t differ = 0;
    for (int y = 0; y < m_height; ++y)
      for (int x = 0; x < m_width; ++x) {
        const uint32_t ours = painter.GetPixel(x, y);
        const uint8_t* theirs = data + y * stride + x * 4;  // B, G, R, X
        const int d[3] = {static_cast<int>(ours & 0xFF) - theirs[0],
                          static_cast<int>((ours >> 8) & 0xFF) - theirs[1],
                          static_cast<int>(ours >> 16) - theirs[2]};
        if (std::abs(d[0]) > tolerance || std::abs(d[1]) > tolerance ||
            std::abs(d[2]) > tolerance)
          ++differ;
      }
    return static_cast<double>(differ) / (static_cast<double>(m_width) * m_height);
  }

 private:
  int m_width, m_height;
  cairo_surface_t* m_surface;
  cairo_t* m_cr;
};

}  // namespace qeBench

#endif
