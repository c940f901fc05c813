// qePcbParserBRD: the Allegro board reader.
//
// It never reads a ".brd" itself. Parse writes four extract views into the
// import's private work folder, runs the vendor's extract program once per
// view (four runs side by side, each as an argument vector with the work
// folder as the program's working folder) and reads the eight text outputs
// on eight threads into the records of its store: the shape-pad and layer
// readers first, the six others once the layer reader has numbered the
// conductor layers. Then it calls Bind. An input whose extension is
// exactly "extracta" is ready extract output: the outputs beside it are read
// and no program runs.
//
// Construction is cheap (the keyword tables are shared and built on first
// use): the loader may build a reader and delete it unread.
//
// Failures leave Parse as a thrown code (qeMsgThrow, 0x30) once every thread
// it started has been joined and every program it started has ended. The
// work folder goes with the reader's Parse, also after a failure, unless the
// debug folder ("norvane/debug" in the temporary folder) exists.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "foundation/qeFile.h"
#include "foundation/qeString.h"
#include "formats/allegro/qeAllegroKeywords.h"
#include "formats/allegro/qeAllegroViews.h"
#include "formats/allegro/qePcbTransUtilBRD.h"
#include "formats/framework/qePcbParser.h"
#include "platform/thread.h"

namespace qeLibrary {

class qeGfxShape;
class qeInstComp;
class qeInstPin;
class qeLibComp;
class qeLibStack;
class qeNetHatch;
class qePcbLabel;
class qePcbLib;
class qePcbLayer;
class qePolygon;

constexpr int32_t QE_KIND_ALLEGRO = 0x10000;
// The code every failure of the Allegro reader is raised with.
constexpr uint32_t QE_BRD_RAISE = 0x30;

// The eight outputs, in the order their names follow the views' blocks.
enum class eBrdOutput : int { Layer, Padstack, Pin, Component, Geometry, Trace, Fill, ShapePad, Count };
const char* qeAllegroOutputExtension(eBrdOutput output);

// The pieces of one extract line, split at every '!' (empty pieces kept).
// A piece past the end reads as empty.
class qeBrdPieces {
 public:
  void Split(std::string_view line);
  int32_t GetCount() const { return static_cast<int32_t>(m_pieces.size()); }
  std::string_view operator[](int32_t index) const {
    return index >= 0 && index < GetCount() ? m_pieces[static_cast<size_t>(index)] : std::string_view();
  }

 private:
  std::vector<std::string_view> m_pieces;
};

// What one reader knows of the file it reads, for its reports.
struct stBrdFileContext {
  qeString name;
  int32_t line = 0;               // number of the line being read (from 1)
  bool countReported = false;     // a line skipped for its piece count was reported
  int32_t headerLine = 0;         // line of the layer output's header, 0: none
  std::unordered_set<std::string> unknownWords;
  // The placement pieces of the last geometry line, '!'-joined: a symbol's
  // lines come in a run, and a line of the same placement as the one before
  // selects the same geometry without building its key.
  std::string lastPlacement, placement;
  bool placementRead = false;
  // The text after the line being read: a record's first line looks ahead
  // over the rest of its run to give its list room once.
  std::string_view rest;
};

class qePcbParserBRD : public qePcbParser {
 public:
  explicit qePcbParserBRD(const qeFile& file);
  ~qePcbParserBRD() override;

  void Parse(qeLibBoard* board) override;
  bool Bind() override;

  // Asks a running Parse to give up: the programs it started are ended, its
  // threads joined, and Parse raises. Safe from any thread.
  void RequestStop();
  // How long the first extract run is waited for before it counts as a
  // working program (2000 ms).
  void SetProbeMs(int64_t ms) { nProbeMs = ms; }

  const qePcbTransUtilBRD& GetRecords() const { return utilBRD; }
  int32_t GetLayerCount() const { return nLayerCount; }
  bool IsExtractaMode() const { return bExtracta; }
  // The import's work folder, its program and output paths (set by Parse).
  const std::string& GetWorkFolder() const { return strWorkFolder; }
  const std::string& GetProgramPath() const { return strProgram; }
  std::string GetOutputPath(eBrdOutput output) const;
  std::string GetViewPath(eBrdView view) const;

  // The subclass code of a word, the layer reader's conductor names first.
  uint32_t LookupSubclass(std::string_view word) const;

  // Reads the whole text of one output as its parse thread does; `name`
  // names the file in reports. Tests and the benchmark drive it directly.
  void ReadOutputText(eBrdOutput output, std::string_view text, const qeString& name);
  // The store as binding reads it, and the board Bind fills, for callers
  // that read (or write) the records themselves and then call Bind.
  qePcbTransUtilBRD& EditRecords() { return utilBRD; }
  void AttachForBinding(qeLibBoard* board) { AttachBoard(board); }

