// Net binding of the ".qea" reader: route segments and arcs, fills with
// their copper pieces, thermal ties grouped by their first point, and
// teardrops. Every object is handed to the board as soon as it is complete.
#include <memory>

#include "formats/qea/qePcbParserMXE.h"
#include "formats/qea/qeQeaShapeBind.h"
#include "foundation/qeContainerLinear.h"
#include "foundation/qeMsg.h"
#include "geometry/qeGeomFunc.h"
#include "geometry/qePolygonOps.h"
#include "model/qeMgrPart.h"
#include "model/qeNetFill.h"
#include "model/qeNetSeg.h"
#include "model/qeNetTie.h"

namespace qeLibrary {

namespace {

// Turns the parsed net records into board objects, in four passes over all nets: traces, fills
// with their ties, vias, teardrops. During the fill pass vecNetFill holds the current net's poured
// fills and mapTie its ties, so that later pieces and legs can find the object they belong to. A
// poured fill is handed to the board first and receives its pieces and ties afterwards, while
// segments, static fills and teardrops are handed over finished.
enum : uint32_t { kStatic = 1, kParent = 2, kChild = 3, kActual = 4, kGenerate = 5 };

// Fill kinds: a copper area shown by its one piece, and a poured area with
// an outline of its own that pieces and ties attach to.
constexpr int32_t kCopperFill = qeNetFill::MODE_FIRST_SHAPE;
constexpr int32_t kPourFill = 2;

bool Contains(const qeGfxShape& shape, double x, double y) {
  const qePolygon* outline = shape.GetOutline();
  // A shape without an outline contains nothing, so callers need no test of their own.
  if (outline == nullptr) return false;
  qeContainerVector<qePoint> scratch;
  return qeIsPointInPolygon(qePoint(x, y), *outline, &scratch);
}

// Closes the outline, turns it counter-clockwise and keeps the first simple
// polygon it splits into.
void NormaliseOutline(qeGfxShape& shape) {
  qePolygon* outline = shape.GetOutline();
  if (outline == nullptr) return;
  if (!outline->IsCircle() &&
      (outline->GetCount() < 4 || !(outline->GetAt(outline->GetCount() - 1) == outline->GetAt(0))))
    outline->Close();
  if (outline->TestOrientation()) outline->Reverse();
  qeContainerLinear<qePolygon*> pieces;
  // The split pieces belong to this function: the first goes to the shape and the others are
  // deleted in the loop.
  qePolygonOperator(outline).SplitOutline(&pieces);
  qePolygon* first = nullptr;
  for (auto it = pieces.GetIterator(); it.GetNode() != nullptr;) {
    qePolygon* piece = it.GetNext();
    if (first == nullptr)
      first = piece;
    else
      delete piece;
  }
  // If the split yields nothing, first is null and the shape ends up without an outline, which is
  // why BindFill tests for one before cloning it.
  shape.SetOutline(first);
}

}  // namespace

// With four layers in the import layout, 4 becomes 4094 and 2 stays 2; in the export layout both
// stay as they are.
int32_t qePcbParserMXE::BoardLayer(uint32_t layer) const {
  // The import layout numbers the bottom by the layer count, the export
  // layout by its identifier.
  return !bExportLayout && static_cast<int32_t>(layer) == nLayerCount ? 4094 : static_cast<int32_t>(layer);
}

void qePcbParserMXE::BindNets() {
  // Runs one step for every net before the next step starts, and advances the progress once per
  // step, not per net.
  auto pass = [this](const char* name, auto&& perNet) {
    qeMsgReport(QE_REPORT_TRANSCRIPT, "QEMSG_COMMON_PROCESSSTART_S", name);
    for (int32_t i = 0; i < utilQEA.nets.GetCount(); ++i) perNet(utilQEA.nets.GetAt(i));
    qeMsgReport(QE_REPORT_TRANSCRIPT, "QEMSG_COMMON_PROCESSEND_S", name);
    StepProgress();
  };
  pass("Binding Trace", [this](const stNET_QEA& net) {
    // The design net, once per name.
    if (pMgrNet != nullptr && pMgrNet->FindNet(net.strNet) == nullptr) {
      auto* design = new qeCadNet();
      design->SetNetName(net.strNet);
      pMgrNet->AddNet(design);
    }
    for (int32_t k = 0; k < net.traces.GetCount(); ++k) BindTrace(net.traces.GetAt(k), net.strNet);
  });
  pass("Binding Fill", [this](const stNET_QEA& net) {
    // Emptied for each net, so that FindFillFor and BindTie search only the fills of the net at
    // hand.
    vecNetFill.clear();
    mapTie.clear();
    // Fills come before ties, because BindTie can attach a leg only to a fill already in
    // vecNetFill.
    for (int32_t k = 0; k < net.fills.GetCount(); ++k) BindFill(net.fills.GetAt(k), net.strNet);
    for (int32_t k = 0; k < net.ties.GetCount(); ++k) BindTie(net.ties.GetAt(k));
  });
  pass("Binding Via", [this](const stNET_QEA& net) {
    for (int32_t k = 0; k < net.vias.GetCount(); ++k) BindVia(net.vias.GetAt(k), net.strNet);
  });
  pass("Binding TearDrop", [this](const stNET_QEA& net) {
    for (int32_t k = 0; k < net.tears.GetCount(); ++k) BindTear(net.tears.GetAt(k), net.strNet);
  });
  vecNetFill.clear();
  mapTie.clear();
}

// Chains the points into segments, each starting where the last one ended. Points A, B, arc centre
// C, D give a line from A to B and an arc from B to D around C, with i going 1, 2, 4. A single
// point gives no segment.
void qePcbParserMXE::BindTrace(const stTRACE_QEA& r, const qeString& net) {
  const int32_t count = r.points.GetCount();
  if (count == 0) return;
  qePoint previous = r.points.GetAt(0);
  for (int32_t i = 1; i < count;) {
    const qePoint& p = r.points.GetAt(i);
    qeNetSeg* segment = nullptr;
    if (p.IsArc()) {
      if (i + 1 >= count) break;  // an arc centre as the last point ends the trace
      auto* arc = new qeNetSegArc();
      arc->SetCenter(p);
      const qePoint& end = r.points.GetAt(i + 1);
      arc->Set(previous.x, previous.y, end.x, end.y);
      previous = end;
      segment = arc;
      i += 2;
    } else {
      segment = new qeNetSeg();
      segment->Set(previous.x, previous.y, p.x, p.y);
      previous = p;
      i += 1;
    }
    segment->width = r.nWidth;
    // ParseTrace stores the plain layer number, so the bottom layer is translated here.
    segment->SetLayer(BoardLayer(r.eLayer));
    segment->SetNetName(net);
    segment->XUpdateBoundBox();
    GetBoardServices()->AddChild(pBoard, segment);
  }
}

// The caller owns the returned shape until it passes it to a fill with AddShape.
qeNetShape* qePcbParserMXE::MakeNetShape(const stSHAPE_QEA& r, const qeString& net) const {
  auto* shape = new qeNetShape();
  qeQeaShapeFromRecord(r, *shape);
  shape->SetLayer(BoardLayer(r.eLayer));
  shape->SetNetName(net);
  return shape;
}

// Finds the poured fill that a copper piece belongs to. A fill that is alone on the piece's layer
// is taken without looking at its outline. Otherwise the first fill on the layer whose outline
// holds all the piece's points wins, and null tells BindFill to make a fill.
qeNetFill* qePcbParserMXE::FindFillFor(const stSHAPE_QEA& r) const {
  qeNetFill* only = nullptr;
  int sameLayer = 0;
  for (qeNetFill* fill : vecNetFill)
    if (static_cast<uint32_t>(fill->GetLayer()) == r.eLayer) {
      only = fill;
      ++sameLayer;
    }
  if (sameLayer == 1) return only;
  for (qeNetFill* fill : vecNetFill) {
    if (fill->GetLayer() != BoardLayer(r.eLayer) || fill->GetOutline() == nullptr) continue;
    bool inside = true;
    for (int32_t i = 0; i < r.points.GetCount() && inside; ++i) {
      const qePoint& p = r.points.GetAt(i);
      // Arc centres are skipped, as the centre of an arc may lie outside the copper it bounds. A
      // piece with no other points counts as inside.
      if (!p.IsArc()) inside = Contains(*fill, p.x, p.y);
    }
    if (inside) return fill;
  }
  return nullptr;
}

void qePcbParserMXE::BindFill(const stSHAPE_QEA& r, const qeString& net) {
  qeBoardServices& board = *GetBoardServices();
  switch (r.eShape) {
    case kStatic: {
      auto* fill = new qeNetFill();
      fill->SetMode(kCopperFill);
      auto* shape = new qeNetShape();
      qeQeaShapeFromRecord(r, *shape);
      shape->SetLayer(BoardLayer(r.eLayer));
      fill->AddShape(shape);
      fill->SetNetName(net);
      fill->SetLayer(BoardLayer(r.eLayer));
      fill->XUpdateBoundBox();
      board.AddChild(pBoard, fill);  // ties never attach to a static fill
      return;
    }
    case kParent: {
      auto* fill = new qeNetFill();
      fill->SetMode(kPourFill);
      qeQeaShapeFromRecord(r, *fill);
      fill->SetNetName(net);
      fill->SetLayer(BoardLayer(r.eLayer));
      fill->XUpdateBoundBox();
      // Only a fill the board has accepted is recorded, so later pieces and ties are not attached
      // to a refused one.
      if (!board.AddChild(pBoard, fill)) return;
      vecNetFill.push_back(fill);
      pParentFill = fill;
      return;
    }
    case kChild: {
      // A child record belongs to the latest accepted parent; before there is one, it is dropped.
      if (pParentFill == nullptr) return;
      qeNetShape* shape = MakeNetShape(r, net);
      shape->width = pParentFill->width;
      pParentFill->AddShape(shape);
      pParentFill->XUpdateBoundBox();
      return;
    }
    case kActual:
    case kGenerate: {
      qeNetFill* fill = FindFillFor(r);
      qeNetShape* shape = MakeNetShape(r, net);
      // Done before the search result is used, so that a fill made below gets the cleaned outline
      // too.
      NormaliseOutline(*shape);
      if (fill == nullptr) {
        auto* made = new qeNetFill();
        made->SetMode(kPourFill);
        // Cloned because the fill and its piece each need an outline of their own.
        if (shape->GetOutline() != nullptr) made->SetOutline(shape->GetOutline()->Clone());
        made->SetNetName(net);
        made->SetLayer(BoardLayer(r.eLayer));
        made->XUpdateBoundBox();
        if (!board.AddChild(pBoard, made)) {
          // No fill has taken the piece yet, so it has to be freed here.
          delete shape;
          return;
        }
        // Recorded like a parent fill, so that further pieces and the net's ties can attach to it.
        vecNetFill.push_back(made);
        fill = made;
      }
      // An actual piece takes over the fill's width, a generated one gets 0.
      shape->width = r.eShape == kActual ? fill->width : 0;
      fill->AddShape(shape);
      fill->XUpdateBoundBox();
      return;
    }
    default: return;
  }
}

// Legs with the same first point and layer become spokes of one tie: four legs leaving one pin
// centre give one tie with four spokes. The first leg picks the fill, and later ones reuse it
// through mapTie without a new search.
void qePcbParserMXE::BindTie(const stTIELEG_QEA& r) {
  const qePoint key(r.nX1, r.nY1, static_cast<double>(r.eLayer));
  qeNetTie* tie = nullptr;
  for (const auto& entry : mapTie)
    if (entry.first == key) tie = entry.second;
  if (tie == nullptr) {
    for (qeNetFill* fill : vecNetFill) {
      if (fill->GetOutline() == nullptr || static_cast<uint32_t>(fill->GetLayer()) != r.eLayer) continue;
      // One end inside the outline is enough; the fill is passed over only when both ends lie
      // outside.
      if (!Contains(*fill, r.nX2, r.nY2) && !Contains(*fill, r.nX1, r.nY1)) continue;
      tie = new qeNetTie(fill);
      tie->SetLayer(static_cast<int32_t>(r.eLayer));
      // The net name comes from the fill, as this method is not given one.
      tie->SetNetName(fill->GetNetName());
      fill->AddTie(tie);
      mapTie.emplace_back(key, tie);
      break;
    }
  }
  if (tie == nullptr) {
    // The key stays without a tie: a later leg from the same point tries again.
    qeMsgReport(QE_REPORT_TRANSCRIPT, "QEMSG_PCBPARSERMXE_TIENOTBIND", r.nX1, r.nY1);
    return;
  }
  auto* leg = new qeGfxLine();
  leg->Set(r.nX1, r.nY1, r.nX2, r.nY2);
  leg->width = r.nWidth;
  tie->AddSpoke(leg);
  // Repeated for each leg, since a new spoke can enlarge the tie.
  tie->XUpdateBoundBox();
}

void qePcbParserMXE::BindTear(const stTRACE_QEA& r, const qeString& net) {
  auto* tear = new qeNetTear();
  auto* shape = new qeGfxShape();
  shape->SetOutline(qeQeaPointsToPolygon(r.points));
  shape->width = r.nWidth;
  shape->filled = 1;
  tear->SetShape(shape);
  tear->SetNetName(net);
  // Needs no BoardLayer call, unlike a trace: ParseTear has already put the field through
  // ResolveLayer.
  tear->SetLayer(static_cast<int32_t>(r.eLayer));
  tear->XUpdateBoundBox();
  GetBoardServices()->AddChild(pBoard, tear);
}

}  // namespace qeLibrary
