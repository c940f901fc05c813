/*
 * Stores or removes the picture path in the registry, as the mode asks, then passes path and mode
 * to the one registered sink.
 */
#include "app/qeBackgroundImage.h"

#include <utility>

#include "foundation/qeRegistry.h"

namespace qeLibrary {

namespace {
// Built on first call, so a setter run during static initialisation finds it ready.
qeBackgroundImageSink& Sink() {
  static qeBackgroundImageSink sink;
  return sink;
}
}  // namespace

void qeSetBackgroundImageSink(qeBackgroundImageSink sink) { Sink() = std::move(sink); }

void qeSetBackgroundImage(const char* path, int mode) {
  const qeString picture(path ? path : "");
  if (mode != 0) {
    if (!picture.IsEmpty()) {
      if (!qeRegKeyExists(QE_COMMON_KEY)) qeRegCreateKey(QE_COMMON_KEY);
      qeRegSetString(QE_COMMON_KEY, QE_BACKGROUND_VALUE, picture);
    } else {
      qeRegDeleteValue(QE_COMMON_KEY, QE_BACKGROUND_VALUE);
    }
  }
  if (Sink()) Sink()(picture, mode);
}

}  // namespace qeLibrary
