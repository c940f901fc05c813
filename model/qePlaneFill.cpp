/*
 * Builds the list of copper fills to export from the children of a board. Plane shapes become new
 * fills in the output, while the net fills form a work list. Collector draws a plane into a raster
 * mask, gathers the pieces the drawing covers and gives the plane a net and copies of that net's
 * pieces. A flag bit on the original pieces tells the closing steps which were taken: the marks
 * are cleared, fills with no taken piece are copied and fills without pieces are dropped.
 */
#include "model/qePlaneFill.h"

#include <cmath>
#include <map>
#include <vector>

#include "geometry/qeGeomFunc.h"
#include "geometry/qePolygon.h"
#include "geometry/qeRasterMask.h"
#include "geometry/qeUnits.h"
#include "model/qeNetFill.h"
#include "model/qePcbGraphicShape.h"

namespace qeLibrary {

namespace {

constexpr int32_t kPlaneLayerBase = 0x60004000;
constexpr int32_t kBottomLayer = 4094;

// The difference is taken in 64 bits because a strongly negative layer id would overflow 32. The
// last test rules out the base id itself, so ids 0x60004001 to 0x60004FFF pass.
bool IIsPlaneShape(const qeCadPcb* child) {
  if (dynamic_cast<const qePcbShape*>(child) == nullptr) return false;
  const int64_t offset = int64_t{child->GetLayer()} - kPlaneLayerBase;
  return offset >= 0 && offset < 4096 && (child->GetLayer() & 0xFFF) != 0;
}

// Only the low 12 bits of the layer count. With a conductor layer count of 4, layers 1, 2, 3 and
// 4094 pass.
bool IIsConsideredFill(const qeCadPcb* child, int32_t conductorLayerCount) {
  if (dynamic_cast<const qeNetFill*>(child) == nullptr) return false;
  const int32_t layer = child->GetLayer() & 0xFFF;
  return layer == kBottomLayer || (layer >= 1 && layer <= conductorLayerCount - 1);
}

bool IIsTaken(const qeNetShape* piece) { return (piece->GetFlags() & QE_FLAG_PIECE_TAKEN) != 0; }
void ISetTaken(qeNetShape* piece, bool on) {
  piece->SetFlags(on ? piece->GetFlags() | QE_FLAG_PIECE_TAKEN : piece->GetFlags() & ~QE_FLAG_PIECE_TAKEN);
}

int32_t IOutlineVertices(const qeNetShape* piece) {
  return piece->GetOutline() ? piece->GetOutline()->GetCount() : 0;
}

// The plane fills and the work list of one collection, with the mask that
// decides which pieces lie inside a plane.
class Collector {
 public:
  Collector(qeContainerVector<qeNetFill*>& output, std::vector<qeNetFill*>& work, int32_t firstPlane,
            int32_t unit)
      : m_output(output), m_work(work), m_first(firstPlane), m_unit(unit) {}

  // Naming a plane takes pieces away from the planes still unnamed, which may leave one of those
  // with a single net, so containment is repeated until it names none. MajorityPass then settles
  // mixed planes and a new round follows. Each further round needs a newly named plane, so the
  // loop ends.
  void Run() {
    if (!XSizeMask()) return;
    for (;;) {
      while (ContainmentPass() > 0) {
      }
      if (MajorityPass() == 0) break;
    }
  }

