// The Parts and Nets lists of the browser: sort keys, columns, layers,
// colours, selection in the views, highlight and colour commands.
#include <gtest/gtest.h>

#include <algorithm>

#include "browser_fixture.h"
#include "model/qeMgrObjCad.h"
#include "platform/ui/dialog.h"
#include "platform/ui/driver.h"
#include "ui/qeBrowseNetColorDlg.h"
#include "view/qeChangePropertyDisplayDlg.h"

namespace qeTest {
namespace {

using plat::ui::GridCell;

// Only the rows whose first cell is one of `names`, in list order.
std::vector<std::string> Among(const std::vector<std::string>& column, const std::vector<std::string>& names) {
  std::vector<std::string> out;
  for (const std::string& s : column)
    if (std::find(names.begin(), names.end(), s) != names.end()) out.push_back(s);
  return out;
}

TEST_F(BrowserTest, PartsListOrderLayersAndHeaders) {
  qePCBView& view = LoadBoard([](qeLibBoard& board) {
    AddComponent(board, "C$10");
    AddComponent(board, "R1", true);               // bottom side
    AddComponent(board, "C2", false, false);       // not placed
    AddComponent(board, "c1");
    AddComponent(board, "???");
    AddComponent(board, "R1", false, true, {"", "", ""});  // the same designator again
    qeInstComp* valued = AddComponent(board, "Q5");
    valued->SetValue("BC547");
    valued->SetHeight(2.5);
  });
  ASSERT_EQ(view.GetBoardPtr()->GetConductorLayerCount(), 4);
  Parts().Refresh();
  const std::vector<std::string> mine = {"C2", "R1", "C$10", "c1", "???", "Q5"};
  const std::vector<std::string> refs = Column(Parts(), 0);
  // Digits first ("???" sorts by its number), then byte order, so c1 comes
  // after the capitals; "$" names go last; both R1 are listed, in board
  // order.
  EXPECT_EQ(Among(refs, mine), (std::vector<std::string>{"???", "C2", "Q5", "R1", "R1", "c1", "C$10"}));
  struct Case {
    const char* refDes;
    int32_t occurrence;
    const char* layer;
    const char* pins;
  };
  const Case cases[] = {{"R1", 0, "4", "2"},   // bottom side of four layers
                        {"R1", 1, "1", "3"},   // top side
                        {"C2", 0, "0", "2"},   // unplaced
                        {"C$10", 0, "1", "2"}};
  const std::vector<std::string> layers = Column(Parts(), 3), pins = Column(Parts(), 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.refDes) + " #" + std::to_string(c.occurrence));
    int32_t seen = 0;
    bool found = false;
    for (size_t i = 0; i < refs.size(); ++i) {
      if (refs[i] != c.refDes || seen++ != c.occurrence) continue;
      EXPECT_EQ(layers[i], c.layer);
      EXPECT_EQ(pins[i], c.pins);
      found = true;
    }
    EXPECT_TRUE(found);
  }
  // A component has a value: the column is "Value"; with a second property
  // the header and the cells carry it in parentheses.
  EXPECT_EQ(Titles(Parts()), (std::vector<std::string>{"Ref.Des", "Value", "Pins", "Layer"}));
  view.m_propertyDisplayDlg.m_secondProperty = "Height";
  Parts().Refresh();
  EXPECT_EQ(Titles(Parts())[1], "Value(Height)");
  const int32_t q5 = RowOf(Parts(), "Q5");
  ASSERT_GE(q5, 0);
  EXPECT_EQ(Column(Parts(), 1)[static_cast<size_t>(q5)], "BC547(2.500000)");
  // A component without a height shows 0 in the same form.
  const int32_t c2 = RowOf(Parts(), "C2");
  ASSERT_GE(c2, 0);
  EXPECT_EQ(Column(Parts(), 1)[static_cast<size_t>(c2)], "(0.000000)");
}

