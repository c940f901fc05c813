// qePcbParserMBS: the BoardStation design directory reader.
//
// A design directory holds five data files: geometry ("geoms_ascii"),
// technology, components, traces and nets. The folder test finds them
// through the ".attr" files of the "pcb" subfolder, or else by name pattern
// and content anywhere under the design folder (newest wins). Parse reads
// the nets file on one thread, then the other four on four threads side by
// side, into the records of its store, then binds them into the board.
//
// Threads share the reader without locks: each writes only its own members
// and its own lists of the store, and reads the keyword tables, which never
// change. Board attributes that two threads would write (the components and
// traces files' comments) are collected per thread and applied after the
// join; progress is counted by the threads and reported by the thread that
// runs Parse. A stop request, or an allocation failure in one thread, ends
// all of them; Parse joins every thread it started before it raises.
//
// Failures leave Parse as a thrown unsigned code (QE_MBS_RAISE).
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "formats/boardstation/qeBoardStationKeywords.h"
#include "formats/boardstation/qeBoardStationRecords.h"
#include "formats/boardstation/qeFileBSAttr.h"
#include "formats/boardstation/qePcbTransUtilMBS.h"
#include "formats/framework/qePcbParser.h"
#include "model/qeMgrLayer.h"
#include "platform/thread.h"

namespace qeLibrary {

class qeGfxLabel;
class qeGfxShape;
class qeInstComp;
class qeInstPad;
class qeInstPin;
class qeInstVia;
class qeLibComp;
class qeLibPad;
class qeLibStack;
class qeNetFill;
class qeNetHatch;
class qeNetTie;
class qePcbLib;
class qePolygon;

// The code every failure of the BoardStation reader is raised with.
constexpr uint32_t QE_MBS_RAISE = 0x2000030;

// The five data files; the numbers are the kinds of the folder search.
enum class eMbsFile : int { Tech = 0, Geom = 1, Comps = 2, Traces = 3, Nets = 4, Count = 5 };

// What one file reader knows of the file it reads, for its reports.
struct stMbsFileContext {
  std::string name;
  int32_t line = 0;        // line being read, from 1
  int32_t linesTotal = 0;  // lines of the file
  int32_t skipped = 0;     // lines with a word no table knows
  int32_t truncated = 0;   // announced entries that never came
  int32_t countReports = 0;
};

class qePcbParserMBS : public qePcbParser {
 public:
  explicit qePcbParserMBS(const qeFile& folder);
  ~qePcbParserMBS() override;

  void Parse(qeLibBoard* board) override;
  bool Bind() override;

  // The folder test the open dispatcher asks (quiet, files need not be
  // readable beyond their probes). Registered with SetBoardStationTest.
  static bool IsBoardStationDesign(const qeString& folder);
  static void RegisterFolderTest();

  // True when the five data files were found; settles their paths. With
  // mustExist a missing file raises QE_MBS_RAISE naming it.
  bool IsDesignFolder(bool mustExist);
  bool FindDataFile(eMbsFile kind, std::string& path);
  void FindGeometryFile(std::string& path);
  bool CheckFiles(bool mustExist);
  static bool IsGeometryFile(const std::string& path);
  static bool IsTechnologyFile(const std::string& path);
  static bool IsNetsFile(const std::string& path);
  static bool IsBoardStationFile(const std::string& path);

  // Asks a running Parse to give up; safe from any thread.
  void RequestStop() { bStop = true; }

  const std::string& GetDataPath(eMbsFile kind) const { return dataPath[static_cast<int>(kind)]; }
  const qePcbTransUtilMBS& GetRecords() const { return store; }
  qePcbTransUtilMBS& GetStore() { return store; }
  double GetCompsUnitDivisor() const { return compsUnitDivisor; }
  double GetTracesUnitDivisor() const { return tracesUnitDivisor; }
  const std::map<std::string, int32_t>& GetPhysicalLayerNumbers() const { return mapPhysicalLayerNumber; }
  const std::map<int32_t, uint32_t>& GetLayerIdByNumber() const { return mapLayerIdByNumber; }
  const std::vector<qePoint>& GetPendingPoints() const { return pendingPoints; }
  const stDimTemplateMBS& GetDimensionTemplate() const { return dimensionTemplate; }
  const std::string& GetBoardDefaultPadstack() const { return boardDefaultPadstack; }
  // The board attributes the components and traces files gave ("COMPREM",
  // "TRACEREM", "ST"), applied to the board after the threads have ended.
  const std::string& GetCompsComment() const { return compsComment; }
  const std::string& GetTracesComment() const { return tracesComment; }
  const std::string& GetTracesStart() const { return tracesStart; }
  bool TracesUnitIsMm() const { return tracesUnitMm; }

