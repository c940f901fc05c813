#include "ui/qeComparePCBEngine.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "foundation/qeMsg.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrLayer.h"
#include "model/qePcbGraphicLabel.h"
#include "model/qeTypeCodes.h"
#include "platform/text.h"
#include "render/qeCullIndex.h"
#include "render/qeDisplayDB.h"
#include "render/qePainterDC.h"
#include "render/qeRenderView.h"
#include "render/qeRenderer.h"

namespace qeLibrary {

namespace {

// Lists a board's objects to display settings of the engine's own.
class BoardObjects : public qeDisplayOwner {
 public:
  explicit BoardObjects(const qeLibBoard* board) : m_board(board) {}
  bool HasBoard() const override { return m_board != nullptr; }
  bool HasSchematic() const override { return false; }
  void GetBoardObjects(qeContainerVector<qeCadPcb*>& objects) const override {
    const qeContainerVector<qeCadPcb*>& children = m_board->GetChildren();
    for (int32_t i = 0; i < children.GetCount(); ++i) objects.Add(children.GetAt(i));
  }
  int32_t GetDisplayKind(const qeCadPcb& object) const override {
    if (object.GetTypeCode() == QE_TYPE_PCBLABEL) return static_cast<const qePcbLabel&>(object).GetLabelKind();
    return 0;
  }
  bool IsLayerExcluded(uint32_t) const override { return false; }

 private:
  const qeLibBoard* m_board;
};

// The settings one side of a pair is drawn with: only the pair's layer,
// filled, on black; plus the index that finds its objects in a tile.
struct LayerSource {
  LayerSource(qeLibBoard* b, uint32_t layer, const qeDisplayDB* base) : board(b), owner(b) {
    if (base != nullptr) {
      display.CopyFrom(base);
    } else {
      qeDisplayLayerMap map;
      if (const qeMgrLayer* layers = board->GetLayerManager())
        for (auto it = layers->GetLayerIterator(); it.GetNode() != nullptr; it++) map.SetAt(it.GetKey(), {});
      display.SetOwner(&owner);
      display.ResetForDesign(std::max(1, board->GetConductorLayerCount()), map);
    }
    display.SetOwner(&owner);
    display.SetActiveLayerOnly(0);
    display.SetAllLayersVisible(false);
    display.SetLayerVisible(layer, true);
    display.SetActiveLayer(static_cast<int32_t>(layer));
    // Filled shapes on black, not mirrored, no board fill: the picture's
    // set pixels are exactly what the layer covers.
    display.SetOption(QE_OPT_OBJECT_STYLE, 2);
    display.SetOption(QE_OPT_TEXT_STYLE, 2);
    display.SetOption(QE_OPT_GRADIENT, 0);
    display.SetOption(QE_OPT_GRAYSCALE, 0);
    display.SetMirrorView(false);
    display.SetAutoUpdate(true);
    display.UpdateVisibleObjects();
    index.Build(display);
  }
  qeLibBoard* board;
  BoardObjects owner;
  qeDisplayDB display;
  qeCullIndex index;
};

// The render view of one tile.
class TileView : public qeRenderView {
 public:
  qeDisplayDB* GetDisplayDB(int32_t i) const override { return i == 0 ? display : nullptr; }
  double GetZoomScale() const override { return zoom; }
  int32_t GetCurrentLayer() const override { return display != nullptr ? display->GetActiveLayer() : 0; }
  qeRect GetViewRect() const override { return viewRect; }
  void DrawGrid(qePainterDC&) const override {}
  int32_t GetMappedLayer(uint32_t id) const override { return static_cast<int32_t>(id); }
  bool IsNetListSelection(const qeContainerLinear<qeObjCad*>&) const override { return false; }
  const qeContainerVector<qePcbShape*>& GetBoardOutlineShapes() const override { return outlines; }

