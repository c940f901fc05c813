// The "Create Share Package" dialog on screen: the General tab with
// "Encrypt" on and the Signature tab with a logo, each control inside its
// page and its text readable.
#include <unistd.h>
#include <wx/app.h>
#include <wx/image.h>
#include <wx/window.h>

#include <filesystem>

#include "expect_readable.h"
#include "gui_fixture.h"
#include "platform/ui/controls.h"
#include "platform/ui/driver.h"
#include "support/package_dialog_host.h"
#include "support/png_bytes.h"
#include "ui/qeSharePackageGeneralDlg.h"
#include "ui/qeSharePackageSignatureDlg.h"

namespace qeLibrary::gui {

namespace ui = plat::ui;
namespace fs = std::filesystem;

TEST_F(GuiTest, ThePackageDialogShowsBothPages) {
  using G = qeSharePackageGeneralDlg;
  using S = qeSharePackageSignatureDlg;
  ProgramFolder("package_dialog");
  // The default package name is the whole path beside the program, shown in
  // an edit box of fixed width: the program lies in a short folder, so the
  // check of the box does not depend on where the build is.
  const fs::path root = fs::temp_directory_path() / "nv_pkgdlg";
  fs::remove_all(root);
  fs::create_directories(root);
  const std::string previousRegistry = plat::Registry::CurrentUser().File();
  plat::Registry::CurrentUser().UseFile((root / "registry").string());
  qeTest::Save((root / "norvane").string(), "#!PROGRAM", 0755);
  const std::string logo = (root / "logo.png").string();
  // A logo wider than its frame: it shows cut to 600 pixels.
  qeTest::Save(logo, qeTest::SolidPng(700, 47, 0x2050A0));

  GtkWarnings gtk;
  qeTest::DialogHost host((root / "share/").string());
  host.designName = "Demo";
  host.kinds = qeSharePackageHost::OPEN_BOARD | qeSharePackageHost::OPEN_SCHEMATIC;
  host.packageLogo = logo;
  qeSharePackageINI record;
  qeSharePackageSetupDlg dialog(host);
  host.dialog = &dialog;
  dialog.SetProgramPath((root / "norvane").string());
  dialog.SetPackageSettings(&record);
  ASSERT_TRUE(dialog.Create());
  dialog.Window()->SetRect({80, 60, 80 + 632, 60 + 410});
  dialog.SetDesignPath((root / "Demo.brd").string());
  dialog.ResetForShow();
  ui::TestDriver general(dialog.GeneralPage());
  ASSERT_TRUE(general.Press(G::kEncryptId));
  ASSERT_TRUE(general.Press(G::kPasswordCheckId));
  ASSERT_TRUE(general.Type(G::kPasswordId, "secret"));
  ASSERT_TRUE(general.Press(G::kEncryptPropsId));
  ASSERT_TRUE(general.Press(G::kUserSettingId));
  dialog.Window()->Show(true);

  auto shoot = [&](const char* file) {
    wxWindow* top = nullptr;
    EXPECT_TRUE(presenter->ProcessUntil([&] {
      top = presenter->WindowOf(dialog.Window()->Handle());
      return WxPresenter::OnScreen(top);
    }));
    presenter->Sync();
    // The check boxes' own animation ends before the picture is taken.
    presenter->ProcessUntil([] { return false; }, 400);
    if (top == nullptr) return;
    wxImage shot = presenter->Capture(top);
    EXPECT_TRUE(shot.IsOk());
    shot.SaveFile((BuildFolder() / file).string(), wxBITMAP_TYPE_PNG);
  };
  shoot("gui_share_package_general.png");
  EXPECT_EQ(dialog.Window()->Rect().right - dialog.Window()->Rect().left, 639);
  ExpectReadable(*presenter, *dialog.GeneralPage().Window(), {1, {G::kGridId}});
  ExpectReadable(*presenter, *dialog.Window(), {1, {qeSharePackageSetupDlg::kTabId, G::kTemplateId, S::kTemplateId}});

  dialog.ItemAs<ui::TabControl>(qeSharePackageSetupDlg::kTabId)->Pick(1);
  shoot("gui_share_package_signature.png");
  ExpectReadable(*presenter, *dialog.SignaturePage().Window(), {1, {S::kLineId, S::kLogoFrameId, S::kLogoId}});
  wxWindow* picture = presenter->WindowOf(dialog.SignaturePage().Item(S::kLogoId)->Handle());
  ASSERT_NE(picture, nullptr);
  EXPECT_TRUE(picture->IsShown());
  EXPECT_EQ(picture->GetRect().GetWidth(), 600);

  dialog.Window()->Show(false);
  presenter->Sync();
  EXPECT_TRUE(gtk.Lines().empty()) << gtk.Lines().front();
  plat::Registry::CurrentUser().UseFile(previousRegistry);
}

}  // namespace qeLibrary::gui
