// The running-application dialogs on the screen: the frame's popup with a
// board tool, a schematic tool and a PADS Layout row, each with its
// picture, and the start page's panel with its label and icon on white,
// listing a PADS Layout that runs beside the program.
#include <wx/image.h>
#include <wx/window.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/CDockableStartPage.h"
#include "expect_readable.h"
#include "frame_on_screen.h"
#include "integration/runningapps/qeTranslatorOpenAppDlg.h"
#include "platform/process.h"
#include "platform/process_owner.h"
#include "ui/qeCBCGPGridCtrl.h"
#include "ui/qeStartPageDlg.h"

namespace qeLibrary::gui {
namespace {

namespace fs = std::filesystem;
namespace ui = plat::ui;

class RunningAppsScreen : public FrameOnScreen {
 protected:
  RunningAppsScreen() : FrameOnScreen("running_apps") {}
  void TearDown() override {
    FrameOnScreen::TearDown();
    if (pads) pads->Terminate(1000);
    plat::SetProcessOwnerSource(nullptr);
  }

  // Waits until `w` and its shown children are on the screen, then a few
  // rounds more for them to draw; the picture of `w`, saved as gui_<name>.
  wxImage Shoot(ui::Widget& w, const std::string& name) {
    wxWindow* window = nullptr;
    EXPECT_TRUE(presenter->ProcessUntil([&] {
      app.OnIdle(1);
      window = presenter->WindowOf(w.Handle());
      if (!WxPresenter::OnScreen(window)) return false;
      for (ui::Widget* child : w.Children())
        if (child->Visible() && !WxPresenter::OnScreen(presenter->WindowOf(child->Handle()))) return false;
      return true;
    })) << name << " did not show";
    if (window == nullptr) return {};
    window->Refresh();
    window->Update();
    Settle();
    wxImage img = presenter->Capture(window);
    EXPECT_TRUE(img.IsOk()) << name;
    if (img.IsOk()) img.SaveFile((BuildFolder() / ("gui_" + name + ".png")).string(), wxBITMAP_TYPE_PNG);
    return img;
  }
  // The picture's point at (x, y) of the list's client area.
  static wxPoint InList(WxPresenter& p, ui::Widget& dialog, qeCBCGPGridCtrl& list, int x, int y) {
    return WxPresenter::ScreenRect(p.WindowOf(list.Handle())).GetPosition() -
           WxPresenter::ScreenRect(p.WindowOf(dialog.Handle())).GetPosition() + wxPoint(x, y);
  }
  // Counts the pixels of a 16 x 16 square whose colour `match` takes.
  template <typename F>
  static int Count(const wxImage& img, wxPoint at, F match) {
    int n = 0;
    for (int y = at.y; y < at.y + 16; ++y)
      for (int x = at.x; x < at.x + 16; ++x)
        if (x >= 0 && y >= 0 && x < img.GetWidth() && y < img.GetHeight() &&
            match(img.GetRed(x, y), img.GetGreen(x, y), img.GetBlue(x, y)))
          ++n;
    return n;
  }

