// Two open documents for the view's tool dialogs (key-in box, selection
// filter): a six-layer board with U0 to U12 (U7 unplaced, U12 with a third
// pin) and a schematic whose sheet 1 holds U3 and U12 (pins 1 to 3), on a
// frame that records what the dialogs ask of it.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/qeInstComp.h"
#include "model/qeInstVia.h"
#include "model/qeMgrLayer.h"
#include "model/qeMgrObjCad.h"
#include "model/qePcbLayer.h"
#include "model/qeSchInst.h"
#include "model/qeSchematic.h"
#include "platform/ui/widget.h"
#include "view_fixture.h"

namespace qeTest {

// The frame's key-in and filter services, recorded as short texts.
class ToolDialogFrame : public RecordingFrame {
 public:
  qePCBView* GetActiveDesignView() const override { return active; }
  // A null text becomes an empty string, because a std::string must not be assigned a null
  // pointer.
  void SetStatusText(const qeString& text) override { status = text.GetText() != nullptr ? text.GetText() : ""; }
  void RefreshDisplayPanes() override {}
  bool IsActiveDesignView(const qePCBView& v) const override { return &v == active; }
  uint32_t GetCrossProbeOptions() const override { return 0x02; }
  // Appends in the order of views, so after SetUp the board comes before the schematic.
  void GetOpenDesignViews(qeContainerLinear<qePCBView*>& out) const override {
    for (qePCBView* v : views) out.AddTail(v);
  }
  // The argument becomes part of the recorded text: mode 2 gives "compare mode 2".
  void SetCompareDebugMode(int32_t mode) override { Record("compare mode " + std::to_string(mode)); }
  // The event holds only the fact of the call; the coordinates are kept in compareRect.
  void SetCompareDebugRect(double x1, double y1, double x2, double y2) override {
    compareRect = {x1, y1, x2, y2};
    Record("compare rect");
  }
  bool GetCompareFast() const override { return compareFast; }
  void SetCompareFast(bool on) override { compareFast = on; }
  void ShowMessageBox(const qeString& text) override { Record(std::string("box ") + text.GetText()); }
  void RunFrameCommand(int32_t id) override { Record("command " + std::to_string(id)); }
  void ToggleActiveLayerOnly(int bits) override { Record("active layer only " + std::to_string(bits)); }
  void UpdateDisplayPanes(int bits) override { Record("panes " + std::to_string(bits)); }
  void ShowDisplayControl(int32_t page) override { Record("display control " + std::to_string(page)); }
  void UpdateGridIndicators() override { Record("grid indicators"); }
  // Follows whichever view a test makes active. No active view gives 0, the same as a board.
  int32_t GetActiveDesignKind() const override { return active != nullptr && active->ShowsSchematic() ? 1 : 0; }
  void CloseMainWindow() override { Record("close main"); }
  void CloseActiveDocument() override { Record("close document"); }
  // Only recorded: the view still belongs to the fixture and stays in views, so a test can go on
  // using it.
  void DestroyDocumentWindow(qePCBView&) override { Record("destroy window"); }
  void EndToolMode() override { Record("end tool"); }
  void BeginToolMode() override { Record("begin tool"); }
  void AcceptPoint() override { Record("accept"); }
  qePoint GetCursorInView(const qePCBView&) const override { return cursor; }
  void OnDesignViewDestroyed(qePCBView& view) override {
    // The hook is optional, and calling an empty std::function would throw.
    if (onDestroyed) onDestroyed(view);
  }
  std::function<void(qePCBView&)> onDestroyed;

