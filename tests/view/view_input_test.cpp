// Mouse and key input of the design view, run as event scripts through the
// kit on the virtual clock: the wheel and button settings, the zoom-area
// gesture, releases (click or area, by tool mode), the view's timers and
// the context menus. Each step checks the selection, the tool mode, the
// view rectangle or what the frame was asked to do.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "foundation/qeEnvironmentINI.h"
#include "model/qeCadPart.h"
#include "model/qeInstComp.h"
#include "model/qeInstVia.h"
#include "model/qeMgrObjCad.h"
#include "model/qeMgrPart.h"
#include "model/qeNetFill.h"
#include "model/qeNetSeg.h"
#include "model/qePcbGraphicLabel.h"
#include "model/qeSchInst.h"
#include "model/qeSchematic.h"
#include "model/qeTypeCodes.h"
#include "platform/clipboard.h"
#include "platform/clock.h"
#include "platform/ui/dialog.h"
#include "platform/ui/widget.h"
#include "platform/window.h"
#include "render/qePainterDC.h"
#include "render/svg_readers.h"
#include "view_fixture.h"

namespace qeTest {
namespace {

using Env = qeEnvironmentINI;
using plat::ui::InputEvent;
using Button = InputEvent::Button;
constexpr uint32_t kShift = plat::ui::kModShift, kCtrl = plat::ui::kModControl;

// A frame that records what the input asks of it (the fixture's frame owns
// the measure, move and dimension tools).
class InputFrame : public RecordingFrame {
 public:
  bool IsStrokePan() const override { return strokePan; }
  void SetStrokePan(bool on) override { strokePan = on; }
  void PrevLayer() override { Record("prev layer"); }
  void NextLayer() override { Record("next layer"); }
  void OnCancelCommand() override { Record("cancel"); }
  void RunHotkeyAction(int32_t action) override { Record("hotkey " + std::to_string(action)); }
  void ShowKeyIn(qePCBView&, int32_t key) override { Record("key-in " + std::to_string(key)); }
  void ShowBackstagePrint() override { Record("backstage print"); }
  void RunFrameCommand(int32_t command) override { Record("command " + std::to_string(command)); }
  void SetCursorPos(qePCBView&, int32_t x, int32_t y) override { cursor = {x, y}; }
  void SetStatusText(const qeString& text) override { status = static_cast<const char*>(text); }
  void RefreshDisplayPanes() override { Record("display panes"); }

  bool strokePan = false;
  std::pair<int32_t, int32_t> cursor{-1, -1};
  std::string status;
};

class ViewInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::ui::ResetModalState();
    view = LoadedView(frame, 2000);
    frame.view = view.get();
    view->m_relayer = false;
    // The synthetic board names its nets on pins and traces only: the
    // design nets that selections by net need are made here.
    qeMgrNet* nets = view->GetBoardPtr()->GetNetManager();
    qeContainerLinear<qeInstComp*> comps;
    view->GetBoardPtr()->GetComponents(&comps);
    for (auto it = comps.GetIterator(); it.GetNode() != nullptr;)
      for (qeInstComp* comp = it.GetNext(); comp != nullptr; comp = nullptr)
        for (int32_t i = 0; i < comp->GetPins().GetCount(); ++i) {
          qeInstPin* pin = comp->GetPins().GetAt(i);
          if (nets->FindNet(pin->GetNetName()) != nullptr) continue;
          auto* net = new qeCadNet();
          net->SetNetName(pin->GetNetName());
          nets->AddNet(net);
        }
  }
  void TearDown() override { plat::ui::Widget::ReleaseCapture(); }

  Env& Settings() { return frame.Settings(); }
  void Set(int key, int32_t value) { Settings().SetKeyValue(key, Env::KIND_PCB, value); }

  void Send(InputEvent::Kind kind, Button button, double x, double y, uint32_t mods = 0, int32_t delta = 0) {
    InputEvent e;
    e.kind = kind;
    e.button = button;
    e.x = static_cast<int32_t>(x);
    e.y = static_cast<int32_t>(y);
    e.modifiers = mods;
    e.wheelDelta = delta;
    plat::ui::DeliverInput(view->Handle(), e);
    // Each step paints before the next, as the screen would.
    view->m_relayer = false;
  }
  void Down(Button b, double x, double y, uint32_t mods = 0) { Send(InputEvent::Kind::ButtonDown, b, x, y, mods); }
  void Up(Button b, double x, double y, uint32_t mods = 0) { Send(InputEvent::Kind::ButtonUp, b, x, y, mods); }
  void Move(double x, double y) { Send(InputEvent::Kind::MouseMove, Button::None, x, y); }
  void Click(Button b, double x, double y, uint32_t mods = 0) {
    Down(b, x, y, mods);
    Up(b, x, y, mods);
  }
  void Drag(Button b, double x1, double y1, double x2, double y2, uint32_t mods = 0) {
    Down(b, x1, y1, mods);
    Move((x1 + x2) / 2, (y1 + y2) / 2);
    Move(x2, y2);
    Up(b, x2, y2, mods);
  }
  void Wheel(int32_t delta, uint32_t mods = 0) { Send(InputEvent::Kind::Wheel, Button::None, 500, 388, mods, delta); }
  void Key(int32_t key, uint32_t mods = 0) {
    InputEvent e;
    e.kind = InputEvent::Kind::KeyDown;
    e.key = key;
    e.modifiers = mods;
    plat::ui::DeliverInput(view->Handle(), e);
  }
  // Lets virtual time pass and handles the timers that came due.
  void Run(int64_t ms) {
    for (int64_t t = 0; t < ms; ++t) {
      clock.Advance(1);
      plat::PumpMessages();
    }
  }
  double ViewWidth() const { return view->m_viewRect.x2 - view->m_viewRect.x1; }
  qePoint ViewCentre() const {
    return qePoint((view->m_viewRect.x1 + view->m_viewRect.x2) / 2, (view->m_viewRect.y1 + view->m_viewRect.y2) / 2);
  }
  qeMgrObjCad& Manager() { return view->GetBoardPtr()->GetSelectionManager(); }
  int32_t Selected() { return Manager().GetList(1)->GetCount(); }
  bool IsSelected(const qeObjCad* o) { return (o->GetFlags() & qeObjCad::FLAG_SELECTED) != 0; }
  // Window point of the centre of an object's box.
  qePoint PixelOf(const qeObjCad* o) {
    const qeRect& b = o->GetBoundBox();
    const qePoint p = view->ToScreen(qePoint((b.x1 + b.x2) / 2, (b.y1 + b.y2) / 2));
    return qePoint(std::round(p.x), std::round(p.y));
  }
  qeInstComp* Component(int32_t index) {
    qeContainerLinear<qeInstComp*> comps;
    view->GetBoardPtr()->GetComponents(&comps);
    return comps.GetAt(index);
  }

  plat::VirtualClock clock{1000};
  plat::ScopedClock useClock{&clock};
  InputFrame frame;
  std::unique_ptr<qePCBView> view;
};

// ------------------------------------------------------------------ wheel

