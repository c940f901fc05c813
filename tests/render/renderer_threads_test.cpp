// Four draw states on four threads, each with its own painter and text
// engine, drawing the same primitives: the bitmaps are identical to one
// drawn alone.
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "geometry/qeGfxShape.h"
#include "geometry/qePolygon.h"
#include "render/qeRenderer.h"
#include "renderer_support.h"

using namespace qeLibrary;

namespace {

// Renders one fixed scene on the test's own thread and then on four threads at once, and compares
// the raw bitmap bytes. Render builds the shapes, the transform and the draw state anew on each
// call, so the thread bodies share just the view and the result vector. The text engine comes from
// the caller, and each thread creates its own.
constexpr int32_t kSize = 96;

qePolygon* Poly(std::initializer_list<qePoint> points) {
  auto* p = new qePolygon();
  for (const qePoint& q : points) p->AddPoint(q, true);
  p->UpdateBounds();
  return p;
}

// Every primitive in every line type, blended, with text along a line.
void DrawAll(qeRenderer& state, const qeTransform& T, const qeGfxShape& shape,
             const qePolygon& path) {
  for (int type : {QE_LINE_FILLED, QE_LINE_CENTER, QE_LINE_OUTLINE}) {
    const double d = type * 7.0;
    state.SetPainterColor(qeColor(200, 40 * type, 90));
    state.DrawClippedLine(-10, d, 120, d + 30, 3, type, T, state.GetWorldRect(), QE_END_ROUND);
    // A quarter circle: both end points lie 20 from the centre (50 + d, 50), which matches the 20
    // in the centre's last value.
    state.DrawArc(qePoint(70 + d, 50), qePoint(50 + d, 50, 0, 20), qePoint(50 + d, 70), type, T, 4);
    state.DrawRing(type, T, qePoint(30, 70 - d, 0, 9), 3);
    state.DrawGfxShape(shape, true, type, qeColor(30, 90, 220), qeColor(250, 250, 250), T);
    state.DrawPath(path, type, qeColor(90, 220, 90), T, nullptr, 2);
  }
  state.DrawTextAlongLine(qeString("NET"), qePoint(5, 90), qePoint(90, 90), 255, 255, 255, T,
                          false, qeString("NET"), 20);
}

std::vector<uint8_t> Render(plat::TextEngine* text, const qeRenderView* view) {
  const qeTransform T = qeTest::DesignToPixel(1, kSize);
  qeGfxShape shape;
  shape.width = 2;
  shape.SetOutline(Poly({{10, 10}, {60, 10}, {60, 40, 0, 10}, {60, 50}, {10, 50}, {10, 10}}));
  for (int i = 0; i < 4; ++i) shape.AddVoid(Poly({{20.0 + 10 * i, 25, 0, 3}}));
  std::unique_ptr<qePolygon> path(Poly({{5, 80}, {40, 60}, {60, 60, 0, 20}, {80, 60}, {90, 85}}));
  qeRenderer state;
  state.Begin(nullptr, view, qeRenderTarget::Own(text), kSize, kSize, qePoint(), T);
  state.SetBusy(true);
  DrawAll(state, T, shape, *path);
  const qePainterDC& dc = *state.GetPainter();
  // The bytes are copied while the state that holds the painter still exists, as it is destroyed
  // on return.
  std::vector<uint8_t> bits(dc.GetBits(), dc.GetBits() + dc.GetByteCount());
  state.SetBusy(false);
  return bits;
}

}  // namespace

TEST(RendererThreads, FourStatesOnFourThreadsDrawIdenticalBitmaps) {
  qeTest::FakeView view;
  view.viewRect = qeRect(0, 0, kSize, kSize);
  auto reference = Render(plat::CreateFixedTextEngine().get(), &view);
  size_t painted = 0;
  // A pixel takes four bytes and counts once if any of its first three is set. Of 96 x 96 = 9216
  // pixels more than 2000 must be painted, so that equal but nearly empty bitmaps do not pass.
  for (size_t i = 0; i < reference.size(); i += 4) painted += reference[i] | reference[i + 1] | reference[i + 2] ? 1 : 0;
  EXPECT_GT(painted, 2000u);
  // Sized before the threads start, so that each assigns its own element and the vector does not
  // reallocate under them.
  std::vector<std::vector<uint8_t>> results(4);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&results, &view, t] {
      auto text = plat::CreateFixedTextEngine();  // one engine per thread
      for (int round = 0; round < 3; ++round) results[t] = Render(text.get(), &view);
    });
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < 4; ++t) EXPECT_EQ(results[t], reference) << "thread " << t;
}
