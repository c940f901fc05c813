// Unpacking of ODB++ jobs in-process: ".tgz" archives (gzip, then tar) into
// a folder, and ".Z" job files (LZW, the Unix compress format) in memory.
//
// Nothing here runs a program or changes the current folder. Extraction
// writes only below the target folder: an entry whose name is absolute,
// holds a '\' or a ".." part, or a link that would lead out, refuses the
// whole archive; links are never created. The bytes written and the number
// of entries are bounded (stOdbUnpackLimits), so a small hostile archive
// cannot fill the disk or keep the reader busy.
#pragma once

#include <cstdint>
#include <string>

namespace qeLibrary {

struct stOdbUnpackLimits {
  // Bytes an archive may expand to: this floor plus `nRatio` times the
  // compressed bytes read so far, and never more than `nMaxBytes`.
  int64_t nFloorBytes = int64_t{32} << 20;
  int64_t nRatio = 100;
  int64_t nMaxBytes = int64_t{8} << 30;
  // Tar headers of every kind, folders and long-name records included.
  int32_t nMaxEntries = 100000;
  int32_t nMaxNameLength = 4096;
  int32_t nMaxDepth = 64;
};

struct stOdbUnpackResult {
  // Why the archive was refused; empty on success.
  std::string reason;
  // First part of the first entry's name (its top folder, or the name of a
  // file stored at the top), empty when the archive had no entry.
  std::string firstTop;
  int32_t nEntries = 0;
  int64_t nBytes = 0;
};

// Extracts the gzip-compressed tar archive at `archivePath` into the
// existing folder `target`. False, with result.reason set, when the data is
// not gzip, is damaged or truncated, breaks a bound, or names a place outside
// the target; what was written so far stays in the target for the caller to
// remove.
bool qeOdbExtractTgz(const std::string& archivePath, const std::string& target,
                     stOdbUnpackResult& result, const stOdbUnpackLimits& limits = {});

// Decompresses the bytes of a ".Z" file. False, with `reason` set, for data
// that is not LZW-compressed, is damaged, or would exceed `maxBytes`.
bool qeOdbDecompressZ(const std::string& input, std::string& output, std::string& reason,
                      int64_t maxBytes);

// Bytes a ".Z" file of `inputBytes` may expand to, by the same floor and
// ratio as archives.
int64_t qeOdbZBound(int64_t inputBytes, const stOdbUnpackLimits& limits = {});

}  // namespace qeLibrary
