// Print dialogs and the recording print device.
#include "platform/ui/print.h"
#include "ui_fixture.h"

namespace qeLibrary::plat::ui {
namespace {

using Printing = UiTest;

// The paper is 8 wide and 12 high; the second constructor argument turns it, so the page is 12
// wide.
TEST_F(Printing, DevicesRecordPagesAndFailOnRequest) {
  PrinterInfo small{"Small", 100, 8, 12};
  {
    PrintDevice d(small, true);
    ASSERT_TRUE(d.StartDoc("Board"));
    for (int p = 0; p < 2; ++p) {
      ASSERT_TRUE(d.StartPage());
      EXPECT_EQ(d.Page()->width, 12);  // landscape
      // The page number goes into the first byte, so the kept pages can be told apart: the second
      // must hold 1.
      d.Page()->pixels[0] = static_cast<uint8_t>(p);
      ASSERT_TRUE(d.EndPage());
    }
    EXPECT_TRUE(d.Pages().empty());  // kept only once the document is done
    ASSERT_TRUE(d.EndDoc());
    ASSERT_EQ(d.Pages().size(), 2u);
    EXPECT_EQ(d.Pages()[1].pixels[0], 1);
    // A pixel nobody drew on is white, so a page does not start out as zeroed memory.
    EXPECT_EQ(d.Pages()[1].Pixel(1, 1), 0xFFFFFFu);
  }
  struct Case {
    const char* name;
    PrintDevice::Step step;
    int32_t page;
    int32_t pagesBeforeFailure;
  };
  // The last column counts pages that were finished. A failing end of page 3 leaves 2, because
  // that page was started but never ended; a failing end of document comes after all 3.
  const Case cases[] = {
      {"start of document", PrintDevice::Step::StartDoc, 1, 0},
      {"start of page 2", PrintDevice::Step::StartPage, 2, 1},
      {"end of page 3", PrintDevice::Step::EndPage, 3, 2},
      {"end of document", PrintDevice::Step::EndDoc, 1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PrintDevice d(small);
    d.FailAt(c.step, c.page);
    int32_t pages = 0;
    bool ok = d.StartDoc("x");
    while (ok && pages < 3) {
      ok = d.StartPage() && d.EndPage();
      if (ok) ++pages;
    }
    if (ok) ok = d.EndDoc();
    EXPECT_FALSE(ok);
    EXPECT_EQ(pages, c.pagesBeforeFailure);
    // Abort must also work where StartDoc itself failed, and no finished page may be kept from a
    // broken document.
    d.Abort();
    EXPECT_TRUE(d.Pages().empty());
    EXPECT_FALSE(d.InDoc());
  }
}

TEST_F(Printing, DialogsPickKnownPrintersOnly) {
  SetPrinters({{"Office"}, {"Plotter", 600, 7000, 9900}});
  PrintSetup setup;
  ScriptAnswer(ModalKind::Print, kIdOk);
  EXPECT_TRUE(ShowPrintDialog(nullptr, setup));
  EXPECT_EQ(setup.printer, "Office");
  // Without a name the first printer was chosen; with one, the answer picks it from the list.
  ScriptAnswer(ModalKind::Print, kIdOk, "Plotter");
  EXPECT_TRUE(ShowPrintSetup(nullptr, setup));
  EXPECT_EQ(setup.printer, "Plotter");
  // An unknown name fails even though the dialog was answered with OK, and the setup keeps its
  // former printer.
  ScriptAnswer(ModalKind::Print, kIdOk, "Nowhere");
  EXPECT_FALSE(ShowPrintDialog(nullptr, setup));
  EXPECT_EQ(setup.printer, "Plotter");
  EXPECT_FALSE(ShowPrintDialog(nullptr, setup));  // headless, no answer: cancelled
  SetPrinters({{"Recording printer"}});
}

}  // namespace
}  // namespace qeLibrary::plat::ui