  // Reads the whole text of one data file as its thread does; `name` names
  // the file in reports. Tests, the fuzz harness and the benchmark drive it.
  void ReadText(eMbsFile kind, std::string_view text, const std::string& name);

  // The layer id of a layer name (mode 0: a sided name without suffix is the
  // top side; 1: the class alone), registering the side layers and user
  // layers the name asks for. `extra` may name a registered layer.
  uint32_t ResolveLayerName(const std::string& name, int mode, const std::string& extra = std::string());
  void RegisterLayer(const std::string& name, uint32_t id);
  bool BindLayer();
  // The layers the reader registers into: the board's, or its own before a
  // board is attached.
  qeMgrLayer& Layers() { return pMgrLayer != nullptr ? *pMgrLayer : ownLayers; }

  // A pad placed at the origin of the item on the layer, for the geometry
  // binding; null for a null item. The caller owns the pad.
  static qeInstPad* CreatePadInstance(qePcbLib* item, uint32_t layerId);

  // Attaches the board and binds what ReadText has read, as Parse does
  // after its threads; for tests, the fuzz harness and the benchmark.
  bool BindBoard(qeLibBoard* board);

  // ---- bind steps after the layers; each returns true (BindNet false
  // without a net manager).
  bool BindGeometry();
  bool BindTech();
  bool BindComponent();
  bool BindTrace();
  bool BindVia();
  bool BindFill();
  bool BindThermalTie();

  // A via key of the traces: kept as its parts, so that no name is cut or
  // split at a blank. Ordered as the text "%s %s %.5f %.5f" of the net name
  // (blanks as "="), the padstack name and the two coordinates would order.
  struct stViaKey {
    std::string text;  // the formatted key, for the order
    std::string netName, padstack;
    double x = 0, y = 0;
    bool operator<(const stViaKey& o) const {
      if (text != o.text) return text < o.text;
      if (netName != o.netName) return netName < o.netName;
      return padstack < o.padstack;
    }
  };
  using ViaLayerMap = std::map<stViaKey, std::vector<std::pair<uint32_t, uint32_t>>>;
  const ViaLayerMap& GetViaLayers() const { return mapViaLayers; }
  double GetUnitFactor() const { return unitFactor; }

  // Token-count check: false when below the minimum (reported); above the
  // maximum (or the minimum, when the maximum is 0) is reported, true.
  bool CheckTokenCount(stMbsFileContext& ctx, std::string_view line, size_t count, size_t min, size_t max);

 protected:
  // Reads one data file into the store; each parse thread calls it once.
  // A test may replace it to stand for a failing or slow reader.
  virtual void ReadDataFile(eMbsFile kind);
  bool StopRequested() const { return bStop.load(std::memory_order_relaxed); }

 private:
  struct stFoundFile {
    std::string path;
    std::string name;
  };
  const std::vector<stFoundFile>& FolderFiles();
  void WalkFolder(const std::string& folder, std::vector<std::string>& visited, int depth);
  [[noreturn]] void Raise(const char* key, const char* argument = nullptr) const;
  void RunThreads();
  void StartThread(eMbsFile kind);
  uint32_t ThreadProc(eMbsFile kind);
  void ApplyCollected();
  void ReportFile(const stMbsFileContext& ctx) const;

  // ---- geometry file (qePcbParserMBSGeom.cpp)
  void ReadGeomText(std::string_view text, stMbsFileContext& ctx);
  void ReadGeomLine(std::string_view line, stMbsFileContext& ctx);
  void ReadCreateGeometry(const std::vector<std::string>& a, uint32_t code);
  void ReadAdd(const std::vector<std::string>& a);
  void ReadInternalName(const std::vector<std::string>& a);
  void ReadSelectPoint(const std::vector<std::string>& a);
  void ReadPage(const std::vector<std::string>& a);
  void ReadArc(const std::vector<std::string>& a);
  void ReadCircle(const std::vector<std::string>& a);
  void ReadPath(const std::vector<std::string>& a);
  void ReadPolygon(const std::vector<std::string>& a);
  void ReadText(const std::vector<std::string>& a);
  void ReadAttribute(const std::vector<std::string>& a);
  void ReadAddDimension(const std::vector<std::string>& a);
  void ReadTemplateDimension(const std::vector<std::string>& a);
  void ReadPointList(const std::string& argument, bool append);
  void SetTerminal(const std::string& argument, const qePoint& p);
  qePoint GetTerminal(const std::string& argument);

