// Files and folders: the program's own path, the temporary and work folders,
// recursive delete and copy, private folders and case-insensitive lookup.
//
// Paths are plain UTF-8 texts with '/' separators. Folder texts returned
// here carry no trailing separator unless stated.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qeLibrary::plat {

// Full path of the running executable.
std::string ExecutablePath();
// The user's temporary folder (TMPDIR, else /tmp), with a trailing '/'.
std::string TempFolder();
// The work folder "norvane" in the temporary folder.
std::string WorkFolder();
// A subfolder of the work folder ("share", "import", "attachments", "debug").
std::string WorkSubfolder(const std::string& name);
// The user's configuration folder: XDG_CONFIG_HOME, else ~/.config.
std::string UserConfigFolder();
// The user's documents folder: XDG_DOCUMENTS_DIR when set, else the home
// folder ("/" without one). Where saved lists and reports are offered.
std::string DocumentsFolder();

bool PathExists(const std::string& path);
bool IsFolder(const std::string& path);
bool IsRegularFile(const std::string& path);
// Creates the folder (and with `parents` the missing folders above it).
// True when it exists as a folder afterwards.
bool MakeFolder(const std::string& path, bool parents = true);
// Marks a file or folder hidden; hiding is a naming matter on this system,
// so it changes nothing. True when the path exists.
bool SetHidden(const std::string& path);
bool DeleteFile(const std::string& path);
// Deletes a folder with everything in it. Links are removed, never
// followed. True when nothing is left at the path.
bool RemoveTree(const std::string& path);
// Copies a file or a folder tree to `target`, replacing files there.
bool CopyTree(const std::string& source, const std::string& target);
// Makes a new folder only this user can enter (mode 0700) in `parent`,
// named `prefix` plus a unique suffix; it never reuses an existing folder.
// Empty on failure.
std::string MakePrivateFolder(const std::string& parent, const std::string& prefix);

struct FolderEntry {
  std::string name;
  bool folder = false;
};
// The entries of a folder without "." and "..", in name order.
std::vector<FolderEntry> ListFolder(const std::string& folder);

// The name of the entry of `folder` that equals `name` ignoring ASCII case
// (an exact match preferred); empty when there is none.
std::string FindNoCase(const std::string& folder, const std::string& name);
// Resolves every part of `path` that does not exist as written by a
// case-insensitive match; answers the path unchanged when a part has none.
std::string ResolveNoCase(const std::string& path);

// Prefixes that, put before an absolute path, name it on every mounted file
// system: the stand-in for the list of logical drives. Here one empty prefix.
std::vector<std::string> LogicalDrives();

// Bytes of a whole file; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& bytes);
// Writes the bytes to `path` (created or truncated) with permission `mode`
// for a new file; false on any failure.
bool WriteWholeFile(const std::string& path, const std::string& bytes, uint32_t mode = 0644);
// Writes through a temporary file in the same folder and renames it over
// `path`, so a reader never sees half a file.
bool ReplaceFileAtomically(const std::string& path, const std::string& bytes, uint32_t mode = 0600);

}  // namespace qeLibrary::plat
