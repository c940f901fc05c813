// The header that starts every document archive: text values in named
// sections, and its document form qeCadFileHeader, whose binary version sets
// the archive version that every later record is read under.
#pragma once

#include <cstdint>

#include "foundation/qeContainerMap.h"
#include "foundation/qeObject.h"
#include "foundation/qeString.h"

namespace qeLibrary {

class qeArchive;

class qeArchiveFileHeader : public qeInterfaceSerialize {
 public:
  using KeyMap = qeContainerMap<qeString, qeString>;
  using SectionMap = qeContainerMap<qeString, KeyMap*>;

  qeArchiveFileHeader() = default;
  qeArchiveFileHeader(const qeArchiveFileHeader&) = delete;
  qeArchiveFileHeader& operator=(const qeArchiveFileHeader&) = delete;
  ~qeArchiveFileHeader() override { Clear(); }

  // Sets key = value in the section, creating the table and the section as
  // needed. A section that was read with no keys holds no map and takes no
  // value until the header is cleared.
  void SetValue(const qeString& section, const qeString& key, const qeString& value);
  // The value, or null when the section or key is absent.
  const qeString* FindValue(const qeString& section, const qeString& key) const;
  // Deletes every section and the table.
  void Clear();

  // Section count, then per section in name order: the name, the key count
  // (0 for a section without map) and the key/value texts in key order.
  void Write(qeArchive& archive) const override;
  // Reads a record into the table: a section read replaces the map stored
  // under its name (a key count of 0 stores no map), other sections stay.
  void Read(qeArchive& archive) override;

  const SectionMap* GetSections() const { return m_sections; }

 private:
  SectionMap* m_sections = nullptr;
};

class qeCadFileHeader : public qeArchiveFileHeader {
 public:
  static constexpr const char* kSection = "General";
  static constexpr const char* kVersionKey = "Version";
  static constexpr const char* kBinaryVersionKey = "Binary Version";

  // Stores the number and sets "General"/"Binary Version" to its decimal
  // text.
  void SetBinaryVersion(int32_t version);
  // Stores the text and sets "General"/"Version" to it.
  void SetVersion(const qeString& version);
  uint32_t GetBinaryVersion() const { return m_binaryVersion; }
  qeString GetVersion() const { return m_version; }
  // Clears the table and the binary version; the version text stays.
  void ClearForRead();

  // Sets the archive's version to the binary version, then writes the table.
  void Write(qeArchive& archive) const override;
  // Reads the table, takes the two values from it and sets the archive's
  // version to the binary version.
  void Read(qeArchive& archive) override;
  // Takes "Version" and "Binary Version" (its leading decimal number, 0
  // when there is none) from "General"; absent keys change nothing.
  void ParseVersions();

 private:
  uint32_t m_binaryVersion = 0;
  qeString m_version{""};
};

// Reads a presence word; when it is not 0, clears the header in `header`
// (creating one when it is null; the caller owns it) and reads it. A word of
// 0 leaves the header and the archive version alone.
void qeReadOptionalFileHeader(qeArchive& archive, qeCadFileHeader*& header);

}  // namespace qeLibrary
