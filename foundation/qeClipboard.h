// Putting text on the clipboard.
#pragma once

namespace qeLibrary {

// Puts the text (null counts as empty) on the clipboard as its only
// content. The old content stays when the clipboard cannot be taken.
bool CopyTextToClipboard(const char* text);

}  // namespace qeLibrary
