// The find page over a small board and a small schematic: the name tests
// and their order, groups and rows, the property list, the three layouts,
// Save and the key-in box, and the worker: one run at a time, stopped and
// joined before the view or a layer goes, never waited on while it waits on
// the page. No test sleeps: the worker waits at numbered check points.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "model/qeCadPart.h"
#include "model/qeInstComp.h"
#include "model/qeInstVia.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrPart.h"
#include "model/qeSchInst.h"
#include "model/qeSchNet.h"
#include "model/qeSchematic.h"
#include "model/qeSyntheticBoard.h"
#include "platform/ui/controls.h"
#include "platform/ui/ui_fixture.h"
#include "platform/window.h"
#include "render/qeDisplayDB.h"
#include "support/msg_capture.h"
#include "../model/sch_fixtures.h"
#include "ui/qeQFindDlg.h"
#include "view/qePCBView.h"
#include "view/view_fixture.h"

namespace qeTest {
namespace {

using D = qeQFindDlg;
namespace fs = std::filesystem;

constexpr int32_t kFindBoardKind = 0x7C0000;

class FindFrame : public RecordingFrame {
 public:
  void StopDesignSearches(qePCBView&) override {
    ++stops;
    if (page != nullptr) page->StopSearch();
  }
  D* page = nullptr;
  int32_t stops = 0;
};

class FindHost : public qeFindHost {
 public:
  qePCBView* GetFindView() override { return view; }
  void ShowKeyIn(qePCBView&, int32_t key) override { keyIns.push_back(key); }
  void ShowSavedFile(const std::string& text, const std::string& path) override { saved.push_back(text + path); }
  bool ChooseSaveFile(plat::ui::Widget*, std::string& path) override {
    path = savePath;
    return !savePath.empty();
  }
  void SynchronizeSelection(qePCBView&, const std::vector<qeObjCad*>& objects) override { synced = objects; }
  qePCBView* view = nullptr;
  std::vector<int32_t> keyIns;
  std::vector<std::string> saved;
  std::string savePath;
  std::vector<qeObjCad*> synced;
};

qeInstComp* Comp(qeLibBoard& board, const char* refDes, std::vector<const char*> pinNets = {}) {
  auto* comp = new qeInstComp();
  comp->SetRefDes(refDes);
  comp->SetPlaced(true);
  int32_t number = 1;
  for (const char* net : pinNets) {
    auto* pin = new qeInstPin();
    pin->SetNetName(net);
    pin->SetPinNumber(std::to_string(number).c_str());
    pin->SetQualifiedName((std::string(refDes) + "-" + std::to_string(number++)).c_str());
    comp->AddPin(pin);
  }
  board.AddChild(comp);
  return comp;
}

// The synthetic one-cell board (layers, U0 with pins 1 and 2 on N0) and
// the names the tests search for.
void BuildFindBoard(qeLibBoard& board) {
  qeFillSyntheticBoard(board, 13);
  for (const char* name : {"R1", "R10", "XR1", "r1", "R21", "XR1Y", "R", "1"}) Comp(board, name);
  Comp(board, "J1", {"GND", "VCC", "GND"});
  Comp(board, "J2", {"gnd"});
  qeInstComp* tolerant = Comp(board, "C7");
  tolerant->GetAttributes().SetProperty("Tolerance", "5PCT");
  tolerant->GetAttributes().SetProperty("Description", "5PCT too");
  for (const char* name : {"Tolerance", "Description", "Mfr.Part", "Cost", "A.B"})
    board.AddUsedAttribute(QE_FIND_COMP, name);
  board.AddUsedAttribute(QE_FIND_NET, "Class");
  for (const char* name : {"GND", "VCC"}) {
    auto* net = new qeCadNet();
    net->SetNetName(name);
    board.GetNetManager()->AddNet(net);
  }
}

// A gate the worker stops at: it waits at check point `at` until the test
// opens the gate or the run is asked to stop.
class Gate {
 public:
  explicit Gate(int32_t at) : m_at(at) {}
  void Wait(int32_t point, const plat::StopToken& stop) {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (point != m_at || m_passed) return;
    m_reached = true;
    m_cv.notify_all();
    while (!m_open && !stop.StopRequested()) m_cv.wait_for(lock, std::chrono::milliseconds(1));
    m_passed = true;
    m_sawStop = stop.StopRequested();
  }
  void AwaitReached() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_cv.wait(lock, [this] { return m_reached; });
  }
  void Open() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_open = true;
    m_cv.notify_all();
  }
  bool SawStop() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sawStop;
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_cv;
  int32_t m_at;
  bool m_reached = false, m_open = false, m_passed = false, m_sawStop = false;
};

