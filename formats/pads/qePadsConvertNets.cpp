// The writer's board steps: the index of segment ends, free texts, pours
// with their priorities, drawing items and the board outline, vias, and
// signals with their pin pairs and route points.
#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "formats/pads/qePadsObjects.h"
#include "formats/pads/qePcbTransUtilPAD.h"
#include "foundation/qeMsg.h"
#include "geometry/qeGeomFunc.h"
#include "geometry/qeGfxShape.h"
#include "geometry/qeMath.h"
#include "geometry/qePolygon.h"
#include "geometry/qeTransform.h"
#include "model/qeInstComp.h"
#include "model/qeInstVia.h"
#include "model/qeLibBoard.h"
#include "model/qeLibStack.h"
#include "model/qeNetFill.h"
#include "model/qeNetSeg.h"
#include "model/qePcbDim.h"
#include "model/qePcbGraphicLabel.h"
#include "model/qePcbGraphicShape.h"
#include "model/qeTypeCodes.h"

namespace qeLibrary {

namespace {

// Two coordinates count as equal when they differ by less than this on each axis. Continues
// applies it to unscaled board coordinates, OpenUnclosedPieces to corners that are already scaled
// for output.
constexpr double kTol = 4e-6;
constexpr int32_t kNoLevel = qePcbTransUtilPAD::kNoLevel;
// Width given to route points that close a pair or chain or stand for a bare pin or via, since no
// segment supplies one there.
constexpr double kRatsWidth = 304800;  // 8 mil

// Takes bits 16 to 23 of the kind word, so 0x00020000 gives 2. The conversion steps branch on this
// number to treat boards from different sources differently.
int32_t SourceByte(int32_t kind) { return (kind >> 16) & 0xFF; }

double Round(double v) { return qeRoundValue(1, v); }

qeString Named(const char* prefix, int32_t number) {
  qeString t;
  t.Format("%s%d", prefix, number);
  return t;
}

qePadsPiece* MakePiece(const qePolygon* outline, int32_t kind, int32_t layer, bool filled, bool closedCopper,
                       const qeString& letters, const qeTransform& t, double width) {
  return qeNewPadsPiece(outline, kind, layer, -1, filled, closedCopper, letters, t, width);
}

// A poured area is closed whatever its source stored: an outline whose last
// point does not return to the first gets that point, so that it is written
// as an area and not as an open line.
qePadsPiece* MakeAreaPiece(const qePolygon* outline, int32_t layer, bool filled, const qeTransform& t, double width) {
  // A missing outline, one with fewer than three points, a circle and an already closed outline go
  // through unchanged; only an open outline with an area to enclose needs the extra point.
  if (outline == nullptr || outline->GetCount() < 3 || !outline->IsOpen() || outline->IsCircle())
    return MakePiece(outline, qePadsPieceRequest::kPour, layer, filled, true, qeString(), t, width);
  // The closing point goes on a copy so that the board's own outline is not altered. The copy dies
  // on return, so the piece must not hold on to the pointer it is made from.
  qePolygon closed = *outline;
  // Only x and y of the first point are passed on, so whatever else that point carries is not
  // repeated at the close.
  closed.AddPoint(qePoint(outline->GetAt(0).x, outline->GetAt(0).y), true);
  return MakePiece(&closed, qePadsPieceRequest::kPour, layer, filled, true, qeString(), t, width);
}

// The vector owns its items: those the test drops are deleted, null entries vanish, and the rest
// keep their order. A caller must hold no pointer to an item that may be dropped.
template <class T>
void KeepIf(qeContainerVector<T*>& vec, bool (*drop)(const T*)) {
  qeContainerVector<T*> kept;
  for (int32_t i = 0; i < vec.GetCount(); ++i) {
    T* item = vec.GetAt(i);
    if (item == nullptr) continue;
    if (drop(item))
      delete item;
    else
      kept.Add(item);
  }
  // This has to discard the pointers only, because the kept objects are put straight back.
  vec.RemoveAll();
  for (int32_t i = 0; i < kept.GetCount(); ++i) vec.Add(kept.GetAt(i));
}

// ConvertFill uses this to leave out pour holes with arcs for sources other than 4.
bool HasArc(const qePolygon* p) {
  for (int32_t i = 0; i < p->GetCount(); ++i)
    if (p->GetAt(i).IsArc()) return true;
  return false;
}

// The box of the polygon's points (a reader may leave its bounds unset).
qeRect PointBox(const qePolygon& p) {
  // A polygon without points returns the default rectangle. Only the stored points are read, so
  // the bulge of an arc beyond them is not added.
  qeRect r;
  for (int32_t i = 0; i < p.GetCount(); ++i) {
    const qePoint& v = p.GetAt(i);
    // The first point seeds the box. Merging it into the default rectangle could pull the origin
    // in: points (5,5) and (7,9) must give 5,5 to 7,9 and not start at 0,0.
    if (i == 0) {
      r = qeRect(v.x, v.y, v.x, v.y);
      continue;
    }
    r = qeRect(std::min(r.x1, v.x), std::min(r.y1, v.y), std::max(r.x2, v.x), std::max(r.y2, v.y));
  }
  return r;
}

// True for straight and arc segments alone, compared by exact type code, so other kinds of segment
// are turned away.
bool IsSegment(const qeCadPcb* o) {
  const uint32_t c = o->GetTypeCode();
  return c == QE_TYPE_NETSEG || c == QE_TYPE_NETSEGARC;
}

}  // namespace

// ------------------------------------------------------------ segment ends

namespace {

// Pins or vias filed by point: each under the 1e-3 cell of its x and y, in
// the order listed. A lookup tests the cells the point's tolerance box
// touches (one, unless the point lies within the tolerance of a cell edge),
// so every object within the point tolerance is found, and takes the first
// one listed that passes the test.
//
// A large board files hundreds of thousands of pins: they are kept in one
// array sorted by cell, reached through an open-addressed table of the
// filled cells, and a bit table small enough to stay in cache answers the
// many route corners that lie on no pin or via without a walk into either.
template <class T>
class PointIndex {
 public:
  // The cell is taken from the origin at this moment, so an object must not move between Add and
  // the last lookup. The index stores bare pointers and owns nothing. The order number is the
  // count of entries before this one.
  void Add(T* object) {
    const qePoint p = object->GetOrigin();
    entries_.push_back({Key(Cell(p.x), Cell(p.y)), static_cast<int64_t>(entries_.size()), object});
  }
  // Call once every object is in, before the first lookup.
  void Seal() {
    // Stable: within a cell the objects stay in the order listed.
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const Entry& a, const Entry& b) { return a.key < b.key; });
    // Equal keys are neighbours after the sort, so counting the places where the key changes gives
    // the number of filled cells.
    size_t cells = 0;
    for (size_t i = 0; i < entries_.size(); ++i)
      if (i == 0 || entries_[i].key != entries_[i - 1].key) ++cells;
    // A power of two lets a mask replace the modulo, and twice the cell count keeps the table at
    // most half full, so a probe meets an empty slot. For 100 cells the size doubles from 16 up to
    // 256.
    size_t slots = 16;
    while (slots < cells * 2) slots *= 2;
    slots_.assign(slots, Slot{});
    // At least 16 bits for each filled cell keep false hits rare. Starting at 64 and doubling
    // makes the size a whole number of words: 100 cells need 1600 bits and get 2048, which is 32
    // words.
    size_t bits = 64;
    while (bits < cells * 16) bits *= 2;
    filter_.assign(bits / 64, 0);
    filterMask_ = bits - 1;
    // Each pass handles one run of equal keys, from i up to but not including j. Since j is at
    // least 1, an end of 0 is free to mean an empty slot.
    for (size_t i = 0; i < entries_.size();) {
      size_t j = i + 1;
      while (j < entries_.size() && entries_[j].key == entries_[i].key) ++j;
      const uint64_t key = entries_[i].key;
      // A taken slot sends the search on to the next one, wrapping at the end of the table. Find
      // has to walk in the same way, and nothing may be removed, or its stop at the first empty
      // slot would miss keys.
      size_t at = Mix(key) & (slots - 1);
      while (slots_[at].end != 0) at = (at + 1) & (slots - 1);
      // Positions are narrowed to 32 bits, so the index can hold fewer than 2^32 entries.
      slots_[at] = {key, static_cast<uint32_t>(i), static_cast<uint32_t>(j)};
      // The shift binds tighter than the mask, so the filter uses hash bits from 20 upwards while
      // the slot position uses the lowest bits. Find must derive the bit identically, otherwise it
      // would reject keys that are present.
      const uint64_t b = Mix(key) >> 20 & filterMask_;
      filter_[b >> 6] |= uint64_t{1} << (b & 63);
      i = j;
    }
  }
  template <class Accept>
  T* First(const qePoint& at, Accept accept) const {
    T* best = nullptr;
    int64_t bestOrder = 0;
    // Twice the tolerance: the box edges are rounded on the way to a cell.
    constexpr double kReach = 2 * QE_TOLERANCE;
    // On each axis the range is one cell, or more when the reach crosses a cell edge, so an object
    // just over the edge from the point is still found.
    const int64_t x0 = Cell(at.x - kReach), x1 = Cell(at.x + kReach);
    const int64_t y0 = Cell(at.y - kReach), y1 = Cell(at.y + kReach);
    for (int64_t i = x0; i <= x1; ++i)
      for (int64_t j = y0; j <= y1; ++j) {
        const Slot* cell = Find(Key(i, j));
        if (cell == nullptr) continue;
        for (uint32_t k = cell->begin; k < cell->end; ++k) {
          // A cell's entries are in the order listed: one listed after the
          // best so far cannot win.
          const Entry& e = entries_[k];
          if (best != nullptr && e.order >= bestOrder) break;
          // The cell only narrows the search and the comparison of origins decides. It also makes
          // a clash of keys harmless: two cells that share a key share a slot, and the objects of
          // the wrong one fail here.
          if (!(e.object->GetOrigin() == at) || !accept(e.object)) continue;
          best = e.object;
          bestOrder = e.order;
        }
      }
    return best;
  }

