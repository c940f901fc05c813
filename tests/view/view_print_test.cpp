// Printing a design view: jobs filled here run on a thread of their own
// against the recording printer, as the print dialog runs them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <regex>

#include "geometry/qeUnits.h"
#include "model/qeMgrObjCad.h"
#include "model/qeSchematic.h"
#include "model/qeTypeCodes.h"
#include "platform/process.h"
#include "platform/thread.h"
#include "platform/ui/pdf_print.h"
#include "platform/ui/print.h"
#include "support/msg_capture.h"
#include "tests/view/view_fixture.h"
#include "view/qePrintJob.h"

namespace qeTest {
namespace {

using plat::ui::PrintDevice;
using plat::ui::PrinterInfo;

// Runs print jobs for boards and schematics and checks what reaches the printer. A test fills a
// job with its size, mode and the layers or sheets of each page, opens a document on a device and
// runs the job on a print thread; on success the test itself ends the document. The recording
// device keeps pages, copies, texts and calls, from which placement, tiling, headers, cancelling
// and failures are verified. The PDF device is tested by rendering its output back to pixels, and
// on its own for text and aborting. Board pages name layers, such as the two constants here, while
// schematic pages name sheet numbers.
constexpr uint32_t kTop = 1, kInner = 2;

// Runs the job on a print thread and waits for it.
bool PrintOnThread(qePCBView& view, qePrintJob& job, plat::ui::PrinterDC& dc) {
  plat::Thread thread;
  // The result of PrintJob travels out as the exit code, 1 for success and 0 for failure. The
  // lambda holds references to the caller's objects, which stay valid because the join below waits
  // without a limit.
  EXPECT_TRUE(thread.Start([&](const plat::StopToken&) -> uint32_t { return view.PrintJob(&job, &dc) ? 1 : 0; }));
  EXPECT_TRUE(thread.Join(-1));
  return thread.ExitCode() == 1;
}

// Makes the printable area equal to the page, so that expected positions need no margins.
void SizeJob(qePrintJob& job, int32_t dpi, int32_t width, int32_t height) {
  job.resolution = dpi;
  job.pageWidth = job.areaWidth = width;
  job.pageHeight = job.areaHeight = height;
}

// A schematic of two sheets (numbers 1 and 2) with frames in inches.
struct SheetFixture {
  qeSchematic schematic;
  SheetFixture(const qeRect& frame1, const qeRect& frame2) {
    const qeRect frames[2] = {frame1, frame2};
    for (int32_t i = 0; i < 2; ++i) {
      // The sheet is handed to the schematic by raw pointer, and the fixture keeps no copy of it.
      auto* sheet = new qeSchSheet();
      // Sheet numbers start at 1, and jobs refer to sheets by these numbers.
      sheet->SetNumber(i + 1);
      sheet->SetFrameRect(frames[i]);
      schematic.AddSheet(sheet);
    }
  }
};

// Gives each test a loaded board view and a second view that shows a two-sheet schematic. Both are
// built anew for each test, so changes to their members do not carry over.
class PrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    board = LoadedView(frame, 2000);
    schematicView = std::make_unique<qePCBView>();
    schematicView->SetFrame(&frame);
    schematicView->UseFixedText(true);
    // The view only borrows the schematic, which is a member of this fixture.
    schematicView->m_schematic = &sheets.schematic;
  }
  // Takes the borrowed schematic back before the view and the sheets are destroyed.
  void TearDown() override { schematicView->m_schematic = nullptr; }

  // Declared first and therefore destroyed last: both views hold its address.
  RecordingFrame frame;
  std::unique_ptr<qePCBView> board;
  SheetFixture sheets{qeRect(0, 0, 11, 8.5), qeRect(0, 0, 17, 11)};
  std::unique_ptr<qePCBView> schematicView;
};

// A resolution at which `mils` of board come out near `pixels` pixels.
int32_t DpiFor(double mils, int32_t pixels) { return std::max(1, static_cast<int32_t>(pixels * 1000.0 / mils)); }

// The world area a board page of the listed layers covers at Fit.
qeRect LayerArea(qePCBView& view, std::initializer_list<uint32_t> layers) {
  qeRect area;
  bool found = false;
  for (uint32_t layer : layers) {
    qeRect r;
    // A layer without an extent adds nothing to the area.
    if (!view.GetBoardPtr()->GetLayerExtent(static_cast<int32_t>(layer), r, qeTransform(), false)) continue;
    // The first extent replaces the default rectangle and is not merged with it, since that would
    // pull the default's corners into the area. If no layer has an extent, the default rectangle
    // is returned.
    if (found)
      area.Extend(r);
    else
      area = r;
    found = true;
  }
  return area;
}

