// The part-list report: its rows on small boards in both modes, the column
// preferences against a board's attributes, the Add and Edit dialogs, the
// saved report and selecting a row's components in the view.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "model/qeInstComp.h"
#include "model/qeInstVia.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrLayer.h"
#include "model/qePcbLayer.h"
#include "model/qeTypeCodes.h"
#include "platform/clipboard.h"
#include "platform/ui/driver.h"
#include "support/msg_capture.h"
#include "ui/qeOutputPartListDlg.h"
#include "ui/qePartListReportPreferenceDlg.h"
#include "view/tool_dialog_fixture.h"

namespace qeTest {
namespace {

using Item = qePartListReportItem;
using Prefs = qePartListReportPreferenceDlg;

struct CompSpec {
  const char* refDes;
  const char* part;
  const char* geometry;
  std::map<std::string, std::string> attributes = {};
  int pins = 2;
  bool bottom = false;
  bool placed = true;
  double x = 0, y = 0, angle = 0;
};

void AddComp(qeLibBoard& board, const CompSpec& spec) {
  auto* comp = new qeInstComp();
  comp->SetRefDes(spec.refDes);
  comp->SetPartName(spec.part);
  comp->SetGeometryName(spec.geometry);
  comp->SetPosition(qePoint(spec.x, spec.y));
  comp->SetAngle(spec.angle);
  comp->SetMirror(spec.bottom);
  comp->SetPlaced(spec.placed);
  for (int i = 0; i < spec.pins; ++i) comp->AddPin(new qeInstPin(comp));
  for (const auto& [key, value] : spec.attributes) {
    comp->GetAttributes().SetProperty(key.c_str(), value.c_str());
    board.AddUsedAttribute(QE_TYPE_INSTCOMP, key.c_str());
  }
  board.AddChild(comp);
}

// A board of six conductor layers; the layers outlive the board.
struct TestBoard {
  std::unique_ptr<qeMgrLayer> layers = std::make_unique<qeMgrLayer>();
  std::unique_ptr<qeLibBoard> board = std::make_unique<qeLibBoard>();
  qeLibBoard* get() const { return board.get(); }
  qeLibBoard* operator->() const { return board.get(); }
};

TestBoard MakeBoard(const std::vector<CompSpec>& comps) {
  TestBoard b;
  for (int id = 1; id <= 6; ++id) {
    auto* layer = new qePcbLayer();
    layer->SetLayer(id);
    b.layers->AddLayer(layer);
  }
  b.board->SetLayerManager(b.layers.get());
  for (const CompSpec& c : comps) AddComp(*b.board, c);
  return b;
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class PartListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::ui::ResetModalState();
    prefs = std::make_unique<Prefs>(&frame);
    ASSERT_TRUE(prefs->Create());
    page = std::make_unique<qeOutputPartListDlg>(&frame);
    ASSERT_TRUE(page->Create());
  }
  void TearDown() override {
    page.reset();
    prefs.reset();
    plat::ui::ResetModalState();
  }
  // Runs the report as the frame does after the dialog's OK.
  void Run(qeLibBoard* board, bool separate) {
    prefs->SetSeparateLines(separate);
    page->showSeparateLines = separate ? 1 : 0;
    page->columns = &prefs->columns;
    page->keyAttributeA = prefs->keyAttributeA;
    page->keyAttributeB = prefs->keyAttributeB;
    page->BuildRows(board);
  }
  qeCBCGPGridCtrl& Grid() { return *page->GetGrid(); }
  std::vector<std::string> Titles() {
    std::vector<std::string> out;
    for (int32_t c = 1; c < Grid().ColumnCount(); ++c) out.push_back(Grid().ColumnTitle(c));
    return out;
  }
  int32_t Column(const std::string& title) {
    for (int32_t c = 0; c < Grid().ColumnCount(); ++c)
      if (Grid().ColumnTitle(c) == title) return c;
    return -1;
  }
  // The cells of one column, rows in display order.
  std::vector<std::string> Cells(const std::string& title) {
    std::vector<std::string> out;
    const int32_t c = Column(title);
    for (int32_t row : Grid().DisplayRows()) out.push_back(c < 0 ? "<none>" : Grid().Cell(row, c)->Display());
    return out;
  }
  // The preference grid's names (hidden column), in row order.
  std::vector<std::string> PrefRows() {
    std::vector<std::string> out;
    for (int32_t row : prefs->GetGrid()->DisplayRows())
      out.push_back(prefs->GetGrid()->Cell(row, Prefs::kColHidden)->Display());
    return out;
  }
  std::vector<std::string> CatalogueNames() {
    std::vector<std::string> out;
    for (int32_t i = 0; i < prefs->catalogue.GetCount(); ++i) out.push_back(prefs->catalogue.GetAt(i)->name.GetText());
    return out;
  }
  void SetCurrentPrefRow(int32_t index) {
    prefs->GetGrid()->SetCurrent(prefs->GetGrid()->DisplayRows().at(static_cast<size_t>(index)), Prefs::kColHeader);
  }
  int32_t CurrentPrefRow() {
    return prefs->GetGrid()->CurrentRow() == 0 ? -1 : prefs->GetGrid()->DisplayIndex(prefs->GetGrid()->CurrentRow());
  }

