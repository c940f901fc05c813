/*
 * Measures the ways between pins on the selected nets, or gathers the selected segments per net,
 * into result items grouped by name. In connection mode walks lead from a chosen start pin over
 * the net's traces to the other pins, and on through series parts into the nets behind them. Both
 * kinds of walk, a shared tree of shortest ways and a search per target, take their steps from
 * XSteps. Run clears the former results first and drops its pin and segment indexes at the end;
 * items and guide traces live until the next Clear.
 */
#include "ui/qeNetLength.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <queue>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "foundation/qeMsg.h"
#include "model/qeCadPart.h"
#include "model/qeInstComp.h"
#include "model/qeInstVia.h"
#include "model/qeMgrConnection.h"
#include "model/qeMgrObjCad.h"
#include "model/qeMgrPart.h"
#include "model/qeNetSeg.h"
#include "model/qeNetTrace.h"
#include "model/qeTypeCodes.h"
#include "ui/qeNetLengthText.h"

namespace qeLibrary {

namespace {

// Serves two tests: whether two points coincide, axis by axis, and whether two walks count as
// equally long.
constexpr double kTolerance = 4e-6;
// A wildcard in IsSegmentEndAt, where layer 0 has the same effect: a segment or a walk on it
// connects whatever the other's layer is.
constexpr int32_t kAnyLayer = 0x60001000;

bool SamePoint(const qePoint& a, const qePoint& b) {
  return std::fabs(a.x - b.x) < kTolerance && std::fabs(a.y - b.y) < kTolerance;
}

// The straight distance between the ends, whatever the segment's shape. The walking lengths that
// rank one way against another are sums of it.
double Chord(const qeNetSeg& segment) { return segment.start.GetDistance(segment.end); }

bool IsGuide(const qeNetSeg& segment) { return segment.GetTypeCode() == QE_TYPE_NETSEGGUIDE; }

// The layer a segment connects on at one end (1 start, 2 end).
int32_t LayerAtEnd(const qeNetSeg& segment, int end) {
  // A guide may join two layers. Its start lies on GetLayer like that of other segments, its end
  // on the second layer, which is how a walk changes layer along it.
  if (end == 2 && IsGuide(segment)) return static_cast<const qeNetSegGuide&>(segment).GetSecondLayer();
  return segment.GetLayer();
}

bool IsSegmentCode(uint32_t code) { return code >= QE_TYPE_NETSEG && code <= QE_TYPE_NETSEGARC; }

// FNV-1a over the name's bytes, letters folded to upper case when asked.
uint32_t NameHash(const qeString& name, bool folded) {
  uint32_t hash = 2166136261u;
  for (const char* p = name; *p != '\0'; ++p) {
    // The cast keeps a byte above 127 from being sign-extended, which would flip the upper bits of
    // the hash.
    hash ^= static_cast<unsigned char>(folded ? qeFoldNameChar(*p) : *p);
    hash *= 16777619u;
  }
  return hash;
}

}  // namespace

// A counting sort on the hash's top bits: two passes, stable, with about
// two entries per group.
template <typename T>
void qeNetLength::HashTable<T>::Group() {
  // For 100 entries bits climbs to 6, since 64 fits and 128 does not: 64 groups, shift 26.
  // Starting at 1 keeps the shift at 31 or less even for an empty table; a 32-bit value must not
  // be shifted by 32.
  int bits = 1;
  while (bits < 24 && (size_t{1} << (bits + 1)) <= entries.size()) ++bits;
  shift = 32 - bits;
  starts.assign((size_t{1} << bits) + 1, 0);
  // Counts go one slot ahead, so that the running sum turns starts[g] into the first index of
  // group g and starts[g + 1] into its end. Counts of 2, 0, 3, 1 become 0, 2, 2, 5, 6.
  for (const auto& entry : entries) ++starts[(entry.first >> shift) + 1];
  for (size_t i = 1; i < starts.size(); ++i) starts[i] += starts[i - 1];
  std::vector<std::pair<uint32_t, T*>> grouped(entries.size());
  // A separate copy serves as the write positions, because ForEach still needs starts unchanged.
  // Entries are placed in their old order, which makes the sort stable.
  std::vector<uint32_t> next(starts.begin(), starts.end() - 1);
  for (const auto& entry : entries) grouped[next[entry.first >> shift]++] = entry;
  entries.swap(grouped);
}

template <typename T>
template <typename F>
void qeNetLength::HashTable<T>::ForEach(uint32_t hash, F&& visit) const {
  // A table that was not grouped yet has no starts and visits nothing.
  if (starts.empty()) return;
  const uint32_t group = hash >> shift;
  // A group holds all hashes that share the top bits, so the full hash is compared. Different
  // names can still share a full hash; the visitors compare the names themselves.
  for (uint32_t i = starts[group]; i < starts[group + 1]; ++i)
    if (entries[i].first == hash) visit(entries[i].second);
}

// The walkable traces of one net for one run: the net's traces and one
// temporary trace per guide, in board order, with their walking lengths and
// an index from end points to traces. A walk asks the index for the traces
// that may start at its point instead of testing every trace of the net.
struct qeNetLengthWalkNet {
  struct End {
    double x, y;
    int32_t trace;
    // y takes no part in the order. Near searches by x and tests y on the few ends it finds.
    bool operator<(const End& o) const { return x < o.x || (x == o.x && trace < o.trace); }
  };

  qeContainerVector<qeNetTrace*> traces;
  std::vector<double> lengths;
  // The last distance to a target computed for each trace; written into the
  // traces' attributes at the end of the run. NaN: never computed.
  std::vector<double> distances;
  // The ends of every trace's first and last segments, by x.
  std::vector<End> ends;
  // Add clears this flag and the next Near sorts once, so filling a net with many traces costs a
  // single sort.
  bool sorted = true;