TEST_F(PrintTest, PlacesPicturesByModeAndKeepsTheColourMode) {
  struct Case {
    const char* name;
    bool schematic;
    int32_t actual;
    int32_t colour;
  };
  const Case cases[] = {
      {"board, Fit, colour", false, 0, qePrintJob::kColor},
      {"board, Fit, grayscale", false, 0, qePrintJob::kGrayscale},
      {"board, Actual Size, black and white", false, 1, qePrintJob::kBlackAndWhite},
      {"board, Actual Size, colour", false, 1, qePrintJob::kColor},
      {"schematic, Fit, grayscale", true, 0, qePrintJob::kGrayscale},
      {"schematic, Fit, black and white", true, 0, qePrintJob::kBlackAndWhite},
      {"schematic, Actual Size, colour", true, 1, qePrintJob::kColor},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qePCBView& view = c.schematic ? *schematicView : *board;
    // Actual Size prints at a resolution that fits the picture on the page.
    const int32_t dpi = !c.actual ? 100 : c.schematic ? 40 : DpiFor(board->GetExtentRect().GetWidth(), 600);
    qePrintJob job;
    SizeJob(job, dpi, 850, 1100);
    job.actualSize = c.actual;
    job.colorMode = c.colour;
    job.pageCount = 2;
    if (c.schematic) {
      job.AddToPage(1, 1);
      job.AddToPage(2, 2);
    } else {
      job.AddToPage(1, kTop);
      // Page 2 takes two layers, so a page with several entries is covered as well.
      job.AddToPage(2, kInner);
      job.AddToPage(2, kTop);
    }
    PrintDevice dc(PrinterInfo{"rec", 100, 850, 1100});
    ASSERT_TRUE(dc.StartDoc("job"));
    ASSERT_TRUE(PrintOnThread(view, job, dc));
    ASSERT_TRUE(dc.EndDoc());
    ASSERT_EQ(dc.Pages().size(), 2u);
    ASSERT_EQ(dc.Copies().size(), 2u);
    // Both counters stand at -1 whenever no job is running.
    EXPECT_EQ(view.m_printPageCurrent.load(), -1);
    EXPECT_EQ(view.m_printPageTotal.load(), -1);

    for (int32_t page = 0; page < 2; ++page) {
      const PrintDevice::Copy& copy = dc.Copies()[static_cast<size_t>(page)];
      // The expected picture: the page's area at the mode's scale.
      qeRect area;
      if (c.schematic) {
        area = *sheets.schematic.FindSheet(page + 1)->GetFrameRect();
        // Grows the frame by 3 percent a side: 11 x 8.5 inches become 11.66 x 9.01.
        area.Inflate(3, 3, 1);
      } else {
        // Fit uses one area for the whole job: page 1 lists only the top layer, yet it is scaled
        // by the union of both layers, so the pages keep a common scale.
        area = c.actual ? board->GetExtentRect() : LayerArea(*board, {kTop, kInner});
      }
      const double aw = area.GetWidth(), ah = area.GetHeight();
      // At Actual Size a schematic unit is an inch, so the dpi is the scale, while a board unit is
      // a mil, a thousandth of that. At Fit the tighter direction decides: for 11.66 x 9.01 inches
      // it is 850 / 11.66 = 72.9 and not 1100 / 9.01 = 122.
      const double scale = c.actual ? (c.schematic ? dpi : dpi / 1000.0) : std::min(850.0 / aw, 1100.0 / ah);
      EXPECT_EQ(copy.sourceWidth, static_cast<int32_t>(std::trunc(aw * scale)));
      EXPECT_EQ(copy.sourceHeight, static_cast<int32_t>(std::trunc(ah * scale)));
      // Actual Size starts at the fixed corner (5, 5), while Fit centres the picture. For the
      // first sheet the height is 656, so y is 550 - 328 = 222.
      if (c.actual) {
        EXPECT_EQ(copy.x, 5);
        EXPECT_EQ(copy.y, 5);
      } else {
        EXPECT_EQ(copy.x, static_cast<int32_t>(std::trunc(850 * 0.5 - copy.sourceWidth * 0.5)));
        EXPECT_EQ(copy.y, static_cast<int32_t>(std::trunc(1100 * 0.5 - copy.sourceHeight * 0.5)));
      }
      EXPECT_EQ(copy.w, copy.sourceWidth);
      EXPECT_EQ(copy.h, copy.sourceHeight);
      EXPECT_EQ(copy.sx, 0);
      EXPECT_EQ(copy.sy, 0);

      // Every pixel keeps to the colour mode, and something was drawn.
      const plat::ui::Bitmap& bitmap = dc.Pages()[static_cast<size_t>(page)];
      int32_t inked = 0, coloured = 0, offMode = 0;
      for (int32_t y = 0; y < bitmap.height; ++y)
        for (int32_t x = 0; x < bitmap.width; ++x) {
          const uint32_t p = bitmap.Pixel(x, y);
          // Equal channels mean grey, so a pixel with unequal ones counts as coloured. Black and
          // white is stricter and allows just the two extreme values.
          const uint32_t r = p >> 16, g = (p >> 8) & 0xFF, b = p & 0xFF;
          if (p != 0xFFFFFF) ++inked;
          if (r != g || g != b) ++coloured;
          if (c.colour == qePrintJob::kBlackAndWhite && p != 0 && p != 0xFFFFFF) ++offMode;
        }
      EXPECT_GT(inked, 0);
      if (c.colour != qePrintJob::kColor) {
        EXPECT_EQ(coloured, 0);
      }
      // Colour is demanded only of the board; the schematic's pages need only have ink.
      if (c.colour == qePrintJob::kColor && !c.schematic) {
        EXPECT_GT(coloured, 0);
      }
      EXPECT_EQ(offMode, 0);
    }
  }
}

