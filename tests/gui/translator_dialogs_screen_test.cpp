// The translator dialogs (Allegro, BoardStation, PADS) opened by the frame's
// export commands over a board, the saved-file box an Allegro export without
// Allegro shows, and the pair-PCB sync option dialog, on the screen: a
// picture of each with every control readable.
#include <filesystem>
#include <functional>

#include <wx/app.h>
#include <wx/image.h>
#include <wx/window.h>

#include "app/qeProgramFrameParts.h"
#include "expect_readable.h"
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
    for (ui::Widget* child : w->Children())
      if (auto* box = dynamic_cast<ui::CheckBox*>(child))
        EXPECT_EQ(presenter->Observe(child->Handle())["check"], std::to_string(box->Check())) << name << " " << child->Id();
    shots.push_back(name);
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

}  // namespace
}  // namespace qeLibrary::gui
