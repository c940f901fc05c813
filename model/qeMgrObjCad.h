// qeMgrObjCad: the per-design lists of objects keyed by mode bits
// (selection 1, highlight 2, 4, hidden 8, hover 16, move 32, mark 128), kept
// in step with the same bits in the objects' flag words. The lists hold
// pointers only; they never own or delete objects.
//
// Invariant: an object is in the list of a bit exactly when the bit is set
// in its flag word, except after RemoveObject (lists left, bits kept) and
// after a pick that fills a list without setting the bit.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/qeContainerLinear.h"
#include "foundation/qeContainerMap.h"
#include "foundation/qeContainerVector.h"
#include "foundation/qeString.h"
#include "geometry/qePoint.h"
#include "geometry/qeRect.h"

namespace qeLibrary {

namespace selhit {
struct GatherTests;
}

// The picks' filters.
class qeCadFilter;
class qePcbFilter;
class qeSchFilter;

class qeCadNet;
class qeCadPcb;
class qeLibComp;
class qeObjCad;
class qeSchNet;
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
  // Takes the object out of every list it is in; the flag word is not
  // changed. The board calls it before it deletes a child, so a list filled
  // by a pick that set no bit must let go of the object as well.
  void RemoveObject(qeObjCad* object);
  // RemoveObject for many objects at once, walking each list once.
  void RemoveObjects(const std::vector<qeObjCad*>& objects);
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
  // The schematic net of the first listed object (the selection when
  // `objects` is null) that leads to one: a single-pin instance through its
  // pin, a pin, a same-net group through its first net, a net itself, a wire
  // segment through its owning net. The net's name goes to `name`; null,
  // with `name` untouched, when no object leads to a net.
  qeSchNet* GetSelectedSchNet(qeString& name, const ObjectList* objects = nullptr) const;
  // The same-net groups on every sheet of the schematic whose name is the
  // net name of a listed object (a group, a pin, a single-pin instance or a
  // label of one) get highlight bit 2: on for `how` 1, off for 0, and for 2
  // each group toggled on its own. Nothing when either pointer is null or
  // for any other `how`.
  void HighlightSchSameNets(const qeSchematic* schematic, const ObjectList* objects, int how);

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
  // The candidates of the last gather. Taking them for writing drops the
  // gather's type table: whoever writes may put other objects in.
  qeContainerVector<qeCadPcb*>& GetCandidates() {
    m_candidateCodes.clear();
    return m_candidates;
  }
  const qeContainerVector<qeCadPcb*>& GetCandidates() const { return m_candidates; }
  // The type codes of the gathered candidates, read by the gather once, so
  // each per-type test passes over the others without reading them (a
  // whole-board pick walks every object of the board seven times). Null
  // unless the table covers the first `candidateCount` slots as they are.
  const uint32_t* GetCandidateCodes() const {
    return candidateCount >= 0 && m_candidateCodes.size() >= static_cast<size_t>(candidateCount)
               ? m_candidateCodes.data()
               : nullptr;
  }
  int32_t candidateCount = 0;
  int32_t pointCount = 0;
  qeContainerMap<qeString, bool>& GetNetNames() { return m_netNames; }
  qeCadPcb* gerberBest = nullptr;
  int32_t gerberBestLayer = 4094;

  // Duplicate checks of the picks mark objects (qeObjCad::GetPickMark)
  // with a generation of their own; a new one each time, never 0.
  static uint32_t NewPickMark();
  // While a board pick runs, its list and the generation its checks share:
  // the objects of `list` up to node `marked` (none yet when null) carry
  // `generation`, so each per-type test marks only what the list gained
  // since the last one instead of the whole list. `list` is null outside a
  // pick. A pick that sets its mode's bits and whose tests never read them
  // gives them in `bits`: each object gets them when it is stamped, while
  // its line is at hand, instead of in a walk of the whole list afterwards.
  struct MarkRun {
    const ObjectList* list = nullptr;
    uint32_t generation = 0;
    ObjectList::Node* marked = nullptr;
    bool nullListed = false;
    uint32_t bits = 0;
  };
  MarkRun& GetMarkRun() { return m_markRun; }

  // ---- picking
  // Combination modes of the picks: 0 empties the target list first and
  // sets the mode bit on what it finds; 2 empties it and sets no bits (the
  // caller only wants the list); any other value adds to the list.
  static constexpr int COMBINE_REPLACE = 0;
  static constexpr int COMBINE_LIST_ONLY = 2;

