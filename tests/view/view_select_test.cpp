// Selection across a board view and its schematic view, the selection
// commands of the view and the view's window going away.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "model/qeCadPart.h"
#include "model/qeInstComp.h"
#include "model/qeInstVia.h"
#include "model/qeMgrPart.h"
#include "model/qeNetSeg.h"
#include "model/qePcbFilter.h"
#include "model/qePcbGraphicLabel.h"
#include "model/qeSchGfx.h"
#include "model/qeSchNet.h"
#include "model/qeSchematic.h"
#include "view/qeEventManager.h"
#include "view_fixture.h"

namespace qeTest {
namespace {

// A frame with two child frames, the cross-probe options and a recorded
// cross-probe request queue (the window's message 100 and its 3 bytes).
class ProbeFrame : public RecordingFrame {
 public:
  // The cross-probe getters below answer from fixed or test-set values; the fit value 1 is what
  // the selection test expects to find in every recorded request.
  uint32_t GetCrossProbeOptions() const override { return options; }
  uint8_t GetCrossProbeFitSelected() const override { return 1; }
  uint8_t GetCrossProbeMoveSelected() const override { return 0; }
  // Appends in the order of `views`, which holds plain pointers; the fixture's unique_ptrs own the
  // views.
  void GetOpenDesignViews(qeContainerLinear<qePCBView*>& out) const override {
    for (qePCBView* v : views) out.AddTail(v);
  }
  // Only records the request and delivers nothing, so a test can compare the posted object by its
  // address.
  void PostCrossProbeRequest(qeObjCad* object, uint8_t fit, uint8_t move, uint8_t flag) override {
    requests.push_back({object, fit, move, flag});
  }
  // Requests with a null object stay whatever view is closing, because they point into no design.
  // The rest go when the view says it shows their object.
  void DropCrossProbeRequests(const qePCBView& view) override {
    std::erase_if(requests, [&](const Request& r) { return r.object != nullptr && view.ShowsObject(r.object); });
  }
  // Compares addresses, so setting `active` to null makes each view count as one in the
  // background.
  bool IsActiveDesignView(const qePCBView& v) const override { return &v == active; }
  void SetCursorPos(qePCBView&, int32_t x, int32_t y) override { cursor = {x, y}; }
  void SetStatusText(const qeString& text) override { status = static_cast<const char*>(text); }
  // The closing steps share the prefix "close: ", by which the closing test filters them out of
  // the other events. A new closing step needs the same prefix to be seen there.
  void ClearTypedKeyIn() override { Record("close: key-in"); }
  void OnDocumentClosing(qePCBView&) override { Record("close: document"); }
  void CloseViewDialogs(qePCBView&) override { Record("close: dialogs"); }
  void DetachViewPanes(qePCBView&) override { Record("close: panes"); }
  void UpdateWindowTitle() override { Record("close: caption"); }
  void RefreshDisplayPanes() override { Record("display panes"); }
  void RefreshBrowser() override { Record("browser"); }
  // The two flags are written as digits, keepFind first: "all panes 01" means keepFind false and
  // browserToo true.
  void RefreshAllPanes(bool keepFind, bool browserToo) override {
    Record(std::string("all panes ") + (keepFind ? "1" : "0") + (browserToo ? "1" : "0"));
  }
  void ShowQuickMenuPage(int page) override { Record("quick page " + std::to_string(page)); }