 private:
  struct Entry {
    uint64_t key;
    int64_t order;  // place in the listing
    T* object;
  };
  struct Slot {
    uint64_t key = 0;
    uint32_t begin = 0, end = 0;  // end 0: empty
  };
  // Rounds down and not towards zero, so -0.0005 falls in cell -1 and not in cell 0 with +0.0005;
  // 12.3456 falls in cell 12345. The limits keep the conversion to an integer defined for huge
  // coordinates.
  static int64_t Cell(double v) {
    const double c = std::floor(v * 1e3);
    return c > 4e15 ? static_cast<int64_t>(4e15) : (c < -4e15 ? static_cast<int64_t>(-4e15) : static_cast<int64_t>(c));
  }
  // Packs both cell numbers into one word with unsigned arithmetic that may wrap. Different cells
  // can therefore get the same key, which First allows for by comparing origins.
  static uint64_t Key(int64_t x, int64_t y) {
    return static_cast<uint64_t>(x) * 0x9E3779B97F4A7C15ull ^ (static_cast<uint64_t>(y) + 0x632BE59BD9B4E019ull);
  }
  // Folds the high bits into the low ones, because the slot position is cut from the low bits
  // alone and the keys of neighbouring cells would otherwise tend to cluster.
  static uint64_t Mix(uint64_t k) {
    k ^= k >> 31;
    k *= 0xBF58476D1CE4E5B9ull;
    return k ^ (k >> 29);
  }
  // Returns null before Seal has built the table. A clear filter bit proves that the key is
  // absent; a set bit may belong to another key, so the table still has to confirm it.
  const Slot* Find(uint64_t key) const {
    if (slots_.empty()) return nullptr;
    const uint64_t m = Mix(key);
    const uint64_t b = m >> 20 & filterMask_;
    if ((filter_[b >> 6] & (uint64_t{1} << (b & 63))) == 0) return nullptr;
    for (size_t at = m & (slots_.size() - 1);; at = (at + 1) & (slots_.size() - 1)) {
      const Slot& slot = slots_[at];
      if (slot.end == 0) return nullptr;
      if (slot.key == key) return &slot;
    }
  }
  std::vector<Entry> entries_;
  std::vector<Slot> slots_;
  std::vector<uint64_t> filter_;
  uint64_t filterMask_ = 0;
};

}  // namespace

// Fills four maps from a segment to the pin or via at its start and at its end. Trace building,
// the end pins of chains and the vias of route points read them, so this has to run before
// ConvertSignals and again if the board changes. Without a board the maps are left empty and the
// result is still true.
bool qePcbTransUtilPAD::IndexSegmentEnds() {
  mapSegStartPin.RemoveAll();
  mapSegEndPin.RemoveAll();
  mapSegStartVia.RemoveAll();
  mapSegEndVia.RemoveAll();
  if (pBoard == nullptr) return true;
  PointIndex<qeInstPin> pins;
  PointIndex<qeInstVia> vias;
  const auto& children = pBoard->GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    qeCadPcb* child = children.GetAt(i);
    if (child == nullptr) continue;
    const uint32_t code = child->GetTypeCode();
    // Pins are filed both from inside components and as direct children of the board. The order of
    // the children decides which pin wins when several lie on one point.
    if (code == QE_TYPE_INSTCOMP) {
      const auto& list = static_cast<qeInstComp*>(child)->GetPins();
      for (int32_t k = 0; k < list.GetCount(); ++k)
        if (qeInstPin* pin = list.GetAt(k)) pins.Add(pin);
    } else if (code == QE_TYPE_INSTPIN) {
      pins.Add(static_cast<qeInstPin*>(child));
    } else if (code == QE_TYPE_INSTVIA) {
      vias.Add(static_cast<qeInstVia*>(child));
    }
  }
  // Both indexes are complete only here, which is why the segments need a second pass: a segment
  // may be listed before the pin it ends on.
  pins.Seal();
  vias.Seal();
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    qeCadPcb* child = children.GetAt(i);
    // The mask accepts whatever type carries the segment bits, and the next line takes arcs and
    // guides out again. Those have no entry in the maps, so a lookup for them yields null.
    if (child == nullptr || (child->GetTypeCode() & QE_TYPE_NETSEG) != QE_TYPE_NETSEG) continue;
    if (child->GetTypeCode() == QE_TYPE_NETSEGARC || child->GetTypeCode() == QE_TYPE_NETSEGGUIDE) continue;
    auto* seg = static_cast<qeNetSeg*>(child);
    const int32_t layer = seg->GetLayer();
    // One test serves both indexes, because a pin converts to qeInstVia. A pin or via at the right
    // point but not on the segment's layer is passed over, and the next one listed there is tried.
    auto onLayer = [layer](const qeInstVia* o) { return o->IsOnLayer(layer); };
    for (int end = 0; end < 2; ++end) {
      const qePoint at = end == 0 ? seg->start : seg->end;
      // Pin and via are looked up separately, so an end that lies on both gets an entry in both
      // maps.
      if (qeInstPin* pin = pins.First(at, onLayer)) (end == 0 ? mapSegStartPin : mapSegEndPin)[seg] = pin;
      if (qeInstVia* via = vias.First(at, onLayer)) (end == 0 ? mapSegStartVia : mapSegEndVia)[seg] = via;
    }
  }
  return true;
}

// ------------------------------------------------------------ texts

bool qePcbTransUtilPAD::ConvertTexts() {
  if (pBoard == nullptr) return false;
  const auto& children = pBoard->GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    qeCadPcb* child = children.GetAt(i);
    if (child == nullptr || child->GetTypeCode() != QE_TYPE_PCBLABEL) continue;
    auto* label = static_cast<qePcbLabel*>(child);
    // Only labels of kind 1 with some text become free texts; the others are left out here.
    if (label->GetLabelKind() != 1 || static_cast<const qeString&>(*label).IsEmpty()) continue;
    auto* out = new qePadsLabel();
    // The list takes ownership before the conversion. A label whose layer maps to no level is then
    // deleted by the KeepIf below.
    vecText.Add(out);
    out->FromPcbLabel(dToBasic, label);
  }
  KeepIf<qePadsLabel>(vecText, [](const qePadsLabel* l) { return l->nLevel == kNoLevel; });
  return true;
}

// ------------------------------------------------------------ pours

int32_t qePriorityUtil::GetDepth(int32_t cap) {
  // Depth is one more than that of the deepest child, and a fill without children has depth 1: if
  // A holds B and B holds C, then C gets 1, B gets 2 and A gets 3. Zero means not yet worked out.
  // The result is stored, so the cap of the first call also fixes it for later calls.
  if (nDepth != 0) return nDepth;
  if (bVisiting) return 1;  // a cycle is cut where it closes
  bVisiting = true;
  int32_t best = 1;
  // The search ends as soon as the cap is reached, since no further child could raise the result.
  for (int32_t i = 0; i < vecChild.GetCount() && best < cap; ++i)
    if (qePriorityUtil* child = vecChild.GetAt(i)) best = std::max(best, std::min(cap, 1 + child->GetDepth(cap)));
  bVisiting = false;
  nDepth = best;
  return best;
}

// Leaves its result in setting 0 of each fill it ranks, where ConvertFill picks it up as the pour
// priority. A fill gets a higher number the more levels of fills lie nested inside it.
void qePcbTransUtilPAD::ComputePourPriorities() {
  if (pFillList == nullptr) return;
  std::vector<std::unique_ptr<qePriorityUtil>> nodes;
  for (int32_t i = 0; i < pFillList->GetCount(); ++i) {
    qeNetFill* fill = pFillList->GetAt(i);
    // Fills with mode bit 0 set are written as copper items by ConvertLines and take no part in
    // the ranking.
    if (fill == nullptr || fill->GetOutline() == nullptr || (fill->GetMode() & 1) != 0) continue;
    auto node = std::make_unique<qePriorityUtil>();
    node->pFill = fill;
    node->rcBound = PointBox(*fill->GetOutline());
    nodes.push_back(std::move(node));
  }
  const size_t n = nodes.size();
  std::vector<std::vector<bool>> child(n, std::vector<bool>(n, false));
  for (size_t p = 0; p < n; ++p)
    for (size_t q = 0; q < n; ++q) {
      // The same fill may be listed twice; it must not become its own child.
      if (p == q || nodes[p]->pFill == nodes[q]->pFill) continue;
      if (nodes[p]->pFill->GetLayer() != nodes[q]->pFill->GetLayer()) continue;
      // Two fills with equal boxes could each count as inside the other. The first direction found
      // is kept and the reverse is refused, so they do not form a loop.
      if (child[p][q] || child[q][p]) continue;
      // Boxes alone decide what is nested. A small fill in the notch of an L-shaped one counts as
      // inside it, although the copper does not surround it.
      if (!qeIsRectInRect(nodes[q]->rcBound, nodes[p]->rcBound)) continue;
      child[p][q] = true;
      // The child pointers are borrowed; nodes owns the objects and must outlive the depth
      // calculation.
      nodes[p]->vecChild.Add(nodes[q].get());
    }
  // Each node's depth is worked out once: nested fills form a graph in
  // which every fill is a child of every fill around it, and walking every
  // path of it takes exponential time.
  for (auto& node : nodes) node->pFill->SetSetting(0, node->GetDepth(251));
}

