// Connection points and their manager: an index from board positions to the
// pins, vias, trace ends and guide ends that meet there within a range of
// conductor layers. Rebuilt from the board's children; never stored beyond
// the layer count.
#pragma once

#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "foundation/qeContainerMap.h"
#include "foundation/qeContainerVector.h"
#include "geometry/qeMath.h"
#include "geometry/qePoint.h"
#include "model/qeNetSeg.h"

namespace qeLibrary {

class qeInstComp;
class qeInstVia;
class qeNetTrace;
class qePagesAhead;

// The objects that meet at one point, in the order they were added; not
// owned. Nearly every point holds one or two (a pin alone, a via and a
// trace end): those lie in the point itself, and a board's hundreds of
// thousands of points are made and freed without a heap block each; a third
// object moves them all to an array of their own. A bad index is reported
// and reads null; without memory an object is reported and not added.
class qeConnObjects {
 public:
  qeConnObjects() = default;
  qeConnObjects(const qeConnObjects&) = delete;
  qeConnObjects& operator=(const qeConnObjects&) = delete;
  ~qeConnObjects() { RemoveAll(); }

  int32_t GetCount() const { return m_count; }
  qeCadPcb* GetAt(int32_t index) const;
  void Add(qeCadPcb* object);
  // The later objects move up one place.
  void RemoveAt(int32_t index);
  // Empties the list and releases its array.
  void RemoveAll();

 private:
  static constexpr int32_t kInPlace = 2;
  bool XInPlace() const { return m_capacity == kInPlace; }
  qeCadPcb* const* XItems() const { return XInPlace() ? m_inPlace : m_items; }
  qeCadPcb** XItems() { return XInPlace() ? m_inPlace : m_items; }

  union {
    qeCadPcb* m_inPlace[kInPlace] = {nullptr, nullptr};
    qeCadPcb** m_items;
  };
  int32_t m_count = 0;
  int32_t m_capacity = kInPlace;
};

// One position where objects meet. The point's z holds the lowest and its r
// the highest layer of the span (as doubles); a new point has the empty span
// 4294967295 to 0.
class qeNetConn : public qePcbNet {
 public:
  explicit qeNetConn(qeObjCad* owner = nullptr);

  // The four values of the point (x, y, lowest, highest).
  void Write(qeArchive& archive) const override;
  void Read(qeArchive& archive) override;
  // Mark 0, object list emptied.
  void Reset() override;
  void Transform(const qeTransform&) override {}
  void XUpdateBoundBox() override {}
  void Link(qeCadPcb*) override {}
  // A new point with the same mark and nothing else.
  qeNetConn* Clone() const override;

  const qePoint& GetPoint() const { return m_point; }
  void SetPosition(double x, double y) {
    m_point.x = x;
    m_point.y = y;
  }
  uint32_t GetLowestLayer() const { return static_cast<uint32_t>(m_point.z); }
  uint32_t GetHighestLayer() const { return static_cast<uint32_t>(m_point.r); }
  // The layer, taken as unsigned, lies within the span.
  bool HoldsLayer(uint32_t layer) const;
  // Widens the span to cover lowest to highest.
  void Widen(uint32_t lowest, uint32_t highest);
  int32_t GetMark() const { return m_mark; }
  void SetMark(int32_t mark) { m_mark = mark; }
  // The objects that meet here in the order they were added; not owned.
  const qeConnObjects& GetObjects() const { return m_objects; }
  void AddObject(qeCadPcb* object) { m_objects.Add(object); }
  // Every entry of the object goes (a guide may meet a point twice).
  void RemoveObject(qeCadPcb* object);

 private:
  friend class qeMgrNetConn;

  int32_t m_mark = 0;
  qeConnObjects m_objects;
  qePoint m_point;
  // The manager's next point at the same position, in the order added.
  qeNetConn* m_pNextAtPosition = nullptr;
};

// A connection point's position as the manager's map key: x and y only, a
// point's four values being twice the size for two that are always 0.
struct qeConnKey {
  double x = 0;
  double y = 0;
};

// The order a position with z = r = 0 has as a point (qePoint's == and <
// with the tolerance), in one pass the compiler can inline: the map is
// searched once per pin, via and trace end of a board.
template <>
struct qeMapKeyOrder<qeConnKey> {
  static int Compare(const qeConnKey& a, const qeConnKey& b) {
    const double dx = std::fabs(a.x - b.x);
    const double dy = std::fabs(a.y - b.y);
    if (dx < QE_TOLERANCE && dy < QE_TOLERANCE) return 0;
    if (dx >= QE_TOLERANCE) {
      if (a.x < b.x) return -1;
      if (a.x > b.x) return 1;
    }
    if (dy >= QE_TOLERANCE) {
      if (a.y < b.y) return -1;
      if (a.y > b.y) return 1;
    }
    // Unequal, yet neither value orders (a NaN): after, as a point would be.
    return 1;
  }
  static void Store(qeConnKey& stored, const qeConnKey& key) { stored = key; }
};

class qeMgrNetConn : public qeInterfaceSerialize {
 public:
  qeMgrNetConn();
  qeMgrNetConn(const qeMgrNetConn&) = delete;
  qeMgrNetConn& operator=(const qeMgrNetConn&) = delete;
  ~qeMgrNetConn() override;

