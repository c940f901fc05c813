// What the translator tests share: a synthetic board, a private folder,
// environment variables set for one test, fake frame and view windows that
// note the status and busy texts, recorded saved-file boxes and a program
// runner that captures a tool's output (argument vector, no shell).
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "../foundation/file_temp_dir.h"
#include "integration/translators/qeTranslatorFrame.h"
#include "integration/translators/qeTranslatorWorkers.h"
#include "formats/framework/qeManagedBoard.h"
#include "model/qeSyntheticBoard.h"
#include "platform/clock.h"
#include "platform/ui/dialog.h"
#include "platform/window.h"
#include "view/qePCBView.h"

namespace qeTest {

using namespace qeLibrary;
namespace fs = std::filesystem;

// Sets or clears an environment variable for one test and puts it back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    if (value != nullptr)
      ::setenv(name, value->c_str(), 1);
    else
      ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (had_)
      ::setenv(name_.c_str(), old_.c_str(), 1);
    else
      ::unsetenv(name_.c_str());
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_, old_;
  bool had_ = false;
};

// A program's exit code and what it wrote to its output and error.
struct RunResult {
  int code = -1;
  std::string output;
};

inline RunResult RunTool(std::vector<std::string> args, const std::string& folder = {}) {
  RunResult r;
  // Made before the fork: the child may only make async-signal-safe calls
  // until it execs (an allocation can wait on a lock another thread held).
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return r;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(pipeFds[1], 1);
    ::dup2(pipeFds[1], 2);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    if (!folder.empty() && ::chdir(folder.c_str()) != 0) ::_exit(126);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  char buf[4096];
  for (ssize_t n; (n = ::read(pipeFds[0], buf, sizeof buf)) > 0;) r.output.append(buf, static_cast<size_t>(n));
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

inline bool HaveTool(const std::string& name) {
  return RunTool({"sh", "-c", "command -v \"$0\"", name}).code == 0;
}

inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteText(const std::string& path, const std::string& text, bool executable = false) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
  if (executable) fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
}

// A board with its managers and a small synthetic routed design.
struct TestBoard : qeManagedBoard {
  TestBoard() {
    qeFillSyntheticBoard(board, 13 * 4);
    board.XUpdateBoundBox();
  }
};

// The texts the work sent to the frame (0xCB) and the view (102), in order.
struct Mailbox {
  std::vector<std::string> status;
  std::vector<std::string> busy;  // "1 Exporting..." / "0 Ready"
  int done = 0;
  plat::WindowHandle frame = 0, view = 0, dialog = 0;

  void Create() {
    auto make = [this](const char* cls) {
      plat::WindowDesc desc;
      desc.className = cls;
      desc.handler = [this](plat::WindowHandle w, uint32_t message, uintptr_t wparam, intptr_t lparam) -> intptr_t {
        if (w == frame && message == QE_MSG_TRANSLATOR_STATUS)
          status.push_back(reinterpret_cast<const char*>(wparam));
        if (w == view && message == QE_VIEW_MSG_BUSY_TEXT) {
          const char* text = reinterpret_cast<const char*>(lparam);
          busy.push_back(std::to_string(wparam & 0xFFFF) + " " + text);
          if ((wparam & QE_BUSY_TEXT_OWNED) != 0) delete[] text;
        }
        if (w == dialog && message == QE_MSG_TRANSLATOR_DONE) ++done;
        return 0;
      };
      return plat::CreateWindow(desc);
    };
    frame = make("FakeFrame");
    view = make("FakeView");
    dialog = make("FakeDialog");
  }
  void Drain() { plat::PumpMessages(); }
};

// Saved-file boxes the work asked for, with the thread they showed on.
struct BoxRecorder {
  std::mutex lock;
  std::vector<std::string> messages;
  std::vector<bool> onUiThread;
  intptr_t answer = 1;
  bool visible = true, developer = false;
  std::function<void()> whileShown;

  void Install() {
    qeTranslatorServices s = qeGetTranslatorServices();
    s.visibleUI = [this] { return visible; };
    s.developerMode = [this] { return developer; };
    s.savedFileBox = [this](const std::string& message, const plat::ui::Font*) {
      {
        std::lock_guard<std::mutex> guard(lock);
        messages.push_back(message);
        onUiThread.push_back(plat::IsUiThread());
      }
      if (whileShown) whileShown();
      return answer;
    };
    s.dialogFont = [] { return nullptr; };
    qeSetTranslatorServices(s);
  }
};

class TranslatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::ResetWindowSystem();
    plat::SetUiThread();
    plat::ui::ResetModalState();
    mail.Create();
    boxes.Install();
  }
  void TearDown() override {
    // The busy texts still queued carry copies the view would free.
    mail.Drain();
    qeSetTranslatorServices({});
    plat::ResetWindowSystem();
  }

  stTranslatorJob Job(const std::string& output) {
    stTranslatorJob job;
    job.board = &b.board;
    job.output = output;
    job.statusWindow = mail.frame;
    job.viewWindow = mail.view;
    job.doneWindow = mail.dialog;
    return job;
  }

  TempDir tmp;
  TestBoard b;
  Mailbox mail;
  BoxRecorder boxes;
};

}  // namespace qeTest
