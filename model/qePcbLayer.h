// qePcbLayer, one layer of a board, and qeMgrLayer, the board's register of
// layers by layer id.
#pragma once

#include <cstdint>

#include "foundation/qeContainerMap.h"
#include "model/qeCadPcb.h"

namespace qeLibrary {

class qeMgrLayer;

class qePcbLayer : public qeCadPcb {
 public:
  // Layer class (top four bits) that print lists and layer grids never show.
  static constexpr uint32_t kHiddenClass = 0x6;

  explicit qePcbLayer(qeObjCad* owner = nullptr) : qeCadPcb(owner, QE_TYPE_PCBLAYER) {}
  ~qePcbLayer() override;

  // qeCadPcb's record, name, description, the three flags, two integers,
  // material, thickness and a second length, one more integer. The lengths
  // are 4-byte floats in archives before QE_VERSION_DOUBLES.
  void Write(qeArchive& archive) const override;
  void Read(qeArchive& archive) override;
  void Reset() override;
  void Transform(const qeTransform&) override {}
  void XUpdateBoundBox() override {}
  // Takes the board's layer manager; a null board changes nothing.
  void Link(qeCadPcb* board) override;
  qePcbLayer* Clone() const override;

  qeString GetName() const { return m_name; }
  void SetName(const qeString& name) { m_name = name; }
  qeString GetDescription() const { return m_description; }
  void SetDescription(const qeString& text) { m_description = text; }
  // True for the hidden layer class whatever the flag, else the flag.
  bool IsExcluded() const;
  void SetExcluded(bool excluded) { m_excluded = excluded; }
  bool IsPositive() const { return m_positive; }
  void SetPositive(bool positive) { m_positive = positive; }
  bool IsPlane() const { return m_plane; }
  void SetPlane(bool plane) { m_plane = plane; }
  int32_t GetValue() const { return m_value; }
  void SetValue(int32_t value) { m_value = value; }
  int32_t GetOrder() const { return m_order; }
  void SetOrder(int32_t order) { m_order = order; }
  qeString GetMaterial() const { return m_material; }
  void SetMaterial(const qeString& material) { m_material = material; }
  double GetThickness() const { return m_thickness; }
  void SetThickness(double thickness) { m_thickness = thickness; }
  double GetSecondLength() const { return m_second; }
  void SetSecondLength(double length) { m_second = length; }
  int32_t GetLastValue() const { return m_lastValue; }
  void SetLastValue(int32_t value) { m_lastValue = value; }
  qeMgrLayer* GetManager() const { return m_manager; }
  void SetManager(qeMgrLayer* manager) { m_manager = manager; }

 private:
  qeMgrLayer* m_manager = nullptr;
  qeString m_name{""};
  qeString m_description{""};
  bool m_excluded = false;
  bool m_positive = false;
  bool m_plane = false;
  int32_t m_value = 0;
  int32_t m_order = 0;
  qeString m_material{""};
  double m_thickness = 0;
  double m_second = 0;
  int32_t m_lastValue = 0;
};

}  // namespace qeLibrary
