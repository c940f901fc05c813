/*
 * Writes, reads, resets and clones two kinds of design object: a part with its texts, numbered
 * texts and string lists, and a net with its power, type, name and text map. Both records open
 * with the base object's own data. Each Read takes the fields in the order in which Write put
 * them, without any tags between them, so a change to one side needs the same change on the other.
 */
#include "model/qeCadPart.h"

#include "foundation/qeArchive.h"
#include "foundation/qeMsg.h"

namespace qeLibrary {

namespace {

void WriteNumberTextMap(qeArchive& archive, const qeNumberTextMap& map) {
  archive << map.GetCount();
  for (auto it = map.GetIterator(); it.GetNode() != nullptr; it++) {
    archive << it.GetNode()->key;
    archive.WriteString(it.GetNode()->value);
  }
}

void ReadNumberTextMap(qeArchive& archive, qeNumberTextMap& map) {
  // A 32-bit key and a 16-bit length make at least 4 + 2 = 6 bytes per entry, so a count of 10
  // needs 60 bytes or more.
  const int32_t count = archive.ReadCount(6);  // key and text length
  for (int32_t i = 0; i < count && !archive.HasFailed(); ++i) {
    uint32_t key = 0;
    qeString text;
    archive >> key;
    archive.ReadString(text);
    // An entry whose key or text could not be read in full is not stored; those before it stay.
    if (!archive.HasFailed()) map.SetAt(key, text);
  }
}

}  // namespace

// ---- qeCadPart -------------------------------------------------------------

qeCadPart::~qeCadPart() { qeCadPart::Reset(); }

void qeCadPart::Write(qeArchive& archive) const {
  qeObjCad::Write(archive);
  archive.WriteString(m_name);
  archive.WriteString(m_typeText);
  archive.WriteString(m_description);
  WriteNumberTextMap(archive, m_geometries);
  WriteNumberTextMap(archive, m_numberTexts);
  // No count goes ahead of the lists: the reader expects exactly as many as m_lists has, so
  // changing their number changes the record.
  for (const auto& list : m_lists) archive.WriteStringList(list);
}

void qeCadPart::Read(qeArchive& archive) {
  qeObjCad::Read(archive);
  if (archive.GetVersion() >= QE_VERSION_CURRENT_BASE) {
    XReadFields(archive);
    return;
  }
  // Records below QE_VERSION_CURRENT_BASE carry one more string ahead of the fields. It has to be
  // read even when it is not used, or each later field would be taken from the wrong place. It
  // becomes the name only when the name field is empty.
  qeString leading;
  archive.ReadString(leading);
  XReadFields(archive);
  if (m_name.IsEmpty()) m_name = leading;
}

void qeCadPart::XReadFields(qeArchive& archive) {
  archive.ReadString(m_name);
  archive.ReadString(m_typeText);
  archive.ReadString(m_description);
  ReadNumberTextMap(archive, m_geometries);
  ReadNumberTextMap(archive, m_numberTexts);
  for (auto& list : m_lists) archive.ReadStringList(list);
}

void qeCadPart::Reset() {
  qeObjCad::Reset();
  m_name.Set("");
  m_typeText.Set("");
  m_description.Set("");
  m_geometries.RemoveAll();
  m_numberTexts.RemoveAll();
  for (auto& list : m_lists) list.RemoveAll();
}

void qeCadPart::XUpdateBoundBox() {
  qeMsgReport(QE_LEVEL_WARNING, "QEMSG_COMMON_NOTIMPLEMENT_S", "qeCadPart::XUpdateBoundBox()");
}

void qeCadPart::XCopyFrom(const qeCadPart& other) {
  XCopyBase(other, false);
  // The copy names the same owner as its source; a caller that places it elsewhere has to set the
  // owner again.
  SetOwner(other.GetOwner());
  m_name = other.m_name;
  m_typeText = other.m_typeText;
  m_description = other.m_description;
  m_geometries = other.m_geometries;
  m_numberTexts = other.m_numberTexts;
  for (int i = 0; i < kListCount; ++i) m_lists[i] = other.m_lists[i];
}

qeCadPart* qeCadPart::Clone() const {
  auto* copy = new qeCadPart();
  copy->XCopyFrom(*this);
  return copy;
}

// ---- qeCadNet --------------------------------------------------------------

qeCadNet::~qeCadNet() { qeCadNet::Reset(); }

void qeCadNet::Write(qeArchive& archive) const {
  qeObjCad::Write(archive);
  archive << m_power;
  archive.WriteString(m_type);
  archive.WriteString(m_name);
  // The same layout as qeWriteTextMap gives, a count and then key and value per entry, which is
  // why Read can use qeReadTextMap.
  archive << m_texts.GetCount();
  for (auto it = m_texts.GetIterator(); it.GetNode() != nullptr; it++) {
    archive.WriteString(it.GetNode()->key);
    archive.WriteString(it.GetNode()->value);
  }
}

void qeCadNet::Read(qeArchive& archive) {
  qeObjCad::Read(archive);
  archive >> m_power;
  archive.ReadString(m_type);
  archive.ReadString(m_name);
  qeReadTextMap(archive, m_texts);
}

void qeCadNet::Reset() {
  m_power = 0;
  m_type.Set("");
  m_name.Set("");
}

qeCadNet* qeCadNet::Clone() const {
  auto* copy = new qeCadNet();
  copy->m_type = m_type;
  copy->m_name = m_name;
  copy->m_power = m_power;
  return copy;
}

}  // namespace qeLibrary
