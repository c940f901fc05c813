// qeMgrPcbLib, the library manager: owns every library item of one design
// (components, padstacks, pads and holes), finds them by name without regard
// to letter case, and makes the standard pads and holes that readers need
// when a source gives only a shape and a size.
#pragma once

#include <cstdint>

#include "foundation/qeContainerMap.h"
#include "foundation/qeContainerVector.h"
#include "foundation/qeNameTable.h"
#include "foundation/qeObject.h"
#include "foundation/qeString.h"

namespace qeLibrary {

class qeCadPcb;
class qeLibComp;
class qeLibHole;
class qeLibPad;
class qeLibStack;
class qePcbLib;

class qeMgrPcbLib : public qeInterfaceSerialize {
 public:
  // Items by name in small letters: every placed component, pin and via of
  // a board asks once when it is linked.
  using ItemMap = qeNameTable<qePcbLib*>;

  qeMgrPcbLib() = default;
  qeMgrPcbLib(const qeMgrPcbLib&) = delete;
  qeMgrPcbLib& operator=(const qeMgrPcbLib&) = delete;
  ~qeMgrPcbLib() override { Reset(); }

  // A 32-bit count, then every item as its typed record.
  void Write(qeArchive& archive) const override;
  // Meant for an empty manager: reads the items and rebuilds the index (a
  // later item of a kind and name takes the entry).
  void Read(qeArchive& archive) override;
  // Deletes every item.
  virtual void Reset();

  // Registers the item by its kind; false for null, for an unknown kind and
  // for a name its kind already holds (the caller keeps the item then).
  bool Add(qePcbLib* item);
  bool AddComp(qeLibComp* item);
  bool AddStack(qeLibStack* item);
  bool AddPad(qeLibPad* item);
  bool AddHole(qeLibHole* item);

  // The item of the kind under the name in any letter case; null when none.
  qeLibComp* FindComp(const qeString& name) const;
  qeLibStack* FindStack(const qeString& name) const;
  qeLibPad* FindPad(const qeString& name) const;
  qeLibHole* FindHole(const qeString& name) const;
  // The same by the item's type code.
  qePcbLib* FindItem(uint32_t libCode, const qeString& name) const;
  // The first item of any kind whose name is exactly the text.
  qePcbLib* FindLib(const qeString& name) const;

  // Links every item except pads and holes and updates its box.
  void LinkAll(qeCadPcb* board);
  void NormalizeAngles();

  // The pad of the standard name of the shape and size, made and registered
  // when absent; null for a shape kind or unit without a standard name.
  qeLibPad* FindOrCreateStandardPad(int32_t shapeKind, int32_t unit, int32_t designKind,
                                    double width, double height, double offsetX, double offsetY);
  // The same for drill holes ("_np" marks one that is not plated).
  qeLibHole* FindOrCreateStandardHole(bool plated, int32_t designKind, int32_t unit, double width,
                                      double height, double offsetX, double offsetY);
  // The unitless name readers give their own holes; "_np" for plating code 4.
  static bool FormatHoleName(int32_t platingCode, double width, double height, double offsetX,
                             double offsetY, qeString& name);
  // The standard pad name, or false for a shape kind or unit without one.
  static bool FormatPadName(int32_t shapeKind, int32_t unit, double width, double height,
                            double offsetX, double offsetY, qeString& name);

  const qeContainerVector<qePcbLib*>& GetItems() const { return m_items; }
  const qeContainerVector<qePcbLib*>& GetComps() const { return m_comps; }
  const qeContainerVector<qePcbLib*>& GetStacks() const { return m_stacks; }
  const qeContainerVector<qePcbLib*>& GetPads() const { return m_pads; }
  const qeContainerVector<qePcbLib*>& GetHoles() const { return m_holes; }

  // Reads a presence word and, when it is set, the manager (made when the
  // pointer is null; the caller owns it).
  static void ReadObject(qeArchive& archive, qeMgrPcbLib*& manager);

 private:
  // The kind's vector and map for a library code; false for other codes.
  bool XKind(uint32_t code, qeContainerVector<qePcbLib*>*& list, ItemMap*& map);
  const ItemMap* XMap(uint32_t code) const;
  bool XAdd(qePcbLib* item);
  void XRebuildIndex();

  qeContainerVector<qePcbLib*> m_items;
  qeContainerVector<qePcbLib*> m_comps;
  qeContainerVector<qePcbLib*> m_stacks;
  qeContainerVector<qePcbLib*> m_pads;
  qeContainerVector<qePcbLib*> m_holes;
  ItemMap m_compMap;
  ItemMap m_stackMap;
  ItemMap m_padMap;
  ItemMap m_holeMap;
};

}  // namespace qeLibrary
