/*
 * Translates between Zuken layer names and the board's 32-bit layer ids. The constructor loads the
 * fixed kind words, and ResolveCode tries the conductive or non-conductive name map first and
 * falls back on those words. GetLayerName goes the other way, splitting an id into its class and
 * number. The name maps start empty, so names resolve through them only once they have been
 * filled.
 */
#include "formats/zuken/qePcbTransUtilZKN.h"


namespace qeLibrary {

namespace {

struct KindEntry {
  const char* word;
  uint32_t code;
};

// Kind word -> layer class. The 0x1000x000 classes are the model's own
// (outline, silkscreen, paste, solder mask, thermal, place outline and the
// keep-outs); the 0x1600x000 ones belong to this reader.
const KindEntry kKinds[] = {
    {"SYMBOLMARK", 0x10002000},     {"SOLDERRESIST", 0x10006000},   {"METALMASK", 0x10005000},
    {"HEIGHTLIMIT", 0x16001000},    {"COMPAREA", 0x1000D000},       {"MOUNTER", 0x16002000},
    {"WIRE_PROHIBIT", 0x10021000},  {"PLACEMENT_PROHIBIT", 0x10012000}, {"VIA_PROHIBIT", 0x10015000},
    {"THERMAL_SHAPE", 0x10008000},  {"SUBCONDUCTIVE", 0x16003000},  {"DIELECTRICAREA", 0x16004000},
    {"UNDEFINED", 0x1600A000},      {"BOARD_FIGURE", 0x10001000},   {"PADSTACK", 0x16006000},
    {"LAYOUT_AREA", 0x1000D000},    {"COMP_GROUP", 0x16007000},     {"COMP_GROUP_B", 0x16007000},
    {"BASEPOINT", 0x16008000},      {"CONDUCTIVE", 0},              {"HOLE", 0x16009000},
    {"PROHIBIT", 0x10012000},       {"VARIANTHOLE", 0x16005000},
};

}  // namespace

qeZukenLayerTable::qeZukenLayerTable() {
  for (const KindEntry& e : kKinds) kinds.emplace(e.word, e.code);
}

uint32_t qeZukenLayerTable::GetKindCode(std::string_view kind) const {
  const auto it = kinds.find(kind);
  return it == kinds.end() ? QE_ZUKEN_UNKNOWN_KIND : it->second;
}

// Several words share a code, so a word does not always survive the trip to a code and back:
// LAYOUT_AREA gives 0x1000D000, which comes back as COMPAREA.
std::string qeZukenLayerTable::FindKindWord(uint32_t code) const {
  for (const auto& [word, value] : kinds)
    if (value == code) return word;
  return std::string();
}

// For example, 0x10002001 gives SYMBOLMARK_A. A plain 5 has class 0, which is the code of
// CONDUCTIVE, and gives CONDUCTIVE_5.
std::string qeZukenLayerTable::GetLayerName(uint32_t id) const {
  std::string kind = FindKindWord(id & ~0xFFFu);
  if (kind.empty()) kind = "UNDEFINED";
  const uint32_t number = id & 0xFFF;
  std::string suffix;
  if (number == 1)
    suffix = "A";
  else if (number == QE_ZUKEN_BOTTOM)
    suffix = "B";
  else if (number == 0)
    suffix = "ALL";
  else
    suffix = std::to_string(number);
  return kind + "_" + suffix;
}

uint32_t qeZukenLayerTable::ResolveCode(std::string_view name, std::string_view kindText) const {
  const auto kindCode = [this, name]() -> uint32_t {
    const auto it = kinds.find(name);
    return it == kinds.end() ? 0 : it->second;
  };
  if (kindText == "conductive") {
    std::string key = "conductive-";
    key.append(name);
    const auto it = conductive.find(key);
    // A stored 0 counts as no entry, since 0 is also the answer for a name that is not found.
    if (it != conductive.end() && it->second != 0) {
      // The last layer takes the fixed bottom number: with a conductiveCount of 4, a stored 4 is
      // returned as 4094.
      if (conductiveCount > 0 && it->second == static_cast<uint32_t>(conductiveCount)) return QE_ZUKEN_BOTTOM;
      return it->second;
    }
    return kindCode();
  }
  if (kindText == "nonConductive") {
    const auto it = nonConductive.find(name);
    if (it != nonConductive.end() && it->second != 0) return it->second;
    return kindCode();
  }
  return kindCode();
}

qeZukenLayerTable::FootMap* qeZukenLayerTable::GetFootMap(std::string_view side) {
  if (side == "A") return &footA;
  if (side == "B") return &footB;
  if (side == "A_THRU") return &footAThru;
  if (side == "B_THRU") return &footBThru;
  return nullptr;
}

}  // namespace qeLibrary
