// Docking panes, the document area with its pages, and property lists in wx.
#include <wx/srchctrl.h>

#include "gui/background_picture.h"
#include "gui/presenter_internal.h"

namespace qeLibrary::gui {

// The document area: a notebook whose splits are the tab groups.
void WxPresenter::BuildMdiClient(ui::Widget* w, Node& n, Node* pn) {
  const WindowHandle h = w->Handle();
  auto kit = [h]() { return ui::Widget::FromHandle(h); };
  auto* nb = new wxAuiNotebook(pn->body, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                               wxAUI_NB_DEFAULT_STYLE | wxAUI_NB_CLOSE_ON_ALL_TABS);
  pn->aui->AddPane(nb, wxAuiPaneInfo().Name("mdi").CenterPane());
  n.win = nb;
  n.content = nb;
  nb->Bind(wxEVT_AUINOTEBOOK_PAGE_CLOSE, Guard([this](wxAuiNotebookEvent& e) {
             e.Veto();  // the model closes its frame (or refuses)
             auto* book = dynamic_cast<wxAuiNotebook*>(e.GetEventObject());
             wxWindow* page = book ? book->GetPage(static_cast<size_t>(e.GetSelection())) : nullptr;
             if (auto* cf = impl_->KitShownBy<ui::ChildFrame>(page)) cf->Close();
           }));
  // A right click on a tab: that tab becomes the active one and the main
  // frame shows its tab menu.
  nb->Bind(wxEVT_AUINOTEBOOK_TAB_RIGHT_UP, Guard([this, kit](wxAuiNotebookEvent& e) {
             auto* client = dynamic_cast<ui::MDIClient*>(kit());
             // The tab row's own event passes on to the notebook, which
             // sends it again as its own with the page's index.
             auto* book = dynamic_cast<wxAuiNotebook*>(e.GetEventObject());
             if (!client || !book || e.GetSelection() < 0) {
               e.Skip();
               return;
             }
             wxWindow* page = book->GetPage(static_cast<size_t>(e.GetSelection()));
             if (auto* cf = impl_->KitShownBy<ui::ChildFrame>(page); cf && cf != client->Active())
               client->Activate(cf);
             const wxPoint at = wxGetMousePosition();
             client->ShowTabMenu(at.x, at.y);
           }),
           nb->GetId());
  nb->Bind(wxEVT_AUINOTEBOOK_PAGE_CHANGED, Guard([this, kit](wxAuiNotebookEvent& e) {
             auto* client = dynamic_cast<ui::MDIClient*>(kit());
             auto* book = dynamic_cast<wxAuiNotebook*>(e.GetEventObject());
             if (!client || !book || e.GetSelection() < 0) return;
             wxWindow* page = book->GetPage(static_cast<size_t>(e.GetSelection()));
             if (auto* cf = impl_->KitShownBy<ui::ChildFrame>(page); cf && cf != client->Active())
               client->Activate(cf);
           }));
}

// A docking pane: an AUI pane on the side the model gives.
void WxPresenter::BuildPane(ui::Widget* w, Node& n, Node* pn) {
  const WindowHandle h = w->Handle();
  auto* panel = new wxPanel(pn->body);
  auto* pane = dynamic_cast<ui::Pane*>(w);
  wxAuiPaneInfo info;
  info.Name("pane" + W(I(h))).Caption(W(w->Text())).CloseButton(true).BestSize(200, 200);
  if (pane) {
    switch (pane->Side()) {
      case ui::DockSide::Left:
        info.Left();
        break;
      case ui::DockSide::Right:
        info.Right();
        break;
      case ui::DockSide::Top:
        info.Top();
        break;
      case ui::DockSide::Bottom:
        info.Bottom();
        break;
      case ui::DockSide::Floating:
        info.Left();
        break;
      case ui::DockSide::Centre:
        info.Center();
        break;
    }
  }
  pn->aui->AddPane(panel, info);
  n.win = panel;
  n.content = panel;
  // The pane lays out its own children: every new client size goes to it
  // (queued, since the docking layout runs in the middle of a sync).
  panel->Bind(wxEVT_SIZE, Guard([h, panel](wxSizeEvent& e) {
                e.Skip();
                const wxSize s = panel->GetClientSize();
                if (s.x <= 0 || s.y <= 0) return;
                plat::PostWindowMessage(h, ui::kMsgSize, 0,
                                        static_cast<intptr_t>(std::min(s.x, 0xFFFF)) |
                                            static_cast<intptr_t>(std::min(s.y, 0xFFFF)) << 16);
              }));
}

// The document area with no document gives its place to a pane docked in
// the centre (the start page): a side pane beside it kept its own width and
// left the rest of the area an empty grey notebook. With a document, or
// with no such pane shown, the area shows again. Then the layout runs.
void UpdateDocking(wxAuiManager& aui) {
  wxAuiPaneInfo& area = aui.GetPane("mdi");
  if (area.IsOk()) {
    bool standIn = false;
    wxAuiPaneInfoArray& panes = aui.GetAllPanes();
    for (size_t i = 0; i < panes.GetCount(); ++i) {
      const wxAuiPaneInfo& p = panes.Item(i);
      if (p.window != area.window && p.IsShown() && p.IsDocked() && p.dock_direction == wxAUI_DOCK_CENTER)
        standIn = true;
    }
    auto* book = dynamic_cast<wxAuiNotebook*>(area.window);
    const bool empty = book != nullptr && book->GetPageCount() == 0;
    area.Show(!(empty && standIn));
  }
  aui.Update();
}

namespace {

// A page of the document area. The notebook gives the keyboard to a page it
// selects (its first one when it is added) through SetFocus, which would
// activate the main window under the window the user is in.
class DocumentPage : public wxPanel {
 public:
  explicit DocumentPage(wxWindow* parent) : wxPanel(parent) {}
  void SetFocus() override {
    if (InInactiveWindow(this))
      FocusWithoutActivating(this);
    else
      wxPanel::SetFocus();
  }
};

}  // namespace

// A document window: a page of the document area's notebook.
void WxPresenter::BuildMdiChild(ui::Widget* w, Node& n, Node* pn) {
  auto* nb = dynamic_cast<wxAuiNotebook*>(pn->content);
  if (!nb) return;
  auto* page = new DocumentPage(nb);
  page->SetSizer(new wxBoxSizer(wxVERTICAL));
  nb->AddPage(page, W(w->Text().empty() ? std::string(" ") : w->Text()), false);
  n.win = page;
  n.content = page;
}

void WxPresenter::ApplyPane(ui::Widget* w, Node& n) {
  Impl& m = *impl_;
  wxWindow* win = n.win;
  const bool visible = w->Visible();
  for (auto& [fh, fnode] : m.nodes) {
    if (!fnode.aui) continue;
    wxAuiPaneInfo& info = fnode.aui->GetPane(win);
    if (!info.IsOk()) continue;
    info.Caption(W(w->Text())).Show(visible);
    if (auto* pane = dynamic_cast<ui::Pane*>(w)) {
      switch (pane->Side()) {
        case ui::DockSide::Left:
          info.Left().Dock();
          break;
        case ui::DockSide::Right:
          info.Right().Dock();
          break;
        case ui::DockSide::Top:
          info.Top().Dock();
          break;
        case ui::DockSide::Bottom:
          info.Bottom().Dock();
          break;
        case ui::DockSide::Floating:
          info.Float();
          break;
        case ui::DockSide::Centre:
          info.Center().Dock();
          break;
      }
      // A pane may ask for an outer dock layer (a strip along the frame's
      // edge beside the other panes) and to go without its caption bar.
      if (const int layer = std::atoi(w->Prop("dock.layer").c_str()); layer > 0) info.Layer(layer);
      if (w->Prop("caption.bar") == "0") info.CaptionVisible(false).CloseButton(false);
      // A pane's size holds its caption, as the program's sizes are meant:
      // docked along the top or the bottom, the caption bar above the
      // window takes its share of the height (the output pane showed a
      // caption's height more than it was given).
      const bool across = pane->Side() == ui::DockSide::Left || pane->Side() == ui::DockSide::Right ||
                          pane->Side() == ui::DockSide::Centre;
      if (across) {
        info.BestSize(pane->Size(), -1);
      } else {
        const int caption = info.HasCaption() ? fnode.aui->GetArtProvider()->GetMetric(wxAUI_DOCKART_CAPTION_SIZE) : 0;
        info.BestSize(-1, std::max(1, pane->Size() - caption));
      }
      // A pane whose content needs its whole size keeps it.
      if (const int least = std::atoi(w->Prop("minsize").c_str()); least > 0) {
        if (across)
          info.MinSize(least, -1);
        else
          info.MinSize(-1, least);
      }
    }
  }
  return;
}

void WxPresenter::ApplyMdiClient(ui::Widget* w, Node& n) {
  wxWindow* win = n.win;
  auto* nb = dynamic_cast<wxAuiNotebook*>(win);
  auto* client = dynamic_cast<ui::MDIClient*>(w);
  if (!nb || !client) return;
  ShowBackgroundPicture(nb, client->Prop("background"), client->BackgroundPictureData());
  // Back to one group: every page returns to a single tab row (removed
  // and added again, the notebook drops its emptied splits).
  if (client->GroupCount() <= 1 && !n.splitFrames.empty()) {
    n.splitFrames.clear();
    std::vector<std::pair<wxWindow*, wxString>> pages;
    for (size_t i = 0; i < nb->GetPageCount(); ++i) pages.emplace_back(nb->GetPage(i), nb->GetPageText(i));
    for (auto& [page, text] : pages) nb->RemovePage(static_cast<size_t>(nb->GetPageIndex(page)));
    for (auto& [page, text] : pages) nb->AddPage(page, text, false);
  }
  // The tab groups: each group after the first is a split of the notebook.
  for (int32_t g = 1; g < client->GroupCount(); ++g) {
    auto frames = client->Group(g);
    if (frames.empty()) continue;
    WindowHandle first = frames.front()->Handle();
    if (n.splitFrames.count(first)) continue;
    wxWindow* page = WindowOf(first);
    int index = page ? nb->GetPageIndex(page) : wxNOT_FOUND;
    if (index == wxNOT_FOUND) continue;
    n.splitFrames.insert(first);
    nb->Split(static_cast<size_t>(index), client->Vertical() ? wxRIGHT : wxBOTTOM);
  }
  if (ui::ChildFrame* active = client->Active()) {
    wxWindow* page = WindowOf(active->Handle());
    int index = page ? nb->GetPageIndex(page) : wxNOT_FOUND;
    if (index != wxNOT_FOUND && nb->GetSelection() != index) nb->SetSelection(static_cast<size_t>(index));
  }
  return;
}

void WxPresenter::ApplyMdiChild(ui::Widget* w, Node& n) {
  wxWindow* win = n.win;
  if (auto* nb = dynamic_cast<wxAuiNotebook*>(win->GetParent())) {
    int index = nb->GetPageIndex(win);
    std::string title = w->Text().empty() ? std::string(" ") : w->Text();
    if (index != wxNOT_FOUND && U(nb->GetPageText(static_cast<size_t>(index))) != title)
      nb->SetPageText(static_cast<size_t>(index), W(title));
  }
  return;
}

namespace {

// Keeps the rows whose name holds the text (any case); groups stay. The
// walk goes through the tree itself, hidden rows included.
void FilterRows(wxPropertyGrid& pg, wxPGProperty* parent, const wxString& wanted) {
  for (unsigned i = 0; i < parent->GetChildCount(); ++i) {
    wxPGProperty* prop = parent->Item(i);
    if (prop->IsCategory()) {
      FilterRows(pg, prop, wanted);
      continue;
    }
    const bool keep = wanted.empty() || prop->GetLabel().Lower().Contains(wanted);
    pg.HideProperty(prop, !keep, wxPG_DONT_RECURSE);
  }
}

void FilterProperties(wxPropertyGrid& pg, const wxString& text) { FilterRows(pg, pg.GetRoot(), text.Lower()); }

// GTK's search field shows its clear icon while it holds text and drops it
// when emptied, but wx's container does not lay it out again: the icon
// kept the place of the old layout and was drawn with a negative size (GTK
// said so on stderr at every paint). The field is laid out again, in its
// place, after each change of its text.
void ReallocateIcons(wxSearchCtrl* box) {
  GtkWidget* w = box->GetHandle();
  GtkAllocation a;
  gtk_widget_get_allocation(w, &a);
  gtk_widget_queue_allocate(w);
  gtk_widget_size_allocate(w, &a);
}

}  // namespace

// The list's search box: a field of the presenter's own over the rows,
// which give it its height.
void WxPresenter::ApplyPropertySearch(ui::PropertyList& list, wxPropertyGrid& pg) {
  wxWindow* parent = pg.GetParent();
  if (!list.SearchEnabled() || parent == nullptr) return;
  const wxString name = "qe-prop-search-" + W(I(reinterpret_cast<intptr_t>(&pg)));
  auto* box = dynamic_cast<wxSearchCtrl*>(parent->FindWindow(name));
  if (box == nullptr) {
    box = new wxSearchCtrl(parent, wxID_ANY);
    box->SetName(name);
    box->SetDescriptiveText(W(list.SearchPrompt()));
    box->ShowCancelButton(true);
    wxPropertyGrid* grid = &pg;
    box->Bind(wxEVT_TEXT, [grid, box](wxCommandEvent&) {
      FilterProperties(*grid, box->GetValue());
      ReallocateIcons(box);
    });
    // Emptying the field by its button shows every row again.
    box->Bind(wxEVT_SEARCHCTRL_CANCEL_BTN, [grid, box](wxCommandEvent&) {
      box->ChangeValue("");
      FilterProperties(*grid, "");
      ReallocateIcons(box);
    });
  }
  const wxRect r = pg.GetRect();
  const int h = box->GetBestSize().y;
  box->Show(pg.IsShown() && r.height > 2 * h);
  if (box->IsShown()) {
    box->SetSize(r.x, r.y, r.width, h);
    pg.SetSize(r.x, r.y + h, r.width, r.height - h);
  }
  FilterProperties(pg, box->GetValue());
}

void WxPresenter::ApplyProperties(ui::PropertyList& list, wxPropertyGrid& pg, Node& n) {
  std::string sig;
  for (const auto& [isGroup, index] : list.TopLevel()) sig += (isGroup ? "G" : "T") + I(index) + ";";
  for (int32_t g = 0; g < list.GroupCount(); ++g) sig += "G" + list.GroupName(g) + ";";
  for (int32_t id = 1; id <= list.Count(); ++id) {
    sig += I(id) + ":" + I(list.GroupOf(id)) + ":" + I(static_cast<int>(list.Kind(id))) + ":" + list.Name(id) + ":" +
           I(list.Flags(id)) + ":";
    for (const std::string& o : list.Options(id)) sig += o + "|";
  }
  if (sig != n.signature) {
    n.signature = sig;
    pg.Clear();
    std::vector<wxPGProperty*> groups(static_cast<size_t>(list.GroupCount()), nullptr);
    std::vector<wxPGProperty*> rows(static_cast<size_t>(list.Count()) + 1, nullptr);
    auto makeRow = [&](int32_t id) -> wxPGProperty* {
      wxString name = "p" + W(I(id));
      wxString label = W(list.Name(id));
      wxPGProperty* p = nullptr;
      switch (list.Kind(id)) {
        case ui::PropertyKind::Options: {
          wxArrayString choices;
          for (const std::string& o : list.Options(id)) choices.Add(W(o));
          if (list.Flags(id) & ui::kPropFreeText)
            p = new wxEditEnumProperty(label, name, choices, wxArrayInt(), W(list.Value(id)));
          else
            p = new wxEnumProperty(label, name, choices);
          break;
        }
        case ui::PropertyKind::Colour:
          if (list.Options(id).empty()) {
            p = new wxColourProperty(label, name);
          } else {
            // A colour with automatic entries ("No Line"): the entries, the
            // colour typed as #RRGGBB, and "Other..." for the chooser.
            wxArrayString choices;
            for (const std::string& o : list.Options(id)) choices.Add(W(o));
            if (list.Flags(id) & ui::kPropOtherColour) choices.Add("Other...");
            p = new wxEditEnumProperty(label, name, choices, wxArrayInt(), W(list.Value(id)));
          }
          break;
        case ui::PropertyKind::Bool:
          p = new wxBoolProperty(label, name);
          p->SetAttribute(wxPG_BOOL_USE_CHECKBOX, true);
          break;
        default:
          p = new wxStringProperty(label, name);
          break;
      }
      return p;
    };
    // Groups and rows of no group stand on the top level in the order they
    // were added (a row of no group separates two groups); the grouped rows
    // go into their groups.
    for (const auto& [isGroup, index] : list.TopLevel()) {
      if (isGroup)
        groups[static_cast<size_t>(index)] =
            pg.AppendIn(pg.GetRoot(), new wxPropertyCategory(W(list.GroupName(index)), "g" + W(I(index))));
      else
        rows[static_cast<size_t>(index)] = pg.AppendIn(pg.GetRoot(), makeRow(index));
    }
    for (int32_t id = 1; id <= list.Count(); ++id) {
      int32_t group = list.GroupOf(id);
      if (group >= 0 && group < static_cast<int32_t>(groups.size()) && groups[static_cast<size_t>(group)])
        rows[static_cast<size_t>(id)] = pg.AppendIn(groups[static_cast<size_t>(group)], makeRow(id));
    }
    for (int32_t id = 1; id <= list.Count(); ++id) {
      wxPGProperty* p = rows[static_cast<size_t>(id)];
      if (!p) continue;
      if (list.Flags(id) & ui::kPropReadOnly) p->ChangeFlag(wxPG_PROP_READONLY, true);
      if (list.Flags(id) & ui::kPropDisabled) pg.EnableProperty(p, false);
    }
  }
  if (list.NameWidth() > 0) {
    // The program keeps the names column at its own share of the width.
    pg.SetWindowStyleFlag(pg.GetWindowStyleFlag() & ~wxPG_SPLITTER_AUTO_CENTER);
    if (pg.GetSplitterPosition() != list.NameWidth()) {
      if (auto* kept = dynamic_cast<KitPropertyGrid*>(&pg))
        kept->KeepSplitterAt(list.NameWidth());
      else
        pg.SetSplitterPosition(list.NameWidth());
    }
  }
  for (int32_t id = 1; id <= list.Count(); ++id) {
    wxPGProperty* p = pg.GetPropertyByName("p" + W(I(id)));
    if (!p) continue;
    const std::string v = list.Value(id);
    switch (list.Kind(id)) {
      case ui::PropertyKind::Colour:
        if (dynamic_cast<wxEditEnumProperty*>(p) != nullptr) {
          p->SetValueFromString(W(v));
          if (v.size() == 7) p->SetBackgroundColour(wxColour(W(v)));
        } else if (v.size() == 7) {
          p->SetValue(WXVARIANT(wxColour(W(v))));
        }
        break;
      case ui::PropertyKind::Bool:
        p->SetValue(wxVariant(v == "1"));
        break;
      case ui::PropertyKind::Options:
        if (list.Flags(id) & ui::kPropFreeText) {
          p->SetValueFromString(W(v));
        } else {
          auto opts = list.Options(id);
          auto at = std::find(opts.begin(), opts.end(), v);
          if (at != opts.end()) p->SetValue(wxVariant(static_cast<long>(at - opts.begin())));
        }
        break;
      default:
        p->SetValue(wxVariant(W(v)));
        break;
    }
  }
  ApplyPropertySearch(list, pg);
  for (int32_t g = 0; g < list.GroupCount(); ++g) {
    wxPGProperty* cat = pg.GetPropertyByName("g" + W(I(g)));
    bool open = list.Prop("group." + I(g)).starts_with("1,");
    if (cat && cat->IsExpanded() != open) {
      if (open)
        pg.Expand(cat);
      else
        pg.Collapse(cat);
    }
  }
}

}  // namespace qeLibrary::gui
