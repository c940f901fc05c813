#include "model/qeMgrConnection.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "foundation/qeArchive.h"
#include "foundation/qeContainerReport.h"
#include "geometry/qeMath.h"
#include "model/qeInstComp.h"
#include "model/qeInstVia.h"
#include "model/qeLibStack.h"
#include "model/qeNetTrace.h"

namespace qeLibrary {

namespace {

constexpr double kEmptyLowest = 4294967295.0;

// Layer of a segment's end point: a wire's second layer, else its own.
int32_t SegmentEndLayer(const qeNetSeg* segment) {
  if (const auto* wire = dynamic_cast<const qeNetSegWire*>(segment)) return wire->GetEndLayer();
  if (const auto* guide = dynamic_cast<const qeNetSegGuide*>(segment))
    return guide->GetSecondLayer();
  return segment->GetLayer();
}

// x, y and z within the tolerance; an arc vertex's radius does not count.
bool NearXYZ(const qePoint& a, const qePoint& b) {
  return std::fabs(a.x - b.x) < QE_TOLERANCE && std::fabs(a.y - b.y) < QE_TOLERANCE &&
         std::fabs(a.z - b.z) < QE_TOLERANCE;
}

}  // namespace

// ----------------------------------------------------------------- qeNetConn

qeNetConn::qeNetConn(qeObjCad* owner) : qePcbNet(owner, QE_TYPE_NETCONN) {
  m_point.z = kEmptyLowest;
  m_point.r = 0;
}

void qeNetConn::Write(qeArchive& archive) const { archive.WritePoint(m_point); }

void qeNetConn::Read(qeArchive& archive) { archive.ReadPoint(m_point); }

void qeNetConn::Reset() {
  m_mark = 0;
  m_objects.RemoveAll();
}

qeNetConn* qeNetConn::Clone() const {
  auto* copy = new qeNetConn();
  copy->m_mark = m_mark;
  return copy;
}

void qeNetConn::RemoveObject(qeCadPcb* object) {
  for (int32_t i = m_objects.GetCount() - 1; i >= 0; --i)
    if (m_objects.GetAt(i) == object) m_objects.RemoveAt(i);
}

bool qeNetConn::HoldsLayer(uint32_t layer) const {
  return layer >= GetLowestLayer() && layer <= GetHighestLayer();
}

void qeNetConn::Widen(uint32_t lowest, uint32_t highest) {
  if (lowest < GetLowestLayer()) m_point.z = lowest;
  if (highest > GetHighestLayer()) m_point.r = highest;
}

// -------------------------------------------------------------- qeMgrNetConn

struct qeMgrNetConn::stConnBlock {
  // About 72 kB: well inside the heap, a few hundred blocks for the largest
  // boards.
  static constexpr int32_t kPoints = 256;

  stConnBlock* next = nullptr;
  int32_t used = 0;
  alignas(qeNetConn) unsigned char room[kPoints * sizeof(qeNetConn)];

