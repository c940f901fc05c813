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
#include <functional>
#include <map>
#include <memory>
#include <set>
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
class qeNetFill;
class qeInstVia;
class qeCadNet;
class qePcbNet;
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
  // Told the number of each check point just before it asks the stop token,
  // so tests can stop the run at any one of them.
  void SetCheckPointObserver(std::function<void(int32_t)> observer) { m_checkPointObserver = std::move(observer); }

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
  void CollectReversedDicBlocks();
  void FindRepeatedPattern();
  void PlaceTargetComponents();
  void CopyTraces();
  void RemoveMismatchNetObjects();
  void PairPortSegments();
  void CreateBridges();
  void RemoveForeignNetObjects();
  void CheckNetNames();
  void CollectGuideExceptions(qeTextMap2<bool>& skip);
  void ReportCompletion();

  // --- Gamma nets, net mapping, net change and reversed routing
  //
  // Of the reference DICs paired with a target DIC, the one farthest from
  // the centre of the reference connectors (the first of equal distances);
  // its partner when `wantReference` is false. Null without a pair.
  qeInstComp* FindFarthestDicPair(bool wantReference) const;
  // A net starting with "/" (not "/N$") that every DIC (their reference
  // partners when `throughPairing`) carries on the pin of the same number.
  bool IsCommonDicNet(const qeInstPin* pin, bool throughPairing) const;
  void GetGammaNetPrefix();
  void CollectTargetGammaNets();
  void CreateNetMappingTable();
  void SelectTargetGroundNet();
  // Two names differing in exactly one place by +/-, P/N, P/M or A/B
  // (ASCII case ignored); compared whole at any length.
  static bool IsDiffPairName(qeString a, qeString b);
  bool MatchDiffPairs(bool requireGroundNeighbour);
  // Pins of the board's components per net name, in one pass.
  static qeTextMap2<int32_t> CountPinsPerNet(const qeLibBoard& board);
  void ChangeNet();
  void ChangeComponentNets(qeInstComp* comp);
  void ChangeNetAtPin(qeString net, int layer, qePoint point);
  void RenameThroughTraces();
  void RenameUnchangedObjects();
  void ReverseSegments();
  // The x of the first target DIC (by object id) whose area touches the
  // object's box; 0 when none does (ReverseSegments then leaves it alone).
  double GetDicMirrorX(const qeCadPcb* object) const;

  // --- Reversed-DIC blocks, repeated DIC pattern, placement and trace copy
  // Reference components, ordered by object id.
  using qeCompSet = std::set<qeInstComp*, qeByObjectId>;
  // Net name to the DIC pin whose net joins two neighbouring DICs.
  using qeSkipNets = qeTextMap2<qeInstPin*>;
  // The nearest pins on either side of the middle of `pins` (ordered by pin
  // number) whose two-pin net reaches a connector of the side; false unless
  // both exist, lie close enough and the two walks are about as long.
  bool FindConnectorPinRange(int side, const qePinList& pins, int32_t& lo, int32_t& hi) const;
  // Adds to `set` the reference components on the pin's net that stand
  // within the DIC's x range `dicBox` and nearer the pin than the connectors.
  void CollectBlockComponents(const qeInstPin* pin, const qeRect& dicBox, qeCompSet* set) const;
  // The distinct net names of the pins, in text order, joined by ",";
  // false only for a null component.
  bool GetNetSignature(const qeInstComp* comp, qeString& out) const;
  // Index in `list` of the first component with q's part name (and, kind 1,
  // its net signature) standing at (dx, dy) from the DIC `d` within 3.0;
  // -1 when none.
  int32_t FindPatternMatch(double dx, double dy, const qeInstComp* q, const qeInstComp* d, const qeCompList* list,
                           int kind) const;
  // Whether a target component is to turn by 180 degrees after its partner:
  // flag 1 for a block member, 0 for a component mirrored on its own.
  bool NeedTurn180(const qeInstComp* target, int flag) const;
  // 1 to 9 as the pin lies left/on/right of and above/on/below the
  // component's origin (row by row from the upper left); 0 for null.
  static int GetPinQuadrant(const qeInstPin* pin, const qeInstComp* comp);
  // The sum A of the copy's mirror (x becomes A - x): the target outline's
  // x1 + x2, or 0 when the two outlines' centres lie on either side of the
  // y axis. Every step that looks for copied routing uses this axis.
  double CopyMirrorAxis() const;
  // The reference nets that join neighbouring paired DICs.
  void CollectInterDicNets(qeSkipNets& skip) const;

  // --- Bridges across the area borders, clean-up and report
  // Bridges one matched pair: `left` ends at bx on its right, `right` at cx
  // on its left. True when made or not to be made, false when it cannot be.
  bool CreateBridge(qeNetSeg* left, qeNetSeg* right, double bx, double cx);
  // Whether the segment's net has an arc among m_mapNetSegs.
  bool NetHasArc(const qeNetSeg* seg) const;
  // Removes unmatched port routing whose net stops inside its area although
  // the facing port carries it.
  void RemoveDanglingPortRouting();
  // Nets taken out of the target's net manager by the foreign-net removal;
  // objects still point at them until the final update relinks the board.
  std::vector<std::unique_ptr<qeCadNet>> m_vecRemovedNets;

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

  // --- Placement and trace copy helpers
  // The target's design net of the name, made and registered when absent;
  // null when the target has no net manager.
  qeCadNet* XFindOrCreateNet(const qeString& name);
  // Mirrors a component's labels about the component's vertical line.
  static void XMirrorLabels(qeInstComp* comp);
  // One reference object copied onto the target (skipped as the copy's
  // rules say).
  void XCopyVia(const qeInstVia& via, double axis, const qeSkipNets& skip);
  void XCopySegment(const qeNetSeg& seg, double axis, const qeSkipNets& skip);
  void XCopyFill(const qeNetFill& fill, double axis, const qeSkipNets& skip);
  // Adds a clone of a segment, arc or fill (of either board) to the target
  // as the target's own: trace and connection links dropped, the target's
  // design net of its name (made when absent) and layer, then reported to
  // NoteRoutingAdded. Every routing clone goes on the target this way.
  void XAddRouting(qePcbNet* clone);
  // The target's padstack of the via's library item, cloned with the pads
  // and holes the target lacks, when the target has none of its name.
  void XAdoptPadstack(const qeInstVia& source);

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
  std::function<void(int32_t)> m_checkPointObserver;
  mutable int32_t m_nCheckPoints = 0;
  // What the run has done to the target, for leaving it whole on a stop.
  bool m_bFollowEditsBefore = false;
  bool m_bTargetChanged = false;
};

// The result texts the main frame shows for a run (wparam: a qeString*), and
// their box styles.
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
