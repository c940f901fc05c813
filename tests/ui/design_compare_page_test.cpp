// The Compare page of the output pane: its rows from the job (the most
// rows over all pairs, in order), stepping with wrap-around, the zoom box of
// a difference, the layers shown in both views and the settings given back
// when the page hides, Show Errors, the two style lists, Copy, and the
// saved report against its golden file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/qeUnits.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrLayer.h"
#include "model/qePcbLayer.h"
#include "platform/clipboard.h"
#include "platform/ui/dialog.h"
#include "support/msg_capture.h"
#include "ui/qeDesignCompareOutputDlg.h"
#include "view/tool_dialog_fixture.h"

namespace qeTest {
namespace {

using Page = qeDesignCompareOutputDlg;

// Plays the owner of the output pane. Setters only store what the page told them, and getters hand
// back what the test put in the public fields, so each exchange between page and host can be
// checked without a real pane.
class RecordingHost : public qeCompareOutputHost {
 public:
  qePCBView* GetActiveView() override { return active; }
  void SetCompareLink(bool on) override { link = on; }
  int GetReportFitSelected() const override { return fit; }
  void SetReportFitSelected(int on) override { fit = on; }
  std::vector<qePCBView*> GetOpenBoardViews() override { return views; }
  void SetSetupStyle(int32_t index) override { setupStyle = index; }
  void HideCompareTab() override { ++hidden; }

  qePCBView* active = nullptr;
  std::vector<qePCBView*> views;
  bool link = false;
  int fit = 0;
  // Starts at -1, which is no list index, so a test can tell "never told" from a real choice of
  // index 0.
  int32_t setupStyle = -1;
  int hidden = 0;
};

// Reads in binary mode so that line ends are compared too. A file that cannot be opened gives an
// empty string, not an error, so callers must rule that out themselves.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Two loaded views with the same three layers, and a page created over them. Fill puts a job into
// the page by hand, so no comparison engine runs in these tests.
class DesignComparePageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The modal state belongs to no dialog object, so it is cleared before and after each test;
    // otherwise what one test leaves there would reach the next.
    plat::ui::ResetModalState();
    for (auto* slot : {&reference, &comparison}) {
      auto view = std::make_unique<qePCBView>();
      view->SetFrame(&frame);
      view->m_board = new qeLibBoard();
      view->m_board->SetUnit(QE_UNIT_MM);
      managers.push_back(std::make_unique<qeMgrLayer>());
      view->m_board->SetLayerManager(managers.back().get());
      // Fill puts pair n on layer n, so the first two pairs fall on TOP and INNER. Layer 4094
      // belongs to neither and serves as the layer outside the compared pair.
      for (const auto& [id, name] : {std::pair<int32_t, const char*>{1, "TOP"}, {2, "INNER"}, {4094, "BOTTOM"}}) {
        auto* layer = new qePcbLayer();
        layer->SetLayer(id);
        layer->SetName(name);
        managers.back()->AddLayer(layer);
      }
      for (uint32_t id : {1u, 2u, 4094u}) view->GetDisplay().SetLayerVisible(id, true);
      view->m_loadState = qePCBView::LOAD_DONE;
      *slot = std::move(view);
    }
    host.active = reference.get();
    host.views = {reference.get(), comparison.get()};
    page = std::make_unique<Page>();
    page->SetHost(&host);
    // A fatal failure here makes gtest skip the test body, so no test runs on a page that was not
    // created.
    ASSERT_TRUE(page->Create());
  }
  void TearDown() override {
    // The page points to the host and, through its job, to both views, so it goes first, while
    // they still exist.
    page.reset();
    plat::ui::ResetModalState();
  }
  // A job over both views: `counts` differences per pair (pair n on layer
  // n), difference k at (k, n) with a 1 x 1 box.
  void Fill(const std::vector<int>& counts, int32_t maxErrors = 1000) {
    qeComparePCBJob& job = page->Job();
    job.Clear();
    job.referenceBoard = reference->GetBoardPtr();
    job.referenceView = reference.get();
    job.comparisonView = comparison.get();
    job.maxErrors = maxErrors;
    for (size_t n = 0; n < counts.size(); ++n) {
      auto* item = new qeComparePCBItem;
      item->number = static_cast<int32_t>(n + 1);
      item->referenceLayer = item->comparisonLayer = static_cast<uint32_t>(n + 1);
      item->found = counts[n];
      // Adds every difference, whatever maxErrors says: cutting the list to the maximum is left to
      // the page, which is what the row limit test relies on.
      for (int k = 0; k < counts[n]; ++k) {
        auto* d = new qeComparePCBResult;
        d->position = qePoint(k, static_cast<double>(n + 1));
        d->bounds = qeRect(k, 0, k + 1, 1);
        // Grows with k so that rows can be told apart: 0.25 for the first difference, 0.5 for the
        // second.
        d->area = 0.25 * (k + 1);
        item->differences.Add(d);
      }
      job.items.Add(item);
    }
    page->FillResults();
  }
  qeCBCGPGridCtrl& Grid() { return *page->GetGrid(); }
  // Takes a position on screen, not a grid row number; DisplayRows translates it. An index past
  // the last row throws from at() and fails the test.
  std::string Cell(int32_t index, int32_t col) {
    return Grid().Cell(Grid().DisplayRows().at(static_cast<size_t>(index)), col)->Display();
  }