  // ---- technology, nets and components files (qePcbParserMBSFiles.cpp)
  void ReadTechText(std::string_view text, stMbsFileContext& ctx);
  void ReadNetsText(std::string_view text, stMbsFileContext& ctx);
  void ReadCompsText(std::string_view text, stMbsFileContext& ctx);
  void ReadPhysicalLayer(const std::vector<std::string>& a, std::string_view line, stMbsFileContext& ctx);
  void ReadViaRule(const std::vector<std::string>& a, std::string_view line, stMbsFileContext& ctx);
  void ReadPinRule(const std::vector<std::string>& a, std::string_view line, stMbsFileContext& ctx);
  void ReadNet(std::vector<std::string>& t, std::string_view line, stMbsFileContext& ctx);
  void ReadComponent(const std::vector<std::string>& t, std::string_view line, stMbsFileContext& ctx);
  void ReadRefLoc(const std::string& value, stCMP_MBS& cmp);

  // ---- traces file (qePcbParserMBSTraces.cpp)
  void ReadTracesText(std::string_view text, stMbsFileContext& ctx);

  // ---- geometry binding (qePcbParserMBSBindGeom.cpp)
  void BindGeometryContent(qePcbLib* object, const stGEO_MBS& record);
  uint32_t ElementLayer(const std::string& layer, bool shape);
  void PlaceShape(qePcbLib* object, qeGfxShape* shape, uint32_t layerId, const std::string& layerText);
  void BindArc(qePcbLib* object, const stARC_MBS& r);
  void BindCircle(qePcbLib* object, const stCIR_MBS& r);
  void BindPath(qePcbLib* object, const stPATH_MBS& r);
  void BindPolygon(qePcbLib* object, const stPOLY_MBS& r);
  void BindText(qePcbLib* object, const stTEXT_MBS& r);
  void BindDimension(qePcbLib* object, const stDIM_MBS& r);
  bool BindAttribute(qePcbLib* object, const stGEO_MBS& record, const stATTR_MBS& r);
  bool BindFixedComponent(qeLibComp* comp, const stATTR_MBS& r);
  bool BindTerminalDrill(qeLibStack* stack, const stATTR_MBS& r);
  bool BindDrillDefinition(qeLibComp* comp, const stGEO_MBS& record, const stATTR_MBS& r, bool plated);
  bool BindPinDefinition(qeLibComp* comp, const stGEO_MBS& record, const stATTR_MBS& r);
  void BindArea(qePcbLib* object, const stATTR_MBS& r);
  void SetDefaultPadstack(qeLibComp* comp);
  void BindAdds(qePcbLib* object, const std::vector<stADD_MBS>& adds);
  void AddMechaComp(qePcbLib* owner, qeLibComp* lib, const stADD_MBS& add);
  void AddMechaPin(qePcbLib* owner, qeLibStack* stack, const stADD_MBS& add);
  qeLibPad* PadstackLayerPad(qeLibStack* stack, const std::string& layerText);
  void AddShapeToPadstack(qeLibStack* stack, qeGfxShape* shape, uint32_t layerId, const std::string& layerText);
  void AddTextToPadstack(qeLibStack* stack, qeGfxLabel* label, uint32_t layerId, const std::string& layerText);
  // False (reported) when placing `added` into `owner` would make a library
  // component hold itself, directly or through others.
  bool AcceptPlacement(const qePcbLib* owner, const qePcbLib* added, const std::string& how);
  bool ContainsRefDes(const qeLibComp* comp, const std::string& refDes) const;

 public:
  static qePolygon* BuildPolygon(const std::vector<qePoint>& points);
  static qePolygon* BuildCenterArc(const qePoint& c, const qePoint& s, const qePoint& e);
  static qePolygon* BuildThreePointArc(const qePoint& p1, const qePoint& p2, const qePoint& p3);

