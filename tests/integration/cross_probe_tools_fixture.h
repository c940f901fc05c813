// The cross-probe window with the automation channels, a private work base,
// the fake automation host of the fake tools (fake_tools.h), and the tools'
// processes and windows: their image names, window trees down to an
// "AfxFrameOrView" view, PADS Layout holding its ".pcb" open.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "cross_probe_fixture.h"
#include "foundation/qeContainerVector.h"
#include "foundation/qeString.h"
#include "integration/automation/qePowerPCB.h"
#include "integration/crossprobe/qeCrossProbeAutomation.h"
#include "tests/integration/automation/fake_tools.h"

extern char** environ;

namespace qeTest {

// The fixture: the window with the automation channels, a private work
// base, the fake host, and helpers that start the tools' processes and
// windows.
class CrossProbeToolsFixture : public CrossProbeFixture {
 public:
  void SetUp() override {
    CrossProbeFixture::SetUp();
    workBase_ = tmp_ / "work";
    ASSERT_EQ(::mkdir(workBase_.c_str(), 0700), 0);
    const std::string base = workBase_;
    qeLibrary::qePowerPCB::SetWorkBaseSource([base] { return base; });
    dlg_.SetChannels(&tools_);
    tools_.SetDeveloperMode([this] { return developer_; });
    FreshHost();
  }
  // A new, empty automation host (the tools of a table's next case).
  void FreshHost() {
    host_ = std::make_unique<FakeHost>();
    plat::SetAutomationHost(host_.get());
  }
  FakeHost& Host() { return *host_; }
  void TearDown() override {
    for (pid_t pid : holders_) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
    qeLibrary::qePowerPCB::SetWorkBaseSource(nullptr);
    plat::SetAutomationHost(nullptr);
    CrossProbeFixture::TearDown();
  }

  // A process named `image` that holds `file` open (as descriptor 3) from
  // its first instruction on.
  int32_t StartHolding(const std::string& image, const std::string& file) {
    const std::string dir = tmp_ / ("h" + std::to_string(holders_.size()));
    std::filesystem::create_directories(dir);
    const std::string exe = dir + "/" + image;
    std::filesystem::copy_file("/bin/sleep", exe);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 3, file.c_str(), O_RDONLY, 0);
    std::string arg0 = exe, arg1 = "60";
    char* argv[] = {arg0.data(), arg1.data(), nullptr};
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(rc, 0);
    holders_.push_back(pid);
    return pid;
  }

  // A main window of `pid` at (100, 100), 800 x 600, with a chain of
  // `levels` windows below it whose last is the view (class `viewClass`),
  // filling the main window. Returns the view; `main` receives the main
  // window.
  plat::WindowHandle MakeTree(int32_t pid, const std::string& title, int levels, const char* viewClass,
                              plat::WindowHandle* main) {
    *main = Fake("main", "Afx:400000:8", title.c_str(), 0, pid, {100, 100, 900, 700});
    plat::WindowHandle w = *main;
    for (int i = 1; i <= levels; ++i)
      w = Fake("level" + std::to_string(i), i == levels ? viewClass : "Afx:400000:0", "", w, pid, {0, 0, 800, 600});
    return w;
  }
  std::string MakeFile(const std::string& name) {
    const std::string path = tmp_ / name;
    std::ofstream(path) << "design\n";
    return path;
  }
  // A left-button release over the middle of the tools' views.
  void ClickView() { plat::InjectRawMouse(500, 400, plat::kRawLeftButtonUp); }

  // What a run asked the host, with the tool's object names.
  std::vector<std::string>& Calls() { return host_->transcript(); }

  std::unique_ptr<FakeHost> host_;
  qeLibrary::qeAutomationCrossProbeChannels tools_{&dlg_};
  std::string workBase_;
  bool developer_ = false;
  std::vector<pid_t> holders_;
};

// A cross-probe list: the objects' kinds and names side by side, as the
// channels take them.
struct Items {
  qeLibrary::qeContainerVector<int> kinds;
  qeLibrary::qeContainerVector<qeLibrary::qeString> texts;
  Items(std::initializer_list<std::pair<int, std::string>> list) {
    for (const auto& [k, t] : list) {
      kinds.Add(k);
      texts.Add(qeLibrary::qeString(t.c_str()));
    }
  }
};

}  // namespace qeTest
