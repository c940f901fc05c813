// The backstage Print page, its print jobs and the print progress dialog:
// real design views printed on recording printers (or the PDF printer),
// with the print thread held at a page by the printer's page hook.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <thread>

#include "model/qeMgrLayer.h"
#include "model/qePcbLayer.h"
#include "model/qeSchematic.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/ui/controls.h"
#include "platform/ui/print.h"
#include "platform/ui/ui_fixture.h"
#include "tests/view/view_fixture.h"
#include "ui/CBackStageFilePrint.h"
#include "ui/qeCBCGPGridCtrl.h"
#include "ui/qePrintProgressDlg.h"
#include "view/qePrintJob.h"

namespace qeTest {
namespace {

using plat::ui::PrintDevice;
using plat::ui::PrinterInfo;

// Drives the Print page against a loaded board or a small schematic and checks the jobs it builds,
// the settings it hands to the printer and what comes back when printing fails or is cancelled. A
// test sets up printers and layer visibility, opens the page, ticks rows, and then either inspects
// the result of BuildJob or prints through DoPrint or OnPrint. The printer context the page
// receives only forwards to a recording device in the fixture, so the pages, texts and calls can
// be read once printing is over. The printer list, the default printer and the view's visible
// layers are set before the page opens, and the prepare hook before the print starts. In the
// cancel test two threads meet: a page hook holds the print thread while a posted message acts on
// the progress dialog from the user-interface thread.
constexpr uint32_t kTopLayer = 1, kInnerLayer = 2, kBottomLayer = 3, kOutlineLayer = 0x10001000;

// Records what the page asks of its host instead of acting on it. The view pointers are not owned,
// so a test that puts a local view here has to drop the page before that view goes.
class TestHost : public qePrintPageHost {
 public:
  std::vector<qePCBView*> DesignViews() const override { return views; }
  qePCBView* ActiveDesignView() const override { return active; }
  void ActivateDesignView(qePCBView* view) override { active = view; }
  void SetPrintPage(CBackStageFilePrint* p) override { page = p; }
  void CloseBackstage() override { ++closed; }
  std::vector<qePCBView*> views;
  qePCBView* active = nullptr;
  CBackStageFilePrint* page = nullptr;
  // Counts the calls rather than keeping a flag; a test that prints more than once sets it back to
  // 0 before the next print.
  int closed = 0;
};

// A device context that hands every call to a device the test keeps, so
// the pages can be read after the page has dropped its context.
class ForwardDC : public plat::ui::PrinterDC {
 public:
  explicit ForwardDC(PrintDevice& device) : d_(device) {}
  int32_t PageWidth() const override { return d_.PageWidth(); }
  int32_t PageHeight() const override { return d_.PageHeight(); }
  int32_t Dpi() const override { return d_.Dpi(); }
  int32_t DpiY() const override { return d_.DpiY(); }
  bool StartDoc(const std::string& title) override { return d_.StartDoc(title); }
  bool StartPage() override { return d_.StartPage(); }
  bool EndPage() override { return d_.EndPage(); }
  bool EndDoc() override { return d_.EndDoc(); }
  void Abort() override { d_.Abort(); }
  bool CopyBits(const plat::ui::BitsView& from, int32_t sx, int32_t sy, int32_t x, int32_t y, int32_t w,
                int32_t h) override {
    return d_.CopyBits(from, sx, sy, x, y, w, h);
  }
  void SelectFont(const std::string& face, int32_t height, int32_t weight) override {
    d_.SelectFont(face, height, weight);
  }
  bool TextOut(int32_t x, int32_t y, const std::string& text) override { return d_.TextOut(x, y, text); }