  qeDisplayDB* display = nullptr;
  double zoom = 1.0;
  qeRect viewRect;
  qeContainerVector<qePcbShape*> outlines;
};

struct Grid {
  double x0 = 0, y1 = 0, cell = 1;  // left edge, top edge, cell side
  int32_t width = 0, height = 0;     // cells
  int32_t tile = 1024;
  int32_t tilesX() const { return (width + tile - 1) / tile; }
  int32_t tilesY() const { return (height + tile - 1) / tile; }
};

// One worker's drawing tools, kept between tiles.
struct Worker {
  std::unique_ptr<plat::TextEngine> engine = plat::CreateDefaultTextEngine();
  qeRenderer states[2];
  TileView views[2];
};

// Draws one side of a tile and marks the cells it covers (bit `bit`).
void DrawSide(Worker& w, int side, LayerSource& source, const Grid& g, int32_t tx, int32_t ty, int32_t tw, int32_t th,
              std::vector<uint8_t>& cells, uint8_t bit) {
  const int32_t px = tx * g.tile, py = ty * g.tile;
  qeTransform t;
  t.Scale(1.0 / g.cell, -1.0 / g.cell);
  t.Translate(-g.x0, -g.y1);
  t.m[2] -= px;
  t.m[5] -= py;
  TileView& view = w.views[side];
  view.display = &source.display;
  view.zoom = 1.0 / g.cell;
  view.viewRect = qeRect(g.x0 + px * g.cell, g.y1 - (py + th) * g.cell, g.x0 + (px + tw) * g.cell, g.y1 - py * g.cell);
  qeRenderer& state = w.states[side];
  state.SetCullIndex(&source.index);
  state.Begin(source.board, &view, qeRenderTarget::Own(w.engine.get()), tw, th, qePoint(px, py), t);
  qePainterDC* painter = state.GetPainter();
  if (painter == nullptr || !painter->HasPixels()) return;
  painter->Clear(0, 0, 0);
  state.SetBusy(true);
  state.DrawMainPass();
  state.SetBusy(false);
  // Rows of the painter are bottom-up blue, green, red and a spare byte.
  const int32_t pw = painter->GetWidth(), ph = painter->GetHeight();
  const uint8_t* bits = painter->GetBits();
  for (int32_t y = 0; y < th && y < ph; ++y) {
    const uint8_t* row = bits + static_cast<size_t>(ph - 1 - y) * pw * 4;
    uint8_t* out = &cells[static_cast<size_t>(y) * tw];
    for (int32_t x = 0; x < tw && x < pw; ++x)
      if ((row[4 * x] | row[4 * x + 1] | row[4 * x + 2]) != 0) out[x] |= bit;
  }
}

// A run of differing cells on one grid row.
struct Run {
  int32_t y, x1, x2;  // x2 inclusive
  int32_t next;       // next run of the region, -1 at the end
};

struct Region {
  int32_t parent;
  int64_t count = 0;
  double sumX = 0, sumY = 0;
  int32_t minX, minY, maxX, maxY;
  int64_t first;  // raster index of its first cell
  int32_t head = -1, tail = -1;
};

// The regions of one pair, joined as the tiles are read in order.
class Regions {
 public:
  // Runs kept for the cells of the results; beyond, regions keep their
  // counts and boxes but no cells.
  static constexpr size_t kMaxRuns = size_t{1} << 22;

  explicit Regions(int32_t width) : m_above(static_cast<size_t>(width), -1) {}

