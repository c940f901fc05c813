// qePcbTransUtilMBS: the record store of one BoardStation design, and the
// exchange with a running BoardStation session that asks it for a fresh
// geometry file.
//
// Continuation lines reach the record they belong to through "current"
// records. These are kept as positions in the store's lists, never as
// pointers: the lists grow while a file is read, and a pointer into a grown
// list would dangle. A list sized by its parent's announced count is filled
// by index; an index outside it drops the record.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "formats/boardstation/qeBoardStationRecords.h"
#include "formats/framework/qePcbTransUtil.h"

namespace qeLibrary {

class qeFile;
class qeProcess;

class qePcbTransUtilMBS : public qePcbTransUtil {
 public:
  qePcbTransUtilMBS() = default;
  ~qePcbTransUtilMBS() override;

  // Where the next vertex lines go.
  enum class ePoints { None, Outline, Area, Island };

  // ---- records
  bool AddGeometry(const stGEO_MBS& geometry);
  // The geometry continuation commands add to; null before the first one.
  stGEO_MBS* CurrentGeometry();
  bool AddArc(const stARC_MBS& arc);
  bool AddCircle(const stCIR_MBS& circle);
  stXRF_MBS* SetLayerRef(const stXRF_MBS& ref, int32_t index);
  bool AddWire(const stWIR_MBS& wire, int32_t index);
  bool SetSegment(const stSEG_MBS& segment, int32_t index);
  bool AddFill(const stFIL_MBS& fill);
  bool SetArea(const stARE_MBS& area, int32_t index);
  bool SetThermalTie(const stTTI_MBS& tie, int32_t index);
  bool SetIsland(const stISL_MBS& island, int32_t index);
  stNET_MBS& FindOrAddNet(const std::string& name);
  // Sizes the layer references and wires as a start line announces.
  void PresizeTraces(int32_t layers, int32_t wireTotal);

  stWIR_MBS* CurrentWire();
  stSEG_MBS* CurrentSegment();
  stARE_MBS* CurrentArea();
  std::vector<qePoint>* CurrentPoints();
  ePoints CurrentPointsKind() const { return pointsKind; }

  // Cuts a list whose announced children did not all come to the `received`
  // that did; the answer is how many announced entries were dropped.
  int32_t CutCurrentSegments(int32_t received);
  int32_t CutCurrentPoints(int32_t received);
  int32_t CutCurrentTies(int32_t received);
  int32_t CutCurrentFillAreas(int32_t areasReceived, int32_t islandsReceived);
  int32_t CutLayerRefs(int32_t received);
  int32_t CutWires(int32_t received);

  // ---- session exchange
  // The running session (not owned) and its design folder, which its window
  // title names after nine characters.
  void SetSession(qeProcess* process);
  // Asks the session for its geometry file; `folder` receives the design
  // folder. True when the file was exported, and (with nothing done) when
  // the session's window has closed; the caller then finds no new file.
  bool RequestGeometry(qeFile& folder);
  bool SendIpcRequest();
  bool WaitForGeometry();
  // How long WaitForGeometry polls before giving up.
  void SetGeometryTimeoutMs(int64_t ms) { nGeometryTimeoutMs = ms; }

  // ---- the records
  qeProcess* session = nullptr;
  std::string designFolder;
  double unitFactor = 1.0;
  double originX = 0, originY = 0;
  int32_t layerCount = 0, wireCount = 0;
  int32_t boardIndex = -1;  // -1: no board geometry
  stGEO_MBS stackup;
  std::vector<stPHYLAY_MBS> physicalLayers;
  std::vector<stPINRULE_MBS> pinRules;
  std::vector<stVIARULE_MBS> viaRules;
  std::map<std::string, std::string> pinNets;
  std::vector<stGEO_MBS> geometries;
  std::vector<stCMP_MBS> components;
  std::vector<stXRF_MBS> layerRefs;
  std::vector<stTTT_MBS> traceTypes;
  std::vector<stTET_MBS> tetLines;
  std::vector<stGUI_MBS> guides;
  std::vector<stWIR_MBS> wires;
  std::vector<stFIL_MBS> fills;
  std::vector<stNET_MBS> nets;

  // Current records as positions; -1: none. A current geometry of
  // kStackup is the stack-up geometry.
  static constexpr int32_t kStackup = -2;
  int32_t currentGeometry = -1;
  int32_t currentWire = -1;
  int32_t currentSegment = -1;
  int32_t currentFill = -1;
  int32_t currentArea = -1;
  bool currentAreaS = false;  // the area is an ARS record
  int32_t currentIsland = -1;
  bool currentIslandS = false;
  ePoints pointsKind = ePoints::None;

 private:
  std::string ExchangePath(const char* name) const;
  int64_t nGeometryTimeoutMs = 600000;
};

}  // namespace qeLibrary
