/*
 * Reads a tab-separated board description line by line and hands each record to the method for its
 * keyword. Split cuts the current line into vecToken, Keyword turns the first field into a code,
 * and DispatchRecord picks the handler; the handlers get at their fields by index through Word,
 * SetText, Real, Int, Count and Bool. The current line and nContext, the block being read, are
 * shared state, so lines must be dispatched in file order. The word tables are filled in the
 * constructor, before Parse can look anything up, and Bind runs after the last line.
 */
#include "formats/qea/qePcbParserMXE.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "foundation/qeMsg.h"
#include "formats/qea/qeQeaScan.h"

namespace qeLibrary {

namespace {

// 0 is left out because Find returns it for an unknown word. The record codes run from 1 to 23;
// comment and end codes lie far outside that run, so a new record can be appended after kPoint
// without meeting them.
enum : uint32_t {
  kComment = 0xFFFFFFFFu,
  kStackup = 1, kLayer, kLibrary, kPadLib, kHoleLib, kStackLib, kPad, kHole, kCompLib, kPin,
  kLayout, kComp, kProp, kNet, kTrace, kFill, kVia, kTear, kTie, kLabel, kShape, kVoid, kPoint,
  kEnd = 0x10000000,
};

struct WordCode {
  const char* word;
  uint32_t code;
};

// Also used for the second field of an END record, which names the block being closed. A new
// record needs a code in the enum, a row here and a case in DispatchRecord; without the case it is
// silently ignored.
const WordCode kKeywords[] = {
    {"#", kComment},      {"STACKUP", kStackup}, {"LAYER", kLayer},   {"LIBRARY", kLibrary},
    {"PADLIB", kPadLib},  {"HOLELIB", kHoleLib}, {"STACKLIB", kStackLib}, {"PAD", kPad},
    {"HOLE", kHole},      {"COMPLIB", kCompLib}, {"PIN", kPin},       {"LAYOUT", kLayout},
    {"COMP", kComp},      {"PROP", kProp},       {"NET", kNet},       {"TRACE", kTrace},
    {"FILL", kFill},      {"VIA", kVia},         {"TEAR", kTear},     {"TIE", kTie},
    {"LABEL", kLabel},    {"SHAPE", kShape},     {"VOID", kVoid},     {"POINT", kPoint},
    {"END", kEnd},
};

// N is deduced from the array, so a table can grow without a separate length to keep in step. If a
// word is listed twice, the later row wins.
template <size_t N>
void Fill(qeQeaWordTable& map, const WordCode (&table)[N]) {
  for (const WordCode& e : table) map[e.word] = e.code;
}

// Looks up without inserting. A result of 0 does not prove the word unknown, because some tables
// hold 0 as a real value, such as eMil or ePackage.
uint32_t Find(const qeQeaWordTable& table, std::string_view word) {
  const auto it = table.find(word);
  return it == table.end() ? 0 : it->second;
}

// A line whose first field starts with '#' is a comment, whether or not a
// TAB follows the '#'.
uint32_t Keyword(const qeQeaWordTable& table, std::string_view word) {
  // The exact lookup settles a bare "#"; "#note" misses the table and is recognised by its first
  // character. The empty test must come before front(), since a line that starts with a TAB has an
  // empty first field, which yields 0.
  const uint32_t code = Find(table, word);
  return code == 0 && !word.empty() && word.front() == '#' ? kComment : code;
}

std::string_view SkipBlanks(std::string_view v) {
  size_t i = 0;
  while (i < v.size() && (v[i] == ' ' || v[i] == '\t')) ++i;
  // std::from_chars accepts a minus sign but no plus, so one plus is dropped here: " +12" becomes
  // "12".
  if (i < v.size() && v[i] == '+') ++i;
  return v.substr(i);
}

// Only the first argument is folded, and only for ASCII letters, so the second must be given in
// upper case or it cannot match.
bool EqualsNoCase(std::string_view a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i] != 0; ++i) {
    char c = a[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != b[i]) return false;
  }
  // Both texts must end together; otherwise "T" would match "TRUE" on its common prefix.
  return i == a.size() && b[i] == 0;
}

}  // namespace

