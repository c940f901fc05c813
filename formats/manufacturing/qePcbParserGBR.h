// qePcbParserGBR: reads Gerber RS-274X files and Excellon drill files into
// one board, one layer per file.
//
// The Gerber import builds it with the chosen paths, calls Parse with the
// Gerber document's board and deletes it. Files are classified by content
// ("M02*" anywhere: RS-274X; "M48" and a line break: Excellon); RS-274X
// files are read before drill files, and the last file of an import may
// take the bottom layer id 4094. Each file gets its layer (named after the
// file without extension; the layer manager maps the id to the file name),
// its apertures and macros, and then Bind: boxes, the quadtree, and the
// file's clear-polarity draws and regions cut as voids into the dark regions
// around them.
//
// Reports (all through the message catalogue, once per file and kind): a
// skipped file by name, extended commands this reader does not know,
// refused powers in macros, numbers out of
// range, arcs and primitives without a defined shape. A file whose outlines
// outgrow the per-file budget stops with an error; earlier files stay.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/qeContainerVector.h"
#include "foundation/qeString.h"
#include "formats/framework/qePcbParser.h"
#include "formats/framework/qeReaderFactory.h"
#include "formats/manufacturing/qeGbrApertureParser.h"
#include "geometry/qePoint.h"
#include "geometry/qeRect.h"

namespace qeLibrary {

class qeCadPcb;
class qeGbrAperture;
class qeGbrPolygon;
class qePcbLayer;

constexpr int32_t QE_KIND_GERBER = 0x4000000;

class qePcbParserGBR : public qePcbParser {
 public:
  // Outline vertices (and macro body lines) one file may make by default:
  // about a gigabyte of points.
  static constexpr int64_t kDefaultVertexBudget = int64_t{1} << 25;
  // Objects the copies of step and repeat blocks may add to one file, and
  // bytes of the file they may interpret again: %SRX1000Y1000% around ten
  // flashes is 185 bytes and would make ten million objects (3 GB). A
  // block's first pass is the file's own and is not charged. Copies past
  // these are not made, with a warning.
  static constexpr int64_t kMaxRepeatedObjects = 1000000;
  static constexpr int64_t kMaxRepeatedText = int64_t{256} << 20;

  // `files` may be null (nothing to read). `scratch` is the caller's point
  // vector for flattening outlines; it must outlive the reader (null: the
  // reader uses its own).
  qePcbParserGBR(const qeFile& file, const qeContainerVector<qeString>* files,
                 qeContainerVector<qePoint>* scratch);
  ~qePcbParserGBR() override;

  void Parse(qeLibBoard* board) override;
  // Brings the boxes of the current file's objects up to date, rebuilds the
  // quadtree and cuts the clear objects. False without a board.
  bool Bind() override;

  // 0 unreadable, empty or unknown; 1 RS-274X; 2 Excellon.
  int32_t XClassifyFile(const qeString& path);
  void SetVertexBudget(int64_t limit) { m_budgetLimit = limit; }
  // The objects step and repeat copies may add to each file from the next
  // file on (kMaxRepeatedObjects by default).
  void SetRepeatedObjectLimit(int64_t limit) { m_repeatedObjectLimit = limit; }
  // Whether Parse ends by grouping the draws and regions that share end
  // points (on by default). The groups serve picking and selection only: a
  // reader whose board is drawn and never picked leaves them out, and with
  // them a member node per draw.
  void SetGroupObjects(bool group) { m_groupObjects = group; }

  // ---- interpretation of one text on a layer (public for tests) --------
  // Starts a file without a path: per-file state, the layer and its macro
  // list. The id is used as given.
  void BeginText(qeLibBoard* board, int32_t layerId, const std::string& name, bool drill);
  void InterpretGerber(std::string_view text);
  void InterpretDrill(std::string_view text);
  // Bind, reports and the end of the file.
  void EndText();

  // Outline of a stroke with round ends, as a void: two half circles of
  // whole-degree points joined by the long sides (at most 25 points).
  static void XBuildLineOutline(double halfWidth, const qePoint& p1, const qePoint& p2,
                                std::vector<qePoint>& points);

  const std::vector<std::string>& GetGerberFiles() const { return m_gerberFiles; }
  const std::vector<std::string>& GetDrillFiles() const { return m_drillFiles; }
  double GetCoordFactor() const { return m_coordFactor; }
  double GetUnitFactor() const { return m_unitFactor; }
  int32_t GetPolarity() const { return m_polarity; }
  // Whether what is drawn now clears (clear polarity, or any object of a
  // negative image): such objects only cut voids and never reach the board.
  bool DrawsClear() const { return m_polarity == 8 || m_negative; }
  int32_t GetAperture() const { return m_aperture; }
  bool IsAbsolute() const { return m_absolute; }
  const std::string& GetComment() const { return m_comment; }
  bool WasStopped() const { return m_budget.IsExhausted(); }

