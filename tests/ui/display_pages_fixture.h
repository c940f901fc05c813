// The display-control dialog on a loaded board with four nets, a second
// board and a schematic, for the Colors and Grid pages: the frame records
// the panes, browser and grid-indicator refreshes it is asked for.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/qeCadPart.h"
#include "model/qeMgrLayer.h"
#include "model/qeMgrPart.h"
#include "model/qePcbLayer.h"
#include "model/qeSchematic.h"
#include "platform/ui/driver.h"
#include "render/qeDisplayDB.h"
#include "ui/qeDisplayControlDlg.h"
#include "view/tool_dialog_fixture.h"

namespace qeTest {

// Sets up the dialog over two loaded boards and a one-sheet schematic, then lets tests drive it
// with kit input events and read back grid rows, colours and message boxes. The frame hands the
// dialog its design views and active view. SetUp creates the dialog but neither attaches nor shows
// it, so a test first prepares settings, nets and the active view and then calls Show. The grid
// helpers take display positions and turn them into grid rows or pointer coordinates.
class PagesFrame : public ToolDialogFrame {
 public:
  std::vector<qePCBView*> GetDesignViews() const override { return views; }
  void RefreshBrowser() override { Record("browser"); }
};

class DisplayPagesTest : public ::testing::Test {
 protected:
  using D = qeDisplayControlDlg;
  using C = qeDisplayControlColorDlg;
  using G = qeDisplayControlGridDlg;

  void SetUp() override {
    plat::ui::ResetModalState();
    board = LoadedView(frame, 40);
    other = LoadedView(frame, 40);
    // The board's own net manager is set aside because the replacement is a member of the fixture;
    // TearDown must put the original back while the board still exists.
    savedNets = board->GetBoardPtr()->GetNetManager();
    // Added in neither sorted nor reverse order, so a list in insertion order can be told from a
    // sorted one.
    for (const char* name : {"clk", "B2", "$N5", "A1"}) {
      auto* net = new qeCadNet();
      net->SetNetName(name);
      nets.AddNet(net);
    }
    board->GetBoardPtr()->SetNetManager(&nets);
    schematic = std::make_unique<qePCBView>();
    schematic->SetFrame(&frame);
    schematic->OnSize(400, 300);
    auto* design = new qeSchematic();
    design->AddSheet(new qeSchSheet());
    schematic->m_schematic = design;
    schematic->GetDisplay().ResetForSchematic(1);
    // The schematic is not among the design views; a test reaches it by pointing frame.active at
    // it before Show.
    frame.views = {board.get(), other.get()};
    frame.active = board.get();
    dialog = std::make_unique<D>(&frame);
    ASSERT_TRUE(dialog->Create());
  }
  void TearDown() override {
    // The dialog goes first, while the frame and the displays it was attached to are still alive.
    dialog.reset();
    board->GetBoardPtr()->SetNetManager(savedNets);
    plat::ui::ResetModalState();
  }
  void AddLayer(qePCBView& view, uint32_t id, const char* name) {
    auto* layer = new qePcbLayer();
    layer->SetLayer(static_cast<int32_t>(id));
    layer->SetName(name);
    view.GetBoardPtr()->GetLayerManager()->AddLayer(layer);
    view.GetDisplay().SetLayerVisible(id, true);
  }
  // What the frame's ShowDisplayControl does for the active view.
  void Show(int32_t page = D::kColorPage) {
    // Needs a non-null active view. The page is chosen before the window becomes visible.
    dialog->Attach(&frame.active->GetDisplay());
    dialog->SelectPage(page);
    dialog->Window()->Show(true);
  }
  C& Colors() { return dialog->GetColorPage(); }
  G& Grids() { return dialog->GetGridPage(); }
  static std::vector<std::string> Names(const qeCBCGPGridCtrl& g) {
    std::vector<std::string> out;
    for (int32_t row : g.DisplayRows()) out.push_back(g.Cell(row, C::kNameColumn)->text);
    return out;
  }
  // Maps a position on screen to the grid's own row number, which can differ once rows are sorted.
  static int32_t Row(const qeCBCGPGridCtrl& g, int32_t index) { return g.DisplayRows().at(static_cast<size_t>(index)); }
  static int32_t IndexOf(const qeCBCGPGridCtrl& g, const std::string& name) {
    const std::vector<std::string> names = Names(g);
    for (size_t i = 0; i < names.size(); ++i)
      if (names[i] == name) return static_cast<int32_t>(i);
    // This failure does not stop the test: it carries on with row 0, so later mismatches may only
    // follow from the missing name.
    ADD_FAILURE() << name;
    return 0;
  }
  static const plat::ui::GridCell& ColorCell(const qeCBCGPGridCtrl& g, int32_t index) {
    return *g.Cell(Row(g, index), C::kColorColumn);
  }
  static void Mouse(qeCBCGPGridCtrl& g, plat::ui::InputEvent::Kind kind, int32_t index,
                    plat::ui::InputEvent::Button button = plat::ui::InputEvent::Button::Left) {
    plat::ui::InputEvent e;
    e.kind = kind;
    e.button = button;
    e.x = g.ColumnWidth(0) + 5;
    // Aims 2 units below the row's top edge: with a header of 20 and rows of 18, index 2 gives 20
    // + 36 + 2 = 58. No scroll offset is added, so the grid must be unscrolled.
    e.y = g.HeaderHeight() + index * g.RowHeight() + 2;
    plat::ui::DeliverInput(g.Handle(), e);
  }
  // A left click on a row's name, as the user gives it.
  static void Click(qeCBCGPGridCtrl& g, int32_t index) {
    Mouse(g, plat::ui::InputEvent::Kind::ButtonDown, index);
    Mouse(g, plat::ui::InputEvent::Kind::ButtonUp, index);
  }
  static void ClickWidget(plat::ui::Widget& w) {
    plat::ui::InputEvent e;
    e.kind = plat::ui::InputEvent::Kind::ButtonDown;
    e.button = plat::ui::InputEvent::Button::Left;
    e.x = e.y = 3;
    plat::ui::DeliverInput(w.Handle(), e);
    // The same event is reused, so the release lands on the pressed point with the same button.
    e.kind = plat::ui::InputEvent::Kind::ButtonUp;
    plat::ui::DeliverInput(w.Handle(), e);
  }
  static void Key(plat::ui::Widget& w, plat::ui::InputEvent::Kind kind, int32_t key) {
    plat::ui::InputEvent e;
    e.kind = kind;
    e.key = key;
    plat::ui::DeliverInput(w.Handle(), e);
  }
  static uint32_t Colour(const qeDisplayDB& d, uint32_t layer, uint32_t key) {
    qeColor c;
    d.GetColor(layer, key, c);
    return c.GetValue();
  }
  // The message boxes shown since the modal state was last reset.
  static std::vector<std::string> Boxes() {
    std::vector<std::string> out;
    for (const plat::ui::ShownModal& m : plat::ui::ModalHistory())
      if (m.kind == plat::ui::ModalKind::MessageBox) out.push_back(m.text);
    return out;
  }

  // Members are destroyed in reverse order, so the frame and nets declared here outlive the views
  // and dialog that point to them.
  PagesFrame frame;
  qeMgrNet nets;
  qeMgrNet* savedNets = nullptr;
  std::unique_ptr<qePCBView> board, other, schematic;
  std::unique_ptr<D> dialog;
};

}  // namespace qeTest