// The fields are views into the line, not copies, so the line's bytes must stay alive and
// unchanged while the fields are in use. Empty fields are kept so that indexes stay fixed: "PAD",
// TAB, TAB, "x" gives three fields, the middle one empty.
void qeQeaTokens::Split(std::string_view line) {
  m_fields.clear();
  size_t start = 0;
  qeQeaScanBytes(line.data(), line.size(), '\t', '\t', '\t', [&](size_t tab) {
    m_fields.push_back(line.substr(start, tab - start));
    start = tab + 1;
  });
  // The text after the last TAB has no TAB to end it and is added here. A line without a TAB thus
  // gives one field, and a trailing TAB gives an empty last one.
  m_fields.push_back(line.substr(start));
}

namespace {

}  // namespace

qePcbParserMXE::qePcbParserMXE(const qeFile& file) : qePcbParser(QE_KIND_XPEDITION, file) {
  for (const WordCode& e : kKeywords) mapKeyword.SetAt(qeString(e.word), e.code);
  Fill(mapRecord, kKeywords);
  InitTables();
  nTotalStep = nPostStep + 18;
}

qePcbParserMXE::~qePcbParserMXE() = default;

void qePcbParserMXE::InitTables() {
  static const WordCode tool[] = {{"eBRD", 0x10000}, {"eMBS", 0x20000}, {"eMXE", 0x30000}, {"ePAD", 0x40000}};
  // eMil is 0, which is also what Word returns for a missing or unknown word, so such a unit reads
  // as mil.
  static const WordCode unit[] = {{"eBasic", 8}, {"eMil", 0},   {"eInch", 2},
                                  {"eCenti", 3}, {"eMilli", 1}, {"eMicron", 5}};
  static const WordCode layerType[] = {{"eConductor", 1}, {"ePlane", 2}, {"eDielectric", 3}};
  static const WordCode padKind[] = {{"eRegular", 1}, {"eAntipad", 2}, {"eThermal", 4}};
  static const WordCode padSymbol[] = {{"eCircle", 0x100},   {"eRectangle", 0x200}, {"eRadiusRect", 0x1000000},
                                       {"eOblong", 0x400},   {"eOctagon", 0x500},   {"eFinger", 0x1600},
                                       {"eChamfer", 0x1700}, {"eDiamond", 0x600},   {"eCross", 0x800}};
  static const WordCode shapeKind[] = {{"eStatic", 1}, {"eParent", 2}, {"eChild", 3}, {"eActual", 4}, {"eGenerate", 5}};
  static const WordCode drill[] = {{"ePlated", 2}, {"eNPlated", 4}, {"eOptional", 8}};
  static const WordCode stackKind[] = {{"eSMD", 0x2010000},      {"eThrough", 0x2020000}, {"eBondPin", 0x2010004},
                                       {"eFiducial", 0x2010001}, {"eMounting", 0x2020001}, {"eVia", 0x1020000}};
  static const WordCode package[] = {{"ePackage", 0}, {"eDrawing", 0x4000000}, {"eGeneric", 0x1000000}, {"ePanel", 0x40000000}};
  // The upper half names the family and the lower half the member within it: eICBGA, 0x10002,
  // masked with 0xFF0000 gives 0x10000, which is eIC. Keep new members inside their family's upper
  // half.
  static const WordCode cls[] = {
      {"eIC", 0x10000},          {"eICBareDie", 0x10001},   {"eICBGA", 0x10002},       {"eICDIP", 0x10004},
      {"eICFlipChip", 0x10008},  {"eICLCC", 0x10010},       {"eICPLCC", 0x10020},      {"eICOther", 0x10040},
      {"eICPGA", 0x10080},       {"eICSIP", 0x10100},       {"eICSOIC", 0x10200},      {"eDisc", 0x20000},
      {"eDiscAxial", 0x20001},   {"eDiscChip", 0x20002},    {"eDiscOther", 0x20004},   {"eDiscRadial", 0x20008},
      {"eIO", 0x40000},          {"eIONormal", 0x40001},    {"eIOEdge", 0x40002},      {"eEtc", 0x80000},
      {"eEtcJumper", 0x80001},   {"eEtcTP", 0x80002},       {"eEtcBuried", 0x80004},   {"eEtcGeneral", 0x80008},
      {"eEtcRFCircuit", 0x80010}, {"eEtcReusable", 0x80020}, {"eEtcEmbRes", 0x80040},  {"eEtcEmbCap", 0x80080},
      {"eEtcRFShape", 0x80100},  {"eEtcAll", 0x80200}};
  // Horizontal and vertical words use separate bits, so one of each fits into a single value:
  // eLeft with eUpper is 1 + 16 = 17.
  static const WordCode side[] = {{"eLeft", 1},   {"eHCenter", 2}, {"eRight", 4},
                                  {"eUpper", 16}, {"eVCenter", 32}, {"eLower", 64}};
  static const WordCode flip[] = {{"eFlipNo", 0}, {"eFlipSurface", 1}, {"eFlipAll", 2}};
  struct LayerWord {
    const char* word;
    uint32_t value;
    const char* name;
  };
  static const LayerWord layerWords[] = {
      {"eBoardOutline", 0x10001000, "Board Outline"}, {"ePlaceOutline", 0x1000D000, "Placement Outline"},
      {"eKeepinRoute", 0x10011000, "Route Keepin"},   {"eKeepinPlace", 0x10010000, "Place Keepin"},
      {"eKeepoutPanel", 0x1001C000, "Panel Keepout"}, {"eKeepoutPlane", 0x10014000, "Plane Keepout"},
      {"eKeepoutTrace", 0x10021000, "Trace Keepout"}, {"eKeepoutVia", 0x10015000, "Via Keepout"},
      {"eKeepoutTraceVia", 0x10013000, "Trace Via Keepout"}, {"eKeepoutTP", 0x1001A000, "TP Keepout"},
      {"eKeepoutTune", 0x1001B000, "Tune Keepout"},   {"eKeepoutPlace", 0x10012000, "Place Keepout"},
      {"eContour", 0x15001000, "Contour"},            {"eSilk", 0x10002000, "Silk Screen"},
      {"eSolder", 0x10006000, "Solder Mask"},         {"ePaste", 0x10005000, "Solder Paste"},
      {"eAssem", 0x10003000, "Assembly"},             {"eAntipad", 0x10009000, "Antipad"},
      {"eThermal", 0x10008000, "Thermal"},            {"eDrill", 0x60003000, "Drill Drawing"},
      {"eDisp", 0x1000A000, "Display"},               {"eFilm", 0x10007000, "Filmmask"},
      {"eTop", 1, nullptr},   {"eInner", 4095, nullptr}, {"eBottom", 4094, nullptr}, {"eAll", 0, nullptr},
      {"Top", 1, nullptr},    {"Btm", 4094, nullptr},
  };
  Fill(mapTool, tool);
  Fill(mapUnit, unit);
  Fill(mapLayerType, layerType);
  Fill(mapPadKind, padKind);
  Fill(mapPadSymbol, padSymbol);
  Fill(mapShapeKind, shapeKind);
  Fill(mapDrill, drill);
  Fill(mapStackKind, stackKind);
  Fill(mapPackage, package);
  Fill(mapClass, cls);
  Fill(mapSide, side);
  Fill(mapFlip, flip);
  for (const LayerWord& e : layerWords) {
    mapLayerWord[e.word] = e.value;
    // The conductor words and eAll carry no display name; the test keeps their null pointer from
    // reaching qeString and leaves them out of mapLayerName.
    if (e.name != nullptr) mapLayerName.SetAt(e.value, qeString(e.name));
  }
}