 private:
  // Only a reference: the fixture replaces its device whenever the factory runs, so a context made
  // earlier must not be used after the next one is made.
  PrintDevice& d_;
};

// A window on the user-interface thread that presses a button of the
// running progress dialog when the print thread asks it to (a posted
// message), as a person would while the job prints.
class Presser : public plat::ui::Widget {
 public:
  static constexpr uint32_t kPress = plat::kMsgUser + 77;
  Presser() : Widget("Presser", nullptr) {}
  // Runs when the user-interface thread dispatches the posted message, which during a print
  // happens inside the progress dialog's modal loop, so the innermost modal is that dialog. With
  // no dialog open nothing is pressed or read, but kLook still sets its flag, so the waiting print
  // thread is released.
  intptr_t OnMessage(uint32_t message, uintptr_t wparam, intptr_t lparam) override {
    if (message != kPress) return Widget::OnMessage(message, wparam, lparam);
    plat::ui::ModalSession* modal = plat::ui::InnermostModal();
    if (modal != nullptr && modal->dialog != nullptr) {
      if (wparam == kCancel) {
        if (auto* button = modal->dialog->ItemAs<plat::ui::Button>(qePrintProgressDlg::kCancelId)) button->Click();
      } else if (wparam == kCloseBox) {
        // The close box reaches the dialog as a click notification for kIdCancel and not through
        // the button found by kCancelId, so the two values test separate ways into the same
        // cancel.
        modal->dialog->HandleControl(plat::ui::kIdCancel, plat::ui::kNotifyClicked);
      } else {
        // The texts are stored in the order page, document, printer, which is the order the cancel
        // test compares them in.
        for (int32_t id : {qePrintProgressDlg::kPageId, qePrintProgressDlg::kDocId, qePrintProgressDlg::kPrinterId})
          if (plat::ui::Widget* item = modal->dialog->Item(id)) texts.push_back(item->Text());
        // Read while the print thread is still held inside a page, so true here would mean the
        // dialog ended before its job did.
        endedEarly = modal->ended;
        if (auto* bar = modal->dialog->ItemAs<plat::ui::ProgressBar>(qePrintProgressDlg::kBarId))
          barColour = bar->BarColour();
      }
    }
    // Set last, after the texts, the ended flag and the colour have been read. Setting it sooner
    // would let the print thread run on and the dialog change while it is being read.
    if (wparam == kLook) looked.store(true);
    return 0;
  }
  static constexpr uintptr_t kCancel = 0, kCloseBox = 1, kLook = 2;
  std::vector<std::string> texts;
  bool endedEarly = false;
  // Stays -1 when no bar was found, which cannot be mistaken for a colour.
  int64_t barColour = -1;
  // Written on the user-interface thread and polled by the print thread, so it has to be atomic;
  // the fields above are touched on the user-interface thread only.
  std::atomic<bool> looked{false};
};

// Waits on the print thread until the user-interface thread has passed the
// cancel on to the view (no sleeping: the other thread moves on its own).
void Await(const std::atomic<bool>& flag) {
  // The spin count is bounded so that a flag that never gets set lets the test run on to its
  // expectations instead of hanging. Yielding gives the other thread the processor.
  for (int64_t spins = 0; !flag.load() && spins < 2000000000; ++spins) std::this_thread::yield();
}

// Gives each test its own registry file, a board with four named layers and one small printer. The
// factory installed in SetUp captures the fixture, so TearDown has to take it out again.
class PrintPageTest : public plat::ui::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // The process id in the name keeps test processes running side by side from sharing stored
    // settings. A leftover file of that name is removed first, so the test starts with nothing
    // stored.
    registryFile = (std::filesystem::temp_directory_path() /
                    ("print_page_registry_" + std::to_string(getpid())))
                       .string();
    std::filesystem::remove(registryFile);
    plat::Registry::CurrentUser().UseFile(registryFile);
    board = LoadedView(frame, 400);
    qeMgrLayer* layers = board->GetBoardPtr()->GetLayerManager();
    const std::pair<uint32_t, const char*> names[] = {
        {kTopLayer, "TOP"}, {kInnerLayer, "INNER"}, {kBottomLayer, "BOTTOM"}, {kOutlineLayer, "OUTLINE"}};
    // The lookup result is used unchecked, so the loaded board has to hold all four ids. Tests
    // find grid rows by these names.
    for (const auto& [id, name] : names) layers->FindLayer(id)->SetName(name);
    board->SetDesignName("BOARD");
    host.views = {board.get()};
    host.active = board.get();
    // A light recording printer: A4 at 50 dpi.
    plat::ui::SetPrinters({PrinterInfo{"Recording printer", 50, 413, 585}});
    // Called when the page needs a printer context. It notes the printer and settings asked for,
    // builds a fresh recording device for that page size, lets prepare arm it, and returns a
    // forwarder. Arming comes before the page gets the context, so a failure set for StartDoc is
    // already in place when the document starts.
    plat::ui::SetPrinterDCFactory([this](const PrinterInfo& printer, const plat::ui::PrinterSettings& settings,
                                         plat::ui::Widget*) -> std::unique_ptr<plat::ui::PrinterDC> {
      madeFor = printer.name;
      madeWith = settings;
      // Replaces the device of the previous print, so what a test reads from device belongs to the
      // latest context alone.
      device = std::make_unique<PrintDevice>(plat::ui::PageFor(printer, settings));
      if (prepare) prepare(*device);
      return std::make_unique<ForwardDC>(*device);
    });
  }
  void TearDown() override {
    // The page goes first, while its host, the view and the user-interface fixture are still
    // there.
    page.reset();
    // The installed lambda holds a pointer to this fixture; left in place, it would be called on a
    // destroyed object by a later print in the same process.
    plat::ui::SetPrinterDCFactory(nullptr);
    // The registry is switched back to its default file before the temporary one is deleted, so
    // nothing is still using the file that goes away.
    plat::Registry::CurrentUser().UseFile(plat::Registry::DefaultFile());
    std::filesystem::remove(registryFile);
    UiTest::TearDown();
  }

  // Opens a new page and destroys the one before it, so control pointers fetched from an earlier
  // page are dead after this call. Create is checked with EXPECT because the fatal ASSERT form
  // works only in functions that return void.
  CBackStageFilePrint& OpenPage() {
    page = std::make_unique<CBackStageFilePrint>(&host);
    EXPECT_TRUE(page->Create());
    return *page;
  }
  // The grid row named `name` (0 when none).
  int32_t Row(const std::string& name) const {
    // With two rows of the same name the first in row order wins, so layers that a test looks up
    // need different names.
    for (int32_t row : page->DataRows())
      if (page->RowName(row) == name) return row;
    return 0;
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (int32_t row : page->DataRows()) out.push_back(page->RowName(row));
    return out;
  }
  size_t MessageBoxes() const {
    // Counts message boxes only; the progress dialog and the file dialog are in the same history
    // but are of other kinds. The count covers the whole history, so tests that check it case by
    // case reset the modal state first.
    return static_cast<size_t>(std::count_if(plat::ui::ModalHistory().begin(), plat::ui::ModalHistory().end(),
                                             [](const plat::ui::ShownModal& m) {
                                               return m.kind == plat::ui::ModalKind::MessageBox;
                                             }));
  }

