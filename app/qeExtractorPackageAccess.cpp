/*
 * Forwards package calls to one CSelfExtractor kept between calls, so the path set by one call is
 * still there for the next. Trailer reading and the settings record do not use that object.
 */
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

// Sets the path but does not read the table of contents itself; the index counts from 0, as in the
// names ReadTOC lists.
bool qeExtractorPackageAccess::ExtractEntry(const std::string& path, int index, const std::string& folder) {
  m_extractor.SetPackagePath(path);
  return m_extractor.ExtractEntry(index, folder) == QE_PKG_DONE;
}

bool qeExtractorPackageAccess::ReadTrailer(const std::string& path, qePackedTrailer& trailer) {
  qePackageTrailer found;
  // On failure the caller's trailer is left as it was.
  if (CSelfExtractor::ReadTrailer(path, found) < 0) return false;
  trailer.marker = found.last17;
  trailer.packedLength = found.packedLength;
  trailer.unpackedLength = found.unpackedLength;
  return true;
}

void qeSharePackageSettings::ReadOptional(qeArchive& archive) {
  qeSharePackageINI* record = &m_settings;
  qeSharePackageINI::ReadOptional(archive, record);
}

std::unique_ptr<qePackageSettingsRecord> qeSharePackageSettings::MakeEmpty() const {
  return std::make_unique<qeSharePackageSettings>();
}

}  // namespace qeLibrary