// ------------------------------------------------------------ conversions

uint32_t qePcbParserMXE::Word(const qeQeaWordTable& table, int index) const {
  // Unknown words read as 0; they are not kept in the table.
  return Has(index) ? Find(table, vecToken.GetAt(index)) : 0;
}

void qePcbParserMXE::SetText(qeString& out, int index) const {
  // Written in place: a text made apart and then copied cost two heap
  // calls more per field, and the records hold millions of them.
  if (!Has(index)) {
    // A missing field clears the target, so no text from an earlier use of the same string
    // survives.
    out.SetBytes(nullptr, 0);
    return;
  }
  // Quotes are stripped from each end separately and need not pair up; a field made only of quotes
  // ends up empty.
  std::string_view v = vecToken.GetAt(index);
  while (!v.empty() && v.front() == '"') v.remove_prefix(1);
  while (!v.empty() && v.back() == '"') v.remove_suffix(1);
  out.SetBytes(v.data(), static_cast<int>(v.size()));
}

// A missing, unreadable or non-finite field gives 0.0, which the caller cannot tell from a written
// zero.
double qePcbParserMXE::Real(int index) const {
  if (!Has(index)) return 0.0;
  const std::string_view v = SkipBlanks(vecToken.GetAt(index));
  double value = 0.0;
  // Read locale-independent, the longest valid prefix.
  if (!qeQeaReadReal(v, value)) return 0.0;
  // "nan" and "inf" parse, but no coordinate, size or angle can use them.
  return std::isfinite(value) ? value : 0.0;
}

