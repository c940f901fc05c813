// Routing binding: thermal-tie definitions, the segments and guides of the
// wires, vias where wires change layer, copper fills with their pieces,
// cut-outs, hatches and ties, the design nets, and the pin or via each tie
// reaches.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "formats/boardstation/qeMbsText.h"
#include "formats/boardstation/qePcbParserMBS.h"
#include "foundation/qeContainerLinear.h"
#include "foundation/qeMsg.h"
#include "geometry/qeGfxLine.h"
#include "geometry/qePolygon.h"
#include "geometry/qePolygonOps.h"
#include "geometry/qeTransform.h"
#include "geometry/qeUnits.h"
#include "model/qeCadPart.h"
#include "model/qeContainerQuad.h"
#include "model/qeInstComp.h"
#include "model/qeInstVia.h"
#include "model/qeLibBoard.h"
#include "model/qeLibStack.h"
#include "model/qeLibTie.h"
#include "model/qeMgrPart.h"
#include "model/qeMgrPcbLib.h"
#include "model/qeNetFill.h"
#include "model/qeNetSeg.h"
#include "model/qeNetTie.h"
#include "model/qePcbGraphicShape.h"
#include "model/qePcbLayer.h"
#include "model/qeTypeCodes.h"

namespace qeLibrary {

namespace {

// CloseArea applies this tolerance to scaled coordinates, while BindTrace applies it to the width
// as read, before unitFactor.
constexpr double kTol = 4e-6;
// The low twelve bits of a layer id hold the layer number, with 4094 (0xFFE) for the last
// conductor layer. The bits above must survive when only the number is changed.
constexpr uint32_t kSideMask = 0xFFF;
// GetLayerIdByName's answer is compared with this value in BuildFill, and a fill that gets it is
// dropped.
constexpr uint32_t kNoLayer = 0x60005000;

// A pin or via indexed by the point of its origin.
struct stTiePoint {
  // Zero-size box: both corners are the origin, so a query that asks for items inside its window
  // tests just the point.
  qeRect box;
  // Borrowed from the board or a component and not deleted through this record.
  qeInstVia* instance = nullptr;
  const qeRect& GetBoundBox() const { return box; }
};

// Returns null for an empty list, otherwise a new polygon that passes to the caller. Position and
// radius are scaled, z is carried over as it is.
qePolygon* ScaledPolygon(const std::vector<qePoint>& points, double f) {
  if (points.empty()) return nullptr;
  auto* p = new qePolygon();
  for (const qePoint& v : points) p->AddPoint(qePoint(v.x * f, v.y * f, v.z, v.r * f), false);
  p->UpdateBounds();
  return p;
}

// Closed unless a circle or already closed with four or more points.
void CloseArea(qePolygon* p) {
  // Null is accepted because ScaledPolygon returns it for an empty list, so callers can chain the
  // two without a test.
  if (p == nullptr || p->GetCount() == 0 || p->IsCircle()) return;
  const int32_t n = p->GetCount();
  const qePoint& a = p->GetAt(0);
  const qePoint& b = p->GetAt(n - 1);
  if (n >= 4 && std::fabs(a.x - b.x) < kTol && std::fabs(a.y - b.y) < kTol) return;
  // The closing point takes only x and y of the first, so a radius stored there is not repeated. A
  // square given as four distinct corners ends up with five points.
  p->AddPoint(qePoint(a.x, a.y), true);
}

// Joins the parts with spaces, so spaces in the net name become '=' to keep it one word: net "A B"
// with padstack "p1" at 1, 2.5 gives "A=B p1 1.00000 2.50000". The change is one way, so the net
// name cannot be read back from this text.
std::string ViaKeyText(const std::string& net, const std::string& padstack, double x, double y) {
  std::string n = net;
  for (char& c : n)
    if (c == ' ') c = '=';
  char numbers[128];
  std::snprintf(numbers, sizeof numbers, " %.5f %.5f", x, y);
  return n + " " + padstack + numbers;
}

}  // namespace

// An unknown number is entered with id 0 and returned as 0, so the call can grow the map and
// callers have to cope with layer 0.
uint32_t qePcbParserMBS::LayerOfNumber(int32_t number) {
  auto it = mapLayerIdByNumber.find(number);
  if (it != mapLayerIdByNumber.end()) return it->second;
  mapLayerIdByNumber[number] = 0;
  return 0;
}

// ------------------------------------------------------------ traces

bool qePcbParserMBS::BindTieDefinitions() {
  // Only the width is a length and gets scaled; the layers and the angle pass through unchanged.
  for (const stTTT_MBS& t : store.traceTypes) {
    auto* tie = new qeLibTie();
    tie->SetTieNumber(t.first);
    tie->SetWidth(t.value * unitFactor);
    tie->SetLayers(t.third, t.fourth);
    tie->SetAngle(t.fifth);
    pBoard->AddLibTie(tie);
  }
  return true;
}

// Turns wire records into segments, guides and via keys. It must run before BindVia, which builds
// its vias from the mapViaLayers entries gathered here.
bool qePcbParserMBS::BindTrace() {
  BindTieDefinitions();
  const double f = unitFactor;
  for (const stWIR_MBS& w : store.wires) {
    EnsureNet(w.netName);
    const qeString net = w.netName.c_str();
    // Each record is joined to its successor, so n records give n - 1 steps and the last one
    // supplies only an end point and a layer. Writing the test as i + 1 < size keeps an empty wire
    // from wrapping the unsigned size.
    for (size_t i = 0; i + 1 < w.segments.size(); ++i) {
      const stSEG_MBS& a = w.segments[i];
      const stSEG_MBS& b = w.segments[i + 1];
      // The width field has two uses: a number makes this step a segment, any other text is a
      // padstack name and makes it a layer change.
      if (mbstext::IsNumber(a.widthText)) {
        qeNetSeg* seg = nullptr;
        // A zero width marks a connection not yet routed as copper; it becomes a guide, which can
        // carry a different layer at each end.
        if (std::fabs(a.width) < kTol) {
          auto* guide = new qeNetSegGuide();
          guide->SetLayer(static_cast<int32_t>(LayerOfNumber(a.layer)));
          guide->SetSecondLayer(static_cast<int32_t>(LayerOfNumber(b.layer)));
          guide->width = 0;
          seg = guide;
        } else {
          seg = new qeNetSeg();
          seg->SetLayer(static_cast<int32_t>(LayerOfNumber(a.layer)));
          seg->width = a.width * f;
        }
        seg->start = qePoint(a.x * f, a.y * f);
        seg->end = qePoint(b.x * f, b.y * f);
        seg->SetNetName(net);
        seg->XUpdateBoundBox();
        GetBoardServices()->AddChild(pBoard, seg);
      } else {
        // The padstack of a via where the wire changes layer; the parts of
        // the key stay apart, so any name comes back whole.
        stViaKey key;
        key.netName = w.netName;
        key.padstack = a.widthText;
        key.x = a.x * f;
        key.y = a.y * f;
        key.text = ViaKeyText(key.netName, key.padstack, key.x, key.y);
        // Steps with the same key add their layer pairs to one list, so wires meeting at a point
        // are judged together in CreateVias.
        mapViaLayers[key].emplace_back(LayerOfNumber(a.layer), LayerOfNumber(b.layer));
      }
    }
  }
  // Each guide keeps the net of the wire list it was read under.
  for (const stGUI_MBS& g : store.guides) {
    auto* guide = new qeNetSegGuide();
    guide->start = qePoint(g.x1 * f, g.y1 * f);
    guide->end = qePoint(g.x2 * f, g.y2 * f);
    guide->SetLayer(g.layer1);
    guide->SetSecondLayer(g.layer2);
    guide->SetNetName(g.netName.c_str());
    guide->XUpdateBoundBox();
    GetBoardServices()->AddChild(pBoard, guide);
  }
  return true;
}

// ------------------------------------------------------------ vias

bool qePcbParserMBS::BindVia() {
  for (const auto& [key, pairs] : mapViaLayers) {
    if (pairs.empty()) continue;
    // One key can yield several vias at the same point, or none when the padstack is not found;
    // each gets the key's net and position before it joins the board.
    for (qeInstVia* via : CreateVias(pairs, key.padstack)) {
      via->SetNetName(key.netName.c_str());
      via->SetPosition(qePoint(key.x, key.y));
      via->XUpdateBoundBox();
      GetBoardServices()->AddChild(pBoard, via);
    }
  }
  return true;
}

// Reduces the layer pairs to separate runs and makes one via per run, each with the padstack span
// that fits it best. The vias are new and pass to the caller.
std::vector<qeInstVia*> qePcbParserMBS::CreateVias(const std::vector<std::pair<uint32_t, uint32_t>>& pairs,
                                                   const std::string& padstack) {
  std::vector<qeInstVia*> vias;
  const int32_t n = Layers().GetConductorLayerCount();
  if (n <= 0 || pMgrPcbLib == nullptr) return vias;
  // The layer runs of the pairs, 4094 standing for n; pairs that share a
  // layer are one via through all their layers, pairs that share none
  // (1-2 and 3-4) stay separate vias at the same point.
  std::vector<std::pair<int32_t, int32_t>> runs;
  for (auto [p, q] : pairs) {
    int32_t a = p == 4094 ? n : static_cast<int32_t>(p & kSideMask);
    int32_t b = q == 4094 ? n : static_cast<int32_t>(q & kSideMask);
    // Wires may change layer in either direction, so the run is put in ascending order before it
    // is clamped to 1..n. Two unknown layers, both 0, become 1..0 and are dropped by the test
    // below.
    if (a > b) std::swap(a, b);
    a = std::max(a, 1);
    b = std::min(b, n);
    if (a <= b) runs.emplace_back(a, b);
  }
  // The merge compares a run only with the last merged one, which is enough only when runs come in
  // order of their first layer.
  std::sort(runs.begin(), runs.end());
  std::vector<std::pair<int32_t, int32_t>> merged;
  for (const auto& r : runs) {
    // Touching counts as sharing: with n = 4, pairs 1-2 and 2-4094 become runs 1-2 and 2-4 and
    // merge to 1-4. The maximum matters for a nested run, where 2-3 after 1-4 must not shorten it.
    if (!merged.empty() && r.first <= merged.back().second)
      merged.back().second = std::max(merged.back().second, r.second);
    else
      merged.push_back(r);
  }
  // The lookup uses the lower-case name. It comes before any via is allocated, so the early return
  // leaves nothing to free.
  qeLibStack* stack = pMgrPcbLib->FindStack(mbstext::Lower(padstack).c_str());
  if (stack == nullptr) return vias;
  const auto& spans = stack->GetBuildups();
  for (const auto& [first, last] : merged) {
    // Back to the notation of the padstack spans, where the last layer is 4094: with n = 4, run
    // 2-4 is compared as 2-4094.
    const int32_t start = first == n ? 4094 : first;
    const int32_t end = last == n ? 4094 : last;
    auto* via = new qeInstVia();
    via->SetLibItem(stack);
    via->SetGeometryName(stack->GetName());
    // The narrowest span of the padstack that holds the run; the first of
    // equal ones.
    int32_t best = -1, bestWidth = 0;
    for (int32_t i = 0; i < spans.GetCount(); ++i) {
      const stBuildup& sp = spans.GetAt(i);
      if (sp.first > start || sp.last < end) continue;
      // For run 2-3, a span 1-4094 has width 4093 and a span 2-3 has width 1, so the second is
      // taken whichever comes first.
      if (best < 0 || sp.last - sp.first < bestWidth) {
        best = i;
        bestWidth = sp.last - sp.first;
      }
    }
    // When no span holds the run, the via falls back to span 0.
    via->SetSpanIndex(best < 0 ? 0 : best);
    vias.push_back(via);
  }
  return vias;
}

// ------------------------------------------------------------ fills

bool qePcbParserMBS::BindFill() {
  for (const stFIL_MBS& r : store.fills) {
    switch (r.fillKind) {
      case 1:
      case 5:
      case 3:
      case 4: {
        qeNetHatch* hatch = (r.fillKind == 3 || r.fillKind == 4) ? BuildHatch(r) : nullptr;
        qeNetFill* fill = BuildFill(r, hatch);
        if (fill == nullptr) {
          // BuildFill hands the hatch to the fill only when it succeeds, so after a null result it
          // still belongs here.
          delete hatch;
          break;
        }
        fill->SetMode(2);
        GetBoardServices()->AddChild(pBoard, fill);
        break;
      }
      case 2: {
        if (qeCadPcb* shape = BuildCutout(r)) GetBoardServices()->AddChild(pBoard, shape);
        break;
      }
      default:
        break;
    }
  }
  // BuildThermalTie counts the bad type numbers, so that one message covers all fills instead of
  // one per tie.
  if (nOutsideTieTypes > 0) qeMsgReport(QE_LEVEL_WARNING, "QEMSG_PCBPARSERBS_TIETYPE_D", nOutsideTieTypes);
  return true;
}

qeNetHatch* qePcbParserMBS::BuildHatch(const stFIL_MBS& r) {
  if (!r.hatched) return nullptr;
  auto* h = new qeNetHatch();
  h->length1 = h->length2 = r.hatch1 * unitFactor;
  // Kind 4 draws two line sets at 45 and 135 degrees, which cross at right angles; kind 3 gives
  // both sets angle 0. The spacing value is the same for both.
  const bool cross = r.fillKind == 4;
  h->angle1 = cross ? 45 : 0;
  h->angle2 = cross ? 135 : 0;
  return h;
}

qeNetFill* qePcbParserMBS::BuildFill(const stFIL_MBS& r, qeNetHatch* hatch) {
  const double f = unitFactor;
  qeMgrLayer& layers = Layers();
  const uint32_t layerId = layers.GetLayerIdByName(r.layerName.c_str());
  // This return comes before any allocation and before the hatch is taken over, which BindFill
  // relies on when it deletes the hatch.
  if (layerId == kNoLayer) return nullptr;
  // Copper on a negative plane is marked unfilled whatever the kind, and kind 5 is unfilled on any
  // layer. The test is made per layer id because an area names its own layer, which need not be
  // the fill's.
  auto filledOn = [&](uint32_t id) {
    const qePcbLayer* layer = layers.FindLayer(id);
    if (layer != nullptr && layer->IsPlane() && !layer->IsPositive()) return 0;
    return r.fillKind == 5 ? 0 : 1;
  };
  auto* fill = new qeNetFill();
  fill->SetNetName(r.netName.c_str());
  fill->SetLayer(static_cast<int32_t>(layerId));
  fill->filled = filledOn(layerId);
  fill->width = r.width * f;
  qePolygon* outline = ScaledPolygon(r.outline, f);
  CloseArea(outline);
  fill->SetOutline(outline);
  fill->SetSetting(0, 0);
  fill->SetSetting(1, 0);
  fill->SetSetting(2, 0);
  fill->SetSetting(3, r.number12);
  if (hatch != nullptr) fill->SetHatch(hatch);
  const size_t areas = r.areaCount < 0 ? 0 : static_cast<size_t>(r.areaCount);
  // The stated count and the list actually read can differ, so the smaller one bounds the loop; a
  // negative count is taken as 0. The ties below are bounded the same way.
  for (size_t i = 0; i < areas && i < r.areasS.size(); ++i) {
    const stARE_MBS& a = r.areasS[i];
    // ScaledPolygon would return null for an empty list, and p is used below without a test.
    if (a.points.empty()) continue;
    qePolygon* p = ScaledPolygon(a.points, f);
    CloseArea(p);
    // Brings every area to one orientation before the outline is split.
    if (p->TestOrientation()) p->Reverse();
    qeContainerLinear<qePolygon*> parts;
    qePolygonOperator op(p);
    op.SplitOutline(&parts);
    delete p;
    auto* shape = new qeNetShape();
    shape->SetNetName(r.netName.c_str());
    const uint32_t areaLayer = layers.GetLayerIdByName(a.layerName.c_str());
    shape->SetLayer(static_cast<int32_t>(areaLayer));
    shape->filled = filledOn(areaLayer);
    shape->width = a.width * f;
    bool first = true;
    for (auto it = parts.GetIterator(); it.GetNode() != nullptr; it++) {
      qePolygon* part = it.GetNode()->value;
      // The first part of the split is the outer outline and the rest become voids, so the order
      // of the parts matters. The shape receives the part pointers themselves.
      if (first)
        shape->SetOutline(part);
      else
        shape->AddVoid(part);
      first = false;
    }
    const size_t ties = a.tieCount < 0 ? 0 : static_cast<size_t>(a.tieCount);
    for (size_t t = 0; t < ties && t < a.ties.size(); ++t) {
      // The tie takes its layer from the shape it lies on; ConnectThermalTies later looks for a
      // pad on that layer.
      qeNetTie* tie = BuildThermalTie(a.ties[t], static_cast<uint32_t>(shape->GetLayer()));
      tie->SetNetName(r.netName.c_str());
      tie->SetOwner(shape);
      shape->AddTie(tie);
    }
    shape->SetOwner(fill);
    shape->XUpdateBoundBox();
    fill->AddShape(shape);
  }
  fill->XUpdateBoundBox();
  return fill;
}

qeCadPcb* qePcbParserMBS::BuildCutout(const stFIL_MBS& r) {
  auto* shape = new qePcbShape();
  shape->SetFlags(0x00010001);
  qePolygon* outline = ScaledPolygon(r.outline, unitFactor);
  CloseArea(outline);
  shape->SetOutline(outline);
  shape->width = 0;
  shape->SetLayer(static_cast<int32_t>(Layers().GetLayerIdByName(r.layerName.c_str())));
  shape->XUpdateBoundBox();
  return shape;
}

// Builds a tie with up to four spokes from its centre. The caller still has to set the net and the
// owner. value3 picks the trace type, counted from 1, and 0 means a tie without spokes.
qeNetTie* qePcbParserMBS::BuildThermalTie(const stTTI_MBS& r, uint32_t layerId) {
  const double f = unitFactor;
  auto* tie = new qeNetTie();
  tie->SetLayer(static_cast<int32_t>(layerId));
  tie->SetCenter(qePoint(r.x * f, r.y * f));
  tie->SetSpokeSize(qeSize(r.x2 * f, r.y2 * f));
  tie->SetSpokeState(r.value3);
  tie->SetDirections(static_cast<uint32_t>(r.value7));
  tie->SetAngle(r.value4);
  if (r.value3 == 0) return tie;
  // The trace type is the file's own number: one outside its list leaves
  // the tie without spokes.
  if (r.value3 < 1 || static_cast<size_t>(r.value3) > store.traceTypes.size()) {
    ++nOutsideTieTypes;
    return tie;
  }
  const stTTT_MBS& t = store.traceTypes[static_cast<size_t>(r.value3) - 1];
  qeTransform m;
  m.Translate(r.x * f, r.y * f);
  // The turn is the trace type's angle plus the tie's own: 45 and 90 give 135 degrees.
  m.Rotate(static_cast<double>(t.fifth) + r.value4);
  const double sx = r.x2 * f, sy = r.y2 * f;
  // Ends relative to the tie centre, in the order of the direction bits: +x, +y, -x, -y. A value7
  // of 5 has bits 0 and 2 set and gives the two spokes along x. Each runs from the centre, so
  // together they span twice sx.
  const qePoint ends[4] = {qePoint(sx, 0), qePoint(0, sy), qePoint(-sx, 0), qePoint(0, -sy)};
  for (int bit = 0; bit < 4; ++bit) {
    if ((static_cast<uint32_t>(r.value7) & (1u << bit)) == 0) continue;
    auto* spoke = new qeGfxLine();
    spoke->start = m.GetTransformedPoint(qePoint(0, 0));
    spoke->end = m.GetTransformedPoint(ends[bit]);
    spoke->width = t.value * f;
    tie->AddSpoke(spoke);
  }
  tie->XUpdateBoundBox();
  return tie;
}

// ------------------------------------------------------------ nets and ties

bool qePcbParserMBS::BindThermalTie() {
  BindNet();
  return ConnectThermalTies();
}

bool qePcbParserMBS::BindNet() {
  if (pMgrNet == nullptr) return false;
  for (const stNET_MBS& n : store.nets) {
    // The net is ensured first so that SetNetType has an entry to work on, even for a net no wire
    // mentioned.
    EnsureNet(n.name);
    pMgrNet->SetNetType(n.name.c_str(), n.netType.c_str());
  }
  return true;
}

// Collects the origins of component pins, loose pins and vias in a quadtree, then searches it
// around the centre of each tie and links the instance that has a pad on the tie's layer.
bool qePcbParserMBS::ConnectThermalTies() {
  pBoard->XUpdateBoundBox();
  std::vector<stTiePoint> points;
  auto take = [&](qeInstVia* v) {
    const qePoint o = v->GetOrigin();
    points.push_back(stTiePoint{qeRect(o.x, o.y, o.x, o.y), v});
  };
  const auto& children = pBoard->GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i)
    if (children.GetAt(i)->GetTypeCode() == QE_TYPE_INSTCOMP)
      for (int32_t k = 0; k < (static_cast<qeInstComp*>(children.GetAt(i))->GetPins()).GetCount(); ++k)
        take((static_cast<qeInstComp*>(children.GetAt(i))->GetPins()).GetAt(k));
  for (int32_t i = 0; i < children.GetCount(); ++i)
    if (children.GetAt(i)->GetTypeCode() == QE_TYPE_INSTPIN) take(static_cast<qeInstVia*>(children.GetAt(i)));
  for (int32_t i = 0; i < children.GetCount(); ++i)
    if (children.GetAt(i)->GetTypeCode() == QE_TYPE_INSTVIA) take(static_cast<qeInstVia*>(children.GetAt(i)));
  qeRect all = pBoard->GetBoundBox();
  // The root must enclose each point, and an origin may lie outside the board's own box.
  for (const stTiePoint& p : points) all = all.GetMerged(p.box);
  qeContainerQuad<stTiePoint> quad;
  quad.SetLeafCapacity(100);
  quad.SetRoot(all);
  // The tree keeps addresses of elements of points, so the vector must be complete by now; a later
  // push_back could move them.
  for (stTiePoint& p : points) quad.Insert(&p);
  // Half the side of the search window, 0.005 mil in board units: an origin 0.004 mil off in x is
  // still found, one 0.006 mil off is not.
  const double d = qeGetUnitFactor(QE_UNIT_MIL, boardUnit) * 0.005;
  qeContainerVector<stTiePoint*> found;
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    if (children.GetAt(i)->GetTypeCode() != QE_TYPE_NETFILL) continue;
    auto* fill = static_cast<qeNetFill*>(children.GetAt(i));
    for (int32_t shapeAt = 0; shapeAt < (fill->GetShapes()).GetCount(); ++shapeAt) {
      qeNetShape* shape = (fill->GetShapes()).GetAt(shapeAt);
      for (int32_t tieAt = 0; tieAt < (shape->GetTies()).GetCount(); ++tieAt) {
        qeNetTie* tie = (shape->GetTies()).GetAt(tieAt);
        const qePoint c = tie->GetCenter();
        found.RemoveAll();
        int32_t count = 0;
        quad.Query(qeRect(c.x - d, c.y - d, c.x + d, c.y + d), &found, count, QE_QUAD_INSIDE);
        for (int32_t k = 0; k < count; ++k) {
          qeInstVia* o = found.GetAt(k)->instance;
          auto* stack = dynamic_cast<qeLibStack*>(o->GetLibItem());
          int32_t m = tie->GetLayer();
          // The span is tested with the tie's layer as it stands, before the swap for mirrored
          // parts below.
          if (stack == nullptr || !stack->IsLayerInSpan(m, o->GetSpanIndex())) continue;
          // On a mirrored instance with flip mode 1, the pad for the first layer is looked up
          // under 4094 and the other way round. Inner layers and the upper id bits stay as they
          // are, and m is a local copy, so the tie keeps its layer.
          if (stack->GetFlipMode() == 1 && o->IsMirrored()) {
            const int32_t side = m & static_cast<int32_t>(kSideMask);
            if (side == 1)
              m = (m & ~static_cast<int32_t>(kSideMask)) | 4094;
            else if (side == 4094)
              m = (m & ~static_cast<int32_t>(kSideMask)) | 1;
          }
          // The loop goes on after a match, so when several instances qualify the last one in
          // query order stays connected.
          if (stack->GetPad(m) != nullptr) tie->SetConnectedInstance(o);
        }
      }
    }
  }
  return true;
}

}  // namespace qeLibrary
