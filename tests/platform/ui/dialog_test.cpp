// Dialogs driven without a screen: data exchange per control kind, checks
// that keep a dialog open, and the modal loop's behaviour with workers,
// nesting, a second end and an owner that goes away.
#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/thread.h"
#include "platform/ui/shell.h"
#include "platform/ui/driver.h"
#include "ui_fixture.h"

namespace qeLibrary::plat::ui {
namespace {

enum : int32_t {
  kName = 100, kCount, kScale, kShow, kMixed, kRadioA, kRadioB, kRadioC, kKind, kLayer,
  kPick, kZoom, kTurns, kSecret, kNotes, kMore, kNets, kPages, kStyle, kHelp, kBusy
};

DialogTemplate AllKinds() {
  DialogTemplate t;
  t.id = 300;
  t.caption = "All kinds";
  auto add = [&](int32_t id, ItemKind k, const std::string& text, uint32_t style = 0) {
    t.items.push_back({id, k, text, {0, 0, 80, 20}, style});
  };
  add(kName, ItemKind::Edit, "");
  add(kCount, ItemKind::Edit, "");
  add(kScale, ItemKind::Edit, "");
  add(kShow, ItemKind::Check, "Show");
  add(kMixed, ItemKind::Check, "Mixed", kItemThreeState);
  add(kRadioA, ItemKind::Radio, "A", kItemGroup);
  add(kRadioB, ItemKind::Radio, "B");
  add(kRadioC, ItemKind::Radio, "C");
  add(kKind, ItemKind::Combo, "");
  add(kLayer, ItemKind::Combo, "", kItemEditable);
  add(kPick, ItemKind::List, "");
  add(kZoom, ItemKind::Slider, "");
  add(kTurns, ItemKind::Spin, "");
  add(kSecret, ItemKind::Edit, "", kItemPassword);
  add(kNotes, ItemKind::Edit, "", kItemMultiLine | kItemReadOnly);
  add(kMore, ItemKind::Button, "More...");
  add(kNets, ItemKind::ListView, "");
  add(kPages, ItemKind::Tab, "");
  add(kStyle, ItemKind::Button, "Style", kItemMenu);
  add(kHelp, ItemKind::Button, "Help", kItemLink);
  add(kBusy, ItemKind::Progress, "");
  add(kIdOk, ItemKind::Button, "OK", kItemDefault);
  add(kIdCancel, ItemKind::Button, "Cancel");
  return t;
}

struct Values {
  std::string name = "top";
  int32_t count = 5;
  double scale = 1.5;
  bool show = false;
  int32_t mixed = 0;
  int32_t radio = 0;
  int32_t kind = 0;
  std::string layer = "Top";
  int32_t pick = -1;
  int32_t zoom = 10;
  int32_t turns = 0;
  std::string secret;
  std::string notes = "read only";
  int32_t net = -1;
  int32_t page = 0;
  int32_t style = 0;
};

class AllKindsDialog : public Dialog {
 public:
  explicit AllKindsDialog(Widget* owner = nullptr) : Dialog(AllKinds(), owner) {}
  Values v;