TEST_F(ViewInputTest, WheelFollowsTheSettingsWithCtrlBeforeShift) {
  struct Case {
    const char* what;
    int key;
    int32_t value;
    int32_t delta;
    uint32_t mods;
    bool zuken;
    int zoom;       // -1 zoomed in, 1 zoomed out, 0 unchanged
    double dx, dy;  // centre shift in window fractions (x right, y down)
    const char* event;
  };
  const Case cases[] = {
      {"plain up zooms in", Env::SCROLLUP, 1, 120, 0, false, -1, 0, 0, nullptr},
      {"plain down zooms out", Env::SCROLLDOWN, 2, -120, 0, false, 1, 0, 0, nullptr},
      {"plain down scrolls down", Env::SCROLLDOWN, 3, -120, 0, false, 0, 0, 0.05, nullptr},
      {"plain up scrolls up", Env::SCROLLUP, 3, 120, 0, false, 0, 0, -0.05, nullptr},
      {"Shift down scrolls right", Env::SCROLLDOWNSHIFT, 3, -120, kShift, false, 0, 0.05, 0, nullptr},
      {"Shift up scrolls left", Env::SCROLLUPSHIFT, 3, 120, kShift, false, 0, -0.05, 0, nullptr},
      {"Zuken scrolls a fifth", Env::SCROLLDOWN, 3, -120, 0, true, 0, 0, 0.2, nullptr},
      {"Zuken Shift scrolls a fifth", Env::SCROLLUPSHIFT, 3, 120, kShift, true, 0, -0.2, 0, nullptr},
      {"Shift up previous layer", Env::SCROLLUPSHIFT, 1, 120, kShift, false, 0, 0, 0, "prev layer"},
      {"Shift down next layer", Env::SCROLLDOWNSHIFT, 2, -120, kShift, false, 0, 0, 0, "next layer"},
      {"Ctrl down zooms in", Env::SCROLLDOWNCTRL, 1, -120, kCtrl, false, -1, 0, 0, nullptr},
      {"Ctrl+Shift takes the Ctrl setting", Env::SCROLLUPCTRL, 2, 120, kCtrl | kShift, false, 1, 0, 0, nullptr},
      {"none does nothing", Env::SCROLLUP, 0, 120, 0, false, 0, 0, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    view->ZoomAll(false);
    for (int k = Env::SCROLLUP; k <= Env::SCROLLDOWNSHIFT; ++k) Set(k, 0);
    Set(c.key, c.value);
    Set(Env::TOOLS, c.zuken ? 7 : 5);
    const double width = ViewWidth();
    const qePoint centre = ViewCentre();
    const size_t events = frame.Events().size();
    Wheel(c.delta, c.mods);
    if (c.zoom < 0) {
      EXPECT_LT(ViewWidth(), width * 0.99);
    } else if (c.zoom > 0) {
      EXPECT_GT(ViewWidth(), width * 1.01);
    } else {
      EXPECT_NEAR(ViewWidth(), width, width * 1e-9);
      // In window pixels; world y grows upwards, so a shift down the
      // window lowers the centre.
      EXPECT_NEAR((ViewCentre().x - centre.x) * view->GetScale(), c.dx * view->GetClientWidth(), 1.0);
      EXPECT_NEAR((centre.y - ViewCentre().y) * view->GetScale(), c.dy * view->GetClientHeight(), 1.0);
    }
    const std::vector<std::string> after = frame.Events();
    const bool asked = after.size() > events && after.back() == (c.event ? c.event : "");
    EXPECT_EQ(asked, c.event != nullptr);
  }
}

// ------------------------------------------------------------------ middle button

TEST_F(ViewInputTest, MiddleClickActions) {
  Set(Env::MDRAG, 0);
  // "Center View": the clicked point becomes the centre.
  Set(Env::MCLICK, 2);
  const qePoint target = view->ToWorld(qePoint(700, 200));
  Click(Button::Middle, 700, 200);
  EXPECT_NEAR(ViewCentre().x, target.x, ViewWidth() / 1000);
  EXPECT_NEAR(ViewCentre().y, target.y, ViewWidth() / 1000);
  // "Zoom in/out": in without Ctrl, out with it.
  Set(Env::MCLICK, 3);
  double width = ViewWidth();
  Click(Button::Middle, 500, 388);
  EXPECT_LT(ViewWidth(), width);
  width = ViewWidth();
  Click(Button::Middle, 500, 388, kCtrl);
  EXPECT_GT(ViewWidth(), width);
  // "Floating Pan": tool mode 10 with its timer, and back.
  Set(Env::MCLICK, 1);
  Click(Button::Middle, 300, 300);
  EXPECT_EQ(frame.GetToolMode(), 10);
  EXPECT_TRUE(plat::HasTimer(view->Handle(), 100));
  Click(Button::Middle, 300, 300);
  EXPECT_EQ(frame.GetToolMode(), 0);
  EXPECT_FALSE(plat::HasTimer(view->Handle(), 100));
  // "Zoom area": the first click enters mode 11, the second zooms to the
  // band between them.
  Set(Env::MCLICK, 4);
  width = ViewWidth();
  Click(Button::Middle, 400, 400);
  EXPECT_EQ(frame.GetToolMode(), 11);
  Move(450, 300);
  Click(Button::Middle, 450, 300);
  EXPECT_EQ(frame.GetToolMode(), 0);
  EXPECT_LT(ViewWidth(), width / 3);
}

TEST_F(ViewInputTest, ZoomAreaThresholdsAndTheWindowAspect) {
  struct Case {
    const char* what;
    bool clickForm;
    double y1, y2;
    // 1 zoom in, -1 zoom out, 3 a zoom about the band's centre (a band
    // below 50 pixels shrinks the view), 2 whole design, 0 nothing.
    int effect;
  };
  const Case cases[] = {
      {"click form up 41", true, 341, 300, 1},     {"click form up 40", true, 340, 300, 2},
      {"click form down 41", true, 300, 341, 3},   {"click form down 40", true, 300, 340, 2},
      {"click form down 100", true, 300, 400, -1}, {"drag form up 18", false, 318, 300, 1},
      {"drag form up 17", false, 317, 300, 0},     {"drag form down 51", false, 300, 351, 3},
      {"drag form down 50", false, 300, 350, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    view->ZoomAll(false);
    view->ZoomStep(30, 1, qePoint(500, 388));  // away from the whole-design view
    const double width = ViewWidth();
    const qeRect before = view->m_viewRect;
    view->m_rubberBand = qeRect(100, c.y1, 140, c.y2);
    view->ZoomAreaGesture(c.clickForm);
    switch (c.effect) {
      case 1:
        EXPECT_LT(ViewWidth(), width);
        break;
      case -1:
        EXPECT_GT(ViewWidth(), width);
        break;
      case 3:
        EXPECT_NE(ViewWidth(), width);
        break;
      case 2: {
        qePCBView& v = *view;
        const qeRect zoomed = v.m_viewRect;
        v.ZoomAll(false);
        EXPECT_DOUBLE_EQ(zoomed.x1, v.m_viewRect.x1);
        EXPECT_DOUBLE_EQ(zoomed.x2, v.m_viewRect.x2);
        break;
      }
      default:
        EXPECT_DOUBLE_EQ(view->m_viewRect.x1, before.x1);
        EXPECT_DOUBLE_EQ(view->m_viewRect.x2, before.x2);
    }
    EXPECT_EQ(view->m_rubberBand.x1, 0);
    EXPECT_EQ(view->m_rubberBand.y2, 0);
  }
  // The click form widens the band to the window's aspect: a band from
  // (100, 300) up to (110, 200) in a 1001 x 777 window reaches x = 228, so
  // the picture centres on x = 164, not on the band's own centre 105.
  view->ZoomAll(false);
  const qePoint expected = view->ToWorld(qePoint(164, 250));
  view->m_rubberBand = qeRect(100, 300, 110, 200);
  view->ZoomAreaGesture(true);
  EXPECT_NEAR(ViewCentre().x, expected.x, ViewWidth() / 200);
  EXPECT_NEAR(ViewCentre().y, expected.y, ViewWidth() / 200);
  EXPECT_EQ(frame.cursor, std::make_pair(500, 388)) << "the cursor goes back to the window centre";
}

// ------------------------------------------------------------------ right button

TEST_F(ViewInputTest, RightButtonOpensTheMenuOnPressOrOnAClickRelease) {
  const size_t shown0 = plat::ui::ModalHistory().size();
  auto menus = [&] { return plat::ui::ModalHistory().size() - shown0; };
  Set(Env::RCLICK, 1);
  Set(Env::RDRAG, 0);
  Down(Button::Right, 300, 300);
  EXPECT_EQ(menus(), 1u) << "opens on the press";
  Up(Button::Right, 300, 300);
  EXPECT_EQ(menus(), 1u) << "and not again on the release";
  EXPECT_EQ(plat::ui::Widget::Captured(), nullptr);

  Set(Env::RDRAG, 2);
  Down(Button::Right, 300, 300);
  EXPECT_EQ(menus(), 1u) << "with a drag action the press opens nothing";
  Up(Button::Right, 300, 300);
  EXPECT_EQ(menus(), 2u) << "a click release opens it";
  Drag(Button::Right, 300, 300, 200, 300);
  EXPECT_EQ(menus(), 2u) << "a drag release does not";

  // The first right-drag move after the menu only clears the flag.
  Click(Button::Right, 300, 300);
  EXPECT_EQ(menus(), 3u);
  const qePoint centre = ViewCentre();
  Down(Button::Right, 300, 300);
  Move(250, 300);
  EXPECT_EQ(ViewCentre().x, centre.x) << "the first move is skipped";
  Move(200, 300);
  EXPECT_NE(ViewCentre().x, centre.x) << "the next one pans";
  Up(Button::Right, 200, 300);
}

TEST_F(ViewInputTest, RightClickCentresTheView) {
  Set(Env::RCLICK, 2);
  Set(Env::RDRAG, 0);
  const qePoint target = view->ToWorld(qePoint(700, 200));
  Click(Button::Right, 700, 200);
  EXPECT_NEAR(ViewCentre().x, target.x, ViewWidth() / 1000);
  EXPECT_NEAR(ViewCentre().y, target.y, ViewWidth() / 1000);
}

TEST_F(ViewInputTest, RightClickInMoveModeRotatesAndFlips) {
  Set(Env::RCLICK, 1);
  Set(Env::RDRAG, 0);
  const qePoint pa = PixelOf(Component(2));
  Click(Button::Left, pa.x, pa.y);
  Key('E', kCtrl);
  ASSERT_EQ(frame.GetToolMode(), 5);
  ASSERT_TRUE(frame.move.IsMoving());
  const size_t shown0 = plat::ui::ModalHistory().size();
  for (double expected : {90.0, 180.0, 270.0, 0.0}) {
    Click(Button::Right, 300, 300, kShift);
    EXPECT_EQ(frame.move.GetAngle(), expected) << "270 + 90 wraps to 0";
  }
  EXPECT_FALSE(frame.move.IsFlipped());
  Click(Button::Right, 300, 300, kCtrl);
  EXPECT_TRUE(frame.move.IsFlipped());
  EXPECT_EQ(frame.move.GetAngle(), 0.0) << "Ctrl flips only";
  EXPECT_EQ(plat::ui::ModalHistory().size(), shown0) << "no menu in these gestures";
}

// ------------------------------------------------------------------ left button

TEST_F(ViewInputTest, DoubleClickDoesNotRunTheReleaseTwice) {
  Settings().SetSnapToGrid(false, Env::KIND_PCB);
  frame.SetToolMode(2);
  Click(Button::Left, 300, 300);
  ASSERT_TRUE(frame.measure.HasFirstPoint());
  Send(InputEvent::Kind::DoubleClick, Button::Left, 300, 300);
  Up(Button::Left, 300, 300);
  EXPECT_TRUE(frame.status.empty()) << "the double click's release is only cleared";
  Click(Button::Left, 400, 300);
  EXPECT_FALSE(frame.status.empty()) << "the next click completes the measurement";
  EXPECT_NEAR(frame.measure.GetDistance(), 100 / view->GetScale(), 1e-6);
}

TEST_F(ViewInputTest, ReleaseWhileLoadingIsDroppedAndFreesTheMouse) {
  frame.SetToolMode(2);
  Down(Button::Left, 300, 300);
  EXPECT_EQ(plat::ui::Widget::Captured(), view.get());
  view->m_loading = qePCBView::BUSY_LOADING;
  Up(Button::Left, 300, 300);
  EXPECT_FALSE(frame.measure.HasFirstPoint()) << "the release is dropped";
  EXPECT_EQ(plat::ui::Widget::Captured(), nullptr) << "but the mouse is free again";
  view->m_loading = qePCBView::BUSY_IDLE;
}

TEST_F(ViewInputTest, ClickOrAreaByTheBandSize) {
  frame.SetToolMode(2);
  Drag(Button::Left, 300, 300, 304, 304);
  EXPECT_TRUE(frame.measure.HasFirstPoint()) << "4 x 4 is a click";
  frame.measure.Clear();
  Drag(Button::Left, 300, 300, 305, 301);
  EXPECT_FALSE(frame.measure.HasFirstPoint()) << "5 x 1 is an area, which measures nothing";
}

TEST_F(ViewInputTest, ClicksSelectByModifier) {
  qeInstComp* a = Component(3);
  qeInstComp* b = Component(4);
  const qePoint pa = PixelOf(a), pb = PixelOf(b);
  Click(Button::Left, pa.x, pa.y);
  EXPECT_TRUE(IsSelected(a));
  EXPECT_EQ(Selected(), 1);
  Click(Button::Left, pb.x, pb.y);
  EXPECT_TRUE(IsSelected(b));
  EXPECT_FALSE(IsSelected(a)) << "a plain click replaces";
  Click(Button::Left, pa.x, pa.y, kCtrl);
  EXPECT_TRUE(IsSelected(a));
  EXPECT_TRUE(IsSelected(b)) << "Ctrl adds";
  Click(Button::Left, pa.x, pa.y, kShift);
  EXPECT_FALSE(IsSelected(a)) << "Shift takes a selected object out";
  EXPECT_TRUE(IsSelected(b));
  Click(Button::Left, pa.x, pa.y, kShift);
  EXPECT_FALSE(IsSelected(a)) << "Shift on an unselected object changes nothing";
  EXPECT_EQ(Selected(), 1);
  Click(Button::Left, pa.x, pa.y, kShift | kCtrl);
  EXPECT_EQ(Selected(), 1) << "Shift with Ctrl does nothing";
}

TEST_F(ViewInputTest, AreasSelectByModifier) {
  const int32_t w = view->GetClientWidth(), h = view->GetClientHeight();
  Drag(Button::Left, 1, 1, w / 2, h - 1);
  const int32_t left = Selected();
  EXPECT_GT(left, 0);
  Drag(Button::Left, w / 2 + 1, 1, w - 1, h - 1, kShift | kCtrl);
  EXPECT_EQ(Selected(), left) << "Shift+Ctrl+drag does nothing";
  Drag(Button::Left, w / 2 + 1, 1, w - 1, h - 1, kCtrl);
  const int32_t both = Selected();
  EXPECT_GT(both, left) << "Ctrl+drag adds";
  Drag(Button::Left, 1, 1, w / 2, h - 1, kShift);
  EXPECT_LT(Selected(), both) << "Shift+drag removes";
  EXPECT_GT(Selected(), 0);
  Drag(Button::Left, 1, 1, w - 1, h - 1);
  EXPECT_GE(Selected(), both) << "a plain drag replaces with everything inside";
}

// The selection band shows while the button is held and goes with the
// release: the picture after the release is the one without any band.
TEST_F(ViewInputTest, TheSelectionBandFollowsTheDragAndGoesAtTheRelease) {
  view->SetFocus();  // the band is drawn in a focused view
  auto withoutBand = [&] {
    const qeRect kept = view->m_rubberBand;
    view->m_rubberBand = qeRect(0, 0, 0, 0);
    plat::ui::Bitmap plain = PaintNow(*view);
    view->m_rubberBand = kept;
    return plain;
  };
  for (uint32_t mods : {0u, kShift}) {
    SCOPED_TRACE(mods);
    Down(Button::Left, 2, 2, mods);
    Move(150, 100);
    Move(300, 200);
    EXPECT_EQ(view->m_rubberBand.x2, 300);
    EXPECT_EQ(view->m_rubberBand.y2, 200);
    const plat::ui::Bitmap dragging = PaintNow(*view);
    EXPECT_FALSE(dragging.pixels == withoutBand().pixels) << "the band shows during the drag";
    Up(Button::Left, 300, 200, mods);
    const plat::ui::Bitmap released = PaintNow(*view);
    EXPECT_TRUE(released.pixels == withoutBand().pixels) << "a band is left after the release";
  }
}

TEST_F(ViewInputTest, AnEmptyAreaOverRoutingSelectsItsNets) {
  // Nothing can be picked on its own (every class hidden from the pick),
  // so the area finds nothing, and AUTOSELECT tries again for nets.
  qeDisplayDB& display = view->GetDisplay();
  for (uint32_t type : {QE_TYPE_INSTCOMP, QE_TYPE_INSTPIN, QE_TYPE_INSTVIA, QE_TYPE_PCBLABEL, QE_TYPE_PCBSHAPE,
                        QE_TYPE_NETFILL, QE_TYPE_NETSEG, QE_TYPE_NETSEGARC, QE_TYPE_CADNET, QE_TYPE_PCBGFX})
    display.SetAt(type, QE_FILTER_ALL_ITEMS, false);
  const int32_t w = view->GetClientWidth(), h = view->GetClientHeight();
  Settings().m_autoSelect = false;
  Drag(Button::Left, 1, 1, w - 1, h - 1);
  EXPECT_EQ(Selected(), 0) << "without AUTOSELECT nothing is picked";
  Settings().m_autoSelect = true;
  Drag(Button::Left, 1, 1, w - 1, h - 1);
  ASSERT_GT(Selected(), 0);
  for (auto it = Manager().GetList(1)->GetIterator(); it.GetNode() != nullptr;) {
    const uint32_t type = it.GetNext()->GetTypeCode();
    EXPECT_TRUE(type == QE_TYPE_CADNET || type == QE_TYPE_NETSEGGUIDE) << std::hex << type;
  }
}

TEST_F(ViewInputTest, MoveModeReleaseEndsTheMoveAtTheLastPoint) {
  Settings().SetSnapToGrid(false, Env::KIND_PCB);
  qeInstComp* comp = Component(2);
  const qeRect before = comp->GetBoundBox();
  // Move mode with nothing picked up: a click picks and starts the move.
  frame.SetToolMode(5);
  const qePoint pa = PixelOf(comp);
  Move(pa.x, pa.y);
  Click(Button::Left, pa.x, pa.y);
  EXPECT_TRUE(IsSelected(comp));
  ASSERT_TRUE(frame.move.IsMoving());
  // The release puts it down where the mouse last was (the move tool
  // carries the component's origin to the cursor).
  Move(pa.x + 60, pa.y + 20);
  Click(Button::Left, pa.x + 60, pa.y + 20);
  EXPECT_FALSE(frame.move.IsMoving());
  const qePoint at = view->ToWorld(qePoint(pa.x + 60, pa.y + 20));
  EXPECT_NEAR(comp->GetOrigin().x, at.x, 1e-6);
  EXPECT_NEAR(comp->GetOrigin().y, at.y, 1e-6);
  EXPECT_NE(comp->GetBoundBox().x1, before.x1);
}

TEST_F(ViewInputTest, DragMovesAComponent) {
  Settings().SetSnapToGrid(false, Env::KIND_PCB);
  qeInstComp* comp = Component(6);
  const qeRect before = comp->GetBoundBox();
  const qePoint pa = PixelOf(comp);
  // Resting on it puts it in the hover list; pressing and dragging picks it up.
  Move(pa.x, pa.y);
  Down(Button::Left, pa.x, pa.y);
  Move(pa.x + 10, pa.y + 10);
  EXPECT_EQ(frame.GetToolMode(), 5);
  EXPECT_TRUE(frame.move.IsMoving());
  Move(pa.x + 40, pa.y);
  Up(Button::Left, pa.x + 40, pa.y);
  Click(Button::Left, pa.x + 40, pa.y);
  EXPECT_FALSE(frame.move.IsMoving());
  const qePoint at = view->ToWorld(qePoint(pa.x + 40, pa.y));
  EXPECT_NEAR(comp->GetOrigin().x, at.x, 1e-6);
  EXPECT_NEAR(comp->GetOrigin().y, at.y, 1e-6);
  EXPECT_NE(comp->GetBoundBox().x1, before.x1);
}

TEST_F(ViewInputTest, ThreeClicksTabAndCtrlPlusMakeADimension) {
  Settings().SetSnapToGrid(false, Env::KIND_PCB);
  frame.draftingAnswerOk = true;
  frame.draftingChoice = 0x10002001;
  frame.SetToolMode(16);
  const int32_t before = view->GetBoardPtr()->GetChildren().GetCount();
  auto clickAt = [&](double x, double y) {
    Move(x, y);
    Click(Button::Left, x, y);
  };
  // Far outside the routing, so nothing snaps.
  view->ZoomStep(-40, 1, qePoint(500, 388));
  view->ZoomStep(-40, 1, qePoint(500, 388));
  clickAt(20, 20);
  EXPECT_EQ(frame.dimension.GetState(), qeDimensionProc::STATE_FIRST);
  const bool horizontal = frame.dimension.IsHorizontal();
  Key(plat::ui::kKeyTab);
  EXPECT_NE(frame.dimension.IsHorizontal(), horizontal) << "Tab turns the orientation";
  const int32_t step = frame.dimension.GetSizeStep();
  Key(0xBB, kCtrl);  // Ctrl and the + = key
  EXPECT_EQ(frame.dimension.GetSizeStep(), step + 1);
  clickAt(120, 80);
  EXPECT_EQ(frame.dimension.GetState(), qeDimensionProc::STATE_SECOND);
  clickAt(70, 140);
  EXPECT_EQ(frame.dimension.GetState(), qeDimensionProc::STATE_NONE);
  EXPECT_EQ(view->GetBoardPtr()->GetChildren().GetCount(), before + 1) << "the dimension joined the board";
}

TEST_F(ViewInputTest, MiddleButtonStrokesRunTheirActions) {
  Set(Env::MDRAG, 1);
  Set(Env::MCLICK, 0);
  auto stroke = [&](double x1, double y1, double x2, double y2) {
    Down(Button::Middle, x1, y1);
    for (int i = 1; i <= 8; ++i) Move(x1 + (x2 - x1) * i / 8, y1 + (y2 - y1) * i / 8);
    Up(Button::Middle, x2, y2);
    EXPECT_EQ(view->m_dragState, 3);
    Run(15);
    EXPECT_EQ(view->m_dragState, 0);
  };
  view->ZoomAll(false);
  const double whole = ViewWidth();
  // 3: top left to bottom right zooms to the stroke's box.
  stroke(300, 200, 500, 350);
  EXPECT_LT(ViewWidth(), whole / 3);
  // 2: bottom right to top left shows the whole design.
  stroke(500, 350, 300, 200);
  EXPECT_NEAR(ViewWidth(), whole, whole * 1e-9);
  // 4: top right to bottom left zooms in; 5: bottom left to top right out.
  stroke(500, 200, 300, 350);
  const double zoomedIn = ViewWidth();
  EXPECT_LT(zoomedIn, whole);
  stroke(300, 350, 500, 200);
  EXPECT_GT(ViewWidth(), zoomedIn);
  // 7: right to left cancels on a board.
  stroke(600, 300, 200, 300);
  EXPECT_EQ(frame.Only("cancel").size(), 1u);
  // Zuken: 6 and 7 pan by a fifth, 18 and 20 too.
  Set(Env::TOOLS, 7);
  view->ZoomAll(false);
  qePoint centre = ViewCentre();
  stroke(200, 300, 600, 300);
  EXPECT_NEAR((ViewCentre().x - centre.x) * view->GetScale(), 0.2 * view->GetClientWidth(), 1.0);
  centre = ViewCentre();
  stroke(400, 500, 400, 150);
  EXPECT_NEAR((ViewCentre().y - centre.y) * view->GetScale(), 0.2 * view->GetClientHeight(), 1.0);
  EXPECT_EQ(frame.Only("cancel").size(), 1u);
}

// ------------------------------------------------------------------ timers

TEST_F(ViewInputTest, TypedDigitsJumpToALayer) {
  qeDisplayDB& display = view->GetDisplay();
  struct Case {
    const char* typed;
    int32_t layers;
    int32_t expected;  // active layer afterwards (start 1 ... set below)
  };
  const Case cases[] = {
      {"12", 20, 12}, {"4", 4, 4094}, {"0", 4, -1}, {"5", 4, -1}, {"1", 1, 1}, {"99999999999999999999", 4, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    display.SetLayerCount(c.layers);
    display.SetActiveLayer(2);
    for (const char* k = c.typed; *k != '\0'; ++k) {
      Key(*k);
      Run(10);
    }
    EXPECT_EQ(display.GetActiveLayer(), 2) << "nothing before 200 ms";
    Run(200);
    EXPECT_EQ(display.GetActiveLayer(), c.expected < 0 ? 2 : c.expected);
    EXPECT_TRUE(view->m_typedNumber.IsEmpty()) << "the digits are always emptied";
    EXPECT_FALSE(plat::HasTimer(view->Handle(), 500));
  }
  // A digit typed after the jump starts a new number.
  display.SetLayerCount(20);
  Key('1');
  Run(150);
  Key('2');
  Run(60);
  EXPECT_EQ(display.GetActiveLayer(), 12) << "both digits within 200 ms of the first";
  EXPECT_TRUE(display.IsActiveLayerOnly());
}

TEST_F(ViewInputTest, HoverPicksOnlyAfterTheCursorRests) {
  const qePoint p = PixelOf(Component(5));
  Move(p.x, p.y);
  Manager().ClearMode(16);
  view->OnIdleCursor(p);
  Move(p.x + 30, p.y);
  Manager().ClearMode(16);
  Run(20);
  EXPECT_EQ(view->m_hoverPending, 0) << "the cursor moved on: no hover pick";
  view->OnIdleCursor(qePoint(p.x + 30, p.y));
  Move(p.x, p.y);
  view->OnIdleCursor(p);
  Run(5);
  EXPECT_EQ(view->m_hoverPending, 0);
  Run(10);
  EXPECT_EQ(view->m_hoverPending, 1);
  EXPECT_EQ(view->m_hoverPoint.x, p.x);
  EXPECT_GT(Manager().GetList(16)->GetCount(), 0) << "the object under the cursor is in the hover list";
  view->OnIdleCursor(qePoint(-1, 5));
  EXPECT_FALSE(plat::HasTimer(view->Handle(), 700)) << "outside the window nothing is armed";
}

// A plane under the pointer is marked by its edge, not painted over all it
// carries; the mark goes when the cursor leaves the view, and a change of
// the picture under a resting cursor lets the idle pass pick again.
TEST_F(ViewInputTest, HoveringAPlaneMarksItsEdgeAndTheMarkGoesWithTheCursor) {
  qeDisplayDB& display = view->GetDisplay();
  // Only planes can be picked, so the point finds the plane.
  for (uint32_t type : {QE_TYPE_INSTCOMP, QE_TYPE_INSTPIN, QE_TYPE_INSTVIA, QE_TYPE_PCBLABEL, QE_TYPE_PCBSHAPE,
                        QE_TYPE_NETSEG, QE_TYPE_NETSEGARC, QE_TYPE_CADNET, QE_TYPE_PCBGFX, QE_TYPE_NETSEGGUIDE})
    display.SetAt(type, QE_FILTER_ALL_ITEMS, false);
  const qeObjCad* plane = nullptr;
  const qeContainerVector<qeCadPcb*>& children = view->GetBoardPtr()->GetChildren();
  for (int32_t i = 0; i < children.GetCount() && plane == nullptr; ++i)
    if (children.GetAt(i)->GetTypeCode() == QE_TYPE_NETFILL) plane = children.GetAt(i);
  ASSERT_NE(plane, nullptr);
  view->ZoomToRect(plane->GetBoundBox().x1, plane->GetBoundBox().y1, plane->GetBoundBox().x2,
                   plane->GetBoundBox().y2);
  view->m_relayer = true;
  const plat::ui::Bitmap plain = PaintNow(*view);
  // Just inside the plane's corner, clear of its clearance holes.
  const qeRect& box = plane->GetBoundBox();
  const qePoint at = view->ToScreen(qePoint(std::min(box.x1, box.x2) + 8, std::min(box.y1, box.y2) + 8));
  const qePoint p(std::round(at.x), std::round(at.y));
  view->HoverPick(p);
  ASSERT_EQ(Manager().GetList(16)->GetCount(), 1);
  ASSERT_EQ(Manager().GetList(16)->GetAt(0)->GetTypeCode(), QE_TYPE_NETFILL);
  const plat::ui::Bitmap hovered = PaintNow(*view);
  int64_t changed = 0;
  for (size_t i = 0; i < plain.pixels.size(); ++i) changed += plain.pixels[i] != hovered.pixels[i];
  EXPECT_GT(changed, 0) << "the hovered plane shows";
  EXPECT_LT(changed, static_cast<int64_t>(plain.pixels.size()) / 20) << "the plane is flooded in the hover colour";
  const qePoint middle = view->ToScreen(qePoint((box.x1 + box.x2) / 2, (box.y1 + box.y2) / 2));
  EXPECT_EQ(hovered.Pixel(static_cast<int32_t>(middle.x), static_cast<int32_t>(middle.y)),
            plain.Pixel(static_cast<int32_t>(middle.x), static_cast<int32_t>(middle.y)));

  view->OnCursorLeft();
  EXPECT_EQ(Manager().GetList(16)->GetCount(), 0);
  EXPECT_TRUE(PaintNow(*view).pixels == plain.pixels) << "the mark stays after the cursor left the view";

  // Rested at p: no new pick is armed for the same point, until the
  // picture changes under it.
  view->OnIdleCursor(p);
  Run(15);
  view->OnIdleCursor(p);
  EXPECT_FALSE(plat::HasTimer(view->Handle(), 700));
  view->ZoomStep(10, 1, p);
  view->Redraw();
  view->OnIdleCursor(p);
  EXPECT_TRUE(plat::HasTimer(view->Handle(), 700)) << "a zoom under the resting cursor picks again";
}

// A plane picked by a click on empty board inside it, by a small area
// inside it, by Select All or through its net is marked by its edge: what
// lies on it (a trace, the board between) keeps its pixels.
TEST_F(ViewInputTest, ASelectedPlaneLeavesWhatLiesOnItVisible) {
  // The planes of layer 2 belong to a design net, as a loaded board's do.
  auto* gnd = new qeCadNet();
  gnd->SetNetName("GND");
  view->GetBoardPtr()->GetNetManager()->AddNet(gnd);
  const qeContainerVector<qeCadPcb*>& children = view->GetBoardPtr()->GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i)
    if (children.GetAt(i)->GetTypeCode() == QE_TYPE_NETFILL && children.GetAt(i)->GetLayer() == 2)
      static_cast<qeNetFill*>(children.GetAt(i))->SetNet(gnd);
  // The second cell of the first row (centre 150, 50, mils): empty board on
  // both planes left of its part, and its top-layer trace down x = 130.
  view->ZoomToRect(0, 0, 300, 200);
  const qePoint empty = view->ToScreen(qePoint(110, 80)), onTrace = view->ToScreen(qePoint(130, 70));
  const int32_t ex = static_cast<int32_t>(std::round(empty.x)), ey = static_cast<int32_t>(std::round(empty.y));
  const int32_t tx = static_cast<int32_t>(std::round(onTrace.x)), ty = static_cast<int32_t>(std::round(onTrace.y));
  struct Case {
    const char* name;
    std::function<void()> select;
    bool onlyThePlane;  // nothing else is selected
  };
  const Case cases[] = {
      {"a click on empty board inside the plane", [&] { Click(Button::Left, ex, ey); }, true},
      {"a small area inside the plane", [&] { Drag(Button::Left, ex - 6, ey - 6, ex + 6, ey + 6); }, true},
      {"Select All (the parts, pads and planes in view)", [&] { Key('A', kCtrl); }, false},
      {"the plane's net", [&] { Manager().SetObjectMode(gnd, true, 1); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Manager().ClearSelection();
    Manager().ClearMode(16);
    view->m_relayer = true;
    const plat::ui::Bitmap plain = PaintNow(*view);
    ASSERT_NE(plain.Pixel(tx, ty), plain.Pixel(ex, ey)) << "the trace shows over the plane";
    c.select();
    Manager().ClearMode(16);
    bool planeSelected = false;
    for (auto it = Manager().GetList(1)->GetIterator(); it.GetNode() != nullptr;) {
      const qeObjCad* o = it.GetNext();
      planeSelected |= o->GetTypeCode() == QE_TYPE_NETFILL || o == gnd;
    }
    ASSERT_TRUE(planeSelected) << "the plane is picked";
    view->m_relayer = true;
    const plat::ui::Bitmap marked = PaintNow(*view);
    int64_t changed = 0;
    for (size_t i = 0; i < plain.pixels.size(); ++i) changed += plain.pixels[i] != marked.pixels[i];
    EXPECT_GT(changed, 0) << "the selection shows";
    EXPECT_EQ(marked.Pixel(ex, ey), plain.Pixel(ex, ey)) << "the board on the plane is painted over";
    EXPECT_EQ(marked.Pixel(tx, ty), plain.Pixel(tx, ty)) << "the trace on the plane is painted over";
    if (c.onlyThePlane)
      EXPECT_LT(changed, static_cast<int64_t>(plain.pixels.size()) / 20) << "the plane is flooded";
  }
  Manager().ClearSelection();
}

TEST_F(ViewInputTest, StrokeTimerAlwaysReturnsToIdle) {
  Set(Env::MDRAG, 1);
  Set(Env::MCLICK, 0);
  // A click stroke: id 1 has no stroke action.
  Click(Button::Middle, 300, 300);
  EXPECT_EQ(view->m_dragState, 3);
  EXPECT_TRUE(plat::HasTimer(view->Handle(), 600));
  Run(15);
  EXPECT_EQ(view->m_dragState, 0);
  EXPECT_FALSE(plat::HasTimer(view->Handle(), 600));
  // A drag that matches no stroke.
  Drag(Button::Middle, 300, 300, 420, 330);
  Run(15);
  EXPECT_EQ(view->m_dragState, 0);
}

// A stroke that Esc or a lost capture cuts short ends there: the mouse is
// free at once, and the release that still comes neither runs a stroke
// action nor opens the menu; the next stroke works again.
TEST_F(ViewInputTest, AStrokeCutShortByEscOrALostCaptureEndsWithoutItsAction) {
  Set(Env::RDRAG, 1);
  Set(Env::RCLICK, 1);
  auto rightToLeft = [&](const std::function<void()>& cut) {
    Down(Button::Right, 600, 300);
    for (int x = 550; x >= 400; x -= 50) Move(x, 300);
    EXPECT_EQ(plat::ui::Widget::Captured(), view.get());
    if (cut) cut();
    for (int x = 350; x >= 200; x -= 50) Move(x, 300);
    Up(Button::Right, 200, 300);
    Run(15);
    EXPECT_EQ(view->m_dragState, 0);
    EXPECT_EQ(plat::ui::Widget::Captured(), nullptr);
  };
  struct Case {
    const char* what;
    std::function<void()> cut;
    size_t cancels;  // Esc is a cancel of its own
  } const cases[] = {
      {"Esc", [&] { Key(plat::ui::kKeyEscape); }, 1},
      {"the capture is lost", [&] { Send(InputEvent::Kind::CaptureLost, Button::None, 0, 0); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t menus0 = plat::ui::ModalHistory().size(), cancels0 = frame.Only("cancel").size();
    rightToLeft([&] {
      c.cut();
      EXPECT_EQ(plat::ui::Widget::Captured(), nullptr) << "the mouse is free at once";
      EXPECT_EQ(view->m_dragState, 0);
    });
    EXPECT_EQ(frame.Only("cancel").size(), cancels0 + c.cancels) << "the stroke's own cancel did not run";
    EXPECT_EQ(plat::ui::ModalHistory().size(), menus0) << "nor did its release open the menu";
    rightToLeft(nullptr);
    EXPECT_EQ(frame.Only("cancel").size(), cancels0 + c.cancels + 1) << "the next stroke counts";
  }
  // A left drag ends the same way: its band goes, and its late release
  // selects nothing (Esc in a snapshot's drag selected the band's area).
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Manager().ClearMode(1);
    const qePoint a = PixelOf(Component(2)), b = PixelOf(Component(5));
    Down(Button::Left, std::min(a.x, b.x) - 40, std::min(a.y, b.y) - 40);
    Move((a.x + b.x) / 2, (a.y + b.y) / 2);
    Move(std::max(a.x, b.x) + 40, std::max(a.y, b.y) + 40);
    c.cut();
    EXPECT_EQ(plat::ui::Widget::Captured(), nullptr);
    EXPECT_EQ(view->m_rubberBand.x1, 0.0);
    EXPECT_EQ(view->m_rubberBand.x2, 0.0);
    Up(Button::Left, std::max(a.x, b.x) + 40, std::max(a.y, b.y) + 40);
    EXPECT_EQ(Selected(), 0);
  }
}

// The pointer shows the tool's cursor from the first move over the view,
// not only once a button went down; a drag keeps the shape it set.
TEST_F(ViewInputTest, ThePointerShowsTheToolsCursorFromTheFirstMove) {
  frame.SetToolMode(7);
  Move(300, 300);
  EXPECT_EQ(view->Prop("pointer"), "214") << "the open hand before any press";
  Down(Button::Left, 300, 300);
  Move(320, 300);
  EXPECT_EQ(view->Prop("pointer"), "215") << "the grabbing hand while it pans";
  Up(Button::Left, 320, 300);
  EXPECT_EQ(view->CursorShape(), 214) << "open again at the release";
  frame.SetToolMode(0);
  Move(330, 300);
  EXPECT_EQ(view->Prop("pointer"), plat::ui::IntText(QE_CURSOR_ARROW));
  // The zoom-area mode's band picks its own zoom marks as it is drawn.
  frame.SetToolMode(11);
  view->SetCursorShape(233);
  Move(340, 300);
  EXPECT_EQ(view->Prop("pointer"), "233");
  frame.SetToolMode(0);
}

// ------------------------------------------------------------------ keys

TEST_F(ViewInputTest, KeysReachTheFrame) {
  Settings().SetKeyValue(Env::PAGEUPNORMAL, Env::KIND_PCB, 2);
  Settings().SetKeyValue(Env::PAGEUPCTRL, Env::KIND_PCB, 6);
  Settings().SetKeyValue(Env::PAGEUPSHIFT, Env::KIND_PCB, 3);
  Key(0x21);
  Key(0x21, kCtrl);
  Key(0x21, kShift);
  Key(0x21, kCtrl | kShift);
  EXPECT_EQ(frame.Only("hotkey"), (std::vector<std::string>{"hotkey 2", "hotkey 6", "hotkey 3", "hotkey 6"}));
  Key('P', kCtrl);
  EXPECT_EQ(frame.Only("backstage").size(), 1u);
  Key('K');
  EXPECT_EQ(frame.Only("key-in"), (std::vector<std::string>{"key-in 33", "key-in 75"}))
      << "only keys pressed without modifiers";
  Key(plat::ui::kKeyEscape);
  EXPECT_EQ(frame.Only("cancel").size(), 1u);
  Key(0x74);  // F5
  EXPECT_EQ(frame.GetToolMode(), 3);
  Key(0x74);
  EXPECT_EQ(frame.GetToolMode(), 0);
}

TEST_F(ViewInputTest, ArrowKeysMoveTheCursorOrPanAtTheEdge) {
  Settings().SetSnapToGrid(false, Env::KIND_PCB);
  Move(300, 300);
  Key(plat::ui::kKeyRight);
  EXPECT_EQ(frame.cursor, std::make_pair(301, 300)) << "without snapping one pixel";
  Key(plat::ui::kKeyUp);
  EXPECT_EQ(frame.cursor, std::make_pair(301, 299));
  Move(view->GetClientWidth() - 1, 300);
  const qePoint centre = ViewCentre();
  Key(plat::ui::kKeyRight);
  EXPECT_GT(ViewCentre().x, centre.x) << "at the edge the view pans instead";
}

TEST_F(ViewInputTest, ArrowKeysPanByAGridTheSettingsFileCouldNotSpoil) {
  // A settings file whose routing grid no design can hold: the first arrow
  // key at the edge made the view's rectangle NaN and the view blank. The
  // file's grid is left out and the view pans by the default grid.
  const std::string path = ::testing::TempDir() + "norvane-arrow-grid.ini";
  for (const char* stored : {"nan", "inf", "1e308", "1e70", "-inf:2"}) {
    SCOPED_TRACE(stored);
    {
      std::ofstream out(path, std::ios::binary);
      out << "[GRID_PCB]\r\nSNAPTOGRID=1\r\nROUTING_GRID0=" << stored << "\r\n";
    }
    Settings().SetPath(path.c_str());
    Settings().Load();
    EXPECT_STREQ(Settings().GetGridText(Env::KIND_PCB, 0), "0.1:0.1");
    for (int32_t key : {plat::ui::kKeyRight, plat::ui::kKeyRight, plat::ui::kKeyUp, plat::ui::kKeyUp}) {
      Move(key == plat::ui::kKeyRight ? view->GetClientWidth() - 1 : 300, key == plat::ui::kKeyUp ? 1 : 300);
      const qePoint centre = ViewCentre();
      Key(key);
      const qeRect r = view->m_viewRect;
      ASSERT_TRUE(std::isfinite(r.x1) && std::isfinite(r.y1) && std::isfinite(r.x2) && std::isfinite(r.y2));
      EXPECT_TRUE(key == plat::ui::kKeyRight ? ViewCentre().x > centre.x : ViewCentre().y > centre.y) << key;
      view->m_relayer = false;  // painted before the next move, as the screen would
    }
  }
  std::remove(path.c_str());
}

TEST_F(ViewInputTest, ToolCursorByModeAndBackground) {
  // The board's background is dark by default: light marks.
  struct Case {
    int tool;
    bool leftDown;
    int32_t direction;
    int32_t cursor;
  };
  const Case cases[] = {
      {0, false, 5, QE_CURSOR_ARROW},
      {4, false, 5, 255},
      {18, false, 5, 255},
      {7, false, 5, 214},
      {7, true, 5, 215},
      {8, false, 5, QE_CURSOR_WAIT},
      {9, false, 5, QE_CURSOR_WAIT},
      {10, false, 5, 246},
      {10, false, 1, 252},
      {10, false, 9, 248},
      {10, false, 6, 247},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "tool " << c.tool << " direction " << c.direction);
    frame.SetToolMode(c.tool);
    view->m_leftDown = c.leftDown ? 1 : 0;
    view->m_autoPanDirection = c.direction;
    view->SetToolCursor();
    EXPECT_EQ(view->CursorShape(), c.cursor);
  }
  view->m_leftDown = 0;
}

TEST_F(ViewInputTest, DoubleClickOnAPinSelectsItsNet) {
  qeInstPin* pin = Component(8)->GetPins().GetAt(0);
  const qePoint p = PixelOf(pin);
  Click(Button::Left, p.x, p.y);
  ASSERT_EQ(Selected(), 1);
  ASSERT_EQ(Manager().GetList(1)->GetHead()->value, pin);
  Send(InputEvent::Kind::DoubleClick, Button::Left, p.x, p.y);
  Up(Button::Left, p.x, p.y);
  qeCadNet* net = view->GetBoardPtr()->GetNetManager()->FindNet(pin->GetNetName());
  EXPECT_TRUE(IsSelected(net)) << "the pin's net joins the selection";
  EXPECT_TRUE(IsSelected(pin));
}

// ------------------------------------------------------------------ menus

std::vector<std::string> Entries(const plat::ui::Menu& menu) {
  std::vector<std::string> out;
  for (const plat::ui::MenuItem& i : menu.Items()) out.push_back(i.Separator() ? "-" : i.text);
  return out;
}

bool Offers(const plat::ui::Menu& menu, const std::string& text) {
  for (const std::string& e : Entries(menu))
    if (e == text) return true;
  return false;
}

TEST_F(ViewInputTest, BoardMenuOffersWhatTheSelectionAllows) {
  qeMgrObjCad& m = Manager();
  qeInstComp* comp = Component(1);
  // One component.
  m.SetObjectMode(comp, true, 1);
  plat::ui::Menu menu = view->BuildBoardMenu();
  for (const char* e : {"Move\tCtrl+E", "Rotate 90\tCtrl+R", "Flip Side\tCtrl+F", "Set Move Origin"})
    EXPECT_TRUE(Offers(menu, e)) << e;
  EXPECT_FALSE(Offers(menu, "Select Net"));
  EXPECT_EQ(Entries(menu).back(), "Properties...\tCtrl+Q");
  EXPECT_TRUE(menu.Find(32876)->enabled) << "Cancel with a selection";
  // In move mode only rotating and flipping.
  frame.SetToolMode(5);
  menu = view->BuildBoardMenu();
  EXPECT_FALSE(Offers(menu, "Move\tCtrl+E"));
  EXPECT_FALSE(Offers(menu, "Set Move Origin"));
  EXPECT_TRUE(Offers(menu, "Rotate 90\tCtrl+R"));
  EXPECT_TRUE(Offers(menu, "Flip Side\tCtrl+F"));
  frame.SetToolMode(0);
  // A pin and a label: none of the selection's entries.
  m.ClearMode(1);
  qeInstPin pin;
  qePcbLabel label;
  m.SetObjectMode(&pin, true, 1);
  m.SetObjectMode(&label, true, 1);
  menu = view->BuildBoardMenu();
  for (const char* e : {"Select Net", "Highlight\tF5", "Move\tCtrl+E", "Rotate 90\tCtrl+R", "Flip Side\tCtrl+F"})
    EXPECT_FALSE(Offers(menu, e)) << e;
  m.ClearMode(1);
  // Nothing selected, something highlighted.
  m.SetObjectMode(comp, true, 2);
  menu = view->BuildBoardMenu();
  EXPECT_TRUE(Offers(menu, "Unhighlight All\tShift+F5"));
  EXPECT_FALSE(menu.Find(32876)->enabled) << "Cancel without a selection";
  m.ClearMode(2);
  menu = view->BuildBoardMenu();
  EXPECT_FALSE(Offers(menu, "Unhighlight All\tShift+F5"));
}

TEST_F(ViewInputTest, MenuChoiceIsDispatchedAndSelectNetOnUnknownNetsOnlyRepaints) {
  qeMgrObjCad& m = Manager();
  qeNetSeg segment;
  segment.SetNetName("NO_SUCH_NET");
  m.SetObjectMode(&segment, true, 1);
  plat::ui::ScriptAnswer(plat::ui::ModalKind::Popup, 100001);
  view->ShowContextMenu(10, 10);
  EXPECT_EQ(Selected(), 1) << "the selection stays";
  EXPECT_TRUE(view->m_relayer) << "repainted";
  m.ClearMode(1);
  // A net that exists is selected instead of its segment.
  qeCadNet* net = view->GetBoardPtr()->GetNetManager()->FindNet(Component(0)->GetPins().GetAt(0)->GetNetName());
  ASSERT_NE(net, nullptr);
  segment.SetNetName(net->GetNetName());
  m.SetObjectMode(&segment, true, 1);
  plat::ui::ScriptAnswer(plat::ui::ModalKind::Popup, 100001);
  view->ShowContextMenu(10, 10);
  EXPECT_EQ(Selected(), 1);
  EXPECT_TRUE(IsSelected(net));
  EXPECT_FALSE(IsSelected(&segment));
  m.ClearMode(1);
  // The filter entries and the ribbon commands go to the frame.
  plat::ui::ScriptAnswer(plat::ui::ModalKind::Popup, 1128);
  view->ShowContextMenu(10, 10);
  EXPECT_EQ(frame.Only("command"), std::vector<std::string>{"command 1128"});
}

}  // namespace
}  // namespace qeTest

// ------------------------------------------------------------------ snapshot
// (Real time: the readers run as programs.)

namespace qeTest {
namespace {

std::string ClipFormat(const std::string& name) {
  plat::Clipboard& clipboard = plat::Clipboard::Instance();
  std::string bytes;
  clipboard.GetData(clipboard.RegisterFormat(name), bytes);
  return bytes;
}

void SnapshotDrag(qePCBView& view, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  InputEvent e;
  e.button = Button::Left;
  e.kind = InputEvent::Kind::ButtonDown;
  e.x = x1, e.y = y1;
  plat::ui::DeliverInput(view.Handle(), e);
  e.kind = InputEvent::Kind::MouseMove;
  e.x = x2, e.y = y2;
  plat::ui::DeliverInput(view.Handle(), e);
  e.kind = InputEvent::Kind::ButtonUp;
  plat::ui::DeliverInput(view.Handle(), e);
}

TEST(ViewTypedNumber, SchematicGoesToTheTypedSheet) {
  InputFrame frame;
  qePCBView view;
  view.SetFrame(&frame);
  view.OnSize(400, 300);
  auto* schematic = new qeSchematic();
  for (int i = 0; i < 3; ++i) schematic->AddSheet(new qeSchSheet());
  view.m_schematic = schematic;
  view.GetDisplay().SetSheetCount(3);
  const std::pair<const char*, int32_t> steps[] = {{"2", 2}, {"0", 2}, {"4", 2}, {"3", 3}};
  for (const auto& [typed, sheet] : steps) {
    view.m_typedNumber = typed;
    view.OnTimer(500);
    EXPECT_EQ(view.GetDisplay().GetActiveSheet(), sheet) << typed;
    EXPECT_TRUE(view.m_typedNumber.IsEmpty());
  }
  view.m_schematic = nullptr;
  delete schematic;
}

TEST(ViewSnapshot, BoardAreaLeavesOnlyTheBitmap) {
  plat::Clipboard::Instance().Reset();
  InputFrame frame;
  std::unique_ptr<qePCBView> view = LoadedView(frame, 500, 400, 300);
  view->Invalidate();
  view->Paint();
  ASSERT_NE(view->m_baseCopy, nullptr);
  frame.SetToolMode(4);
  SnapshotDrag(*view, 10, 20, 60, 50);
  EXPECT_EQ(frame.GetToolMode(), 0) << "the snapshot ends itself";
  std::string bytes;
  ASSERT_TRUE(plat::Clipboard::Instance().GetData(plat::kClipBitmap, bytes));
  plat::ClipBitmap bitmap;
  ASSERT_TRUE(plat::DecodeBitmap(bytes, bitmap));
  ASSERT_EQ(bitmap.width, 50);
  ASSERT_EQ(bitmap.height, 30);
  int32_t differing = 0;
  for (int32_t y = 0; y < 30; ++y)
    for (int32_t x = 0; x < 50; ++x)
      differing += bitmap.pixels[static_cast<size_t>(y * 50 + x)] != view->m_baseCopy->GetPixel(10 + x, 20 + y);
  EXPECT_EQ(differing, 0) << "the band of the picture without overlays";
  EXPECT_TRUE(ClipFormat("image/svg+xml").empty());
}

TEST(ViewSnapshot, SchematicAreaLeavesBitmapAndSvg) {
  plat::Clipboard::Instance().Reset();
  InputFrame frame;
  qePCBView view;
  view.SetFrame(&frame);
  view.OnSize(400, 300);
  auto* schematic = new qeSchematic();
  auto* sheet = new qeSchSheet();
  schematic->AddSheet(sheet);
  auto* instance = new qeSchInst();
  instance->refDes = "U1 <&>";
  sheet->AddItem(instance);
  sheet->BuildTypedLists();
  view.m_schematic = schematic;
  view.m_loading = qePCBView::BUSY_IDLE;  // as after its load
  view.GetDisplay().SetSheetCount(1);
  view.m_layerImage = std::make_unique<qePainterDC>(nullptr, 400, 300);
  view.m_layerImage->Clear(30, 60, 90);
  frame.SetToolMode(4);
  SnapshotDrag(view, 100, 100, 140, 120);
  std::string bytes;
  ASSERT_TRUE(plat::Clipboard::Instance().GetData(plat::kClipBitmap, bytes)) << "the bitmap stays beside the SVG";
  plat::ClipBitmap bitmap;
  ASSERT_TRUE(plat::DecodeBitmap(bytes, bitmap));
  EXPECT_EQ(bitmap.width, 40);
  EXPECT_EQ(bitmap.height, 20);
  EXPECT_EQ(bitmap.pixels.front(), 0x1E3C5Au);
  const std::string svg = ClipFormat("image/svg+xml");
  ASSERT_FALSE(svg.empty());
  const std::string path = ::testing::TempDir() + "snapshot.svg";
  {
    std::ofstream out(path, std::ios::binary);
    out << svg;
  }
  EXPECT_EQ(qeLibrary::test::RunTool("xmllint", {"--noout", "--nonet", path}), 0) << svg.substr(0, 400);
  view.m_schematic = nullptr;
  delete schematic;
}

}  // namespace
}  // namespace qeTest
