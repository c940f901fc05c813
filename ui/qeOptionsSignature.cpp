/*
 * Moves five texts between registry values, member strings and edits, and handles a logo picture
 * beside them. One table, kValues, drives the template, the change notifications, loading, saving
 * and the row layout, so a further value needs a row there and a case in Member. The member
 * strings are the working copy: LoadSignature fills them and then the edits, change notifications
 * copy edit text back, and SaveSignature writes them out. The logo path is not kept in the
 * registry: it passes through the two functions given to SetBackgroundAccess, which must be set
 * before OnInitDialog for the picture to appear at opening.
 */
#include "ui/qeOptionsSignature.h"

#include <algorithm>

#include "foundation/qeRegistry.h"
#include "platform/user.h"
#include "ui/qeControlPicture.h"
#include "ui/qeSharePackageSignatureDlg.h"

namespace qeLibrary {

namespace {

using plat::ui::DialogItem;
using plat::ui::ItemKind;
using S = qeSetupSignatureDlg;

struct Value {
  int32_t editId;
  int32_t labelId;
  // Registry value name, shared by ReadSignature and SaveSignature: with another spelling, texts
  // already stored are no longer found.
  const char* name;
  const char* label;
};

// In the order they are saved.
const Value kValues[] = {
    {S::kCompanyId, S::kCompanyLabelId, "Company Name", "Company :"},
    {S::kAuthorId, S::kAuthorLabelId, "Author", "Author :"},
    {S::kEmailId, S::kEmailLabelId, "E-Mail", "E-mail :"},
    {S::kPhoneId, S::kPhoneLabelId, "Phone Number", "Phone :"},
    {S::kWebsiteId, S::kWebsiteLabelId, "Website", "Website :"},
};

// The logo section: hidden, as nothing here changes the logo.
constexpr int32_t kLogoSection[] = {S::kLogoTitleId, S::kLogoPictureId, S::kLogoId,
                                    S::kAddId,       S::kDeleteId,      S::kSizeHintId};

// The items get empty rectangles here, since OnSize places them. kLogoId has no entry because
// BuildItems adds that view itself.
plat::ui::DialogTemplate MakeTemplate() {
  std::vector<DialogItem> items;
  for (const Value& v : kValues) {
    items.push_back({v.labelId, ItemKind::Static, v.label, {}, 0});
    items.push_back({v.editId, ItemKind::Edit, "", {}, plat::ui::kItemDisabled});
  }
  const uint32_t hidden = plat::ui::kItemHidden;
  items.push_back({S::kLogoTitleId, ItemKind::Static, "Logo Image", {}, hidden});
  items.push_back({S::kLogoPictureId, ItemKind::Static, "", {}, hidden});
  items.push_back({S::kAddId, ItemKind::Button, "Add", {}, hidden});
  items.push_back({S::kDeleteId, ItemKind::Button, "Delete", {}, hidden});
  items.push_back({S::kSizeHintId, ItemKind::Static, "Image size should be 600x47 pixels", {}, hidden});
  return qeOptionsPage::PageTemplate(S::kTemplateId, std::move(items));
}

}  // namespace

qeSetupSignatureDlg::qeSetupSignatureDlg(qeViewFrame* frame)
    : qeOptionsPage(MakeTemplate(), frame, Icon::Signature, kHeaderId, "Signature options for the document.",
                    {{kTitleId, "Document Properties"}}) {
  for (const Value& v : kValues) {
    // The handler outlives the loop, so it captures its own copy of the id.
    const int32_t id = v.editId;
    OnNotify(id, plat::ui::kNotifyChange, [this, id] { TakeEdit(id); });
  }
  OnCommand(kAddId, [this] { OnAddLogo(); });
  OnCommand(kDeleteId, [this] { OnDeleteLogo(); });
}

qeSetupSignatureDlg::~qeSetupSignatureDlg() = default;

void qeSetupSignatureDlg::SetBackgroundAccess(std::function<std::string()> path,
                                              std::function<void(const std::string&)> set) {
  m_backgroundPath = std::move(path);
  m_setBackground = std::move(set);
}

void qeSetupSignatureDlg::BuildItems(plat::ui::Widget& window) {
  qeOptionsPage::BuildItems(window);
  // Comes after the base call and stays null until then, which is why ShowLogo and OnSize test the
  // pointer first.
  m_logoView = window.Add<qeLogoView>(&window, kLogoId, m_logo);
  m_logoView->Show(false);
}

bool qeSetupSignatureDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  LoadSignature();
  // Must follow LoadSignature, which clears the logo path that this call fills again.
  ShowLogo(true);
  for (const Value& v : kValues)
    if (plat::ui::Widget* edit = Item(v.editId)) edit->Enable(false);
  for (int32_t id : kLogoSection)
    if (plat::ui::Widget* item = id == kLogoId ? m_logoView : Item(id)) item->Show(false);
  // No resize has to arrive first: the items are placed at once for the window's present size.
  const plat::WindowRect r = Window()->Rect();
  OnSize(r.right - r.left, r.bottom - r.top);
  return true;
}

