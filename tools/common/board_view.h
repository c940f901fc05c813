// What the developer tools and the render benchmark need to draw a whole
// board without the design view: a view over one display database, the
// display owner that lists the board's children, and a synthetic routed
// board of a chosen size.
#pragma once

#include <cstdint>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "model/qeCadPart.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrLayer.h"
#include "model/qeMgrPcbLib.h"
#include "render/qeCullIndex.h"
#include "render/qeDisplayDB.h"
#include "render/qeFramePieces.h"
#include "render/qeRenderView.h"
#include "render/qeRenderer.h"

namespace tools {

// An allocator whose elements made without a value are left unset: a
// buffer whose every element is written next is not cleared first.
template <class T>
struct UnsetAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = UnsetAllocator<U>;
  };
  UnsetAllocator() = default;
  template <class U>
  UnsetAllocator(const UnsetAllocator<U>&) noexcept {}
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

// Pixels as 0xRRGGBB, top row first.
using FramePixels = std::vector<uint32_t, UnsetAllocator<uint32_t>>;

// Lists the board's children to its display settings.
class BoardDisplayOwner : public qeLibrary::qeDisplayOwner {
 public:
  explicit BoardDisplayOwner(const qeLibrary::qeLibComp* board) : m_board(board) {}
  bool HasBoard() const override { return m_board != nullptr; }
  bool HasSchematic() const override { return false; }
  void GetBoardObjects(qeLibrary::qeContainerVector<qeLibrary::qeCadPcb*>& objects) const override;
  int32_t GetDisplayKind(const qeLibrary::qeCadPcb& object) const override;
  bool IsLayerExcluded(uint32_t) const override { return false; }

 private:
  const qeLibrary::qeLibComp* m_board;
};

// A view of one board at one zoom: its display settings (every layer of the
// board shown, the default colours), the world rectangle shown and the
// board's outline shapes.
class BoardView : public qeLibrary::qeRenderView {
 public:
  explicit BoardView(qeLibrary::qeLibBoard* board);
  qeLibrary::qeDisplayDB* GetDisplayDB(int32_t index) const override;
  double GetZoomScale() const override { return zoom; }
  int32_t GetCurrentLayer() const override { return layer; }
  qeLibrary::qeRect GetViewRect() const override { return viewRect; }
  void DrawGrid(qeLibrary::qePainterDC&) const override {}
  int32_t GetMappedLayer(uint32_t id) const override { return static_cast<int32_t>(id); }
  bool IsNetListSelection(const qeLibrary::qeContainerLinear<qeLibrary::qeObjCad*>&) const override { return false; }
  const qeLibrary::qeContainerVector<qeLibrary::qePcbShape*>& GetBoardOutlineShapes() const override {
    return outlines;
  }

  // The transform that fits the board's box into width x height pixels
  // (y up, a 2 % margin), magnified `zoom` times about the box's centre;
  // also sets the view's zoom and world rectangle.
  qeLibrary::qeTransform Fit(int32_t width, int32_t height, double magnify = 1.0);
  // The transform that maps the world rectangle `window` onto width x height
  // pixels (y up; the window's left edge at pixel 0, its top at row 0);
  // also sets the view's zoom and world rectangle.
  qeLibrary::qeTransform Window(int32_t width, int32_t height, const qeLibrary::qeRect& window);

  qeLibrary::qeLibBoard* board;
  BoardDisplayOwner owner;
  mutable qeLibrary::qeDisplayDB display;
  double zoom = 1.0;
  int32_t layer = 1;
  qeLibrary::qeRect viewRect;
  qeLibrary::qeContainerVector<qeLibrary::qePcbShape*> outlines;
};

// A routed four-layer board: components with two through-hole pins,
// placement outlines, silk boxes and reference labels; traces on all four
// layers; vias; plane fills with voids on the inner layers. About `objects`
// packages are filed at fit view. One net of 5000 pins ("BIG") is there to
// be selected.
struct SyntheticBoard {
  explicit SyntheticBoard(int32_t objects);
  SyntheticBoard(const SyntheticBoard&) = delete;
  SyntheticBoard& operator=(const SyntheticBoard&) = delete;
  ~SyntheticBoard();

