/*
 * Hands the request to the platform layer, with the id moved first.
 */
#include "ui/qeExtractResourceToFile.h"

#include "platform/resources.h"

namespace qeLibrary {

bool qeExtractResourceToFile(const std::string& type, const std::string& path, uint16_t id) {
  return plat::ExtractResourceToFile(id, type, path);
}

}  // namespace qeLibrary
