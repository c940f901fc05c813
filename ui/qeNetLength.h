// qeNetLength: the net-length engine. It measures the connections of a board
// from the objects selected on it, without any window:
//  - Connection mode (1): per selected net one start pin, then for every
//    other pin of the net the shortest way over the net's traces (routed
//    segments and unrouted guides), continued behind series passive parts;
//  - Segment mode (3): per net touched by the selection the sum of its
//    selected segments, or of all its segments when the net is selected.
// Results stay in groups (group key -> items) until the next run or Clear.
// User-interface thread only.
#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

#include "foundation/qeContainerMap.h"
#include "foundation/qeContainerVector.h"
#include "foundation/qeString.h"
#include "geometry/qePoint.h"
#include "model/qeLibBoard.h"
#include "ui/qeNetLengthResultItem.h"

namespace qeLibrary {

class qeCadNet;
class qeInstComp;
class qeInstPin;
class qeInstVia;
class qeLibComp;
class qeNetSeg;
class qeNetTrace;
struct qeNetLengthWalk;
struct qeNetLengthWalkNet;
class qeInstPin;
class qeNetTrace;

// One step a walk may take from where it stands: onto the trace at
// `index`, entered at its first segment or its last, to `far` on
// `farLayer`, reaching the pin there (null for none).
struct qeNetLengthStep {
  int32_t index = -1;
  bool enteredAtFirst = true;
  qePoint far;
  int32_t farLayer = 0;
  qeInstPin* reached = nullptr;
};

// The shortest walks from one pin over its net's traces: node 0 is the
// pin, every other node a step from its parent; for every pin reached, the
// node of its shortest arrival.
struct qeNetLengthTree {
  struct Node {
    int32_t state;  // trace * 2 + entered at its last segment; -1 at the pin
    int32_t parent;
    int32_t trace;
    qePoint at;
    int32_t layer;
    qeInstPin* reached;
  };
  std::vector<Node> nodes;
  std::map<const qeInstPin*, int32_t> reached;
};

class qeNetLength {
 public:
  using ItemVector = qeContainerVector<qeNetLengthResultItem*>;
  using Groups = qeContainerMap<qeString, ItemVector*>;
  using PinSet = std::set<qeInstPin*, qeObjectIdLess>;
  using NameSet = std::set<qeString>;
  using PinList = qeContainerVector<qeInstPin*>;

  static constexpr int MODE_CONNECTION = 1;
  static constexpr int MODE_SEGMENT = 3;
  // The ways from a pin over its own net are one tree of shortest walks,
  // whatever the net's size. Behind a series part a walk continues a path
  // that may not be stepped on again, searched per target; that search is
  // bounded:
  // Nested traces one search may follow before it gives up on a target.
  static constexpr int MAX_DEPTH = 200;
  // Traces one search may step onto before it gives up on a target: a mesh
  // of routing has more simple paths than any run can try.
  static constexpr int32_t DEFAULT_EXPANSION_LIMIT = 100000;

  qeNetLength();
  qeNetLength(const qeNetLength&) = delete;
  qeNetLength& operator=(const qeNetLength&) = delete;
  virtual ~qeNetLength();

  qeLibBoard* GetBoard() const { return board; }
  // Not owned; set before each run.
  void SetBoard(qeLibBoard* design) {
    board = design;
    m_scan.reset();
  }

  // One measurement of the board's selection in the current mode; the
  // results replace the previous ones. Nothing without board, net manager
  // or selection; any mode but 1 and 3 gives no result.
  void Run();
  // Deletes every result and every temporary trace of the last run.
  void Clear();
  // The results by group key, in key order.
  Groups::Iterator GetResultGroups() const { return groups.GetIterator(); }
  // The items under a key; null when there is no such group.
  const ItemVector* FindGroup(const qeString& key) const { return groups.Lookup(key); }
  // Puts the path segments, then the pins, then the vias of one result
  // into the board's selection; nothing for an unknown key or index.
  void SelectResultItem(const qeString& key, int32_t index);

