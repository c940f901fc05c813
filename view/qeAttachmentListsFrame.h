// A view frame that keeps the documents' attachment lists itself, by
// document key, for hosts that have no attachment pane of their own (the
// command-line tools) and stand-in frames.
#pragma once

#include <strings.h>

#include <map>
#include <string>
#include <vector>

#include "foundation/CSelfExtractor.h"
#include "view/qeViewFrame.h"

namespace qeLibrary {

template <class Base>
class qeAttachmentListsFrame : public Base {
 public:
  std::vector<stAttachmentInfo> GetAttachments() const override {
    std::vector<stAttachmentInfo> all;
    for (const auto& [key, files] : lists)
      for (const std::string& f : files) all.push_back({key, f});
    return all;
  }
  bool HasAttachmentList(const std::string& key) const override { return lists.count(key) != 0; }
  void AddAttachmentList(const std::string& key) override { lists[key]; }
  void AddAttachment(const stAttachmentInfo& r) override { lists[r.key].push_back(r.file); }
  // File names compare as the packages store them: without case.
  bool HasAttachment(const std::string& file) const override {
    for (const auto& [key, files] : lists)
      for (const std::string& f : files)
        if (::strcasecmp(f.c_str(), file.c_str()) == 0) return true;
    return false;
  }
  void RemoveAttachment(const std::string& file) override {
    for (auto& [key, files] : lists)
      std::erase_if(files, [&](const std::string& f) { return ::strcasecmp(f.c_str(), file.c_str()) == 0; });
  }
  void RemoveAllAttachments() override { lists.clear(); }
  // The container refuses entry names that would leave the folder.
  bool ExtractAttachment(const stAttachmentInfo& r, const std::string& folder) override {
    CSelfExtractor container;
    container.SetPackagePath(r.key);
    if (container.ReadTOC(r.key) != QE_PKG_DONE) return false;
    for (int i = 0; i < container.GetEntryCount(); ++i)
      if (container.GetEntryName(i) == r.file) return container.ExtractEntry(i, folder) == QE_PKG_DONE;
    return false;
  }

  std::map<std::string, std::vector<std::string>> lists;
};

}  // namespace qeLibrary
