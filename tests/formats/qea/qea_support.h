// Shared pieces of the ".qea" reader tests: a real board with its managers,
// and, for tests that feed single lines, board services with real managers
// around a stand-in board pointer.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "formats/framework/qeBoardServices.h"
#include "formats/framework/qeManagedBoard.h"
#include "formats/qea/qePcbParserMXE.h"
#include "model/qeCadPcb.h"
#include "model/qeMgrLayer.h"
#include "model/qeMgrPart.h"
#include "model/qeMgrPcbLib.h"
#include "model/qePcbLayer.h"

namespace qeTest {

struct LayerServices : qeLibrary::qeBoardServices {
  qeLibrary::qeMgrLayer layers;
  qeLibrary::qeMgrPcbLib library;
  int32_t kind = -1;
  int32_t unit = -1;
  qeLibrary::stBoardManagers GetManagers(qeLibrary::qeLibBoard*) override {
    qeLibrary::stBoardManagers m;
    m.pMgrLayer = &layers;
    m.pMgrPcbLib = &library;
    return m;
  }
  void SetDesignKind(qeLibrary::qeLibBoard*, int32_t k) override { kind = k; }
  void SetUnit(qeLibrary::qeLibBoard*, int32_t u) override { unit = u; }
  // The board's children, in the order they were added.
  std::vector<std::unique_ptr<qeLibrary::qeCadPcb>> children;
  bool AddChild(qeLibrary::qeLibBoard*, qeLibrary::qeCadPcb* object) override {
    children.emplace_back(object);
    return true;
  }
  template <class T>
  std::vector<T*> Children(uint32_t type) const {
    std::vector<T*> out;
    for (const auto& c : children)
      if (c->GetTypeCode() == type) out.push_back(static_cast<T*>(c.get()));
    return out;
  }
  std::string Name(uint32_t id) const {
    const qeLibrary::qePcbLayer* layer = layers.FindLayer(id);
    return layer == nullptr ? std::string("<none>") : std::string(static_cast<const char*>(layer->GetName()));
  }
};

// The reader only passes the board pointer to the services; it is never
// dereferenced.
inline qeLibrary::qeLibBoard* FakeBoard() {
  static int anchor = 0;
  return reinterpret_cast<qeLibrary::qeLibBoard*>(&anchor);
}

// A board as a document makes it, with its four managers attached.
struct Board : qeLibrary::qeManagedBoard {
  template <class T>
  std::vector<T*> Children(uint32_t type) const {
    std::vector<T*> out;
    const auto& children = board.GetChildren();
    for (int32_t i = 0; i < children.GetCount(); ++i)
      if (children.GetAt(i) != nullptr && children.GetAt(i)->GetTypeCode() == type)
        out.push_back(static_cast<T*>(children.GetAt(i)));
    return out;
  }
  std::string Name(uint32_t id) const {
    const qeLibrary::qePcbLayer* layer = layers.FindLayer(id);
    return layer == nullptr ? std::string("<none>") : std::string(static_cast<const char*>(layer->GetName()));
  }
};

inline std::string DataPath(const char* name) { return std::string(NORVANE_TEST_DATA) + "/" + name; }

// Reads a file into the board with the default services and runs the
// post-read steps.
inline void ReadInto(Board& b, const std::string& path) {
  qeLibrary::qeLoadQeaBoard(qeLibrary::qeFile(path.c_str()), &b.board);
}

}  // namespace qeTest
