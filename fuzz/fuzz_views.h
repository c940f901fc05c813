// Shared by the harnesses that drive a design view as a user does: a quiet
// frame whose active view is the synthetic board the view benchmarks load,
// through the view's own loader, made once per process.
#pragma once

#include <cstdint>

#include "bench/view/synthetic_board.h"
#include "platform/window.h"
#include "view/qePCBView.h"
#include "view/qeQuietViewFrame.h"

namespace qeFuzz {

class ViewHost : public qeLibrary::qeQuietViewFrame {
 public:
  // A board of `objects` synthetic objects in a 640 x 480 view.
  explicit ViewHost(int32_t objects) {
    qeLibrary::plat::SetUiThread();
    qeBench::LoadSyntheticBoard(view, *this, 0x7E0000, objects, 640, 480);
  }
  qeLibrary::qePCBView* GetActiveDesignView() const override { return &view; }

  mutable qeLibrary::qePCBView view;
};

}  // namespace qeFuzz