class FindPageTest : public plat::ui::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    parent = std::make_unique<plat::ui::Widget>("Pane", nullptr);
    parent->SetRect({0, 0, 320, 600});
    page.SetHost(&host);
    ASSERT_TRUE(page.CreateAsChild(parent.get()));
    page.Window()->SetRect({0, 0, 320, 600});
    page.LayoutControls(320, 600);
    frame.page = &page;
  }
  void TearDown() override {
    page.StopSearch();
    page.EndDialog(0);
    parent.reset();
    view.reset();
    UiTest::TearDown();
  }

  void LoadBoard(std::function<void(qeLibBoard&)> build = BuildFindBoard) {
    struct Reader : qePcbParser {
      Reader(int32_t kind, const qeFile& file, std::function<void(qeLibBoard&)> b)
          : qePcbParser(kind, file), build(std::move(b)) {}
      void Parse(qeLibBoard* board) override { build(*board); }
      bool Bind() override { return true; }
      std::function<void(qeLibBoard&)> build;
    };
    qeRegisterDesignReader(kFindBoardKind, [build](const stReaderInput& input) -> std::unique_ptr<qePcbParser> {
      return std::make_unique<Reader>(kFindBoardKind, *input.file, build);
    });
    view = std::make_unique<qePCBView>();
    view->SetFrame(&frame);
    view->UseFixedText(true);
    view->OnSize(400, 300);
    view->SetInput("find.brd", kFindBoardKind);
    ASSERT_EQ(view->RunLoader(false), 1u);
    Activate();
  }
  // One sheet: the fixture's two resistors and nets, and a part without a
  // reference whose pin "1" sits on GND.
  void LoadSchematic() {
    qeSchematic* schematic = NewSchematic(1);
    qeSchSheet* sheet = schematic->GetSheets().GetAt(0);
    qeSchInst* anonymous = NewResistor("", 200, 0, "GND", "GND");
    sheet->AddItem(anonymous);
    sheet->BuildTypedLists();
    sheet->LinkPinsToNets();
    schematic->RebuildAttributeIndex();
    view = std::make_unique<qePCBView>();
    view->SetFrame(&frame);
    view->OnSize(400, 300);
    view->m_schematic = schematic;
    view->GetDisplay().SetSheetCount(1);
    view->GetDisplay().SetActiveSheet(1);
    Activate();
  }
  void Activate() {
    host.view = view.get();
    page.ResetPage();
    page.EnableForDesign();
  }

  plat::ui::CheckBox* Box(int32_t id) { return page.ItemAs<plat::ui::CheckBox>(id); }
  // Sets the kind boxes of the design (the ids listed on, the others off)
  // the way clicks would.
  void CheckOnly(std::vector<int32_t> on, std::vector<int32_t> all) {
    for (int32_t id : all) {
      Box(id)->SetCheck(std::find(on.begin(), on.end(), id) != on.end() ? 1 : 0);
      page.OnKindCheck(id);
      RunToEnd();
    }
  }
  void Type(const std::string& text) {
    auto* box = page.ItemAs<plat::ui::Edit>(D::IDC_SEARCH_BOX);
    box->SetText(text);
    page.OnSearchTextChange();
  }
  // Serves the worker's messages until the run is over.
  void RunToEnd() {
    while (page.IsSearching())
      if (!plat::DispatchOneMessage()) std::this_thread::yield();
  }
  void Search(const std::string& text, bool whole = false) {
    Box(D::IDC_WHOLE_WORD)->SetCheck(whole ? 1 : 0);
    Type(text);
    page.StartSearch();
    RunToEnd();
  }
  // The grid as "text|sheet" lines, indented by level.
  std::vector<std::string> Rows() {
    std::vector<std::string> out;
    qeCBCGPGridCtrl* grid = page.GetResultGrid();
    for (int32_t row : grid->DisplayRows()) {
      int32_t depth = 0;
      for (int32_t p = grid->ParentOf(row); p != 0; p = grid->ParentOf(p)) ++depth;
      const plat::ui::GridCell* a = grid->Cell(row, 0);
      const plat::ui::GridCell* b = grid->Cell(row, 1);
      std::string line = std::string(static_cast<size_t>(depth) * 2, ' ') + (a ? a->text : "");
      if (b != nullptr && !b->text.empty()) line += "|" + b->text;
      out.push_back(line);
    }
    return out;
  }
  // The object rows' texts, sorted.
  std::vector<std::string> Found() {
    std::vector<std::string> out;
    qeCBCGPGridCtrl* grid = page.GetResultGrid();
    for (int32_t row : grid->DisplayRows())
      if (page.RowObject(row) != nullptr) out.push_back(grid->Cell(row, 0)->text);
    std::sort(out.begin(), out.end());
    return out;
  }

  FindFrame frame;
  FindHost host;
  std::unique_ptr<plat::ui::Widget> parent;
  D page;
  std::unique_ptr<qePCBView> view;
};

