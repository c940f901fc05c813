// The OrCAD Capture plug-in install on fake install trees in a temporary
// folder: what each step writes, keeps or refuses (hostile variables and
// links included, nothing ever written outside the plug-in folder), and the
// frame's restart box for a fake running Capture with a window.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/qeCapturePlugin.h"
#include "foundation/qeMsg.h"
#include "frame_fixture.h"
#include "platform/process.h"
#include "platform/resources.h"
#include "app/qeMsgBox.h"

using namespace qeLibrary;
namespace fs = std::filesystem;

namespace {

// Both fixtures register this text as the plug-in resource, so a plug-in file that reads back
// equal to it can only have been written by the install step; the older files hold "old plug-in".
constexpr const char* kScript = "# stand-in plug-in\nputs cross-probe\n";

// Observe is a plain function registered with a null context, so it finds the running test's log
// through this pointer. Outside SetUp to TearDown it is null and a message is dropped.
std::vector<std::string>* g_log = nullptr;
void Observe(void*, uint32_t, const char* message, const char*) {
  if (g_log != nullptr) g_log->push_back(message);
}

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Noon of a day of December 2016, local time.
std::time_t December2016(int day) {
  // tm_year counts from 1900 and tm_mon from 0, so 116 and 11 give December 2016. With tm_isdst at
  // -1, mktime works out daylight saving itself.
  std::tm t{};
  t.tm_year = 116;
  t.tm_mon = 11;
  t.tm_mday = day;
  t.tm_hour = 12;
  t.tm_isdst = -1;
  return std::mktime(&t);
}

// Sets access and modification time alike, on a link itself rather than on its target. The ASSERT
// leaves only this helper, so after a failure the caller still runs on.
void Stamp(const std::string& path, std::time_t when) {
  timespec times[2] = {{when, 0}, {when, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// Every regular file below `root` with its contents.
std::vector<std::string> FilesBelow(const std::string& root) {
  // Links and folders leave no entry, and the iterator does not descend into linked folders. The
  // walk has no fixed order, so the list is sorted to make two snapshots comparable with ==.
  std::vector<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (!e.is_symlink() && e.is_regular_file()) out.push_back(e.path().string() + "=" + Read(e.path()));
  std::sort(out.begin(), out.end());
  return out;
}

// Gives each test a registered plug-in resource, an empty temporary folder and a log of the
// messages sent meanwhile. The log is a member, so TearDown has to detach the observer before the
// fixture is destroyed.
class CapturePluginTest : public ::testing::Test {
 public:
  void SetUp() override {
    plat::RegisterResource(QE_CAPTURE_PLUGIN_RESOURCE, QE_CAPTURE_PLUGIN_RESOURCE_TYPE, kScript);
    g_log = &log_;
    qeMsgSetObserver(Observe, nullptr);
  }
  void TearDown() override {
    qeMsgSetObserver(nullptr, nullptr);
    g_log = nullptr;
    plat::UnregisterResource(QE_CAPTURE_PLUGIN_RESOURCE, QE_CAPTURE_PLUGIN_RESOURCE_TYPE);
  }
  // "<tmp>/<name>" with its plug-in folder; the plug-in path.
  std::string Tree(const std::string& name) {
    // Only the folders are made; the returned path names a file that does not exist yet, which a
    // case may fill, link or leave missing.
    fs::create_directories(tmp_ / (name + "/" + QE_CAPTURE_PLUGIN_FOLDER));
    return Plugin(name);
  }
  std::string Plugin(const std::string& name) {
    return tmp_ / (name + "/" + QE_CAPTURE_PLUGIN_FOLDER + "/" + QE_CAPTURE_PLUGIN_FILE);
  }

  qeTest::TempDir tmp_;
  std::vector<std::string> log_;
};

// Runs the install step once per row and checks its answer, the file, the question and the log. As
// the rows show, 1 means the plug-in was written, 2 that an existing one stays, and 0 that none
// was installed. A missing folder gives 0 silently, a failed write gives 0 with a log line.
TEST_F(CapturePluginTest, StepsOnOrdinaryTrees) {
  struct Case {
    // Also the folder name below the temporary folder, so rows must have different names to keep
    // their trees apart.
    const char* name;
    // Prepares the tree under "<tmp>/<name>"; answers the variable's value.
    std::function<std::string(CapturePluginTest&, const std::string&)> prepare;
    bool replace;  // the answer to the question about an older plug-in
    int step;
    const char* contents;  // the plug-in file afterwards (null: none)
    bool asked;
    bool logged;
  };
  auto root = [](CapturePluginTest& t, const std::string& name) { return t.tmp_ / name; };
  // Builds a prepare function for a tree with an existing plug-in of the given date. The inner
  // lambda copies the date, because it runs after this call has returned.
  auto withFile = [](std::time_t when) {
    return [when](CapturePluginTest& t, const std::string& name) {
      const std::string file = t.Tree(name);
      // The temporary stream is closed at the end of this statement; stamping has to come after
      // it, since writing would set the modification time to now.
      std::ofstream(file) << "old plug-in";
      Stamp(file, when);
      return t.tmp_ / name;
    };
  };
  // The date limit lies between the 6th and the 7th of December 2016: a file of the 6th raises the
  // question, one of the 7th or the 20th is kept without asking.
  const Case cases[] = {
      {"unset", [](CapturePluginTest&, const std::string&) { return std::string(); }, true, 0, nullptr, false, false},
      {"folder missing", [&](CapturePluginTest& t, const std::string& n) {
         fs::create_directories(t.tmp_ / (n + "/tools/capture"));
         return root(t, n);
       }, true, 0, nullptr, false, false},
      {"install folder missing", [](CapturePluginTest& t, const std::string& n) { return t.tmp_ / n; }, true, 0,
       nullptr, false, false},
      {"file missing", [&](CapturePluginTest& t, const std::string& n) {
         t.Tree(n);
         return root(t, n);
       }, true, 1, kScript, false, false},
      {"dated 2016-12-07", withFile(December2016(7)), true, 2, "old plug-in", false, false},
      {"dated later", withFile(December2016(20)), true, 2, "old plug-in", false, false},
      {"older, replaced", withFile(December2016(6)), true, 1, kScript, true, false},
      {"older, kept", withFile(December2016(6)), false, 2, "old plug-in", true, false},
      {"failed write", [&](CapturePluginTest& t, const std::string& n) {
         const std::string file = t.Tree(n);
         // A folder already holding the temporary file's name makes the write fail before any
         // plug-in appears, so this row expects no file and a log line.
         fs::create_directory(fs::path(file).parent_path() / qeCapturePluginTempName());
         return root(t, n);
       }, true, 0, nullptr, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log_.clear();
    const std::string value = c.prepare(*this, c.name);
    int asked = 0;
    // The callback stands for the user. Counting its calls shows that the question comes once for
    // an older file and not at all in the other rows.
    const int step = qeInstallCapturePlugin(value, [&] {
      ++asked;
      return c.replace;
    });
    EXPECT_EQ(step, c.step);
    EXPECT_EQ(asked, c.asked ? 1 : 0);
    const std::string file = Plugin(c.name);
    EXPECT_EQ(fs::exists(file), c.contents != nullptr);
    if (c.contents != nullptr) {
      EXPECT_EQ(Read(file), c.contents);
    }
    EXPECT_EQ(!log_.empty(), c.logged);
    // Rows without a plug-in folder have no place for a leftover temporary file. For the rest, the
    // name may exist only after the failed write, the one row with step 0 and a log line.
    if (fs::exists(fs::path(file).parent_path())) {
      EXPECT_EQ(fs::exists(fs::path(file).parent_path() / qeCapturePluginTempName()), c.step == 0 && c.logged)
          << "only the blocking folder of the failed write stays";
    }
  }
}

// With the resource gone, an otherwise installable tree gets step 0 and one log line. The tree
// holds no older plug-in, so the empty callback is not needed for an answer.
TEST_F(CapturePluginTest, AProgramWithoutThePluginScriptWritesNothing) {
  plat::UnregisterResource(QE_CAPTURE_PLUGIN_RESOURCE, QE_CAPTURE_PLUGIN_RESOURCE_TYPE);
  const std::string file = Tree("bare");
  EXPECT_EQ(qeInstallCapturePlugin(tmp_ / "bare", {}), 0);
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(log_.size(), 1u);
}

// Each row offers a tree that would lead a careless install to a wrong place. The step must answer
// 0 with one log line and leave the regular files below the temporary folder as they were.
TEST_F(CapturePluginTest, HostileTreesAndVariablesWriteNothingOutside) {
  // What lies outside the install trees, and must stay as it is.
  fs::create_directories(tmp_ / "outside/capAutoLoad");
  std::ofstream(tmp_ / "outside/target.tcl") << "not yours";
  // Dated before the limit, and the callback below answers yes, so an install that followed the
  // link would be free to replace this file. Only the refusal of the link keeps it.
  Stamp(tmp_ / "outside/target.tcl", December2016(1));
  struct Case {
    const char* name;
    std::function<std::string(CapturePluginTest&)> prepare;
  };
  const Case cases[] = {
      {"relative variable", [](CapturePluginTest& t) {
         // The tree does exist below the temporary folder, but the variable names it without its
         // full path.
         t.Tree("rel");
         return std::string("rel");
       }},
      {"variable with ..", [](CapturePluginTest& t) {
         t.Tree("dots");
         // This resolves to the complete tree just made, so the refusal comes from the ".." in the
         // value and not from a missing folder.
         return t.tmp_ / "dots/../dots";
       }},
      {"plug-in folder a link out", [](CapturePluginTest& t) {
         fs::create_directories(t.tmp_ / "linkfolder/tools/capture/tclscripts");
         fs::create_directory_symlink(t.tmp_ / "outside/capAutoLoad",
                                      t.tmp_ / "linkfolder/tools/capture/tclscripts/capAutoLoad");
         return t.tmp_ / "linkfolder";
       }},
      {"tools a link out", [](CapturePluginTest& t) {
         // Here the link sits higher up: the whole plug-in path exists when followed, so checking
         // the last folder alone would not notice it.
         fs::create_directories(t.tmp_ / "outside/tree/tools/capture/tclscripts/capAutoLoad");
         fs::create_directories(t.tmp_ / "linktools");
         fs::create_directory_symlink(t.tmp_ / "outside/tree/tools", t.tmp_ / "linktools/tools");
         return t.tmp_ / "linktools";
       }},
      {"plug-in file a link out", [](CapturePluginTest& t) {
         fs::create_symlink(t.tmp_ / "outside/target.tcl", t.Tree("linkfile"));
         return t.tmp_ / "linkfile";
       }},
      {"plug-in file a folder", [](CapturePluginTest& t) {
         fs::create_directory(t.Tree("folderfile"));
         return t.tmp_ / "folderfile";
       }},
  };
  // One snapshot serves all rows, because their prepare functions add only folders and links,
  // which FilesBelow leaves out.
  const std::vector<std::string> before = FilesBelow(tmp_.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log_.clear();
    const std::string value = c.prepare(*this);
    EXPECT_EQ(qeInstallCapturePlugin(value, [] { return true; }), 0);
    EXPECT_EQ(log_.size(), 1u);
    EXPECT_EQ(FilesBelow(tmp_.path()), before);
  }
  EXPECT_EQ(Read(tmp_ / "outside/target.tcl"), "not yours");
}

// ---- the frame's step with a fake Capture -----------------------------------

class FrameCapturePluginTest : public qeTest::FrameWithViewsTest {
 protected:
  // The base fixture comes up first and goes down last, so the frame exists for as long as the
  // resource and the observer are set.
  void SetUp() override {
    FrameWithViewsTest::SetUp();
    plat::RegisterResource(QE_CAPTURE_PLUGIN_RESOURCE, QE_CAPTURE_PLUGIN_RESOURCE_TYPE, kScript);
    g_log = &log_;
    qeMsgSetObserver(Observe, nullptr);
  }
  void TearDown() override {
    // Ends the fake Capture and its window before the base goes down. The environment variables
    // belong to the whole process and would otherwise reach later tests.
    if (capture_.Valid()) capture_.Terminate(100);
    if (window_ != 0) plat::DestroyWindow(window_);
    ::unsetenv("CDSROOT");
    ::unsetenv("SIGRITY_EDA_DIR");
    qeMsgSetObserver(nullptr, nullptr);
    g_log = nullptr;
    plat::UnregisterResource(QE_CAPTURE_PLUGIN_RESOURCE, QE_CAPTURE_PLUGIN_RESOURCE_TYPE);
    FrameWithViewsTest::TearDown();
  }
  std::string Tree(const std::string& name) {
    fs::create_directories(tmp_ / (name + "/" + QE_CAPTURE_PLUGIN_FOLDER));
    return tmp_ / (name + "/" + QE_CAPTURE_PLUGIN_FOLDER + "/" + QE_CAPTURE_PLUGIN_FILE);
  }
  // A program named "Capture.exe" in `folder`, running, with a main window
  // on the window table.
  void StartCapture(const std::string& folder) {
    fs::create_directories(folder);
    const std::string program = folder + "/Capture.exe";
    // A copy of sleep under this name gives a real process whose program path lies in the chosen
    // folder; its 60 seconds only need to outlast the test.
    fs::copy_file("/bin/sleep", program, fs::copy_options::overwrite_existing);
    ASSERT_TRUE(capture_.Start(program, {"60"}));
    plat::WindowDesc desc;
    desc.className = "CaptureFrame";
    desc.title = "OrCAD Capture";
    desc.visible = true;
    // Ties the window to the started process, from which qeFindCaptureWindow gets the program path
    // that the test compares.
    desc.processId = static_cast<int32_t>(capture_.Id());
    window_ = plat::CreateWindow(desc);
  }
  // The history keeps growing during a test, so callers compare running totals: an unchanged
  // number means no new box.
  int RestartBoxes() {
    int n = 0;
    for (const plat::ui::ShownModal& m : plat::ui::ModalHistory()) n += m.id == qeMsgBox::IDD ? 1 : 0;
    return n;
  }

  plat::Process capture_;
  plat::WindowHandle window_ = 0;
  std::vector<std::string> log_;
};

// Walks one pair of trees through successive installs. The box needs both a plug-in written by
// this very call and a Capture running from that same tree, so the total goes 0, 0, 1, 1, 1 and
// then 2.
TEST_F(FrameCapturePluginTest, RestartBoxOnlyWhenThePluginWasWrittenForTheRunningCapture) {
  const std::string cds = Tree("cds"), sigrity = Tree("sigrity");
  ::setenv("CDSROOT", (tmp_ / "cds").c_str(), 1);
  ::setenv("SIGRITY_EDA_DIR", (tmp_ / "sigrity").c_str(), 1);
  // No Capture runs: both trees get the plug-in, no box.
  frame_->InstallCaptureCrossProbe();
  EXPECT_EQ(Read(cds), kScript);
  EXPECT_EQ(Read(sigrity), kScript);
  EXPECT_EQ(RestartBoxes(), 0);

  // An ASSERT inside StartCapture returns only from that helper; this wrapper stops the test as
  // well.
  ASSERT_NO_FATAL_FAILURE(StartCapture(tmp_ / "cds/tools/bin"));
  std::string program;
  ASSERT_EQ(qeFindCaptureWindow(program), window_);
  EXPECT_EQ(program, tmp_ / "cds/tools/bin/Capture.exe");
  // Both plug-ins are current: nothing written, no box.
  frame_->InstallCaptureCrossProbe();
  EXPECT_EQ(RestartBoxes(), 0);
  // The CDSROOT one is new again: the box.
  fs::remove(cds);
  frame_->InstallCaptureCrossProbe();
  EXPECT_EQ(RestartBoxes(), 1);
  // Only the SIGRITY one is written, but Capture runs from CDSROOT: no box.
  fs::remove(sigrity);
  frame_->InstallCaptureCrossProbe();
  EXPECT_EQ(RestartBoxes(), 1);
  // A failed write is no installation: a log line, no box.
  fs::remove(cds);
  fs::create_directory(fs::path(cds).parent_path() / qeCapturePluginTempName());
  log_.clear();
  frame_->InstallCaptureCrossProbe();
  EXPECT_EQ(RestartBoxes(), 1);
  EXPECT_FALSE(fs::exists(cds));
  // The SIGRITY plug-in was rewritten just before and is current, so the single line belongs to
  // the failed CDSROOT write.
  EXPECT_EQ(log_.size(), 1u);
  // A load runs the step on its loader thread; the box still comes, once.
  fs::remove(fs::path(cds).parent_path() / qeCapturePluginTempName());
  ASSERT_NE(OpenBoard(), nullptr);
  EXPECT_EQ(Read(cds), kScript);
  EXPECT_EQ(RestartBoxes(), 2);
}

// Two older files and two calls could raise four questions. One No must cover them all, for the
// second tree and for the second call too.
TEST_F(FrameCapturePluginTest, AnOlderPluginIsReplacedOnlyWhenTheUserAgreesOnce) {
  const std::string cds = Tree("cds"), sigrity = Tree("sigrity");
  for (const std::string& file : {cds, sigrity}) {
    std::ofstream(file) << "old plug-in";
    Stamp(file, December2016(6));
  }
  ::setenv("CDSROOT", (tmp_ / "cds").c_str(), 1);
  ::setenv("SIGRITY_EDA_DIR", (tmp_ / "sigrity").c_str(), 1);
  plat::ui::ScriptAnswer(plat::ui::ModalKind::MessageBox, plat::ui::kIdNo);
  frame_->InstallCaptureCrossProbe();
  frame_->InstallCaptureCrossProbe();
  // One question for the run; No keeps both files.
  int questions = 0;
  for (const plat::ui::ShownModal& m : plat::ui::ModalHistory())
    questions += m.kind == plat::ui::ModalKind::MessageBox ? 1 : 0;
  EXPECT_EQ(questions, 1);
  EXPECT_EQ(Read(cds), "old plug-in");
  EXPECT_EQ(Read(sigrity), "old plug-in");
}

}  // namespace
