// The key-in box: typed texts and what they do to a board view, a
// schematic view and the frame, as a user types them and presses Enter.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tool_dialog_fixture.h"
#include "view/qeKeyInDlg.h"

namespace qeTest {
namespace {

class KeyInTest : public ToolDialogTest {
 protected:
  void SetUp() override {
    ToolDialogTest::SetUp();
    dialog = std::make_unique<qeKeyInDlg>(&frame);
    ASSERT_TRUE(dialog->Create());
  }
  void TearDown() override { dialog.reset(); }
  // Opens the box with the first letter, types the rest, presses Enter.
  void Type(const std::string& text) {
    dialog->ShowAt(text.empty() ? 'a' : text[0]);
    dialog->GetEdit()->Type(text);
    dialog->OnOK();
  }
  // Each case starts from the same state: U3 selected in both views, active
  // layer 2, no key-in point, no events.
  void Reset() {
    for (qePCBView* v : {board.get(), schematicView.get()}) {
      Manager(*v).ClearSelection();
      v->m_keyInSet = false;
    }
    Manager(*board).SetObjectMode(boardU3, true, 1);
    Manager(*schematicView).SetObjectMode(schU3, true, 1);
    board->GetDisplay().SetActiveLayer(2);
    board->m_loading = 0;
    frame.SetToolMode(0);
    events.clear();
    baseline = frame.Events().size();
  }
  // What the frame was asked since Reset, without the tool-mode echo.
  std::vector<std::string> Asked() {
    std::vector<std::string> out;
    const std::vector<std::string> all = frame.Events();
    for (size_t i = baseline; i < all.size(); ++i) out.push_back(all[i]);
    return out;
  }