  // Searches of the last run that stopped at the depth or expansion limit.
  int32_t GetCutSearchCount() const { return m_cutSearches; }
  // Steps the last run's walks took (each a trace stepped onto): the
  // measure of its work, which grows with the net's traces and pins, not
  // with their product.
  int64_t GetStepCount() const { return m_steps; }
  void SetExpansionLimit(int32_t limit) { m_expansionLimit = limit; }
  // Searches every target of a pin on its own (bounded by the limits
  // above) instead of reading all of them off one tree of shortest walks:
  // the way of earlier versions, kept for the benchmark that compares the
  // two.
  void SetSearchPerTarget(bool on) { m_searchPerTarget = on; }
  // Runs over at most this many nets find each net's pins and traces by a
  // scan instead of mapping the whole board; the results are the same.
  void SetScanLimit(size_t nets) { m_scanLimit = nets; }

  // Connection analysis: how series parts shape a connection.
  // The net registered under the name carries the power flag.
  bool IsPowerNet(const qeString& netName) const;
  // The pin, or null without board or when it has no net or a power net.
  qeInstPin* FilterPartnerPin(qeInstPin* pin) const;
  // The pin's placed two-pin part ties its other pin to a power net.
  bool IsPullComponentPin(const qeInstPin* pin) const;
  // The pin on the other side of a series part (two pins in line, three in
  // line, or an eight-pin network in two rows); null when none.
  qeInstPin* FindSeriesPartner(const qeInstPin* pin) const;
  // Whether a part between nets A and B is followed: not when every part on
  // A has an identical twin on B (parallel parts).
  bool AcceptsSeriesLink(const qeString& netA, const qeString& netB) const;
  // Adds the net's pins and names, and those of the nets behind accepted
  // series parts, to the sets.
  void CollectConnection(const qeCadNet* net, PinSet& pins, NameSet& names) const;
  // The pin a connection is measured from; fills both sets.
  qeInstPin* ChooseStartPin(const qeCadNet* net, PinSet& pins, NameSet& names) const;
  // The name with most letters other than N/n; empty when none has any.
  qeString ChooseConnectionName(const NameSet& names) const;
  // The library component's pins in child order.
  static void CollectLibraryPins(PinList& pins, const qeLibComp* library);

  // Segment-end tests of the walk: 1 when the segment's start, 2 when its
  // end lies at the point and connects on the layer; 0 otherwise.
  int GetSegmentEndAt(const qePoint& point, const qeNetSeg* segment, int32_t layer) const;
  bool IsSegmentEndAt(const qePoint& point, const qeNetSeg* segment, int32_t layer, int end) const;
  // The first pin (or via) on the segment's net among the objects that
  // meet at that end of it.
  static qeInstPin* FindPinAtSegmentEnd(const qeNetSeg* segment, int end);
  static qeInstVia* FindViaAtSegmentEnd(const qeNetSeg* segment, int end);

  // Options, edited directly by the net-length page and its preference
  // dialog.
  int mode = MODE_CONNECTION;
  int disablePullComponents = 0;
  int disableSinglePinComponents = 0;
  int includeSeriesComponents = 1;
  int lengthOrder = 0;
  int propagationDelay = 0;
  double dielectricConstant = 4.2;
  double visDelay = 0.024;
  int realTime = 1;
  qeContainerMap<int32_t, bool> layersWithoutLength;

 private:
  using WalkNetMap = std::map<std::string, std::unique_ptr<qeNetLengthWalkNet>>;

  // The registered, non-power names of the selected nets, pins, vias and
  // segments.
  NameSet CollectSelectedNames() const;
  void MeasureConnections(const NameSet& names);
  void MeasureNet(const qeCadNet* net);
  void MeasureSegments();
  void Finish();
  void RemoveSupersededItems();
  ItemVector* GroupFor(const qeString& key);
  qeNetLengthResultItem* NewItem(ItemVector* group, qeInstPin* start, const qeString& netName,
                                 const qeString& name, const qeContainerVector<qeString>& names);
  const PinList* PinsOf(const qeString& netName) const;
  // The selected parts, most pins first (selection order on equal counts).
  std::vector<const qeInstComp*> SelectedParts() const;

