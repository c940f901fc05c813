// The backstage's Info, Open, Save As and Share Package pages on the screen
// in the real frame with a board open: each page readable inside its
// window, and the Info page's "Copy link to clipboard" read back from the
// desktop clipboard.
#include <unistd.h>
#include <wx/window.h>

#include <string>
#include <vector>

#include "expect_readable.h"
#include "frame_on_screen.h"
#include "program_output.h"
#include "gui/desktop.h"
#include "platform/clipboard.h"
#include "platform/ui/controls.h"
#include "platform/ui/ribbon.h"
#include "ui/CBackStageFileInfo.h"
#include "ui/CBackStageFileOpen.h"
#include "ui/CBackStageFileSaveAs.h"
#include "ui/qeBackStagePage.h"

namespace qeLibrary::gui {
namespace {

class BackstagePagesScreen : public FrameOnScreen {
 protected:
  BackstagePagesScreen() : FrameOnScreen("backstage-pages-screen") {}
};

TEST_F(BackstagePagesScreen, TheFourPagesShowReadableInTheBackstageWithABoardOpen) {
  ASSERT_NE(ShowBoard(), nullptr);
  plat::ui::Ribbon* ribbon = frame->GetRibbon();
  ribbon->OpenBackstage();
  struct Shot {
    int32_t position;
    const char* name;
    int32_t place;  // the place chosen before the shot (-1: as the page opens)
  } shots[] = {{0, "info", -1},
               {1, "open", CBackStageFileOpen::kPlaceImport},
               {3, "save_as", -1},
               {3, "save_as_export", CBackStageFileSaveAs::kPlaceExport},
               {5, "share_package", -1}};
  for (const Shot& shot : shots) {
    ribbon->ShowBackstagePage(shot.position);
    auto* page = dynamic_cast<qeBackStagePage*>(ribbon->BackstagePage());
    ASSERT_NE(page, nullptr) << shot.name;
    if (auto* open = dynamic_cast<CBackStageFileOpen*>(page); open && shot.place >= 0)
      open->Places()->Pick(shot.place);
    if (auto* saveAs = dynamic_cast<CBackStageFileSaveAs*>(page); saveAs && shot.place >= 0)
      saveAs->Places()->Pick(shot.place);
    frame->RunUpdateSinks({});
    page->Canvas()->Paint();
    Settle();
    wxWindow* window = presenter->WindowOf(page->Window()->Handle());
    ASSERT_TRUE(WxPresenter::OnScreen(window)) << shot.name;
    ReadableOptions options;
    options.frames = {0};  // the painted ground lies under every control
    ExpectReadable(*presenter, *page->Window(), options);
    // The painted title is dark on the light ground at its place, once the
    // screen shows the page's new ground.
    const wxPoint origin = window->GetScreenPosition() - top->GetScreenPosition();
    auto inked = [&](const wxImage& img) {
      int32_t dark = 0;
      for (int32_t y = 20; y < 54; ++y)
        for (int32_t x = 30; x < 120; ++x) dark += img.GetRed(origin.x + x, origin.y + y) < 100 ? 1 : 0;
      return dark;
    };
    wxImage img;
    presenter->ProcessUntil([&] {
      img = presenter->Capture(top);
      return img.IsOk() && inked(img) > 20;
    });
    ASSERT_TRUE(img.IsOk()) << shot.name;
    img.SaveFile((BuildFolder() / (std::string("gui_backstage_") + shot.name + ".png")).string(), wxBITMAP_TYPE_PNG);
    EXPECT_GT(inked(img), 20) << shot.name << ": the title is not drawn";
  }
  ribbon->CloseBackstage();
}

TEST_F(BackstagePagesScreen, CopyLinkPutsTheWholeProgramPathOnTheDesktopClipboard) {
  if (::access("/usr/bin/xclip", X_OK) != 0) GTEST_SKIP() << "xclip (Debian xclip) is not installed";
  Desktop desktop(*presenter);
  plat::Clipboard::Instance().Reset();
  ASSERT_NE(ShowBoard(), nullptr);
  plat::ui::Ribbon* ribbon = frame->GetRibbon();
  ribbon->OpenBackstage();
  auto* info = dynamic_cast<CBackStagePageInfo*>(ribbon->BackstagePage());
  ASSERT_NE(info, nullptr);
  info->ItemAs<plat::ui::Button>(CBackStagePageInfo::kCopyLinkId)->Click();
  ASSERT_TRUE(presenter->ProcessUntil([&] { return desktop.ClipboardWrites() >= 1; }));
  const std::string got = ReadBack(*presenter, "UTF8_STRING");
  EXPECT_EQ(got, info->ProgramPath());
  EXPECT_EQ(got.substr(got.find_last_of('/') + 1), "test_gui");
  ribbon->CloseBackstage();
  plat::Clipboard::Instance().Reset();
}

}  // namespace
}  // namespace qeLibrary::gui