const std::vector<int32_t> kBoardBoxes = {D::IDC_COMPONENTS, D::IDC_NETS, D::IDC_PINS};
const std::vector<int32_t> kSchematicBoxes = {D::IDC_PARTS, D::IDC_SCH_NETS, D::IDC_SCH_PINS};

TEST_F(FindPageTest, NameTestsOnComponents) {
  LoadBoard();
  CheckOnly({D::IDC_COMPONENTS}, kBoardBoxes);
  const struct {
    const char* text;
    bool whole;
    std::vector<std::string> found;
  } cases[] = {
      // Containment, case ignored.
      {"R1", false, {"R1", "R10", "XR1", "XR1Y", "r1"}},
      {"R1", true, {"R1", "r1"}},
      // Pieces in order, anchored at neither end.
      {"R*1", false, {"R1", "R10", "R21", "XR1", "XR1Y", "r1"}},
      // Whole word: one of the pieces.
      {"R*1", true, {"1", "R"}},
      {"*", false, {"1", "C7", "J1", "J2", "R", "R1", "R10", "R21", "U0", "XR1", "XR1Y", "r1"}},
      {"nothing", false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + (c.whole ? " whole" : ""));
    Search(c.text, c.whole);
    EXPECT_EQ(Found(), c.found);
    const std::string total = std::to_string(c.found.size()) + " instance(s) in current design.";
    ASSERT_FALSE(Rows().empty());
    EXPECT_EQ(Rows().front(), total);
    if (!c.found.empty())
      EXPECT_EQ(Rows()[1], "  Component(s) " + std::to_string(c.found.size()) + " Found.");
    else
      EXPECT_EQ(Rows().size(), 1u);
  }
}

TEST_F(FindPageTest, PinsByNetAndNetsBeforePins) {
  LoadBoard();
  // Pins checked first, nets after: nets still come first.
  CheckOnly({D::IDC_PINS}, kBoardBoxes);
  Search("GND");
  EXPECT_EQ(Found(), (std::vector<std::string>{"J1-1", "J1-3", "J2-1"}));
  Box(D::IDC_NETS)->SetCheck(1);
  page.OnKindCheck(D::IDC_NETS);  // the property list's refresh searches again
  RunToEnd();
  EXPECT_EQ(Rows(), (std::vector<std::string>{"4 instance(s) in current design.", "  Net Item(s) 1 Found.",
                                              "    GND", "  Inst Pin(s) 3 Found.", "    J1-1", "    J1-3",
                                              "    J2-1"}));
}