// The number of tiles is the whole quotient plus one, even when the division is exact: 848 / 424 =
// 2 gives three across. Downwards 6.25 inches grow to 6.625, which is 424 pixels and less than the
// 500 of the area, so one row is enough.
TEST_F(PrintTest, ActualSizeTilesAPictureTwiceTheAreaIntoThreeAcross) {
  // At 64 dpi a 12.5-inch frame grown by 3 % a side is 13.25 inches: 848
  // pixels, exactly twice the area width of 424.
  SheetFixture wide{qeRect(0, 0, 12.5, 6.25), qeRect(0, 0, 1, 1)};
  schematicView->m_schematic = &wide.schematic;
  qePrintJob job;
  SizeJob(job, 64, 424, 500);
  job.actualSize = 1;
  job.pageCount = 1;
  job.printPageName = 1;
  job.pageNames.Add("Sheet 1");
  job.AddToPage(1, 1);
  PrintDevice dc(PrinterInfo{"rec", 64, 424, 500});
  ASSERT_TRUE(dc.StartDoc("job"));
  std::vector<int32_t> totals;
  // Reads the total while the job runs, since it is back at -1 afterwards. It counts printed
  // sheets of paper, 3, and not the single page of the job. The vector needs no lock, because it
  // is read only after the print thread has been joined.
  dc.SetPageHook([&](PrintDevice::Step step, int32_t) {
    if (step == PrintDevice::Step::StartPage) totals.push_back(schematicView->m_printPageTotal.load());
  });
  ASSERT_TRUE(PrintOnThread(*schematicView, job, dc));
  // The wide schematic is a local of this test, so the view is pointed back at the fixture's
  // sheets.
  schematicView->m_schematic = &sheets.schematic;
  ASSERT_TRUE(dc.EndDoc());
  ASSERT_EQ(dc.Pages().size(), 3u);
  EXPECT_EQ(totals, (std::vector<int32_t>{3, 3, 3}));
  // Two tiles carry the picture, each from its own corner, at (5, 5); the
  // third is empty; only the first has the header.
  ASSERT_EQ(dc.Copies().size(), 2u);
  for (int32_t i = 0; i < 2; ++i) {
    const PrintDevice::Copy& copy = dc.Copies()[static_cast<size_t>(i)];
    EXPECT_EQ(copy.page, i + 1);
    EXPECT_EQ(copy.x, 5);
    EXPECT_EQ(copy.y, 5);
    EXPECT_EQ(copy.w, 424);
    EXPECT_EQ(copy.h, 424);
    // A tile is rendered by itself (with a small margin for its seams).
    EXPECT_LE(copy.sourceWidth, 424 + 64);
    EXPECT_LE(copy.sourceHeight, 424 + 64);
  }
  ASSERT_EQ(dc.Texts().size(), 1u);
  EXPECT_EQ(dc.Texts()[0].page, 1);
  int32_t inkOnThird = 0;
  // An untouched page consists of 0xFF bytes throughout, so any other byte is ink.
  for (uint8_t byte : dc.Pages()[2].pixels) inkOnThird += byte != 0xFF;
  EXPECT_EQ(inkOnThird, 0);
}

TEST_F(PrintTest, TilesAndBandsDrawnOneByOneMatchThePictureDrawnWhole) {
  // Narrows the extent to the top layer; Actual Size takes its picture from this rectangle.
  board->m_extentRect = LayerArea(*board, {kTop});
  const int32_t dpi = DpiFor(board->m_extentRect.GetWidth(), 700);
  // Prints the same picture each time; only the area, which sets the tiling, and the byte limit of
  // a band change between runs.
  auto run = [&](int32_t areaWidth, int32_t areaHeight, PrintDevice& dc, int64_t bandBytes = 32 << 20) {
    board->m_printBandBytes = bandBytes;
    qePrintJob job;
    job.resolution = dpi;
    job.pageWidth = job.areaWidth = areaWidth;
    job.pageHeight = job.areaHeight = areaHeight;
    job.actualSize = 1;
    job.pageCount = 1;
    job.AddToPage(1, kTop);
    EXPECT_TRUE(dc.StartDoc("job"));
    EXPECT_TRUE(PrintOnThread(*board, job, dc));
    EXPECT_TRUE(dc.EndDoc());
  };
  // A page of 2000 x 2000 holds the picture of about 700 pixels across in one tile, which makes it
  // the reference.
  PrintDevice whole(PrinterInfo{"rec", 100, 2000, 2000});
  run(2000, 2000, whole);
  ASSERT_EQ(whole.Pages().size(), 1u);
  const int32_t w = whole.Copies()[0].sourceWidth, h = whole.Copies()[0].sourceHeight;
  ASSERT_GT(w, 150);
  ASSERT_GT(h, 100);
  // The added pixel keeps the division from coming out even, which would cost an extra tile. With
  // w = 699, tiles of 233 would make four across, while 234 makes three.
  const int32_t tw = w / 3 + 1, th = h / 2 + 1;  // three across, two down
  PrintDevice tiled(PrinterInfo{"rec", 100, 2000, 2000});
  run(tw, th, tiled);
  ASSERT_EQ(tiled.Pages().size(), 6u);
  int32_t differing = 0, inked = 0;
  // Tiles are printed column by column, from top to bottom within each: page 1 is the lower tile
  // of the first column and page 2 the upper one of the second.
  for (int32_t col = 0, page = 0; col < 3; ++col)
    for (int32_t row = 0; row < 2; ++row, ++page) {
      const plat::ui::Bitmap& p = tiled.Pages()[static_cast<size_t>(page)];
      // The last column and row are only partly filled, so the comparison ends at the edge of the
      // picture.
      for (int32_t y = 0; y < th && row * th + y < h; ++y)
        for (int32_t x = 0; x < tw && col * tw + x < w; ++x) {
          // Both pages place their picture at (5, 5), so the tile's origin is added on the side of
          // the whole picture only.
          const uint32_t expected = whole.Pages()[0].Pixel(5 + col * tw + x, 5 + row * th + y);
          differing += p.Pixel(5 + x, 5 + y) != expected;
          inked += expected != 0xFFFFFF;
        }
    }
  EXPECT_GT(inked, 1000);
  EXPECT_EQ(differing, 0);

  // Bands of 16 rows give the same page.
  PrintDevice banded(PrinterInfo{"rec", 100, 2000, 2000});
  // A limit of one byte forces the smallest band.
  run(2000, 2000, banded, 1);
  ASSERT_EQ(banded.Pages().size(), 1u);
  // One copy is made for each band, rounded up: 400 rows make 25 copies and 401 rows make 26.
  EXPECT_EQ(banded.Copies().size(), static_cast<size_t>((h + 15) / 16));
  EXPECT_TRUE(banded.Pages()[0].pixels == whole.Pages()[0].pixels);
  board->m_printBandBytes = 32 << 20;
}

