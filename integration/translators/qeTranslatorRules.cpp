/*
 * Turns names, paths and list texts into the forms the exports need, by string work and fixed
 * tables. Apart from the archive path, which looks at the disk and the clock, each result depends
 * on the arguments alone. Paths are split at '/' only, so a backslash counts as part of a name.
 * The version and width lookups answer unknown input with a default instead of an error, so
 * callers get no sign of a mismatch.
 */
#include "integration/translators/qeTranslatorRules.h"

#include <cctype>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "platform/clock.h"

namespace qeLibrary {

// Among the printable ASCII signs '#', '+', ',', '-' and '_' pass, and so do the space and bytes
// from 0x80 up. The unsigned parameter keeps those high bytes from comparing as negative.
bool qeIsRejectedNameChar(unsigned char c) {
  return c == 0x21 || c == 0x22 || (c >= 0x24 && c <= 0x2A) || c == 0x2E || c == 0x2F || (c >= 0x3A && c <= 0x40) ||
         (c >= 0x5B && c <= 0x5E) || c == 0x60 || (c >= 0x7B && c <= 0x7E);
}

// The dot is rejected too, so pass a name without its extension: "main.v2" becomes "main_v2".
// Underscores already in the name also merge, as "a__b" becomes "a_b".
std::string qeMakeValidFileName(const std::string& name) {
  std::string replaced = name;
  for (char& c : replaced)
    if (qeIsRejectedNameChar(static_cast<unsigned char>(c))) c = '_';
  // One pass from the left: "___" becomes "__", as the tools' own rule does.
  std::string out;
  for (size_t i = 0; i < replaced.size(); ++i) {
    if (replaced[i] == '_' && i + 1 < replaced.size() && replaced[i + 1] == '_') {
      out += '_';
      // Together with the loop's own step this skips both characters of the pair.
      ++i;
      continue;
    }
    out += replaced[i];
  }
  return out;
}

// The first offending character from the left decides: "/a(b c" gives Bracket although a space
// follows.
qeFolderRule qeCheckFolderRule(const std::string& folder) {
  for (size_t i = 0; i < folder.size(); ++i) {
    const auto c = static_cast<unsigned char>(folder[i]);
    if (i > 0 && c == ' ') return qeFolderRule::Space;
    if (c >= 0x80) return qeFolderRule::DoubleByte;
    if (c == '(' || c == ')') return qeFolderRule::Bracket;
  }
  return qeFolderRule::Ok;
}

const char* qeFolderRuleText(qeFolderRule rule) {
  switch (rule) {
    case qeFolderRule::Space:
      return "Can not open selected folder contains white space.\nplease select another folder";
    case qeFolderRule::DoubleByte:
      return "Can not open selected folder contains 2byte character.\nplease select another folder";
    case qeFolderRule::Bracket:
      return "Can not open selected folder contains '(' or ')'.\nplease select another folder";
    case qeFolderRule::Ok:
      break;
  }
  return "";
}

// A file in the root keeps its slash: "/a.brd" gives "/", while "a.brd" gives an empty string.
std::string qeDirectoryOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string qeFileNameOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string qeBaseNameOf(const std::string& path) {
  const std::string name = qeFileNameOf(path);
  const size_t dot = name.find_last_of('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string qeReplaceExtension(const std::string& path, const std::string& extension) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  // A dot before the last slash belongs to a folder, so "/v1.2/board" with "asc" becomes
  // "/v1.2/board.asc".
  const std::string stem = dot != std::string::npos && (slash == std::string::npos || dot > slash) ? path.substr(0, dot)
                                                                                                     : path;
  return stem + "." + extension;
}

std::string qeArchivePathFor(const std::string& target) {
  std::error_code ec;
  // A failed check counts as no file there, and the target is returned unchanged.
  if (!std::filesystem::exists(target, ec)) return target;
  const std::time_t now = static_cast<std::time_t>(plat::GetClock().UnixTimeMs() / 1000);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  // tm_year counts from 1900 and tm_mon from 0, hence the remainder and the + 1: a tm_year of 131
  // prints as "31".
  std::snprintf(stamp, sizeof stamp, "_%02d%02d%02d%02d%02d%02d", local.tm_year % 100, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  const size_t slash = target.find_last_of('/');
  const size_t dot = target.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return target + stamp;
  return target.substr(0, dot) + stamp + target.substr(dot);
}

// The table is built on the first call and lives until the program ends, so references and text
// pointers into it stay valid.
const std::vector<qePadsVersion>& qePadsVersions() {
  static const std::vector<qePadsVersion> versions = {
      {0x40002, "PowerPCB V4.0"},       {0x40003, "PowerPCB V5.0"},     {0x40004, "PADS Layout V2005"},
      {0x40005, "PADS Layout V2005.2"}, {0x40006, "PADS Layout V2007"}, {0x40007, "PADS Layout V9.0"},
      {0x40008, "PADS Layout V9.2"},    {0x40009, "PADS Layout V9.3"},  {0x4000A, "PADS Layout V9.4"},
      {0x4000B, "PADS Layout V9.5"},    {0x4000C, "PADS Layout VX"},
  };
  return versions;
}

// The fallback pairs with 0x40006 in qePadsVersionCode, so an unlisted code comes back from its
// text as 0x40006.
const char* qePadsVersionText(int32_t code) {
  for (const qePadsVersion& v : qePadsVersions())
    if (v.code == code) return v.text;
  return "PADS Layout V2007";
}

namespace {

bool SameIgnoringCase(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  // Both must end together, or "PADS Layout V2005" would match the start of "PADS Layout V2005.2".
  return i == a.size() && b[i] == '\0';
}

}  // namespace

int32_t qePadsVersionCode(const std::string& text) {
  for (const qePadsVersion& v : qePadsVersions())
    if (SameIgnoringCase(text, v.text)) return v.code;
  return 0x40006;
}

// One table serves both units because the mil and mm lists share no text but "0". The match is
// exact: "0.50" gives 0.
int32_t qePadsCopperWidth(const std::string& text) {
  static const struct {
    const char* text;
    int32_t width;
  } widths[] = {{"0", 0},         {"0.5", 19050},   {"1", 38100},     {"2", 76200},   {"4", 152400},
                {"0.01", 15000},  {"0.02", 30000},  {"0.05", 75000},  {"0.1", 150000}};
  for (const auto& w : widths)
    if (text == w.text) return w.width;
  return 0;
}

// Each entry needs a row in qePadsCopperWidth, or choosing it yields width 0.
std::vector<std::string> qePadsWidthEntries(int32_t unit, std::string& label) {
  // mil 0, inch 2, the hundredths of an inch 4 and 6.
  if (unit == 0 || unit == 2 || unit == 4 || unit == 6) {
    label = "mils";
    return {"0", "0.5", "1", "2", "4"};
  }
  label = "mm";
  return {"0", "0.01", "0.02", "0.05", "0.1"};
}

std::string qePadsOutputForFormat(const std::string& output, bool ascii) {
  if (output.size() <= 3) return output;
  const std::string ending = output.size() >= 4 ? output.substr(output.size() - 4) : std::string();
  if (ascii && ending == ".pcb") return output.substr(0, output.size() - 4) + ".asc";
  if (!ascii && ending == ".asc") return output.substr(0, output.size() - 4) + ".pcb";
  return output;
}

namespace {

std::string Banner(const char* title) {
  const std::string stars(76, '*');
  std::string text;
  text += "'" + stars + "\n";
  text += "'Copyright (C) brelmont.\n";
  text += "'All rights reserved.\n";
  text += std::string("'") + title + "\n";
  text += "'" + stars + "\n";
  return text;
}

}  // namespace

// The steps hold only if the archive unpacks into a folder with its base name: "main.zip" gives
// "main\qed2pcb.bat".
std::string qeAllegroReadme(const std::string& archiveName) {
  std::string text = Banner("Norvane Editor Translator for Allegro PCB Designer");
  text += "1. Copy the file \"" + archiveName + "\" to the system where allegro is installed.\n";
  text += "2. Unzip \"" + archiveName + "\".\n";
  text += "3. Run \"" + qeBaseNameOf(archiveName) + "\\qed2pcb.bat\".\n";
  return text;
}

std::string qeBoardStationReadme(const std::string& archiveName) {
  std::string text = Banner("Norvane Editor Translator for Board Station Layout");
  text += "1. Copy the file \"" + archiveName + "\" to the system where boardstaion is installed.\n";
  text += "2. Run \"tar xvf " + archiveName + "\" in the terminal.\n";
  text += "3. Run \"cd " + qeBaseNameOf(archiveName) + "\".\n";
  text += "4. Run \"./qed2pcb.sh\".\n";
  return text;
}

}  // namespace qeLibrary