  ToolDialogFrame frame;
  std::unique_ptr<Prefs> prefs;
  std::unique_ptr<qeOutputPartListDlg> page;
};

// ----------------------------------------------------------------- rows

TEST_F(PartListTest, DefaultColumnsInBothModes) {
  auto board = MakeBoard({{"R1", "RES", "R0603", {}, 2, false, true, 1234.5678, 90, 90}});
  Run(board.get(), true);
  EXPECT_EQ(Grid().ColumnTitle(0), "Ref.des");
  EXPECT_EQ(Grid().ColumnWidth(0), 0);
  EXPECT_EQ(Titles(), (std::vector<std::string>{"Item Number", "Part", "Geometry", "Pin Count", "Ref.Des",
                                                "Placement Side", "Rotation", "PositionX", "PositionY"}));
  // Numbers print as %g does, without the locale.
  EXPECT_EQ(Cells("PositionX"), std::vector<std::string>{"1234.57"});
  EXPECT_EQ(Cells("PositionY"), std::vector<std::string>{"90"});
  EXPECT_EQ(Cells("Rotation"), std::vector<std::string>{"90"});
  EXPECT_EQ(Cells("Pin Count"), std::vector<std::string>{"2"});
  Run(board.get(), false);
  EXPECT_EQ(Titles(),
            (std::vector<std::string>{"Item Number", "Part", "Geometry", "Pin Count", "Q'ty", "Ref.Des"}));
}

TEST_F(PartListTest, GroupedRows) {
  struct Case {
    const char* what;
    std::vector<CompSpec> comps;
    std::vector<std::string> refs;  // the Ref.Des cells
    std::vector<std::string> quantities;
  };
  const Case cases[] = {
      {"stored order kept",
       {{"R2", "RES", "R0603"}, {"R1", "RES", "R0603"}, {"R3", "RES", "R0603"}},
       {"R2,R1,R3"},
       {"3"}},
      {"keys are case-sensitive", {{"R1", "res", "R0603"}, {"R2", "RES", "R0603"}}, {"R1", "R2"}, {"1", "1"}},
      {"nothing to group by", {{"X1", "", ""}, {"X2", "", ""}}, {"X1", "X2"}, {"1", "1"}},
      {"the same designator twice", {{"X1", "", ""}, {"X1", "", ""}}, {"X1,X1"}, {"2"}},
      // The key's pieces never run into each other.
      {"AB with C against A with BC", {{"U1", "C", "AB"}, {"U2", "BC", "A"}}, {"U1", "U2"}, {"1", "1"}},
      // A designator with no key never meets a real group.
      {"designator against a real key", {{"R0603", "", ""}, {"R1", "", "R0603"}}, {"R0603", "R1"}, {"1", "1"}},
      // A comma inside a designator is one component.
      {"comma in a designator", {{"J1,J2", "CONN", "HDR"}, {"J3", "CONN", "HDR"}}, {"J1,J2,J3"}, {"2"}},
      {"groups in the order of their first part",
       {{"C1", "CAP", "C0402"}, {"R1", "RES", "R0603"}, {"C2", "CAP", "C0402"}},
       {"C1,C2", "R1"},
       {"2", "1"}},
  };
  for (const Case& c : cases) {
    auto board = MakeBoard(c.comps);
    Run(board.get(), false);
    EXPECT_EQ(Cells("Ref.Des"), c.refs) << c.what;
    EXPECT_EQ(Cells("Q'ty"), c.quantities) << c.what;
    // The hidden cell reads as the Ref.Des cell; the row keeps its parts.
    std::vector<std::string> hidden;
    size_t parts = 0;
    for (int32_t row : Grid().DisplayRows()) {
      hidden.push_back(Grid().Cell(row, 0)->Display());
      parts += page->RowComponents(row).size();
    }
    EXPECT_EQ(hidden, c.refs) << c.what;
    EXPECT_EQ(parts, c.comps.size()) << c.what;
  }
}

TEST_F(PartListTest, KeyAttributesSplitGroups) {
  auto board = MakeBoard({{"C1", "CAP", "C0402", {{"PART_DESC", "10n"}}},
                          {"C2", "CAP", "C0402", {{"PART_DESC", "100n"}}},
                          {"C3", "CAP", "C0402", {{"PART_DESC", "10n"}}}});
  frame.active = nullptr;
  prefs->RefreshFromBoard(board.get());
  Run(board.get(), false);
  EXPECT_EQ(Cells("Ref.Des"), (std::vector<std::string>{"C1,C3", "C2"}));
  EXPECT_EQ(Cells("PART_DESC"), (std::vector<std::string>{"10n", "100n"}));
}

TEST_F(PartListTest, PlacementSideItemNumbersAndSharedHeaders) {
  auto board = MakeBoard({{"U1", "IC", "SO8", {{"VALUE", ""}}, 8, false},
                          {"U2", "IC", "SO8", {{"VALUE", "v2"}}, 8, true},
                          {"U3", "IC", "SO8", {{"VALUE", "v3"}}, 8, false, false}});
  ASSERT_EQ(board->GetConductorLayerCount(), 6);
  // A second output record titled like the Part column shares it.
  auto* extra = new Item();
  extra->name = "VALUE";
  extra->header = "Part";
  extra->flags = Item::kOutput;
  extra->order = 10;
  prefs->columns.Add(extra);
  Run(board.get(), true);
  EXPECT_EQ(Cells("Placement Side"), (std::vector<std::string>{"1", "6", "0"}));
  EXPECT_EQ(Cells("Item Number"), (std::vector<std::string>{"1", "2", "3"}));
  // Values join with a comma in record order; an empty second value keeps
  // its comma, so the cell shows that the column holds two values.
  EXPECT_EQ(Cells("Part"), (std::vector<std::string>{"IC,", "IC,v2", "IC,v3"}));
  EXPECT_EQ(Titles().size(), 9u);
}

TEST_F(PartListTest, ModeColumnsAreLeftOutInAnyCase) {
  auto board = MakeBoard({{"R1", "RES", "R0603"}});
  for (int32_t i = 0; i < prefs->columns.GetCount(); ++i) {
    Item& item = *prefs->columns.GetAt(i);
    if (item.name.GetText() == std::string("Rotation")) item.name = item.header = "rOTATION";
    if (item.name.GetText() == std::string("Q'ty")) item.name = item.header = "q'TY";
  }
  Run(board.get(), false);
  EXPECT_EQ(Column("rOTATION"), -1);
  EXPECT_NE(Column("q'TY"), -1);
  Run(board.get(), true);
  EXPECT_EQ(Column("q'TY"), -1);
  EXPECT_NE(Column("rOTATION"), -1);
}

// Records sharing the Part header: each adds its value only in the mode
// that has one, so a grouped row gets no side or rotation and a separate row
// no quantity, however the records are headed.
TEST_F(PartListTest, RecordsSharingAHeaderWriteOnlyTheirModesValues) {
  auto board = MakeBoard({{"U1", "IC", "SO8", {}, 8, false, true, 1, 2, 90},
                          {"U2", "IC", "SO8", {}, 8, true, true, 3, 4, 180}});
  int32_t order = 20;
  for (const char* name : {"Rotation", "Placement Side", "PositionX", "Q'ty"}) {
    auto* extra = new Item();
    extra->name = name;
    extra->header = "Part";
    extra->flags = Item::kOutput | Item::kBuiltIn;
    extra->order = order++;
    prefs->columns.Add(extra);
  }
  const struct {
    bool separate;
    std::vector<std::string> part;
  } kCases[] = {
      {false, {"IC,2"}},
      {true, {"IC,90,1,1", "IC,180,6,3"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.separate ? "separate" : "grouped");
    Run(board.get(), c.separate);
    EXPECT_EQ(Cells("Part"), c.part);
  }
}

TEST_F(PartListTest, NullBoardClearsTheReport) {
  auto board = MakeBoard({{"R1", "RES", "R0603"}});
  Run(board.get(), true);
  ASSERT_EQ(Grid().DisplayRows().size(), 1u);
  page->BuildRows(nullptr);
  EXPECT_EQ(Grid().ColumnCount(), 0);
  EXPECT_TRUE(Grid().DisplayRows().empty());
  EXPECT_TRUE(page->RowComponents(1).empty());
  // Without the columns there is no report either.
  page->columns = nullptr;
  page->BuildRows(board.get());
  EXPECT_EQ(Grid().ColumnCount(), 0);
}

// ------------------------------------------------------------ preferences

TEST_F(PartListTest, FirstShowAddsTheBoardsAttributes) {
  auto board = MakeBoard({{"R1", "RES", "R0603", {{"VALUE", "1k"}, {"PART_DESC", "res"}, {"TOL", "1%"}}}});
  prefs->RefreshFromBoard(board.get());
  const std::vector<std::string> builtIns(kPartListBuiltInNames, kPartListBuiltInNames + 10);
  std::vector<std::string> expected = builtIns;
  for (const char* name : {"PART_DESC", "TOL", "VALUE"}) expected.push_back(name);
  EXPECT_EQ(CatalogueNames(), expected);
  EXPECT_EQ(prefs->descriptionColumn.GetText(), std::string("PART_DESC"));
  EXPECT_EQ(prefs->keyAttributeA.GetText(), std::string("PART_DESC"));
  EXPECT_TRUE(prefs->keyAttributeB.IsEmpty());
  Item* desc = prefs->FindColumn("part_desc");
  ASSERT_NE(desc, nullptr);
  EXPECT_EQ(desc->order, 2);
  EXPECT_EQ(desc->flags, Item::kOutput);
  EXPECT_EQ(prefs->FindColumn("Geometry")->order, 3);
  EXPECT_EQ(prefs->FindColumn("VALUE"), nullptr);
  prefs->RefreshGrid();
  EXPECT_EQ(PrefRows(), (std::vector<std::string>{"Item Number", "Part", "PART_DESC", "Geometry", "Pin Count",
                                                  "Ref.Des", "Placement Side", "Rotation", "PositionX",
                                                  "PositionY"}));
}

TEST_F(PartListTest, DescriptionIsNeverOffered) {
  for (const char* name : {"Description", "DESCRIPTION", "description"}) {
    auto board = MakeBoard({{"R1", "RES", "R0603", {{name, "x"}, {"SPEC_NO", "s"}}}});
    prefs->RefreshFromBoard(board.get());
    EXPECT_EQ(prefs->FindCatalogItem(name), nullptr) << name;
    EXPECT_EQ(prefs->FindColumn(name), nullptr) << name;
    EXPECT_TRUE(prefs->keyAttributeA.IsEmpty()) << name;
    // The next DESC, VALUE or SPEC name takes the description column.
    EXPECT_EQ(prefs->descriptionColumn.GetText(), std::string("SPEC_NO")) << name;
    EXPECT_EQ(prefs->keyAttributeB.GetText(), std::string("SPEC_NO")) << name;
  }
}

TEST_F(PartListTest, ASecondBoardPrunesWhatItLacks) {
  auto first = MakeBoard({{"R1", "RES", "R0603", {{"PART_DESC", "res"}, {"TOL", "1%"}, {"HEIGHT", "1"}}}});
  prefs->RefreshFromBoard(first.get());
  // Two attribute columns next to each other both go.
  auto* tol = new Item();
  tol->name = tol->header = "TOL";
  tol->flags = Item::kOutput;
  tol->order = 3;
  for (int32_t i = 0; i < prefs->columns.GetCount(); ++i)
    if (prefs->columns.GetAt(i)->order >= 3) ++prefs->columns.GetAt(i)->order;
  prefs->columns.Add(tol);
  auto second = MakeBoard({{"R1", "RES", "R0603", {{"HEIGHT", "1"}, {"VALUE", "1k"}}}});
  prefs->RefreshFromBoard(second.get());
  EXPECT_EQ(prefs->FindColumn("PART_DESC"), nullptr);
  EXPECT_EQ(prefs->FindColumn("TOL"), nullptr);
  EXPECT_EQ(prefs->FindCatalogItem("PART_DESC"), nullptr);
  EXPECT_TRUE(prefs->keyAttributeA.IsEmpty());
  // VALUE is new to the catalogue: it becomes the description column.
  EXPECT_EQ(prefs->descriptionColumn.GetText(), std::string("VALUE"));
  std::vector<int32_t> orders;
  for (int32_t i = 0; i < prefs->columns.GetCount(); ++i) orders.push_back(prefs->columns.GetAt(i)->order);
  std::sort(orders.begin(), orders.end());
  for (size_t i = 0; i < orders.size(); ++i) EXPECT_EQ(orders[i], static_cast<int32_t>(i));
  // No board, or one without component attributes, changes nothing.
  const int32_t count = prefs->columns.GetCount();
  prefs->RefreshFromBoard(nullptr);
  auto bare = MakeBoard({{"R1", "RES", "R0603"}});
  prefs->RefreshFromBoard(bare.get());
  EXPECT_EQ(prefs->columns.GetCount(), count);
}

TEST_F(PartListTest, MovingAcrossHiddenColumnsShiftsThem) {
  prefs->SetSeparateLines(false);
  prefs->RefreshGrid();
  // Grouped: Item Number, Part, Geometry, Pin Count, Q'ty, Ref.Des.
  ASSERT_EQ(PrefRows().size(), 6u);
  // Ref.Des down is the last row: nothing.
  SetCurrentPrefRow(5);
  prefs->UpdateButtons();
  EXPECT_FALSE(prefs->Item(Prefs::IDC_MOVE_DOWN)->Enabled());
  prefs->MoveColumn(false);
  EXPECT_EQ(prefs->FindColumn("Ref.Des")->order, 5);
  // Move the Part column below Ref.Des's place stepwise, then make the
  // dialog show all columns: the hidden ones moved with the others.
  SetCurrentPrefRow(1);
  for (int i = 0; i < 4; ++i) prefs->MoveColumn(false);
  EXPECT_EQ(CurrentPrefRow(), 5);
  EXPECT_EQ(PrefRows().back(), "Part");
  prefs->SetSeparateLines(true);
  prefs->RefreshGrid();
  EXPECT_EQ(PrefRows(), (std::vector<std::string>{"Item Number", "Geometry", "Pin Count", "Ref.Des", "Part",
                                                  "Placement Side", "Rotation", "PositionX", "PositionY"}));
  // Up from the first row does nothing.
  SetCurrentPrefRow(0);
  prefs->MoveColumn(true);
  EXPECT_EQ(PrefRows().front(), "Item Number");
}

TEST_F(PartListTest, DeletingTheLastRowMakesTheOneBeforeCurrent) {
  prefs->RefreshGrid();
  const size_t rows = PrefRows().size();
  SetCurrentPrefRow(static_cast<int32_t>(rows) - 1);
  prefs->OnBtnDelete();
  EXPECT_EQ(PrefRows().size(), rows - 1);
  EXPECT_EQ(CurrentPrefRow(), static_cast<int32_t>(rows) - 2);
  EXPECT_EQ(prefs->FindColumn("PositionY"), nullptr);
  // Deleting down to nothing leaves no row current.
  while (!PrefRows().empty()) {
    SetCurrentPrefRow(0);
    prefs->OnBtnDelete();
  }
  EXPECT_EQ(CurrentPrefRow(), -1);
  prefs->UpdateButtons();
  EXPECT_FALSE(prefs->Item(Prefs::IDC_DELETE)->Enabled());
  EXPECT_TRUE(prefs->Item(Prefs::IDC_ADD)->Enabled());
}

// ------------------------------------------------------ Add and Edit

TEST_F(PartListTest, AddDialogChoosesOneRowAndInsertsAfterTheCurrentColumn) {
  auto board = MakeBoard({{"R1", "RES", "R0603", {{"PKG.HEIGHT", "1"}, {"TOL", "1%"}, {"MFR", "x"}}}});
  prefs->RefreshFromBoard(board.get());
  prefs->RefreshGrid();
  SetCurrentPrefRow(1);  // Part
  std::vector<std::string> offered;
  std::vector<bool> ticks;
  prefs->runAddDialog = [&](qePartListAddPropertyDlg& add) {
    ASSERT_TRUE(add.Create());
    qeCBCGPGridCtrl& grid = *add.GetGrid();
    for (int32_t row : grid.DisplayRows()) offered.push_back(grid.Cell(row, 1)->Display());
    EXPECT_FALSE(add.Item(plat::ui::kIdOk)->Enabled());
    // Choose MFR, then TOL: only TOL stays ticked, and shows its name.
    grid.SetCurrent(grid.DisplayRows().at(0), 1);
    add.ChooseCurrentRow();
    grid.SetCurrent(grid.DisplayRows().at(1), 1);
    add.ChooseCurrentRow();
    for (int32_t row : grid.DisplayRows()) ticks.push_back(grid.Cell(row, 0)->check);
    EXPECT_EQ(add.Item(qePartListAddPropertyDlg::IDC_HEADER)->Text(), "TOL");
    EXPECT_TRUE(add.Item(plat::ui::kIdOk)->Enabled());
    add.Item(qePartListAddPropertyDlg::IDC_HEADER)->SetText("HEIGHT");
    add.OnChangeHeader();
    add.OnOK();
  };
  prefs->OnBtnAdd();
  // Plain names first in catalogue order, dotted ones after them.
  EXPECT_EQ(offered, (std::vector<std::string>{"MFR", "TOL", "PKG.HEIGHT"}));
  EXPECT_EQ(ticks, (std::vector<bool>{false, true, false}));
  Item* added = prefs->FindColumn("TOL");
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->header.GetText(), std::string("HEIGHT"));
  EXPECT_EQ(added->order, 2);
  EXPECT_EQ(added->flags, Item::kOutput);
  EXPECT_EQ(PrefRows().at(2), "TOL");
  EXPECT_EQ(prefs->FindColumn("Geometry")->order, 3);
  // A deleted built-in comes back as a built-in output column.
  SetCurrentPrefRow(1);
  prefs->OnBtnDelete();
  offered.clear();
  prefs->runAddDialog = [&](qePartListAddPropertyDlg& add) {
    ASSERT_TRUE(add.Create());
    qeCBCGPGridCtrl& grid = *add.GetGrid();
    for (int32_t row : grid.DisplayRows()) offered.push_back(grid.Cell(row, 1)->Display());
    grid.SetCurrent(grid.DisplayRows().at(0), 1);
    add.ChooseCurrentRow();
    add.OnOK();
  };
  prefs->OnBtnAdd();
  EXPECT_EQ(offered.front(), "Part");
  ASSERT_NE(prefs->FindColumn("Part"), nullptr);
  EXPECT_EQ(prefs->FindColumn("Part")->flags, Item::kOutput | Item::kBuiltIn);
}

TEST_F(PartListTest, EmptiedHeaderHidesTheRowButKeepsTheColumn) {
  prefs->RefreshGrid();
  SetCurrentPrefRow(1);  // Part
  prefs->runEditDialog = [](qePartListEditPropertyDlg& edit) {
    ASSERT_TRUE(edit.Create());
    EXPECT_EQ(edit.Item(qePartListEditPropertyDlg::IDC_HEADER)->Text(), "Part");
    edit.Item(qePartListEditPropertyDlg::IDC_HEADER)->SetText("");
    edit.OnOK();
  };
  prefs->OnBtnEdit();
  ASSERT_NE(prefs->FindColumn("Part"), nullptr);
  EXPECT_TRUE(prefs->FindColumn("Part")->header.IsEmpty());
  const std::vector<std::string> rows = PrefRows();
  EXPECT_EQ(std::count(rows.begin(), rows.end(), "Part"), 0);
  // The report still has the column, with an empty title.
  auto board = MakeBoard({{"R1", "RES", "R0603"}});
  Run(board.get(), true);
  EXPECT_EQ(Cells(""), std::vector<std::string>{"RES"});
}

// ------------------------------------------------------------- saving

TEST_F(PartListTest, SavedReportMatchesTheGoldenFiles) {
  auto board = MakeBoard({{"R2", "RES", "R0603", {}, 2, false, true, 10, 20, 0},
                          {"R1", "RES", "R0603", {}, 2, true, true, 30.5, 20, 180},
                          {"C1", "CAP", "C0402", {}, 2, false, false, 0, 0, 90}});
  const std::string folder = (std::filesystem::temp_directory_path() / "norvane_part_list").string();
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  for (const auto& [separate, golden] : {std::pair<bool, const char*>{true, "part_list_separate.txt"},
                                         std::pair<bool, const char*>{false, "part_list_grouped.txt"}}) {
    Run(board.get(), separate);
    const std::string path = folder + "/" + golden;
    ASSERT_TRUE(page->WriteReport(path));
    const std::string expected = ReadBytes(std::string(NORVANE_TEST_DATA) + "/" + golden);
    ASSERT_FALSE(expected.empty()) << golden;
    EXPECT_EQ(ReadBytes(path), expected) << golden;
    // The hidden reference column is never written.
    EXPECT_EQ(ReadBytes(path).find("Ref.des"), std::string::npos);
  }
  // A report that cannot be written is reported, not dropped.
  MsgCapture capture;
  EXPECT_FALSE(page->WriteReport(folder + "/missing/part_list.txt"));
  EXPECT_TRUE(capture.Contains("Writing " + folder + "/missing/part_list.txt failed."));
  std::filesystem::remove_all(folder);
}

// ------------------------------------------------ independent grouping

// A seeded random board of 5,000 components: few geometries, parts and
// descriptions (so groups form), pieces that would run into each other
// without a separator, parts with nothing to group by, and designators
// holding a comma. The grouped report's quantities add up to the board; with
// NORVANE_PARTLIST_DUMP set the components and the report rows are written
// for part_list_sqlite.py, which groups the same rows with SQLite.
TEST_F(PartListTest, SeededBoardGroupsForTheSqliteCheck) {
  std::mt19937 random(20261214);
  const char* geometries[] = {"AB", "A", "R0603", "", "C0402"};
  const char* parts[] = {"C", "BC", "RES", "", "CAP"};
  const char* descs[] = {"10k", "1", "0k", ""};
  std::vector<CompSpec> comps;
  std::vector<std::string> names;
  names.reserve(5000);
  for (int i = 0; i < 5000; ++i) names.push_back((i % 97 == 0 ? "J" + std::to_string(i) + ",X" : "U" + std::to_string(i)));
  std::vector<std::string> descValues;
  for (int i = 0; i < 5000; ++i) descValues.push_back(descs[random() % 4]);
  for (int i = 0; i < 5000; ++i) {
    CompSpec c{names[static_cast<size_t>(i)].c_str(), parts[random() % 5], geometries[random() % 5]};
    if (!descValues[static_cast<size_t>(i)].empty()) c.attributes = {{"PART_DESC", descValues[static_cast<size_t>(i)]}};
    comps.push_back(c);
  }
  auto board = MakeBoard(comps);
  prefs->RefreshFromBoard(board.get());
  ASSERT_EQ(prefs->keyAttributeA.GetText(), std::string("PART_DESC"));
  Run(board.get(), false);
  int total = 0;
  for (const std::string& q : Cells("Q'ty")) total += std::stoi(q);
  EXPECT_EQ(total, 5000);
  const char* dump = std::getenv("NORVANE_PARTLIST_DUMP");
  if (dump == nullptr) return;
  std::ofstream comp(std::string(dump) + "/components.tsv", std::ios::binary);
  for (const CompSpec& c : comps) {
    auto it = c.attributes.find("PART_DESC");
    comp << c.refDes << '\t' << c.part << '\t' << c.geometry << '\t' << (it == c.attributes.end() ? "" : it->second)
         << '\n';
  }
  std::ofstream report(std::string(dump) + "/report.tsv", std::ios::binary);
  const std::vector<std::string> refs = Cells("Ref.Des"), quantities = Cells("Q'ty");
  for (size_t i = 0; i < refs.size(); ++i) report << refs[i] << '\t' << quantities[i] << '\n';
}

// --------------------------------------------------------- selection

class PartListSelectionTest : public ToolDialogTest {};

TEST_F(PartListSelectionTest, ARowSelectsExactlyItsComponents) {
  Prefs prefs(&frame);
  ASSERT_TRUE(prefs.Create());
  qeOutputPartListDlg page(&frame);
  ASSERT_TRUE(page.Create());
  qeLibBoard* pcb = board->GetBoardPtr();
  // A designator holding a comma names no other component.
  pcb->FindComponent("U3", false)->SetRefDes("U1,U2");
  page.columns = &prefs.columns;
  qeCBCGPGridCtrl& grid = *page.GetGrid();
  auto selectRow = [&](const std::string& refs) {
    for (int32_t row : grid.DisplayRows())
      if (grid.Cell(row, 0)->Display() == refs) {
        grid.SetCurrent(row, 1);
        grid.AddSelectionRange({1, grid.DisplayIndex(row), 1, grid.DisplayIndex(row)});
      }
    page.SelectRowObjects();
  };
  page.showSeparateLines = 1;
  page.BuildRows(pcb);
  selectRow("U1,U2");
  ASSERT_EQ(Selected(*board).size(), 1u);
  EXPECT_EQ(static_cast<const qeInstComp*>(Selected(*board)[0])->GetRefDes().GetText(), std::string("U1,U2"));
  // Grouped: the one group row selects every placed component (U7 is not).
  page.showSeparateLines = 0;
  page.BuildRows(pcb);
  ASSERT_EQ(grid.DisplayRows().size(), 1u);
  selectRow(grid.Cell(grid.DisplayRows()[0], 0)->Display());
  EXPECT_EQ(Selected(*board).size(), 12u);
}

TEST_F(PartListSelectionTest, CopyAndTheContextMenu) {
  Prefs prefs(&frame);
  ASSERT_TRUE(prefs.Create());
  qeOutputPartListDlg page(&frame);
  ASSERT_TRUE(page.Create());
  page.columns = &prefs.columns;
  page.showSeparateLines = 0;
  page.BuildRows(board->GetBoardPtr());
  qeCBCGPGridCtrl& grid = *page.GetGrid();
  ASSERT_EQ(grid.DisplayRows().size(), 1u);
  plat::Clipboard& clip = plat::Clipboard::Instance();
  clip.Reset();
  // Two separate blocks copy nothing.
  grid.SetCurrent(grid.DisplayRows()[0], 1);
  grid.AddSelectionRange({1, 0, 1, 0});
  grid.AddSelectionRange({3, 0, 3, 0});
  const uint64_t before = clip.Sequence();
  page.CopyToClipboard();
  EXPECT_EQ(clip.Sequence(), before);
  // The menu's Copy: the selected block, never the hidden column.
  grid.ClearSelection();
  grid.SetCurrent(grid.DisplayRows()[0], 0);
  grid.AddSelectionRange({0, 0, 2, 0});
  std::vector<int32_t> offered;
  int32_t answer = qeOutputPartListDlg::ID_COPY;
  page.trackMenu = [&](plat::ui::Menu& menu, int32_t, int32_t) {
    for (int32_t id : {qeOutputPartListDlg::ID_COPY, qeOutputPartListDlg::ID_FIT, qeOutputPartListDlg::ID_GRAYSCALE,
                       qeOutputPartListDlg::ID_PROPERTIES})
      if (plat::ui::MenuItem* item = menu.Find(id)) offered.push_back(item->enabled ? id : -id);
    return answer;
  };
  page.ShowContextMenu(5, 5);
  EXPECT_EQ(offered, (std::vector<int32_t>{qeOutputPartListDlg::ID_COPY, qeOutputPartListDlg::ID_FIT,
                                           -qeOutputPartListDlg::ID_GRAYSCALE, qeOutputPartListDlg::ID_PROPERTIES}));
  std::string text;
  ASSERT_TRUE(clip.GetData(plat::kClipText, text));
  EXPECT_EQ(std::string(text.c_str()), "1\t");
  // Fit Selected from the menu flips the box and tells the frame.
  std::vector<bool> told;
  page.onFitSelected = [&](bool on) { told.push_back(on); };
  ASSERT_TRUE(page.IsFitSelected());
  answer = qeOutputPartListDlg::ID_FIT;
  page.ShowContextMenu(5, 5);
  EXPECT_FALSE(page.IsFitSelected());
  EXPECT_EQ(told, std::vector<bool>{false});
  // Dismissing the menu clears the grid's selection.
  answer = 0;
  page.ShowContextMenu(5, 5);
  EXPECT_EQ(grid.CurrentRow(), 0);
  EXPECT_TRUE(grid.SelectionRanges().empty());
}

}  // namespace
}  // namespace qeTest