  std::string registryFile;
  RecordingFrame frame;
  std::unique_ptr<qePCBView> board;
  TestHost host;
  std::unique_ptr<CBackStageFilePrint> page;
  // Null until the factory first runs, and kept after the page has dropped its context.
  std::unique_ptr<PrintDevice> device;
  // Optional. It may capture a test's locals by reference, so it must not be run after they have
  // gone out of scope.
  std::function<void(PrintDevice&)> prepare;
  std::string madeFor;
  plat::ui::PrinterSettings madeWith;
};

// A page number with no entry gives an empty list, the same as an entry without layers; tests that
// need to tell them apart also check the number of entries.
std::vector<uint32_t> PageList(const qePrintJob& job, int32_t page) {
  std::vector<uint32_t> out;
  const qeContainerVector<uint32_t>* list = job.pages.Lookup(page);
  for (int32_t i = 0; list != nullptr && i < list->GetCount(); ++i) out.push_back(list->GetAt(i));
  return out;
}

std::vector<std::string> PageNames(const qePrintJob& job) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < job.pageNames.GetCount(); ++i) out.emplace_back(static_cast<const char*>(job.pageNames.GetAt(i)));
  return out;
}

// Padding makes plain text comparison follow the numbers: L2 and L10 become L00002 and L00010,
// which sort in that order, while the bare names would put L10 first. A run already longer than
// five digits, as in A123456, is neither padded nor cut.
TEST(PadDigitRuns, WidensEveryRunOfDigitsToFive) {
  const std::pair<const char*, const char*> cases[] = {
      {"L2", "L00002"}, {"SIG12A", "SIG00012A"}, {"NAME", "NAME"}, {"A123456", "A123456"}, {"1X22", "00001X00022"},
      {"", ""}};
  for (const auto& [text, key] : cases) EXPECT_EQ(qePadDigitRuns(text), key) << text;
}

// Pins the row order. Physical layers come by id, so ZZZ (2) stays ahead of AAA (3). Logical
// layers come by padded name, giving L1, L2, L10, except that Layer_Top leads the Layer_ names and
// Layer_Bottom ends them. The excluded layer HIDDEN and the layer with id 0x60001000 get no row.
TEST_F(PrintPageTest, GridListsLayersInTheirGroupsAndMirrorsTheView) {
  qeMgrLayer* layers = board->GetBoardPtr()->GetLayerManager();
  // Display layers: only these, in a jumbled order of ids.
  for (auto it = layers->GetLayerIterator(); it.GetNode() != nullptr;) {
    // After each step the walk starts over with a new iterator and skips the ids below 0x10000000,
    // so it never continues from a node that was just removed. From the second pass on, each pass
    // removes one layer, until the skip reaches the end. The unsigned cast keeps ids with the top
    // bit set, negative as int32_t, among those removed.
    qePcbLayer* layer = it.GetNext();
    if (static_cast<uint32_t>(layer->GetLayer()) >= 0x10000000u) layers->RemoveLayer(layer);
    it = layers->GetLayerIterator();
    while (it.GetNode() != nullptr && static_cast<uint32_t>(it.GetKey()) < 0x10000000u) it.GetNext();
  }
  const std::pair<uint32_t, const char*> display[] = {
      {0x10003001, "L2"},         {0x10003002, "L10"},     {0x10003003, "L1"},
      {0x10003004, "Layer_9"},    {0x10003005, "Layer_Bottom"}, {0x10003006, "Layer_1"},
      {0x10003007, "Layer_Top"},  {0x10003008, "HIDDEN"},  {0x60001000, "LEFT OUT"}};
  for (const auto& [id, name] : display) {
    auto* layer = new qePcbLayer();
    layer->SetLayer(static_cast<int32_t>(id));
    layer->SetName(name);
    layer->SetExcluded(std::string(name) == "HIDDEN");
    layers->AddLayer(layer);
  }
  // Physical layers list by id, not by name.
  layers->FindLayer(kInnerLayer)->SetName("ZZZ");
  layers->FindLayer(kBottomLayer)->SetName("AAA");
  qeDisplayDB& shown = board->GetDisplay();
  // Everything is hidden first, so exactly two of the listed rows, AAA and L10, should come up
  // ticked. This has to happen before the page opens, since the ticks are compared without any
  // later refresh.
  shown.SetAllLayersVisible(false);
  shown.SetLayerVisible(kBottomLayer, true);
  shown.SetLayerVisible(0x10003002, true);

  OpenPage();
  const std::vector<std::string> expected = {"TOP",      "ZZZ", "AAA",     "L4094",   "L1",         "L2",
                                             "L10",      "Layer_Top", "Layer_1", "Layer_9", "Layer_Bottom"};
  EXPECT_EQ(Names(), expected);
  // The two groups, physical first, each caption over All, Print and Name.
  std::vector<std::string> groups;
  // A group's caption is in its All cell, which is merged across the columns; two groups therefore
  // give two merged ranges.
  for (int32_t row : page->Grid()->DisplayRows())
    if (page->Grid()->IsGroup(row)) groups.push_back(page->Grid()->Cell(row, CBackStageFilePrint::kColAll)->text);
  EXPECT_EQ(groups, (std::vector<std::string>{"Physical Layer", "Logical Layer"}));
  EXPECT_EQ(page->Grid()->Merged().size(), 2u);
  // The Print column shows what the view shows.
  for (int32_t row : page->DataRows())
    EXPECT_EQ(page->RowChecked(row, CBackStageFilePrint::kColPrint),
              page->RowName(row) == "AAA" || page->RowName(row) == "L10")
        << page->RowName(row);
}

