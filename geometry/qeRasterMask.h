// A grid of byte cells laid over a rectangle of the design, into which
// shapes are painted with a region label; the outline of another shape can
// then be traced over it to ask whether that shape lies inside the region.
// The board uses it to find the net of each copper fill.
//
// Cell (x, y) is at index x + w y; row 0 lies at the bottom of the area.
// 0 is the unpainted value; a painted region holds its label and its holes
// label + 1. Labels are even, from 2 to 254, so a region's cells and its
// holes never take the unpainted value.
//
// Protocol: Reset (or the sizing constructor), then per region BeginRegion,
// AddShape for its shapes and TestShape for each candidate.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/qeContainerVector.h"
#include "geometry/qePoint.h"
#include "geometry/qeRect.h"
#include "geometry/qeTransform.h"

namespace qeLibrary {

class qeGfxShape;
class qePolygon;

class qeRasterMask {
 public:
  // Largest grid accepted: a side of 16384 cells, and 64 Mi cells in all.
  static constexpr int32_t MAX_SIDE = 16384;
  static constexpr int64_t MAX_CELLS = int64_t{1} << 26;

  // An unsized mask (no cells); Reset sizes it.
  qeRasterMask();
  // Constructs and calls Reset.
  qeRasterMask(int32_t w, int32_t h, const qeRect& world);
  qeRasterMask(const qeRasterMask&) = delete;
  qeRasterMask& operator=(const qeRasterMask&) = delete;
  virtual ~qeRasterMask();

  // Sizes the grid to w by h cells over the world rectangle (a uniform scale
  // that maps the rectangle's centre to the grid's centre), clears every
  // cell and sets the label to 2. A zero side leaves the mask as it was.
  // A negative side, a grid beyond MAX_SIDE or MAX_CELLS, a rectangle with
  // no extent or memory that cannot be had are reported and refused,
  // leaving the mask as it was. Returns whether the mask was sized.
  bool Reset(int32_t w, int32_t h, const qeRect& world);

  // Starts a new region: moves the label on by 2 and, when the labels are
  // used up, clears every cell and starts again at 2. Returns the label.
  uint8_t BeginRegion();
  // Paints a shape with the current label: its voids as holes, its inside
  // when `filled` and its stroke along the outline.
  void AddShape(const qeGfxShape* shape, bool filled);
  // Traces the stroked outline of the shape over the grid and answers
  // whether it lies inside the region of the current label.
  bool TestShape(const qeGfxShape* shape);

  int32_t GetWidth() const { return m_nWidth; }
  int32_t GetHeight() const { return m_nHeight; }
  int32_t GetCellCount() const { return m_nWidth * m_nHeight; }
  // The cells row by row; null before the mask is sized.
  const uint8_t* GetCells() const { return m_cells.empty() ? nullptr : m_cells.data(); }
  // The cell's value; 0 outside the grid.
  uint8_t GetCell(int32_t x, int32_t y) const;
  uint8_t GetLabel() const { return m_label; }
  // Takes an even label from 2 to 254; refuses (false) any other value,
  // whose cells or holes would read as unpainted.
  bool SetLabel(uint8_t label);
  // World to grid (column, row) as doubles.
  const qeTransform& GetTransform() const { return m_transform; }
  // The world rectangle the whole grid covers.
  const qeRect& GetArea() const { return m_area; }
  double GetScale() const { return m_scale; }
  // Number of points of the last point list built by a drawing step.
  int32_t GetPointCount() const { return m_nPoints; }

  // ---- drawing steps in grid units (public for the tools and tests)
  // A cell of the region (hole: label + 1); in test mode it is counted.
  void SetCell(int32_t x, int32_t y, bool hole);
  // Bresenham from (x1, y1) towards (x2, y2) after clipping to the grid;
  // the end cell itself is not set.
  void DrawLine(double x1, double y1, double x2, double y2);
  // Disc (filled) or circle outline of radius r about column cx + 1, row cy.
  void DrawCircle(int32_t cx, int32_t cy, int32_t r, bool filled, bool hole);
  // Even-odd scan fill of the closed list of `count` points, rows within the
  // given bounds.
  void FillPolygon(const qeContainerVector<qePoint>& points, int32_t count, int32_t left,
                   int32_t bottom, int32_t right, int32_t top, bool hole);
  // A segment with round ends, its radius k + 1 cells: filled or its
  // boundary only.
  void DrawCapsule(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t k, bool filled);

  // Outline drawing modes.
  enum { MODE_FILL = 1, MODE_CENTRE = 2, MODE_BOUNDARY = 3 };
  // Strokes a polygon's edges and arcs with the width in world units.
  void DrawOutline(const qePolygon& polygon, int mode, double width);

 private:
  void IDrawThickSegment(const qePoint& a, const qePoint& b, double width, int mode);
  void IDrawThickArc(const qePoint& start, const qePoint& centre, const qePoint& end, double width,
                     int mode);
  void IDrawFullCircle(const qePoint& centre, double width, int mode);
  // Flattened, clipped to the window and turned into grid units: the scratch
  // points, their number returned.
  int32_t IPreparePolygon(const qePolygon& polygon);
  int32_t IClipAndTransform(int32_t count);
  void IFillPoints(int32_t count, bool hole);
  void IDrawChain(int32_t count, bool closed);
  void IAddCircleShape(const qePolygon& outline, bool filled, double half);
  void IAddVoid(const qePolygon& hole, double half, double width);
  bool IRowSpan(int32_t y, int32_t cx, int32_t cy, int32_t r, int32_t& from, int32_t& to) const;
  qePoint IToGrid(const qePoint& p) const;
  qePoint ICircleCentre(const qePolygon& circle) const;

  std::vector<uint8_t> m_cells;
  int32_t m_nWidth = 0;
  int32_t m_nHeight = 0;
  qeTransform m_transform;
  double m_scale = 1;
  qeRect m_area;
  qeRect m_window;
  uint8_t m_label = 0;
  int32_t m_nTestMode = 0;
  int32_t m_nTestCounter = 0;
  bool m_bTestStopped = false;
  std::vector<int32_t> m_crossings;
  qeContainerVector<qePoint> m_points;
  int32_t m_nPoints = 0;
};

}  // namespace qeLibrary
