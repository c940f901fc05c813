// qePcbWriterMBS: writes a board of any source format as a BoardStation
// ASCII design: the folder "qed2pcb" of the design folder receives the
// layers, geometry, technology, components, traces and nets files and the
// loader script; the design folder receives the shell script that starts
// the librarian on them.
//
// The board is first converted into the records of a qePcbTransUtilMBS
// store (layers, padstack rules, components, vias, traces, board cut-outs),
// which the technology, components and traces files print; the layers and
// geometry files and the copper fills are written from the board itself.
//
// Every Export starts from an empty store and leaves the open board as it
// was: the base works on its own copy of the board, and the tie types, the
// fills' and ties' tie-type numbers and the ties given to pins of boards
// from other formats live in the writer. On the copy the writer only makes
// again the links its saved form drops (via connections, the pins and vias
// of ties), so a second Export writes the same bytes. Lines end in CR LF
// (the shell script in LF) and numbers are printed independently of the
// locale.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "formats/boardstation/qePcbTransUtilMBS.h"
#include "formats/framework/qePcbWriter.h"
#include "foundation/qeContainerMap.h"
#include "foundation/qeContainerVector.h"
#include "foundation/qeString.h"
#include "foundation/qeTime.h"
#include "platform/thread.h"
#include "platform/window.h"

namespace qeLibrary {

class qeCadPcb;
class qeGfxShape;
class qeInstComp;
class qeInstPin;
class qeInstVia;
class qeLibComp;
class qeLibStack;
class qeNetFill;
class qeNetShape;
class qeNetTie;
class qeNetTrace;
class qePcbLabel;
class qePcbLayer;
class qePcbShape;
class qePolygon;
class qeTransform;

// Resource ids of the loader script and the shell script.
constexpr uint16_t QE_RESOURCE_MBS_DOFILE = 11102;
constexpr uint16_t QE_RESOURCE_MBS_SHELL = 11105;

// One row of the standard layer table of the layers file.
struct stLAYER_MBS {
  std::string name;
  int32_t stacking = 0;
  // colour, width, fill, part, trans, path, space, style, text, pen,
  // hilite, protect, select
  std::array<int32_t, 13> values{};
  int32_t last = 0;
};

// A thermal-tie type as the traces file numbers it: its number is its
// position in the list plus one.
struct stTieTypeMBS {
  int32_t number = 0;
  double legWidth = 0;  // TN
  int32_t minLegs = 0, maxLegs = 0;
  int32_t spare = 0;
};

class qePcbWriterMBS : public qePcbWriter {
 public:
  // Option bits of the first option word.
  static constexpr int32_t OPT_SCRIPTS = 0x01;
  static constexpr int32_t OPT_LAYERS = 0x02;
  static constexpr int32_t OPT_TECH = 0x04;
  static constexpr int32_t OPT_GEOMS = 0x08;
  static constexpr int32_t OPT_COMPS = 0x10;
  static constexpr int32_t OPT_ROUTES = 0x20;
  static constexpr int32_t OPT_FILLS = 0x40;
  static constexpr int32_t OPT_NETS = 0x80;
  // Second option word: names kept as they are, components always.
  static constexpr int32_t OPT2_QEL = 0x10000;
  // Padstack kinds of the name helpers.
  static constexpr int32_t KIND_VIA = 0x1000000;
  static constexpr int32_t KIND_PIN = 0x2000000;
  // The last stacking number the layers file may give.
  static constexpr int32_t kMaxStacking = 1023;

  explicit qePcbWriterMBS(const qeLibBoard* board);
  ~qePcbWriterMBS() override;

  // The option words are set directly; this takes the value and does nothing.
  void SetOption(int32_t) override {}
  // Writes the scripts and the six files for the design folder of `file`.
  // False, after reporting, without board or file, or when a folder or a
  // file could not be made or written (the report names it).
  bool Export(qeFile* file) override;
  // Writes the board as "<folder>/xpedition/<name>.qel" (the traces part,
  // then the via, component and, when `createBoard` is non-zero, library
  // and board sections) and runs `script` with the design path and the QEL
  // path as its two arguments. The script must be an absolute path to an
  // existing file; it is started without a shell and waited for at most
  // nScriptTimeLimitMs, or until `stop` is requested, which ends it. The
  // file is complete and closed before the script starts. `progressWindow`
  // (0: none) receives the load-progress message with steps of 8. False,
  // after reporting, on every failure: no folder file, a name that cannot
  // name a file, a script that is missing, cannot start, fails, overruns
  // or is stopped, a folder or file that cannot be made or written.
  bool ExportQEL(qeFile* script, qeFile* designFile, qeFile* folderFile, qeString name, int32_t createBoard,
                 plat::WindowHandle progressWindow = 0, const plat::StopToken& stop = {});
  // Whole-degree rotation of the records, in 0 .. 359.
  virtual int32_t NormalizeAngle(double angle, uint8_t mirrored);
  // Terminal attribute lines of a padstack without a hole.
  virtual bool WriteTerminalAttributes(const qeLibStack* padstack);