 private:
  // ---- driver (qePcbParserGBR.cpp)
  void XResetState();
  bool XLoad(const std::string& path);
  bool XReadFile(const std::string& path, size_t index, bool drill);
  int32_t XLayerId(size_t index, bool drill) const;
  void XMakeLayer(int32_t id, const std::string& fileName, bool drill);
  void XAddObject(qeCadPcb* object);
  void XEndFile();
  void XAddNegativeField();
  void XReport();
  // Unit statements: inch (true) or millimetre.
  void XSetUnit(bool inch);

  // ---- RS-274X (qePcbParserGBRGerber.cpp)
  // The modal state a step and repeat copy starts from.
  struct stModalState {
    double lastX = 0, lastY = 0;
    int32_t aperture = 0, dMode = 2, arcDirection = 0, polarity = 7;
    bool regionMode = false, multiQuadrant = false, absolute = true;
  };
  // The open step and repeat block: its grid, where its text begins and
  // the offset of the copy being interpreted.
  struct stRepeat {
    bool open = false, replaying = false;
    size_t command = 0;  // where the SR command that opened it begins
    size_t start = 0;
    int64_t objectsBefore = 0;  // m_objectsMade when the block began
    int32_t columns = 1, rows = 1;
    double stepX = 0, stepY = 0, dx = 0, dy = 0;
    stModalState state;
  };

  // Interprets the text until its end or an M code; the index reached.
  size_t XInterpretRange(std::string_view text);
  bool XReadExtended(size_t& i);
  void XDoExtended();
  void XReadFormat(std::string_view block);
  void XStepAndRepeat(std::string_view block, size_t commandStart, size_t commandEnd);
  void XEndRepeat(std::string_view text);
  // Reports the first step and repeat block cut short (key with the file,
  // the line and the bound); later ones are counted for XReport.
  void XRepeatCut(const char* key, int32_t line, int32_t bound);
  // The line of the file text at `index` (counted on from the last
  // question when it lies further on).
  int32_t XLineAt(std::string_view text, size_t index);
  stModalState XSaveState() const;
  void XRestoreState(const stModalState& state);
  bool XReadGCode(size_t& i);
  // The modal effect of one G code (G54 and its aperture excepted).
  void XApplyGCode(int32_t g);
  bool XReadDCode(size_t& i);
  bool XReadCoordinates(size_t& i);
  // A length in the board's unit that no design can hold (beyond its
  // physical range, or no finite number): such a number is read as absent.
  bool XBeyondRange(double value) const;
  void XStoreCoordinate(char letter, std::string_view number);
  void XResolveCoordinates();
  void XApplyOperation();
  void XApplyArc();
  void XFlash();
  void XDraw();
  // A straight draw of the current aperture, handed over.
  void XAddLine(double x1, double y1, double x2, double y2);
  qeGbrPolygon* XNewPolygon(bool fill);
  // Appends a vertex to the current polygon; false once the budget is spent.
  bool XAddVertex(double x, double y, double r);
  bool XLastVertex(double& x, double& y) const;

  // ---- Excellon (qePcbParserGBRDrill.cpp)
  void XReadDrillComment(std::string_view line);
  bool XReadDrillMCode(std::string_view line, size_t& i);
  void XReadDrillHeader(size_t& i);
  bool XReadDrillHeaderLine(std::string_view line);
  void XDefineDrillTool(std::string_view line);
  void XReadDrillTool(std::string_view line);
  void XReadDrillGCode(std::string_view line);
  void XParseDrillCoordinates(std::string_view line);
  void XAddDrillObject();
  void XAddDrillSlot(std::string_view from, std::string_view to);
  void XSetDrillUnit(bool inch, std::string_view line);
  // What one unit of a coordinate written without a decimal point is worth.
  double XDrillWholeFactor(std::string_view line, char letter) const;
  void XAddDrillArc();
  std::string_view XNextLine(size_t& i) const;

  // ---- Bind (qePcbParserGBRBind.cpp)
  void XUpdateGerberBounds();
  void XCutClearObjects();

  std::vector<std::string> m_inputFiles;
  std::vector<std::string> m_gerberFiles;
  std::vector<std::string> m_drillFiles;
  qeContainerVector<qePoint>* m_scratch;
  qeContainerVector<qePoint> m_ownScratch;
  int32_t m_scratchCount = 0;
  std::vector<qePoint> m_outlinePoints;

