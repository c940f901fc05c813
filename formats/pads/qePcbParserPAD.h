// qePcbParserPAD: the reader of PADS ASCII design files (".asc"), versions
// V3.0 to V10.0.
//
// Parse loads the whole file, reads the header line (version, basic units,
// the header's unit word), then hands every line to the reader of its
// section, which fills the intermediate objects of utilPad; Bind turns them
// into board objects.
//
// Lines and tokens are views into the loaded file: the token slots (3,000)
// are reused from line to line and nToken says how many are valid, so no
// line allocates. A line with more tokens keeps its first 3,000 and is
// reported.
//
// Hostile input: a count is never trusted beyond the lines left, a record
// that runs out of lines fails, numbers that overflow or are not finite read
// 0, and the *MISC* tree is never deeper than kMaxMiscDepth.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/qeContainerVector.h"
#include "foundation/qeString.h"
#include "foundation/qeTextHash.h"
#include "formats/framework/qePcbParser.h"
#include "formats/pads/qePcbTransUtilPAD.h"

namespace qeLibrary {

class qeGfxShape;
class qeInstComp;
class qeInstPin;
class qeInstVia;
class qeNetFill;
class qePadsSegmentKeys;
class qePcbLabel;
class qeLibComp;
class qeLibStack;
class qePcbDim;
class qePcbShape;

// Keyword codes of the reader's table.
constexpr uint32_t QE_PADS_SEC_REMARK = 0x4000001;
constexpr uint32_t QE_PADS_SEC_PCB = 0x4000002;
constexpr uint32_t QE_PADS_SEC_REUSE = 0x4000003;
constexpr uint32_t QE_PADS_SEC_TEXT = 0x4000004;
constexpr uint32_t QE_PADS_SEC_LINES = 0x4000005;
constexpr uint32_t QE_PADS_SEC_CLUSTER = 0x4000006;
constexpr uint32_t QE_PADS_SEC_VIA = 0x4000007;
constexpr uint32_t QE_PADS_SEC_PARTDECAL = 0x4000008;
constexpr uint32_t QE_PADS_SEC_PARTTYPE = 0x4000009;
constexpr uint32_t QE_PADS_SEC_PART = 0x400000a;
constexpr uint32_t QE_PADS_SEC_ROUTE = 0x400000b;
constexpr uint32_t QE_PADS_SEC_SIGNAL = 0x400000c;
constexpr uint32_t QE_PADS_SEC_POUR = 0x400000d;
constexpr uint32_t QE_PADS_SEC_TESTPOINT = 0x400000e;
constexpr uint32_t QE_PADS_SEC_MISC = 0x400000f;
constexpr uint32_t QE_PADS_KEY_UNITS = 0x4000010;
constexpr uint32_t QE_PADS_KEY_MAXIMUMLAYER = 0x4000011;
constexpr uint32_t QE_PADS_KEY_WINDOWCENTER = 0x4000012;
// Lines of an unknown section go nowhere until the next known keyword.
constexpr uint32_t QE_PADS_SEC_NONE = 0;

class qePcbParserPAD : public qePcbParser {
 public:
  static constexpr int32_t kTokenSlots = 3000;
  static constexpr int32_t kMaxMiscDepth = 256;

  explicit qePcbParserPAD(const qeFile& file);
  ~qePcbParserPAD() override;

  void Parse(qeLibBoard* board) override;
  // The first half of Parse: reads the file into the records of GetUtil
  // without binding them. Raises like Parse.
  void ReadRecords(qeLibBoard* board);
  bool Bind() override;

  qePcbTransUtilPAD& GetUtil() { return utilPad; }
  const qePcbTransUtilPAD& GetUtil() const { return utilPad; }
  bool GetTeardrop() const { return bTeardrop; }
  int32_t GetLineNo() const { return nLineNo; }
  // The header's unit word: 0 MILS, 1 METRIC, 2 INCHES, -1 none (BASIC).
  int32_t GetHeaderUnit() const { return nHeaderUnit; }