  // The object is not owned and may be null: an empty selection posts a request without an object.
  struct Request {
    qeObjCad* object;
    uint8_t fit, move, flag;
  };
  // With 0 nothing crosses to the other view, with 0x02 the selection follows and the view zooms
  // to it, and with 0x03 it follows while the view rectangle stays (Sync Tab View).
  uint32_t options = 0x02;
  std::vector<qePCBView*> views;
  std::vector<Request> requests;
  qePCBView* active = nullptr;
  std::pair<int32_t, int32_t> cursor{-1, -1};
  std::string status;
};

// RegisterFixtureBoard and SetUp must use the same kind, since the loader finds the reader by it.
constexpr int32_t kFixtureKind = 0x7E0000;

// The board: U0 to U12 (both pins of Un on net Nn), U7 unplaced, design
// nets N12, N7 and GND.
void RegisterFixtureBoard() {
  // A reader that builds its board in memory. Parse takes nothing from the input file, so the name
  // given to SetInput serves only as a name.
  struct Reader : qePcbParser {
    using qePcbParser::qePcbParser;
    // The tests depend on the order of the components: index 7 here must be U7, and SetUp takes
    // index 12 as U12. A change in the number of objects or their order breaks both.
    void Parse(qeLibBoard* board) override {
      qeFillSyntheticBoard(*board, 13 * 13);
      qeContainerLinear<qeInstComp*> comps;
      board->GetComponents(&comps);
      comps.GetAt(7)->SetPlaced(false);
      for (const char* name : {"N12", "N7", "GND"}) {
        auto* net = new qeCadNet();
        net->SetNetName(name);
        board->GetNetManager()->AddNet(net);
      }
    }
    bool Bind() override { return true; }
  };
  // Runs again for each test through SetUp, under the same kind. The lambda captures nothing, so
  // it stays valid after this function returns.
  qeRegisterDesignReader(kFixtureKind, [](const stReaderInput& input) -> std::unique_ptr<qePcbParser> {
    return std::make_unique<Reader>(kFixtureKind, *input.file);
  });
}

// An empty net name makes a pin that names no net, as on the ground symbol. The returned pointer
// is for the caller's use only; the pin has been handed to its instance.
qeSchPin* Pin(qeSchInst& owner, const char* name, const char* net) {
  auto* pin = new qeSchPin();
  pin->pinName = name;
  pin->netName = net;
  owner.AddPin(pin);
  return pin;
}

// Adding an item does not finish the sheet: the callers run BuildTypedLists after their last
// addition.
qeSchInst* Instance(qeSchSheet& sheet, const char* refdes) {
  auto* inst = new qeSchInst();
  inst->refDes = refdes;
  sheet.AddItem(inst);
  return inst;
}

// The schematic: sheet 1 with U12A (pins 1 and 2 on N12), U3, U7, a ground
// symbol whose NETNAME label says GND (its pin names no net) and the
// same-net groups N12, N7 and GND; sheet 2 empty.
struct FixtureSchematic {
  // This struct only keeps pointers and deletes nothing; SetUp hands the schematic to the
  // schematic view through m_schematic.
  qeSchematic* schematic = new qeSchematic();
  qeSchInst *u12a, *u3, *u7, *ground;
  // In the order N12, N7, GND, so groups[0] is the group that a selection on net N12 has to find.
  qeSchSameNet* groups[3];
  FixtureSchematic() {
    auto* sheet = new qeSchSheet();
    schematic->AddSheet(sheet);
    schematic->AddSheet(new qeSchSheet());
    u12a = Instance(*sheet, "U12A");
    Pin(*u12a, "1", "N12");
    Pin(*u12a, "2", "N12");
    u3 = Instance(*sheet, "U3");
    u7 = Instance(*sheet, "U7");
    Pin(*u7, "1", "N7");
    ground = Instance(*sheet, "");
    Pin(*ground, "1", "");
    auto* label = new qeSchLabel();
    label->name = "NETNAME";
    label->SetLabelText("GND");
    ground->AddLabel(label);
    const char* names[3] = {"N12", "N7", "GND"};
    for (int i = 0; i < 3; ++i) {
      groups[i] = new qeSchSameNet();
      groups[i]->name = names[i];
      sheet->AddItem(groups[i]);
    }
    // Must follow the last AddItem, so that the typed lists hold the instances and the same-net
    // groups alike. A test that adds instances later has to build the lists of that sheet again.
    sheet->BuildTypedLists();
  }
};

// Each test gets a new board view and schematic view sharing one frame. A selection in one can
// thus reach the other through frame.views, and the recorded requests and events of both end up in
// the same place.
class CrossViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterFixtureBoard();
    board = std::make_unique<qePCBView>();
    board->SetFrame(&frame);
    // Fixed text metrics let the label test calculate its expected width instead of depending on
    // installed fonts.
    board->UseFixedText(true);
    // The cursor test counts on this size: the middle of 400 by 300 is (200, 150).
    board->OnSize(400, 300);
    // The reader has to be registered before this point, and the frame attached, because RunLoader
    // builds the board from the kind given here.
    board->SetInput("fixture.brd", kFixtureKind);
    // A fatal check: without a board the lines below would use a null pointer, and after a fatal
    // failure in SetUp the test body is not run.
    ASSERT_EQ(board->RunLoader(false), 1u);
    schematicView = std::make_unique<qePCBView>();
    schematicView->SetFrame(&frame);
    schematicView->OnSize(400, 300);
    schematicView->m_schematic = fixture.schematic;
    // Matches the two sheets of the fixture. Sheets are numbered from 1, so sheet 2 is the one at
    // index 1.
    schematicView->GetDisplay().SetSheetCount(2);
    frame.views = {board.get(), schematicView.get()};
    frame.active = board.get();
    qeContainerLinear<qeInstComp*> comps;
    board->GetBoardPtr()->GetComponents(&comps);
    u12 = comps.GetAt(12);
    u7 = comps.GetAt(7);
  }
  // Reads mode 1, the selection, from the board if the view has one and otherwise from the
  // schematic; a view with neither must not be passed. The order of the list is kept, so
  // comparisons with the result check the order as well.
  std::vector<const qeObjCad*> Selected(qePCBView& view) {
    const qeMgrObjCad& m = view.GetBoardPtr() != nullptr ? view.GetBoardPtr()->GetSelectionManager()
                                                         : view.GetSchematic()->GetSelectionManager();
    std::vector<const qeObjCad*> out;
    // GetNext returns the current object and moves on, which is why the loop header has no step.
    for (auto it = m.GetList(1)->GetIterator(); it.GetNode() != nullptr;) out.push_back(it.GetNext());
    return out;
  }
  qeCadNet* BoardNet(const char* name) { return board->GetBoardPtr()->GetNetManager()->FindNet(name); }

