// Helpers shared by the files of the per-type hit tests (qeSelHit*.cpp);
// not part of the model's interface.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/qeContainerVector.h"
#include "geometry/qePolygon.h"
#include "geometry/qeRect.h"
#include "model/qeCadFilter.h"
#include "model/qeCadPcb.h"
#include "model/qeGbrObject.h"
#include "model/qeInstVia.h"
#include "model/qeMgrObjCad.h"
#include "model/qeObjCad.h"
#include "model/qeTypeCodes.h"

namespace qeLibrary {

class qeGfxShape;
class qeInstComp;
class qePcbFilter;
class qePcbLabel;

namespace selhit {

constexpr int32_t kNoBestLayer = 4094;
constexpr uint32_t kAllItems = 0xFFFFFFFFu;

inline bool IsHidden(const qeObjCad* object) {
  return object != nullptr && (object->GetFlags() & qeObjCad::FLAG_HIDDEN) != 0;
}

inline bool HasGeometry(const qeCadFilter& filter) {
  return filter.points.GetCount() > 0 || filter.rects.GetCount() > 0;
}

inline bool PatternEmpty(const qeCadFilter& filter) { return filter.GetText().IsEmpty(); }

// The point stage runs for points without rectangles.
inline bool PointStage(const qeCadFilter& filter) {
  return filter.points.GetCount() > 0 && filter.rects.GetCount() == 0;
}

// What follows the geometric stages: the name stage when a pattern is set
// and the geometry (if any) found nothing, select-all without pattern and
// geometry.
enum class LastStage { None, Name, WholeType };
inline LastStage GetLastStage(const qeCadFilter& filter, const qeMgrObjCad::ObjectList& target) {
  if (!PatternEmpty(filter))
    return !HasGeometry(filter) || target.GetCount() == 0 ? LastStage::Name : LastStage::None;
  return HasGeometry(filter) ? LastStage::None : LastStage::WholeType;
}

inline qeRect Normalized(const qeRect& raw) {
  return qeRect(raw.GetMinX(), raw.GetMinY(), raw.GetMaxX(), raw.GetMaxY());
}

inline qeRect Grown(const qeRect& rect, double by) {
  return qeRect(rect.GetMinX() - by, rect.GetMinY() - by, rect.GetMaxX() + by, rect.GetMaxY() + by);
}

// The candidates the pick gathered: only the first `count` slots are read.
inline int32_t CandidateCount(const qeMgrObjCad& mgr) {
  return std::min(mgr.candidateCount, mgr.GetCandidates().GetCount());
}

// Sets (or clears) the bits in the flag word of every listed object. The
// objects lie scattered in memory: each is asked for a few nodes ahead of
// its turn, which matters once a whole board is listed.
inline void SetListedFlags(const qeMgrObjCad::ObjectList& list, uint32_t bits, bool on) {
  constexpr int kAhead = 12;
  auto* ahead = list.GetHead();
  for (int k = 0; k < kAhead && ahead != nullptr; ++k) ahead = ahead->next;
  for (auto* n = list.GetHead(); n != nullptr; n = n->next) {
    if (ahead != nullptr) {
      if (ahead->value != nullptr) __builtin_prefetch(ahead->value);
      ahead = ahead->next;
    }
    qeObjCad* object = n->value;
    if (object != nullptr) object->SetFlags(on ? object->GetFlags() | bits : object->GetFlags() & ~bits);
  }
}

// Asks memory for the cache line holding `p` ahead of its use; a hint only.
inline void Fetch(const void* p) { __builtin_prefetch(p); }
// Asks for the lines of an object's type code, flag word and box.
inline void FetchHead(const qeObjCad* object) {
  Fetch(object);
  Fetch(reinterpret_cast<const char*>(&object->GetBoundBox()) + sizeof(qeRect) - 1);
}

// What a via or pin test reads of the via or pin: its flag word and box,
// its padstack (beside the geometry name) and its net (beside its name).
inline void FetchVia(const qeInstVia* via) {
  FetchHead(via);
  Fetch(&via->GetGeometryName());
  Fetch(&via->GetNetNameRef());
}

// The gathered candidates as the per-type tests read them. A slot's type
// comes from the gather's table when there is one, so a test passes over
// the objects of other types without reading them: a whole-board pick
// would otherwise bring every object of the board into the cache once per
// test.
class Candidates {
 public:
  explicit Candidates(const qeMgrObjCad& mgr)
      : m_list(mgr.GetCandidates()), m_codes(mgr.GetCandidateCodes()), m_count(CandidateCount(mgr)) {}
  int32_t Count() const { return m_count; }
  // The candidate of slot i when it is of the type, else null.
  qeCadPcb* Of(int32_t i, uint32_t code) const { return OfEither(i, code, code); }

