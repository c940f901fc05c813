// A stand-in OrCAD Capture for the tests of the Capture export: a real
// process running from its own folder (so its executable path is real) and
// fake windows in the window table, whose export dialog writes the EDIF file
// and Capture's log when its OK button is pressed. The temporary folder is
// the test's own while it runs.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../foundation/file_temp_dir.h"
#include "foundation/qeProcess.h"
#include "model/qeSchTransUtilCapture.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/window.h"

namespace qeTest {

namespace plat = qeLibrary::plat;

inline void TouchFile(const std::string& path, const std::string& text = "x") {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path) << text;
}

class FakeCapture : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("TMPDIR");
    hadTmp_ = old != nullptr;
    if (old) savedTmp_ = old;
    setenv("TMPDIR", dir_.path().c_str(), 1);
    plat::ResetWindowSystem();
    plat::SetUiThread();
    exe_ = dir_ / "Capture/bin/capture";
    std::filesystem::create_directories(std::filesystem::path(exe_).parent_path());
    std::filesystem::copy_file("/bin/sleep", exe_);
    ASSERT_TRUE(proc_.Start(exe_, {"60"}));
    importDir_ = plat::WorkSubfolder("import");
    std::filesystem::create_directories(importDir_);
    output_ = importDir_ + "/board.edf";
  }
  void TearDown() override {
    proc_.Terminate(1000);
    plat::ResetWindowSystem();
    if (hadTmp_) setenv("TMPDIR", savedTmp_.c_str(), 1); else unsetenv("TMPDIR");
  }

  // Main window with its MDI client and project tree; the export command
  // opens the dialog whose OK button writes the EDIF file and the log.
  void MakeWindows(const std::string& title, bool withTree = true) {
    plat::WindowDesc main;
    main.className = "Orcad Capture";
    main.title = title;
    main.visible = true;
    main.processId = proc_.Id();
    main.handler = [this](plat::WindowHandle, uint32_t msg, uintptr_t wp, intptr_t) -> intptr_t {
      if (msg == qeLibrary::QE_MSG_COMMAND) {
        commands_.push_back(wp);
        if (wp == expectedCommand_) MakeDialog();
      }
      return 0;
    };
    main_ = plat::CreateWindow(main);
    plat::WindowHandle mdi = plat::CreateWindow({"MDIClient", "", main_, 0, true, {}, {}, proc_.Id()});
    if (withTree) plat::CreateWindow({"Static", "hierarchyview", mdi, 0, true, {}, {}, proc_.Id()});
    capture_.AttachWindow(main_);
  }
  void MakeDialog() {
    plat::WindowDesc dlg{"#32770", "Export Design", 0, main_, false, {}, {}, proc_.Id()};
    dlg.handler = [this](plat::WindowHandle, uint32_t msg, uintptr_t, intptr_t) -> intptr_t {
      if (msg == plat::kMsgClose) ++closes_;
      return 0;
    };
    dialog_ = plat::CreateWindow(dlg);
    plat::CreateWindow({"Static", "Output", dialog_, 0, true, {}, {}, proc_.Id()});
    edit1_ = plat::CreateWindow({"Edit", proposed_, dialog_, 0, true, {}, {}, proc_.Id()});
    edit2_ = plat::CreateWindow({"Edit", "", dialog_, 0, true, {}, {}, proc_.Id()});
    plat::WindowDesc ok{"Button", "OK", dialog_, 0, true, {}, {}, proc_.Id()};
    ok.handler = [this](plat::WindowHandle, uint32_t msg, uintptr_t wp, intptr_t) -> intptr_t {
      if (msg == qeLibrary::QE_MSG_KEYUP && wp == qeLibrary::QE_KEY_SPACE) {
        cfgSeen_ = plat::GetWindowTitle(edit2_);
        const std::string out = plat::GetWindowTitle(edit1_);
        TouchFile(out, "(edif board)");
        TouchFile(std::filesystem::path(out).parent_path().string() + "/cap2edi.log", "done");
        plat::PostWindowMessage(dialog_, plat::kMsgClose);
        plat::DestroyWindow(dialog_);
      }
      return 0;
    };
    plat::CreateWindow(ok);
  }

  qeTest::TempDir dir_;
  plat::VirtualClock clock_;
  plat::ScopedClock scoped_{&clock_};
  plat::Process proc_;
  qeLibrary::qeProcess capture_;
  std::string exe_, importDir_, output_, savedTmp_;
  bool hadTmp_ = false;
  std::string proposed_;
  plat::WindowHandle main_ = 0, dialog_ = 0, edit1_ = 0, edit2_ = 0;
  uintptr_t expectedCommand_ = qeLibrary::QE_CAPTURE_EXPORT_CMD;
  std::vector<uintptr_t> commands_;
  std::string cfgSeen_;
  int closes_ = 0;
};

}  // namespace qeTest
