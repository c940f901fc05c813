// The readable run-time class name of an object, for reports.
#pragma once

#include <typeinfo>

#include "foundation/qeString.h"

namespace qeLibrary {

qeString qeClassName(const std::type_info& type);
template <class T>
qeString qeClassName(const T& object) {
  return qeClassName(typeid(object));
}

}  // namespace qeLibrary