TEST_F(FindPageTest, PropertyListOrderAndAttributeSearch) {
  LoadBoard();
  CheckOnly({D::IDC_COMPONENTS}, kBoardBoxes);
  // "Description" never; plain names before dotted ones.
  EXPECT_EQ(page.PropertyRows(), (std::vector<std::string>{"Cost", "Tolerance", "A.B", "Mfr.Part"}));
  Box(D::IDC_NETS)->SetCheck(1);
  page.OnKindCheck(D::IDC_NETS);
  EXPECT_EQ(page.PropertyRows(), (std::vector<std::string>{"Class", "Cost", "Tolerance", "A.B", "Mfr.Part"}));
  CheckOnly({D::IDC_COMPONENTS}, kBoardBoxes);
  // Values are searched only with "Properties" (all rows while the options
  // are closed); the unlisted Description never.
  Search("5PCT");
  EXPECT_TRUE(Found().empty());
  Box(D::IDC_PROPERTIES)->SetCheck(1);
  page.OnPropertiesCheck();
  RunToEnd();
  EXPECT_EQ(Found(), (std::vector<std::string>{"C7"}));
  Search("too");
  EXPECT_TRUE(Found().empty());
}

TEST_F(FindPageTest, SchematicGroupsRowsAndSheets) {
  LoadSchematic();
  CheckOnly({D::IDC_SCH_PINS}, kSchematicBoxes);
  // The part without a reference has pins on GND: counted, not listed.
  Search("GND");
  EXPECT_EQ(Rows(), (std::vector<std::string>{"2 instance(s) in current design.", "  Pin(s) 2 Found."}));
  CheckOnly({D::IDC_SCH_PINS, D::IDC_PARTS, D::IDC_SCH_NETS}, kSchematicBoxes);
  Search("S1_R1");
  EXPECT_EQ(Rows(), (std::vector<std::string>{"1 instance(s) in current design.", "  Part(s) 1 Found.",
                                              "    S1_R1|1"}));
  // The net group first, then the pins on it, named by part and pin.
  Search("MID", true);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"3 instance(s) in current design.", "  Net Item(s) 1 Found.",
                                              "    MID|1", "  Pin(s) 2 Found.", "    S1_R1.2|1",
                                              "    S1_R2.1|1"}));
  // The search list is the page's own: the schematic's pick lists are left
  // as they were.
  EXPECT_EQ(view->GetSchematic()->GetSelectionManager().GetList(128)->GetCount(), 0);
}

// Each object row carries the picture of its kind; the status and group
// rows, which name no object, carry none.
TEST_F(FindPageTest, ObjectRowsShowTheirKindsPicture) {
  const auto pictures = [this] {
    std::vector<std::string> out;
    qeCBCGPGridCtrl* grid = page.GetResultGrid();
    for (int32_t row : grid->DisplayRows()) {
      const plat::ui::GridCell* cell = grid->Cell(row, 0);
      out.push_back(cell->text + "=" + std::to_string(cell->image));
    }
    return out;
  };
  LoadBoard();
  CheckOnly({D::IDC_NETS, D::IDC_PINS}, kBoardBoxes);
  Search("GND");
  const std::string net = std::to_string(D::IMAGE_NET), pin = std::to_string(D::IMAGE_PIN);
  EXPECT_EQ(pictures(), (std::vector<std::string>{"4 instance(s) in current design.=-1", "Net Item(s) 1 Found.=-1",
                                                  "GND=" + net, "Inst Pin(s) 3 Found.=-1", "J1-1=" + pin,
                                                  "J1-3=" + pin, "J2-1=" + pin}));
  CheckOnly({D::IDC_COMPONENTS}, kBoardBoxes);
  Search("R1", true);
  for (const std::string& row : pictures())
    if (row.starts_with("R1=") || row.starts_with("r1=")) {
      EXPECT_EQ(row.substr(3), std::to_string(D::IMAGE_COMPONENT)) << row;
    }
  LoadSchematic();
  CheckOnly({D::IDC_SCH_PINS, D::IDC_PARTS, D::IDC_SCH_NETS}, kSchematicBoxes);
  Search("S1_R1");
  EXPECT_EQ(pictures()[2], "S1_R1=" + std::to_string(D::IMAGE_PART));
  Search("MID", true);
  EXPECT_EQ(pictures(), (std::vector<std::string>{"3 instance(s) in current design.=-1", "Net Item(s) 1 Found.=-1",
                                                  "MID=" + net, "Pin(s) 2 Found.=-1", "S1_R1.2=" + pin,
                                                  "S1_R2.1=" + pin}));
}

