// Reports shared by the container templates: bad indexes and failed
// allocations go to the log at error level; the operation then goes on.
#pragma once

#include <cstdint>
#include <string>

namespace qeLibrary {

// Logs QEMSG_CONTAINER_INVALIDINDEX_SSD with the element type, the operation
// name (for example "qeContainerVector::GetAt") and the index.
void qeContainerReportIndex(const char* typeName, const char* operation, int32_t index);

// Logs QEMSG_COMMON_MEMORYOVER.
void qeContainerReportMemory();

namespace detail {
// Turns a __PRETTY_FUNCTION__ text of qeContainerTypeName<T> into the bare
// type name ("int", "qeString", "qeObjCad*").
std::string qeContainerCleanTypeName(const char* pretty);
}  // namespace detail

// Readable name of T for error reports. Built on first use only, which is
// the error path.
template <class T>
const char* qeContainerTypeName() {
  static const std::string name = detail::qeContainerCleanTypeName(__PRETTY_FUNCTION__);
  return name.c_str();
}

}  // namespace qeLibrary
