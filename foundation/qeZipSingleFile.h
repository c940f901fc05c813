// Writes a ZIP archive that holds one file under its name without folder,
// with its Unix mode bits, so that unzip gives back a runnable program.
#pragma once

#include <string>

namespace qeLibrary {

// True when the archive at `zipPath` was written completely. It is written
// under a temporary name beside it and renamed into place, so a failure
// leaves no archive (and an existing file at `zipPath` as it was).
bool qeZipSingleFile(const std::string& zipPath, const std::string& filePath);

}  // namespace qeLibrary
