// qeMgrObjCad: the per-design lists of objects keyed by mode bits
// (selection 1, highlight 2, 4, hidden 8, hover 16, move 32, mark 128), kept
// in step with the same bits in the objects' flag words. The lists hold
// pointers only; they never own or delete objects.
//
// Invariant: an object is in the list of a bit exactly when the bit is set
// in its flag word, except after RemoveObject (lists left, bits kept).
#pragma once

#include <cstdint>

#include "foundation/qeContainerLinear.h"
#include "foundation/qeContainerMap.h"
#include "foundation/qeContainerVector.h"
#include "foundation/qeString.h"
#include "geometry/qePoint.h"
#include "geometry/qeRect.h"

namespace qeLibrary {

class qeCadNet;
class qeCadPcb;
class qeLibComp;
class qeObjCad;
class qeSchematic;

class qeMgrObjCad {
 public:
  using ObjectList = qeContainerLinear<qeObjCad*>;
  static constexpr int kListCount = 7;

  qeMgrObjCad();
  qeMgrObjCad(const qeMgrObjCad&) = delete;
  qeMgrObjCad& operator=(const qeMgrObjCad&) = delete;
  // Empties the lists; objects and their flags are left alone.
  virtual ~qeMgrObjCad();

  // The list of a mode bit (1, 2, 4, 8, 16, 32, 128); null for any other.
  ObjectList* GetList(int mode);
  const ObjectList* GetList(int mode) const;

  // Modes 1, 2, 4 and 8 only. On: sets the bit and appends the object at the
  // tail; an object already carrying the bit is moved to the tail. Off:
  // removes the object and clears the bit when it is set.
  void SetObjectMode(qeObjCad* object, bool on, int mode);
  // Clears the bit on every listed object and empties the list; any mode
  // other than the seven bits does nothing.
  void ClearMode(int mode);
  void ClearSelection() { ClearMode(1); }
  // Takes the object out of the list of every bit it carries; the flag word
  // is not changed.
  void RemoveObject(qeObjCad* object);
  // Empties the lists, then lists every non-null object of the vector, in
  // order, under each of the seven bits it carries. Null does nothing.
  void RebuildFromFlags(const qeContainerVector<qeObjCad*>* objects);
  // Select: the marked objects end up selected, in mark order, at the end
  // of the selection. Deselect: each marked object loses bit 1.
  void SelectMarked(bool select);
  // The box of everything on the board that belongs to the net (any case):
  // pins of placed components, pins, vias and routed net objects. False,
  // leaving `rect` alone, without board or when nothing matches.
  bool GetNetExtent(qeRect& rect, const qeCadNet* net) const;

  // The board's children (qeLibBoard is a qeLibComp); not owned.
  void SetBoard(qeLibComp* board) { m_pBoard = board; }
  qeLibComp* GetBoard() const { return m_pBoard; }
  void SetSchematic(qeSchematic* schematic) { m_pSchematic = schematic; }
  qeSchematic* GetSchematic() const { return m_pSchematic; }

  // Working state of the pick operations.
  qeContainerVector<qePoint>* GetScratch() const { return m_pScratch; }
  void SetScratch(qeContainerVector<qePoint>* scratch) {
    if (scratch != nullptr) m_pScratch = scratch;
  }
  qeContainerVector<qeCadPcb*>& GetCandidates() { return m_candidates; }
  int32_t candidateCount = 0;
  int32_t pointCount = 0;
  qeContainerMap<qeString, bool>& GetNetNames() { return m_netNames; }
  qeCadPcb* gerberBest = nullptr;
  int32_t gerberBestLayer = 4094;

 private:
  static int ListIndex(int mode);

  ObjectList m_lists[kListCount];
  qeContainerVector<qePoint>* m_pScratch = nullptr;
  qeContainerVector<qeCadPcb*> m_candidates;
  qeLibComp* m_pBoard = nullptr;
  qeSchematic* m_pSchematic = nullptr;
  qeContainerMap<qeString, bool> m_netNames;
};

}  // namespace qeLibrary
