// qeIconComboBox: a drop-down list with an image in front of each entry,
// the images taken from a shared image list by index.
//
// The kit combo box shows an icon number per entry; this class keeps one
// image index per entry (image 0 for entries that were never given one) and
// shows image list's first icon + index.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/controls.h"

namespace qeLibrary {

class qeIconComboBox : public plat::ui::ComboBox {
 public:
  qeIconComboBox(plat::ui::Widget* parent, int32_t id);

  // The image list: the kit icon number of image 0 and the images' size.
  void SetImageList(int32_t firstIcon, int32_t width, int32_t height);
  // Entries added or removed through these keep their images in step.
  int32_t AddString(const std::string& text);
  void ResetContent();
  // Stores the image of an entry. An entry beyond the list is refused with
  // one log line and nothing stored (false).
  bool SetItemImage(int32_t index, int32_t image);
  int32_t GetItemImage(int32_t index) const;
  // Makes the images exactly as many as the entries: new entries get image
  // 0; a list that became shorter starts again with image 0 everywhere.
  void SyncImages();
  // An entry's size: the image, margins and the text "Image 99" wide; the
  // taller of the image and a line of text high.
  std::pair<int32_t, int32_t> MeasureItem() const;
  int32_t Margin() const;

 private:
  void Show(int32_t index);
  std::vector<int32_t> m_images;
  int32_t m_firstIcon = -1;
  int32_t m_imageWidth = 16;
  int32_t m_imageHeight = 16;
};

}  // namespace qeLibrary