TEST_F(FindPageTest, SearchNeedsTextDesignAndAKind) {
  LoadBoard();
  CheckOnly({}, kBoardBoxes);
  Type("R1");
  EXPECT_FALSE(page.CanSearch());
  EXPECT_FALSE(page.Item(D::IDC_SEARCH)->Enabled());
  // Enter in the box does nothing.
  page.Item(D::IDC_SEARCH_BOX)->SetFocus();
  plat::ui::InputEvent enter;
  enter.kind = plat::ui::InputEvent::Kind::KeyDown;
  enter.key = plat::ui::kKeyReturn;
  plat::ui::DeliverInput(page.Item(D::IDC_SEARCH_BOX)->Handle(), enter);
  EXPECT_FALSE(page.IsSearching());
  EXPECT_FALSE(page.GetResultGrid()->Visible());
  // With a kind, Enter searches.
  Box(D::IDC_COMPONENTS)->SetCheck(1);
  page.OnKindCheck(D::IDC_COMPONENTS);
  RunToEnd();
  EXPECT_TRUE(page.CanSearch());
  page.Item(D::IDC_SEARCH_BOX)->Enable(true);
  page.Item(D::IDC_SEARCH_BOX)->SetFocus();
  plat::ui::DeliverInput(page.Item(D::IDC_SEARCH_BOX)->Handle(), enter);
  RunToEnd();
  EXPECT_EQ(Found().size(), 5u);
  // Without a design nothing searches.
  host.view = nullptr;
  EXPECT_FALSE(page.CanSearch());
}

TEST_F(FindPageTest, ResultsGridTopFollowsTheOptionsPanel) {
  LoadBoard();
  Search("R1");
  const auto top = [this] { return page.GetResultGrid()->Rect().top; };
  EXPECT_EQ(top(), 70);
  page.OnMenuCommand(D::ID_MENU_OPTIONS);
  EXPECT_TRUE(page.OptionsShown());
  RunToEnd();
  EXPECT_EQ(top(), 158);
  EXPECT_TRUE(Box(D::IDC_COMPONENTS)->Visible());
  EXPECT_FALSE(Box(D::IDC_PARTS)->Visible());
  Box(D::IDC_PROPERTIES)->SetCheck(1);
  page.OnPropertiesCheck();
  RunToEnd();
  EXPECT_EQ(top(), 258);
  EXPECT_TRUE(page.GetPropertyGrid()->Visible());
  page.OnMenuCommand(D::ID_MENU_OPTIONS);
  EXPECT_EQ(top(), 70);
  EXPECT_FALSE(Box(D::IDC_COMPONENTS)->Visible());
}

TEST_F(FindPageTest, OpeningOptionsWithPropertiesSelectsEveryRow) {
  LoadBoard();
  Box(D::IDC_PROPERTIES)->SetCheck(1);
  page.OnPropertiesCheck();  // options closed: the list stays hidden
  RunToEnd();
  page.GetPropertyGrid()->ClearSelection();
  page.OnMenuCommand(D::ID_MENU_OPTIONS);
  const auto& ranges = page.GetPropertyGrid()->SelectionRanges();
  const int32_t rows = static_cast<int32_t>(page.PropertyRows().size());
  ASSERT_GT(rows, 1);
  ASSERT_EQ(ranges.size(), 1u);
  EXPECT_EQ(ranges[0].top, 0);
  EXPECT_EQ(ranges[0].bottom, rows - 1);
}

