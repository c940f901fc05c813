// Private-profile INI files ("[section]" lines and "key=value" lines) and
// qeFileINI, a qeFile whose path names one.
//
// The rules follow the Windows private-profile functions that stored
// settings files rely on: section and key names compare without regard to
// case and to surrounding blanks; the first matching section and the first
// matching key in it win; lines starting with ';' are comments; a value keeps
// inner blanks but loses surrounding blanks and one pair of enclosing quotes;
// CR LF and LF line ends are read alike. Every call reads (and a write
// rewrites) the whole file; a write creates the file, the section and the key
// as needed, keeps every other line as it was and uses the file's own line
// end.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "foundation/qeFile.h"
#include "foundation/qeString.h"

namespace qeLibrary {

// Values longer than this are cut, as the profile functions do.
constexpr int QE_PROFILE_VALUE_MAX = 65535;

// The value of `key` in `section`, or `defaultText` when the file, the
// section or the key is missing.
qeString qeGetProfileString(const char* path, const char* section, const char* key,
                            const char* defaultText = "");
// The value read as a decimal integer (leading digits, optional sign), or
// `defaultValue` when the key is missing.
int qeGetProfileInt(const char* path, const char* section, const char* key, int defaultValue);
// Sets `key` in `section` to `value`. A null value removes the key; a null key
// removes the whole section. False when the file could not be written.
bool qeWriteProfileString(const char* path, const char* section, const char* key,
                          const char* value);

// One key of a batch write: no value removes the key.
struct stProfileEntry {
  std::string section;
  std::string key;
  std::optional<std::string> value;
};
// Sets every entry in one rewrite of the file, so that a failure leaves the
// file as it was, never half of a batch. A file whose write permission bits
// are all clear counts as read-only and is not replaced. False when the file
// could not be written.
bool qeWriteProfileStrings(const char* path, const std::vector<stProfileEntry>& entries);

class qeFileINI : public qeFile {
 public:
  using qeFile::qeFile;
  qeFileINI() = default;
  ~qeFileINI() override = default;

  // The key's value (empty for a missing file, section or key).
  qeString GetString(const char* section, const char* key) const;
  // The value's boolean conversion: "1", "T", "TRUE", "YES" true; a missing
  // key false without a report; other texts false with a warning.
  bool GetBool(const char* section, const char* key) const;
  // Writes "%d" of the value; true when the file was written.
  bool WriteInt(const char* section, const char* key, int value);
  // Writes "1" or "0"; true when the file was written.
  bool WriteBool(const char* section, const char* key, bool value);
};

}  // namespace qeLibrary

namespace qeLibrary {

// Why a whole-section read gave nothing.
enum class qeProfileSectionStatus {
  Ok,           // the section was found (it may hold no keys)
  NoFile,       // the file cannot be opened
  NoSection,    // the file has no such section
  TooLarge,     // the file is longer than the caller allows
  ValueTooLong, // a value of the section is longer than QE_PROFILE_VALUE_MAX
  NotText,      // the file holds a NUL byte
};

// One key of a section as it stands in the file: the key and the value
// trimmed and unquoted as the profile functions read them.
struct qeProfileEntry {
  std::string key;
  std::string value;
};

// Reads the first section named `section` in one pass over a file of at
// most `maxBytes` bytes. A longer file, a file with a NUL byte and a section
// value longer than a profile value may be are refused whole rather than
// cut, so a caller never acts on part of a file. Keys keep the file's order;
// a repeated key keeps its first value, as a lookup would find it.
qeProfileSectionStatus qeReadProfileSection(const char* path, const char* section, size_t maxBytes,
                                            std::vector<qeProfileEntry>& entries);
// Replaces the first section named `section` with `entries` (or appends
// it) in one write beside the file and a rename, keeping every other line;
// a failure leaves the old file whole. Keys and values must not hold line
// breaks or NUL bytes (false, nothing written).
bool qeWriteProfileSection(const char* path, const char* section, const std::vector<qeProfileEntry>& entries);

}  // namespace qeLibrary
