// The picking of the selection manager: which object types a pick looks at,
// in which order, and how the hits of the per-type tests (qeSelHit) end up
// in the mode lists and the objects' flag words.
#include <algorithm>
#include <initializer_list>
#include <optional>
#include <unordered_set>
#include <vector>

#include "geometry/qeGeomFunc.h"
#include "model/qeCadFilter.h"
#include "model/qeCadPart.h"
#include "model/qeInstComp.h"
#include "model/qeInstVia.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrObjCad.h"
#include "model/qeMgrPart.h"
#include "model/qeNetFill.h"
#include "model/qeNetSeg.h"
#include "model/qePcbFilter.h"
#include "model/qePcbGraphicLabel.h"
#include "model/qePcbGraphicShape.h"
#include "model/qeSchFilter.h"
#include "model/qeSchInst.h"
#include "model/qeSchNet.h"
#include "model/qeSchematic.h"
#include "model/qeSelHit.h"
#include "model/qeSelHitUtil.h"
#include "model/qeTypeCodes.h"

namespace qeLibrary {

namespace {

constexpr uint32_t kAll = QE_FILTER_ALL_ITEMS;
// Pseudo-layers among the filter's layer flags.
constexpr int32_t kGuideLayer = 0x60001000;
constexpr int32_t kReviewLayer = 0x60002000;
// Design kinds of Gerber boards carry this bit.
constexpr int32_t kGerberKind = 0x4000000;
// The number-list entry that keeps a pick from adding nets by pattern.
constexpr uint32_t kNoNetsByText = 16;

using ObjectList = qeMgrObjCad::ObjectList;
using selhit::Normalized;

std::vector<qeObjCad*> Entries(const ObjectList& list) {
  std::vector<qeObjCad*> out;
  out.reserve(static_cast<size_t>(list.GetCount()));
  for (auto* n = list.GetHead(); n != nullptr; n = n->next) out.push_back(n->value);
  return out;
}

bool IsListed(const ObjectList& list, const qeObjCad* object) {
  for (auto* n = list.GetHead(); n != nullptr; n = n->next)
    if (n->value == object) return true;
  return false;
}

// A pick adding to a list may find objects the list holds already; they
// stay listed once, at their first place, so that taking the mode off an
// object later leaves no entry of it behind.
void DropRepeats(ObjectList& list) {
  std::unordered_set<const qeObjCad*> seen;
  bool repeats = false;
  for (auto* n = list.GetHead(); n != nullptr && !repeats; n = n->next)
    repeats = !seen.insert(n->value).second;
  if (!repeats) return;
  const std::vector<qeObjCad*> entries = Entries(list);
  seen.clear();
  list.RemoveAll();
  for (qeObjCad* object : entries)
    if (seen.insert(object).second) list.AddTail(object);
}

// A click pick without a name pattern ends at the first type with a hit.
struct StopRule {
  explicit StopRule(const qeCadFilter& filter)
      : applies(filter.points.GetCount() > 0 && filter.rects.GetCount() == 0 &&
                filter.GetText().IsEmpty()) {}
  bool Holds(const ObjectList& target) const { return applies && target.GetCount() > 0; }
  bool applies;
};

// Whether a selected board object meets the rectangle, by its type.
bool TouchesForDeselect(const qeObjCad* object, const qeRect& rect) {
  switch (object->GetTypeCode()) {
    case QE_TYPE_CADNET:
    case QE_TYPE_INSTCOMP:
    case QE_TYPE_INSTPIN:
    case QE_TYPE_INSTVIA:
    case QE_TYPE_NETFILL:
    case QE_TYPE_GBRSHAPE:
    case QE_TYPE_GBRPOLYGON:
    case QE_TYPE_GBRLINE:
      return qeIsRectOverlapping(object->GetBoundBox(), rect);
    case QE_TYPE_PCBSHAPE: {
      const auto* shape = dynamic_cast<const qePcbShape*>(object);
      return shape != nullptr && shape->HitTestRect(rect);
    }
    case QE_TYPE_PCBLABEL:
      return static_cast<const qePcbLabel*>(object)->HitTestRect(rect);
    case QE_TYPE_NETSEG: {
      const auto* seg = static_cast<const qeNetSeg*>(object);
      const double half = seg->width / 2;
      const qeRect grown(rect.GetMinX() - half, rect.GetMinY() - half, rect.GetMaxX() + half,
                         rect.GetMaxY() + half);
      return qeLineIntersectsRect(*seg, grown);
    }
    default:
      return false;
  }
}

}  // namespace

// ------------------------------------------------------------- helpers

qeMgrObjCad::ObjectList* qeMgrObjCad::XBeginPick(int mode, qeContainerVector<qePoint>* scratch,
                                                 int combine) {
  // 32 (the move list) is the move tool's own and never a pick target.
  ObjectList* target = mode == 32 ? nullptr : GetList(mode);
  if (target == nullptr) return nullptr;
  SetScratch(scratch);
  if (combine == COMBINE_REPLACE || combine == COMBINE_LIST_ONLY) {
    ClearMode(mode);
    target->RemoveAll();
  }
  return target;
}

void qeMgrObjCad::XSetBits(ObjectList& target, int mode) {
  selhit::SetListedFlags(target, static_cast<uint32_t>(mode), true);
}

namespace {

// With tests in the gather: the candidates some places ahead, whose first
// lines were asked for before, have the rest of what the tests read asked
// for in stages.
void FetchForTests(const selhit::GatherTests* tests, int32_t i, int32_t count,
                   const qeContainerVector<qeCadPcb*>& objects) {
  if (tests == nullptr) return;
  for (int stage = 0; stage < 3; ++stage)
    if (i + selhit::GatherTests::kAhead[stage] < count)
      tests->FetchAhead(objects.GetAt(i + selhit::GatherTests::kAhead[stage]), stage);
}

}  // namespace

void qeMgrObjCad::XGatherCandidates(const qeCadFilter& filter, const selhit::GatherTests* tests) {
  m_candidateCodes.clear();
  const bool typed = XFindCandidates(filter, tests);
  if (typed) return;
  // One read of each candidate's type here instead of one in every test.
  m_candidateCodes.resize(static_cast<size_t>(std::max(candidateCount, 0)));
  constexpr int32_t kAhead = 16;
  for (int32_t i = 0; i < candidateCount; ++i) {
    if (i + kAhead < candidateCount) __builtin_prefetch(m_candidates.GetAt(i + kAhead));
    FetchForTests(tests, i, candidateCount, m_candidates);
    qeCadPcb* object = m_candidates.GetAt(i);
    const uint32_t code = object != nullptr ? object->GetTypeCode() : 0;
    m_candidateCodes[static_cast<size_t>(i)] = code;
    if (tests != nullptr && object != nullptr) tests->Test(object, code);
  }
}

bool qeMgrObjCad::XFindCandidates(const qeCadFilter& filter, const selhit::GatherTests* tests) {
  candidateCount = 0;
  if (m_pBoard == nullptr) return true;
  // The walks over the children note each candidate's type as they take
  // it, while the object is at hand.
  auto put = [&](qeCadPcb* object) {
    if (candidateCount < m_candidates.GetCount())
      m_candidates.GetAt(candidateCount) = object;
    else
      m_candidates.Add(object);
    const uint32_t code = object->GetTypeCode();
    m_candidateCodes.push_back(code);
    ++candidateCount;
    if (tests != nullptr) tests->Test(object, code);
  };
  const auto& children = m_pBoard->GetChildren();
  const int32_t count = children.GetCount();
  // The children lie scattered in memory: the walks ask for them a few
  // ahead of their turn, the box (which runs into the second line) with
  // the type.
  constexpr int32_t kAhead = 16;
  auto fetchAhead = [&](int32_t i) {
    if (i + kAhead < count && children.GetAt(i + kAhead) != nullptr)
      selhit::FetchHead(children.GetAt(i + kAhead));
    FetchForTests(tests, i, count, children);
  };
  if (filter.points.GetCount() == 0 && filter.rects.GetCount() == 0) {
    for (int32_t i = 0; i < count; ++i) {
      fetchAhead(i);
      if (children.GetAt(i) != nullptr) put(children.GetAt(i));
    }
    return true;
  }
  qeRect query;
  if (filter.points.GetCount() > 0) {
    const qePoint p = filter.points.GetAt(0);
    query = qeRect(p.x, p.y, p.x, p.y);
  } else {
    query = Normalized(filter.rects.GetAt(0));
  }
  const auto* board = dynamic_cast<const qeLibBoard*>(m_pBoard);
  if (board != nullptr && board->GetQuadTree().GetRoot() != nullptr) {
    const auto& quad = board->GetQuadTree();
    quad.Query(query, &m_candidates, candidateCount, quad.GetQueryMode());
    return false;
  }
  // No index (a library component, or a board not linked yet): the same
  // overlap test over every child.
  for (int32_t i = 0; i < count; ++i) {
    fetchAhead(i);
    qeCadPcb* child = children.GetAt(i);
    if (child != nullptr && qeQuadOverlaps(child->GetBoundBox(), query)) put(child);
  }
  return true;
}

// ------------------------------------------------------------- board picks

qeMgrObjCad::ObjectList* qeMgrObjCad::PickPcb(qePcbFilter* filter,
                                              qeContainerVector<qePoint>* scratch, int combine) {
  if (m_pBoard == nullptr || filter == nullptr) return nullptr;
  const int mode = filter->mode;
  ObjectList* target = mode == 32 ? nullptr : GetList(mode);
  if (target == nullptr || combine != COMBINE_REPLACE || !XBitsWhileRunning(mode, combine, false)) {
    ObjectList* list = XBeginPick(mode, scratch, combine);
    return list != nullptr ? XRunPcb(*filter, *list, combine) : nullptr;
  }
  // The replaced objects keep their bits through the pick, which no test
  // reads; afterwards only those it did not list again lose them. Where the
  // new list repeats the old one entry for entry (a second select-all) the
  // objects are not touched at all: the old selection, long out of the
  // cache, is not walked object by object before the pick starts.
  SetScratch(scratch);
  ObjectList replaced;
  replaced.Swap(*target);
  XRunPcb(*filter, *target, combine);
  const auto bit = static_cast<uint32_t>(mode);
  auto* same = replaced.GetHead();
  for (auto* n = target->GetHead(); n != nullptr && same != nullptr && n->value == same->value; n = n->next)
    same = same->next;
  // Past that, an object the pick listed carries its mark.
  constexpr int kAhead = 12;
  auto* ahead = same;
  for (int k = 0; k < kAhead && ahead != nullptr; ++k) ahead = ahead->next;
  for (auto* n = same; n != nullptr; n = n->next) {
    if (ahead != nullptr) {
      if (ahead->value != nullptr) __builtin_prefetch(ahead->value);
      ahead = ahead->next;
    }
    qeObjCad* object = n->value;
    if (object != nullptr && object->GetPickMark() != m_lastRunGeneration)
      object->SetFlags(object->GetFlags() & ~bit);
  }
  return target;
}

bool qeMgrObjCad::XBitsWhileRunning(int mode, int combine, bool adding) const {
  // Gerber tests read the mode's bits (a group member already carrying them
  // is left out) and every test reads the hidden bit: those picks set the
  // bits once the list is complete.
  const bool gerber = m_pBoard != nullptr && (m_pBoard->GetDesignKind() & kGerberKind) != 0;
  return combine != COMBINE_LIST_ONLY && !adding && !gerber &&
         (static_cast<uint32_t>(mode) & qeObjCad::FLAG_HIDDEN) == 0;
}

namespace {

bool Accepts(const qeCadFilter& filter, uint32_t code, uint32_t key = kAll) {
  return filter.Accept(code, key);
}

// True when every point (or, without points, every rectangle) meets the
// board's box.
bool PickInBounds(const qePcbFilter& f, const qeRect& bounds) {
  for (int32_t i = 0; i < f.points.GetCount(); ++i)
    if (!qeIsPointInRect(f.points.GetAt(i), bounds)) return false;
  if (f.points.GetCount() > 0) return true;
  for (int32_t i = 0; i < f.rects.GetCount(); ++i)
    if (!qeIsRectOverlapping(Normalized(f.rects.GetAt(i)), bounds)) return false;
  return true;
}

// A net pick collects the names of the nets it hits; a click ends at the
// first collector that names one. True when that happened.
bool CollectNetNames(qeMgrObjCad& mgr, const qePcbFilter& f, const StopRule& stop) {
  using Collect = void (*)(qeMgrObjCad&, const qePcbFilter&);
  const Collect guides = f.GetLayerFlag(kGuideLayer) ? &qeSelHit::CollectGuideNets : nullptr;
  for (Collect collect : {guides, &qeSelHit::CollectViaNets, &qeSelHit::CollectSegmentNets,
                          &qeSelHit::CollectPinNets}) {
    if (collect == nullptr) continue;
    collect(mgr, f);
    if (stop.applies && mgr.GetNetNames().GetCount() > 0) return true;
  }
  return false;
}

// The hits of the via, pin, label and component tests that a walk shared
// by several tests claimed, and whether that walk was made.
struct SharedHits {
  std::vector<qeObjCad*> vias, pins, labels, components;
  bool viasDone = false, componentsDone = false;
};

// The object tests in their order, each skipped once a click has found
// something. True when the stop rule ended the sequence.
bool RunTypeTests(qeMgrObjCad& mgr, const qePcbFilter& f, ObjectList& target,
                  const StopRule& stop, selhit::ListAppender& claim, SharedHits& shared) {
  using Test = ObjectList* (*)(qeMgrObjCad&, const qePcbFilter&, ObjectList&);
  // A rectangle pick without a name pattern runs only the rectangle stages
  // of the pin, label and component tests; they share one walk over the
  // components (unless the gather made it), made when the first of them is
  // due, and list their hits in their turn.
  const bool walk = selhit::PatternEmpty(f) && f.rects.GetCount() > 0 && !stop.applies;
  const auto collect = [&] {
    if (shared.componentsDone) return;
    shared.componentsDone = true;
    qeSelHit::CollectComponentRectHits(mgr, f, claim, Accepts(f, QE_TYPE_INSTPIN) ? &shared.pins : nullptr,
                                       Accepts(f, QE_TYPE_PCBLABEL, 2) ? &shared.labels : nullptr,
                                       Accepts(f, QE_TYPE_INSTCOMP) ? &shared.components : nullptr);
  };
  const struct {
    bool wanted;
    Test test;
    std::vector<qeObjCad*>* hits;
  } steps[] = {
      {Accepts(f, QE_TYPE_NETSEGGUIDE) && f.GetLayerFlag(kGuideLayer), &qeSelHit::PickGuides, nullptr},
      {f.viaFirst == 0 && Accepts(f, QE_TYPE_INSTVIA), &qeSelHit::PickVias,
       shared.viasDone ? &shared.vias : nullptr},
      {Accepts(f, QE_TYPE_NETSEG), &qeSelHit::PickSegments, nullptr},
      {Accepts(f, QE_TYPE_INSTPIN), &qeSelHit::PickPins, walk ? &shared.pins : nullptr},
      {Accepts(f, QE_TYPE_PCBLABEL, 2), &qeSelHit::PickLabels, walk ? &shared.labels : nullptr},
      {Accepts(f, QE_TYPE_PCBDIM), &qeSelHit::PickDimensions, nullptr},
      {Accepts(f, QE_TYPE_INSTCOMP), &qeSelHit::PickComponents, walk ? &shared.components : nullptr},
      {Accepts(f, QE_TYPE_NETFILL), &qeSelHit::PickFills, nullptr},
  };
  for (const auto& step : steps) {
    if (!step.wanted) continue;
    if (step.hits == nullptr) {
      step.test(mgr, f, target);
    } else {
      // Claimed in a walk: listed here without reading them again.
      if (step.hits != &shared.vias) collect();
      for (qeObjCad* object : *step.hits) target.AddTail(object);
      claim.Listed();
    }
    if (stop.Holds(target)) return true;
  }
  return false;
}

// The three Gerber tests share one best object under the points; a draw or
// region brings its connection group along while straight segments are
// accepted.
void RunGerberTests(qeMgrObjCad& mgr, const qePcbFilter& f, ObjectList& target) {
  mgr.gerberBest = nullptr;
  mgr.gerberBestLayer = 4094;
  if (Accepts(f, QE_TYPE_GBRSHAPE)) qeSelHit::PickGerberFlashes(mgr, f, target);
  if (Accepts(f, QE_TYPE_GBRLINE)) qeSelHit::PickGerberLines(mgr, f, target);
  if (Accepts(f, QE_TYPE_GBRPOLYGON)) qeSelHit::PickGerberRegions(mgr, f, target);
  qeCadPcb* best = mgr.gerberBest;
  if (best == nullptr) return;
  // A click added to the list may land on what it holds already, the best
  // or members of its group: nothing is listed twice.
  selhit::ListAppender add(mgr, target);
  add(best);
  const qeGbrGroup* group = selhit::GerberGroupOf(best);
  if (group == nullptr || !Accepts(f, QE_TYPE_GBRLINE) || !Accepts(f, QE_TYPE_NETSEG)) return;
  for (auto* n = group->GetHead(); n != nullptr; n = n->next)
    if (n->value != nullptr) add(n->value);
}

// Board shapes, then the markup of the active review, while nothing has
// been found; neither depends on the pick lying on the board.
void RunShapeTests(qeMgrObjCad& mgr, const qePcbFilter& f, ObjectList& target,
                   const StopRule& stop, bool found) {
  const bool shapes = Accepts(f, QE_TYPE_PCBSHAPE);
  if (shapes && !found) {
    qeSelHit::PickShapes(mgr, f, target);
    found = stop.Holds(target);
  }
  const bool markup = shapes || Accepts(f, QE_TYPE_PCBSHAPE, 0) || Accepts(f, QE_TYPE_PCBDIM);
  if (markup && !found && f.GetLayerFlag(kReviewLayer)) qeSelHit::PickReviewMarkup(mgr, f, target);
}

}  // namespace

qeMgrObjCad::ObjectList* qeMgrObjCad::XRunPcb(const qePcbFilter& f, ObjectList& target,
                                              int combine) {
  const bool adding = target.GetCount() > 0;
  // The per-type tests of this pick share one duplicate-mark generation; the
  // run ends before the list is rebuilt and on every way out.
  struct RunScope {
    MarkRun& run;
    ~RunScope() { run = MarkRun(); }
  } scope{m_markRun};
  m_markRun = MarkRun();
  m_markRun.list = &target;
  m_markRun.generation = NewPickMark();
  m_lastRunGeneration = m_markRun.generation;
  const bool gerber = (m_pBoard->GetDesignKind() & kGerberKind) != 0;
  const auto bits = static_cast<uint32_t>(f.mode);
  if (XBitsWhileRunning(f.mode, combine, adding)) m_markRun.bits = bits;
  const auto finish = [&]() {
    const MarkRun run = m_markRun;
    m_markRun = MarkRun();
    if (adding) DropRepeats(target);
    if (combine == COMBINE_LIST_ONLY) return &target;
    if (run.bits == 0) {
      XSetBits(target, f.mode);
      return &target;
    }
    // Only what was listed after the last stamping still lacks the bits
    // and the mark that says it is listed.
    for (auto* n = run.marked != nullptr ? run.marked->next : target.GetHead(); n != nullptr; n = n->next)
      if (qeObjCad* object = n->value; object != nullptr) {
        object->SetFlags(object->GetFlags() | bits);
        object->SetPickMark(run.generation);
      }
    return &target;
  };
  // Outside the board only shapes and review markup can still be hit.
  const bool inBounds = PickInBounds(f, m_pBoard->GetBoundBox());
  if (!inBounds && !Accepts(f, QE_TYPE_PCBSHAPE)) return &target;

  const bool nets = Accepts(f, QE_TYPE_CADNET);
  if (nets && !f.HasId(kNoNetsByText) && inBounds) AddNetsByText(&f, &target);
  // With one rectangle and no name pattern the via, pin, label and
  // component tests are their rectangle stages alone, which the gather runs
  // on each candidate while it has its lines at hand.
  selhit::ListAppender claim(*this, target);
  SharedHits shared;
  std::optional<selhit::ViaRectStage> vias;
  std::optional<selhit::ComponentRectStage> components;
  selhit::GatherTests tests;
  if (inBounds && !nets && !gerber && f.rects.GetCount() == 1 && selhit::PatternEmpty(f)) {
    tests.rect = Normalized(f.rects.GetAt(0));
    if (f.viaFirst == 0 && Accepts(f, QE_TYPE_INSTVIA)) {
      tests.vias = &vias.emplace(*this, f, claim, shared.vias);
      shared.viasDone = true;
    }
    const bool pins = Accepts(f, QE_TYPE_INSTPIN), labels = Accepts(f, QE_TYPE_PCBLABEL, 2);
    const bool comps = Accepts(f, QE_TYPE_INSTCOMP);
    if (pins || labels || comps) {
      tests.components = &components.emplace(*this, f, claim, pins ? &shared.pins : nullptr,
                                             labels ? &shared.labels : nullptr,
                                             comps ? &shared.components : nullptr);
      shared.componentsDone = true;
    }
  }
  const bool gatherTests = tests.vias != nullptr || tests.components != nullptr;
  XGatherCandidates(f, gatherTests ? &tests : nullptr);
  const StopRule stop(f);
  if (f.viaFirst != 0 && inBounds) {
    if (Accepts(f, QE_TYPE_INSTVIA) && !nets) qeSelHit::PickVias(*this, f, target);
    if (stop.Holds(target)) return finish();
  }

  m_netNames.RemoveAll();
  bool found = false;
  if (inBounds)
    found = nets ? CollectNetNames(*this, f, stop)
                 : RunTypeTests(*this, f, target, stop, claim, shared);
  if (gerber)
    RunGerberTests(*this, f, target);
  else
    RunShapeTests(*this, f, target, stop, found);
  if (m_netNames.GetCount() > 0) AddNetsByName(&target);
  return finish();
}

qeMgrObjCad::ObjectList* qeMgrObjCad::CollectPcb(qePcbFilter* filter,
                                                 qeContainerVector<qePoint>* scratch,
                                                 ObjectList* target) {
  if (filter == nullptr || target == nullptr) return target;
  SetScratch(scratch);
  const qePcbFilter& f = *filter;
  if (Accepts(f, QE_TYPE_CADNET)) AddNetsByText(&f, target);
  XGatherCandidates(f);
  if (candidateCount == 0) return target;
  if (Accepts(f, QE_TYPE_INSTVIA)) qeSelHit::PickVias(*this, f, *target);
  if (Accepts(f, QE_TYPE_NETSEG) || Accepts(f, QE_TYPE_NETSEGWIRE) ||
      Accepts(f, QE_TYPE_NETSEGARC))
    qeSelHit::PickSegments(*this, f, *target);
  if (Accepts(f, QE_TYPE_INSTPIN)) qeSelHit::PickPins(*this, f, *target);
  if (Accepts(f, QE_TYPE_INSTCOMP)) qeSelHit::PickComponents(*this, f, *target);
  if (Accepts(f, QE_TYPE_NETFILL)) qeSelHit::PickFills(*this, f, *target);
  if (Accepts(f, QE_TYPE_PCBLABEL, 2)) qeSelHit::PickLabels(*this, f, *target);
  return target;
}

// ------------------------------------------------------------- schematic picks

qeMgrObjCad::ObjectList* qeMgrObjCad::PickSch(qeSchFilter* filter,
                                              qeContainerVector<qePoint>* scratch, int combine) {
  if (m_pSchematic == nullptr || filter == nullptr) return nullptr;
  ObjectList* list = XBeginPick(filter->mode, scratch, combine);
  return list != nullptr ? XRunSch(*filter, *list, combine) : nullptr;
}

qeMgrObjCad::ObjectList* qeMgrObjCad::XRunSch(const qeSchFilter& f, ObjectList& target,
                                              int combine) {
  const auto accepts = [&](uint32_t code) { return f.Accept(code, kAll); };
  if (f.rects.GetCount() > 0 && f.points.GetCount() > 0 &&
      !f.HitsRect(m_pSchematic->GetBoundBox()))
    return &target;

  // What the list held before this pick stays, whatever the pick reduces.
  const int32_t before = target.GetCount();
  const auto& sheets = m_pSchematic->GetSheets();
  for (int32_t s = 0; s < sheets.GetCount(); ++s) {
    const qeSchSheet* sheet = sheets.GetAt(s);
    if (sheet == nullptr || !f.IsSheetSearched(sheet->GetNumber())) continue;
    const auto& items = sheet->GetItems();
    for (int32_t i = 0; i < items.GetCount(); ++i) {
      qeCadSch* item = items.GetAt(i);
      if (item == nullptr) continue;
      const uint32_t code = item->GetTypeCode();
      if (code == QE_TYPE_SCHINST && accepts(QE_TYPE_SCHPIN)) {
        const auto& pins = static_cast<const qeSchInst*>(item)->GetPins();
        for (int32_t p = 0; p < pins.GetCount(); ++p)
          if (f.MatchPin(pins.GetAt(p))) target.AddTail(pins.GetAt(p));
      }
      if (code == QE_TYPE_SCHSAMENET) {
        const auto& nets = static_cast<const qeSchSameNet*>(item)->GetNets();
        if (accepts(QE_TYPE_SCHSAMENET)) {
          if (f.Match(item)) target.AddTail(item);
        } else if (accepts(QE_TYPE_SCHNET)) {
          for (int32_t n = 0; n < nets.GetCount(); ++n)
            if (f.MatchNet(nets.GetAt(n))) target.AddTail(nets.GetAt(n));
        } else if (accepts(QE_TYPE_SCHNETSEG)) {
          for (int32_t n = 0; n < nets.GetCount(); ++n) {
            if (nets.GetAt(n) == nullptr) continue;
            const auto& segs = nets.GetAt(n)->GetSegments();
            for (int32_t k = 0; k < segs.GetCount(); ++k)
              if (f.MatchNetSeg(segs.GetAt(k))) target.AddTail(segs.GetAt(k));
          }
        }
        continue;
      }
      if (accepts(code) && f.Match(item)) target.AddTail(item);
    }
  }

  // A click takes, of what it found, the object with the smallest box (the
  // first of equal ones); earlier entries of the list are kept.
  if (f.rects.GetCount() == 0 && f.points.GetCount() == 1 && target.GetCount() > before) {
    std::vector<qeObjCad*> entries = Entries(target);
    qeObjCad* smallest = nullptr;
    double smallestArea = 0;
    for (size_t i = static_cast<size_t>(before); i < entries.size(); ++i) {
      if (entries[i] == nullptr) continue;
      const double area = entries[i]->GetBoundBox().GetArea();
      if (smallest == nullptr || area < smallestArea) {
        smallest = entries[i];
        smallestArea = area;
      }
    }
    target.RemoveAll();
    for (int32_t i = 0; i < before; ++i) target.AddTail(entries[static_cast<size_t>(i)]);
    if (smallest != nullptr) target.AddTail(smallest);
  }

  // A wire segment brings the labels of its net when the net itself is not
  // in the list (each net once). Sets, not list walks: a select-all lists
  // every segment of the design.
  const std::vector<qeObjCad*> entries = Entries(target);
  const std::unordered_set<const qeObjCad*> listed(entries.begin(), entries.end());
  std::unordered_set<const qeSchNet*> done;
  for (qeObjCad* entry : entries) {
    if (entry == nullptr || entry->GetTypeCode() != QE_TYPE_SCHNETSEG) continue;
    const auto* net = dynamic_cast<const qeSchNet*>(entry->GetOwner());
    if (net == nullptr || listed.count(net) != 0 || !done.insert(net).second) continue;
    const auto& labels = net->GetLabels();
    for (int32_t i = 0; i < labels.GetCount(); ++i)
      if (f.MatchLabel(labels.GetAt(i))) target.AddTail(labels.GetAt(i));
  }

  if (before > 0) DropRepeats(target);
  if (combine != COMBINE_LIST_ONLY) XSetBits(target, f.mode);
  return &target;
}

// ------------------------------------------------------------- select and deselect

// Select and deselect pick into the filter's mode list without bits. When
// that list is the selection itself (a filter left at mode 1 by an earlier
// select), the finds go to `local` instead: emptying the selection for the
// pick would lose what `keep` is meant to keep. True in that case, with
// `local` emptied and the scratch buffer in place.
bool qeMgrObjCad::XPickIntoLocal(const qeCadFilter* filter, bool haveDesign,
                                 qeContainerVector<qePoint>* scratch, ObjectList& local) {
  if (filter == nullptr || filter->mode != 1 || !haveDesign) return false;
  SetScratch(scratch);
  local.RemoveAll();
  return true;
}

qeMgrObjCad::ObjectList* qeMgrObjCad::XPickListOnly(qePcbFilter* filter,
                                                    qeContainerVector<qePoint>* scratch,
                                                    ObjectList& local) {
  if (!XPickIntoLocal(filter, m_pBoard != nullptr, scratch, local))
    return PickPcb(filter, scratch, COMBINE_LIST_ONLY);
  return XRunPcb(*filter, local, COMBINE_LIST_ONLY);
}

qeMgrObjCad::ObjectList* qeMgrObjCad::XPickListOnly(qeSchFilter* filter,
                                                    qeContainerVector<qePoint>* scratch,
                                                    ObjectList& local) {
  if (!XPickIntoLocal(filter, m_pSchematic != nullptr, scratch, local))
    return PickSch(filter, scratch, COMBINE_LIST_ONLY);
  return XRunSch(*filter, local, COMBINE_LIST_ONLY);
}

namespace {

// The retry of an empty click: every type but the excluded ones. The
// filter's exclusion switch and table are put back as they were.
template <class Filter, class Pick>
qeMgrObjCad::ObjectList* Retry(Filter& filter, std::initializer_list<uint32_t> excluded,
                               Pick pick) {
  qeObjectFilter saved;
  saved.CopyFrom(&filter.exclusionFilter);
  const bool wasExcluding = filter.exclusion;
  filter.exclusion = true;
  for (uint32_t code : excluded) filter.exclusionFilter.SetAt(code, kAll, true);
  qeMgrObjCad::ObjectList* picked = pick();
  filter.exclusion = wasExcluding;
  filter.exclusionFilter.CopyFrom(&saved);
  return picked;
}

bool WantsRetry(bool retry, const qeMgrObjCad::ObjectList* picked, const qeCadFilter& filter) {
  return retry && picked != nullptr && picked->GetCount() == 0 && filter.points.GetCount() > 0 &&
         filter.rects.GetCount() == 0;
}

// The picked objects in order go to the end of the selection (which is
// emptied first unless kept); with `oneComponent`, none after a component.
void SelectPicked(qeMgrObjCad& mgr, qeCadFilter& filter, const ObjectList& picked, bool keep,
                  bool oneComponent) {
  const std::vector<qeObjCad*> objects = Entries(picked);
  filter.mode = 1;
  if (!keep) mgr.ClearMode(1);
  for (qeObjCad* object : objects) {
    mgr.SetObjectMode(object, true, 1);
    if (oneComponent && object != nullptr && object->GetTypeCode() == QE_TYPE_INSTCOMP) break;
  }
}

// Every selected object that `touches` takes loses bit 1 and leaves the
// selection. The list is rebuilt once instead of removing entry by entry:
// a drag over a large selection would walk the list for every object.
template <class Touches>
void DeselectWhere(qeMgrObjCad& mgr, Touches touches) {
  ObjectList& selection = *mgr.GetList(1);
  std::unordered_set<const qeObjCad*> gone;
  for (auto* n = selection.GetHead(); n != nullptr; n = n->next) {
    qeObjCad* object = n->value;
    if (object == nullptr || (object->GetFlags() & 1u) == 0 || gone.count(object) != 0 ||
        !touches(object))
      continue;
    gone.insert(object);
    object->SetFlags(object->GetFlags() & ~1u);
  }
  if (gone.empty()) return;
  const std::vector<qeObjCad*> entries = Entries(selection);
  selection.RemoveAll();
  for (qeObjCad* object : entries)
    if (gone.count(object) == 0) selection.AddTail(object);
}

// Of a click's finds, the first that is selected leaves the selection;
// only that one.
void DeselectFirstPicked(qeMgrObjCad& mgr, const ObjectList* picked) {
  if (picked == nullptr) return;
  const ObjectList& selection = *mgr.GetList(1);
  for (qeObjCad* object : Entries(*picked))
    if (object != nullptr && IsListed(selection, object)) {
      mgr.SetObjectMode(object, false, 1);
      return;
    }
}

}  // namespace

qeMgrObjCad::ObjectList* qeMgrObjCad::SelectPcb(qePcbFilter* filter,
                                                qeContainerVector<qePoint>* scratch, bool keep,
                                                int32_t, bool retry) {
  ObjectList local;
  ObjectList* picked = XPickListOnly(filter, scratch, local);
  if (picked == nullptr) return nullptr;
  if (WantsRetry(retry, picked, *filter)) {
    const bool gerber = (m_pBoard->GetDesignKind() & kGerberKind) != 0;
    const auto again = [&] { return XPickListOnly(filter, scratch, local); };
    picked = gerber ? Retry(*filter, {QE_TYPE_NETSEG}, again)
                    : Retry(*filter, {QE_TYPE_CADNET, QE_TYPE_NETSEGGUIDE}, again);
  }
  // One component per pick: what the tests found after it is left out.
  SelectPicked(*this, *filter, *picked, keep, true);
  return GetList(1);
}

qeMgrObjCad::ObjectList* qeMgrObjCad::SelectSch(qeSchFilter* filter,
                                                qeContainerVector<qePoint>* scratch, bool keep,
                                                int32_t, bool retry) {
  ObjectList local;
  ObjectList* picked = XPickListOnly(filter, scratch, local);
  if (picked == nullptr) return nullptr;
  if (WantsRetry(retry, picked, *filter))
    picked = Retry(*filter, {QE_TYPE_SCHSAMENET, QE_TYPE_SCHNETSEG},
                   [&] { return XPickListOnly(filter, scratch, local); });
  SelectPicked(*this, *filter, *picked, keep, false);
  return GetList(1);
}

void qeMgrObjCad::DeselectPcb(qePcbFilter* filter, qeContainerVector<qePoint>* scratch,
                              bool byRect) {
  if (filter == nullptr) return;
  if (byRect) {
    filter->mode = 1;
    SetScratch(scratch);
    std::vector<qeRect> rects;
    for (int32_t r = 0; r < filter->rects.GetCount(); ++r)
      rects.push_back(Normalized(filter->rects.GetAt(r)));
    DeselectWhere(*this, [&](const qeObjCad* object) {
      for (const qeRect& rect : rects)
        if (TouchesForDeselect(object, rect)) return true;
      return false;
    });
    return;
  }
  ObjectList local;
  ObjectList* picked = XPickListOnly(filter, scratch, local);
  filter->mode = 1;
  DeselectFirstPicked(*this, picked);
}

void qeMgrObjCad::DeselectSch(qeSchFilter* filter, qeContainerVector<qePoint>* scratch,
                              bool byRect) {
  if (filter == nullptr) return;
  if (byRect) {
    filter->mode = 1;
    SetScratch(scratch);
    DeselectWhere(*this, [&](const qeObjCad* object) {
      return filter->Match(dynamic_cast<const qeCadSch*>(object));
    });
    return;
  }
  ObjectList local;
  ObjectList* picked = XPickListOnly(filter, scratch, local);
  filter->mode = 1;
  DeselectFirstPicked(*this, picked);
}

// ------------------------------------------------------------- pointer tests

bool qeMgrObjCad::HitTestMarked(const qePcbFilter* filter, int32_t, int32_t) {
  const ObjectList& marks = *GetList(128);
  if (filter == nullptr || marks.GetCount() == 0 || m_pBoard == nullptr) return false;
  for (auto* n = marks.GetHead(); n != nullptr; n = n->next)
    if (HitTestObject(filter, n->value)) return true;
  return false;
}

bool qeMgrObjCad::HitTestObject(const qePcbFilter* filter, const qeObjCad* object) {
  if (filter == nullptr || object == nullptr || filter->points.GetCount() == 0) return false;
  return filter->HitObject(object, m_pBoard, m_pScratch);
}

// ------------------------------------------------------------- nets and names

void qeMgrObjCad::AddNetsByName(ObjectList* target) {
  const auto* board = dynamic_cast<const qeLibBoard*>(m_pBoard);
  if (target == nullptr || board == nullptr || board->GetNetManager() == nullptr) return;
  const qeMgrNet& nets = *board->GetNetManager();
  // The set iterates in byte order of the names. A net that the name
  // pattern listed already is not listed twice.
  selhit::ListAppender add(*this, *target);
  for (auto it = m_netNames.GetIterator(); it.GetNode() != nullptr; it++) {
    qeCadNet* net = nets.FindNet(it.GetKey());
    if (net != nullptr) add(net);
  }
}

qeMgrObjCad::ObjectList* qeMgrObjCad::AddNetsByText(const qeCadFilter* filter,
                                                    ObjectList* target) {
  const auto* board = dynamic_cast<const qeLibBoard*>(m_pBoard);
  if (board == nullptr || board->GetNetManager() == nullptr) return nullptr;
  if (filter == nullptr || target == nullptr) return target;
  const auto& nets = board->GetNetManager()->GetNets();
  const bool geometry = filter->points.GetCount() > 0 || filter->rects.GetCount() > 0;
  if (!filter->GetText().IsEmpty()) {
    if (geometry && target->GetCount() > 0) return target;
    for (int32_t i = 0; i < nets.GetCount(); ++i)
      if (nets.GetAt(i) != nullptr && MatchName(*filter, nets.GetAt(i)))
        target->AddTail(nets.GetAt(i));
  } else if (!geometry) {
    for (int32_t i = 0; i < nets.GetCount(); ++i)
      if (nets.GetAt(i) != nullptr && (nets.GetAt(i)->GetFlags() & qeObjCad::FLAG_HIDDEN) == 0)
        target->AddTail(nets.GetAt(i));
  }
  return target;
}

bool qeMgrObjCad::MatchText(const qeCadFilter& filter, const qeString& text) {
  return filter.MatchText(text);
}

bool qeMgrObjCad::MatchName(const qeCadFilter& filter, const qeObjCad* object) {
  return qeSelHit::MatchName(filter, object);
}

}  // namespace qeLibrary
