#include "foundation/qeObject.h"

#include <atomic>
#include <cstdint>

namespace qeLibrary {

namespace {

std::atomic<uint32_t> gLastObjectId{0};

// Ids taken at once per run (qeObjectIdRun): a board's read takes some
// hundred runs.
constexpr uint32_t kIdRun = 4096;

// This thread's run: the ids [next, end) are its own; `runs` counts the
// qeObjectIdRun scopes open on it.
struct ThreadIds {
  uint32_t next = 0;
  uint32_t end = 0;
  int runs = 0;
};
thread_local ThreadIds tIds;

uint32_t NextObjectId() {
  ThreadIds& ids = tIds;
  if (ids.runs == 0) return gLastObjectId.fetch_add(1, std::memory_order_relaxed) + 1;
  if (ids.next == ids.end) {
    // Past 2^32 - 1 a run wraps to 0 as the count does.
    ids.next = gLastObjectId.fetch_add(kIdRun, std::memory_order_relaxed) + 1;
    ids.end = ids.next + kIdRun;
  }
  return ids.next++;
}

}  // namespace

qeObject::qeObject(uint32_t typeCode) : m_id(NextObjectId()), m_typeCode(typeCode) {}

qeObject::qeObject(const qeObject& other)
    : qeInterfaceClone(), m_id(NextObjectId()),
      m_typeCode(other.m_typeCode) {}

qeObject& qeObject::operator=(const qeObject& other) {
  m_typeCode = other.m_typeCode;
  return *this;
}

qeObject::~qeObject() { m_owner = nullptr; }

qeObjectIdRun::qeObjectIdRun() { ++tIds.runs; }

qeObjectIdRun::~qeObjectIdRun() {
  if (--tIds.runs == 0) tIds.next = tIds.end = 0;
}

}  // namespace qeLibrary