// The page shows the layers as they are: a selection on the screen (the
// planes under every trace among it) leaves the printed page unchanged.
TEST_F(PrintTest, ASelectionLeavesThePageAsItIs) {
  board->m_extentRect = LayerArea(*board, {kTop, kInner});
  // Prints the same two-layer page afresh on each call, so the selection is the only difference
  // between two results.
  auto print = [&] {
    qePrintJob job;
    SizeJob(job, DpiFor(board->m_extentRect.GetWidth(), 500), 600, 600);
    job.actualSize = 1;
    job.pageCount = 1;
    job.AddToPage(1, kTop);
    job.AddToPage(1, kInner);
    PrintDevice dc(PrinterInfo{"rec", 100, 600, 600});
    EXPECT_TRUE(dc.StartDoc("job"));
    EXPECT_TRUE(PrintOnThread(*board, job, dc));
    EXPECT_TRUE(dc.EndDoc());
    // An empty bitmap stands for a job that printed no page; the check for pixels below then
    // fails, so two missing pages cannot count as equal.
    return dc.Pages().empty() ? plat::ui::Bitmap() : dc.Pages()[0];
  };
  const plat::ui::Bitmap plain = print();
  qeMgrObjCad& lists = board->GetBoardPtr()->GetSelectionManager();
  const qeContainerVector<qeCadPcb*>& children = board->GetBoardPtr()->GetChildren();
  // Marks the filled areas with mode 1, the same mode that shows as a selection on the screen.
  for (int32_t i = 0; i < children.GetCount(); ++i)
    if (children.GetAt(i)->GetTypeCode() == QE_TYPE_NETFILL) lists.SetObjectMode(children.GetAt(i), true, 1);
  const plat::ui::Bitmap selected = print();
  lists.ClearSelection();
  ASSERT_FALSE(plain.pixels.empty());
  EXPECT_TRUE(selected.pixels == plain.pixels);
}

TEST_F(PrintTest, UnitCodesScaleByTheUnitTable) {
  // Pixels per unit at 100 dpi by the unit's length; code 4, like 6, is a
  // hundredth of an inch.
  const double perUnit[QE_UNIT_COUNT] = {100 / 1000.0,    100 / 25.4,       100.0,
                                         100 / 25.4 * 10, 100 / 100.0,      100 / 25.4 / 1000,
                                         100 / 100.0,     100 / 25.4 / 1e5, (100 / 25.4 * 2 / 3) * 1e-6};
  // Runs one step past the table on purpose, to cover the first code that has no entry.
  for (int32_t unit = 0; unit <= QE_UNIT_COUNT; ++unit) {
    SCOPED_TRACE(unit);
    board->GetBoardPtr()->SetUnit(unit);
    const double scale = unit < QE_UNIT_COUNT ? perUnit[unit] : 1.0;
    // An extent that the unit's scale makes 400 x 300 pixels.
    board->m_extentRect = qeRect(0, 0, 400 / scale, 300 / scale);
    qePrintJob job;
    SizeJob(job, 100, 600, 600);
    job.actualSize = 1;
    job.pageCount = 1;
    job.AddToPage(1, kTop);
    // The device's page is smaller than the picture, which does not matter here, as the checks
    // read the recorded source size and no pixels.
    PrintDevice dc(PrinterInfo{"rec", 100, 50, 50});
    ASSERT_TRUE(dc.StartDoc("job"));
    const bool printed = PrintOnThread(*board, job, dc);
    if (unit == QE_UNIT_COUNT) {
      EXPECT_FALSE(printed) << "a code outside the table fails";
      EXPECT_TRUE(dc.Copies().empty());
      continue;
    }
    ASSERT_TRUE(printed);
    ASSERT_EQ(dc.Copies().size(), 1u);
    // One pixel of tolerance covers the truncation of a size such as 399.9999.
    EXPECT_NEAR(dc.Copies()[0].sourceWidth, 400, 1);
    EXPECT_NEAR(dc.Copies()[0].sourceHeight, 300, 1);
  }
}

