// qePcbParserODB: the base of the ODB++ job reader. It holds what the
// reading steps of one job share (job folder, step name, version, the layer
// records by matrix row and by name, the token vector, the symbol shape
// cache) and the services every step uses: keyword and attribute codes,
// line splitting, unit words and letters, job file access (plain or ".Z"),
// unpacking of ".tgz" archives and the outline records of the EDA data.
//
// Job files are found without regard to letter case. Archives are unpacked
// in-process into a new private folder under the work folder, which is
// removed when the reader is deleted (or at once when unpacking fails);
// ".Z" files are decompressed in memory. Nothing is written beside the
// input or into a job folder, and the current folder never changes.
#pragma once

#include <climits>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <unordered_map>

#include "foundation/qeContainerLinear.h"
#include "foundation/qeContainerMap.h"
#include "foundation/qeContainerVector.h"
#include "foundation/qeFile.h"
#include "foundation/qeString.h"
#include "geometry/qePoint.h"
#include "formats/framework/qePcbParser.h"
#include "formats/manufacturing/qeOdbUnpack.h"
#include "formats/manufacturing/qePcbTransUtilODB.h"

namespace qeLibrary {

class qeLibHole;
class qeLibPad;
class qePcbShape;
class qePolygon;
class qeTransform;

// Family codes of the symbol classifier that are not shape kinds; the basic
// families answer their qeGfxShape kind (256 round ... 1792 triangle, 768
// hexagon) and user symbols or unknown names answer 0.
enum : uint32_t {
  ODB_SYM_ROUND_RECT = 0x05001000,
  ODB_SYM_CHAMFER_RECT = 0x05001001,
  ODB_SYM_DONUT_ROUND = 0x05001003,
  ODB_SYM_DONUT_SQUARE = 0x05001004,
  ODB_SYM_DONUT_SQUARE_ROUND = 0x05001005,
  ODB_SYM_DONUT_RECT = 0x05001007,
  ODB_SYM_DONUT_OVAL = 0x05001009,
  ODB_SYM_BUTTERFLY_ROUND = 0x0500100A,
  ODB_SYM_BUTTERFLY_SQUARE = 0x0500100B,
  ODB_SYM_HALF_OVAL = 0x0500100D,
  ODB_SYM_THERMAL_RECT = 0x0500100E,
  ODB_SYM_THERMAL_ROUND = 0x0500100F,
  ODB_SYM_THERMAL_SQUARE = 0x05001010,
  ODB_SYM_THERMAL_SQUARE_ROUND = 0x05001012,
};

// What qeOdbWholeNumber answers for a token that is no whole 32-bit number.
constexpr int32_t ODB_NO_NUMBER = INT32_MIN;
// A whole number of a token; ODB_NO_NUMBER for anything else (a fraction, a
// number out of range or text), which then names no table entry.
int32_t qeOdbWholeNumber(const qeString& token);

// Deepest nesting of user symbols naming user symbols that is followed.
constexpr int32_t ODB_SYMBOL_NESTING = 8;

// Reads a text file into `lines` (emptied first): lines end at LF, a CR
// before the LF (or at the end) is dropped, empty lines are kept. A line
// holding "#" is put before every line that contains "PKG" or "CMP" unless
// the line before it in the file has a "#", so package and component
// records always start after such a line. An unreadable file gives no lines.
qeContainerLinear<qeString>& qeReadTextLines(const qeString& path, qeContainerLinear<qeString>& lines);

// Level word of the reader's two raised errors: transcript and a stop box.
constexpr uint32_t QE_ODB_RAISE = 0x2000010;

class qePcbParserODB : public qePcbParser {
 public:
  explicit qePcbParserODB(const qeFile& file);
  // Releases the layer records and cached shapes, and removes the folder an
  // archive was unpacked into.
  ~qePcbParserODB() override;

  void Parse(qeLibBoard*) override {}
  bool Bind() override { return false; }

