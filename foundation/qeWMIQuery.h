// The query for running schematic editors: processes named "da.exe" or
// "sh.exe" whose command line holds " -schematic", read from the process
// table.
#pragma once

#include <cstdint>

#include "foundation/qeContainerVector.h"
#include "foundation/qeString.h"

namespace qeLibrary {

// One process found by the query.
class qeWMIObject {
 public:
  qeWMIObject(const qeString& name, const qeString& commandLine, int32_t processId = 0)
      : m_name(name), m_commandLine(commandLine), m_processId(processId) {}
  virtual ~qeWMIObject() = default;
  const qeString& Name() const { return m_name; }
  const qeString& CommandLine() const { return m_commandLine; }
  int32_t ProcessId() const { return m_processId; }

 private:
  qeString m_name;
  qeString m_commandLine;
  int32_t m_processId;
};

class qeWMIQuery {
 public:
  qeWMIQuery() = default;
  virtual ~qeWMIQuery() = default;

  // Appends one object per matching process; the caller deletes them.
  bool QuerySchematicProcesses(qeContainerVector<qeWMIObject*>& objects);
  qeString GetName(const qeWMIObject* object) const;
  qeString GetCommandLine(const qeWMIObject* object) const;
  // The process id of a result object; 0 for none.
  int32_t GetProcessId(const qeWMIObject* object) const;

  // The query's condition: (Name = 'da.exe' And CommandLine Like
  // '% -schematic%') Or (Name = 'sh.exe' And ...), compared as the query
  // language does, without regard to case.
  static bool IsSchematicProcess(const qeString& name, const qeString& commandLine);
};

}  // namespace qeLibrary
