// The translator dialogs (Allegro, BoardStation, PADS) opened by the frame's
// export commands over a board, the saved-file box an Allegro export without
// Allegro shows, and the pair-PCB sync option dialog, on the screen: a
// picture of each with every control readable.
#include <filesystem>
#include <algorithm>
#include <fstream>
#include <functional>

#include <wx/app.h>
#include <wx/image.h>
#include <wx/ribbon/buttonbar.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/window.h>

#include "app/qeProgramFrameParts.h"
#include "expect_readable.h"
#include "foundation/qeFileINI.h"
#include "gui/presenter_internal.h"
#include "frame_on_screen.h"
#include "integration/translators/qeTranslatorBrdDlg.h"
#include "integration/translators/qeTranslatorWorkers.h"
#include "platform/ui/controls.h"
#include "platform/ui/driver.h"

namespace qeLibrary::gui {
namespace {

namespace ui = plat::ui;

class TranslatorScreen : public FrameOnScreen {
 protected:
  TranslatorScreen() : FrameOnScreen("translator_screen") {}
  void SetUp() override {
    FrameOnScreen::SetUp();
    // GTK eases a check box into its new state: without the animation the
    // picture shows the state the box has, not the one it comes from.
    g_object_set(gtk_settings_get_default(), "gtk-enable-animations", FALSE, nullptr);
    parts = std::make_unique<qeProgramFrameParts>(*frame);
    frame->SetParts(parts.get());
  }
  void TearDown() override {
    frame->SetParts(nullptr);
    parts.reset();
    FrameOnScreen::TearDown();
  }

  // Saves the picture of the innermost modal dialog once it and its shown
  // controls are on the screen, and checks that it reads well.
  void ShootModal(const std::string& name, const ReadableOptions& options = {}, bool readable = true) {
    ui::ModalSession* session = ui::InnermostModal();
    ASSERT_NE(session, nullptr) << name;
    ui::Widget* w = session->window;
    ASSERT_NE(w, nullptr) << name;
    for (ui::Widget* child : w->Children()) child->Paint();
    wxWindow* window = nullptr;
    ASSERT_TRUE(presenter->ProcessUntil([&] {
      window = presenter->WindowOf(w->Handle());
      if (!WxPresenter::OnScreen(window)) return false;
      for (ui::Widget* child : w->Children())
        if (child->Visible() && !WxPresenter::OnScreen(presenter->WindowOf(child->Handle()))) return false;
      return true;
    })) << name << " did not show";
    // A few rounds more, for the screen to draw the states just set.
    window->Refresh();
    window->Update();
    int rounds = 0;
    presenter->ProcessUntil([&] { return ++rounds > 20; });
    wxImage img = presenter->Capture(window);
    ASSERT_TRUE(img.IsOk()) << name;
    img.SaveFile((BuildFolder() / ("gui_" + name + ".png")).string(), wxBITMAP_TYPE_PNG);
    if (readable) ExpectReadable(*presenter, *w, options);
    // What the screen shows of each check box is its state.
    for (ui::Widget* child : w->Children()) {
      if (auto* box = dynamic_cast<ui::CheckBox*>(child)) {
        EXPECT_EQ(presenter->Observe(child->Handle())["check"], std::to_string(box->Check())) << name << " " << child->Id();
      }
    }
    shots.push_back(name);
  }

  // The button bar of the active page that holds a button.
  wxRibbonButtonBar* RibbonBar(int32_t id) {
    wxWindowList stack = top->GetChildren();
    while (!stack.empty()) {
      wxWindow* w = stack.front();
      stack.pop_front();
      for (wxWindow* child : w->GetChildren()) stack.push_back(child);
      auto* bar = dynamic_cast<wxRibbonButtonBar*>(w);
      if (bar != nullptr && bar->IsShownOnScreen() && bar->GetItemById(WxId(id)) != nullptr) return bar;
    }
    return nullptr;
  }
  // The screen rectangle of a ribbon button of the active page.
  wxRect RibbonButton(int32_t id) {
    if (wxRibbonButtonBar* bar = RibbonBar(id)) {
      const wxRect r = bar->GetItemRect(WxId(id));
      return wxRect(bar->ClientToScreen(r.GetPosition()), r.GetSize());
    }
    return {};
  }
  // Moves the pointer to `at` and waits until it is there.
  void PointAt(wxUIActionSimulator& sim, const wxPoint& at) {
    sim.MouseMove(at);
    presenter->ProcessUntil([&] { return wxGetMousePosition() == at; }, 2000);
  }

