// A clean kit per test: fresh window table, virtual clock, captured log.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/ui/dialog.h"
#include "platform/ui/widget.h"
#include "platform/window.h"

namespace qeLibrary::plat::ui {

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetKit();
    SetUiThread();
    SetLogSink([this](const std::string& line) { log.push_back(line); });
  }
  void TearDown() override { ResetKit(); }

  VirtualClock clock{1000};
  ScopedClock useClock{&clock};
  std::vector<std::string> log;
};

}  // namespace qeLibrary::plat::ui
