// qePcbInst, the base of every placed instance: a board object that puts a
// library item somewhere (a component, a via, a pin, a pad or the hole of a
// padstack). It keeps the placement and the two names through which the
// instance finds its library item after loading, and turns the placement
// into the transform from the item's coordinates into its owner's.
#pragma once

#include <cstdint>

#include "foundation/qeString.h"
#include "geometry/qePoint.h"
#include "geometry/qeTransform.h"
#include "model/qeCadPcb.h"

namespace qeLibrary {

class qePcbLib;
class qeMgrPcbLib;

// The angle rule of every placed object: values within the tolerance of 360
// or above it lose 360, values below 0 by more than the tolerance gain 360,
// so 360 becomes 0 and a hair below 0 stays.
double qeNormalizeAngleValue(double angle);
// [0, 360) by exact steps, without tolerance.
double qeWrapAngleExact(double angle);
// The layer id with numbers 1 and 4094 swapped; class bits kept.
int32_t qeSwapOuterLayer(int32_t layerId);

class qePcbInst : public qeCadPcb {
 public:
  // The board-object record, then geometry name, position, angle, mirror,
  // fixed and link name; archives older than QE_VERSION_CURRENT_BASE hold
  // the legacy order.
  void Write(qeArchive& archive) const override;
  void Read(qeArchive& archive) override;
  // The board-object reset; layer 0, no library item, both names emptied,
  // position, angle, mirror and fixed cleared.
  void Reset() override;
  // The position through the matrix (its radius scaled), the transform's
  // angle added and the mirror toggled by a mirroring transform. The box and
  // the angle range are left to later calls.
  void Transform(const qeTransform& transform) override;
  // The library item's box under the placement transform; kept as it is
  // when the transform cannot be built.
  void XUpdateBoundBox() override;

  // Composes the placement into `t` (from the item's coordinates into the
  // owner's); false, with `t` unchanged, without library item, owner or
  // reference item.
  virtual bool BuildPlacementTransform(qeTransform& t) const;
  virtual bool IsHole() const = 0;
  virtual void NormalizeAngle();
  // The placement with the component's scale (or 1) and no unit change.
  bool BuildPlacementTransformNoUnits(qeTransform& t) const;

  qePcbLib* GetLibItem() const { return m_libItem; }
  void SetLibItem(qePcbLib* item) { m_libItem = item; }
  const qeString& GetGeometryName() const { return m_geometryName; }
  // Also sets the link name when that is empty.
  void SetGeometryName(const qeString& name);
  // The link name, or the geometry name when the link name is empty.
  qeString GetLinkName() const;
  void SetLinkName(const qeString& name) { m_linkName = name; }
  // The link name as stored, empty when it is the geometry name.
  const qeString& GetStoredLinkName() const { return m_linkName; }
  qePoint GetOrigin() const { return m_position; }
  void SetPosition(const qePoint& position) { m_position = position; }
  // Set one coordinate and update the box.
  void SetX(double x);
  void SetY(double y);
  double GetAngle() const { return m_angle; }
  void SetAngle(double angle) { m_angle = angle; }
  bool IsMirrored() const { return m_mirror; }
  void SetMirror(bool mirror) { m_mirror = mirror; }
  bool IsFixed() const { return m_fixed; }
  void SetFixed(bool fixed) { m_fixed = fixed; }

  // Resolves the library item through the manager by the link name, then
  // by the geometry name; the result (null when neither is found) replaces
  // the item. A null manager changes nothing.
  void LinkLibrary(const qeMgrPcbLib* manager);
  // The placement part of another instance; the object id and attributes
  // stay.
  void CopyFrom(const qePcbInst& other);
  // What the placement maps into: the owner, or the owner's library item
  // when the owner is a placed instance; null without owner.
  qeObject* GetPlacementReference() const;
  // 1, -1 or 0 as the first position's x is greater, smaller or equal.
  static int CompareByX(const qePcbInst* a, const qePcbInst* b);

  qePcbInst* Clone() const override = 0;

 protected:
  qePcbInst(qeObjCad* owner, uint32_t typeCode) : qeCadPcb(owner, typeCode) {}
  // Translate, then rotate and scale by (±factor, factor) in the order the
  // reference's design kind asks for.
  void XComposePlacement(qeTransform& t, const qePcbLib& reference, double factor) const;

 private:
  void XReadLegacy(qeArchive& archive);

  qePcbLib* m_libItem = nullptr;
  qeString m_geometryName;
  qeString m_linkName;
  qePoint m_position;
  double m_angle = 0;
  bool m_mirror = false;
  bool m_fixed = false;
};

}  // namespace qeLibrary
