// The reference routing put on the target: vias, arcs, straight segments
// and fills cloned, mirrored left to right unless the connectors run the
// same way, and made the target's own. A clone starts with the links of its
// source (nets, layers, traces, connection points, padstacks of the
// reference), so each one is cut loose and linked to the target's nets,
// layers and library before anything can use it: nothing on the target
// points into the reference, which may go away right after the run.
#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/qePolygon.h"
#include "model/qeInstComp.h"
#include "model/qeInstPad.h"
#include "model/qeInstVia.h"
#include "model/qeLibBoard.h"
#include "model/qeLibStack.h"
#include "model/qeMgrLayer.h"
#include "model/qeMgrPart.h"
#include "model/qeMgrPcbLib.h"
#include "model/qeNetFill.h"
#include "model/qeNetSeg.h"
#include "model/qeNetTie.h"
#include "model/qePcbLib.h"
#include "model/qeTypeCodes.h"
#include "pairpcb/qePairPcb.h"
#include "pairpcb/qePairPcbUtil.h"

namespace qeLibrary {

namespace {

constexpr double kSamePoint = 9e-5;

bool SamePoint3(const qePoint& a, const qePoint& b) {
  return std::fabs(a.x - b.x) < kSamePoint && std::fabs(a.y - b.y) < kSamePoint && std::fabs(a.z - b.z) < kSamePoint;
}

void MirrorShape(qeGfxShape& shape, double axis) {
  qePairPcb::MirrorPolygonX(axis, shape.GetOutline());
  const auto& voids = shape.GetVoids();
  for (int32_t i = 0; i < voids.GetCount(); ++i) qePairPcb::MirrorPolygonX(axis, voids.GetAt(i));
}

// A net object of a clone, cut loose from the source board: the net of its
// name on the target (or none) and the target's layer of its id (or none).
void Relink(qePcbNet& object, const qeMgrNet* nets, const qeMgrLayer* layers) {
  object.SetNet(nets != nullptr ? nets->FindNet(object.GetNetName()) : nullptr);
  object.SetLayerRef(layers != nullptr ? layers->FindLayer(static_cast<uint32_t>(object.GetLayer())) : nullptr);
}

void RelinkTies(const qeContainerVector<qeNetTie*>& ties, const qeMgrNet* nets, const qeMgrLayer* layers) {
  for (int32_t i = 0; i < ties.GetCount(); ++i) {
    qeNetTie* tie = ties.GetAt(i);
    if (tie == nullptr) continue;
    Relink(*tie, nets, layers);
    // The tie search finds the target's own pad again when asked.
    tie->SetConnectedInstance(nullptr);
  }
}

void RelinkShapes(const qeContainerVector<qeNetShape*>& shapes, const qeMgrNet* nets, const qeMgrLayer* layers) {
  for (int32_t i = 0; i < shapes.GetCount(); ++i) {
    qeNetShape* shape = shapes.GetAt(i);
    if (shape == nullptr) continue;
    Relink(*shape, nets, layers);
    RelinkTies(shape->GetTies(), nets, layers);
  }
}

// A library item of the target of that kind and name, or a clone of the
// source's registered there; null when neither can be had.
qePcbLib* AdoptItem(const qePcbLib* source, qeMgrPcbLib& library) {
  if (source == nullptr) return nullptr;
  if (qePcbLib* own = library.FindItem(source->GetTypeCode(), source->GetName())) return own;
  qePcbLib* copy = source->Clone();
  if (copy == nullptr) return nullptr;
  copy->SetOwner(nullptr);
  if (!library.Add(copy)) {
    delete copy;
    return nullptr;
  }
  return copy;
}

}  // namespace

double qePairPcb::CopyMirrorAxis() const {
  qeRect t(0, 0, 0, 0), r(0, 0, 0, 0);
  if (m_pTarBoard != nullptr) m_pTarBoard->GetBoardOutlineRect(t);
  if (m_pRefBoard != nullptr) m_pRefBoard->GetBoardOutlineRect(r);
  // Centres on either side of the y axis mirror about the axis itself.
  return r.GetCenter().x * t.GetCenter().x < -RECT_TOLERANCE ? 0.0 : t.GetMinX() + t.GetMaxX();
}

void qePairPcb::CollectInterDicNets(qeSkipNets& skip) const {
  qeCompList dics;
  for (const qeInstComp* q : m_vecTarDic)
    if (qeInstComp* r = PartnerOfTarget(q)) dics.push_back(r);
  // Stable, so equal x keep the DIC list's order from run to run.
  std::stable_sort(dics.begin(), dics.end(),
                   [](const qeInstComp* a, const qeInstComp* b) { return a->GetOrigin().x < b->GetOrigin().x; });
  for (size_t i = 0; i + 1 < dics.size(); ++i) {
    qePinList pins;
    const auto& list = dics[i]->GetPins();
    for (int32_t k = 0; k < list.GetCount(); ++k) pins.push_back(list.GetAt(k));
    SortPinsByNumber(pins, false);
    for (qeInstPin* pin : pins) {
      if (FindDicThroughNet(pin, REFERENCE) != dics[i + 1]) continue;
      skip[pin->GetNetName()] = pin;
      break;
    }
  }
}

qeCadNet* qePairPcb::XFindOrCreateNet(const qeString& name) {
  qeMgrNet* nets = m_pTarBoard->GetNetManager();
  if (nets == nullptr) return nullptr;
  if (qeCadNet* net = nets->FindNet(name)) return net;
  auto* net = new qeCadNet();
  net->SetNetName(name);
  nets->AddNet(net);
  return net;
}

void qePairPcb::XAddRouting(qePcbNet* clone) {
  if (auto* seg = dynamic_cast<qeNetSeg*>(clone)) {
    seg->SetTrace(nullptr);
    seg->SetStartConnection(nullptr);
    seg->SetEndConnection(nullptr);
  }
  clone->SetOwner(nullptr);
  m_pTarBoard->AddChild(clone);
  clone->SetNet(XFindOrCreateNet(clone->GetNetName()));
  const qeMgrNet* nets = m_pTarBoard->GetNetManager();
  const qeMgrLayer* layers = m_pTarBoard->GetLayerManager();
  clone->SetLayerRef(layers != nullptr ? layers->FindLayer(static_cast<uint32_t>(clone->GetLayer())) : nullptr);
  if (auto* fill = dynamic_cast<qeNetFill*>(clone)) {
    RelinkShapes(fill->GetShapes(), nets, layers);
    RelinkShapes(fill->GetSecondShapes(), nets, layers);
    RelinkTies(fill->GetTies(), nets, layers);
  }
  NoteRoutingAdded(clone);
}

void qePairPcb::XAdoptPadstack(const qeInstVia& source) {
  qeMgrPcbLib& library = *m_pTarBoard->GetLibraryManager();
  const qePcbLib* item = source.GetLibItem();
  if (item == nullptr || library.FindLib(item->GetName()) != nullptr) return;
  qePcbLib* copy = item->Clone();
  if (copy == nullptr) return;
  copy->SetOwner(nullptr);
  if (!library.Add(copy)) {
    // The target holds the name in another letter case: the via links to
    // that one.
    delete copy;
    return;
  }
  if (copy->GetTypeCode() != QE_TYPE_LIBSTACK) return;
  // The pads and hole of the copied padstack find their library items on
  // the target, which receives the ones it lacks.
  auto* stack = static_cast<qeLibStack*>(copy);
  const qeMgrLayer* layers = m_pTarBoard->GetLayerManager();
  for (auto it = stack->GetPads().GetIterator(); it.GetNode() != nullptr; it++) {
    qeInstPad* pad = it.GetNode()->value;
    if (pad == nullptr) continue;
    pad->SetLibItem(AdoptItem(pad->GetLibItem(), library));
    pad->SetLayerObject(layers != nullptr ? layers->FindLayer(static_cast<uint32_t>(pad->GetLayer())) : nullptr);
  }
  if (qeInstHole* hole = stack->GetHole()) hole->SetLibItem(AdoptItem(hole->GetLibItem(), library));
  stack->Link(m_pTarBoard);
  stack->XUpdateBoundBox();
}

void qePairPcb::XCopyVia(const qeInstVia& via, double axis, const qeSkipNets& skip) {
  if (skip.count(via.GetNetName()) != 0) return;
  qeInstVia* clone = via.Clone();
  if (clone == nullptr) return;
  clone->SetConnection(nullptr);
  clone->SetDesignNet(nullptr);
  clone->SetLibItem(nullptr);
  clone->SetOwner(nullptr);
  if (!m_bSameDirConn) {
    const qePoint at = clone->GetOrigin();
    clone->SetPosition(qePoint(axis - at.x, at.y));
  }
  m_pTarBoard->AddChild(clone);
  clone->SetDesignNet(XFindOrCreateNet(clone->GetNetName()));
  XAdoptPadstack(via);
  clone->LinkLibrary(m_pTarBoard->GetLibraryManager());
  clone->XUpdateBoundBox();
  NoteRoutingAdded(clone);
}

void qePairPcb::XCopySegment(const qeNetSeg& seg, double axis, const qeSkipNets& skip) {
  const bool arc = seg.GetTypeCode() == QE_TYPE_NETSEGARC;
  const bool degenerate = SamePoint3(seg.start, seg.end);
  if (arc && degenerate) return;
  if (skip.count(seg.GetNetName()) != 0 || degenerate) return;
  qeNetSeg* clone = seg.Clone();
  if (clone == nullptr) return;
  if (!m_bSameDirConn) {
    clone->start.x = axis - clone->start.x;
    clone->end.x = axis - clone->end.x;
    if (arc) {
      auto* a = static_cast<qeNetSegArc*>(clone);
      qePoint centre = a->GetCenter();
      centre.x = axis - centre.x;
      centre.r = -centre.r;
      a->SetCenter(centre);
    }
    clone->XUpdateBoundBox();
  }
  XAddRouting(clone);
}

void qePairPcb::XCopyFill(const qeNetFill& fill, double axis, const qeSkipNets& skip) {
  if (skip.count(fill.GetNetName()) != 0) return;
  const auto& shapes = fill.GetShapes();
  for (int32_t i = 0; i < shapes.GetCount(); ++i)
    if (shapes.GetAt(i) != nullptr && shapes.GetAt(i)->GetVoids().GetCount() > 0) return;
  qeNetFill* clone = fill.Clone();
  if (clone == nullptr) return;
  if (!m_bSameDirConn) {
    MirrorShape(*clone, axis);
    for (int32_t i = 0; i < clone->GetShapes().GetCount(); ++i) {
      qeNetShape* shape = clone->GetShapes().GetAt(i);
      if (shape == nullptr) continue;
      MirrorShape(*shape, axis);
      shape->XUpdateBoundBox();
    }
    clone->XUpdateBoundBox();
  }
  XAddRouting(clone);
}

void qePairPcb::CopyTraces() {
  if (m_pTarBoard == nullptr || m_pRefBoard == nullptr) return;
  qeSkipNets skip;
  CollectInterDicNets(skip);
  if (m_pTarBoard->GetNetManager() == nullptr || m_pTarBoard->GetLibraryManager() == nullptr) return;
  const double axis = CopyMirrorAxis();

  const auto& children = m_pRefBoard->GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    const qeCadPcb* child = children.GetAt(i);
    if (child == nullptr) continue;
    switch (child->GetTypeCode()) {
      case QE_TYPE_INSTVIA:
        XCheckStop();
        XCopyVia(*static_cast<const qeInstVia*>(child), axis, skip);
        break;
      case QE_TYPE_NETSEGARC:
      case QE_TYPE_NETSEG:
        XCheckStop();
        XCopySegment(*static_cast<const qeNetSeg*>(child), axis, skip);
        break;
      case QE_TYPE_NETFILL:
        XCheckStop();
        XCopyFill(*static_cast<const qeNetFill*>(child), axis, skip);
        break;
      default:
        break;
    }
  }
}

}  // namespace qeLibrary
