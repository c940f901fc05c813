// The naming rules, tables and texts the translator dialogs share: which
// file and folder names the ECAD tools take, the PADS version and copper
// width lists, the archive's name and the readme that goes into it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qeLibrary {

// ---- names

// True for the 27 bytes a translated design's file name may not hold:
// ! " $ % & ' ( ) * . / : ; < = > ? @ [ \ ] ^ ` { | } ~.
bool qeIsRejectedNameChar(unsigned char c);
// Every rejected byte becomes '_', then each "__" becomes "_" in one pass
// from the left.
std::string qeMakeValidFileName(const std::string& name);

// Why a BoardStation folder is refused (the tools cannot load it).
enum class qeFolderRule { Ok, Space, DoubleByte, Bracket };
// A space after the first character, a byte with the high bit set, or '('
// or ')'. An empty path passes.
qeFolderRule qeCheckFolderRule(const std::string& folder);
// The text of the box that refuses a folder picked in the folder dialog.
const char* qeFolderRuleText(qeFolderRule rule);

// `path` with its extension (after the last '.' of its file name) replaced
// by `extension` (without the dot); a name without one gets it appended.
std::string qeReplaceExtension(const std::string& path, const std::string& extension);
// The folder part of `path` (without the final '/'); empty when none.
std::string qeDirectoryOf(const std::string& path);
std::string qeFileNameOf(const std::string& path);
// The file name without its extension.
std::string qeBaseNameOf(const std::string& path);

// The archive path for `target` with `extension`: `target` itself, or when
// a file is there already, the name with "_yymmddhhmmss" (local time of
// the platform clock) inserted before the extension.
std::string qeArchivePathFor(const std::string& target);

// ---- PADS tables

struct qePadsVersion {
  int32_t code;
  const char* text;
};
// The PADS ASCII versions the dialog offers, oldest first.
const std::vector<qePadsVersion>& qePadsVersions();
// The text of a version code; every code not listed is "PADS Layout V2007".
const char* qePadsVersionText(int32_t code);
// The code of a version text (case ignored); 0x40006 for any other text.
int32_t qePadsVersionCode(const std::string& text);

// The copper line width of a width list text, in basic units (1/38,100,000
// inch); 0 for any other text.
int32_t qePadsCopperWidth(const std::string& text);
// The width list's entries and unit label for a design unit: mils for mil,
// inch and the two hundredths-of-an-inch units, millimetres for the rest.
std::vector<std::string> qePadsWidthEntries(int32_t unit, std::string& label);

// The output text after the format list changed: with more than three
// characters, a final ".pcb" becomes ".asc" for the ASCII format and a final
// ".asc" becomes ".pcb" otherwise (lower-case endings only).
std::string qePadsOutputForFormat(const std::string& output, bool ascii);

// ---- readmes

// The readme packed beside an Allegro export, for the archive file name.
std::string qeAllegroReadme(const std::string& archiveName);
// The readme packed into a BoardStation tar archive.
std::string qeBoardStationReadme(const std::string& archiveName);

}  // namespace qeLibrary
