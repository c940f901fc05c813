// The gui tests' set-up: wxWidgets started once for the process (the tests
// run under xvfb-run), a clean kit and a fresh presenter per test.
#pragma once

#include <glib.h>
#include <gtk/gtk.h>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/debug.h>
#include <wx/image.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "gui/presenter.h"
#include "platform/registry.h"
#include "platform/ui/widget.h"
#include "platform/window.h"

namespace qeLibrary::gui {

// Counts GTK's warnings and criticals while it lives: a window laid out
// wrongly shows here. Each still goes on to stderr, where the window tests'
// stderr rule fails the test on it whether or not the test reads Lines().
class GtkWarnings {
 public:
  GtkWarnings() {
    id_ = g_log_set_handler("Gtk", static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL),
                            &GtkWarnings::Handle, this);
  }
  ~GtkWarnings() { g_log_remove_handler("Gtk", id_); }
  GtkWarnings(const GtkWarnings&) = delete;
  GtkWarnings& operator=(const GtkWarnings&) = delete;
  const std::vector<std::string>& Lines() const { return lines_; }

 private:
  static void Handle(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer self) {
    static_cast<GtkWarnings*>(self)->lines_.emplace_back(message ? message : "");
    g_log_default_handler(domain, level, message, nullptr);
  }
  guint id_ = 0;
  std::vector<std::string> lines_;
};

// The GTK menu the program has popped up and shows; null when none.
inline GtkWidget* ShownPopupMenu() {
  GList* tops = gtk_window_list_toplevels();
  GtkWidget* found = nullptr;
  for (GList* l = tops; l; l = l->next) {
    GtkWidget* w = GTK_WIDGET(l->data);
    if (!gtk_widget_get_mapped(w) || gtk_window_get_window_type(GTK_WINDOW(w)) != GTK_WINDOW_POPUP) continue;
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(w));
    if (child && GTK_IS_MENU(child)) found = child;
  }
  g_list_free(tops);
  return found;
}

// The labels of a GTK menu's entries, separators left out.
inline std::vector<std::string> MenuLabels(GtkWidget* menu) {
  std::vector<std::string> out;
  GList* items = gtk_container_get_children(GTK_CONTAINER(menu));
  for (GList* l = items; l; l = l->next)
    if (GTK_IS_MENU_ITEM(l->data) && !GTK_IS_SEPARATOR_MENU_ITEM(l->data)) {
      const char* label = gtk_menu_item_get_label(GTK_MENU_ITEM(l->data));
      out.push_back(label ? label : "");
    }
  g_list_free(items);
  return out;
}

class GuiTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static bool started = false;
    if (started) return;
    started = true;
    static char name[] = "test_gui";
    static char* argv[] = {name, nullptr};
    static int argc = 1;
    wxApp::SetInstance(new wxApp);
    ASSERT_TRUE(wxEntryStart(argc, argv)) << "no X display: run under xvfb-run";
    ASSERT_TRUE(wxTheApp->CallOnInit());
    wxInitAllImageHandlers();
    // A wx assertion fails the test instead of opening a box nobody answers.
    wxSetAssertHandler(
        [](const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg) {
          ADD_FAILURE() << "wx assertion " << file << ":" << line << " " << func << ": " << cond << " " << msg;
        });
  }
  void SetUp() override {
    plat::ui::ResetKit();
    plat::SetUiThread();
    plat::ui::SetLogSink([this](const std::string& line) { log.push_back(line); });
    presenter = std::make_unique<WxPresenter>();
  }
  void TearDown() override {
    // Kit windows made by the test are gone by now; the presenter closes
    // whatever it still shows.
    presenter.reset();
    plat::ui::ResetKit();
  }
  // The build folder: tests run in <build>/testwork/gui.
  static std::filesystem::path BuildFolder() { return std::filesystem::current_path().parent_path().parent_path(); }
  // A fresh folder <build>/testwork/gui/<name>/<test> for a test that runs
  // the program: an empty bin folder, and the user's settings kept in a file
  // in it, so no test sees what another left behind, also when the tests of
  // one fixture run side by side.
  static std::filesystem::path ProgramFolder(const std::string& name) {
    namespace fs = std::filesystem;
    std::string test = "test";
    if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info()) test = info->name();
    std::replace(test.begin(), test.end(), '/', '_');
    const fs::path folder = BuildFolder() / "testwork" / "gui" / name / test;
    fs::remove_all(folder);
    fs::create_directories(folder / "bin");
    plat::Registry::CurrentUser().UseFile((folder / "registry").string());
    return folder;
  }

  std::unique_ptr<WxPresenter> presenter;
  std::vector<std::string> log;
};

}  // namespace qeLibrary::gui
