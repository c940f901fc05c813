// Fills the application's package seam with the share-package container.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/qeAppSeams.h"
#include "foundation/CSelfExtractor.h"
#include "foundation/qeSharePackageINI.h"
#include "model/qePackedDocumentHeader.h"

namespace qeLibrary {

class qeExtractorPackageAccess : public qePackageAccess {
 public:
  // Names of a locked package stay hidden until it is unlocked: ReadTOC
  // then answers TOC_OK with no names.
  int ReadTOC(const std::string& path, std::vector<std::string>& names) override;
  bool ExtractEntry(const std::string& path, int index, const std::string& folder) override;
  // The design trailer at the end of a document: its last 17 bytes and the
  // packed and unpacked lengths. False only when the file cannot be read.
  bool ReadTrailer(const std::string& path, qePackedTrailer& trailer) override;
  // Opens the locked package last read; false for a wrong password.
  bool Unlock(const std::string& password) { return m_extractor.Unlock(password); }
  CSelfExtractor& GetExtractor() { return m_extractor; }

 private:
  CSelfExtractor m_extractor;
};

// The package's settings record as the document header reader fills it.
class qeSharePackageSettings : public qePackageSettingsRecord {
 public:
  void ReadOptional(qeArchive& archive) override;
  std::unique_ptr<qePackageSettingsRecord> MakeEmpty() const override;
  qeSharePackageINI& Get() { return m_settings; }

 private:
  qeSharePackageINI m_settings;
};

}  // namespace qeLibrary