 private:
  bool XSizeMask() {
    bool any = false;
    qeRect area;
    for (int32_t i = m_first; i < m_output.GetCount(); ++i) {
      const qeRect& b = m_output.GetAt(i)->GetBoundBox();
      // The corners are sorted first, since the union below relies on x1 <= x2 and y1 <= y2.
      qeRect n(std::min(b.x1, b.x2), std::min(b.y1, b.y2), std::max(b.x1, b.x2), std::max(b.y1, b.y2));
      if (!any) {
        area = n;
        any = true;
      } else {
        area = qeRect(std::min(area.x1, n.x1), std::min(area.y1, n.y1), std::max(area.x2, n.x2),
                      std::max(area.y2, n.y2));
      }
    }
    if (!any) return false;
    // A plane of no extent still needs a grid with some size around it.
    const double minExtent = 0.01 * qeGetUnitFactor(QE_UNIT_MM, m_unit);
    if (area.x2 - area.x1 < minExtent) area = qeRect(area.x1 - minExtent, area.y1, area.x2 + minExtent, area.y2);
    if (area.y2 - area.y1 < minExtent) area = qeRect(area.x1, area.y1 - minExtent, area.x2, area.y2 + minExtent);
    // The side comes from the width alone and serves both directions, so the cells are square only
    // when the area is.
    const int32_t side = qePlaneRasterSide(area.x2 - area.x1, m_unit);
    return m_mask.Reset(side, side, area);
  }

  // Draws the plane and gathers the untaken pieces of named net fills on its
  // layer that the drawing covers, each with its fill.
  void XCollect(qeNetFill* plane, std::vector<std::pair<qeNetFill*, qeNetShape*>>& found) {
    m_mask.BeginRegion();
    m_mask.AddShape(plane, plane->filled != 0);
    const qeRect& box = plane->GetBoundBox();
    for (qeNetFill* g : m_work) {
      // Fills without a net are passed over here, so ContainmentPass can take the net of the first
      // find as it is.
      if (g->GetNetName().IsEmpty() || g->GetLayer() != plane->GetLayer()) continue;
      if (!qeIsRectOverlapping(g->GetBoundBox(), box)) continue;
      const auto& pieces = g->GetShapes();
      for (int32_t k = 0; k < pieces.GetCount(); ++k) {
        qeNetShape* p = pieces.GetAt(k);
        if (p == nullptr || IIsTaken(p) || !qeIsRectOverlapping(p->GetBoundBox(), box)) continue;
        if (m_mask.TestShape(p)) found.emplace_back(g, p);
      }
    }
  }

  static void XTake(qeNetFill* plane, qeNetShape* piece) {
    ISetTaken(piece, true);
    qeNetShape* copy = piece->Clone();
    // The mark belongs to the original piece; the copy is exported with the plane and must not
    // carry it.
    ISetTaken(copy, false);
    plane->AddShape(copy);
  }

  int ContainmentPass() {
    int named = 0;
    for (int32_t i = m_first; i < m_output.GetCount(); ++i) {
      qeNetFill* plane = m_output.GetAt(i);
      if (!plane->GetNetName().IsEmpty()) continue;
      std::vector<std::pair<qeNetFill*, qeNetShape*>> found;
      XCollect(plane, found);
      if (found.empty()) continue;
      const qeString net = found.front().first->GetNetName();
      bool rejected = false;
      // One piece of another net is enough to leave the plane to MajorityPass.
      for (const auto& f : found) rejected = rejected || f.first->GetNetName() != net;
      if (rejected) continue;
      plane->SetNetName(net);
      for (const auto& f : found) XTake(plane, f.second);
      ++named;
    }
    return named;
  }

  int MajorityPass() {
    int named = 0;
    for (int32_t i = m_first; i < m_output.GetCount(); ++i) {
      qeNetFill* plane = m_output.GetAt(i);
      if (!plane->GetNetName().IsEmpty()) continue;
      std::vector<std::pair<qeNetFill*, qeNetShape*>> found;
      XCollect(plane, found);
      std::map<std::string, int64_t> totals;
      for (const auto& f : found) {
        if (f.second->GetOutline() == nullptr) continue;
        auto* owner = dynamic_cast<qeNetFill*>(f.second->GetOwner());
        if (owner == nullptr) continue;
        totals[owner->GetNetName().GetText() ? owner->GetNetName().GetText() : ""] += IOutlineVertices(f.second);
      }
      std::string best;
      int64_t bestTotal = -1;
      // The net with the most outline vertices wins. The map is ordered by name and the test is
      // strict, so at equal totals, say 40 for A and 40 for B, A wins.
      for (const auto& [name, total] : totals)
        if (total > bestTotal) best = name, bestTotal = total;
      if (best.empty()) continue;
      plane->SetNetName(qeString(best.c_str()));
      for (const auto& f : found)
        if (f.first->GetNetName() == best.c_str()) XTake(plane, f.second);
      ++named;
    }
    return named;
  }

