// The main window's background picture: remembered in the user's registry
// and handed to the main frame, which draws it.
#pragma once

#include <functional>

#include "foundation/qeString.h"

namespace qeLibrary {

// Where the picture path is remembered.
constexpr const char* QE_COMMON_KEY = "Software\\brelmont\\Norvane Editor\\Common";
constexpr const char* QE_BACKGROUND_VALUE = "background image";

// Filled by the main frame while it exists: shows the picture (an empty path
// clears it); mode 1 and 2 also refresh the share-package and the setup
// signature page.
using qeBackgroundImageSink = std::function<void(const qeString& path, int mode)>;
void qeSetBackgroundImageSink(qeBackgroundImageSink sink);

// Mode 0 leaves the registry alone; other modes store the path there (an
// empty path removes the value). Then the main frame, when there is one,
// shows the picture.
void qeSetBackgroundImage(const char* path, int mode);

}  // namespace qeLibrary