  // The layer count alone.
  void Write(qeArchive& archive) const override;
  void Read(qeArchive& archive) override;
  // Layer count 0; every point deleted. The pins, vias, traces, segments and
  // guides that pointed at a deleted point lose that pointer, so none of
  // them is left dangling.
  virtual void Reset();

  int32_t GetLayerCount() const { return m_layerCount; }
  void SetLayerCount(int32_t count) { m_layerCount = count; }
  int32_t GetPositionCount() const { return static_cast<int32_t>(m_firsts.size()); }
  // Room for about this many positions, so a board's worth of them does not
  // regrow the index on the way; no memory leaves the manager as it was.
  void ReservePositions(int32_t count);
  // Room for this many new points in one block, so a step that makes a
  // board's worth of them does not take them a block at a time; its pages
  // are provided on a thread of its own until what is returned goes. Null
  // when nothing was reserved (without memory nothing changes) and when
  // the block was taken but its helper could not be made.
  std::unique_ptr<qePagesAhead> ReservePoints(int32_t count);

  // The first point at (x, y) whose span holds the layer; null when none.
  qeNetConn* FindConnection(double x, double y, uint32_t layer) const;
  // The point for a span at a position: an existing one that holds any
  // layer of the span (the last conductor layer counted as 4094), else a new
  // one; widened to the span. Null when lowest > highest.
  qeNetConn* FindOrAddConnection(uint32_t lowest, uint32_t highest, double x, double y);

  // Asks memory for what a lookup of the position reads, a step at a time
  // (`step` 0: the index slot, 1: the position's entry, 2: its first point,
  // each once the step before has arrived): a walk over scattered objects
  // calls it for the objects some places ahead. Changes nothing.
  void AskPosition(double x, double y, int step) const;

  // A pin or via with its padstack's build-up span (0x60005000 without a
  // padstack).
  void AddVia(qeInstVia* via);
  // The pins of a placed component.
  void AddComponentPins(qeInstComp* component);
  // Both ends of a trace on its layer, and the segments that start or end
  // there.
  void AddTraceEnds(qeNetTrace* trace);
  // Both ends of a guide, each on its own layer.
  void AddGuideEnds(qeNetSegGuide* guide);
  // Takes an object that is about to be deleted out of every point that
  // lists it (a component with its pins), and out of the trace that chains
  // it, so nothing the manager reaches later points at it.
  void ForgetObject(qeCadPcb* object);

 private:
  struct stConnBlock;
  class stExactIndex;

  // The first point at the position; null when none. `fits` (when given)
  // is set when the exact index found none and the position fits it.
  qeNetConn* XFirstAt(double x, double y, bool* fits = nullptr) const;
  // Files a new position's first point; false (reported) without memory,
  // the manager then as it was. `fits`: XFirstAt has just found the
  // position fits the exact index, nothing filed since.
  bool XAddPosition(double x, double y, qeNetConn* first, bool fits = false);
  // From now on the positions are kept in the ordered map, filed in the
  // order they came; the caller holds m_switching.
  void XUseOrderedMap() const;

  void XAttachVia(qeInstVia* via, uint32_t lowest, uint32_t highest);
  static void XForgetConnection(qeCadPcb* object, const qeNetConn* conn);
  // A new point in the current block (a new block when it is full); null,
  // reported, without memory.
  qeNetConn* XNewConnection();
  // Destroys the point made last, which nothing refers to yet.
  void XDropNewest(qeNetConn* conn);

  int32_t m_layerCount = 0;
  // The first point at each position, in the order the positions came; the
  // others there follow it through their chain.
  std::vector<qeNetConn*> m_firsts;
  // Positions are equal within the tolerance, an order a hash cannot keep.
  // While every x is either equal to each other x or at least the
  // tolerance away from it, and so every y, that order is the exact order
  // of (x, y) and an exact hash finds what the ordered map would: the
  // positions are hashed (a board has one at every pin, via and trace end,
  // and the map's search was most of the connection step). The first
  // position or query nearer than that to another turns the manager over
  // to the ordered map for good, filled in the same order, so it finds
  // what it always found.
  std::unique_ptr<stExactIndex> m_exact;
  mutable qeContainerMap<qeConnKey, qeNetConn*> m_points;
  mutable std::atomic<bool> m_ordered{false};
  mutable std::mutex m_switching;
  // Where the points live, newest block first; they go all together.
  stConnBlock* m_pBlocks = nullptr;
};

}  // namespace qeLibrary