TEST_F(PrintTest, CancelBetweenPagesStopsBeforeTheNextPage) {
  qePrintJob job;
  SizeJob(job, 100, 300, 200);
  job.pageCount = 3;
  job.AddToPage(1, kTop);
  job.AddToPage(2, kInner);
  job.AddToPage(3, kTop);
  PrintDevice dc(PrinterInfo{"rec", 100, 300, 200});
  ASSERT_TRUE(dc.StartDoc("job"));
  // The print thread waits at the end of page 1 until the test thread has
  // looked at the counters and cancelled.
  std::mutex lock;
  std::condition_variable changed;
  bool atPageEnd = false, cancelled = false;
  dc.SetPageHook([&](PrintDevice::Step step, int32_t page) {
    // The hook is called for other steps and pages too; only the end of page 1 may block.
    if (step != PrintDevice::Step::EndPage || page != 1) return;
    std::unique_lock<std::mutex> hold(lock);
    atPageEnd = true;
    changed.notify_all();
    // Waiting gives up the mutex, which lets the test thread in, and the condition is tested again
    // after each wake-up.
    changed.wait(hold, [&] { return cancelled; });
  });
  plat::Thread thread;
  ASSERT_TRUE(thread.Start([&](const plat::StopToken&) -> uint32_t { return board->PrintJob(&job, &dc) ? 1 : 0; }));
  {
    std::unique_lock<std::mutex> hold(lock);
    // The condition also covers the case that the print thread got there first: its notification
    // is then past, but the flag is already set.
    changed.wait(hold, [&] { return atPageEnd; });
    EXPECT_EQ(board->m_printPageCurrent.load(), 1);
    EXPECT_EQ(board->m_printPageTotal.load(), 3);
    // Set while the print thread is still held at the end of page 1, so the flag is certain to be
    // up before page 2 could start.
    board->m_printAbort.store(true);
    cancelled = true;
    changed.notify_all();
  }
  ASSERT_TRUE(thread.Join(-1));
  EXPECT_EQ(thread.ExitCode(), 0u);
  // Cancelling adds no call of its own: neither StartPage 2 nor AbortDoc follows, and the document
  // is left open for the caller.
  EXPECT_EQ(dc.Calls(), (std::vector<std::string>{"StartDoc", "StartPage 1", "Copy 1", "EndPage 1"}));
  EXPECT_EQ(board->m_printPageCurrent.load(), -1);
  EXPECT_EQ(board->m_printPageTotal.load(), -1);
  EXPECT_FALSE(board->m_printAbort.load()) << "the flag is cleared for the next job";
}

