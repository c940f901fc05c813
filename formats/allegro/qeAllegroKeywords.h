// The keyword tables of the Allegro reader: the words of the extract text
// (record letters, units, CLASS and SUBCLASS names, pad shapes, layer types,
// plating, padstack and symbol types, component classes, graphic kinds,
// shape roles, justifications) to codes, CLASS/SUBCLASS codes to layer
// identifiers, and layer identifiers to titles.
//
// The tables never change once built, so one copy serves every reader on
// every thread. The 4096-entry ranges of the layer table and the 4095-entry
// ranges of the title table follow a rule and are answered by it instead of
// being stored. What a reader adds (its conductor layer names) it keeps in
// its own overlay. Words match exactly, case included; a word a table lacks
// reads as 0.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qeLibrary {

enum class eBrdTable : int {
  RecordKind,
  Unit,
  Class,
  Subclass,
  PadShape,
  LayerType,
  Plating,
  PadstackType,
  SymbolType,
  CompClass,
  GraphicKind,
  ShapeRole,
  Justification,
  Count
};

// Codes the readers switch on.
namespace brd {
constexpr uint32_t kRecordA = 0x1010001, kRecordJ = 0x1010002, kRecordS = 0x1010003;
constexpr uint32_t kClassPin = 0x2000000, kClassVia = 0x1000000;
constexpr uint32_t kSubclassWire = 0x12016000;
constexpr uint32_t kKindLine = 0x1080001, kKindArc = 0x1080002, kKindRectangle = 0x1080007,
                   kKindText = 0x108000D, kKindCircle = 0x100, kKindOblong = 0x400;
constexpr uint32_t kRoleConnect = 0x1070001, kRoleShape = 0x1070002, kRolePolygon = 0x1070003,
                   kRoleCrossHatch = 0x1070004, kRoleVoid = 0x1070005, kRoleNotConnect = 0x1070006;
}  // namespace brd

class qeAllegroKeywords {
 public:
  // The shared tables, built on first use (thread-safe).
  static const qeAllegroKeywords& Get();

  uint32_t Lookup(eBrdTable table, std::string_view word) const;
  bool Contains(eBrdTable table, std::string_view word) const;
  // Number of words the table holds.
  int Size(eBrdTable table) const;

  // Layer identifier of a CLASS code and SUBCLASS code; 0 when the class or
  // the subclass has no entry.
  uint32_t Layer(uint32_t classCode, uint32_t subclassCode) const;
  // Title of a layer identifier; empty when it has none.
  std::string LayerTitle(uint32_t layerId) const;
  // Number of classes of the layer table and the explicit titles (tests).
  int ExplicitTitleCount() const;
  int LayerClassCount() const;

 private:
  qeAllegroKeywords();
  struct Tables;
  const Tables* t_;
};

}  // namespace qeLibrary
