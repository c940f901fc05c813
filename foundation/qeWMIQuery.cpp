/*
 * Lists the running processes and keeps those that pass a test of name and command line, each as a
 * new object handed to the caller. The query itself holds no state, and its getters answer an
 * empty string or 0 for a null object.
 */
#include "foundation/qeWMIQuery.h"

#include <string>

#include "platform/process.h"

namespace qeLibrary {

namespace {
std::string Lower(const char* text) {
  std::string s = text ? text : "";
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}
}  // namespace

bool qeWMIQuery::IsSchematicProcess(const qeString& name, const qeString& commandLine) {
  const std::string n = Lower(name);
  if (n != "da.exe" && n != "sh.exe") return false;
  // The leading space makes the option start a word: "sh.exe -schematic" matches, "sh.exe
  // x-schematic" does not.
  return Lower(commandLine).find(" -schematic") != std::string::npos;
}

bool qeWMIQuery::QuerySchematicProcesses(qeContainerVector<qeWMIObject*>& objects) {
  for (const plat::ProcessInfo& p : plat::ListProcesses()) {
    qeString name(p.imageName.c_str());
    qeString commandLine(p.commandLine.c_str());
    if (IsSchematicProcess(name, commandLine)) objects.Add(new qeWMIObject(name, commandLine, static_cast<int32_t>(p.pid)));
  }
  // Finding no match is a success too.
  return true;
}

qeString qeWMIQuery::GetName(const qeWMIObject* object) const {
  return object ? object->Name() : qeString("");
}

qeString qeWMIQuery::GetCommandLine(const qeWMIObject* object) const {
  return object ? object->CommandLine() : qeString("");
}

int32_t qeWMIQuery::GetProcessId(const qeWMIObject* object) const { return object ? object->ProcessId() : 0; }

}  // namespace qeLibrary
