// The picture the document area shows behind its windows (a package's
// logo): decoded from the bytes the kit's client holds and drawn centred
// wherever no document window covers the area.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class wxWindow;

namespace qeLibrary::gui {

// Shows `bytes` (an encoded picture; empty clears it) behind `area`'s
// children. `stamp` is the kit's "background" property: the picture is
// decoded again only when it changes. Bytes that do not decode show nothing.
void ShowBackgroundPicture(wxWindow* area, const std::string& stamp, const std::vector<uint8_t>& bytes);

}  // namespace qeLibrary::gui