// Produces one POUROUT holding the outline and its holes as pieces, then one HATOUT for each
// usable shape with a VOIDOUT for each of its voids. The strOwner names tie them together. The
// caller passes the same counter for all fills, so the ANP numbers do not repeat from one fill to
// the next.
void qePcbTransUtilPAD::ConvertFill(qeNetFill* fill, int32_t& counter) {
  if (fill == nullptr) return;
  const int32_t source = SourceByte(nKind);
  const auto& shapes = fill->GetShapes();
  if (source == 2 && shapes.GetCount() == 0) return;
  const bool pads = source == 4;
  qeTransform t;
  t.Scale(dToBasic);
  const int32_t layer = fill->GetLayer();
  // Stays empty when the fill has no outline, and the HATOUT items below are then written without
  // an owner.
  qeString owner;
  if (const qePolygon* outline = fill->GetOutline()) {
    auto* pour = new qePadsPour();
    pour->strName = Named("HP", NextItemNumber());
    pour->strType = "POUROUT";
    pour->strOwner = pour->strName;
    pour->strSignal = StandardName(fill->GetNetName());
    pour->nFlags = 32;
    // For sources other than 4 this is the depth from ComputePourPriorities. Source 4 skips that
    // step, so the value the fill already carried is used.
    pour->nPriority = fill->GetSetting(0);
    qePadsPiece* piece = MakeAreaPiece(outline, layer, true, t, fill->width);
    // The width of the first shape replaces that of the fill. It lasts only for source 4, because
    // the branch below sets a fixed width for the others.
    if (shapes.GetCount() > 0 && shapes.GetAt(0) != nullptr) piece->dWidth = Round(shapes.GetAt(0)->width * dToBasic);
    if (!pads) {
      piece->dWidth = 30000;
      pour->dHatchGrid = 30000;
      pour->dHatchRad = 0.5;
    }
    pour->vecPiece.Add(piece);
    const auto& voids = fill->GetVoids();
    for (int32_t i = 0; i < voids.GetCount(); ++i) {
      const qePolygon* hole = voids.GetAt(i);
      // Holes containing arcs are kept for source 4 only.
      if (hole == nullptr || (!pads && HasArc(hole))) continue;
      qePadsPiece* v = MakeAreaPiece(hole, layer, false, t, fill->width);
      if (!pads) {
        v->dWidth = 30000;
        v->RemoveShortEdges();
        // Removing short edges can shrink a hole to a line that goes out and back, such as (0,0),
        // (5,0), (0,0). That encloses nothing, so it is dropped. It is not in any list yet and has
        // to be deleted here.
        const int32_t c = v->vecCorner.GetCount();
        if (c == 3 && v->vecCorner.GetAt(0)->dX == v->vecCorner.GetAt(2)->dX &&
            v->vecCorner.GetAt(0)->dY == v->vecCorner.GetAt(2)->dY) {
          delete v;
          continue;
        }
      }
      pour->vecPiece.Add(v);
    }
    vecPour.Add(pour);
    owner = pour->strName;
  }
  for (int32_t i = 0; i < shapes.GetCount(); ++i) {
    const qeNetShape* shape = shapes.GetAt(i);
    if (shape == nullptr || shape->GetOutline() == nullptr) continue;
    // For source 2 a shape of zero width is skipped before it takes a number, so the ANP sequence
    // has no gap.
    if (source == 2 && shape->width == 0) continue;
    qeString name;
    name.Format("ANP%06d", counter++);
    auto* hat = new qePadsPour();
    hat->strName = name;
    hat->strType = "HATOUT";
    hat->strOwner = owner;
    hat->nFlags = 32;
    hat->vecPiece.Add(MakeAreaPiece(shape->GetOutline(), layer, true, t, shape->width));
    vecPour.Add(hat);
    const auto& voids = shape->GetVoids();
    for (int32_t k = 0; k < voids.GetCount(); ++k) {
      if (voids.GetAt(k) == nullptr) continue;
      auto* v = new qePadsPour();
      // Voids continue the numbering of their shape. If the first shape has two voids, the shape
      // is ANP000000 and the voids are ANP000001 and ANP000002, both owned by ANP000000.
      v->strName.Format("ANP%06d", counter++);
      v->strType = "VOIDOUT";
      v->strOwner = name;
      v->nFlags = 32;
      // Here the void is an item of its own whose type marks it as a hole, so its piece is made as
      // filled, unlike the holes that sit inside the POUROUT.
      v->vecPiece.Add(MakeAreaPiece(voids.GetAt(k), layer, true, t, shape->width));
      vecPour.Add(v);
    }
  }
}

bool qePcbTransUtilPAD::ConvertPours() {
  if (pFillList == nullptr) return false;
  // Has to come before the loop, as ConvertFill copies the priority out of the fill.
  if (SourceByte(nKind) != 4) ComputePourPriorities();
  int32_t counter = 0;
  for (int32_t i = 0; i < pFillList->GetCount(); ++i) {
    qeNetFill* fill = pFillList->GetAt(i);
    if (fill != nullptr && static_cast<uint32_t>(fill->GetMode()) != 1u) ConvertFill(fill, counter);
  }
  return true;
}

// ------------------------------------------------------------ lines items

bool qePadsLines::HasContent() const {
  if (vecText.GetCount() > 0) return true;
  for (int32_t i = 0; i < vecPiece.GetCount(); ++i)
    if (vecPiece.GetAt(i) != nullptr && vecPiece.GetAt(i)->vecCorner.GetCount() > 0) return true;
  return false;
}

// Moves the item's corners and texts so that they are relative to the lowest x and y of its
// corners, and keeps that point in ptOrigin. Corners spanning x 100 to 300 and y 50 to 80 give the
// origin (100,50) and corners from 0 to 200 and 0 to 30. Call it once for an item: a second call
// would find the minimum at zero and overwrite the true origin.
void qePadsLines::SetOrigin() {
  bool any = false;
  double mx = 0, my = 0;
  for (int32_t i = 0; i < vecPiece.GetCount(); ++i) {
    const qePadsPiece* p = vecPiece.GetAt(i);
    if (p == nullptr) continue;
    for (int32_t k = 0; k < p->vecCorner.GetCount(); ++k) {
      const qePadsCorner* c = p->vecCorner.GetAt(k);
      // Arc corners do not help to choose the origin, but the loop below shifts them along with
      // the rest.
      if (c == nullptr || c->bArc) continue;
      mx = any ? std::min(mx, c->dX) : c->dX;
      my = any ? std::min(my, c->dY) : c->dY;
      any = true;
    }
  }
  // An item without a plain corner, such as one that holds only text, keeps its coordinates and
  // its origin as they are.
  if (!any) return;
  ptOrigin = qePoint(mx, my);
  for (int32_t i = 0; i < vecPiece.GetCount(); ++i) {
    qePadsPiece* p = vecPiece.GetAt(i);
    if (p == nullptr) continue;
    for (int32_t k = 0; k < p->vecCorner.GetCount(); ++k)
      if (qePadsCorner* c = p->vecCorner.GetAt(k)) {
        c->dX -= mx;
        c->dY -= my;
      }
  }
  for (int32_t i = 0; i < vecText.GetCount(); ++i)
    if (qePadsLabel* l = vecText.GetAt(i)) {
      l->dX -= mx;
      l->dY -= my;
    }
}

void qePadsLines::RemoveInvalidItems() {
  KeepIf<qePadsPiece>(vecPiece, [](const qePadsPiece* p) { return p->IsInvalid(); });
  KeepIf<qePadsLabel>(vecText, [](const qePadsLabel* l) { return l->nLevel == kNoLevel; });
}

