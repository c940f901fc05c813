// The display-control dialog's Colors page: what the three grids list by
// kind of document, where a chosen colour is stored, the recent colours,
// net colours and hidden nets, the scheme buttons and Cancel.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "display_pages_fixture.h"
#include "support/msg_capture.h"
#include "ui/qeBCGPControls.h"

namespace qeTest {
namespace {

class ColourPageTest : public DisplayPagesTest {
 protected:
  void TearDown() override {
    DisplayPagesTest::TearDown();
    std::filesystem::remove_all(folder);
  }
  qeCBCGPGridCtrl& Layers() { return *Colors().GetLayerGrid(); }
  qeCBCGPGridCtrl& Objects() { return *Colors().GetObjectGrid(); }
  qeCBCGPGridCtrl& Nets() { return *Colors().GetNetGrid(); }
  void Swatch(int32_t index) { ClickWidget(*Colors().GetSwatch(index)); }
  bool NetButtonsShown() {
    return Colors().Item(C::kNoColorId)->Visible() && Colors().Item(C::kHideNetId)->Visible();
  }
  std::string folder = [] {
    char pattern[] = "/tmp/colour_page_XXXXXX";
    const char* made = mkdtemp(pattern);
    return std::string(made != nullptr ? made : "/tmp");
  }();
};

TEST_F(ColourPageTest, GridsListByKindAndTheNetAndLayerOrder) {
  AddLayer(*board, 0x10001001, "BOT_BOTTOM");
  AddLayer(*board, 0x10001002, "BOT_A");
  AddLayer(*board, 0x10001003, "BOT_TOP");
  qeDisplayDB& d = board->GetDisplay();
  d.SetNetState(qeString("B2"), 2);
  d.SetNetColor(qeString("clk"), qeColor(0xCC808080u));
  d.SetNetState(qeString("clk"), 1);
  Show();
  EXPECT_EQ(Names(Objects()), (std::vector<std::string>{"Background", "Error", "Protect", "Select", "Highlight",
                                                       "Pin Top", "Pin Bottom", "Guide", "Mouse Hover Highlight"}));
  // Byte order after the "ZZZ" key of a name with "$": lower case last.
  EXPECT_EQ(Names(Nets()), (std::vector<std::string>{"A1", "B2", "$N5", "clk"}));
  EXPECT_EQ(C::NetSortKey("$N5"), "ZZZ$N5");
  // Conductor layers in id order, then TOP before and BOTTOM after the
  // others of a stem (BOT_TOP sorts as BOT_!).
  const std::vector<std::string> layers = Names(Layers());
  ASSERT_GE(layers.size(), 3u);
  EXPECT_EQ(layers.front(), "L1");
  const auto top = std::find(layers.begin(), layers.end(), "BOT_TOP");
  ASSERT_LE(top + 3, layers.end());
  EXPECT_EQ(std::vector<std::string>(top, top + 3), (std::vector<std::string>{"BOT_TOP", "BOT_A", "BOT_BOTTOM"}));
  // Display layers after the conductor layers.
  EXPECT_GT(top - layers.begin(), IndexOf(Layers(), "L4094"));
  EXPECT_EQ(qeDisplayControlVisibilityDlg::SortKey("BOT_TOP"), "BOT_!");
  // Net cells: white without a colour, the state letter, the letter's
  // colour over a dark cell white.
  const plat::ui::GridCell& a1 = ColorCell(Nets(), 0);
  EXPECT_EQ(a1.backColour, 0xFFFFFF);
  EXPECT_EQ(a1.text, "");
  EXPECT_EQ(ColorCell(Nets(), 1).text, "H");
  EXPECT_EQ(ColorCell(Nets(), 3).text, "C");
  EXPECT_EQ(ColorCell(Nets(), 3).textColour, 0xFFFFFF);
  for (const auto& [grey, letter] : {std::pair{128u, 0xFFFFFFu}, std::pair{129u, 0u}, std::pair{0u, 0xFFFFFFu}})
    EXPECT_EQ(C::LetterColor(grey | grey << 8 | grey << 16), letter) << grey;
  EXPECT_EQ(C::LetterColor(0x0000FF), 0xFFFFFFu);  // red: 76
  EXPECT_EQ(C::LetterColor(0x00FF00), 0u);         // green: 150
  EXPECT_EQ(Colors().Item(C::kExportId)->Text(), "Export");
  EXPECT_EQ(Colors().Item(C::kImportId)->Text(), "Import");

  // A schematic: instance items left, general items in the middle, no nets.
  frame.active = schematic.get();
  Show();
  EXPECT_EQ(Names(Layers()), (std::vector<std::string>{"Border", "Border Property", "Component",
                                                      "Component Property", "Net", "Net Junction", "Net Property",
                                                      "Pin", "Pin Property"}));
  EXPECT_EQ(Names(Objects()),
            (std::vector<std::string>{"Background", "Shape", "Text", "Property", "Select", "Highlight"}));
  EXPECT_FALSE(Nets().Visible());
  EXPECT_EQ(Colors().Item(C::kLayersLabelId)->Text(), "Instance Objects :");
  EXPECT_EQ(Colors().Item(C::kExportId)->Text(), "Black");
  EXPECT_EQ(Colors().Item(C::kImportId)->Text(), "White");
}

TEST_F(ColourPageTest, GerberItemsStoreByTheirOwnKey) {
  board->GetBoardPtr()->SetFlags(board->GetBoardPtr()->GetFlags() | QE_BOARD_FLAG_GERBER);
  Show();
  EXPECT_EQ(Names(Objects()), (std::vector<std::string>{"Background", "Error", "Protect", "Select", "Highlight",
                                                       "Mouse Hover Highlight"}));
  qeDisplayDB& d = board->GetDisplay();
  const uint32_t pinTop = Colour(d, 1, 5);
  Click(Objects(), 5);
  Swatch(12);  // (255, 0, 0)
  // The sixth row is the hover colour, on every layer; Pin Top keeps its.
  EXPECT_EQ(Colour(d, 1, 8), 0xCC0000FFu);
  EXPECT_EQ(Colour(d, 1, 5), pinTop);
  EXPECT_EQ(ColorCell(Objects(), 5).backColour, 0xFF0000);
  EXPECT_FALSE(frame.Only("browser").empty());
}

TEST_F(ColourPageTest, PicksKeepTheDisplayAlphaAndReachEveryGrid) {
  Show();
  qeDisplayDB& d = board->GetDisplay();
  // The very first palette pick: the display colours' alpha, not 0, so a
  // schematic's copies do not draw the item transparent.
  EXPECT_EQ(Colors().GetCurrentColor() >> 24, 0xCCu);
  Click(Layers(), 0);
  Swatch(9);  // (0, 0, 255)
  EXPECT_EQ(Colour(d, 1, QE_CLASS_LAYER), 0xCCFF0000u);
  EXPECT_EQ(frame.Only("panes"), (std::vector<std::string>{"panes 28"}));
  // An arrow key moves to the next row and picks its colour up.
  Key(Layers(), plat::ui::InputEvent::Kind::KeyDown, plat::ui::kKeyDown);
  Key(Layers(), plat::ui::InputEvent::Kind::KeyUp, plat::ui::kKeyDown);
  EXPECT_EQ(Layers().CurrentRow(), Row(Layers(), 1));
  EXPECT_EQ(Colors().GetCurrentColor(), Colour(d, 2, QE_CLASS_LAYER));
  EXPECT_EQ(Colors().GetRecentColor(0), Colour(d, 2, QE_CLASS_LAYER));
  // A row's colour picked up by a right press keeps all its bits.
  d.SetColor(2, QE_CLASS_LAYER, qeColor(0x11223344u));
  Colors().RefreshAll();
  Mouse(Layers(), plat::ui::InputEvent::Kind::ButtonDown, 1, plat::ui::InputEvent::Button::Right);
  Mouse(Layers(), plat::ui::InputEvent::Kind::ButtonUp, 1, plat::ui::InputEvent::Button::Right);
  EXPECT_EQ(Colors().GetCurrentColor(), 0x11223344u);
  EXPECT_TRUE(Layers().SelectionRanges().empty());
  // A click on one row picks its colour up; a palette pick then keeps the
  // row's alpha. The Guide row stores the layer's own colour, Pin Bottom
  // the bottom layer's class.
  d.SetColor(QE_LAYER_GUIDE, QE_CLASS_LAYER, qeColor(0x11223344u));
  Colors().RefreshAll();
  Click(Objects(), IndexOf(Objects(), "Guide"));
  EXPECT_EQ(Colors().GetCurrentColor(), 0x11223344u);
  Swatch(2);  // (0, 128, 0)
  EXPECT_EQ(Colour(d, QE_LAYER_GUIDE, QE_CLASS_LAYER), 0x11008000u);
  Click(Objects(), IndexOf(Objects(), "Pin Bottom"));
  Swatch(2);
  EXPECT_EQ(Colour(d, 4094, 6), 0xCC008000u);
  // A net row: colour, state "C", the letter. A net without a colour
  // shows plain white, and a pick keeps that (board drawing takes no alpha).
  Click(Nets(), 0);
  EXPECT_EQ(Colors().GetCurrentColor(), C::kWhite);
  Swatch(15);  // white
  EXPECT_EQ(d.GetNetColor(qeString("A1"))->GetValue(), C::kWhite);
  EXPECT_EQ(d.GetNetState(qeString("A1")), 1u);
  EXPECT_EQ(ColorCell(Nets(), 0).text, "C");
  EXPECT_EQ(ColorCell(Nets(), 0).textColour, 0);
  // More... through the kit's colour box.
  plat::ui::ScriptModal(plat::ui::ModalKind::Colour, 0, [](plat::ui::ModalSession& s) {
    s.colour = 0x102030;
    s.End(plat::ui::kIdOk);
    return true;
  });
  Click(Nets(), 1);
  dynamic_cast<plat::ui::Button*>(Colors().Item(C::kMoreId))->Click();
  EXPECT_EQ(d.GetNetColor(qeString("B2"))->GetValue(), 0x00302010u);
}

TEST_F(ColourPageTest, RecentColoursMoveAPickedSlotToTheFront) {
  Show();
  for (int32_t slot = 0; slot < C::kRecentCount; ++slot) EXPECT_EQ(Colors().GetRecentColor(slot), C::kWhite);
  // Sixteen distinct picks: palette 16 .. 31, the last one in slot 0.
  for (int32_t i = 16; i < 32; ++i) Swatch(i);
  std::vector<uint32_t> before;
  for (int32_t slot = 0; slot < C::kRecentCount; ++slot) before.push_back(Colors().GetRecentColor(slot));
  EXPECT_EQ(before[0], C::Palette()[31]);
  EXPECT_EQ(before[15], C::Palette()[16]);
  Swatch(C::kRecentFirst + 5);
  EXPECT_EQ(Colors().GetRecentColor(0), before[5]);
  for (int32_t slot = 1; slot <= 5; ++slot) EXPECT_EQ(Colors().GetRecentColor(slot), before[slot - 1]) << slot;
  for (int32_t slot = 6; slot < 16; ++slot) EXPECT_EQ(Colors().GetRecentColor(slot), before[slot]) << slot;
  // A new colour pushes slot 15 out; the swatches show the slots.
  Swatch(0);
  EXPECT_EQ(Colors().GetRecentColor(0), C::Palette()[0]);
  EXPECT_EQ(Colors().GetRecentColor(15), before[14]);
  EXPECT_EQ(Colors().GetSwatch(C::kRecentFirst + 1)->m_clrInner, C::ToRgb(before[5]));
}

TEST_F(ColourPageTest, NetButtonsHideAndShowNets) {
  Show();
  EXPECT_FALSE(NetButtonsShown());
  Click(Nets(), 0);
  EXPECT_TRUE(NetButtonsShown());
  Click(Layers(), 0);
  EXPECT_FALSE(NetButtonsShown());
  EXPECT_TRUE(Nets().SelectionRanges().empty());

  qeDisplayDB& d = board->GetDisplay();
  qeMgrObjCad& manager = board->GetBoardPtr()->GetSelectionManager();
  qeCadNet* a1 = nets.FindNet(qeString("A1"));
  qeCadNet* b2 = nets.FindNet(qeString("B2"));
  d.SetNetColor(qeString("A1"), qeColor(0xCC0000FFu));
  Colors().RefreshAll();
  // A1, then B2, then A1 again: A1 is listed once, at the end.
  for (int32_t index : {0, 1, 0}) {
    Click(Nets(), index);
    ClickWidget(*Colors().Item(C::kHideNetId));
  }
  EXPECT_EQ(d.GetNetState(qeString("A1")), 2u);
  EXPECT_NE(a1->GetFlags() & 0x08u, 0u);
  const auto* hidden = manager.GetList(8);
  ASSERT_NE(hidden, nullptr);
  int32_t listed = 0;
  for (auto it = hidden->GetIterator(); it.GetNode() != nullptr;)
    if (it.GetNext() == a1) ++listed;
  EXPECT_EQ(listed, 1);
  EXPECT_EQ(hidden->GetCount(), 2);
  EXPECT_EQ(hidden->GetTail()->value, a1);
  EXPECT_EQ(b2->GetFlags() & 0x08u, 0x08u);
  // The colour stays stored; the cell shows white with the letter.
  EXPECT_EQ(d.GetNetColor(qeString("A1"))->GetValue(), 0xCC0000FFu);
  EXPECT_EQ(ColorCell(Nets(), 0).backColour, 0xFFFFFF);
  EXPECT_EQ(ColorCell(Nets(), 0).text, "H");
  EXPECT_FALSE(frame.Only("browser").empty());

  // No Color And Show Net: white, state 0, out of the hidden list.
  ClickWidget(*Colors().Item(C::kNoColorId));
  EXPECT_EQ(d.GetNetState(qeString("A1")), 0u);
  EXPECT_EQ(d.GetNetColor(qeString("A1"))->GetValue(), C::kWhite);
  EXPECT_EQ(a1->GetFlags() & 0x08u, 0u);
  EXPECT_EQ(ColorCell(Nets(), 0).text, "");
  // A colour shows a hidden net again.
  Click(Nets(), 1);
  Swatch(12);
  EXPECT_EQ(b2->GetFlags() & 0x08u, 0u);
  EXPECT_EQ(d.GetNetState(qeString("B2")), 1u);
}

TEST_F(ColourPageTest, SchemeFilesRoundTripAndBadFilesChangeNothing) {
  MsgCapture capture;
  Show();
  qeDisplayDB& d = board->GetDisplay();
  d.SetColor(1, QE_CLASS_LAYER, qeColor(0xCC123456u));
  const std::string path = folder + "/scheme.qec";
  plat::ui::ScriptAnswer(plat::ui::ModalKind::File, plat::ui::kIdOk, path);
  dynamic_cast<plat::ui::Button*>(Colors().Item(C::kExportId))->Click();
  ASSERT_TRUE(std::filesystem::exists(path));
  d.SetColor(1, QE_CLASS_LAYER, qeColor(0xCC000000u));
  plat::ui::ScriptAnswer(plat::ui::ModalKind::File, plat::ui::kIdOk, path);
  dynamic_cast<plat::ui::Button*>(Colors().Item(C::kImportId))->Click();
  EXPECT_EQ(Colour(d, 1, QE_CLASS_LAYER), 0xCC123456u);
  EXPECT_EQ(ColorCell(Layers(), 0).backColour, 0x563412);
  EXPECT_EQ(frame.Only("panes -1").size(), 1u);
  const auto& titles = plat::ui::ModalHistory();
  ASSERT_GE(titles.size(), 2u);
  EXPECT_EQ(titles[titles.size() - 2].text, "Export Color");
  EXPECT_EQ(titles.back().text, "Import Color");

  // Damaged (a count beyond the file), foreign (text) and empty files.
  const std::pair<const char*, std::string> files[] = {
      {"damaged.qec", std::string("\x05\x00\x00\x00\x01\x00\x00\x00", 8)},
      {"foreign.qec", "[colours]\nbackground=black\n"},
      {"empty.qec", ""},
  };
  for (const auto& [name, bytes] : files) {
    const std::string file = folder + "/" + name;
    std::ofstream(file, std::ios::binary) << bytes;
    capture.Clear();
    plat::ui::ScriptAnswer(plat::ui::ModalKind::File, plat::ui::kIdOk, file);
    dynamic_cast<plat::ui::Button*>(Colors().Item(C::kImportId))->Click();
    EXPECT_TRUE(capture.Contains("Invalid File.")) << name;
    EXPECT_EQ(Colour(d, 1, QE_CLASS_LAYER), 0xCC123456u) << name;
  }
  // A cancelled box changes nothing and writes nothing.
  plat::ui::ScriptAnswer(plat::ui::ModalKind::File, plat::ui::kIdCancel);
  EXPECT_EQ(Colors().OnExportScheme(), 0);

  // Export over a file that exists asks first: No keeps the file as it
  // was (the dialog comes back and is cancelled), Yes replaces it. A name
  // typed without the extension writes "kept.qec", so the question names
  // that file, and nothing is written under the name as typed.
  const std::string kept = folder + "/kept.qec";
  for (const std::string typed : {kept, folder + "/kept"}) {
    for (const int32_t answer : {plat::ui::kIdNo, plat::ui::kIdYes}) {
      SCOPED_TRACE(typed + (answer == plat::ui::kIdNo ? ": No" : ": Yes"));
      std::ofstream(kept, std::ios::binary | std::ios::trunc) << "old";
      const size_t before = plat::ui::ModalHistory().size();
      plat::ui::ScriptAnswer(plat::ui::ModalKind::File, plat::ui::kIdOk, typed);
      plat::ui::ScriptAnswer(plat::ui::ModalKind::MessageBox, answer);
      if (answer == plat::ui::kIdNo) plat::ui::ScriptAnswer(plat::ui::ModalKind::File, plat::ui::kIdCancel);
      Colors().OnExportScheme();
      EXPECT_EQ(plat::ui::PendingScripts(), 0u);
      const auto& shown = plat::ui::ModalHistory();
      const bool asked = std::any_of(shown.begin() + static_cast<std::ptrdiff_t>(before), shown.end(),
                                     [](const plat::ui::ShownModal& m) {
        return m.kind == plat::ui::ModalKind::MessageBox && m.text == "kept.qec already exists.\nDo you want to replace it?";
      });
      EXPECT_TRUE(asked);
      EXPECT_EQ(std::filesystem::file_size(kept) == 3, answer == plat::ui::kIdNo);
      EXPECT_FALSE(std::filesystem::exists(folder + "/kept"));
    }
  }
}

TEST_F(ColourPageTest, SchematicSchemesAndTheHostsColourButton) {
  frame.active = schematic.get();
  Show();
  qeDisplayDB& d = schematic->GetDisplay();
  const uint32_t white = Colour(d, QE_LAYER_GENERAL, 9);
  ASSERT_EQ(dialog->RunColorButton(true), 1);
  const uint32_t black = Colour(d, QE_LAYER_GENERAL, 9);
  EXPECT_NE(black, white);
  EXPECT_EQ(ColorCell(Objects(), 0).integer, black);
  dynamic_cast<plat::ui::Button*>(Colors().Item(C::kImportId))->Click();
  EXPECT_EQ(Colour(d, QE_LAYER_GENERAL, 9), white);
  // A general item's colour goes to its key.
  Click(Objects(), IndexOf(Objects(), "Text"));
  Swatch(12);
  EXPECT_EQ(Colour(d, QE_LAYER_GENERAL, 11), 0xCC0000FFu);
  Click(Layers(), IndexOf(Layers(), "Pin"));
  Swatch(9);
  EXPECT_EQ(Colour(d, QE_LAYER_GENERAL, 7), 0xCCFF0000u);
  frame.active = nullptr;
  EXPECT_EQ(dialog->RunColorButton(true), 0);
}

TEST_F(ColourPageTest, CancelBringsTheColoursBackAndEnterStoresTheGrid) {
  Show();
  qeDisplayDB& d = board->GetDisplay();
  const uint32_t before = Colour(d, 1, QE_CLASS_LAYER);
  Click(Layers(), 0);
  Swatch(12);
  ASSERT_NE(Colour(d, 1, QE_CLASS_LAYER), before);
  Key(Layers(), plat::ui::InputEvent::Kind::KeyDown, plat::ui::kKeyEscape);
  EXPECT_FALSE(dialog->Window()->Visible());
  EXPECT_EQ(Colour(d, 1, QE_CLASS_LAYER), before);

  // Enter on the Colors page stores the grid typed on the Grid page.
  Show();
  Grids().ItemAs<plat::ui::ComboBox>(G::kGridBoxId)->SetValue("0.5:0.25");
  Key(Nets(), plat::ui::InputEvent::Kind::KeyDown, plat::ui::kKeyReturn);
  EXPECT_FALSE(dialog->Window()->Visible());
  EXPECT_EQ(frame.Settings().GetGridText(0, 0), "0.5:0.25");
}

}  // namespace
}  // namespace qeTest