  std::unique_ptr<qeKeyInDlg> dialog;
  std::vector<std::string> events;
  size_t baseline = 0;
};

TEST_F(KeyInTest, TypedTextsActOnBoardAndSchematicViews) {
  qeInstPin* pin3 = boardU12->FindPin("3");
  qeSchPin* schPin3 = schU12->FindPin("3");
  ASSERT_NE(pin3, nullptr);
  // Input that reaches the view (the quick measure's press and release).
  std::vector<std::string> input;
  const int32_t token = plat::ui::AddInputFilter([&](plat::ui::Widget& target, const plat::ui::InputEvent& e) {
    if (&target == board.get() &&
        (e.kind == plat::ui::InputEvent::Kind::ButtonDown || e.kind == plat::ui::InputEvent::Kind::ButtonUp))
      input.push_back(std::string(e.kind == plat::ui::InputEvent::Kind::ButtonDown ? "down " : "up ") +
                      std::to_string(e.x) + "," + std::to_string(e.y));
    return false;
  });
  auto SetLabels = [&](uint32_t component, uint32_t pin, uint32_t net) {
    board->GetDisplay().SetOption(QE_OPT_COMP_LABEL_ON, component);
    board->GetDisplay().SetOption(QE_OPT_PIN_LABEL_ON, pin);
    board->GetDisplay().SetOption(QE_OPT_NET_LABEL_ON, net);
  };
  auto Labels = [&] {
    std::string out;
    for (uint32_t option : {QE_OPT_COMP_LABEL_ON, QE_OPT_PIN_LABEL_ON, QE_OPT_NET_LABEL_ON})
      out += std::to_string(board->GetDisplay().GetOption(option));
    return out;
  };
  auto Cursor = [](qePCBView& v) { return v.m_keyInSet ? v.m_keyInPoint : qePoint(-1e9, -1e9); };
  qePCBView* B = board.get();
  qePCBView* S = schematicView.get();
  const std::vector<const qeObjCad*> u3Board{boardU3}, u3Sch{schU3}, none;
  struct Case {
    const char* typed;
    qePCBView* view;
    std::vector<std::string> asked;
    bool focusBack;
    std::function<void()> check;
    std::function<void()> arrange = nullptr;
  };
  const Case cases[] = {
      {"S U12",
       B,
       {},
       true,
       [&] {
         EXPECT_EQ(Cursor(*B), boardU12->GetOrigin());
         EXPECT_EQ(Selected(*B), u3Board);  // s keeps the selection
       }},
      {"ss u12.3",
       B,
       {},
       true,
       [&] {
         EXPECT_EQ(Selected(*B), std::vector<const qeObjCad*>{pin3});
         EXPECT_EQ(Selected(*S), std::vector<const qeObjCad*>{schPin3});  // the other view follows
         EXPECT_EQ(Cursor(*B), pin3->GetOrigin());
       }},
      {"s u12.3",
       B,
       {},
       true,
       [&] {
         EXPECT_EQ(Selected(*B), u3Board);
         EXPECT_EQ(Cursor(*B), pin3->GetOrigin());
       }},
      {"s U12",
       B,
       {"panes -1"},
       true,
       [&] {
         // Active Layer Only on the bottom: the part's side comes in.
         EXPECT_EQ(B->GetDisplay().GetActiveLayer(), boardU12->GetLayer());
         B->GetDisplay().SetActiveLayerOnly(0);
         B->GetDisplay().SetLayerVisible(1, true);
       },
       [&] {
         B->GetDisplay().SetActiveLayerOnly(1);
         B->GetDisplay().SetActiveLayer(4094);
         B->GetDisplay().SetLayerVisible(1, false);
       }},
      {"s U99",
       B,
       {},
       true,
       [&] {
         EXPECT_EQ(Selected(*B), none);
         EXPECT_EQ(Selected(*S), none);
       }},
      {"s U7", B, {}, true, [&] { EXPECT_EQ(Selected(*B), none); }},  // not placed
      {"s 100 -25.5", B, {}, true, [&] { EXPECT_EQ(Cursor(*B), qePoint(100, -25.5)); }},
      {"s 100 abc",
       B,
       {},
       true,
       [&] {
         EXPECT_FALSE(B->m_keyInSet);
         EXPECT_EQ(Selected(*B), u3Board);
       }},
      {"s U1.2.3",
       B,
       {},
       true,
       [&] {
         EXPECT_FALSE(B->m_keyInSet);
         EXPECT_EQ(Selected(*B), u3Board);
       }},
      {"l 6", B, {"panes -1"}, true, [&] { EXPECT_EQ(B->GetDisplay().GetActiveLayer(), 4094); }},
      {"l B", B, {"panes -1"}, true, [&] { EXPECT_EQ(B->GetDisplay().GetActiveLayer(), 4094); }},
      {"l T", B, {"panes -1"}, true, [&] { EXPECT_EQ(B->GetDisplay().GetActiveLayer(), 1); }},
      {"z 3", B, {"panes -1"}, true, [&] { EXPECT_EQ(B->GetDisplay().GetActiveLayer(), 3); }},
      {"l 7", B, {}, true, [&] { EXPECT_EQ(B->GetDisplay().GetActiveLayer(), 2); }},
      {"l 0", B, {}, true, [&] { EXPECT_EQ(B->GetDisplay().GetActiveLayer(), 2); }},
      {"l 3 4", B, {}, true, [&] { EXPECT_EQ(B->GetDisplay().GetActiveLayer(), 2); }},
      {"l", B, {"active layer only -1"}, true, nullptr},
      {"grid", B, {}, true, nullptr},
      {"g", B, {"command 1120"}, true, nullptr},
      {"g 25",
       B,
       {"grid indicators"},
       true,
       [&] { EXPECT_STREQ(frame.Settings().GetGridText(0, 0).GetText(), "25:25"); }},
      {"setgr  10   20 ",
       B,
       {"grid indicators"},
       true,
       [&] { EXPECT_STREQ(frame.Settings().GetGridText(0, 0).GetText(), "10:20"); }},
      {"gd 0.125",
       B,
       {"grid indicators"},
       true,
       [&] { EXPECT_STREQ(frame.Settings().GetGridText(0, 0).GetText(), "0.125:0.125"); }},
      {"setgr", B, {"display control 2"}, true, nullptr},
      {"g 1 2 3", B, {}, true, nullptr},
      // Finer than the list's six decimals: kept as "0:0" once, now refused
      // on the status bar as the Grid page refuses it.
      {"g 0.0000001",
       B,
       {},
       true,
       [&] {
         EXPECT_STREQ(frame.Settings().GetGridText(0, 0).GetText(), "0.125:0.125");
         EXPECT_NE(frame.status.find("finer than 0.000001"), std::string::npos) << frame.status;
       }},
      {"quit -F", B, {}, true, nullptr},
      {"quit  -f ", B, {"close main"}, true, nullptr},
      {"quit -c", B, {"close document"}, true, nullptr},
      {"compare debug 2", B, {"compare mode 2", "box Compare Mode 2"}, true, nullptr},
      {"compare debug 0", B, {"compare mode 0", "compare rect", "box Compare Mode 0"}, true, nullptr},
      {"compare debug rt",
       B,
       {"compare rect", "box Compare Mode rt"},
       true,
       [&] {
         EXPECT_EQ(frame.compareRect.x1, B->GetViewRect().x1);
         EXPECT_EQ(frame.compareRect.y2, B->GetViewRect().y2);
       }},
      {"compare debug fast", B, {"box Compare Fast Mode ON (debug)"}, true, [&] { EXPECT_TRUE(frame.compareFast); }},
      {"qq", B, {}, false, nullptr},
      {"vkh", B, {"command 1135"}, false, nullptr},
      {"open_ai", B, {}, false, nullptr},
      {"my extract_nets", B, {}, false, nullptr},
      {" s U12",
       B,
       {},
       true,
       [&] {
         EXPECT_FALSE(B->m_keyInSet);
         EXPECT_EQ(Selected(*B), u3Board);
       }},
      {"nothing", B, {}, true, nullptr},
      {"t", B, {}, true, [&] { EXPECT_EQ(Labels(), "000"); }, [&] { SetLabels(1, 1, 1); }},
      {"t", B, {}, true, [&] { EXPECT_EQ(Labels(), "111"); }, [&] { SetLabels(1, 0, 1); }},
      {"o",
       B,
       {},
       true,
       [&] { EXPECT_EQ(B->GetDisplay().GetOption(QE_OPT_OBJECT_STYLE), 2u); },
       [&] { B->GetDisplay().SetOption(QE_OPT_OBJECT_STYLE, 1); }},
      {"o",
       B,
       {},
       true,
       [&] { EXPECT_EQ(B->GetDisplay().GetOption(QE_OPT_OBJECT_STYLE), 0u); },
       [&] { B->GetDisplay().SetOption(QE_OPT_OBJECT_STYLE, 2); }},
      {"q",
       B,
       {"end tool", "tool 2", "begin tool"},
       true,
       [&] {
         EXPECT_EQ(frame.measure.GetLockMode(), qeMeasure::LOCK_NONE);
         EXPECT_EQ(input, (std::vector<std::string>{"down 120,80", "up 120,80"}));
       },
       [&] { frame.measure.SetLockMode(qeMeasure::LOCK_SECOND); }},
      {"ss u12.3",
       S,
       {},
       true,
       [&] {
         EXPECT_EQ(Selected(*S), std::vector<const qeObjCad*>{schPin3});
         EXPECT_EQ(Selected(*B), std::vector<const qeObjCad*>{pin3});
         EXPECT_EQ(Cursor(*S), schPin3->GetPosition());
       }},
      {"S U12",
       S,
       {},
       true,
       [&] {
         EXPECT_EQ(Cursor(*S), schU12->GetPosition());
         EXPECT_EQ(Selected(*S), u3Sch);
       }},
      {"s U99",
       S,
       {},
       true,
       [&] {
         EXPECT_EQ(Selected(*S), none);
         EXPECT_EQ(Selected(*B), none);
       }},
      {"s U12.9", S, {}, true, [&] { EXPECT_EQ(Selected(*S), none); }},
      {"l", S, {"command 1497"}, true, nullptr},
      {"coo 10 20",
       B,
       {"tool 5", "accept"},
       true,
       [&] {
         EXPECT_EQ(Cursor(*B), qePoint(10, 20));
         // The move followed to the point before it was accepted there.
         EXPECT_DOUBLE_EQ(frame.move.GetOffsetX(), 10 - boardU3->GetOrigin().x);
         EXPECT_DOUBLE_EQ(frame.move.GetOffsetY(), 20 - boardU3->GetOrigin().y);
         frame.move.Reset();
       },
       [&] {
         frame.SetToolMode(5);
         qeContainerLinear<qeObjCad*> list;
         list.AddTail(boardU3);
         frame.move.Begin(&list, boardU3->GetOrigin());
       }},
      {"coo 10 20", B, {}, true, [&] { EXPECT_EQ(Cursor(*B), qePoint(10, 20)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.typed + "\" on the " + (c.view == B ? "board" : "schematic"));
    frame.active = c.view;
    Reset();
    input.clear();
    if (c.arrange) c.arrange();
    Type(c.typed);
    std::vector<std::string> asked;
    for (const std::string& e : Asked())
      if (e.rfind("tool 0", 0) != 0) asked.push_back(e);
    EXPECT_EQ(asked, c.asked);
    EXPECT_FALSE(dialog->Window()->Visible());
    EXPECT_EQ(plat::ui::Widget::Focused() == c.view, c.focusBack);
    if (c.check) c.check();
  }
  plat::ui::RemoveInputFilter(token);
}

TEST_F(KeyInTest, NumbersNoDesignCanHoldAreRefusedOnTheStatusBar) {
  // Digits alone pass the number test; four hundred nines read as
  // infinity, three hundred as 1e300, far beyond any board. Each is
  // refused, the view keeps its place and the status bar says why.
  const std::string inf(400, '9'), huge(300, '9');
  frame.active = board.get();
  const qeRect before = board->GetViewRect();
  for (const std::string& typed : {"s 1 " + inf, "s " + huge + " 1", "sx " + inf, "sy -" + inf, "coo 1 " + inf,
                                   "g " + inf, "setgr 10 " + inf, "gd " + huge}) {
    SCOPED_TRACE(typed.substr(0, 12));
    Reset();
    frame.status.clear();
    Type(typed);
    EXPECT_FALSE(board->m_keyInSet);
    EXPECT_EQ(Asked(), std::vector<std::string>{});
    EXPECT_NE(frame.status.find("no number a design can hold"), std::string::npos) << frame.status;
    EXPECT_LT(frame.status.size(), 120u);  // the word is cut short
    const qeRect now = board->GetViewRect();
    EXPECT_EQ(now.x1, before.x1);
    EXPECT_EQ(now.y2, before.y2);
  }
  // The view still answers the next key-in.
  Reset();
  Type("s 100 -25.5");
  EXPECT_EQ(board->m_keyInPoint, qePoint(100, -25.5));
  EXPECT_TRUE(std::isfinite(board->GetViewRect().x1));
}

TEST_F(KeyInTest, CompareRectangleIsKeptWhenTheViewRectangleIsNotFinite) {
  frame.active = board.get();
  Reset();
  frame.compareRect = qeRect(1, 2, 3, 4);
  const double nan = std::nan("");
  const qeRect kept = board->m_viewRect;
  board->m_viewRect = qeRect(nan, nan, nan, nan);  // as a view gone wrong
  Type("compare debug rt");
  EXPECT_EQ(Asked(), (std::vector<std::string>{"box The view rectangle is not finite: the compare rectangle was kept."}));
  EXPECT_EQ(frame.compareRect.x2, 3);
  board->m_viewRect = kept;
}

TEST_F(KeyInTest, ArgumentsSplitAtAnyRunOfBlanksInOnePass) {
  frame.active = board.get();
  Reset();
  // A pasted line of a million blanks (each extra blank once cost a scan of
  // the whole line).
  Type("s" + std::string(1'000'000, ' ') + "U12" + std::string(1'000'000, ' '));
  EXPECT_EQ(dialog->GetWords(), std::vector<std::string>{"U12"});
  EXPECT_EQ(board->m_keyInPoint, boardU12->GetOrigin());
  Type("setgr \t10    20  ");
  EXPECT_EQ(dialog->GetWords(), (std::vector<std::string>{"\t10", "20"}));  // only blanks split
}

TEST_F(KeyInTest, ShowAtPutsTheLetterAloneWithTheCaretAfterIt) {
  dialog->GetEdit()->Type("old text");
  dialog->ShowAt('s');
  EXPECT_TRUE(dialog->Window()->Visible());
  EXPECT_EQ(dialog->GetEdit()->Text(), "s");
  EXPECT_EQ(dialog->GetEdit()->Prop("selection"), "1,1");
  EXPECT_TRUE(dialog->GetEdit()->HasFocus());
  // Escape gives the focus back and hides; an empty Enter does the same.
  dialog->OnCancel();
  EXPECT_FALSE(dialog->Window()->Visible());
  EXPECT_EQ(plat::ui::Widget::Focused(), board.get());
  dialog->ShowAt('x');
  dialog->GetEdit()->Type("");
  dialog->OnOK();
  EXPECT_EQ(plat::ui::Widget::Focused(), board.get());
}

// Keys handed to the field before the screen's field has the keyboard (the
// letters of "ssR1" typed fast) go in after the first letter, in order, the
// caret after each; the first letter is never replaced.
TEST_F(KeyInTest, KeysGivenToTheFieldFollowTheFirstLetter) {
  struct Case {
    char first;
    std::string then;
    std::string want;
  } const cases[] = {{'s', "sR1", "ssR1"}, {'g', "d 5", "gd 5"}, {'s', "x\bR1", "sR1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    dialog->ShowAt(c.first);
    for (size_t i = 0; i < c.then.size(); ++i) {
      plat::ui::InputEvent in;
      if (c.then[i] == '\b') {  // the Backspace key
        in.kind = plat::ui::InputEvent::Kind::KeyDown;
        in.key = plat::ui::kKeyBack;
      } else {
        in.kind = plat::ui::InputEvent::Kind::Char;
        in.key = static_cast<unsigned char>(c.then[i]);
      }
      plat::ui::DeliverInput(dialog->GetEdit()->Handle(), in);
    }
    EXPECT_EQ(dialog->GetEdit()->Text(), c.want);
    const std::string end = std::to_string(c.want.size());
    EXPECT_EQ(dialog->GetEdit()->Prop("selection"), end + "," + end);
    dialog->OnCancel();
  }
}

// "bye" closes the document window at once, but never under a load or a
// save that still works on the view.
TEST_F(KeyInTest, ByeWaitsUntilTheViewIsIdle) {
  for (int busy : {qeFrameView::LOAD_LOADING, qeFrameView::LOAD_SAVING, qeFrameView::LOAD_IDLE}) {
    SCOPED_TRACE(busy);
    Reset();
    board->m_loading = busy;
    Type("bye");
    const std::vector<std::string> expected =
        busy == 0 ? std::vector<std::string>{"destroy window"} : std::vector<std::string>{};
    EXPECT_EQ(Asked(), expected);
  }
}

// A one-layer board has its one layer as top and bottom alike.
TEST_F(KeyInTest, OneLayerBoardTakesOneTopAndBottomAsItsLayer) {
  RecordingFrame plain;
  std::unique_ptr<qePCBView> single = LoadedView(plain, 0);
  AddConductorLayer(*single->GetBoardPtr(), 1);
  ASSERT_EQ(single->GetBoardPtr()->GetLayerManager()->GetConductorLayerCount(), 1);
  frame.active = single.get();
  single->SetFrame(&frame);
  for (const char* typed : {"l 1", "l T", "l b", "l 4094"}) {
    SCOPED_TRACE(typed);
    single->GetDisplay().SetActiveLayer(0);
    Type(typed);
    EXPECT_EQ(single->GetDisplay().GetActiveLayer(), 1);
  }
  for (const char* typed : {"l 2", "l 0"}) {
    SCOPED_TRACE(typed);
    single->GetDisplay().SetActiveLayer(0);
    Type(typed);
    EXPECT_EQ(single->GetDisplay().GetActiveLayer(), 0);
  }
  frame.active = board.get();
}

}  // namespace
}  // namespace qeTest
