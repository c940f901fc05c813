#include "platform/ui/hotspot_picture.h"

#include <string>

namespace qeLibrary::plat::ui {

HotSpotPicture::HotSpotPicture(Widget* parent, int32_t id) : Widget("Static", parent, id) {
  SetProp("hotspot", "1");
  Publish();
}

void HotSpotPicture::SetImage(int32_t pngResource) {
  image_ = pngResource;
  SetProp("png", IntText(pngResource));
  Invalidate();
}

void HotSpotPicture::SetBackground(uint32_t rgb) {
  background_ = rgb & 0xFFFFFFu;
  SetProp("background", IntText(background_));
}

void HotSpotPicture::ClearHotSpots() {
  spots_.clear();
  Publish();
}

void HotSpotPicture::AddHotSpot(int32_t number, const WindowRect& rect) {
  spots_.push_back({number, rect});
  Publish();
}

int32_t HotSpotPicture::HotSpotAt(int32_t x, int32_t y) const {
  for (auto it = spots_.rbegin(); it != spots_.rend(); ++it)
    if (x >= it->rect.left && x < it->rect.right && y >= it->rect.top && y < it->rect.bottom) return it->number;
  return 0;
}

int32_t HotSpotPicture::Click(int32_t x, int32_t y) {
  last_ = HotSpotAt(x, y);
  if (last_ != 0) Notify(kNotifyClicked);
  return last_;
}

bool HotSpotPicture::OnInput(const InputEvent& event) {
  if (event.kind == InputEvent::Kind::ButtonDown && event.button == InputEvent::Button::Left) {
    Click(event.x, event.y);
    return true;
  }
  return Widget::OnInput(event);
}

void HotSpotPicture::Publish() {
  // "n:left,top,right,bottom;..." for the screen's tool tips and tests.
  std::string text;
  for (const Spot& s : spots_) {
    if (!text.empty()) text += ';';
    text += IntText(s.number) + ':' + IntText(s.rect.left) + ',' + IntText(s.rect.top) + ',' +
            IntText(s.rect.right) + ',' + IntText(s.rect.bottom);
  }
  SetProp("hotspots", text);
}

}  // namespace qeLibrary::plat::ui