  // ---- line reading (public so that tests can drive single records) ----
  // Loads lines from memory instead of the input file (tests, fuzzing).
  void SetText(std::string text);
  // Makes the next line current; false (nothing changes) at the end.
  bool NextLine(bool bSkipBlank);
  void Tokenize(std::string_view text);
  // Trims the line ends of `text` and tokenizes it; the tokens stay valid
  // while `text` lives unchanged.
  void TokenizeText(qeString& text);
  int32_t GetTokenCount() const { return nToken; }
  std::string_view GetToken(int32_t i) const { return i < nToken ? vecToken[i] : std::string_view(); }
  std::string_view GetLine() const { return strLine; }

  bool ReadHeader();
  bool ParseSection(uint32_t section);
  bool ReadPcbLine();
  void FreeLines();

  // ---- record readers: the current line is the record's first line -----
  bool ReadPiece(qePadsPiece* piece, double s);
  bool ReadLabel(qePadsLabel* label, double s, bool bFree);
  bool ReadLines(qePadsLines* lines);
  bool ReadVia(qePadsVia* via);
  bool ReadViaPad(qePadsPad* pad);
  bool ReadDecal(qePadsDecal* decal);
  bool ReadTerminal(qePadsTerminal* terminal, double s);
  // Reads the decal's terminals and numbers them (clean numbering or by
  // position); every terminal read ends in mapTerminal.
  bool ReadTerminals(qePadsDecal* decal, int32_t count, double ds);
  bool ReadStack(qePadsStack* stack, double s);
  bool ReadStackPad(qePadsStack* stack, qePadsPad* pad, double s);
  bool ReadPartType(qePadsPartType* type);
  bool ReadGate(qePadsGate* gate);
  bool ReadSignalPin(qePadsSignalPin* pin, double s);
  bool ReadPinNames(qePadsPartType* type, int32_t count);
  bool ReadPart(qePadsPart* part);
  bool ReadRouteSignal(qePadsSignal* signal);
  bool ReadPinPair(qePadsPinPair* pair);
  bool ReadSegment(qePadsSegment* segment);
  // The teardrop groups after the TEARDROP word of a route corner.
  void ReadTeardrop(qePadsSegment* segment);
  bool ReadPour(qePadsPour* pour);
  bool ReadPourPiece(qePadsPiece* piece);
  bool ReadMisc();

  // Sets the length scale from nUnit, bBasic and the header's unit word.
  void ApplyUnits();

  // ---- binding: the records of utilPad into the board -------------------
  // Each step consumes the records it binds. Public so that tests can drive
  // one step on records they set up.
  bool OrganizePCB();
  bool OrganizeLayerTable();
  bool OrganizeVias();
  bool OrganizeDecals();
  bool OrganizePartTypes();
  bool OrganizeInstance();
  bool OrganizeAdded();
  bool OrganizeNet();
  bool OrganizePours();
  bool OrganizeSignals();
  bool OrganizeAttribute();

  // Level rules of routes and drawings (not of pad stacks, whose -2, -1 and
  // 0 are top, inner and bottom): PADS level -> board layer identifier.
  int32_t MapLevel(int32_t level) const;         // conductor objects
  int32_t MapDrawingLevel(int32_t level) const;  // decal drawings
  int32_t MapLabelLevel(int32_t level) const;    // texts and labels
  int32_t MapKeepoutLevel(int32_t level) const;  // decal keep-outs

  // Fills `dim` from dimension pieces (and the text when given), moved by
  // (dx, dy); false for no pieces or a text that cannot be converted.
  bool BuildDimension(const qeContainerVector<qePadsPiece*>* pieces, const qePadsLabel* label,
                      qePcbDim* dim, double dx, double dy);
  // One TAG group of a decal starting at `index`: the index of its closing
  // TAG, or the decal's piece count when the group is invalid.
  int32_t BindTagGroup(qePadsDecal* decal, int32_t index, qeLibComp* comp);
  // Copper of a terminal becomes an extra shape of a clone of its pad.
  bool BindPinCopper(qeGfxShape* shape, qePadsDecal* decal, const qePadsPiece* piece, bool inGroup);
  void ApplyPinNames(qeInstComp* comp);
  bool BindDimensionItem(qePadsLines* item);
  bool BindCopperItem(qePadsLines* item);
  bool BindDrawingItem(qePadsLines* item);
  bool BindText(double dx, double dy, const qePadsLabel* label, qePcbShape* parent);