  // Clicks at `at` on the screen; while the event loop runs, photographs
  // the modal dialog that the click opens and cancels it. The dialog's
  // caption, or empty when none came up.
  std::string ClickAndShoot(const wxPoint& at, const std::string& shot, const ReadableOptions& options = {}) {
    wxUIActionSimulator sim;
    PointAt(sim, at);
    std::string caption;
    bool done = false, inside = false;
    wxTimer poll;
    poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
      ui::ModalSession* s = ui::InnermostModal();
      if (inside || done || s == nullptr || s->window == nullptr) return;
      inside = true;
      caption = s->window->Text();
      ShootModal(shot, options);
      if ((s = ui::InnermostModal()) != nullptr) s->dialog->OnCancel();
      done = true;
      inside = false;
    });
    poll.Start(50);
    sim.MouseClick();
    EXPECT_TRUE(presenter->ProcessUntil([&] { return done && ui::InnermostModal() == nullptr; }, 20000)) << shot;
    poll.Stop();
    return caption;
  }

  std::unique_ptr<qeProgramFrameParts> parts;
  std::vector<std::string> shots;
};

TEST_F(TranslatorScreen, ExportCommandsOpenTheTranslatorsAndAnAllegroExportShowsTheSavedFileBox) {
  ASSERT_NE(ShowBoard(), nullptr);
  Settle();
  ::unsetenv("CDSROOT");
  ::unsetenv("SIGRITY_EDA_DIR");
  const std::string out = (tmp / "export").string();
  std::filesystem::create_directories(out);
  // BoardStation and PADS: shown and cancelled.
  for (const auto& [command, name] : {std::pair<int32_t, const char*>{1113, "translator_boardstation"},
                                      std::pair<int32_t, const char*>{1115, "translator_pads"}}) {
    wxTheApp->CallAfter([&, name = std::string(name)] {
      ShootModal(name);
      if (ui::ModalSession* s = ui::InnermostModal()) s->dialog->OnCancel();
    });
    ASSERT_TRUE(app.Execute(command));
  }
  // Allegro: shown, then translated without Allegro: the box names the ZIP.
  std::string boxText;
  wxTheApp->CallAfter([&] {
    ShootModal("translator_allegro");
    auto* dialog = dynamic_cast<qeTranslatorBrdDlg*>(ui::InnermostModal()->dialog);
    ASSERT_NE(dialog, nullptr);
    dialog->SetLocation(out + "/board.brd");
    // The box appears on this thread while the worker waits for it.
    ui::ScriptModal(ui::ModalKind::Dialog, 362, [&](ui::ModalSession& box) {
      // The box's text runs past its right edge by its own design (the
      // message box is checked on its own); its buttons are what counts.
      ShootModal("saved_file_box", {}, false);
      boxText = box.window->Text() + "|" + box.dialog->Item(1585)->Text() + "|" + box.dialog->Item(1591)->Text();
      for (int32_t id : {1585, 1591}) EXPECT_EQ(presenter->Observe(box.dialog->Item(id)->Handle())["visible"], "1");
      ui::TestDriver(*box.dialog).Press(1591);  // Close
      return true;
    });
    ui::TestDriver(*dialog).Press(qeTranslatorBrdDlg::IDC_TRANSLATE);
  });
  ASSERT_TRUE(app.Execute(1288));
  EXPECT_TRUE(std::filesystem::exists(out + "/board.zip"));
  EXPECT_EQ(boxText, "Norvane Editor|Open Folder|Close");
  // The pair-PCB sync dialog, as the sync command opens it.
  wxTheApp->CallAfter([&] {
    ShootModal("pair_pcb_sync", ReadableOptions{1, {1846}, {}});
    ui::TestDriver(*ui::InnermostModal()->dialog).Press(ui::kIdOk);
  });
  int32_t choice = 0;
  EXPECT_TRUE(frame->IntegrationDialogs().RunPairSyncDialog(frame->GetFrameFont(), choice));
  EXPECT_EQ(choice, 1);
  EXPECT_EQ(shots, (std::vector<std::string>{"translator_boardstation", "translator_pads", "translator_allegro",
                                             "saved_file_box", "pair_pcb_sync"}));
}

