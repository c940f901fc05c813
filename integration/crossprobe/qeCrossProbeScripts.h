// The scripts that make ViewDraw/DxDesigner and Xpedition select what the
// viewer probes. Names come from design files (shared packages bring them
// from other people) and go into the scripts as string literals only, each
// quote doubled; a name that no literal can hold (a CR, a LF or a NUL) is
// not written at all.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/qeContainerVector.h"
#include "foundation/qeString.h"

namespace qeLibrary {

inline constexpr const char* kViewDrawScriptName = "cp2viewdraw.vbs";
inline constexpr const char* kXpeditionScriptName = "cp2mxe.vbs";

// The ViewDraw script (LF line ends) that finds one item in the schematic,
// opens its sheet and selects it: kind 1 a component, 2 a net, 3 a pin
// "reference.number". False, with a log line where a name is refused, for
// another kind, a pin text that is not two non-empty parts, or a name or
// script path that cannot be a literal.
bool qeViewDrawProbeScript(int32_t kind, const std::string& text, bool fit, const std::string& scriptPath,
                           std::string* script);

struct qeXpeditionScriptOptions {
  bool fit = false;
  bool move = false;
  bool cancelMove = false;
  // Developer mode: the script leaves itself in place for inspection.
  bool keepScript = false;
};

// The Xpedition script (LF line ends) that selects every probed component,
// net and pin of the active document in one transaction. Items whose text
// cannot be a literal are left out with a log line; the rest still go.
// False only for a script path that cannot be a literal.
bool qeXpeditionProbeScript(const qeContainerVector<int>& kinds, const qeContainerVector<qeString>& texts,
                            const qeXpeditionScriptOptions& options, const std::string& scriptPath,
                            std::string* script);

}  // namespace qeLibrary