  qeContainerVector<qeNetFill*>& m_output;
  std::vector<qeNetFill*>& m_work;
  int32_t m_first;
  int32_t m_unit;
  qeRasterMask m_mask;
};

}  // namespace

// For a board in millimetres a width of 25 gives 2500 cells, 50 gives 5000 and is cut to 4096, and
// 0.005 gives 0.5 and becomes 1. The limits are tested before the cast because converting a double
// that does not fit int32_t is undefined.
int32_t qePlaneRasterSide(double width, int32_t boardUnit) {
  const double cells = std::fabs(width) * qeGetUnitFactor(boardUnit, QE_UNIT_MM) * 100.0;
  if (!(cells >= 1.0)) return 1;  // also NaN
  if (cells >= QE_PLANE_RASTER_MAX_SIDE) return QE_PLANE_RASTER_MAX_SIDE;
  return static_cast<int32_t>(cells);
}

void qeCollectExportFills(const qeContainerVector<qeCadPcb*>& children, int32_t conductorLayerCount,
                          int32_t boardUnit, qeContainerVector<qeNetFill*>& output) {
  // Entries the caller already had in the output lie before this index and are neither named nor
  // dropped.
  const int32_t first = output.GetCount();
  std::vector<qeNetFill*> work;
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    qeCadPcb* child = children.GetAt(i);
    if (child == nullptr) continue;
    if (IIsPlaneShape(child)) {
      auto* fill = new qeNetFill();
      static_cast<qeGfxShape&>(*fill).CopyFrom(*dynamic_cast<qePcbShape*>(child));
      fill->SetLayer(child->GetLayer() & 0xFFF);
      fill->XUpdateBoundBox();
      output.Add(fill);
    } else if (IIsConsideredFill(child, conductorLayerCount)) {
      auto* fill = static_cast<qeNetFill*>(child);
      fill->XUpdateBoundBox();
      // A mark left set from before would make XCollect pass over the piece.
      for (int32_t k = 0; k < fill->GetShapes().GetCount(); ++k)
        if (fill->GetShapes().GetAt(k)) ISetTaken(fill->GetShapes().GetAt(k), false);
      work.push_back(fill);
    }
  }
  // This must run before the copies below are added, since Collector treats each output entry from
  // `first` on as a plane.
  Collector(output, work, first, boardUnit).Run();

  for (qeNetFill* g : work) {
    bool taken = false;
    for (int32_t k = 0; k < g->GetShapes().GetCount(); ++k) {
      qeNetShape* p = g->GetShapes().GetAt(k);
      if (p != nullptr && IIsTaken(p)) {
        ISetTaken(p, false);
        taken = true;
      }
    }
    if (taken) continue;
    qeNetFill* copy = g->Clone();
    copy->SetMode(qeNetFill::MODE_FIRST_SHAPE);
    output.Add(copy);
  }

  // Keep only fills with copper, in order.
  qeContainerVector<qeNetFill*> kept;
  for (int32_t i = first; i < output.GetCount(); ++i) {
    qeNetFill* f = output.GetAt(i);
    // Planes that took no piece are dropped here, and so are copies of fills without pieces.
    if (f->GetShapes().GetCount() == 0) {
      delete f;
      continue;
    }
    if (f->GetShapes().GetCount() == 1) {
      const qeNetShape* only = f->GetShapes().GetAt(0);
      if (only != nullptr && only->GetVoids().GetCount() == 0 &&
          (only->GetOutline() == nullptr || !only->GetOutline()->HasArcs()))
        f->SetMode(qeNetFill::MODE_FIRST_SHAPE);
    }
    kept.Add(f);
  }
  while (output.GetCount() > first) output.RemoveAt(output.GetCount() - 1);
  for (int32_t i = 0; i < kept.GetCount(); ++i) output.Add(kept.GetAt(i));
}

}  // namespace qeLibrary
