// The Xpedition import route's server over the Xpedition wrapper, and the
// registration of the Xpedition reader with it.
#pragma once

#include <memory>
#include <vector>

#include "formats/qea/qeXpeditionRoute.h"

namespace qeLibrary {

class qeXpeditionAutomationServer : public qeXpeditionServer {
 public:
  std::vector<std::unique_ptr<qeXpeditionApp>> FindRunning() override;
  std::unique_ptr<qeXpeditionApp> Start(bool visible, std::unique_ptr<qeXpeditionProcess>* process) override;
};

// Registers the reader of kind 0x30000 with an automation server, so that
// an Xpedition ".pcb" design is exported through a running or started
// Xpedition.
void qeRegisterXpeditionReader();

}  // namespace qeLibrary