// Reads the leading decimal digits and ignores what follows, so "12.7" gives 12. A number too
// large for 32 bits gives 0 rather than a clipped value.
int32_t qePcbParserMXE::Int(int index) const {
  if (!Has(index)) return 0;
  const std::string_view v = SkipBlanks(vecToken.GetAt(index));
  int32_t value = 0;
  if (std::from_chars(v.data(), v.data() + v.size(), value).ec != std::errc()) return 0;
  return value;
}

// Limits a count read from the file to what is left of a budget that Parse sets to the number of
// lines. With 100 left, a field of 80 returns 80 and leaves 20, and a following 50 returns only
// 20. Negative counts become 0, so the budget never grows here. Each call spends budget, so read a
// count field once.
int32_t qePcbParserMXE::Count(int index) {
  const int32_t count = std::clamp(Int(index), 0, nCountBudget);
  nCountBudget -= count;
  return count;
}

bool qePcbParserMXE::Bool(int index) const {
  if (!Has(index)) return false;
  const std::string_view v = vecToken.GetAt(index);
  // Flags are written as one letter or digit.
  if (v.size() == 1) {
    switch (v[0]) {
      case '1': case 'T': case 't': return true;
      case '0': case 'F': case 'f': return false;
      default: break;
    }
  }
  for (const char* yes : {"1", "T", "TRUE", "YES"})
    if (EqualsNoCase(v, yes)) return true;
  for (const char* no : {"", "0", "F", "FALSE", "NO"})
    if (EqualsNoCase(v, no)) return false;
  // The view has no terminating zero, so it is copied into a std::string before being passed as a
  // C string. The field then counts as false.
  qeMsgReport(QE_LEVEL_WARNING, "QEMSG_STRING_NOTBOOL_S", std::string(v).c_str());
  return false;
}

// With eight layers, 8 becomes 4094 and 7 stays 7. nBottomLayer is set when the STACKUP block
// ends; while it is 0, numbers pass through unchanged.
int32_t qePcbParserMXE::BottomAware(int32_t number) const {
  // The export layout names the bottom by its identifier, 4094, already.
  return (!bExportLayout && nBottomLayer != 0 && number == nBottomLayer) ? 4094 : number;
}

// ------------------------------------------------------------------ parse

