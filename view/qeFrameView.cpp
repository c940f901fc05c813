/*
 * Tells one program-wide hook when a view dies and gives views a default caption name, the last
 * part of the input path.
 */
#include "view/qeFrameView.h"

#include <atomic>

namespace qeLibrary {

namespace {

std::atomic<qeFrameView::DestroyedHook> g_destroyedHook{nullptr};

}  // namespace

qeFrameView::qeFrameView(plat::ui::Widget* parent, plat::ui::Document* document) : View(parent, document) {}

qeFrameView::~qeFrameView() {
  // The derived view is already destroyed here, so the hook may use only the base part.
  if (DestroyedHook hook = g_destroyedHook.load()) hook(*this);
}

void qeFrameView::SetDestroyedHook(DestroyedHook hook) { g_destroyedHook.store(hook); }

qeString qeFrameView::GetTitleName() const {
  if (!m_displayName.IsEmpty()) return m_displayName;
  std::string path = static_cast<const char*>(m_inputPath);
  size_t slash = path.find_last_of('/');
  return qeString(slash == std::string::npos ? path.c_str() : path.c_str() + slash + 1);
}

}  // namespace qeLibrary