  // ---- vocabulary -------------------------------------------------------
  // Exact, case-sensitive lookups; a text outside the table gives 0 and
  // leaves the table as it was.
  uint32_t GetKeywordCode(const qeString& text) const;
  uint32_t GetAttributeCode(const qeString& name) const;
  int32_t GetKeywordCount() const { return mapKeyword.GetCount(); }
  int32_t GetAttributeCount() const { return mapAttribute.GetCount(); }

  // Splits a line at any of the delimiter characters by the strtok rules
  // (a run of delimiters is one, no empty tokens) after dropping its
  // leading and trailing line feeds. Every token is kept, however many;
  // returns the count.
  int32_t SplitLine(const qeString& line, const char* delimiters);
  // The same for the first `length` characters of a text.
  int32_t SplitLine(const char* text, size_t length, const char* delimiters);
  // The same into a caller's vector; slots past the count are emptied. Its
  // filled slots must come first (as a new vector's and as this leaves
  // them): emptying stops at the first empty slot.
  static int32_t SplitLineInto(const qeString& line, const char* delimiters, qeContainerVector<qeString>& tokens);
  static int32_t SplitLineInto(const char* text, size_t length, const char* delimiters,
                               qeContainerVector<qeString>& tokens);
  // The line under the iterator, which steps on: a reference into the
  // list, not a copy. Only while the iterator has a node.
  static const qeString& NextLine(qeIteratorLinear<qeString>& it) {
    const qeString& line = it.GetNode()->value;
    it++;
    return line;
  }
  // Token i of the last SplitLine; the empty text past the count, never a
  // token of an earlier line.
  const qeString& GetToken(int32_t index) const;
  // A coordinate or size in the board's unit kept within the physical
  // range of a design; what is no finite number is left as it is, for the
  // record's own check that drops it.
  double BoardLength(double value) const;
  int32_t GetTokenCount() const { return nTokenCount; }

  // Unit of a UNITS value: "MM" millimetre, "MILS" mil, "M" micrometre,
  // anything else inch.
  int32_t UnitFromWord(const qeString& word) const;
  // Unit of a symbol's unit letter: "M" millimetre, "I" inch, else -1.
  int32_t UnitFromLetter(const qeString& letter) const;

  // ---- job files --------------------------------------------------------
  // True when the job folder holds "misc", "matrix" and "steps".
  bool IsJobFolder() const;
  // Reads the job file at `relative` (below the job folder, '/'-separated,
  // matched without case), or its ".Z" form decompressed in memory, into
  // lines cut at CR and LF with empty lines left out. False when neither
  // exists or the ".Z" form is damaged (reported).
  bool LoadJobFile(const qeString& relative, qeContainerLinear<qeString>& lines) const;
  // Whether a step or layer name of the job may stand in a path: not empty,
  // not "." or "..", without '/', '\' or NUL. Unsafe names are reported once
  // as a warning; their files count as missing.
  bool IsSafeJobName(const qeString& name) const;

  // Extracts the ".tgz" input into a new private folder and points the job
  // folder at the job inside it. Raises QEMSG_QED_ODB_INVALID_COMPRESSION
  // (after logging why and removing the folder) when that fails.
  void UnpackArchive();

  // ---- outline records --------------------------------------------------
  // Turns one outline record of the EDA data ("CR", "SQ", "RC", or "CT" up
  // to "CE") into the shape's geometry. The token vector holds the record's
  // first line; `line` stands on the line after it. Coordinates are in
  // `unit` and become board units. Returns the iterator after the last line
  // used.
  qeIteratorLinear<qeString> ReadOutline(qePcbShape* shape, qeIteratorLinear<qeString> line, int32_t unit);

  // True when every value is a finite number. A record whose numbers read
  // as NaN or an infinity ("nan", "inf", or a scale that overflows) is an
  // error of that record: it makes nothing, and is counted for one report.
  bool AllFinite(std::initializer_list<double> values);
  // Reports the records AllFinite refused since the last report, naming
  // the file or record kind they were in.
  void ReportNonFinite(const char* where);

