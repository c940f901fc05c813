/*
 * Runs qeSetBackgroundImage through its modes, with the registry redirected to a temporary file
 * and a sink in place of the frame: mode 0 only shows the image, mode 1 also stores its path, and
 * mode 2 removes the stored value.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../foundation/file_temp_dir.h"
#include "app/qeBackgroundImage.h"
#include "foundation/qeRegistry.h"
#include "platform/registry.h"

using namespace qeLibrary;

namespace {

TEST(BackgroundImage, ModesStoreOrLeaveTheRegistryAndReachTheFrame) {
  qeTest::TempDir tmp;
  // The current-user registry is shared by the process, so its file must be restored at the end.
  const std::string previous = plat::Registry::CurrentUser().File();
  plat::Registry::CurrentUser().UseFile(tmp / "registry");
  std::vector<std::pair<std::string, int>> shown;
  qeSetBackgroundImageSink([&](const qeString& path, int mode) { shown.emplace_back(path.GetText(), mode); });

  auto stored = [] {
    return std::string(qeRegGetString(QE_COMMON_KEY, QE_BACKGROUND_VALUE, "<none>"));
  };
  qeSetBackgroundImage("/pictures/logo.png", 0);
  EXPECT_EQ(stored(), "<none>");
  qeSetBackgroundImage("/pictures/logo.png", 1);
  EXPECT_EQ(stored(), "/pictures/logo.png");
  qeSetBackgroundImage("", 0);
  EXPECT_EQ(stored(), "/pictures/logo.png");
  qeSetBackgroundImage("", 2);
  EXPECT_EQ(stored(), "<none>");
  // Mode 0 reports too; the assertion also guards the indexing below.
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[1], std::make_pair(std::string("/pictures/logo.png"), 1));
  EXPECT_EQ(shown[3], std::make_pair(std::string(""), 2));

  qeSetBackgroundImageSink(nullptr);
  qeSetBackgroundImage("/pictures/other.png", 1);  // no frame: registry only
  EXPECT_EQ(stored(), "/pictures/other.png");
  plat::Registry::CurrentUser().UseFile(previous);
}

}  // namespace
