// Attached files of the open documents: the frame keeps one list per
// document and writes a packaged attachment out when the browser opens or
// saves it.
#include <strings.h>

#include "app/CEditorApp.h"
#include "app/CMainFrame.h"
#include "platform/files.h"
#include "view/qePCBView.h"

namespace qeLibrary {

namespace {

constexpr const char* kUserKey = "Attachments";

// The name after the folder.
std::string FileNameOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool SameName(const std::string& a, const std::string& b) { return ::strcasecmp(a.c_str(), b.c_str()) == 0; }

// Writes the entry named `file` of the package `document` into `folder`.
bool ExtractNamedEntry(const std::string& document, const std::string& file, const std::string& folder) {
  CSelfExtractor container;
  container.SetPackagePath(document);
  if (container.ReadTOC(document) != QE_PKG_DONE) return false;
  for (int i = 0; i < container.GetEntryCount(); ++i)
    if (SameName(container.GetEntryName(i), file)) return container.ExtractEntry(i, folder) == QE_PKG_DONE;
  return false;
}

}  // namespace

bool CMainFrame::HasAttachment(const std::string& file) const {
  const std::string name = FileNameOf(file);
  for (const auto& [key, files] : lists)
    for (const std::string& f : files)
      if (SameName(FileNameOf(f), name)) return true;
  return false;
}

void CMainFrame::RemoveAttachment(const std::string& file) {
  const std::string name = FileNameOf(file);
  for (auto& [key, files] : lists)
    std::erase_if(files, [&](const std::string& f) { return SameName(FileNameOf(f), name); });
}

void CMainFrame::RemoveAttachments(const std::string& key) { lists.erase(key); }

int CMainFrame::CountAttachments() const {
  size_t count = 0;
  for (const auto& [key, files] : lists) count += files.size();
  return static_cast<int>(count);
}

void CMainFrame::ReleaseAttachments(const qePCBView& view) {
  const std::string path = static_cast<const char*>(view.GetInputPath());
  if (path.empty()) return;
  bool others = false, sameDocument = false;
  for (const qePCBView* other : GetDesignViews()) {
    if (other == &view) continue;
    others = true;
    if (SameName(static_cast<const char*>(other->GetInputPath()), path)) sameDocument = true;
  }
  if (!others)
    RemoveAllAttachments();
  else if (!sameDocument)
    RemoveAttachments(path);
}

std::string CMainFrame::GetTempFolder() const {
  CEditorApp* app = App();
  std::string temp = app ? std::string(static_cast<const char*>(app->GetTempFolder())) : plat::TempFolder();
  while (temp.size() > 1 && temp.back() == '/') temp.pop_back();
  return temp;
}

bool CMainFrame::ExtractAttachments(const stAttachmentInfo& record, const std::string& folder) {
  if (SameName(record.key, kUserKey) || record.key.empty()) return false;
  std::string target = folder;
  if (target.empty()) {
    const std::string base = GetTempFolder() + "/norvane";
    target = base + "/attachments";
    plat::MakeFolder(target, true);
    plat::SetHidden(base);
    plat::SetHidden(target);
  }
  if (plat::IsRegularFile(record.key)) return ExtractNamedEntry(record.key, record.file, target);
  // The running package's documents are deleted once they are open: such a
  // document is taken again from the program's entry of its name, into the
  // share work folder only, and goes again after use. Any other missing
  // document is not ours to make.
  const std::string name = FileNameOf(record.key);
  if (m_shareWorkFolder.empty() || record.key != m_shareWorkFolder + name) return false;
  // The frame's own reader of the program: a locked package stays open
  // with the key it was unlocked with.
  if (m_extractor.ReadTOC(m_extractor.GetPackagePath()) != QE_PKG_DONE) return false;
  int index = -1;
  for (int i = 0; i < m_extractor.GetEntryCount() && index < 0; ++i)
    if (m_extractor.GetEntryName(i) == name) index = i;
  if (index < 0 || m_extractor.ExtractEntry(index, m_shareWorkFolder) != QE_PKG_DONE) return false;
  const bool written = ExtractNamedEntry(record.key, record.file, target);
  plat::DeleteFile(record.key);
  return written;
}

}  // namespace qeLibrary
