/*
 * Copies text with CopyTextToClipboard and reads it back from the one shared plat::Clipboard,
 * which SetUp resets so that no test sees another's content.
 */
#include <gtest/gtest.h>

#include "foundation/qeClipboard.h"
#include "platform/clipboard.h"

using namespace qeLibrary;

namespace {

class ClipboardTextTest : public ::testing::Test {
 protected:
  void SetUp() override { clip.Reset(); }
  plat::Clipboard& clip = plat::Clipboard::Instance();
  std::string Text() {
    std::string bytes;
    return clip.GetData(plat::kClipText, bytes) ? bytes : std::string("<none>");
  }
};

TEST_F(ClipboardTextTest, TextReplacesWholeContent) {
  uint32_t svg = clip.RegisterFormat("image/svg+xml");
  clip.ReplaceContents({{svg, "<svg/>"}, {plat::kClipBitmap, plat::EncodeBitmap({})}});
  EXPECT_TRUE(CopyTextToClipboard("U1 pin 3"));
  EXPECT_EQ(Text(), std::string("U1 pin 3") + '\0');
  EXPECT_EQ(clip.Formats(), (std::vector<uint32_t>{plat::kClipText}));
  EXPECT_FALSE(clip.IsOpen());

  EXPECT_TRUE(CopyTextToClipboard(""));
  EXPECT_EQ(Text(), std::string(1, '\0'));
  EXPECT_TRUE(CopyTextToClipboard(nullptr));
  EXPECT_EQ(Text(), std::string(1, '\0'));
}

TEST_F(ClipboardTextTest, BusyClipboardKeepsOldContent) {
  CopyTextToClipboard("old");
  // Holding the clipboard open makes the copy fail; it must be closed before Text() reads.
  ASSERT_TRUE(clip.Open());  // another writer holds it
  EXPECT_FALSE(CopyTextToClipboard("new"));
  clip.Close();
  EXPECT_EQ(Text(), std::string("old") + '\0');
}

}  // namespace