  // Members are destroyed in reverse order, so the frame outlives both views, which hold a pointer
  // to it from SetFrame. Keep it declared before them.
  ProbeFrame frame;
  FixtureSchematic fixture;
  std::unique_ptr<qePCBView> board, schematicView;
  qeInstComp *u12 = nullptr, *u7 = nullptr;
};

// Selects objects in one view and checks two results: what the other view then has selected, and
// which objects were posted as requests. The posted objects belong to the source's own selection,
// not to the matches found in the other view.
TEST_F(CrossViewTest, SelectionFollowsIntoTheOtherView) {
  // These segments belong to no board. Their net name alone leads to the N12 group, and three of
  // them must still select it just once.
  qeNetSeg segs[3];
  for (qeNetSeg& s : segs) s.SetNetName("N12");
  qeSchPin* u12aPin2 = fixture.u12a->FindPin("2");
  struct Case {
    const char* name;
    qePCBView* source;
    std::vector<qeObjCad*> selection;
    uint32_t options;
    qePCBView* other;
    std::vector<const qeObjCad*> expected;
    std::vector<const qeObjCad*> posted;  // the requests' objects
  };
  qePCBView* B = board.get();
  qeInstComp* boardU3 = board->GetBoardPtr()->FindComponent("U3", false);
  qePCBView* S = schematicView.get();
  // Matches and requests vary separately. U12A with U7 selects only U12, as the board's U7 is
  // unplaced, and posts U12A; U3 with U7 selects two instances and posts nothing. Pin 1 of U12
  // matches nothing, since the schematic has U12A and no U12, yet the pin itself is posted.
  const Case cases[] = {
      {"cross probe off", B, {u12}, 0x00, S, {}, {}},
      {"empty clears and posts 0", B, {}, 0x02, S, {}, {nullptr}},
      {"two components post nothing", S, {fixture.u12a, fixture.u7}, 0x02, B, {u12}, {fixture.u12a}},
      {"two board components select both", B, {boardU3, u7}, 0x02, S, {fixture.u3, fixture.u7}, {}},
      {"three segments select the net once", B, {&segs[0], &segs[1], &segs[2]}, 0x02, S, {fixture.groups[0]}, {}},
      {"U12A pin finds the pin of U12", S, {u12aPin2}, 0x02, B, {u12->FindPin("2")}, {u12aPin2}},
      {"U12 pin finds no U12A", B, {u12->FindPin("1")}, 0x02, S, {}, {u12->FindPin("1")}},
      {"unplaced component matches nothing", S, {fixture.u7}, 0x02, B, {}, {fixture.u7}},
      {"ground symbol selects its net", S, {fixture.ground}, 0x02, B, {BoardNet("GND")}, {fixture.ground}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Something selected beforehand shows whether the other view was cleared.
    c.other->SelectObjects(nullptr, false, false);
    // Emptied after the other view's selection was reset, so only requests made by the call below
    // are counted.
    frame.requests.clear();
    frame.options = c.options;
    qeContainerLinear<qeObjCad*> list;
    for (qeObjCad* o : c.selection) list.AddTail(o);
    // The 7 is an arbitrary marker that has to come back unchanged as the flag of each request.
    qeEventManager().SynchronizeSelection(c.source, &list, 7);
    std::vector<const qeObjCad*> posted;
    for (const auto& r : frame.requests) {
      posted.push_back(r.object);
      EXPECT_EQ(r.fit, 1);
      EXPECT_EQ(r.flag, 7);
    }
    EXPECT_EQ(posted, c.posted);
    // With cross probing off only the requests are compared; the other view's selection is not
    // looked at.
    if (c.options == 0) continue;
    EXPECT_EQ(Selected(*c.other), c.expected);
  }
}

// Runs the same selection twice, with and without the 0x01 option, so that the zoom is the only
// difference: U12 gets selected, and the board's rectangle first stays exactly equal and then
// becomes narrower.
TEST_F(CrossViewTest, SyncTabViewSelectsWithoutZooming) {
  const qeRect before = schematicView->GetViewRect();
  const qeRect boardBefore = board->GetViewRect();
  frame.options = 0x03;
  qeContainerLinear<qeObjCad*> list;
  list.AddTail(fixture.u12a);
  qeEventManager().SynchronizeSelection(schematicView.get(), &list, 0);
  EXPECT_EQ(Selected(*board), std::vector<const qeObjCad*>{u12});
  const qeRect after = board->GetViewRect();
  EXPECT_EQ(after.x1, boardBefore.x1);
  EXPECT_EQ(after.x2, boardBefore.x2);
  (void)before;
  // Without Sync Tab View the board zooms to the component.
  frame.options = 0x02;
  qeEventManager().SynchronizeSelection(schematicView.get(), &list, 0);
  EXPECT_LT(board->GetViewRect().GetWidth(), boardBefore.GetWidth());
}

// One request is queued for each design, then the board view goes away. The request holding U12
// has to go with it, as its pointer leads into the board's design, while the one holding U12A must
// survive.
TEST_F(CrossViewTest, ClosingAViewDropsRequestsIntoItsDesign) {
  qeContainerLinear<qeObjCad*> list;
  list.AddTail(u12);
  frame.Events();
  qeEventManager().SynchronizeSelection(board.get(), &list, 0);
  list.RemoveAll();
  list.AddTail(fixture.u12a);
  qeEventManager().SynchronizeSelection(schematicView.get(), &list, 0);
  // Both requests have to be there first, or the single one left at the end would prove nothing.
  ASSERT_EQ(frame.requests.size(), 2u);
  frame.other = schematicView.get();
  // Set to false so that a true value afterwards can only come from the board view's OnDestroy.
  schematicView->m_relayer = false;
  board->OnDestroy();
  EXPECT_TRUE(schematicView->m_relayer);  // the other view is drawn afresh
  EXPECT_TRUE(board->m_destroying);
  // Only the schematic's request is left; nothing points at the board.
  ASSERT_EQ(frame.requests.size(), 1u);
  EXPECT_EQ(frame.requests[0].object, fixture.u12a);
  // Its steps in order, between tool mode 9 and tool mode 0; the design is gone.
  std::vector<std::string> steps;
  for (const std::string& e : frame.Events())
    if (e.rfind("close:", 0) == 0 || e == "tool 9" || e == "tool 0") steps.push_back(e);
  // Guards the iterator arithmetic below: with fewer than seven steps, steps.end() - 7 would point
  // before the start.
  ASSERT_GE(steps.size(), 7u);
  // Only the last seven steps are compared, so tool changes made before the closing do not matter.
  EXPECT_EQ(std::vector<std::string>(steps.end() - 7, steps.end()),
            (std::vector<std::string>{"tool 9", "close: key-in", "close: document", "close: dialogs", "close: panes",
                                      "close: caption", "tool 0"}));
  EXPECT_EQ(board->GetBoardPtr(), nullptr);
}

// A view is found by the address of the design it shows, whether board or schematic. Once
// m_destroying is set it is passed over, although it is still in the frame's list and still has
// its board.
TEST_F(CrossViewTest, FindViewOfDesignSkipsViewsBeingDestroyed) {
  qeEventManager events;
  EXPECT_EQ(events.FindViewOfDesign(board->GetBoardPtr(), &frame), board.get());
  EXPECT_EQ(events.FindViewOfDesign(fixture.schematic, &frame), schematicView.get());
  board->m_destroying = true;
  EXPECT_EQ(events.FindViewOfDesign(board->GetBoardPtr(), &frame), nullptr);
}

// Covers objects that have a rectangle in the given view and objects that have none. On failure
// the call returns false and must leave the caller's rectangle as it was.
TEST_F(CrossViewTest, ObjectRectsByKind) {
  qeEventManager events;
  qeRect rect(1, 2, 3, 4);
  EXPECT_TRUE(events.GetObjectRect(rect, u12, board.get()));
  EXPECT_GT(rect.GetWidth(), 0);
  // The component's outline placed: centred on the component.
  EXPECT_NEAR((rect.x1 + rect.x2) / 2, u12->GetBoundBox().x1 / 2 + u12->GetBoundBox().x2 / 2, 1.0);
  EXPECT_TRUE(events.GetObjectRect(rect, BoardNet("N12"), board.get()));
  // Used for both failing calls and checked once after them, so a write by either one would show.
  qeRect untouched(1, 2, 3, 4);
  EXPECT_FALSE(events.GetObjectRect(untouched, BoardNet("N12"), schematicView.get()));
  qeNetSeg seg;
  EXPECT_FALSE(events.GetObjectRect(untouched, &seg, board.get()));
  EXPECT_EQ(untouched.x1, 1);
  EXPECT_EQ(untouched.y2, 4);
}

// Sheet 2 of 2 is shown when it is removed. The sheet count falls to 1 in the design and in the
// display, and the active number must drop from 2 to 1, or it would name a sheet that no longer
// exists.
TEST_F(CrossViewTest, RemovingTheShownLastSheetShowsTheNewLast) {
  schematicView->GetDisplay().SetActiveSheet(2);
  qeEventManager().RemoveSheet(fixture.schematic->FindSheet(2), &frame);
  EXPECT_EQ(fixture.schematic->GetSheets().GetCount(), 1);
  EXPECT_EQ(schematicView->GetDisplay().GetSheetCount(), 1);
  EXPECT_EQ(schematicView->GetDisplay().GetActiveSheet(), 1);
}

// The same call is made twice, before and after the Gerber flag is set. The first must change
// nothing, which is also why `layer` can be used again for the second; it is not used after that.
TEST_F(CrossViewTest, RemoveLayerOnlyOnGerberBoards) {
  qeLibBoard* b = board->GetBoardPtr();
  qePcbLayer* layer = b->FindLayer(2);
  ASSERT_NE(layer, nullptr);
  const int before = b->GetConductorLayerCount();
  qeEventManager().RemoveLayer(layer, true, &frame);
  EXPECT_EQ(b->GetConductorLayerCount(), before);
  board->OnPaint();
  // The flag is combined with the present flags, so the board keeps its other properties.
  b->SetFlags(b->GetFlags() | QE_BOARD_FLAG_GERBER);
  qeDisplayDB& display = board->GetDisplay();
  const int32_t shown = display.GetLayerCount();
  // Layers 3 and 2 get opposite visibility on purpose. When layer 2 goes, old layer 3 takes its
  // number, and a hidden layer 2 shows that the setting moved along with the layer.
  display.SetLayerVisible(3, false);
  display.SetLayerVisible(2, true);
  display.SetActiveLayer(before - 1);
  qeEventManager().RemoveLayer(layer, true, &frame);
  EXPECT_EQ(b->GetConductorLayerCount(), before - 1);
  // The display forgets the layer and follows the board's renumbering.
  EXPECT_EQ(display.GetLayerCount(), shown - 1);
  EXPECT_FALSE(display.GetLayerVisible(2)) << "old layer 3 keeps its hidden flag";
  EXPECT_EQ(display.GetActiveLayer(), 4094) << "the active layer was the last above the bottom";
  // The view drew the layer's objects before; it draws again without them.
  board->OnPaint();
}

// The selection manager keeps its lists by mode: 16 takes a query's result, 1 is the selection and
// 2 the highlights. List 16 is filled by hand here in place of a query.
TEST_F(CrossViewTest, SelectQueryResultAndUnhighlight) {
  qeMgrObjCad& m = board->GetBoardPtr()->GetSelectionManager();
  m.GetList(16)->AddTail(u12);
  board->SelectQueryResult(false);
  EXPECT_EQ(Selected(*board), std::vector<const qeObjCad*>{u12});
  m.SetObjectMode(u12, true, 2);
  board->UnhighlightAll();
  EXPECT_EQ(m.GetList(2)->GetCount(), 0);
}

// Checks how much is drawn again once the highlights are cleared: the layers, just a repaint, or
// nothing at once. The highlight list must end empty in all three cases.
TEST_F(CrossViewTest, UnhighlightAllRepaintsWhatShowsHighlights) {
  struct Case {
    const char* name;
    bool grayscale, flashes;
    bool relayer, repaint;
  };
  const Case cases[] = {
      {"grey highlight view: layers drawn again", true, false, true, true},
      {"flashes shown: repainted only", false, true, false, true},
      {"neither: the marks go with the next paint", false, false, false, false},
  };
  qeMgrObjCad& m = board->GetBoardPtr()->GetSelectionManager();
  qeDisplayDB& display = board->GetDisplay();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The display offers a toggle here, not a setter, so it is called only if the state differs
    // from the one wanted.
    if (display.IsGrayscaleView() != c.grayscale) display.ToggleGrayscaleView();
    // Written in each case, on or off, so that flashes shown by one case do not carry over into
    // the next.
    for (uint32_t key = 1; key <= 4; ++key) display.SetAt(QE_TYPE_PCBSHAPE, key, c.flashes);
    m.SetObjectMode(u12, true, 2);
    // Painting first leaves the view with nothing pending, so NeedsPaint afterwards reports only
    // what UnhighlightAll asked for.
    board->Invalidate();
    board->Paint();
    ASSERT_FALSE(board->NeedsPaint());
    board->m_relayer = false;
    frame.Record("mark");
    board->UnhighlightAll();
    EXPECT_EQ(m.GetList(2)->GetCount(), 0);
    EXPECT_EQ(board->m_relayer, c.relayer);
    EXPECT_EQ(board->NeedsPaint(), c.repaint);
    const std::vector<std::string> events = frame.Events();
    // Keeps the events after the last mark. The search runs backwards, and base() of the iterator
    // found points just behind the mark: from {x, mark, properties} it leaves {properties}.
    const std::vector<std::string> after(std::find(events.rbegin(), events.rend(), "mark").base(), events.end());
    EXPECT_EQ(after, (std::vector<std::string>{"properties"})) << "the status pane says Ready";
  }
}