  // ---- binding (qePcbParserBRDBind*.cpp). Each step runs on the caller's
  // thread after the records are complete; none stops on a record it
  // cannot bind.
  bool BindStackup();
  bool BindPadShapes();
  bool BindPadstacks();
  bool BindDrill(qeLibStack* stack, const stSTK_BRD& drill);
  bool BindPadRow(qeLibStack* stack, const stPAD_BRD& row);
  bool BindGeometries();
  bool BindComponents();
  bool BindPins();
  bool LinkComponentGeometries();
  bool BindTraces();
  bool BindFills();
  bool PolygonizeBoardOutline();

  // Layer identifier of a CLASS/SUBCLASS pair, the layer made when missing:
  // by the layer table, else by the subclass name, else a user layer
  // (0x11000000 plus a running number) of that name or "USER_%d".
  uint32_t ResolveLayer(uint32_t classCode, uint32_t subclassCode, const qeString& subclassName);
  // The layer of a titled identifier, made when missing; null for 4095 and
  // for identifiers without a title.
  qePcbLayer* EnsureLayer(uint32_t layerId);
  // The entry of a layer name (padstack rows, traces, fills); 0 when none.
  uint32_t LayerOfName(const qeString& name) const;

  // Appends the segments' vertices (a new polygon when `polygon` is null;
  // the caller owns it) and returns the width of the last line or arc.
  static double BuildSegmentPolygon(const qeContainerVector<stEDGE_BRD>& edges, qePolygon*& polygon);
  static bool FillPathShape(const stPOLY_BRD& path, qeGfxShape& shape);
  static bool FillAreaShape(const stSHAPE_BRD& area, qeGfxShape& shape);
  static bool FillFigureShape(const stSYM_BRD& figure, qeGfxShape& shape);
  static bool FillHatch(const stSHAPE_BRD* fill, qeNetHatch* hatch);
  // Fills `label` (a new one when null) from a text record.
  qePcbLabel* MakeLabel(const stTEXT_BRD& text, bool mirror, qePcbLabel* label);

 protected:
  // Reads one output file into the store. Each parse thread calls it for its
  // own output once its extract run has ended.
  virtual void ReadOutput(eBrdOutput output);

 private:
  // ---- extract
  void PrepareExtract();
  void PrepareWorkFolder();
  void WriteExtractViews();
  void SetToolPaths(const std::string& root, const char* subfolder);
  bool ProbeRun();
  bool LayerOutputExists() const;
  void StartExtract(eBrdView view);
  uint32_t RunExtract(eBrdView view);
  std::vector<std::string> ExtractArguments(eBrdView view) const;

  // ---- parse threads
  void RunParseThreads();
  void StartParse(eBrdOutput output);
  uint32_t ParseThread(eBrdOutput output);
  void StopAndJoinAll();
  void RaiseFirstError();
  [[noreturn]] void Raise(const char* key, const char* argument = nullptr) const;

  // A failure found on a reader's thread, raised on the caller's: a raise
  // may show a message box, whose delivery a worker must not wait for.
  struct stBrdFailure {
    const char* key;
  };
  void ReadText(eBrdOutput output, std::string_view text, const qeString& name);

  // ---- record readers (qePcbParserBRDRecords.cpp)
  void ReserveRecords(eBrdOutput output, std::string_view text);
  void ReadLine(eBrdOutput output, const qeBrdPieces& p, stBrdFileContext& ctx);
  void ReadHeaderRecord(const qeBrdPieces& p, stBrdFileContext& ctx);
  void ReadLayerRecord(const qeBrdPieces& p);
  void FinishLayers(stBrdFileContext& ctx);
  void ReadPadstackLine(const qeBrdPieces& p, const stBrdFileContext& ctx);
  void ReadDrillRecord(const qeBrdPieces& p, stSTK_BRD& stack);
  void ReadPadRecord(const qeBrdPieces& p, stSTK_BRD& stack);
  void ReadPinRecord(const qeBrdPieces& p);
  void ReadComponentRecord(const qeBrdPieces& p);
  void ReadGeometryRecord(const qeBrdPieces& p, stBrdFileContext& ctx);
  void ReadTraceRecord(const qeBrdPieces& p, stBrdFileContext& ctx);
  void ReadFillRecord(const qeBrdPieces& p, stBrdFileContext& ctx);
  void ReadShapePadRecord(const qeBrdPieces& p, stBrdFileContext& ctx);
  void ReadShapePadUnit(const qeBrdPieces& p, stBrdFileContext& ctx);
  // Fill a new (default) edge where it lies; `edge` null reads the line
  // for its reports only.
  // A coordinate or size of a record, in `unit` (the board's when not
  // given), kept within the physical range of a design.
  double Length(std::string_view piece, int32_t unit) const;
  double Length(std::string_view piece) const;
  void ReadEdge(const qeBrdPieces& p, stBrdFileContext& ctx, stEDGE_BRD* edge) const;
  void ReadShapePadEdge(const qeBrdPieces& p, stBrdFileContext& ctx, stEDGE_BRD* edge) const;
  void AddFillRectangle(const qeBrdPieces& p, stSHAPE_BRD& fill) const;
  void AddGeometryLine(const qeBrdPieces& p, stBrdFileContext& ctx);
  void AddGeometryShapeEdge(const qeBrdPieces& p, uint32_t role, stBrdFileContext& ctx);
  void AddGeometryFigure(const qeBrdPieces& p, uint32_t kind);
  void AddGeometryText(const qeBrdPieces& p);
  // Graphic-kind and shape-role words, a word the table lacks reported once
  // per file.
  uint32_t LookupReported(eBrdTable table, std::string_view word, stBrdFileContext& ctx) const;

