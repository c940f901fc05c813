// Content tests of files whose extension names no design kind: a Gerber
// file holds "M02*", an Excellon drill file "M48" at a line end. Files are
// scanned in blocks, so a large file is never read whole.
#pragma once

#include <string>
#include <vector>

namespace qeLibrary {

// True when the file at `path` contains one of `needles`; false for an empty
// or unreadable file.
bool qeFileContainsAny(const std::string& path, const std::vector<std::string>& needles);
bool qeIsGerberFile(const std::string& path);
bool qeIsExcellonFile(const std::string& path);
// The folder's files (sub-folders skipped) in name order: true at the first
// Gerber or Excellon file.
bool qeFolderHasGerberFiles(const std::string& folder);
// The kind of the file's extension: the kind table's code, 0 for a file the
// table names but refuses, -1 for an extension not in the table.
int qeDesignKindOfExtension(const std::string& path);

}  // namespace qeLibrary