  // Declared before the board, which points at them.
  qeLibrary::qeMgrLayer layers;
  qeLibrary::qeMgrPcbLib library;
  qeLibrary::qeCadNet bigNet;
  qeLibrary::qeLibBoard board;
  int32_t bigNetPins = 0;
};

// A window of width x height pixels drawn as the design view draws a board:
// with four tiles, 2 x 2 tiles of half width and height cut into strips
// (qeSplitFrame; no margin at the tiles' own edges), a draw state with its
// own painter and text engine per piece, the pieces taken first come first
// served by four threads, the caller's included; with one, a single state
// on the caller's thread. Each piece's kept part is copied into the frame
// by the thread that drew it.
// The states share one cull index of the view's visible objects, built
// when the visible list is new (the tools never change a board once read);
// with culling off every state walks every object.
class TiledFrame {
 public:
  // With `seamless` the tiles' own edges get margins too, as in the design
  // view (boardpng's tiles have none).
  TiledFrame(int32_t width, int32_t height, int32_t tiles, bool fixedText = false, bool seamless = false);
  // The layer image: every tile cleared to black and drawn by the main pass.
  void DrawMain(qeLibrary::qeLibBoard* board, const BoardView& view, const qeLibrary::qeTransform& T);
  // The overlay: every tile gets its part of the frame on a painter of its
  // own, is set up with it as supplied painter and runs the selection pass.
  void DrawOverlay(qeLibrary::qeLibBoard* board, const BoardView& view, const qeLibrary::qeTransform& T);
  // Gives back what drawing holds (the states with their display
  // packages, the painters, the cull index): a caller done drawing keeps
  // the finished frame alone while it writes it out. Only Frame(), the
  // sizes and Index() (empty then) may be used after.
  void ReleaseDrawing();
  void SetCulling(bool on) { m_culling = on; }
  bool IsCulling() const { return m_culling; }
  // Pixels as 0xRRGGBB, top row first; every one is set by DrawMain.
  const FramePixels& Frame() const { return m_frame; }
  int32_t GetWidth() const { return m_width; }
  int32_t GetHeight() const { return m_height; }
  // The pieces (draw states) the frame is drawn in.
  int32_t GetTileCount() const { return static_cast<int32_t>(m_states.size()); }
  qeLibrary::qeRenderer& State(int32_t tile) { return *m_states[tile]; }
  // How long each piece of the last DrawMain took on its thread, in ms
  // (clear, drawing and copy).
  const std::vector<double>& TileMilliseconds() const { return m_tileMs; }
  // The cull index the states share.
  const qeLibrary::qeCullIndex& Index() const { return *m_index; }
  // Where piece n's drawing starts in the frame, and its size (its kept
  // part and its margins).
  void TileRect(int32_t tile, int32_t& x, int32_t& y, int32_t& w, int32_t& h) const;
  // The part of the frame piece n keeps.
  void KeptRect(int32_t tile, int32_t& x, int32_t& y, int32_t& w, int32_t& h) const;
  // The transform of a piece: the frame's, shifted to its drawing's origin.
  qeLibrary::qeTransform TileTransform(int32_t tile, const qeLibrary::qeTransform& T) const;

 private:
  void XCopy(int32_t tile, const qeLibrary::qePainterDC& painter);

  int32_t m_width, m_height;
  std::vector<qeLibrary::qeFramePiece> m_pieces;
  std::vector<std::unique_ptr<qeLibrary::qeRenderer>> m_states;
  std::vector<std::unique_ptr<qeLibrary::plat::TextEngine>> m_engines;
  std::vector<std::unique_ptr<qeLibrary::qePainterDC>> m_overlays;
  FramePixels m_frame;
  std::vector<double> m_tileMs;
  bool m_culling = true;
  std::unique_ptr<qeLibrary::qeCullIndex> m_index;
};

}  // namespace tools