  ToolDialogFrame frame;
  // Members are destroyed in reverse order, so the managers outlive the views whose boards hold
  // plain pointers to them.
  std::vector<std::unique_ptr<qeMgrLayer>> managers;
  std::unique_ptr<qePCBView> reference, comparison;
  RecordingHost host;
  std::unique_ptr<Page> page;
};

TEST_F(DesignComparePageTest, ListsAtMostTheMaximumRowsWithTheSecondPairAfterTheFirst) {
  // 1500 differences against a maximum of 1000: the first pair fills rows 0 to 699, and the second
  // gets the 300 left, its k from 0 to 299 on rows 700 to 999.
  Fill({700, 800});
  ASSERT_EQ(Grid().DisplayRows().size(), 1000u);
  EXPECT_EQ(Cell(0, 0), "1");
  EXPECT_EQ(Cell(0, 1), "TOP");
  EXPECT_EQ(Cell(699, 0), "1");
  EXPECT_EQ(Cell(700, 0), "2");
  EXPECT_EQ(Cell(700, 1), "INNER");
  EXPECT_EQ(Cell(999, 2), "299");
  EXPECT_EQ(Cell(1, 4), "0.5");
  // An empty job lists nothing.
  page->ClearResults();
  EXPECT_TRUE(Grid().DisplayRows().empty());
  EXPECT_EQ(page->Job().items.GetCount(), 0);
}

TEST_F(DesignComparePageTest, NextAndPreviousWrapAround) {
  Fill({3});
  // With three rows, next from 2 wraps to 0 and previous from 0 wraps to 2. With no current row
  // both directions start at row 0; previous does not start at the last.
  struct Step {
    bool next;
    int32_t from, to;  // -1: no current row
  } steps[] = {{true, -1, 0}, {true, 0, 1}, {true, 2, 0}, {false, -1, 0}, {false, 0, 2}, {false, 2, 1}};
  for (const Step& s : steps) {
    Grid().ClearSelection();
    // Puts each step back to the same start without a chosen difference; only a `from` of 0 or
    // more then moves on to a result row.
    Grid().SetCurrent(0, 0);
    if (s.from >= 0) Grid().SetCurrent(Grid().DisplayRows()[static_cast<size_t>(s.from)], 2);
    if (s.next)
      page->SelectNext();
    else
      page->SelectPrevious();
    EXPECT_EQ(page->CurrentIndex(), s.to) << (s.next ? "next from " : "previous from ") << s.from;
  }
  // Stepping shows the difference: the views are linked.
  EXPECT_TRUE(host.link);
  // No rows: nothing moves.
  page->ClearResults();
  page->SelectNext();
  EXPECT_EQ(page->CurrentIndex(), -1);
}

