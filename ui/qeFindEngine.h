// qeFindEngine: the find page's search of one design, and qeFindRunner, the
// worker thread that runs it one search at a time.
//
// The engine takes a request made on the user-interface thread (the view,
// the kinds to search in their fixed order, the text, the whole-word flag and
// the attribute names to test per type), queries one kind after the other
// through a selection manager of its own and hands what it found, kind by
// kind and in batches, to a sink. It touches no widget.
//
// The runner starts the engine on a plat::Thread. The worker gives every
// batch to the user-interface thread by a sent message to the page's
// message window and posts the end of the run; the page fills its grid there.
// Stop asks the worker to stop and joins it, handing on (and so releasing)
// the batches the worker is blocked on meanwhile: it never waits on a worker
// that waits on it.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/qeString.h"
#include "platform/thread.h"
#include "platform/window.h"

namespace qeLibrary {

class qeObjCad;
class qePCBView;

// Searched kinds and their type codes.
constexpr uint32_t QE_FIND_NET = 0x01010100, QE_FIND_COMP = 0x01020201, QE_FIND_PIN = 0x01020202,
                   QE_FIND_SCH_INST = 0x01030007, QE_FIND_SCH_NET = 0x0103000A, QE_FIND_SCH_PIN = 0x01030008;

struct stFindRequest {
  qePCBView* view = nullptr;  // not owned; the page stops the run before it goes
  bool schematic = false;
  // The checked kinds; the engine searches them in its own order (board:
  // nets, components, pins; schematic: nets, parts, pins).
  std::vector<uint32_t> kinds;
  qeString text;
  bool wholeWord = false;
  // (type code, attribute name) pairs whose values are tested too.
  std::vector<std::pair<uint32_t, qeString>> properties;
};

// One result row: the object, the text of column "Result" and of column
// "SheetNumber" (empty on boards).
struct stFindRow {
  qeObjCad* object = nullptr;
  std::string text;
  std::string sheet;
};

// A part of one kind's results. The first batch of a kind opens its group
// with the kind's whole count; rows follow in the query's order.
struct stFindBatch {
  uint32_t typeCode = 0;
  int32_t groupCount = 0;
  bool opensGroup = false;
  std::vector<stFindRow> rows;
};

class qeFindEngine {
 public:
  // Objects turned into rows between two looks at the stop token (and the
  // most rows one batch carries).
  static constexpr int32_t kBatchRows = 2048;
  // Check points, told to the observer before the stop token is asked.
  // The query itself stops at once too: every name test looks at the
  // token (qeCadFilter::stop), and CHECK_QUERY follows each kind's query.
  static constexpr int32_t CHECK_START = 1, CHECK_KIND = 2, CHECK_BATCH = 3, CHECK_QUERY = 4;

  using Sink = std::function<void(const stFindBatch&)>;
  using Observer = std::function<void(int32_t point, const plat::StopToken& stop)>;

  // The kinds of a request in search order (unknown codes dropped).
  static std::vector<uint32_t> SearchOrder(const std::vector<uint32_t>& checked, bool schematic);
  // Runs the search; answers the total of found objects (those without a
  // row included). A stop request ends it early with -1.
  static int32_t Run(const stFindRequest& request, const plat::StopToken& stop, const Sink& sink,
                     const Observer& observer = {});
  // The row texts of an object; false when the object gets no row.
  static bool RowOf(qeObjCad* object, stFindRow& row);
  // "Net Item(s) %d Found." and the other group texts; empty for other codes.
  static std::string GroupText(uint32_t typeCode, int32_t count);
};

// Messages of the worker to the page's message window.
constexpr uint32_t QE_MSG_FIND_BATCH = 0x0BF0;  // sent; lparam: const stFindBatch*, wparam: run number
constexpr uint32_t QE_MSG_FIND_DONE = 0x0BF1;   // posted; wparam: run number, lparam: total (-1 stopped)

class qeFindRunner {
 public:
  qeFindRunner() = default;
  qeFindRunner(const qeFindRunner&) = delete;
  qeFindRunner& operator=(const qeFindRunner&) = delete;
  ~qeFindRunner() { Stop(); }

  // Starts a run that reports to `window`. Tested and set here, on the
  // user-interface thread: false (nothing started) while a run is busy.
  bool Start(stFindRequest request, plat::WindowHandle window);
  // Stops and joins a running worker (see above); the run's batches and its
  // end are dropped by their run number. Nothing when idle.
  void Stop();
  // The end of a run reached the page: joins the worker, which is about to
  // return, and releases its handle. False for a message of an older run.
  bool Finish(uintptr_t run);
  bool Busy() const { return m_busy; }
  uintptr_t Run() const { return m_run; }
  // Whether a message of `run` still counts (not an older or stopped run).
  bool IsCurrent(uintptr_t run) const { return m_busy && run == m_run; }
  // Whether a worker's handle is held (a run busy or not yet joined).
  bool HasThread() const { return m_thread != nullptr; }

  void SetObserver(qeFindEngine::Observer observer) { m_observer = std::move(observer); }

 private:
  std::unique_ptr<plat::Thread> m_thread;
  stFindRequest m_request;
  qeFindEngine::Observer m_observer;
  bool m_busy = false;
  uintptr_t m_run = 0;
};

}  // namespace qeLibrary
