// Message boxes, file, folder and colour dialogs and popup menus: native
// modals run inside the kit's modal wait.
#include "gui/presenter_internal.h"

namespace qeLibrary::gui {

// A popup's entries from the kit's description ("item.N" = "id,enabled,
// checked,text", sub entries under "item.N.M").
void FillMenu(wxMenu& menu, const ui::Widget& w, const std::string& prefix) {
  for (int i = 0;; ++i) {
    const std::string key = prefix + std::to_string(i);
    const std::string v = w.Prop(key);
    if (v.empty()) break;
    size_t a = v.find(','), b = v.find(',', a + 1), c = v.find(',', b + 1);
    if (a == std::string::npos || b == std::string::npos || c == std::string::npos) break;
    int id = std::atoi(v.c_str());
    bool enabled = v[a + 1] == '1';
    bool checked = std::atoi(v.c_str() + b + 1) != 0;
    std::string text = v.substr(c + 1);
    if (!w.Prop(key + ".0").empty()) {
      auto* sub = new wxMenu;
      FillMenu(*sub, w, key + ".");
      menu.AppendSubMenu(sub, wxString::FromUTF8(text.c_str()));
    } else if (id == 0 && text.empty()) {
      menu.AppendSeparator();
    } else {
      wxMenuItem* item = menu.Append(WxId(id), wxString::FromUTF8(text.c_str()), wxEmptyString,
                                     checked ? wxITEM_CHECK : wxITEM_NORMAL);
      if (checked) item->Check(true);
      item->Enable(enabled);
    }
  }
}

// --- Who owns a modal --------------------------------------------------------

namespace {

// The kit modals whose windows are native boxes run their own loop in wx;
// the others show a kit window of their own.
bool ShowsKitWindow(const ui::ModalSession& s) {
  return !s.ended && s.window != nullptr && !IsNativeModal(s.window->ClassName());
}

}  // namespace

wxWindow* WxPresenter::ModalOwnerWindow(const ui::ModalSession& session) {
  Impl& m = *impl_;
  const auto shownTop = [&m](ui::Widget* w) -> wxWindow* {
    const ui::Widget* top = w != nullptr ? w->TopLevel() : nullptr;
    if (top == nullptr) return nullptr;
    auto it = m.nodes.find(top->Handle());
    if (it == m.nodes.end() || !it->second.topLevel || it->second.win == nullptr) return nullptr;
    return it->second.win->IsShown() ? it->second.win : nullptr;
  };
  // The innermost modal window under this one: whatever asked, it is the
  // window on top, and a box under it could not be answered.
  const auto& running = ui::RunningModals();
  auto self = std::find(running.begin(), running.end(), &session);
  for (auto it = std::make_reverse_iterator(self); it != running.rend(); ++it)
    if (ShowsKitWindow(**it))
      if (wxWindow* win = shownTop((*it)->window)) return win;
  // The window it was asked from (a modeless dialog's page, a pane).
  if (session.owner != 0)
    if (wxWindow* win = shownTop(ui::Widget::FromHandle(session.owner))) return win;
  // Asked with no owner: the window of ours the user is in.
  if (wxWindow* active = wxGetActiveWindow()) {
    wxWindow* top = wxGetTopLevelParent(active);
    for (const auto& [h, n] : m.nodes)
      if (n.topLevel && n.win == top && top->IsShown()) return top;
  }
  for (const auto& [h, n] : m.nodes)
    if (n.cls == "MainFrame" && n.win != nullptr && n.win->IsShown()) return n.win;
  return nullptr;
}

void WxPresenter::ApplyModalInput() {
  Impl& m = *impl_;
  // wx's own modal loop (a message box, a file dialog) takes the input
  // from every other window itself and gives it back when it ends.
  if (m.runningNative) return;
  // The innermost modal with a kit window of its own decides; a native box
  // about to run over it changes nothing yet.
  const ui::ModalSession* modal = nullptr;
  const auto& running = ui::RunningModals();
  for (auto it = running.rbegin(); it != running.rend() && modal == nullptr; ++it)
    if (ShowsKitWindow(**it)) modal = *it;
  wxWindow* allowed = nullptr;
  if (modal != nullptr)
    if (auto it = m.nodes.find(modal->window->Handle()); it != m.nodes.end()) allowed = it->second.win;
  std::set<wxWindow*> ours;
  for (auto& [h, n] : m.nodes) {
    if (!n.topLevel || n.win == nullptr) continue;
    ours.insert(n.win);
    const ui::Widget* kit = ui::Widget::FromHandle(h);
    const bool want = kit != nullptr && kit->Enabled() && (modal == nullptr || n.win == allowed);
    if (n.win->IsThisEnabled() != want) n.win->Enable(want);
  }
  // Top-level windows wx made for us (a pane floated off the main window).
  if (modal == nullptr) {
    for (auto& held : m.blockedOthers)
      if (held) held->Enable(true);
    m.blockedOthers.clear();
    return;
  }
  for (wxWindow* top : wxTopLevelWindows) {
    if (top == allowed || ours.count(top) != 0 || !top->IsThisEnabled()) continue;
    top->Enable(false);
    m.blockedOthers.emplace_back(top);
  }
}

void WxPresenter::ApplyModalDialog(ui::Widget* w, Node& n, bool shown) {
  GtkWidget* widget = n.win != nullptr ? n.win->GetHandle() : nullptr;
  if (widget == nullptr || !GTK_IS_WINDOW(widget) || n.cls == "MainFrame") return;
  const ui::ModalSession* session = nullptr;
  for (const ui::ModalSession* s : ui::RunningModals())
    if (!s->ended && s->window == w) session = s;
  const bool modal = session != nullptr && shown;
  if (modal == n.modal) return;
  n.modal = modal;
  // Set before the map where it can be: the window manager reads both as
  // the window maps. Over its owner, which the window manager keeps it
  // above; marked modal, so a click on the owner gives it the keyboard
  // (the kit takes the input from the other windows itself, without a
  // GTK grab).
  if (modal)
    if (wxWindow* owner = ModalOwnerWindow(*session);
        owner != nullptr && owner != n.win && GTK_IS_WINDOW(owner->GetHandle()))
      gtk_window_set_transient_for(GTK_WINDOW(widget), GTK_WINDOW(owner->GetHandle()));
  if (!gtk_widget_get_realized(widget)) gtk_widget_realize(widget);
  if (GdkWindow* gdk = gtk_widget_get_window(widget)) gdk_window_set_modal_hint(gdk, modal ? TRUE : FALSE);
  if (modal && n.win->IsShown()) n.win->Raise();
}

// --- Native modals -----------------------------------------------------------

bool WxPresenter::RunNativeModal() {
  Impl& m = *impl_;
  ui::ModalSession* s = ui::InnermostModal();
  if (!s || s->ended || !s->window || m.runningNative) return false;
  ui::Widget* w = s->window;
  if (!IsNativeModal(w->ClassName())) return false;
  // Owned by the modal window it was asked from, not the main window: a
  // box parented on the main window opened behind the dialog that asked
  // for it (the window manager keeps a box above its own parent only).
  wxWindow* parent = ModalOwnerWindow(*s);
  m.runningNative = true;
  intptr_t result = ui::kIdCancel;
  std::string answer;
  uint32_t colour = s->colour;
  bool replaceAsked = false;
  const std::string cls = w->ClassName();
  if (cls == "MessageBox") {
    std::string b = w->Prop("buttons"), icon = w->Prop("icon");
    long style = wxCENTRE;
    if (b == "ok")
      style |= wxOK;
    else if (b == "ok,cancel" || b == "retry,cancel")
      style |= wxOK | wxCANCEL;
    else if (b == "yes,no")
      style |= wxYES_NO;
    else
      style |= wxYES_NO | wxCANCEL;  // yes,no,cancel and abort,retry,ignore
    if (icon == "information")
      style |= wxICON_INFORMATION;
    else if (icon == "warning")
      style |= wxICON_WARNING;
    else if (icon == "error")
      style |= wxICON_ERROR;
    else if (icon == "question")
      style |= wxICON_QUESTION;
    else
      style |= wxICON_NONE;
    wxMessageDialog box(parent, W(w->Text()), W(w->Prop("caption")), style);
    if (b == "retry,cancel") box.SetOKCancelLabels("&Retry", "&Cancel");
    if (b == "abort,retry,ignore") box.SetYesNoCancelLabels("&Abort", "&Retry", "&Ignore");
    int r = box.ShowModal();
    if (b == "abort,retry,ignore") {
      result = r == wxID_YES ? ui::kIdAbort : r == wxID_NO ? ui::kIdRetry : ui::kIdIgnore;
    } else if (b == "retry,cancel") {
      result = r == wxID_OK ? ui::kIdRetry : ui::kIdCancel;
    } else {
      result = r == wxID_OK ? ui::kIdOk : r == wxID_YES ? ui::kIdYes : r == wxID_NO ? ui::kIdNo : ui::kIdCancel;
      if (b == "ok") result = ui::kIdOk;
      if (b == "yes,no" && r != wxID_YES) result = ui::kIdNo;
    }
  } else if (cls == "#32768") {
    // A popup menu at the kit's screen point; the choice is its command id.
    wxWindow* under = nullptr;
    if (s->owner)
      if (auto it = m.nodes.find(s->owner); it != m.nodes.end()) under = it->second.win;
    if (!under) under = parent;
    std::string at = w->Prop("at");
    wxPoint where(std::atoi(at.c_str()), std::atoi(at.c_str() + at.find(',') + 1));
    if (under) {
      wxMenu menu;
      FillMenu(menu, *w, "item.");
      // The kit's screen point comes from the kit's own placing of its
      // windows, which wx lays out differently: the point is taken relative
      // to the owner in the kit and put at that place in the owner on screen.
      wxPoint client = under->ScreenToClient(where);
      if (ui::Widget* owner = s->owner ? ui::Widget::FromHandle(s->owner) : nullptr) {
        const WindowRect model = owner->ScreenRect();
        client = wxPoint(where.x - model.left, where.y - model.top);
      }
      int chosen = under->GetPopupMenuSelectionFromUser(menu, client);
      result = chosen == wxID_NONE ? 0 : KitId(chosen);
    } else {
      result = 0;
    }
  } else if (cls == "FileDialog") {
    bool save = w->Prop("save") == "1";
    std::string filters = w->Prop("filters");
    if (!filters.empty() && filters.back() == '|') filters.pop_back();
    const bool multiple = !save && w->Prop("multiple") == "1";
    // GTK's chooser asks before a save replaces a file, in its own words;
    // where the program wanted that question the kit does not ask again.
    // With a default extension the file written may not be the one typed
    // ("name" writes "name.qec"): GTK would ask about the other file, so
    // the question is left to the kit, which asks about the one written.
    const bool defaultExtension = save && !w->Prop("defaultext").empty();
    long style = save ? (defaultExtension ? wxFD_SAVE : wxFD_SAVE | wxFD_OVERWRITE_PROMPT)
                      : (wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (multiple) style |= wxFD_MULTIPLE;
    wxFileDialog dlg(parent, W(w->Text()), W(w->Prop("folder")), W(w->Prop("file")),
                     filters.empty() ? wxString(wxFileSelectorDefaultWildcardStr) : W(filters), style);
    if (dlg.ShowModal() == wxID_OK) {
      result = ui::kIdOk;
      if (multiple) {
        // One path a line; a name holding a line feed could not be told
        // apart, so such a file is left out.
        wxArrayString paths;
        dlg.GetPaths(paths);
        for (const wxString& p : paths) {
          const std::string path = U(p);
          if (path.find('\n') != std::string::npos) continue;
          answer += (answer.empty() ? "" : "\n") + path;
        }
        if (answer.empty()) result = ui::kIdCancel;
      } else {
        answer = U(dlg.GetPath());
      }
      replaceAsked = save && !defaultExtension;
    }
  } else if (cls == "FolderDialog") {
    wxDirDialog dlg(parent, W(w->Text()), W(w->Prop("folder")));
    if (dlg.ShowModal() == wxID_OK) {
      result = ui::kIdOk;
      answer = U(dlg.GetPath());
    }
  } else {
    wxColourData data;
    data.SetColour(wxColour((colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF));
    wxColourDialog dlg(parent, &data);
    if (dlg.ShowModal() == wxID_OK) {
      wxColour c = dlg.GetColourData().GetColour();
      colour = static_cast<uint32_t>(c.Red()) << 16 | static_cast<uint32_t>(c.Green()) << 8 | c.Blue();
      result = ui::kIdOk;
    }
  }
  m.runningNative = false;
  // The model may have ended the modal meanwhile (its owner went away).
  if (ui::InnermostModal() == s && !s->ended) {
    s->answer = answer;
    s->colour = colour;
    s->overwriteAsked = replaceAsked;
    s->End(result);
  }
  return true;
}

}  // namespace qeLibrary::gui
