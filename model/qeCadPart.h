// Design-level records beside the board: a part type (qeCadPart) with the
// geometries it may be placed with, and a design net (qeCadNet).
#pragma once

#include <cstdint>

#include "foundation/qeContainerMap.h"
#include "foundation/qeContainerVector.h"
#include "model/qeObjCad.h"

namespace qeLibrary {

using qeNumberTextMap = qeContainerMap<uint32_t, qeString>;

class qeCadPart : public qeObjCad {
 public:
  static constexpr int kListCount = 4;
  // The list of pin names by pin number (entry i for pin i + 1).
  static constexpr int kPinNameList = 2;

  qeCadPart() : qeObjCad(QE_TYPE_CADPART) {}
  ~qeCadPart() override;

  // Base record, the three texts, the geometry and number maps, the four
  // text lists.
  void Write(qeArchive& archive) const override;
  // Before QE_VERSION_CURRENT_BASE a leading text precedes the fields; it
  // becomes the name when the name read is empty.
  void Read(qeArchive& archive) override;
  // The base reset; texts, maps and lists emptied.
  void Reset() override;
  void Transform(const qeTransform&) override {}
  // A part has no geometry of its own: only reported.
  void XUpdateBoundBox() override;
  qeCadPart* Clone() const override;

  qeString GetName() const { return m_name; }
  void SetName(const qeString& name) { m_name = name; }
  qeString GetTypeText() const { return m_typeText; }
  void SetTypeText(const qeString& text) { m_typeText = text; }
  qeString GetDescription() const { return m_description; }
  void SetDescription(const qeString& text) { m_description = text; }

  // Geometry (library component) names by index.
  qeNumberTextMap::Iterator GetGeometryIterator() const { return m_geometries.GetIterator(); }
  void SetGeometry(uint32_t index, const qeString& name) { m_geometries.SetAt(index, name); }
  qeNumberTextMap::Iterator GetNumberTextIterator() const { return m_numberTexts.GetIterator(); }
  void SetNumberText(uint32_t index, const qeString& text) { m_numberTexts.SetAt(index, text); }
  qeContainerVector<qeString>& GetList(int which) { return m_lists[which]; }
  const qeContainerVector<qeString>& GetList(int which) const { return m_lists[which]; }

 private:
  // Copies code, owner, flags, box, texts, maps and lists; not the
  // attributes.
  void XCopyFrom(const qeCadPart& other);
  void XReadFields(qeArchive& archive);

  qeString m_name{""};
  qeString m_typeText{""};
  qeString m_description{""};
  qeNumberTextMap m_geometries;
  qeNumberTextMap m_numberTexts;
  qeContainerVector<qeString> m_lists[kListCount];
};

class qeCadNet : public qeObjCad {
 public:
  qeCadNet() : qeObjCad(QE_TYPE_CADNET) {}
  ~qeCadNet() override;

  // Base record, power flag (1 byte), net type, net name, text map.
  void Write(qeArchive& archive) const override;
  void Read(qeArchive& archive) override;
  // Power flag 0, type and name emptied; base fields and map stay.
  void Reset() override;
  void Transform(const qeTransform&) override {}
  void XUpdateBoundBox() override {}
  // Copies the net type, name and power flag only.
  qeCadNet* Clone() const override;

  const qeString& GetNetName() const { return m_name; }
  void SetNetName(const qeString& name) { m_name = name; }
  qeString GetNetType() const { return m_type; }
  void SetNetType(const qeString& type) { m_type = type; }
  bool IsPower() const { return m_power != 0; }
  void SetPower(bool power) { m_power = power ? 1 : 0; }
  qeContainerMap<qeString, qeString>& GetTextMap() { return m_texts; }

 private:
  uint8_t m_power = 0;
  qeString m_type{""};
  qeString m_name{""};
  qeContainerMap<qeString, qeString> m_texts;
};

}  // namespace qeLibrary