  // The trace needs at least one segment, and its first and last must not be null;
  // CollectNetTraces checks this. The index a trace gets here also addresses lengths, distances
  // and a walk's onPath, so the lists must grow together.
  void Add(qeNetTrace* trace) {
    const int32_t index = traces.GetCount();
    traces.Add(trace);
    double length = 0;
    const auto& segments = trace->GetSegments();
    for (int32_t i = 0; i < segments.GetCount(); ++i)
      if (segments.GetAt(i) != nullptr) length += Chord(*segments.GetAt(i));
    lengths.push_back(length);
    distances.push_back(std::nan(""));
    const qeNetSeg* first = segments.GetAt(0);
    const qeNetSeg* last = segments.GetAt(segments.GetCount() - 1);
    // Both ends of both segments go in, because a segment may be drawn in either direction. A
    // trace with one segment enters its ends twice; Near removes the repeats.
    for (const qeNetSeg* s : {first, last})
      for (const qePoint* p : {&s->start, &s->end}) ends.push_back(End{p->x, p->y, index});
    sorted = false;
  }

  // The traces with an end of their first or last segment near the point,
  // in list order.
  void Near(const qePoint& point, std::vector<int32_t>& out) {
    if (!sorted) {
      std::sort(ends.begin(), ends.end());
      sorted = true;
    }
    out.clear();
    // The trace number -1 sorts before any real end at the same x, so none at the lower edge is
    // passed over.
    auto it = std::lower_bound(ends.begin(), ends.end(), End{point.x - kTolerance, 0, -1});
    for (; it != ends.end() && it->x < point.x + kTolerance; ++it)
      if (std::fabs(it->y - point.y) < kTolerance && std::fabs(it->x - point.x) < kTolerance) out.push_back(it->trace);
    // Ends come out by x, and one trace can appear up to four times. Sorting by index brings back
    // the list order and puts repeats side by side for unique.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
  }
};

// The state of one search from a pin towards a target pin.
struct qeNetLengthWalk {
  qeNetLengthWalkNet* net = nullptr;
  qeNetLengthResultItem* item = nullptr;
  qeNetLength::ItemVector* group = nullptr;
  qeInstPin* start = nullptr;
  qeInstPin* target = nullptr;
  qePoint startAt;
  int32_t startLayer = 0;
  qePoint targetAt;
  // The traces walked so far, including those of earlier nets when the walk began behind a series
  // part.
  qeContainerVector<qeNetTrace*> path;
  // One flag per trace of the net, set while the trace lies on the path, so that a walk does not
  // use it twice.
  std::vector<char> onPath;
  // The levels now open, or -1 once a limit has cut the search; every level then returns without
  // trying more steps.
  int depth = 0;
  // The length of the shortest walk to the target so far. It stays infinite until one is found, so
  // the first arrival is taken whatever its length.
  double best = std::numeric_limits<double>::infinity();
  double accumulated = 0;
  // Counts the steps of the whole search, not of one branch, and is held against m_expansionLimit.
  int32_t expansions = 0;
};

qeNetLength::qeNetLength() = default;

qeNetLength::~qeNetLength() { Clear(); }

// ------------------------------------------------------------------ run

void qeNetLength::Run() {
  // Comes before the board test, so a run without a board leaves empty results rather than those
  // of the run before.
  Clear();
  if (board == nullptr) return;
  // XSteps needs the count to jump over the unused layer numbers above the inner layers.
  m_conductorCount = board->GetConductorLayerCount();
  if (mode == MODE_CONNECTION) {
    const NameSet names = CollectSelectedNames();
    // Segment mode reads no pins; Connection mode maps every pin once unless
    // a scan per net is cheaper.
    m_scanNets = names.size() <= m_scanLimit;
    // In the scan case netPins stays null, which tells PinsOf to make the list of a net when it is
    // first asked for.
    if (!m_scanNets) {
      netPins = std::make_unique<qeNetIndex<qeInstPin>>();
      board->MapNetPins(*netPins);
    }
    MeasureConnections(names);
  } else if (mode == MODE_SEGMENT) {
    MeasureSegments();
  }
  // Comes before the clean-up below, once all items have their traces: it collects their vias and
  // writes the distances back to the traces.
  Finish();
  // The index holds its lists by plain pointer, so they are deleted here before the index itself
  // goes.
  if (netPins != nullptr)
    for (auto it = netPins->GetIterator(); it.GetNode() != nullptr;) delete it.GetNext();
  netPins.reset();
  // The scan stays for the next run (a page that re-measures at each
  // selection change); it is rebuilt once the board's children change.
  m_scannedPins.clear();
  m_scanNets = false;
  if (netSegments != nullptr)
    for (auto it = netSegments->GetIterator(); it.GetNode() != nullptr;) delete it.GetNext();
  netSegments.reset();
  m_walkIndex.reset();
  if (m_cutSearches > 0) qeMsgReport(QE_LEVEL_WARNING, "QEMSG_NETLENGTH_SEARCHLIMIT_D", m_cutSearches);
}

void qeNetLength::Clear() {
  // Trees are keyed by the address of their walk net. A later net could get the same address, so a
  // tree must not outlive the nets.
  m_trees.clear();
  netTraces.clear();
  // These wrap single guides and belong to this object alone; result items may point to them,
  // which is why they last until here.
  for (qeNetTrace* trace : m_guideTraces) delete trace;
  m_guideTraces.clear();
  // The map owns each group and the group its items. GetNext has moved on before anything is
  // deleted, and RemoveAll then drops the dead pointers.
  for (auto it = groups.GetIterator(); it.GetNode() != nullptr;) {
    ItemVector* items = it.GetNext();
    if (items == nullptr) continue;
    for (int32_t i = 0; i < items->GetCount(); ++i) delete items->GetAt(i);
    delete items;
  }
  groups.RemoveAll();
  usedStartPins.clear();
  m_walkIndex.reset();
  m_trees.clear();
  m_cutSearches = 0;
  m_steps = 0;
}

void qeNetLength::Finish() {
  for (auto it = groups.GetIterator(); it.GetNode() != nullptr;) {
    ItemVector* items = it.GetNext();
    for (int32_t i = 0; items != nullptr && i < items->GetCount(); ++i) items->GetAt(i)->CollectVias(board);
  }
  WriteDistances();
}

void qeNetLength::WriteDistances() {
  // A distance still NaN was not computed in this run, and the trace keeps the value it had
  // before.
  for (const auto& [name, net] : netTraces) {
    if (net == nullptr) continue;
    for (int32_t i = 0; i < net->traces.GetCount(); ++i)
      if (!std::isnan(net->distances[i])) net->traces.GetAt(i)->SetDistanceToDestination(net->distances[i]);
  }
}

void qeNetLength::SelectResultItem(const qeString& key, int32_t index) {
  const ItemVector* items = groups.Lookup(key);
  // An unknown key or an index outside the group selects nothing, as can happen when a caller
  // still holds a row of an earlier run.
  if (items == nullptr || index < 0 || index >= items->GetCount()) return;
  const qeNetLengthResultItem* item = items->GetAt(index);
  item->SelectSegments(board);
  item->SelectPins(board);
  item->SelectVias(board);
}

// Reads the pin map when there is one, otherwise a list scanned once per name and kept for the
// run. A net without pins may come back as null or as an empty list, so callers must accept both.
const qeNetLength::PinList* qeNetLength::PinsOf(const qeString& netName) const {
  if (netPins != nullptr) return netPins->Lookup(netName);
  if (!m_scanNets || board == nullptr) return nullptr;
  // The list MapNetPins would make for this name.
  const std::string key(static_cast<const char*>(netName));
  const auto known = m_scannedPins.find(key);
  if (known != m_scannedPins.end()) return known->second.get();
  auto pins = std::make_unique<PinList>();
  // Pins are matched by the exact spelling of the net name, hence the unfolded hash; traces are
  // matched with letters folded.
  const uint32_t hash = NameHash(netName, false);
  ScanBoard().pins.ForEach(hash, [&](qeInstPin* pin) {
    if (pin->GetNetNameRef() == netName) pins->Add(pin);
  });
  // The plain pointer is taken before the move below; it stays valid, as moving the unique_ptr
  // does not move the list.
  PinList* result = pins->GetCount() > 0 ? pins.get() : nullptr;
  m_scannedPins.emplace(key, std::move(pins));
  return result;
}

// Finds the group or makes an empty one that the map owns until Clear, so the answer is not null
// for a new key.
qeNetLength::ItemVector* qeNetLength::GroupFor(const qeString& key) {
  ItemVector* items = groups.Lookup(key);
  if (items == nullptr) {
    items = new ItemVector();
    groups.SetAt(key, items);
  }
  return items;
}

// The item joins its group before any walk is made. If its target turns out to be unreachable, it
// stays listed without the end pin and traces that WalkFrom would have set.
qeNetLengthResultItem* qeNetLength::NewItem(ItemVector* group, qeInstPin* start, const qeString& netName,
                                            const qeString& name, const qeContainerVector<qeString>& names) {
  auto* item = new qeNetLengthResultItem();
  item->SetStartPin(start);
  item->AddPin(start);
  item->SetNetName(netName);
  item->SetName(name);
  item->SetNetNames(names);
  group->Add(item);
  return item;
}

// ------------------------------------------------------- connection mode

qeNetLength::NameSet qeNetLength::CollectSelectedNames() const {
  NameSet names;
  const qeMgrNet* nets = board->GetNetManager();
  const qeMgrObjCad::ObjectList* selection = board->GetSelectionManager().GetList(1);
  if (nets == nullptr || selection == nullptr) return names;
  for (auto* node = selection->GetHead(); node != nullptr; node = node->next) {
    const qeObjCad* object = node->value;
    if (object == nullptr) continue;
    const uint32_t code = object->GetTypeCode();
    qeString name;
    if (code == QE_TYPE_CADNET)
      name = static_cast<const qeCadNet*>(object)->GetNetName();
    else if (code == QE_TYPE_INSTPIN || code == QE_TYPE_INSTVIA)
      name = static_cast<const qeInstVia*>(object)->GetNetName();
    else if (IsSegmentCode(code))
      name = static_cast<const qeNetSeg*>(object)->GetNetName();
    else
      continue;
    if (qeNetNameIsEmpty(name)) continue;
    const qeCadNet* net = nets->FindNet(name);
    if (net == nullptr) continue;
    // The set takes the name from the registered net and not from the selected object, so a net
    // selected through its pins, vias and segments is measured once.
    const qeString registered = net->GetNetName();
    if (!IsPowerNet(registered)) names.insert(registered);
  }
  return names;
}

void qeNetLength::MeasureConnections(const NameSet& names) {
  qeMgrNet* nets = board->GetNetManager();
  const qeMgrObjCad::ObjectList* selection = board->GetSelectionManager().GetList(1);
  if (nets == nullptr || selection == nullptr || selection->GetCount() == 0) return;
  // The selected parts are gathered once for all nets and held only while the loop runs.
  m_selectedParts = std::make_unique<std::vector<const qeInstComp*>>(SelectedParts());
  for (const qeString& name : names)
    if (const qeCadNet* net = nets->FindNet(name)) MeasureNet(net);
  m_selectedParts.reset();
  // Waits until all nets are measured, because an item may be superseded by one that a later net
  // added to the same group.
  if (includeSeriesComponents) RemoveSupersededItems();
}

// Chooses one start pin for the connection the net belongs to and measures from it to every other
// pin of the start pin's net, then of the net behind its series part. The start pin may lie on
// another net than the one passed in, so the code below goes by the start pin's net name.
void qeNetLength::MeasureNet(const qeCadNet* net) {
  PinSet pins;
  NameSet names;
  qeInstPin* start = ChooseStartPin(net, pins, names);
  if (start == nullptr) return;
  qeString name("");
  qeContainerVector<qeString> connectionNets;
  // With several nets in a connection, the items carry one common name and the list of its nets.
  // Without names, the start net's own name is used further down.
  if (!names.empty()) {
    name = ChooseConnectionName(names);
    for (const qeString& n : names) connectionNets.Add(n);
  }
  // Another selected net of the same connection measured it already.
  if (!usedStartPins.insert(start).second) return;
  const qeString startNet = start->GetNetName();
  if (qeNetNameIsEmpty(startNet)) return;
  qeNetLengthWalkNet* walkNet = CollectNetTraces(startNet);
  if (qeNetNameIsEmpty(name)) name = startNet;
  // The group exists from here on, even if the start net has no other pin to measure to.
  ItemVector* group = GroupFor(name);
  const qeContainerVector<qeNetTrace*> noPath;
  if (const PinList* targets = PinsOf(startNet))
    for (int32_t i = 0; i < targets->GetCount(); ++i) {
      qeInstPin* target = targets->GetAt(i);
      if (target == nullptr || target == start) continue;
      qeNetLengthResultItem* item = NewItem(group, start, startNet, name, connectionNets);
      WalkFrom(start, target, start, item, group, walkNet, noPath);
    }

  // A start pin on a series part also measures the net behind the part.
  qeInstPin* partner = FindSeriesPartner(start);
  if (partner == nullptr) return;
  const qeString partnerNet = partner->GetNetName();
  if (!AcceptsSeriesLink(startNet, partnerNet)) return;
  qeNetLengthWalkNet* partnerWalk = CollectNetTraces(partnerNet);
  if (const PinList* targets = PinsOf(partnerNet))
    for (int32_t i = 0; i < targets->GetCount(); ++i) {
      qeInstPin* target = targets->GetAt(i);
      if (target == nullptr || target == partner) continue;
      // The item still starts at the original start pin, though it bears the partner's net. The
      // walk itself begins at the partner with an empty path, since no trace lies between the two
      // pins of the part.
      qeNetLengthResultItem* item = NewItem(group, start, partnerNet, name, connectionNets);
      item->AddPin(partner);
      WalkFrom(partner, target, partner, item, group, partnerWalk, noPath);
    }
}

// Called when a walk has reached a pin: makes one more item for every other pin of the net behind
// the part and walks to it. WalkFrom calls back here at each pin it reaches, so a chain of parts
// is followed net by net.
void qeNetLength::ContinueThroughSeries(qeInstPin* reached, qeNetLengthResultItem* parent, ItemVector* group,
                                        const qeContainerVector<qeNetTrace*>& path) {
  qeInstPin* partner = FindSeriesPartner(reached);
  // A partner already among the item's pins means the way has come round in a ring of series
  // parts; going on would recurse without end.
  if (partner == nullptr || parent->ContainsPin(partner)) return;
  const qeString partnerNet = partner->GetNetName();
  if (!AcceptsSeriesLink(reached->GetNetName(), partnerNet)) return;
  if (qeNetNameIsEmpty(partnerNet) || board->GetNetManager()->FindNet(partnerNet) == nullptr) return;
  qeNetLengthWalkNet* walkNet = CollectNetTraces(partnerNet);
  const PinList* targets = PinsOf(partnerNet);
  for (int32_t i = 0; targets != nullptr && i < targets->GetCount(); ++i) {
    qeInstPin* target = targets->GetAt(i);
    if (target == nullptr || target == partner) continue;
    auto* item = new qeNetLengthResultItem();
    group->Add(item);
    // The copy comes first, so that the partner pin and the net name set after it are not
    // overwritten.
    item->CopyFrom(parent);
    item->AddPin(partner);
    item->SetNetName(partnerNet);
    // The new item's lengths cover the parent's traces up to the part and
    // the traces behind it.
    WalkFrom(partner, target, partner, item, group, walkNet, path);
  }
}

void qeNetLength::RemoveSupersededItems() {
  // An item goes when another item still in its group holds its end pin.
  // Items are judged in order and a removed one no longer counts against
  // those after it, so each pin keeps the number of remaining items that
  // hold it: one pass over the items' pins, where asking every other item
  // made a net of n pins cost n squared.
  std::unordered_map<const qeInstPin*, int32_t> holders;
  auto forEachPin = [](const qeNetLengthResultItem* item, auto&& visit) {
    const PinList& pins = item->GetPins();
    const qeInstPin* start = item->GetStartPin();
    // The start pin is counted once per item whether or not the pin list holds it, so that the
    // counts go up and down by the same pins.
    bool startListed = start == nullptr;
    for (int32_t k = 0; k < pins.GetCount(); ++k) {
      const qeInstPin* pin = pins.GetAt(k);
      if (pin == nullptr) continue;
      startListed = startListed || pin == start;
      visit(pin);
    }
    if (!startListed) visit(start);
  };
  for (auto it = groups.GetIterator(); it.GetNode() != nullptr;) {
    ItemVector* items = it.GetNext();
    if (items == nullptr) continue;
    holders.clear();
    for (int32_t i = 0; i < items->GetCount(); ++i)
      forEachPin(items->GetAt(i), [&](const qeInstPin* pin) { ++holders[pin]; });
    std::vector<qeNetLengthResultItem*> kept;
    kept.reserve(static_cast<size_t>(items->GetCount()));
    for (int32_t i = 0; i < items->GetCount(); ++i) {
      qeNetLengthResultItem* item = items->GetAt(i);
      const qeInstPin* end = item->GetEndPin();
      bool superseded = false;
      // An item without an end pin reached nothing and is kept.
      if (end != nullptr) {
        const auto found = holders.find(end);
        // The item's own hold on the pin is taken off. Say item 1 holds S, A and ends at A, while
        // item 2 goes on through a part and holds S, A, P, B, ending at B. A is held twice, 2 - 1
        // = 1, so item 1 goes; B is held once, 1 - 1 = 0, so item 2 stays.
        const int32_t others = (found != holders.end() ? found->second : 0) - (item->ContainsPin(end) ? 1 : 0);
        superseded = others > 0;
      }
      if (superseded) {
        // The counts are lowered while the item still exists, as its pins are read from it.
        forEachPin(item, [&](const qeInstPin* pin) { --holders[pin]; });
        delete item;
      } else {
        kept.push_back(item);
      }
    }
    if (kept.size() == static_cast<size_t>(items->GetCount())) continue;
    items->RemoveAll();
    for (qeNetLengthResultItem* item : kept) items->Add(item);
  }
}

// ---------------------------------------------------------- segment mode

void qeNetLength::MeasureSegments() {
  const qeMgrObjCad::ObjectList* selection = board->GetSelectionManager().GetList(1);
  if (selection == nullptr || selection->GetCount() == 0) return;
  // Gives the one trace that gathers a net's segments, making the group, its single item and the
  // trace when they are missing. The layer is used only for a new trace, so the first segment of a
  // net decides it.
  auto traceOf = [this](const qeString& netName, int32_t layer) {
    ItemVector* group = GroupFor(netName);
    if (group->GetCount() == 0) {
      auto* item = new qeNetLengthResultItem();
      item->SetName(netName);
      item->SetNetName(netName);
      group->Add(item);
    }
    qeNetLengthResultItem* item = group->GetAt(0);
    if (item->GetTraces().GetCount() == 0) {
      auto* trace = new qeNetTrace();
      trace->SetNetName(netName);
      trace->SetLayer(layer);
      item->AddTrace(trace);
      // The trace was made here and, unlike those of connection mode, is held neither by the board
      // nor by m_guideTraces, so the item is told that it is its own.
      item->SetOwnsTraces(true);
    }
    return item->GetTraces().GetAt(0);
  };
  // Nets are put aside until all single segments are filed, since a selected net replaces what was
  // gathered for it.
  std::vector<const qeCadNet*> selectedNets;
  for (auto* node = selection->GetHead(); node != nullptr; node = node->next) {
    qeObjCad* object = node->value;
    if (object == nullptr) continue;
    if (object->GetTypeCode() == QE_TYPE_CADNET) {
      selectedNets.push_back(static_cast<const qeCadNet*>(object));
    } else if (IsSegmentCode(object->GetTypeCode())) {
      auto* segment = static_cast<qeNetSeg*>(object);
      // Segments without a net have no group to go to and are left out.
      if (!qeNetNameIsEmpty(segment->GetNetName()))
        traceOf(segment->GetNetName(), segment->GetLayer())->AddSegment(segment);
    }
  }
  // Mapping all segments of the board is worth its cost only if a whole net is selected.
  if (selectedNets.empty()) return;
  netSegments = std::make_unique<qeNetIndex<qeNetSeg>>();
  board->MapNetSegments(*netSegments);
  // A selected net counts with all its segments, whatever of it was
  // selected besides.
  for (const qeCadNet* net : selectedNets) {
    const qeString name = net->GetNetName();
    const qeContainerVector<qeNetSeg*>* segments = qeNetNameIsEmpty(name) ? nullptr : netSegments->Lookup(name);
    if (segments == nullptr || segments->GetCount() == 0) continue;
    qeNetTrace* trace = traceOf(name, segments->GetAt(0)->GetLayer());
    // The net's list also contains the segments that were selected singly. The trace is emptied
    // first, from the end, or those would count twice.
    while (trace->GetSegments().GetCount() > 0)
      trace->RemoveSegment(trace->GetSegments().GetAt(trace->GetSegments().GetCount() - 1));
    for (int32_t i = 0; i < segments->GetCount(); ++i) trace->AddSegment(segments->GetAt(i));
  }
}

// ----------------------------------------------------------------- walk

void qeNetLength::IndexWalkableTraces() {
  // Sorts the board's traces and guides by folded net name in one pass, for runs with too many
  // nets to look each up in the scan. Every list keeps the order of the board's children, on which
  // the order of equal steps rests.
  m_walkIndex = std::make_unique<std::map<std::string, std::vector<qeCadPcb*>>>();
  const auto& children = board->GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    qeCadPcb* child = children.GetAt(i);
    if (child == nullptr) continue;
    if (child->GetTypeCode() == QE_TYPE_NETTRACE)
      (*m_walkIndex)[qeFoldNetName(static_cast<qeNetTrace*>(child)->GetNetName())].push_back(child);
    else if (child->GetTypeCode() == QE_TYPE_NETSEGGUIDE)
      (*m_walkIndex)[qeFoldNetName(static_cast<qeNetSegGuide*>(child)->GetNetName())].push_back(child);
  }
}

