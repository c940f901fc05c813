// The running-application popup on the screen over a board: in export mode
// with a PADS Layout row, the question its OK asks before writing into PADS
// Layout, and in import mode the board PADS Layout wrote, opened in a
// window named after the PADS Layout design. A picture of each.
#include <gtk/gtk.h>
#include <sys/stat.h>

#include <wx/app.h>
#include <wx/image.h>
#include <wx/window.h>

#include <filesystem>
#include <string>

#include "frame_on_screen.h"
#include "integration/automation/qePowerPCB.h"
#include "integration/runningapps/qeRunningAppImport.h"
#include "integration/runningapps/qeTranslatorOpenAppDlg.h"
#include "model/qeInstComp.h"
#include "model/qeLibBoard.h"
#include "tests/integration/runningapps/fake_pads_parts.h"

namespace qeLibrary::gui {
namespace {

namespace fs = std::filesystem;

// The native message box shown now, or null.
GtkWidget* ShownMessageDialog() {
  GList* tops = gtk_window_list_toplevels();
  GtkWidget* found = nullptr;
  for (GList* l = tops; l; l = l->next)
    if (GTK_IS_MESSAGE_DIALOG(l->data) && gtk_widget_get_mapped(GTK_WIDGET(l->data))) found = GTK_WIDGET(l->data);
  g_list_free(tops);
  return found;
}

// Waits inside the box's own loop until the box is drawn, saves its
// picture as `file` and answers it with `response`.
struct NativeBoxShot {
  NativeBoxShot(std::string f, int r) : file(std::move(f)), response(r) {}
  std::string file;
  int response;
  int rounds = 0;
  bool saved = false;
  std::string text;
  static gboolean Poll(gpointer self) {
    auto* shot = static_cast<NativeBoxShot*>(self);
    GtkWidget* box = ShownMessageDialog();
    if (box == nullptr || ++shot->rounds < 10) return G_SOURCE_CONTINUE;
    GdkWindow* window = gtk_widget_get_window(box);
    gdk_display_sync(gdk_display_get_default());
    GdkPixbuf* pix = gdk_pixbuf_get_from_window(window, 0, 0, gdk_window_get_width(window), gdk_window_get_height(window));
    if (pix != nullptr) {
      shot->saved = gdk_pixbuf_save(pix, shot->file.c_str(), "png", nullptr, nullptr) != FALSE;
      g_object_unref(pix);
    }
    gchar* text = nullptr;
    g_object_get(box, "text", &text, nullptr);
    shot->text = text != nullptr ? text : "";
    g_free(text);
    gtk_dialog_response(GTK_DIALOG(box), shot->response);
    return G_SOURCE_REMOVE;
  }
};

class PadsImportScreen : public FrameOnScreen {
 protected:
  PadsImportScreen() : FrameOnScreen("pads_import_screen") {}
  void SetUp() override {
    FrameOnScreen::SetUp();
    const std::string base = (tmp / "work").string();
    ::mkdir(base.c_str(), 0700);
    qePowerPCB::SetWorkBaseSource([base] { return base; });
    fs::create_directories(tmp / "designs");
    design = (tmp / "designs" / "board.pcb").string();
  }
  void TearDown() override {
    dialog.reset();
    qePowerPCB::SetWorkBaseSource(nullptr);
    FrameOnScreen::TearDown();
  }
  // Saves the picture of `w` once it is on the screen.
  bool Shoot(plat::ui::Widget& w, const std::string& name) {
    wxWindow* window = nullptr;
    if (!presenter->ProcessUntil([&] {
          window = presenter->WindowOf(w.Handle());
          return WxPresenter::OnScreen(window);
        }))
      return false;
    Settle();
    wxImage img = presenter->Capture(window);
    return img.IsOk() && img.SaveFile((BuildFolder() / ("gui_" + name + ".png")).string(), wxBITMAP_TYPE_PNG);
  }

  std::string design;
  std::unique_ptr<qeTranslatorOpenAppDlg> dialog;
};

TEST_F(PadsImportScreen, ExportAsksBeforeWritingIntoPadsAndImportOpensTheBoardPadsWrote) {
  qePCBView* view = ShowBoard();
  ASSERT_NE(view, nullptr);
  qeTest::BoundPads pads(design);
  // PADS Layout holds the board's first component elsewhere.
  const qeInstComp* first = nullptr;
  const auto& children = view->GetBoardPtr()->GetChildren();
  for (int32_t i = 0; i < children.GetCount() && first == nullptr; ++i)
    first = dynamic_cast<const qeInstComp*>(children.GetAt(i));
  ASSERT_NE(first, nullptr);
  qeTest::FakePadsParts parts(pads.host, pads.pads, 0, 0,
                              {{static_cast<const char*>(first->GetRefDes()), -5000, -5000, 0, 1}});

  dialog = std::make_unique<qeTranslatorOpenAppDlg>(frame.get());
  dialog->m_nMode = qeTranslatorOpenAppDlg::MODE_EXPORT;
  dialog->m_pBoard = view->GetBoardPtr();
  dialog->SetActions(&frame->RunningAppActions());
  ASSERT_TRUE(dialog->Create());
  dialog->Window()->SetRect({420, 250, 1020, 650});
  dialog->Window()->SetText("Export to Running Application");
  auto* process = new qeProcess;
  process->SetKind(kAppKindPads);
  dialog->AppendRow(process, qeFile(design.c_str()), qeString(("PADS Layout - " + design).c_str()));
  ASSERT_TRUE(dialog->SelectRow(0));
  dialog->Window()->Show(true);
  ASSERT_TRUE(Shoot(*dialog->Window(), "pads_export_popup"));

  NativeBoxShot question{(BuildFolder() / "gui_pads_update_question.png").string(), GTK_RESPONSE_YES};
  g_timeout_add(50, &NativeBoxShot::Poll, &question);
  dialog->OnOK();
  EXPECT_TRUE(question.saved);
  EXPECT_EQ(question.text, "Do you want to update parts to PADS?");
  EXPECT_FALSE(pads.Changes("c1").empty());

  // Import mode, with the first board closed: the board PADS Layout writes
  // opens in a window named after the PADS Layout design.
  dialog->m_pBoard = nullptr;
  frame->DestroyDocumentWindow(*view);
  plat::PumpMessages();
  dialog->m_nMode = qeTranslatorOpenAppDlg::MODE_IMPORT;
  dialog->OnOK();
  frame->WaitWhileLoading();
  frame->JoinLoader();
  ASSERT_EQ(frame->ChildFrames().size(), 1u);
  auto* imported = dynamic_cast<qePCBView*>(frame->ChildFrames().back()->GetView());
  ASSERT_NE(imported, nullptr);
  ASSERT_NE(imported->GetBoardPtr(), nullptr);
  EXPECT_EQ(imported->GetInputFile()->GetNativePath(), design);
  EXPECT_EQ(imported->Parent()->Text(), "board.pcb");
  plat::PumpMessages();
  wxWindow* surface = nullptr;
  ASSERT_TRUE(presenter->ProcessUntil([&] {
    surface = presenter->WindowOf(imported->Handle());
    return WxPresenter::OnScreen(surface);
  }));
  imported->OnSize(surface->GetClientSize().x, surface->GetClientSize().y);
  imported->ZoomAll(false);
  imported->Redraw();
  imported->Paint();
  Settle();
  EXPECT_TRUE(Shoot(*frame, "pads_import_board"));
}

}  // namespace
}  // namespace qeLibrary::gui