  // Calls `visit` with every candidate of either type in slot order, as a
  // loop over OfEither would. The objects lie scattered and what a test
  // reads of one is spread over several lines and over the objects it
  // points to (a component's pins): before its visit each object is handed
  // to the `ahead` stages, the first 16 objects ahead (to ask for its own
  // lines), the second 8 ahead (to ask for what those lines point to, by
  // then at hand), the third 4 ahead, so the waits overlap.
  template <class Visit, class... Ahead>
  void Walk(uint32_t a, uint32_t b, Visit visit, Ahead... ahead) const {
    static_assert(sizeof...(Ahead) <= 3, "three stages at most");
    if (m_codes == nullptr) {
      for (int32_t i = 0; i < m_count; ++i)
        if (qeCadPcb* c = OfEither(i, a, b); c != nullptr) visit(c);
      return;
    }
    // The objects of the types go to a buffer the thread keeps from walk
    // to walk: a new one of a whole board's size each time costs a large
    // allocation, and with it the heap's sweep of every small block freed
    // since (the nodes of the list the pick replaced). A walk started from
    // within a walk takes one of its own.
    static thread_local std::vector<qeCadPcb*> kept;
    static thread_local bool keptInUse = false;
    std::vector<qeCadPcb*> own;
    const bool useKept = !keptInUse;
    std::vector<qeCadPcb*>& objects = useKept ? kept : own;
    struct Release {
      bool on;
      ~Release() {
        if (on) keptInUse = false;
      }
    } release{useKept};
    keptInUse = true;
    objects.clear();
    for (int32_t i = 0; i < m_count; ++i)
      if (m_codes[i] == a || m_codes[i] == b) objects.push_back(m_list.GetAt(i));
    const size_t n = objects.size();
    for (size_t k = 0; k < n; ++k) {
      size_t stage = 0;
      ((k + kStageAhead[stage] < n ? ahead(objects[k + kStageAhead[stage]]) : void(), ++stage), ...);
      visit(objects[k]);
    }
  }
  // The candidate of slot i when it is of either type, else null. Walked
  // in slot order, the next objects of the types are asked from memory
  // ahead of their turn: the objects lie scattered, and waiting for each
  // in turn is most of a whole-board pick's time.
  qeCadPcb* OfEither(int32_t i, uint32_t a, uint32_t b) const {
    if (m_codes == nullptr) {
      qeCadPcb* c = m_list.GetAt(i);
      return c != nullptr && (c->GetTypeCode() == a || c->GetTypeCode() == b) ? c : nullptr;
    }
    const uint32_t code = m_codes[i];
    if (code != a && code != b) return nullptr;
    XFetchAhead(i, a, b);
    return m_list.GetAt(i);
  }

 private:
  static constexpr int32_t kAhead = 12;
  static constexpr size_t kStageAhead[3] = {16, 8, 4};

