/*
 * Builds and runs the backstage page for opening documents: the list of places on the left decides
 * whether the recent documents, the import sources or a short text fills the right side.
 * BuildItems creates the three lists, OnInitDialog gives them fonts and contents, and from then on
 * the selection handlers show, hide or act. Opening and importing are handed to the host, which is
 * told of the page in OnInitDialog and told to forget it when the window or the page goes away.
 * Rows are recognised by index, so the order of filling has to agree with the constants in the
 * header.
 */
#include "ui/CBackStageFileOpen.h"

#include "platform/ui/controls.h"
#include "ui/qeRecentFileMgr.h"

namespace qeLibrary {

namespace {

using plat::ui::DialogItem;
using plat::ui::ItemKind;

// One row of the import list. A disabled source still gets its row, so the indexes after it do not
// move. With separators at 1 and 12, Gerber stands at 6 and Board Station Design Architect at 16,
// which is what kImportGerber and kImportDesignArchitect expect; a row added in between means
// changing those constants too.
struct ImportSource {
  const char* text;  // null: a separator
  bool enabled;
};
// The import list in order; the separators take indexes of their own.
const ImportSource kImports[] = {
    {"From Running Applications", true},
    {nullptr, true},
    {"From Allegro PCB Designer", true},
    {"From Altium Designer Layout", false},
    {"From Board Station Layout", true},
    {"From GDS", false},
    {"From Gerber", true},
    {"From Norvane Editor", true},
    {"From ODB++", true},
    {"From PADS Layout", true},
    {"From Xpedition Layout", true},
    {"From Zuken Layout", true},
    {nullptr, true},
    {"From EDIF Schematic", true},
    {"From Allegro Design Entry HDL", false},
    {"From Altium Designer Schematic", false},
    {"From Board Station Design Architect", true},
    {"From PADS Designer", true},
    {"From Xpedition xDX Designer", true},
    {"From Zuken Schematic", true},
};

const plat::ui::Font kNoFont{"", 0, false};

}  // namespace

CBackStageFileOpen::CBackStageFileOpen(qeOpenPageHost* host, plat::ui::Widget* owner)
    : qeBackStagePage(MakeTemplate(), "Open", owner), m_host(host) {
  // Bound by control id, because the lists themselves do not exist until BuildItems adds them
  // under these ids.
  OnNotify(kPlacesId, plat::ui::kNotifySelChange, [this] { OnPlaceChange(); });
  OnNotify(kImportId, plat::ui::kNotifySelChange, [this] { OnImportChange(); });
  OnNotify(kRecentId, plat::ui::kNotifySelChange, [this] { OnRecentChange(); });
}

CBackStageFileOpen::~CBackStageFileOpen() {
  // The host holds a plain pointer to the page, so it is cleared here as well as in
  // OnWindowDestroyed, whichever comes first.
  if (m_host != nullptr) m_host->SetOpenPage(nullptr);
}

plat::ui::DialogTemplate CBackStageFileOpen::MakeTemplate() {
  plat::ui::DialogTemplate tmpl;
  tmpl.id = kTemplateId;
  tmpl.caption = "Open";
  tmpl.rect = {0, 0, 940, 680};
  tmpl.font = plat::ui::Font{"Segoe UI", 11, false};
  tmpl.items = {
      DialogItem{kTitleId, ItemKind::Static, "Open", At(42, 20, 200, 40), plat::ui::kItemHidden},
      DialogItem{kSeparatorId, ItemKind::Static, "", At(311, 80, 1, 580), 0},
      DialogItem{kEmptyTextId, ItemKind::Static, "", At(343, 80, 584, 30), 0},
  };
  return tmpl;
}

void CBackStageFileOpen::BuildItems(plat::ui::Widget& window) {
  qeBackStagePage::BuildItems(window);
  if (auto* separator = ItemAs<plat::ui::Static>(kSeparatorId)) separator->SetProp("etched", "1");
  m_places = window.Add<qeBCGPListBox>(&window, kPlacesId);
  m_imports = window.Add<qeBCGPListBox>(&window, kImportId);
  m_recents = window.Add<qeBCGPRecentFilesListBox>(&window, kRecentId, m_host);
  // The three lists are not part of the template and were added without a rectangle; LayoutPage is
  // where they get one.
  Relayout();
}

bool CBackStageFileOpen::OnInitDialog() {
  qeBackStagePage::OnInitDialog();
  if (m_host != nullptr) m_host->SetOpenPage(this);
  m_font = {"Segoe UI", 13, false};
  m_fontMedium = {"Segoe UI", 13, false};  // weight 500: the kit's faces are regular or bold
  m_fontTitle = {"Segoe UI", kTitleFontHeight, false};
  SetTitleFont(m_fontTitle);
  m_places->SetFont(m_fontMedium);
  if (plat::ui::Widget* empty = Item(kEmptyTextId)) {
    empty->SetFont(m_fontMedium);
    empty->SetText(kEmptyText);
  }
  m_imports->SetFont(m_font);
  m_recents->SetFont(m_font);
  if (plat::ui::Widget* title = Item(kTitleId)) title->SetFont(m_fontTitle);

  FillPlaces();
  FillImports();
  FillRecentList();

  // The last call counts: the focus is meant to end on the recent list.
  if (plat::ui::Widget* window = Window()) window->SetFocus();
  m_places->SetFocus();
  m_recents->SetFocus();
  return true;
}

void CBackStageFileOpen::OnWindowDestroyed() {
  qeBackStagePage::OnWindowDestroyed();
  // The lists go with the window. FillRecentList and the handlers test these pointers, so a late
  // call from the host does nothing.
  m_places = m_imports = nullptr;
  m_recents = nullptr;
  if (m_host != nullptr) m_host->SetOpenPage(nullptr);
}

void CBackStageFileOpen::DropFonts() {
  m_font = m_fontMedium = m_fontTitle = kNoFont;
  SetTitleFont(std::nullopt);
}

void CBackStageFileOpen::FillPlaces() {
  m_places->SetProp("imagelist", std::to_string(kPlacesImages) + ",32");
  m_places->ResetContent();
  const int32_t recent = m_places->AddString("Recent");
  m_places->SetItemImage(recent, 0);
  const int32_t import = m_places->AddString("Import");
  m_places->SetItemImage(import, 1);
  m_places->AddSeparator();
  // The separator has taken index 2, so Browse lands on 3, the value of kPlaceBrowse.
  const int32_t browse = m_places->AddString("Browse");
  m_places->SetItemImage(browse, 2);
  for (int32_t i : {recent, import, browse}) m_places->SetItemHeight(i, kPlaceHeight);
  m_places->SetCurSel(kPlaceRecent);
}

void CBackStageFileOpen::FillImports() {
  m_imports->SetProp("imagelist", std::to_string(kImportImages) + ",16");
  m_imports->ResetContent();
  for (size_t i = 0; i < std::size(kImports); ++i) {
    const ImportSource& source = kImports[i];
    if (source.text == nullptr) {
      m_imports->AddSeparator();
      continue;
    }
    const int32_t row = m_imports->AddString(source.text);
    m_imports->SetItemImage(row, i == 0 ? 0 : 1);
    m_imports->SetItemHeight(row, kImportHeight);
    if (!source.enabled) m_imports->EnableItem(row, false);
  }
  m_imports->Show(false);
}

void CBackStageFileOpen::FillRecentList() {
  if (m_recents == nullptr) return;
  m_recents->ResetContent();
  if (qeRecentFileMgr* mgr = m_host != nullptr ? m_host->RecentFiles() : nullptr) {
    // Has to run before the loop: OnRecentChange passes a row's index to the host as the manager's
    // index, so the two must be numbered alike.
    mgr->RemoveFirstMissing();
    // The list's index is the manager's: the entries in use come first.
    for (int32_t i = 0; i < qeRecentFileMgr::COUNT && !mgr->m_files[i].IsEmpty(); ++i) {
      const int32_t row = m_recents->AddString(mgr->m_files[i].GetText());
      m_recents->SetItemHeight(row, kRecentHeight);
      m_recents->SetItemImage(row, 0);
    }
  }
  // Hidden first, then laid out, because LayoutPage takes the list's height from its new count;
  // shown again only while Recent is the chosen place, so a refill does not cover the import list.
  m_recents->Show(false);
  Relayout();
  if (m_places != nullptr && m_places->CurSel() == kPlaceRecent) ShowRecentOrEmpty();
}

void CBackStageFileOpen::ShowRecentOrEmpty() {
  const bool any = m_recents != nullptr && m_recents->Count() > 0;
  if (m_recents != nullptr) m_recents->Show(any);
  ShowItem(kEmptyTextId, !any);
}

void CBackStageFileOpen::LayoutPage(int32_t cx, int32_t cy) {
  (void)cx;
  // The right-hand controls share the corner (343, 80), as one of them at most is meant to be
  // visible. The full-height ones leave 20 pixels at the bottom: with cy 680 they are 580 high and
  // end at 660. The recent list is just as high as its rows, 189 pixels for three.
  Place(kTitleId, 42, 20, 200, 40);
  Place(kPlacesId, 30, 80, 281, 500);
  Place(kSeparatorId, 311, 80, 1, cy - 100);
  Place(kImportId, 343, 80, 584, cy - 100);
  const int32_t recents = m_recents != nullptr ? m_recents->Count() : 0;
  Place(kRecentId, 343, 80, 584, kRecentHeight * recents);
  Place(kEmptyTextId, 343, 80, 584, 30);
}

void CBackStageFileOpen::OnPlaceChange() {
  // One test serves for all three lists, since they are created together and cleared together.
  if (m_places == nullptr) return;
  switch (m_places->CurSel()) {
    case kPlaceRecent:
      m_imports->Show(false);
      ShowRecentOrEmpty();
      break;
    case kPlaceImport:
      m_imports->Show(true);
      m_recents->Show(false);
      ShowItem(kEmptyTextId, false);
      break;
    case kPlaceBrowse:
      // Browse has no action of its own here: the lists make room for it.
      m_imports->Show(false);
      m_recents->Show(false);
      ShowItem(kEmptyTextId, false);
      break;
    default:
      break;
  }
}

void CBackStageFileOpen::OnImportChange() {
  if (m_imports == nullptr) return;
  const int32_t sel = m_imports->CurSel();
  // Clearing the selection below gives -1, which ends here should it notify again.
  if (sel < 0) return;
  if (!m_imports->ItemEnabled(sel) || m_imports->IsSeparator(sel)) {
    m_imports->SetCurSel(-1);
    m_places->SetFocus();
    return;
  }
  switch (sel) {
    case kImportRunningApps:
      // The backstage stays open behind the list; it closes once the list's
      // OK has opened something, and its list takes the focus after Cancel.
      if (m_host != nullptr && Window() != nullptr && Window()->Parent() != nullptr)
        m_host->ImportFromRunningApplications(Window()->Parent()->Handle(), m_imports);
      break;
    case kImportGerber:
      // A document was opened when this returns true, and the backstage can go; otherwise the page
      // stays and the import list takes the focus back.
      if (m_host != nullptr && m_host->ImportGerberPath(std::string()))
        CloseBackstage();
      else
        m_imports->SetFocus();
      break;
    case kImportXpedition:
      m_imports->SetFocus();
      break;
    case kImportDesignArchitect:
      if (m_host != nullptr && m_host->ImportDesignArchitect()) CloseBackstage();
      break;
    default:
      break;  // the other sources have no import of their own here
  }
}

void CBackStageFileOpen::OnRecentChange() {
  if (m_recents == nullptr || m_host == nullptr) return;
  const int32_t sel = m_recents->CurSel();
  if (sel < 0) return;
  plat::ui::Widget* page = Window();
  // Kept as the last step: the frame closes the backstage before it opens the document, so no
  // member should be used after this call.
  m_host->OpenRecentDocument(sel, page != nullptr ? page->Parent() : nullptr);
}

}  // namespace qeLibrary