TEST_F(BrowserTest, SchematicPagesAndTheirColumns) {
  auto* schematic = new qeSchematic();
  for (int i = 0; i < 3; ++i) schematic->AddSheet(new qeSchSheet());
  auto addInstance = [&](int sheet, const char* refDes) {
    auto* inst = new qeSchInst();
    inst->refDes = refDes;
    schematic->GetSheets().GetAt(sheet)->AddItem(inst);
  };
  auto addGroup = [&](int sheet, const char* name) {
    auto* group = new qeSchSameNet();
    group->name = name;
    schematic->GetSheets().GetAt(sheet)->AddItem(group);
  };
  addInstance(0, "U2");
  addInstance(0, "U1");
  addInstance(2, "U1");
  addGroup(0, "VCC");
  addGroup(2, "VCC");
  addGroup(2, "GND");
  for (int i = 0; i < 3; ++i) schematic->GetSheets().GetAt(i)->BuildTypedLists();
  qePCBView& view = AddSchematic(schematic, 3);

  // Every sheet: both U1 are listed with their sheets.
  Parts().SetActiveSheetOnly(false);
  Parts().Refresh();
  EXPECT_EQ(Column(Parts(), 0), (std::vector<std::string>{"U1", "U1", "U2"}));
  EXPECT_EQ(Column(Parts(), 3), (std::vector<std::string>{"1", "3", "1"}));
  EXPECT_EQ(Titles(Parts())[3], "Sheet");

  // The Nets page hides vias, guides and colour.
  Nets().SetActiveSheetOnly(false);
  Nets().Refresh();
  EXPECT_EQ(Titles(Nets()), (std::vector<std::string>{"Net Name", "Pins", "Sheet"}));
  EXPECT_EQ(Column(Nets(), 0), (std::vector<std::string>{"GND", "VCC", "VCC"}));
  EXPECT_EQ(Column(Nets(), 2), (std::vector<std::string>{"3", "1", "3"}));

  // The current sheet names no sheet: no rows, the board's headers.
  view.GetDisplay().SetActiveSheet(7);
  Parts().SetActiveSheetOnly(true);
  Parts().Refresh();
  EXPECT_TRUE(Parts().GetGrid()->DisplayRows().empty());
  EXPECT_EQ(Titles(Parts())[3], "Layer");
}

