// Checks that a dialog on the screen can be read: every shown control lies
// inside the client area, no two overlap (frames and lines excepted), and
// each caption measured in its own font fits inside its control; on request
// a button with only a picture has room for it.
#pragma once

#include <cstdint>
#include <set>

#include "gui/presenter.h"
#include "platform/ui/widget.h"

namespace qeLibrary::gui {

struct ReadableOptions {
  // Controls placed a border's width outside the client area on purpose
  // (a banner strip at (-1, -1)) may stick out by this much.
  int32_t border = 1;
  // Controls that may overlap others (group frames, lines).
  std::set<int32_t> frames = {};
  // Controls that wrap their own text: their captions are not measured as
  // one line (the caller checks where they drew it).
  std::set<int32_t> wrapping = {};
  // Buttons showing only a picture must be as large as the toolkit wants
  // them (a smaller one shows a sliver of its picture).
  bool pictureButtons = false;
};

// Adds a test failure per fault, naming the control.
void ExpectReadable(WxPresenter& presenter, plat::ui::Widget& dialog, const ReadableOptions& options = {});

}  // namespace qeLibrary::gui
