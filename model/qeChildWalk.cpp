#include "model/qeChildWalk.h"

#include <algorithm>
#include <exception>
#include <new>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace qeLibrary {

void qeSplitAcrossThreads(int32_t count, const std::function<void(int32_t from, int32_t to)>& range) {
  qeSplitAcrossThreads(count, qeItemsPerThread, range);
}

void qeSplitAcrossThreads(int32_t count, int32_t itemsPerThread,
                          const std::function<void(int32_t from, int32_t to)>& range) {
  const int32_t threads = std::clamp<int32_t>(
      std::min<int32_t>(count / std::max<int32_t>(itemsPerThread, 1),
                        static_cast<int32_t>(std::thread::hardware_concurrency())),
      1, 4);
  if (threads == 1) {
    range(0, count);
    return;
  }
  std::vector<std::exception_ptr> failures(static_cast<size_t>(threads));
  auto run = [&](int32_t part) {
    try {
      range(static_cast<int32_t>(int64_t{count} * part / threads),
            static_cast<int32_t>(int64_t{count} * (part + 1) / threads));
    } catch (...) {
      failures[static_cast<size_t>(part)] = std::current_exception();
    }
  };
  // Room first: a vector growing while threads run could throw and leave
  // them unjoined.
  std::vector<std::thread> workers;
  workers.reserve(static_cast<size_t>(threads - 1));
  for (int32_t part = 1; part < threads; ++part) {
    try {
      workers.emplace_back(run, part);
    } catch (const std::system_error&) {
      // No thread to be had: this thread takes the range itself.
      run(part);
    } catch (const std::bad_alloc&) {
      run(part);
    }
  }
  run(0);
  for (std::thread& worker : workers) worker.join();
  for (std::exception_ptr& failure : failures)
    if (failure) std::rethrow_exception(failure);
}

qeSideWork::~qeSideWork() {
  if (m_thread.joinable()) m_thread.join();
}

bool qeSideWork::Start(std::function<void()> work) {
  if (m_thread.joinable()) return false;
  m_failure = nullptr;
  try {
    m_thread = std::thread([this, work = std::move(work)] {
      try {
        work();
      } catch (...) {
        m_failure = std::current_exception();
      }
    });
  } catch (const std::system_error&) {
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void qeSideWork::Finish() {
  if (m_thread.joinable()) m_thread.join();
  if (std::exception_ptr thrown = std::exchange(m_failure, nullptr)) std::rethrow_exception(thrown);
}

}  // namespace qeLibrary
