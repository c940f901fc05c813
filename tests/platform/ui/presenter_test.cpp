// The presenter sees every model change: a recording presenter rebuilds a
// mirror equal to the model after each of many random operations. Input
// comes back through the kit, and a worker's send wakes the presenter.
#include <condition_variable>
#include <mutex>
#include <random>

#include "platform/thread.h"
#include "platform/ui/driver.h"
#include "platform/ui/frame.h"
#include "platform/ui/shell.h"
#include "ui_fixture.h"

namespace qeLibrary::plat::ui {
namespace {

using PresenterTest = UiTest;

// Each step draws one operation and then compares the whole mirror with the whole model, so a
// change that never reached the presenter shows at the step that made it and not at the end. The
// widgets live in an inner block: the presenter must outlast them to receive their removal.
TEST_F(PresenterTest, MirrorEqualsTheModelAfterEveryRandomStep) {
  RecordingPresenter presenter;
  SetPresenter(&presenter);
  {
    Widget root("Root", nullptr);
    std::vector<Widget*> live;
    // The seed is fixed and the standard defines the sequence of mt19937, so a failing step number
    // can be reached again on the next run.
    std::mt19937 rng(2812);
    // The modulo needs n above zero, which is why the next draw from live is made only when live
    // is not empty.
    auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
    for (int step = 0; step < 1500; ++step) {
      int op = static_cast<int>(pick(10));
      Widget* w = live.empty() ? nullptr : live[pick(live.size())];
      // One time in three an existing widget becomes the parent, so trees grow deeper than one
      // level and a later removal can take several widgets at once. While live is empty the parent
      // is root.
      Widget* parent = w && pick(3) == 0 ? w : &root;
      // One number from 0 to 5 serves as control id, list index and rectangle offset. Ids
      // therefore repeat, and an index can lie past the end of a short list.
      int32_t n = static_cast<int32_t>(pick(6));
      switch (op) {
        case 0:
          live.push_back(parent->Add<Edit>(parent, n, "e" + IntText(step)));
          break;
        case 1: {
          auto* l = parent->Add<ListBox>(parent, n, pick(2) == 0);
          live.push_back(l);
          break;
        }
        case 2:
          live.push_back(parent->Add<CheckBox>(parent, n, "c", pick(2) == 0));
          break;
        case 3:
          if (w) w->SetText("t" + IntText(step));
          break;
        case 4:
          if (w) w->Enable(pick(2) == 0);
          if (w) w->Show(pick(2) == 0);
          break;
        case 5:
          // The casts make this step do nothing on other kinds of widget; a null w casts to null
          // as well.
          if (auto* l = dynamic_cast<ListBox*>(w)) l->InsertString(n, "i" + IntText(step));
          if (auto* c = dynamic_cast<CheckBox*>(w)) c->Click();
          break;
        case 6:
          if (auto* l = dynamic_cast<ListBox*>(w)) {
            // One time in four the list is emptied as a whole; otherwise item n is deleted,
            // whether or not the list is that long.
            if (pick(4) == 0) l->ResetContent(); else l->DeleteString(n);
          }
          break;
        case 7:
          if (auto* l = dynamic_cast<ListBox*>(w)) l->Pick(n);
          if (w) w->SetFocus();
          break;
        case 8:
          if (w) w->SetRect({n, n, n + 40, n + 20});
          break;
        case 9:
          // Deleting a widget takes its descendants along.
          if (w && w->Parent() && w->Parent()->Remove(w)) {
            // After the removal w and its descendants are gone, but live still holds their
            // addresses. The loop only compares those addresses with the widgets that still exist
            // and never follows them; a stale entry left in live would be used by a later step.
            std::vector<Widget*> keep;
            for (Widget* x : live) {
              bool inside = false;
              for (Widget* y : Widget::All()) inside |= y == x;
              if (inside) keep.push_back(x);
            }
            live.swap(keep);
          }
          break;
      }
      // An assert and not an expect: once mirror and model differ, the following steps would
      // mostly repeat the same difference.
      ASSERT_EQ(presenter.Mirror(), RecordingPresenter::Model()) << "step " << step;
    }
    // Two maps that stay empty would also be equal, so this shows that changes really arrived,
    // more of them than there were steps.
    EXPECT_GT(presenter.Changes(), 1500);
  }
  // Root has just gone out of scope while the presenter was still set, so even the last widgets
  // must have been reported as removed.
  EXPECT_TRUE(presenter.Mirror().empty());
}

// The test takes both ways back from a screen: input handed to a control by its handle, and a
// message posted by another thread that has to call Wake.
TEST_F(PresenterTest, InputComesBackThroughTheKitAndWorkersWakeTheWait) {
  RecordingPresenter presenter;
  SetPresenter(&presenter);
  Widget root("Root", nullptr);
  auto* edit = root.Add<Edit>(&root, 5);
  InputEvent e;
  e.kind = InputEvent::Kind::Char;
  for (char c : std::string("R12")) {
    e.key = c;
    // The three characters go in one by one, so the edit must append each to its text: R, then R1,
    // then R12.
    EXPECT_TRUE(DeliverInput(edit->Handle(), e));
  }
  EXPECT_EQ(presenter.Mirror().at(edit->Handle()).at("text"), "R12");
  // A worker's post reaches the presenter's wait.
  Thread worker;
  worker.Start([&](const StopToken&) -> uint32_t {
    PostWindowMessage(root.Handle(), kMsgUser);
    return 0;
  });
  // Joining first puts the post before the checks; otherwise the counts of wakes and messages
  // would depend on which thread ran first.
  worker.Join(-1);
  EXPECT_EQ(presenter.Wakes(), 1);
  // The wake only announces the message. It stays queued until the UI thread pumps, and there is
  // exactly the one.
  EXPECT_EQ(PumpMessages(), 1);
  // Input to a window that is gone answers nothing.
  WindowHandle gone = edit->Handle();
  root.Remove(edit);
  EXPECT_FALSE(DeliverInput(gone, e));
}

// A presenter with a wait of its own (as a screen's event loop has): only
// its Wake, called when a worker queues a message, ends the wait.
struct OwnWaitPresenter : RecordingPresenter {
  // The timeout is ignored on purpose: if no Wake comes the test hangs here, so a loop that merely
  // polls on a timeout cannot pass.
  void Wait(int64_t) override {
    std::unique_lock<std::mutex> lock(mutex);
    ++waits;
    // Waiting on a count and not on the bare signal keeps a Wake that came before the wait began,
    // and ignores spurious wakeups.
    cv.wait(lock, [&] { return woken > 0; });
    // Each wait uses up one wake, so two wakes let two waits through.
    --woken;
  }
  void Wake() override {
    RecordingPresenter::Wake();
    std::lock_guard<std::mutex> lock(mutex);
    ++woken;
    cv.notify_all();
  }
  std::mutex mutex;
  std::condition_variable cv;
  // Wakes not yet used by a wait; written by the worker's thread and the UI thread, hence under
  // the mutex.
  int32_t woken = 0;
  int32_t waits = 0;
};

// MessageBox runs the script, which starts the worker; the worker's send has to wake the loop out
// of Wait, the handler then runs and sets got, and the next call of the script closes the box.
// Without the wake, neither thread could go on.
TEST_F(PresenterTest, ModalLoopWaitsInThePresenterAndAWorkersSendWakesIt) {
  OwnWaitPresenter presenter;
  SetPresenter(&presenter);
  Widget sink("Sink", nullptr);
  std::atomic<int32_t> got{0};
  // The two numbers prove both directions: 9 travels to the handler as wp, and 5 travels back to
  // the worker as the answer of its send.
  SetWindowHandler(sink.Handle(), [&](WindowHandle, uint32_t m, uintptr_t wp, intptr_t) -> intptr_t {
    if (m == kMsgUser) got = static_cast<int32_t>(wp);
    return 5;
  });
  std::atomic<intptr_t> answer{0};
  Thread worker;
  ScriptModal(ModalKind::MessageBox, 0, [&](ModalSession& s) {
    // The script is called again until it returns true, so the worker is started only on the first
    // call.
    if (!worker.Started())
      worker.Start([&](const StopToken&) -> uint32_t {
        answer = SendWindowMessage(sink.Handle(), kMsgUser, 9);
        return 0;
      });
    // Returning false keeps the box open and lets the loop go back to waiting for the worker's
    // message.
    if (got == 0) return false;
    s.End(kIdOk);
    return true;
  });
  EXPECT_EQ(MessageBox(nullptr, "Wait", "Norvane"), kIdOk);
  // The box may close before the worker has stored the answer of its send, so answer is read only
  // after the join.
  worker.Join(-1);
  EXPECT_EQ(answer, 5);
  // At least one and not exactly one, since how often the loop waits depends on the timing of the
  // threads.
  EXPECT_GE(presenter.waits, 1);
  EXPECT_GE(presenter.Wakes(), 1);
}

TEST_F(PresenterTest, ClassesAreCreatableByName) {
  RegisterRuntimeClass("qeTestPane", [](Widget* parent) { return std::make_unique<Widget>("qeTestPane", parent); });
  Widget root("Root", nullptr);
  // The factory is found by the string alone and gets the parent passed through; a name nobody
  // registered answers null.
  auto made = CreateByClassName("qeTestPane", &root);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->ClassName(), "qeTestPane");
  EXPECT_EQ(made->Parent(), &root);
  EXPECT_EQ(CreateByClassName("qeMissing", &root), nullptr);
}

// The order is app filter, then the target, then its parents outwards, and last the target's own
// input handler. The spies write their names into one shared list, which must be declared before
// them because they hold it by reference.
TEST_F(PresenterTest, PreTranslateChainSeesInputBeforeTheTarget) {
  std::vector<std::string> order;
  struct Spy : Widget {
    Spy(const char* name, Widget* parent, std::vector<std::string>& o, bool take)
        : Widget(name, parent), log(o), consume(take) {}
    bool PreTranslate(const InputEvent&) override {
      log.push_back(ClassName());
      return consume;
    }
    bool OnInput(const InputEvent&) override {
      log.push_back(ClassName() + ".input");
      return true;
    }
    std::vector<std::string>& log;
    bool consume;
  };
  Spy frame("frame", nullptr, order, false);
  Spy dialog("dialog", &frame, order, false);
  Spy control("control", &dialog, order, false);
  // Returning false passes the event on, so the filter only notes that it was asked first.
  int32_t token = AddInputFilter([&](Widget&, const InputEvent&) {
    order.push_back("app");
    return false;
  });
  InputEvent e;
  e.kind = InputEvent::Kind::KeyDown;
  EXPECT_TRUE(DeliverInput(control.Handle(), e));
  EXPECT_EQ(order, (std::vector<std::string>{"app", "control", "dialog", "frame", "control.input"}));
  // With the filter gone, "app" must be missing from the second list.
  RemoveInputFilter(token);
  order.clear();
  // The dialog now takes the event: the frame above it is not asked and the control gets no input,
  // yet the delivery still counts as handled.
  dialog.consume = true;
  EXPECT_TRUE(DeliverInput(control.Handle(), e));
  EXPECT_EQ(order, (std::vector<std::string>{"control", "dialog"}));
  // Mouse input goes to the widget holding the capture.
  order.clear();
  dialog.consume = false;
  // The event is still addressed to the control, but with the capture set its input must end at
  // the frame.
  frame.SetCapture();
  e.kind = InputEvent::Kind::ButtonDown;
  DeliverInput(control.Handle(), e);
  EXPECT_EQ(order.back(), "frame.input");
  // The capture belongs to no single widget, so it is given back before the frame goes out of
  // scope.
  Widget::ReleaseCapture();
}

// A screen whose controls take the pointer themselves offers each event to
// the pre-translate chain once (PreTranslateInput) and lets the control's
// handler give it to the control alone (DispatchInput): a press whose
// pre-translation took the capture still reaches the control it was made
// for, and nobody in the chain sees it twice.
TEST_F(PresenterTest, PointerInputOfferedToTheChainOnceStillReachesItsControl) {
  std::vector<std::string> order;
  struct Spy : Widget {
    Spy(const char* name, Widget* parent, std::vector<std::string>& o) : Widget(name, parent), log(o) {}
    bool PreTranslate(const InputEvent& e) override {
      log.push_back(ClassName());
      // Only a press grabs the capture, so the move sent later cannot change who holds it.
      if (grab && e.kind == InputEvent::Kind::ButtonDown) SetCapture();
      return false;
    }
    bool OnInput(const InputEvent&) override {
      log.push_back(ClassName() + ".input");
      return true;
    }
    std::vector<std::string>& log;
    bool grab = false;
  };
  Spy dialog("dialog", nullptr, order);
  Spy control("control", &dialog, order);
  dialog.grab = true;
  InputEvent press;
  press.kind = InputEvent::Kind::ButtonDown;
  press.button = InputEvent::Button::Right;
  EXPECT_FALSE(PreTranslateInput(dialog.Handle(), press));
  EXPECT_EQ(Widget::Captured(), &dialog);
  // The dialog holds the capture by now, and the press still reaches the control because
  // DispatchInput goes to the handle it is given.
  EXPECT_TRUE(DispatchInput(control.Handle(), press));
  EXPECT_EQ(order, (std::vector<std::string>{"dialog", "control.input"}));
  // From then on the holder's chain: a move offered for the dialog.
  order.clear();
  InputEvent move;
  move.kind = InputEvent::Kind::MouseMove;
  // The move names the control, but the chain starts at the holder of the capture, so only the
  // dialog is logged.
  PreTranslateInput(control.Handle(), move);
  EXPECT_EQ(order, (std::vector<std::string>{"dialog"}));

  // A window that hides lets go of the mouse, held by it or a window in it.
  dialog.Show(true);
  dialog.Show(false);
  EXPECT_EQ(Widget::Captured(), nullptr);
  // The capture now sits in a child, so hiding the dialog has to look at its descendants and not
  // only at itself.
  control.SetCapture();
  dialog.Show(true);
  EXPECT_EQ(Widget::Captured(), &control) << "showing keeps it";
  dialog.Show(false);
  EXPECT_EQ(Widget::Captured(), nullptr);
  Spy other("other", nullptr, order);
  other.SetCapture();
  dialog.Show(false);
  EXPECT_EQ(Widget::Captured(), &other) << "another window's capture stays";
  Widget::ReleaseCapture();
}

TEST_F(PresenterTest, ViewsPresentBitmapsTheTestsCanRead) {
  RecordingPresenter presenter;
  SetPresenter(&presenter);
  Widget root("Root", nullptr);
  Bitmap b;
  b.width = 2;
  b.height = 2;
  // Two by two pixels of four bytes each make 16 bytes, 8 to a row, so the last row in memory
  // starts at byte 8. Its bytes 30, 20, 10 read back as 0x102030: the lowest byte of the value
  // comes first. A column outside the bitmap reads as 0.
  b.pixels.assign(16, 0);
  // Bottom-up rows: (0, 0) is in the last row of memory.
  b.pixels[8] = 0x30;
  b.pixels[9] = 0x20;
  b.pixels[10] = 0x10;
  EXPECT_EQ(b.Pixel(0, 0), 0x102030u);
  EXPECT_EQ(b.Pixel(0, 1), 0u);
  EXPECT_EQ(b.Pixel(5, 0), 0u);
  root.SetRect({0, 0, 10, 10});
  root.Invalidate();
  // Both invalidations are logged, but a single Paint serves them together, and a second Paint
  // finds nothing to do.
  root.InvalidateRect({1, 1, 2, 2});
  EXPECT_EQ(root.InvalidLog().size(), 2u);
  EXPECT_TRUE(root.Paint());
  EXPECT_FALSE(root.Paint());
  EXPECT_EQ(root.PaintCount(), 1);
}

TEST_F(PresenterTest, ShellOpensOnlyWebAddressesAndPassesPathsAsOneArgument) {
  std::vector<std::vector<std::string>> runs;
  // The runner takes the place of starting a program: it only records the arguments, so nothing is
  // opened while the test runs.
  SetShellRunner([&](const std::string& program, const std::vector<std::string>& args) {
    EXPECT_EQ(program, "xdg-open");
    runs.push_back(args);
    return true;
  });
  struct Case {
    const char* address;
    bool opened;
  };
  const Case cases[] = {
      {"https://example.com/help", true}, {"HTTP://example.com", true},
      {"file:///etc/passwd", false},      {"javascript:alert(1)", false},
      {"/usr/bin/xterm", false},          {"http://", false},
      {"https://a.com/x y", false},       {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(OpenAddress(c.address), c.opened);
  }
  EXPECT_EQ(runs.size(), 2u);
  // Eight addresses less the two opened leave six, one log line for each refusal.
  EXPECT_EQ(log.size(), 6u);
  runs.clear();
  // The folder is what stands before the last slash. The space and the semicolon stay inside one
  // argument, so no shell gets to split or interpret them.
  EXPECT_TRUE(ShowInFolder("/boards/my board; rm -rf ~/x.brd"));
  // A name beginning with a dash would be read as an option, hence the "./" put in front.
  EXPECT_TRUE(OpenFile("-n.brd"));
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0], (std::vector<std::string>{"/boards/my board; rm -rf ~"}));
  EXPECT_EQ(runs[1], (std::vector<std::string>{"./-n.brd"}));
  // The runner refers to the local runs, so it must be taken out before the test returns.
  SetShellRunner(nullptr);
}

}  // namespace
}  // namespace qeLibrary::plat::ui