void qePcbParserMXE::Parse(qeLibBoard* board) {
  StepProgress();
  if (board == nullptr) return;
  AttachBoard(board);
  GetBoardServices()->SetDesignKind(board, QE_KIND_XPEDITION);
  if (!fileInput.Exists()) {
    // Reading nothing and answering with an empty board would look like an
    // empty design: say that the file is missing.
    qeMsgThrow(QE_LEVEL_ERROR | 0x10, qeMsgFormat(static_cast<const char*>(qeMsgLookup("QEMSG_FILE_RNOTFOUND_S")),
                                                   static_cast<const char*>(fileInput.GetPath())));
  }
  if (!PrepareInput()) return;
  // Capped before the cast, because a larger size could turn negative and break the lower and
  // upper bound that Count gives to std::clamp.
  nCountBudget = static_cast<int32_t>(std::min<size_t>(nLineCount, INT32_MAX));
  qeMsgReport(QE_REPORT_TRANSCRIPT, "QEMSG_COMMON_PROCESSSTART_S", "Parsing Ascii File");
  // Records of a kind come in runs (a trace's points, a component's pins):
  // a keyword like the last one takes its code without a table lookup.
  // (The last keyword's bytes lie in the file buffer, which outlives the loop.)
  const char* lastWord = nullptr;
  size_t lastSize = 0;
  uint32_t lastCode = 0;
  qeQeaForEachLine(bytesQEA.data(), bytesQEA.size(), [&](std::string_view line) {
    if (line.empty()) return;
    vecToken.Split(line);
    if (vecToken.GetCount() == 0) return;
    const std::string_view word = vecToken.GetAt(0);
    // Sizes are compared first, so memcmp reads no further than either word. The stored code may
    // also be 0, which spares repeated unknown keywords the lookup too.
    if (lastWord == nullptr || word.size() != lastSize || std::memcmp(word.data(), lastWord, lastSize) != 0) {
      lastCode = Keyword(mapRecord, word);
      lastWord = word.data();
      lastSize = word.size();
    }
    DispatchRecord(lastCode);
  });
  qeMsgReport(QE_REPORT_TRANSCRIPT, "QEMSG_COMMON_PROCESSEND_S", "Parsing Ascii File");
  Bind();
}

// Feeds a single line through the same dispatch, without the last-keyword shortcut of Parse. The
// copy dies on return, so vecToken must not be read afterwards until another Split.
void qePcbParserMXE::ReadLine(const qeString& line) {
  if (line.GetLength() == 0) return;
  const std::string copy(static_cast<const char*>(line));  // the views must outlive the dispatch
  vecToken.Split(copy);
  if (vecToken.GetCount() == 0) return;
  DispatchRecord(Keyword(mapRecord, vecToken.GetAt(0)));
}

// Each announcement also advances the progress by one step, so adding or removing one changes how
// many steps a run reports.
void qePcbParserMXE::Announce(const char* text) {
  qeMsgReport(QE_REPORT_TRANSCRIPT, "QEMSG_COMMON_PROCESSSTART_S", text);
  StepProgress();
}

// nContext records the open block: 1 pad library, 2 cell library, 3 layout, 4 component, 5 net, 6
// trace, 7 fill, 8 tear. It is set after the handler has run, so a handler is entered with the
// context of the record before it. The result is true for every code, unknown ones included.
bool qePcbParserMXE::DispatchRecord(uint32_t code) {
  // Takes the flag by reference and clears the member itself, so a kind with thousands of records
  // is announced, and counted as progress, only at its first one.
  auto once = [this](bool& flag, const char* text) {
    if (!flag) return;
    flag = false;
    Announce(text);
  };
  switch (code) {
    case kComment: ParseComment(); break;
    case kStackup: Announce("Parsing Stackup"); ParseStackup(); break;
    case kLayer: ParseLayer(); break;
    case kLibrary: Announce("Parsing Library"); ParseLibrary(); break;
    case kPadLib: once(bFirstPadLib, "Parsing Pad Library"); ParsePadLib(); nContext = 1; break;
    case kHoleLib: once(bFirstHoleLib, "Parsing Hole Library"); ParseHoleLib(); break;
    case kStackLib: once(bFirstStackLib, "Parsing Padstack Library"); ParseStackLib(); break;
    case kPad: ParsePad(); break;
    case kHole: ParseHole(); break;
    case kCompLib: once(bFirstCompLib, "Parsing Cell Library"); ParseCompLib(); nContext = 2; break;
    case kPin: ParsePin(); break;
    case kLayout: Announce("Parsing Board"); ParseLayout(); nContext = 3; break;
    case kComp: once(bFirstComp, "Parsing Component"); ParseComp(); nContext = 4; break;
    case kProp: ParseProp(); break;
    case kNet: once(bFirstNet, "Parsing Net"); ParseNet(); nContext = 5; break;
    case kTrace: ParseTrace(); nContext = 6; break;
    case kFill: ParseFill(); nContext = 7; break;
    case kVia: ParseVia(); break;
    case kTear: ParseTear(); nContext = 8; break;
    case kTie: ParseTie(); break;
    case kLabel: ParseLabel(); break;
    case kShape:
      // The export layout writes a net's fills as SHAPE blocks of a NET.
      if (bExportLayout && (nContext == 5 || nContext == 7)) {
        // After NET the context is 5, so a SHAPE is read as a fill and sets 7; its END SHAPE
        // restores 5, and the next SHAPE of that net is again a fill.
        ParseFill();
        nContext = 7;
      } else {
        ParseShape();
      }
      break;
    case kVoid: ParseVoid(); break;
    case kPoint: ParsePoint(); break;
    case kEnd: ParseEnd(); break;
    default: break;  // unknown keywords such as UPDATE are ignored
  }
  return true;
}

