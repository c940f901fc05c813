// Painting: the layer image rendered in one piece or in the pieces of 2 x 2
// tiles taken by four threads, the marked objects and the overlays over a
// copy of it, and the progress picture while a document loads.
#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>
#include <cstring>

#include "foundation/qeEnvironmentINI.h"
#include "foundation/qeMsg.h"
#include "foundation/qeString.h"
#include "geometry/qeColor.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrObjCad.h"
#include "model/qeSchematic.h"
#include "platform/graphics.h"
#include "platform/text.h"
#include "view/qeMoveProc.h"
#include "view/qePCBView.h"
#include "view/qeViewFrame.h"

namespace qeLibrary {

void qePCBView::OnSize(int32_t width, int32_t height) {
  const qePoint world = ToWorld(qePoint(m_clientWidth / 2.0, m_clientHeight / 2.0));
  m_clientWidth = width;
  m_clientHeight = height;
  if (width > 0 && height > 0 && m_firstFitPending.load(std::memory_order_acquire) &&
      m_loadState.load(std::memory_order_acquire) == LOAD_DONE)
    FirstFit();
  else
    AnchorView(qePoint(width * 0.5, height * 0.5), world);
  Redraw();
}

void qePCBView::RepaintOtherView() {
  qePCBView* other = m_frame != nullptr ? m_frame->GetOtherDesignView(*this) : nullptr;
  if (other != nullptr && other != this) other->Redraw();
  Redraw();
}

void qePCBView::SetLoadProgress(int32_t position, int32_t total) {
  m_progressPos.store(position);
  m_progressRange.store(total);
  if (!m_destroying && m_frame != nullptr) m_frame->SetTaskbarProgress(position, total);
}

void qePCBView::OnPaint() {
  if (m_loadState.load(std::memory_order_acquire) != LOAD_DONE) {
    PaintProgress();
    return;
  }
  if (m_paintLock || m_dragState == 1 || m_dragState == 2) return;
  if (m_clientWidth <= 0 || m_clientHeight <= 0) return;
  const bool relayer = m_relayer || !m_layerImage || m_layerImage->GetWidth() != m_clientWidth ||
                       m_layerImage->GetHeight() != m_clientHeight;
  if (relayer) RenderLayers();
  // The frame painter is kept between paints of one size: a new bitmap per
  // paint costs more than the overlays drawn on it. Its pixels are not
  // cleared: the layer image of the same size is copied over all of them.
  if (!m_framePainter || m_framePainter->GetWidth() != m_clientWidth || m_framePainter->GetHeight() != m_clientHeight)
    m_framePainter = std::make_unique<qePainterDC>(XTextEngine(), m_clientWidth, m_clientHeight);
  else
    m_framePainter->ResetKeepingPixels(qePoint());
  qePainterDC& frame = *m_framePainter;
  XBlit(*m_layerImage, 0, 0, frame, 0, 0, frame.GetWidth(), frame.GetHeight());
  DrawOverlays(frame);
  XCopyToWindow(frame);
  static std::atomic<bool> shownBefore{false};
  if (!shownBefore.exchange(true)) {
    // How long the start took to show its first board, in a developer's
    // log: the wall clock to compare with the time the program was started,
    // and the processor time of all threads so far.
    const auto wall = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    qeMsgLog(QE_LEVEL_DEBUG, qeMsgFormat("Board shown at %lld ms, cpu %lld ms", static_cast<long long>(wall.count()),
                                         static_cast<long long>(std::clock() * 1000.0 / CLOCKS_PER_SEC)));
  }
  if (m_relayer && m_paintedOnce && m_frame != nullptr) m_frame->CrossProbeDesignView(*this);
  m_relayer = false;
  m_paintedOnce = true;
}

// ------------------------------------------------------------ helpers

void qePCBView::XBlit(const qePainterDC& from, int32_t sx, int32_t sy, qePainterDC& to, int32_t dx, int32_t dy,
                      int32_t w, int32_t h) {
  if (!from.HasPixels() || !to.HasPixels()) return;
  XCopyBits(from.GetBits(), from.GetWidth(), from.GetHeight(), sx, sy, to.GetSurface(), dx, dy, w, h);
}

void qePCBView::XCopyBits(const uint8_t* bits, int32_t fw, int32_t fh, int32_t sx, int32_t sy,
                          const plat::TextSurface& surface, int32_t dx, int32_t dy, int32_t w, int32_t h) {
  if (bits == nullptr || surface.pixels == nullptr) return;
  const int32_t tw = surface.width, th = surface.height;
  // A whole bitmap onto one of its size: the rows lie end to end in both.
  if (sx == 0 && sy == 0 && dx == 0 && dy == 0 && w == fw && h == fh && fw == tw && fh == th) {
    std::memcpy(surface.pixels, bits, static_cast<size_t>(fw) * fh * 4);
    return;
  }
  // Rows are bottom-up in both bitmaps.
  for (int32_t y = 0; y < h; ++y) {
    const int32_t fy = sy + y, ty = dy + y;
    if (fy < 0 || fy >= fh || ty < 0 || ty >= th) continue;
    int32_t x0 = 0, x1 = w;
    x0 = std::max({x0, -sx, -dx});
    x1 = std::min({x1, fw - sx, tw - dx});
    if (x1 <= x0) continue;
    const uint8_t* src = bits + (static_cast<size_t>(fh - 1 - fy) * fw + sx + x0) * 4;
    uint8_t* dst = surface.pixels + (static_cast<size_t>(th - 1 - ty) * tw + dx + x0) * 4;
    std::memcpy(dst, src, static_cast<size_t>(x1 - x0) * 4);
  }
}

void qePCBView::XCopyToWindow(const qePainterDC& painter) {
  m_presentBitmap.width = painter.GetWidth();
  m_presentBitmap.height = painter.GetHeight();
  if (painter.HasPixels())
    m_presentBitmap.pixels.assign(painter.GetBits(), painter.GetBits() + painter.GetByteCount());
  else
    m_presentBitmap.pixels.clear();
  Present(m_presentBitmap);
}

std::vector<qeFramePiece> qePCBView::XPieces(int32_t width, int32_t height, bool split) {
  return qeSplitFrame(width, height, split ? 4 : 1, qeStripsPerTile, /*seamless=*/true);
}

qeTransform qePCBView::XShifted(int32_t x, int32_t y) const {
  // The view's transform moved by whole pixels: a quadrant's pixels are
  // exactly the whole window's, so the four pieces join without a seam.
  qeTransform shifted = m_toScreen;
  shifted.m[2] -= x;
  shifted.m[5] -= y;
  return shifted;
}

namespace {

// What the painting thread and its helpers share for one split. A helper
// that begins after every item was taken touches nothing else, so the
// split may end before it runs; the last owner frees this.
struct ShareState {
  std::atomic<int32_t> next{0};
  std::atomic<int32_t> done{0};
  int32_t count = 0;
  const std::function<void(int32_t)>* item = nullptr;

