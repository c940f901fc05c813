// A static picture with hot spots: numbered rectangles over a picture (a
// PNG resource); a click inside one tells the parent (a click notification
// of the control's id) and leaves the spot's number for the handler to read.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/ui/widget.h"

namespace qeLibrary::plat::ui {

class HotSpotPicture : public Widget {
 public:
  HotSpotPicture(Widget* parent, int32_t id);
  // The picture: a resource of type "PNG" (0: none).
  void SetImage(int32_t pngResource);
  int32_t Image() const { return image_; }
  // The colour around and behind the picture (0x00RRGGBB).
  void SetBackground(uint32_t rgb);
  uint32_t Background() const { return background_; }
  void ClearHotSpots();
  // Rectangles in client pixels; a spot added later wins where two overlap.
  void AddHotSpot(int32_t number, const WindowRect& rect);
  // The number of the spot at a client point; 0 when none.
  int32_t HotSpotAt(int32_t x, int32_t y) const;
  // The spot of the last click (0: the click hit none).
  int32_t LastHotSpot() const { return last_; }
  // A user click at a client point: a click on a spot notifies the parent;
  // answers the spot's number (0: none, nothing notified).
  int32_t Click(int32_t x, int32_t y);
  bool OnInput(const InputEvent& event) override;

 private:
  struct Spot {
    int32_t number;
    WindowRect rect;
  };
  void Publish();
  std::vector<Spot> spots_;
  int32_t image_ = 0;
  uint32_t background_ = 0;
  int32_t last_ = 0;
};

}  // namespace qeLibrary::plat::ui
