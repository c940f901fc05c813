// The dialog controls' tests: the kit tests' clean kit per test, with an
// empty dialog window to put the controls on.
#pragma once

#include <memory>

#include "platform/ui/ui_fixture.h"
#include "platform/ui/widget.h"

namespace qeLibrary {

class KitDialogTest : public plat::ui::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    dialog = std::make_unique<plat::ui::Widget>("Dialog", nullptr);
  }
  void TearDown() override {
    dialog.reset();
    UiTest::TearDown();
  }

  std::unique_ptr<plat::ui::Widget> dialog;
};

}  // namespace qeLibrary
