// Fills the application's package seam with the share-package container.
#pragma once

#include <string>
#include <vector>

#include "app/qeAppSeams.h"
#include "foundation/CSelfExtractor.h"

namespace qeLibrary {

class qeExtractorPackageAccess : public qePackageAccess {
 public:
  // Names of a locked package stay hidden until it is unlocked: ReadTOC
  // then answers TOC_OK with no names.
  int ReadTOC(const std::string& path, std::vector<std::string>& names) override;
  bool ExtractEntry(const std::string& path, int index, const std::string& folder) override;
  // Opens the locked package last read; false for a wrong password.
  bool Unlock(const std::string& password) { return m_extractor.Unlock(password); }
  CSelfExtractor& GetExtractor() { return m_extractor; }

 private:
  CSelfExtractor m_extractor;
};

}  // namespace qeLibrary