// With top set, the call names and types the item, and finishes it at the end. Children are
// converted by recursion with top false, so a whole group lands in one item under one name and one
// type.
void qePadsLines::ConvertGraphic(double scale, const qeCadPcb* object, bool top) {
  qePcbTransUtilPAD* u = qePcbTransUtilPAD::Current();
  if (object == nullptr || u == nullptr) return;
  qeTransform t;
  t.Scale(scale);
  if (top) {
    strName = Named("DRW", u->NextItemNumber());
    ptOrigin = qePoint();
    // Clearing the low 12 bits leaves the layer class: layer 0x10013005 belongs to class
    // 0x10013000 and makes a KEEPOUT. Callers rely on this test when they set layer 0x10001000 to
    // obtain a BOARD item.
    const uint32_t cls = static_cast<uint32_t>(object->GetLayer()) & 0xFFFFF000u;
    strType = cls == 0x10001000u ? "BOARD" : (cls == 0x10013000u || cls == 0x10018000u ? "KEEPOUT" : "LINES");
  }
  const uint32_t code = object->GetTypeCode();
  if (code == QE_TYPE_PCBSHAPE) {
    const auto* shape = static_cast<const qePcbShape*>(object);
    qeString letters = qePadsPiece::RestrictionLetters(static_cast<uint32_t>(shape->GetKeepoutFlags()));
    const int32_t layer = shape->GetLayer();
    // For source 2 this layer class overrides whatever letters the shape's own flags gave.
    if (SourceByte(u->nKind) == 2 && (static_cast<uint32_t>(layer) & 0xFFFFF000u) == 0x10013000u) letters = "R";
    const auto& voids = shape->GetVoids();
    if (shape->filled) {
      // Only the top object may set type, flags and signal. A filled child adds its pieces to the
      // item without changing what the item is.
      if (top) {
        strType = shape->GetOutline() == nullptr && voids.GetCount() > 0 ? "COPCUT" : "COPPER";
        nFlags = 1;
        const qeString net = shape->GetAttribute(qeString("NetName"));
        if (!net.IsEmpty()) strSignal = u->StandardName(net);
      }
      if (shape->GetOutline() != nullptr) {
        // The outline is made as filled and the voids after it as not filled; that flag is what
        // tells copper from hole within the item.
        vecPiece.Add(MakePiece(shape->GetOutline(), qePadsPieceRequest::kCopper, layer, true, true, qeString(), t,
                               shape->width));
        for (int32_t i = 0; i < voids.GetCount(); ++i)
          if (voids.GetAt(i) != nullptr)
            vecPiece.Add(MakePiece(voids.GetAt(i), qePadsPieceRequest::kCopper, layer, false, true, qeString(), t,
                                   shape->width));
      }
    } else if (shape->GetOutline() != nullptr) {
      vecPiece.Add(MakePiece(shape->GetOutline(), QE_TYPE_PCBSHAPE, layer, true, true, letters, t, shape->width));
      for (int32_t i = 0; i < voids.GetCount(); ++i)
        if (voids.GetAt(i) != nullptr)
          vecPiece.Add(MakePiece(voids.GetAt(i), QE_TYPE_PCBSHAPE, layer, false, true, letters, t, shape->width));
    }
  } else if (code == QE_TYPE_PCBLABEL) {
    const auto* label = static_cast<const qePcbLabel*>(object);
    if (!static_cast<const qeString&>(*label).IsEmpty()) {
      auto* out = new qePadsLabel();
      vecText.Add(out);
      out->FromPcbLabel(scale, label);
    }
  }
  // This runs in addition to the branches above, so an object that has both its own geometry and
  // children contributes both.
  if (const auto* gfx = dynamic_cast<const qePcbGfx*>(object)) {
    for (auto it = gfx->GetIterator(); it.GetNode() != nullptr; it++)
      if (const qePcbGfx* child = it.GetNode()->value) ConvertGraphic(scale, child, false);
  }
  // Has to wait until the recursion has added every piece, because the origin is the minimum over
  // the whole group and may be set only once.
  if (top) {
    SetOrigin();
    RemoveInvalidItems();
  }
}

// False means that no piece is left after the check, and the caller then deletes the item. The DRW
// number is used up either way, so the numbers of the written items may have gaps.
bool qePadsLines::ConvertHatchLine(double scale, const qeGfxLine* line, int32_t layer) {
  qePcbTransUtilPAD* u = qePcbTransUtilPAD::Current();
  if (line == nullptr || u == nullptr) return false;
  strName = Named("DRW", u->NextItemNumber());
  strType = "COPPER";
  auto* piece = new qePadsPiece();
  piece->SetLine(scale, line->start.x, line->start.y, line->end.x, line->end.y, line->width, layer);
  piece->strType = "COPOPN";
  vecPiece.Add(piece);
  SetOrigin();
  RemoveInvalidItems();
  return vecPiece.GetCount() > 0;
}

bool qePadsLines::ConvertHatchShape(double scale, const qeGfxShape* shape, int32_t layer) {
  qePcbTransUtilPAD* u = qePcbTransUtilPAD::Current();
  if (shape == nullptr || u == nullptr) return false;
  strName = Named("DRW", u->NextItemNumber());
  strType = "COPPER";
  qeTransform t;
  t.Scale(scale);
  // The shape's own filled flag decides whether the outline becomes closed copper; the voids below
  // are made closed in any case.
  if (shape->GetOutline() != nullptr)
    vecPiece.Add(MakePiece(shape->GetOutline(), qePadsPieceRequest::kCopper, layer, true, shape->filled != 0,
                           qeString(), t, shape->width));
  const auto& voids = shape->GetVoids();
  for (int32_t i = 0; i < voids.GetCount(); ++i)
    if (voids.GetAt(i) != nullptr)
      vecPiece.Add(
          MakePiece(voids.GetAt(i), qePadsPieceRequest::kCopper, layer, false, true, qeString(), t, shape->width));
  SetOrigin();
  RemoveInvalidItems();
  return vecPiece.GetCount() > 0;
}

// Gathers base points, arrow lines, arrow heads, extension lines and text into one item. Each part
// carries the same number string, which ties them together. A part the dimension does not have is
// skipped, so the count of pieces varies.
void qePadsLines::ConvertDimension(const qePcbDim* dim, const qeString& number, int32_t unit, double scale) {
  qePcbTransUtilPAD* u = qePcbTransUtilPAD::Current();
  if (dim == nullptr || u == nullptr) return;
  strName = Named("DIM", u->NextItemNumber());
  bDimension = 1;
  strType = "LINES";
  const int32_t layer = dim->GetLayer();
  qeTransform t;
  t.Scale(scale);
  auto base = [&](const qePoint* pt, const qeGfxLine* ext) {
    if (pt == nullptr) return;
    auto* piece = new qePadsPiece();
    piece->SetBasePoint(scale, *pt, unit);
    piece->strType = "BASPNT";
    // Without an extension line the base point gets level 0 and width 0. With one it takes the
    // mapped level and a tenth of that line's width, so a scaled width of 1000 gives 100.
    piece->nLevel = ext != nullptr ? u->MapLevel(static_cast<uint32_t>(layer), 0) : 0;
    piece->dWidth = ext != nullptr ? Round(ext->width * 0.1 * scale) : 0;
    piece->strDimText = number;
    vecPiece.Add(piece);
  };
  auto line = [&](const qeGfxLine* l, const char* keyword) {
    if (l == nullptr) return;
    auto* piece = new qePadsPiece();
    piece->SetLine(scale, l->start.x, l->start.y, l->end.x, l->end.y, l->width, layer);
    piece->strType = keyword;
    piece->strDimText = number;
    vecPiece.Add(piece);
  };
  auto head = [&](const qeGfxShape* h, const char* keyword) {
    if (h == nullptr || h->GetOutline() == nullptr) return;
    auto* piece = new qePadsPiece();
    qePadsPieceRequest r;
    r.pOutline = h->GetOutline();
    r.nKind = qePadsPieceRequest::kDimension;
    r.nLayer = layer;
    r.strDimText = number;
    r.strKeyword = keyword;
    // The request only borrows the transform and the outline, so it must not be kept beyond this
    // call.
    r.pTransform = &t;
    r.dWidth = h->width;
    piece->ConvertPolygon(r);
    piece->strDimText = number;
    vecPiece.Add(piece);
  };
  base(dim->GetFirstPoint(), dim->GetFirstExtensionLine());
  base(dim->GetSecondPoint(), dim->GetSecondExtensionLine());
  line(dim->GetFirstDimensionLine(), "ARWLN1");
  head(dim->GetFirstArrow(), "ARWHD1");
  line(dim->GetSecondDimensionLine(), "ARWLN2");
  head(dim->GetSecondArrow(), "ARWHD2");
  line(dim->GetFirstExtensionLine(), "EXTLN1");
  line(dim->GetSecondExtensionLine(), "EXTLN2");
  if (const qeGfxLabel* text = dim->GetText(); text != nullptr && !static_cast<const qeString&>(*text).IsEmpty()) {
    auto* out = new qePadsLabel();
    out->FromGfxLabel(text, layer, true, 6, scale);
    out->strNDim = number;
    vecText.Add(out);
  }
  SetOrigin();
  RemoveInvalidItems();
}

// Converts only the first shape of the fill. When there is none, the item stays empty and the
// final KeepIf in ConvertLines removes it.
void qePadsLines::ConvertCopperFill(double scale, const qeNetFill* fill) {
  qePcbTransUtilPAD* u = qePcbTransUtilPAD::Current();
  if (fill == nullptr || u == nullptr || fill->GetShapes().GetCount() == 0) return;
  const qeNetShape* s = fill->GetShapes().GetAt(0);
  if (s == nullptr) return;
  strName = Named("DRW", u->NextItemNumber());
  strType = s->GetOutline() != nullptr || s->GetVoids().GetCount() == 0 ? "COPPER" : "COPCUT";
  // Sources other than 4 set the flag without a condition; source 4 sets it only when mode bit
  // 0x100 is present.
  nFlags = SourceByte(u->nKind) != 4 ? 1 : ((fill->GetMode() & 0x100) != 0 ? 1 : 0);
  strSignal = u->StandardName(fill->GetNetName());
  qeTransform t;
  t.Scale(scale);
  // A shape layer of 0 means that none was set, and the layer of the fill is used.
  const int32_t layer = s->GetLayer() != 0 ? s->GetLayer() : fill->GetLayer();
  if (s->GetOutline() != nullptr) {
    qePadsPiece* piece =
        MakePiece(s->GetOutline(), qePadsPieceRequest::kCopper, layer, true, true, qeString(), t, s->width);
    // Saved now because the next line overwrites the width for the removal of short edges, and the
    // final choice may need it back.
    const double own = piece->dWidth;
    piece->dWidth = 75000;
    piece->RemoveShortEdges();
    // Without a copper width set for the export the piece keeps its own: a
    // width of 0 would leave an open copper line with nothing to draw.
    piece->dWidth = piece->IsConvex() ? 75000 : (u->dGrid > 0 ? u->dGrid : own);
    vecPiece.Add(piece);
  }
  const auto& voids = s->GetVoids();
  for (int32_t i = 0; i < voids.GetCount(); ++i) {
    if (voids.GetAt(i) == nullptr) continue;
    qePadsPiece* v = MakePiece(voids.GetAt(i), qePadsPieceRequest::kCopper, layer, false, true, qeString(), t, 0);
    // The void has this width only while its short edges are removed; it goes out with width 0.
    v->dWidth = 75000;
    v->RemoveShortEdges();
    v->dWidth = 0;
    vecPiece.Add(v);
  }
  SetOrigin();
  RemoveInvalidItems();
}

