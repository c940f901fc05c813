// Walks over a board's children that ask memory for what lies ahead.
//
// A loaded board's children lie scattered over the heap, a placed
// component's pins a step further (its list, then each pin): a walk that
// waits for each of them in turn spends most of its time waiting. These ask
// for the child furthest ahead, a component's pin list nearer and its pins
// nearest, so they have arrived when the walk reaches them; a link step
// reads fields all over a placed object, so every line of it is asked for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>

#include "foundation/qeContainerVector.h"
#include "model/qeInstComp.h"
#include "model/qeInstVia.h"
#include "model/qeTypeCodes.h"

namespace qeLibrary {

// Asks for the lines of the `bytes` from `object` on; nothing for null (a
// damaged document's board may hold empty entries, and there is no address
// to step from).
inline void qeAskLines(const void* object, size_t bytes) {
  if (object == nullptr) return;
  const auto* at = static_cast<const char*>(object);
  for (size_t line = 0; line < bytes; line += 64) __builtin_prefetch(at + line);
}

// The steps of asking ahead for the items of a list of children or
// components, `Step(items, i)` called with every index before the item at
// i is used: the item 16 places on, a component's pin list 8 on, its pins 4
// on.
struct qeAskAhead {
  template <class Items>
  static void Step(const Items& items, int64_t i, int64_t count) {
    if (i + 16 < count) qeAskLines(items[i + 16], 256);
    if (i + 8 < count) {
      if (const qeInstComp* comp = AsComponent(items[i + 8]); comp != nullptr && comp->GetPins().GetCount() > 0)
        __builtin_prefetch(&comp->GetPins().GetAt(0));
    }
    if (i + 4 < count) {
      if (const qeInstComp* comp = AsComponent(items[i + 4])) {
        const auto& pins = comp->GetPins();
        for (int32_t k = 0; k < pins.GetCount() && k < 8; ++k) qeAskLines(pins.GetAt(k), sizeof(qeInstPin));
      }
    }
  }
  static const qeInstComp* AsComponent(const qeCadPcb* child) {
    return child != nullptr && child->GetTypeCode() == QE_TYPE_INSTCOMP ? static_cast<const qeInstComp*>(child)
                                                                        : nullptr;
  }
};

// Calls `visit(child, i)` with every child at an index i in [from, to)
// that is not null, in order.
template <class Visit>
void qeWalkChildRange(const qeContainerVector<qeCadPcb*>& children, int32_t from, int32_t to, Visit visit) {
  struct Items {
    const qeContainerVector<qeCadPcb*>& children;
    qeCadPcb* operator[](int64_t i) const { return children.GetAt(static_cast<int32_t>(i)); }
  } items{children};
  for (int32_t i = from; i < to; ++i) {
    qeAskAhead::Step(items, i, to);
    if (qeCadPcb* child = children.GetAt(i)) visit(child, i);
  }
}

// Below some ten thousand items per thread a thread costs more than it
// saves.
constexpr int32_t qeItemsPerThread = 16384;

// Calls `range(from, to)` for ranges that together cover [0, count) once:
// on a long list, up to four ranges on threads of their own, since a walk
// over scattered objects mostly waits on memory; on a short one (or when no
// thread can be had) on the calling thread. Each range goes to whichever
// thread asks first, the calling thread included, so on a busy machine a
// helper that is not run soon holds up nothing it has not begun: the wait
// at the end is only for ranges already under way. Returns when every
// range is done, passing on what the first range in order that failed
// threw. For steps whose every item touches only itself and what it owns.
void qeSplitAcrossThreads(int32_t count, const std::function<void(int32_t from, int32_t to)>& range);
// The same for items that each cost far more than a step to the next
// object: a thread is worth it from `itemsPerThread` items on.
void qeSplitAcrossThreads(int32_t count, int32_t itemsPerThread,
                          const std::function<void(int32_t from, int32_t to)>& range);

// Calls `item(i)` once for every i in [0, count), each item handed on its
// own to whichever of up to `threads` threads (at most four, the calling
// one included) asks first: for a few dozen items of uneven cost, so that
// a thread the busy machine runs late or slowly takes fewer of them and the
// others the rest. Returns when every item is done, passing on what the
// first failing item in order threw. Items must not depend on each other.
void qeShareAcrossThreads(int32_t count, int32_t threads, const std::function<void(int32_t item)>& item);

// Work started on a thread of its own ahead of its turn, for a step that
// reads nothing the steps it overlaps write: the caller waits for it in its
// turn. Start is false when no thread could be had (the caller then does
// the work in its turn itself); Finish runs the work itself when the thread
// has not begun it yet (on a busy machine a new thread may wait long for a
// core), else waits for it, and passes on what the work threw. Going out of
// scope does the same, so a step that throws on the calling thread never
// leaves the work running on a board that goes away. A thread that comes
// too late finds the work taken and ends without touching it.
class qeSideWork {
 public:
  qeSideWork() = default;
  qeSideWork(const qeSideWork&) = delete;
  qeSideWork& operator=(const qeSideWork&) = delete;
  ~qeSideWork();

  // False as well while earlier work has not been waited for.
  bool Start(std::function<void()> work);
  void Finish();

 private:
  struct Shared;
  // Waits for or takes the work; what it threw stays in the shared state.
  void XSettle();
  std::shared_ptr<Shared> m_shared;
};

// Calls `visit` with every child that is not null, in order.
template <class Visit>
void qeWalkChildren(const qeContainerVector<qeCadPcb*>& children, Visit visit) {
  qeWalkChildRange(children, 0, children.GetCount(), [&](qeCadPcb* child, int32_t) { visit(child); });
}

}  // namespace qeLibrary
