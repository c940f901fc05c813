#include "foundation/qeClipboard.h"

#include <string>

#include "platform/clipboard.h"

namespace qeLibrary {

bool CopyTextToClipboard(const char* text) {
  // The new content is complete before the clipboard is emptied.
  std::string data = text ? text : "";
  data.push_back('\0');
  plat::Clipboard& clip = plat::Clipboard::Instance();
  if (!clip.Open()) return false;
  bool ok = clip.Empty() && clip.SetData(plat::kClipText, data);
  clip.Close();
  return ok;
}

}  // namespace qeLibrary
