/*
 * Cuts the project path out of a window title by searching an upper-cased copy and slicing the
 * original at the same offsets, which match because toupper replaces one byte with one byte.
 */
#include "integration/runningapps/qeViewDrawTitle.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace qeLibrary {

qeString GetViewDrawProjectPath(const qeString& title, qeContainerVector<qeString>* unresolved) {
  const std::string text(static_cast<const char*>(title));
  if (text.empty()) return qeString("");
  std::string upper = text;
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  const size_t dash = upper.find(" - ");
  if (dash == std::string::npos) return qeString("");
  const size_t first = dash + 3;
  size_t last;
  const size_t prjDash = upper.rfind(".PRJ -");
  if (prjDash != std::string::npos) {
    // Keeps ".PRJ" and drops " -". In "ViewDraw - C:\work\board.prj - [top.1]" first is 11,
    // prjDash 24 and last 28, giving the 17 characters "C:\work\board.prj".
    last = prjDash + 4;
  } else if (upper.rfind(".PRJ") != std::string::npos) {
    last = upper.size();
  } else {
    if (unresolved != nullptr) unresolved->Add(title);
    return qeString("");
  }
  // ".PRJ -" found before the first " - " ends nowhere sensible.
  if (last <= first) return qeString("");
  return qeString(text.substr(first, last - first).c_str());
}

}  // namespace qeLibrary