const qeNetLength::Scan& qeNetLength::ScanBoard() const {
  // The scan is taken again only when it belongs to another board or the board's child edit count
  // has moved on.
  if (m_scan != nullptr && m_scanBoard == board && m_scanEdits == board->GetChildEdits()) return *m_scan;
  m_scan = std::make_unique<Scan>();
  m_scanBoard = board;
  m_scanEdits = board->GetChildEdits();
  const auto& children = board->GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    qeCadPcb* child = children.GetAt(i);
    if (child == nullptr) continue;
    const uint32_t code = child->GetTypeCode();
    if (code == QE_TYPE_INSTCOMP) {
      const auto* component = static_cast<const qeInstComp*>(child);
      // Parts that are not placed contribute no pins, so no walk aims at them.
      if (!component->IsPlaced()) continue;
      const auto& own = component->GetPins();
      for (int32_t k = 0; k < own.GetCount(); ++k)
        if (qeInstPin* pin = own.GetAt(k)) m_scan->pins.entries.emplace_back(NameHash(pin->GetNetNameRef(), false), pin);
    } else if (code == QE_TYPE_NETTRACE || code == QE_TYPE_NETSEGGUIDE) {
      // Traces and guides are hashed with letters folded and pins without. PinsOf and
      // ScanWalkableTraces must hash the same way, or their lookups find nothing.
      m_scan->walkable.entries.emplace_back(NameHash(static_cast<const qePcbNet*>(child)->GetNetName(), true), child);
    }
  }
  // Grouped by hash, child order kept, so that a net's lists are read off
  // its group in the order a walk of the children finds them.
  m_scan->pins.Group();
  m_scan->walkable.Group();
  return *m_scan;
}

