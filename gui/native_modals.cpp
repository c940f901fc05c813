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

// --- Native modals -----------------------------------------------------------

bool WxPresenter::RunNativeModal() {
  Impl& m = *impl_;
  ui::ModalSession* s = ui::InnermostModal();
  if (!s || s->ended || !s->window || m.runningNative) return false;
  ui::Widget* w = s->window;
  if (!IsNativeModal(w->ClassName())) return false;
  wxWindow* parent = wxTheApp->GetTopWindow();
  if (parent && !parent->IsShown()) parent = nullptr;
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