  // Signals the end of one extract run to the readers waiting for it.
  struct Latch {
    std::mutex lock;
    std::condition_variable done;
    bool open = true;
    void Close();
    void Open();
    // True when open; waits at most `ms` (< 0: without limit).
    bool Wait(int64_t ms);
  };

  qePcbTransUtilBRD utilBRD;
  int32_t nLayerCount = 2;
  // Conductor layer names with their numbers, written by the layer reader
  // alone before any reader that looks subclasses up starts.
  std::unordered_map<std::string, uint32_t> mapConductorSubclass;
  // Layer names of the binding (filled by Bind).
  qeContainerMap<qeString, uint32_t> mapLayerName;

  // ---- binding state
  struct stGeomEntry {
    qeLibComp* target;     // a library component, or the board
    qeString key;          // geometry key
    const stGEOM_BRD* record;
  };
  struct stCompEntry {
    qeInstComp* comp = nullptr;
    uint32_t compClass = 0;
    bool bound = false;
  };
  struct stPinEntry {
    std::vector<qeInstPin*> pins;
    bool attached = false;  // the pins belong to a component
  };
  void BindStep(const char* name, bool (qePcbParserBRD::*step)());
  bool BindPinsAndLink();
  qePcbLayer* MakeLayer(uint32_t layerId, const qeString& name);
  uint32_t ItemLayer(uint32_t classCode, uint32_t subclassCode, const qeString& name, bool mirror);
  bool BindLinePath(qeLibComp* target, const stPOLY_BRD* path, bool mirror);
  bool BindShapeItem(qeLibComp* target, const stSHAPE_BRD* area, bool mirror);
  bool BindFigure(qeLibComp* target, const stSYM_BRD* figure, bool mirror);
  void BindPadOfRow(qeLibStack* stack, int32_t use, uint32_t layerId, uint32_t shape,
                    const qeString& shapeName, double width, double height, double offsetX,
                    double offsetY);
  void ReportPad(const char* key, uint32_t layerId, const qeString& stack);
  void AttachPins(const std::string& key, qeInstComp* comp, const stGEOM_BRD* geometry);
  void LocalizeGeometry(const std::string& key, qeLibComp* lib, qeInstComp* comp);
  void NameMechanical(qeInstComp* comp);
  void PlaceComponent(stCompEntry& entry, qePcbLib* lib);
  void EnsureNet(const qeString& name);
  void ReleaseBindingTables();

  int32_t nUserLayer = 0;
  int32_t nMechaComp = 0;
  std::unordered_map<std::string, int32_t> mapHoleCount;
  std::unordered_set<std::string> setPadReported;
  // Creation order: the first pass never follows memory addresses.
  std::vector<stGeomEntry> listGeometry;
  int32_t nBoardGeometry = -1;
  // Geometry keys in byte order, walked so by the second pass.
  std::map<std::string, stCompEntry> mapComponent;
  std::unordered_map<std::string, stPinEntry> mapPins;
  std::unordered_map<std::string, int32_t> mapEditCount;

  // Padstack reader state: the current padstack's first-layer pad record and
  // the record number of its BOTTOM layer.
  stPAD_BRD padFirstLayer;
  int32_t nBottomRecord = 999999999;
  int32_t nShapePadUnit = 0;

  bool bExtracta = false;
  int64_t nProbeMs = 2000;
  std::string strWorkFolder, strProgram, strOutputFolder, strBaseName;
  std::atomic<bool> bStop{false};

  plat::Thread threadExtract[static_cast<int>(eBrdView::Count)];
  Latch latchExtract[static_cast<int>(eBrdView::Count)];
  plat::Thread threadParse[static_cast<int>(eBrdOutput::Count)];
  std::exception_ptr errorParse[static_cast<int>(eBrdOutput::Count)];
};

}  // namespace qeLibrary