TEST_F(FindPageTest, SaveWritesTheGridTextAndReportsFailures) {
  LoadBoard();
  CheckOnly({D::IDC_COMPONENTS, D::IDC_PINS}, kBoardBoxes);
  Search("J");
  const fs::path dir = fs::path(testing::TempDir()) / "find_save";
  fs::create_directories(dir);
  host.savePath = (dir / "found.txt").string();
  page.OnSave();
  ASSERT_EQ(host.saved.size(), 1u);
  EXPECT_EQ(host.saved[0], "Complete save file.\n" + host.savePath);
  std::ifstream in(host.savePath, std::ios::binary);
  std::stringstream written;
  written << in.rdbuf();
  std::ifstream golden(std::string(NORVANE_SOURCE_DIR) + "/tests/ui/data/find_results.txt", std::ios::binary);
  std::stringstream expected;
  expected << golden.rdbuf();
  EXPECT_EQ(written.str(), expected.str());
  // An empty grid writes an empty file and still says so.
  page.ResetPage();
  page.OnSave();
  ASSERT_EQ(host.saved.size(), 2u);
  EXPECT_EQ(fs::file_size(host.savePath), 0u);
  // A file that cannot be made is reported, not announced as saved.
  host.savePath = (dir / "missing" / "found.txt").string();
  MsgCapture capture;
  page.OnSave();
  EXPECT_EQ(host.saved.size(), 2u);
  EXPECT_FALSE(fs::exists(host.savePath));
  EXPECT_TRUE(capture.Contains("Writing " + host.savePath + " failed."));
}

TEST_F(FindPageTest, LettersOverTheResultsOpenTheKeyInBox) {
  LoadBoard();
  Search("R1");
  plat::ui::InputEvent key;
  key.kind = plat::ui::InputEvent::Kind::KeyDown;
  key.key = 'K';
  page.GetResultGrid()->SetFocus();
  plat::ui::DeliverInput(page.GetResultGrid()->Handle(), key);
  EXPECT_EQ(host.keyIns, (std::vector<int32_t>{'K'}));
  page.Item(D::IDC_SEARCH_BOX)->SetFocus();
  plat::ui::DeliverInput(page.Item(D::IDC_SEARCH_BOX)->Handle(), key);
  EXPECT_EQ(host.keyIns.size(), 1u);
}

TEST_F(FindPageTest, ChosenRowsBecomeTheSelection) {
  LoadBoard();
  Search("R1", true);
  qeCBCGPGridCtrl* grid = page.GetResultGrid();
  const std::vector<int32_t> shown = grid->DisplayRows();
  ASSERT_EQ(shown.size(), 4u);  // status, group, R1, r1
  grid->SetCurrent(shown[2], 0);
  grid->ClearSelection();
  grid->SetCurrent(shown[2], 0);
  grid->AddSelectionRange({0, 1, 1, 3});
  page.SelectResults();
  const auto* selection = view->GetBoardPtr()->GetSelectionManager().GetList(1);
  ASSERT_EQ(selection->GetCount(), 2);
  EXPECT_EQ(host.synced.size(), 2u);
}

// A click on a result row selects that row's object at once: the grid's
// change notice came before the grid took the click's range, so every
// click selected the row clicked before it.
TEST_F(FindPageTest, EachClickedRowIsSelectedAtItsOwnClick) {
  LoadBoard();
  Search("R1", true);
  qeCBCGPGridCtrl* grid = page.GetResultGrid();
  const std::vector<int32_t> shown = grid->DisplayRows();
  ASSERT_EQ(shown.size(), 4u);  // status, group, R1, r1
  for (size_t index : {size_t{2}, size_t{3}, size_t{2}}) {
    SCOPED_TRACE(index);
    plat::ui::InputEvent click;
    click.kind = plat::ui::InputEvent::Kind::ButtonDown;
    click.button = plat::ui::InputEvent::Button::Left;
    click.x = 5;
    click.y = grid->HeaderHeight() + static_cast<int32_t>(index) * grid->RowHeight() + grid->RowHeight() / 2;
    ASSERT_EQ(grid->HitTestRow(click.y), static_cast<int32_t>(index));
    plat::ui::DeliverInput(grid->Handle(), click);
    const auto* selection = view->GetBoardPtr()->GetSelectionManager().GetList(1);
    ASSERT_EQ(selection->GetCount(), 1);
    ASSERT_EQ(host.synced.size(), 1u);
    EXPECT_EQ(host.synced[0], page.RowObject(shown[index]));
  }
}

// ------------------------------------------------------------------ the worker

