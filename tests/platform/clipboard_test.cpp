/*
 * Exercises a clipboard shared by the whole process and the byte format of the bitmaps put on it.
 * Data is stored as bytes under a format number, and SetData works only between Open and Close,
 * while ReplaceContents does the whole exchange in one call. Readers either copy the bytes out or
 * share them.
 */
#include <gtest/gtest.h>

#include "platform/clipboard.h"

using namespace qeLibrary::plat;

namespace {

class ClipboardTest : public ::testing::Test {
 protected:
  // The instance outlives each test, so contents left by one would be seen by the next.
  void SetUp() override { Clipboard::Instance().Reset(); }
  Clipboard& clip = Clipboard::Instance();
};

TEST_F(ClipboardTest, TextBitmapAndSvgSideBySide) {
  uint32_t svg = clip.RegisterFormat("image/svg+xml");
  EXPECT_GE(svg, 0xC000u);
  EXPECT_EQ(clip.RegisterFormat("IMAGE/SVG+XML"), svg);
  EXPECT_NE(clip.RegisterFormat("text/html"), svg);
  EXPECT_EQ(clip.RegisterFormat(""), 0u);
  EXPECT_EQ(clip.FormatName(svg), "image/svg+xml");

  ClipBitmap bmp{2, 1, {0xFF0000FFu, 0x80FFFFFFu}};
  ASSERT_TRUE(clip.Open());
  EXPECT_FALSE(clip.Open());  // one opener at a time
  EXPECT_TRUE(clip.Empty());
  EXPECT_TRUE(clip.SetData(kClipBitmap, EncodeBitmap(bmp)));
  EXPECT_TRUE(clip.SetData(svg, "<svg/>"));
  EXPECT_TRUE(clip.SetData(kClipText, std::string("hi") + '\0'));
  EXPECT_TRUE(clip.Close());
  EXPECT_FALSE(clip.SetData(kClipText, "late"));  // closed

  // The data was set as bitmap, SVG, text, so the list doesn't follow the order of the SetData
  // calls.
  EXPECT_EQ(clip.Formats(), (std::vector<uint32_t>{kClipText, kClipBitmap, svg}));
  std::string bytes;
  ASSERT_TRUE(clip.GetData(kClipBitmap, bytes));
  ClipBitmap back;
  ASSERT_TRUE(DecodeBitmap(bytes, back));
  EXPECT_EQ(back, bmp);
  ASSERT_TRUE(clip.GetData(svg, bytes));
  EXPECT_EQ(bytes, "<svg/>");
  // Registering a name only yields a number; it puts no data under it.
  EXPECT_FALSE(clip.HasFormat(clip.RegisterFormat("text/html")));
}

TEST_F(ClipboardTest, ReplaceContentsSwapsEverythingAtOnce) {
  clip.ReplaceContents({{kClipText, std::string("old") + '\0'}});
  uint64_t seq = clip.Sequence();
  clip.Open();
  EXPECT_FALSE(clip.ReplaceContents({{kClipText, "x"}}));  // someone holds it open
  clip.Close();
  // Neither the refused replacement nor an open and close without changes moves the sequence
  // number.
  EXPECT_EQ(clip.Sequence(), seq);
  EXPECT_TRUE(clip.ReplaceContents({{kClipBitmap, EncodeBitmap({})}}));
  EXPECT_FALSE(clip.HasFormat(kClipText));
  EXPECT_TRUE(clip.HasFormat(kClipBitmap));
}

TEST(ClipBitmapTest, DecodeRejectsWrongSizes) {
  ClipBitmap b;
  EXPECT_FALSE(DecodeBitmap("", b));
  // A 1 by 1 bitmap takes 12 bytes: width, height and one pixel of 4 bytes each. One byte less
  // must be refused.
  std::string bytes = EncodeBitmap({1, 1, {7}});
  EXPECT_TRUE(DecodeBitmap(bytes, b));
  EXPECT_FALSE(DecodeBitmap(bytes.substr(0, bytes.size() - 1), b));
  bytes[0] = '\xFF';
  bytes[3] = '\xFF';  // width -1
  EXPECT_FALSE(DecodeBitmap(bytes, b));
}

TEST(ClipBitmapTest, BytesAreLittleEndianWhateverTheMachine) {
  // The length 16 is given because the literal contains zero bytes and would otherwise end at the
  // first.
  EXPECT_EQ(EncodeBitmap({2, 1, {0x11223344u, 0xA0B0C0D0u}}),
            std::string("\x02\0\0\0\x01\0\0\0\x44\x33\x22\x11\xD0\xC0\xB0\xA0", 16));
  ClipBitmap back;
  ASSERT_TRUE(DecodeBitmap(EncodeBitmap({2, 1, {0x11223344u, 0xA0B0C0D0u}}), back));
  EXPECT_EQ(back, (ClipBitmap{2, 1, {0x11223344u, 0xA0B0C0D0u}}));
}

TEST_F(ClipboardTest, SharedBytesOutliveTheirReplacement) {
  EXPECT_EQ(clip.Share(kClipBitmap), nullptr);
  const std::string picture = EncodeBitmap({1, 2, {5, 6}});
  ASSERT_TRUE(clip.Open());
  ASSERT_TRUE(clip.Empty());
  ASSERT_TRUE(clip.SetData(kClipBitmap, picture));
  ASSERT_TRUE(clip.Close());
  std::shared_ptr<const std::string> held = clip.Share(kClipBitmap);
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(*held, picture);
  // Replaced and emptied: the holder still has what it took.
  ASSERT_TRUE(clip.ReplaceContents({{kClipBitmap, EncodeBitmap({1, 1, {9}})}}));
  clip.Reset();
  EXPECT_EQ(*held, picture);
  // The clipboard has let go of the bytes, so the holder's pointer alone keeps them alive.
  EXPECT_EQ(clip.Share(kClipBitmap), nullptr);
}

}  // namespace
