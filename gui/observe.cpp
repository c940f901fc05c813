// Reading wx back: what the windows show, where they are on the X screen,
// and their pixels.
#include "gui/presenter_internal.h"

namespace qeLibrary::gui {

// --- Reading wx back -----------------------------------------------------------

std::map<std::string, std::string> WxPresenter::Observe(WindowHandle window) const {
  // An unknown handle, or a node whose window is null, gives an empty map, without even the
  // enabled key.
  std::map<std::string, std::string> out;
  auto it = impl_->nodes.find(window);
  if (it == impl_->nodes.end() || !it->second.win) return out;
  const Node& n = it->second;
  wxWindow* win = n.win;
  // Both flags are the window's own: a shown, enabled button inside a hidden or disabled panel
  // still reads 1 and 1. OnScreen is the test that counts the ancestors.
  out["enabled"] = win->IsThisEnabled() ? "1" : "0";
  out["visible"] = win->IsShown() ? "1" : "0";
  if (n.placed || n.topLevel) {
    // A top-level window's rect is in screen coordinates, a placed child's in those of its parent.
    // With neither flag set there is no rect key.
    wxRect r = n.topLevel ? win->GetScreenRect() : win->GetRect();
    out["rect"] = RectText(r);
  }
  // The first branch that fits decides the keys, so a new class derived from one tested here has
  // to come before its base.
  if (n.topLevel) {
    out["text"] = U(win->GetLabel());
  } else if (auto* cb = dynamic_cast<wxCheckBox*>(win)) {
    out["text"] = U(cb->GetLabel());
    // A three-state box gives 0, 1 or 2 (undetermined), a plain one 0 or 1.
    out["check"] = I(cb->Is3State() ? static_cast<int>(cb->Get3StateValue()) : cb->GetValue() ? 1 : 0);
  } else if (auto* rb = dynamic_cast<wxRadioButton*>(win)) {
    out["text"] = U(rb->GetLabel());
    out["check"] = rb->GetValue() ? "1" : "0";
  } else if (auto* link = dynamic_cast<wxHyperlinkCtrl*>(win)) {
    out["text"] = U(link->GetLabel());
  } else if (auto* b = dynamic_cast<wxButton*>(win)) {
    out["text"] = U(b->GetLabel());
  } else if (auto* t = dynamic_cast<wxTextCtrl*>(win)) {
    out["text"] = U(t->GetValue());
  } else if (auto* combo = dynamic_cast<wxBitmapComboBox*>(win)) {
    out["count"] = I(combo->GetCount());
    out["sel"] = I(combo->GetSelection());
    for (unsigned i = 0; i < combo->GetCount(); ++i) out["item." + I(i)] = U(combo->GetString(i));
  } else if (auto* lb = dynamic_cast<wxListBox*>(win)) {
    out["count"] = I(lb->GetCount());
    out["sel"] = I(lb->GetSelection());
    for (unsigned i = 0; i < lb->GetCount(); ++i) out["item." + I(i)] = U(lb->GetString(i));
  } else if (auto* lc = dynamic_cast<wxListCtrl*>(win)) {
    out["rows"] = I(lc->GetItemCount());
    // Starting at -1 includes row 0. With several rows selected only the first is told, with none
    // -1.
    out["sel"] = I(lc->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED));
    for (int r = 0; r < lc->GetItemCount(); ++r)
      for (int c = 0; c < lc->GetColumnCount(); ++c) out["cell." + I(r) + "." + I(c)] = U(lc->GetItemText(r, c));
  } else if (auto* st = dynamic_cast<wxStaticText*>(win)) {
    out["text"] = U(st->GetLabel());
  } else if (auto* sp = dynamic_cast<wxSpinButton*>(win)) {
    out["pos"] = I(sp->GetValue());
    out["range"] = I(sp->GetMin()) + "," + I(sp->GetMax());
  } else if (auto* sl = dynamic_cast<wxSlider*>(win)) {
    out["pos"] = I(sl->GetValue());
    out["range"] = I(sl->GetMin()) + "," + I(sl->GetMax());
  } else if (auto* nb = dynamic_cast<wxNotebook*>(win)) {
    out["sel"] = I(nb->GetSelection());
    for (size_t i = 0; i < nb->GetPageCount(); ++i) out["tab." + I(static_cast<int64_t>(i))] = U(nb->GetPageText(i));
  } else if (auto* gauge = dynamic_cast<wxGauge*>(win)) {
    out["pos"] = I(gauge->GetValue());
  } else if (auto* bar = dynamic_cast<wxRibbonBar*>(win)) {
    for (size_t p = 0; p < bar->GetPageCount(); ++p)
      out["page." + I(static_cast<int64_t>(p))] = U(bar->GetPage(static_cast<int>(p))->GetLabel());
    out["activepage"] = I(bar->GetActivePage());
  } else if (auto* sb = dynamic_cast<wxStatusBar*>(win)) {
    for (int i = 0; i < sb->GetFieldsCount(); ++i) {
      out["field." + I(i)] = U(sb->GetStatusText(i));
      out["width." + I(i)] = I(sb->GetStatusWidth(i));
    }
  } else if (auto* mdi = dynamic_cast<wxAuiNotebook*>(win)) {
    out["pages"] = I(static_cast<int64_t>(mdi->GetPageCount()));
    out["sel"] = I(mdi->GetSelection());
    for (size_t i = 0; i < mdi->GetPageCount(); ++i) out["page." + I(static_cast<int64_t>(i))] = U(mdi->GetPageText(i));
  } else if (auto* tc = dynamic_cast<wxTreeCtrl*>(win)) {
    // Keys carry the number treeItems holds for an item, not its place in the tree. An item that
    // isn't selected has no selected key at all.
    for (auto& [item, id] : n.treeItems) {
      out["item." + I(item)] = U(tc->GetItemText(id));
      if (tc->IsSelected(id)) out["selected." + I(item)] = "1";
    }
  } else if (auto* pg = dynamic_cast<wxPropertyGrid*>(win)) {
    for (wxPropertyGridIterator p = pg->GetIterator(wxPG_ITERATE_PROPERTIES); !p.AtEnd(); ++p) {
      wxPGProperty* prop = *p;
      // ApplyProperties names a row "p" plus its id, so cutting the first letter turns p3 into
      // prop.3. A row with an empty name would make substr throw.
      out["prop." + U(prop->GetName()).substr(1)] = U(prop->GetLabel()) + "=" + U(prop->GetValueAsString());
    }
  }
  // The grid comes from the node, not from a cast of win, so its keys are added to what the chain
  // above gave.
  if (n.grid) {
    out["rows"] = I(n.grid->GetNumberRows());
    out["cols"] = I(n.grid->GetNumberCols());
    for (int r = 0; r < n.grid->GetNumberRows(); ++r)
      for (int c = 0; c < n.grid->GetNumberCols(); ++c)
        out["cell." + I(r) + "." + I(c)] = U(n.grid->GetCellValue(r, c));
  }
  // A pane's caption and whether it shows are the AUI layout's.
  for (auto& [fh, fnode] : impl_->nodes) {
    // The layout manager belongs to another node, the one the pane was added to, so every node
    // with a manager is asked. GetPane answers an unmanaged window with an info that fails IsOk.
    if (!fnode.aui) continue;
    wxAuiPaneInfo& info = fnode.aui->GetPane(win);
    if (info.IsOk() && n.cls == "Pane") {
      out["text"] = U(info.caption);
      // Replaces the visible value taken from the window above.
      out["visible"] = info.IsShown() ? "1" : "0";
    }
  }
  if (n.cls == "MDIChild")
    if (auto* nb = dynamic_cast<wxAuiNotebook*>(win->GetParent())) {
      int index = nb->GetPageIndex(win);
      // BuildMdiChild gives an untitled document a single space as its tab text, so that is what
      // is read here, not an empty string.
      if (index != wxNOT_FOUND) out["text"] = U(nb->GetPageText(static_cast<size_t>(index)));
    }
  return out;
}

