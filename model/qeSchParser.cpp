/*
 * Frees the object lists of the schematic import context, sets its debug flag and searches a
 * program's own path for an EDIF writer. The search is independent of the parser object and works
 * on the path text and the file system alone.
 */
#include "model/qeSchParser.h"

#include "foundation/qeObject.h"
#include "platform/files.h"

namespace qeLibrary {

namespace {

template <class T>
void IDeleteAll(qeContainerLinear<T*>& list) {
  while (list.GetCount() > 0) delete list.RemoveHead();
}

// Relative paths of the EDIF writers inside a Zuken installation.
constexpr const char* kWriters[] = {"zdg/bin/win32/nbedifWrite.exe", "zds/bin/Win32/zds2edif.exe"};

// For each known writer the path is tried as spelled first, then with its letter case resolved
// against the disk. An empty result means neither writer is there.
std::string IWriterIn(const std::string& folder) {
  for (const char* rel : kWriters) {
    const std::string path = folder + "/" + rel;
    if (plat::IsRegularFile(path)) return path;
    const std::string resolved = plat::ResolveNoCase(path);
    if (plat::IsRegularFile(resolved)) return resolved;
  }
  return {};
}

}  // namespace

void CGfxPtrDBs::Clear() { IDeleteAll(m_lstGfx); }

// The name, the name vector and the three texts keep their values.
void CBaseNodeDB::Clear() {
  IDeleteAll(m_lstNodes);
  m_nCount1 = m_nCount2 = m_nCount3 = m_nCount4 = 0;
}

// The two graphic lists empty themselves in their own destructors after this body.
CEdifDB::~CEdifDB() {
  IDeleteAll(m_lstObjects1);
  IDeleteAll(m_lstObjects2);
}

qeSchParser::qeSchParser(const qeString& inputPath) : m_fileInput(inputPath) { InitDebugFlag(); }

void qeSchParser::InitDebugFlag() {
  const std::string path = plat::TempFolder() + "Norvane/debug/_xmember";
  m_bDebug = plat::PathExists(path) || plat::PathExists(plat::ResolveNoCase(path));
}

qeString qeFindZukenEdifWriter(const qeString& programPath) {
  std::string folder = programPath.GetText() ? programPath.GetText() : "";
  for (char& c : folder)
    if (c == '\\') c = '/';
  // The program's own folder first, then each folder above it.
  for (;;) {
    const size_t cut = folder.find_last_of('/');
    if (cut == std::string::npos) break;
    folder.erase(cut);
    // For "/zds" the cut leaves an empty folder: the check and the result then use "/", while
    // IWriterIn gets the empty text because it adds the slash itself.
    const std::string at = folder.empty() ? std::string("/") : folder;
    if (plat::IsFolder(at) && !IWriterIn(folder).empty()) return qeString(at.c_str());
  }
  return qeString();
}

}  // namespace qeLibrary