TEST_F(PrintTest, MissingSheetIsSkippedAndHeadersFollowTheOptions) {
  struct Case {
    const char* name;
    uint8_t dateTime, pageName;
  };
  const Case cases[] = {{"no header", 0, 0}, {"date and time", 1, 0}, {"both", 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qePrintJob job;
    SizeJob(job, 50, 500, 400);
    job.pageCount = 3;
    job.printDateTime = c.dateTime;
    job.printPageName = c.pageName;
    job.AddToPage(1, 1);
    job.AddToPage(2, 99);  // no such sheet
    job.AddToPage(3, 2);
    for (const char* name : {"First", "Second", "Third"}) job.pageNames.Add(name);
    PrintDevice dc(PrinterInfo{"rec", 50, 500, 400});
    ASSERT_TRUE(dc.StartDoc("job"));
    ASSERT_TRUE(PrintOnThread(*schematicView, job, dc));
    ASSERT_TRUE(dc.EndDoc());
    // The missing sheet yields no blank paper, and the job still succeeds.
    EXPECT_EQ(dc.Pages().size(), 2u);
    std::vector<std::string> texts;
    for (const PrintDevice::Text& t : dc.Texts()) {
      EXPECT_EQ(t.face, "Segoe UI");
      EXPECT_EQ(t.height, 75);
      EXPECT_EQ(t.weight, 500);
      EXPECT_EQ(t.y, 0);
      // The horizontal position tells the two headers apart: 500 * 0.84 = 420 for date and time,
      // and 500 * 0.005 = 2.5, cut to 2, for the page name.
      if (t.x == static_cast<int32_t>(500 * 0.84)) {
        EXPECT_TRUE(std::regex_match(t.text, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)"))) << t.text;
        texts.push_back("time " + std::to_string(t.page));
      } else {
        EXPECT_EQ(t.x, static_cast<int32_t>(500 * 0.005));
        texts.push_back(t.text + " " + std::to_string(t.page));
      }
    }
    std::vector<std::string> expected;
    // Names follow the printed pages, not the pages of the job: sheet 2 is page 3 of the job but
    // comes out as the second page and is headed "Second". On each page the time is written before
    // the name.
    for (int32_t page = 1; page <= 2; ++page) {
      if (c.dateTime) expected.push_back("time " + std::to_string(page));
      if (c.pageName) expected.push_back(std::string(page == 1 ? "First" : "Second") + " " + std::to_string(page));
    }
    EXPECT_EQ(texts, expected);
    if (!c.dateTime && !c.pageName) {
      EXPECT_EQ(dc.Calls(), (std::vector<std::string>{"StartDoc", "StartPage 1", "Copy 1", "EndPage 1", "StartPage 2",
                                                      "Copy 2", "EndPage 2", "EndDoc"}));
    }
  }
}

// The three cases fail at the start of a page, in the middle of one and at its end, on the first
// page as well as on a later one.
TEST_F(PrintTest, PrinterFailuresAbortTheDocument) {
  struct Case {
    const char* name;
    PrintDevice::Step step;
    int32_t page;
    std::string lastCall;
  };
  const Case cases[] = {
      {"start of page 1", PrintDevice::Step::StartPage, 1, "StartPage 1 failed"},
      {"copy on page 2", PrintDevice::Step::Copy, 2, "Copy 2 failed"},
      {"end of page 2", PrintDevice::Step::EndPage, 2, "EndPage 2 failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qePrintJob job;
    SizeJob(job, 100, 300, 200);
    job.pageCount = 2;
    job.AddToPage(1, kTop);
    job.AddToPage(2, kInner);
    PrintDevice dc(PrinterInfo{"rec", 100, 300, 200});
    // Arms the device to fail at this step of this page; everything before it succeeds.
    dc.FailAt(c.step, c.page);
    ASSERT_TRUE(dc.StartDoc("job"));
    EXPECT_FALSE(PrintOnThread(*board, job, dc));
    ASSERT_GE(dc.Calls().size(), 2u);
    // The failed call must be the last one before the abort, which shows that printing does not go
    // on after a failure.
    EXPECT_EQ(dc.Calls()[dc.Calls().size() - 2], c.lastCall);
    EXPECT_EQ(dc.Calls().back(), "AbortDoc");
    // PrintJob has aborted the document itself, so the caller has nothing left to end. A cancelled
    // job differs in this, as it leaves the document open.
    EXPECT_FALSE(dc.InDoc());
    EXPECT_EQ(board->m_printPageCurrent.load(), -1);
    EXPECT_EQ(board->m_printPageTotal.load(), -1);
  }
}

TEST_F(PrintTest, UnusableJobsAndPicturesTooLargeForMemoryFail) {
  qeTest::MsgCapture messages;
  // A view that was given no design at all.
  qePCBView empty;
  struct Case {
    const char* name;
    qePCBView* view;
    int32_t width, height, pages, range;
    // Whether the message about memory is expected. The other refusals must not produce it.
    bool reported;
  };
  const Case cases[] = {
      {"no design", &empty, 300, 200, 1, 0, false},
      {"no page", board.get(), 300, 200, 0, 0, false},
      {"zero width", board.get(), 0, 200, 1, 0, false},
      {"range 2", board.get(), 300, 200, 1, 2, false},
      // Ten million pixels across: even a band of a few rows is over 2 GB;
      // it is refused before anything is printed.
      {"10 million pixels across", board.get(), 10000000, 10000000, 1, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The capture is shared by all cases, so a message from an earlier one has to go first.
    messages.Clear();
    qePrintJob job;
    SizeJob(job, 100, c.width, c.height);
    job.pageCount = c.pages;
    job.range = c.range;
    job.AddToPage(1, kTop);
    PrintDevice dc(PrinterInfo{"rec", 100, 30, 20});
    ASSERT_TRUE(dc.StartDoc("job"));
    EXPECT_FALSE(PrintOnThread(*c.view, job, dc));
    // The refusal comes before the device is touched: no page was started, and therefore nothing
    // is aborted either.
    EXPECT_EQ(dc.Calls(), std::vector<std::string>{"StartDoc"});
    EXPECT_EQ(messages.Contains("not enough memory to print"), c.reported);
  }
}

// A binary PPM (P6) as written by pdftoppm; empty when unreadable.
plat::ui::Bitmap ReadPpm(const std::string& path) {
  plat::ui::Bitmap out;
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int32_t w = 0, h = 0, max = 0;
  // Only 8-bit P6 is accepted. On any mismatch the bitmap is returned empty, with nothing filled
  // in.
  if (!(in >> magic >> w >> h >> max) || magic != "P6" || max != 255 || w <= 0 || h <= 0) return out;
  // Skips the single whitespace character between the header and the pixel bytes; without it each
  // channel would be shifted by one byte.
  in.get();
  std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
  // A file that ends early also gives an empty bitmap, as the result is filled only after the full
  // read.
  if (!in.read(reinterpret_cast<char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()))) return out;
  out.width = w;
  out.height = h;
  out.pixels.resize(static_cast<size_t>(w) * h * 4);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const uint8_t* s = &rgb[(static_cast<size_t>(y) * w + x) * 3];
      // PPM rows run from the top while the bitmap keeps them from the bottom: with 300 rows, row
      // 0 of the file goes to row 299.
      uint8_t* d = &out.pixels[(static_cast<size_t>(h - 1 - y) * w + x) * 4];
      // Turns the file's red, green, blue into the bitmap's blue, green, red. The fourth byte
      // stays 0 from the resize.
      d[0] = s[2];
      d[1] = s[1];
      d[2] = s[0];
    }
  return out;
}

TEST_F(PrintTest, PdfPagesRenderLikeTheRecordingPrinter) {
  if (access("/usr/bin/pdftoppm", X_OK) != 0) GTEST_SKIP() << "pdftoppm (Debian poppler-utils) is not installed";
  // The process id keeps test runs at the same time out of each other's folder.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("norvane_print_test_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string pdfPath = (folder / "job.pdf").string();
  auto fill = [](qePrintJob& job) {
    SizeJob(job, 100, 400, 300);
    job.pageCount = 2;
    job.AddToPage(1, kTop);
    job.AddToPage(2, kInner);
  };
  const PrinterInfo printer{"rec", 100, 400, 300};
  PrintDevice recorded(printer);
  plat::ui::PdfPrintDevice pdf(pdfPath, printer);
  // Both devices get the same job through their common base class, so a difference between the
  // pictures comes from the PDF and its rendering.
  for (plat::ui::PrinterDC* dc :
       {static_cast<plat::ui::PrinterDC*>(&recorded), static_cast<plat::ui::PrinterDC*>(&pdf)}) {
    qePrintJob job;
    fill(job);
    ASSERT_TRUE(dc->StartDoc("two pages"));
    ASSERT_TRUE(PrintOnThread(*board, job, *dc));
    ASSERT_TRUE(dc->EndDoc());
  }
  ASSERT_EQ(recorded.Pages().size(), 2u);
  ASSERT_TRUE(std::filesystem::exists(pdfPath));
  // Once the document has ended, only the finished file remains beside no partial one.
  EXPECT_FALSE(std::filesystem::exists(pdfPath + ".part"));

  plat::Process render;
  // Rendering at the printer's own 100 dpi brings the page back to about 400 x 300 pixels, so both
  // pictures can be compared block by block.
  ASSERT_TRUE(render.Start("pdftoppm", {"-r", "100", pdfPath, (folder / "page").string()}, {"", true}));
  ASSERT_EQ(render.Wait(60000), plat::WaitResult::Exited);
  ASSERT_EQ(render.ExitCode(), 0);
  EXPECT_FALSE(std::filesystem::exists(folder / "page-3.ppm")) << "two pages, no more";
  for (int32_t page = 1; page <= 2; ++page) {
    SCOPED_TRACE(page);
    const plat::ui::Bitmap shown = ReadPpm((folder / ("page-" + std::to_string(page) + ".ppm")).string());
    ASSERT_NEAR(shown.width, 400, 1) << "the asked page size";
    ASSERT_NEAR(shown.height, 300, 1);
    const plat::ui::Bitmap& expected = recorded.Pages()[static_cast<size_t>(page - 1)];
    // The PDF holds the recorded pixels as they are; pdftoppm resamples
    // the image a little while it places it, so thin lines smear over a
    // pixel. Compared are the mean colours of 8 x 8 blocks.
    int32_t blocks = 0, far = 0, inked = 0;
    const int32_t w = std::min(shown.width, expected.width), h = std::min(shown.height, expected.height);
    // Only whole blocks are compared: 400 x 300 gives 50 x 37 = 1850 of them, of which 18 may
    // differ.
    for (int32_t by = 0; by + 8 <= h; by += 8)
      for (int32_t bx = 0; bx + 8 <= w; bx += 8, ++blocks) {
        for (int shift : {0, 8, 16}) {
          int32_t a = 0, b = 0;
          for (int32_t y = by; y < by + 8; ++y)
            for (int32_t x = bx; x < bx + 8; ++x) {
              a += static_cast<int32_t>((shown.Pixel(x, y) >> shift) & 0xFF);
              b += static_cast<int32_t>((expected.Pixel(x, y) >> shift) & 0xFF);
            }
          // Counted in the first channel only, so that a block adds at most one. 255 * 64 is the
          // sum of 64 pixels at full value, and anything less means ink.
          if (shift == 0 && b != 255 * 64) ++inked;
          // The sums cover 64 pixels, so this is a difference of more than 48 in the mean of one
          // channel.
          if (std::abs(a - b) > 48 * 64) {
            ++far;
            // One channel too far off is enough; going on could count the same block up to three
            // times.
            break;
          }
        }
      }
    EXPECT_GT(inked, 50);
    EXPECT_LE(far, blocks / 100) << "at most one block in a hundred differs";
  }
  std::filesystem::remove_all(folder);
}

TEST(PdfPrintDevice, WritesDesignTextsAndAbortLeavesAnEarlierFileAlone) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("norvane_pdf_abort_" + std::to_string(::getpid()) + ".pdf");
  // Texts of a design are Windows-1252 bytes (one here is undefined there):
  // the page is still written.
  {
    // The device lives in a block of its own, so it is gone before the file is read and written
    // again.
    plat::ui::PdfPrintDevice pdf(path.string(), PrinterInfo{"pdf", 72, 100, 100});
    ASSERT_TRUE(pdf.StartDoc("caf\xE9"));
    ASSERT_TRUE(pdf.StartPage());
    EXPECT_TRUE(pdf.TextOut(0, 0, "caf\xE9 \x81"));
    EXPECT_TRUE(pdf.EndPage());
    EXPECT_TRUE(pdf.EndDoc());
  }
  std::ifstream written(path, std::ios::binary);
  // Reads just the signature with which a PDF file begins, which is enough to tell that a document
  // was written.
  std::string head(5, '\0');
  written.read(head.data(), 5);
  EXPECT_EQ(head, "%PDF-");
  written.close();

  { std::ofstream(path) << "earlier"; }
  plat::ui::PdfPrintDevice pdf(path.string(), PrinterInfo{"pdf", 72, 100, 100});
  ASSERT_TRUE(pdf.StartDoc("job"));
  ASSERT_TRUE(pdf.StartPage());
  // Aborts with a page still open. The document begun here must not have replaced the file at this
  // path, which the text read back below confirms.
  pdf.Abort();
  std::ifstream in(path);
  std::string text;
  in >> text;
  EXPECT_EQ(text, "earlier");
  EXPECT_FALSE(std::filesystem::exists(path.string() + ".part"));
  std::filesystem::remove(path);
}

// A picture written in strips (here seven rows each, and bands that
// overlap) reads back as one: every pixel in its place, the later band
// over the earlier one.
TEST(PdfPrintDevice, StripsOfAPictureReadBackAsOnePicture) {
  if (access("/usr/bin/pdftoppm", X_OK) != 0) GTEST_SKIP() << "pdftoppm (Debian poppler-utils) is not installed";
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("norvane_pdf_strips_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string pdfPath = (folder / "strips.pdf").string();
  // At 100 dpi, both for the device and for the rendering, one picture pixel comes back as about
  // one rendered pixel.
  constexpr int32_t kW = 200, kH = 150;
  // Bottom-up rows, as the rasteriser keeps them: dark grey, and a red band.
  std::vector<uint8_t> grey(static_cast<size_t>(kW) * kH * 4, 0x20), red(static_cast<size_t>(kW) * 40 * 4, 0);
  // Pixels are stored as blue, green, red and a fourth byte, so every fourth byte from index 2 is
  // the red channel.
  for (size_t i = 2; i < red.size(); i += 4) red[i] = 0xFF;
  {
    plat::ui::PdfPrintDevice pdf(pdfPath, PrinterInfo{"pdf", 100, kW, kH});
    // A pixel takes three bytes in the strip: 200 * 3 * 7 = 4200 bytes. 150 rows are not a
    // multiple of seven, so the last strip of the grey picture is a shorter one.
    pdf.SetStripBytes(kW * 3 * 7);  // seven rows a strip
    ASSERT_TRUE(pdf.StartDoc("strips"));
    ASSERT_TRUE(pdf.StartPage());
    ASSERT_TRUE(pdf.CopyBits({grey.data(), kW, kH}, 0, 0, 0, 0, kW, kH));
    // Covers rows 50 to 89 of the grey picture already placed. Red must win there because it is
    // copied later.
    ASSERT_TRUE(pdf.CopyBits({red.data(), kW, 40}, 0, 0, 0, 50, kW, 40));
    ASSERT_TRUE(pdf.EndPage());
    ASSERT_TRUE(pdf.EndDoc());
  }
  plat::Process render;
  ASSERT_TRUE(render.Start("pdftoppm", {"-r", "100", pdfPath, (folder / "page").string()}, {"", true}));
  ASSERT_EQ(render.Wait(60000), plat::WaitResult::Exited);
  ASSERT_EQ(render.ExitCode(), 0);
  const plat::ui::Bitmap shown = ReadPpm((folder / "page-1.ppm").string());
  ASSERT_NEAR(shown.width, kW, 1);
  ASSERT_NEAR(shown.height, kH, 1);
  int32_t wrong = 0;
  // The outermost pixels are left out, since resampling may blend them with what lies beyond the
  // picture.
  for (int32_t y = 1; y + 1 < std::min(shown.height, kH); ++y)
    for (int32_t x = 1; x + 1 < std::min(shown.width, kW); ++x) {
      // Rows 50..89 from the top are the red band.
      const int32_t fromTop = y;
      // Rows 49, 50, 89 and 90 belong to neither range, as the edge between red and grey may smear
      // over a pixel there.
      const bool inRed = fromTop >= 51 && fromTop <= 88, inGrey = fromTop <= 48 || fromTop >= 91;
      const uint32_t p = shown.Pixel(x, y);
      const int32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      // The limits leave room for small changes in rendering: red is drawn as 0xFF and accepted
      // from 0xE0, and grey is drawn as 0x20 and accepted up to 0x40.
      if (inRed && (r < 0xE0 || g > 0x20 || b > 0x20)) ++wrong;
      if (inGrey && (r > 0x40 || g > 0x40 || b > 0x40)) ++wrong;
    }
  EXPECT_EQ(wrong, 0) << "every strip in its place and the later band on top";
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace qeTest