TEST_F(BrowserTest, ContrastOfColourCells) {
  struct Case {
    uint32_t value;
    uint32_t text;
  };
  // Luminance 127 (0x808080) gives white text, 128 (0x818181) black.
  const Case cases[] = {{0x808080, 0xFFFFFF}, {0x818181, 0}, {0xFFFFFF, 0}, {0x000000, 0xFFFFFF},
                        {0x0000FF, 0xFFFFFF}, {0x00FFFF, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(qeBrowserRightTabDlg::ContrastColor(c.value), c.text) << std::hex << c.value;
}

TEST_F(BrowserTest, NetsListCountsAndColours) {
  qePCBView& view = LoadBoard([](qeLibBoard& board) {
    AddNet(board, "VCC");
    AddNet(board, "GND");
    AddComponent(board, "J1", false, true, {"VCC", "GND", "VCC"});
    AddComponent(board, "J2", false, false, {"VCC"});  // unplaced pins count too
    auto* via = new qeInstVia();
    via->SetNetName("GND");
    board.AddChild(via);
    auto* guide = new qeNetSegGuide();
    guide->SetNetName("VCC");
    board.AddChild(guide);
  });
  qeColor red;
  red.SetValue(0x0000FF);
  view.GetDisplay().SetNetColor("VCC", red);
  view.GetDisplay().SetNetState("VCC", 1);
  Nets().Refresh();
  const int32_t vcc = RowOf(Nets(), "VCC"), gnd = RowOf(Nets(), "GND");
  ASSERT_GE(vcc, 0);
  ASSERT_GE(gnd, 0);
  auto cell = [&](int32_t index, int32_t col) {
    return *Nets().GetGrid()->Cell(Nets().GetGrid()->DisplayRows()[static_cast<size_t>(index)], col);
  };
  EXPECT_EQ(cell(vcc, 1).text, "3");
  EXPECT_EQ(cell(vcc, 2).text, "0");
  EXPECT_EQ(cell(vcc, 3).text, "1");
  EXPECT_EQ(cell(gnd, 1).text, "1");
  EXPECT_EQ(cell(gnd, 2).text, "1");
  // Red (Windows order) shows as red with white text and "C"; no colour is
  // a white cell with black text.
  EXPECT_EQ(cell(vcc, 4).backColour, 0xFF0000);
  EXPECT_EQ(cell(vcc, 4).textColour, 0xFFFFFF);
  EXPECT_EQ(cell(vcc, 4).text, "C");
  EXPECT_EQ(cell(gnd, 4).backColour, 0xFFFFFF);
  EXPECT_EQ(cell(gnd, 4).textColour, 0);
  EXPECT_EQ(cell(gnd, 4).text, "");

  // Delete clears the selected net's colour.
  SelectRows(Nets(), {vcc});
  Nets().OnGridKeyUp(46, false);
  EXPECT_EQ(cell(vcc, 4).backColour, 0xFFFFFF);
  EXPECT_EQ(cell(vcc, 4).text, "");
  EXPECT_EQ(view.GetDisplay().GetNetState("VCC"), 0u);
  ASSERT_NE(view.GetDisplay().GetNetColor("VCC"), nullptr);
  EXPECT_EQ(view.GetDisplay().GetNetColor("VCC")->GetValue() & 0xFFFFFF, 0xFFFFFFu);

  // The colour dialog's choice goes to the selected nets.
  plat::ui::ScriptModal(plat::ui::ModalKind::Dialog, qeBrowseNetColorDlg::IDD, [](plat::ui::ModalSession& s) {
    auto* dlg = static_cast<qeBrowseNetColorDlg*>(s.dialog);
    dlg->OnSwatchClick(1419);  // red
    dlg->OnSwatchDoubleClick(1419);
    return true;
  });
  SelectRows(Nets(), {gnd});
  Nets().ShowColorDialog();
  EXPECT_EQ(cell(gnd, 4).backColour, 0xFF0000);
  EXPECT_EQ(cell(gnd, 4).text, "C");
  EXPECT_EQ(view.GetDisplay().GetNetState("GND"), 1u);
  EXPECT_EQ(view.GetDisplay().GetNetColor("GND")->GetValue() & 0xFFFFFF, 0x0000FFu);
}

// Byte order of whole names, whatever their first eight bytes share: a
// name before its longer forms, bytes above 127 after the letters, "$"
// names last, and nets of one name in the net list's order.
TEST_F(BrowserTest, NetsListOrderByWholeNames) {
  qeCadNet* first = nullptr;
  qeCadNet* second = nullptr;
  LoadBoard([&](qeLibBoard& board) {
    for (const char* name : {"NETWORK_B", "NETWORK_A2", "a", "NETWORK_A10", "NET$1", "N\xE9T", "NETWORK", "NET"})
      AddNet(board, name);
    first = AddNet(board, "NETWORK_A1");
    second = AddNet(board, "NETWORK_A1");
    AddComponent(board, "J1", false, true, {"NETWORK_A1", "NETWORK_A10"});
  });
  Nets().Refresh();
  EXPECT_EQ(Column(Nets(), 0), (std::vector<std::string>{"NET", "NETWORK", "NETWORK_A1", "NETWORK_A1", "NETWORK_A10",
                                                         "NETWORK_A2", "NETWORK_B", "N\xE9T", "a", "NET$1"}));
  const std::vector<int32_t>& rows = Nets().GetGrid()->DisplayRows();
  ASSERT_EQ(rows.size(), 10u);
  EXPECT_EQ(Nets().RowObject(rows[2]), first);
  EXPECT_EQ(Nets().RowObject(rows[3]), second);
  // Both nets of one name show its pins.
  EXPECT_EQ(Column(Nets(), 1)[2], "1");
  EXPECT_EQ(Column(Nets(), 1)[3], "1");
  EXPECT_EQ(Column(Nets(), 1)[4], "1");
  EXPECT_EQ(Column(Nets(), 1)[5], "0");
}

TEST_F(BrowserTest, RowsSelectInBothViewsAndHighlight) {
  qePCBView& board = LoadBoard([](qeLibBoard& b) { AddNet(b, "N12"); });
  // A synthetic component (it has a footprint to zoom to) and its symbol.
  qeContainerLinear<qeInstComp*> comps;
  board.GetBoardPtr()->GetComponents(&comps);
  ASSERT_GT(comps.GetCount(), 0);
  const std::string u3 = static_cast<const char*>(comps.GetAt(0)->GetRefDes());
  auto* schematic = new qeSchematic();
  schematic->AddSheet(new qeSchSheet());
  auto* inst = new qeSchInst();
  inst->refDes = u3.c_str();
  schematic->GetSheets().GetAt(0)->AddItem(inst);
  schematic->GetSheets().GetAt(0)->BuildTypedLists();
  qePCBView& sheet = AddSchematic(schematic, 1);
  frame.view = &board;

  Parts().Refresh();
  const int32_t row = RowOf(Parts(), u3);
  ASSERT_GE(row, 0);
  const qeRect before = board.GetViewRect();
  SelectRows(Parts(), {row});
  Parts().SelectRowsInView();
  const auto* boardSelected = board.GetBoardPtr()->GetSelectionManager().GetList(1);
  ASSERT_EQ(boardSelected->GetCount(), 1);
  EXPECT_EQ(boardSelected->GetHead()->value, comps.GetAt(0));
  EXPECT_LT(board.GetViewRect().GetWidth(), before.GetWidth());  // Fit Selected zoomed
  const auto* sheetSelected = sheet.GetSchematic()->GetSelectionManager().GetList(1);
  ASSERT_EQ(sheetSelected->GetCount(), 1);
  EXPECT_EQ(sheetSelected->GetHead()->value, inst);

  // Fit Selected off: no zoom.
  Parts().GetGrid()->ClearSelection();
  host->fit = 0;
  const qeRect kept = board.GetViewRect();
  SelectRows(Parts(), {row});
  Parts().SelectRowsInView();
  EXPECT_EQ(board.GetViewRect().GetWidth(), kept.GetWidth());

  // Highlight and Unhighlight move the net in and out of the highlight
  // list; the drawing threads see the selected net names.
  Nets().Refresh();
  const int32_t n12 = RowOf(Nets(), "N12");
  SelectRows(Nets(), {n12});
  Nets().HighlightRows(true);
  const qeMgrObjCad& lists = board.GetBoardPtr()->GetSelectionManager();
  ASSERT_EQ(lists.GetList(2)->GetCount(), 1);
  qeCadNet* net = board.GetBoardPtr()->GetNetManager()->FindNet("N12");
  EXPECT_EQ(lists.GetList(2)->GetHead()->value, net);
  Nets().HighlightRows(false);
  EXPECT_EQ(lists.GetList(2)->GetCount(), 0);
  Nets().SelectRowsInView();
  qeContainerLinear<qeObjCad*> nets;
  nets.AddTail(net);
  EXPECT_TRUE(board.IsNetListSelection(nets));
  EXPECT_TRUE(Nets().IsSameNetSelection(nets));
}

// The row menu: what it offers follows the page and the design's state,
// and each choice reaches the list, the design or the view.
TEST_F(BrowserTest, RowMenuChoicesReachTheDesign) {
  qePCBView& board = LoadBoard([](qeLibBoard& b) {
    AddNet(b, "N12");
    AddNet(b, "N13");
  });
  frame.view = &board;
  Nets().Refresh();
  qeCBCGPGridCtrl* grid = Nets().GetGrid();
  const int32_t n12 = RowOf(Nets(), "N12");
  ASSERT_GE(n12, 0);
  const int32_t rowY = grid->HeaderHeight() + n12 * grid->RowHeight() + grid->RowHeight() / 2;
  const qeMgrObjCad& lists = board.GetBoardPtr()->GetSelectionManager();
  qeCadNet* net = board.GetBoardPtr()->GetNetManager()->FindNet("N12");

  // Not on a row (the header): no menu.
  EXPECT_EQ(Nets().ShowRowMenu(5, 1), 0);

  // Unhighlight All is greyed while nothing is lit, so choosing it does
  // nothing but dismiss the menu, which drops the list's selection.
  SelectRows(Nets(), {n12});
  plat::ui::ScriptAnswer(plat::ui::ModalKind::Popup, qeBrowserRightTabDlg::ID_NET_UNHIGHLIGHT_ALL);
  EXPECT_EQ(Nets().ShowRowMenu(5, rowY), 0);
  EXPECT_TRUE(grid->SelectionRanges().empty());

  // A right press on a row not chosen chooses it for the menu.
  SelectRows(Nets(), {RowOf(Nets(), "N13")});
  plat::ui::ScriptAnswer(plat::ui::ModalKind::Popup, qeBrowserRightTabDlg::ID_NET_HIGHLIGHT);
  Nets().OnGridRightDown(5, rowY);
  ASSERT_EQ(lists.GetList(2)->GetCount(), 1);
  EXPECT_EQ(lists.GetList(2)->GetHead()->value, net);
  plat::ui::ScriptAnswer(plat::ui::ModalKind::Popup, qeBrowserRightTabDlg::ID_NET_UNHIGHLIGHT_ALL);
  EXPECT_EQ(Nets().ShowRowMenu(5, rowY), qeBrowserRightTabDlg::ID_NET_UNHIGHLIGHT_ALL);
  EXPECT_EQ(lists.GetList(2)->GetCount(), 0);

  // Grayscale turns the view's colours grey and back; on the Parts page
  // it is greyed.
  ASSERT_FALSE(board.GetDisplay().IsGrayscaleView());
  plat::ui::ScriptAnswer(plat::ui::ModalKind::Popup, qeBrowserRightTabDlg::ID_NET_GRAYSCALE);
  Nets().ShowRowMenu(5, rowY);
  EXPECT_TRUE(board.GetDisplay().IsGrayscaleView());
  plat::ui::ScriptAnswer(plat::ui::ModalKind::Popup, qeBrowserRightTabDlg::ID_NET_GRAYSCALE);
  Nets().ShowRowMenu(5, rowY);
  EXPECT_FALSE(board.GetDisplay().IsGrayscaleView());
  Parts().Refresh();
  ASSERT_GT(Parts().GetGrid()->DisplayRows().size(), 0u);
  plat::ui::ScriptAnswer(plat::ui::ModalKind::Popup, qeBrowserRightTabDlg::ID_PART_GRAYSCALE);
  EXPECT_EQ(Parts().ShowRowMenu(5, rowY - n12 * grid->RowHeight()), 0);
  EXPECT_FALSE(board.GetDisplay().IsGrayscaleView());

  // Fit Selected carries the check box's state and turns it over.
  host->fit = 1;
  plat::ui::ScriptAnswer(plat::ui::ModalKind::Popup, qeBrowserRightTabDlg::ID_NET_FIT);
  Nets().ShowRowMenu(5, rowY);
  EXPECT_EQ(host->fit, 0);
  plat::ui::ScriptAnswer(plat::ui::ModalKind::Popup, qeBrowserRightTabDlg::ID_NET_FIT);
  Nets().ShowRowMenu(5, rowY);
  EXPECT_EQ(host->fit, 1);
}

TEST_F(BrowserTest, SameNetSelectionCases) {
  qeCadNet a, b;
  a.SetNetName("A");
  b.SetNetName("B");
  qeInstComp comp;
  struct Case {
    const char* name;
    std::vector<std::string> texts;
    std::vector<qeObjCad*> objects;
    bool same;
  };
  const Case cases[] = {
      {"nothing and nothing", {}, {}, true},
      {"empty list, a selected row", {"A"}, {}, false},
      {"the same two nets", {"B", "A"}, {&a, &b}, true},
      {"an empty text does not count", {"A", ""}, {&a}, true},
      {"a name differs", {"A"}, {&b}, false},
      {"names compare exactly", {"a"}, {&a}, false},
      {"a component is no net", {"A"}, {&comp}, false},
      {"counts differ", {"A", "B"}, {&a}, false},
  };
  for (const Case& c : cases) {
    qeContainerLinear<qeObjCad*> list;
    for (qeObjCad* o : c.objects) list.AddTail(o);
    EXPECT_EQ(qePCBView::IsSameNetSelection(c.texts, list), c.same) << c.name;
  }
}

// The Parts page's header menu offers the design's own names in the
// property-display dialog (dotted attribute names in the second list), and
// the column follows the name chosen; the Nets page has no such menu.
TEST_F(BrowserTest, TheHeaderMenuChoosesTheListedProperty) {
  qePCBView& view = LoadBoard([](qeLibBoard& board) {
    qeInstComp* r1 = AddComponent(board, "R1");
    r1->GetAttributes().SetProperty("Tolerance", "5%");
    r1->GetAttributes().SetProperty("Vendor.Code", "V-77");
    AddComponent(board, "R2");
  });
  frame.view = &view;
  Parts().Refresh();
  Nets().Refresh();
  EXPECT_EQ(Nets().ShowColumnMenu(5, 1), 0);
  EXPECT_EQ(Parts().ShowRowMenu(5, 1), 0);  // the header is no row

  std::vector<std::string> display, combine;
  plat::ui::ScriptAnswer(plat::ui::ModalKind::Popup, qeBrowserRightTabDlg::ID_PART_DISPLAY_PROPERTY);
  plat::ui::ScriptModal(plat::ui::ModalKind::Dialog, qeChangePropertyDisplayDlg::kTemplateId,
                        [&](plat::ui::ModalSession& s) {
                          for (auto [id, out] : {std::pair{qeChangePropertyDisplayDlg::kDisplayListId, &display},
                                                 std::pair{qeChangePropertyDisplayDlg::kCombineListId, &combine}}) {
                            auto* list = s.dialog->ItemAs<plat::ui::ComboBox>(id);
                            for (int32_t i = 0; list != nullptr && i < list->Count(); ++i)
                              out->push_back(list->ItemText(i));
                          }
                          plat::ui::TestDriver driver(s);
                          const auto at = std::find(display.begin(), display.end(), "Tolerance");
                          if (at != display.end()) driver.Pick(qeChangePropertyDisplayDlg::kDisplayListId,
                                                               static_cast<int32_t>(at - display.begin()));
                          driver.Press(plat::ui::kIdOk);
                          return true;
                        });
  Parts().OnGridRightDown(5, 1);
  // No component has a value: "Value" is not offered.
  EXPECT_EQ(display, (std::vector<std::string>{"Geometry", "Height", "Part", "Rotation", "Tolerance", "Vendor.Code"}));
  EXPECT_EQ(combine, display);
  EXPECT_EQ(Titles(Parts())[1], "Tolerance");
  EXPECT_EQ(Column(Parts(), 1)[static_cast<size_t>(RowOf(Parts(), "R1"))], "5%");
}

}  // namespace
}  // namespace qeTest
