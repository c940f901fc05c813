// qePairPcb, the engine that places and routes a target board after a
// reference board: it pairs the connectors, the driver ICs (DICs) and the
// remaining components of the two boards, parks and then places the target's
// components after their partners and rebuilds the target's routing from the
// reference.
//
// One run is one object: set the two boards, call PairPcb once, destroy it.
// The run changes the target board in place from the clean-up step on; a run
// that stops earlier leaves both boards as they were.
//
// Maps keyed by design objects order their keys by object id, not by
// address, and every sort is stable, so two runs over the same boards make
// the same pairs in the same order.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "foundation/qeString.h"
#include "geometry/qePoint.h"
#include "geometry/qeRect.h"
#include "platform/thread.h"
#include "platform/window.h"

namespace qeLibrary {

class qeCadPcb;
class qeInstComp;
class qePairPointIndex;
class qeInstPin;
class qeLibBoard;
class qeNetSeg;
class qeObject;
class qePolygon;

// Orders design objects by their process-wide id (null first).
struct qeByObjectId {
  bool operator()(const qeObject* a, const qeObject* b) const;
};
// Orders texts byte by byte as unsigned bytes (case-sensitive).
struct qeByText {
  bool operator()(const qeString& a, const qeString& b) const;
};

template <class K, class V>
using qeObjMap = std::map<K, V, qeByObjectId>;
template <class V>
using qeTextMap2 = std::map<qeString, V, qeByText>;

using qePinList = std::vector<qeInstPin*>;
using qeCompList = std::vector<qeInstComp*>;

class qePairPcb {
 public:
  // Board selectors of the collection and lookup operations.
  static constexpr int TARGET = 0;
  static constexpr int REFERENCE = 1;
  // Progress positions run from 1 to this.
  static constexpr int32_t PROGRESS_TOTAL = 17;
  // Design-unit distances and counts the pairing rests on.
  static constexpr int32_t POWER_NET_PINS = 25;
  static constexpr double CONNECTOR_GAP = 20.0;
  static constexpr double RECT_TOLERANCE = 4e-6;

  qePairPcb();
  // The engine over a target board; the caller appends the reference board
  // to m_vecRefBoards.
  explicit qePairPcb(qeLibBoard* target);
  ~qePairPcb();
  qePairPcb(const qePairPcb&) = delete;
  qePairPcb& operator=(const qePairPcb&) = delete;

  // Runs all steps in order; true when the run reached its end. A stop
  // request answers false after one log line. A raised error (an unsigned
  // code) passes through to the caller once the target's derived data is
  // whole again.
  bool PairPcb();

  // Asked between steps and between components.
  void SetStopToken(const plat::StopToken& token) { m_stop = token; }

  // --- Collections and classes
  void CollectComponents(int side);
  void CollectNetPins(int side);
  void CollectGeometryGroups(int side);
  bool IsConnector(const qeInstComp* comp) const;
  bool IsDriverIC(const qeInstComp* comp) const;
  bool IsPowerPin(const qeInstPin* pin) const;
  void PickDicReplacementGeometry();
  bool CollectConnectorsAndDics(int side);

  // --- Connector search and pairing
  bool SearchConnectors();
  void SortPinsByNumber(qePinList& pins, bool descending) const;
  int32_t ScoreConnectorMatch(const qePinList& refPins, const qePinList& tarPins) const;
  qeInstComp* FindDicThroughNet(const qeInstPin* pin, int side) const;
  bool RegisterPair(qeInstComp* target, qeInstComp* reference);

  // --- DIC pairing, areas and orientation
  bool PairDics();
  void ClassifyDicOrientation();
  void CollectDicAreas(int side);

  // --- Pin pairing tests
  bool PairByPin(qeInstPin* tarPin, qeInstPin* refPin, int kind, qeInstComp* anchor);
  bool NeighboursMatch(const qeInstPin* tarPin, const qeInstPin* refPin, int kind) const;
  bool IsPowerNetPair(qeString tarNet, qeString refNet) const;
  bool IsInDicArea(const qeInstComp* comp, qeInstComp* refDic) const;
  qeInstComp* FindPartnerOnTwoPinNet(const qeInstPin* pin, int side) const;
  void CollectPinsByX(const qeInstComp* comp, qePinList* pins, bool descending) const;

  // --- Target preparation
  void DeleteTargetObjects();
  static void MirrorPolygonX(double axis, qePolygon* polygon);
  void CopyReferenceOutline();
  void ZeroPlace();

  // --- Class passes
  void PairZeroPinComponents();
  void PairGaskets();
  void PairPowerComponents();
  void PairHalfPowerComponents(int level);
  void PairOnePinComponents();
  void PairOnePinNeighbours(qeInstPin* tarPin, qeInstPin* refPin);
  bool IsGasket(const qeInstComp* comp) const;

  // --- Net walks
  void PairByNetLevel(int level);
  void PairConnectorSide();
  void PairAlongNets(const qePinList* tarPins, const qePinList* refPins, int level, qeInstComp* seed);

