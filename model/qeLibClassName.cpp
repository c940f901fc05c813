#include "model/qeLibClassName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <cstring>

namespace qeLibrary {

qeString qeClassName(const std::type_info& type) {
  int status = 0;
  char* readable = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  qeString name(status == 0 && readable != nullptr ? readable : type.name());
  std::free(readable);
  // Reports show the class, not its namespace.
  const char* text = name;
  const char* last = std::strrchr(text, ':');
  return last != nullptr ? qeString(last + 1) : name;
}

}  // namespace qeLibrary
