#include "pairpcb/qePairBuilder.h"

#include <algorithm>
#include <random>
#include <set>
#include <vector>

#include "geometry/qePolygon.h"
#include "model/qeCadPart.h"
#include "model/qeInstComp.h"
#include "model/qeInstVia.h"
#include "model/qeNetSeg.h"
#include "model/qeNetTrace.h"
#include "model/qePcbGraphicShape.h"
#include "pairpcb/qePairPcb.h"

namespace qeLibrary {

namespace {

constexpr int32_t kDicPins = 64;
constexpr int32_t kConnPins = 40;
constexpr double kDicPitch = 120.0;
constexpr double kBoardHeight = 400.0;
constexpr double kConnPitch = 60.0;

// The outline's height: the DIC row's strip, or taller when the connector
// column with its pull-ups runs past it, so that no part of the reference
// lies off its own board (outside every DIC area).
double BoardHeight(int32_t connectors) { return std::max(kBoardHeight, kConnPitch * connectors + 40); }

struct Part {
  std::string ref;
  std::string part;
  std::string geom;
  std::string partType;
  int32_t pins = 0;
  double x = 0, y = 0, halfW = 2, halfH = 1;
  // On the partner board this part's pins are numbered the other way.
  bool reversed = false;
};

struct Circuit {
  std::vector<Part> parts;
  // Net name to its (part index, pin number) members, in creation order.
  std::map<std::string, std::vector<std::pair<size_t, int32_t>>> nets;
  size_t Add(Part part) {
    parts.push_back(std::move(part));
    return parts.size() - 1;
  }
  void Connect(const std::string& net, size_t part, int32_t pin) { nets[net].push_back({part, pin}); }
};

std::string Num(const char* prefix, int64_t n) { return prefix + std::to_string(n); }

// The reference circuit.
Circuit MakeCircuit(const stPairBuildOptions& options, int32_t& dics, int32_t& connectors) {
  Circuit c;
  // Each DIC brings about two parts per chain pin.
  dics = std::max<int32_t>(2, options.parts / (2 * (kDicPins - 8) + 1));
  connectors = std::max<int32_t>(1, (dics + kConnPins / 2 - 1) / (kConnPins / 2));
  const double width = 100 + dics * kDicPitch + 60;
  (void)width;
  std::vector<size_t> dicIndex, connIndex;
  int32_t rNo = 1, cNo = 1, tpNo = 1;
  for (int32_t m = 0; m < connectors; ++m) {
    Part p{Num("J", m + 1), "CONN40", "CONN_40P", "Connector", kConnPins, 10, 40 + m * kConnPitch, 5, 25};
    p.reversed = options.facing;
    connIndex.push_back(c.Add(p));
  }
  for (int32_t j = 0; j < dics; ++j) {
    Part p{Num("U", j + 1),  "DRV64", "QFP64", "Driver IC", kDicPins, 100 + (j + 0.5) * kDicPitch,
           kBoardHeight / 2, 20,      20};
    // The DIC nearest the connectors and the farthest one run the other way
    // on the partner board; the ones between keep their orientation.
    p.reversed = j == 0 || j == dics - 1;
    dicIndex.push_back(c.Add(p));
  }
  // Connector pins: the first half to DIC pins (each DIC gets at least one),
  // the second half to pull-ups whose part names tell the connectors apart.
  std::vector<int32_t> nextDicPin(static_cast<size_t>(dics), 3);
  int32_t dicTurn = 0;
  for (int32_t m = 0; m < connectors; ++m) {
    for (int32_t k = 1; k <= kConnPins; ++k) {
      const std::string net = Num("J", m + 1) + "_" + std::to_string(k);
      c.Connect(net, connIndex[static_cast<size_t>(m)], k);
      if (k <= kConnPins / 2) {
        const int32_t j = dicTurn++ % dics;
        c.Connect(net, dicIndex[static_cast<size_t>(j)], nextDicPin[static_cast<size_t>(j)]++);
      } else {
        Part r{Num("R", rNo++), Num("PULL", m + 1), "R0603", "", 2, 30, 40 + m * kConnPitch + k, 1.5, 0.8};
        const size_t ri = c.Add(r);
        c.Connect(net, ri, 1);
        c.Connect("VCC_R", ri, 2);
      }
    }
  }
  // DIC pins 1 and 2 are supply pins; the rest after the connector pins
  // lead to chains kept inside the DIC's strip.
  for (int32_t j = 0; j < dics; ++j) {
    const size_t u = dicIndex[static_cast<size_t>(j)];
    c.Connect("GND", u, 1);
    c.Connect("VCC_R", u, 2);
    const double cx = c.parts[u].x;
    for (int32_t q = nextDicPin[static_cast<size_t>(j)]; q <= kDicPins; ++q) {
      const std::string first = Num("N", static_cast<int64_t>(j) * 1000 + q);
      const std::string second = first + "_S";
      const double y = 20 + (q % 32) * 11.0;
      const double dx = q <= 32 ? -30.0 : 30.0;
      const size_t r = c.Add(Part{Num("R", rNo++), "RES_10K", "R0402", "", 2, cx + dx, y, 1, 0.5});
      const size_t cap = c.Add(Part{Num("C", cNo++), "CAP_100N", "C0402", "", 2, cx + dx * 1.5, y, 1, 0.5});
      c.Connect(first, u, q);
      c.Connect(first, r, 1);
      c.Connect(second, r, 2);
      c.Connect(second, cap, 1);
      c.Connect(q % 2 == 0 ? "VCC_R" : "GND", cap, 2);
      if (q % 8 == 0) {
        const size_t tp = c.Add(Part{Num("TP", tpNo++), "TESTPOINT", "TP1", "", 1, cx + dx * 1.8, y, 0.5, 0.5});
        c.Connect(second, tp, 1);
      }
    }
  }
  return c;
}

qePcbShape* MakeOutline(double x1, double y1, double x2, double y2) {
  auto* shape = new qePcbShape();
  shape->SetLayer(0x10001000);
  auto* polygon = new qePolygon();
  polygon->AddPointXY(x1, y1, true);
  polygon->AddPointXY(x2, y1, true);
  polygon->AddPointXY(x2, y2, true);
  polygon->AddPointXY(x1, y2, true);
  polygon->AddPointXY(x1, y1, true);
  shape->SetOutline(polygon);
  shape->XUpdateBoundBox();
  return shape;
}

struct Emitted {
  std::vector<qeInstComp*> comps;
};

// Puts the circuit on a board. `side` 1 is the target: other designators,
// pins of reversed parts numbered the other way, positions mirrored when
// facing, some parts parked, nets renamed, children shuffled.
void Emit(const Circuit& c, const stPairBuildOptions& options, bool target, double width, qeManagedBoard& doc,
          stPairBuild& build) {
  qeLibBoard& board = doc.board;
  std::mt19937 random(options.seed * 7919u + (target ? 1u : 0u));
  auto netName = [&](const std::string& ref) {
    if (!target) return ref;
    if (ref == "GND") return ref;
    if (ref == "VCC_R") return std::string("VCC_L");
    return "T" + ref;
  };
  // Pin number -> net for each part.
  std::vector<std::map<int32_t, std::string>> pinNet(c.parts.size());
  for (const auto& [name, members] : c.nets)
    for (const auto& [part, pin] : members) pinNet[part][pin] = name;
  std::set<std::string> names;
  for (const auto& entry : c.nets) names.insert(netName(entry.first));
  for (const std::string& name : names) {
    auto* net = new qeCadNet();
    net->SetNetName(name.c_str());
    doc.nets.AddNet(net);
  }

  // Target designators: another number range, assigned in a shuffled order.
  std::vector<size_t> order(c.parts.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  if (target)
    for (size_t i = order.size(); i > 1; --i) std::swap(order[i - 1], order[random() % i]);

  std::vector<qeCadPcb*> children;
  children.push_back(MakeOutline(0, 0, width, BoardHeight(build.connectorCount)));
  // One footprint per geometry, so a part's box follows it wherever the
  // engine places it, parked parts included.
  std::map<std::string, qeLibComp*> footprints;
  auto footprint = [&](const Part& p) {
    qeLibComp*& item = footprints[p.geom];
    if (item != nullptr) return item;
    item = new qeLibComp();
    item->SetName(p.geom.c_str());
    item->SetBoundBox(qeRect(-p.halfW, p.halfH, p.halfW, -p.halfH));
    doc.library.AddComp(item);
    return item;
  };
  std::map<std::string, int32_t> prefixCount;
  std::vector<qeInstComp*> byPart(c.parts.size(), nullptr);
  for (size_t k = 0; k < order.size(); ++k) {
    const size_t i = order[k];
    const Part& p = c.parts[i];
    auto* comp = new qeInstComp();
    std::string ref = p.ref;
    if (target) {
      const std::string prefix = p.ref.substr(0, p.ref.find_first_of("0123456789"));
      ref = prefix + std::to_string(500 + ++prefixCount[prefix]);
      build.truth[ref] = p.ref;
    }
    comp->SetRefDes(ref.c_str());
    comp->SetPartName(p.part.c_str());
    comp->SetGeometryName(p.geom.c_str());
    if (!p.partType.empty()) comp->GetAttributes().SetProperty("PART_TYPE", p.partType.c_str());
    double x = p.x, y = p.y;
    if (target && options.facing) x = width - x;
    if (target && k % 7 == 3) {
      x = -200;
      y = -200;
    }
    comp->SetPosition(qePoint(x, y));
    for (int32_t n = 1; n <= p.pins; ++n) {
      auto* pin = new qeInstPin();
      const int32_t number = target && p.reversed ? p.pins + 1 - n : n;
      pin->SetPinNumber(std::to_string(number).c_str());
      pin->SetGeometryName("PAD");
      const auto net = pinNet[i].find(n);
      if (net != pinNet[i].end()) pin->SetNetName(netName(net->second).c_str());
      // On a facing pair the target is the reference's mirror image: a part
      // whose pins run the other way keeps its footprint (pin k at place k)
      // and carries at each place the net of the reference pin at the
      // mirrored place, so the mirrored routing lands on pins of its own net.
      // Running the same way, only the numbering turns.
      const int32_t place = target && options.facing && p.reversed ? number : n;
      const double px = x + (place - (p.pins + 1) / 2.0) * (2 * p.halfW / std::max(1, p.pins));
      pin->SetPosition(qePoint(px, y));
      pin->SetBoundBox(qeRect(px - 0.2, y + 0.2, px + 0.2, y - 0.2));
      comp->AddPin(pin);
    }
    comp->SetLibItem(footprint(p));
    comp->SetBoundBox(qeRect(x - p.halfW, y + p.halfH, x + p.halfW, y - p.halfH));
    byPart[i] = comp;
    children.push_back(comp);
  }
  // A routed piece per net between its first two pins: the pins that carry
  // the net (pin n was added n-th), so no piece ends on a pin of another net.
  for (const auto& [name, members] : c.nets) {
    if (members.size() < 2) continue;
    const qeInstPin* a = byPart[members[0].first]->GetPins().GetAt(members[0].second - 1);
    const qeInstPin* b = byPart[members[1].first]->GetPins().GetAt(members[1].second - 1);
    if (a == nullptr || b == nullptr) continue;
    auto* seg = new qeNetSeg();
    seg->SetNetName(netName(name).c_str());
    seg->SetLayer(1);
    seg->Set(a->GetOrigin().x, a->GetOrigin().y, b->GetOrigin().x, b->GetOrigin().y);
    seg->width = 0.2;
    children.push_back(seg);
  }
  if (target)
    for (size_t i = children.size(); i > 1; --i) std::swap(children[i - 1], children[random() % i]);
  for (qeCadPcb* child : children) {
    const qeRect box = child->GetBoundBox();
    board.AddChild(child);
    if (child->GetTypeCode() == QE_TYPE_INSTCOMP) child->SetBoundBox(box);
  }
  if (!target)
    for (const auto& entry : c.nets) build.netMap[entry.first] = netName(entry.first);
  board.XGenerateNetTrace(nullptr);
  board.XGenerateGuide(nullptr, nullptr);
  board.XLinkCadNet();
  board.XUpdateBoundBox();
  board.XUpdateQuadTree();
}

}  // namespace

stPairBuild qeBuildBoardPair(const stPairBuildOptions& options) {
  stPairBuild build;
  Circuit c = MakeCircuit(options, build.dicCount, build.connectorCount);
  const double width = 100 + build.dicCount * kDicPitch + 60;
  Emit(c, options, false, width, *build.reference, build);
  Emit(c, options, true, width, *build.target, build);
  // Target net names of the same nets.
  for (auto& entry : build.netMap) {
    const std::string& ref = entry.first;
    entry.second = ref == "GND" ? ref : ref == "VCC_R" ? std::string("VCC_L") : "T" + ref;
  }
  return build;
}

std::string qeCheckBoardConsistency(const qeLibBoard& board) {
  std::string faults;
  std::set<const qeCadPcb*> children;
  const auto& list = board.GetChildren();
  for (int32_t i = 0; i < list.GetCount(); ++i) {
    const qeCadPcb* child = list.GetAt(i);
    if (child == nullptr) {
      faults += "null child slot " + std::to_string(i) + "\n";
      continue;
    }
    if (!children.insert(child).second) faults += "child listed twice\n";
  }
  const qeMgrNet* nets = board.GetNetManager();
  std::set<const qeCadNet*> known;
  if (nets != nullptr)
    for (int32_t i = 0; i < nets->GetNets().GetCount(); ++i) known.insert(nets->GetNets().GetAt(i));
  auto checkLink = [&](const qeCadNet* link, const qeString& name, const char* what) {
    if (link == nullptr) return;
    if (known.count(link) == 0) {
      faults += std::string(what) + " links a net outside the manager\n";
      return;
    }
    const qeCadNet* named = nets->FindNet(name);
    if (named != nullptr && named != link)
      faults += std::string(what) + " of net " + static_cast<const char*>(name) + " links another net\n";
  };
  for (const qeCadPcb* child : children) {
    const uint32_t code = child->GetTypeCode();
    if (code == QE_TYPE_NETTRACE) {
      const auto* trace = static_cast<const qeNetTrace*>(child);
      for (int32_t k = 0; k < trace->GetSegments().GetCount(); ++k)
        if (children.count(trace->GetSegments().GetAt(k)) == 0) faults += "trace holds a segment that is no child\n";
    }
    if (code == QE_TYPE_INSTCOMP) {
      const auto* comp = static_cast<const qeInstComp*>(child);
      for (int32_t k = 0; k < comp->GetPins().GetCount(); ++k)
        if (const qeInstPin* pin = comp->GetPins().GetAt(k)) checkLink(pin->GetDesignNet(), pin->GetNetName(), "pin");
    } else if (const auto* via = dynamic_cast<const qeInstVia*>(child)) {
      checkLink(via->GetDesignNet(), via->GetNetName(), "via");
    } else if (const auto* net = dynamic_cast<const qePcbNet*>(child)) {
      checkLink(net->GetNet(), net->GetNetName(), "net object");
    }
  }
  // The quadtree holds each child once and nothing else.
  std::map<const qeCadPcb*, int32_t> inTree;
  std::vector<const qeNodeQuad<qeCadPcb>*> nodes;
  if (board.GetQuadTree().GetRoot() != nullptr) nodes.push_back(board.GetQuadTree().GetRoot());
  while (!nodes.empty()) {
    const qeNodeQuad<qeCadPcb>* node = nodes.back();
    nodes.pop_back();
    for (auto it = node->GetIterator(); it.GetNode() != nullptr;) ++inTree[it.GetNext()];
    for (int k = 0; k < 4; ++k)
      if (node->GetChild(k) != nullptr) nodes.push_back(node->GetChild(k));
  }
  for (const auto& [object, count] : inTree) {
    if (children.count(object) == 0) faults += "quadtree holds an object that is no child\n";
    if (count != 1) faults += "quadtree holds an object more than once\n";
  }
  if (inTree.size() != children.size())
    faults +=
        "quadtree holds " + std::to_string(inTree.size()) + " of " + std::to_string(children.size()) + " children\n";
  return faults;
}

bool qeRunPairingSetUp(qePairPcb& e) {
  e.m_pTarBoard->SetFollowEdits(false);
  e.m_pRefBoard = e.m_vecRefBoards.front();
  for (int side : {qePairPcb::TARGET, qePairPcb::REFERENCE}) e.CollectComponents(side);
  for (int side : {qePairPcb::TARGET, qePairPcb::REFERENCE}) e.CollectNetPins(side);
  for (int side : {qePairPcb::TARGET, qePairPcb::REFERENCE}) e.CollectGeometryGroups(side);
  if (!e.SearchConnectors() || !e.PairDics()) return false;
  e.ClassifyDicOrientation();
  e.CollectDicAreas(qePairPcb::REFERENCE);
  e.DeleteTargetObjects();
  e.CopyReferenceOutline();
  e.ZeroPlace();
  return true;
}

bool qeRunPairingSteps(qePairPcb& e) {
  if (!qeRunPairingSetUp(e)) return false;
  e.PairZeroPinComponents();
  e.PairGaskets();
  e.PairByNetLevel(1);
  e.PairConnectorSide();
  e.PairPowerComponents();
  e.PairHalfPowerComponents(1);
  e.PairOnePinComponents();
  for (int level = 2; level <= 4; ++level) e.PairByNetLevel(level);
  e.PairHalfPowerComponents(2);
  return true;
}

}  // namespace qeLibrary
