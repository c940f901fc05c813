// Vias and pins: placed padstacks. A via belongs to a net; a pin is a via
// that belongs to a placed component and carries a pin number. Both answer
// the layer questions that depend on the padstack's build-up span.
#pragma once

#include <cstdint>

#include "foundation/qeSlotPool.h"
#include "foundation/qeString.h"
#include "model/qePcbInst.h"

namespace qeLibrary {

class qeCadNet;
class qeInstPad;
class qeLibStack;
class qeNetConn;

class qeInstVia : public qePcbInst {
 public:
  QE_SLOT_POOLED(qeInstVia)

  // The layer id that stands for "no layer".
  static constexpr int32_t NO_LAYER = 0x60005000;

  explicit qeInstVia(qeObjCad* owner = nullptr) : qePcbInst(owner, QE_TYPE_INSTVIA) {}

  // The instance record, then span index and net name.
  void Write(qeArchive& archive) const override;
  void Read(qeArchive& archive) override;
  // The instance reset; span index 0, net name emptied, no connection and
  // no design net.
  void Reset() override;
  // Resolves the padstack through the board's library manager and updates
  // the box.
  void Link(qeCadPcb* board) override;
  bool IsHole() const override { return false; }
  qeInstVia* Clone() const override;

  int32_t GetSpanIndex() const { return m_spanIndex; }
  void SetSpanIndex(int32_t index) { m_spanIndex = index; }
  const qeString& GetNetName() const { return m_netName; }
  // The same name without a copy, for scans over every pin of a board.
  const qeString& GetNetNameRef() const { return m_netName; }
  void SetNetName(const qeString& name) { m_netName = name; }
  qeNetConn* GetConnection() const { return m_connection; }
  void SetConnection(qeNetConn* connection) { m_connection = connection; }
  qeCadNet* GetDesignNet() const { return m_designNet; }
  void SetDesignNet(qeCadNet* net) { m_designNet = net; }
  int32_t GetScratch() const { return m_scratch; }
  void SetScratch(int32_t value) { m_scratch = value; }

  // The library item when it is a padstack, else null.
  qeLibStack* GetLibStack() const;
  // The padstack's pad for the layer within this instance's span; a
  // mirrored instance of a padstack that flips its surface pads asks for the
  // other outer layer. Null without padstack or outside the span.
  qeInstPad* GetPad(int32_t layerId) const;
  // First and last layer of the instance's build-up entry; NO_LAYER without
  // padstack.
  int32_t GetStartLayer() const;
  int32_t GetEndLayer() const;
  // First and last conductor layer on which the instance has pads within its
  // span, on a board of `conductorCount` conductor layers (4094 stands for
  // the last one in the results unless there is only one). False without
  // padstack or with a bad span.
  bool GetLayerSpan(int32_t& first, int32_t& last, int conductorCount) const;
  // The build-up entry the layer questions (IsOnLayer, GetLayerSpan) use:
  // a pin's depends on its side.
  int32_t GetEffectiveSpanIndex() const { return XEffectiveSpanIndex(); }
  // Whether the instance has a pad span covering the conductor layer;
  // false outside a board and for non-conductor layer ids.
  bool IsOnLayer(int32_t layerId) const;
  bool IsMechanical() const;
  bool IsSmd() const;
  bool IsThrough() const;
  // The padstack has a hole whose library hole is plated.
  bool IsPlated() const;
  // The design net is set and marked hidden.
  bool IsNetMarked() const;

  // A new pin with this via's placement, span, net name, connection and
  // design net; the caller owns it.
  class qeInstPin* CreatePinCopy() const;
  // The object's owner when that is a placed component, else null.
  static class qeInstComp* GetOwnerComponent(const qeCadPcb* object);

 protected:
  qeInstVia(qeObjCad* owner, uint32_t typeCode) : qePcbInst(owner, typeCode) {}
  void XCopyVia(const qeInstVia& other);
  // The build-up entry the layer questions use.
  virtual int32_t XEffectiveSpanIndex() const { return m_spanIndex; }

 private:
  int32_t m_spanIndex = 0;
  qeString m_netName;
  qeNetConn* m_connection = nullptr;
  qeCadNet* m_designNet = nullptr;
  int32_t m_scratch = 0;
};

class qeInstPin : public qeInstVia {
 public:
  QE_SLOT_POOLED(qeInstPin)

  explicit qeInstPin(qeObjCad* owner = nullptr) : qeInstVia(owner, QE_TYPE_INSTPIN) {}

  // The via record, then pin number, qualified and alternate names and the
  // pin index.
  void Write(qeArchive& archive) const override;
  void Read(qeArchive& archive) override;
  // The via reset and the three texts emptied; the pin index stays.
  void Reset() override;
  qeInstPin* Clone() const override;
  // 4094 when mirrored, 1 otherwise, whatever the layer id.
  int32_t GetLayer() const override { return IsMirrored() ? LAYER_BOTTOM : LAYER_TOP; }
  // Pin positions are in the coordinates of the component's owner (the
  // board or the library component), and the component's scale is not
  // applied.
  bool BuildPlacementTransform(qeTransform& t) const override;

  const qeString& GetPinNumber() const { return m_pinNumber; }
  void SetPinNumber(const qeString& number) { m_pinNumber = number; }
  const qeString& GetQualifiedName() const { return m_qualifiedName; }
  void SetQualifiedName(const qeString& name) { m_qualifiedName = name; }
  const qeString& GetAlternateName() const { return m_alternateName; }
  void SetAlternateName(const qeString& name) { m_alternateName = name; }
  int32_t GetPinIndex() const { return m_pinIndex; }
  void SetPinIndex(int32_t index) { m_pinIndex = index; }

 protected:
  // Pins with a span use entry 1 (unmirrored) or 2 (mirrored).
  int32_t XEffectiveSpanIndex() const override;

 private:
  qeString m_pinNumber;
  qeString m_qualifiedName;
  qeString m_alternateName;
  int32_t m_pinIndex = -1;
};

}  // namespace qeLibrary
