// Writes a resource carried by the program (built in or registered) to a
// file.
#pragma once

#include <cstdint>
#include <string>

namespace qeLibrary {

// True when the file now holds exactly the resource's bytes. A missing
// resource writes no file and answers false; the caller reports.
bool qeExtractResourceToFile(const std::string& type, const std::string& path, uint16_t id);

}  // namespace qeLibrary
