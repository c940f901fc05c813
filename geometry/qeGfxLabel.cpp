// The label record, its strokes, bounds, transform and picking.
#include "geometry/qeGfxLabel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>

#include "foundation/qeArchive.h"
#include "geometry/qeGeomFunc.h"
#include "geometry/qeTextStroker.h"
#include "geometry/qeTransform.h"

namespace qeLibrary {

namespace {

// A stroke narrower than this many pixels is picked as if this wide.
constexpr double kMinPickPixels = 20;

// The strokes' rectangle, merged in their order.
qeRect MergeStrokes(const qeContainerVector<qeStrokeSegment>& strokes) {
  qeStrokeCover cover;
  const int32_t n = strokes.GetCount();
  if (n == 0) return cover.Get();
  const qeStrokeSegment* s = &strokes.GetAt(0);
  for (int32_t i = 0; i < n; ++i) cover.Add(s[i].x1, s[i].y1, s[i].x2, s[i].y2);
  return cover.Get();
}

// Strokes made on several threads at once take one of these locks, chosen
// by the label's address; a label is made once, so they are seldom waited
// on.
std::mutex& StrokeLock(const void* label) {
  static std::mutex locks[64];
  const auto key = reinterpret_cast<std::uintptr_t>(label);
  return locks[(key >> 6 ^ key >> 12) & 63];
}

}  // namespace

// The stroker and the request (with copies of the text and the font name)
// that the strokes are to be made with, and their count and rectangle when
// measured (else -1 and empty).
struct qeGfxLabel::PendingStrokes {
  const qeTextStroker* stroker = nullptr;
  qeTextStrokeRequest request;
  int32_t count = -1;
  qeRect cover;
};

qeGfxLabel::qeGfxLabel() { Reset(); }

qeGfxLabel::~qeGfxLabel() { DeleteStrokes(); }

qeGfxLabel* qeGfxLabel::Clone() const {
  qeGfxLabel* copy = new qeGfxLabel;
  copy->CopyFrom(*this);
  return copy;
}

void qeGfxLabel::Reset() {
  fontName = "std";
  angle = 0;
  spacing = 0;
  charHeight = 1.27;
  charWidth = 1.27;
  extraLength = 0;
  strokeWidth = 0.127;
  angleMode = 3;
  hJustify = QE_JUSTIFY_CENTRE;
  vJustify = QE_JUSTIFY_MIDDLE;
  visible = 1;
  mirror = 0;
  fixedFrame = 0;
  DeleteStrokes();
}

void qeGfxLabel::CopyFrom(const qeGfxLabel& other) {
  if (&other == this) return;
  Set(other);
  name = other.name;
  extraText = other.extraText;
  fontName = other.fontName;
  position = other.position;
  angle = other.angle;
  charWidth = other.charWidth;
  charHeight = other.charHeight;
  strokeWidth = other.strokeWidth;
  spacing = other.spacing;
  extraLength = other.extraLength;
  mirror = other.mirror;
  hJustify = other.hJustify;
  vJustify = other.vJustify;
  visible = other.visible;
  angleMode = other.angleMode;
}

void qeGfxLabel::DeleteStrokes() {
  IDropPending();
  m_strokes.RemoveAll();
}

void qeGfxLabel::IDropPending() {
  // Writers of the label run alone, as for every other field.
  delete m_pending.exchange(nullptr, std::memory_order_relaxed);
}

void qeGfxLabel::IMakeStrokes() const {
  std::lock_guard<std::mutex> hold(StrokeLock(this));
  PendingStrokes* pending = m_pending.load(std::memory_order_relaxed);
  if (pending == nullptr) return;  // another thread made them meanwhile
  const qeTextStrokeRequest& r = pending->request;
  pending->stroker->StrokeLabelInto(r, r.text, r.fontName, m_strokes);
  // Readers that see null see the strokes.
  m_pending.store(nullptr, std::memory_order_release);
  delete pending;
}

int32_t qeGfxLabel::GetStrokeCount() const {
  if (m_pending.load(std::memory_order_acquire) != nullptr) {
    std::lock_guard<std::mutex> hold(StrokeLock(this));
    if (const PendingStrokes* pending = m_pending.load(std::memory_order_relaxed);
        pending != nullptr && pending->count >= 0)
      return pending->count;
  }
  return GetStrokes().GetCount();
}

int32_t qeGfxLabel::GetBuiltStrokeCount() const {
  if (const PendingStrokes* pending = m_pending.load(std::memory_order_relaxed);
      pending != nullptr && pending->count >= 0)
    return pending->count;
  return GetStrokes().GetCount();
}

void qeGfxLabel::BuildStrokes(qeRect* rect) {
  DeleteStrokes();
  if (visible == 0) return;
  int32_t count = 0;
  qeStrokeCover cover;
  if (const qeTextStroker* stroker = qeGetTextStroker(); stroker != nullptr) {
    auto pending = std::make_unique<PendingStrokes>();
    pending->stroker = stroker;
    qeTextStrokeRequest& request = pending->request;
    // Whole degrees; an angle read from a damaged record must not overflow
    // the conversion.
    request.angle = std::isfinite(angle) ? static_cast<int32_t>(std::fmod(angle, 360.0)) : 0;
    request.mirror = mirror != 0 ? 1 : 0;
    request.angleMode = angleMode;
    request.hJustify = hJustify;
    request.vJustify = vJustify;
    request.x = position.x;
    request.y = position.y;
    request.charWidth = charWidth;
    request.charHeight = charHeight;
    request.spacing = spacing;
    // A rectangle is had from the strokes measured, not kept; then a text
    // without strokes needs nothing kept either.
    if (rect != nullptr) {
      count = stroker->MeasureLabel(request, *this, fontName, cover);
      pending->count = count;
      pending->cover = cover.Get();
    }
    if (rect == nullptr || count > 0) {
      // The texts as they are now: a caller may set them again without a
      // rebuild, and the strokes must stay those of this moment.
      request.text = *this;
      request.fontName = fontName;
      m_pending.store(pending.release(), std::memory_order_relaxed);
    }
  }
  if (rect == nullptr) return;
  if (count > 0) *rect = cover.Get();
  rect->Inflate(strokeWidth / 2, strokeWidth / 2, 0);
}

bool qeGfxLabel::IMeasurePending(qeRect& cover, int32_t& count) const {
  if (m_pending.load(std::memory_order_acquire) == nullptr) return false;
  std::lock_guard<std::mutex> hold(StrokeLock(this));
  PendingStrokes* pending = m_pending.load(std::memory_order_relaxed);
  if (pending == nullptr) return false;  // made meanwhile
  if (pending->count < 0) {
    qeStrokeCover measured;
    const qeTextStrokeRequest& r = pending->request;
    pending->count = pending->stroker->MeasureLabel(r, r.text, r.fontName, measured);
    pending->cover = measured.Get();
  }
  cover = pending->cover;
  count = pending->count;
  return true;
}

qeRect qeGfxLabel::GetBoundRect() const {
  if (fixedFrame != 0) return frame;
  // A label that draws nothing (hidden, empty or not yet stroked) covers
  // nothing: a box grown around the origin would pull every bounds that
  // merges it, the board's and fit view's among them, out to (0, 0).
  qeRect cover;
  int32_t count = 0;
  if (!IMeasurePending(cover, count)) {
    const qeContainerVector<qeStrokeSegment>& strokes = GetStrokes();
    count = strokes.GetCount();
    if (count > 0) cover = MergeStrokes(strokes);
  }
  if (count <= 0) return qeRect();
  cover.Inflate(strokeWidth / 2, strokeWidth / 2, 0);
  return cover;
}

void qeGfxLabel::Transform(const qeTransform& transform) {
  transform.TransformPoint(position);
  angle += transform.angle;
  if (qeIsGreater(angle, 360)) angle -= 360;
  if (transform.scaleX < 0) {
    mirror = mirror != 0 ? 0 : 1;
    angle = -angle;
  }
  const double k = std::fabs(transform.scaleX);
  charWidth *= k;
  charHeight *= k;
  strokeWidth *= k;
  spacing *= k;
  extraLength *= k;
  BuildStrokes(nullptr);
}

void qeGfxLabel::Write(qeArchive& archive) const {
  archive.WriteString(*this).WriteString(name).WriteString(fontName).WriteString(extraText);
  archive.WritePoint(position);
  archive << angle << spacing << charHeight << charWidth << extraLength << strokeWidth;
  archive << angleMode << hJustify << vJustify << visible;
  archive << mirror << secondFlag;
}

void qeGfxLabel::Read(qeArchive& archive) {
  ReadRecord(archive);
  BuildStrokes(nullptr);
}

void qeGfxLabel::ReadRecord(qeArchive& archive) {
  archive.ReadString(*this).ReadString(name).ReadString(fontName).ReadString(extraText);
  archive.ReadPoint(position);
  double lengths[6];
  archive.ReadCoordinates(lengths, 6);
  angle = lengths[0];
  spacing = lengths[1];
  charHeight = lengths[2];
  charWidth = lengths[3];
  extraLength = lengths[4];
  strokeWidth = lengths[5];
  archive >> angleMode >> hJustify >> vJustify >> visible;
  archive >> mirror >> secondFlag;
}

bool qeGfxLabel::HitTestPoint(double viewScale, const qePoint& point) const {
  double hit = strokeWidth;
  if (viewScale != -1) {
    const double scale = std::fabs(viewScale);
    if (strokeWidth * scale < kMinPickPixels) hit = scale == 0 ? 0.01 : kMinPickPixels / scale;
  }
  const qeContainerVector<qeStrokeSegment>& strokes = GetStrokes();
  for (int32_t i = 0; i < strokes.GetCount(); ++i) {
    const qeStrokeSegment& s = strokes.GetAt(i);
    if (qeDistanceToSegment(point.x, point.y, s.GetStart(), s.GetEnd(), true) < hit / 2) return true;
  }
  return false;
}

bool qeGfxLabel::HitTestRect(const qeRect& rect) const {
  const double cx = rect.GetMaxX(), cy = rect.GetMinY();
  const qeContainerVector<qeStrokeSegment>& strokes = GetStrokes();
  for (int32_t i = 0; i < strokes.GetCount(); ++i) {
    const qeStrokeSegment& s = strokes.GetAt(i);
    if (qeDistanceToSegment(cx, cy, s.GetStart(), s.GetEnd(), true) < strokeWidth / 2) return true;
    if (qeLineIntersectsRect(s.GetLine(), rect)) return true;
  }
  return false;
}

qeArchive& qeReadOptionalGfxLabel(qeArchive& archive, qeGfxLabel*& label) {
  uint32_t present = 0;
  archive >> present;
  if (present == 0 || archive.HasFailed()) return archive;
  if (label == nullptr) label = new qeGfxLabel;
  label->Read(archive);
  return archive;
}

}  // namespace qeLibrary