  // ---- symbols ------------------------------------------------------------
  // The shape of a feature symbol: `letter` is the symbol's unit letter
  // ("I", "M" or empty) and `factor` turns the file's unit into the board's
  // when the letter names none. A new shape owned by the caller, or null for
  // an empty name or a family that gives no shape.
  qePcbShape* MakeSymbolShape(const qeString& name, const qeString& letter, double factor);
  // The family code of a name (the enum above or a shape kind). A name that
  // has a folder with a features file under the job's "symbols" folder is a
  // user symbol (0) whatever it spells; a name that could not stand in a
  // path is an unknown name (0, reported once).
  uint32_t ClassifySymbolName(const qeString& name);
  // A new shape of the family at the final scale `scale`, or null. Codes 0
  // and 768 give the user symbol of the name.
  qePcbShape* BuildSymbolFamily(uint32_t code, const qeString& name, double scale);
  // The user symbol read from the job's symbols folder: the empty shape
  // without a features file; null when a pad record is unusable, or the
  // symbol names itself or nests deeper than ODB_SYMBOL_NESTING (warned).
  // Its figure lies in the symbol's own frame, its position at the origin:
  // the first island or pad is its own figure where the file puts it (a
  // sized kind only on the origin), the rest are pieces at their offsets.
  // Each pad is turned and mirrored by its record before it is placed. The
  // symbol is one level deep: a pad's own pieces (a thermal's arcs, a nested
  // symbol's pads) are pieces of the symbol, at their offsets plus the pad's.
  qePcbShape* ReadUserSymbol(const qeString& name);
  // File-system look-ups made to classify symbol names so far.
  int64_t GetSymbolLookupCount() const { return nSymbolLookups; }

  // ---- symbol shape conversion ------------------------------------------
  // Appends the shapes of the symbol (its children's, then its own) to the
  // pad, placed at the symbol's position, and deletes the symbol.
  void SymbolToLibPad(qeLibPad* pad, qePcbShape* shape);
  // Gives the hole's drill shape the symbol's figure and deletes the symbol.
  void SymbolToLibHole(qeLibHole* hole, qePcbShape* shape);
  // Puts the symbol's whole figure through `place`: the outline, the voids
  // and every child, each child's figure first moved by its offset (its
  // position) from the symbol's origin. Every part's position becomes
  // where its origin lands and the children's rotations take the turn; the
  // shape's own rotation stays, as it names the turn it is placed with.
  static void PlaceSymbolShape(qePcbShape* shape, const qeTransform& place);
  // Mirrors the symbol's whole figure about the x axis (y negated): the
  // outline, the voids and every child at its mirrored offset. Every arc
  // turns the other way as well, so that it keeps its place: a mirrored arc
  // that kept its direction would run round the other side of its centre.
  // Every part that has an outline becomes a free outline.
  static void MirrorSymbolShape(qePcbShape* shape);
  // Turns the shape and its children in place by `angle` degrees, the
  // children's offsets from the symbol's origin with them.
  static void RotateSymbolShape(qePcbShape* shape, double angle);
  // Every arc vertex turns the other way.
  static void ReverseArcDirections(qePolygon* polygon);
  // The turn (degrees, counter-clockwise) and mirror of a pad record's
  // orientation: codes 0 to 7 turn by quarter turns clockwise, mirrored from
  // 4 on; 8 and 9 turn clockwise by `angle`, 9 mirrored. Any other code, or
  // an angle that is no finite number, turns nothing.
  static void PadOrientation(int32_t code, const qeString& angle, double& rotation, bool& mirrored);
  // A copy of the shape with copies of its children, at every depth.
  static qePcbShape* CopySymbolShape(const qePcbShape& source);

  // ---- state shared by the reading steps ----------------------------------
  const qeString& GetJobFolder() const { return strJobFolder; }
  const qeString& GetStepName() const { return strStepName; }
  int32_t GetOdbVersion() const { return nOdbVersion; }
  int32_t GetOwnStepCount() const { return nOwnSteps; }
  int32_t GetBoardUnit() const { return nBoardUnit; }
  // The private folder an archive went into; empty for other inputs.
  const std::string& GetUnpackFolder() const { return strUnpackFolder; }
  const qeContainerMap<int32_t, qePcbTransUtilODB*>& GetLayersByRow() const { return mapLayerByRow; }
  const qeContainerMap<qeString, qePcbTransUtilODB*>& GetLayersByName() const { return mapLayerByName; }
  int32_t GetSilkTopRow() const { return nSilkTopRow; }
  int32_t GetSilkBottomRow() const { return nSilkBottomRow; }
  int32_t GetCompTopRow() const { return nCompTopRow; }
  int32_t GetCompBottomRow() const { return nCompBottomRow; }

