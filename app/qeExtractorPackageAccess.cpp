#include "app/qeExtractorPackageAccess.h"

namespace qeLibrary {

int qeExtractorPackageAccess::ReadTOC(const std::string& path, std::vector<std::string>& names) {
  names.clear();
  m_extractor.SetPackagePath(path);
  const int result = m_extractor.ReadTOC(path);
  if (result == QE_PKG_DONE && !m_extractor.NeedsUnlock())
    for (int i = 0; i < m_extractor.GetEntryCount(); ++i) names.push_back(m_extractor.GetEntryName(i));
  return result;
}

bool qeExtractorPackageAccess::ExtractEntry(const std::string& path, int index, const std::string& folder) {
  m_extractor.SetPackagePath(path);
  return m_extractor.ExtractEntry(index, folder) == QE_PKG_DONE;
}

}  // namespace qeLibrary
