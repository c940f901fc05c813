/*
 * Shows the page on which an open document is picked and keeps the host told whether the page is
 * up. OnInitDialog fills the combo box, keeps the matching views in m_views and then registers the
 * page. A selection change passes the combo box, those views and the host on to activate the
 * chosen document. The registration is withdrawn when the window is destroyed and again in the
 * destructor, so the host pointer is borrowed and must outlive the page.
 */
#include "ui/CBackStageFileSharePackage.h"

#include "platform/ui/controls.h"

namespace qeLibrary {

namespace {

using plat::ui::DialogItem;
using plat::ui::ItemKind;

}  // namespace

CBackStageFileSharePackage::CBackStageFileSharePackage(qeSharePageHost* host, plat::ui::Widget* owner)
    : qeBackStagePage(MakeTemplate(), "Share Package", owner), m_host(host) {
  OnNotify(kDocumentId, plat::ui::kNotifySelChange, [this] { OnDocumentChange(); });
  OnCommand(kSaveToExeId, [this] { OnSaveToExe(); });
}

CBackStageFileSharePackage::~CBackStageFileSharePackage() {
  if (m_host != nullptr) m_host->SetSharePage(nullptr);
}

plat::ui::DialogTemplate CBackStageFileSharePackage::MakeTemplate() {
  plat::ui::DialogTemplate tmpl;
  tmpl.id = kTemplateId;
  tmpl.caption = "Share Package";
  tmpl.rect = {0, 0, 940, 680};
  tmpl.font = plat::ui::Font{"Segoe UI", 11, false};
  // The combo box is as high as GTK's themes draw one.
  tmpl.items = {
      DialogItem{kTitleId, ItemKind::Static, "Share Package", At(30, 20, 400, 40), plat::ui::kItemHidden},
      DialogItem{kDocumentId, ItemKind::Combo, "", At(32, 80, 400, 32), 0},
      DialogItem{kSaveToExeId, ItemKind::Button, "Save To EXE", At(32, 130, 80, 80), plat::ui::kItemDisabled},
      DialogItem{kCaptionId, ItemKind::Static, "Static", At(132, 140, 400, 30), 0},
      DialogItem{kDescriptionId, ItemKind::Static, kDescription, At(132, 175, 400, 30), 0},
  };
  return tmpl;
}

bool CBackStageFileSharePackage::OnInitDialog() {
  qeBackStagePage::OnInitDialog();
  // The page makes no fonts of its own: its title is painted in the
  // default font.
  if (auto* list = ItemAs<plat::ui::ComboBox>(kDocumentId); list != nullptr && m_host != nullptr)
    m_views = qeFillDocumentList(*list, m_host->DesignViews(), m_host->ActiveDesignView());
  EnableItem(kSaveToExeId, false);
  // Registration comes last, so the host is handed a page whose document list is already filled.
  if (m_host != nullptr) m_host->SetSharePage(this);
  return true;
}

void CBackStageFileSharePackage::OnWindowDestroyed() {
  qeBackStagePage::OnWindowDestroyed();
  // The views match positions in a combo box that goes with the window, so they are dropped with
  // it.
  m_views.clear();
  if (m_host != nullptr) m_host->SetSharePage(nullptr);
}

void CBackStageFileSharePackage::LayoutPage(int32_t cx, int32_t cy) {
  (void)cx;
  (void)cy;
  // The same numbers stand in MakeTemplate, so a moved control has to be changed in both; the page
  // size plays no part.
  Place(kTitleId, 30, 20, 400, 40);
  Place(kDocumentId, 32, 80, 400, 32);
  Place(kSaveToExeId, 32, 130, 80, 80);
  Place(kCaptionId, 132, 140, 400, 30);
  Place(kDescriptionId, 132, 175, 400, 30);
}

void CBackStageFileSharePackage::OnDocumentChange() {
  auto* list = ItemAs<plat::ui::ComboBox>(kDocumentId);
  if (list != nullptr && m_host != nullptr) qeActivateListedView(*list, m_views, *m_host);
}

void CBackStageFileSharePackage::OnSaveToExe() {
  // The package is made through the package dialog; this button only
  // takes itself out of use.
  EnableItem(kSaveToExeId, false);
}

}  // namespace qeLibrary
