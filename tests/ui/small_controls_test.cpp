// Dialog header, font static, icon combo box, interface window and
// resource extraction.
#include <algorithm>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/resources.h"
#include "platform/ui/dialog.h"
#include "platform/ui/widget.h"
#include "platform/window.h"
#include "support/msg_capture.h"
#include "ui/dialog_fixture.h"
#include "ui/CDialogHeader.h"
#include "ui/CFontStatic.h"
#include "ui/CInterfaceWnd.h"
#include "ui/qeExtractResourceToFile.h"
#include "ui/qeIconComboBox.h"

namespace {

using namespace qeLibrary;
namespace fs = std::filesystem;

class SmallControls : public KitDialogTest {
 protected:
  void SetUp() override {
    KitDialogTest::SetUp();
    // Makes the dialog 300 wide and 200 high; the header's expected sizes below are worked out
    // from these two numbers.
    dialog->SetRect(plat::WindowRect{100, 100, 400, 300});
  }
};

TEST_F(SmallControls, HeaderGrowsToItsMinimumAndPushesTheDialogDown) {
  auto* ok = dialog->Add<plat::ui::Widget>("Button", dialog.get(), 1);
  auto* list = dialog->Add<plat::ui::Widget>("ListBox", dialog.get(), 2);
  ok->SetRect(plat::WindowRect{200, 160, 280, 185});
  list->SetRect(plat::WindowRect{10, 10, 180, 150});
  CDialogHeader header;
  header.m_strTitle = "Tip of the Day";
  // The wanted 35 is less than the content needs, so the larger of the icon's and the text's
  // minimum wins.
  header.SetHeaderHeight(35);
  // 32-pixel icon: 32 + 1 + 2 x 7 = 47 beats 15 + 13 + 1 + 14 + 2 = 45.
  EXPECT_EQ(header.GetHeaderHeight(), 47);
  // With a 16-pixel icon the icon column needs only 16 + 1 + 14 = 31, so the text's 45 decides.
  header.m_nIconHeight = 16;
  header.SetHeaderHeight(35);
  EXPECT_EQ(header.GetHeaderHeight(), 45);
  header.m_nIconHeight = 32;
  header.SetHeaderHeight(35);

  header.Attach(nullptr);  // nothing happens without a dialog
  header.MoveControls(nullptr);
  EXPECT_EQ(header.Window(), nullptr);
  // Fixed metrics make the pixel positions below independent of the fonts installed on the
  // machine.
  header.SetTextEngine(plat::CreateFixedTextEngine());
  header.Attach(dialog.get());
  header.MoveControls(dialog.get());
  // 200 + 47 = 247: the dialog grows by the header's height. Its top stays at 100, so the growth
  // is at the lower edge.
  EXPECT_EQ(dialog->Rect().bottom - dialog->Rect().top, 247);
  EXPECT_EQ(dialog->Rect().top, 100);
  ASSERT_NE(header.Window(), nullptr);
  // The header starts one pixel outside the dialog at the left and top. With 47 pixels of height
  // and 300 of width it ends at 46 and 299.
  EXPECT_EQ(header.Window()->Rect().left, -1);
  EXPECT_EQ(header.Window()->Rect().top, -1);
  EXPECT_EQ(header.Window()->Rect().bottom, 46);
  EXPECT_EQ(header.Window()->Rect().right, 299);
  // The controls move down by the same 47 and keep their size: 160 becomes 207, 185 becomes 232,
  // and the list's 10 becomes 57.
  EXPECT_EQ(ok->Rect().top, 207);
  EXPECT_EQ(ok->Rect().bottom, 232);
  EXPECT_EQ(list->Rect().top, 57);

  // The title sits right of the icon column, 15 down, in the bold face.
  ASSERT_TRUE(header.Window()->Paint());
  const plat::WindowRect t = header.TitleRect();
  EXPECT_EQ(t.left, 10 + 7 + 32);
  EXPECT_EQ(t.top, 15);
  EXPECT_EQ(t.bottom, 30);
  const plat::ui::Bitmap& p = header.Picture();
  EXPECT_EQ(p.Pixel(t.left + 1, t.top + 5), 0x000000u);  // first letter, fixed-metrics box
  EXPECT_EQ(p.Pixel(t.left - 1, t.top + 5), 0xF0F0F0u);
  EXPECT_EQ(p.Pixel(0, 20), 0xF0F0F0u);  // the fill covers the lit edge
  EXPECT_EQ(p.Pixel(p.width - 1, 20), 0xA0A0A0u);  // the shaded edge stays
  EXPECT_EQ(header.Window()->Prop("text.shown"), "Tip of the Day");
}

TEST_F(SmallControls, FontStaticDrawsAtExactPixels) {
  CFontStatic heading(dialog.get(), 5, "Keys", plat::WindowRect{10, 10, 110, 35});
  heading.SetHeadingStyle();
  heading.SetTextEngine(plat::CreateFixedTextEngine());
  ASSERT_TRUE(heading.Paint());
  // 15 pixels high: characters 7 wide, a 12-pixel ink box; centred in 25.
  ASSERT_EQ(heading.TextBoxes().size(), 1u);
  EXPECT_EQ(heading.TextBoxes()[0].left, 7);
  // (25 - 15) / 2 = 5. The 12 rows of ink then cover rows 5 to 16, which is why rows 4 and 17 are
  // checked for background.
  EXPECT_EQ(heading.TextBoxes()[0].top, 5);
  const plat::ui::Bitmap& p = heading.Picture();
  EXPECT_EQ(p.Pixel(8, 5), 0x6A6A6Au);   // ink starts one pixel into the first cell
  EXPECT_EQ(p.Pixel(7, 5), 0xEBEBEBu);   // the margin is background
  EXPECT_EQ(p.Pixel(8, 4), 0xEBEBEBu);
  EXPECT_EQ(p.Pixel(8, 16), 0x6A6A6Au);  // 12 rows of ink
  EXPECT_EQ(p.Pixel(8, 17), 0xEBEBEBu);

  // Without single line the text wraps at word boundaries.
  CFontStatic title(dialog.get(), 6, "Did you know that", plat::WindowRect{0, 0, 80, 60});
  title.SetTitleStyle();
  // Set after the title style, so that nothing the style chooses can replace it.
  title.m_nFontHeight = 10;  // 5 pixels a character: 16 characters a line
  title.SetTextEngine(plat::CreateFixedTextEngine());
  ASSERT_TRUE(title.Paint());
  ASSERT_EQ(title.TextBoxes().size(), 2u);
  EXPECT_EQ(title.TextBoxes()[0].right, 12 * 5);  // "Did you know" fills 60 of 80 pixels
  EXPECT_EQ(title.TextBoxes()[1].top, 10);
}

// An engine that can make no font at all.
struct NoFontEngine : plat::TextEngine {
  bool SelectFont(const std::string&, int32_t, int32_t) override { return false; }
  plat::TextExtent Measure(const std::string&) override { return {}; }
  // Draws nothing, so ink found in a picture made with this engine must come from the fallback.
  void Draw(const plat::TextSurface&, int32_t, int32_t, const std::string&, uint8_t, uint8_t, uint8_t) override {}
  std::string Describe() const override { return "none"; }
};

TEST_F(SmallControls, FontStaticWithoutItsFontLogsOnceAndStillDraws) {
  qeTest::MsgCapture capture;
  CFontStatic label(dialog.get(), 7, "Layers", plat::WindowRect{0, 0, 100, 20});
  label.m_crText = 0xFF0000;
  label.SetTextEngine(std::make_unique<NoFontEngine>());
  for (int i = 0; i < 3; ++i) {
    // Asks for a new drawing in each round, so one message in total means the missing font is
    // reported once per control and not once per paint.
    label.Invalidate();
    ASSERT_TRUE(label.Paint());
  }
  EXPECT_EQ(capture.count(), 1u);
  EXPECT_TRUE(capture.Contains("static control fonts"));
  EXPECT_EQ(label.Picture().Pixel(1, 2), 0xFF0000u);  // the fallback face drew it
  EXPECT_TRUE(plat::ui::ModalHistory().empty());   // no box
}

TEST_F(SmallControls, FontStaticItalicLeansAndBoldIsHeavier) {
  // Stems of "lll": their ink's mean x in the top and bottom thirds, and
  // how many pixels are dark.
  struct Ink {
    double lean = 0;
    int64_t dark = 0;
  };
  // Works in two passes. The first finds the top and bottom rows that hold ink; the second counts
  // the dark pixels and averages their x in the upper and the lower third. The lean is upper mean
  // minus lower mean, so a positive value leans right.
  auto ink = [](const plat::ui::Bitmap& b) {
    Ink out;
    // Starting values for an empty picture: first stays below last, the second pass does not run,
    // and both lean and dark remain 0.
    int32_t first = b.height, last = -1;
    for (int32_t y = 0; y < b.height; ++y)
      for (int32_t x = 0; x < b.width; ++x)
        if (b.Pixel(x, y) < 0x808080u) first = std::min(first, y), last = std::max(last, y);
    // Whole rows only: ink 29 rows high gives thirds of 9, and the rows between them count for
    // darkness but not for the lean.
    const int32_t third = (last - first + 1) / 3;
    double top = 0, bottom = 0;
    int64_t nt = 0, nb = 0;
    for (int32_t y = first; y <= last; ++y)
      for (int32_t x = 0; x < b.width; ++x)
        if (b.Pixel(x, y) < 0x808080u) {
          ++out.dark;
          if (y < first + third) top += x, ++nt;
          if (y > last - third) bottom += x, ++nb;
        }
    // A third without ink counts as 0, which avoids a division by zero.
    out.lean = (nt ? top / nt : 0) - (nb ? bottom / nb : 0);
    return out;
  };
  struct Case {
    bool bold, italic;
  } const cases[] = {{false, false}, {false, true}, {true, false}, {true, true}};
  // Filled in the order of the cases: 0 plain, 1 italic, 2 bold, 3 bold and italic.
  std::vector<Ink> seen;
  for (const Case& c : cases) {
    // No text engine is set here, unlike in the tests above, so the control draws with its own
    // default one.
    CFontStatic label(dialog.get(), 8, "lll", plat::WindowRect{0, 0, 120, 50});
    label.m_nFontHeight = 40;
    label.m_bBold = c.bold ? 1 : 0;
    label.m_bItalic = c.italic ? 1 : 0;
    label.Invalidate();
    ASSERT_TRUE(label.Paint());
    seen.push_back(ink(label.Picture()));
  }
  EXPECT_NEAR(seen[0].lean, 0.0, 1.0);  // upright
  EXPECT_GT(seen[1].lean, 3.0);          // italic leans right, never upright
  EXPECT_GT(seen[3].lean, 3.0);
  // Bold must have over a quarter more dark pixels than the same slant in normal weight. The
  // product comes first, since 5 / 4 alone would be 1 in whole numbers.
  EXPECT_GT(seen[2].dark, seen[0].dark * 5 / 4);
  EXPECT_GT(seen[3].dark, seen[1].dark * 5 / 4);
}

TEST_F(SmallControls, IconComboKeepsOneImagePerEntry) {
  qeTest::MsgCapture capture;
  qeIconComboBox combo(dialog.get(), 9);
  // Images are numbered from icon 40 on, so an entry's icon is 40 plus its image: entry 1 with
  // image 2 gives 42.
  combo.SetImageList(40, 16, 16);
  for (const char* t : {"Portrait", "Landscape", "Auto"}) combo.AddString(t);
  ASSERT_TRUE(combo.SetItemImage(1, 2));
  ASSERT_TRUE(combo.SetItemImage(2, 1));
  EXPECT_EQ(combo.ItemIcon(1), 42);
  // A wrong index is refused and logged; nothing changes.
  EXPECT_FALSE(combo.SetItemImage(3, 5));
  // Valid entries are 0 to 2 here. The index 3 just past the end and this negative one each add a
  // message, which makes the two counted next.
  EXPECT_FALSE(combo.SetItemImage(-1, 5));
  EXPECT_EQ(capture.count(), 2u);
  EXPECT_EQ(combo.GetItemImage(2), 1);
  // Refilled: image 0 for every entry until set again.
  combo.ResetContent();
  combo.AddString("A4");
  combo.AddString("Letter");
  EXPECT_EQ(combo.GetItemImage(0), 0);
  EXPECT_EQ(combo.GetItemImage(1), 0);
  EXPECT_EQ(combo.ItemIcon(1), 40);
  // Entries removed behind its back: the images start again at 0.
  combo.ComboBox::ResetContent();
  combo.ComboBox::AddString("Tabloid");
  combo.SyncImages();
  EXPECT_EQ(combo.GetItemImage(0), 0);
  // Only one entry is left, and -1 is the answer for an entry that does not exist.
  EXPECT_EQ(combo.GetItemImage(1), -1);
  auto [w, h] = combo.MeasureItem();
  // 3 pixels above and below an image of 16 make 22.
  EXPECT_EQ(h, 2 * 3 + 16);
  EXPECT_EQ(w, 16 + 6 + plat::ui::MeasureTextWidth("Segoe UI", 15, "Image 99") + 3);
}

TEST_F(SmallControls, InterfaceWindowSizesItsContent) {
  CInterfaceWnd pane;
  // Without a parent there is no window, and the refusal leaves the pane usable: the next call
  // creates it.
  EXPECT_FALSE(pane.Create(plat::WindowRect{0, 0, 10, 10}, nullptr, 3));
  ASSERT_TRUE(pane.Create(plat::WindowRect{5, 5, 205, 105}, dialog.get(), 3));
  // A second Create on a living window is refused; the checks that follow still work with the
  // first one.
  EXPECT_FALSE(pane.Create(plat::WindowRect{5, 5, 205, 105}, dialog.get(), 3));
  EXPECT_EQ(pane.Window()->Text(), "");
  EXPECT_TRUE(pane.Window()->Visible());
  pane.MoveWindow(plat::WindowRect{5, 5, 150, 80});  // no content: nothing else moves
  plat::ui::Widget content("Tree", pane.Window(), 4);
  content.SetRect(plat::WindowRect{2, 3, 50, 50});
  pane.m_pContent = &content;
  // The content takes the pane's full size, 305 - 5 = 300 by 125 - 5 = 120, but keeps its own
  // corner at 2, 3.
  pane.MoveWindow(plat::WindowRect{5, 5, 305, 125});
  EXPECT_EQ(content.Rect().left, 2);
  EXPECT_EQ(content.Rect().top, 3);
  EXPECT_EQ(content.Rect().right - content.Rect().left, 300);
  EXPECT_EQ(content.Rect().bottom - content.Rect().top, 120);
}

TEST_F(SmallControls, ExtractedResourceMatchesOrLeavesNoFile) {
  const fs::path dir = fs::temp_directory_path() / "dg1_extract";
  fs::remove_all(dir);
  fs::create_directories(dir);
  // The length is given because the third byte is zero; without it the string would end after
  // "GZ". The bytes check that the resource is copied as binary data and not as text.
  std::string bytes("GZ\0\x01\xFFtail", 9);
  plat::RegisterResource(344, "FILE", bytes);
  const std::string out = (dir / "gzip").string();
  ASSERT_TRUE(qeExtractResourceToFile("FILE", out, 344));
  std::ifstream in(out, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  EXPECT_EQ(s.str(), bytes);
  const std::string missing = (dir / "tar").string();
  // Nothing was registered under 386 here. The call must fail without leaving even an empty file,
  // which a caller could take for a valid one.
  EXPECT_FALSE(qeExtractResourceToFile("FILE", missing, 386));
  EXPECT_FALSE(fs::exists(missing));
  // The registration is not tied to the fixture, so it is taken back here to keep it from later
  // tests.
  plat::UnregisterResource(344, "FILE");
  fs::remove_all(dir);
}

}  // namespace