// Returns the number of component origins inside the outline, or -1 when the item cannot be the
// board outline: it must be of type BOARD with a single closed or circular piece. It also sets
// rcExtent and overwrites the shared vecPoint and nScratch, so a caller must not rely on those
// across the call.
int32_t qePadsLines::CountPartsInside() {
  qePcbTransUtilPAD* u = qePcbTransUtilPAD::Current();
  if (u == nullptr || strType != "BOARD" || vecPiece.GetCount() != 1 || vecPiece.GetAt(0) == nullptr) return -1;
  const qePadsPiece* piece = vecPiece.GetAt(0);
  if (piece->strType != "CLOSED" && piece->strType != "CIRCLE") return -1;
  qePolygon polygon;
  // The corners are relative to ptOrigin since SetOrigin ran, so it is added back here. The
  // scaling that follows returns them to board units, in which the component origins are given.
  piece->ToPolygon(ptOrigin.x, ptOrigin.y, &polygon);
  qeTransform back;
  back.Scale(u->dToUnit);
  back.TransformPolygon(&polygon);
  rcExtent = PointBox(polygon);
  // Resetting the count makes the flattened outline start at index 0 of the shared buffer. Points
  // from an earlier item may remain beyond the new count, so the test below is bounded by
  // nScratch.
  u->nScratch = 0;
  polygon.FlattenArcs(12, &u->vecPoint, u->nScratch);
  int32_t count = 0;
  if (u->pBoard == nullptr) return 0;
  const auto& children = u->pBoard->GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    const qeCadPcb* child = children.GetAt(i);
    if (child == nullptr || child->GetTypeCode() != QE_TYPE_INSTCOMP) continue;
    if (qeIsPointInPointList(static_cast<const qeInstComp*>(child)->GetOrigin(), u->vecPoint, 0, u->nScratch)) ++count;
  }
  return count;
}

// Replaces a first piece that crosses itself by the rectangle around its corners. A bow tie
// through (0,0), (10,10), (10,0) and (0,10) becomes the square from (0,0) to (10,10). Pieces with
// fewer than four corners are left alone.
void qePadsLines::SquareOutline() {
  if (vecPiece.GetCount() == 0 || vecPiece.GetAt(0) == nullptr) return;
  qePadsPiece* p = vecPiece.GetAt(0);
  if (p->vecCorner.GetCount() < 4 || !p->IsSelfIntersecting()) return;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  for (int32_t i = 0; i < p->vecCorner.GetCount(); ++i) {
    const qePadsCorner* c = p->vecCorner.GetAt(i);
    if (i == 0 || c->dX < x0) x0 = c->dX;
    if (i == 0 || c->dY < y0) y0 = c->dY;
    if (i == 0 || c->dX > x1) x1 = c->dX;
    if (i == 0 || c->dY > y1) y1 = c->dY;
  }
  // The limits have to be gathered before this line, since it destroys the corners they come from.
  qePadsDeleteAll(p->vecCorner);
  // Five corners for four sides: the last repeats the first so that the outline is closed.
  const double xs[] = {x0, x1, x1, x0, x0};
  const double ys[] = {y0, y0, y1, y1, y0};
  for (int k = 0; k < 5; ++k) {
    auto* c = new qePadsCorner();
    c->dX = xs[k];
    c->dY = ys[k];
    p->vecCorner.Add(c);
  }
}

// A piece in a LINES item whose first and last corners are apart on either axis is retyped as
// OPEN. Since it tests strType first, SelectBoardOutline must change the type before it calls
// this.
void qePadsLines::OpenUnclosedPieces() {
  if (strType != "LINES") return;
  for (int32_t i = 0; i < vecPiece.GetCount(); ++i) {
    qePadsPiece* p = vecPiece.GetAt(i);
    if (p == nullptr || p->vecCorner.GetCount() < 2) continue;
    const qePadsCorner* a = p->vecCorner.GetAt(0);
    const qePadsCorner* b = p->vecCorner.GetAt(p->vecCorner.GetCount() - 1);
    // An arc corner at either end does not hold a plain end point to compare, so the piece keeps
    // its type.
    if (a->bArc || b->bArc) continue;
    if (std::fabs(a->dX - b->dX) >= kTol || std::fabs(a->dY - b->dY) >= kTol) p->strType = "OPEN";
  }
}

// Turns a finished item into a copper cutout: circles become CIRCUT, closed outlines COPCUT, and
// pieces of other types stay as they are. It has to follow ConvertGraphic, which would otherwise
// set the item type again.
void qePadsLines::MakeCutout() {
  strType = "COPCUT";
  for (int32_t i = 0; i < vecPiece.GetCount(); ++i) {
    qePadsPiece* p = vecPiece.GetAt(i);
    if (p == nullptr) continue;
    if (p->strType == "COPCIR" || p->strType == "CIRCLE")
      p->strType = "CIRCUT";
    else if (p->strType == "COPCLS" || p->strType == "CLOSED")
      p->strType = "COPCUT";
  }
}

// Picks the outline that holds the most components; a tie goes to the larger extent and then to
// the earlier item. With counts 12, 40, 40 and areas 9, 5, 7 the third one wins. The other BOARD
// items become LINES, and if no item qualifies that happens to all of them and the result is null.
qePadsLines* qePcbTransUtilPAD::SelectBoardOutline(qeContainerVector<qePadsLines*>& items) {
  qePadsLines* chosen = nullptr;
  int32_t best = -1;
  double area = 0;
  for (int32_t i = 0; i < items.GetCount(); ++i) {
    qePadsLines* item = items.GetAt(i);
    if (item == nullptr) continue;
    const int32_t count = item->CountPartsInside();
    if (count == -1) continue;
    // CountPartsInside has just set rcExtent, so the area may be read only after that call.
    const double a = item->rcExtent.GetArea();
    if (chosen == nullptr || count > best || (count == best && a > area)) {
      chosen = item;
      best = count;
      area = a;
    }
  }
  for (int32_t i = 0; i < items.GetCount(); ++i) {
    qePadsLines* item = items.GetAt(i);
    if (item == nullptr || item == chosen || item->strType != "BOARD") continue;
    item->strType = "LINES";
    item->OpenUnclosedPieces();
  }
  // Only source 1 gets a self-crossing outline squared, and only after the choice is made, so the
  // count above used the real shape.
  if (chosen != nullptr && SourceByte(nKind) == 1) chosen->SquareOutline();
  return chosen;
}

