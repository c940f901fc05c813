// qeFileBSAttr: a BoardStation design object's ".attr" file, which names the
// current version of the object's data file.
//
// Four-field lines carry a version number (third field), a nine-field line
// the object's name (fourth field after a four-character folder prefix).
// The data file is "<object>.<object>_<version>" beside the ".attr" file,
// with the version of the last four-field line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qeLibrary {

class qeFileBSAttr {
 public:
  qeFileBSAttr() = default;
  explicit qeFileBSAttr(std::string path) : strPath(std::move(path)) {}

  void SetPath(const std::string& path) { strPath = path; }
  const std::string& GetPath() const { return strPath; }

  // Reads the file and sets `target` to the data file it names. False, with
  // `target` unchanged, when the file cannot be read, has no version line,
  // or names no object or one whose name would leave its folder.
  bool ResolveDataFile(std::string& target);

  const std::string& GetDataFile() const { return dataFile; }
  const std::string& GetObjectName() const { return objectName; }
  const std::vector<int32_t>& GetVersions() const { return versions; }

 private:
  std::string strPath;
  std::string dataFile;
  std::string objectName;
  std::vector<int32_t> versions;
};

}  // namespace qeLibrary
