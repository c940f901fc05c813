// qeGuideGenerator: makes the guides (ratsnest lines) of one net. It turns
// the net's pads, trace ends and fills into nodes joined into connected
// groups, closes open trace ends and then joins the pad groups along short
// connections. The board keeps one generator per net name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory_resource>
#include <set>
#include <utility>
#include <vector>

#include "foundation/qeContainerVector.h"
#include "foundation/qeString.h"
#include "geometry/qePoint.h"
#include "geometry/qeRect.h"

namespace qeLibrary {

class qeInstVia;
class qeNetFill;
class qeNetSegGuide;
class qeNetTrace;

// One pad position and layer span, or one open trace end.
struct qeGuideNode {
  // Connection counts of a node.
  static constexpr int32_t OPEN_END = -1;
  static constexpr int32_t CLOSED_END = 0;
  static constexpr int32_t MERGED = -2;

  // False when either trace set is empty; true when they share a trace.
  bool SharesTrace(const qeGuideNode& other) const;

  std::set<const qeNetTrace*> traces;
  // 1 or more: a pad node; -1 open end; 0 closed end; -2 merged away.
  int32_t count = 0;
  int32_t group = 0;
  qeRect rect;
  int32_t viaOnly = 0;
  double x = 0;
  double y = 0;
  // Layer span; the bottom layer is stored as the layer count.
  int32_t firstLayer = 0;
  int32_t lastLayer = 0;
};

// Joins the pad groups of `nodes` (the nodes with a count of 1 or more) to
// the group of the first of them, calling `guide` with the two ends of each
// join (the node joined, then the node it joins) after raising both counts
// and moving the joined node's whole group into the first one. Up to
// `maxPairGroups` groups the nearest pair between the joined part and the
// rest joins, again and again (a minimum spanning tree over the groups);
// above it each node outside, in list order, joins its nearest node inside.
// Of equally near candidates the first in list order wins, as when every
// pair is compared; a grid of the nodes finds the nearest ones instead.
void qeJoinGuidePadGroups(const std::vector<qeGuideNode*>& nodes, int32_t maxPairGroups,
                          const std::function<void(qeGuideNode& from, qeGuideNode& to)>& guide);

// Joins the nodes that the fills reach into the fills' groups, fill by fill
// in list order: a node on a fill's layer span that touches one of its ties,
// lies in one of its shapes or has a trace on its layer that meets one. The
// node's group moves into the fill's first joined group and its pads count
// one connection more (the node itself too when it touched or lies in the
// fill); other trace ends of the group stay. The scratch lists take the
// flattened outlines.
void qeMergeGuideFills(const std::vector<qeGuideNode*>& nodes, const qeContainerVector<qeNetFill*>& fills,
                       int32_t layerCount, qeContainerVector<qePoint>& scratch1,
                       qeContainerVector<qePoint>& scratch2);

class qeGuideGenerator {
 public:
  // Groups above this many use one pass instead of repeated nearest pairs.
  static constexpr int kMaxPairGroups = 350;

  qeGuideGenerator();
  qeGuideGenerator(const qeGuideGenerator&) = delete;
  qeGuideGenerator& operator=(const qeGuideGenerator&) = delete;
  ~qeGuideGenerator();

  // Name blanked, lists and counters zero, nodes deleted.
  void Reset();
  // Work space for flattened outlines (not owned); both are needed for the
  // fill step.
  void SetScratch(qeContainerVector<qePoint>* first, qeContainerVector<qePoint>* second) {
    m_pScratch1 = first;
    m_pScratch2 = second;
  }
  // Appends the net's new guides (the caller owns them) to `output`. False,
  // making nothing, without output or without pads.
  bool Generate(int32_t layerCount, const qeString& netName,
                const qeContainerVector<qeNetFill*>* fills,
                const qeContainerVector<qeNetTrace*>* traces,
                const qeContainerVector<qeInstVia*>* pads,
                qeContainerVector<qeNetSegGuide*>* output);
  // Generate in two halves. Plan works out the net's nodes and the ends of
  // its guides (false, planning nothing, without pads); it reads only the
  // net's own objects and the generator, so generators of different nets
  // may plan side by side, each on one thread with scratch of its own.
  // Emit then makes the planned guides and appends them to `output`: on
  // one thread, net after net, so the guides come (and are numbered) in
  // the same order as when each net is generated in turn.
  bool Plan(int32_t layerCount, const qeString& netName,
            const qeContainerVector<qeNetFill*>* fills,
            const qeContainerVector<qeNetTrace*>* traces,
            const qeContainerVector<qeInstVia*>* pads);
  void Emit(qeContainerVector<qeNetSegGuide*>& output);
  // Room for this many planned guides, taken on the calling thread before
  // Plan runs on another (a net makes at most one guide per node: pad or
  // trace end).
  void ReservePlan(size_t guides) { m_planned.reserve(guides); }

  // The nodes of the last run, in their order.
  const std::vector<qeGuideNode*>& GetNodes() const { return m_nodes; }
  // Called before traces are deleted. When a node names one of them, every
  // node goes (with the pointers to the last run's lists): they describe
  // the net as it was. The net name stays. Returns whether nodes went.
  bool ForgetTraces(const std::set<const qeNetTrace*>& gone);

 private:
  struct PointLess {
    bool operator()(const qePoint& a, const qePoint& b) const;
  };
  // Its nodes and lists come from an arena given back when the net is done.
  using PointIndex = std::pmr::map<qePoint, std::pmr::vector<qeGuideNode*>, PointLess>;

  void BuildNodes();
  void AddPads(PointIndex& index);
  void AddTraces(PointIndex& index);
  void MergeFills();
  void MakeGuides();
  void JoinPadGroups();
  qeGuideNode* NewNode(double x, double y, int32_t first, int32_t last);
  // Plans a guide from one node to another. The joins after it change the
  // nodes' counts and groups, never their places or layers, so the guide
  // made from them later is the one made at once.
  void AddGuide(const qeGuideNode& from, const qeGuideNode& to);
  int32_t ToLayer(int32_t stored) const;

  // The nodes a planned guide joins, from and to (nodes of m_nodes).
  using PlannedGuide = std::pair<const qeGuideNode*, const qeGuideNode*>;

  std::vector<qeGuideNode*> m_nodes;
  std::vector<PlannedGuide> m_planned;
  qeContainerVector<qePoint>* m_pScratch1 = nullptr;
  qeContainerVector<qePoint>* m_pScratch2 = nullptr;
  qeString m_netName;
  int32_t m_layerCount = 0;
  int32_t m_nextGroup = 0;
  const qeContainerVector<qeNetFill*>* m_pFills = nullptr;
  const qeContainerVector<qeNetTrace*>* m_pTraces = nullptr;
  const qeContainerVector<qeInstVia*>* m_pPads = nullptr;
};

}  // namespace qeLibrary
