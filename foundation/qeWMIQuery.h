// The query for running schematic editors: processes named "da.exe" or
// "sh.exe" whose command line holds " -schematic", read from the process
// table.
#pragma once

#include "foundation/qeContainerVector.h"
#include "foundation/qeString.h"

namespace qeLibrary {

// One process found by the query.
class qeWMIObject {
 public:
  qeWMIObject(const qeString& name, const qeString& commandLine)
      : m_name(name), m_commandLine(commandLine) {}
  virtual ~qeWMIObject() = default;
  const qeString& Name() const { return m_name; }
  const qeString& CommandLine() const { return m_commandLine; }

 private:
  qeString m_name;
  qeString m_commandLine;
};

class qeWMIQuery {
 public:
  qeWMIQuery() = default;
  virtual ~qeWMIQuery() = default;

  // Appends one object per matching process; the caller deletes them.
  bool QuerySchematicProcesses(qeContainerVector<qeWMIObject*>& objects);
  qeString GetName(const qeWMIObject* object) const;
  qeString GetCommandLine(const qeWMIObject* object) const;

  // The query's condition: (Name = 'da.exe' And CommandLine Like
  // '% -schematic%') Or (Name = 'sh.exe' And ...), compared as the query
  // language does, without regard to case.
  static bool IsSchematicProcess(const qeString& name, const qeString& commandLine);
};

}  // namespace qeLibrary