bool qePcbTransUtilPAD::ConvertLines() {
  if (pBoard == nullptr) return false;
  const int32_t source = SourceByte(nKind);
  const auto& children = pBoard->GetChildren();
  int32_t dims = 0;
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    qeCadPcb* child = children.GetAt(i);
    if (child == nullptr) continue;
    const uint32_t code = child->GetTypeCode();
    // Shapes on layer 0x10001000 are held back for the outline handling at the end. The other
    // shapes are converted here as ordinary items.
    if (code == QE_TYPE_PCBSHAPE && child->GetLayer() != 0x10001000) {
      auto* item = new qePadsLines();
      vecLines.Add(item);
      item->ConvertGraphic(dToBasic, child, true);
      if ((static_cast<qePcbShape*>(child)->GetKeepoutFlags() & 0x10000) != 0) item->MakeCutout();
    } else if (code == QE_TYPE_PCBDIM) {
      auto* item = new qePadsLines();
      vecLines.Add(item);
      qeString number;
      number.Format("%d", ++dims);
      item->ConvertDimension(static_cast<qePcbDim*>(child), number, nUnit, dToBasic);
    } else if (code == QE_TYPE_NETFILL) {
      auto* fill = static_cast<qeNetFill*>(child);
      const qeNetHatch* hatch = fill->GetHatch();
      if (hatch == nullptr) continue;
      for (int32_t k = 0; k < hatch->GetLines().GetCount(); ++k) {
        auto* item = new qePadsLines();
        // The item joins the list only when it has something to write; otherwise nobody else owns
        // it and it is deleted at once.
        if (item->ConvertHatchLine(dToBasic, hatch->GetLines().GetAt(k), fill->GetLayer()))
          vecLines.Add(item);
        else
          delete item;
      }
      for (int32_t k = 0; k < hatch->GetShapes().GetCount(); ++k) {
        auto* item = new qePadsLines();
        if (item->ConvertHatchShape(dToBasic, hatch->GetShapes().GetAt(k), fill->GetLayer()))
          vecLines.Add(item);
        else
          delete item;
      }
    }
  }
  if (pFillList != nullptr)
    for (int32_t i = 0; i < pFillList->GetCount(); ++i) {
      qeNetFill* fill = pFillList->GetAt(i);
      if (fill == nullptr || (fill->GetMode() & 1) == 0) continue;
      auto* item = new qePadsLines();
      vecLines.Add(item);
      item->ConvertCopperFill(dToBasic, fill);
    }

  if (source == 2) {
    // Candidates are kept apart from vecLines. Those taken from the board's own shapes were
    // already converted as drawings in the first loop, so the ones not chosen can be deleted
    // without losing the drawing.
    qeContainerVector<qePadsLines*> outlines;
    for (int32_t i = 0; i < children.GetCount(); ++i) {
      qeCadPcb* child = children.GetAt(i);
      if (child == nullptr) continue;
      if (child->GetTypeCode() == QE_TYPE_PCBSHAPE && child->GetLayer() == 0x10011000) {
        // The layer is switched for the length of the conversion so that ConvertGraphic types the
        // item as BOARD, then put back so that the board is unchanged.
        child->SetLayer(0x10001000);
        auto* item = new qePadsLines();
        item->ConvertGraphic(dToBasic, child, true);
        child->SetLayer(0x10011000);
        outlines.Add(item);
      } else if (child->GetTypeCode() == QE_TYPE_INSTCOMP) {
        const auto* comp = static_cast<const qeInstComp*>(child);
        const qePcbLib* item = comp->GetLibItem();
        if (item == nullptr || item->GetTypeCode() != QE_TYPE_LIBCOMP) continue;
        qeTransform placement;
        if (!comp->BuildPlacementTransform(placement)) continue;
        const auto& inner = static_cast<const qeLibComp*>(item)->GetChildren();
        for (int32_t k = 0; k < inner.GetCount(); ++k) {
          const qeCadPcb* shape = inner.GetAt(k);
          if (shape == nullptr || shape->GetTypeCode() != QE_TYPE_PCBSHAPE || shape->GetLayer() != 0x10011000) continue;
          // A library shape may serve several placements and lies in library coordinates, so a
          // copy is moved to this component's place. The copy is freed at the end of the pass,
          // after its geometry has been converted.
          std::unique_ptr<qeCadPcb> clone(shape->Clone());
          clone->Transform(placement);
          clone->SetLayer(0x10001000);
          auto* out = new qePadsLines();
          out->ConvertGraphic(dToBasic, clone.get(), true);
          outlines.Add(out);
        }
      }
    }
    qePadsLines* chosen = SelectBoardOutline(outlines);
    for (int32_t i = 0; i < outlines.GetCount(); ++i) {
      // The chosen item passes to vecLines and the others are deleted. With no choice made, every
      // candidate is deleted.
      if (outlines.GetAt(i) == chosen)
        vecLines.Add(chosen);
      else
        delete outlines.GetAt(i);
    }
  } else {
    qeRect extent;
    double width = 0;
    int32_t found = 0;
    for (int32_t i = 0; i < children.GetCount(); ++i) {
      qeCadPcb* child = children.GetAt(i);
      if (child == nullptr || child->GetTypeCode() != QE_TYPE_PCBSHAPE || child->GetLayer() != 0x10001000) continue;
      auto* item = new qePadsLines();
      vecLines.Add(item);
      item->ConvertGraphic(dToBasic, child, true);
      const qeRect box = child->GetBoundBox();
      // An empty extent is replaced and not merged, and an empty box is ignored, so a shape
      // without size does not distort the total.
      if (found == 0 || extent.IsEmpty())
        extent = box;
      else if (!box.IsEmpty())
        extent.Merge(box);
      // The last outline shape sets the width of the rectangle built below.
      width = static_cast<qePcbShape*>(child)->width;
      ++found;
    }
    // For source 1 the outline may consist of many separate lines that do not qualify as a closed
    // outline. The rectangle around all of them is added as one more candidate, and
    // SelectBoardOutline weighs it against the rest.
    if (source == 1 && found > 0) {
      qePcbShape rect;
      rect.SetLayer(0x10001000);
      rect.filled = 0;
      rect.width = width;
      auto* poly = new qePolygon();
      poly->AddPoint(qePoint(extent.GetMinX(), extent.GetMinY()), true);
      poly->AddPoint(qePoint(extent.GetMinX(), extent.GetMaxY()), true);
      poly->AddPoint(qePoint(extent.GetMaxX(), extent.GetMaxY()), true);
      poly->AddPoint(qePoint(extent.GetMaxX(), extent.GetMinY()), true);
      poly->AddPoint(qePoint(extent.GetMinX(), extent.GetMinY()), true);
      // The polygon is handed over to the shape and is not freed here.
      rect.SetOutline(poly);
      auto* item = new qePadsLines();
      vecLines.Add(item);
      item->ConvertGraphic(dToBasic, &rect, true);
    }
    // Source 4 keeps each outline as a BOARD item. For the others the whole list can be passed,
    // because items of another type count as -1 and are not touched.
    if (source != 4) SelectBoardOutline(vecLines);
  }
  // Runs last, since the steps above add items before they know whether a conversion yields
  // content.
  KeepIf<qePadsLines>(vecLines, [](const qePadsLines* l) { return !l->HasContent(); });
  return true;
}

// ------------------------------------------------------------ vias

qeString qePcbTransUtilPAD::GetViaName(const qeLibStack* padstack, const qeInstVia* via, bool& partial) const {
  // Span 0 uses the plain padstack name; other spans add their layers. In these spans 4094 stands
  // for the last layer, so on an 8-layer board a padstack VIA with span 2 to 4094 is named
  // VIA_2_8.
  qeString name = padstack->GetName();
  const auto& buildups = padstack->GetBuildups();
  const int32_t span = via->GetSpanIndex();
  int32_t first = 1, last = 4094;
  // A span index outside the list falls back to 1 to 4094, the full stack.
  if (span >= 0 && span < buildups.GetCount()) {
    first = buildups.GetAt(span).first;
    last = buildups.GetAt(span).last;
  }
  partial = !(first == 1 && last == 4094);
  if (span == 0) return name;
  if (first == 4094) first = nMaxLayer;
  if (last == 4094) last = nMaxLayer;
  // Judged again now that 4094 has been replaced: a span stored as 1 to 8 on an 8-layer board
  // reaches through the whole board and is not partial.
  partial = !(first == 1 && last == nMaxLayer);
  qeString tail;
  tail.Format("_%d_%d", first, last);
  return name + tail;
}

// Records a name for each usable via on the board but defines each name only once. Has to run
// before ConvertSignals, because SetVia reads mapViaName and mapNameUsed1.
bool qePcbTransUtilPAD::ConvertVias() {
  if (pBoard == nullptr) return true;
  qeContainerMap<qeString, bool> met;
  const auto& children = pBoard->GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    qeCadPcb* child = children.GetAt(i);
    if (child == nullptr || child->GetTypeCode() != QE_TYPE_INSTVIA) continue;
    auto* via = static_cast<qeInstVia*>(child);
    const qePcbLib* item = via->GetLibItem();
    if (item == nullptr || item->GetTypeCode() != QE_TYPE_LIBSTACK) continue;
    const auto* stack = static_cast<const qeLibStack*>(item);
    const uint32_t kind = stack->GetKindFlags();
    // Accepts padstacks whose top byte is 1 or 3, whatever the lower 24 bits hold.
    if (!((kind >= 0x1000000u && kind <= 0x1FFFFFFu) || (kind >= 0x3000000u && kind <= 0x3FFFFFFu))) continue;
    bool partial = false;
    const qeString name = GetViaName(stack, via, partial);
    // Stored before the test for a repeat, so that each via finds its name later and not just the
    // first via of its kind.
    mapViaName[via] = name;
    if (met.Lookup(name)) continue;
    met[name] = true;
    const auto& buildups = stack->GetBuildups();
    const int32_t span = via->GetSpanIndex();
    int32_t start = 1, end = 4094;
    if (span >= 0 && span < buildups.GetCount()) {
      start = buildups.GetAt(span).first;
      end = buildups.GetAt(span).last;
    }
    if (start == 4094) start = nMaxLayer;
    if (end == 4094) end = nMaxLayer;
    const qeSize hole = stack->GetHoleSize();
    // A via without a hole, or one that starts and ends on the same layer, gets no definition. Its
    // name is already in met, so the message appears once for each name, and SetVia later leaves
    // it off route points unless the name is otherwise recorded as used.
    if (hole.width == 0 || hole.height == 0 || start == end) {
      qeMsgReport(QE_LEVEL_MESSAGE, "QEMSG_PCBWRITER_SKIP_TPVIA_S", static_cast<const char*>(name));
      continue;
    }
    auto* out = new qePadsVia();
    vecVia.Add(out);
    qeString made = name;
    out->Convert(stack, made, start, end, partial);
    // The name actually given to the definition is recorded, both as spelled and in lower case, so
    // later lookups match either form.
    mapNameUsed1[out->strName] = true;
    qeString lower = out->strName;
    lower.MakeLower();
    mapNameUsed1[lower] = true;
  }
  return true;
}

// ------------------------------------------------------------ signals

bool qePcbTransUtilPAD::AddPinPairRecord(const qeInstPin* p, const qeInstPin* q) {
  // Accepts each pair of pins once, in either direction: after A and B, a call with B and A
  // returns false, as does a pin with itself or with null. The pair stays recorded even if the
  // caller then fails to build anything from it.
  if (p == q || p == nullptr || q == nullptr) return false;
  auto* fromP = mapPairRecord.Lookup(p);
  if (fromP != nullptr && fromP->Lookup(q)) return false;
  auto* fromQ = mapPairRecord.Lookup(q);
  if (fromQ != nullptr && fromQ->Lookup(p)) return false;
  // The inner maps are made on first use. Since the outer map holds pointers, adding the entry for
  // q cannot invalidate fromP.
  if (fromP == nullptr) mapPairRecord[p] = fromP = new qeContainerMap<const void*, bool>();
  if (fromQ == nullptr) mapPairRecord[q] = fromQ = new qeContainerMap<const void*, bool>();
  (*fromP)[q] = true;
  (*fromQ)[p] = true;
  Mark(p);
  Mark(q);
  return true;
}