  // ---- conversion
  bool ConvertBoard();
  // Starts a conversion: an empty store and no tie state of an earlier one.
  void ResetConversion();

  // ---- naming rules
  bool MakeLayerName(const qeString& text, qeString& out) const;
  bool MakeIdentifier(const qeString& text, qeString& out) const;
  bool MakeNetName(const qeString& text, qeString& out) const;
  static bool MakeTextName(const qeString& text, qeString& out);
  static bool MakeRefDesName(const qeString& text, qeString& out);
  static bool MakeTextValue(const qeString& text, qeString& out);
  static bool MakePinNumber(const qeString& name, int32_t pinCount, qeString& out);
  bool MakePinName(const qeInstPin& pin, qeString& out);
  qeLibStack* GetInstancePadstackName(const qeInstVia& instance, int32_t kind, bool noSuffix, qeString& name);
  bool GetPadstackName(const qeLibStack& padstack, int32_t kind, qeString& out);
  void GetLayerNames(const qePcbLayer& layer, qeString& logical, qeString& physical) const;
  qeString GetLayerName(int32_t code) const;
  int32_t ResolveSideCode(int32_t code) const;
  bool IsLayerWritable(int32_t code) const;
  static bool IsOutlineClass(int32_t code);

  // ---- units and codes
  static const char* GetUnitName(int32_t unit);
  static double ToOutputLength(double v, int32_t unit);
  static std::string GetJustificationWord(int32_t vertical, int32_t horizontal);
  static void AppendJustification(int32_t code, std::string& out);
  // A reference location's place and size as the components file and the
  // QEL file both write it: x, y, rotation, justification, height, width
  // and stroke width, comma-separated.
  static void AppendRefLocationPlace(const stREF_MBS& location, std::string& out);
  static int32_t GetOrientationCode(double angle, bool mirrored);

  // ---- geometry helpers
  // A copy of the trace without arcs; `sources` receives each vertex's
  // source segment.
  bool FlattenTrace(const qeNetTrace& trace, qePolygon& out, std::vector<int32_t>& sources) const;
  // The outer and inner outline of one copper piece for a pen of `pen`
  // millimetres; false when it has no outline to build them from.
  bool BuildFillOutlines(const qeNetShape& shape, double pen, int32_t segments, double hatchSpacing, qePolygon& outer,
                         qePolygon& inner) const;

  // ---- QEL file parts (each appends to `out`)
  bool WriteQELTraces(std::string& out);
  bool WriteQELVias(std::string& out);
  bool WriteQELComponents(std::string& out);
  void WriteQELComponent(std::string& out, const stCMP_MBS& component);
  bool WriteQELLibrary(std::string& out);
  bool WriteQELAperture(std::string& out, const qePcbShape& shape, const char* name) const;

  // ---- files (each prints into its own text and writes it)
  bool WriteLayersFile();
  bool WriteGeometryFile();
  bool WriteTechFile();
  bool WriteCompsFile();
  bool WriteTracesFile();
  bool WriteNetsFile();

  // ---- tie numbering
  int32_t AssignTieType(const qeNetFill& fill, const qeNetTie& tie);
  int32_t FindOrAddTieType(const qeNetTie& tie);
  bool WidenTieType(const qeNetTie& tie, int32_t number);
  int32_t GetTieNumber(const qeNetTie& tie) const;
  int32_t GetFillTieNumber(const qeNetFill& fill, int which) const;

  // ---- state
  // The longest wait for the synchronisation script of ExportQEL.
  int64_t nScriptTimeLimitMs = 10 * 60 * 1000;
  // The window ConvertBoard sends its quarter steps to (0: none).
  plat::WindowHandle hProgressWindow = 0;
  qePcbTransUtilMBS store;
  double dLengthFactor = 100000.0;
  qeString strLastNet;
  int32_t nProgressStep = 0;
  int32_t nProgressTotal = 7;
  qeString strFolder;  // the "qed2pcb" folder of the last export
  std::vector<stLAYER_MBS> vecLayerTable;
  int32_t nLayerIndex[5] = {0, 0, 0, 0, 0};
  int32_t nStacking = 0;
  int32_t nUserLayer = 0;
  std::vector<std::string> vecDayNames, vecMonthNames;
  qeTime timeBuilt;
  std::map<std::string, bool> mapAttrNames;
  // Layers the last layers file left out past the last stacking number.
  int32_t nLayersLeftOut = 0;
  // Tie types of the export: the board's own, then those the numbering adds.
  std::vector<stTieTypeMBS> vecTieTypes;
  // Pin names of the part of the library component being written, and
  // library component name -> pin names of its part.
  const std::vector<std::string>* pPartPins = nullptr;
  std::map<std::string, std::vector<std::string>> mapGeomParts;

