// Where an archive entry may be written: the name checks and folder making
// every extraction of ODB++ archives applies, whatever reads the tar data.
#pragma once

#include <string>
#include <vector>

namespace qeLibrary {

// The parts of an entry name, "." and empty parts dropped. False when the
// name may not be extracted: absolute, with a '\', a ".." part or a NUL (a
// name taken from a pax record can hold one, and would name another file).
bool qeOdbSplitEntryName(const std::string& name, std::vector<std::string>* parts);

// A link target that stays inside the folder of the link.
bool qeOdbLinkStaysInside(const std::string& target);

// Makes the folders of `parts` (all but the last when `forFile`) below
// `root`, and sets `path` to the place the entry goes. An existing entry
// that is not a folder fails: nothing is followed.
bool qeOdbMakeFolders(const std::string& root, const std::vector<std::string>& parts, bool forFile,
                      std::string* path);

}  // namespace qeLibrary
