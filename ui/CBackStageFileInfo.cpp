/*
 * Runs the backstage's Info page on top of a host that supplies the program's path, the open
 * designs and the dialogs. The constructor ties control ids to handlers; OnInitDialog then splits
 * the path, fills the document list and dresses the controls, and LayoutPage and PaintExtras work
 * from the path it stored. The listed views are kept beside the combo box so that a choice there
 * can be turned back into a view. Handlers that need the host do nothing when it is null.
 */
#include "ui/CBackStageFileInfo.h"

#include "foundation/qeClipboard.h"
#include "foundation/qeFile.h"
#include "platform/ui/controls.h"

namespace qeLibrary {

namespace {

using plat::ui::DialogItem;
using plat::ui::ItemKind;

constexpr uint32_t kHidden = plat::ui::kItemHidden;
// The file name is painted, not a control, so it has its own place between the title and the
// folder line.
constexpr int32_t kFileNameX = 31, kFileNameY = 79;
// The big buttons' face.
constexpr const char* kWhiteFace = "#FFFFFF";

// Constructing a std::string from a null pointer is undefined, so a null text becomes an empty one
// here.
std::string Text(const qeString& s) {
  const char* text = s.GetText();
  return text != nullptr ? std::string(text) : std::string();
}

}  // namespace

// The template is built before this class's members exist, which is why MakeTemplate is static.
// The handlers capture this and read the host when they run, not now.
CBackStagePageInfo::CBackStagePageInfo(qeInfoPageHost* host, plat::ui::Widget* owner)
    : qeBackStagePage(MakeTemplate(), "Info", owner), m_host(host) {
  OnNotify(kDocumentId, plat::ui::kNotifySelChange, [this] { OnDocumentChange(); });
  OnCommand(kPreferencesId, [this] { OnPreferences(); });
  OnCommand(kMouseId, [this] { OnMouse(); });
  OnCommand(kAboutId, [this] { OnAbout(); });
  OnCommand(kCopyLinkId, [this] { OnCopyLink(); });
  OnCommand(kOpenLocationId, [this] { OnOpenLocation(); });
  OnCommand(kCloseCommand, [this] { CloseBackstage(); });
  // The document list and the setup doors need a design to act on.
  for (int32_t id : {kDocumentId, kPreferencesId, kMouseId})
    OnUpdate(id, [this](plat::ui::CmdUI& ui) {
      // About is left out of this list: it needs no design and stays usable with none open.
      ui.Enable(m_host != nullptr && m_host->ActiveDesignView() != nullptr);
    });
}

plat::ui::DialogTemplate CBackStagePageInfo::MakeTemplate() {
  plat::ui::DialogTemplate tmpl;
  tmpl.id = kTemplateId;
  tmpl.caption = "Info";
  tmpl.rect = {0, 0, 940, 680};
  tmpl.font = plat::ui::Font{"Segoe UI", 11, false};
  // These places match LayoutPage with the path shown: the document list's 215 is the band of 135
  // plus 80. The folder line and its two buttons start hidden and are shown by OnInitDialog. An id
  // added here needs its place in LayoutPage as well.
  tmpl.items = {
      DialogItem{kTitleId, ItemKind::Static, "Info", At(30, 20, 200, 40), kHidden},
      DialogItem{kFolderId, ItemKind::Static, "", At(31, 115, 880, 20), kHidden},
      DialogItem{kCopyLinkId, ItemKind::Button, "Copy link to clipboard", At(32, 140, 150, 30), kHidden},
      DialogItem{kOpenLocationId, ItemKind::Button, "Open file location", At(192, 140, 130, 30), kHidden},
      DialogItem{kDocumentId, ItemKind::Combo, "", At(32, 215, 400, 32), 0},
      DialogItem{kPreferencesId, ItemKind::Button, "Preferences", At(32, 265, 80, 80), 0},
      DialogItem{kPreferencesHeadingId, ItemKind::Static, "", At(132, 275, 400, 30), 0},
      DialogItem{kPreferencesTextId, ItemKind::Static, "", At(132, 310, 400, 30), 0},
      DialogItem{kMouseId, ItemKind::Button, "Mouse", At(32, 375, 80, 80), 0},
      DialogItem{kMouseHeadingId, ItemKind::Static, "", At(132, 385, 400, 30), 0},
      DialogItem{kMouseTextId, ItemKind::Static, "", At(132, 420, 400, 30), 0},
      DialogItem{kAboutId, ItemKind::Button, "About", At(32, 485, 80, 80), 0},
      DialogItem{kAboutHeadingId, ItemKind::Static, "", At(132, 485, 400, 30), 0},
      DialogItem{kAboutTextId, ItemKind::Static, "", At(132, 520, 400, 100), 0},
      // Kept from the form, never shown: the logo thumbnail and spare texts.
      DialogItem{1042, ItemKind::Static, "", At(0, 0, 1, 1), kHidden},
      DialogItem{kThumbnailId, ItemKind::Button, "", At(0, 0, 1, 1), kHidden},
      DialogItem{116, ItemKind::Static, "", At(0, 0, 1, 1), kHidden},
      DialogItem{114, ItemKind::Static, "", At(0, 0, 1, 1), kHidden},
      DialogItem{115, ItemKind::Static, "", At(0, 0, 1, 1), kHidden},
  };
  return tmpl;
}

// A tab parts each label from its value and the notice comes last, on a line of its own. Empty
// texts still leave the labels standing.
std::string CBackStagePageInfo::ComposeAboutText(const qeAboutTexts& texts) {
  return texts.title + "\n" + "Build Date:\t" + texts.buildDate + "\n" + "Build Number:\t" + texts.buildNumber +
         "\n" + texts.notice;
}

bool CBackStagePageInfo::OnInitDialog() {
  // The whole path, however long: a cut path would hand out a wrong link.
  m_path = m_host != nullptr ? m_host->ProgramPath() : std::string();
  // From here on the path is not empty: when the host is null or gives none, the fixed text takes
  // its place, and the folder and file name are split from that.
  if (m_path.empty()) m_path = kNoPath;
  const qeFile file(m_path.c_str());
  m_folder = Text(file.GetDirectory());
  m_fileName = Text(file.GetFileName());

  // The path, folder and file name are set before the base class's step, so a layout or paint
  // started from there already finds them.
  qeBackStagePage::OnInitDialog();
  if (auto* list = ItemAs<plat::ui::ComboBox>(kDocumentId); list != nullptr && m_host != nullptr)
    m_views = qeFillDocumentList(*list, m_host->DesignViews(), m_host->ActiveDesignView());

  // One row per big button, tying it to its picture, heading and text. The description is a
  // std::string because the About text is composed at run time, while the other two are constants.
  struct Door {
    int32_t button, image, heading, text;
    const char* title;
    std::string description;
  };
  const Door doors[] = {
      {kPreferencesId, 311, kPreferencesHeadingId, kPreferencesTextId, "Preferences", kPreferencesText},
      {kMouseId, 310, kMouseHeadingId, kMouseTextId, "Mouse", kMouseText},
      {kAboutId, 309, kAboutHeadingId, kAboutTextId, "About",
       ComposeAboutText(m_host != nullptr ? m_host->AboutTexts() : qeAboutTexts{})},
  };
  m_fontSmall = {"Segoe UI", 11, false};
  m_fontTitle = {"Segoe UI", kTitleFontHeight, false};
  m_fontHeading = {"Segoe UI", 21, false};  // weight 500: the kit's faces are regular or bold
  // The title font is handed to the base class as well as kept here, so DropFonts has to clear
  // both.
  SetTitleFont(m_fontTitle);
  for (const Door& door : doors) {
    // An item that cannot be found is skipped, so a changed template costs that control its look
    // and not the whole page.
    if (auto* button = ItemAs<plat::ui::Button>(door.button)) {
      button->SetProp("face", kWhiteFace);
      button->SetImage(door.image);
      button->SetText(door.title);
      button->SetFont(m_fontSmall);
    }
    if (plat::ui::Widget* heading = Item(door.heading)) {
      heading->SetText(door.title);
      heading->SetFont(m_fontHeading);
    }
    if (plat::ui::Widget* text = Item(door.text)) {
      text->SetText(door.description);
      text->SetFont(m_fontSmall);
    }
  }
  if (plat::ui::Widget* title = Item(kTitleId)) title->SetFont(m_fontTitle);
  // The document list takes the larger heading font, unlike the small one of the path controls.
  if (plat::ui::Widget* list = Item(kDocumentId)) list->SetFont(m_fontHeading);
  if (auto* copy = ItemAs<plat::ui::Button>(kCopyLinkId)) copy->SetImage(492);
  if (auto* open = ItemAs<plat::ui::Button>(kOpenLocationId)) open->SetImage(493);
  for (int32_t id : {kFolderId, kCopyLinkId, kOpenLocationId})
    if (plat::ui::Widget* c = Item(id)) c->SetFont(m_fontSmall);

  const bool withPath = !m_path.empty();
  if (plat::ui::Widget* folder = Item(kFolderId)) folder->SetText(m_folder);
  for (int32_t id : {kFolderId, kCopyLinkId, kOpenLocationId}) ShowItem(id, withPath);
  // Placing and enabling come last, once texts, fonts and visibility are settled.
  Relayout();
  UpdateControls();
  return true;
}

// The views belong to the host's side, not to this page. Clearing the list once the window is gone
// keeps no pointers that could outlive their designs.
void CBackStagePageInfo::OnWindowDestroyed() {
  qeBackStagePage::OnWindowDestroyed();
  m_views.clear();
}

// Puts empty fonts in place of the three kept ones and withdraws the title font from the base
// class. OnInitDialog sets them all again.
void CBackStagePageInfo::DropFonts() {
  m_fontSmall = m_fontTitle = m_fontHeading = plat::ui::Font{"", 0, false};
  SetTitleFont(std::nullopt);
}

void CBackStagePageInfo::LayoutPage(int32_t cx, int32_t cy) {
  (void)cy;
  // Without a path the lower controls close up by the band's height: the document list sits at y
  // 80 instead of 215, and the About button at 350 instead of 485.
  const int32_t b = m_path.empty() ? 0 : kPathBand;
  // The texts right of the buttons are wider than the form's 400 pixels:
  // the desktop's font is larger than the one the form was drawn for, and a
  // description cut at its end cannot be read.
  constexpr int32_t w = 600;
  Place(kTitleId, 30, 20, 200, 40);
  // The folder text may be long: it takes the page's width, never more.
  Place(kFolderId, 31, 115, std::min(1900, cx - 31 - 10), 20);
  Place(kCopyLinkId, 32, 140, 150, 30);
  Place(kOpenLocationId, 192, 140, 130, 30);
  Place(kDocumentId, 32, b + 80, 400, 32);
  Place(kPreferencesId, 32, b + 130, 80, 80);
  Place(kPreferencesHeadingId, 132, b + 140, w, 30);
  Place(kPreferencesTextId, 132, b + 175, w, 30);
  Place(kMouseId, 32, b + 240, 80, 80);
  Place(kMouseHeadingId, 132, b + 250, w, 30);
  Place(kMouseTextId, 132, b + 285, w, 30);
  Place(kAboutId, 32, b + 350, 80, 80);
  Place(kAboutHeadingId, 132, b + 350, w, 30);
  Place(kAboutTextId, 132, b + 385, w, 100);
}

// Draws the file name straight into the page's picture. The font is built here and not taken from
// the kept heading font, so the name still has its face and size after DropFonts.
void CBackStagePageInfo::PaintExtras(plat::ui::Bitmap& picture, plat::TextEngine& engine) {
  if (m_path.empty()) return;
  WriteText(picture, engine, kFileNameX, kFileNameY, m_fileName, plat::ui::Font{"Segoe UI", 21, false}, 0x000000);
}

// The combo box knows only its entries; m_views, filled together with it, gives the view behind
// each one. Refilling one without the other would activate the wrong design.
void CBackStagePageInfo::OnDocumentChange() {
  auto* list = ItemAs<plat::ui::ComboBox>(kDocumentId);
  if (list != nullptr && m_host != nullptr) qeActivateListedView(*list, m_views, *m_host);
}

void CBackStagePageInfo::OnPreferences() {
  if (m_host != nullptr) m_host->ShowSetupDialog(kSetupPreferences);
}

void CBackStagePageInfo::OnMouse() {
  if (m_host != nullptr) m_host->ShowSetupDialog(kSetupMouse);
}

void CBackStagePageInfo::OnAbout() {
  if (m_host != nullptr) m_host->ShowAbout();
}

void CBackStagePageInfo::OnCopyLink() {
  // Copies the whole path with the file name, not just the folder that the page shows above the
  // button.
  if (!m_path.empty()) CopyTextToClipboard(m_path.c_str());
}

void CBackStagePageInfo::OnOpenLocation() {
  // The host gets the full path, since it shows the file itself within its folder.
  if (!m_path.empty() && m_host != nullptr) m_host->OpenFileLocation(m_path);
}

}  // namespace qeLibrary
