// qePcbTransUtilPAD::WriteAscii: the intermediate PADS objects as one PADS
// ASCII file, section by section, every line ending in CR LF.
#include <set>
#include <string>

#include "formats/pads/qePadsAsciiOut.h"
#include "formats/pads/qePcbTransUtilPAD.h"
#include "foundation/qeFile.h"
#include "foundation/qeMsg.h"
#include "model/qeLibBoard.h"

namespace qeLibrary {

namespace {

// The mask drops the low word, which numbers the ASCII version, so every PADS version passes:
// 0x4000a gives 0x40000.
bool IsPadsSource(int32_t kind) { return (kind & 0xFF0000) == 0x40000; }

// The first word of a kept line when it is a section heading ("*PART*",
// "*END*", ...); remarks are no headings.
std::string SectionWord(const qeString& line) {
  // Leading spaces are skipped and the word ends at the first blank: "  *PART*  ITEMS" gives
  // "*PART*". An empty result means that the line is ordinary content.
  const std::string text = static_cast<const char*>(line);
  const size_t start = text.find_first_not_of(' ');
  if (start == std::string::npos || text[start] != '*') return {};
  const size_t end = text.find_first_of(" \t\r\n", start);
  std::string word = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
  // The word needs a star at both ends. The length test keeps a lone "*", whose first and last
  // character are the same, from counting as a heading.
  if (word.size() < 2 || word.back() != '*' || word == "*REMARK*") return {};
  return word;
}

// An empty line counts as blank too, since the loop then ends at once.
bool IsBlank(const qeString& line) {
  for (const char* p = line; *p != 0; ++p)
    if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') return false;
  return true;
}

// Items are written in vector order and null entries are skipped. The version goes along because
// the form of an item depends on it, as the column remarks do.
template <class T>
void WriteAll(qePadsAsciiOut& out, const qeContainerVector<T*>& vec, int32_t version) {
  for (int32_t i = 0; i < vec.GetCount(); ++i)
    if (T* item = vec.GetAt(i)) item->Write(out, version);
}

void WriteHeader(qePadsAsciiOut& out, const qePcbTransUtilPAD& u) {
  // The 250L word announces the extended level table. BASIC says that the numbers are in PADS
  // basic units, whatever the UNITS line below shows.
  if (u.b250L)
    out.Print("!PADS-POWERPCB-%s-BASIC-250L! DESIGN DATABASE ASCII FILE 1.0\n",
              {qePcbTransUtilPAD::VersionWord(u.nVersion)});
  else
    out.Print("!PADS-POWERPCB-%s-BASIC! DESIGN DATABASE ASCII FILE 1.0\n",
              {qePcbTransUtilPAD::VersionWord(u.nVersion)});
}

void WritePcb(qePadsAsciiOut& out, const qePcbTransUtilPAD& u) {
  out.Print("*PCB*        GENERAL PARAMETERS OF THE PCB DESIGN\n\n");
  // Codes 0, 4 and 6 give mils and 2 gives inches; any other code, such as 1 or 3, is written as
  // metric.
  const int32_t units = (u.nUnit == 0 || u.nUnit == 4 || u.nUnit == 6) ? 0 : (u.nUnit == 2 ? 2 : 1);
  out.Print("UNITS         %d             2=Inches 1=Metric 0=Mils\n", {units});
  out.Print("MAXIMUMLAYER  %d             Maximum routing layer\n", {u.nMaxLayer});
  out.Print("REAL WIDTH    15000          Widths greater then this are displayed real size\n");
  out.Print("DRLOVERSIZE   0              Drill oversize for plated holes\n");
  out.Print("HATCHGRID     75000          Copper pour hatching grid\n");
  // Without a board the origin is 0, 0 and the two origin lines are left out.
  const qePoint origin = u.pBoard != nullptr ? u.pBoard->GetPoint() : qePoint();
  const int32_t ox = out.Trunc(origin.x), oy = out.Trunc(origin.y);
  // The test uses the truncated values, the same ones that would be printed, so an origin that
  // truncates to 0, 0 writes no lines either.
  if (ox != 0 || oy != 0) {
    out.Print("ORIGIN       %d %d  User defined origin location\n", {ox, oy});
    out.Print("WINDOWCENTER %d %d  Point defining the center of the window\n", {ox, oy});
  }
  out.Print("TEARDROP      2713690        Teardrop tracks\n\n");
  out.Print("THERFLAGS    1044735         Copper pour thermal line flags\n\n");
}

// This section consists of its heading and column remarks; no reuse items are written.
void WriteReuse(qePadsAsciiOut& out) {
  out.Print("*REUSE*\n\n");
  out.Print("*REMARK* TYPE TYPENAME\n");
  out.Print("*REMARK* TIMESTAMP SECONDS\n");
  out.Print("*REMARK* PART NAMING PARTNAMING\n");
  out.Print("*REMARK* PART NAME\n");
  out.Print("*REMARK* NET NAMING NETNAMING\n");
  out.Print("*REMARK* NET MERGE NAME\n");
  out.Print("*REMARK* REUSE INSTANCENM PARTNAMING NETNAMING X Y ORI GLUED\n\n");
}

void WriteText(qePadsAsciiOut& out, qePcbTransUtilPAD& u) {
  out.Print("*TEXT*       FREE TEXT\n\n");
  out.Print("*REMARK* XLOC YLOC ORI LEVEL HEIGHT WIDTH MIRRORED HJUST VJUST .REUSE. INSTANCENM\n");
  out.Print("*REMARK* FONTSTYLE FONTFACE\n\n");
  WriteAll(out, u.vecText, u.nVersion);
  out.Print("\n");
}

void WriteLines(qePadsAsciiOut& out, qePcbTransUtilPAD& u) {
  out.Print("*LINES*      LINES ITEMS\n\n");
  out.Print("*REMARK* NAME TYPE XLOC YLOC PIECES TEXT SIGSTR\n");
  out.Print("*REMARK* .REUSE. INSTANCE RSIGNAL\n");
  // The column remarks have to agree with the item lines below them: from V9.4 on, a piece header
  // has LINESTYLE before LEVEL, the same shift that ReadPiece handles.
  if (u.nVersion < QE_PADS_V9_4)
    out.Print("*REMARK* PIECETYPE CORNERS WIDTHHGHT LEVEL RESTRICTIONS\n");
  else
    out.Print("*REMARK* PIECETYPE CORNERS WIDTHHGHT LINESTYLE LEVEL [RESTRICTIONS]\n");
  out.Print("*REMARK* XLOC YLOC BEGINANGLE DELTAANGLE\n");
  out.Print("*REMARK* XLOC YLOC ORI LEVEL HEIGHT WIDTH MIRRORED HJUST VJUST\n\n");
  WriteAll(out, u.vecLines, u.nVersion);
  out.Print("\n");
}

void WriteCluster(qePadsAsciiOut& out) {
  out.Print("*CLUSTER*  ITEMS\n\n");
  out.Print("*REMARK* NAME  XLOC YLOC PARENTID CLUSTERID CHILD_NUM ATTRIBUTE ATT2 BROID\n\n");
}

void WriteVia(qePadsAsciiOut& out, qePcbTransUtilPAD& u) {
  out.Print("*VIA*  ITEMS\n\n");
  out.Print("*REMARK* NAME  DRILL STACKLINES [DRILL START] [DRILL END]\n");
  // The corner radius of a pad exists from V9.0 on, so the remark names it only from that version.
  if (u.nVersion < QE_PADS_V9_0)
    out.Print("*REMARK* LEVEL SIZE SHAPE [INNER DIAMETER]\n\n");
  else
    out.Print("*REMARK* LEVEL SIZE SHAPE [INNER DIAMETER] [CORNER RADIUS]\n\n");
  WriteAll(out, u.vecVia, u.nVersion);
  out.Print("\n");
}

void WritePartDecal(qePadsAsciiOut& out, qePcbTransUtilPAD& u) {
  out.Print("*PARTDECAL*  ITEMS\n\n");
  out.Print("*REMARK* NAME UNITS ORIX ORIY PIECES TERMINALS STACKS TEXT LABELS\n");
  // Two version steps meet in this section: V9.4 adds the line style to the piece headers, and
  // V9.0 further down adds the corner radius to the pad lines.
  if (u.nVersion < QE_PADS_V9_4) {
    out.Print("*REMARK* PIECETYPE CORNERS WIDTHHGHT LEVEL RESTRICTIONS\n");
    out.Print("*REMARK* PIECETYPE CORNERS WIDTH LEVEL PINNUM\n");
  } else {
    out.Print("*REMARK* PIECETYPE CORNERS WIDTHHGHT LINESTYLE LEVEL [RESTRICTIONS]\n");
    out.Print("*REMARK* PIECETYPE CORNERS WIDTH LINESTYLE LEVEL [PINNUM]\n");
  }
  out.Print("*REMARK* XLOC YLOC BEGINANGLE DELTAANGLE\n");
  out.Print("*REMARK* XLOC YLOC ORI LEVEL HEIGHT WIDTH MIRRORED HJUST VJUST\n");
  out.Print("*REMARK* VISIBLE XLOC YLOC ORI LEVEL HEIGTH WIDTH MIRRORED HJUST VJUST RIGHTREADING\n");
  out.Print("*REMARK* FONTSTYLE FONTFACE\n");
  out.Print("*REMARK* T XLOC YLOC NMXLOC NMYLOC PINNUMBER\n");
  out.Print("*REMARK* PAD PIN STACKLINES\n");
  if (u.nVersion < QE_PADS_V9_0) {
    out.Print("*REMARK* LEVEL SIZE SHAPE IDIA DRILL [PLATED]\n");
    out.Print("*REMARK* LEVEL SIZE SHAPE FINORI FINLENGTH FINOFFSET DRILL [PLATED]\n\n");
  } else {
    out.Print("*REMARK* LEVEL SIZE SHAPE IDIA [CORNERRADIUS] [DRILL [PLATED]]\n");
    out.Print("*REMARK* LEVEL SIZE SHAPE FINORI FINLENGTH FINOFFSET [CORNERRADIUS] [DRILL [PLATED]]\n\n");
  }
  WriteAll(out, u.vecDecal, u.nVersion);
}

void WritePartType(qePadsAsciiOut& out, qePcbTransUtilPAD& u) {
  out.Print("*PARTTYPE*   ITEMS\n\n");
  out.Print("*REMARK* NAME DECALNM TYPE GATES SIGPINS UNUSEDPINNMS FLAGS ECO\n");
  out.Print("*REMARK* G/S SWAPTYPE PINS\n");
  out.Print("*REMARK* PINNUMBER SWAPTYPE.PINTYPE\n");
  out.Print("*REMARK* SIGPIN PINNUMBER SIGNAME\n");
  out.Print("*REMARK* PINNUMBER\n\n");
  WriteAll(out, u.vecPartType, u.nVersion);
}

void WritePart(qePadsAsciiOut& out, qePcbTransUtilPAD& u) {
  out.Print("*PART*       ITEMS\n\n");
  out.Print("*REMARK* REFNM PTYPENM X Y ORI GLUE MIRROR ALT CLSTID CLSTATTR BROTHERID LABELS\n");
  out.Print("*REMARK* .REUSE. INSTANCE RPART\n");
  out.Print("*REMARK* VISIBLE XLOC YLOC ORI LEVEL HEIGTH WIDTH MIRRORED HJUST VJUST RIGHTREADING\n");
  out.Print("*REMARK* FONTSTYLE FONTFACE\n\n");
  WriteAll(out, u.vecPart, u.nVersion);
  out.Print("\n\n");
}

void WriteRoute(qePadsAsciiOut& out, qePcbTransUtilPAD& u) {
  out.Print("*ROUTE*\n\n");
  out.Print("*REMARK* *SIGNAL* SIGNAME SIGFLAG COLOR\n");
  out.Print("*REMARK* REFNM.PIN .REUSE. INSTANCE RSIG REFNM.PIN .REUSE. INSTANCE RSIG\n");
  out.Print(
      "*REMARK* XLOC YLOC LAYER SEGMENTWIDTH FLAGS [ARCDIR/VIANAME] [TEARDROP [P WID LEN [FLAGS]] [N WID LEN "
      "[FLAGS]]] [JMPNM JMPFLAG] REUSE INST RSIG\n");
  // Signals are written without a version argument, so WriteAll does not fit here.
  for (int32_t i = 0; i < u.vecSignal.GetCount(); ++i)
    if (qePadsSignal* signal = u.vecSignal.GetAt(i)) signal->Write(out);
}

void WritePour(qePadsAsciiOut& out, qePcbTransUtilPAD& u) {
  out.Print("\n");
  out.Print("*POUR*       POUR ITEMS\n\n");
  out.Print("*REMARK* NAME TYPE XLOC YLOC PIECES FLAGS [OWNERNAME SIGNAME [HATCHGRID HATCHRAD [PRIORITY]]]\n");
  out.Print("*REMARK* PIECETYPE  CORNERS ARCS WIDTH LEVEL\n");
  out.Print("*REMARK* XLOC YLOC BEGINANGLE DELTAANGLE\n\n");
  WriteAll(out, u.vecPour, u.nVersion);
}

// ---- generated *MISC* block

void WriteMiscHead(qePadsAsciiOut& out) {
  out.Print("*MISC*      MISCELLANEOUS PARAMETERS\n\n");
  out.Print("*REMARK*    PARENT_KEYWORD PARENT_VALUE\n");
  out.Print("*REMARK*  [ {\n");
  out.Print("*REMARK*       CHILD_KEYWORD CHILD_VALUE\n");
  out.Print("*REMARK*     [ CHILD_KEYWORD CHILD_VALUE\n");
  out.Print("*REMARK*     [ {\n");
  out.Print("*REMARK*          GRAND_CHILD_KEYWORD GRAND_CHILD_VALUE [...]\n");
  out.Print("*REMARK*       } ]]\n");
  out.Print("*REMARK*    } ]\n\n");
}

int32_t LevelColour(int32_t n) {
  // The colours repeat every ten levels: level 1 takes the entry at index 1, which is 6, level 10
  // takes index 0, which is 18, and level 11 gets 6 again. The index needs n to be 0 or more; the
  // caller counts from 1.
  static const int32_t kColours[] = {18, 6, 24, 13, 30, 17, 8, 31, 9, 3};
  return kColours[n % 10];
}

void WriteLayerData(qePadsAsciiOut& out, const qePcbTransUtilPAD& u) {
  // Layer 0 is not in the level table, so its entry is written here with fixed values. The brace
  // after LAYER DATA stays open until the end of the function.
  out.Print("LAYER DATA\n{\nLAYER 0\n{\nLAYER_THICKNESS 0\nDIELECTRIC 3.300000\n}\n");
  const int32_t max = u.nMaxLayer;
  // Levels count from 1 and the vectors from 0. vecLayerName is read at the same index as
  // vecLevel, so it needs at least as many entries.
  for (int32_t n = 1; n <= u.vecLevel.GetCount(); ++n) {
    out.Print("LAYER %d\n{\nLAYER_NAME %s\n", {n, u.vecLayerName.GetAt(n - 1)});
    // The test for level 1 comes first, so on a board with a single routing layer that layer is
    // written as the top and not as the bottom. The levels between top and bottom name no
    // associated layers and no components.
    if (n == 1) {
      out.Print(
          "LAYER_TYPE ROUTING\nPLANE NONE\nROUTING_DIRECTION NO_PREFERENCE\nASSOCIATED_SILK_SCREEN Silkscreen Top\n"
          "ASSOCIATED_PASTE_MASK Paste Mask Top\nASSOCIATED_SOLDER_MASK Solder Mask Top\n"
          "ASSOCIATED_ASSEMBLY Assembly Drawing Top\nCOMPONENT Y\nROUTABLE Y\n");
    } else if (n < max) {
      out.Print("LAYER_TYPE ROUTING\nPLANE NONE\nROUTING_DIRECTION NO_PREFERENCE\nROUTABLE Y\n");
    } else if (n == max) {
      out.Print(
          "LAYER_TYPE ROUTING\nPLANE NONE\nROUTING_DIRECTION NO_PREFERENCE\n"
          "ASSOCIATED_SILK_SCREEN Silkscreen Bottom\nASSOCIATED_PASTE_MASK Paste Mask Bottom\n"
          "ASSOCIATED_SOLDER_MASK Solder Mask Bottom\nASSOCIATED_ASSEMBLY Assembly Drawing Bottom\n"
          "COMPONENT Y\nROUTABLE Y\n");
    } else {
      // Levels above the last routing layer get their type from the board layer id. The
      // subtraction is unsigned, so one comparison tests both ends of a range of 4096 ids:
      // 0x10002005 leaves 5 and matches, while 0x10001fff wraps round to a huge value and does
      // not. An id in none of the ranges stays UNASSIGNED.
      const uint32_t i = u.vecLevel.GetAt(n - 1);
      const char* type = "UNASSIGNED";
      if (i - 0x10002000u <= 4095u)
        type = "SILK_SCREEN";
      else if (i - 0x10006000u <= 4095u)
        type = "SOLDER_MASK";
      else if (i - 0x10005000u <= 4095u)
        type = "PASTE_MASK";
      else if (i - 0x1001f000u <= 4095u)
        type = "DRILL";
      else if (i - 0x10003000u <= 4095u)
        type = "ASSEMBLY";
      out.Print("LAYER_TYPE %s\nPLANE NONE\nROUTING_DIRECTION NO_PREFERENCE\n", {type});
    }
    out.Print("VISIBLE Y\nSELECTABLE Y\nENABLED Y\nCOLORS :\n{\n");
    const int32_t c = LevelColour(n);
    // The extra test on n keeps a single routing layer from taking the bottom colours, in line
    // with the branches above.
    const bool bottom = n == max && n != 1;
    const int32_t pad = n == 1 ? 30 : (bottom ? 26 : c);
    const int32_t doc = bottom ? 23 : 1;
    // The arguments follow the order of the seventeen keywords. On inner level 2 of a four-layer
    // board, ROUTE, VIA, PAD and COPPER all get 24 and the documentation items get 1.
    out.Print(
        "ROUTE %d\nVIA %d\nPAD %d\nCOPPER %d\n2DLINE %d\nTEXT %d\nERROR %d\nTOPCOMPONENT %d\nBOTTOMCOMPONENT %d\n"
        "REFDES %d\nPARTTYPE %d\nATTRIBUTE %d\nKEEPOUT %d\nPINNUMBER %d\nNETNAME %d\nTOPPLACEMENT %d\n"
        "BOTTOMPLACEMENT %d\n",
        {c, c, pad, c, doc, doc, 5, doc, doc, doc, doc, doc, 29, doc, doc, doc, doc});
    out.Print("}\nLAYER_THICKNESS 0\nCOPPER_THICKNESS 0\nDIELECTRIC 0.000000\nCOST 0\n}\n");
  }
  out.Print("}\n");
}

// The visibility block is the same for every board; nothing in it comes from the converted
// objects.
void WriteVisibility(qePadsAsciiOut& out) {
  out.Print(
      "VISIBILITY DATA\n{\nPADS Y\nTRACKS Y\nVIAS Y\nCOPPER Y\nLINES Y\nTEXT Y\nERRORS Y\nCLUSTER Y\n"
      "TOP_COMPONENT Y\nBOTTOM_COMPONENT Y\nREFDES Y\nPARTTYPES Y\nATTRIBUTES Y\nKEEPOUTS Y\n"
      "SELECTION_COLOR 15\nHIGHLIGHT_COLOR 14\nFIXED_COLOR 3\nFONT_FACE <Romansim Stroke Font>\n{\n}\n}\n");
}

void WriteAttributes(qePadsAsciiOut& out, const qePcbTransUtilPAD& u) {
  // Several parts can carry the same attribute name. The set declares each name once, and in
  // sorted order, so the dictionary does not depend on the order of the parts.
  std::set<std::string> names;
  for (int32_t i = 0; i < u.vecPart.GetCount(); ++i) {
    const qePadsPart* part = u.vecPart.GetAt(i);
    if (part == nullptr) continue;
    for (auto it = part->mapAttr.GetIterator(); it.GetNode() != nullptr; it++) {
      const qeString& name = it.GetNode()->key;
      // A name with an empty value is declared here as well, although the value list below leaves
      // it out.
      if (!name.IsEmpty()) names.insert(static_cast<const char*>(name));
    }
  }
  out.Print("ATTRIBUTES DICTIONARY\n{\n");
  for (const std::string& name : names)
    out.Print(
        "ATTRIBUTE %s\n{\nTYPE FREETEXT N\nINHERITANCE PART\nECO_REGISTRATION N\nREADONLY N\nSYSTEM N\n"
        "HIDDEN N\n}\n",
        {name.c_str()});
  out.Print("}\n");
  out.Print("ATTRIBUTE VALUES\n{\n");
  for (int32_t i = 0; i < u.vecPart.GetCount(); ++i) {
    const qePadsPart* part = u.vecPart.GetAt(i);
    if (part == nullptr) continue;
    // A part without attributes still gets its block, with nothing between the braces.
    out.Print("PART %s\n{\n", {part->strName});
    for (auto it = part->mapAttr.GetIterator(); it.GetNode() != nullptr; it++) {
      const qeString& name = it.GetNode()->key;
      const qeString& value = it.GetNode()->value;
      if (!name.IsEmpty() && !value.IsEmpty()) out.Print("\"%s\" %s\n", {name, value});
    }
    out.Print("}\n");
  }
  out.Print("}\n");
}

void WriteRules(qePadsAsciiOut& out, const qePcbTransUtilPAD& u) {
  // The rules stand under a *MISC* heading of their own, after the one that WriteMiscHead wrote
  // for the layer, visibility and attribute blocks.
  out.Print("\n*MISC*      MISCELLANEOUS PARAMETERS\n\n");
  out.Print("*REMARK*    PARENT_KEYWORD PARENT_VALUE\n");
  out.Print("*REMARK*  [ { \n");
  out.Print("*REMARK*       CHILD_KEYWORD CHILD_VALUE\n");
  out.Print("*REMARK*     [ CHILD_KEYWORD CHILD_VALUE\n");
  out.Print("*REMARK*     [ { \n");
  out.Print("*REMARK*          GRAND_CHILD_KEYWORD GRAND_CHILD_VALUE [...] \n");
  out.Print("*REMARK*       } ]] \n");
  out.Print("*REMARK*    } ] \n\n");
  // This text leaves one brace open, that of the rule set. Each rule then opens its own, so every
  // rule set has to end with two closing braces.
  const char* kRuleHead = "{\nFOR :\n{\nDEFAULT :\n}\nAGAINST :\n{\nDEFAULT :\n}\nLAYER 0\n";
  out.Print("RULES_SECTION PARENT\n{\nNET_CLASS DATA\nGROUP DATA\nASSOCIATED_NET DATA\nDESIGN RULES\n{\n");
  out.Print("RULE_SET (1)\n");
  out.Print(kRuleHead);
  out.Print("CLEARANCE_RULE :\n{\n");
  static const char* const kClear4[] = {
      "TRACK_TO_TRACK",  "VIA_TO_TRACK",   "VIA_TO_VIA",     "PAD_TO_TRACK",      "PAD_TO_VIA",
      "PAD_TO_PAD",      "SMD_TO_TRACK",   "SMD_TO_VIA",     "SMD_TO_PAD",        "SMD_TO_SMD",
      "COPPER_TO_TRACK", "COPPER_TO_VIA",  "COPPER_TO_PAD",  "COPPER_TO_SMD",     "COPPER_TO_COPPER",
      "TEXT_TO_TRACK",   "TEXT_TO_VIA",    "TEXT_TO_PAD",    "TEXT_TO_SMD",       "OUTLINE_TO_TRACK",
      "OUTLINE_TO_VIA",  "OUTLINE_TO_PAD", "OUTLINE_TO_SMD", "OUTLINE_TO_COPPER", "DRILL_TO_TRACK",
      "DRILL_TO_VIA",    "DRILL_TO_PAD",   "DRILL_TO_SMD",   "DRILL_TO_COPPER"};
  // The values are in basic units, 38100 to the mil: 152400 is 4 mils, 228600 is 6 mils and 457200
  // is 12 mils.
  for (const char* key : kClear4) out.Print("%s 152400\n", {key});
  for (const char* key : {"SAME_NET_SMD_TO_VIA", "SAME_NET_SMD_TO_CRN", "SAME_NET_VIA_TO_VIA", "SAME_NET_PAD_TO_CRN"})
    out.Print("%s 228600\n", {key});
  for (const char* key : {"MIN_TRACK_WIDTH", "REC_TRACK_WIDTH", "MAX_TRACK_WIDTH"}) out.Print("%s 457200\n", {key});
  for (const char* key : {"DRILL_TO_DRILL", "BODY_TO_BODY"}) out.Print("%s 228600\n", {key});
  out.Print("SAME_NET_TRACK_TO_CRN 0\n}\n}\n");
  out.Print("RULE_SET (2)\n");
  out.Print(kRuleHead);
  // In the same units 38100000 is one inch and 7620000 is 200 mils.
  out.Print(
      "HIGH_SPEED_RULE :\n{\nMIN_LENGTH 0\nMAX_LENGTH 1904999936\nSTUB_LENGTH 0\nPARALLEL_LENGTH 38100000\n"
      "PARALLEL_GAP 7620000\nTANDEM_LENGTH 38100000\nTANDEM_GAP 7620000\nMIN_DELAY 0.000000\nMAX_DELAY 10.000000\n"
      "MIN_CAPACITANCE 0.000000\nMAX_CAPACITANCE 10.000000\nMIN_IMPEDANCE 50.000000\nMAX_IMPEDANCE 150.000000\n"
      "SHIELD_NET *\nSHIELD_GAP 7620000\nMATCH_LENGTH_TOLERANCE 7620000\n}\n}\n");
  out.Print("RULE_SET (3)\n");
  out.Print(kRuleHead);
  out.Print(
      "ROUTE_RULE :\n{\nLENGTH_MINIMIZATION_TYPE 1\nVIA_SHARE Y\nTRACE_SHARE Y\nAUTO_ROUTE Y\nRIPUP Y\nSHOVE Y\n"
      "ROUTE_PRIORITY 3\nMAX_NUMBER_OF_VIAS -1\n");
  // Each routing layer is listed as valid; the levels above nMaxLayer are no routing layers and
  // stay out.
  for (int32_t n = 1; n <= u.nMaxLayer; ++n) out.Print("VALID_LAYER %d\n", {n});
  // The first two braces close the route rule and its rule set, the last two close DESIGN RULES
  // and RULES_SECTION, which were opened at the start.
  out.Print("VALID_VIA_TYPE STANDARDVIA\n}\n}\n}\n}\n\n");
}

// The kept lines of a PADS board: one *MISC* heading before them (the
// reader keeps none when *MISC* came right after *PCB*), no heading of
// another section and no end line of their own (the writer ends the file
// once).
void WriteKeptMisc(qePadsAsciiOut& out, const qeContainerVector<qeString>& lines) {
  // Blank lines at the start are passed over only to find out whether the kept text brings its own
  // heading; the loop below starts at 0 again and writes them too.
  int32_t first = 0;
  while (first < lines.GetCount() && IsBlank(lines.GetAt(first))) ++first;
  if (first >= lines.GetCount() || SectionWord(lines.GetAt(first)) != "*MISC*")
    out.Print("*MISC*      MISCELLANEOUS PARAMETERS\n\n");
  for (int32_t i = 0; i < lines.GetCount(); ++i) {
    const std::string word = SectionWord(lines.GetAt(i));
    // Only the heading line itself is dropped. Remarks pass, because SectionWord gives an empty
    // word for them.
    if (!word.empty() && word != "*MISC*") continue;
    // Kept text is content and not a format, so a '%' in it must not go through Print as the first
    // argument.
    out.PrintKeptLine(lines.GetAt(i));
  }
}

}  // namespace

bool qePcbTransUtilPAD::UsesKeptMisc() const {
  // The kept lines may be written back only if the level table was built from them; after
  // ConvertLayers they would describe other levels than the objects use. The null test has to come
  // before the count.
  return IsPadsSource(nKind) && bKeptLayers && pMiscLines != nullptr && pMiscLines->GetCount() > 0;
}

void qePcbTransUtilPAD::WriteSections(qePadsAsciiOut& out, int32_t nMask) {
  // The objects find their settings through Current(), so this instance must be the thread's
  // current one before the first of them is written. WriteAscii sets it as well, but this method
  // can also be called directly.
  MakeCurrent();
  // The version is settled before the header prints it and the sections choose their forms by it.
  // The member itself changes, so it keeps the written version afterwards.
  nVersion = WrittenVersion(nVersion);
  WriteHeader(out, *this);
  WritePcb(out, *this);
  // The low four bits and 0x10 and 0x20 each select a section of their own, and pairs of them
  // select further ones. Mask 0x14 writes LINES, VIA and PART; 0x3F writes everything. A paired
  // section therefore never comes without the sections of its single bits. The header, *PCB* and
  // *END* do not depend on the mask.
  if (nMask & 0x01) WriteReuse(out);
  if (nMask & 0x02) WriteText(out, *this);
  if (nMask & 0x04) WriteLines(out, *this);
  if (nMask & 0x08) WriteCluster(out);
  if (nMask & 0x10) WriteVia(out, *this);
  if ((nMask & 0x11) == 0x11) WritePartDecal(out, *this);
  if ((nMask & 0x12) == 0x12) WritePartType(out, *this);
  if ((nMask & 0x14) == 0x14) WritePart(out, *this);
  if ((nMask & 0x18) == 0x18) WriteRoute(out, *this);
  if (nMask & 0x20) WritePour(out, *this);
  if ((nMask & 0x21) == 0x21) out.Print("*TESTPOINT*\n\n");
  if ((nMask & 0x22) == 0x22) {
    // The kept lines replace the whole generated block, its attributes and rules included, so the
    // file does not get two layer tables.
    if (UsesKeptMisc()) {
      WriteKeptMisc(out, *pMiscLines);
    } else {
      WriteMiscHead(out);
      WriteLayerData(out, *this);
      WriteVisibility(out);
      WriteAttributes(out, *this);
      WriteRules(out, *this);
    }
  }
  out.Print("*END*     OF ASCII OUTPUT FILE\n");
  // The count is complete only after the last section. One warning covers the whole file, with the
  // number of clamped values and the first of them, such as "3 (2500000000)".
  if (out.GetClampCount() > 0) {
    qeString text;
    text.Format("%d (%.0f)", out.GetClampCount(), out.GetFirstClamped());
    qeMsgReport(QE_LEVEL_WARNING, "QEMSG_PCBWRITER_OVERRANGE_VALUE_S", static_cast<const char*>(text));
  }
}

bool qePcbTransUtilPAD::WriteAscii(qeFile* file, int32_t nMask) {
  MakeCurrent();
  if (file == nullptr) return false;
  // Binary mode keeps the line ends as the sink makes them; a text mode could turn CR LF into CR
  // CR LF.
  if (!file->Open(QE_FILE_WRITE | QE_FILE_BINARY)) return false;
  file->CreateWriteBuffer();
  qeMsgReport(QE_LEVEL_MESSAGE, "QEMSG_COMMON_PROCESSSTART_S", "Write Ascii");
  bool ok;
  {
    // The sink lives only in this block, so it is gone before the file below it is flushed and
    // closed.
    qePadsAsciiOut out(file);
    WriteSections(out, nMask);
    // Text still waiting in the sink has to reach the file before the file's own buffer is
    // flushed. The result also tells whether the output was taken.
    ok = out.Flush();
  }
  qeMsgReport(QE_LEVEL_MESSAGE, "QEMSG_COMMON_PROCESSEND_S", "Write Ascii");
  // The call stands before "&& ok" so that it runs even after an earlier failure; the other way
  // round, a failed write would leave the file unflushed and, on the next line, open.
  ok = file->FlushBuffer() && ok;
  ok = file->Close() && ok;
  return ok;
}

}  // namespace qeLibrary
