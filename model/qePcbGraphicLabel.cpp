#include "model/qePcbGraphicLabel.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "foundation/qeArchive.h"
#include "geometry/qeGeomFunc.h"
#include "geometry/qeTransform.h"
#include "model/qeChildWalk.h"
#include "model/qePcbLabelFrame.h"

namespace qeLibrary {

namespace {

thread_local qeLabelMeasureBatch* t_openBatch = nullptr;
thread_local bool t_collecting = false;

// Each text takes about a microsecond to measure: a thread pays for itself
// from about a thousand of them.
constexpr int32_t kLabelsPerThread = 1024;

// The label's own attribute that keeps its frame's half width and height.
constexpr const char* kFrameKey = "TEXTFRAME";

bool ReadFrame(const qePcbLabel& label, double& halfWidth, double& halfHeight) {
  const qeString text = label.GetAttributes().GetAttribute(kFrameKey);
  if (text.IsEmpty()) return false;
  return std::sscanf(static_cast<const char*>(text), "%lf %lf", &halfWidth, &halfHeight) == 2;
}

}  // namespace

void qeSetLabelFrame(qePcbLabel& label, double halfWidth, double halfHeight) {
  // Exact to the last bit, so the frame read back draws where it did.
  char text[64];
  std::snprintf(text, sizeof text, "%.17g %.17g", halfWidth, halfHeight);
  label.GetAttributes().SetAttribute(kFrameKey, text);
}

bool qeAppendLabelFrame(qePcbLabel& label) {
  double p = 0, q = 0;
  if (!ReadFrame(label, p, q)) return false;
  if (label.GetStrokeCount() == 0) return false;
  // Centred on the text alone: taken before the frame's strokes join them.
  const qePoint c = label.GetBoundRect().GetCenter();
  qePoint corners[4] = {{c.x - p, c.y + q}, {c.x + p, c.y + q}, {c.x + p, c.y - q}, {c.x - p, c.y - q}};
  for (qePoint& corner : corners) qeRotatePointAboutXY(corner, label.angle, c.x, c.y);
  for (int i = 0; i < 4; ++i) label.AppendStroke(corners[i], corners[(i + 1) % 4]);
  return true;
}

qeLabelMeasureBatch::qeLabelMeasureBatch() : m_owner(t_openBatch == nullptr) {
  if (m_owner) t_openBatch = this;
}

qeLabelMeasureBatch::~qeLabelMeasureBatch() {
  if (m_owner) t_openBatch = nullptr;
}

void qeLabelMeasureBatch::Measure() {
  if (m_labels.empty()) return;
  const std::vector<qePcbLabel*> labels = std::move(m_labels);
  m_labels.clear();
  qeSplitAcrossThreads(static_cast<int32_t>(labels.size()), kLabelsPerThread, [&labels](int32_t from, int32_t to) {
    for (int32_t i = from; i < to; ++i) labels[static_cast<size_t>(i)]->XMeasureRead();
  });
}

qeLabelMeasureBatch::Collect::Collect() : m_before(t_collecting) { t_collecting = t_openBatch != nullptr; }

qeLabelMeasureBatch::Collect::~Collect() { t_collecting = m_before; }

qeLabelMeasureBatch* qeLabelMeasureBatch::XPause() {
  if (!t_collecting) return nullptr;
  t_collecting = false;
  return t_openBatch;
}

void qeLabelMeasureBatch::XResume(qeLabelMeasureBatch* batch) {
  if (batch != nullptr) t_collecting = true;
}

qePcbLabel::qePcbLabel(qeObjCad* owner) : qePcbGfx(owner, QE_TYPE_PCBLABEL) {}

qePcbLabel::~qePcbLabel() { delete m_pAttached; }

void qePcbLabel::Write(qeArchive& archive) const {
  qePcbGfx::Write(archive);
  qeGfxLabel::Write(archive);
  archive << m_labelKind;
}

void qePcbLabel::Read(qeArchive& archive) {
  qeLabelMeasureBatch* batch = qeLabelMeasureBatch::XPause();
  qePcbGfx::Read(archive);
  // The strokes are built once, below or by the batch, into the box.
  qeGfxLabel::ReadRecord(archive);
  archive >> m_labelKind;
  qeLabelMeasureBatch::XResume(batch);
  if (batch != nullptr)
    batch->m_labels.push_back(this);
  else
    XMeasureRead();
}

void qePcbLabel::XMeasureRead() {
  qeRect box = GetBoundBox();
  BuildStrokes(&box);
  // A framed text's box is the frame's too, as when it was first read.
  if (qeAppendLabelFrame(*this)) box = GetBoundRect();
  // Without strokes (no text, no stroker) the box read stays as it was:
  // growing it by the stroke width on every read would change the document
  // each time it is saved again.
  if (GetStrokeCount() > 0) SetBoundBox(box);
}

void qePcbLabel::Reset() {
  qePcbGfx::Reset();
  qeGfxLabel::Reset();
  SetTypeCode(QE_TYPE_PCBLABEL);
  m_labelKind = 0;
  SetAttachedGraphic(nullptr);
  m_pLayer = nullptr;
}

void qePcbLabel::Transform(const qeTransform& transform) {
  qeGfxLabel::Transform(transform);
  // The rebuild dropped the frame: it follows the text, scaled with it.
  double p = 0, q = 0;
  if (ReadFrame(*this, p, q)) {
    const double k = std::fabs(transform.scaleX);
    if (k != 1) qeSetLabelFrame(*this, p * k, q * k);
    qeAppendLabelFrame(*this);
  }
  if (m_pAttached != nullptr) m_pAttached->Transform(transform);
  XUpdateBoundBox();
  auto* owner = dynamic_cast<qeObjCad*>(GetOwner());
  if (owner != nullptr && qeIsBoardType(owner->GetTypeCode())) owner->XUpdateBoundBox();
}

void qePcbLabel::XUpdateBoundBox() { SetBoundBox(GetBoundRect()); }

void qePcbLabel::Link(qeCadPcb* board) { qeLinkGraphicLayer(board, GetLayer(), m_pLayer); }

qePcbLabel* qePcbLabel::Clone() const {
  auto* copy = new qePcbLabel();
  copy->XCopyPcb(*this, false);
  copy->SetOwner(GetOwner());
  copy->qeGfxLabel::CopyFrom(*this);
  copy->m_labelKind = m_labelKind;
  // A label's copy leaves its strokes behind; the copy is drawn and picked
  // by them, so they are made again.
  copy->BuildStrokes(nullptr);
  return copy;
}

bool qePcbLabel::HitTestPoint(const qePoint& point) const {
  return qeIsPointInRect(point, GetBoundBox()) && qeGfxLabel::HitTestPoint(-1, point);
}

bool qePcbLabel::HitTestRect(const qeRect& rect) const {
  return qeIsRectOverlapping(rect, GetBoundBox()) && qeGfxLabel::HitTestRect(rect);
}

void qePcbLabel::SetAttachedGraphic(qeObjCad* graphic) {
  if (graphic == m_pAttached) return;
  delete m_pAttached;
  m_pAttached = graphic;
}

}  // namespace qeLibrary
