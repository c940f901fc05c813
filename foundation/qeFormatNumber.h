// A number as the panes and dialogs show it: six decimals, with trailing
// zeros and then a trailing point cut (12.5, 3, -0.25; a magnitude below
// 0.0000005 gives 0 or -0). Written without the locale, so a German
// desktop still shows 0.5.
#pragma once

#include <string>

#include "foundation/qeString.h"

namespace qeLibrary {

std::string qeFormatNumber(double value);
void qeFormatNumber(double value, qeString& text);

}  // namespace qeLibrary
