// A whole routed board in one full-HD frame (1920 x 1080), as the design
// view paints it: the view's pieces (render/qeFramePieces.h: 2 x 2 tiles,
// each drawn with margins beyond its inner edges) cleared, drawn by the
// main pass and copied into the frame, taken by four threads first come
// first served, this one included (own draw state, painter and text engine
// per piece, thread start included), or one state on one thread. The
// synthetic board (tools/common) has about 10k, 100k or 500k objects at fit
// view; each size is drawn at fit view and magnified 10 times.
//
// Beside it cairo draws the same display lists: the same packages, built by
// the same draw states, under the same transforms, on the same tiles and
// threads, anti-aliasing off, blending at 0.8 where the painter blends.
// The overlay of the selected 5000-pin net is measured on our side.
// cairo's side draws no font texts (component, pin and net labels), so our
// frames are also measured with them off, and without the shared cull index
// (every tile visiting every object).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "board_view.h"
#include "cairo_support.h"
#include "model/qeChildWalk.h"
#include "model/qeInstComp.h"
#include "model/qeLibPad.h"
#include "model/qeNetFill.h"
#include "model/qeNetTrace.h"
#include "model/qePcbGraphicLabel.h"
#include "model/qePcbGraphicShape.h"
#include "platform/text.h"
#include "render/qeRenderer.h"

using namespace qeLibrary;