  qeNetConn* At(int32_t i) { return std::launder(reinterpret_cast<qeNetConn*>(room + i * sizeof(qeNetConn))); }
};

qeNetConn* qeMgrNetConn::XNewConnection() {
  if (m_pBlocks == nullptr || m_pBlocks->used == stConnBlock::kPoints) {
    auto* block = new (std::nothrow) stConnBlock;
    if (block == nullptr) {
      qeContainerReportMemory();
      return nullptr;
    }
    block->next = m_pBlocks;
    m_pBlocks = block;
  }
  void* at = m_pBlocks->room + m_pBlocks->used * sizeof(qeNetConn);
  qeNetConn* conn = new (at) qeNetConn();
  ++m_pBlocks->used;
  return conn;
}

void qeMgrNetConn::XDropNewest(qeNetConn* conn) {
  conn->~qeNetConn();
  --m_pBlocks->used;
}

qeMgrNetConn::~qeMgrNetConn() { qeMgrNetConn::Reset(); }

void qeMgrNetConn::Write(qeArchive& archive) const { archive << m_layerCount; }

void qeMgrNetConn::Read(qeArchive& archive) { archive >> m_layerCount; }

void qeMgrNetConn::XForgetConnection(qeCadPcb* object, const qeNetConn* conn) {
  if (auto* via = dynamic_cast<qeInstVia*>(object)) {
    if (via->GetConnection() == conn) via->SetConnection(nullptr);
    return;
  }
  if (auto* segment = dynamic_cast<qeNetSeg*>(object)) {
    if (segment->GetStartConnection() == conn) segment->SetStartConnection(nullptr);
    if (segment->GetEndConnection() == conn) segment->SetEndConnection(nullptr);
    return;
  }
  if (auto* trace = dynamic_cast<qeNetTrace*>(object)) {
    if (trace->GetStartConnection() == conn) trace->SetStartConnection(nullptr);
    if (trace->GetEndConnection() == conn) trace->SetEndConnection(nullptr);
    // The trace's segments keep the points of its ends too.
    for (int32_t i = 0; i < trace->GetSegments().GetCount(); ++i)
      if (qeNetSeg* segment = trace->GetSegments().GetAt(i)) XForgetConnection(segment, conn);
  }
}

void qeMgrNetConn::ForgetObject(qeCadPcb* object) {
  if (object == nullptr) return;
  if (auto* component = dynamic_cast<qeInstComp*>(object)) {
    for (int32_t i = 0; i < component->GetPins().GetCount(); ++i)
      ForgetObject(component->GetPins().GetAt(i));
  } else if (auto* via = dynamic_cast<qeInstVia*>(object)) {
    if (qeNetConn* conn = via->GetConnection()) conn->RemoveObject(via);
    via->SetConnection(nullptr);
  } else if (auto* segment = dynamic_cast<qeNetSeg*>(object)) {
    for (qeNetConn* conn : {segment->GetStartConnection(), segment->GetEndConnection()})
      if (conn != nullptr) conn->RemoveObject(segment);
    segment->SetStartConnection(nullptr);
    segment->SetEndConnection(nullptr);
    if (qeNetTrace* trace = segment->GetTrace()) trace->RemoveSegment(segment);
    segment->SetTrace(nullptr);
  } else if (auto* trace = dynamic_cast<qeNetTrace*>(object)) {
    for (qeNetConn* conn : {trace->GetStartConnection(), trace->GetEndConnection()})
      if (conn != nullptr) conn->RemoveObject(trace);
    trace->SetStartConnection(nullptr);
    trace->SetEndConnection(nullptr);
    for (int32_t i = 0; i < trace->GetSegments().GetCount(); ++i) {
      qeNetSeg* chained = trace->GetSegments().GetAt(i);
      if (chained != nullptr && chained->GetTrace() == trace) chained->SetTrace(nullptr);
    }
  }
}

void qeMgrNetConn::Reset() {
  m_layerCount = 0;
  m_points.RemoveAll();
  while (stConnBlock* block = m_pBlocks) {
    for (int32_t i = 0; i < block->used; ++i) {
      qeNetConn* conn = block->At(i);
      for (int32_t k = 0; k < conn->GetObjects().GetCount(); ++k)
        if (qeCadPcb* object = conn->GetObjects().GetAt(k)) XForgetConnection(object, conn);
      conn->~qeNetConn();
    }
    m_pBlocks = block->next;
    delete block;
  }
}

qeNetConn* qeMgrNetConn::FindConnection(double x, double y, uint32_t layer) const {
  for (qeNetConn* conn = m_points.Lookup(qeConnKey{x, y}); conn != nullptr; conn = conn->m_pNextAtPosition)
    if (conn->HoldsLayer(layer)) return conn;
  return nullptr;
}

qeNetConn* qeMgrNetConn::FindOrAddConnection(uint32_t lowest, uint32_t highest, double x,
                                             double y) {
  if (lowest > highest) return nullptr;
  const uint32_t count = static_cast<uint32_t>(m_layerCount);
  const qeConnKey key{x, y};
  qeNetConn* first = m_points.Lookup(key);
  // The position is looked up once; a span of 1 to 4094 on a board whose
  // count does not skip the unused numbers steps through thousands of them.
  // No point here holds a layer above `top`, so the steps end there.
  uint32_t top = 0;
  qeNetConn* last = nullptr;
  for (qeNetConn* conn = first; conn != nullptr; conn = conn->m_pNextAtPosition) {
    top = std::max(top, conn->GetHighestLayer());
    last = conn;
  }
  qeNetConn* found = nullptr;
  for (uint32_t layer = lowest; found == nullptr && first != nullptr;) {
    // The last conductor layer is numbered 4094; the numbers between the
    // count and 4094 name no layer.
    if (m_layerCount != 1 && layer == count) layer = qeCadPcb::LAYER_BOTTOM;
    if (layer > highest || layer > top) break;
    for (qeNetConn* conn = first; conn != nullptr && found == nullptr; conn = conn->m_pNextAtPosition)
      if (conn->HoldsLayer(layer)) found = conn;
    if (layer == highest) break;
    // Beyond the conductor layers only the span's own end is worth a look.
    layer = layer >= static_cast<uint32_t>(qeCadPcb::LAYER_BOTTOM) ? highest : layer + 1;
  }
  if (found == nullptr) {
    found = XNewConnection();
    if (found == nullptr) return nullptr;
    found->SetPosition(x, y);
    if (last != nullptr) {
      last->m_pNextAtPosition = found;
    } else if (m_points.SetAt(key, found) == nullptr) {
      // No room for the position (reported): the manager stays as it was.
      XDropNewest(found);
      return nullptr;
    }
  }
  found->Widen(lowest, highest);
  return found;
}

void qeMgrNetConn::XAttachVia(qeInstVia* via, uint32_t lowest, uint32_t highest) {
  const qePoint at = via->GetOrigin();
  qeNetConn* conn = FindOrAddConnection(lowest, highest, at.x, at.y);
  if (conn == nullptr) return;
  conn->AddObject(via);
  via->SetConnection(conn);
}

void qeMgrNetConn::AddVia(qeInstVia* via) {
  if (via == nullptr) return;
  uint32_t lowest = qeInstVia::NO_LAYER;
  uint32_t highest = qeInstVia::NO_LAYER;
  if (via->GetLibStack() != nullptr) {
    lowest = static_cast<uint32_t>(via->GetStartLayer());
    highest = static_cast<uint32_t>(via->GetEndLayer());
  }
  XAttachVia(via, lowest, highest);
}

void qeMgrNetConn::AddComponentPins(qeInstComp* component) {
  if (component == nullptr || !component->IsPlaced()) return;
  const auto& pins = component->GetPins();
  for (int32_t i = 0; i < pins.GetCount(); ++i) {
    qeInstPin* pin = pins.GetAt(i);
    if (pin == nullptr) continue;
    int32_t first = 0;
    int32_t last = 0;
    const qeLibStack* stack = pin->GetLibStack();
    if (stack != nullptr && (stack->GetKindFlags() & qeLibStack::KIND_MECHANICAL) != 0) {
      first = last = pin->IsMirrored() ? qeCadPcb::LAYER_BOTTOM : qeCadPcb::LAYER_TOP;
    } else if (!pin->GetLayerSpan(first, last, m_layerCount)) {
      first = last = pin->GetLayer();
    }
    XAttachVia(pin, static_cast<uint32_t>(first), static_cast<uint32_t>(last));
  }
}

void qeMgrNetConn::AddTraceEnds(qeNetTrace* trace) {
  if (trace == nullptr || trace->GetCount() < 1) return;
  const int32_t layer = trace->GetLayer();
  const auto& segments = trace->GetSegments();
  const int32_t n = segments.GetCount();
  for (int end = 0; end < 2; ++end) {
    const qePoint& at = trace->GetAt(end == 0 ? 0 : trace->GetCount() - 1);
    qeNetConn* conn = FindOrAddConnection(layer, layer, at.x, at.y);
    if (conn == nullptr) continue;
    conn->AddObject(trace);
    if (end == 0)
      trace->SetStartConnection(conn);
    else
      trace->SetEndConnection(conn);
    // From the first segment forwards for the start, from the last one
    // backwards for the end; the first that meets the point takes it.
    for (int32_t k = 0; k < n; ++k) {
      qeNetSeg* segment = segments.GetAt(end == 0 ? k : n - 1 - k);
      if (segment == nullptr) continue;
      if (NearXYZ(segment->start, at) && segment->GetLayer() == layer) {
        segment->SetStartConnection(conn);
        break;
      }
      if (NearXYZ(segment->end, at) && SegmentEndLayer(segment) == layer) {
        segment->SetEndConnection(conn);
        break;
      }
    }
  }
}

void qeMgrNetConn::AddGuideEnds(qeNetSegGuide* guide) {
  if (guide == nullptr) return;
  const auto startLayer = static_cast<uint32_t>(guide->GetLayer());
  const auto endLayer = static_cast<uint32_t>(guide->GetSecondLayer());
  qeNetConn* first = FindOrAddConnection(startLayer, startLayer, guide->start.x, guide->start.y);
  qeNetConn* second = FindOrAddConnection(endLayer, endLayer, guide->end.x, guide->end.y);
  if (first != nullptr) first->AddObject(guide);
  if (second != nullptr) second->AddObject(guide);
  guide->SetStartConnection(first);
  guide->SetEndConnection(second);
}

}  // namespace qeLibrary