// A max of 0 means exactly min fields. Too few is an error and returns false, so the caller must
// drop the record; too many is only reported and returns true. With min 2, a lone "END" is
// refused, while an END with three fields is still handled.
bool qePcbParserMXE::CheckTokenCount(int32_t count, int32_t min, int32_t max) {
  if (max == 0) max = min;
  if (count >= min && count <= max) return true;
  const std::string keyword(vecToken.GetCount() > 0 ? vecToken.GetAt(0) : std::string_view());
  if (count < min) {
    qeMsgReport(QE_LEVEL_ERROR, "QEMSG_PCBPARSER_TOOLESSTOKEN_S", keyword.c_str());
    return false;
  }
  qeMsgReport(QE_LEVEL_MESSAGE, "QEMSG_PCBPARSER_TOOMANYTOKEN_S", keyword.c_str());
  return true;
}

void qePcbParserMXE::ParseComment() {
  // Our writer's header names its format version in a comment of one field.
  if (vecToken.GetCount() == 1 && vecToken.GetAt(0).find("QEA Version") != std::string_view::npos)
    bExportLayout = true;
  // From here on the record is a "#" field followed by "Version", with the date in field 3. A
  // missing or empty date is treated like one below the minimum and stops the reading by a throw.
  if (vecToken.GetCount() < 2 || vecToken.GetAt(1) != "Version") return;
  const bool hasDate = Has(3) && !vecToken.GetAt(3).empty();
  if (!hasDate || Int(3) < QE_QEA_MIN_VERSION) {
    qeMsgThrow(0x30, qeMsgFormat(static_cast<const char*>(qeMsgLookup("QEMSG_PCBPARSERMXE_OLDASCII_S")),
                                 static_cast<const char*>(fileInput.GetFileName())));
  }
}

void qePcbParserMXE::ParseEnd() {
  if (!CheckTokenCount(vecToken.GetCount(), 2, 2)) return;
  // The block name goes through the same table as record keywords; an unknown name gives 0 and
  // falls to the default, leaving the context alone.
  switch (Find(mapRecord, vecToken.GetAt(1))) {
    case kStackup:
      qeMsgReport(QE_REPORT_TRANSCRIPT, "QEMSG_COMMON_PROCESSEND_S", "Parsing Stackup");
      // The number of layers collected so far becomes the bottom layer's number, which BottomAware
      // needs for the records that follow.
      nBottomLayer = utilQEA.layers.GetCount();
      break;
    case kLibrary: qeMsgReport(QE_REPORT_TRANSCRIPT, "QEMSG_COMMON_PROCESSEND_S", "Parsing Library"); break;
    case kLayout: qeMsgReport(QE_REPORT_TRANSCRIPT, "QEMSG_COMMON_PROCESSEND_S", "Parsing Board"); break;
    case kComp:
    // Components and nets lie directly in the layout, so closing one returns to context 3.
    case kNet: nContext = 3; break;
    case kShape:
      if (nContext == 7) nContext = 5;  // a fill of the export layout
      break;
    case kTrace:
    case kFill:
    case kVia:
    case kTear:
    // These blocks belong to a net, so the context goes back to 5 and the net's next record is
    // read in the right place.
    case kTie: nContext = 5; break;
    default: break;
  }
}

// The reader is a local object, so it is destroyed on return and also when an exception from Parse
// unwinds through here. The caller should use the board only after this function has returned, not
// count on Parse alone.
void qeLoadQeaBoard(const qeFile& file, qeLibBoard* board) {
  // Deleting the reader runs the post-read steps on the board.
  qePcbParserMXE reader{file};
  reader.Parse(board);
}

}  // namespace qeLibrary
