// Minimal reporting back end: a handful of built-in texts, printf formatting
// into a bounded buffer and the observer hook. The full catalogue and log
// replace the lookup and routing behind the same entry points.
#include "foundation/qeMsg.h"

#include <cstdio>
#include <cstring>
#include <mutex>

namespace qeLibrary {
namespace {

struct Entry {
  const char* key;
  const char* text;
};

const Entry kBuiltIn[] = {
    {"QEMSG_COMMON_MEMORYOVER",
     "The following error occurred:\nNot enough memory is available to complete this operation."},
    {"QEMSG_STRING_INVALIDINDEX_SDS",
     "The following error occurred:\nCharacter index out of range.\n%s(%d) in %s"},
    {"QEMSG_STRING_NOTBOOL_S", "Not Bool Value %s"},
    {"QEMSG_STRING_TOOLONGLENGTH", "The following error occurred:\nString buffer overflow."},
    {"QEMSG_CONTAINER_INVALIDINDEX_SSD",
     "The following error occurred:\nInvalid Index.\n%s %s(%d)"},
    {"QEMSG_CONTAINER_DUPLICATEKEY_S", "Duplicate Key, Not insert value %s"},
};

std::mutex gLock;
qeMsgObserverFn gObserver = nullptr;
void* gObserverContext = nullptr;

const char* Lookup(const char* key) {
  if (key == nullptr) return nullptr;
  for (const Entry& e : kBuiltIn)
    if (std::strcmp(e.key, key) == 0) return e.text;
  return nullptr;
}

}  // namespace

void qeMsgSetObserver(qeMsgObserverFn fn, void* context) {
  std::lock_guard<std::mutex> hold(gLock);
  gObserver = fn;
  gObserverContext = context;
}

void qeMsgReportV(uint32_t level, const char* key, va_list args) {
  char buffer[4096];
  const char* text = Lookup(key);
  if (text == nullptr)
    std::snprintf(buffer, sizeof buffer, "%s", "Not found message");
  else
    std::vsnprintf(buffer, sizeof buffer, text, args);
  std::lock_guard<std::mutex> hold(gLock);
  if (gObserver != nullptr) gObserver(gObserverContext, level, buffer, nullptr);
}

void qeMsgReport(uint32_t level, const char* key, ...) {
  va_list args;
  va_start(args, key);
  qeMsgReportV(level, key, args);
  va_end(args);
}

}  // namespace qeLibrary
