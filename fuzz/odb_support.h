// Shared by the ODB++ fuzz harnesses: the unpack bounds they read with and
// the reader on a job.
#pragma once

#include <string>

#include "formats/manufacturing/qeOdbUnpack.h"
#include "formats/manufacturing/qePcbParserODBView.h"
#include "fuzz/fuzz_support.h"

namespace qeFuzz {

// Small bounds, so that one input stays quick.
inline qeLibrary::stOdbUnpackLimits OdbLimits() {
  qeLibrary::stOdbUnpackLimits limits;
  limits.nFloorBytes = 4 << 20;
  limits.nRatio = 50;
  limits.nMaxEntries = 2000;
  return limits;
}

// The whole reader on a job folder or archive at `path`.
inline void ReadOdbJob(const std::string& path) {
  ReadBoard<qeLibrary::qePcbParserODBView>(
      path, [](qeLibrary::qePcbParserODBView& reader) { reader.SetUnpackLimits(OdbLimits()); });
}

}  // namespace qeFuzz
