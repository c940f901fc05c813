// The cross-probe channels of ViewDraw/DxDesigner, Xpedition and PADS
// Layout. The window calls them through this interface; the automation
// channels (qeCrossProbeAutomation.h) implement it, and a recording stand-in
// notes each call for the window's own tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/qeContainerVector.h"
#include "foundation/qeString.h"

namespace qeLibrary {

class qeProcess;

class qeCrossProbeChannels {
 public:
  virtual ~qeCrossProbeChannels() = default;
  virtual void ProbeViewDraw(int32_t kind, const qeString& text, uint8_t fit, qeProcess& process) = 0;
  virtual void ProbeXpedition(const qeContainerVector<int>& kinds, const qeContainerVector<qeString>& texts,
                              uint8_t fit, uint8_t move, uint8_t cancelMove, qeProcess& process) = 0;
  virtual void ProbePads(const qeContainerVector<int>& kinds, const qeContainerVector<qeString>& texts,
                         uint8_t fit, qeProcess& process) = 0;
  virtual void ReadViewDrawSelection(qeProcess& process, bool fit) = 0;
  virtual void ReadXpeditionSelection(qeProcess& process, bool fit) = 0;
  virtual void ReadPadsSelection(qeProcess& process, bool fit) = 0;
};

// Notes every call as one line: the operation, the process id and the
// arguments ("ProbePads pid=12 fit=1 [1:U1 2:GND]").
class qeRecordingCrossProbeChannels : public qeCrossProbeChannels {
 public:
  void ProbeViewDraw(int32_t kind, const qeString& text, uint8_t fit, qeProcess& process) override;
  void ProbeXpedition(const qeContainerVector<int>& kinds, const qeContainerVector<qeString>& texts, uint8_t fit,
                      uint8_t move, uint8_t cancelMove, qeProcess& process) override;
  void ProbePads(const qeContainerVector<int>& kinds, const qeContainerVector<qeString>& texts, uint8_t fit,
                 qeProcess& process) override;
  void ReadViewDrawSelection(qeProcess& process, bool fit) override;
  void ReadXpeditionSelection(qeProcess& process, bool fit) override;
  void ReadPadsSelection(qeProcess& process, bool fit) override;

  std::vector<std::string> calls;
};

}  // namespace qeLibrary
