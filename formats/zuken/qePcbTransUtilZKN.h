// The Zuken translation utility and its layer tables.
//
// Zuken designs name their non-conductive layers freely and give each a kind
// word ("SYMBOLMARK", "SOLDERRESIST", ...); the board identifies layers by
// 32-bit ids, a layer class above the low 12 bits and a layer number in them
// (1 top, 4094 bottom, 0 all layers). qeZukenLayerTable holds the fixed kind
// table, the name maps the layer binders fill, and the lookups that turn
// names into ids and ids into names. All maps compare their keys byte by
// byte and iterate in that order.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "formats/framework/qePcbTransUtil.h"

namespace qeLibrary {

// Layer class of a layer whose kind is not known.
constexpr uint32_t QE_ZUKEN_UNDEFINED_CLASS = 0x1600A000;
// Code GetKindCode gives a word that is not in the kind table.
constexpr uint32_t QE_ZUKEN_UNKNOWN_KIND = 0x11000000;
// The bottom conductive layer's number.
constexpr uint32_t QE_ZUKEN_BOTTOM = 4094;
// Most conductive layers a board can number (1 to 4094).
constexpr int32_t QE_ZUKEN_MAX_CONDUCTIVE = 4094;

// What a footprint layer of one side corresponds to on the board.
struct stFootLayerMap {
  std::string text;         // a conductive layer's number, a layer name or a kind word
  bool conductive = false;
};

class qeZukenLayerTable {
 public:
  using CodeMap = std::map<std::string, uint32_t, std::less<>>;
  using FootMap = std::map<std::string, stFootLayerMap, std::less<>>;

  qeZukenLayerTable();

  // The kind table's code, or QE_ZUKEN_UNKNOWN_KIND.
  uint32_t GetKindCode(std::string_view kind) const;
  // The first kind word, in key order, whose code equals `code`; empty
  // when none.
  std::string FindKindWord(uint32_t code) const;
  // "KIND_SUFFIX": the kind word of the id's class ("UNDEFINED" when none)
  // and "A" (1), "B" (4094), "ALL" (0) or the layer number.
  std::string GetLayerName(uint32_t id) const;
  // The id of a layer named `name` of the kind text "conductive",
  // "nonConductive" or another (looked up as a kind word); 0 when none.
  uint32_t ResolveCode(std::string_view name, std::string_view kindText) const;
  // The footprint map of a side word ("A", "B", "A_THRU", "B_THRU"); null
  // for another word.
  FootMap* GetFootMap(std::string_view side);

  int32_t conductiveCount = -1;
  int32_t undefinedCount = 0;
  CodeMap kinds;
  FootMap footA, footB, footAThru, footBThru;
  CodeMap nonConductive;
  CodeMap conductive;
};

class qePcbTransUtilZKN : public qePcbTransUtil {
 public:
  qePcbTransUtilZKN() : m_table(std::make_unique<qeZukenLayerTable>()) {}
  qeZukenLayerTable& GetLayerTable() { return *m_table; }
  const qeZukenLayerTable& GetLayerTable() const { return *m_table; }

 private:
  std::unique_ptr<qeZukenLayerTable> m_table;
};

}  // namespace qeLibrary
