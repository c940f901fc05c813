// qePcbParserGDS: reads a GDSII stream into a board.
//
// Every structure becomes a library component (qeLibComp) registered in the
// board's library manager; boundaries and paths become shapes, texts become
// labels, structure and array references become qeInstCompGDS placed in the
// structure that references them. Structures that nothing references are
// placed once on the board at the origin. Layers are named "layer_type"
// after the stream's layer and data-type (text-type) numbers; the board
// keeps "Top" (1) and "BTM" (4094), and new layers take the free ids 2 to
// 4093 in order of first appearance.
//
// The stream is read in blocks; records are decoded in place. Bad input
// never throws: a broken record framing or unusable UNITS ends the read with
// an error that names the byte offset, a stream without ENDLIB ends with a
// warning, and elements that cannot be built are dropped with a warning.
// Whatever was read before stays on the board. After the read, references
// that would close a cycle or nest deeper than kMaxDepth levels are dropped,
// so every walker of the hierarchy sees an acyclic tree of bounded depth;
// arrays are never expanded. The placements the hierarchy makes when
// flattened are counted (every element of an array, saturating at the
// largest 64-bit count); past kMaxFlatPlacements a warning says that a view
// draws what one paint cannot enter as outlines. An empty file is an error.
//
// Construction opens the input; Parse reads it to the end and closes it;
// deleting the reader (with or without Parse) closes it and, when Parse ran,
// runs the post-read steps of the base.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "formats/framework/qePcbParser.h"
#include "formats/framework/qeReaderFactory.h"
#include "geometry/qePoint.h"

namespace qeLibrary {

class qeLibComp;
class qePcbLabel;
class qePcbShape;

constexpr int32_t QE_KIND_GDS = 0x70000;

// One element as its records describe it, built into a board object at
// ENDEL. Names follow the stream's record names.
struct stELEMENT_GDS {
  int32_t kind = 0;  // qePcbParserGDS::Element
  bool hasLayer = false, hasType = false;
  int32_t layer = 0, type = 0;
  std::vector<int32_t> xy;
  double width = 0;
  uint16_t strans = 0;
  uint16_t presentation = 0;
  bool hasPresentation = false;
  double mag = 1.0;
  bool hasMag = false;
  double angle = 0;
  bool hasAngle = false;
  std::string text;
  qeLibComp* target = nullptr;
  int32_t columns = 1, rows = 1;
  bool hasColrow = false;
  // PATHTYPE and the ends' extensions of type 4.
  int32_t pathType = 0;
  double beginExtension = 0, endExtension = 0;

  // Every field back to the values above and the kind set, keeping the
  // room of the points and the text: millions of elements so do not
  // allocate them anew. (A field added above is set back here too.)
  void Restart(int32_t newKind) {
    kind = newKind;
    hasLayer = hasType = hasPresentation = hasMag = hasAngle = hasColrow = false;
    layer = type = 0;
    xy.clear();
    width = 0;
    strans = presentation = 0;
    mag = 1.0;
    angle = 0;
    text.clear();
    target = nullptr;
    columns = rows = 1;
    pathType = 0;
    beginExtension = endExtension = 0;
  }
};

// The placement of an array reference as the board keeps it: columns repeat
// along x and rows along y in the owner's coordinates.
struct stARRAY_GDS {
  int32_t columns = 1;
  int32_t rows = 1;
  double columnPitch = 0;
  double rowPitch = 0;
};

class qePcbParserGDS : public qePcbParser {
 public:
  static constexpr int32_t kBufferSize = 0x1e000;
  // Deepest nesting of structures the board keeps (the archive readers'
  // bound on nested objects).
  static constexpr int32_t kMaxDepth = 256;
  // Largest column or row count of an array reference.
  static constexpr int32_t kMaxArray = 32767;
  // Most references one array whose steps leave the axes is split into.
  static constexpr int32_t kMaxSplitReferences = 16384;
  // ... and all of them in one file together.
  static constexpr int64_t kMaxSplitTotal = 65536;
  // Flattened placements past which the read warns: a few kilobytes can
  // place a cell 2^62 times (structures placing the next twice, 63 deep)
  // or nest arrays of a million elements five deep.
  static constexpr int64_t kMaxFlatPlacements = int64_t{1} << 24;
  // Layer ids new layers may take (1 and 4094 are the outer layers).
  static constexpr int32_t kFirstFreeLayer = 2;
  static constexpr int32_t kLastFreeLayer = 4093;

  enum Element : int32_t {
    kNone = 0,
    kStructure = 1,
    kBoundary = 2,
    kText = 3,
    kPath = 4,
    kStructRef = 5,
    kArrayRef = 6,
    kUnits = 7,
    kEndStructure = 8,
    kOther = 9,  // BOX, NODE and other elements this reader does not build
  };

  explicit qePcbParserGDS(const qeFile& file);
  ~qePcbParserGDS() override;

  // Reads the stream into the board (see the file comment). A null board
  // does nothing; a second call reads nothing.
  void Parse(qeLibBoard* board) override;
  bool Bind() override { return true; }

  // Replaces the input by bytes in memory (tests, fuzzing); the progress
  // total is left as it is.
  void SetInputBytes(std::string bytes);

  // The eight-byte real of the stream format: sign bit, excess-64 base-16
  // exponent, 56-bit fraction.
  static double XReadReal(const uint8_t* bytes);
  // Columns, rows and pitches of an array from its three points (reference
  // point, column end, row end, in database units) and its counts: the
  // lattice step that runs along x repeats the columns, the other the rows
  // (a rotated array swaps them). False for counts outside 1..kMaxArray.
  static bool XComputeArray(const int32_t xy[6], int32_t columns, int32_t rows, double scale, stARRAY_GDS& out);