  // --- Areas, flip, ports, routing walks and removal at unpaired parts
  //
  // Routing is found by place through an index of segment ends and via
  // origins, built on the first query; every step that adds, cuts, moves or
  // deletes routing on the target tells it through the three Note calls.
  static constexpr double TOUCH = 9e-5;
  static constexpr double PORT_INSET = 2.0;
  // Left and right port x of an area: every step computes them this way so
  // equal ports are equal doubles.
  static double LeftPortX(const qeRect& area) { return area.GetMinX() + PORT_INSET; }
  static double RightPortX(const qeRect& area) { return area.GetMaxX() - PORT_INSET; }
  void BuildAreas();
  void DivideObjectsByArea();
  void FlipObjects();
  void GeneratePortList();
  void DecideSweepDirection();
  // The x sum A of the trace copy's mirror (x goes to A - x): 0 when the two
  // outline centres lie on opposite sides of x = 0 (their product below 0 by
  // more than the rectangle tolerance), else the target outline's x1 + x2.
  double TraceMirrorSum() const;
  void RemoveUnpairedComponentRouting();
  qeInstComp* FindDicForReferenceComponent(const qeInstComp* comp) const;
  void RemoveRoutingAtPin(const qeInstPin* pin, const qePoint& point);
  // Vias, segments, wires and arcs of the target touching the point, in
  // child order.
  void CollectObjectsAtPoint(qePoint point, std::vector<qeCadPcb*>& out);
  // The routing of the segment's own net joined to it end to end.
  void CollectConnectedRouting(qeNetSeg* seg, std::vector<qeCadPcb*>* list);
  void WalkConnectedRouting(std::vector<qeCadPcb*>* list, qeNetSeg* seg, qePoint from);
  // Follows a single chain from the segment entered at `from` up to a via,
  // a branch or a dead end (or a vertical segment).
  void WalkRouting(std::vector<qeCadPcb*>* list, qeNetSeg* seg, qePoint from, bool stopBeforeVertical, bool addStopVia);
  // Follows the whole trace through vias; false, with the list emptied, at
  // a branch.
  bool WalkThroughTrace(std::vector<qeCadPcb*>* list, qeNetSeg* seg, qePoint from);
  // Takes the listed objects out of the ports and the divided segments and
  // deletes them from the target in one pass over its children.
  void DeleteCollectedRouting(const std::vector<qeCadPcb*>& list);
  void NoteRoutingAdded(qeCadPcb* object);
  void NoteRoutingMoved(qeCadPcb* object);
  void NoteRoutingRemoved(qeCadPcb* object);
  // The index, built on first use; null before.
  const qePairPointIndex* GetPointIndex() const { return m_pPointIndex.get(); }

  // --- Steps that later work fills in; each runs at its place in the run.
  void CollectReversedDicBlocks() {}
  void FindRepeatedPattern() {}
  void PlaceTargetComponents() {}
  void GetGammaNetPrefix() {}
  void CreateNetMappingTable() {}
  void CopyTraces() {}
  void ChangeNet() {}
  void ReverseSegments() {}
  void RemoveMismatchNetObjects() {}
  void PairPortSegments() {}
  void CreateBridges() {}
  void RemoveForeignNetObjects() {}
  void CheckNetNames() {}
  void CollectGuideExceptions(qeTextMap2<bool>& /*skip*/) {}
  void ReportCompletion() {}

  // The partner of a component, or null.
  qeInstComp* PartnerOfTarget(const qeInstComp* target) const;
  qeInstComp* PartnerOfReference(const qeInstComp* reference) const;
  // Number of recorded pairs (entries of m_mapRefToTar).
  int32_t PairCount() const { return static_cast<int32_t>(m_mapRefToTar.size()); }

  // Reports one log line ("Information %s" at message level).
  static void Log(const qeString& text);
  static void LogF(const char* format, ...) __attribute__((format(printf, 1, 2)));

