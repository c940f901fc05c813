// The fixture sheet drawn at the same size by the rasteriser and by the SVG
// renderer (rendered by rsvg-convert) must agree: every painted pixel of
// one lies within one pixel of a painted pixel of the other. A wire moved
// by 2 pixels or a hole left out breaks that; up to 60 pixels of a
// 700 x 700 window may stray further. Texts and dots are left out
// (other fonts; dots have other radii there): the SVG tests check their
// positions.
#include <gtest/gtest.h>

#include <cairo.h>

#include <functional>
#include <string>
#include <vector>

#include "render/qeRenderer.h"
#include "render/qeSvgRenderer.h"
#include "renderer_support.h"
#include "sheet_fixture.h"
#include "svg_readers.h"

using namespace qeLibrary;

namespace {

constexpr int32_t kSize = 700;
constexpr double kScale = 100;  // no boost
// Pixels allowed outside the one-pixel band per window: the two draw the
// edge of a 300-pixel circle up to two pixels apart in places.
constexpr int kTolerated = 60;

struct Mask {
  std::vector<uint8_t> on = std::vector<uint8_t>(kSize * kSize, 0);
  bool At(int x, int y) const {
    return x >= 0 && y >= 0 && x < kSize && y < kSize && on[y * kSize + x] != 0;
  }
  bool NearOn(int x, int y) const {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (At(x + dx, y + dy)) return true;
    return false;
  }
  int Count() const {
    int n = 0;
    for (uint8_t v : on) n += v;
    return n;
  }
};

// Pixels of a not contained in b grown by one pixel.
int Outside(const Mask& a, const Mask& b) {
  int n = 0;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x)
      if (a.At(x, y) && !b.NearOn(x, y)) ++n;
  return n;
}

struct Agreement {
  qeTest::SheetFixture f;
  qeTest::FakeView view;
  qeTransform T;
  explicit Agreement(double ox, double oy) {
    // Wires, shapes and holes only, one pixel wide wires on white.
    for (uint32_t key : {4u, 10u}) view.display.SetLayerVisible(key, true);
    view.display.SetActiveSheet(f.sheet->GetNumber());
    view.display.GetGeneralColors()->SetAt(9, qeColor(255, 255, 255));
    for (int32_t i = 0; i < f.net->GetSegments().GetCount(); ++i) {
      f.net->GetSegments().GetAt(i)->width = 0;
      f.net->GetSegments().GetAt(i)->XUpdateBoundBox();
    }
    view.viewRect = qeRect(ox, oy, ox + kSize / kScale, oy + kSize / kScale);
    T = qeTest::DesignToPixel(kScale, kSize, ox, oy);
  }
  Mask Raster() {
    qeRenderer state;
    auto engine = plat::CreateFixedTextEngine();
    state.BeginSheet(f.design.get(), &view, qeRenderTarget::Own(engine.get()), kSize, kSize,
                     qePoint(), T);
    state.DrawSheetBackground();
    Mask m;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) m.on[y * kSize + x] = state.GetPainter()->GetPixel(x, y) != 0xFFFFFFu;
    return m;
  }
  Mask Svg(const std::string& name) {
    qeSvgRenderer r;
    r.Setup(f.design.get(), &view, kSize, kSize, qePoint(), T);
    r.DrawSheet();
    test::ExpectSvgReadable(std::string(r.GetSvgText().GetText()), name);
    Mask m;
    cairo_surface_t* png = cairo_image_surface_create_from_png((name + ".png").c_str());
    if (cairo_surface_status(png) == CAIRO_STATUS_SUCCESS &&
        cairo_image_surface_get_width(png) == kSize && cairo_image_surface_get_height(png) == kSize) {
      const uint8_t* data = cairo_image_surface_get_data(png);
      const int stride = cairo_image_surface_get_stride(png);
      for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
          const uint8_t* p = data + y * stride + x * 4;
          // A quarter of the way from white counts as painted: a one-pixel
          // line on a pixel border covers two rows half each.
          const int darkest = 255 - std::min({p[0], p[1], p[2]});
          m.on[y * kSize + x] = darkest > 64;
        }
    } else {
      ADD_FAILURE() << "no picture of " << name;
    }
    cairo_surface_destroy(png);
    return m;
  }
};

struct Case {
  const char* name;
  double ox, oy;  // design corner of the window
  std::function<void(qeTest::SheetFixture&)> spoil;  // applied before the SVG only
  bool agree;
};

TEST(SheetSvgAgreement, RasteriserAndSvgDrawTheSameSheet) {
  auto moveWire = [](qeTest::SheetFixture& f) {
    qeSchNetSeg* s = f.net->GetSegments().GetAt(1);  // (30,10)-(30,30)
    s->start.x += 0.02;
    s->end.x += 0.02;
    s->XUpdateBoundBox();
  };
  auto dropSquareHole = [](qeTest::SheetFixture& f) {
    qePolygon* circle = f.shape->GetVoids().GetAt(0)->Clone();
    f.shape->DeletePolygons();
    f.shape->SetOutline(qeTest::MakeRectPolygon(40, 50, 80, 80));
    f.shape->AddVoid(circle);
  };
  const Case cases[] = {
      // Windows of 7 x 7 units: the wire corner at (30, 10), the circle
      // hole at (50, 60) and the square hole (60, 55)-(70, 65), both of
      // them running over the window's edge.
      {"wires", 26, 5, nullptr, true},
      {"circle hole", 45, 54, nullptr, true},
      {"square hole cut by the border", 56, 52, nullptr, true},
      {"a wire moved by 2 pixels", 26, 5, moveWire, false},
      {"a hole left out", 56, 52, dropSquareHole, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Agreement scene(c.ox, c.oy);
    const Mask raster = scene.Raster();
    if (c.spoil) c.spoil(scene.f);
    const Mask svg = scene.Svg(std::string("agreement_") + std::to_string(&c - cases));
    ASSERT_GT(raster.Count(), 100);
    ASSERT_GT(svg.Count(), 100);
    const int mismatches = Outside(raster, svg) + Outside(svg, raster);
    if (c.agree) {
      EXPECT_LE(mismatches, kTolerated);
    } else {
      EXPECT_GT(mismatches, 2 * kTolerated);
    }
  }
}

}  // namespace
