/*
 * Gives each combo box item an image number, kept in a list parallel to the items, and shows it as
 * an icon counted from a common first icon. Adding, clearing and setting all pass through
 * SyncImages, which brings the list to the item count; new items start with image 0.
 */
#include "ui/qeIconComboBox.h"

#include <algorithm>

#include "foundation/qeMsg.h"

namespace qeLibrary {

qeIconComboBox::qeIconComboBox(plat::ui::Widget* parent, int32_t id) : ComboBox(parent, id, false) {}

void qeIconComboBox::SetImageList(int32_t firstIcon, int32_t width, int32_t height) {
  m_firstIcon = firstIcon;
  m_imageWidth = width;
  m_imageHeight = height;
  SyncImages();
  for (int32_t i = 0; i < Count(); ++i) Show(i);
}

int32_t qeIconComboBox::AddString(const std::string& text) {
  int32_t index = ComboBox::AddString(text);
  SyncImages();
  return index;
}

void qeIconComboBox::ResetContent() {
  ComboBox::ResetContent();
  SyncImages();
}

void qeIconComboBox::Show(int32_t index) {
  int32_t image = GetItemImage(index);
  // With first icon 100, image 3 shows icon 103; a negative first icon or image shows none.
  SetItemIcon(index, m_firstIcon >= 0 && image >= 0 ? m_firstIcon + image : -1);
}

void qeIconComboBox::SyncImages() {
  const size_t count = static_cast<size_t>(Count());
  // Which items went away is unknown here, so all images fall back to 0 rather than sit on the
  // wrong items.
  if (m_images.size() > count) m_images.clear();
  size_t from = m_images.size();
  m_images.resize(count, 0);
  for (size_t i = from; i < count; ++i) Show(static_cast<int32_t>(i));
}

bool qeIconComboBox::SetItemImage(int32_t index, int32_t image) {
  SyncImages();
  if (index < 0 || index >= Count()) {
    // A caller's slip: refused here rather than thrown through the
    // message handler that asked.
    qeMsgReport(QE_LEVEL_WARNING, "QEMSG_ICONCOMBO_BADENTRY_DD", index, Count());
    return false;
  }
  m_images[static_cast<size_t>(index)] = image;
  Show(index);
  return true;
}

int32_t qeIconComboBox::GetItemImage(int32_t index) const {
  return index >= 0 && static_cast<size_t>(index) < m_images.size() ? m_images[static_cast<size_t>(index)] : -1;
}

int32_t qeIconComboBox::Margin() const { return 3; }

std::pair<int32_t, int32_t> qeIconComboBox::MeasureItem() const {
  const plat::ui::Font& f = GetFont();
  int32_t text = plat::ui::MeasureTextWidth(f.face, f.height, "Image 99");
  int32_t m = Margin();
  // A 16 by 16 image and a font height of 12 give the text width plus 25, by 22.
  return {m_imageWidth + 2 * m + text + m, 2 * m + std::max(m_imageHeight, f.height)};
}

}  // namespace qeLibrary