bool WxPresenter::OnScreen(wxWindow* window) {
  if (!window || !window->IsShownOnScreen()) return false;
  GtkWidget* widget = window->GetHandle();
  // A widget without a GDK window of its own answers with its parent's below, so this mapped test
  // is the one that speaks for the widget itself.
  if (!widget || !gtk_widget_get_mapped(widget)) return false;
  GdkWindow* gdk = gtk_widget_get_window(widget);
  if (!gdk || !gdk_window_is_viewable(gdk)) return false;
  GtkWidget* top = gtk_widget_get_toplevel(widget);
  GdkWindow* topWin = top ? gtk_widget_get_window(top) : nullptr;
  return topWin && gdk_window_is_viewable(topWin);
}

wxRect WxPresenter::ScreenRect(wxWindow* window) {
  if (!window) return wxRect();
  wxWindow* top = wxGetTopLevelParent(window);
  GtkWidget* widget = top ? top->GetHandle() : nullptr;
  GdkWindow* gdk = widget ? gtk_widget_get_window(widget) : nullptr;
  // Stays 0,0 while the top-level window isn't realized and has no GDK window.
  int x = 0, y = 0;
  if (gdk) gdk_window_get_origin(gdk, &x, &y);
  // A top-level window's size counts the window manager's title bar and
  // borders, its origin here is the inside's: the inside is what GTK's own
  // window holds.
  if (window == top && gdk) return wxRect(x, y, gdk_window_get_width(gdk), gdk_window_get_height(gdk));
  // Only the distance between wx's two positions is used, added to GDK's origin. With the origin
  // at 100,80 and wx placing the child at 110,100 and the top at 98,60, the offset is 12,40 and
  // the result 112,120.
  wxPoint offset = window == top ? wxPoint() : window->GetScreenPosition() - top->GetScreenPosition();
  return wxRect(wxPoint(x, y) + offset, window->GetSize());
}