  // The traces and guides a walk of the net may use, built once per run.
  qeNetLengthWalkNet* CollectNetTraces(const qeString& netName);
  void IndexWalkableTraces();
  // The traces and guides of one folded name, in child order.
  void ScanWalkableTraces(const std::string& key, std::vector<qeCadPcb*>& found) const;
  // One search from a pin towards a target pin.
  void WalkFrom(qeInstPin* from, qeInstPin* target, qeInstPin* start, qeNetLengthResultItem* item,
                ItemVector* group, qeNetLengthWalkNet* net, const qeContainerVector<qeNetTrace*>& path);
  void WalkTraces(const qePoint& point, int32_t layer, qeNetLengthWalk& walk, int32_t previous);
  // The steps a walk from `start` may take at `point` on `layer`, having
  // come over the trace `previous` (-1: none): towards `target` nearest
  // first, or in the net's order without one.
  void XSteps(qeNetLengthWalkNet& net, const qePoint& point, int32_t layer, int32_t previous, const qeInstPin* start,
              const qePoint* target, std::vector<qeNetLengthStep>& out) const;
  // The tree of shortest walks from `from` (the walk's start pin `start`),
  // made on first use in a run: a pin with thousands of targets on a mesh
  // of traces is one search over the net, not one per target.
  const qeNetLengthTree& XTreeFrom(qeNetLengthWalkNet& net, qeInstPin* from, qeInstPin* start);
  void ContinueThroughSeries(qeInstPin* reached, qeNetLengthResultItem* parent, ItemVector* group,
                             const qeContainerVector<qeNetTrace*>& path);
  void WriteDistances();

  qeLibBoard* board = nullptr;
  // Per net name (letter case folded), the walkable traces; see the .cpp.
  WalkNetMap netTraces;
  Groups groups;
  std::unique_ptr<qeNetIndex<qeInstPin>> netPins;
  std::unique_ptr<qeNetIndex<qeNetSeg>> netSegments;
  PinSet usedStartPins;

  // The board's traces and guides by folded net name, built on the first
  // walk of a run so that a run over every net visits the children once.
  std::unique_ptr<std::map<std::string, std::vector<qeCadPcb*>>> m_walkIndex;
  // A run over a few nets finds the pins and traces of each net it needs by
  // one scan of the board; a run over many maps them all at once.
  // The scan: one pass over the children lists every pin of a placed part
  // and every trace and guide with a hash of its name; a net's lists are
  // then read off by hash, in child order.
  size_t m_scanLimit = 16;
  // Entries grouped by the top bits of their hash, child order kept within
  // a group; a name's entries lie in its group's range.
  template <typename T>
  struct HashTable {
    std::vector<std::pair<uint32_t, T*>> entries;
    std::vector<uint32_t> starts;
    int shift = 32;
    void Group();
    template <typename F>
    void ForEach(uint32_t hash, F&& visit) const;
  };
  struct Scan {
    HashTable<qeInstPin> pins;
    HashTable<qeCadPcb> walkable;
  };
  const Scan& ScanBoard() const;
  bool m_scanNets = false;
  // Kept between runs for the board and the state of its children it was
  // built from.
  mutable std::unique_ptr<Scan> m_scan;
  mutable const qeLibBoard* m_scanBoard = nullptr;
  mutable uint64_t m_scanEdits = 0;
  mutable std::map<std::string, std::unique_ptr<PinList>> m_scannedPins;
  // SelectedParts, taken once per run: the selection does not change while
  // a run measures every selected net.
  std::unique_ptr<std::vector<const qeInstComp*>> m_selectedParts;
  // Temporary traces made for guides; deleted by Clear.
  std::vector<qeNetTrace*> m_guideTraces;
  std::map<std::tuple<const qeNetLengthWalkNet*, const qeInstPin*, const qeInstPin*>,
           std::unique_ptr<qeNetLengthTree>>
      m_trees;
  int32_t m_expansionLimit = DEFAULT_EXPANSION_LIMIT;
  int32_t m_cutSearches = 0;
  int64_t m_steps = 0;
  bool m_searchPerTarget = false;
  int32_t m_conductorCount = 0;
};

}  // namespace qeLibrary
