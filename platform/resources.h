// Resources carried inside the program: blobs found by a numeric id and a
// type name ("FILE", "XML", ...).
//
// The build turns the files listed in resources/resources.txt into a table
// compiled into this library (see layer.cmake). Code may also register
// blobs at run time; a registered blob hides a built-in one of the same id
// and type.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qeLibrary::plat {

struct ResourceEntry {
  uint16_t id;
  const char* type;
  const unsigned char* data;
  size_t size;
};

// Finds a resource; false when there is none of that id and type (types
// compare without regard to ASCII case).
bool FindResource(uint16_t id, const std::string& type, std::string_view& bytes);
// Adds or replaces a resource; the bytes are copied.
void RegisterResource(uint16_t id, const std::string& type, std::string_view bytes);
void UnregisterResource(uint16_t id, const std::string& type);
// Writes a resource to `path`, created or truncated, with permission `mode`
// for a new file. False when the resource is missing or the file cannot be
// written completely; a missing resource leaves no file behind.
bool ExtractResourceToFile(uint16_t id, const std::string& type, const std::string& path,
                           uint32_t mode = 0644);

// The built-in table (generated).
const ResourceEntry* BuiltinResources(size_t& count);

}  // namespace qeLibrary::plat