  // Reads one tile's cells (bit 1 one side, bit 2 the other).
  void AddTile(const Grid& g, int32_t tx, int32_t ty, int32_t tw, int32_t th, const std::vector<uint8_t>& cells) {
    const int32_t gx0 = tx * g.tile, gy0 = ty * g.tile;
    // The column left of this tile: the previous tile's right column when
    // it lies in the same tile row.
    if (tx == 0) m_left.assign(static_cast<size_t>(th), -1);
    std::vector<int32_t> prev(static_cast<size_t>(tw), -1), cur(static_cast<size_t>(tw), -1);
    for (int32_t i = 0; i < tw; ++i) prev[i] = m_above[static_cast<size_t>(gx0 + i)];
    std::vector<int32_t> right(static_cast<size_t>(th), -1);
    for (int32_t y = 0; y < th; ++y) {
      const uint8_t* row = &cells[static_cast<size_t>(y) * tw];
      const int32_t gy = gy0 + y;
      int32_t runStart = -1, runLabel = -1;
      for (int32_t x = 0; x < tw; ++x) {
        const bool on = row[x] == 1 || row[x] == 2;
        if (!on) {
          cur[x] = -1;
          if (runStart >= 0) XAddRun(runLabel, gy, gx0 + runStart, gx0 + x - 1);
          runStart = -1;
          continue;
        }
        const int32_t left = x > 0 ? cur[x - 1] : m_left[static_cast<size_t>(y)];
        const int32_t up = prev[x];
        int32_t label;
        if (left >= 0 && up >= 0)
          label = XUnion(left, up);
        else if (left >= 0)
          label = XFind(left);
        else if (up >= 0)
          label = XFind(up);
        else
          label = XNew(gx0 + x, gy, static_cast<int64_t>(gy) * g.width + gx0 + x);
        cur[x] = label;
        Region& r = m_regions[static_cast<size_t>(label)];
        ++r.count;
        r.sumX += gx0 + x;
        r.sumY += gy;
        r.minX = std::min(r.minX, gx0 + x);
        r.maxX = std::max(r.maxX, gx0 + x);
        r.minY = std::min(r.minY, gy);
        r.maxY = std::max(r.maxY, gy);
        if (runStart < 0) {
          runStart = x;
        } else if (XFind(runLabel) != label) {
          XAddRun(runLabel, gy, gx0 + runStart, gx0 + x - 1);
          runStart = x;
        }
        runLabel = label;
      }
      if (runStart >= 0) XAddRun(runLabel, gy, gx0 + runStart, gx0 + tw - 1);
      right[static_cast<size_t>(y)] = cur[static_cast<size_t>(tw - 1)];
      std::swap(prev, cur);
    }
    for (int32_t i = 0; i < tw; ++i) m_above[static_cast<size_t>(gx0 + i)] = prev[i];
    m_left = std::move(right);
  }

  // The regions at least `minCells` large, in the order their first cells
  // come in rows from the top.
  std::vector<const Region*> Kept(double minCells) {
    std::vector<const Region*> out;
    for (size_t i = 0; i < m_regions.size(); ++i) {
      const Region& r = m_regions[i];
      if (r.parent == static_cast<int32_t>(i) && static_cast<double>(r.count) >= minCells) out.push_back(&r);
    }
    std::sort(out.begin(), out.end(), [](const Region* a, const Region* b) { return a->first < b->first; });
    return out;
  }
  const std::vector<Run>& Runs() const { return m_runs; }

 private:
  int32_t XNew(int32_t x, int32_t y, int64_t first) {
    Region r;
    r.parent = static_cast<int32_t>(m_regions.size());
    r.minX = r.maxX = x;
    r.minY = r.maxY = y;
    r.first = first;
    m_regions.push_back(r);
    return r.parent;
  }
  int32_t XFind(int32_t i) {
    int32_t root = i;
    while (m_regions[static_cast<size_t>(root)].parent != root) root = m_regions[static_cast<size_t>(root)].parent;
    while (m_regions[static_cast<size_t>(i)].parent != root) {
      const int32_t next = m_regions[static_cast<size_t>(i)].parent;
      m_regions[static_cast<size_t>(i)].parent = root;
      i = next;
    }
    return root;
  }
  int32_t XUnion(int32_t a, int32_t b) {
    a = XFind(a);
    b = XFind(b);
    if (a == b) return a;
    if (m_regions[static_cast<size_t>(a)].count < m_regions[static_cast<size_t>(b)].count) std::swap(a, b);
    Region& to = m_regions[static_cast<size_t>(a)];
    Region& from = m_regions[static_cast<size_t>(b)];
    from.parent = a;
    to.count += from.count;
    to.sumX += from.sumX;
    to.sumY += from.sumY;
    to.minX = std::min(to.minX, from.minX);
    to.maxX = std::max(to.maxX, from.maxX);
    to.minY = std::min(to.minY, from.minY);
    to.maxY = std::max(to.maxY, from.maxY);
    to.first = std::min(to.first, from.first);
    if (from.head >= 0) {
      if (to.head < 0)
        to.head = from.head;
      else
        m_runs[static_cast<size_t>(to.tail)].next = from.head;
      to.tail = from.tail;
    }
    from.head = from.tail = -1;
    return a;
  }
  void XAddRun(int32_t label, int32_t y, int32_t x1, int32_t x2) {
    if (m_runs.size() >= kMaxRuns) return;
    Region& r = m_regions[static_cast<size_t>(XFind(label))];
    const int32_t index = static_cast<int32_t>(m_runs.size());
    m_runs.push_back({y, x1, x2, -1});
    if (r.head < 0)
      r.head = index;
    else
      m_runs[static_cast<size_t>(r.tail)].next = index;
    r.tail = index;
  }