TEST_F(PrintPageTest, SchematicSheetsAreTopLevelRows) {
  qeSchematic schematic;
  for (int32_t i = 1; i <= 3; ++i) {
    auto* sheet = new qeSchSheet();
    sheet->SetNumber(i);
    sheet->name = ("SHEET" + std::to_string(i)).c_str();
    sheet->SetFrameRect(qeRect(0, 0, 11, 8.5));
    schematic.AddSheet(sheet);
  }
  auto view = std::make_unique<qePCBView>();
  view->SetFrame(&frame);
  view->UseFixedText(true);
  view->m_schematic = &schematic;
  view->SetDesignName("SCH");
  // Sheet 2 is the active one, so SHEET2 alone should start ticked.
  view->GetDisplay().SetActiveSheet(2);
  host.views = {view.get()};
  host.active = view.get();
  OpenPage();
  EXPECT_EQ(Names(), (std::vector<std::string>{"SHEET1", "SHEET2", "SHEET3"}));
  for (int32_t row : page->DataRows()) {
    // Parent 0 means the row belongs to no group; sheets are not sorted under captions as layers
    // are.
    EXPECT_EQ(page->Grid()->ParentOf(row), 0);
    EXPECT_EQ(page->RowChecked(row, CBackStageFilePrint::kColPrint), page->RowName(row) == "SHEET2");
  }
  // The merge box does not apply to sheets.
  EXPECT_FALSE(page->Item(CBackStageFilePrint::kMergeId)->Enabled());

  // Sheets one and three: pages keyed by the row's place, two pages.
  page->OnNothing();
  // SHEET2 is left out on purpose: the job then has keys 1 and 3 with a pageCount of 2, so the
  // keys have a gap and code reading the job cannot simply count from 1 to pageCount.
  page->SetRowChecked(Row("SHEET1"), CBackStageFilePrint::kColPrint, true);
  page->SetRowChecked(Row("SHEET3"), CBackStageFilePrint::kColPrint, true);
  qePrintJob job;
  std::string message;
  ASSERT_TRUE(page->BuildJob(job, message)) << message;
  EXPECT_EQ(job.pageCount, 2);
  EXPECT_EQ(PageList(job, 1), std::vector<uint32_t>{1});
  EXPECT_EQ(PageList(job, 3), std::vector<uint32_t>{3});
  EXPECT_EQ(job.pages.GetCount(), 2);
  EXPECT_EQ(PageNames(job), (std::vector<std::string>{"SHEET1", "SHEET3"}));
  // The page refers to the view, so it is dropped first. The view is then detached from the
  // schematic, which is a local owned by this test.
  page.reset();
  view->m_schematic = nullptr;
}

