#include "model/qePcbGraphicLabel.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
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
// Texts handed ahead go in runs of this many: a run's hand-over costs a lock
// and a copy of its pointers, a few microseconds against a millisecond of
// measuring.
constexpr int32_t kLabelsPerRun = 1024;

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

// Threads that measure handed texts in runs, beside the thread that reads
// and collects them. A run is a copy of its pointers, since the collecting
// list moves as it grows. The calling thread waits only for runs under way
// on threads that have begun: the threads share their state rather than
// point into the batch, so a thread the machine has not run yet when the
// batch ends is left to find it ended when it runs, instead of being joined.
// Hand-overs and their ends are told through atomic waits, whose wakes never
// wait on the thread woken (a condition variable's signal may, for a waiter
// woken before and kept from a processor since).
class qeLabelMeasureBatch::Workers {
 public:
  using Run = std::vector<qePcbLabel*>;

  // False when not even one thread could be started.
  bool Start(int count) {
    int started = 0;
    for (int i = 0; i < count; ++i) {
      try {
        std::thread([shared = m_shared] { Work(*shared); }).detach();
        ++started;
      } catch (const std::system_error&) {
        break;
      } catch (const std::bad_alloc&) {
        break;
      }
    }
    return started > 0;
  }

  void Hand(Run run) {
    {
      std::lock_guard<std::mutex> hold(m_shared->lock);
      m_shared->runs.push_back(std::move(run));
    }
    m_shared->handed.fetch_add(1, std::memory_order_release);
    m_shared->handed.notify_one();
  }

  // The calling thread measures runs too until none is left, then waits for
  // the runs under way; passes on the first failure.
  void Finish() {
    while (std::optional<Run> run = Take(*m_shared)) Measured(*m_shared, *run);
    Stop(false);
    std::lock_guard<std::mutex> hold(m_shared->lock);
    if (m_shared->failure) std::rethrow_exception(std::exchange(m_shared->failure, nullptr));
  }

  // Drops the runs not begun and waits for those under way.
  void Stop(bool drop) {
    {
      std::lock_guard<std::mutex> hold(m_shared->lock);
      m_shared->stopping = true;
      if (drop) m_shared->runs.clear();
    }
    m_shared->handed.fetch_add(1, std::memory_order_release);
    m_shared->handed.notify_all();
    for (int busy = m_shared->busy.load(std::memory_order_acquire); busy != 0;
         busy = m_shared->busy.load(std::memory_order_acquire))
      m_shared->busy.wait(busy, std::memory_order_acquire);
  }

  ~Workers() { Stop(true); }

 private:
  struct Shared {
    std::mutex lock;
    std::deque<Run> runs;
    bool stopping = false;
    std::exception_ptr failure;
    std::atomic<uint32_t> handed{0};  // moves on with every hand-over and the stop
    std::atomic<int> busy{0};         // runs taken and not measured yet
  };

  static void Work(Shared& shared) {
    for (;;) {
      const uint32_t seen = shared.handed.load(std::memory_order_acquire);
      std::optional<Run> run = Take(shared);
      if (run) {
        Measured(shared, *run);
        continue;
      }
      {
        std::lock_guard<std::mutex> hold(shared.lock);
        if (shared.stopping) return;
      }
      shared.handed.wait(seen, std::memory_order_acquire);
    }
  }

  // The next run, counted as under way; none when none is left.
  static std::optional<Run> Take(Shared& shared) {
    std::lock_guard<std::mutex> hold(shared.lock);
    if (shared.runs.empty()) return std::nullopt;
    Run run = std::move(shared.runs.front());
    shared.runs.pop_front();
    shared.busy.fetch_add(1, std::memory_order_relaxed);
    return run;
  }

  // Measures a run taken and counts it done.
  static void Measured(Shared& shared, const Run& run) {
    try {
      for (qePcbLabel* label : run) label->XMeasureRead();
    } catch (...) {
      std::lock_guard<std::mutex> hold(shared.lock);
      if (!shared.failure) shared.failure = std::current_exception();
    }
    if (shared.busy.fetch_sub(1, std::memory_order_acq_rel) == 1) shared.busy.notify_all();
  }

  std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
};

qeLabelMeasureBatch::qeLabelMeasureBatch() : m_owner(t_openBatch == nullptr) {
  if (m_owner) t_openBatch = this;
}

qeLabelMeasureBatch::~qeLabelMeasureBatch() {
  // The threads may be measuring texts about to be discarded.
  m_workers.reset();
  if (m_owner) t_openBatch = nullptr;
}

void qeLabelMeasureBatch::MeasureAhead() {
  if (m_labels.size() < static_cast<size_t>(kLabelsPerRun) || m_noWorkers) return;
  if (!m_workers) {
    // The reading thread stays busy reading: up to three more keep up with
    // it, a text taking about as long to measure as a few records to read.
    const int threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()) - 1, 1, 3);
    auto workers = std::make_unique<Workers>();
    if (!workers->Start(threads)) {
      m_noWorkers = true;
      return;
    }
    m_workers = std::move(workers);
  }
  m_workers->Hand(std::exchange(m_labels, {}));
}

void qeLabelMeasureBatch::Measure() {
  if (m_workers) {
    // The rest in runs the calling thread and the batch's threads share.
    for (size_t from = 0; from < m_labels.size(); from += kLabelsPerRun) {
      const size_t to = std::min(m_labels.size(), from + kLabelsPerRun);
      m_workers->Hand(Workers::Run(m_labels.begin() + static_cast<std::ptrdiff_t>(from),
                                   m_labels.begin() + static_cast<std::ptrdiff_t>(to)));
    }
    m_labels.clear();
    const std::unique_ptr<Workers> workers = std::move(m_workers);
    workers->Finish();
    return;
  }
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
  if (GetBuiltStrokeCount() > 0) SetBoundBox(box);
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
