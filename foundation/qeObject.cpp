#include "foundation/qeObject.h"

#include <atomic>

namespace qeLibrary {

namespace {

std::atomic<uint32_t> gLastObjectId{0};

uint32_t NextObjectId() { return gLastObjectId.fetch_add(1, std::memory_order_relaxed) + 1; }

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

}  // namespace qeLibrary
