#include "gui/ribbon_menu.h"

#include <wx/menu.h>

#include "gui/presenter_internal.h"

namespace qeLibrary::gui {

namespace ui = plat::ui;

void FillEntryMenu(wxMenu& menu, const std::vector<ui::RibbonElement>& entries) {
  for (const ui::RibbonElement& e : entries) {
    if (e.kind == ui::ElementKind::Separator) {
      // A line never opens or closes the menu.
      if (menu.GetMenuItemCount() > 0) menu.AppendSeparator();
      continue;
    }
    if (!e.visible) continue;
    const wxString text = wxString::FromUTF8(e.text);
    if (!e.entries.empty()) {
      auto* sub = new wxMenu;
      FillEntryMenu(*sub, e.entries);
      wxMenuItem* item = menu.AppendSubMenu(sub, text);
      item->Enable(e.enabled);
      continue;
    }
    // Kit ids run past what wx menus accept: each entry carries its wx id.
    const int id = WxId(e.id);
    wxMenuItem* item = e.kind == ui::ElementKind::Check || e.checked != 0 ? menu.AppendCheckItem(id, text)
                                                                          : menu.Append(id, text);
    if (item->IsCheckable()) item->Check(e.checked != 0);
    item->Enable(e.enabled);
  }
}

}  // namespace qeLibrary::gui
