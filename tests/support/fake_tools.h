// ECAD tools running beside the viewer, for the tests and the benchmark of
// the running-application list: real processes under the tools' image
// names (copies of sleep, or of tail following a design file so that the
// process holds it open), their top-level windows, and a process owner
// that counts only these programs and the test itself as the user's, so
// that tools other test runs start on the machine are never met.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/process.h"
#include "platform/process_owner.h"
#include "platform/window.h"

namespace qeTest {

class FakeTools {
 public:
  // Programs are copied into subfolders of `folder`.
  explicit FakeTools(std::filesystem::path folder) : folder_(std::move(folder)) {}
  ~FakeTools() {
    for (auto& p : programs_) p->Terminate(1000);
    qeLibrary::plat::SetProcessOwnerSource(nullptr);
  }
  FakeTools(const FakeTools&) = delete;
  FakeTools& operator=(const FakeTools&) = delete;

  // Starts `image`: a copy of sleep; with `follow` a copy of tail -f on
  // that file (returning once the process holds it open); with `arguments`
  // a copy of tail -F -- on them (a command line that stays). Its id.
  int32_t Start(const std::string& image, const std::string& follow = {},
                const std::vector<std::string>& arguments = {}) {
    namespace fs = std::filesystem;
    namespace plat = qeLibrary::plat;
    const fs::path dir = folder_ / ("p" + std::to_string(programs_.size()));
    fs::create_directories(dir);
    const bool tail = !follow.empty() || !arguments.empty();
    fs::copy_file(tail ? "/usr/bin/tail" : "/bin/sleep", dir / image);
    std::vector<std::string> args = {"600"};
    if (!follow.empty()) args = {"-f", follow};
    if (!arguments.empty()) {
      args = {"-F", "--"};
      args.insert(args.end(), arguments.begin(), arguments.end());
    }
    plat::StartOptions quiet;
    quiet.quiet = true;
    programs_.push_back(std::make_unique<plat::Process>());
    programs_.back()->Start((dir / image).string(), args, quiet);
    const int32_t pid = programs_.back()->Id();
    const std::string held = follow.empty() ? std::string() : fs::weakly_canonical(follow).string();
    for (int i = 0; !held.empty() && i < 20000; ++i) {
      bool open = false;
      for (const std::string& f : plat::OpenFilesOf(pid)) open = open || f == held;
      plat::ProcessInfo info;
      if (open || !plat::GetProcessInfo(pid, info)) break;
      std::this_thread::yield();
    }
    OnlyOurs();
    return pid;
  }
  // Ends the program started last.
  void StopLast() {
    if (!programs_.empty()) programs_.back()->Terminate(1000);
  }
  const std::vector<std::unique_ptr<qeLibrary::plat::Process>>& Programs() const { return programs_; }

  // Only the programs started here and this one belong to the user.
  void OnlyOurs() {
    namespace plat = qeLibrary::plat;
    std::vector<int32_t> ours = {plat::CurrentProcessId()};
    for (const auto& p : programs_) ours.push_back(p->Id());
    const int64_t me = plat::CurrentUserId();
    plat::SetProcessOwnerSource([ours, me](int32_t pid) -> int64_t {
      for (int32_t p : ours)
        if (p == pid) return me;
      return me + 1;
    });
  }

  // A shown top-level window of `pid` (or a child of `parent`).
  static qeLibrary::plat::WindowHandle Window(const std::string& title, int32_t pid, const std::string& cls = "Tool",
                                              qeLibrary::plat::WindowHandle parent = 0) {
    qeLibrary::plat::WindowDesc d;
    d.className = cls;
    d.title = title;
    d.processId = pid;
    d.parent = parent;
    d.visible = true;
    d.rect = {0, 0, 400, 300};
    return qeLibrary::plat::CreateWindow(d);
  }
  // OrCAD Capture's main window (class OrCaptureFrame) with its project
  // tree in its MDI client.
  static void Capture(int32_t pid, const std::string& title) {
    const qeLibrary::plat::WindowHandle main = Window(title, pid, "OrCaptureFrame");
    const qeLibrary::plat::WindowHandle mdi = Window("", pid, "MDIClient", main);
    Window("HierarchyView", pid, "SysTreeView32", mdi);
  }

 private:
  std::filesystem::path folder_;
  std::vector<std::unique_ptr<qeLibrary::plat::Process>> programs_;
};

}  // namespace qeTest