void qeNetLength::ScanWalkableTraces(const std::string& key, std::vector<qeCadPcb*>& found) const {
  const qeString name(key.c_str());
  const uint32_t hash = NameHash(name, true);
  ScanBoard().walkable.ForEach(hash, [&](qeCadPcb* child) {
    // Equal hashes do not prove equal names, so each hit is compared with letters folded.
    if (qeNetNamesEqual(static_cast<const qePcbNet*>(child)->GetNetName(), name)) found.push_back(child);
  });
}

// Builds the walk net of a name once per run and hands out the same object after that. The address
// must stay fixed, as the trees are keyed by it; the map therefore holds the net by pointer. An
// empty name gives null, a name without traces an empty net.
qeNetLengthWalkNet* qeNetLength::CollectNetTraces(const qeString& netName) {
  if (qeNetNameIsEmpty(netName)) return nullptr;
  const std::string key = qeFoldNetName(netName);
  const auto known = netTraces.find(key);
  if (known != netTraces.end()) return known->second.get();
  std::vector<qeCadPcb*> scanned;
  // Stays on the empty list when the index does not know the name.
  const std::vector<qeCadPcb*>* children = &scanned;
  if (m_scanNets) {
    ScanWalkableTraces(key, scanned);
  } else {
    if (m_walkIndex == nullptr) IndexWalkableTraces();
    const auto found = m_walkIndex->find(key);
    if (found != m_walkIndex->end()) children = &found->second;
  }
  auto net = std::make_unique<qeNetLengthWalkNet>();
  for (qeCadPcb* child : *children) {
    if (child->GetTypeCode() == QE_TYPE_NETTRACE) {
      auto* trace = static_cast<qeNetTrace*>(child);
      // Traces without a first or last segment are left out here, because Add and XSteps read both
      // without a test.
      if (trace->GetSegments().GetCount() > 0 && trace->GetSegments().GetAt(0) != nullptr &&
          trace->GetSegments().GetAt(trace->GetSegments().GetCount() - 1) != nullptr)
        net->Add(trace);
      continue;
    }
    // An unrouted connection is walked like a routed one: its guide
    // becomes a trace of its own.
    auto* guide = static_cast<qeNetSegGuide*>(child);
    auto* trace = new qeNetTrace();
    trace->SetNetName(guide->GetNetName());
    trace->SetLayer(guide->GetLayer());
    trace->AddSegment(guide);
    m_guideTraces.push_back(trace);
    net->Add(trace);
  }
  qeNetLengthWalkNet* result = net.get();
  netTraces.emplace(key, std::move(net));
  return result;
}

