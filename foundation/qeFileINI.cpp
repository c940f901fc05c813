/*
 * Reads and changes settings text made of "[section]" and "key=value" lines. Nothing is cached: a
 * lookup reads the file anew, finds the section, then the key, then cuts out the value. A change
 * loads the lines into an IniText, edits the few that matter and has WriteIni replace the file as
 * a whole, so comments and order elsewhere survive. qeReadProfileSection uses a stricter reader of
 * its own with a size limit and a status. The class methods pass their path on to these functions.
 */
#include "foundation/qeFileINI.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace qeLibrary {
namespace {

// Besides the lines it keeps what is needed to write the file back in its old form. There is one
// line end for the whole file, so mixed ends become uniform on writing.
struct IniText {
  std::vector<std::string> lines;  // without line ends
  std::string lineEnd = "\n";
  bool endsWithLineEnd = true;
};

std::string Native(const char* path) {
  std::string out = path ? path : "";
  for (char& c : out)
    if (c == '\\') c = '/';
  return out;
}

std::string Trim(const std::string& s) {
  // Only blanks and tabs are cut. A text of nothing else lets b run up to e and gives an empty
  // string.
  size_t b = 0;
  size_t e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return s.substr(b, e - b);
}

bool SameName(const std::string& a, const char* b) {
  // Only b is trimmed here; a must come trimmed already, as SectionName and KeyName deliver it.
  // Case is ignored byte by byte, and the casts matter because tolower is undefined for negative
  // char values.
  const std::string t = Trim(b);
  if (a.size() != t.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(t[i])))
      return false;
  return true;
}

bool ReadIni(const std::string& path, IniText* ini) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  std::string content;
  char chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) content.append(chunk, n);
  std::fclose(f);
  // The first line feed decides for the whole file: with a CR before it, every line is written
  // back with CR LF.
  const size_t firstLf = content.find('\n');
  if (firstLf != std::string::npos && firstLf > 0 && content[firstLf - 1] == '\r')
    ini->lineEnd = "\r\n";
  // An empty file counts as properly ended, so the first entry written to it gets a line end.
  ini->endsWithLineEnd = content.empty() || content.back() == '\n';
  size_t pos = 0;
  // "a\nb\n" gives two lines, not three, since pos then equals the size. An empty line in the
  // middle is kept as an empty string.
  while (pos < content.size()) {
    size_t end = content.find('\n', pos);
    if (end == std::string::npos) end = content.size();
    std::string line = content.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    ini->lines.push_back(line);
    pos = end + 1;
  }
  return true;
}

// "[name]" -> name; false for any other line.
bool SectionName(const std::string& line, std::string* name) {
  const std::string t = Trim(line);
  if (t.size() < 2 || t.front() != '[') return false;
  // The first ']' closes the name and anything after it is ignored, so "[main] ; note" is the
  // section "main".
  const size_t close = t.find(']');
  if (close == std::string::npos) return false;
  *name = Trim(t.substr(1, close - 1));
  return true;
}

// "key=value" -> key; false for comments and lines without '='.
bool KeyName(const std::string& line, std::string* key) {
  const std::string t = Trim(line);
  // Only ';' marks a comment; "#x=1" is a key named "#x". The first '=' ends the key, so "a=b=c"
  // has the key "a".
  if (t.empty() || t.front() == ';') return false;
  const size_t eq = t.find('=');
  if (eq == std::string::npos) return false;
  *key = Trim(t.substr(0, eq));
  return true;
}

// Index of the first line of the first section named `section`, or -1; `end`
// gets the index after the section's last line.
int FindSection(const IniText& ini, const char* section, size_t* end) {
  std::string name;
  // The first section of that name wins and a later duplicate is not reached. For the lines "[A]",
  // "x=1", "[B]" the search for A returns 0 with end 2, so its keys lie from 1 up to but not
  // including 2. end is set only when the section is found.
  for (size_t i = 0; i < ini.lines.size(); ++i) {
    if (!SectionName(ini.lines[i], &name) || !SameName(name, section)) continue;
    size_t j = i + 1;
    while (j < ini.lines.size() && !SectionName(ini.lines[j], &name)) ++j;
    *end = j;
    return static_cast<int>(i);
  }
  return -1;
}