  // Steps of the above.
  bool BindDecal(qePadsDecal* decal, qeLibComp* comp, int32_t unit);
  void BindDecalPins(qePadsDecal* decal, qeLibComp* comp, int32_t unit);
  bool PlacePart(qePadsPart& part);
  void PlacePins(qeInstComp& inst, const qeLibComp& comp);
  qePcbLabel* MakePartLabel(const qePadsPart& part, const qePadsLabel& record, qeInstComp* inst);
  qePcbShape* MakeDrawingShape(const qePadsPiece& piece, double dx, double dy);
  qeNetFill* MakePourFill(const qePadsPour& pour);
  void AddPourTie(qeNetFill& fill, const qePadsPour& therm);
  void AddPourHatch(qeNetFill& fill, const qePadsPour& hatch, const qeString& signal);
  // The placed pin a pin-pair end "reference.pin" names, or null.
  qeInstPin* FindEndPin(const qeString& end) const;
  qeInstVia* PlaceRouteVia(const qePadsSegment& corner, const qeString& net);
  qeInstVia* FindOrAddVia(const qeString& net, qeLibStack* stack, int32_t span, double x, double y);
  void BindRoute(qePadsPinPair& pair, const qeString& net, qePadsSegmentKeys& keys);
  void RouteTeardrops(qePadsPinPair& pair, int32_t i, qeInstVia* via, qeInstPin* a, qeInstPin* b,
                      const qeString& net);

  // The scratch list of flattened pad outlines (teardrops); it grows as
  // needed.
  qeContainerVector<qePoint>& GetScratchPoints() { return vecScratchPoint; }
  int32_t& GetScratchCount() { return nScratchPoint; }
  int32_t GetNoNetPinCount() const { return nNoNetPin; }
  // Track widths and pad sizes in board units are compared with these.
  int32_t GetMaxLayer() const { return utilPad.nMaxLayer; }

 private:
  void InitKeywords();
  void LoadFile();
  void ParseLines();
  void HandleSectionWord();
  void DefaultUnits();
  void SplitLines();
  void KeepMiscLine(std::string_view raw);
  // Takes the next line of a record; at the end of the file the record is
  // cut, which Parse reports.
  bool NextRecordLine(bool bSkipBlank = true);
  // Puts the line after the current one into strLine and the tokens without
  // taking it; false at the end.
  bool LookAhead();
  // Index of the next line that is neither blank nor a remark (the end when
  // none is left), and whether a line opens a section or ends the file.
  size_t NextContentLine() const;
  bool IsSectionLine(size_t index) const;
  // A count announced by the current line: 0 when negative.
  int32_t Count(int32_t i) const;
  // Basic files: 1/38,100 for units "I", else 1/1,500,000; other files: the
  // file's length scale.
  double DecalScale(std::string_view units) const;
  // The unit code of a decal's library objects: that of its numbers after
  // DecalScale.
  int32_t DecalUnit(std::string_view units) const;
  void ReportLine(const char* key);

  // Token conversions: a missing token reads as empty, an integer that
  // overflows or a real that is not finite reads 0. A scaled token is a
  // position or a size: it is kept within the design's physical range, and
  // one too large for any number (hundreds of digits, "inf") goes to the
  // range's edge and is counted there like any other beyond it. One that
  // is no number at all ("nan") reads 0 and is counted for a warning.
  int32_t Int(int32_t i) const;
  double Real(int32_t i) const;
  double Scaled(int32_t i, double s) const { return Length(GetToken(i), s); }
  double Length(std::string_view text, double s) const;
  // A value scaled by `s` into the design unit, or, by a decal's own scale,
  // into mils or millimetres: the range is taken in mils there, the
  // smallest of those units, so that no decal of any real size is cut.
  double Physical(double value, double s) const;
  bool Is(int32_t i, std::string_view word) const { return GetToken(i) == word; }
  void Text(qeString& out, int32_t i) const;