TEST_F(DesignComparePageTest, TheZoomBoxOfADifference) {
  struct Case {
    qeRect bounds;
    double width, height;
  } cases[] = {{{10, 10, 11, 11}, 5.08, 5.08}, {{0, 0, 10, 2}, 10, 5.08}, {{20, 20, 10, 10}, 50, 50}};
  // A side under 5.08 grows to it: 1 x 1 becomes 5.08 x 5.08, and 10 x 2 becomes 10 x 5.08. The
  // last box, 10 x 10 with its corners given from high to low, grows five times to 50 x 50. The
  // centre stays put in every case.
  for (const Case& c : cases) {
    const qeRect r = Page::ZoomRect(c.bounds, Page::kMinZoomMm);
    EXPECT_NEAR(r.GetWidth(), c.width, 1e-9);
    EXPECT_NEAR(r.GetHeight(), c.height, 1e-9);
    EXPECT_NEAR(r.GetCenter().x, c.bounds.GetCenter().x, 1e-9);
    EXPECT_NEAR(r.GetCenter().y, c.bounds.GetCenter().y, 1e-9);
  }
}

TEST_F(DesignComparePageTest, ShowingADifferenceShowsItsLayerAndHidingThePageGivesTheSettingsBack) {
  Fill({1, 1});
  qeDisplayDB& display = reference->GetDisplay();
  // The views are made to differ from the fixture's state and from each other, so a restore that
  // merely turned all layers on, or copied one view's settings to the other, would fail below.
  display.SetColor(1, 1, qeColor(0xFF123456));
  display.SetLayerVisible(2, false);
  qeDisplayDB& other = comparison->GetDisplay();
  other.SetLayerVisible(4094, false);
  page->SelectNext();  // pair 1
  page->SelectNext();  // pair 2: layer 2 only in both views
  EXPECT_TRUE(display.IsLayerVisible(2));
  EXPECT_FALSE(display.IsLayerVisible(1));
  EXPECT_TRUE(other.IsLayerVisible(2));
  EXPECT_FALSE(other.IsLayerVisible(1));
  page->OnShowWindow(false);
  EXPECT_FALSE(host.link);
  EXPECT_EQ(page->CurrentIndex(), -1);
  // The settings from before the first difference, colours included.
  EXPECT_TRUE(display.IsLayerVisible(1));
  EXPECT_FALSE(display.IsLayerVisible(2));
  // Catches settings saved again at the second step: by then only layer 1 was visible, and 4094
  // would come back hidden.
  EXPECT_TRUE(display.IsLayerVisible(4094));
  qeColor colour;
  display.GetColor(1, 1, colour);
  EXPECT_EQ(colour.GetValue(), 0xFF123456u);
  EXPECT_TRUE(other.IsLayerVisible(1));
  EXPECT_FALSE(other.IsLayerVisible(4094));
}

TEST_F(DesignComparePageTest, ShowErrorsSetsTheComparedViewsFlag) {
  Fill({1});
  auto* box = page->ItemAs<plat::ui::CheckBox>(Page::IDC_ERRORS);
  ASSERT_NE(box, nullptr);
  // On first, then off, so the second pass shows that the flag is cleared as well as set.
  for (int on : {1, 0}) {
    box->SetCheck(on);
    page->OnShowErrors();
    for (qePCBView* view : {reference.get(), comparison.get()})
      EXPECT_EQ(view->GetDisplay().Lookup(Page::kErrorClass, static_cast<uint32_t>(-1)), on == 1);
  }
  // Without an active view the box is off and disabled.
  host.active = nullptr;
  // The box's enabled state is brought up to date in the idle call, so the change of active view
  // is checked only after it.
  page->OnIdle(0);
  EXPECT_FALSE(box->Enabled());
}