  std::unique_ptr<plat::Process> pads;
};

TEST_F(RunningAppsScreen, ThePopupShowsEachRowWithItsPicture) {
  qeTranslatorOpenAppDlg* dialog = frame->GetRunningAppsDialog();
  ASSERT_NE(dialog, nullptr);
  dialog->m_nMode = qeTranslatorOpenAppDlg::MODE_IMPORT;
  struct Row {
    int32_t kind;
    const char* path;
  };
  const Row rows[] = {{kAppKindAllegro, "C:\\designs\\controller\\board.brd"},
                      {kAppKindCapture, "C:\\designs\\controller\\schematic.opj"},
                      {kAppKindPads, "C:\\designs\\power\\supply.pcb"}};
  for (const Row& r : rows) {
    auto* process = new qeProcess;
    process->SetKind(r.kind);
    dialog->AddRow(process, qeFile(r.path), qeString(r.path));
  }
  dialog->FillList();
  dialog->Window()->SetText("Import from Running Applications");
  // Over the middle of the frame, as the program places it.
  dialog->Window()->SetRect({420, 250, 1020, 650});
  dialog->Window()->Show(true);
  const wxImage shot = Shoot(*dialog->Window(), "running_apps_popup");
  ASSERT_TRUE(shot.IsOk());
  ExpectReadable(*presenter, *dialog->Window());
  // Board rows carry the green board, schematic rows the white sheet with
  // a blue wire.
  qeCBCGPGridCtrl& list = *dialog->GetList();
  for (int32_t row = 0; row < 3; ++row) {
    SCOPED_TRACE(row);
    const wxPoint icon =
        InList(*presenter, *dialog->Window(), list, 2, list.HeaderHeight() + row * list.RowHeight() + (list.RowHeight() - 16) / 2);
    const int green = Count(shot, icon, [](int r, int g, int b) { return g > 0x70 && r < 0x50 && b < 0x70; });
    const int blue = Count(shot, icon, [](int r, int g, int b) { return b > 0xA0 && r < 0x40 && g < 0x80; });
    if (rows[row].kind == kAppKindCapture) {
      EXPECT_EQ(green, 0);
      EXPECT_GT(blue, 5);
    } else {
      EXPECT_GT(green, 30);
    }
  }
  EXPECT_EQ(presenter->Observe(dialog->Item(ui::kIdCancel)->Handle())["visible"], "1");
}

TEST_F(RunningAppsScreen, TheStartPageShowsThePanelWithTheRunningPadsLayout) {
  // A PADS Layout of this user holding its design; the frame is made again
  // so that its start page lists it.
  const std::string design = (tmp / "power" / "supply.pcb").string();
  fs::create_directories(tmp / "power");
  std::ofstream(design) << "PADS\n";
  fs::create_directories(tmp / "pads");
  fs::copy_file("/usr/bin/tail", tmp / "pads" / "POWERPCB.EXE");
  pads = std::make_unique<plat::Process>();
  plat::StartOptions quiet;
  quiet.quiet = true;
  ASSERT_TRUE(pads->Start((tmp / "pads" / "POWERPCB.EXE").string(), {"-f", design}, quiet));
  const std::string held = fs::weakly_canonical(design).string();
  for (int i = 0; i < 5000; ++i) {
    const auto open = plat::OpenFilesOf(pads->Id());
    if (std::find(open.begin(), open.end(), held) != open.end()) break;
    std::this_thread::yield();
  }
  const std::vector<int32_t> ours = {plat::CurrentProcessId(), pads->Id()};
  const int64_t me = plat::CurrentUserId();
  plat::SetProcessOwnerSource([ours, me](int32_t p) -> int64_t {
    return std::find(ours.begin(), ours.end(), p) != ours.end() ? me : me + 1;
  });
  frame.reset();
  frame = std::make_unique<CMainFrame>();
  app.SetMainFrame(frame.get());
  ASSERT_EQ(frame->OnCreate(), 0);
  frame->CreateToolDialogs();
  frame->Settings().m_tipAtStartup = true;
  frame->SetRibbonLook(CEditorApp::DEFAULT_THEME);
  frame->SetRect({0, 0, 1440, 900});
  frame->ShowState(plat::ShowMode::Show);
  frame->SetToolMode(CMainFrame::TOOL_SELECT);

  auto* pane = dynamic_cast<CDockableStartPage*>(frame->GetStartPagePane());
  ASSERT_NE(pane, nullptr);
  qeStartPageDlg* page = pane->GetPage();
  ASSERT_NE(page, nullptr);
  ui::Widget* label = page->Window()->FindChild(qeTranslatorOpenAppDlg::IDC_LABEL);
  ASSERT_NE(label, nullptr);
  ui::Widget* panel = label->Parent();
  auto* list = dynamic_cast<qeCBCGPGridCtrl*>(panel->FindChild(qeTranslatorOpenAppDlg::IDC_LIST));
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->DisplayRows().size(), 1u);
  EXPECT_EQ(list->Cell(list->DisplayRows()[0], 0)->text, held);
  const wxImage shot = Shoot(*panel, "running_apps_panel");
  ASSERT_TRUE(shot.IsOk());
  ExpectReadable(*presenter, *panel);
  // The label and its icon show; Cancel and the check box do not.
  EXPECT_EQ(presenter->Observe(label->Handle())["visible"], "1");
  EXPECT_EQ(presenter->Observe(panel->FindChild(qeTranslatorOpenAppDlg::IDC_ICON)->Handle())["visible"], "1");
  EXPECT_NE(presenter->Observe(panel->FindChild(ui::kIdCancel)->Handle())["visible"], "1");
  // The ground right of the label, above the list, is white.
  const int x = 260, y = 10;
  ASSERT_LT(x, shot.GetWidth());
  EXPECT_EQ(shot.GetRed(x, y), 0xFF);
  EXPECT_EQ(shot.GetGreen(x, y), 0xFF);
  EXPECT_EQ(shot.GetBlue(x, y), 0xFF);
  // The PADS Layout row shows the board picture.
  const wxPoint icon = InList(*presenter, *panel, *list, 2, list->HeaderHeight() + (list->RowHeight() - 16) / 2);
  EXPECT_GT(Count(shot, icon, [](int r, int g, int b) { return g > 0x70 && r < 0x50 && b < 0x70; }), 30);
}

}  // namespace
}  // namespace qeLibrary::gui