  // --- Members (the names the later steps use)
  qeLibBoard* m_pTarBoard = nullptr;
  qeLibBoard* m_pRefBoard = nullptr;
  std::vector<qeLibBoard*> m_vecRefBoards;
  qePinList m_vecTarConnPins;
  qePinList m_vecRefConnPins;
  qeCompList m_vecTarConn;
  qeCompList m_vecRefConn;
  qeCompList m_vecTarComp;
  qeCompList m_vecRefComp;
  qeObjMap<const qeInstComp*, qeInstComp*> m_mapTarToRef;
  qeObjMap<const qeInstComp*, qeInstComp*> m_mapRefToTar;
  qeObjMap<const qeInstComp*, qeInstPin*> m_mapTarAnchorPin;
  qeObjMap<const qeInstComp*, qeInstPin*> m_mapRefAnchorPin;
  qeTextMap2<qePinList> m_mapTarNetPins;
  qeTextMap2<qePinList> m_mapRefNetPins;
  qeTextMap2<qeCompList> m_mapTarGeomComps;
  qeTextMap2<qeCompList> m_mapRefGeomComps;
  qeObjMap<const qeInstComp*, bool> m_mapDicSameDir;
  qeObjMap<const qeInstComp*, qeRect> m_mapTarDicArea;
  qeObjMap<const qeInstComp*, qeRect> m_mapRefDicArea;
  qeTextMap2<bool> m_mapTarPairNets;
  qeTextMap2<bool> m_mapRefPairNets;
  std::unique_ptr<std::vector<qeString>> m_pTarGammaNets;
  qeTextMap2<bool> m_mapTarDicGeom;
  qeTextMap2<bool> m_mapRefDicGeom;
  qeCompList m_vecTarDic;
  int32_t m_nTarCompCount = 0;
  int32_t m_nRefCompCount = 0;
  std::vector<qeRect> m_vecAreas;
  std::map<double, std::vector<qeNetSeg*>> m_mapPorts;
  std::vector<qeNetSeg*> m_listDividedSegs;
  qeTextMap2<bool> m_mapTarNetNames;
  qeTextMap2<qeString> m_mapNetMap;
  qeTextMap2<qeString> m_mapTarNetRenames;
  qeString m_strGroundNet;
  qeString m_strGammaPrefix;
  bool m_bConnMode = false;
  bool m_bDicMode = false;
  qeObjMap<const qeInstComp*, bool> m_mapEdgeConn;
  qeInstComp* m_pMainConn = nullptr;
  qeObjMap<const qeCadPcb*, bool> m_mapChangedObjs;
  bool m_bSameDirConn = false;
  qeObjMap<const qeInstComp*, bool> m_mapFreeComps;
  qeObjMap<const qeInstComp*, bool> m_mapRevDicBlock;
  bool m_bSweepForward = true;
  qeObjMap<const qeNetSeg*, bool> m_mapCrossedBridges;
  qeObjMap<const qeNetSeg*, qeNetSeg*> m_mapPortPairs;
  qeObjMap<const qeInstComp*, qePinList> m_mapCompPins;
  qeString m_strDicGeometry;
  qeTextMap2<std::vector<qeNetSeg*>> m_mapNetSegs;

 private:
  // Thrown by XCheckStop; PairPcb turns it into false.
  struct StopRequested {};
  bool XRun();
  void XCheckStop() const;
  void XProgress(int32_t position) const;
  // Trace grouping, net links, box and quadtree of the target, then the
  // follow-edits flag cleared again.
  void XRefresh();
  // The end-of-run update of the target's derived data.
  void XUpdateTarget(const qeTextMap2<bool>* skip);
  qeTextMap2<qePinList>& XNetPins(int side) { return side == TARGET ? m_mapTarNetPins : m_mapRefNetPins; }
  const qePinList* XFindNet(int side, const qeString& net) const;

  // Removes and deletes target children in one pass and one compaction;
  // segments leave the ports and the divided segments first.
  void XRemoveRouting(const std::vector<qeCadPcb*>& objects);
  qePairPointIndex& XPointIndex();
  // While set, removals leave their slots empty and the step closes them
  // once at its end: the slots of the children are looked up here instead
  // of by a pass over the children per removal.
  void XBeginDeferredRemoval();
  void XEndDeferredRemoval();
  std::unique_ptr<qePairPointIndex> m_pPointIndex;
  std::unique_ptr<std::unordered_map<const qeCadPcb*, int32_t>> m_pChildSlots;
  // How often each segment stands in the divided list, while deferring: a
  // removal passes over the list only when it holds a removed segment.
  std::unique_ptr<std::unordered_map<const qeCadPcb*, int32_t>> m_pDividedCount;
  bool m_bFollowEditsDeferred = false;

  plat::StopToken m_stop;
  // What the run has done to the target, for leaving it whole on a stop.
  bool m_bFollowEditsBefore = false;
  bool m_bTargetChanged = false;
};

// The result texts the main frame shows for a run, and their box styles.
constexpr uint32_t QE_MSG_PAIRPCB_RESULT = 0x0BDA;
constexpr intptr_t QE_PAIRPCB_STYLE_SUCCESS = 0x40;
constexpr intptr_t QE_PAIRPCB_STYLE_FAIL = 0x10;

enum class qePairPcbOutcome { Success, Failure, Stopped };

// One run over the two boards as the ribbon command's worker makes it: an
// engine on this stack, a raised error or any other exception counted as a
// failure. Unless stopped, the result goes to `frame` as 0x0BDA (wparam: the
// text, lparam: the box style), sent synchronously; no frame, no message.
qePairPcbOutcome qeRunPairPcb(qeLibBoard* target, qeLibBoard* reference, plat::WindowHandle frame,
                              const plat::StopToken& stop);

// Starts qeRunPairPcb on `worker`; false when the worker is already busy.
// The boards must outlive the run.
bool qeStartPairPcb(plat::Thread& worker, qeLibBoard* target, qeLibBoard* reference, plat::WindowHandle frame);

}  // namespace qeLibrary