namespace {

constexpr int32_t kWidth = 1920, kHeight = 1080;
constexpr double kPi = 3.14159265358979323846;

struct Fixture {
  explicit Fixture(int32_t objects) : board(objects), view(&board.board) {}
  tools::SyntheticBoard board;
  tools::BoardView view;
};

Fixture& Board(int32_t objects) {
  static std::map<int32_t, std::unique_ptr<Fixture>> boards;
  std::unique_ptr<Fixture>& f = boards[objects];
  if (!f) f = std::make_unique<Fixture>(objects);
  return *f;
}

int64_t FiledPackages(qeRenderer& state) {
  qeContainerVector<int32_t> keys;
  state.GetFilledKeys(keys);
  int64_t n = 0;
  for (int32_t i = 0; i < keys.GetCount(); ++i) n += state.GetListFill(keys.GetAt(i));
  return n;
}

// args: objects, magnification, tiles (1 or 4)
void BoardFrame(benchmark::State& st, bool culling) {
  Fixture& f = Board(static_cast<int32_t>(st.range(0)));
  const qeTransform T = f.view.Fit(kWidth, kHeight, static_cast<double>(st.range(1)));
  tools::TiledFrame frame(kWidth, kHeight, static_cast<int32_t>(st.range(2)), false, /*seamless=*/true);
  frame.SetCulling(culling);
  frame.DrawMain(&f.board.board, f.view, T);  // the pools fill once
  // Each frame's mean tile and slowest tile: on a machine whose processors
  // run at different speeds (shared with other work) the frame follows the
  // slowest while the mean shows the drawing's own cost.
  double meanTiles = 0, slowestTiles = 0;
  int64_t frames = 0;
  for (auto _ : st) {
    frame.DrawMain(&f.board.board, f.view, T);
    benchmark::DoNotOptimize(frame.Frame().data());
    const std::vector<double>& tiles = frame.TileMilliseconds();
    double sum = 0, slowest = 0;
    for (const double ms : tiles) {
      sum += ms;
      slowest = std::max(slowest, ms);
    }
    meanTiles += tiles.empty() ? 0 : sum / static_cast<double>(tiles.size());
    slowestTiles += slowest;
    ++frames;
  }
  if (frames > 0) {
    st.counters["tile_mean_ms"] = meanTiles / static_cast<double>(frames);
    st.counters["tile_max_ms"] = slowestTiles / static_cast<double>(frames);
  }
  int64_t packages = 0;
  for (int32_t i = 0; i < frame.GetTileCount(); ++i) packages += FiledPackages(frame.State(i));
  st.counters["packages"] = static_cast<double>(packages);
  // What the shared index keeps beside the boxes: trace paths and labels.
  st.counters["path_MB"] = static_cast<double>(frame.Index().GetPathBytes()) / 1e6;
  st.counters["label_MB"] = static_cast<double>(frame.Index().GetLabelBytes()) / 1e6;
}

void BM_BoardFrame(benchmark::State& st) { BoardFrame(st, true); }

// The same frames with every tile visiting every object, as before the
// states shared the packed boxes of the visible objects.
void BM_BoardFramePlainWalk(benchmark::State& st) { BoardFrame(st, false); }

// The same frames with the view's font texts off (component, pin and net
// labels): cairo's side draws none of them, so this is the like-for-like
// row beside it. Stroke labels are drawn on both sides.
void BM_BoardFrameNoFontText(benchmark::State& st) {
  Fixture& f = Board(static_cast<int32_t>(st.range(0)));
  qeDisplayDB& display = f.view.display;
  const uint32_t options[] = {QE_OPT_COMP_LABEL_ON, QE_OPT_PIN_LABEL_ON, QE_OPT_NET_LABEL_ON};
  uint32_t saved[3];
  for (int i = 0; i < 3; ++i) {
    saved[i] = display.GetOption(options[i]);
    display.SetOption(options[i], 0);
  }
  BM_BoardFrame(st);
  for (int i = 0; i < 3; ++i) display.SetOption(options[i], saved[i]);
}

// args: objects, tiles; fit view, the 5000-pin net selected.
void BM_BoardNetOverlay(benchmark::State& st) {
  Fixture& f = Board(static_cast<int32_t>(st.range(0)));
  const qeTransform T = f.view.Fit(kWidth, kHeight, 1.0);
  tools::TiledFrame frame(kWidth, kHeight, static_cast<int32_t>(st.range(1)), false, /*seamless=*/true);
  frame.DrawMain(&f.board.board, f.view, T);
  f.board.board.GetSelectionManager().SetObjectMode(&f.board.bigNet, true, 1);
  frame.DrawOverlay(&f.board.board, f.view, T);
  for (auto _ : st) {
    frame.DrawOverlay(&f.board.board, f.view, T);
    benchmark::DoNotOptimize(frame.Frame().data());
  }
  f.board.board.GetSelectionManager().ClearSelection();
  st.counters["net_pins"] = f.board.bigNetPins;
}

// args: objects, magnification; the four tiles of the 2 x 2 frame drawn one
// after the other on this thread, each split into filing (the display
// lists built) and drawing, in the thread's own CPU time, so that other
// work on the machine does not show: where the frame's work lies and
// whether the tiles are balanced.
void BM_BoardFrameSplit(benchmark::State& st) {
  Fixture& f = Board(static_cast<int32_t>(st.range(0)));
  const qeTransform T = f.view.Fit(kWidth, kHeight, static_cast<double>(st.range(1)));
  tools::TiledFrame frame(kWidth, kHeight, 4, false, /*seamless=*/true);
  frame.DrawMain(&f.board.board, f.view, T);  // the pools and the index fill once
  auto cpu = [] {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
  };
  std::vector<plat::TextEngine*> engines;
  std::vector<std::unique_ptr<plat::TextEngine>> owned;
  const int32_t pieces = frame.GetTileCount();
  for (int32_t i = 0; i < pieces; ++i) owned.push_back(plat::CreateDefaultTextEngine());
  double filing[4] = {}, drawing[4] = {};
  int64_t frames = 0;
  for (auto _ : st) {
    // The pieces come tile by tile: each tile's strips are summed.
    for (int32_t i = 0; i < pieces; ++i) {
      const int32_t tile = i * 4 / pieces;
      int32_t x, y, w, h;
      frame.TileRect(i, x, y, w, h);
      qeRenderer& state = frame.State(i);
      state.Begin(&f.board.board, &f.view, qeRenderTarget::Own(owned[i].get()), w, h, qePoint(x, y),
                  frame.TileTransform(i, T));
      state.GetPainter()->Clear(0, 0, 0);
      const double t0 = cpu();
      state.BuildDisplayLists();
      const double t1 = cpu();
      state.DrawDisplayLists();
      const double t2 = cpu();
      filing[tile] += t1 - t0;
      drawing[tile] += t2 - t1;
    }
    ++frames;
  }
  for (int32_t i = 0; i < 4; ++i) {
    st.counters["file" + std::to_string(i) + "_ms"] = filing[i] / static_cast<double>(frames);
    st.counters["draw" + std::to_string(i) + "_ms"] = drawing[i] / static_cast<double>(frames);
  }
}

#ifdef NORVANE_HAVE_CAIRO

void SetMatrix(cairo_t* cr, const qeTransform& T) {
  cairo_matrix_t m;
  cairo_matrix_init(&m, T.m[0], T.m[3], T.m[1], T.m[4], T.m[2], T.m[5]);
  cairo_set_matrix(cr, &m);
}

void PolygonPath(cairo_t* cr, const qePolygon& polygon, bool close) {
  bool first = true;
  for (auto it = polygon.GetPointIterator(); it.GetNode() != nullptr;) {
    const qePoint p = it.GetNext();
    if (first) {
      if (p.r != 0 && polygon.GetCount() == 1) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, p.x, p.y, std::fabs(p.r), 0, 2 * kPi);
        return;
      }
      cairo_move_to(cr, p.x, p.y);
    } else {
      cairo_line_to(cr, p.x, p.y);
    }
    first = false;
  }
  if (close) cairo_close_path(cr);
}

