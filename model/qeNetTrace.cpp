/*
 * Stores and loads a trace's record and derives its bounds and length from its outline and segment
 * chain. Two vectors share the segments: one holds the path and may contain nulls, the other lists
 * those that Read created and that the trace must delete. The distance to the destination is kept
 * as attribute text and converted on each access, independently of the locale.
 */
#include "model/qeNetTrace.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "foundation/qeArchive.h"
#include "model/qeTypedObject.h"

namespace qeLibrary {

namespace {

const char* const kDistanceKey = "Distance to the destination";

bool IsSegmentCode(uint32_t code) { return code >= QE_TYPE_NETSEG && code <= QE_TYPE_NETSEGARC; }

}  // namespace

qeNetTrace::qeNetTrace(qeObjCad* owner) : qePcbNet(owner, QE_TYPE_NETTRACE) {}

qeNetTrace::~qeNetTrace() { XDeleteOwnedSegments(); }

// The path vector may still point at the deleted segments afterwards, so Reset empties it first
// and Read refills it with nulls.
void qeNetTrace::XDeleteOwnedSegments() {
  for (int32_t i = 0; i < m_ownedSegments.GetCount(); ++i) delete m_ownedSegments.GetAt(i);
  m_ownedSegments.RemoveAll();
}

void qeNetTrace::Write(qeArchive& archive) const {
  qePcbNet::Write(archive);
  archive << m_width << m_reserved0 << m_reserved1;
  archive << m_segments.GetCount();
  for (int32_t i = 0; i < m_segments.GetCount(); ++i) WriteOptionalObject(archive, m_segments.GetAt(i));
}

void qeNetTrace::Read(qeArchive& archive) {
  XReadNetBase(archive);
  archive.ReadCoordinates(&m_width, 1);
  archive >> m_reserved0 >> m_reserved1;
  const int32_t count = archive.ReadCount(4);
  XDeleteOwnedSegments();
  m_segments.Allocate(count > 0 ? count : 0);
  // Cleared up front because a skipped entry or a stopped read leaves its slot unfilled.
  for (int32_t i = 0; i < m_segments.GetCount(); ++i) m_segments.GetAt(i) = nullptr;
  for (int32_t i = 0; i < m_segments.GetCount() && !archive.HasFailed(); ++i) {
    const uint32_t code = qeReadPendingCode(archive);
    if (code == 0) continue;
    if (!IsSegmentCode(code)) {
      qeStopReading(archive, code);
      break;
    }
    qeCadPcb* object = nullptr;
    ReadNetObject(archive, object);
    if (qeStopOnPendingCode(archive)) break;
    // An object that is not a segment has no other holder here, so it is deleted and its slot
    // stays null.
    auto* segment = dynamic_cast<qeNetSeg*>(object);
    if (segment == nullptr) {
      delete object;
      continue;
    }
    m_segments.GetAt(i) = segment;
    m_ownedSegments.Add(segment);
  }
  XUpdateBoundBox();
}

void qeNetTrace::Reset() {
  qePcbNet::Reset();
  RemoveAll();
  m_width = 0;
  m_segments.RemoveAll();
  XDeleteOwnedSegments();
  m_pStartConn = nullptr;
  m_pEndConn = nullptr;
}

void qeNetTrace::XUpdateBoundBox() {
  UpdateBounds();
  const qeRect& outline = GetBounds();
  // An outline from 0 to 10 with width 4 gives a box from -2 to 12.
  const double half = m_width / 2;
  SetBoundBox(qeRect(outline.GetMinX() - half, outline.GetMinY() - half, outline.GetMaxX() + half,
                     outline.GetMaxY() + half));
}

double qeNetTrace::GetLength() const {
  double length = 0;
  for (int32_t i = 0; i < m_segments.GetCount(); ++i)
    if (const qeNetSeg* segment = m_segments.GetAt(i)) length += segment->GetLength();
  return length;
}

void qeNetTrace::SetDistanceToDestination(double value) {
  // The largest double takes 317 characters in this form, sign included, so the buffer holds it
  // with the closing zero.
  char text[400];
  const auto result = std::to_chars(text, text + sizeof text - 1, value, std::chars_format::fixed, 6);
  *result.ptr = '\0';
  GetAttributes().SetAttribute(kDistanceKey, text);
}

double qeNetTrace::GetDistanceToDestination() const {
  const qeString text = GetAttribute(kDistanceKey);
  const char* p = text.GetText();
  if (p == nullptr) return 0;
  // As atof: leading blanks and a plus sign are taken, the rest of the text
  // after the number is ignored, and no number at all gives 0.
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v') ++p;
  // from_chars does not accept a leading plus.
  if (*p == '+') ++p;
  double value = 0;
  const auto result = std::from_chars(p, p + std::strlen(p), value);
  // A number too large for a double also gives 0.
  return result.ec == std::errc() ? value : 0;
}

}  // namespace qeLibrary
