// qeCadPcb, the base of every board object: a layer id and the way up to the
// board that owns the object.
#pragma once

#include <cstdint>

#include "model/qeObjCad.h"

namespace qeLibrary {

class qeMgrLayer;

class qeCadPcb : public qeObjCad {
 public:
  // Layer ids: 1 top, 4094 bottom, 0 unset; classes in the bits above 12.
  static constexpr int32_t LAYER_TOP = 1;
  static constexpr int32_t LAYER_BOTTOM = 4094;

  // The base record, then the layer id.
  void Write(qeArchive& archive) const override;
  void Read(qeArchive& archive) override;
  // The base reset and layer id 0; the attributes stay.
  void Reset() override;

  virtual int32_t GetLayer() const { return m_layerId; }
  void SetLayer(int32_t layerId) { m_layerId = layerId; }
  // Resolves what the object refers to once a document is loaded. `board` is
  // the board object (type code QE_TYPE_LIBBOARD) or null.
  virtual void Link(qeCadPcb* board) = 0;

  // The board object that owns this object: the first owner up the chain
  // with the board's code, searched while the owners are board objects.
  // Null when the chain leaves the board range or ends first. An object is
  // never its own board.
  qeCadPcb* GetBoard() const;
  // The conductor-layer count of the owning board's layer manager; -1 with
  // no board or a board without layer manager.
  int GetBoardConductorLayerCount() const;

  // The layer manager a board keeps; null for every other object.
  virtual qeMgrLayer* GetLayerManager() const { return nullptr; }

  qeCadPcb* Clone() const override = 0;

 protected:
  explicit qeCadPcb(qeObjCad* owner = nullptr, uint32_t typeCode = QE_TYPE_CADPCB)
      : qeObjCad(typeCode, owner) {}
  qeCadPcb(const qeCadPcb&) = default;
  // Copies the base fields and the layer id.
  void XCopyPcb(const qeCadPcb& other, bool withAttributes) {
    XCopyBase(other, withAttributes);
    m_layerId = other.m_layerId;
  }

 private:
  int32_t m_layerId = 0;
};

}  // namespace qeLibrary