int FindKey(const IniText& ini, size_t from, size_t to, const char* key) {
  std::string name;
  // Of duplicate keys the first one counts, for reading as well as for replacing.
  for (size_t i = from; i < to; ++i)
    if (KeyName(ini.lines[i], &name) && SameName(name, key)) return static_cast<int>(i);
  return -1;
}

std::string ValueOf(const std::string& line) {
  // The line must contain '=', which holds for lines picked by FindKey. One pair of matching
  // quotes is removed after trimming, so quotes can protect outer blanks; a value over the limit
  // is cut without notice.
  std::string v = Trim(line.substr(line.find('=') + 1));
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    v = v.substr(1, v.size() - 2);
  if (v.size() > static_cast<size_t>(QE_PROFILE_VALUE_MAX)) v.resize(QE_PROFILE_VALUE_MAX);
  return v;
}

// Writes beside the file and renames it over the old one, so that a failed
// write never leaves half a settings file behind.
bool WriteIni(const std::string& path, const IniText& ini) {
  // A settings file the user marked read-only stays untouched, even for a
  // user (root) whom the system would let replace it.
  struct stat before;
  // One write bit for user, group or others is enough to go on. If stat fails, as for a file that
  // does not exist yet, the write goes on too.
  if (stat(path.c_str(), &before) == 0 && (before.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return false;
  std::string content;
  for (size_t i = 0; i < ini.lines.size(); ++i) {
    content += ini.lines[i];
    // The last line gets a line end only if the file had one, so an edit elsewhere does not change
    // how the file ends.
    if (i + 1 < ini.lines.size() || ini.endsWithLineEnd) content += ini.lineEnd;
  }
  // The same directory means the same file system, which rename needs in order to replace the old
  // file in one step.
  const std::string temp = path + ".tmp";
  std::FILE* f = std::fopen(temp.c_str(), "wb");
  if (f == nullptr) return false;
  bool ok = std::fwrite(content.data(), 1, content.size(), f) == content.size();
  // The call stands before "&& ok" so that it runs even after a failed write; the same order below
  // makes sure the stream is closed.
  ok = (std::fflush(f) == 0) && ok;
  ok = (std::fclose(f) == 0) && ok;
  struct stat info;
  // rename brings the temporary file's permissions along, so the old file's are copied onto it
  // first.
  if (ok && stat(path.c_str(), &info) == 0) chmod(temp.c_str(), info.st_mode & 07777);
  if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace

qeString qeGetProfileString(const char* path, const char* section, const char* key,
                            const char* defaultText) {
  IniText ini;
  size_t end = 0;
  if (path != nullptr && section != nullptr && key != nullptr && ReadIni(Native(path), &ini)) {
    const int s = FindSection(ini, section, &end);
    const int k = s < 0 ? -1 : FindKey(ini, static_cast<size_t>(s) + 1, end, key);
    // A key that is present with an empty value returns the empty text, not the default.
    if (k >= 0) return qeString(ValueOf(ini.lines[static_cast<size_t>(k)]).c_str());
  }
  return qeString(defaultText ? defaultText : "");
}

int qeGetProfileInt(const char* path, const char* section, const char* key, int defaultValue) {
  // The marker stands in for "not found", so that an absent key can be told from one whose value
  // is 0 or empty. A value that does not start with a number gives 0, and "12ab" gives 12.
  const qeString marker("\x01");
  const qeString text = qeGetProfileString(path, section, key, marker.GetText());
  if (text == marker) return defaultValue;
  return static_cast<int>(std::strtol(text.GetText(), nullptr, 10));
}

namespace {

// Sets (or with a null value removes) one key in the read text; a null key
// removes the whole section. False when nothing had to change.
bool SetEntry(IniText& ini, const char* section, const char* key, const char* value) {
  size_t end = 0;
  const int s = FindSection(ini, section, &end);
  if (key == nullptr) {
    if (s < 0) return false;
    // Removes the header and everything up to the next section, comments and blank lines included.
    ini.lines.erase(ini.lines.begin() + s, ini.lines.begin() + static_cast<long>(end));
    return true;
  }
  const std::string entry = Trim(key) + "=" + (value ? value : "");
  if (s < 0) {
    if (value == nullptr) return false;
    // A blank line parts the new section from the text before it, unless one is already there.
    if (!ini.lines.empty() && !ini.lines.back().empty()) ini.lines.push_back("");
    ini.lines.push_back("[" + Trim(section) + "]");
    ini.lines.push_back(entry);
    // The old last line may have lacked a line end; the file now ends in a new entry, which gets
    // one.
    ini.endsWithLineEnd = true;
    return true;
  }
  const int k = FindKey(ini, static_cast<size_t>(s) + 1, end, key);
  // The whole line is replaced, so the key takes the caller's spelling and blanks around '=' go.
  // Writing an equal value still counts as a change.
  if (k >= 0) {
    if (value == nullptr) ini.lines.erase(ini.lines.begin() + k);
    else ini.lines[static_cast<size_t>(k)] = entry;
    return true;
  }
  if (value == nullptr) return false;
  // New keys go after the section's last non-blank line.
  size_t at = end;
  while (at > static_cast<size_t>(s) + 1 && Trim(ini.lines[at - 1]).empty()) --at;
  // For "[A]", "x=1", "", "[B]" the end 3 moves back to 2, so the new key follows "x=1" and the
  // blank line stays before "[B]". The search stops just below the header, where the first key of
  // an empty section goes.
  ini.lines.insert(ini.lines.begin() + static_cast<long>(at), entry);
  return true;
}

}  // namespace

bool qeWriteProfileString(const char* path, const char* section, const char* key,
                          const char* value) {
  if (path == nullptr || *path == '\0' || section == nullptr) return false;
  const std::string native = Native(path);
  IniText ini;
  ReadIni(native, &ini);  // a missing file is created by the write
  // Removing something that is not there counts as success and leaves the file alone.
  if (!SetEntry(ini, section, key, value)) return true;
  return WriteIni(native, ini);
}

bool qeWriteProfileStrings(const char* path, const std::vector<stProfileEntry>& entries) {
  if (path == nullptr || *path == '\0') return false;
  const std::string native = Native(path);
  IniText ini;
  ReadIni(native, &ini);
  bool changed = false;
  // All entries share one read and one write, so the file gets the whole set or stays as it was.
  // SetEntry stands before "|| changed" because the other order would skip it after the first
  // change. An entry without a value removes its key.
  for (const stProfileEntry& e : entries)
    changed = SetEntry(ini, e.section.c_str(), e.key.c_str(), e.value ? e.value->c_str() : nullptr) || changed;
  return !changed || WriteIni(native, ini);
}

qeString qeFileINI::GetString(const char* section, const char* key) const {
  return qeGetProfileString(GetPath().GetText(), section, key, "");
}

bool qeFileINI::GetBool(const char* section, const char* key) const {
  return GetString(section, key).ToBool();
}

bool qeFileINI::WriteInt(const char* section, const char* key, int value) {
  // The longest int text, "-2147483648", takes 12 bytes with its closing zero.
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  return qeWriteProfileString(GetPath().GetText(), section, key, text);
}

bool qeFileINI::WriteBool(const char* section, const char* key, bool value) {
  return qeWriteProfileString(GetPath().GetText(), section, key, value ? "1" : "0");
}

}  // namespace qeLibrary

namespace qeLibrary {

qeProfileSectionStatus qeReadProfileSection(const char* path, const char* section, size_t maxBytes,
                                            std::vector<qeProfileEntry>& entries) {
  // Cleared before any check, so a status other than Ok comes with no entries.
  entries.clear();
  if (path == nullptr || section == nullptr) return qeProfileSectionStatus::NoFile;
  const std::string native = Native(path);
  // The size is checked before anything is read, and again while reading
  // (the file may grow in between).
  struct stat info;
  // Directories are turned away here, and so are pipes, on which fopen could block.
  if (stat(native.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return qeProfileSectionStatus::NoFile;
  if (static_cast<uint64_t>(info.st_size) > maxBytes) return qeProfileSectionStatus::TooLarge;
  std::FILE* f = std::fopen(native.c_str(), "rb");
  if (f == nullptr) return qeProfileSectionStatus::NoFile;
  std::string content;
  char chunk[65536];
  size_t n;
  bool tooLarge = false;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
    // Tested before appending, so content does not grow beyond maxBytes.
    if (content.size() + n > maxBytes) {
      tooLarge = true;
      break;
    }
    content.append(chunk, n);
  }
  std::fclose(f);
  if (tooLarge) return qeProfileSectionStatus::TooLarge;
  if (content.find('\0') != std::string::npos) return qeProfileSectionStatus::NotText;
  bool inSection = false, found = false;
  std::string name;
  size_t pos = 0;
  while (pos < content.size()) {
    size_t end = content.find('\n', pos);
    if (end == std::string::npos) end = content.size();
    std::string line = content.substr(pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (SectionName(line, &name)) {
      if (inSection) break;  // the first matching section wins
      inSection = SameName(name, section);
      found = found || inSection;
      continue;
    }
    if (!inSection || !KeyName(line, &name)) continue;
    std::string value = Trim(line.substr(line.find('=') + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    // Measured after the quotes are gone. Unlike ValueOf, which cuts the value, this gives up and
    // drops the entries gathered so far.
    if (value.size() > static_cast<size_t>(QE_PROFILE_VALUE_MAX)) {
      entries.clear();
      return qeProfileSectionStatus::ValueTooLong;
    }
    bool seen = false;
    // The first of several equal keys is kept, which matches what FindKey would return.
    for (const qeProfileEntry& e : entries) seen = seen || SameName(e.key, name.c_str());
    if (!seen) entries.push_back({name, value});
  }
  return found ? qeProfileSectionStatus::Ok : qeProfileSectionStatus::NoSection;
}

bool qeWriteProfileSection(const char* path, const char* section, const std::vector<qeProfileEntry>& entries) {
  if (path == nullptr || *path == '\0' || section == nullptr) return false;
  // The length 3 is needed to include the zero byte, since a plain C string would end before it. A
  // line break inside a key or value would turn into extra lines in the file, so such input is
  // refused before anything is read or written.
  const auto breaks = [](const std::string& s) { return s.find_first_of(std::string("\r\n\0", 3)) != std::string::npos; };
  if (breaks(section)) return false;
  for (const qeProfileEntry& e : entries)
    if (breaks(e.key) || breaks(e.value) || Trim(e.key).empty()) return false;
  const std::string native = Native(path);
  IniText ini;
  ReadIni(native, &ini);  // a missing file is created by the write
  std::vector<std::string> lines;
  lines.push_back("[" + Trim(section) + "]");
  for (const qeProfileEntry& e : entries) lines.push_back(Trim(e.key) + "=" + e.value);
  size_t end = 0;
  const int s = FindSection(ini, section, &end);
  if (s < 0) {
    if (!ini.lines.empty() && !ini.lines.back().empty()) ini.lines.push_back("");
    ini.lines.insert(ini.lines.end(), lines.begin(), lines.end());
    ini.endsWithLineEnd = true;
  } else {
    // Blank lines that close the old section stay to part it from the next.
    const bool atEnd = end == ini.lines.size();
    size_t last = end;
    while (last > static_cast<size_t>(s) + 1 && Trim(ini.lines[last - 1]).empty()) --last;
    ini.lines.erase(ini.lines.begin() + s, ini.lines.begin() + static_cast<long>(last));
    ini.lines.insert(ini.lines.begin() + s, lines.begin(), lines.end());
    if (atEnd) ini.endsWithLineEnd = true;
  }
  return WriteIni(native, ini);
}

}  // namespace qeLibrary