// With Active Layer Only on, the first object in the list decides the layer: 1 for a component on
// top, 4094 for a mirrored one. A pin counts by its component, so U12's pin 1 leads to 4094.
TEST_F(CrossViewTest, SelectingABottomComponentInActiveLayerOnlyShowsItsSide) {
  qeDisplayDB& display = board->GetDisplay();
  display.SetActiveLayerOnly(1);
  display.SetActiveLayer(1);
  u12->SetMirror(true);
  qeInstComp* u3 = board->GetBoardPtr()->FindComponent("U3", false);
  struct Case {
    const char* name;
    std::vector<qeObjCad*> list;
    bool activeView;
    int32_t layer;
    std::vector<std::string> panes;
  };
  // The cases build on each other: the layer starts at 1, goes to 4094 in the second and returns
  // to 1 in the third. With no active view the third still changes the layer but does not refresh
  // the display panes.
  const Case cases[] = {
      {"a top component keeps layer 1", {u3, u12}, true, 1, {}},
      {"the first component decides: bottom", {u12->FindPin("1"), u12, u3}, true, 4094, {"display panes"}},
      {"back to top, panes left alone for a view behind", {u3}, false, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    frame.active = c.activeView ? board.get() : nullptr;
    frame.Record("mark");
    qeContainerLinear<qeObjCad*> list;
    for (qeObjCad* o : c.list) list.AddTail(o);
    board->SelectObjects(&list, false, false);
    EXPECT_EQ(display.GetActiveLayer(), c.layer);
    const std::vector<std::string> events = frame.Events();
    std::vector<std::string> panes;
    for (auto it = std::find(events.rbegin(), events.rend(), "mark").base(); it != events.end(); ++it)
      if (*it == "display panes") panes.push_back(*it);
    EXPECT_EQ(panes, c.panes);
    EXPECT_EQ(Selected(*board).size(), c.list.size());
  }
  // Without Active Layer Only the active layer stays.
  display.SetActiveLayerOnly(0);
  qeContainerLinear<qeObjCad*> list;
  list.AddTail(u12);
  board->SelectObjects(&list, false, false);
  EXPECT_EQ(display.GetActiveLayer(), 1);
  u12->SetMirror(false);
}

// U3 is on both sheets, so the shown sheet decides which one is selected. The name U12 exists only
// on sheet 2, as sheet 1 has U12A, so that instance is found whichever sheet is shown.
TEST_F(CrossViewTest, AComponentNamedOnTwoSheetsMatchesTheShownSheetsFirst) {
  qeSchSheet* second = fixture.schematic->GetSheets().GetAt(1);
  qeSchInst* u3Second = Instance(*second, "U3");
  qeSchInst* u12Second = Instance(*second, "U12");
  second->BuildTypedLists();
  qeInstComp* boardU3 = board->GetBoardPtr()->FindComponent("U3", false);
  qeInstComp* boardU12 = board->GetBoardPtr()->FindComponent("U12", false);
  struct Case {
    int32_t shown;
    std::vector<const qeObjCad*> expected;
  };
  const Case cases[] = {{1, {fixture.u3, u12Second}}, {2, {u3Second, u12Second}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    schematicView->GetDisplay().SetActiveSheet(c.shown);
    qeContainerLinear<qeObjCad*> list;
    list.AddTail(boardU3);
    list.AddTail(boardU12);
    qeEventManager().SynchronizeSelection(board.get(), &list, 0);
    EXPECT_EQ(Selected(*schematicView), c.expected);
  }
}

// The map is checked against the board's own layer manager, by count and by one entry. A view
// showing a schematic returns null, which callers have to expect.
TEST_F(CrossViewTest, LayerMapOfTheBoardOnly) {
  const qeMgrLayer::LayerMap* map = board->GetLayerMap();
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->GetCount(), board->GetBoardPtr()->GetLayerManager()->GetLayerCount());
  EXPECT_EQ(map->Lookup(2), board->GetBoardPtr()->FindLayer(2));
  EXPECT_EQ(schematicView->GetLayerMap(), nullptr);
}

TEST_F(CrossViewTest, ALoadedDesignRefreshesPanesAndIsNamedByItsTitle) {
  // The active view also takes the keyboard focus, so that keys (+, -,
  // the arrows, digits) act on it before any click.
  struct Case {
    const char* name;
    bool active;
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {"active view", true, {"browser", "all panes 01", "quick page 5", "design panes"}},
      {"a view behind", false, {"browser", "design panes"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    frame.active = c.active ? board.get() : nullptr;
    // The focus is put on the other view before each case. Otherwise the board would still have it
    // from the first case when the second expects it not to.
    schematicView->SetFocus();
    frame.Record("mark");
    board->OnMessage(QE_VIEW_MSG_DESIGN_LOADED, 0, 0);
    const std::vector<std::string> events = frame.Events();
    std::vector<std::string> after(std::find(events.rbegin(), events.rend(), "mark").base(), events.end());
    EXPECT_EQ(after, c.events);
    EXPECT_EQ(board->HasFocus(), c.active);
  }
  // The input name fixture.brd gives the design name without its extension.
  EXPECT_EQ(std::string(static_cast<const char*>(board->GetBoardPtr()->GetName())), "fixture");
  EXPECT_EQ(board->DesignIconId(), 433);
  EXPECT_EQ(schematicView->DesignIconId(), 434);
  // The icon depends on the design kind as well as on board or schematic: the same board view
  // changes from 433 to 432.
  board->m_designKind = 0x4000000;
  EXPECT_EQ(board->DesignIconId(), 432);
}

TEST_F(CrossViewTest, MoveCursorOutsideTheViewCentresThePoint) {
  board->ZoomAll(false);
  const qeRect view = board->GetViewRect();
  // The point lies three view widths beyond the right edge at middle height, so the view has to
  // move before the cursor can be placed on it.
  const double x = view.x2 + view.GetWidth() * 3, y = (view.y1 + view.y2) / 2;
  board->MoveCursorTo(x, y);
  const qePoint at = board->ToScreen(qePoint(x, y));
  EXPECT_NEAR(at.x, 200, 1.0);
  EXPECT_NEAR(at.y, 150, 1.0);
  // The cursor is given in whole pixels and must be exactly the window's middle, 400 / 2 and 300 /
  // 2, while the point's own position may be off by up to one pixel.
  EXPECT_EQ(frame.cursor, (std::pair<int32_t, int32_t>{200, 150}));
  EXPECT_TRUE(board->m_keyInSet);
}

// The first message parameter holds the state and the second a pointer to the text. A state other
// than zero sets tool mode 8 with the wait cursor, and zero returns to mode 0; the text is shown
// in both cases.
TEST_F(CrossViewTest, BusyTextShowsTheWaitCursorUntilStateZero) {
  std::string text = "Exporting";
  board->OnMessage(QE_VIEW_MSG_BUSY_TEXT, 1, reinterpret_cast<intptr_t>(text.c_str()));
  // The text was copied: the sender's buffer may change at once.
  text = "garbage";
  EXPECT_EQ(frame.GetToolMode(), 8);
  EXPECT_EQ(board->CursorShape(), QE_CURSOR_WAIT);
  EXPECT_EQ(frame.status, "Exporting");
  board->OnMessage(QE_VIEW_MSG_BUSY_TEXT, 0, reinterpret_cast<intptr_t>("Ready"));
  EXPECT_EQ(frame.GetToolMode(), 0);
  EXPECT_EQ(board->CursorShape(), QE_CURSOR_ARROW);
  EXPECT_EQ(frame.status, "Ready");
  // A posted form owns its copy; the handler frees it (LeakSanitizer).
  char* owned = new char[6];
  std::memcpy(owned, "Ready", 6);
  // The ownership flag shares the parameter with the state, which is still 1 here. Tool mode 8
  // therefore follows although the text is "Ready": the state decides, not the words.
  board->OnMessage(QE_VIEW_MSG_BUSY_TEXT, 1 | QE_BUSY_TEXT_OWNED, reinterpret_cast<intptr_t>(owned));
  EXPECT_EQ(frame.GetToolMode(), 8);
}

// The component's side chooses the layer: mirrored gives 4094, not mirrored gives 1. Zooming must
// leave Active Layer Only switched on, which the test does not do itself.
TEST_F(CrossViewTest, ZoomToABottomComponentShowsLayer4094Only) {
  board->ZoomAll(false);
  const double before = board->GetViewRect().GetWidth();
  u12->SetMirror(true);
  board->ZoomToObject(u12);
  EXPECT_TRUE(board->GetDisplay().IsActiveLayerOnly());
  EXPECT_EQ(board->GetDisplay().GetActiveLayer(), 4094);
  EXPECT_LT(board->GetViewRect().GetWidth(), before);
  u12->SetMirror(false);
  board->ZoomToObject(u12);
  EXPECT_EQ(board->GetDisplay().GetActiveLayer(), 1);
}

TEST_F(CrossViewTest, EmptyCommentLabelMeasuresAsMin) {
  board->ZoomAll(false);
  qePcbLabel empty, min;
  // The cast assigns the text through the label's qeString base.
  static_cast<qeString&>(min) = "MIN";
  for (qePcbLabel* l : {&empty, &min}) {
    // The height is in board units, so dividing by the scale makes it 20 pixels on screen. A cell
    // is then 10 pixels wide, and MIN measures 3 * 10 + 10 = 40 pixels.
    l->charHeight = 20 / board->GetScale();
    l->SetBoundBox(qeRect(10, 10, 30, 20));
  }
  qeRect a, b;
  ASSERT_TRUE(board->GetLabelTextRect(&empty, a));
  ASSERT_TRUE(board->GetLabelTextRect(&min, b));
  EXPECT_GT(std::fabs(a.x2 - a.x1), 0);
  EXPECT_DOUBLE_EQ(a.x1, b.x1);
  EXPECT_DOUBLE_EQ(a.x2, b.x2);
  EXPECT_DOUBLE_EQ(a.y2, b.y2);
  // Fixed metrics: 3 cells of height / 2, plus half the height.
  EXPECT_NEAR(std::fabs(a.x2 - a.x1) * board->GetScale(), 3 * 10 + 10, 1e-6);
}

// Picks U3 at the middle of its box with tool mode 0 and then 5. Both select it on the board and
// post one request, but in mode 5 that request has no object and the schematic's selection ends
// empty, even though the first case had selected U3 there.
TEST_F(CrossViewTest, PickInMoveModeSelectsButAnnouncesNothing) {
  board->ZoomAll(false);
  qeDisplayDB& d = board->GetDisplay();
  d.SetAt(QE_TYPE_INSTCOMP, QE_FILTER_ALL_ITEMS, true);
  // U3 has an instance of the same name in the schematic.
  const qeRect box = board->GetBoardPtr()->FindComponent("U3", false)->GetBoundBox();
  const qePoint at = board->ToScreen(qePoint((box.x1 + box.x2) / 2, (box.y1 + box.y2) / 2));
  struct Case {
    int tool;
    bool announced;
  } cases[] = {{0, true}, {5, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tool);
    // The previous case left U3 selected; without clearing, the second pick would not have to
    // select anything for the check to pass.
    board->GetBoardPtr()->GetSelectionManager().ClearMode(1);
    frame.SetToolMode(c.tool);
    frame.requests.clear();
    board->SelectAt(true, 0, 1, at);
    ASSERT_EQ(Selected(*board), std::vector<const qeObjCad*>{board->GetBoardPtr()->FindComponent("U3", false)});
    ASSERT_EQ(frame.requests.size(), 1u);
    EXPECT_EQ(frame.requests[0].object != nullptr, c.announced);
    EXPECT_EQ(Selected(*schematicView).empty(), !c.announced);
  }
}

// SelectAll is first compared with a query over the whole view, then run again with the layers
// hidden. The second run must clear the selection and post one request without an object.
TEST_F(CrossViewTest, SelectAllWithEveryLayerHiddenSelectsNothing) {
  board->ZoomAll(false);
  qeDisplayDB& d = board->GetDisplay();
  for (uint32_t code : {QE_TYPE_INSTCOMP, QE_TYPE_INSTVIA, QE_TYPE_NETTRACE}) d.SetAt(code, QE_FILTER_ALL_ITEMS, true);
  // What the query of everything shown finds, in its order, becomes the
  // selection; the hover list ends empty.
  qeMgrObjCad& m = board->GetBoardPtr()->GetSelectionManager();
  qePcbFilter query;
  // Filled by the view itself, so the query follows the same display settings as SelectAll.
  board->FillPcbFilter(query, 16);
  query.rects.Add(board->GetViewRect());
  // The result is copied before SelectAll runs, because the list belongs to the selection manager,
  // and SelectAll works on that same manager.
  std::vector<const qeObjCad*> expected;
  for (auto it = m.PickPcb(&query, nullptr, qeMgrObjCad::COMBINE_LIST_ONLY)->GetIterator(); it.GetNode() != nullptr;)
    expected.push_back(it.GetNext());
  // An earlier selection, which SelectAll has to replace instead of adding to it.
  m.SetObjectMode(u7, true, 1);
  board->SelectAll();
  EXPECT_FALSE(Selected(*board).empty());
  EXPECT_EQ(Selected(*board), expected);
  EXPECT_EQ(m.GetList(16)->GetCount(), 0);
  // The layer numbers are collected first, so that the visibility map is not changed while it is
  // being iterated.
  std::vector<uint32_t> shown;
  for (auto it = d.GetLayerVisibilityIterator(); it.GetNode() != nullptr; it++) shown.push_back(it.GetKey());
  for (uint32_t layer : shown) d.SetLayerVisible(layer, false);
  frame.requests.clear();
  board->SelectAll();
  EXPECT_TRUE(Selected(*board).empty());
  ASSERT_EQ(frame.requests.size(), 1u);
  EXPECT_EQ(frame.requests[0].object, nullptr);
}

// Layer 2 ends with Active Layer Only on and 0x10002001 with it off, whichever state they start
// from. Showing the whole board turns it off as well, and showing a sheet makes that sheet the
// active one.
TEST_F(CrossViewTest, ShowLayerSwitchesActiveLayerOnlyByLayerKind) {
  qeLibBoard* b = board->GetBoardPtr();
  qeDisplayDB& d = board->GetDisplay();
  struct Case {
    uint32_t layer;
    uint32_t before, after;
  } cases[] = {{2, 0, 1}, {2, 1, 1}, {0x10002001, 1, 0}, {0x10002001, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layer);
    d.SetActiveLayerOnly(c.before);
    qeEventManager().ShowLayer(b->FindLayer(static_cast<int32_t>(c.layer)), &frame);
    EXPECT_EQ(d.GetOption(QE_OPT_ACTIVE_LAYER_ONLY), c.after);
  }
  // Switched on first, because the last case leaves it off and the check after ShowBoard would
  // then pass without any change.
  d.SetActiveLayerOnly(1);
  qeEventManager().ShowBoard(b, &frame);
  EXPECT_FALSE(d.IsActiveLayerOnly());
  schematicView->GetDisplay().SetActiveSheet(1);
  qeEventManager().ShowSheet(fixture.schematic->FindSheet(2), &frame);
  EXPECT_EQ(schematicView->GetDisplay().GetActiveSheet(), 2);
}

}  // namespace
}  // namespace qeTest