  // Per file.
  std::string m_text;
  std::string_view m_input;  // the text being interpreted
  std::string m_fileName;
  qePcbLayer* m_layer = nullptr;
  int32_t m_layerId = 0;
  int32_t m_firstChild = 0;  // the board's child count when the file began
  qeGbrPolygon* m_currentPolygon = nullptr;
  std::vector<qeCadPcb*> m_clearObjects;
  // The filled regions with an outline among the current file's objects,
  // in board order, as the last bounds update met them (for the cut).
  std::vector<qeGbrPolygon*> m_filledRegions;
  // The boxes of the objects the last bounds update met, merged in order.
  qeRect m_boardBox;
  std::vector<qeGbrMacroDef> m_macros;
  qeGbrBudget m_budget{kDefaultVertexBudget};
  int64_t m_budgetLimit = kDefaultVertexBudget;
  bool m_groupObjects = true;
  // Per board aperture flashed in this file: the outline vertices a flash's
  // copy of it takes, and the copy the flashes of a circle, rectangle or
  // obround share (the reader holds it until the file ends).
  struct stFlashAperture {
    int64_t vertices = 0;
    qeGbrAperture* shared = nullptr;
  };
  std::unordered_map<const qeGbrAperture*, stFlashAperture> m_flashApertures;
  void XReleaseFlashApertures();

  double m_coordFactor = 1.0;  // X and I
  double m_coordFactorY = 1.0;  // Y and J
  // Digits of a coordinate in the format (integer and decimal), used when
  // the format omits trailing zeros.
  int32_t m_digitsX = 0, m_digitsY = 0;
  bool m_omitTrailing = false;
  bool m_negative = false;  // %IPNEG%: objects clear a dark field
  stRepeat m_repeat;
  // Objects added this file, and what step and repeat copies may still add
  // and read again.
  int64_t m_objectsMade = 0;
  int64_t m_repeatedObjectLimit = kMaxRepeatedObjects;
  int64_t m_repeatObjectsLeft = 0;
  int64_t m_repeatTextLeft = 0;
  // Step and repeat blocks cut short or drawn once, beyond the one that
  // was reported with its line.
  int32_t m_repeatsCut = 0;
  size_t m_lineIndex = 0;
  int32_t m_lineNumber = 1;
  double m_unitFactor = 1.0;
  int32_t m_aperture = 0;
  bool m_multiQuadrant = false;
  bool m_absolute = true;
  bool m_regionMode = false;
  int32_t m_arcDirection = 0;
  int32_t m_dMode = 2;
  int32_t m_blockD = 0;
  int32_t m_givenMask = 0;
  std::string m_comment;
  double m_posX = 0, m_posY = 0, m_offsetI = 0, m_offsetJ = 0, m_lastX = 0, m_lastY = 0;
  int32_t m_polarity = 7;
  std::vector<std::string> m_commandLines;

  // Excellon.
  bool m_routeDown = false;
  double m_radiusA = 0;
  bool m_givenX = false, m_givenY = false, m_givenI = false, m_givenJ = false, m_givenA = false;
  // How whole-number coordinates read: a FORMAT comment with decimals, or
  // the header's unit with its digits and zero mode.
  bool m_drillFormatComment = false, m_drillUnitGiven = false, m_drillDigitsGiven = false;
  bool m_drillLeadingZeros = false;
  bool m_drillHeaderSeen = false;  // an M48 header was met
  int32_t m_drillIntDigits = 2, m_drillDecDigits = 4;
  // Tools defined before any unit statement: the unit, once given, scales
  // them.
  std::vector<qeGbrAperture*> m_drillUnscaledTools;

  // What the file's reports say.
  std::set<std::string> m_unknownCommands;
  bool m_unterminated = false;
  int32_t m_badNumbers = 0;
  int32_t m_degenerate = 0;
  int32_t m_refusedPowers = 0;
  // Macro expressions cut where the arithmetic could not read on, and the
  // line and text of the first aperture definition that met one.
  int32_t m_cutExpressions = 0;
  int32_t m_cutExpressionLine = 0;
  std::string m_cutExpressionCommand;
  size_t m_commandStart = 0;  // where the extended command being read begins
};

// The maker of design kind 0x4000000 (a qeReaderMaker): the reader of the
// input's Gerber and drill files with the input's point buffer.
qePcbParser* qeCreateGerberReader(const stReaderInput& input);

}  // namespace qeLibrary