// Looks through what is connected at the given end, 1 for the start and otherwise the end, and
// answers the first pin on the segment's own net. Null when nothing is connected there or no pin
// matches.
qeInstPin* qeNetLength::FindPinAtSegmentEnd(const qeNetSeg* segment, int end) {
  const qeNetConn* conn = end == 1 ? segment->GetStartConnection() : segment->GetEndConnection();
  if (conn == nullptr) return nullptr;
  for (int32_t i = 0; i < conn->GetObjects().GetCount(); ++i) {
    qeCadPcb* object = conn->GetObjects().GetAt(i);
    if (object != nullptr && object->GetTypeCode() == QE_TYPE_INSTPIN &&
        qeNetNamesEqual(static_cast<qeInstPin*>(object)->GetNetName(), segment->GetNetName()))
      return static_cast<qeInstPin*>(object);
  }
  return nullptr;
}

// The same search for a via, which lets a walk pass from one layer to another.
qeInstVia* qeNetLength::FindViaAtSegmentEnd(const qeNetSeg* segment, int end) {
  const qeNetConn* conn = end == 1 ? segment->GetStartConnection() : segment->GetEndConnection();
  if (conn == nullptr) return nullptr;
  for (int32_t i = 0; i < conn->GetObjects().GetCount(); ++i) {
    qeCadPcb* object = conn->GetObjects().GetAt(i);
    if (object != nullptr && object->GetTypeCode() == QE_TYPE_INSTVIA &&
        qeNetNamesEqual(static_cast<qeInstVia*>(object)->GetNetName(), segment->GetNetName()))
      return static_cast<qeInstVia*>(object);
  }
  return nullptr;
}

