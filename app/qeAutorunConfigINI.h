// Menu paths an autorun file may name, each with its action code. The table
// is kept for the life of the application; nothing reads it yet.
#pragma once

#include <cstdint>

#include "foundation/qeContainerMap.h"
#include "foundation/qeFileINI.h"
#include "foundation/qeString.h"

namespace qeLibrary {

class qeAutorunConfigINI : public qeFileINI {
 public:
  qeAutorunConfigINI();
  ~qeAutorunConfigINI() override = default;

  // Enters every menu path, upper-cased, with its code; a path entered twice
  // keeps the later code.
  void RegisterCommands();

  // The code of a menu path (any case), 0 when it is not in the table.
  int32_t GetCommandCode(const char* menuPath) const;
  int32_t GetCommandCount() const { return m_commands.GetCount(); }

  qeString m_text;

 private:
  qeContainerMap<qeString, int32_t> m_commands;
};

}  // namespace qeLibrary
