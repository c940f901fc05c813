// qeNetTrace: the derived path that chains the segments of one routed
// connection. The board builds traces after loading and never writes them
// with its children.
#pragma once

#include <cstdint>

#include "foundation/qeContainerVector.h"
#include "geometry/qePolygon.h"
#include "model/qeNetSeg.h"

namespace qeLibrary {

class qeNetConn;

class qeNetTrace : public qePcbNet, public qePolygon {
 public:
  explicit qeNetTrace(qeObjCad* owner = nullptr);
  // A trace is an ordinary heap object: the outline's own allocation (for
  // outlines made with their vertices) does not apply.
  static void* operator new(size_t bytes) { return ::operator new(bytes); }
  static void operator delete(void* trace) noexcept { ::operator delete(trace); }

  // The net record, the width, the two reserved values, then the segments
  // as a count and one typed record per entry (0 alone for an empty one).
  // The outline is not stored.
  void Write(qeArchive& archive) const override;
  // Reads each segment as the class its code names (straight, arc, wire or
  // guide); any other code stops the read. The trace owns the segments it
  // reads this way.
  void Read(qeArchive& archive) override;
  // Net reset; outline emptied, width 0, the segment vector emptied.
  void Reset() override;
  void Transform(const qeTransform&) override {}
  // The outline's bounds, ordered, grown by half the width.
  void XUpdateBoundBox() override;
  bool IsEmpty() const { return GetCount() == 0; }
  // A trace is never copied: null.
  qeNetTrace* Clone() const override { return nullptr; }
  ~qeNetTrace() override;

  double GetWidth() const { return m_width; }
  void SetWidth(double width) { m_width = width; }
  int32_t GetReserved(int which) const { return which == 0 ? m_reserved0 : m_reserved1; }
  void SetReserved(int32_t first, int32_t second) {
    m_reserved0 = first;
    m_reserved1 = second;
  }
  // The chained segments in path order; the board owns them.
  const qeContainerVector<qeNetSeg*>& GetSegments() const { return m_segments; }
  void AddSegment(qeNetSeg* segment) { m_segments.Add(segment); }
  // Room for `count` segments in all, for a builder that knows them.
  void ReserveSegments(int32_t count) {
    if (count > m_segments.GetCapacity()) m_segments.SetCapacity(count);
  }
  // Takes a segment out of the chain (it is not deleted).
  void RemoveSegment(qeNetSeg* segment) { m_segments.Remove(segment); }

  // Length along the path: arcs count with their arc length.
  double GetLength() const;
  // Stored as the attribute "Distance to the destination" ("%lf" form).
  void SetDistanceToDestination(double value);
  // That attribute as a number; 0 when absent.
  double GetDistanceToDestination() const;

  qeNetConn* GetStartConnection() const { return m_pStartConn; }
  void SetStartConnection(qeNetConn* conn) { m_pStartConn = conn; }
  qeNetConn* GetEndConnection() const { return m_pEndConn; }
  void SetEndConnection(qeNetConn* conn) { m_pEndConn = conn; }

 private:
  void XDeleteOwnedSegments();

  double m_width = 0;
  int32_t m_reserved0 = 0;
  int32_t m_reserved1 = 0;
  qeContainerVector<qeNetSeg*> m_segments;
  // Segments that this trace read from an archive and therefore owns; the
  // board's own segments are never owned by a trace.
  qeContainerVector<qeNetSeg*> m_ownedSegments;
  qeNetConn* m_pStartConn = nullptr;
  qeNetConn* m_pEndConn = nullptr;
};

}  // namespace qeLibrary