TEST_F(DesignComparePageTest, TheStyleListsFollowEachOther) {
  auto* style = page->ItemAs<plat::ui::ComboBox>(Page::IDC_STYLE);
  ASSERT_NE(style, nullptr);
  EXPECT_EQ(style->CurSel(), 1);
  EXPECT_EQ(page->Job().displayMethod, kCompareShowMesh);
  // A choice made on this page must reach both the job and the host, which passes it to the setup
  // page.
  style->SetCurSel(0);
  page->OnStyleChanged();
  EXPECT_EQ(host.setupStyle, 0);
  EXPECT_EQ(page->Job().displayMethod, kCompareShowRectangle);
  // The setup page's change comes back without being told on again.
  host.setupStyle = -1;
  // The other direction: the list and the job follow, but the host must not be called, or the two
  // pages would keep telling each other. The -1 set just before would show such a call.
  page->SetStyleIndex(1);
  EXPECT_EQ(style->CurSel(), 1);
  EXPECT_EQ(page->Job().displayMethod, kCompareShowMesh);
  EXPECT_EQ(host.setupStyle, -1);
}

TEST_F(DesignComparePageTest, CopyWithTwoRangesDoesNothing) {
  Fill({3});
  plat::Clipboard& clip = plat::Clipboard::Instance();
  clip.Reset();
  Grid().SetCurrent(Grid().DisplayRows()[0], 1);
  // Ranges are column, row, column, row: one cell in column 1 of the first row and one in column 3
  // of the third, two separate pieces.
  Grid().AddSelectionRange({1, 0, 1, 0});
  Grid().AddSelectionRange({3, 2, 3, 2});
  // The sequence number changes with a write to the clipboard, so an equal number afterwards means
  // nothing was put there.
  const uint64_t before = clip.Sequence();
  page->CopyToClipboard();
  EXPECT_EQ(clip.Sequence(), before);
  // With the ranges gone the same call does write, so the refusal above came from the two ranges.
  Grid().ClearSelection();
  page->CopyToClipboard();
  EXPECT_NE(clip.Sequence(), before);
}

TEST_F(DesignComparePageTest, TheSavedReportMatchesItsGoldenFile) {
  // The golden file depends on the positions, boxes and areas made by Fill and on the fixture's
  // layer names; changing any that the report prints means renewing that file.
  Fill({2, 1});
  const std::string folder = (std::filesystem::temp_directory_path() / "norvane_compare_page").string();
  // Clears what an interrupted earlier run may have left, so the report read back is the one
  // written here.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::string path = folder + "/differences.txt";
  ASSERT_TRUE(page->WriteReport(path));
  const std::string expected = ReadBytes(std::string(NORVANE_TEST_DATA) + "/compare_differences.txt");
  // An unreadable golden file reads as empty; stopping here keeps that apart from a wrong report.
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(ReadBytes(path), expected);
  // A file that cannot be written is reported, not dropped.
  MsgCapture capture;
  // The subfolder is never created, so opening the file for writing fails.
  EXPECT_FALSE(page->WriteReport(folder + "/missing/differences.txt"));
  EXPECT_TRUE(capture.Contains("Writing " + folder + "/missing/differences.txt failed."));
  std::filesystem::remove_all(folder);
}

TEST_F(DesignComparePageTest, EnterStepsAndCancelHidesTheTab) {
  Fill({2});
  page->OnShowWindow(true);
  plat::ui::InputEvent enter;
  enter.kind = plat::ui::InputEvent::Kind::KeyDown;
  enter.key = plat::ui::kKeyReturn;
  // True means the page used the key itself. With no current row, Enter goes to the first
  // difference.
  EXPECT_TRUE(page->PreTranslate(enter));
  EXPECT_EQ(page->CurrentIndex(), 0);
  enter.modifiers = plat::ui::kModShift;
  EXPECT_TRUE(page->PreTranslate(enter));
  EXPECT_EQ(page->CurrentIndex(), 1);
  // Cancel asks the host to hide the tab; the page itself stays alive until TearDown.
  page->OnCancel();
  EXPECT_EQ(host.hidden, 1);
}

}  // namespace
}  // namespace qeTest
