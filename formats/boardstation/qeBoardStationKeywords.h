// The ten keyword tables of the BoardStation reader: words of the geometry,
// technology, nets, components and traces files (commands, option words,
// property names, record keywords, fill types) and layer names, each to a
// 32-bit code (a command or keyword code, a unit or justification code, a
// fill type or a layer id).
//
// The tables never change once built, so one copy serves every reader on
// every thread; a reader that is built only to test a folder pays nothing.
// Matching is exact, case included; a word a table lacks reads as 0 and a
// lookup never adds to a table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/qeTextHash.h"

namespace qeLibrary {

enum class eMbsTable : int {
  TechCommand,
  NetsKeyword,
  GeomCommand,
  Option,
  Property,
  CompsKeyword,
  TracesKeyword,
  FillType,
  LayerName,
  LayerNameNoSide,
  Count
};

// Codes the readers and binders switch on.
namespace mbs {
constexpr uint32_t eTechDefinePhysicalLayer = 0x02020001, eTechDefineRuleVia = 0x02020002,
                   eTechDefineRulePin = 0x02020003;
constexpr uint32_t eNetsNet = 0x02010001;
constexpr uint32_t eGeomComment = 0x02030001, eGeomAdd = 0x02030002, eGeomAddDimension = 0x02030003,
                   eGeomAttribute = 0x02030004, eGeomArc = 0x02030005, eGeomCircle = 0x02030006,
                   eGeomCreateBoard = 0x12030008, eGeomCreateStackup = 0x12030016,
                   eGeomCreateVia = 0x12030020, eGeomInitial = 0x02030021,
                   eGeomInternalName = 0x02030022, eGeomLockWindows = 0x02030023,
                   eGeomPage = 0x02030024, eGeomPath = 0x02030025,
                   eGeomTemplatePathWidth = 0x02030026, eGeomPointMode = 0x02030027,
                   eGeomPolygon = 0x02030028, eGeomSelectPoint = 0x02030029,
                   eGeomTemplateDimension = 0x0203002A, eGeomTemplateLayer = 0x0203002B,
                   eGeomTemplateLineStyle = 0x0203002C, eGeomTerminal = 0x0203002D,
                   eGeomText = 0x0203002E;
// Codes with this bit (and the geometry-file group) open a geometry.
constexpr uint32_t kCreateFamily = 0x10000000;
constexpr uint32_t eOptHorizontal = 0x02031001, eOptVertical = 0x02031002,
                   eOptClearanceCheck = 0x02031009, eOptMark = 0x0203100A, eOptScale = 0x0203100B,
                   eOptCenter = 0x0203100D, eOptRadius = 0x0203100E, eOptFitarc = 0x0203100F,
                   eOptReplace = 0x02031011, eOptTerminal = 0x02031015, eOptNewtype = 0x02031017,
                   eOptTop = 0x02031023, eOptBottom = 0x02031025, eOptValue = 0x0203103D,
                   eOptBox = 0x0203103F, eOptLeadzero = 0x02031040, eOptMirror = 0x02031046,
                   eOptRightReading = 0x02031048;
constexpr uint32_t ePropBoardDefaultPadstack = 0x02032002, ePropPowerNetNames = 0x0203210F;
// What an artwork layer definition property gets in place of a table code.
constexpr uint32_t kArtworkLayerDefinition = 0x020310FF;
constexpr uint32_t eFileComment = 0x02040001, eFileUnits = 0x02040002, eTracesSt = 0x02040003,
                   eTracesXrf = 0x02040004, eTracesTet = 0x02040005, eTracesTtt = 0x02040006,
                   eTracesNet = 0x02040007, eTracesGui = 0x02040008, eTracesWir = 0x02040009,
                   eTracesInc = 0x0204000A, eTracesAnt = 0x0204000B, eTracesSeg = 0x0204000C,
                   eTracesFil = 0x0204000D, eTracesAre = 0x0204000E, eTracesArs = 0x0204000F,
                   eTracesIsl = 0x02040010, eTracesIss = 0x02040011, eTracesVer = 0x02040012,
                   eTracesTti = 0x02040013, eTracesPrp = 0x02040014;
}  // namespace mbs

class qeBoardStationKeywords {
 public:
  // The shared tables, built on first use (thread-safe).
  static const qeBoardStationKeywords& Get();

  uint32_t Lookup(eMbsTable table, std::string_view word) const;
  bool Contains(eMbsTable table, std::string_view word) const;
  int Size(eMbsTable table) const;
  // The words of a table in the order they were entered (a word entered
  // twice keeps its first place).
  const std::vector<std::string>& Words(eMbsTable table) const;

 private:
  qeBoardStationKeywords();
  void Set(eMbsTable table, std::string word, uint32_t code);
  void FillLayerTable(eMbsTable table, bool sided);

  struct Table {
    std::unordered_map<std::string, uint32_t, qeTextViewHash, std::equal_to<>> codes;
    std::vector<std::string> order;
  };
  Table tables[static_cast<int>(eMbsTable::Count)];
};

}  // namespace qeLibrary
