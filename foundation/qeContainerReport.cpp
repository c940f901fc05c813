#include "foundation/qeContainerReport.h"

#include "foundation/qeMsg.h"

namespace qeLibrary {

void qeContainerReportIndex(const char* typeName, const char* operation, int32_t index) {
  qeMsgReport(QE_LEVEL_ERROR, "QEMSG_CONTAINER_INVALIDINDEX_SSD", typeName, operation,
              static_cast<int>(index));
}

void qeContainerReportMemory() { qeMsgReport(QE_LEVEL_ERROR, "QEMSG_COMMON_MEMORYOVER"); }

namespace detail {

std::string qeContainerCleanTypeName(const char* pretty) {
  // g++ writes "... qeContainerTypeName() [with T = int]"; other compilers
  // may differ, in which case the whole text is still a usable name.
  std::string text = pretty != nullptr ? pretty : "";
  const std::string marker = "T = ";
  std::string::size_type start = text.find(marker);
  if (start != std::string::npos) {
    start += marker.size();
    std::string::size_type end = text.find_first_of(";]", start);
    text = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
  }
  const std::string ns = "qeLibrary::";
  for (std::string::size_type at; (at = text.find(ns)) != std::string::npos;) text.erase(at, ns.size());
  return text;
}

}  // namespace detail
}  // namespace qeLibrary