// A segment continues the chain when it starts where the last one ends, and either stays on the
// same layer or changes layer at a pin or via that reaches the new one. Direction matters: a
// segment stored the other way round does not match.
bool qePadsTrace::Continues(const qeNetSeg* seg) const {
  const qePcbTransUtilPAD* u = qePcbTransUtilPAD::Current();
  if (vecSeg.GetCount() == 0 || u == nullptr) return false;
  qeNetSeg* last = vecSeg.GetAt(vecSeg.GetCount() - 1);
  if (std::fabs(last->end.x - seg->start.x) >= kTol || std::fabs(last->end.y - seg->start.y) >= kTol) return false;
  if (last->GetLayer() == seg->GetLayer()) return true;
  if (const qeInstPin* pin = u->mapSegEndPin.Lookup(last); pin != nullptr && pin->IsOnLayer(seg->GetLayer()))
    return true;
  if (const qeInstVia* via = u->mapSegEndVia.Lookup(last); via != nullptr && via->IsOnLayer(seg->GetLayer()))
    return true;
  return false;
}

// A pin counts as the end of the chain only if it belongs to the chain's own net; a pin of another
// net at that point leaves the end null.
void qePadsTrace::ResolveEnds() {
  const qePcbTransUtilPAD* u = qePcbTransUtilPAD::Current();
  pStart = pEnd = nullptr;
  if (u == nullptr || vecSeg.GetCount() == 0) return;
  const qeInstPin* a = u->mapSegStartPin.Lookup(vecSeg.GetAt(0));
  const qeInstPin* b = u->mapSegEndPin.Lookup(vecSeg.GetAt(vecSeg.GetCount() - 1));
  if (a != nullptr && a->GetNetName() == strName) pStart = a;
  if (b != nullptr && b->GetNetName() == strName) pEnd = b;
}

void qePadsTrace::Build(const qeString& net, const qeContainerVector<qeNetSeg*>& segs,
                        qeContainerVector<qePadsTrace*>& chains) {
  const qePcbTransUtilPAD* u = qePcbTransUtilPAD::Current();
  qePadsTrace* current = nullptr;
  for (int32_t i = 0; i < segs.GetCount(); ++i) {
    qeNetSeg* seg = segs.GetAt(i);
    if (seg == nullptr) continue;
    // Only the chain being built can grow, so the result depends on the order in which the
    // segments are listed. The new chains belong to the caller.
    if (current != nullptr && current->Continues(seg)) {
      current->vecSeg.Add(seg);
      // When a continuing segment ends on a pin the chain stops there, so the next segment opens a
      // new one and the routes between successive pins become separate pairs.
      if (u != nullptr && u->mapSegEndPin.Lookup(seg) != nullptr) current = nullptr;
      continue;
    }
    current = new qePadsTrace();
    current->strName = net;
    current->vecSeg.Add(seg);
    chains.Add(current);
  }
  // The end pin depends on the last segment, which is known only when all chains are complete.
  for (int32_t i = 0; i < chains.GetCount(); ++i) chains.GetAt(i)->ResolveEnds();
}

// Builds the two names as component and pin, such as U1.3, and fails if either pin has no
// component. It relies on the designator maps being filled beforehand.
bool qePadsPinPair::SetNames(const qeInstPin* from, const qeInstPin* to) {
  const qePcbTransUtilPAD* u = qePcbTransUtilPAD::Current();
  if (u == nullptr) return false;
  auto name = [u](const qeInstPin* pin, qeString& out) {
    const qeInstComp* comp = qeInstVia::GetOwnerComponent(pin);
    if (comp == nullptr) return false;
    // The designator made for this very component: a repeated designator
    // never sends these pins to another part of the same name.
    qeString ref = u->mapCompRefDes.Lookup(comp);
    if (ref.IsEmpty()) {
      qeString key = comp->GetRefDes();
      key.MakeUpper();
      ref = u->mapStdName.Lookup(key);
    }
    // The pin number comes first, and the alternate name is used only when the number is empty.
    const qeString pinName = !pin->GetPinNumber().IsEmpty() ? pin->GetPinNumber() : pin->GetAlternateName();
    out.Format("%s.%s", static_cast<const char*>(ref), static_cast<const char*>(pinName));
    return true;
  };
  return name(from, strFrom) && name(to, strTo);
}

void qePadsSegment::SetVia(qeInstVia* via) {
  qePcbTransUtilPAD* u = qePcbTransUtilPAD::Current();
  if (via == nullptr || u == nullptr) return;
  const qeString name = u->mapViaName.Lookup(via);
  strVia = name.IsEmpty() ? name : u->StandardName(name);
  if (strVia.IsEmpty()) return;
  // The via is marked before the check below, so BuildLeftover treats it as handled even when the
  // point ends up without a via name.
  u->Mark(via);
  // A name without a written definition is cleared, so a route point does not refer to a via type
  // that the output lacks.
  if (!u->mapNameUsed1.Lookup(strVia)) strVia.Empty();
}

namespace {

qePadsSegment* Point(double x, double y, int32_t level, double width) {
  auto* s = new qePadsSegment();
  s->dX = x;
  s->dY = y;
  s->nLevel = level;
  s->dWidth = width;
  return s;
}

// The points of one segment (an arc adds its centre).
void AddSegmentPoints(qePadsPinPair& pair, qeNetSeg* seg, const qePcbTransUtilPAD& u) {
  // Adds only the start of the segment, plus the centre for an arc. The end comes from the start
  // of the next segment or from the closing point that the calling builder adds.
  const double k = u.dToBasic;
  qePadsSegment* p =
      Point(Round(seg->start.x * k), Round(seg->start.y * k), u.MapLevel(seg->GetLayer(), 0), Round(seg->width * k));
  pair.vecSegment.Add(p);
  if (seg->GetTypeCode() == QE_TYPE_NETSEGARC) {
    const qePoint c = static_cast<qeNetSegArc*>(seg)->GetCenter();
    qePadsSegment* centre = Point(Round(c.x * k), Round(c.y * k), u.MapLevel(seg->GetLayer(), 0), 0);
    centre->bArc = 1;
    centre->nFlags = 0x1000;
    // The sign of the centre's r gives the direction: negative means clockwise.
    centre->bClockwise = c.r < 0 ? 1 : 0;
    pair.vecSegment.Add(centre);
  } else {
    p->SetVia(u.mapSegStartVia.Lookup(seg));
  }
}

qePoint Basic(const qeInstVia* o, double k) {
  const qePoint p = o->GetOrigin();
  return qePoint(Round(p.x * k), Round(p.y * k));
}

}  // namespace

// Writes one chain as the route between its two end pins. The names are set before any point is
// added, so on false the caller can simply delete the pair.
bool qePadsPinPair::BuildRouted(const qePadsTrace& chain, const qeInstPin* from, const qeInstPin* to) {
  const qePcbTransUtilPAD* u = qePcbTransUtilPAD::Current();
  if (u == nullptr || !SetNames(from, to)) return false;
  for (int32_t i = 0; i < chain.vecSeg.GetCount(); ++i) AddSegmentPoints(*this, chain.vecSeg.GetAt(i), *u);
  const qePoint end = Basic(to, u->dToBasic);
  // The route closes on the origin of the pin and not on the end of the last segment. Level 65
  // sets this closing point apart, and InsertLayerChanges does not insert a copy in front of it.
  qePadsSegment* last = Point(end.x, end.y, 65, kRatsWidth);
  vecSegment.Add(last);
  if (chain.vecSeg.GetCount() > 0)
    last->SetVia(u->mapSegEndVia.Lookup(chain.vecSeg.GetAt(chain.vecSeg.GetCount() - 1)));
  InsertLayerChanges();
  return true;
}

// Collects in one pair what no routed pair took: the chains without two usable end pins and the
// vias not written yet. The points run from the first pin through each chain and each via to the
// second pin.
bool qePadsPinPair::BuildLeftover(const qeInstPin* from, const qeInstPin* to,
                                  const qeContainerVector<qePadsTrace*>& chains,
                                  const qeContainerVector<qeInstVia*>& vias) {
  const qePcbTransUtilPAD* u = qePcbTransUtilPAD::Current();
  if (u == nullptr || !SetNames(from, to)) return false;
  const double k = u->dToBasic;
  const qePoint a = Basic(from, k);
  vecSegment.Add(Point(a.x, a.y, 0, kRatsWidth));
  for (int32_t i = 0; i < chains.GetCount(); ++i) {
    const qePadsTrace* chain = chains.GetAt(i);
    if (chain == nullptr || chain->vecSeg.GetCount() == 0) continue;
    for (int32_t s = 0; s < chain->vecSeg.GetCount(); ++s)
      if (IsSegment(chain->vecSeg.GetAt(s))) AddSegmentPoints(*this, chain->vecSeg.GetAt(s), *u);
    qeNetSeg* lastSeg = chain->vecSeg.GetAt(chain->vecSeg.GetCount() - 1);
    // Each chain closes with a point on level 0, so InsertLayerChanges does not take the jump to
    // the next chain for a change of layer.
    qePadsSegment* end = Point(Round(lastSeg->end.x * k), Round(lastSeg->end.y * k), 0, kRatsWidth);
    vecSegment.Add(end);
    end->SetVia(u->mapSegEndVia.Lookup(lastSeg));
  }
  for (int32_t i = 0; i < vias.GetCount(); ++i) {
    qeInstVia* via = vias.GetAt(i);
    // Vias that SetVia has already met, in a routed pair or in the chains just added, are marked
    // and passed over. That is why this loop has to follow the one over the chains.
    if (via == nullptr || u->IsMarked(via)) continue;
    const qePoint p = Basic(via, k);
    qePadsSegment* point = Point(p.x, p.y, 0, kRatsWidth);
    vecSegment.Add(point);
    point->SetVia(via);
  }
  const qePoint b = Basic(to, k);
  vecSegment.Add(Point(b.x, b.y, 65, kRatsWidth));
  InsertLayerChanges();
  return true;
}

