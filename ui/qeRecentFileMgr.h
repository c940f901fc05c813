// The ten documents opened last, most recent first, each with the open
// option it was opened with, mirrored in the current user's registry under
// "Software\brelmont\Norvane Editor\Recent File Lists" ("File1".."File10"
// texts, "Option1".."Option10" numbers; a free slot has neither).
#pragma once

#include <array>
#include <cstdint>

#include "foundation/qeString.h"

namespace qeLibrary {

class qeRecentFileMgr {
 public:
  static constexpr int32_t COUNT = 10;
  // Longest path the registry text value takes (without its NUL).
  static constexpr int32_t MAX_PATH_BYTES = 254;
  static const char* const KEY;

  qeRecentFileMgr() = default;
  virtual ~qeRecentFileMgr() = default;

  // Fills the list from the registry. Values that cannot be a path (wrong
  // type, too long, control bytes, a second copy, something that is neither
  // a file nor a folder) are left out with one message each; the rest close
  // up in their order.
  void Load();
  // Writes the list when it differs from what was last read or written; a
  // value that cannot be written is deleted rather than left stale.
  void Save();
  // Puts the path at the top with the option. Paths are compared exactly:
  // two names differing in case are two documents here. An empty path, one
  // with control bytes or one too long for the registry is not remembered.
  void Add(const qeString& path, bool option);
  // Drops the first entry whose folder exists but whose file is gone. An
  // entry whose folder is missing too (an unmounted disk, a share that is
  // not connected) stays and shows as missing.
  void RemoveFirstMissing();
  // Drops one entry; an index outside 0..9 changes nothing.
  void Remove(int32_t index);
  void Clear();

  // Whether the entry names nothing that exists now.
  bool IsMissing(int32_t index) const;
  // Entries in use (they come first).
  int32_t Count() const;

  std::array<qeString, COUNT> m_files;
  std::array<uint32_t, COUNT> m_options{};

 private:
  void DropAt(int32_t index);
  std::array<qeString, COUNT> m_savedFiles;
  std::array<uint32_t, COUNT> m_savedOptions{};
};

// A recent entry's path as the system sees it: 0 nothing there, 1 a regular
// file, 2 a folder, 3 something else (a pipe, a device), which is never
// opened because reading it may never end. Never blocks.
int32_t qeRecentPathKind(const qeString& path);

}  // namespace qeLibrary