  // Neither this nor views owns anything; the fixture's unique_ptrs do.
  qePCBView* active = nullptr;
  std::vector<qePCBView*> views;
  qeRect compareRect;
  bool compareFast = false;
  qePoint cursor{120, 80};
  // The last status text (not among the recorded events).
  std::string status;
};

// Ties the reader to the input: SetInput in SetUp must name the same kind that RegisterToolBoard
// registers.
constexpr int32_t kToolBoardKind = 0x7D0000;

inline void AddConductorLayer(qeLibBoard& board, int32_t id) {
  auto* layer = new qePcbLayer();
  layer->SetLayer(id);
  layer->SetName(("L" + std::to_string(id)).c_str());
  board.GetLayerManager()->AddLayer(layer);
}

// Runs in each test's SetUp, so the same kind is registered again whenever several tests share a
// process.
inline void RegisterToolBoard() {
  struct Reader : qePcbParser {
    using qePcbParser::qePcbParser;
    // Builds the board in memory and reads nothing from the input file. The additions follow the
    // fill because they pick components out of the finished list by index; indexes 7 and 12 need
    // at least 13 components.
    void Parse(qeLibBoard* board) override {
      qeFillSyntheticBoard(*board, 13 * 13);
      AddConductorLayer(*board, 4);
      AddConductorLayer(*board, 5);
      qeContainerLinear<qeInstComp*> comps;
      board->GetComponents(&comps);
      comps.GetAt(7)->SetPlaced(false);
      auto* pin = new qeInstPin(comps.GetAt(12));
      pin->SetPinNumber("3");
      // Placed relative to the origin, so the pin stays 40 units from it wherever the fill puts
      // the component.
      pin->SetPosition(comps.GetAt(12)->GetOrigin() + qePoint(0, 40));
      comps.GetAt(12)->AddPin(pin);
    }
    bool Bind() override { return true; }
  };
  qeRegisterDesignReader(kToolBoardKind, [](const stReaderInput& input) -> std::unique_ptr<qePcbParser> {
    return std::make_unique<Reader>(kToolBoardKind, *input.file);
  });
}

// Pins are numbered from 1 and lie 10 units apart to the right: three pins at (300, 200) sit at x
// 310, 320 and 330. The returned pointer is for looking at the instance, which has been added to
// the sheet.
inline qeSchInst* ToolInstance(qeSchSheet& sheet, const char* refdes, const qePoint& at, int pins) {
  auto* inst = new qeSchInst();
  inst->refDes = refdes;
  inst->position = at;
  for (int i = 1; i <= pins; ++i) {
    auto* pin = new qeSchPin();
    pin->pinName = std::to_string(i).c_str();
    pin->position = at + qePoint(10.0 * i, 0);
    inst->AddPin(pin);
  }
  // Reaches 40 units to the right, so three pins lie well inside: for U12 the box is x 295 to 340,
  // y 195 to 205.
  inst->SetBoundBox(qeRect(at.x - 5, at.y - 5, at.x + 40, at.y + 5));
  sheet.AddItem(inst);
  return inst;
}

class ToolDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterToolBoard();
    board = std::make_unique<qePCBView>();
    board->SetFrame(&frame);
    board->UseFixedText(true);
    board->OnSize(400, 300);
    board->SetInput("tools.brd", kToolBoardKind);
    // A fatal failure here ends SetUp and googletest skips the test body, so no test runs on a
    // board that did not load.
    ASSERT_EQ(board->RunLoader(false), 1u);
    auto* schematic = new qeSchematic();
    auto* sheet = new qeSchSheet();
    schematic->AddSheet(sheet);
    schematic->AddSheet(new qeSchSheet());
    schU3 = ToolInstance(*sheet, "U3", qePoint(100, 100), 2);
    schU12 = ToolInstance(*sheet, "U12", qePoint(300, 200), 3);
    // Comes after both instances are on the sheet, so that the lists are built from the full
    // contents.
    sheet->BuildTypedLists();
    schematicView = std::make_unique<qePCBView>();
    schematicView->SetFrame(&frame);
    schematicView->OnSize(400, 300);
    // The schematic is put in directly and not through a loader, so the sheet count and active
    // sheet are set by hand. The count of 2 must match the sheets added above, the second of which
    // is empty.
    schematicView->m_schematic = schematic;
    schematicView->GetDisplay().SetSheetCount(2);
    schematicView->GetDisplay().SetActiveSheet(1);
    // Comes last, once the view has its size, its sheets and its contents.
    schematicView->ZoomAll(false);
    frame.views = {board.get(), schematicView.get()};
    frame.active = board.get();
    boardU3 = board->GetBoardPtr()->FindComponent("U3", false);
    boardU12 = board->GetBoardPtr()->FindComponent("U12", false);
  }
  // Copies the manager's list 1 in its own order. GetNext both returns the entry and moves on,
  // which is why the loop has no step of its own.
  static std::vector<const qeObjCad*> Selected(qePCBView& view) {
    const qeMgrObjCad& m = view.GetBoardPtr() != nullptr ? view.GetBoardPtr()->GetSelectionManager()
                                                         : view.GetSchematic()->GetSelectionManager();
    std::vector<const qeObjCad*> out;
    for (auto it = m.GetList(1)->GetIterator(); it.GetNode() != nullptr;) out.push_back(it.GetNext());
    return out;
  }
  // A view with a board answers with the board's manager, otherwise with the schematic's. The
  // reference can be changed, so a test can set up a selection through it.
  static qeMgrObjCad& Manager(qePCBView& view) {
    return view.GetBoardPtr() != nullptr ? view.GetBoardPtr()->GetSelectionManager()
                                         : view.GetSchematic()->GetSelectionManager();
  }

  // Declared before the views and so destroyed after them, as both were given its address by
  // SetFrame.
  ToolDialogFrame frame;
  std::unique_ptr<qePCBView> board, schematicView;
  // Borrowed from the two documents, so they must not be used once the view holding the document
  // has gone.
  qeInstComp *boardU3 = nullptr, *boardU12 = nullptr;
  qeSchInst *schU3 = nullptr, *schU12 = nullptr;
};

}  // namespace qeTest