  std::vector<Region> m_regions;
  std::vector<Run> m_runs;
  std::vector<int32_t> m_above, m_left;
};

// The result of one region: cells are its runs, runs of equal span on
// following rows joined into one rectangle.
qeComparePCBResult* MakeResult(const Region& r, const std::vector<Run>& runs, const Grid& g, double mmPerUnit) {
  auto* result = new qeComparePCBResult;
  const double c = g.cell;
  result->position = qePoint(g.x0 + (r.sumX / static_cast<double>(r.count) + 0.5) * c,
                             g.y1 - (r.sumY / static_cast<double>(r.count) + 0.5) * c);
  result->bounds = qeRect(g.x0 + r.minX * c, g.y1 - (r.maxY + 1) * c, g.x0 + (r.maxX + 1) * c, g.y1 - r.minY * c);
  result->area = static_cast<double>(r.count) * c * c * mmPerUnit * mmPerUnit;
  std::vector<Run> mine;
  for (int32_t i = r.head; i >= 0; i = runs[static_cast<size_t>(i)].next) mine.push_back(runs[static_cast<size_t>(i)]);
  std::sort(mine.begin(), mine.end(), [](const Run& a, const Run& b) {
    return a.x1 != b.x1 ? a.x1 < b.x1 : a.x2 != b.x2 ? a.x2 < b.x2 : a.y < b.y;
  });
  for (size_t i = 0; i < mine.size();) {
    size_t j = i + 1;
    while (j < mine.size() && mine[j].x1 == mine[i].x1 && mine[j].x2 == mine[i].x2 && mine[j].y == mine[j - 1].y + 1)
      ++j;
    result->cells.Add(new qeRect(g.x0 + mine[i].x1 * c, g.y1 - (mine[j - 1].y + 1) * c, g.x0 + (mine[i].x2 + 1) * c,
                                 g.y1 - mine[i].y * c));
    i = j;
  }
  return result;
}

// One tile of a pair's grid and the cells its two sides cover.
struct TileWork {
  int32_t tx = 0, ty = 0, tw = 0, th = 0;
  std::vector<uint8_t> cells;
};

TileWork TileAt(const Grid& g, int64_t index) {
  TileWork t;
  t.tx = static_cast<int32_t>(index % g.tilesX());
  t.ty = static_cast<int32_t>(index / g.tilesX());
  t.tw = std::min(g.tile, g.width - t.tx * g.tile);
  t.th = std::min(g.tile, g.height - t.ty * g.tile);
  return t;
}

void DrawTile(Worker& w, LayerSource& reference, LayerSource& comparison, const Grid& g, TileWork& t) {
  t.cells.assign(static_cast<size_t>(t.tw) * t.th, 0);
  DrawSide(w, 0, reference, g, t.tx, t.ty, t.tw, t.th, t.cells, 1);
  DrawSide(w, 1, comparison, g, t.tx, t.ty, t.tw, t.th, t.cells, 2);
}

// Draws every tile of a pair and hands each to `join` on the calling
// thread, in rows from the top. With more than one worker the workers draw
// the tiles ahead while the calling thread joins the ones drawn, so the
// joining, which must go in order, runs beside the drawing instead of after
// it; a worker stays at most a few tiles ahead of the join, so the cells
// waiting take a few tiles' memory whatever the board's size. The lock is
// taken once per tile, never inside a tile's drawing or joining.
void DrawAndJoinTiles(const Grid& g, std::vector<std::unique_ptr<Worker>>& workers, LayerSource& reference,
                      LayerSource& comparison, const plat::StopToken& stop,
                      const std::function<void(const TileWork&)>& join) {
  const int64_t count = static_cast<int64_t>(g.tilesX()) * g.tilesY();
  if (workers.size() == 1) {
    for (int64_t i = 0; i < count && !stop.StopRequested(); ++i) {
      TileWork tile = TileAt(g, i);
      DrawTile(*workers[0], reference, comparison, g, tile);
      join(tile);
    }
    return;
  }
  const int64_t ahead = 2 * static_cast<int64_t>(workers.size());
  std::mutex lock;
  std::condition_variable changed;
  std::vector<std::unique_ptr<TileWork>> drawn(static_cast<size_t>(count));
  int64_t next = 0, joined = 0;
  bool ending = false;
  const auto work = [&](Worker& worker) {
    for (;;) {
      int64_t index = 0;
      {
        std::unique_lock<std::mutex> hold(lock);
        changed.wait(hold, [&] { return ending || next >= count || next < joined + ahead; });
        if (ending || next >= count) return;
        index = next++;
      }
      auto tile = std::make_unique<TileWork>(TileAt(g, index));
      if (!stop.StopRequested()) DrawTile(worker, reference, comparison, g, *tile);
      {
        std::lock_guard<std::mutex> hold(lock);
        drawn[static_cast<size_t>(index)] = std::move(tile);
      }
      changed.notify_all();
    }
  };
  std::vector<std::thread> running;
  for (auto& worker : workers) running.emplace_back(work, std::ref(*worker));
  for (int64_t i = 0; i < count && !stop.StopRequested(); ++i) {
    std::unique_ptr<TileWork> tile;
    {
      std::unique_lock<std::mutex> hold(lock);
      changed.wait(hold, [&] { return drawn[static_cast<size_t>(i)] != nullptr; });
      tile = std::move(drawn[static_cast<size_t>(i)]);
    }
    if (stop.StopRequested()) break;
    join(*tile);
    {
      std::lock_guard<std::mutex> hold(lock);
      joined = i + 1;
    }
    changed.notify_all();
  }
  {
    std::lock_guard<std::mutex> hold(lock);
    ending = true;
  }
  changed.notify_all();
  for (std::thread& t : running) t.join();
}

qeRect Normalised(const qeRect& r) { return qeRect(r.GetMinX(), r.GetMinY(), r.GetMaxX(), r.GetMaxY()); }

}  // namespace

qeRect qeComparePCBEngine::CompareArea(const stCompareRequest& request) {
  if (!request.area.IsEmpty()) return Normalised(request.area);
  qeRect box;
  bool any = false;
  for (const qeLibBoard* board : {request.reference, request.comparison}) {
    if (board == nullptr) continue;
    const qeRect b = Normalised(board->GetBoundBox());
    if (b.GetWidth() <= 0 && b.GetHeight() <= 0) continue;
    box = any ? qeRect(std::min(box.x1, b.x1), std::min(box.y1, b.y1), std::max(box.x2, b.x2), std::max(box.y2, b.y2))
              : b;
    any = true;
  }
  return box;
}

bool qeComparePCBEngine::Run(const stCompareRequest& request, qeComparePCBJob& job, const plat::StopToken& stop,
                             const Progress& progress) {
  job.Clear();
  job.referenceBoard = request.reference;
  job.comparisonBoard = request.comparison;
  job.referenceView = request.referenceView;
  job.comparisonView = request.comparisonView;
  job.maxErrors = request.maxErrors;
  job.displayMethod = request.displayMethod;
  job.area = request.area;
  job.visibleOnly = request.referenceDisplay != nullptr;
  if (request.reference == nullptr || request.comparison == nullptr || !(request.cellSize > 0)) return false;

  // The grid over the area, with a larger cell when it would be too large.
  const qeRect area = CompareArea(request);
  const double w = area.GetWidth(), h = area.GetHeight();
  // An area that is not finite (a board reaching to the end of the number
  // range, a view rectangle gone wrong) has no grid: nothing is compared.
  if (!std::isfinite(area.x1) || !std::isfinite(area.y1) || !std::isfinite(area.x2) || !std::isfinite(area.y2) ||
      !std::isfinite(w) || !std::isfinite(h) || !std::isfinite(request.cellSize)) {
    qeMsgReport(QE_LEVEL_WARNING, "QEMSG_COMPARE_AREA_NOTFINITE");
    return false;
  }
  Grid g;
  g.tile = std::clamp(request.tileSide, 16, 4096);
  g.cell = request.cellSize;
  const double longest = std::max(w, h);
  if (longest / g.cell > static_cast<double>(kMaxGridSide)) g.cell = longest / static_cast<double>(kMaxGridSide);
  const double maxCells = static_cast<double>(std::max<int64_t>(request.maxCells, 1));
  // In cells of the capped side, so that no product of two lengths of a
  // huge area overflows.
  if (const double cells = w / g.cell * (h / g.cell); cells > maxCells) g.cell *= std::sqrt(cells / maxCells);
  if (g.cell > request.cellSize)
    qeMsgReport(QE_LEVEL_WARNING, "QEMSG_COMPARE_CELL_ENLARGED_FF", request.cellSize, g.cell);
  g.width = std::max<int32_t>(1, static_cast<int32_t>(std::ceil(w / g.cell - 1e-9)));
  g.height = std::max<int32_t>(1, static_cast<int32_t>(std::ceil(h / g.cell - 1e-9)));
  g.x0 = area.GetMinX();
  g.y1 = area.GetMaxY();
  job.cellSize = g.cell;

  const double mmPerUnit = request.mmPerUnit > 0 ? request.mmPerUnit : 1.0;
  const double cellMm2 = g.cell * g.cell * mmPerUnit * mmPerUnit;
  // Cells a region needs to be kept (a hair under, so that an area of
  // exactly the ignore area survives the rounding of the unit factors).
  const double minCells = std::max(1.0, request.ignoreArea / cellMm2 * (1.0 - 1e-9));

  int32_t threads = request.threads;
  if (threads <= 0) threads = static_cast<int32_t>(std::min(4u, std::max(1u, std::thread::hardware_concurrency())));
  threads = std::clamp(threads, 1, 16);
  std::vector<std::unique_ptr<Worker>> workers;
  for (int32_t i = 0; i < threads; ++i) workers.push_back(std::make_unique<Worker>());

  const int64_t tilesPerPair = static_cast<int64_t>(g.tilesX()) * g.tilesY();
  const int64_t total = tilesPerPair * static_cast<int64_t>(request.pairs.size());
  int64_t done = 0;
  int32_t kept = 0;
  int32_t number = 0;
  for (const stCompareLayerPair& pair : request.pairs) {
    if (stop.StopRequested()) break;
    auto item = std::make_unique<qeComparePCBItem>();
    item->referenceLayer = pair.reference;
    item->comparisonLayer = pair.comparison;
    item->number = ++number;
    // The two sides' settings and indexes are built side by side when
    // there are workers to spare and the sides are two boards (one board's
    // objects are not read by two threads while their boxes may be made).
    std::optional<LayerSource> reference, comparison;
    const auto makeComparison = [&] {
      comparison.emplace(request.comparison, pair.comparison, request.comparisonDisplay.get());
    };
    if (threads > 1 && request.reference != request.comparison) {
      std::thread other(makeComparison);
      reference.emplace(request.reference, pair.reference, request.referenceDisplay.get());
      other.join();
    } else {
      reference.emplace(request.reference, pair.reference, request.referenceDisplay.get());
      makeComparison();
    }
    Regions regions(g.width);
    const auto join = [&](const TileWork& tile) {
      regions.AddTile(g, tile.tx, tile.ty, tile.tw, tile.th, tile.cells);
      ++done;
      if (progress) progress(done, total);
    };
    DrawAndJoinTiles(g, workers, *reference, *comparison, stop, join);
    if (stop.StopRequested()) break;
    const std::vector<const Region*> found = regions.Kept(minCells);
    item->found = static_cast<int32_t>(std::min<size_t>(found.size(), INT32_MAX));
    for (const Region* r : found) {
      if (kept >= request.maxErrors) break;
      item->differences.Add(MakeResult(*r, regions.Runs(), g, mmPerUnit));
      ++kept;
    }
    job.items.Add(item.release());
  }
  job.stopped = stop.StopRequested();
  return !job.stopped;
}

}  // namespace qeLibrary