  void XFetchAhead(int32_t i, uint32_t a, uint32_t b) const {
    // A walk starting again, or for other types, starts the window afresh.
    if (i < m_last || a != m_a || b != m_b) {
      m_next = i + 1;
      m_pending = 0;
      m_a = a;
      m_b = b;
    } else if (m_pending > 0 && i < m_next) {
      --m_pending;
    }
    m_last = i;
    if (m_next <= i) m_next = i + 1;
    for (; m_pending < kAhead && m_next < m_count; ++m_next) {
      const uint32_t code = m_codes[m_next];
      if (code != a && code != b) continue;
      __builtin_prefetch(m_list.GetAt(m_next));
      ++m_pending;
    }
  }

  const qeContainerVector<qeCadPcb*>& m_list;
  const uint32_t* m_codes;
  int32_t m_count;
  mutable int32_t m_last = -1, m_next = 0, m_pending = 0;
  mutable uint32_t m_a = 0, m_b = 0;
};

// Flattens the polygon into the scratch buffer; the number of points.
inline int32_t Flatten(const qePolygon& polygon, qeContainerVector<qePoint>& scratch) {
  int32_t count = 0;
  polygon.FlattenArcs(20, &scratch, count);
  return count;
}

// The manager's scratch buffer, or `local` when the manager has none.
inline qeContainerVector<qePoint>& ScratchOf(qeMgrObjCad& mgr, qeContainerVector<qePoint>& local) {
  return mgr.GetScratch() != nullptr ? *mgr.GetScratch() : local;
}

// A fill shape (or a filled Gerber region) under a point: not deeper than
// half the stroke width inside a hole, and inside the outline widened by
// half the stroke width.
bool FillShapeHitsPoint(const qeGfxShape& shape, const qePoint& pt,
                        qeContainerVector<qePoint>& scratch);
// The rectangle, grown by half the stroke width, touches the outline and
// does not lie in a hole with every hole edge clear of it.
bool FillShapeTouchesRect(const qeGfxShape& shape, const qeRect& rect,
                          qeContainerVector<qePoint>& scratch);

// The first reference designator of a placed component on an enabled
// layer meeting the rectangle, as the label test takes it; null for none.
qePcbLabel* RefDesLabelInRect(const qeInstComp& comp, const qePcbFilter& filter, const qeRect& rect);
// Asks for the lines of a component's labels that the label test reads.
void FetchRefDesLabels(const qeCadPcb* comp);

// The connection group of a Gerber draw or region; null for other objects
// and for ungrouped ones.
qeGbrGroup* GerberGroupOf(const qeCadPcb* object);

// Appends to a target list at most once per object: an object the list
// already held, or that an earlier rectangle or point appended, is not
// appended again. What the list holds is noted on the first append, by
// stamping its objects with a generation mark (within a board pick the
// marks of the earlier tests are reused and only the newer entries
// stamped).
class ListAppender {
 public:
  ListAppender(qeMgrObjCad& mgr, qeMgrObjCad::ObjectList& list) : m_list(list), m_run(mgr.GetMarkRun()) {}
  // True when the object was appended now.
  bool operator()(qeObjCad* object) {
    if (!m_seeded) XSeed();
    if (object == nullptr ? m_nullListed : object->GetPickMark() == m_generation) return false;
    XStamp(object);
    m_list.AddTail(object);
    if (m_inRun) {
      m_run.marked = m_list.GetTail();
      m_run.nullListed = m_nullListed;
    }
    return true;
  }
  // For a caller that lists the objects itself, later and in an order of
  // its own: true, stamping the object as listed, when it is not listed
  // yet. Listed() once the caller has appended what it claimed.
  bool Claim(qeObjCad* object) {
    if (!m_seeded) XSeed();
    if (object == nullptr || object->GetPickMark() == m_generation) return false;
    XStamp(object);
    return true;
  }
  void Listed() {
    if (!m_seeded) XSeed();
    if (m_inRun) m_run.marked = m_list.GetTail();
  }

