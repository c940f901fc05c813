/*
 * Looks up byte blobs by numeric id and case-folded type, first in a mutex-guarded map filled at
 * run time, then by a linear scan of the built-in table. A lookup hands out a view, not a copy, so
 * a view of a registered blob ends when that blob is replaced or unregistered. Extraction uses the
 * same lookup, then copies the bytes to a file.
 */
#include "platform/resources.h"

#include <map>
#include <mutex>
#include <utility>

#include "platform/files.h"

namespace qeLibrary::plat {

namespace {

// Changes only ASCII a to z, whatever the locale: "xml" and "Xml" both become the key "XML".
std::string Fold(const std::string& s) {
  std::string out = s;
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

struct Registered {
  std::mutex mutex;
  std::map<std::pair<uint16_t, std::string>, std::string> blobs;
};

Registered& Reg() {
  // Built on first use, so blobs can be registered even during static initialisation.
  static Registered r;
  return r;
}

}  // namespace

bool FindResource(uint16_t id, const std::string& type, std::string_view& bytes) {
  const std::string key = Fold(type);
  {
    Registered& r = Reg();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.blobs.find({id, key});
    if (it != r.blobs.end()) {
      // Registered blobs are never moved while registered; callers copy
      // before unregistering.
      bytes = std::string_view(it->second);
      return true;
    }
  }
  size_t count = 0;
  const ResourceEntry* table = BuiltinResources(count);
  for (size_t i = 0; i < count; ++i) {
    if (table[i].id == id && Fold(table[i].type) == key) {
      bytes = std::string_view(reinterpret_cast<const char*>(table[i].data), table[i].size);
      return true;
    }
  }
  return false;
}

void RegisterResource(uint16_t id, const std::string& type, std::string_view bytes) {
  Registered& r = Reg();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.blobs[{id, Fold(type)}] = std::string(bytes);
}

void UnregisterResource(uint16_t id, const std::string& type) {
  Registered& r = Reg();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.blobs.erase({id, Fold(type)});
}

bool ExtractResourceToFile(uint16_t id, const std::string& type, const std::string& path,
                           uint32_t mode) {
  std::string_view bytes;
  if (!FindResource(id, type, bytes)) return false;
  if (!WriteWholeFile(path, std::string(bytes), mode)) {
    // Without this a failed write could leave a partial file behind.
    DeleteFile(path);
    return false;
  }
  return true;
}

}  // namespace qeLibrary::plat
