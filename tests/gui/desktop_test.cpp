// The desktop clipboard and the hand-over from a second start.
#include "gui/desktop.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "gui_fixture.h"
#include "platform/clipboard.h"
#include "program_output.h"

namespace qeLibrary::gui {
namespace {

std::string Output(std::vector<std::string> args) { return ProgramOutput(std::move(args)); }

// xclip reads the desktop clipboard while our loop serves the selection.
std::string ReadBack(WxPresenter& p, const std::string& type) {
  std::string got;
  std::atomic<bool> done{false};
  std::thread reader([&] {
    got = Output({"xclip", "-selection", "clipboard", "-t", type, "-o"});
    done = true;
  });
  p.ProcessUntil([&] { return done.load(); }, 20000);
  reader.join();
  return got;
}

TEST_F(GuiTest, WhatTheProgramCopiesReachesTheDesktopClipboard) {
  if (::access("/usr/bin/xclip", X_OK) != 0) GTEST_SKIP() << "xclip (Debian xclip) is not installed";
  Desktop desktop(*presenter);
  plat::Clipboard& clip = plat::Clipboard::Instance();
  clip.Reset();
  const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"/>";
  uint32_t svgFormat = clip.RegisterFormat("image/svg+xml");
  ASSERT_TRUE(clip.ReplaceContents({{plat::kClipText, std::string("U12 GND", 8)}, {svgFormat, svg}}));
  ASSERT_TRUE(presenter->ProcessUntil([&] { return desktop.ClipboardWrites() == 1; }));
  EXPECT_EQ(ReadBack(*presenter, "UTF8_STRING"), "U12 GND");
  EXPECT_EQ(ReadBack(*presenter, "image/svg+xml"), svg);
  // Nothing changed: the desktop clipboard is not written again.
  presenter->ProcessUntil([] { return true; }, 0);
  EXPECT_EQ(desktop.ClipboardWrites(), 1);
  clip.Reset();
}

TEST_F(GuiTest, ASecondStartRaisesTheFirstWindowThroughAPrivateSocket) {
  const std::string program = (BuildFolder() / "no-such-norvane").string();
  Desktop running(*presenter);
  int raised = 0;
  ASSERT_TRUE(running.ListenForOtherInstances([&] { ++raised; }, program));
  const std::string path = InstanceSocketPath(program);
  struct stat st {};
  ASSERT_EQ(::lstat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_uid, ::getuid());
  // The second start asks from its own thread (as its own process would) and
  // ends once the running one has answered.
  std::atomic<int> answered{-1};
  std::thread second([&] { answered = AskRunningInstanceToRaise(program) ? 1 : 0; });
  EXPECT_TRUE(presenter->ProcessUntil([&] { return raised == 1 && answered.load() >= 0; }));
  second.join();
  EXPECT_EQ(answered.load(), 1);
  // A socket anyone else may open is not trusted.
  ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
  EXPECT_FALSE(AskRunningInstanceToRaise(program));
  EXPECT_EQ(raised, 1);
}

TEST_F(GuiTest, WithNoEditorRunningASecondStartFindsNobodyAndAStaleSocketIsReplaced) {
  const std::string program = (BuildFolder() / "no-such-norvane-2").string();
  EXPECT_FALSE(AskRunningInstanceToRaise(program));
  {
    Desktop first(*presenter);
    ASSERT_TRUE(first.ListenForOtherInstances([] {}, program));
    Desktop second(*presenter);
    EXPECT_FALSE(second.ListenForOtherInstances([] {}, program));  // the first one is live
  }
  EXPECT_FALSE(AskRunningInstanceToRaise(program));
  Desktop again(*presenter);
  EXPECT_TRUE(again.ListenForOtherInstances([] {}, program));
}

}  // namespace
}  // namespace qeLibrary::gui