  // Fills the list of the filter's mode (1, 2, 4, 8, 16 or 128) with what
  // the filter picks on the board, types in a fixed order; a point pick
  // without a name pattern stops at the first type that has a hit. Null
  // without board or filter or for another mode. A non-null scratch buffer
  // replaces the manager's.
  ObjectList* PickPcb(qePcbFilter* filter, qeContainerVector<qePoint>* scratch, int combine);
  // The same on the schematic's searched sheets. A one-point pick keeps,
  // of what it adds, only the object with the smallest box.
  ObjectList* PickSch(qeSchFilter* filter, qeContainerVector<qePoint>* scratch, int combine);
  // Appends the hits of the via, segment, pin, component, fill and label
  // tests to the caller's list: no bits, no stop, no bounds check.
  ObjectList* CollectPcb(qePcbFilter* filter, qeContainerVector<qePoint>* scratch,
                         ObjectList* target);
  // Select what a pick finds (the selection is emptied first unless
  // `keep`); a component ends the objects taken from one board pick. With
  // `retry`, a click that finds nothing is tried again with every type but
  // nets and guides (straight segments on Gerber boards; groups and wire
  // segments on schematics); the filter's exclusion state is restored
  // afterwards. The filter's mode is left at 1. The selection list, or null
  // when the pick cannot run.
  ObjectList* SelectPcb(qePcbFilter* filter, qeContainerVector<qePoint>* scratch, bool keep,
                        int32_t unused, bool retry);
  ObjectList* SelectSch(qeSchFilter* filter, qeContainerVector<qePoint>* scratch, bool keep,
                        int32_t unused, bool retry);
  // By rectangle: every selected object touching one of the filter's
  // rectangles is deselected. Otherwise the first object of a pick that is
  // selected is. The filter's mode is left at 1.
  void DeselectPcb(qePcbFilter* filter, qeContainerVector<qePoint>* scratch, bool byRect);
  void DeselectSch(qeSchFilter* filter, qeContainerVector<qePoint>* scratch, bool byRect);
  // The pointer (the filter's points) lies on a marked object.
  bool HitTestMarked(const qePcbFilter* filter, int32_t unused1, int32_t unused2);
  // The board filter's point test for the object's type.
  bool HitTestObject(const qePcbFilter* filter, const qeObjCad* object);
  // Appends the design nets named in the net-name set, in byte order.
  void AddNetsByName(ObjectList* target);
  // Appends the design nets whose names match the filter's pattern (with
  // geometry only while the list is empty), or, with neither pattern nor
  // geometry, every net not hidden. Null without a net manager.
  ObjectList* AddNetsByText(const qeCadFilter* filter, ObjectList* target);
  // The filter's name test on one text.
  static bool MatchText(const qeCadFilter& filter, const qeString& text);
  // An empty pattern passes everything; otherwise the object's own names,
  // then the values of the attributes the filter lists for its type.
  static bool MatchName(const qeCadFilter& filter, const qeObjCad* object);

 private:
  // The board's objects that the first point or rectangle may hit (every
  // child without either) into the candidate buffer, and their type table.
  // With `tests`, each candidate is handed to them as it is read.
  void XGatherCandidates(const qeCadFilter& filter, const selhit::GatherTests* tests = nullptr);
  // The finding alone; true when it typed what it found as well.
  bool XFindCandidates(const qeCadFilter& filter, const selhit::GatherTests* tests);
  // The list a pick of the mode fills (null for a mode no pick fills),
  // emptied as the combination mode says, with the scratch buffer in place.
  ObjectList* XBeginPick(int mode, qeContainerVector<qePoint>* scratch, int combine);
  // The pick steps after the target list has been prepared.
  ObjectList* XRunPcb(const qePcbFilter& filter, ObjectList& target, int combine);
  ObjectList* XRunSch(const qeSchFilter& filter, ObjectList& target, int combine);
  ObjectList* XPickListOnly(qePcbFilter* filter, qeContainerVector<qePoint>* scratch,
                            ObjectList& local);
  ObjectList* XPickListOnly(qeSchFilter* filter, qeContainerVector<qePoint>* scratch,
                            ObjectList& local);
  bool XPickIntoLocal(const qeCadFilter* filter, bool haveDesign,
                      qeContainerVector<qePoint>* scratch, ObjectList& local);
  static void XSetBits(ObjectList& target, int mode);
  // Whether a pick in the mode may set the mode's bits while it runs: no
  // test of such a pick reads them.
  bool XBitsWhileRunning(int mode, int combine, bool adding) const;

  static int ListIndex(int mode);

  ObjectList m_lists[kListCount];
  qeContainerVector<qePoint>* m_pScratch = nullptr;
  qeContainerVector<qeCadPcb*> m_candidates;
  std::vector<uint32_t> m_candidateCodes;
  qeLibComp* m_pBoard = nullptr;
  qeSchematic* m_pSchematic = nullptr;
  qeContainerMap<qeString, bool> m_netNames;
  MarkRun m_markRun;
  // The generation of the last board pick's marks.
  uint32_t m_lastRunGeneration = 0;
};

}  // namespace qeLibrary