TEST_F(FindPageTest, SecondStartDuringARunDoesNothing) {
  LoadBoard();
  CheckOnly({D::IDC_COMPONENTS}, kBoardBoxes);
  Gate gate(qeFindEngine::CHECK_START);
  page.GetRunner().SetObserver([&gate](int32_t point, const plat::StopToken& stop) { gate.Wait(point, stop); });
  Type("R1");
  page.StartSearch();
  gate.AwaitReached();
  const uintptr_t run = page.GetRunner().Run();
  EXPECT_TRUE(page.IsSearching());
  EXPECT_FALSE(page.Item(D::IDC_SEARCH_BOX)->Enabled());
  page.StartSearch();
  EXPECT_EQ(page.GetRunner().Run(), run);
  gate.Open();
  RunToEnd();
  EXPECT_EQ(Rows().front(), "5 instance(s) in current design.");
  EXPECT_EQ(Found().size(), 5u);
  EXPECT_TRUE(page.Item(D::IDC_SEARCH_BOX)->Enabled());
  // The finished run's thread was joined and released.
  EXPECT_FALSE(page.GetRunner().HasThread());
}

TEST_F(FindPageTest, ClosingTheViewStopsAndJoinsTheWorker) {
  LoadBoard();
  CheckOnly({D::IDC_COMPONENTS, D::IDC_PINS}, kBoardBoxes);
  Gate gate(qeFindEngine::CHECK_KIND);
  page.GetRunner().SetObserver([&gate](int32_t point, const plat::StopToken& stop) { gate.Wait(point, stop); });
  Type("R");
  page.StartSearch();
  gate.AwaitReached();
  view.reset();  // the view's end stops the search before its design goes
  host.view = nullptr;
  EXPECT_EQ(frame.stops, 1);
  EXPECT_TRUE(gate.SawStop());
  EXPECT_FALSE(page.IsSearching());
  EXPECT_FALSE(page.GetRunner().HasThread());
  // What the stopped run had queued is dropped.
  plat::PumpMessages();
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Searching ..."}));
}

TEST_F(FindPageTest, RemovingALayerStopsTheWorkerFirst) {
  LoadBoard();
  CheckOnly({D::IDC_COMPONENTS}, kBoardBoxes);
  Gate gate(qeFindEngine::CHECK_KIND);
  page.GetRunner().SetObserver([&gate](int32_t point, const plat::StopToken& stop) { gate.Wait(point, stop); });
  Type("R");
  page.StartSearch();
  gate.AwaitReached();
  view->RemoveBoardLayer(view->GetBoardPtr()->FindLayer(2));
  EXPECT_EQ(frame.stops, 1);
  EXPECT_TRUE(gate.SawStop());
  EXPECT_FALSE(page.GetRunner().HasThread());
  // The page searches again afterwards.
  page.GetRunner().SetObserver({});
  page.StartSearch();
  RunToEnd();
  EXPECT_EQ(Found().size(), 8u);
}

TEST_F(FindPageTest, StoppingWhileTheWorkerWaitsOnABatch) {
  // More rows than one batch: the worker blocks on its first send while
  // the page stops it, which must not wait on it forever.
  LoadBoard([](qeLibBoard& board) {
    BuildFindBoard(board);
    for (int32_t i = 0; i < qeFindEngine::kBatchRows + 100; ++i) Comp(board, ("Q" + std::to_string(i)).c_str());
  });
  CheckOnly({D::IDC_COMPONENTS}, kBoardBoxes);
  Type("Q");
  page.StartSearch();
  while (plat::PendingSentMessages() == 0) std::this_thread::yield();
  page.StopSearch();
  EXPECT_FALSE(page.IsSearching());
  EXPECT_FALSE(page.GetRunner().HasThread());
  plat::PumpMessages();
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Searching ..."}));
  // A whole run fills every batch in.
  page.StartSearch();
  RunToEnd();
  EXPECT_EQ(Found().size(), static_cast<size_t>(qeFindEngine::kBatchRows + 100));
  EXPECT_EQ(Rows()[1], "  Component(s) " + std::to_string(qeFindEngine::kBatchRows + 100) + " Found.");
}

}  // namespace
}  // namespace qeTest