// The ribbon on the screen as a user meets it: the pair-PCB sync button,
// clicked, opens its dialog over the frame; the Translator button and its
// export entries stay greyed by their update rule (the export commands are
// reached by their command ids only), and a click on it opens nothing.
TEST_F(TranslatorScreen, TheRibbonsSyncButtonOpensItsDialogAndTheTranslatorButtonStaysGreyed) {
  const std::string board = std::string(norvane_source_dir()) + "/tests/formats/qea/data/board.qea";
  // Two views of one board file, the file named as the pair's target: the
  // sync command finds its pair; the site's script is a file in the
  // program folder (never run: the dialog is cancelled).
  ASSERT_NE(ShowBoard(), nullptr);
  ASSERT_NE(ShowBoard(), nullptr);
  frame->SetPairTargetFile(board.c_str());
  const std::string settings = (tmp / "norvane.ini").string(), script = (tmp / "sync.sh").string();
  std::ofstream(script) << "#!/bin/sh\n";
  frame->Settings().SetPath(settings.c_str());
  ASSERT_TRUE(qeWriteProfileString(settings.c_str(), CMainFrame::kPairSection, CMainFrame::kPairScriptKey,
                                   script.c_str()));
  ui::Ribbon* ribbon = frame->GetRibbon();
  auto showPage = [&](const char* category, int32_t button) {
    EXPECT_TRUE(ribbon->SetActiveCategory(ribbon->FindCategory(category)));
    app.UpdatePass();
    wxRect r;
    EXPECT_TRUE(presenter->ProcessUntil([&] { return !(r = RibbonButton(button)).IsEmpty(); })) << button;
    Settle();
    return r;
  };

  const wxRect sync = showPage("PXR", 1792);
  ASSERT_TRUE(ribbon->Element(1792)->enabled);
  EXPECT_EQ(ClickAndShoot(sync.GetPosition() + wxPoint(sync.width / 2, sync.height / 2), "ribbon_pair_pcb_sync",
                          ReadableOptions{1, {1846}, {}}),
            "Create PairPCB");
  EXPECT_FALSE(frame->IsPairBusy());  // cancelled: nothing started

  const wxRect translator = showPage("Tools", 1250);
  for (int32_t id : {1250, 1283, 1288, 1113, 1115}) EXPECT_FALSE(ribbon->Element(id)->enabled) << id;
  wxImage shot = presenter->Capture(top);
  ASSERT_TRUE(shot.IsOk());
  shot.SaveFile((BuildFolder() / "gui_ribbon_translator_greyed.png").string(), wxBITMAP_TYPE_PNG);
  // The greyed button reads as greyed: its darkest pixel is far lighter
  // than the black of an enabled button beside it.
  const wxRect compare = RibbonButton(1135);
  const wxPoint origin = WxPresenter::ScreenRect(top).GetPosition();
  auto darkest = [&](const wxRect& r) {
    int least = 255;
    for (int y = r.y; y < r.GetBottom(); ++y)
      for (int x = r.x; x < r.GetRight(); ++x) {
        const int px = x - origin.x, py = y - origin.y;
        if (px < 0 || py < 0 || px >= shot.GetWidth() || py >= shot.GetHeight()) continue;
        least = std::min(least, (shot.GetRed(px, py) + shot.GetGreen(px, py) + shot.GetBlue(px, py)) / 3);
      }
    return least;
  };
  EXPECT_LT(darkest(compare), 60);
  EXPECT_GT(darkest(translator), 100);
  wxUIActionSimulator sim;
  // The pointer over an enabled button lights it; over the greyed one not.
  ASSERT_TRUE(ribbon->Element(1135)->enabled);
  wxRibbonButtonBar* bar = RibbonBar(1250);
  ASSERT_NE(bar, nullptr);
  PointAt(sim, compare.GetPosition() + wxPoint(compare.width / 2, compare.height / 2));
  EXPECT_TRUE(presenter->ProcessUntil([&] { return bar->GetHoveredItem() == bar->GetItemById(WxId(1135)); }, 2000));
  // Its drop-down arrow (the right end of a small hybrid button) and its
  // face: neither opens anything.
  PointAt(sim, translator.GetPosition() + wxPoint(translator.width - 4, translator.height / 2));
  presenter->ProcessUntil([] { return false; }, 200);
  EXPECT_EQ(bar->GetHoveredItem(), nullptr);
  sim.MouseClick();
  PointAt(sim, translator.GetPosition() + wxPoint(translator.width / 3, translator.height / 2));
  sim.MouseClick();
  bool opened = false;
  presenter->ProcessUntil([&] { return (opened = ShownPopupMenu() != nullptr || ui::InnermostModal() != nullptr); },
                          1000);
  EXPECT_FALSE(opened);
  EXPECT_EQ(shots, (std::vector<std::string>{"ribbon_pair_pcb_sync"}));
}

}  // namespace
}  // namespace qeLibrary::gui