// Ticks the same three rows with and without merging. Separately, TOP and BOTTOM each get a page
// and OUTLINE's All tick adds it to both, giving {TOP, OUTLINE} and {BOTTOM, OUTLINE}. Merged, one
// page holds TOP and BOTTOM and the All tick has no effect. The names list only rows ticked under
// Print, so OUTLINE is not among them.
TEST_F(PrintPageTest, JobsFollowTheGridAndTheRange) {
  OpenPage();
  auto* merge = page->ItemAs<plat::ui::CheckBox>(CBackStageFilePrint::kMergeId);
  struct Case {
    const char* name;
    bool merge;
    std::vector<std::vector<uint32_t>> pages;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"one page each, the All row on every page", false,
       {{kTopLayer, kOutlineLayer}, {kBottomLayer, kOutlineLayer}}, {"TOP", "BOTTOM"}},
      {"merged: every ticked row on page 1, All ignored", true, {{kTopLayer, kBottomLayer}}, {"TOP", "BOTTOM"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    merge->SetCheck(c.merge ? 1 : 0);
    page->OnMergeCheck();
    // Merging hides the All column by giving it width 0; turning merging off brings back its 37.
    EXPECT_EQ(page->Grid()->ColumnWidth(CBackStageFilePrint::kColAll), c.merge ? 0 : 37);
    // Clears the ticks of the case before, and those the page took from the view when it opened.
    page->OnNothing();
    page->SetRowChecked(Row("TOP"), CBackStageFilePrint::kColPrint, true);
    page->SetRowChecked(Row("BOTTOM"), CBackStageFilePrint::kColPrint, true);
    page->SetRowChecked(Row("OUTLINE"), CBackStageFilePrint::kColAll, true);
    qePrintJob job;
    std::string message;
    ASSERT_TRUE(page->BuildJob(job, message)) << message;
    EXPECT_EQ(job.pageCount, static_cast<int32_t>(c.pages.size()));
    // Page keys start at 1, so the list at index 0 is compared with page 1.
    for (size_t i = 0; i < c.pages.size(); ++i) EXPECT_EQ(PageList(job, static_cast<int32_t>(i + 1)), c.pages[i]);
    EXPECT_EQ(PageNames(job), c.names);
  }

  // Nothing ticked: refused, nothing printed.
  merge->SetCheck(0);
  page->OnMergeCheck();
  page->OnNothing();
  std::string message;
  qePrintJob empty;
  EXPECT_FALSE(page->BuildJob(empty, message));
  EXPECT_EQ(message, "The following error occurred:\nThere is no any selected page.");
  EXPECT_FALSE(page->DoPrint(message));
  EXPECT_EQ(message, "The following error occurred:\nThere is no any selected page.");
  ASSERT_NE(device, nullptr);
  // A context exists by now, so an empty call list shows that the job was refused before StartDoc.
  EXPECT_TRUE(device->Calls().empty()) << "the printer was never started";

  // Current view: one page of what the view shows, whatever the grid held.
  qeDisplayDB& shown = board->GetDisplay();
  shown.SetAllLayersVisible(false);
  shown.SetLayerVisible(kInnerLayer, true);
  shown.SetLayerVisible(kOutlineLayer, true);
  page->OnCurrentViewRange();
  EXPECT_FALSE(page->Grid()->Enabled());
  qePrintJob current;
  ASSERT_TRUE(page->BuildJob(current, message)) << message;
  EXPECT_EQ(current.pageCount, 1);
  const std::vector<uint32_t> visible = PageList(current, 1);
  // Only membership is checked, so the order of the layers within the page is left open; the names
  // below are compared exactly.
  for (uint32_t layer : {kInnerLayer, kOutlineLayer})
    EXPECT_NE(std::find(visible.begin(), visible.end(), layer), visible.end()) << layer;
  for (uint32_t layer : {kTopLayer, kBottomLayer})
    EXPECT_EQ(std::find(visible.begin(), visible.end(), layer), visible.end()) << layer;
  EXPECT_EQ(PageNames(current), (std::vector<std::string>{"INNER", "OUTLINE"}));
}

// Press and release go straight to the page's handlers, so the grid never flips the box itself and
// the page has to do it. OUTLINE is not among the rows meant to change and must stay unticked.
TEST_F(PrintPageTest, ATickOnOneSelectedRowTicksEverySelectedRow) {
  OpenPage();
  page->OnNothing();
  qeCBCGPGridCtrl& grid = *page->Grid();
  // Rows TOP .. BOTTOM selected; a release on TOP's Print box that the
  // grid did not flip flips it for all three.
  const int32_t first = grid.DisplayIndex(Row("TOP")), last = grid.DisplayIndex(Row("BOTTOM"));
  grid.AddSelectionRange(plat::ui::GridRange{first, 0, last, 3});
  const int32_t x = 37 + 18;  // inside the Print column (All is 37 wide)
  // The middle of TOP's row: below the header, down by the rows shown above it (the group caption
  // counts as one), and half a row further.
  const int32_t y = grid.HeaderHeight() + first * grid.RowHeight() + grid.RowHeight() / 2;
  ASSERT_EQ(grid.HitTestColumn(x), CBackStageFilePrint::kColPrint);
  page->OnGridPress(x, y);
  page->OnGridRelease(x, y);
  for (const char* name : {"TOP", "INNER", "BOTTOM"})
    EXPECT_TRUE(page->RowChecked(Row(name), CBackStageFilePrint::kColPrint)) << name;
  EXPECT_FALSE(page->RowChecked(Row("OUTLINE"), CBackStageFilePrint::kColPrint));
}

// Sorted by name the three printers are Archive, Label, Office, so without a default the second,
// Label, is chosen. The later part switches printers on one open page and checks what is carried
// over.
TEST_F(PrintPageTest, PrinterListsAndTheirPapers) {
  PrinterInfo office{"Office"};
  // An entry is the paper's number, width and height in millimetres. The number is also the index
  // into PaperNames, so 8 is A3 and 9 is A4.
  office.papers = {{1, 215.9, 279.4}, {8, 297, 420}, {9, 210, 297}};
  PrinterInfo label{"Label"};
  label.papers = {{11, 148, 210}, {9, 210, 297}};
  PrinterInfo archive{"Archive"};
  archive.papers = {{8, 297, 420}};
  struct Case {
    const char* name;
    std::vector<PrinterInfo> printers;
    std::string preferred;
    std::string chosen;
  };
  const Case cases[] = {
      {"no default: the second of the sorted list", {office, label, archive}, "", "Label"},
      {"the default", {office, label, archive}, "Office", "Office"},
      {"no default and one printer: that one", {archive}, "", "Archive"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plat::ui::SetPrinters(c.printers);
    // Cleared before the page opens, so a default or setting stored in the previous case cannot
    // decide this one's printer.
    plat::Registry::CurrentUser().Clear();
    if (!c.preferred.empty()) {
      ASSERT_TRUE(plat::ui::SetDefaultPrinter(c.preferred));
    }
    OpenPage();
    EXPECT_EQ(page->CurrentPrinter(), c.chosen);
  }
  EXPECT_EQ(MessageBoxes(), 0u);

  // Another printer: its papers; A3 kept where it has A3, else A4; the
  // orientation turns back to landscape; the user's default stays.
  plat::ui::SetPrinters({office, label});
  plat::Registry::CurrentUser().Clear();
  ASSERT_TRUE(plat::ui::SetDefaultPrinter("Office"));
  OpenPage();
  auto* printers = page->ItemAs<plat::ui::ComboBox>(CBackStageFilePrint::kPrinterId);
  auto* papers = page->ItemAs<plat::ui::ComboBox>(CBackStageFilePrint::kPaperId);
  auto* orientation = page->ItemAs<plat::ui::ComboBox>(CBackStageFilePrint::kOrientationId);
  EXPECT_EQ(papers->Count(), 3);
  // The list texts keep their two leading spaces, and the exact search needs them.
  papers->SetCurSel(papers->FindExact("  A3 297 x 420 mm"));
  page->OnPaperChange();
  EXPECT_EQ(page->Settings().paper, 8);
  orientation->SetCurSel(1);
  page->OnOrientationChange();
  EXPECT_FALSE(page->Settings().landscape);
  printers->SetCurSel(printers->FindExact("Label"));
  page->OnPrinterChange();
  EXPECT_EQ(page->CurrentPrinter(), "Label");
  EXPECT_EQ(papers->Count(), 2);
  EXPECT_EQ(papers->ItemText(papers->CurSel()), "  A4 210 x 297 mm");
  // Label has no paper 8, so the chosen A3 falls back to 9, A4.
  EXPECT_EQ(page->Settings().paper, 9);
  EXPECT_TRUE(page->Settings().landscape);
  EXPECT_EQ(orientation->ItemText(orientation->CurSel()), CBackStageFilePrint::kLandscape);
  // Choosing a printer on the page is a choice for this page; the stored default must still be the
  // one set above.
  EXPECT_EQ(plat::ui::DefaultPrinter(), "Office");
}

// Without a printer the page still opens, shows a single box and disables its controls. The
// controls are checked through the page's template and then four of them by id.
TEST_F(PrintPageTest, NoPrinterDisablesThePageWithOneBox) {
  plat::ui::SetPrinters({});
  OpenPage();
  EXPECT_EQ(MessageBoxes(), 1u);
  EXPECT_EQ(plat::ui::ModalHistory().back().text, "The following error occurred:\nCannot find printer device.");
  for (const plat::ui::DialogItem& item : page->Template().items)
    EXPECT_FALSE(page->Item(item.id)->Enabled()) << item.id;
  for (int32_t id : {CBackStageFilePrint::kOrientationId, CBackStageFilePrint::kPaperId,
                     CBackStageFilePrint::kColourId, CBackStageFilePrint::kGridId})
    EXPECT_FALSE(page->Item(id)->Enabled()) << id;
}

// The list is indexed by paper number, which is why entry 0 is padding and 119 entries reach up to
// number 118. Removing an entry or trimming spaces would shift the numbers or break the exact
// searches by text.
TEST_F(PrintPageTest, PaperNamesKeepTheirSpacesAndFractionsShowAsText) {
  const std::vector<std::string>& names = CBackStageFilePrint::PaperNames();
  ASSERT_EQ(names.size(), 119u);
  EXPECT_EQ(names[0], "  padding");
  EXPECT_EQ(names[8], "  A3 297 x 420 mm");
  EXPECT_EQ(names[9], "  A4 210 x 297 mm");
  EXPECT_EQ(names[30], "  Envelope C4  229 x 324 mm");
  EXPECT_EQ(names[22], "  Envelope #12 4 \xC2\xBE x 11");  // three quarters, as UTF-8
  EXPECT_EQ(names[50], "  Letter Extra 9 \xC2\xBD x 12 in");
  EXPECT_EQ(names[118], "  PRC Envelope #10 Rotated 458 x 324 mm");
}

TEST_F(PrintPageTest, JobSizesUseEachAxisResolution) {
  PrinterInfo odd{"Odd", 300, 2480, 7016};
  odd.dpiY = 600;
  PrintDevice dc(odd);
  qePrintJob job;
  CBackStageFilePrint::SizeJob(job, dc);
  EXPECT_EQ(job.resolution, 300);
  // 209 x 297 whole millimetres, back in pixels of each axis.
  EXPECT_EQ(job.pageWidth, static_cast<int32_t>(209 * 300 / 25.4));
  EXPECT_EQ(job.pageHeight, static_cast<int32_t>(297 * 600 / 25.4));
  EXPECT_EQ(job.areaWidth, job.pageWidth);
  EXPECT_EQ(job.areaHeight, job.pageHeight);
}

// ---- Printing through the progress dialog ------------------------------------------

TEST_F(PrintPageTest, APrintEndsTheDocumentAndClosesTheBackstageUnlessAskedToStay) {
  for (const bool keepOpen : {false, true}) {
    SCOPED_TRACE(keepOpen);
    // The count lives in the host, which both passes share.
    host.closed = 0;
    OpenPage();
    page->OnNothing();
    page->SetRowChecked(Row("TOP"), CBackStageFilePrint::kColPrint, true);
    page->SetRowChecked(Row("BOTTOM"), CBackStageFilePrint::kColPrint, true);
    page->SetRowChecked(Row("OUTLINE"), CBackStageFilePrint::kColAll, true);
    page->ItemAs<plat::ui::CheckBox>(CBackStageFilePrint::kPageNameId)->Click();
    if (keepOpen) page->ItemAs<plat::ui::CheckBox>(CBackStageFilePrint::kKeepOpenId)->Click();
    page->Item(CBackStageFilePrint::kCopiesId)->SetText("3");
    page->OnPrint();
    ASSERT_NE(device, nullptr);
    // Copies travel in the printer settings and do not repeat pages: three copies of two layers
    // still send two pages to the device. Paper 9 and landscape are what a freshly opened page
    // uses.
    EXPECT_EQ(madeWith.copies, 3);
    EXPECT_EQ(madeWith.paper, 9);
    EXPECT_TRUE(madeWith.landscape);
    EXPECT_EQ(device->Pages().size(), 2u);
    EXPECT_EQ(device->Title(), "BOARD");
    std::vector<std::string> texts;
    for (const PrintDevice::Text& t : device->Texts()) texts.push_back(t.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"TOP", "BOTTOM"}));
    EXPECT_EQ(host.closed, keepOpen ? 0 : 1);
    EXPECT_EQ(MessageBoxes(), 0u) << "success is not announced";
  }
}

