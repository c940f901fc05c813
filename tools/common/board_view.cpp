#include "board_view.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "fonts/qeFontTextStroker.h"
#include "geometry/qeGfxShape.h"
#include "geometry/qePolygon.h"
#include "geometry/qeUnits.h"
#include "model/qeChildWalk.h"
#include "model/qeInstComp.h"
#include "model/qeInstPad.h"
#include "model/qeInstVia.h"
#include "model/qeLibComp.h"
#include "model/qeLibPad.h"
#include "model/qeLibStack.h"
#include "model/qeNetFill.h"
#include "model/qeNetTrace.h"
#include "model/qePcbGraphicLabel.h"
#include "model/qePcbGraphicShape.h"
#include "model/qePcbLayer.h"
#include "model/qeSyntheticBoard.h"

using namespace qeLibrary;

namespace tools {

void BoardDisplayOwner::GetBoardObjects(qeContainerVector<qeCadPcb*>& objects) const {
  if (m_board == nullptr) return;
  const qeContainerVector<qeCadPcb*>& children = m_board->GetChildren();
  // Room for all at once: a board of millions of objects would otherwise be
  // copied again at every doubling.
  const int64_t needed = int64_t{objects.GetCount()} + children.GetCount();
  if (objects.GetCapacity() < needed && needed <= INT32_MAX) objects.SetCapacity(static_cast<int32_t>(needed));
  for (int32_t i = 0; i < children.GetCount(); ++i) objects.Add(children.GetAt(i));
}

int32_t BoardDisplayOwner::GetDisplayKind(const qeCadPcb& object) const {
  if (object.GetTypeCode() == QE_TYPE_PCBLABEL) return static_cast<const qePcbLabel&>(object).GetLabelKind();
  return 0;
}

BoardView::BoardView(qeLibBoard* b) : board(b), owner(b) {
  qeDisplayLayerMap map;
  const qeMgrLayer* layers = board->GetLayerManager();
  if (layers != nullptr)
    for (auto it = layers->GetLayerIterator(); it.GetNode() != nullptr; it++) map.SetAt(it.GetKey(), stDisplayLayer{});
  display.SetOwner(&owner);
  // The visible list is made once, at the end: shown one by one, every
  // layer made the list of the whole board again (and cleared its arrays).
  display.SetAutoUpdate(false);
  display.ResetForDesign(std::max(1, board->GetConductorLayerCount()), map);
  for (auto it = map.GetIterator(); it.GetNode() != nullptr; it++) display.SetLayerVisible(it.GetKey(), true);
  display.SetOption(QE_OPT_OBJECT_STYLE, 2);  // filled
  display.SetOption(QE_OPT_TEXT_STYLE, 2);
  display.SetAutoUpdate(true);
  display.UpdateVisibleObjects();
}

qeDisplayDB* BoardView::GetDisplayDB(int32_t index) const { return index == 0 ? &display : nullptr; }

qeTransform BoardView::Fit(int32_t width, int32_t height, double magnify) {
  qeRect box = board->GetBoundBox();
  const double bw = std::max(std::fabs(box.x2 - box.x1), 1e-9), bh = std::max(std::fabs(box.y2 - box.y1), 1e-9);
  const double cx = (box.x1 + box.x2) / 2, cy = (box.y1 + box.y2) / 2;
  const double scale = std::min(width / bw, height / bh) * 0.98 * magnify;
  qeTransform t;
  t.Translate(width / 2.0, height / 2.0);
  t.Scale(scale, -scale);
  t.Translate(-cx, -cy);
  zoom = scale;
  viewRect = t.GetInverse().GetTransformedRect(qeRect(0, 0, width, height));
  return t;
}

qeTransform BoardView::Window(int32_t width, int32_t height, const qeRect& window) {
  const double w = std::max(std::fabs(window.x2 - window.x1), 1e-12);
  const double h = std::max(std::fabs(window.y2 - window.y1), 1e-12);
  const double sx = width / w, sy = height / h;
  qeTransform t;
  t.Translate(0, height);
  t.Scale(sx, -sy);
  t.Translate(-std::min(window.x1, window.x2), -std::min(window.y1, window.y2));
  zoom = std::min(sx, sy);
  viewRect = t.GetInverse().GetTransformedRect(qeRect(0, 0, width, height));
  return t;
}

SyntheticBoard::SyntheticBoard(int32_t objects) {
  board.SetLayerManager(&layers);
  board.SetLibraryManager(&library);
  bigNet.SetNetName("BIG");
  bigNetPins = qeFillSyntheticBoard(board, objects, /*outline=*/false, &bigNet);
}

SyntheticBoard::~SyntheticBoard() { board.Reset(); }

TiledFrame::TiledFrame(int32_t width, int32_t height, int32_t tiles, bool fixedText, bool seamless)
    : m_width(width),
      m_height(height),
      // Not cleared: DrawMain writes every pixel, each piece's thread its own.
      m_frame(static_cast<size_t>(width) * height),
      m_index(std::make_unique<qeCullIndex>()) {
  m_pieces = qeSplitFrame(width, height, tiles == 4 ? 4 : 1, qeStripsPerTile, seamless);
  for (size_t i = 0; i < m_pieces.size(); ++i) {
    m_states.push_back(std::make_unique<qeRenderer>());
    m_engines.push_back(fixedText ? plat::CreateFixedTextEngine() : plat::CreateDefaultTextEngine());
    m_overlays.push_back(nullptr);
  }
  // The index lasts as long as the board's visible list: its labels are
  // packed once for every frame drawn.
  m_index->SetPackLabels(true);
}

void TiledFrame::ReleaseDrawing() {
  m_states.clear();
  m_overlays.clear();
  m_engines.clear();
  // An empty index in place of the full one, so that asking for it stays
  // safe.
  m_index = std::make_unique<qeCullIndex>();
  m_index->SetPackLabels(true);
}

void TiledFrame::TileRect(int32_t tile, int32_t& x, int32_t& y, int32_t& w, int32_t& h) const {
  const qeFramePiece& p = m_pieces[static_cast<size_t>(tile)];
  x = p.rx;
  y = p.ry;
  w = p.rw;
  h = p.rh;
}

void TiledFrame::KeptRect(int32_t tile, int32_t& x, int32_t& y, int32_t& w, int32_t& h) const {
  const qeFramePiece& p = m_pieces[static_cast<size_t>(tile)];
  x = p.x;
  y = p.y;
  w = p.w;
  h = p.h;
}

qeTransform TiledFrame::TileTransform(int32_t tile, const qeTransform& T) const {
  int32_t x, y, w, h;
  TileRect(tile, x, y, w, h);
  // A pixel shift applied after T moves only its translation.
  qeTransform shifted = T;
  shifted.m[2] -= x;
  shifted.m[5] -= y;
  return shifted;
}

void TiledFrame::XCopy(int32_t tile, const qePainterDC& painter) {
  const qeFramePiece& piece = m_pieces[static_cast<size_t>(tile)];
  const int32_t x0 = piece.x, y0 = piece.y, w = piece.w, h = piece.h;
  // The kept part's place in the painter, which also holds the margins.
  const int32_t dx = piece.x - piece.rx, dy = piece.y - piece.ry;
  // The painter's rows are bottom-up blue, green, red and a reserved zero
  // byte: read as little-endian words they are 0xRRGGBB already. The frame
  // is not cleared beforehand: what the painter does not cover (a bitmap
  // that could not be made) is set black here.
  const int32_t pw = painter.GetWidth(), ph = painter.GetHeight();
  // A piece nothing was drawn on is black: set so without reading a bitmap
  // whose pages were never touched.
  const bool pixels = painter.HasPixels() && !painter.IsBlank();
  const int32_t cw = pixels ? std::clamp(pw - dx, 0, w) : 0;
  const uint8_t* bits = pixels ? painter.GetBits() : nullptr;
  for (int32_t y = 0; y < h; ++y) {
    uint32_t* to = &m_frame[static_cast<size_t>(y0 + y) * m_width + x0];
    const int32_t copied = y + dy < ph ? cw : 0;
    if (copied > 0)
      std::memcpy(to, bits + (static_cast<size_t>(ph - 1 - (y + dy)) * pw + dx) * 4, static_cast<size_t>(copied) * 4);
    if (copied < w) std::memset(to + copied, 0, static_cast<size_t>(w - copied) * 4);
  }
}

void TiledFrame::DrawMain(qeLibBoard* board, const BoardView& view, const qeTransform& T) {
  const int32_t n = GetTileCount();
  const qeDisplayDB* display = view.GetDisplayDB(0);
  if (m_culling && display != nullptr && !m_index->IsFor(*display)) {
    // Packed a quarter per thread, as the design view packs its index: one
    // thread reading the boxes of millions of objects would hold up all four.
    m_index->Prepare(*display);
    const int64_t count = m_index->GetCount();
    // Each quarter goes to the first thread free for it, this one included
    // (qeSplitAcrossThreads): a helper the busy machine runs late holds up
    // nothing it has not begun.
    if (n == 1) {
      m_index->PackRange(0, static_cast<int32_t>(count));
    } else {
      qeSplitAcrossThreads(4, 1, [this, count](int32_t from, int32_t to) {
        for (int32_t i = from; i < to; ++i)
          m_index->PackRange(static_cast<int32_t>(count * i / 4), static_cast<int32_t>(count * (i + 1) / 4));
      });
    }
    m_index->ReleaseUnusedTables();
  }
  for (int32_t i = 0; i < n; ++i) {
    m_states[i]->SetCullIndex(m_culling ? m_index.get() : nullptr);
    int32_t x, y, w, h;
    TileRect(i, x, y, w, h);
    m_states[i]->Begin(board, &view, qeRenderTarget::Own(m_engines[i].get()), w, h, qePoint(x, y), TileTransform(i, T));
    m_states[i]->SetBusy(true);
  }
  // Each piece is cleared, drawn and copied into its own part of the frame
  // by the thread that takes it: the clear and the copy of a full-HD frame
  // are as much work as a zoomed-in drawing and would otherwise run on one
  // thread.
  m_tileMs.assign(static_cast<size_t>(n), 0.0);
  auto work = [this](int32_t i) {
    const auto start = std::chrono::steady_clock::now();
    qeRenderer& state = *m_states[i];
    state.GetPainter()->Clear(0, 0, 0);
    state.DrawMainPass();
    XCopy(i, *state.GetPainter());
    state.SetBusy(false);
    m_tileMs[static_cast<size_t>(i)] =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  };
  // A piece goes to the first of four threads free for it, this one
  // included: on a busy machine the wait is only for pieces a helper has
  // begun, and a thread run slowly takes fewer.
  qeShareAcrossThreads(n, 4, work);
}

void TiledFrame::DrawOverlay(qeLibBoard* board, const BoardView& view, const qeTransform& T) {
  const int32_t n = GetTileCount();
  for (int32_t i = 0; i < n; ++i) {
    int32_t x0, y0, w, h;
    TileRect(i, x0, y0, w, h);
    // The overlay painter is kept between frames, as the view keeps its
    // own; reset, it is as a new one.
    if (m_overlays[i] == nullptr || m_overlays[i]->GetWidth() != w || m_overlays[i]->GetHeight() != h)
      m_overlays[i] = std::make_unique<qePainterDC>(m_engines[i].get(), w, h, qePoint(x0, y0));
    else
      m_overlays[i]->Reset(qePoint(x0, y0));
    qePainterDC& painter = *m_overlays[i];
    painter.SetAlpha(255);
    // The finished layer image under the overlay, row by row: frame words
    // 0xRRGGBB are the painter's blue, green, red; the reserved byte stays
    // zero, as in a new painter.
    const plat::TextSurface surface = painter.GetSurface();
    if (surface.pixels != nullptr)
      for (int32_t y = 0; y < h && y < surface.height; ++y) {
        uint8_t* row = surface.pixels + static_cast<size_t>(surface.height - 1 - y) * surface.width * 4;
        const uint32_t* from = &m_frame[static_cast<size_t>(y0 + y) * m_width + x0];
        for (int32_t x = 0; x < w && x < surface.width; ++x) {
          const uint32_t p = from[x] & 0xFFFFFFu;
          std::memcpy(row + static_cast<size_t>(x) * 4, &p, 4);
        }
      }
    m_states[i]->Begin(board, &view, qeRenderTarget::Supplied(&painter), w, h, qePoint(x0, y0), TileTransform(i, T));
    m_states[i]->SetBusy(true);
  }
  // The pieces overlap by their margins: every one has read the frame
  // before any is copied back.
  qeShareAcrossThreads(n, 4, [this](int32_t i) {
    m_states[i]->DrawSelectionPass();
    m_states[i]->SetBusy(false);
  });
  for (int32_t i = 0; i < n; ++i) XCopy(i, *m_overlays[i]);
}

}  // namespace tools