 protected:
  void BuildNameTables();
  // Gives the copy's ties their pins and vias again (the copy's archive
  // form does not keep them).
  void ConnectTies();
  void Progress();
  // Writes `text` as the file `name` of the export folder; false (reported
  // with the file's path) when it cannot be opened or written whole.
  bool WriteOutput(const char* name, const std::string& text);
  void Header(std::string& out, const char* format) const;

  // conversion steps
  void ConvertLayers();
  void ConvertPadstackRules(const qeContainerVector<qeCadPcb*>& children);
  void ConvertPinRule(qeInstVia& pin);
  void ConvertViaRule(qeInstVia& via);
  void ConvertThermalTies();
  void ConvertComponent(qeInstComp& component);
  void ConvertVia(qeInstVia& via);
  void ConvertTrace(qeNetTrace& trace);
  void ConvertBoardShape(qePcbShape& shape);
  bool IsNegativePlane(int32_t id) const;

  // traces file lines
  bool WriteWire(std::string& out, stWIR_MBS& wire);
  void WriteCutout(std::string& out, const stFIL_MBS& fill) const;
  bool WriteNetFill(std::string& out, const qeNetFill& original, const qeNetFill& fill);
  bool WriteFillAsWire(std::string& out, const qeNetFill& fill, const qePolygon& outline) const;
  static void WriteVertices(std::string& out, const qePolygon& polygon);
  bool WriteThermalTie(std::string& out, const qeNetTie& tie) const;
  void WriteComponentLine(std::string& out, const stCMP_MBS& component) const;
  void WriteNetRules(std::string& out);

  // geometry file
  void WritePadstackGeometry(std::string& out, qeLibStack& padstack, int32_t kind);
  bool WriteMechanicalPart(std::string& out, qeLibStack& padstack, bool header, const qeInstVia* pin);
  bool WriteDrillAttributes(std::string& out, const qeLibStack& padstack, int32_t kind, const qeInstVia* pin);
  void WritePadstackPads(std::string& out, const qeLibStack& padstack);
  void WriteComponentGeometries(std::string& out);
  void WriteComponentGeometry(std::string& out, qeLibComp& component);
  void WriteShape(std::string& out, const qeGfxShape& shape, int32_t code, int32_t unit, const qeTransform* transform);
  void WriteKeepoutShape(std::string& out, const qePcbShape& shape, int32_t unit);
  void WriteCircleShape(std::string& out, const qeGfxShape& shape, int32_t code, int32_t unit, double scale);
  void WritePolygon(std::string& out, const qePolygon& polygon, int32_t code, int32_t unit);
  void WritePath(std::string& out, const qePolygon& polygon, int32_t code, int32_t unit, double width);
  void WriteOutlineEnd(std::string& out, int32_t code, const qeString& name, int32_t unit, bool path, double width);
  void WriteArc(std::string& out, const qePoint& start, const qePoint& centre, const qePoint& end, int32_t code,
                double width, int32_t unit);
  void WriteCircleLine(std::string& out, const qeString& name, double x, double y, double diameter, double width,
                       int32_t unit) const;
  void WriteText(std::string& out, const qePcbLabel& label, int32_t code, int32_t unit, const qeString& text);
  bool WriteGeometryLabel(std::string& out, const qePcbLabel& label, int32_t unit);
  void WriteAddedComponent(std::string& out, const qeInstComp& component, int32_t unit);
  void WriteGeometryPin(std::string& out, const qeInstVia& pin, int32_t unit);
  void WriteAddedHole(std::string& out, const qeInstVia& pin, int32_t unit);

  // The traces file's text, up to its last copper fill.
  void BuildTracesText(std::string& out);
  // A quoted field of the QEL file: a quote or control character would end
  // the record early, so each becomes '_' and the text is reported once.
  std::string QelQuoted(const std::string& text);
  void SendProgress(int32_t step) const;

  // the geometry file's output while it is being written
  std::string* pGeomOut = nullptr;

 private:
  // Per export: padstack names whose rules were converted, names already
  // written by the geometry file, library components written.
  std::set<std::string> m_ruleNames;
  std::set<std::string> m_writtenStacks;
  std::set<const void*> m_writtenComps;
  // Per export: fill -> tie-type numbers (surface-mount pins, other pins,
  // vias); tie -> its tie-type number; pins and vias that have a tie; the
  // ties made for boards of other formats, and per fill the ones it got.
  std::map<const qeNetFill*, std::array<int32_t, 3>> m_fillTieNumbers;
  std::map<const qeNetTie*, int32_t> m_tieNumbers;
  std::set<const qeInstVia*> m_tiedInstances;
  std::vector<std::unique_ptr<qeNetTie>> m_madeTies;
  std::map<const qeNetFill*, std::vector<const qeNetTie*>> m_extraTies;
  std::vector<qeNetFill*> m_fills;
  // The open board's tie types (board units), taken at construction.
  std::vector<stTieTypeMBS> m_boardTieTypes;
  // Texts of the QEL file already reported for characters written as '_'.
  std::set<std::string> m_reportedQelTexts;
};

}  // namespace qeLibrary
