// The ODB++ reader base: vocabulary, line splitting, units and job files.
#include "formats/manufacturing/qePcbParserODB.h"

#include <cmath>
#include <cstring>

#include "formats/manufacturing/qeOdbVocabulary.h"
#include "foundation/qeMsg.h"
#include "model/qePcbGraphicShape.h"
#include "platform/files.h"

namespace qeLibrary {

namespace {

constexpr int32_t kTokenSlots = 100;

// Cuts bytes into lines at every CR and LF; empty lines are left out. The
// line ends are overwritten in place, so each line is copied once.
void CutLines(std::string& bytes, qeContainerLinear<qeString>& lines) {
  lines.RemoveAll();
  size_t start = 0;
  const size_t n = bytes.size();
  const qeString none;
  for (size_t i = 0; i <= n; ++i) {
    if (i == n || bytes[i] == '\r' || bytes[i] == '\n') {
      if (i < n) bytes[i] = '\0';
      // The node's text is set in place, as far as the first NUL as before:
      // no temporary text copied into the node and freed.
      if (i > start) {
        qeNodeLinear<qeString>* node = lines.AddTail(none);
        if (node != nullptr) node->value.SetBytes(bytes.data() + start, static_cast<int>(std::strlen(bytes.data() + start)));
      }
      start = i + 1;
    }
  }
}

}  // namespace

qePcbParserODB::qePcbParserODB(const qeFile& file) : qePcbParser(QE_KIND_ODB, file) {
  vecFeatAttr1.Allocate(kTokenSlots);
  vecFeatAttr2.Allocate(kTokenSlots);
  vecFeatAttr3.Allocate(kTokenSlots);
  vecToken.Allocate(kTokenSlots);
  const stOdbWord* words = qeOdbKeywords();
  for (int i = 0; i < ODB_KEYWORD_COUNT; ++i) mapKeyword.SetAt(qeString(words[i].text), words[i].code);
  const stOdbWord* attributes = qeOdbAttributes();
  for (int i = 0; i < ODB_ATTRIBUTE_COUNT; ++i) mapAttribute.SetAt(qeString(attributes[i].text), attributes[i].code);
}

qePcbParserODB::~qePcbParserODB() {
  mapKeyword.RemoveAll();
  mapAttribute.RemoveAll();
  mapToeprint.clear();
  mapLayerByName.RemoveAll();
  mapLayerByRow.RemoveAll();
  for (int32_t i = 0; i < vecLayerRecord.GetCount(); ++i) delete vecLayerRecord.GetAt(i);
  vecLayerRecord.RemoveAll();
  for (auto it = mapSymbolShape.GetIterator(); it.GetNode() != nullptr;) delete it.GetNext();
  mapSymbolShape.RemoveAll();
  RemoveUnpackFolder();
}

uint32_t qePcbParserODB::GetKeywordCode(const qeString& text) const { return mapKeyword.Lookup(text); }

uint32_t qePcbParserODB::GetAttributeCode(const qeString& name) const { return mapAttribute.Lookup(name); }

int32_t qePcbParserODB::SplitLineInto(const qeString& line, const char* delimiters,
                                      qeContainerVector<qeString>& tokens) {
  const char* text = line;
  return SplitLineInto(text, std::strlen(text), delimiters, tokens);
}

int32_t qePcbParserODB::SplitLineInto(const char* text, size_t length, const char* delimiters,
                                      qeContainerVector<qeString>& tokens) {
  size_t first = 0;
  size_t last = length;
  while (first < last && text[first] == '\n') ++first;
  while (last > first && text[last - 1] == '\n') --last;
  // The delimiters as a table of bytes: one look-up a character instead of
  // a search of the delimiter text. The text's NUL ends it, and as before
  // a NUL inside the line is a delimiter too.
  bool isDelimiter[256] = {};
  isDelimiter[0] = true;
  for (const char* d = delimiters; *d != '\0'; ++d) isDelimiter[static_cast<unsigned char>(*d)] = true;
  const auto at = [text](size_t i) { return static_cast<unsigned char>(text[i]); };
  int32_t count = 0;
  size_t i = first;
  while (i < last) {
    while (i < last && isDelimiter[at(i)]) ++i;
    if (i >= last) break;
    const size_t start = i;
    while (i < last && !isDelimiter[at(i)]) ++i;
    // Set straight from the line: a token holds no NUL, so its length is
    // what a copy through a terminated buffer would measure.
    const int size = static_cast<int>(i - start);
    if (count < tokens.GetCount()) {
      qeString& slot = tokens.GetAt(count);
      // A slot with room keeps its buffer: setting it the usual way would
      // fit the buffer to each token, a heap block freed and made again
      // whenever a short token follows a long one. Tokens are never empty,
      // so a slot with room for one owns its buffer (the shared "" has room
      // for nothing).
      if (slot.GetCapacity() > size) {
        char* room = slot.GetBuffer();
        std::memcpy(room, text + start, static_cast<size_t>(size));
        std::memset(room + size, 0, static_cast<size_t>(slot.GetCapacity() - size));
      } else {
        slot.SetBytes(text + start, size);
      }
    } else {
      qeString token;
      token.SetBytes(text + start, size);
      tokens.Add(token);
    }
    ++count;
  }
  // A later reader of a slot past the count must not see an earlier line.
  // Tokens are never empty and this is the one writer of the slots, so
  // the slots in use are the first ones: past the count, clearing stops at
  // the first empty slot instead of walking all of them.
  // An emptied slot keeps its buffer for the next line's token.
  for (int32_t k = count; k < tokens.GetCount(); ++k) {
    qeString& slot = tokens.GetAt(k);
    if (slot.IsEmpty()) break;
    slot.GetBuffer()[0] = '\0';
  }
  return count;
}

int32_t qePcbParserODB::SplitLine(const qeString& line, const char* delimiters) {
  nTokenCount = SplitLineInto(line, delimiters, vecToken);
  return nTokenCount;
}

int32_t qePcbParserODB::SplitLine(const char* text, size_t length, const char* delimiters) {
  nTokenCount = SplitLineInto(text, length, delimiters, vecToken);
  return nTokenCount;
}

const qePcbParserODB::stToeprint& qePcbParserODB::FindToeprint(const qeString& key) const {
  static const stToeprint kNone;
  const auto found = mapToeprint.find(static_cast<const char*>(key));
  return found != mapToeprint.end() ? found->second : kNone;
}

const qeString& qePcbParserODB::GetToken(int32_t index) const {
  if (index < 0 || index >= nTokenCount) return strEmpty;
  return vecToken.GetAt(index);
}

double qePcbParserODB::BoardLength(double value) const {
  return std::isfinite(value) ? PhysicalLength(value, nBoardUnit) : value;
}

int32_t qePcbParserODB::UnitFromWord(const qeString& word) const {
  switch (GetKeywordCode(word)) {
    case ODB_KW_MM:
      return 1;
    case ODB_KW_MILS:
      return 0;
    case ODB_KW_M:
      return 5;
    default:
      return 2;
  }
}

int32_t qePcbParserODB::UnitFromLetter(const qeString& letter) const {
  if (letter == "M") return 1;
  if (letter == "I") return 2;
  return -1;
}

void qePcbParserODB::SetBoardUnit(int32_t unit) {
  nBoardUnit = unit;
  if (pBoard != nullptr) GetBoardServices()->SetUnit(pBoard, unit);
}

void qePcbParserODB::Raise(const char* key) { qeMsgThrow(QE_ODB_RAISE, qeMsgLookup(key)); }

// ---------------------------------------------------------------- job files

std::string qePcbParserODB::ResolveJobPath(const qeString& relative) const {
  std::string path(static_cast<const char*>(strJobFolder));
  if (path.empty() || path.back() != '/') path += '/';
  path += static_cast<const char*>(relative);
  return plat::ResolveNoCase(path);
}

bool qePcbParserODB::IsJobFolder() const {
  for (const char* part : {"misc", "matrix", "steps"})
    if (!plat::PathExists(ResolveJobPath(qeString(part)))) return false;
  return true;
}

bool qePcbParserODB::IsSafeJobName(const qeString& name) const {
  const std::string text(static_cast<const char*>(name));
  if (text.empty()) return false;
  const bool safe = text != "." && text != ".." && text.find_first_of("/\\") == std::string::npos;
  if (!safe && !mapWarnedName.Contains(name)) {
    mapWarnedName.SetAt(name, true);
    qeMsgReport(QE_LEVEL_WARNING, "QEMSG_PCBPARSER_INCOMPLETE_S",
                qeMsgFormat("%s (a step or layer name that is not a plain name)", text.c_str()).GetText());
  }
  return safe;
}

bool qePcbParserODB::LoadJobFile(const qeString& relative, qeContainerLinear<qeString>& lines) const {
  lines.RemoveAll();
  const std::string path = ResolveJobPath(relative);
  std::string bytes;
  if (plat::IsRegularFile(path)) return plat::ReadWholeFile(path, bytes) && (CutLines(bytes, lines), true);
  qeString packed(relative);
  packed += ".Z";
  const std::string packedPath = ResolveJobPath(packed);
  if (!plat::IsRegularFile(packedPath) || !plat::ReadWholeFile(packedPath, bytes)) return false;
  std::string plain;
  std::string reason;
  if (!qeOdbDecompressZ(bytes, plain, reason, qeOdbZBound(static_cast<int64_t>(bytes.size()), limUnpack))) {
    qeMsgReport(QE_LEVEL_WARNING, "QEMSG_PCBPARSER_INCOMPLETE_S",
                qeMsgFormat("%s: %s", packedPath.c_str(), reason.c_str()).GetText());
    return false;
  }
  CutLines(plain, lines);
  return true;
}

// ------------------------------------------------------------------ archive

void qePcbParserODB::RemoveUnpackFolder() {
  if (strUnpackFolder.empty()) return;
  plat::RemoveTree(strUnpackFolder);
  strUnpackFolder.clear();
}

void qePcbParserODB::UnpackArchive() {
  const std::string archive(static_cast<const char*>(fileInput.GetPath()));
  const std::string work = plat::WorkFolder();
  plat::MakeFolder(work, true);
  strUnpackFolder = plat::MakePrivateFolder(work, "odb");
  stOdbUnpackResult result;
  bool ok = !strUnpackFolder.empty();
  if (!ok) result.reason = "no private folder could be made under " + work;
  if (ok) ok = qeOdbExtractTgz(archive, strUnpackFolder, result, limUnpack);
  std::string job;
  if (ok) {
    // The job folder is named after the archive when the archive holds such
    // a folder, else it is the top folder of the first entry.
    const std::string base(static_cast<const char*>(fileInput.GetBaseName()));
    if (!base.empty() && base != "." && base != ".." && plat::IsFolder(strUnpackFolder + "/" + base)) {
      job = strUnpackFolder + "/" + base;
    } else if (!result.firstTop.empty() && plat::PathExists(strUnpackFolder + "/" + result.firstTop)) {
      job = strUnpackFolder + "/" + result.firstTop;
    } else {
      ok = false;
      result.reason = "the archive holds no job folder";
    }
  }
  if (!ok) {
    qeMsgReport(QE_LEVEL_WARNING, "QEMSG_COMMON_INFORMATION_S",
                qeMsgFormat("ODB++ archive %s refused: %s", archive.c_str(), result.reason.c_str()).GetText());
    RemoveUnpackFolder();
    Raise("QEMSG_QED_ODB_INVALID_COMPRESSION");
  }
  strJobFolder = job.c_str();
}

}  // namespace qeLibrary
