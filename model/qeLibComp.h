// qeLibComp, the library component: a footprint's pins, shapes and texts in
// its own coordinates. It is also the container part of the board, which
// derives from it: adding and removing children, the maps of components,
// pins and vias, the net queries, the extents and the record with its
// children.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/qeContainerLinear.h"
#include "foundation/qeContainerMap.h"
#include "foundation/qeContainerVector.h"
#include "foundation/qeNameTable.h"
#include "model/qePcbLib.h"

namespace qeLibrary {

class qeInstComp;
class qeInstPin;
class qeInstVia;
class qeLibStack;
class qeMgrObjCad;
class qeMgrPart;
class qeMgrPcbLib;
class qeNetSeg;

class qeLibComp : public qePcbLib {
 public:
  using ViaList = qeContainerVector<qeInstVia*>;

  // Kind whose top byte marks a footprint that is a piece of board outline.
  static constexpr int32_t KIND_SUB_BOARD_BYTE = 0x02;
  // Layer of the place outline on the top.
  static constexpr int32_t LAYER_PLACE_OUTLINE_TOP = 0x1000D001;

  explicit qeLibComp(qeObjCad* owner = nullptr) : qeLibComp(owner, QE_TYPE_LIBCOMP) {}
  ~qeLibComp() override;

  // The library-item record, the children (derived traces left out and not
  // counted), package class, kind, extra number and next pin index.
  void Write(qeArchive& archive) const override;
  // Reads the children (the maps are emptied and stay empty until Link)
  // and updates the box.
  void Read(qeArchive& archive) override;
  // Deletes every child and empties the maps; kind, pin padstack and extra
  // number zero. The package class and next pin index stay.
  void Reset() override;
  void Transform(const qeTransform& transform) override;
  // The merge of the children's boxes.
  void XUpdateBoundBox() override;
  // Registers and links every child; the pin padstack becomes the padstack
  // of the last pin. Nothing for the board itself.
  void Link(qeCadPcb* board) override;
  // Takes the child over (even when its type is not accepted, which is
  // reported and answered false).
  bool AddChild(qeCadPcb* object) override;
  // Removes the child from the list and from the maps, and deletes it.
  bool RemoveChild(qeCadPcb* object) override;
  bool IsEmpty() const override { return m_children.GetCount() == 0; }
  void NormalizeAngles() override;
  qeLibComp* Clone() const override;

  // What a board keeps and a library component has not.
  virtual qeMgrPcbLib* GetLibraryManager() const { return nullptr; }
  virtual qeMgrPart* GetPartManager() const { return nullptr; }
  virtual qeMgrObjCad* GetSelectionManager() const { return nullptr; }

  const qeContainerVector<qeCadPcb*>& GetChildren() const { return m_children; }
  // Gives back the child array's unused slots: a reader calls it once a
  // component's last child is in, since the array grows by doubling. The
  // children stay as they are.
  void TrimChildren() {
    if (m_children.GetCapacity() > m_children.GetCount()) m_children.SetCapacity(m_children.GetCount());
  }
  // Grows whenever the children may have changed (added, removed, replaced
  // or their names re-entered), so an index built over them can tell it is
  // out of date without being told.
  uint64_t GetChildEdits() const { return m_childEdits; }
  int32_t GetPackageClass() const { return m_packageClass; }
  void SetPackageClass(int32_t value) { m_packageClass = value; }
  int32_t GetKind() const { return m_kind; }
  void SetKind(int32_t kind) { m_kind = kind; }
  qeLibStack* GetPinPadstack() const { return m_pinPadstack; }
  double GetExtraNumber() const { return m_extraNumber; }
  void SetExtraNumber(double value) { m_extraNumber = value; }
  int32_t GetNextPinIndex() const { return m_nextPinIndex; }
  qeInstPin* FindPin(const qeString& number) const { return m_pins.Lookup(number); }
  // The vias of a padstack name in insertion order; null when none.
  const ViaList* FindVias(const qeString& name) const { return m_vias.Lookup(name); }