  bool OnInitDialog() override {
    auto* kind = ItemAs<ComboBox>(kKind);
    for (const char* s : {"Pad", "Via", "Trace"}) kind->AddString(s, 7);
    auto* layer = ItemAs<ComboBox>(kLayer);
    for (const char* s : {"Top", "Bottom"}) layer->AddString(s);
    auto* pick = ItemAs<ListBox>(kPick);
    for (const char* s : {"one", "two", "three"}) pick->AddString(s);
    ItemAs<Slider>(kZoom)->SetRange(0, 50);
    ItemAs<Spin>(kTurns)->SetRange(-3, 3);
    auto* nets = ItemAs<ListView>(kNets);
    nets->AddColumn("Net", 80);
    nets->AddColumn("Pins", 40);
    for (const char* n : {"GND", "VCC"}) nets->SetCell(nets->InsertRow(-1, n), 1, "2");
    for (const char* p : {"General", "Colours"}) ItemAs<TabControl>(kPages)->AddTab(p);
    ItemAs<Button>(kStyle)->SetMenuItems({{501, "Solid"}, {502, "Dashed"}});
    ItemAs<Button>(kHelp)->SetLink("https://example.com/help");
    OnCommand(kStyle, [this] { v.style = ItemAs<Button>(kStyle)->MenuChoice(); });
    return Dialog::OnInitDialog();
  }
  void DoDataExchange(DataExchange& dx) override {
    dx.Text(kName, v.name, 8);
    dx.Text(kCount, v.count);
    dx.Range(v.count, 1, 100);
    dx.Text(kScale, v.scale);
    dx.Range(v.scale, 0.1, 4.0);
    dx.Check(kShow, v.show);
    dx.Check(kMixed, v.mixed);
    dx.Radio(kRadioA, v.radio);
    dx.ComboIndex(kKind, v.kind);
    dx.ComboText(kLayer, v.layer);
    dx.ListIndex(kPick, v.pick);
    dx.SliderPos(kZoom, v.zoom);
    dx.SpinPos(kTurns, v.turns);
    dx.Text(kSecret, v.secret);
    dx.Text(kNotes, v.notes);
    dx.ListIndex(kNets, v.net);
    dx.TabIndex(kPages, v.page);
  }
};

using DialogTest = UiTest;

// Runs the dialog with one scripted session that acts and then presses OK.
intptr_t RunWith(AllKindsDialog& d, const std::function<void(TestDriver&)>& act) {
  ScriptModal(ModalKind::Dialog, 300, [act](ModalSession& s) {
    TestDriver drive(s);
    act(drive);
    drive.Press(kIdOk);
    return true;
  });
  return d.DoModal();
}

TEST_F(DialogTest, EachControlKindCarriesItsValueBackOnOk) {
  struct Case {
    const char* name;
    std::function<void(TestDriver&)> act;
    std::function<bool(const Values&)> check;
  };
  const Case cases[] = {
      {"edit text", [](TestDriver& d) { d.Type(kName, "bottom"); }, [](const Values& v) { return v.name == "bottom"; }},
      {"edit integer", [](TestDriver& d) { d.Type(kCount, " 42 "); }, [](const Values& v) { return v.count == 42; }},
      {"edit number", [](TestDriver& d) { d.Type(kScale, "2.25"); }, [](const Values& v) { return v.scale == 2.25; }},
      {"check", [](TestDriver& d) { d.Press(kShow); }, [](const Values& v) { return v.show; }},
      {"three-state check", [](TestDriver& d) { d.Press(kMixed); d.Press(kMixed); }, [](const Values& v) { return v.mixed == 2; }},
      {"radio group", [](TestDriver& d) { d.Press(kRadioC); }, [](const Values& v) { return v.radio == 2; }},
      {"combo list", [](TestDriver& d) { d.Pick(kKind, 2); }, [](const Values& v) { return v.kind == 2; }},
      {"combo with edit", [](TestDriver& d) { d.Type(kLayer, "Inner 3"); }, [](const Values& v) { return v.layer == "Inner 3"; }},
      {"list box", [](TestDriver& d) { d.Pick(kPick, 1); }, [](const Values& v) { return v.pick == 1; }},
      {"slider", [](TestDriver& d) { d.Drag(kZoom, 99); }, [](const Values& v) { return v.zoom == 50; }},
      {"spin", [](TestDriver& d) { d.Step(kTurns, -5); }, [](const Values& v) { return v.turns == -3; }},
      {"password edit", [](TestDriver& d) { d.Type(kSecret, "s3cret"); }, [](const Values& v) { return v.secret == "s3cret"; }},
      {"list view", [](TestDriver& d) { d.Pick(kNets, 1); }, [](const Values& v) { return v.net == 1; }},
      {"tab control", [](TestDriver& d) { d.Pick(kPages, 1); }, [](const Values& v) { return v.page == 1; }},
      {"menu button", [](TestDriver& d) { ScriptAnswer(ModalKind::Popup, 502); d.Press(kStyle); },
       [](const Values& v) { return v.style == 502; }},
      {"menu button dismissed", [](TestDriver& d) { ScriptAnswer(ModalKind::Popup, 0); d.Press(kStyle); },
       [](const Values& v) { return v.style == 0; }},
      {"read-only edit refuses typing", [](TestDriver& d) { EXPECT_FALSE(d.Type(kNotes, "changed")); },
       [](const Values& v) { return v.notes == "read only"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AllKindsDialog d;
    EXPECT_EQ(RunWith(d, c.act), kIdOk);
    EXPECT_TRUE(c.check(d.v));
    EXPECT_EQ(d.Window(), nullptr);  // a modal's window goes with its loop
  }
  EXPECT_TRUE(log.empty());
}

TEST_F(DialogTest, LinkButtonOpensItsAddressThroughTheShell) {
  std::vector<std::string> opened;
  SetShellRunner([&](const std::string&, const std::vector<std::string>& args) {
    opened.insert(opened.end(), args.begin(), args.end());
    return true;
  });
  AllKindsDialog d;
  EXPECT_EQ(RunWith(d, [](TestDriver& drive) { drive.Press(kHelp); }), kIdOk);
  EXPECT_EQ(opened, (std::vector<std::string>{"https://example.com/help"}));
}

TEST_F(DialogTest, ControlsShowTheMembersWhenTheDialogOpens) {
  AllKindsDialog d;
  d.v.count = 17;
  d.v.radio = 1;
  d.v.layer = "Bottom";
  d.v.secret = "abc";
  ScriptModal(ModalKind::Dialog, 300, [&](ModalSession& s) {
    TestDriver drive(s);
    EXPECT_EQ(drive.Text(kCount), "17");
    EXPECT_TRUE(d.ItemAs<RadioButton>(kRadioB)->Checked());
    EXPECT_FALSE(d.ItemAs<RadioButton>(kRadioA)->Checked());
    EXPECT_EQ(d.ItemAs<ComboBox>(kLayer)->CurSel(), 1);
    EXPECT_EQ(d.ItemAs<ComboBox>(kKind)->ItemIcon(0), 7);
    EXPECT_EQ(d.ItemAs<Edit>(kSecret)->Shown(), "***");
    drive.Press(kIdCancel);
    return true;
  });
  EXPECT_EQ(d.DoModal(), kIdCancel);
  EXPECT_EQ(d.v.count, 17);
}

TEST_F(DialogTest, FailedCheckKeepsTheDialogOpenWithTheKitText) {
  struct Case {
    const char* name;
    int32_t control;
    const char* typed;
    const char* message;
  };
  const Case cases[] = {
      {"above range", kCount, "500", "Enter a whole number from 1 to 100."},
      {"not a number", kCount, "12a", "Enter a whole number."},
      {"number out of range", kScale, "9", "Enter a number from 0.1 to 4."},
      {"too long", kName, "much too long", "Enter no more than 8 characters."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetModalState();
    AllKindsDialog d;
    int32_t tries = 0;
    ScriptModal(ModalKind::Dialog, 300, [&](ModalSession& s) {
      TestDriver drive(s);
      drive.Type(c.control, c.typed);
      drive.Press(kIdOk);  // refused: the box comes up, the dialog stays
      ++tries;
      EXPECT_FALSE(s.ended);
      EXPECT_TRUE(d.Item(c.control)->HasFocus());
      return true;
    });
    ScriptAnswer(ModalKind::MessageBox, kIdOk);
    ScriptModal(ModalKind::Dialog, 300, [&](ModalSession& s) {
      TestDriver drive(s);
      drive.Type(c.control, c.control == kName ? "short" : "3");
      drive.Press(kIdOk);
      return true;
    });
    EXPECT_EQ(d.DoModal(), kIdOk);
    EXPECT_EQ(tries, 1);
    ASSERT_EQ(ModalHistory().size(), 2u);  // the dialog, then its box
    EXPECT_EQ(ModalHistory()[1].kind, ModalKind::MessageBox);
    EXPECT_EQ(ModalHistory()[1].text, c.message);
    EXPECT_EQ(PendingScripts(), 0u);
  }
}

TEST_F(DialogTest, EnterPressesTheDefaultButtonAndEscapeCancels) {
  for (int32_t key : {kKeyReturn, kKeyEscape}) {
    AllKindsDialog d;
    ScriptModal(ModalKind::Dialog, 300, [key](ModalSession& s) {
      TestDriver drive(s);
      drive.Type(kName, "keyed");
      s.window->FindChild(kName)->SetFocus();
      drive.Key(key);
      return true;
    });
    intptr_t r = d.DoModal();
    EXPECT_EQ(r, key == kKeyReturn ? kIdOk : kIdCancel);
    EXPECT_EQ(d.v.name, key == kKeyReturn ? "keyed" : "top");
  }
}

// A dialog holding a page (a dialog made as its child, with its own hidden
// OK and Cancel of the usual ids) and buttons of other ids: Esc cancels the
// dialog itself instead of pressing the page's hidden Cancel, which did
// nothing (the program's preferences stayed open on Esc).
TEST_F(DialogTest, EscapeCancelsTheDialogNotAPageInsideIt) {
  class Host : public Dialog {
   public:
    Host() : Dialog(Template()) {}
    static DialogTemplate Template() {
      DialogTemplate t;
      t.id = 310;
      t.caption = "Host";
      t.rect = {0, 0, 400, 300};
      t.items = {{1350, ItemKind::Button, "Close", {300, 260, 380, 284}}};
      return t;
    }
    bool OnInitDialog() override {
      DialogTemplate page;
      page.id = 311;
      page.rect = {0, 0, 300, 200};
      page.items = {{kIdOk, ItemKind::Button, "OK", {10, 10, 80, 30}, kItemHidden},
                    {kIdCancel, ItemKind::Button, "Cancel", {90, 10, 160, 30}, kItemHidden}};
      page_ = std::make_unique<Dialog>(page);
      page_->CreateAsChild(Window());
      return true;
    }
    void OnCancel() override {
      ++cancels;
      Dialog::OnCancel();
    }
    int32_t cancels = 0;

   private:
    std::unique_ptr<Dialog> page_;
  };
  Host d;
  ScriptModal(ModalKind::Dialog, 310, [](ModalSession& s) {
    TestDriver(s).Key(kKeyEscape);
    return true;
  });
  EXPECT_EQ(d.DoModal(), kIdCancel);
  EXPECT_EQ(d.cancels, 1);
  EXPECT_EQ(PendingScripts(), 0u);
}

TEST_F(DialogTest, UpdateHandlersRunAtTheLoopsIdleBeforeTheScript) {
  AllKindsDialog d;
  bool allow = false;
  d.OnUpdate(kMore, [&](CmdUI& ui) { ui.Enable(allow); });
  d.OnUpdate(kShow, [&](CmdUI& ui) { ui.SetCheck(allow ? 1 : 0); ui.SetText(allow ? "Shown" : "Hidden"); });
  ScriptModal(ModalKind::Dialog, 300, [&](ModalSession& s) {
    TestDriver drive(s);
    EXPECT_FALSE(drive.Enabled(kMore));
    EXPECT_EQ(drive.Text(kShow), "Hidden");
    allow = true;
    return true;
  });
  // The next step sees the handlers' new answers: each step starts a new
  // idle cycle, as user input does.
  ScriptModal(ModalKind::Dialog, 300, [&](ModalSession& s) {
    TestDriver drive(s);
    EXPECT_TRUE(drive.Enabled(kMore));
    EXPECT_EQ(drive.Text(kShow), "Shown");
    drive.Press(kIdOk);
    return true;
  });
  EXPECT_EQ(d.DoModal(), kIdOk);
  EXPECT_TRUE(d.v.show);
}

TEST_F(DialogTest, WorkersSendIsServedWhileTheModalIsUp) {
  Widget target("Target", nullptr);
  std::atomic<int32_t> got{0};
  struct Sink : Widget {
    explicit Sink(std::atomic<int32_t>& g) : Widget("Sink", nullptr), got(g) {}
    intptr_t OnMessage(uint32_t m, uintptr_t wp, intptr_t lp) override {
      if (m == kMsgUser + 5) {
        got = static_cast<int32_t>(wp);
        return 77;
      }
      return Widget::OnMessage(m, wp, lp);
    }
    std::atomic<int32_t>& got;
  } sink(got);
  std::atomic<intptr_t> answer{0};
  Thread worker;
  AllKindsDialog d;
  ScriptModal(ModalKind::Dialog, 300, [&](ModalSession& s) {
    if (got == 0) {
      if (!worker.Started())
        worker.Start([&](const StopToken&) -> uint32_t {
          answer = SendWindowMessage(sink.Handle(), kMsgUser + 5, 42);
          return 0;
        });
      return false;  // asked again once the send arrives
    }
    TestDriver(s).Press(kIdOk);
    return true;
  });
  EXPECT_EQ(d.DoModal(), kIdOk);
  worker.Join(-1);
  EXPECT_EQ(got, 42);
  EXPECT_EQ(answer, 77);
}

TEST_F(DialogTest, NestedModalsEachGetTheirOwnScript) {
  AllKindsDialog outer;
  std::vector<int32_t> depths;
  outer.OnCommand(kMore, [&] {
    AllKindsDialog inner(outer.Window());
    ScriptModal(ModalKind::Dialog, 300, [&](ModalSession& s) {
      depths.push_back(ModalDepth());
      EXPECT_FALSE(outer.Window()->Enabled());  // the owner is disabled under its modal
      TestDriver drive(s);
      drive.Type(kName, "inner");
      drive.Press(kIdOk);
      return true;
    });
    EXPECT_EQ(inner.DoModal(), kIdOk);
    EXPECT_EQ(inner.v.name, "inner");
    EXPECT_TRUE(outer.Window()->Enabled());
  });
  ScriptModal(ModalKind::Dialog, 300, [&](ModalSession& s) {
    depths.push_back(ModalDepth());
    TestDriver drive(s);
    drive.Press(kMore);
    drive.Type(kName, "outer");
    drive.Press(kIdOk);
    return true;
  });
  EXPECT_EQ(outer.DoModal(), kIdOk);
  EXPECT_EQ(outer.v.name, "outer");
  EXPECT_EQ(depths, (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(ModalDepth(), 0);
}

// While a modal dialog is up only it may open the next modal dialog: one
// owned by a window under it (the main window, whose command came through
// while the modal was up) does not open and answers Cancel; one the modal
// owns, or one with no owner, opens over it.
TEST_F(DialogTest, OnlyTheInnermostModalOpensTheNextModalDialog) {
  auto frame = std::make_unique<Widget>("MainFrame", nullptr);
  frame->Show(true);
  struct Case {
    const char* name;
    bool ownedByTheModal;  // else by the main window
    bool noOwner;
    bool opens;
  };
  const Case cases[] = {
      {"owned by the modal", true, false, true},
      {"owned by the main window under it", false, false, false},
      {"no owner", false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetModalState();
    AllKindsDialog outer(frame.get());
    intptr_t answer = -1;
    int32_t depth = 0;
    outer.OnCommand(kMore, [&] {
      Widget* owner = c.noOwner ? nullptr : c.ownedByTheModal ? outer.Window() : frame.get();
      AllKindsDialog inner(owner);
      ScriptModal(ModalKind::Dialog, 300, [&](ModalSession& s) {
        depth = ModalDepth();
        TestDriver(s).Press(kIdOk);
        return true;
      });
      answer = inner.DoModal();
    });
    ScriptModal(ModalKind::Dialog, 300, [&](ModalSession& s) {
      TestDriver(s).Press(kMore);
      TestDriver(s).Press(kIdCancel);
      return true;
    });
    EXPECT_EQ(outer.DoModal(), kIdCancel);
    EXPECT_EQ(answer, c.opens ? kIdOk : kIdCancel);
    EXPECT_EQ(depth, c.opens ? 2 : 0);
    // The refused dialog never ran a loop: its step is still waiting.
    EXPECT_EQ(ModalHistory().size(), c.opens ? 2u : 1u);
    EXPECT_EQ(PendingScripts(), c.opens ? 0u : 1u);
    EXPECT_TRUE(frame->Enabled());
  }
}

// A modal box that nothing placed opens over the middle of its owner's
// window; one its template places stays where it was put.
TEST_F(DialogTest, AnUnplacedModalOpensOverTheMiddleOfItsOwner) {
  struct Case {
    const char* name;
    WindowRect templ;
    WindowRect expected;
  };
  const Case cases[] = {
      {"unplaced", {0, 0, 300, 200}, {450, 350, 750, 550}},
      {"placed by its template", {40, 30, 340, 230}, {40, 30, 340, 230}},
  };
  auto owner = std::make_unique<Widget>("MainFrame", nullptr);
  owner->SetRect({100, 50, 1100, 850});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetModalState();
    DialogTemplate t;
    t.id = 301;
    t.caption = "Pick";
    t.rect = c.templ;
    t.items = {{kIdCancel, ItemKind::Button, "Cancel", {0, 0, 80, 20}, 0}};
    Dialog d(t, owner.get());
    WindowRect shown{};
    ScriptModal(ModalKind::Dialog, 301, [&](ModalSession& s) {
      shown = s.window->Rect();
      TestDriver(s).Press(kIdCancel);
      return true;
    });
    EXPECT_EQ(d.DoModal(), kIdCancel);
    EXPECT_EQ(shown.left, c.expected.left);
    EXPECT_EQ(shown.top, c.expected.top);
    EXPECT_EQ(shown.right, c.expected.right);
    EXPECT_EQ(shown.bottom, c.expected.bottom);
  }
}

TEST_F(DialogTest, ASecondEndIsIgnored) {
  AllKindsDialog d;
  ScriptModal(ModalKind::Dialog, 300, [&](ModalSession&) {
    d.EndDialog(7);
    d.EndDialog(9);
    return true;
  });
  EXPECT_EQ(d.DoModal(), 7);
}

TEST_F(DialogTest, OwnerDestroyedDuringTheModalEndsItWithoutReadingBack) {
  auto owner = std::make_unique<Widget>("MainFrame", nullptr);
  AllKindsDialog d(owner.get());
  ScriptModal(ModalKind::Dialog, 300, [&](ModalSession& s) {
    TestDriver(s).Type(kName, "lost");
    DestroyWindow(owner->Handle());
    return true;
  });
  EXPECT_EQ(d.DoModal(), kIdCancel);
  EXPECT_EQ(d.v.name, "top");
  EXPECT_FALSE(owner->Alive());
  EXPECT_EQ(d.Window(), nullptr);
}

TEST_F(DialogTest, MessagesToADestroyedDialogAnswerZero) {
  AllKindsDialog d;
  WindowHandle dialogWindow = 0;
  std::atomic<intptr_t> during{-1};
  Thread worker;
  ScriptModal(ModalKind::Dialog, 300, [&](ModalSession& s) {
    dialogWindow = s.window->Handle();
    // A worker's send is queued; the dialog goes before it is served.
    worker.Start([&](const StopToken&) -> uint32_t {
      during = SendWindowMessage(dialogWindow, kMsgCommand, kIdOk);
      return 0;
    });
    while (PendingSentMessages() < 1) std::this_thread::yield();
    DestroyWindow(dialogWindow);
    return true;
  });
  EXPECT_EQ(d.DoModal(), kIdCancel);
  worker.Join(-1);
  EXPECT_EQ(during, 0);
  // A worker that still holds the handle afterwards reaches nothing.
  std::atomic<intptr_t> after{-1};
  std::atomic<bool> posted{true};
  Thread late;
  late.Start([&](const StopToken&) -> uint32_t {
    after = SendWindowMessage(dialogWindow, kMsgCommand, kIdOk);
    posted = PostWindowMessage(dialogWindow, kMsgCommand, kIdOk);
    return 0;
  });
  late.Join(-1);
  EXPECT_EQ(after, 0);
  EXPECT_FALSE(posted);
}

TEST_F(DialogTest, HeadlessModalWithoutAScriptEndsWithItsCancelAnswer) {
  AllKindsDialog d;
  EXPECT_EQ(d.DoModal(), kIdCancel);
  EXPECT_EQ(MessageBox(nullptr, "Save changes?", "Norvane", BoxButtons::YesNo), kIdNo);
  EXPECT_EQ(MessageBox(nullptr, "Done.", "Norvane", BoxButtons::Ok), kIdOk);
  ASSERT_EQ(log.size(), 3u);
  EXPECT_NE(log[1].find("Save changes?"), std::string::npos);
}

TEST_F(DialogTest, ModelessDialogIsBuiltOnceAndHidden) {
  AllKindsDialog d;
  ASSERT_TRUE(d.Create());
  Widget* first = d.Window();
  EXPECT_FALSE(first->Visible());
  d.ItemAs<Edit>(kName)->SetText("kept");
  EXPECT_TRUE(d.Create());
  EXPECT_EQ(d.Window(), first);
  EXPECT_EQ(d.ItemAs<Edit>(kName)->Text(), "kept");
  EXPECT_EQ(d.DoModal(), -1);  // a modeless dialog is never run modal
  d.Window()->Show(true);
  d.EndDialog(kIdOk);
  EXPECT_FALSE(d.Window()->Visible());
}

TEST_F(DialogTest, StandardBoxesTakeScriptedAnswers) {
  ScriptAnswer(ModalKind::MessageBox, kIdYes);
  ScriptAnswer(ModalKind::File, kIdOk, "/boards/a.brd");
  ScriptAnswer(ModalKind::Folder, kIdCancel, "/ignored");
  ScriptModal(ModalKind::Colour, 0, [](ModalSession& s) {
    s.colour = 0x00FF8000;
    s.End(kIdOk);
    return true;
  });
  EXPECT_EQ(MessageBox(nullptr, "Overwrite?", "Norvane", BoxButtons::YesNoCancel, BoxIcon::Question), kIdYes);
  std::string path;
  FileDialogOptions o;
  o.filters = {{"Boards", "*.brd"}};
  EXPECT_TRUE(ChooseFile(nullptr, o, path));
  EXPECT_EQ(path, "/boards/a.brd");
  std::string folder = "/start";
  EXPECT_FALSE(ChooseFolder(nullptr, "Pick", folder));
  EXPECT_EQ(folder, "/start");
  uint32_t rgb = 0;
  EXPECT_TRUE(ChooseColour(nullptr, rgb));
  EXPECT_EQ(rgb, 0x00FF8000u);
  EXPECT_TRUE(log.empty());
}

TEST_F(DialogTest, AnOpenDialogGivesSeveralFilesAndASaveAsksBeforeReplacingOne) {
  // Several files at once, in the order chosen; one path a line.
  FileDialogOptions open;
  open.multiple = true;
  std::string asked;
  ScriptModal(ModalKind::File, 0, [&](ModalSession& s) {
    asked = s.window->Prop("multiple");
    s.answer = "/tmp/a.pdf\n/tmp/b c.txt\n\n/tmp/d";
    s.End(kIdOk);
    return true;
  });
  std::vector<std::string> paths;
  ASSERT_TRUE(ChooseFiles(nullptr, open, paths));
  EXPECT_EQ(asked, "1");
  EXPECT_EQ(paths, (std::vector<std::string>{"/tmp/a.pdf", "/tmp/b c.txt", "/tmp/d"}));
  // Without the option only the first counts.
  open.multiple = false;
  ScriptAnswer(ModalKind::File, kIdOk, "/tmp/a.pdf\n/tmp/b");
  std::string one;
  ASSERT_TRUE(ChooseFile(nullptr, open, one));
  EXPECT_EQ(one, "/tmp/a.pdf");

  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "kit_replace_question";
  std::filesystem::create_directories(folder);
  const std::string existing = (folder / "scheme.qec").string(), fresh = (folder / "new.qec").string();
  { std::ofstream(existing) << "x"; }
  std::filesystem::remove(fresh);
  struct Case {
    const char* what;
    bool prompt;
    std::vector<std::pair<std::string, int32_t>> answers;  // a path from the dialog, then the box's answer (0: none)
    bool chosen;
    const char* result;  // the path taken, "" for none
    size_t boxes;
  } const cases[] = {
      {"a new file: no question", true, {{fresh, 0}}, true, "new.qec", 0},
      {"an existing file, Yes replaces it", true, {{existing, kIdYes}}, true, "scheme.qec", 1},
      {"No shows the dialog again, for a new name", true, {{existing, kIdNo}, {fresh, 0}}, true, "new.qec", 1},
      {"No, then the dialog cancelled: nothing", true, {{existing, kIdNo}, {"", 0}}, false, "", 1},
      {"no prompt asked for: no question", false, {{existing, 0}}, true, "scheme.qec", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetModalState();
    for (const auto& [path, box] : c.answers) {
      ScriptAnswer(ModalKind::File, path.empty() ? kIdCancel : kIdOk, path);
      if (box != 0) ScriptAnswer(ModalKind::MessageBox, box);
    }
    FileDialogOptions save;
    save.save = true;
    save.title = "Export Color";
    save.overwritePrompt = c.prompt;
    std::string path;
    EXPECT_EQ(ChooseFile(nullptr, save, path), c.chosen);
    EXPECT_EQ(std::filesystem::path(path).filename().string(), c.result);
    size_t boxes = 0;
    for (const ShownModal& m : ModalHistory())
      if (m.kind == ModalKind::MessageBox) {
        ++boxes;
        EXPECT_EQ(m.text, "scheme.qec already exists.\nDo you want to replace it?");
      }
    EXPECT_EQ(boxes, c.boxes);
    EXPECT_EQ(PendingScripts(), 0u);
  }
  // A screen whose own dialog asked already: the kit does not ask again.
  ResetModalState();
  ScriptModal(ModalKind::File, 0, [&](ModalSession& s) {
    s.answer = existing;
    s.overwriteAsked = true;
    s.End(kIdOk);
    return true;
  });
  FileDialogOptions save;
  save.save = true;
  save.overwritePrompt = true;
  std::string path;
  EXPECT_TRUE(ChooseFile(nullptr, save, path));
  EXPECT_EQ(ModalHistory().size(), 1u);
  std::filesystem::remove_all(folder);
}

TEST_F(DialogTest, PropertySheetChecksEveryBuiltPageOnOk) {
  AllKindsDialog first, second;
  PropertySheet sheet("Options", nullptr, false, 150);
  sheet.AddPage(&first, "First");
  sheet.AddPage(&second, "Second");
  sheet.SetStartPage(1);
  int32_t step = 0;
  ScriptModal(ModalKind::Dialog, 0, [&](ModalSession& s) {
    if (step++ == 0) {
      EXPECT_EQ(sheet.ActivePage(), 1);
      EXPECT_EQ(first.Window(), nullptr);  // built when first shown
      TestDriver(second).Type(kCount, "0");
      TestDriver(s).Pick(0x3020, 0);
      TestDriver(first).Type(kName, "page1");
      ScriptAnswer(ModalKind::MessageBox, kIdOk);
      TestDriver(s).Press(kIdOk);  // the second page's count fails
      EXPECT_EQ(sheet.ActivePage(), 1);
      TestDriver(second).Type(kCount, "9");
      TestDriver(s).Press(kIdOk);
    }
    return true;
  });
  EXPECT_EQ(sheet.DoModal(), kIdOk);
  EXPECT_EQ(first.v.name, "page1");
  EXPECT_EQ(second.v.count, 9);
}

}  // namespace
}  // namespace qeLibrary::plat::ui

namespace qeLibrary::plat::ui {
namespace {

TEST_F(UiTest, TheInnermostModalIsTheOneWhoseLoopRunsAndAnEndFromOutsideEndsIt) {
  EXPECT_EQ(InnermostModal(), nullptr);
  std::vector<std::string> seen;
  // A box opened from inside another: each is the innermost while it runs;
  // ending it through the pointer (as a screen presenter does) answers.
  ScriptModal(ModalKind::MessageBox, 0, [&](ModalSession& outer) {
    seen.push_back(InnermostModal() == &outer ? "outer" : "?");
    ScriptModal(ModalKind::MessageBox, 0, [&](ModalSession& inner) {
      seen.push_back(InnermostModal() == &inner ? "inner" : "?");
      InnermostModal()->End(kIdNo);
      return true;
    });
    EXPECT_EQ(MessageBox(nullptr, "inner", "t", BoxButtons::YesNo), kIdNo);
    seen.push_back(InnermostModal() == &outer ? "outer again" : "?");
    InnermostModal()->End(kIdRetry);
    return true;
  });
  EXPECT_EQ(MessageBox(nullptr, "outer", "t", BoxButtons::RetryCancel), kIdRetry);
  EXPECT_EQ(seen, (std::vector<std::string>{"outer", "inner", "outer again"}));
  EXPECT_EQ(InnermostModal(), nullptr);
}

}  // namespace
}  // namespace qeLibrary::plat::ui