// Maps an edit id to its working string; null for any other id, label ids included.
std::string* qeSetupSignatureDlg::Member(int32_t editId) {
  switch (editId) {
    case kCompanyId: return &m_company;
    case kAuthorId: return &m_author;
    case kEmailId: return &m_email;
    case kPhoneId: return &m_phone;
    case kWebsiteId: return &m_website;
    default: return nullptr;
  }
}

// Requires one of the five edit ids, because the result of Member is dereferenced unchecked. The
// text comes from the working copy, not from the edit.
std::string qeSetupSignatureDlg::GetText(int32_t editId) const {
  return *const_cast<qeSetupSignatureDlg*>(this)->Member(editId);
}

void qeSetupSignatureDlg::TakeEdit(int32_t editId) {
  std::string* member = Member(editId);
  if (auto* edit = ItemAs<plat::ui::Edit>(editId); edit != nullptr && member != nullptr) *member = edit->Text();
}

void qeSetupSignatureDlg::LoadSignature() {
  m_logoPath.clear();
  for (const Value& v : kValues) Member(v.editId)->clear();
  ReadSignature();
  if (m_author.empty()) m_author = plat::GetComputerName();
  for (const Value& v : kValues)
    if (plat::ui::Widget* edit = Item(v.editId)) edit->SetText(*Member(v.editId));
}

void qeSetupSignatureDlg::ReadSignature() {
  // Without the key the strings keep what they held; LoadSignature empties them beforehand for
  // that reason.
  if (!qeRegKeyExists(QE_SIGNATURE_KEY)) return;
  for (const Value& v : kValues) *Member(v.editId) = static_cast<const char*>(qeRegGetString(QE_SIGNATURE_KEY, v.name, ""));
}

void qeSetupSignatureDlg::SaveSignature() {
  // When the key is neither there nor can be created, nothing is written and the caller is not
  // told.
  if (!qeRegKeyExists(QE_SIGNATURE_KEY) && !qeRegCreateKey(QE_SIGNATURE_KEY)) return;
  for (const Value& v : kValues) {
    const std::string& text = *Member(v.editId);
    // An empty text removes the value: an empty value would read back as
    // a signature that says nothing.
    if (text.empty())
      qeRegDeleteValue(QE_SIGNATURE_KEY, v.name);
    else
      qeRegSetString(QE_SIGNATURE_KEY, v.name, text.c_str());
  }
}

// The right edge stays at 631 and the picture's size is capped at 600 by 47. A 200 by 30 picture
// gives left 431 and bottom 245; a size of zero, as with no picture, gives the full area from 31
// to 631.
plat::WindowRect qeSetupSignatureDlg::LogoRect() const {
  const int32_t width = m_logo.width > 0 ? std::min(m_logo.width, kLogoWidth) : kLogoWidth;
  const int32_t height = m_logo.height > 0 ? std::min(m_logo.height, kLogoHeight) : kLogoHeight;
  return {631 - width, 215, 631, 215 + height};
}

void qeSetupSignatureDlg::ShowLogo(bool fromBackground) {
  if (fromBackground) {
    m_logoPath.clear();
    if (m_backgroundPath) m_logoPath = m_backgroundPath();
  }
  // The picture may be any file the user or a package named: the reader
  // bounds the bytes and the declared size before it decodes.
  qeReadLogoPicture(m_logoPath, kFaceColour, m_logo);
  // The picture is read even without a view, so LogoPicture is current either way. The place is
  // set anew because it depends on the picture's size.
  if (m_logoView != nullptr && m_logoView->Alive()) {
    m_logoView->SetRect(LogoRect());
    m_logoView->Invalidate();
  }
}

void qeSetupSignatureDlg::OnAddLogo() {
  plat::ui::FileDialogOptions options;
  options.title = "Select Image File";
  options.filters = {{"Image File (*.png)", "*.png"}};
  std::string chosen;
  // Cancelling leaves the present logo untouched, as the old one is dropped only after a file is
  // chosen.
  if (!plat::ui::ChooseFile(Window(), options, chosen) || chosen.empty()) return;
  OnDeleteLogo();
  m_logoPath = chosen;
  ShowLogo(false);
  if (m_setBackground) m_setBackground(m_logoPath);
}

void qeSetupSignatureDlg::OnDeleteLogo() {
  m_logoPath.clear();
  // False matters here: the background is not yet cleared, so true would fetch the old path again.
  ShowLogo(false);
  if (m_setBackground) m_setBackground(std::string());
}

void qeSetupSignatureDlg::OnSize(int32_t width, int32_t height) {
  PlaceTop(width, height);
  PlaceSection(kTitleId, 50, width);
  // Rows are 26 apart, so the edits start at 84, 110, 136, 162 and 188; each label sits one pixel
  // lower than its edit.
  int32_t y = 84;
  for (const Value& v : kValues) {
    Place(v.labelId, 24, y + 1, 80, 18);
    Place(v.editId, 109, y, 200, 22);
    y += 26;
  }
  Place(kLogoTitleId, 14, 177, width - 28, 24);
  Place(kLogoPictureId, 29, 213, 602, 49);
  if (m_logoView != nullptr && m_logoView->Alive()) m_logoView->SetRect(LogoRect());
  Place(kAddId, 29, 270, 80, 22);
  Place(kDeleteId, 115, 270, 80, 22);
  Place(kSizeHintId, 205, 274, 232, 15);
}

}  // namespace qeLibrary