  // The component of the reference designator (any case). Loose lookups
  // also try the designator without trailing capital letters (U12A finds
  // U12) and without a trailing "-digits" part (R5-2 finds R5).
  qeInstComp* FindComponent(const qeString& refdes, bool loose) const;
  // The box of the board-outline children and of placed sub-boards; false
  // when nothing was found (the rectangle is then all zero).
  bool GetBoardOutlineRect(qeRect& rect) const;
  // Merges into `rect` the boxes of what lies on the layer (with the outer
  // layers swapped when mirrored); true when anything was found.
  bool GetLayerExtent(int32_t layerId, qeRect& rect, const qeTransform& transform,
                      bool mirrored) const;
  // False when some pin's padstack never flips.
  bool AllPinStacksFlip() const;
  int32_t CountReviews() const;
  int32_t CountNetPins(const qeString& net) const;
  int32_t CountNetVias(const qeString& net) const;
  void CountPinsPerNet(qeContainerMap<qeString, int32_t>& counts) const;
  void CountViasPerNet(qeContainerMap<qeString, int32_t>& counts) const;
  // Every "refdes.pin" key of the pins of the net, mapped to itself.
  void CollectPinKeysOfNet(const qeString& net, qeContainerMap<qeString, qeString>& keys) const;
  void CollectPinsByNet(qeContainerMap<qeString, qeContainerLinear<qeInstPin*>*>& pins) const;
  int32_t CountNetFills(const qeString& net) const;
  int32_t CountNetGuides(const qeString& net) const;
  // Straight, wire and arc segments (not guides).
  int32_t CountNetSegments(const qeString& net) const;
  // The summed length of the net's segments, guides included.
  double GetNetLength(const qeString& net) const;
  void CountGuidesPerNet(qeContainerMap<qeString, int32_t>& counts) const;
  // Appends every segment to the list of its net (lists made when absent;
  // the caller owns them).
  void CollectSegmentsByNet(qeContainerMap<qeString, qeContainerLinear<qeNetSeg*>*>& lists) const;
  // Adds a place outline on the top around the pins (or the whole
  // footprint) unless one is there; true when one was added.
  bool EnsurePlaceOutline();

  void CopyFrom(const qeLibComp& other);

  // Per-class reader of library components.
  static void ReadObject(qeArchive& archive, qeCadPcb*& slot);

 protected:
  qeLibComp(qeObjCad* owner, uint32_t typeCode) : qePcbLib(owner, typeCode) {}
  // Enters the child into the maps; false for a type the container does not
  // hold (reported).
  bool RegisterChild(qeCadPcb* object);
  // Enters the placed components among the children under their
  // designators, in child order, as registering each of them does. It reads
  // only the children's type codes and designators and writes only the
  // designator table, so it may run beside links that touch neither; the
  // registration that follows then passes over the components
  // (RegisterFiledChild).
  void FileComponents();
  // RegisterChild for a child whose designator FileComponents entered.
  bool RegisterFiledChild(qeCadPcb* object);
  // Takes the child out of every map that points at it, so nothing finds
  // it once it is gone. Its name may have changed since it was entered.
  void UnregisterChild(qeCadPcb* object);
  // Empties the maps; the children stay.
  void ClearNameMaps() { XClearMaps(); }
  // The children for a derived container that edits slots in place.
  qeContainerVector<qeCadPcb*>& EditChildren() {
    ++m_childEdits;
    return m_children;
  }

 private:
  void XDeleteChildren();
  void XClearMaps();
  int32_t XCountNetChildren(const qeString& net, bool (*accept)(uint32_t)) const;

  qeContainerVector<qeCadPcb*> m_children;
  uint64_t m_childEdits = 0;
  int32_t m_packageClass = 0;
  int32_t m_kind = 0;
  qeLibStack* m_pinPadstack = nullptr;
  double m_extraNumber = 0;
  qeContainerMap<qeString, qeInstPin*> m_pins;
  qeContainerMap<qeString, ViaList*> m_vias;
  // By the designator in capitals: a board's link enters every component,
  // and a hashed table of flat arrays spares it a tree of string nodes.
  qeNameTable<qeInstComp*> m_components;
  // The placed components among the children when they were last read and
  // their designators' bytes: the room the designator table is given when
  // the components are filed (only a hint; the table grows past it).
  struct FilingRoom {
    size_t names = 0;
    size_t bytes = 0;
  } m_filingRoom;
  int32_t m_nextPinIndex = 1;
};

// The library manager of a board (null for anything else).
qeMgrPcbLib* qeGetBoardLibrary(const qeCadPcb* board);
// The part manager of a board (null for anything else).
qeMgrPart* qeGetBoardParts(const qeCadPcb* board);

}  // namespace qeLibrary
