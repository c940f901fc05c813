#include "formats/boardstation/qeFileBSAttr.h"

#include <string_view>

#include "formats/boardstation/qeMbsText.h"
#include "platform/files.h"

namespace qeLibrary {
namespace {

// The fields of a line split at every single blank; two blanks in a row
// make an empty field.
std::vector<std::string_view> BlankFields(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  for (;;) {
    const size_t blank = line.find(' ', start);
    if (blank == std::string_view::npos) {
      fields.push_back(line.substr(start));
      return fields;
    }
    fields.push_back(line.substr(start, blank - start));
    start = blank + 1;
  }
}

}  // namespace

bool qeFileBSAttr::ResolveDataFile(std::string& target) {
  std::string bytes;
  if (strPath.empty() || !plat::IsRegularFile(strPath) || !plat::ReadWholeFile(strPath, bytes)) return false;
  versions.clear();
  bool anyLine = false;
  mbstext::ForEachLine(bytes, [&](std::string_view line) {
    if (line.empty()) return;
    anyLine = true;
    const std::vector<std::string_view> f = BlankFields(line);
    if (f.size() == 4) {
      versions.push_back(mbstext::Integer(f[2]));
    } else if (f.size() == 9) {
      objectName = f[3].size() > 4 ? std::string(f[3].substr(4)) : std::string();
    }
  });
  if (!anyLine || versions.empty()) return false;
  // The name is pasted into a path: it must stay a plain name.
  if (objectName.empty() || objectName.find('/') != std::string::npos ||
      objectName.find('\\') != std::string::npos || objectName.find("..") != std::string::npos)
    return false;
  const size_t slash = strPath.find_last_of('/');
  const std::string folder = slash == std::string::npos ? std::string(".") : strPath.substr(0, slash);
  dataFile = folder + "/" + objectName + "." + objectName + "_" + std::to_string(versions.back());
  target = dataFile;
  return true;
}

}  // namespace qeLibrary
