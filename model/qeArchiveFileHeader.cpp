/*
 * Keeps text values in a two-level table, sections first and then keys, and moves that table to
 * and from an archive. The table is created on first need and owns the inner maps through raw
 * pointers, so every path that replaces or drops a map deletes it here. The document header also
 * holds its two versions as fields. Its setters update field and table together, while a read
 * fills the table first and then derives the fields from it.
 */
#include "model/qeArchiveFileHeader.h"

#include <climits>

#include "foundation/qeArchive.h"

namespace qeLibrary {

namespace {

// A section takes at least its name length and key count; a pair its two
// lengths.
constexpr int kMinSectionBytes = 6;
constexpr int kMinPairBytes = 4;

// The leading decimal number of a text as the C library's atoi reads it
// (blanks, a sign, digits), kept within the 32-bit range; no locale.
int32_t LeadingNumber(const char* text) {
  while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
  bool negative = false;
  // Either sign is stepped over, but only '-' makes the number negative.
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  int64_t value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    value = value * 10 + (*text - '0');
    // The cap is 2147483648, one above INT_MAX, so that "-2147483648" survives; a positive value
    // is cut to 2147483647 below. Capping at each digit also keeps the 64-bit value from
    // overflowing on long texts.
    if (value > static_cast<int64_t>(INT_MAX) + 1) value = static_cast<int64_t>(INT_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT_MAX) value = INT_MAX;
  return static_cast<int32_t>(value);
}

}  // namespace

void qeArchiveFileHeader::SetValue(const qeString& section, const qeString& key,
                                   const qeString& value) {
  if (m_sections == nullptr) m_sections = new SectionMap();
  auto* node = m_sections->IFindNode(section);
  if (node == nullptr) {
    auto* keys = new KeyMap();
    // A null result means the table didn't take the map, so it is still ours to delete.
    if (m_sections->SetAt(section, keys) == nullptr) {
      delete keys;
      return;
    }
    keys->SetAt(key, value);
    return;
  }
  if (node->value != nullptr) node->value->SetAt(key, value);
}

// The pointer returned leads into the table itself, so it must not be used after the header is
// cleared or its section is read again.
const qeString* qeArchiveFileHeader::FindValue(const qeString& section,
                                               const qeString& key) const {
  if (m_sections == nullptr) return nullptr;
  auto* node = m_sections->IFindNode(section);
  if (node == nullptr || node->value == nullptr) return nullptr;
  auto* keyNode = node->value->IFindNode(key);
  return keyNode != nullptr ? &keyNode->value : nullptr;
}

void qeArchiveFileHeader::Clear() {
  if (m_sections == nullptr) return;
  for (auto it = m_sections->GetIterator(); it.GetNode() != nullptr; it++) delete it.GetNode()->value;
  delete m_sections;
  // The null lets the header be filled again and makes a repeated Clear, such as the destructor's,
  // do nothing.
  m_sections = nullptr;
}

void qeArchiveFileHeader::Write(qeArchive& archive) const {
  archive << (m_sections != nullptr ? m_sections->GetCount() : 0);
  if (m_sections == nullptr) return;
  for (auto it = m_sections->GetIterator(); it.GetNode() != nullptr; it++) {
    archive.WriteString(it.GetNode()->key);
    const KeyMap* keys = it.GetNode()->value;
    archive << (keys != nullptr ? keys->GetCount() : 0);
    if (keys == nullptr) continue;
    for (auto kv = keys->GetIterator(); kv.GetNode() != nullptr; kv++) {
      archive.WriteString(kv.GetNode()->key);
      archive.WriteString(kv.GetNode()->value);
    }
  }
}

void qeArchiveFileHeader::Read(qeArchive& archive) {
  const int32_t sections = archive.ReadCount(kMinSectionBytes);
  // With no sections the table may stay null; the loop below then doesn't run, so its lookups
  // always have a table.
  if (sections > 0 && m_sections == nullptr) m_sections = new SectionMap();
  for (int32_t s = 0; s < sections && !archive.HasFailed(); ++s) {
    qeString name;
    archive.ReadString(name);
    const int32_t count = archive.ReadCount(kMinPairBytes);
    KeyMap* keys = count > 0 ? new KeyMap() : nullptr;
    for (int32_t k = 0; k < count && !archive.HasFailed(); ++k) {
      qeString key, value;
      archive.ReadString(key);
      archive.ReadString(value);
      keys->SetAt(key, value);
    }
    // The section is stored even when the archive failed partway through its keys, with the pairs
    // read so far. If a name comes twice in one record, the later map replaces the earlier one.
    auto* node = m_sections->IFindNode(name);
    if (node != nullptr) {
      delete node->value;
      node->value = keys;
    } else if (m_sections->SetAt(name, keys) == nullptr) {
      delete keys;
    }
  }
}

// A negative number survives the round trip: -1 is held as 4294967295 and written as "-1", which
// ParseVersions turns back into 4294967295.
void qeCadFileHeader::SetBinaryVersion(int32_t version) {
  m_binaryVersion = static_cast<uint32_t>(version);
  qeString text;
  text.Format("%d", version);
  SetValue(kSection, kBinaryVersionKey, text);
}

void qeCadFileHeader::SetVersion(const qeString& version) {
  m_version = version;
  SetValue(kSection, kVersionKey, version);
}

void qeCadFileHeader::ClearForRead() {
  Clear();
  // ParseVersions leaves the field alone when the key is absent, so without this reset the
  // previous document's version would be applied to the new archive.
  m_binaryVersion = 0;
}

void qeCadFileHeader::Write(qeArchive& archive) const {
  archive.SetVersion(m_binaryVersion);
  qeArchiveFileHeader::Write(archive);
}

void qeCadFileHeader::Read(qeArchive& archive) {
  qeArchiveFileHeader::Read(archive);
  // The fields must be taken from the table before the archive gets its version, or it would get
  // the old one.
  ParseVersions();
  archive.SetVersion(m_binaryVersion);
}

void qeCadFileHeader::ParseVersions() {
  if (const qeString* version = FindValue(kSection, kVersionKey)) m_version = *version;
  // Text after the digits is ignored: "12 beta" gives 12. A null text is read as empty and gives
  // 0.
  if (const qeString* binary = FindValue(kSection, kBinaryVersionKey))
    m_binaryVersion = static_cast<uint32_t>(LeadingNumber(binary->GetText() ? binary->GetText() : ""));
}

void qeReadOptionalFileHeader(qeArchive& archive, qeCadFileHeader*& header) {
  uint32_t present = 0;
  archive >> present;
  if (present == 0) return;
  // An existing header is cleared first because Read merges into the table, and sections not in
  // the new record would stay. The object itself is reused, so pointers to it remain valid.
  if (header != nullptr)
    header->ClearForRead();
  else
    header = new qeCadFileHeader();
  header->Read(archive);
}

}  // namespace qeLibrary