  double GetScale() const { return m_dbScale; }
  bool HasError() const { return m_error; }
  // Structures placed when the hierarchy read is flattened, each element of
  // an array counted, the top structures too; INT64_MAX when the count
  // does not fit.
  int64_t GetFlatPlacements() const { return m_flatPlacements; }

 private:
  // ---- record loop (qePcbParserGDS.cpp)
  void XOpenInput();
  void XCloseInput();
  void XFreeReadBuffers();
  int64_t XFill(uint8_t* into, int64_t count);
  bool XRefill();
  void XReadRecords();
  void XHandleRecord(const uint8_t* record, int32_t length, int64_t offset);
  void XReadIntegers(const uint8_t* data, int32_t size, int32_t dataType);
  void XReadReals(const uint8_t* data, int32_t size);
  void XReadString(const uint8_t* data, int32_t size);
  bool XReadUnits(int64_t offset);
  // Asks for the pages the heap has grown by since the last call in one
  // go, before the next elements' objects are written into them.
  void XPrepareHeapPages();

  // ---- element builders (qePcbParserGDSBuild.cpp)
  void XBeginElement(int32_t kind);
  void XEndElement();
  void XProperty(int32_t recordType, int32_t dataType, const uint8_t* data, int32_t size);
  int32_t XGetLayerId(int32_t layer, int32_t type);
  void XNewShape(const stELEMENT_GDS& e, int32_t layerId);
  void XNewLabel(const stELEMENT_GDS& e, int32_t layerId);
  void XAddReference(const stELEMENT_GDS& e, bool array);
  void XPlaceReference(const stELEMENT_GDS& e, double x, double y, const stARRAY_GDS& lattice);
  // A length in the board's unit kept within the physical range of a
  // design, and one in database units scaled to it first (a huge unit
  // record makes any coordinate huge).
  double XLength(double value) const;
  double XDbLength(double databaseUnits) const { return XLength(databaseUnits * m_dbScale); }
  qeLibComp* XReferenceStructure(const std::string& name);
  qeLibComp* XFindOrAddStructure(const std::string& name);

  // ---- hierarchy and boxes (qePcbParserGDSTree.cpp)
  // Drops references that close a cycle or nest too deep and leaves the
  // structures in m_postOrder, every structure after those it places.
  void XPruneHierarchy();
  void XPlaceTopStructures();
  void XCountFlatPlacements();
  void XUpdateBoxes();
  void XReportDrops();
  // The references a structure holds, in the order they were added.
  const std::vector<qeCadPcb*>& XReferencesOf(const qeLibComp* structure) const;

  std::unique_ptr<std::istream> m_input;
  std::string m_name;  // the input's file name, for reports
  std::vector<uint8_t> m_buffer;
  int64_t m_cursor = 0;      // read position in the buffer
  int64_t m_valid = 0;       // bytes of the buffer that hold data
  int64_t m_bufferBase = 0;  // file offset of the buffer's first byte
  bool m_eof = false;
  bool m_end = false;
  bool m_parsed = false;
  bool m_error = false;
  // The heap's end up to which its pages were asked for.
  uintptr_t m_heapPrepared = 0;

  double m_dbScale = 1.0;
  qeLibComp* m_currentStructure = nullptr;
  stELEMENT_GDS m_element;
  int32_t m_elementKind = kNone;

  // The points of the shape being built.
  std::vector<qePoint> m_points;

  // Values of the last record read.
  // The first m_integerCount values are the record's; the vector only
  // grows, so that records do not fill it with zeros anew each time.
  std::vector<int32_t> m_integers;
  int32_t m_integerCount = 0;
  int32_t m_firstInteger = 0;  // the first value, 0 when there is none
  std::vector<double> m_reals;
  std::string m_string;

  std::vector<qeLibComp*> m_structures;  // in order of first mention
  std::unordered_map<std::string, qeLibComp*> m_byName;
  std::vector<qeLibComp*> m_postOrder;
  std::unordered_map<const qeLibComp*, std::vector<qeCadPcb*>> m_references;  // kept ones only, after the prune
  // Structures whose box the children's boxes must give again after the
  // read (those with labels or references).
  std::unordered_set<const qeLibComp*> m_boxesToUpdate;
  std::unordered_map<uint64_t, int32_t> m_layerIds;  // layer << 32 | type -> id (0: refused)
  // Recent answers of m_layerIds by a small hash of the pair: elements come
  // in runs on one layer, or cycle through a few layers.
  struct LayerMemo {
    uint64_t key = 0;
    int32_t id = 0;
    bool valid = false;
  };
  std::array<LayerMemo, 16> m_layerMemo;

  // What was dropped, reported once at the end.
  int32_t m_outside = 0;
  int32_t m_incomplete = 0;
  int32_t m_noLayerId = 0;
  int32_t m_badArrays = 0;
  // References that arrays off the axes may still be split into.
  int64_t m_splitAllowance = kMaxSplitTotal;
  int32_t m_cycles = 0;
  int32_t m_tooDeep = 0;
  int64_t m_flatPlacements = 0;
};

// The maker of design kind 0x70000 (a qeReaderMaker).
qePcbParser* qeCreateGdsReader(const stReaderInput& input);

}  // namespace qeLibrary