  // Bounds of archive and ".Z" expansion (tests narrow them).
  void SetUnpackLimits(const stOdbUnpackLimits& limits) { limUnpack = limits; }

 protected:
  // Sets the board's unit through the board services and remembers it.
  void SetBoardUnit(int32_t unit);
  [[noreturn]] static void Raise(const char* key);

  int32_t nOwnSteps = 0;
  int32_t nOdbVersion = 0;
  int32_t nTokenCount = 0;
  int32_t nSilkTopRow = 0;
  int32_t nSilkBottomRow = 0;
  int32_t nCompTopRow = 0;
  int32_t nCompBottomRow = 0;
  int32_t nTopLayerId = 0;
  int32_t nBottomLayerId = 4094;
  double dSymbolFactor = 0.001;
  int32_t nNonFinite = 0;  // records AllFinite refused, not yet reported
  int32_t nBoardUnit = 2;
  qeContainerMap<qeString, uint32_t> mapAttribute;
  // Prototypes by name and final scale (user symbols, which do not depend
  // on the scale, by name); owns the shapes.
  qeContainerMap<qeString, qePcbShape*> mapSymbolShape;
  qeString strSource;
  qeString strJobFolder;
  qeString strStepName;
  qeContainerVector<qeString> vecFeatAttr1;
  qeContainerVector<qeString> vecFeatAttr2;
  qeContainerVector<qeString> vecFeatAttr3;
  qeContainerVector<qeString> vecToken;
  // A component's toeprint by pin key ("refdes.n"): its name, position and
  // rotation, one entry per pin.
  struct stToeprint {
    qeString name{""};
    qePoint position;
    double rotation = 0;
  };
  std::unordered_map<std::string, stToeprint> mapToeprint;
  // The toeprint of a pin key; an empty one (name "", origin, no rotation)
  // when there is none.
  const stToeprint& FindToeprint(const qeString& key) const;
  qeContainerVector<qeString> vecEdaLayerName;
  qeContainerMap<qeString, qePcbTransUtilODB*> mapLayerByName;
  qeContainerMap<int32_t, qePcbTransUtilODB*> mapLayerByRow;
  // Owns every layer record made, including those a later block of the same
  // row or name displaced from the maps.
  qeContainerVector<qePcbTransUtilODB*> vecLayerRecord;

 private:
  // Full path of a job file below the job folder, matched without case.
  std::string ResolveJobPath(const qeString& relative) const;
  void RemoveUnpackFolder();
  // Whether the job's symbols folder has a folder `name` (without case)
  // holding a features file. The folder is listed once per job folder.
  bool HasUserSymbol(const qeString& name);
  bool IsSafeSymbolName(const qeString& name) const;
  qePcbShape* BuildRoundedRect(const qeString& name, double scale, bool chamfer);
  qePcbShape* BuildSquareDonut(const qeString& name, double scale, bool rectangular);
  qePcbShape* BuildThermal(const qeString& name, double scale);
  qePcbShape* ReadUserSymbolLines(const qeContainerLinear<qeString>& lines);

  std::string strUnpackFolder;
  stOdbUnpackLimits limUnpack;
  qeString strEmpty;
  mutable qeContainerMap<qeString, bool> mapWarnedName;
  // Lower-case names of the symbols folder's entries that hold a features
  // file, and the job folder they were listed for.
  qeContainerMap<qeString, bool> mapUserSymbol;
  qeString strListedFolder;
  bool bSymbolsListed = false;
  int64_t nSymbolLookups = 0;
  // User symbols being read, innermost last.
  qeContainerVector<qeString> vecSymbolReading;
};

}  // namespace qeLibrary
