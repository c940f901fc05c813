// The archives the translator dialogs leave when the ECAD tool is not
// installed: a ZIP for Allegro and a tar for BoardStation, written here in
// the process (no archiver is started). Each archive is written beside its
// target under a temporary name and renamed into place when complete, so a
// failure leaves no archive and an existing file as it was.
#pragma once

#include <string>
#include <vector>

namespace qeLibrary {

struct qeArchiveEntry {
  std::string name;    // the member's name, '/' between folders
  std::string source;  // the file to pack; empty for a folder entry
};

// Writes the entries in their order. Files that do not exist are left out
// (the caller decides whether that is a failure); a folder entry becomes
// "name/". Member modes are the files' own (a script stays executable).
// False when the archive could not be written.
bool qeWriteZipArchive(const std::string& path, const std::vector<qeArchiveEntry>& entries);
// The same as a POSIX (ustar) tar archive; folder entries are written as
// directories.
bool qeWriteTarArchive(const std::string& path, const std::vector<qeArchiveEntry>& entries);

}  // namespace qeLibrary