// Tests the place first and the layer second. If the layers differ and neither is a wildcard, a
// pin or via at that end can still join them: a walk on layer 1 may enter a segment on layer 3 if
// the via at its end is on layer 1 too.
bool qeNetLength::IsSegmentEndAt(const qePoint& point, const qeNetSeg* segment, int32_t layer, int end) const {
  if (segment == nullptr || !SamePoint(end == 1 ? segment->start : segment->end, point)) return false;
  const int32_t own = LayerAtEnd(*segment, end);
  if (own == layer || own == kAnyLayer || own == 0 || layer == kAnyLayer || layer == 0) return true;
  if (const qeInstPin* pin = FindPinAtSegmentEnd(segment, end))
    if (pin->IsOnLayer(layer)) return true;
  if (const qeInstVia* via = FindViaAtSegmentEnd(segment, end))
    if (via->IsOnLayer(layer)) return true;
  return false;
}

// Tries the start before the end, so a segment with both ends at the point answers 1; 0 means it
// cannot be entered here.
int qeNetLength::GetSegmentEndAt(const qePoint& point, const qeNetSeg* segment, int32_t layer) const {
  if (IsSegmentEndAt(point, segment, layer, 1)) return 1;
  if (IsSegmentEndAt(point, segment, layer, 2)) return 2;
  return 0;
}

