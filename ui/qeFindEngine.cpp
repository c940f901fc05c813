/*
 * Searches a board or schematic one kind at a time on a worker thread and streams the hits to a
 * window as rows. Run orders the checked kinds, sets up a filter for each, queries the view and
 * has RowOf turn each object into text before the sink gets a batch. The runner's sink is a
 * blocking window message, so the batch can stay on the worker's stack. The busy flag and the run
 * number together decide whether a message still counts.
 */
#include "ui/qeFindEngine.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <thread>

#include "foundation/qeContainerLinear.h"
#include "foundation/qeContainerVector.h"
#include "geometry/qePoint.h"
#include "model/qeCadPart.h"
#include "model/qeInstComp.h"
#include "model/qeInstVia.h"
#include "model/qeMgrObjCad.h"
#include "model/qePcbFilter.h"
#include "model/qeSchFilter.h"
#include "model/qeSchInst.h"
#include "model/qeSchNet.h"
#include "model/qeSchematic.h"
#include "view/qePCBView.h"

namespace qeLibrary {

namespace {

constexpr uint32_t kAnyKey = 0xFFFFFFFFu;
// Ignore case; the 0x100 bit is the search's own mark and changes no test.
constexpr int32_t kMatchFlags = 0x101;

std::string Str(const qeString& s) { return std::string(static_cast<const char*>(s)); }

// Empty for one kind: only its type, the text, the flags and its names.
template <typename Filter>
void Prepare(Filter& filter, const stFindRequest& request, uint32_t type, const plat::StopToken& stop) {
  // Run reuses one filter for all kinds of a search, so the type and names of the kind before must
  // go first.
  filter.Clear();
  filter.stop = stop;
  filter.SetAt(type, kAnyKey, true);
  filter.matchFlags = kMatchFlags;
  filter.SetText(request.text);
  filter.exactName = request.wholeWord;
  for (const auto& [code, name] : request.properties)
    if (code == type) filter.AddTypeName(type, name);
}

}  // namespace

// The fixed tables set the order and the checked list only selects from them: {pin, net} gives
// net, pin; a code listed twice comes out once, and codes of the other document kind are dropped.
std::vector<uint32_t> qeFindEngine::SearchOrder(const std::vector<uint32_t>& checked, bool schematic) {
  static const uint32_t kBoard[] = {QE_FIND_NET, QE_FIND_COMP, QE_FIND_PIN};
  static const uint32_t kSchematic[] = {QE_FIND_SCH_NET, QE_FIND_SCH_INST, QE_FIND_SCH_PIN};
  std::vector<uint32_t> order;
  for (uint32_t type : schematic ? std::vector<uint32_t>(std::begin(kSchematic), std::end(kSchematic))
                                 : std::vector<uint32_t>(std::begin(kBoard), std::end(kBoard)))
    if (std::find(checked.begin(), checked.end(), type) != checked.end()) order.push_back(type);
  return order;
}

std::string qeFindEngine::GroupText(uint32_t typeCode, int32_t count) {
  const char* format = nullptr;
  switch (typeCode) {
    case QE_FIND_NET:
    case QE_FIND_SCH_NET: format = "Net Item(s) %d Found."; break;
    case QE_FIND_COMP: format = "Component(s) %d Found."; break;
    case QE_FIND_PIN: format = "Inst Pin(s) %d Found."; break;
    case QE_FIND_SCH_INST: format = "Part(s) %d Found."; break;
    case QE_FIND_SCH_PIN: format = "Pin(s) %d Found."; break;
    case 0x01020411: format = "Fill(s) %d Found."; break;
    case 0x01020421: format = "Segment(s) %d Found."; break;
    default: return {};
  }
  char text[64];
  std::snprintf(text, sizeof text, format, count);
  return text;
}

// The object and sheet fields may already be set when this returns false, so a caller uses the row
// only on true.
bool qeFindEngine::RowOf(qeObjCad* object, stFindRow& row) {
  if (object == nullptr) return false;
  row.object = object;
  row.sheet.clear();
  const auto sheetOf = [&row](const qeCadSch* item) {
    if (const qeSchSheet* sheet = item->GetSheet()) row.sheet = std::to_string(sheet->GetNumber());
  };
  switch (object->GetTypeCode()) {
    case QE_FIND_NET: row.text = Str(static_cast<const qeCadNet*>(object)->GetNetName()); break;
    case QE_FIND_COMP: row.text = Str(static_cast<const qeInstComp*>(object)->GetRefDes()); break;
    case QE_FIND_PIN: {
      const auto* pin = dynamic_cast<const qeInstPin*>(object);
      if (pin == nullptr) return false;
      const qeInstComp* comp = qeInstVia::GetOwnerComponent(pin);
      // The qualified name needs a component with a reference; without one the pin number stands
      // alone.
      row.text = Str(comp != nullptr && !comp->GetRefDes().IsEmpty() ? pin->GetQualifiedName() : pin->GetPinNumber());
      break;
    }
    case QE_FIND_SCH_NET: {
      const auto* group = static_cast<const qeSchSameNet*>(object);
      row.text = Str(group->GetName());
      sheetOf(group);
      break;
    }
    case QE_FIND_SCH_INST: {
      const auto* inst = static_cast<const qeSchInst*>(object);
      row.text = Str(inst->GetRefDes());
      sheetOf(inst);
      break;
    }
    case QE_FIND_SCH_PIN: {
      const auto* pin = static_cast<const qeSchPin*>(object);
      const qeSchInst* inst = pin->GetOwnerSchInst();
      // A pin of a part without a reference cannot be named: no row.
      if (inst == nullptr || inst->GetRefDes().IsEmpty()) return false;
      row.text = Str(inst->GetRefDes()) + "." + Str(pin->GetName());
      sheetOf(pin);
      break;
    }
    default: return false;
  }
  // An object with an empty name gets no row, yet Run still counts it in the group and the total.
  return !row.text.empty();
}

int32_t qeFindEngine::Run(const stFindRequest& request, const plat::StopToken& stop, const Sink& sink,
                          const Observer& observer) {
  // The observer runs before the token is read, so a stop raised during its call takes effect at
  // this same point.
  const auto stopped = [&](int32_t point) {
    if (observer) observer(point, stop);
    return stop.StopRequested();
  };
  if (stopped(CHECK_START) || request.view == nullptr) return -1;
  // The worker's own manager, scratch and list: the design's selection
  // lists and the user's picks stay untouched.
  qeMgrObjCad manager;
  qeContainerVector<qePoint> scratch;
  qePcbFilter boardFilter;
  qeSchFilter schematicFilter;
  int32_t total = 0;
  for (uint32_t type : SearchOrder(request.kinds, request.schematic)) {
    if (stopped(CHECK_KIND)) return -1;
    qeContainerLinear<qeObjCad*> found;
    if (request.schematic) {
      Prepare(schematicFilter, request, type, stop);
      schematicFilter.mode = 128;
      request.view->QuerySchematicObjects(schematicFilter, found, manager, scratch);
    } else {
      Prepare(boardFilter, request, type, stop);
      request.view->QueryBoardObjects(boardFilter, found, manager, scratch);
    }
    // A stop during the query left it short: its rows are not handed on.
    if (stopped(CHECK_QUERY)) return -1;
    const int32_t count = found.GetCount();
    if (count == 0) continue;
    total += count;
    stFindBatch batch;
    batch.typeCode = type;
    batch.groupCount = count;
    batch.opensGroup = true;
    batch.rows.reserve(static_cast<size_t>(std::min(count, kBatchRows)));
    int32_t seen = 0;
    for (auto* n = found.GetHead(); n != nullptr; n = n->next) {
      stFindRow row;
      if (RowOf(n->value, row)) batch.rows.push_back(std::move(row));
      // Counts objects, not rows, so a long stretch without rows still reaches a stop check. 5000
      // objects go out as 2048, 2048 and 904; exactly 2048 go out once, by the call after the
      // loop, because no next node is left.
      if (++seen % kBatchRows == 0 && n->next != nullptr) {
        if (stopped(CHECK_BATCH)) return -1;
        // The batch is reused after this call, so a sink must copy what it keeps before it
        // returns.
        sink(batch);
        batch.opensGroup = false;
        batch.rows.clear();
      }
    }
    sink(batch);
  }
  boardFilter.Clear();
  schematicFilter.Clear();
  return total;
}

// ------------------------------------------------------------------ runner

bool qeFindRunner::Start(stFindRequest request, plat::WindowHandle window) {
  if (m_busy) return false;
  m_busy = true;
  // A finished run's handle is released before the next one.
  if (m_thread != nullptr) {
    m_thread->Join();
    m_thread.reset();
  }
  // Stored before the thread starts, because the worker reads this member by reference for the
  // whole run; it may change again only after a join.
  m_request = std::move(request);
  const uintptr_t run = ++m_run;
  m_thread = std::make_unique<plat::Thread>();
  const bool started = m_thread->Start([this, run, window](const plat::StopToken& stop) -> uint32_t {
    const int32_t total = qeFindEngine::Run(
        m_request, stop,
        [&](const stFindBatch& batch) {
          // Sending blocks until the window has handled the message, which keeps the batch's
          // address valid; a posted message could outlive the batch.
          plat::SendWindowMessage(window, QE_MSG_FIND_BATCH, run, reinterpret_cast<intptr_t>(&batch));
        },
        m_observer);
    plat::PostWindowMessage(window, QE_MSG_FIND_DONE, run, total);
    return total < 0 ? 1 : 0;
  });
  // Without this reset a failed start would leave the runner busy and later calls to Start
  // refused.
  if (!started) {
    m_thread.reset();
    m_busy = false;
  }
  return started;
}

void qeFindRunner::Stop() {
  m_busy = false;  // the run's messages no longer count
  if (m_thread == nullptr) return;
  m_thread->RequestStop();
  // The worker may be blocked on a batch it sent: serve sent messages
  // (dropped by their run number) until it has ended. A thread is never
  // killed.
  while (!m_thread->Join(0)) {
    // Messages are dispatched on the user-interface thread alone; elsewhere, or with nothing
    // pending, the loop yields and polls again. A plain Join here would deadlock with a worker
    // waiting inside its send.
    if (plat::IsUiThread() && plat::PendingSentMessages() > 0)
      plat::DispatchOneMessage();
    else
      std::this_thread::yield();
  }
  m_thread.reset();
}

bool qeFindRunner::Finish(uintptr_t run) {
  // Tested before the join: a late message of run 4 must not join the thread of run 5, which may
  // itself be waiting on this thread.
  if (!IsCurrent(run)) return false;
  // The worker posted its end as its last act: the join is short.
  if (m_thread != nullptr) m_thread->Join();
  m_thread.reset();
  m_busy = false;
  return true;
}

}  // namespace qeLibrary