void ShapePath(cairo_t* cr, const qeGfxShape& shape) {
  if (shape.kind == QE_SHAPE_CIRCLE && shape.GetOutline() == nullptr) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, shape.size.width / 2, 0, 2 * kPi);
    return;
  }
  if (shape.GetOutline() != nullptr) PolygonPath(cr, *shape.GetOutline(), true);
  for (int32_t i = 0; i < shape.GetVoids().GetCount(); ++i)
    if (shape.GetVoids().GetAt(i) != nullptr) PolygonPath(cr, *shape.GetVoids().GetAt(i), true);
}

void Source(cairo_t* cr, const qeColor& c, double alpha) {
  cairo_set_source_rgba(cr, c.GetRed() / 255.0, c.GetGreen() / 255.0, c.GetBlue() / 255.0, alpha);
}

// One width in design units, at least one pixel.
void Width(cairo_t* cr, double width) {
  double dx = 1, dy = 0;
  cairo_device_to_user_distance(cr, &dx, &dy);
  cairo_set_line_width(cr, std::max(width, std::hypot(dx, dy)));
}

void DrawPackage(cairo_t* cr, const qeDrawPackage& p, const qeTransform& W) {
  qeTransform T = W;
  for (int32_t i = 0; i < p.instances.GetCount(); ++i)
    if (p.instances.GetAt(i) != nullptr) p.instances.GetAt(i)->BuildPlacementTransform(T);
  SetMatrix(cr, T);
  const qeObjCad* object = p.object;
  switch (object->GetTypeCode()) {
    case QE_TYPE_LIBPAD:
      Source(cr, p.GetColor(), 0.8);
      for (int32_t i = 0; i < static_cast<const qeLibPad*>(object)->GetShapes().GetCount(); ++i)
        ShapePath(cr, *static_cast<const qeLibPad*>(object)->GetShapes().GetAt(i));
      cairo_fill(cr);
      break;
    case QE_TYPE_LIBHOLE:
      Source(cr, p.GetColor(), 1.0);
      ShapePath(cr, *static_cast<const qeLibHole*>(object));
      cairo_fill(cr);
      break;
    case QE_TYPE_NETTRACE: {
      const auto* trace = static_cast<const qeNetTrace*>(object);
      Source(cr, p.GetColor(), 0.8);
      PolygonPath(cr, *trace, false);
      Width(cr, trace->GetWidth());
      cairo_stroke(cr);
      break;
    }
    case QE_TYPE_NETFILL: {
      const auto* fill = static_cast<const qeNetFill*>(object);
      Source(cr, p.GetColor(), 0.8);
      for (int32_t i = 0; i < fill->GetShapes().GetCount(); ++i) ShapePath(cr, *fill->GetShapes().GetAt(i));
      cairo_fill(cr);
      break;
    }
    case QE_TYPE_PCBSHAPE: {
      const auto* shape = static_cast<const qePcbShape*>(object);
      Source(cr, p.GetColor(), 0.8);
      if (shape->GetOutline() != nullptr) PolygonPath(cr, *shape->GetOutline(), true);
      if (shape->filled != 0) {
        cairo_fill(cr);
      } else {
        Width(cr, shape->width);
        cairo_stroke(cr);
      }
      break;
    }
    case QE_TYPE_PCBLABEL: {
      const auto* label = static_cast<const qePcbLabel*>(object);
      Source(cr, p.GetColor(), 1.0);
      for (int32_t i = 0; i < label->GetStrokes().GetCount(); ++i) {
        const qeStrokeSegment& line = label->GetStrokes().GetAt(i);
        cairo_move_to(cr, line.x1, line.y1);
        cairo_line_to(cr, line.x2, line.y2);
      }
      Width(cr, label->strokeWidth);
      cairo_stroke(cr);
      break;
    }
    default:
      break;
  }
}