// The arrows work from the text in the box: two steps take 1 to 3, and after 40 is typed one step
// down gives 39. Eighty steps up would reach 119 but stop at 100, and the print receives that same
// number.
TEST_F(PrintPageTest, TheArrowsAndTheCopiesBoxShowOneNumber) {
  OpenPage();
  auto* spin = page->ItemAs<plat::ui::Spin>(CBackStageFilePrint::kCopiesSpinId);
  plat::ui::Widget* copies = page->Item(CBackStageFilePrint::kCopiesId);
  ASSERT_NE(spin, nullptr);
  spin->Step(1);
  spin->Step(1);
  EXPECT_EQ(copies->Text(), "3");
  page->ItemAs<plat::ui::Edit>(CBackStageFilePrint::kCopiesId)->Type("40");  // the next arrow steps from there
  spin->Step(-1);
  EXPECT_EQ(copies->Text(), "39");
  for (int i = 0; i < 80; ++i) spin->Step(1);
  EXPECT_EQ(copies->Text(), "100") << "the arrows stop at the range's end";
  page->OnNothing();
  page->SetRowChecked(Row("TOP"), CBackStageFilePrint::kColPrint, true);
  page->OnPrint();
  EXPECT_EQ(madeWith.copies, 100);
}

// Fails the printer at one step per case and checks what DoPrint returns. A refused document gives
// false with an empty message, so callers must not take an empty message for success. In all three
// cases the device's last call is AbortDoc and the backstage stays open.
TEST_F(PrintPageTest, FailuresReachThePageAsItsMessages) {
  struct Case {
    const char* name;
    PrintDevice::Step step;
    std::string message;
    bool threadRan;
  };
  const Case cases[] = {
      {"the view's print answers false", PrintDevice::Step::StartPage, "failed to initiate", true},
      {"the printer refuses the document", PrintDevice::Step::StartDoc, "", false},
      {"the document cannot be finished", PrintDevice::Step::EndDoc,
       "The following error occurred:\nFailed to complete printing", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plat::ui::ResetModalState();
    OpenPage();
    page->OnAnything();
    prepare = [&c](PrintDevice& d) { d.FailAt(c.step); };
    // 77 is only a marker. The view's print leaves -1 here when it ends, so finding 77 afterwards
    // shows that the view never began printing, as when StartDoc fails.
    board->m_printPageTotal.store(77);
    std::string message;
    EXPECT_FALSE(page->DoPrint(message));
    EXPECT_EQ(message, c.message);
    EXPECT_EQ(board->m_printPageTotal.load(), c.threadRan ? -1 : 77) << "the view printed only when started";
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->Calls().back(), "AbortDoc");
    EXPECT_EQ(host.closed, 0);
    // The progress dialog showed and ended; it showed no box itself.
    EXPECT_EQ(MessageBoxes(), 0u);
  }
}

