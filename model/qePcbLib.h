// qePcbLib, the base of every library item that placed instances refer to by
// name: library components (and the board), padstacks, library pads and
// holes. It carries the item's name, the unit of its coordinates, the design
// kind of the source it came from and an origin.
#pragma once

#include <cstdint>

#include "foundation/qeString.h"
#include "geometry/qePoint.h"
#include "model/qeCadPcb.h"
#include "model/qeTypeCodes.h"

namespace qeLibrary {

class qePcbInst;

// Design kinds whose library geometry is mirrored before it is rotated
// (bits 16-23: 0x01 Allegro, 0x03 Xpedition and the exchange format, 0x07
// GDSII); every other kind rotates first.
bool qeMirrorsBeforeRotating(int32_t designKind);
// Design kinds whose component flips negate the angle (Allegro, Xpedition
// and the exchange format).
bool qeFlipNegatesAngle(int32_t designKind);

class qePcbLib : public qeCadPcb {
 public:
  // Design kind after Reset: no kind test matches it.
  static constexpr int32_t DESIGN_KIND_NONE = 0x1000000;

  // The board-object record, then design kind, unit, origin and name.
  void Write(qeArchive& archive) const override;
  void Read(qeArchive& archive) override;
  // The board-object reset, design kind DESIGN_KIND_NONE, unit 1 (mm),
  // origin zero, name emptied.
  void Reset() override;

  // Takes the child over; the result says whether the item accepts it.
  virtual bool AddChild(qeCadPcb* object) = 0;
  // Removes and deletes a child the item holds.
  virtual bool RemoveChild(qeCadPcb* object) = 0;
  virtual bool IsEmpty() const = 0;
  // Brings the angles of everything held into [0, 360).
  virtual void NormalizeAngles() = 0;

  qeString GetName() const { return m_name; }
  const qeString& Name() const { return m_name; }
  void SetName(const qeString& name) { m_name = name; }
  qePoint GetOrigin() const { return m_origin; }
  void SetOrigin(const qePoint& origin) { m_origin = origin; }
  int32_t GetDesignKind() const { return m_designKind; }
  void SetDesignKind(int32_t kind) { m_designKind = kind; }
  int32_t GetUnit() const { return m_unit; }
  void SetUnit(int32_t unit) { m_unit = unit; }

  // Codes, layers, design kinds, units, origins (within the tolerance) and
  // names (byte-wise) equal.
  bool Equals(const qePcbLib& other) const;
  // Code, owner, flags, box, layer (through GetLayer), design kind, unit,
  // origin and name; the attributes and the object id stay.
  void CopyFrom(const qePcbLib& other);

  // A new instance of this item with no owner, placed at (x, y): a component
  // for a library component, a pin or a via for a padstack (a pin when the
  // padstack is a pin padstack), a pad or a hole instance; null for any
  // other item. The caller owns it; its box is computed when it is added to
  // its owner.
  qePcbInst* CreateInstance(double x, double y, double angle, bool mirror, bool fixed);

  qePcbLib* Clone() const override = 0;

 protected:
  qePcbLib(qeObjCad* owner, uint32_t typeCode) : qeCadPcb(owner, typeCode) {}

 private:
  int32_t m_designKind = 0;
  int32_t m_unit = 0;
  qePoint m_origin;
  qeString m_name;
};

// The library item an object is, or null: known by its code where it
// carries a library item's code, else asked of its class. Placing a pin or
// sizing a pad asks this of an owner, and drawing a whole board does both
// for every pin.
inline const qePcbLib* qeAsPcbLib(const qeObject* object) {
  if (object == nullptr) return nullptr;
  if (qeIsLibCode(object->GetTypeCode())) return static_cast<const qePcbLib*>(object);
  return dynamic_cast<const qePcbLib*>(object);
}

}  // namespace qeLibrary