bool WxPresenter::ScreenRect(plat::WindowHandle window, plat::WindowRect& out) {
  // The node map and GTK belong to the main thread; other threads get false and out stays as it
  // was.
  if (!wxIsMainThread()) return false;
  auto it = impl_->nodes.find(window);
  if (it == impl_->nodes.end() || it->second.topLevel || !OnScreen(it->second.win)) return false;
  const wxRect r = ScreenRect(it->second.win);
  // Right and bottom lie one past the last pixel: x 10 and width 100 give 10 and 110, where
  // wxRect::GetRight would say 109.
  out = {r.x, r.y, r.x + r.width, r.y + r.height};
  return true;
}

wxImage WxPresenter::Capture(wxWindow* window) {
  if (!window || !window->IsShownOnScreen()) return wxImage();
  // Paint everything that waits, then let the X server catch up.
  ProcessUntil([] { return true; }, 0);
  GdkDisplay* display = gdk_display_get_default();
  // Each round repaints, waits for the X server and drains the main loop; what the draining
  // invalidates is painted in the next round. Handlers run meanwhile, so program state can change
  // during a capture.
  for (int round = 0; round < 3; ++round) {
    window->Refresh();
    window->Update();
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gdk_window_process_all_updates();
    G_GNUC_END_IGNORE_DEPRECATIONS
    gdk_display_sync(display);
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
  }
  // Pixels come from the root window, so whatever covers the window on the screen is in the
  // picture too.
  GdkWindow* root = gdk_get_default_root_window();
  // What lies off the screen has no pixels to read.
  const wxRect r = ScreenRect(window).Intersect(wxRect(0, 0, gdk_window_get_width(root), gdk_window_get_height(root)));
  if (r.IsEmpty()) return wxImage();
  GdkPixbuf* pix = gdk_pixbuf_get_from_window(root, r.x, r.y, r.width, r.height);
  if (!pix) return wxImage();
  const int w = gdk_pixbuf_get_width(pix), h = gdk_pixbuf_get_height(pix);
  const int stride = gdk_pixbuf_get_rowstride(pix), channels = gdk_pixbuf_get_n_channels(pix);
  const guchar* src = gdk_pixbuf_get_pixels(pix);
  wxImage img(w, h, false);
  unsigned char* out = img.GetData();
  for (int y = 0; y < h; ++y) {
    // Rows can be padded, so they are stepped by stride: 5 pixels of 3 channels fill 15 bytes, but
    // the next row may start at 16.
    const guchar* row = src + static_cast<size_t>(y) * static_cast<size_t>(stride);
    for (int x = 0; x < w; ++x, out += 3) {
      // A fourth channel, if there is one, is skipped, since wxImage keeps plain RGB triples.
      out[0] = row[x * channels];
      out[1] = row[x * channels + 1];
      out[2] = row[x * channels + 2];
    }
  }
  // src points into pix, so it is released only after the copy.
  g_object_unref(pix);
  return img;
}

bool WxPresenter::CaptureWindow(plat::WindowHandle window, plat::ui::Bitmap& out) {
  const wxImage img = Capture(WindowOf(window));
  // On failure out keeps its old content.
  if (!img.IsOk() || img.GetWidth() <= 0 || img.GetHeight() <= 0) return false;
  const int w = img.GetWidth(), h = img.GetHeight();
  out.width = w;
  out.height = h;
  // The fill gives each pixel's fourth byte its 0; the loop writes just the other three.
  out.pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0);
  const unsigned char* in = img.GetData();
  for (int y = 0; y < h; ++y) {
    // The bitmap is stored bottom row first: with h = 3, image row 0 goes to row 2 and row 2 to
    // row 0. Bytes within a pixel turn from RGB to BGR.
    uint8_t* row = out.pixels.data() + static_cast<size_t>(h - 1 - y) * static_cast<size_t>(w) * 4;
    for (int x = 0; x < w; ++x, in += 3) {
      row[x * 4] = in[2];
      row[x * 4 + 1] = in[1];
      row[x * 4 + 2] = in[0];
    }
  }
  return true;
}

}  // namespace qeLibrary::gui