 public:
  // Conversions of one token by the rules above.
  static int32_t ToInt(std::string_view text);
  static double ToReal(std::string_view text);
  // As ToReal, but a number too large for a double gives an infinity of its
  // sign and "nan" or "inf" what they say, as the C library's strtod does.
  static double ToRealUnchecked(std::string_view text);
  static void Assign(qeString& out, std::string_view text);

 private:
  qeContainerVector<qePoint> vecScratchPoint;
  int32_t nScratchPoint = 0;
  std::string_view strLine;
  int32_t nLineNo = 0;
  // Scaled tokens that were not numbers, and the first line that held one.
  mutable int32_t nNotNumber = 0;
  mutable int32_t nNotNumberLine = 0;
  mutable std::string strNotNumberLine;
  std::vector<std::string_view> vecToken;
  int32_t nToken = 0;
  size_t itLine = 0;
  size_t nPeekLine = SIZE_MAX;  // the line LookAhead tokenized, or none
  std::string bufFile;
  std::vector<std::string_view> vecLine;  // raw lines with their line ends
  bool bTextSet = false;
  qeContainerVector<qeString> vecQuoted;  // token storage of quoted lines
  qeString strSection;
  uint32_t nSection = QE_PADS_SEC_PCB;
  qePcbTransUtilPAD utilPad;
  bool bTeardrop = false;
  int32_t nNoNetPin = 0;

  int32_t nHeaderUnit = -1;
  bool bUnitsSet = false;
  bool bCut = false;       // a record ran out of lines
  bool bEndSeen = false;   // the *END* line was read
  bool bSection = false;   // a known section keyword was read
  int32_t nMiscDepth = 0;
  int32_t nMiscSkipped = 0;  // refused "{" whose "}" must be passed over too
  std::set<std::string, std::less<>> setUnknownWord;
  // The vias this read placed, by padstack, span index and the tolerance
  // cell of their position: the board's own search walks every via of a
  // padstack, which a large design cannot afford per route corner. Hashed
  // in one open-addressed array of cells: each route corner probes nine
  // cells, and a node per cell (a heap block each, and a bucket hop per
  // probe) was most of that search.
  struct stPlacedViaCell {
    const void* stack = nullptr;  // null: an empty slot
    int32_t span = 0;
    int64_t cx = 0;
    int64_t cy = 0;
    // A cell's vias, in the order placed, are a chain through vecPlacedVia
    // (the via and the index of the next in its cell, -1 ending it).
    int32_t first = -1;
    int32_t last = -1;
  };
  static uint64_t PlacedViaHash(const void* stack, int32_t span, int64_t cx, int64_t cy);
  // The cell's slot, or the empty slot where it belongs.
  stPlacedViaCell& PlacedViaSlot(const void* stack, int32_t span, int64_t cx, int64_t cy, uint64_t hash);
  std::vector<stPlacedViaCell> vecPlacedViaCell;  // a power of two, at most half full
  size_t nPlacedViaCells = 0;
  std::vector<std::pair<qeInstVia*, int32_t>> vecPlacedVia;
  // A bit per hashed cell key that holds a via: most probes find none, and
  // asking the table (a cache miss) was still most of each.
  std::vector<uint64_t> vecPlacedViaBits;
  // While signals are bound: the component each pin-pair reference named
  // (null: none), asked of the board once per reference. Nothing places or
  // removes a component meanwhile; the board's search made an upper-case
  // copy and walked a tree of names for each end of every pin pair.
  // Outside that binding (null) the board is asked every time.
  using tEndComponents = std::unordered_map<std::string, qeInstComp*, qeTextViewHash, std::equal_to<>>;
  tEndComponents* pEndComponents = nullptr;
  // While parts are placed: the pin references' signals in byte order of
  // the references. Parts come in about that order, so the binary searches
  // of one part's pins run over memory the last part's searches brought in;
  // a hashed lookup paid a cache miss per pin on a large board.
  std::vector<std::pair<std::string, qePadsSignal*>> vecPinSignal;
  qePadsSignal* PinSignal(std::string_view reference) const;
  uint32_t nLongLine = 0;  // last line reported for too many tokens
};

}  // namespace qeLibrary
