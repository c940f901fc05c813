// Width and height of sized shapes.
#pragma once

namespace qeLibrary {

class qeSize {
 public:
  qeSize() = default;
  qeSize(double width_, double height_) : width(width_), height(height_) {}
  qeSize(const qeSize&) = default;
  qeSize& operator=(const qeSize&) = default;
  // Not virtual: nothing is deleted through this type; a table pointer in
  // every shape's size would be a third of it.
  ~qeSize() = default;

  double width = 0;
  double height = 0;
};

}  // namespace qeLibrary
