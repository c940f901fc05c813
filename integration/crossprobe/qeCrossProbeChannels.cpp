/*
 * Turns each channel call into one line of text, appended to `calls` in call order, without
 * contacting a tool. Head writes the operation and process id, and List the items of a probe list;
 * the readers add only the fit flag. Spacing and field order are part of the result, so changing
 * them breaks comparisons with expected lines.
 */
#include "integration/crossprobe/qeCrossProbeChannels.h"

#include "foundation/qeProcess.h"

namespace qeLibrary {

namespace {

std::string Head(const char* what, qeProcess& process) {
  return std::string(what) + " pid=" + std::to_string(process.GetProcessId());
}

// Stops at the end of the shorter list. Two empty lists give " []"; the leading space separates
// the list from the fields before it. Texts are not escaped.
std::string List(const qeContainerVector<int>& kinds, const qeContainerVector<qeString>& texts) {
  std::string out = " [";
  for (int32_t i = 0; i < kinds.GetCount() && i < texts.GetCount(); ++i) {
    if (i) out += ' ';
    out += std::to_string(kinds.GetAt(i)) + ":" + static_cast<const char*>(texts.GetAt(i));
  }
  return out + "]";
}

}  // namespace

void qeRecordingCrossProbeChannels::ProbeViewDraw(int32_t kind, const qeString& text, uint8_t fit,
                                                  qeProcess& process) {
  // Writes its single item in the shape List uses; a probe with nothing selected ends in "[0:]".
  calls.push_back(Head("ProbeViewDraw", process) + " fit=" + std::to_string(fit) + " [" + std::to_string(kind) +
                  ":" + static_cast<const char*>(text) + "]");
}

void qeRecordingCrossProbeChannels::ProbeXpedition(const qeContainerVector<int>& kinds,
                                                   const qeContainerVector<qeString>& texts, uint8_t fit,
                                                   uint8_t move, uint8_t cancelMove, qeProcess& process) {
  // The flags are printed as numbers, as in "fit=1 move=0 cancel=0 [1:U1 2:GND]".
  calls.push_back(Head("ProbeXpedition", process) + " fit=" + std::to_string(fit) + " move=" + std::to_string(move) +
                  " cancel=" + std::to_string(cancelMove) + List(kinds, texts));
}

void qeRecordingCrossProbeChannels::ProbePads(const qeContainerVector<int>& kinds,
                                              const qeContainerVector<qeString>& texts, uint8_t fit,
                                              qeProcess& process) {
  calls.push_back(Head("ProbePads", process) + " fit=" + std::to_string(fit) + List(kinds, texts));
}

void qeRecordingCrossProbeChannels::ReadViewDrawSelection(qeProcess& process, bool fit) {
  // The bool is written as 1 or 0, matching the forward calls.
  calls.push_back(Head("ReadViewDrawSelection", process) + " fit=" + std::to_string(fit ? 1 : 0));
}

void qeRecordingCrossProbeChannels::ReadXpeditionSelection(qeProcess& process, bool fit) {
  calls.push_back(Head("ReadXpeditionSelection", process) + " fit=" + std::to_string(fit ? 1 : 0));
}

void qeRecordingCrossProbeChannels::ReadPadsSelection(qeProcess& process, bool fit) {
  calls.push_back(Head("ReadPadsSelection", process) + " fit=" + std::to_string(fit ? 1 : 0));
}

}  // namespace qeLibrary
