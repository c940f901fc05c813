// The unpack benchmark's baseline: the earlier hand-written gzip and tar
// extraction, timed beside the library one.
#pragma once

#include <string>

#include "formats/manufacturing/qeOdbUnpack.h"

namespace qeBench {

bool ExtractTgzWithZlib(const std::string& archivePath, const std::string& target,
                        qeLibrary::stOdbUnpackResult& result, const qeLibrary::stOdbUnpackLimits& limits = {});

}  // namespace qeBench
