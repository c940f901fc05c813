/*
 * Builds and destroys the frame's screen capture where qeCapture is complete, as its unique_ptr
 * requires.
 */
#include "view/qeViewFrame.h"

#include "view/qeScreenCapture.h"

namespace qeLibrary {

qeViewFrame::qeViewFrame() = default;
qeViewFrame::~qeViewFrame() = default;

qeCapture* qeViewFrame::GetCapture() {
  if (m_capture == nullptr) m_capture = std::make_unique<qeCapture>();
  return m_capture.get();
}

}  // namespace qeLibrary
