/*
 * Records an interactive route as a list of vertices and puts it on the board. Begin stores the
 * start as record 0, AddPoint adds vertices or names a padstack at the current one, and a snapped
 * point leads straight to Commit. For a route begun at a pin, Commit turns neighbouring records
 * into segments, places vias and resets the editor. The nodes are a separate list that serves the
 * nearest-node search.
 */
#include "model/qeRoutingEditor.h"

#include <cmath>
#include <limits>

#include "geometry/qeMath.h"
#include "model/qeInstVia.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrPcbLib.h"
#include "model/qeNetSeg.h"
#include "model/qeNetTrace.h"
#include "model/qeTypeCodes.h"

namespace qeLibrary {

qeRoutingEditor::qeRoutingEditor() { Reset(); }

qeRoutingEditor::~qeRoutingEditor() { Reset(); }

// Records and nodes are owned and deleted here. Begin calls this too, so AddNode and SetSnap have
// to come after Begin or their data is lost.
void qeRoutingEditor::Reset() {
  m_pBoard = nullptr;
  m_pStart = nullptr;
  m_bSnap = false;
  m_dSnapX = 0;
  m_dSnapY = 0;
  m_nCurrent = -1;
  for (int32_t i = 0; i < m_records.GetCount(); ++i) delete m_records.GetAt(i);
  m_records.RemoveAll();
  for (int32_t i = 0; i < m_nodes.GetCount(); ++i) delete m_nodes.GetAt(i);
  m_nodes.RemoveAll();
}

void qeRoutingEditor::Begin(qeLibBoard* board, qeCadPcb* start, double x, double y, int32_t layer,
                            double width) {
  Reset();
  m_pBoard = board;
  m_pStart = start;
  m_records.Add(new qeRoutingDB{x, y, width, layer, qeString()});
  m_nCurrent = 0;
}

void qeRoutingEditor::AddNode(double x, double y, int32_t firstLayer, int32_t lastLayer) {
  m_nodes.Add(new qeRoutingNode{x, y, firstLayer, lastLayer});
}

void qeRoutingEditor::SetSnap(bool snap, double x, double y) {
  m_bSnap = snap;
  m_dSnapX = x;
  m_dSnapY = y;
}

qeRoutingDB* qeRoutingEditor::GetRecord(int32_t index) const {
  if (index < 0 || index >= m_records.GetCount()) return nullptr;
  return m_records.GetAt(index);
}

const qeRoutingNode* qeRoutingEditor::GetNode(int32_t index) const {
  if (index < 0 || index >= m_nodes.GetCount()) return nullptr;
  return m_nodes.GetAt(index);
}

// True means that the route was committed, not that the point was accepted: a vertex added without
// snap still answers false. A text names the padstack of the current record and adds no vertex;
// without one, a point within tolerance of the current record is refused.
bool qeRoutingEditor::AddPoint(const qeString& text, double x, double y) {
  qeRoutingDB* record = GetCurrentRecord();
  if (m_pBoard == nullptr || record == nullptr) return false;
  if (!text.IsEmpty()) {
    record->padstack = text;
  } else {
    if (std::fabs(record->x - x) < QE_TOLERANCE && std::fabs(record->y - y) < QE_TOLERANCE) return false;
    record = NextRecord();
    record->x = x;
    record->y = y;
  }
  if (!m_bSnap) return false;
  // The snap position replaces the one passed in, and with a text it moves the current record
  // itself.
  record->x = m_dSnapX;
  record->y = m_dSnapY;
  return Commit();
}

// Position, width and layer carry over from the previous record, so a layer change lasts for the
// vertices that follow. The padstack is not carried over, since it belongs to one vertex.
qeRoutingDB* qeRoutingEditor::NextRecord() {
  const qeRoutingDB* previous = GetCurrentRecord();
  ++m_nCurrent;
  qeRoutingDB* record = nullptr;
  if (m_nCurrent < m_records.GetCount()) {
    record = m_records.GetAt(m_nCurrent);
    if (record == nullptr) {
      record = new qeRoutingDB();
      // GetAt gives a reference, so this fills the empty slot in place.
      m_records.GetAt(m_nCurrent) = record;
    }
  } else {
    // The index may only have stood before the end, so one append reaches it.
    record = new qeRoutingDB();
    m_records.Add(record);
    m_nCurrent = m_records.GetCount() - 1;
  }
  if (previous != nullptr) {
    record->x = previous->x;
    record->y = previous->y;
    record->width = previous->width;
    record->layer = previous->layer;
  }
  return record;
}

// Only nodes whose layer span holds the current record's layer count. The three outputs are left
// untouched when the result is false.
bool qeRoutingEditor::FindNearestNode(double x, double y, double& nodeX, double& nodeY,
                                      double& distance) const {
  const qeRoutingDB* record = GetCurrentRecord();
  if (record == nullptr) return false;
  const int32_t layer = record->layer;
  double best = std::numeric_limits<double>::max();
  const qeRoutingNode* nearest = nullptr;
  for (int32_t i = 0; i < m_nodes.GetCount(); ++i) {
    const qeRoutingNode* node = m_nodes.GetAt(i);
    if (node == nullptr) continue;
    // The span may be given in either order: a node from 4 to 1 serves layer 2 just as one from 1
    // to 4 does.
    const int32_t low = node->first < node->last ? node->first : node->last;
    const int32_t high = node->first < node->last ? node->last : node->first;
    if (layer < low || layer > high) continue;
    const double dx = node->x - x;
    const double dy = node->y - y;
    const double squared = dx * dx + dy * dy;
    // Squares are enough for comparing, so the root is taken once at the end: offsets 3 and 4 give
    // 25 and a distance of 5. On a tie the earlier node stays.
    if (squared < best) {
      best = squared;
      nearest = node;
    }
  }
  if (nearest == nullptr) return false;
  nodeX = nearest->x;
  nodeY = nearest->y;
  distance = std::sqrt(best);
  return true;
}

// True also guarantees a board with a library that knows the name; Commit relies on this when it
// uses the library without a test of its own.
bool qeRoutingEditor::HasPadstack(const qeRoutingDB* record) const {
  if (record == nullptr || record->padstack.IsEmpty() || m_pBoard == nullptr) return false;
  const qeMgrPcbLib* library = m_pBoard->GetLibraryManager();
  return library != nullptr && library->FindStack(record->padstack) != nullptr;
}

void qeRoutingEditor::SetLayer(int32_t layer) {
  qeRoutingDB* record = GetCurrentRecord();
  // The layer may change only where a known padstack is named, because that is where Commit can
  // place a via to connect the two layers.
  if (HasPadstack(record)) record->layer = layer;
}

qeString qeRoutingEditor::GetNetName() const {
  if (m_pStart == nullptr) return qeString();
  const uint32_t code = m_pStart->GetTypeCode();
  // Pins and vias both go through the qeInstVia cast. A start of any other kind, or a failed cast,
  // gives an empty name, which Commit refuses.
  if (code == QE_TYPE_INSTPIN || code == QE_TYPE_INSTVIA) {
    if (const auto* via = dynamic_cast<const qeInstVia*>(m_pStart)) return via->GetNetName();
  } else if (code == QE_TYPE_NETTRACE) {
    if (const auto* trace = dynamic_cast<const qeNetTrace*>(m_pStart)) return trace->GetNetName();
  }
  return qeString();
}

bool qeRoutingEditor::Commit() {
  if (m_pBoard == nullptr) return false;
  const qeString net = GetNetName();
  // An index below 1 means that there is only the start and no segment to make.
  if (net.IsEmpty() || m_nCurrent < 1) return false;
  if (m_pStart->GetTypeCode() != QE_TYPE_INSTPIN) return true;

  qeMgrPcbLib* library = m_pBoard->GetLibraryManager();
  for (int32_t i = 0; i < m_nCurrent; ++i) {
    const qeRoutingDB* from = GetRecord(i);
    const qeRoutingDB* to = GetRecord(i + 1);
    if (from == nullptr || to == nullptr) continue;
    // A snap onto the vertex the route already stands on repeats it; no
    // segment of no length comes of that.
    if (std::fabs(from->x - to->x) >= QE_TOLERANCE || std::fabs(from->y - to->y) >= QE_TOLERANCE) {
      auto* seg = new qeNetSeg(m_pBoard);
      seg->SetNetName(net);
      // Layer and width come from the vertex the segment leaves. If record 1 has a padstack and
      // was switched from layer 1 to 3, segment 0-1 lies on 1, segment 1-2 on 3, and the via
      // stands at record 1.
      seg->SetLayer(from->layer);
      seg->width = from->width;
      seg->SetStart(from->x, from->y);
      seg->SetEnd(to->x, to->y);
      m_pBoard->AddChild(seg);
    }
    if (HasPadstack(from))
      m_pBoard->FindOrAddVia(net, library->FindStack(from->padstack), 0, from->x, from->y);
  }
  // Traces and guides of the net are generated after the loop, when its segments and vias are all
  // on the board.
  m_pBoard->XGenerateNetTrace(&net);
  m_pBoard->XGenerateGuide(&net, nullptr);
  m_pBoard->XLinkCadNet();
  // The route is on the board now; keeping its records would let a second
  // commit add the same segments and vias again.
  Reset();
  return true;
}

}  // namespace qeLibrary
