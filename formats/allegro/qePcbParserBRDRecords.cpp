// The record readers: one extract line (its pieces) into the store.
#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>

#include "foundation/qeMsg.h"
#include "formats/allegro/qePcbParserBRD.h"

namespace qeLibrary {

namespace {

const qeAllegroKeywords& Words() { return qeAllegroKeywords::Get(); }

// std::from_chars accepts neither leading blanks nor a plus sign, both of which the C functions
// allow, so they are taken off here.
std::string_view SkipBlanks(std::string_view v) {
  size_t i = 0;
  while (i < v.size() && (v[i] == ' ' || v[i] == '\t' || v[i] == '\n' || v[i] == '\r' ||
                          v[i] == '\f' || v[i] == '\v'))
    ++i;
  v.remove_prefix(i);
  // One plus goes, so "+5" reads as 5. In "+-5" it stays, which makes the read fail; dropping it
  // would give -5 where atof gives 0.
  if (!v.empty() && v.front() == '+' && (v.size() < 2 || v[1] != '-')) v.remove_prefix(1);
  return v;
}

// A number as atof reads it (the longest leading number, 0 without one),
// locale-free; one that overflows or is not finite reads as 0.
double Real(std::string_view piece) {
  const std::string_view v = SkipBlanks(piece);
  double value = 0.0;
  const auto r = std::from_chars(v.data(), v.data() + v.size(), value);
  // "1.5mm" gives 1.5, since what follows the number is ignored; "abc" fails to read, and "inf"
  // reads but is not finite, so both give 0.
  if (r.ec != std::errc() || !std::isfinite(value)) return 0.0;
  return value;
}

// An integer as atoi reads it; one outside 32 bits reads as 0.
int32_t Int(std::string_view piece) {
  const std::string_view v = SkipBlanks(piece);
  int32_t value = 0;
  // "12.7" reads as 12, while "3000000000" is out of range and gives 0.
  if (std::from_chars(v.data(), v.data() + v.size(), value).ec != std::errc()) return 0;
  return value;
}

// Compares the whole piece without regard to case: "yes" and "T" are true, "Y", "1 " and an empty
// piece are false.
bool Flag(std::string_view piece) {
  static const char* const kYes[] = {"1", "T", "TRUE", "YES"};
  for (const char* yes : kYes) {
    const size_t n = std::strlen(yes);
    if (piece.size() != n) continue;
    bool same = true;
    for (size_t i = 0; i < n && same; ++i) {
      char c = piece[i];
      // Folds ASCII letters by hand, so the locale has no say.
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      same = c == yes[i];
    }
    if (same) return true;
  }
  return false;
}

// Copies a piece into a string of its own, for values that must outlive the text being read. An
// empty piece or a failed reservation gives an empty string.
qeString Text(std::string_view piece) {
  qeString s("");
  if (piece.empty()) return s;
  const int n = static_cast<int>(piece.size());
  char* buffer = s.Reserve(n);
  if (buffer == nullptr) return s;
  std::memcpy(buffer, piece.data(), piece.size());
  // A piece is a view into the line and has no terminator, so one is written here.
  buffer[n] = 0;
  return s;
}

uint32_t Code(eBrdTable table, std::string_view word) { return Words().Lookup(table, word); }

// A text of a record filled where it lies.
void Put(qeString& text, std::string_view piece) { qePcbTransUtilBRD::SetText(text, piece); }

// Reads up to `count` integers then doubles as sscanf with "%d %d ..." does:
// each after optional blanks; the first that does not read ends the scan.
// Answers how many were read.
int ScanInts(std::string_view piece, int32_t* out, int count) {
  int read = 0;
  std::string_view v = piece;
  for (; read < count; ++read) {
    v = SkipBlanks(v);
    int32_t value = 0;
    const auto r = std::from_chars(v.data(), v.data() + v.size(), value);
    // Tests whether anything was consumed, not the error code: a number out of range still moves
    // the pointer, counts as read and is stored as 0. So "99999999999 2" yields 0 and 2.
    if (r.ptr == v.data()) break;
    out[read] = r.ec == std::errc() ? value : 0;
    v.remove_prefix(static_cast<size_t>(r.ptr - v.data()));
  }
  return read;
}

// Unlike ScanInts it advances the caller's view past what it read. Entries the scan does not reach
// are left untouched, so the caller has to preset them.
int ScanReals(std::string_view& v, double* out, int count) {
  int read = 0;
  for (; read < count; ++read) {
    v = SkipBlanks(v);
    double value = 0.0;
    const auto r = std::from_chars(v.data(), v.data() + v.size(), value);
    if (r.ptr == v.data()) break;
    out[read] = r.ec == std::errc() && std::isfinite(value) ? value : 0.0;
    v.remove_prefix(static_cast<size_t>(r.ptr - v.data()));
  }
  return read;
}

struct RecordTag {
  int32_t number = 0, sequence = 0, voidNumber = 0;
};

RecordTag ReadTag(std::string_view piece) {
  int32_t v[3] = {0, 0, 0};
  ScanInts(piece, v, 3);
  return {v[0], v[1], v[2]};
}

// Piece `index` of a line, without splitting the rest of it.
std::string_view PieceOf(std::string_view line, int index) {
  size_t start = 0;
  for (int i = 0; i < index; ++i) {
    // For index 1 of "a!b!c" the start moves to 2 and the next mark is at 3, giving "b". A line
    // with too few marks gives an empty piece.
    const size_t bang = line.find('!', start);
    if (bang == std::string_view::npos) return {};
    start = bang + 1;
  }
  const size_t end = line.find('!', start);
  return line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

// How many lines the record being started takes: this one and those after
// it (in `rest`) whose piece `index` carries the same record number (and,
// for `voidNumber` >= 0, the same void), for the room of its list. The
// count only sizes the list: one that grows copies every record in it.
int32_t RunOfTag(std::string_view rest, int index, int32_t number, int32_t voidNumber) {
  // Bounds the look ahead; a longer run merely gets less room up front and the list grows later.
  constexpr int32_t kMaxRun = 4096;
  // Starts at 1 for the line being read, which is no longer in the rest.
  int32_t run = 1;
  while (!rest.empty() && run < kMaxRun) {
    const size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    const RecordTag tag = ReadTag(PieceOf(line, index));
    // A void number of -1 switches the second test off, so the record number alone decides.
    if (tag.number != number || (voidNumber >= 0 && tag.voidNumber != voidNumber)) break;
    ++run;
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return run;
}

// The same for lines whose piece `index` is the same name.
int32_t RunOfName(std::string_view rest, int index, std::string_view name) {
  // Same bound on the look ahead as in RunOfTag.
  constexpr int32_t kMaxRun = 4096;
  int32_t run = 1;
  while (!rest.empty() && run < kMaxRun) {
    const size_t end = rest.find('\n');
    if (PieceOf(rest.substr(0, end), index) != name) break;
    ++run;
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return run;
}

// Room for a run of records in a list still without any room; a run the
// list's first growth covers is left to it.
template <class T>
void RoomForRun(qeContainerVector<T>& list, int32_t run) {
  if (list.GetCapacity() == 0 && run > 2) list.SetCapacity(run);
}

// The next edge of an outline or a void; the first one gives the list room
// for the rest of its run.
stEDGE_BRD* AddEdge(qeContainerVector<stEDGE_BRD>& edges, const stBrdFileContext& ctx,
                    const RecordTag& tag) {
  // The capacity is tested before the call, because its arguments already scan ahead; otherwise
  // that scan would run again for each edge.
  if (edges.GetCapacity() == 0) RoomForRun(edges, RunOfTag(ctx.rest, 4, tag.number, tag.voidNumber));
  return edges.AddDefault();
}

// Line kinds each output reads: the record letter and its piece count.
struct Accepted {
  uint32_t letter;
  int32_t pieces;
};

// Counts are pieces between '!' marks, so a mark at the end of a line adds an empty piece. The
// record readers index pieces without testing the count, so an index they use must stay below the
// number given here: pads read up to 26 of 28.
std::vector<Accepted> AcceptedLines(eBrdOutput output) {
  switch (output) {
    case eBrdOutput::Layer: return {{brd::kRecordJ, 14}, {brd::kRecordS, 9}};
    case eBrdOutput::Padstack: return {{brd::kRecordS, 28}};
    case eBrdOutput::Pin: return {{brd::kRecordS, 19}};
    case eBrdOutput::Component: return {{brd::kRecordS, 19}};
    case eBrdOutput::Geometry: return {{brd::kRecordS, 27}};
    case eBrdOutput::Trace: return {{brd::kRecordS, 21}};
    case eBrdOutput::Fill: return {{brd::kRecordS, 21}};
    case eBrdOutput::ShapePad: return {{brd::kRecordJ, 14}, {brd::kRecordS, 18}};
    default: return {};
  }
}

}  // namespace

// The pieces are views into the line and hold only as long as its text does. A line with n marks
// gives n + 1 pieces, so even an empty line has a piece 0.
void qeBrdPieces::Split(std::string_view line) {
  m_pieces.clear();
  size_t start = 0;
  for (;;) {
    const size_t bang = line.find('!', start);
    if (bang == std::string_view::npos) {
      m_pieces.push_back(line.substr(start));
      return;
    }
    m_pieces.push_back(line.substr(start, bang - start));
    start = bang + 1;
  }
}

// Conductor names numbered by FinishLayers take precedence over the fixed table. Until the layer
// output has been read the map is empty and inner layers have no numbers from it, so that output
// has to come first.
uint32_t qePcbParserBRD::LookupSubclass(std::string_view word) const {
  if (!mapConductorSubclass.empty()) {
    const auto it = mapConductorSubclass.find(std::string(word));
    if (it != mapConductorSubclass.end()) return it->second;
  }
  return Code(eBrdTable::Subclass, word);
}

uint32_t qePcbParserBRD::LookupReported(eBrdTable table, std::string_view word,
                                        stBrdFileContext& ctx) const {
  const uint32_t code = Code(table, word);
  // Zero can be the proper value of a listed word, so Contains has to tell that case from an
  // unknown word. Empty pieces are not reported.
  if (code == 0 && !word.empty() && !Words().Contains(table, word)) {
    // The insertion succeeds the first time a word is met, so a word is reported once per output.
    if (ctx.unknownWords.emplace(word).second)
      qeMsgReport(QE_LEVEL_WARNING, "QEMSG_PCBPARSER_UNKNOWNTOKEN_S", std::string(word).c_str());
  }
  return code;
}

// ------------------------------------------------------------------- lines

void qePcbParserBRD::ReadOutputText(eBrdOutput output, std::string_view text, const qeString& name) {
  // Turns a failure thrown while reading, such as the one from FinishLayers, into a raised
  // message. Records stored before the failure are not taken out here.
  try {
    ReadText(output, text, name);
  } catch (const stBrdFailure& failure) {
    Raise(failure.key);
  }
}

void qePcbParserBRD::ReadText(eBrdOutput output, std::string_view text, const qeString& name) {
  // Made anew for each output, so line numbers, words already reported and the last placement do
  // not carry over.
  stBrdFileContext ctx;
  ctx.name = name;
  const std::vector<Accepted> accepted = AcceptedLines(output);
  // Comes before the first record is added, so the lists do not have to copy themselves while
  // growing.
  ReserveRecords(output, text);
  qeBrdPieces pieces;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // A last line without a line feed runs to the end of the text; the start then lies beyond it
    // and ends the loop.
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    // The text after this line, for the run counts to look ahead in. The test is needed because
    // substr throws when its start lies beyond the end.
    ctx.rest = start < text.size() ? text.substr(start) : std::string_view();
    // Counted before blank lines are skipped, so a reported number matches the line in the text.
    ++ctx.line;
    // With CR LF line ends the last piece would otherwise keep the carriage return and fail to
    // match its word.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    pieces.Split(line);
    const uint32_t letter = Code(eBrdTable::RecordKind, pieces[0]);
    bool letterKnown = false, taken = false;
    // Letter and piece count are noted separately: a listed letter with the wrong count earns a
    // warning, a letter not listed for this output is passed over silently.
    for (const Accepted& a : accepted) {
      if (a.letter != letter) continue;
      letterKnown = true;
      taken = taken || a.pieces == pieces.GetCount();
    }
    if (taken) {
      ReadLine(output, pieces, ctx);
    } else if (letterKnown && !ctx.countReported) {
      // A line of a kind this output holds but cut or run together: said
      // once per file, with where it first happened; reading goes on.
      ctx.countReported = true;
      qeMsgReport(QE_LEVEL_WARNING, "QEMSG_PCBPARSERBRD_ASCIIERROR_DS", ctx.line,
                  static_cast<const char*>(ctx.name));
    }
  }
  // Numbering needs the full set of conductor layers, so it waits for the last line.
  if (output == eBrdOutput::Layer) FinishLayers(ctx);
}

namespace {

// Room for one record per line at most, made once: a list that grows copies
// its records (and all they hold) each time it does.
template <class T>
void Reserve(qeContainerVector<T>& list, int64_t lines) {
  // The sum is made in 64 bits and capped, so it fits when narrowed to 32 bits on the next line.
  const int64_t want = std::min<int64_t>(list.GetCount() + lines, INT32_MAX / 2);
  // Asks for room only when it is more than the list already has.
  if (want > list.GetCapacity()) list.SetCapacity(static_cast<int32_t>(want));
}

}  // namespace

void qePcbParserBRD::ReserveRecords(eBrdOutput output, std::string_view text) {
  // Data lines begin with "S": count those, not every line feed.
  int64_t lines = !text.empty() && text.front() == 'S' ? 1 : 0;
  const char* const end = text.data() + text.size();
  for (const char* p = text.data(); (p = static_cast<const char*>(std::memchr(p, '\n', end - p))) != nullptr;) {
    // The step past the line feed comes first. After a final line feed p equals the end, the test
    // stops the read there, and the next search covers zero bytes and finishes the loop.
    if (++p < end && *p == 'S') ++lines;
  }
  qePcbTransUtilBRD& s = utilBRD;
  switch (output) {
    case eBrdOutput::Layer: Reserve(s.layers, lines); break;
    case eBrdOutput::Pin: Reserve(s.pins, lines); break;
    case eBrdOutput::Component: Reserve(s.components, lines); break;
    case eBrdOutput::Trace: Reserve(s.traces, lines); break;
    case eBrdOutput::Fill: Reserve(s.fills, lines); break;
    default: break;  // records made of many lines each, or few of them
  }
}

// Relies on ReadText having checked letter and piece count; the readers called from here do not
// check them again.
void qePcbParserBRD::ReadLine(eBrdOutput output, const qeBrdPieces& p, stBrdFileContext& ctx) {
  // Matters only to the two outputs that accept both header and data lines.
  const bool header = Code(eBrdTable::RecordKind, p[0]) == brd::kRecordJ;
  switch (output) {
    case eBrdOutput::Layer:
      if (header) ReadHeaderRecord(p, ctx);
      else ReadLayerRecord(p);
      break;
    case eBrdOutput::Padstack: ReadPadstackLine(p, ctx); break;
    case eBrdOutput::Pin: ReadPinRecord(p); break;
    case eBrdOutput::Component: ReadComponentRecord(p); break;
    case eBrdOutput::Geometry: ReadGeometryRecord(p, ctx); break;
    case eBrdOutput::Trace: ReadTraceRecord(p, ctx); break;
    case eBrdOutput::Fill: ReadFillRecord(p, ctx); break;
    case eBrdOutput::ShapePad:
      if (header) ReadShapePadUnit(p, ctx);
      else ReadShapePadRecord(p, ctx);
      break;
    default: break;
  }
}

// The number is converted from the unit given, so the unit must be known before any length is
// read.
double qePcbParserBRD::Length(std::string_view piece, int32_t unit) const {
  return PhysicalLength(Real(piece), unit);
}

// Uses the unit of the layer output's header, which is why that header has to be read before other
// records.
double qePcbParserBRD::Length(std::string_view piece) const { return Length(piece, utilBRD.unit); }

// ------------------------------------------------------------------ layers

void qePcbParserBRD::ReadHeaderRecord(const qeBrdPieces& p, stBrdFileContext& ctx) {
  qePcbTransUtilBRD& s = utilBRD;
  s.headerText1 = Text(p[1]);
  s.headerText2 = Text(p[2]);
  // Pieces 3 to 7, the five between the two texts and the unit.
  for (int i = 0; i < 5; ++i) s.headerNumbers[i] = Real(p[3 + i]);
  // An unknown unit is reported, yet reading goes on with the table's answer for it.
  if (!Words().Contains(eBrdTable::Unit, p[8]))
    qeMsgReport(QE_LEVEL_WARNING, "QEMSG_PCBPARSER_UNDEFINEDUNIT_SS", std::string(p[8]).c_str(),
                static_cast<const char*>(ctx.name));
  s.unit = static_cast<int32_t>(Code(eBrdTable::Unit, p[8]));  // unknown: mils
  s.headerText3 = Text(p[9]);
  s.headerText4 = Text(p[10]);
  s.layerCount = Int(p[11]);
  s.headerText5 = Text(p[12]);
  // Provisional: FinishLayers replaces it when it disagrees with the layers found.
  nLayerCount = s.layerCount;
  // Also records that a header was seen, since line numbers start at 1 and 0 means none.
  ctx.headerLine = ctx.line;
}

void qePcbParserBRD::ReadLayerRecord(const qeBrdPieces& p) {
  stLAY_BRD layer;
  layer.sortNumber = Int(p[1]);
  layer.subclass = Text(p[2]);
  layer.artwork = Code(eBrdTable::LayerType, p[3]);
  layer.conductor = Flag(p[4]);
  layer.material = Text(p[5]);
  // Converted at once, so the header line with the unit has to stand before the layer lines.
  layer.thickness = Length(p[6]);
  layer.layerType = Code(eBrdTable::LayerType, p[7]);
  utilBRD.layers.Add(layer);
}

// Numbers the conductor layers once the whole output is read, so that a
// header count that disagrees with the layers cannot number a layer beyond
// the bottom one.
void qePcbParserBRD::FinishLayers(stBrdFileContext& ctx) {
  qePcbTransUtilBRD& s = utilBRD;
  int32_t conductors = 0;
  for (int32_t i = 0; i < s.layers.GetCount(); ++i) conductors += s.layers.GetAt(i).conductor ? 1 : 0;
  if (ctx.headerLine == 0 || conductors == 0) {
    // No header or no conductor layer: nothing that could make a board.
    throw stBrdFailure{"QEMSG_PCBPARSERBRD_ERREXTRACT"};
  }
  // A count must lie in 1 to 4094 and equal the conductors found. With a header saying 6 over 4
  // conductor layers, a warning is given and 4 is used.
  if (s.layerCount < 1 || s.layerCount > 4094 || s.layerCount != conductors) {
    qeMsgReport(QE_LEVEL_WARNING, "QEMSG_PCBPARSERBRD_ASCIIERROR_DS", ctx.headerLine,
                static_cast<const char*>(ctx.name));
    s.layerCount = conductors < 4094 ? conductors : 4094;
  }
  nLayerCount = s.layerCount;
  // The bottom layer keeps its table value (BOTTOM reads as 4094).
  uint32_t number = 0;
  for (int32_t i = 0; i < s.layers.GetCount(); ++i) {
    const stLAY_BRD& layer = s.layers.GetAt(i);
    if (!layer.conductor) continue;
    ++number;
    // With four conductor layers the first three get 1, 2 and 3 in the map; the fourth is left out
    // and resolves through the table. Numbers follow the order of the lines, not sortNumber.
    if (number < static_cast<uint32_t>(nLayerCount))
      mapConductorSubclass[std::string(static_cast<const char*>(layer.subclass))] = number;
  }
}

// --------------------------------------------------------------- padstacks

void qePcbParserBRD::ReadPadstackLine(const qeBrdPieces& p, const stBrdFileContext& ctx) {
  const qeString name = Text(p[1]);
  stSTK_BRD* stack = utilBRD.FindOrAddPadstack(name);
  if (stack == nullptr) return;
  // Lines of one padstack follow each other under the same name, so the run ahead gives the room.
  // Drill lines count too, so it may be slightly more than the pads need.
  if (stack->pads.GetCapacity() == 0) RoomForRun(stack->pads, RunOfName(ctx.rest, 1, p[1]));
  // Piece 3 decides the kind: a drill line fills the stack itself, an "~AVL" line is passed over,
  // and any other name is taken as a pad layer.
  if (p[3] == "~DRILL") ReadDrillRecord(p, *stack);
  else if (p[3] != "~AVL") ReadPadRecord(p, *stack);
}

// Writes into the stack, not into its pad list, so a second drill line for the same stack replaces
// the values of the first. The pieces mean something else than on a pad line: 11 is a figure here
// and a flash name there.
void qePcbParserBRD::ReadDrillRecord(const qeBrdPieces& p, stSTK_BRD& stack) {
  stack.drillStackName = Text(p[1]);
  stack.drillSize = Length(p[6]);
  stack.drillWidth = Length(p[7]);
  stack.drillHeight = Length(p[8]);
  stack.drillX = Length(p[9]);
  stack.drillY = Length(p[10]);
  stack.drillFigure = Code(eBrdTable::PadShape, p[11]);
  stack.plating = Code(eBrdTable::Plating, p[12]);
  stack.drillText = Text(p[13]);
  stack.holeShape = Code(eBrdTable::PadShape, p[20]);
  stack.drillValue1 = Length(p[22]);
  stack.drillValue2 = Length(p[23]);
}

// padFirstLayer and nBottomRecord carry over from line to line, so the lines of a padstack must
// arrive in the order of their record numbers, beginning with 1.
void qePcbParserBRD::ReadPadRecord(const qeBrdPieces& p, stSTK_BRD& stack) {
  // Made in place; a list that cannot grow still has the line read, for the
  // state the next lines compare against.
  stPAD_BRD* made = stack.pads.AddDefault();
  stPAD_BRD scratch;
  stPAD_BRD& pad = made != nullptr ? *made : scratch;
  Put(pad.stackName, p[1]);
  pad.recordNumber = Int(p[2]);
  Put(pad.layerName, p[3]);
  // The first character stands for the piece; an empty piece has none to index, so it gives 0.
  pad.flagChar1 = p[4].empty() ? 0 : p[4][0];
  pad.flagChar2 = p[5].empty() ? 0 : p[5][0];
  pad.regularShape = Code(eBrdTable::PadShape, p[6]);
  pad.regularWidth = Length(p[7]);
  pad.regularHeight = Length(p[8]);
  pad.regularOffsetX = Length(p[9]);
  pad.regularOffsetY = Length(p[10]);
  Put(pad.regularFlash, p[11]);
  Put(pad.regularShapeName, p[12]);
  pad.thermalShape = Code(eBrdTable::PadShape, p[13]);
  pad.thermalWidth = Length(p[14]);
  pad.thermalHeight = Length(p[15]);
  pad.thermalOffsetX = Length(p[16]);
  pad.thermalOffsetY = Length(p[17]);
  Put(pad.thermalFlash, p[18]);
  Put(pad.thermalShapeName, p[19]);
  pad.antiShape = Code(eBrdTable::PadShape, p[20]);
  pad.antiWidth = Length(p[21]);
  pad.antiHeight = Length(p[22]);
  pad.antiOffsetX = Length(p[23]);
  pad.antiOffsetY = Length(p[24]);
  Put(pad.antiFlash, p[25]);
  Put(pad.antiShapeName, p[26]);

  // Inner layers between the first layer and BOTTOM tell whether they
  // repeat the first layer's pads.
  if (pad.recordNumber == 1) {
    // Resets the limit for a new padstack: until its BOTTOM line is met, records from 3 on are
    // compared.
    nBottomRecord = 999999999;
  } else if (pad.recordNumber == 2) {
    // A copy, not a pointer, because the pad list may move its records when it grows.
    padFirstLayer = pad;
  } else {
    // Set before the test below, so BOTTOM itself is already excluded: with BOTTOM at record 5,
    // records 3 and 4 are compared and 5 and later are not.
    if (pad.layerName == "BOTTOM") nBottomRecord = pad.recordNumber;
    if (pad.recordNumber >= 3 && pad.recordNumber < nBottomRecord) {
      const stPAD_BRD& f = padFirstLayer;
      // Sizes are compared exactly, which works because equal text converts to equal values. The
      // offsets take no part in any of the three comparisons.
      pad.sameRegular = pad.regularShape == f.regularShape && pad.regularWidth == f.regularWidth &&
                        pad.regularHeight == f.regularHeight && pad.regularFlash == f.regularFlash &&
                        pad.regularShapeName == f.regularShapeName;
      pad.sameThermal = pad.thermalShape == f.thermalShape && pad.thermalWidth == f.thermalWidth &&
                        pad.thermalHeight == f.thermalHeight && pad.thermalFlash == f.thermalFlash &&
                        pad.thermalShapeName == f.thermalShapeName;
      pad.sameAnti = pad.antiShape == f.antiShape && pad.antiWidth == f.antiWidth &&
                     pad.antiHeight == f.antiHeight && pad.antiFlash == f.antiFlash &&
                     pad.antiShapeName == f.antiShapeName;
    }
  }
}

// ------------------------------------------------------- pins, components

void qePcbParserBRD::ReadPinRecord(const qeBrdPieces& p) {
  stPIN_BRD* made = utilBRD.pins.AddDefault();
  // A list that cannot grow drops this pin and reading goes on.
  if (made == nullptr) return;
  stPIN_BRD& pin = *made;
  pin.pinClass = Code(eBrdTable::Class, p[1]);
  Put(pin.symName, p[2]);
  Put(pin.refDes, p[3]);
  Put(pin.pinNumber, p[4]);
  Put(pin.netName, p[5]);
  pin.padstackType = Code(eBrdTable::PadstackType, p[6]);
  Put(pin.padstackName, p[7]);
  // The place stands in pieces 8 and 9 for a pin, and in 16 and 17 for any other class.
  const bool isPin = pin.pinClass == brd::kClassPin;
  pin.x = Length(p[isPin ? 8 : 16]);
  pin.y = Length(p[isPin ? 9 : 17]);
  Put(pin.startLayer, p[10]);
  Put(pin.endLayer, p[11]);
  pin.rotation = Real(p[12]);
  pin.symX = Length(p[13]);
  pin.symY = Length(p[14]);
  pin.symMirror = Flag(p[15]);
}

// Position and rotation become numbers here; value, height and voltage stay as the text that was
// written.
void qePcbParserBRD::ReadComponentRecord(const qeBrdPieces& p) {
  stCMP_BRD* made = utilBRD.components.AddDefault();
  if (made == nullptr) return;
  stCMP_BRD& c = *made;
  c.symType = Code(eBrdTable::SymbolType, p[1]);
  Put(c.refDes, p[2]);
  c.x = Length(p[3]);
  c.y = Length(p[4]);
  c.rotation = Real(p[5]);
  c.mirror = Flag(p[6]);
  Put(c.symName, p[7]);
  c.hasPinEdit = Flag(p[8]);
  c.compClass = Code(eBrdTable::CompClass, p[9]);
  Put(c.package, p[10]);
  Put(c.deviceType, p[11]);
  Put(c.value, p[12]);
  Put(c.altSymbols, p[13]);
  Put(c.compHeight, p[14]);
  Put(c.partNumber, p[15]);
  Put(c.voltage, p[16]);
  Put(c.wireBond, p[17]);
}

// ---------------------------------------------------------------- elements

void qePcbParserBRD::ReadEdge(const qeBrdPieces& p, stBrdFileContext& ctx, stEDGE_BRD* edge) const {
  // Looked up before the null test, so an unknown word is reported even when there is nowhere to
  // store the edge.
  const uint32_t kind = LookupReported(eBrdTable::GraphicKind, p[5], ctx);
  if (edge == nullptr) return;
  stEDGE_BRD& e = *edge;
  e.classCode = Code(eBrdTable::Class, p[2]);
  e.subclassCode = LookupSubclass(p[3]);
  Put(e.subclassName, p[3]);
  e.kind = kind;
  e.x1 = Length(p[7]);
  e.y1 = Length(p[8]);
  e.x2 = Length(p[9]);
  e.y2 = Length(p[10]);
  // Pieces from 11 on depend on the kind: a line has its width there, an arc its centre, radius
  // and width. Any other kind leaves these fields at their defaults.
  if (e.kind == brd::kKindLine) {
    e.width = Length(p[11]);
  } else if (e.kind == brd::kKindArc) {
    e.centerX = Length(p[11]);
    e.centerY = Length(p[12]);
    e.radius = Length(p[13]);
    e.arcWidth = Length(p[14]);
    // The direction word: nine characters ("CLOCKWISE") is clockwise.
    e.counterClockwise = p[15].size() != 9;
  }
  // A bond wire runs between two layers, named in pieces 18 and 19; BindTraces takes its start and
  // end layer from them.
  if (e.subclassCode == brd::kSubclassWire) {
    Put(e.startLayer, p[18]);
    Put(e.endLayer, p[19]);
  }
  qePcbTransUtilBRD::GiveBuffers(e.startLayer, e.endLayer);
}

// The same layout as ReadEdge reads, but three pieces earlier and without class and subclass.
// Lengths use the shape pad output's own unit, not the board's.
void qePcbParserBRD::ReadShapePadEdge(const qeBrdPieces& p, stBrdFileContext& ctx,
                                      stEDGE_BRD* edge) const {
  const uint32_t kind = LookupReported(eBrdTable::GraphicKind, p[2], ctx);
  if (edge == nullptr) return;
  stEDGE_BRD& e = *edge;
  e.kind = kind;
  e.x1 = Length(p[4], nShapePadUnit);
  e.y1 = Length(p[5], nShapePadUnit);
  e.x2 = Length(p[6], nShapePadUnit);
  e.y2 = Length(p[7], nShapePadUnit);
  if (e.kind == brd::kKindLine) {
    e.width = Length(p[8], nShapePadUnit);
  } else if (e.kind == brd::kKindArc) {
    e.centerX = Length(p[8], nShapePadUnit);
    e.centerY = Length(p[9], nShapePadUnit);
    e.radius = Length(p[10], nShapePadUnit);
    e.arcWidth = Length(p[11], nShapePadUnit);
    // The same length test as in ReadEdge: "COUNTERCLOCKWISE" has sixteen characters, and an empty
    // piece counts as counterclockwise too.
    e.counterClockwise = p[12].size() != 9;
  }
  qePcbTransUtilBRD::GiveBuffers(e.subclassName, e.startLayer, e.endLayer);
}

// ---------------------------------------------------------------- geometry

void qePcbParserBRD::ReadGeometryRecord(const qeBrdPieces& p, stBrdFileContext& ctx) {
  // The same pieces give the same values, and finding the geometry of the
  // line before changes nothing the search depends on: that line's answer
  // stands.
  ctx.placement.clear();
  // A piece cannot contain '!', so joining with it keeps the key unambiguous: "A", "BC" and "AB",
  // "C" give different keys.
  for (int32_t i : {1, 20, 22, 23, 24, 25}) {
    ctx.placement += p[i];
    ctx.placement += '!';
  }
  if (!ctx.placementRead || ctx.placement != ctx.lastPlacement) {
    stGEOM_BRD g;
    g.symType = Code(eBrdTable::SymbolType, p[1]);
    g.refDes = Text(p[20]);
    g.symName = Text(p[22]);
    g.x = Length(p[23]);
    g.y = Length(p[24]);
    g.mirror = Flag(p[25]);
    // Has to run before the items below are added, since they go to the store's current geometry.
    utilBRD.FindOrAddGeometry(g);
    // Swapping keeps both buffers for reuse; the old key left behind is cleared on the next line
    // read.
    ctx.lastPlacement.swap(ctx.placement);
    ctx.placementRead = true;
  }
  const uint32_t cls = Code(eBrdTable::Class, p[2]);
  // Pins and vias are not drawn from here, but their placement was registered above, so a symbol
  // with nothing but pins still has its geometry.
  if (cls == brd::kClassPin || cls == brd::kClassVia) return;
  const uint32_t kind = LookupReported(eBrdTable::GraphicKind, p[5], ctx);
  // Looked up ahead of the switch, so an unknown role is reported for figures and texts as well.
  const uint32_t role = LookupReported(eBrdTable::ShapeRole, p[16], ctx);
  switch (kind) {
    case brd::kKindCircle:
    case brd::kKindOblong:
    case brd::kKindRectangle: AddGeometryFigure(p, kind); break;
    case brd::kKindLine:
    case brd::kKindArc:
      if (role == brd::kRoleConnect) break;
      if (role == brd::kRoleShape || role == brd::kRoleVoid) AddGeometryShapeEdge(p, role, ctx);
      else AddGeometryLine(p, ctx);
      break;
    case brd::kKindText: AddGeometryText(p); break;
    default: break;
  }
}

void qePcbParserBRD::AddGeometryLine(const qeBrdPieces& p, stBrdFileContext& ctx) {
  if (ReadTag(p[4]).sequence == 1) {
    if (stPOLY_BRD* poly = utilBRD.AddGeometryPoly()) {
      poly->classCode = Code(eBrdTable::Class, p[2]);
      Put(poly->className, p[2]);
      poly->subclassCode = LookupSubclass(p[3]);
      Put(poly->subclassName, p[3]);
    }
  }
  stPOLY_BRD* path = utilBRD.CurrentGeometryPath();
  // Room is made at the first edge. The -1 lets the whole record count, whatever void numbers its
  // lines carry.
  if (path != nullptr && path->edges.GetCapacity() == 0)
    RoomForRun(path->edges, RunOfTag(ctx.rest, 4, ReadTag(p[4]).number, -1));
  ReadEdge(p, ctx, path != nullptr ? path->edges.AddDefault() : nullptr);
}

void qePcbParserBRD::AddGeometryShapeEdge(const qeBrdPieces& p, uint32_t role, stBrdFileContext& ctx) {
  const RecordTag tag = ReadTag(p[4]);
  // Turns false when a shape could not be found or made, so that its void is not hung on the shape
  // before it.
  bool current = true;
  if (tag.sequence == 1) {
    bool added = false;
    stSHAPE_BRD* shape = utilBRD.FindOrAddGeometryShape(tag.number, added);
    current = shape != nullptr;
    // A void's first line, such as "60 1 1", has sequence 1 as well but finds shape 60 already
    // there, so the class and net taken from the outline stay.
    if (added) {
      shape->classCode = Code(eBrdTable::Class, p[2]);
      Put(shape->className, p[2]);
      shape->subclassCode = LookupSubclass(p[3]);
      Put(shape->subclassName, p[3]);
      Put(shape->netName, p[17]);
      qePcbTransUtilBRD::GiveBuffers(shape->layerText);
    }
  }
  // The void is made current here, before the edge below is added to it.
  if (tag.voidNumber != 0 && current) utilBRD.FindOrAddGeometryVoid(tag.voidNumber);
  stEDGE_BRD* edge = nullptr;
  // The role picks the list, outline or void; the void number in the tag has already picked which
  // void.
  if (role == brd::kRoleVoid) {
    if (stVOID_BRD* v = utilBRD.CurrentGeometryVoid()) edge = AddEdge(v->edges, ctx, tag);
  } else if (stSHAPE_BRD* shape = utilBRD.CurrentGeometryShape()) {
    edge = AddEdge(shape->outline, ctx, tag);
  }
  ReadEdge(p, ctx, edge);
}

void qePcbParserBRD::AddGeometryFigure(const qeBrdPieces& p, uint32_t kind) {
  stGEOM_BRD* geometry = utilBRD.CurrentGeometry();
  stSYM_BRD* made = geometry != nullptr ? geometry->figures.AddDefault() : nullptr;
  if (made == nullptr) return;
  stSYM_BRD& f = *made;
  f.classCode = Code(eBrdTable::Class, p[2]);
  Put(f.className, p[2]);
  f.subclassCode = LookupSubclass(p[3]);
  Put(f.subclassName, p[3]);
  f.kind = kind;
  f.x = Length(p[7]);
  f.y = Length(p[8]);
  f.width = Length(p[9]);
  f.height = Length(p[10]);
  // Only the number 1 means filled; 0, another number or an empty piece leaves the figure open.
  f.fillFlag = Int(p[11]) == 1;
}

void qePcbParserBRD::AddGeometryText(const qeBrdPieces& p) {
  stGEOM_BRD* geometry = utilBRD.CurrentGeometry();
  stTEXT_BRD* made = geometry != nullptr ? geometry->texts.AddDefault() : nullptr;
  if (made == nullptr) return;
  stTEXT_BRD& t = *made;
  t.classCode = Code(eBrdTable::Class, p[2]);
  Put(t.className, p[2]);
  t.subclassCode = LookupSubclass(p[3]);
  Put(t.subclassName, p[3]);
  t.x = Length(p[7]);
  t.y = Length(p[8]);
  t.rotation = Real(p[9]);
  t.mirror = Flag(p[10]);
  t.justification = Code(eBrdTable::Justification, p[11]);
  // "%d %d %lf %lf %lf %lf %lf %lf": what the scan does not reach stays 0.
  int32_t ints[2] = {0, 0};
  std::string_view block = p[12];
  // The sizes are read only when both integers were there; otherwise they keep their defaults.
  if (ScanInts(block, ints, 2) == 2) {
    // Skip past the two integers to scan the doubles.
    for (int k = 0; k < 2; ++k) {
      // ScanInts works on a copy of the view and does not say where it stopped, so the two
      // integers are read again just to move past them.
      block = SkipBlanks(block);
      int32_t ignored = 0;
      const auto r = std::from_chars(block.data(), block.data() + block.size(), ignored);
      block.remove_prefix(static_cast<size_t>(r.ptr - block.data()));
    }
    double values[6] = {0, 0, 0, 0, 0, 0};
    ScanReals(block, values, 6);
    // For "1 0 25 16 5 6 31 0" the values are 25, 16, 5, 6, 31 and 0 before conversion. MakeLabel
    // then uses the first as height, the second as width and the fourth as spacing.
    for (double& v : values) v = PhysicalLength(v, utilBRD.unit);
    t.blockValue1 = values[0];
    t.blockValue2 = values[1];
    t.blockValue3 = values[2];
    t.blockValue4 = values[3];
    t.blockValue5 = values[4];
    t.blockValue6 = values[5];
  }
  // Stored even if the scan stopped early, so a lone first integer is kept.
  t.blockInt1 = ints[0];
  t.blockInt2 = ints[1];
  Put(t.text, p[13]);
  Put(t.refDes, p[20]);
  Put(t.pinNumber, p[21]);
  qePcbTransUtilBRD::GiveBuffers(t.text4);
}

// ------------------------------------------------------------ traces, fills

void qePcbParserBRD::ReadTraceRecord(const qeBrdPieces& p, stBrdFileContext& ctx) {
  const RecordTag tag = ReadTag(p[4]);
  if (tag.sequence == 1) utilBRD.FindOrAddTrace(tag.number, p[17]);
  stTRACE_BRD* trace = utilBRD.CurrentTrace();
  ReadEdge(p, ctx, trace != nullptr ? trace->edges.AddDefault() : nullptr);
}

void qePcbParserBRD::AddFillRectangle(const qeBrdPieces& p, stSHAPE_BRD& fill) const {
  const double x1 = Length(p[7]), y1 = Length(p[8]), x2 = Length(p[9]), y2 = Length(p[10]);
  // The first corner is repeated at the end, so edge i runs from corner i to i + 1 and the fourth
  // closes the outline. For (0,0) and (10,5) the order is (0,0), (10,0), (10,5), (0,5), (0,0).
  const double corners[5][2] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}, {x1, y1}};
  const uint32_t classCode = Code(eBrdTable::Class, p[2]);
  const uint32_t subclassCode = LookupSubclass(p[3]);
  for (int i = 0; i < 4; ++i) {
    stEDGE_BRD* edge = fill.outline.AddDefault();
    if (edge == nullptr) return;
    edge->classCode = classCode;
    edge->subclassCode = subclassCode;
    Put(edge->subclassName, p[3]);
    edge->kind = brd::kKindLine;
    edge->x1 = corners[i][0];
    edge->y1 = corners[i][1];
    edge->x2 = corners[i + 1][0];
    edge->y2 = corners[i + 1][1];
    qePcbTransUtilBRD::GiveBuffers(edge->startLayer, edge->endLayer);
  }
}

void qePcbParserBRD::ReadFillRecord(const qeBrdPieces& p, stBrdFileContext& ctx) {
  const uint32_t role = LookupReported(eBrdTable::ShapeRole, p[16], ctx);
  const bool shapeLine =
      role == brd::kRoleShape || role == brd::kRoleCrossHatch || role == brd::kRoleVoid;
  uint32_t figure = 0;
  if (!shapeLine) {
    // Read only when the role is not one of the three shape roles; for those ReadEdge looks the
    // word up itself.
    figure = LookupReported(eBrdTable::GraphicKind, p[5], ctx);
    if (figure != brd::kKindCircle && figure != brd::kKindOblong && figure != brd::kKindRectangle)
      return;
  }
  const RecordTag tag = ReadTag(p[4]);
  const bool hatched = role == brd::kRoleCrossHatch;
  if (!shapeLine) {
    // A figure is complete on a single line, so it does not wait for sequence 1 as the shape lines
    // do.
    stSHAPE_BRD* fill = utilBRD.FindOrAddFill(tag.number, p[3], hatched, p[17]);
    if (fill != nullptr && figure == brd::kKindRectangle) AddFillRectangle(p, *fill);
    return;
  }
  if (tag.sequence == 1) utilBRD.FindOrAddFill(tag.number, p[3], hatched, p[17]);
  // Comes after the fill is chosen, because the void is attached to the current fill.
  if (tag.voidNumber != 0) utilBRD.FindOrAddFillVoid(tag.voidNumber);
  stEDGE_BRD* edge = nullptr;
  // As for geometry shapes, the role decides whether the edge joins the void or the outline.
  if (role == brd::kRoleVoid) {
    if (stVOID_BRD* v = utilBRD.CurrentFillVoid()) edge = AddEdge(v->edges, ctx, tag);
  } else if (stSHAPE_BRD* fill = utilBRD.CurrentFill()) {
    edge = AddEdge(fill->outline, ctx, tag);
  }
  ReadEdge(p, ctx, edge);
}

// -------------------------------------------------------------- shape pads

void qePcbParserBRD::ReadShapePadUnit(const qeBrdPieces& p, stBrdFileContext& ctx) {
  if (!Words().Contains(eBrdTable::Unit, p[8]))
    qeMsgReport(QE_LEVEL_WARNING, "QEMSG_PCBPARSER_UNDEFINEDUNIT_SS", std::string(p[8]).c_str(),
                static_cast<const char*>(ctx.name));
  // Kept apart from the board's unit and used for the lines that follow, so the header must come
  // before them.
  nShapePadUnit = static_cast<int32_t>(Code(eBrdTable::Unit, p[8]));
}

void qePcbParserBRD::ReadShapePadRecord(const qeBrdPieces& p, stBrdFileContext& ctx) {
  const uint32_t role = LookupReported(eBrdTable::ShapeRole, p[13], ctx);
  if (role != brd::kRoleShape && role != brd::kRoleCrossHatch && role != brd::kRoleVoid) return;
  const RecordTag tag = ReadTag(p[1]);
  const std::string_view full = p[14];
  // The first ten characters are cut off and the rest is the name: fourteen characters leave the
  // last four, and ten or fewer leave an empty name.
  const qeString name = Text(full.size() > 10 ? full.substr(10) : std::string_view());
  stSHPPAD_BRD* pad = utilBRD.FindOrAddShapePad(name, tag.number);
  if (pad == nullptr) return;
  // Unit, rotation and mirror are taken while the pad is flagged as new; on other lines these
  // pieces are ignored.
  if (pad->isNew) {
    pad->unit = nShapePadUnit;
    pad->rotation = Real(p[15]);
    pad->mirror = Flag(p[16]);
  }
  // A void's lines count their own sequence from 1 ("60 1 1"): only the
  // outline's first line starts the shape afresh, or a void would wipe it.
  if (tag.sequence == 1 && tag.voidNumber == 0) utilBRD.RestartShapePadShape(tag.number);
  // Lines of a void get no shape, so their edges are not stored, but the call below still reports
  // unknown words in them.
  stSHAPE_BRD* shape = role == brd::kRoleVoid ? nullptr : utilBRD.CurrentShapePadShape();
  ReadShapePadEdge(p, ctx, shape != nullptr ? shape->outline.AddDefault() : nullptr);
}

}  // namespace qeLibrary