// The same tiles, states and threads as tools::TiledFrame; cairo draws what
// the states filed.
class CairoFrame {
 public:
  explicit CairoFrame(int32_t tiles) : m_layout(kWidth, kHeight, tiles, false, /*seamless=*/true), m_frame(kWidth * kHeight) {
    for (int32_t i = 0; i < m_layout.GetTileCount(); ++i) {
      int32_t x, y, w, h;
      m_layout.TileRect(i, x, y, w, h);
      m_canvases.push_back(std::make_unique<qeBench::CairoCanvas>(w, h));
      m_engines.push_back(plat::CreateDefaultTextEngine());
    }
  }
  void Draw(qeLibBoard* board, const tools::BoardView& view, const qeTransform& T) {
    const int32_t n = m_layout.GetTileCount();
    auto work = [&](int32_t i) {
      int32_t x, y, w, h;
      m_layout.TileRect(i, x, y, w, h);
      qeRenderer& state = m_layout.State(i);
      const qeTransform tile = m_layout.TileTransform(i, T);
      state.Begin(board, &view, qeRenderTarget::Own(m_engines[i].get()), w, h, qePoint(x, y), tile);
      state.BuildDisplayLists();
      qeBench::CairoCanvas& canvas = *m_canvases[i];
      canvas.Begin();
      cairo_t* cr = canvas.Get();
      qeContainerVector<int32_t> keys;
      state.GetFilledKeys(keys);
      for (int32_t k = 0; k < keys.GetCount(); ++k)
        for (int32_t p = 0; p < state.GetListFill(keys.GetAt(k)); ++p)
          DrawPackage(cr, *state.GetPackage(keys.GetAt(k), p), tile);
      const uint8_t* data = canvas.End();
      const int32_t stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, w);
      // Only the piece's kept part: the margins belong to its neighbours.
      int32_t kx, ky, kw, kh;
      m_layout.KeptRect(i, kx, ky, kw, kh);
      for (int32_t r = 0; r < kh; ++r) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(ky - y + r) * stride) + (kx - x);
        std::copy(row, row + kw, m_frame.begin() + static_cast<size_t>(ky + r) * kWidth + kx);
      }
    };
    qeShareAcrossThreads(n, 4, work);
  }
  const std::vector<uint32_t>& Frame() const { return m_frame; }

 private:
  tools::TiledFrame m_layout;
  std::vector<std::unique_ptr<qeBench::CairoCanvas>> m_canvases;
  std::vector<std::unique_ptr<plat::TextEngine>> m_engines;
  std::vector<uint32_t> m_frame;
};

void BM_CairoBoardFrame(benchmark::State& st) {
  Fixture& f = Board(static_cast<int32_t>(st.range(0)));
  const qeTransform T = f.view.Fit(kWidth, kHeight, static_cast<double>(st.range(1)));
  CairoFrame frame(static_cast<int32_t>(st.range(2)));
  frame.Draw(&f.board.board, f.view, T);  // the pools fill once
  for (auto _ : st) {
    frame.Draw(&f.board.board, f.view, T);
    benchmark::DoNotOptimize(frame.Frame().data());
  }
}

#else

void BM_CairoBoardFrame(benchmark::State& st) { st.SkipWithError("cairo not installed"); }

#endif

void Sizes(benchmark::internal::Benchmark* b) {
  for (int64_t objects : {10000, 100000, 500000})
    for (int64_t zoom : {1, 10})
      for (int64_t tiles : {1, 4}) b->Args({objects, zoom, tiles});
}

}  // namespace

BENCHMARK(BM_BoardFrame)->Apply(Sizes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BoardFramePlainWalk)->Apply(Sizes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BoardFrameNoFontText)->Apply(Sizes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BoardFrameSplit)
    ->Args({100000, 1})
    ->Args({500000, 1})
    ->Args({500000, 10})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CairoBoardFrame)->Apply(Sizes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BoardNetOverlay)
    ->Args({10000, 4})
    ->Args({100000, 1})
    ->Args({100000, 4})
    ->Args({500000, 4})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
