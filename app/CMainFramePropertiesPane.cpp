// The main frame's properties pane: made with the docking panes, it shows
// what the active design view has selected.
#include <memory>

#include "app/CMainFrame.h"
#include "ui/qePropertiesBar.h"

namespace qeLibrary {

plat::ui::Pane* CMainFrame::CreatePropertiesBar() {
  auto bar = std::make_unique<qePropertiesBar>(this);
  qePropertiesBar* pane = bar.get();
  Adopt(std::move(bar));
  if (pane->OnCreate() != 0) return nullptr;
  pane->SetMainFrame(this);
  return pane;
}

qePropertiesBar* CMainFrame::GetPropertiesBar() const { return dynamic_cast<qePropertiesBar*>(m_propertiesPane); }

}  // namespace qeLibrary
