/*
 * Checks that a second start of a program brings forward the window of the running one, and that a
 * per-path lock admits one holder at a time. A child process plays the running program, and
 * desktop windows differ in title and owning process, so one of them meets both conditions. The
 * lock part uses its own path and needs no window.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/qeSingleInstance.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/window.h"

using namespace qeLibrary;

namespace {

plat::WindowHandle Fake(const char* title, int32_t pid, bool minimised = false) {
  plat::WindowDesc desc;
  desc.title = title;
  desc.visible = true;
  desc.processId = pid;
  desc.rect = {0, 0, 100, 100};
  const plat::WindowHandle w = plat::CreateWindow(desc);
  if (minimised) plat::ShowWindow(w, plat::ShowMode::Minimize);
  return w;
}

// The "program" is a child of the test; only a window of that process counts.
TEST(SingleInstance, RaisesOnlyTheWindowOfAProcessRunningThisProgram) {
  plat::SetUiThread();
  plat::Process child;
  // The image path is read back from the running child because the command is given by bare name,
  // while the raise call is tested with a full path.
  ASSERT_TRUE(child.Start("sleep", {"30"}, {"", true}));
  const std::string program = plat::ProcessImagePath(child.Id());
  ASSERT_FALSE(program.empty());
  const int32_t self = static_cast<int32_t>(plat::CurrentProcessId());

  // The title matches in another letter case and after a document name, and the window starts
  // minimised, so raising it must also restore it.
  const plat::WindowHandle ours = Fake("Board.qed - NORVANE EDITOR", child.Id(), true);
  const plat::WindowHandle impostor = Fake("norvane editor", self);
  // Right process, wrong title: the process alone is not enough.
  const plat::WindowHandle other = Fake("Text editor", child.Id());
  const plat::WindowHandle top = Fake("Norvane Editor", self);

  EXPECT_EQ(qeRaiseRunningInstance(program.c_str()), ours);
  EXPECT_EQ(plat::GetTopWindow(), ours);
  EXPECT_EQ(plat::GetForegroundWindow(), ours);
  EXPECT_FALSE(plat::IsWindowMinimized(ours));
  // A program at another path raises nothing.
  EXPECT_EQ(qeRaiseRunningInstance((program + "-copy").c_str()), 0u);

  // The lock: the first holder runs, a second check of the same path ends.
  const std::string path = "/norvane-single-instance-test/" + std::to_string(self) + program;
  plat::InstanceLock first, second;
  // False means carry on and true means end, so the holder gets false.
  EXPECT_FALSE(qeCheckSingleInstance(path.c_str(), first));
  EXPECT_TRUE(first.Held());
  EXPECT_TRUE(qeCheckSingleInstance(path.c_str(), second));
  EXPECT_FALSE(second.Held());
  first.Release();

  for (plat::WindowHandle w : {ours, impostor, other, top}) plat::DestroyWindow(w);
  child.Terminate(1000);
}

}  // namespace