TEST_F(PrintPageTest, CancelStopsAtTheNextPageAndAbortsWithoutAMessage) {
  for (const bool closeBox : {false, true}) {
    SCOPED_TRACE(closeBox ? "the close box" : "the Cancel button");
    plat::ui::ResetModalState();
    OpenPage();
    page->OnNothing();
    for (const char* name : {"TOP", "INNER", "BOTTOM", "L4094", "OUTLINE"})
      page->SetRowChecked(Row(name), CBackStageFilePrint::kColPrint, true);
    Presser presser;
    std::atomic<int32_t> started{0};
    prepare = [&](PrintDevice& d) {
      // The hook runs on the print thread at page 2 and holds it there. It posts the cancel, waits
      // until the view's abort flag is set, then posts a look and waits for that too. The look
      // must come second, because the expected texts are those shown after the cancel. The window
      // handle is copied here, so the print thread does not ask the widget for it.
      d.SetPageHook([&, h = presser.Handle()](PrintDevice::Step step, int32_t n) {
        if (step != PrintDevice::Step::StartPage) return;
        started.store(n);
        if (n != 2) return;
        plat::PostWindowMessage(h, Presser::kPress, closeBox ? Presser::kCloseBox : Presser::kCancel);
        Await(board->m_printAbort);
        // A look at the window while the job still runs.
        plat::PostWindowMessage(h, Presser::kPress, Presser::kLook);
        Await(presser.looked);
      });
    };
    std::string message;
    EXPECT_FALSE(page->DoPrint(message));
    // A cancel returns false with no message, so the user is not told of an error they caused
    // themselves.
    EXPECT_EQ(message, "");
    EXPECT_EQ(started.load(), 2) << "no page after the one printing when Cancel came";
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->Calls().back(), "AbortDoc");
    // Page 1 had been printed before the cancel, yet aborting the document leaves no pages on the
    // device.
    EXPECT_TRUE(device->Pages().empty());
    EXPECT_EQ(MessageBoxes(), 0u);
    EXPECT_FALSE(presser.endedEarly) << "the window stays until the job is over";
    EXPECT_EQ(presser.barColour, 0x06B025) << "the bar is green, whatever the theme";
    EXPECT_EQ(presser.texts, (std::vector<std::string>{"", qePrintProgressDlg::kCanceling, ""}));
    // The next print starts clean.
    prepare = nullptr;
    // The hook is dropped first, since it refers to locals of this pass and would cancel again at
    // page 2. Five pages, one for each ticked row, show that the abort flag does not carry over
    // into the next job.
    EXPECT_TRUE(page->DoPrint(message)) << message;
    EXPECT_EQ(device->Pages().size(), 5u);
  }
}