 private:
  // ---- technology and components (qePcbParserMBSBindComp.cpp)
  void CopyGeometryChildren(qeInstComp* comp, qeLibComp* lib);
  void CopyGeometryPin(qeInstComp* comp, const qeInstPin& pin);
  void CopyGeometryText(qeInstComp* comp, const qePcbLib& lib, const qeCadPcb& label);
  void CopyGeometryDimension(qeInstComp* comp, const qeCadPcb& dimension);
  void AssignReferenceLayers(const stGEO_MBS& record, std::vector<stREF_MBS>& refLocations);
  void AddReferenceLabels(qeInstComp* comp, const std::vector<stREF_MBS>& refLocations);
  void EnsureNet(const std::string& name);

  // ---- routing (qePcbParserMBSBindRoute.cpp)
  bool BindTieDefinitions();
  bool BindNet();
  bool ConnectThermalTies();
  std::vector<qeInstVia*> CreateVias(const std::vector<std::pair<uint32_t, uint32_t>>& pairs,
                                     const std::string& padstack);
  qeNetFill* BuildFill(const stFIL_MBS& r, qeNetHatch* hatch);
  qeNetHatch* BuildHatch(const stFIL_MBS& r);
  qeCadPcb* BuildCutout(const stFIL_MBS& r);
  qeNetTie* BuildThermalTie(const stTTI_MBS& r, uint32_t layerId);
  uint32_t LayerOfNumber(int32_t number);

  // ---- members
  qePcbTransUtilMBS store;
  const qeBoardStationKeywords& keywords;
  double compsUnitDivisor = 100000.0;
  double tracesUnitDivisor = 100000.0;
  qeFileBSAttr techAttr, tracesAttr, compsAttr, netsAttr;
  std::string dataPath[static_cast<int>(eMbsFile::Count)];

  // geometry reader state; it carries over from one geometry to the next
  std::vector<qePoint> pendingPoints;
  double templatePathWidth = 0;  // before any width command: 0
  // A coordinate or size of the geometry being read, in its page's unit,
  // and one of the components or traces files, in millimetres: each kept
  // within the physical range of a design.
  double GeomLength(std::string_view token);
  double FileLength(double millimetres) const;
  std::string templateLayer;
  stDimTemplateMBS dimensionTemplate;
  qePoint currentPoint;
  std::map<int32_t, qePoint> terminalPoints;
  std::string boardDefaultPadstack;

  // binders' state
  std::map<std::string, int32_t> mapPhysicalLayerNumber;
  std::map<int32_t, uint32_t> mapLayerIdByNumber;
  std::map<std::string, std::string> mapArtworkConductor;
  int32_t nUserLayerCount = 0;
  std::string traceNetName;
  qeMgrLayer ownLayers;

  // geometry, component and routing binding
  std::map<std::string, int32_t> mapGeometryIndex;
  std::map<const qePcbLib*, int32_t> mapMechaCompCount, mapMechaPinCount;
  std::map<std::string, bool> mapFixedReference;
  std::map<uint32_t, bool> mapSideFollowingText;
  // Library components placed into others, owner -> placed, for the refusal
  // of a component that would hold itself.
  std::map<const qePcbLib*, std::set<const qePcbLib*>> mapPlacedInside;
  std::map<const qeLibComp*, qeLibStack*> defaultStacks;
  int32_t boardUnit = 1;  // millimetres until a board geometry names its unit
  double unitFactor = 1.0;  // millimetres to the board unit
  qeLibComp* pBoardGeometry = nullptr;
  ViaLayerMap mapViaLayers;
  int32_t nDroppedRules = 0, nRefusedAdds = 0, nOutsideTieTypes = 0, nClampedDecimals = 0;

  // what the components and traces threads collect for the board
  std::string compsComment, tracesComment, tracesStart;
  bool tracesUnitMm = false;
  bool geometryGiven = false;

  // threads
  std::atomic<bool> bStop{false};
  std::atomic<bool> bAllocFailed{false};
  std::atomic<int32_t> nThreadSteps{0};
  plat::Thread threads[static_cast<int>(eMbsFile::Count)];

  // folder search, made once per reader
  bool bFolderListed = false;
  bool bReportLinks = false;
  std::vector<stFoundFile> folderFiles;
};

}  // namespace qeLibrary