// Lists the traces that can be stepped onto at a point, each with its far point, far layer and the
// pin there. The first pass finds the traces that connect, the second works out where they lead.
// With a target the list is ordered by how near the steps end to it; without one it keeps the
// net's order.
void qeNetLength::XSteps(qeNetLengthWalkNet& net, const qePoint& point, int32_t layer, int32_t previous,
                         const qeInstPin* start, const qePoint* target, std::vector<qeNetLengthStep>& out) const {
  out.clear();
  const qePoint startAt = start->GetOrigin();
  const int32_t startLayer = start->GetLayer();
  // Candidates: the traces whose first or last segment has an end here.
  struct Candidate {
    int32_t index;
    double distance;
  };
  std::vector<Candidate> candidates;
  std::vector<int32_t> near;
  net.Near(point, near);
  for (int32_t index : near) {
    // The trace just walked also ends here and would lead straight back.
    if (index == previous) continue;
    const auto& segments = net.traces.GetAt(index)->GetSegments();
    const qeNetSeg* first = segments.GetAt(0);
    const qeNetSeg* last = segments.GetAt(segments.GetCount() - 1);
    // At the start pin, a through pin connects on every layer of its span
    // where it has a pad.
    int32_t lowest = layer, highest = layer;
    const bool atStart = layer == startLayer && SamePoint(point, startAt);
    if (atStart) {
      lowest = start->GetStartLayer();
      highest = start->GetEndLayer();
    }
    bool matched = false;
    bool matchedFirst = false;
    for (int32_t tried = lowest; tried <= highest && tried >= 0;) {
      const int32_t l = tried;
      // Only layers of the start pin are tested for a pad; elsewhere the single layer of the walk
      // is tried as it is.
      const bool usable = !atStart || start->GetPad(l) != nullptr;
      if (usable) {
        int end = GetSegmentEndAt(point, first, l);
        const qeNetSeg* hit = first;
        // The last segment is asked only when the first does not connect, and not at all when both
        // are the same segment.
        if (end == 0 && last != first) {
          end = GetSegmentEndAt(point, last, l);
          hit = last;
        }
        if (end != 0) {
          matched = true;
          matchedFirst = hit == first;
          layer = end == 2 && IsGuide(*hit) ? LayerAtEnd(*hit, 2) : l;
          break;
        }
      }
      if (tried == highest) break;
      // The last conductor layer is numbered 4094.
      ++tried;
      // With 4 conductor layers and a pin spanning 0 to 4094, the loop tries 0, 1, 2 and 3, then
      // jumps to 4094 instead of stepping through thousands of unused numbers. The minimum keeps
      // the jump inside the span.
      if (m_conductorCount > 1 && tried >= m_conductorCount && tried < qeCadPcb::LAYER_BOTTOM)
        tried = std::min(highest, static_cast<int32_t>(qeCadPcb::LAYER_BOTTOM));
    }
    if (!matched) continue;
    double distance = 0;
    if (target != nullptr) {
      // The far point: the end of the far segment not joined to its
      // neighbour.
      qePoint far;
      if (segments.GetCount() == 1) {
        far = SamePoint(first->start, point) ? first->end : first->start;
      } else {
        // Entered at (0,0), a trace of (0,0)-(5,0) and (5,0)-(5,3) has the second as far segment
        // and the first as neighbour. They share (5,0), the far segment's start, so the far point
        // is its end (5,3); a target at (5,7) is then 4 away.
        const qeNetSeg* farSegment = matchedFirst ? last : first;
        const qeNetSeg* neighbour = segments.GetAt(matchedFirst ? segments.GetCount() - 2 : 1);
        far = neighbour != nullptr && (SamePoint(neighbour->start, farSegment->start) ||
                                       SamePoint(neighbour->end, farSegment->start))
                  ? farSegment->end
                  : farSegment->start;
      }
      distance = far.GetDistance(*target);
      // Noted for every trace that connects here, walked or not; a later look with another target
      // overwrites it.
      net.distances[index] = distance;
    }
    candidates.push_back(Candidate{index, distance});
  }
  // Trying the step that ends nearest the target first tends to find a short walk early, and every
  // later walk that is longer is then dropped sooner. Equal distances keep the list order.
  if (target != nullptr)
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.distance < b.distance; });

  for (const Candidate& candidate : candidates) {
    const int32_t index = candidate.index;
    const auto& segments = net.traces.GetAt(index)->GetSegments();
    const int32_t n = segments.GetCount();
    const qeNetSeg* first = segments.GetAt(0);
    const qeNetSeg* last = segments.GetAt(n - 1);
    const bool enteredAtFirst = GetSegmentEndAt(point, first, layer) != 0;
    if (!enteredAtFirst && GetSegmentEndAt(point, last, layer) == 0) continue;
    const qeNetSeg* farSegment = enteredAtFirst ? last : first;
    qeNetLengthStep step;
    step.index = index;
    step.enteredAtFirst = enteredAtFirst;
    if (n == 1) {
      const bool fromStart = SamePoint(first->start, point);
      step.far = fromStart ? first->end : first->start;
      // Entered at its start, a guide leaves on its second layer; entered at its end, on its
      // first.
      step.farLayer = LayerAtEnd(*first, fromStart ? 2 : 1);
    } else {
      const qeNetSeg* neighbour = segments.GetAt(enteredAtFirst ? n - 2 : 1);
      const bool joinedAtStart = neighbour != nullptr && (SamePoint(neighbour->start, farSegment->start) ||
                                                          SamePoint(neighbour->end, farSegment->start));
      step.far = joinedAtStart ? farSegment->end : farSegment->start;
      step.farLayer = LayerAtEnd(*farSegment, joinedAtStart ? 2 : 1);
    }
    // The pin at the far end of the far segment.
    if (SamePoint(farSegment->start, point))
      step.reached = FindPinAtSegmentEnd(farSegment, 2);
    else if (SamePoint(farSegment->end, point))
      step.reached = FindPinAtSegmentEnd(farSegment, 1);
    else if ((step.reached = FindPinAtSegmentEnd(farSegment, 1)) == nullptr)
      step.reached = FindPinAtSegmentEnd(farSegment, 2);
    out.push_back(step);
  }
}

// Finds the shortest way from a pin to the target and stores it in the item, by one of two
// methods. If the path already contains traces of this net, those must not be used again; this
// depends on the path, so a shared tree cannot answer it and a search for this one target is made.
void qeNetLength::WalkFrom(qeInstPin* from, qeInstPin* target, qeInstPin* start, qeNetLengthResultItem* item,
                           ItemVector* group, qeNetLengthWalkNet* net,
                           const qeContainerVector<qeNetTrace*>& path) {
  if (net == nullptr) return;
  // A path that came from another net (behind a series part) steps on
  // none of this net's traces: every target of the pin is then read off
  // one tree of shortest walks over the net, made once for all of them.
  bool ownTraces = m_searchPerTarget;
  for (int32_t i = 0; i < path.GetCount() && !ownTraces; ++i)
    ownTraces = path.GetAt(i) != nullptr && qeNetNamesEqual(path.GetAt(i)->GetNetName(), from->GetNetName());
  if (!ownTraces) {
    const qeNetLengthTree& tree = XTreeFrom(*net, from, start);
    const auto found = tree.reached.find(target);
    // No way leads to the target, and the item stays as it was made.
    if (found == tree.reached.end()) return;
    // Each trace of the way keeps the distance from its far end to this
    // target (a later target's way overwrites it, as the walk's order has
    // it).
    const qePoint targetAt = target->GetOrigin();
    std::vector<int32_t> steps;
    // Node 0 is the root and stands for no trace, so the loop ends before it. The way is read
    // backwards from the target: steps 7, 4, 2 are added below as 2, 4, 7 behind the path walked
    // before.
    for (int32_t node = found->second; node > 0; node = tree.nodes[static_cast<size_t>(node)].parent) {
      const qeNetLengthTree::Node& step = tree.nodes[static_cast<size_t>(node)];
      steps.push_back(step.trace);
      net->distances[static_cast<size_t>(step.trace)] = step.at.GetDistance(targetAt);
    }
    qeContainerVector<qeNetTrace*> walked = path;
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) walked.Add(net->traces.GetAt(*it));
    item->AddPin(target);
    // Comes before the end pin is set, so a copy of the item made there cannot carry this target
    // as its end. The target was added before, so the copies do list it among their pins.
    ContinueThroughSeries(target, item, group, walked);
    item->SetEndPin(target);
    item->SetTraces(walked);
    return;
  }
  qeNetLengthWalk walk;
  walk.net = net;
  walk.item = item;
  walk.group = group;
  walk.start = start;
  walk.startAt = start->GetOrigin();
  walk.startLayer = start->GetLayer();
  walk.target = target;
  walk.targetAt = target->GetOrigin();
  walk.path = path;
  walk.onPath.assign(net->traces.GetCount(), 0);
  // Traces of this net that the path brought along are marked as used from the start.
  for (int32_t i = 0; i < path.GetCount(); ++i)
    for (int32_t k = 0; k < net->traces.GetCount(); ++k)
      if (net->traces.GetAt(k) == path.GetAt(i)) walk.onPath[k] = 1;
  WalkTraces(from->GetOrigin(), from->GetLayer(), walk, -1);
  // A cut search is only counted here; Run reports the number once. The item keeps the best way
  // found before the cut.
  if (walk.depth < 0) ++m_cutSearches;
}