 private:
  void XStamp(qeObjCad* object) {
    if (object == nullptr) {
      m_nullListed = true;
      return;
    }
    object->SetPickMark(m_generation);
    if (m_bits != 0) object->SetFlags(object->GetFlags() | m_bits);
  }
  void XSeed() {
    m_seeded = true;
    m_inRun = m_run.list == &m_list && m_run.generation != 0;
    auto* n = m_list.GetHead();
    if (m_inRun) {
      m_generation = m_run.generation;
      m_bits = m_run.bits;
      m_nullListed = m_run.nullListed;
      if (m_run.marked != nullptr) n = m_run.marked->next;
    } else {
      m_generation = qeMgrObjCad::NewPickMark();
    }
    for (; n != nullptr; n = n->next) XStamp(n->value);
    if (m_inRun) {
      m_run.marked = m_list.GetTail();
      m_run.nullListed = m_nullListed;
    }
  }

  qeMgrObjCad::ObjectList& m_list;
  qeMgrObjCad::MarkRun& m_run;
  uint32_t m_generation = 0;
  uint32_t m_bits = 0;
  bool m_seeded = false;
  bool m_inRun = false;
  bool m_nullListed = false;
};

// The rectangle stage of the via test one via at a time, for the first
// rectangle of a pick without a name pattern: the gather, which reads every
// candidate anyway, runs it on a via's lines while it has them and the
// hits, claimed for the list then, go to `hits`, listed in the via test's
// turn. With a single rectangle and no pattern that stage is the whole via
// test.
class ViaRectStage {
 public:
  ViaRectStage(qeMgrObjCad& mgr, const qePcbFilter& filter, ListAppender& claim,
               std::vector<qeObjCad*>& hits);
  ~ViaRectStage();
  ViaRectStage(const ViaRectStage&) = delete;
  ViaRectStage& operator=(const ViaRectStage&) = delete;
  // A candidate of the via type.
  void Test(qeCadPcb* via);

 private:
  struct State;
  std::unique_ptr<State> m_state;
  ListAppender& m_claim;
  std::vector<qeObjCad*>& m_hits;
};

// The rectangle stages of the pin, label and component tests, one candidate
// (a pin or a component) at a time: hits that `claim` takes go to `pins`,
// `labels` and `components` in the order the tests meet them; a null
// vector leaves that test out.
class ComponentRectStage {
 public:
  ComponentRectStage(qeMgrObjCad& mgr, const qePcbFilter& filter, ListAppender& claim,
                     std::vector<qeObjCad*>* pins, std::vector<qeObjCad*>* labels,
                     std::vector<qeObjCad*>* components);
  ~ComponentRectStage();
  ComponentRectStage(const ComponentRectStage&) = delete;
  ComponentRectStage& operator=(const ComponentRectStage&) = delete;
  void Test(qeCadPcb* candidate, const qeRect& rect);

 private:
  struct State;
  std::unique_ptr<State> m_state;
};

// The tests a gather runs on each candidate as it reads it, for the
// filter's first rectangle.
struct GatherTests {
  ViaRectStage* vias = nullptr;
  ComponentRectStage* components = nullptr;
  qeRect rect;
  // How many places ahead of its turn a candidate is handed to FetchAhead:
  // the lines of the object the tests read; the lists it points to; the
  // objects in them.
  static constexpr int32_t kAhead[3] = {12, 8, 4};
  void FetchAhead(const qeCadPcb* candidate, int stage) const;
  void Test(qeCadPcb* candidate, uint32_t code) const {
    if (code == QE_TYPE_INSTVIA) {
      if (vias != nullptr) vias->Test(candidate);
    } else if ((code == QE_TYPE_INSTPIN || code == QE_TYPE_INSTCOMP) && components != nullptr) {
      components->Test(candidate, rect);
    }
  }
};

}  // namespace selhit
}  // namespace qeLibrary