  void TakeItems() {
    for (int32_t i = next.fetch_add(1, std::memory_order_relaxed); i < count;
         i = next.fetch_add(1, std::memory_order_relaxed)) {
      (*item)(i);
      if (done.fetch_add(1, std::memory_order_acq_rel) + 1 == count) done.notify_all();
    }
  }
};

}  // namespace

void qePCBView::XShareOnThreads(int32_t count, const std::function<void(int32_t)>& item) {
  // Each item goes to whichever thread asks first, this one included: a
  // helper the busy machine runs late or slowly holds up only an item it
  // has begun, and the others take the rest. A helper still running from
  // an earlier split (or whose thread cannot be started) is left out.
  auto share = std::make_shared<ShareState>();
  share->count = count;
  share->item = &item;
  for (size_t h = 0; h < m_renderThreads.size() && static_cast<int32_t>(h) + 1 < count; ++h) {
    plat::Thread& helper = m_renderThreads[h];
    if (!helper.Join(0)) continue;
    helper.Start([share](const plat::StopToken&) -> uint32_t {
      share->TakeItems();
      return 0;
    });
  }
  share->TakeItems();
  // Only items a helper has begun are left to wait for.
  for (int32_t done = share->done.load(std::memory_order_acquire); done < count;
       done = share->done.load(std::memory_order_acquire))
    share->done.wait(done, std::memory_order_acquire);
}

std::unique_ptr<qePainterDC> qePCBView::XCreateGradient(int32_t width, int32_t height, const qeColor& background) {
  if (!IsGradientBackground()) return nullptr;
  auto painter = std::make_unique<qePainterDC>(nullptr, width, height);
  painter->SetAlpha(255);
  const int r = background.GetRed(), g = background.GetGreen(), b = background.GetBlue();
  for (int32_t y = 0; y < height; ++y) {
    const double t = height > 1 ? static_cast<double>(y) / (height - 1) : 0.0;
    painter->SetColor(static_cast<int>(std::lround(r + (255 - r) * t)),
                      static_cast<int>(std::lround(g + (255 - g) * t)),
                      static_cast<int>(std::lround(b + (255 - b) * t)));
    painter->FillRect(0, y, width - 1, y);
  }
  return painter;
}

// ------------------------------------------------------------ layers

void qePCBView::RenderLayers() {
  const int32_t width = m_clientWidth, height = m_clientHeight;
  qeColor background;
  m_displayDB.GetColor(0, 0, background);
  const bool ready = m_drawReady.load(std::memory_order_acquire);
  // The layer image holds pixels only (no text is drawn on it); it is kept
  // between paints of one size.
  std::unique_ptr<qePainterDC> image = std::move(m_layerImage);
  if (!image || image->GetWidth() != width || image->GetHeight() != height)
    image = std::make_unique<qePainterDC>(nullptr, width, height);

  if (m_schematic != nullptr) {
    qeRenderer& state = m_renderStates[0];
    state.BeginSheet(m_schematic, this, qeRenderTarget::Own(XStateEngine(0)), width, height, qePoint(), m_toScreen);
    if (state.GetPainter() != nullptr) {
      state.GetPainter()->Clear(background.GetRed(), background.GetGreen(), background.GetBlue());
      if (ready) state.DrawLayers();
      XBlit(*state.GetPainter(), 0, 0, *image, 0, 0, width, height);
    }
    m_layerImage = std::move(image);
    return;
  }

  std::unique_ptr<qePainterDC> gradient = XCreateGradient(width, height, background);
  const bool split = m_frame != nullptr && m_frame->GetProcessorCount() > 3;
  const std::vector<qeFramePiece> pieces = XPieces(width, height, split);
  const int32_t count = static_cast<int32_t>(pieces.size());
  // Each piece would walk every visible object of the board to find the
  // few that reach it, the walks side by side fighting for memory: one
  // pass packs the boxes instead, and each piece scans those. Packed
  // again for every layer picture, since objects move (the move tool, edits)
  // without the list of visible objects changing. Trace paths are packed
  // for the traces in the window only: the rest would be read for nothing.
  const bool packed = split && ready && m_board != nullptr;
  if (packed) {
    m_quadrantIndex.Prepare(m_displayDB, m_toScreen.GetInverse().GetTransformedRect(qeRect(0, 0, width, height)));
    const int32_t objects = m_quadrantIndex.GetCount();
    XShareOnThreads(4, [this, objects](int32_t i) {
      m_quadrantIndex.PackRange(static_cast<int32_t>(static_cast<int64_t>(objects) * i / 4),
                                static_cast<int32_t>(static_cast<int64_t>(objects) * (i + 1) / 4));
    });
  } else {
    m_quadrantIndex.Reset();
  }
  for (int32_t i = 0; i < count; ++i) {
    const qeFramePiece& p = pieces[static_cast<size_t>(i)];
    qeRenderer& state = m_renderStates[static_cast<size_t>(i)];
    state.SetCullIndex(packed ? &m_quadrantIndex : nullptr);
    state.Begin(m_board, this, qeRenderTarget::Own(XStateEngine(i)), p.rw, p.rh, qePoint(p.rx, p.ry),
                XShifted(p.rx, p.ry));
  }
  // Each piece is cleared, drawn and copied into its own part of the
  // image by the thread that takes it; the shared bitmaps are settled here
  // first, so that the threads only read the gradient and write rows of
  // the image apart from each other's.
  const uint8_t* gradientBits = gradient && gradient->HasPixels() ? gradient->GetBits() : nullptr;
  const plat::TextSurface target = image->GetSurface();
  const auto piece = [&](int32_t i) {
    const qeFramePiece& p = pieces[static_cast<size_t>(i)];
    qeRenderer& state = m_renderStates[static_cast<size_t>(i)];
    qePainterDC* painter = state.GetPainter();
    if (painter != nullptr) {
      if (gradient)
        XCopyBits(gradientBits, width, height, p.rx, p.ry, painter->GetSurface(), 0, 0, p.rw, p.rh);
      else
        painter->Clear(background.GetRed(), background.GetGreen(), background.GetBlue());
      if (ready) state.DrawLayers();
      if (painter->HasPixels())
        XCopyBits(painter->GetBits(), painter->GetWidth(), painter->GetHeight(), p.x - p.rx, p.y - p.ry, target, p.x,
                  p.y, p.w, p.h);
    }
    state.SetBusy(false);
  };
  for (int32_t i = 0; i < count; ++i) m_renderStates[static_cast<size_t>(i)].SetBusy(true);
  if (count > 1 && ready)
    XShareOnThreads(count, piece);
  else
    for (int32_t i = 0; i < count; ++i) piece(i);
  m_layerImage = std::move(image);
  BuildCompareImage();
}

// ------------------------------------------------------------ overlays

void qePCBView::DrawOverlays(qePainterDC& frame) {
  if (!m_drawReady.load(std::memory_order_acquire)) return;
  const int32_t w = frame.GetWidth(), h = frame.GetHeight();
  qeRenderer& overlay = m_renderStates[kOverlayState];
  const bool focused = HasFocus();
  const int tool = GetToolMode();
  const bool strokePan = m_frame != nullptr && m_frame->IsStrokePan();

  if (m_board != nullptr || m_schematic == nullptr) {
    overlay.Begin(m_board, this, qeRenderTarget::Supplied(&frame), w, h, qePoint(), m_toScreen);
    // The marked objects are the selected (1), hovered (16) and highlighted
    // (2) lists; with all three empty no thread is started for them, and a
    // few (a hovered object, a small selection) are drawn here: starting
    // four threads and copying the frame into quadrants and back costs far
    // more than drawing them, and the quadrants give the picture of one.
    int64_t marked = 0;
    if (m_loading.load(std::memory_order_acquire) != BUSY_LOADING && m_board != nullptr) {
      const qeMgrObjCad& lists = m_board->GetSelectionManager();
      for (int mode : {1, 16, 2}) {
        const qeContainerLinear<qeObjCad*>* list = lists.GetList(mode);
        if (list != nullptr) marked += list->GetCount();
      }
    }
    if (marked > 0) {
      if (marked > kFewMarked && m_frame != nullptr && m_frame->GetProcessorCount() > 3) {
        std::unique_ptr<qePainterDC>* painters = m_markedPieces.data();
        const std::vector<qeFramePiece> pieces = XPieces(w, h, true);
        const int32_t count = static_cast<int32_t>(pieces.size());
        for (int32_t i = 0; i < count; ++i) {
          const qeFramePiece& p = pieces[static_cast<size_t>(i)];
          if (!painters[i] || painters[i]->GetWidth() != p.rw || painters[i]->GetHeight() != p.rh)
            painters[i] = std::make_unique<qePainterDC>(XStateEngine(i), p.rw, p.rh, qePoint(p.rx, p.ry));
          else
            painters[i]->Reset(qePoint(p.rx, p.ry));
          XBlit(frame, p.rx, p.ry, *painters[i], 0, 0, p.rw, p.rh);
          m_markedStates[static_cast<size_t>(i)].Begin(m_board, this, qeRenderTarget::Supplied(painters[i].get()),
                                                       p.rw, p.rh, qePoint(p.rx, p.ry), XShifted(p.rx, p.ry));
          m_markedStates[static_cast<size_t>(i)].SetBusy(true);
        }
        // The pieces overlap by their margins: every one has read the frame
        // before any is copied back.
        XShareOnThreads(count, [this](int32_t i) {
          m_markedStates[static_cast<size_t>(i)].DrawMarked();
          m_markedStates[static_cast<size_t>(i)].SetBusy(false);
        });
        for (int32_t i = 0; i < count; ++i) {
          const qeFramePiece& p = pieces[static_cast<size_t>(i)];
          XBlit(*painters[i], p.x - p.rx, p.y - p.ry, frame, p.x, p.y, p.w, p.h);
        }
      } else {
        overlay.DrawMarked();
      }
    }
    DrawGuides(overlay);
    DrawReviewOverlay(overlay);
    DrawRoutingPreview(overlay);
    DrawCompareOverlay(overlay);
    if (!m_baseCopy || m_baseCopy->GetWidth() != w || m_baseCopy->GetHeight() != h)
      m_baseCopy = std::make_unique<qePainterDC>(nullptr, w, h);
    XBlit(frame, 0, 0, *m_baseCopy, 0, 0, w, h);
    DrawGrid(frame);
    if (focused) {
      if (tool == 10 || strokePan) XDrawAutoPanMarker(frame);
      if (!m_dblClickDone) DrawRubberBand(frame);
      DrawMeasureOverlay(frame);
      DrawZoomAreaOverlay(frame);
    }
    const uint32_t option = m_displayDB.GetOption(QE_OPT_OBJECT_STYLE);
    const int32_t style = option == 1 ? 2 : 1;
    if (tool == 16) DrawDimensionOverlay(overlay, style, style);
    if (tool == 5 && m_frame != nullptr && m_frame->GetMoveProc() != nullptr) {
      const qeMoveProc& move = *m_frame->GetMoveProc();
      if (move.IsMovingDimension())
        DrawDimensionOverlay(overlay, style, style);
      else if (move.IsMoving() && move.GetBoard() == m_board)
        DrawMoveGhosts(overlay, option == 2, style);
    }
    if (!m_overlayCopy || m_overlayCopy->GetWidth() != w || m_overlayCopy->GetHeight() != h)
      m_overlayCopy = std::make_unique<qePainterDC>(nullptr, w, h);
    XBlit(frame, 0, 0, *m_overlayCopy, 0, 0, w, h);
    const bool crossWhole = m_frame == nullptr || m_frame->Settings().m_cursorStyle != 0;
    DrawCursorCross(frame, static_cast<int32_t>(m_mousePoint.x), static_cast<int32_t>(m_mousePoint.y),
                    crossWhole ? 3 : 2);
    return;
  }
  overlay.BeginSheet(m_schematic, this, qeRenderTarget::Supplied(&frame), w, h, qePoint(), m_toScreen);
  DrawHighlightSweep(frame);
  if (!focused) return;
  if (tool == 10 || strokePan) XDrawAutoPanMarker(frame);
  if (!m_dblClickDone) DrawRubberBand(frame);
  const bool crossWhole = m_frame == nullptr || m_frame->Settings().m_cursorStyle != 0;
  DrawCursorCross(frame, static_cast<int32_t>(m_mousePoint.x), static_cast<int32_t>(m_mousePoint.y),
                  crossWhole ? 3 : 2);
}

void qePCBView::XDrawAutoPanMarker(qePainterDC& frame) {
  const int32_t cx = static_cast<int32_t>(m_autoPanOrigin.x), cy = static_cast<int32_t>(m_autoPanOrigin.y);
  int32_t r = 0, g = 0, b = 0;
  m_displayDB.GetContrastColor(r, g, b);
  const int fill = r > 100 && g > 100 && b > 100 ? 255 : 0, outline = 255 - fill;
  const int32_t before = frame.SetAlpha(204);
  const qeIntPoint arrows[4][3] = {{{cx - 13, cy}, {cx - 7, cy + 6}, {cx - 7, cy - 6}},
                                   {{cx + 13, cy}, {cx + 7, cy + 6}, {cx + 7, cy - 6}},
                                   {{cx, cy + 13}, {cx - 6, cy + 7}, {cx + 6, cy + 7}},
                                   {{cx, cy - 13}, {cx - 6, cy - 7}, {cx + 6, cy - 7}}};
  for (const auto& a : arrows) {
    frame.SetColor(fill, fill, fill);
    const int32_t xmin = std::min({a[0].x, a[1].x, a[2].x}), xmax = std::max({a[0].x, a[1].x, a[2].x});
    const int32_t ymin = std::min({a[0].y, a[1].y, a[2].y}), ymax = std::max({a[0].y, a[1].y, a[2].y});
    frame.FillPolygon(a, 3, xmin, ymin, xmax, ymax);
    frame.SetColor(outline, outline, outline);
    for (int k = 0; k < 3; ++k)
      frame.DrawLine(a[k].x, a[k].y, a[(k + 1) % 3].x, a[(k + 1) % 3].y, 0.0, QE_LINE_CENTER, QE_END_ROUND);
  }
  frame.SetColor(fill, fill, fill);
  for (const qeIntPoint& p : {qeIntPoint{cx, cy}, qeIntPoint{cx + 1, cy}, qeIntPoint{cx - 1, cy},
                              qeIntPoint{cx, cy + 1}, qeIntPoint{cx, cy - 1}})
    frame.BlendPixel(p.x, p.y);
  frame.SetColor(outline, outline, outline);
  const qeIntPoint diamond[4] = {{cx - 2, cy}, {cx, cy + 2}, {cx + 2, cy}, {cx, cy - 2}};
  for (int k = 0; k < 4; ++k)
    frame.DrawLine(diamond[k].x, diamond[k].y, diamond[(k + 1) % 4].x, diamond[(k + 1) % 4].y, 0.0, QE_LINE_CENTER,
                   QE_END_ROUND);
  frame.SetAlpha(before);
}

// ------------------------------------------------------------ progress

void qePCBView::PaintProgress() {
  const int32_t width = m_clientWidth, height = m_clientHeight;
  if (width <= 0 || height <= 0) return;
  qePainterDC painter(XTextEngine(), width, height);
  painter.SetAlpha(255);
  painter.SetColor(88, 88, 88);
  painter.FillRect(0, 0, width - 1, height - 1);
  if (m_loadState.load(std::memory_order_acquire) == LOAD_NONE) {
    XCopyToWindow(painter);
    return;
  }
  const int32_t cx = static_cast<int32_t>(width * 0.5), cy = static_cast<int32_t>(height * 0.5);
  const int32_t position = m_progressPos.load(), total = m_progressRange.load();
  // Rectangles below name their right and bottom edges exclusively.
  if (position >= 0 && total > 0) {
    painter.SetAlpha(204);
    painter.SetColor(66, 66, 66);
    painter.DrawCircle(cx - 150, cy, 20, true);
    painter.DrawCircle(cx + 150, cy, 20, true);
    painter.FillRect(cx - 150, cy - 20, cx + 150 - 1, cy + 20 - 1);
    painter.SetColor(54, 54, 54);
    painter.FillRect(cx - 140, cy - 10, cx + 40 - 1, cy + 10 - 1);
    // A position past the total (or a total that shrank) must not draw
    // the bar outside its track.
    const double ratio = std::clamp(static_cast<double>(position) / total, 0.0, 1.0);
    const int32_t length = static_cast<int32_t>(ratio * 178);
    painter.SetColor(0, 128, 255);
    if (length > 0) painter.FillRect(cx - 139, cy - 9, cx - 139 + length - 1, cy + 9 - 1);
    qeString text;
    text.Format("%s... (%d%%)", static_cast<const char*>(m_progressText), static_cast<int>(std::round(ratio * 100)));
    painter.SetTextColor(255, 255, 255);
    painter.SelectSegoeFont(15, 0);
    painter.TextOut(cx + 50, cy - 7 + 15, static_cast<const char*>(text));
  }
  const double now = GetTimeOfDayMs();
  if (m_loadStartTime >= 0 && now - m_loadStartTime > 20000) {
    const plat::TextSurface surface = painter.GetSurface();
    if (surface.pixels != nullptr) {
      plat::Graphics graphics(surface, XTextEngine());
      graphics.SetAntiAlias(true);
      for (int k = 0; k < 12; ++k) {
        const double a = -30.0 * k * M_PI / 180.0;
        int j = m_spinnerStep + k;
        if (j > 11) j -= 12;
        const uint8_t grey = static_cast<uint8_t>(255 - 14 * j);
        graphics.DrawLine(cx + 9 * std::cos(a), cy - 50 + 9 * std::sin(a), cx + 15 * std::cos(a),
                          cy - 50 + 15 * std::sin(a), 2.7, grey, grey, grey);
      }
    }
    if (now > m_spinnerTime + 100) {
      ++m_spinnerStep;
      m_spinnerTime = now;
    } else if (now < m_spinnerTime) {
      m_spinnerTime = now;
    }
    if (m_spinnerStep > 11) m_spinnerStep = 0;
    painter.SetTextColor(255, 255, 255);
    painter.SelectSegoeFont(15, 0);
    painter.TextOut(cx - 108, cy + 29 + 15, "Please wait as this may take a few minutes...");
  }
  XCopyToWindow(painter);
}

}  // namespace qeLibrary