const qeNetLengthTree& qeNetLength::XTreeFrom(qeNetLengthWalkNet& net, qeInstPin* from, qeInstPin* start) {
  const auto key = std::make_tuple(&net, from, start);
  if (const auto known = m_trees.find(key); known != m_trees.end()) return *known->second;
  // Dijkstra over the walk's states: where a step has led (a trace and the
  // end it was entered at; the start its own state), each expanded by the
  // same steps a walk takes there. Every pin a step reaches keeps the
  // shortest arrival; ties keep the one found first.
  auto tree = std::make_unique<qeNetLengthTree>();
  // The root has state -1, so the test for a shorter arrival skips it, and parent -1 ends the way
  // back.
  tree->nodes.push_back(qeNetLengthTree::Node{-1, -1, -1, from->GetOrigin(), from->GetLayer(), nullptr});
  // Two states per trace, as the end it is entered at decides where it leads.
  std::vector<double> best(static_cast<size_t>(net.traces.GetCount()) * 2, std::numeric_limits<double>::infinity());
  using Entry = std::pair<double, int32_t>;  // length, node
  std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
  open.emplace(0.0, 0);
  std::vector<qeNetLengthStep> steps;
  while (!open.empty()) {
    const auto [length, index] = open.top();
    open.pop();
    // A copy and not a reference, because push_back below may move the nodes.
    const qeNetLengthTree::Node node = tree->nodes[static_cast<size_t>(index)];
    if (node.state >= 0) {
      if (length > best[static_cast<size_t>(node.state)]) continue;  // a shorter arrival came later
      // Lengths leave the queue in rising order and emplace keeps an existing entry, so the first
      // arrival at a pin is its shortest.
      if (node.reached != nullptr) tree->reached.emplace(node.reached, index);
    }
    XSteps(net, node.at, node.layer, node.trace, start, nullptr, steps);
    m_steps += static_cast<int64_t>(steps.size());
    for (const qeNetLengthStep& step : steps) {
      const double reach = length + net.lengths[static_cast<size_t>(step.index)];
      // Trace 5 entered at its first segment is state 10, at its last segment state 11.
      const int32_t state = step.index * 2 + (step.enteredAtFirst ? 0 : 1);
      double& known = best[static_cast<size_t>(state)];
      // An arrival of equal length is turned down too. Every accepted step shortens a known
      // length, so loops in the net cannot keep the queue filled.
      if (!(reach < known)) continue;
      known = reach;
      const auto added = static_cast<int32_t>(tree->nodes.size());
      tree->nodes.push_back(qeNetLengthTree::Node{state, index, step.index, step.far, step.farLayer, step.reached});
      open.emplace(reach, added);
    }
  }
  // The map holds the tree by pointer, so the reference stays valid while trees for other pins are
  // added.
  return *m_trees.emplace(key, std::move(tree)).first->second;
}

// Searches depth first and drops each branch that is already as long as the best walk found. The
// walk's state is changed on the way down and put back on the way up, so all levels share one
// path.
void qeNetLength::WalkTraces(const qePoint& point, int32_t layer, qeNetLengthWalk& walk, int32_t previous) {
  if (walk.depth < 0) return;
  // Too deep a walk ends the whole search and not just this branch; the levels above see the -1
  // and return.
  if (walk.depth > MAX_DEPTH) {
    walk.depth = -1;
    return;
  }
  ++walk.depth;
  qeNetLengthWalkNet& net = *walk.net;
  std::vector<qeNetLengthStep> steps;
  XSteps(net, point, layer, previous, walk.start, &walk.targetAt, steps);
  for (const qeNetLengthStep& step : steps) {
    const int32_t index = step.index;
    if (walk.onPath[index]) continue;
    const double length = walk.accumulated + net.lengths[index];
    // Only a walk shorter by at least the tolerance goes on, so of two equal ways the one found
    // first stays.
    if (length > walk.best || std::fabs(length - walk.best) < kTolerance) continue;
    ++m_steps;
    if (++walk.expansions > m_expansionLimit) {
      walk.depth = -1;
      return;
    }
    qeNetTrace* trace = net.traces.GetAt(index);
    // The old length is kept and restored instead of subtracting, so rounding errors do not add up
    // over many steps.
    const double before = walk.accumulated;
    walk.path.Add(trace);
    walk.onPath[index] = 1;
    walk.accumulated = length;
    // A walk ends at its target and does not pass through it. Later arrivals are shorter ones, so
    // each may overwrite the end pin and traces set here.
    if (step.reached == walk.target) {
      walk.item->AddPin(step.reached);
      ContinueThroughSeries(step.reached, walk.item, walk.group, walk.path);
      walk.item->SetEndPin(walk.target);
      walk.item->SetTraces(walk.path);
      walk.best = walk.accumulated;
    } else {
      WalkTraces(step.far, step.farLayer, walk, index);
    }
    walk.path.RemoveAt(walk.path.GetCount() - 1);
    walk.onPath[index] = 0;
    walk.accumulated = before;
    // Leaves without lowering depth, so that the -1 reaches WalkFrom.
    if (walk.depth < 0) return;
  }
  --walk.depth;
}

}  // namespace qeLibrary