bool qePadsPinPair::BuildDirect(const qeInstPin* from, const qeInstPin* to) {
  const qePcbTransUtilPAD* u = qePcbTransUtilPAD::Current();
  if (u == nullptr || !SetNames(from, to)) return false;
  const qePoint a = Basic(from, u->dToBasic);
  const qePoint b = Basic(to, u->dToBasic);
  vecSegment.Add(Point(a.x, a.y, 0, kRatsWidth));
  vecSegment.Add(Point(b.x, b.y, 65, kRatsWidth));
  return true;
}

// Where the level changes at a point that has no via, a copy of that point on level 0 goes in
// front of it: levels 1, 3 become 1, 0, 3. Nothing is inserted next to level 0, before level 65 or
// where a via makes the change.
void qePadsPinPair::InsertLayerChanges() {
  qeContainerVector<qePadsSegment*> out;
  for (int32_t i = 0; i < vecSegment.GetCount(); ++i) {
    qePadsSegment* p = vecSegment.GetAt(i);
    if (i > 0) {
      // Compared with the original list and not with out, so inserted copies do not influence
      // later tests.
      const qePadsSegment* prev = vecSegment.GetAt(i - 1);
      if (prev->nLevel != 0 && p->nLevel != 0 && p->nLevel != 65 && p->nLevel != prev->nLevel && p->strVia.IsEmpty()) {
        auto* copy = new qePadsSegment(*p);
        copy->nLevel = 0;
        out.Add(copy);
      }
    }
    out.Add(p);
  }
  vecSegment.RemoveAll();
  for (int32_t i = 0; i < out.GetCount(); ++i) vecSegment.Add(out.GetAt(i));
}

// Builds the pin pairs of one net in three steps: a pair for each chain that joins two pins, one
// pair for what is left over, and direct pairs for pins still missing. The pair record runs
// through all three, so no two pins are paired twice.
void qePadsSignal::Convert(const qeString& net, const qeContainerVector<qeInstPin*>& pins,
                           const qeContainerVector<qeInstVia*>& vias, const qeContainerVector<qeNetSeg*>& segs) {
  qePcbTransUtilPAD* u = qePcbTransUtilPAD::Current();
  if (u == nullptr) return;
  strName = u->StandardName(net);
  // Marks and pair records are shared state on the converter, so they are cleared before this net
  // is looked at.
  for (int32_t i = 0; i < pins.GetCount(); ++i) u->Unmark(pins.GetAt(i));
  for (int32_t i = 0; i < vias.GetCount(); ++i) u->Unmark(vias.GetAt(i));
  u->ClearPairRecord();
  qeContainerVector<qePadsTrace*> chains;
  qePadsTrace::Build(net, segs, chains);

  const qeInstPin* anchor = nullptr;
  qeContainerVector<qePadsTrace*> left;
  for (int32_t i = 0; i < chains.GetCount(); ++i) {
    qePadsTrace* chain = chains.GetAt(i);
    bool used = false;
    // The record comes last in the condition, so it is made only for a chain with both ends. A
    // second chain between the same two pins is refused there and goes to the leftovers.
    if (chain->pStart != nullptr && chain->pEnd != nullptr && chain->vecSeg.GetCount() > 0 &&
        u->AddPinPairRecord(chain->pStart, chain->pEnd)) {
      auto* pair = new qePadsPinPair();
      if (pair->BuildRouted(*chain, chain->pStart, chain->pEnd)) {
        vecPinPair.Add(pair);
        // The start pin of the first routed pair becomes the hub to which the later steps prefer
        // to connect.
        if (anchor == nullptr) anchor = chain->pStart;
        used = true;
      } else {
        delete pair;
      }
    }
    if (used)
      delete chain;
    else
      left.Add(chain);
  }

  // Looks for two pins that are not yet paired, first from the anchor and then among all pins. In
  // an unrouted net with pins A and B the second search finds A and B, so such a net gets its pair
  // here as well.
  const qeInstPin* from = nullptr;
  const qeInstPin* to = nullptr;
  if (anchor != nullptr)
    for (int32_t i = 0; i < pins.GetCount() && to == nullptr; ++i)
      if (u->AddPinPairRecord(anchor, pins.GetAt(i))) {
        from = anchor;
        to = pins.GetAt(i);
      }
  for (int32_t q = 0; q < pins.GetCount() && to == nullptr; ++q)
    for (int32_t p = 0; p < pins.GetCount() && to == nullptr; ++p)
      if (u->AddPinPairRecord(pins.GetAt(q), pins.GetAt(p))) {
        from = pins.GetAt(q);
        to = pins.GetAt(p);
      }
  if (to != nullptr) {
    auto* pair = new qePadsPinPair();
    if (pair->BuildLeftover(from, to, left, vias))
      vecPinPair.Add(pair);
    else
      delete pair;
  }
  // Joins the base pin to every pin it has no pair with yet, so the net hangs together as a star.
  // With pins A, B, C and D, a route from A to B and a leftover pair from A to C, only A to D is
  // added. Two pins need no such step, as their single pair is already recorded.
  if (pins.GetCount() >= 3) {
    const qeInstPin* base = anchor != nullptr ? anchor : pins.GetAt(0);
    for (int32_t i = 0; i < pins.GetCount(); ++i) {
      if (!u->AddPinPairRecord(base, pins.GetAt(i))) continue;
      auto* pair = new qePadsPinPair();
      if (pair->BuildDirect(base, pins.GetAt(i)))
        vecPinPair.Add(pair);
      else
        delete pair;
    }
  }
  for (int32_t i = 0; i < pins.GetCount(); ++i) u->Unmark(pins.GetAt(i));
  // The leftover chains could not be freed earlier because BuildLeftover reads them.
  qePadsDeleteAll(left);
  u->ClearPairRecord();

  // Pairs in an order in which each one touches a pin reached before.
  if (vecPinPair.GetCount() < 2) return;
  // Pins are compared by their written names. Starting from the first pair, passes are repeated
  // until none adds a pair: A-B, C-D, B-C comes out as A-B, B-C, C-D, with C-D taken in the second
  // pass.
  qeContainerMap<qeString, bool> reached;
  std::vector<bool> taken(static_cast<size_t>(vecPinPair.GetCount()), false);
  qeContainerVector<qePadsPinPair*> order;
  auto take = [&](int32_t i) {
    qePadsPinPair* p = vecPinPair.GetAt(i);
    reached[p->strFrom] = true;
    reached[p->strTo] = true;
    taken[static_cast<size_t>(i)] = true;
    order.Add(p);
  };
  take(0);
  for (bool any = true; any;) {
    any = false;
    for (int32_t i = 1; i < vecPinPair.GetCount(); ++i) {
      if (taken[static_cast<size_t>(i)]) continue;
      const qePadsPinPair* p = vecPinPair.GetAt(i);
      if (reached.Lookup(p->strFrom) || reached.Lookup(p->strTo)) {
        take(i);
        any = true;
      }
    }
  }
  // Pairs that connect to nothing reached are added at the end in their old order, so that none is
  // lost when the list is rebuilt.
  for (int32_t i = 1; i < vecPinPair.GetCount(); ++i)
    if (!taken[static_cast<size_t>(i)]) order.Add(vecPinPair.GetAt(i));
  vecPinPair.RemoveAll();
  for (int32_t i = 0; i < order.GetCount(); ++i) vecPinPair.Add(order.GetAt(i));
}

// Sorts pins, vias and segments by net name and makes a signal from each net with at least two
// pins. IndexSegmentEnds and ConvertVias must have run, since the traces and route points look up
// their maps.
bool qePcbTransUtilPAD::ConvertSignals() {
  if (pBoard == nullptr) return false;
  struct Net {
    qeContainerVector<qeInstPin*> pins;
    qeContainerVector<qeInstVia*> vias;
    qeContainerVector<qeNetSeg*> segs;
  };
  qeContainerMap<qeString, Net*> nets;  // text order
  // Returns null for an empty name, so objects without a net are left out. The reference into the
  // map lets the first use of a name store the new group in place.
  auto net = [&nets](const qeString& name) -> Net* {
    if (name.IsEmpty()) return nullptr;
    Net*& n = nets[name];
    if (n == nullptr) n = new Net();
    return n;
  };
  const auto& children = pBoard->GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    qeCadPcb* child = children.GetAt(i);
    if (child == nullptr) continue;
    const uint32_t code = child->GetTypeCode();
    // Only pins inside components are gathered, as the name of a pin in a pair needs its
    // component.
    if (code == QE_TYPE_INSTCOMP) {
      const auto& pins = static_cast<qeInstComp*>(child)->GetPins();
      for (int32_t k = 0; k < pins.GetCount(); ++k)
        if (qeInstPin* pin = pins.GetAt(k))
          if (Net* n = net(pin->GetNetName())) n->pins.Add(pin);
    } else if (code == QE_TYPE_INSTVIA) {
      auto* via = static_cast<qeInstVia*>(child);
      if (Net* n = net(via->GetNetName())) n->vias.Add(via);
    } else if (code == QE_TYPE_NETSEG || code == QE_TYPE_NETSEGARC) {
      auto* seg = static_cast<qeNetSeg*>(child);
      if (Net* n = net(seg->GetNetName())) n->segs.Add(seg);
    }
  }
  for (auto it = nets.GetIterator(); it.GetNode() != nullptr; it++) {
    const Net* n = it.GetNode()->value;
    // A pin pair needs two ends, so a net with fewer pins makes no signal.
    if (n->pins.GetCount() < 2) continue;
    auto* signal = new qePadsSignal();
    vecSignal.Add(signal);
    signal->Convert(it.GetNode()->key, n->pins, n->vias, n->segs);
  }
  for (auto it = nets.GetIterator(); it.GetNode() != nullptr;) delete it.GetNext();
  return true;
}

}  // namespace qeLibrary