// The bar divides before it multiplies: 32767 / 3 is 10922, so page 2 gives 21844 and page 3 gives
// 32766, one short of full. A total of 0 gives a full bar without dividing. A current page of -1
// also fills the bar and a total of -1 empties it, both with the text that has no numbers.
TEST(PrintProgress, TextsBarAndKeys) {
  struct Case {
    int32_t current, total;
    const char* text;
    int32_t bar;
  };
  const Case cases[] = {{-1, 3, "Now printing", 32767},          {1, -1, "Now printing", 0},
                        {1, 3, "Now printing page 1 of 3", 10922}, {2, 3, "Now printing page 2 of 3", 21844},
                        {3, 3, "Now printing page 3 of 3", 32766}, {1, 0, "Now printing page 1 of 0", 32767}};
  for (const Case& c : cases) {
    EXPECT_EQ(qePrintProgressDlg::PageText(c.current, c.total), c.text);
    EXPECT_EQ(qePrintProgressDlg::BarPosition(c.current, c.total), c.bar) << c.current << "/" << c.total;
  }
  qePrintJobContext context;
  qePrintProgressDlg dialog(&context, "doc", "printer");
  // Return and Escape are reported as handled, so neither presses a button nor closes the window;
  // a stray key must not cancel a running job.
  for (int32_t key : {plat::ui::kKeyReturn, plat::ui::kKeyEscape}) {
    plat::ui::InputEvent event;
    event.kind = plat::ui::InputEvent::Kind::KeyDown;
    event.key = key;
    EXPECT_TRUE(dialog.PreTranslate(event)) << "taken, not a dialog key";
  }
  EXPECT_FALSE(dialog.CancelRequested());
}

// The PDF printer asks for its file when the document starts; the file
// holds the job's pages at the chosen paper.
TEST_F(PrintPageTest, PdfPrinterWritesTheChosenFile) {
  if (access("/usr/bin/pdftoppm", X_OK) != 0) GTEST_SKIP() << "pdftoppm (Debian poppler-utils) is not installed";
  // With no factory set the platform makes its own context, so this test writes a real file and
  // the fixture's recording device is not used.
  plat::ui::SetPrinterDCFactory(nullptr);
  PrinterInfo pdf = plat::ui::PdfPrinter();
  pdf.dpi = 40;  // a light page for the test
  plat::ui::SetPrinters({pdf});
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("print_page_pdf_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "board.pdf").string();

  OpenPage();
  EXPECT_EQ(page->CurrentPrinter(), "PDF Printer");
  auto* papers = page->ItemAs<plat::ui::ComboBox>(CBackStageFilePrint::kPaperId);
  papers->SetCurSel(papers->FindExact("  A3 297 x 420 mm"));
  page->OnPaperChange();
  page->OnNothing();
  page->SetRowChecked(Row("TOP"), CBackStageFilePrint::kColPrint, true);
  page->SetRowChecked(Row("BOTTOM"), CBackStageFilePrint::kColPrint, true);

  // Cancel in the file dialog: the document is refused, nothing written.
  plat::ui::ScriptAnswer(plat::ui::ModalKind::File, plat::ui::kIdCancel);
  std::string message;
  EXPECT_FALSE(page->DoPrint(message));
  EXPECT_EQ(message, "");
  EXPECT_FALSE(std::filesystem::exists(path));

  // The same page prints again after the refusal, so a cancelled file dialog must leave the
  // printer, paper and ticks usable.
  plat::ui::ScriptAnswer(plat::ui::ModalKind::File, plat::ui::kIdOk, path);
  ASSERT_TRUE(page->DoPrint(message)) << message;
  ASSERT_TRUE(std::filesystem::exists(path));
  // At 72 dpi a page's pixels are its points: A3 landscape is 1191 x 842.
  plat::Process render;
  // Rendering checks the file with a separate reader. At 72 dpi, 420 mm is 1190.55 pixels and 297
  // mm is 841.89; the tolerance of 1 below allows for either rounding.
  ASSERT_TRUE(render.Start("pdftoppm", {"-r", "72", path, (folder / "page").string()}, {"", true}));
  ASSERT_EQ(render.Wait(60000), plat::WaitResult::Exited);
  ASSERT_EQ(render.ExitCode(), 0);
  EXPECT_TRUE(std::filesystem::exists(folder / "page-1.ppm"));
  EXPECT_TRUE(std::filesystem::exists(folder / "page-2.ppm"));
  // A third image would mean an extra page; two ticked layers make two.
  EXPECT_FALSE(std::filesystem::exists(folder / "page-3.ppm"));
  std::FILE* f = std::fopen((folder / "page-1.ppm").string().c_str(), "rb");
  ASSERT_NE(f, nullptr);
  int width = 0, height = 0;
  // The image starts with P6 followed by its width and height in text, so reading two numbers is
  // enough and the pixels are left alone.
  EXPECT_EQ(std::fscanf(f, "P6 %d %d", &width, &height), 2);
  std::fclose(f);
  EXPECT_NEAR(width, 1191, 1);
  EXPECT_NEAR(height, 842, 1);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace qeTest
