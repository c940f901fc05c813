// Pad and hole instances: the parts of a padstack, each placing a library
// pad on one layer or the library hole inside the padstack's coordinates.
#pragma once

#include "geometry/qeSize.h"
#include "model/qePcbInst.h"

namespace qeLibrary {

class qeLibHole;
class qeLibPad;
class qePcbLayer;

class qeInstPad : public qePcbInst {
 public:
  explicit qeInstPad(qeObjCad* owner = nullptr) : qePcbInst(owner, QE_TYPE_INSTPAD) {}

  // The instance reset and no layer object.
  void Reset() override;
  // Resolves the library pad and the layer object of the pad's layer id.
  void Link(qeCadPcb* board) override;
  bool IsHole() const override { return false; }
  qeInstPad* Clone() const override;

  qePcbLayer* GetLayerObject() const { return m_layer; }
  void SetLayerObject(qePcbLayer* layer) { m_layer = layer; }
  // The library item when it is a library pad, else null.
  qeLibPad* GetLibPad() const;
  // The library pad's box size in the unit of the padstack (or of the
  // owner); (0, 0) without library pad.
  qeSize GetSize() const;
  double GetWidth() const { return GetSize().width; }

 private:
  qePcbLayer* m_layer = nullptr;
};

class qeInstHole : public qePcbInst {
 public:
  qeInstHole() : qePcbInst(nullptr, QE_TYPE_INSTHOLE) {}

  void Link(qeCadPcb* board) override;
  bool IsHole() const override { return true; }
  qeInstHole* Clone() const override;

  // The library item when it is a library hole, else null.
  qeLibHole* GetLibHole() const;
  // The drill shape's size; (0, 0) without library hole.
  qeSize GetHoleSize() const;
};

}  // namespace qeLibrary
