// The GDSII reader's work after the records: the reference hierarchy made
// acyclic and bounded in depth, the top structures placed on the board, and
// the boxes brought up to date from the innermost structures out. Every walk
// keeps its own stack, so a deep file cannot overflow the thread's.
#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "formats/gds/qePcbParserGDS.h"
#include "foundation/qeMsg.h"
#include "model/qeInstComp.h"
#include "model/qeLibBoard.h"
#include "model/qeLibComp.h"
#include "model/qeStructurePlacements.h"
#include "model/qeTypeCodes.h"

namespace qeLibrary {

namespace {

// The structure a child places, or null.
qeLibComp* PlacedStructure(const qeCadPcb* child) {
  if (child == nullptr || child->GetTypeCode() != QE_TYPE_INSTCOMP) return nullptr;
  qePcbLib* item = static_cast<const qeInstComp*>(child)->GetLibItem();
  if (item == nullptr || item->GetTypeCode() != QE_TYPE_LIBCOMP) return nullptr;
  return static_cast<qeLibComp*>(item);
}

struct stFrame {
  qeLibComp* structure;
  int32_t next;  // the next child to look at
};

}  // namespace

void qePcbParserGDS::XPruneHierarchy() {
  enum : uint8_t { kNew = 0, kOpen = 1, kDone = 2 };
  std::unordered_map<const qeLibComp*, uint8_t> state;
  std::unordered_map<const qeLibComp*, int32_t> height;  // levels of nesting, 1 for a leaf
  std::vector<std::pair<qeLibComp*, qeCadPcb*>> dropped;
  std::vector<stFrame> stack;
  m_postOrder.clear();
  m_postOrder.reserve(m_structures.size());
  for (qeLibComp* root : m_structures) {
    if (state[root] != kNew) continue;
    state[root] = kOpen;
    stack.push_back({root, 0});
    while (!stack.empty()) {
      stFrame& frame = stack.back();
      const std::vector<qeCadPcb*>& children = XReferencesOf(frame.structure);
      if (frame.next < static_cast<int32_t>(children.size())) {
        qeCadPcb* child = children[static_cast<size_t>(frame.next++)];
        qeLibComp* target = PlacedStructure(child);
        if (target == nullptr) continue;
        const uint8_t s = state[target];
        if (s == kOpen) {
          // The target is being walked: it places this structure.
          qeMsgReport(QE_LEVEL_WARNING | QE_REPORT_TRANSCRIPT, "QEMSG_GDS_CYCLE_SSS", m_name.c_str(),
                      static_cast<const char*>(frame.structure->GetName()),
                      static_cast<const char*>(target->GetName()));
          ++m_cycles;
          dropped.emplace_back(frame.structure, child);
        } else if (s == kNew) {
          state[target] = kOpen;
          stack.push_back({target, 0});
        }
        continue;
      }
      // Every target is done: the structure nests one level above the
      // deepest of them, and a target already kMaxDepth deep is refused.
      qeLibComp* done = frame.structure;
      int32_t h = 1;
      for (qeCadPcb* child : children) {
        qeLibComp* target = PlacedStructure(child);
        if (target == nullptr || state[target] != kDone) continue;
        const int32_t below = height[target];
        if (below >= kMaxDepth) {
          // (A reference back into the walk was dropped above: its target is
          // still open here.)
          if (m_tooDeep == 0)
            qeMsgReport(QE_LEVEL_WARNING | QE_REPORT_TRANSCRIPT, "QEMSG_GDS_TOODEEP_SSSD", m_name.c_str(),
                        static_cast<const char*>(done->GetName()), static_cast<const char*>(target->GetName()),
                        kMaxDepth);
          ++m_tooDeep;
          dropped.emplace_back(done, child);
          continue;
        }
        h = std::max(h, below + 1);
      }
      height[done] = h;
      state[done] = kDone;
      m_postOrder.push_back(done);
      stack.pop_back();
    }
  }
  for (const auto& [structure, child] : dropped) {
    std::vector<qeCadPcb*>& references = m_references[structure];
    references.erase(std::find(references.begin(), references.end(), child));
    structure->RemoveChild(child);
  }
}

// Only references matter to the walks below: going through them instead of
// every child spares a look at each of millions of shapes.
const std::vector<qeCadPcb*>& qePcbParserGDS::XReferencesOf(const qeLibComp* structure) const {
  static const std::vector<qeCadPcb*> kNone;
  const auto found = m_references.find(structure);
  return found != m_references.end() ? found->second : kNone;
}

// Structures that no kept reference places go on the board once, at the
// origin, in the order the stream first named them.
void qePcbParserGDS::XPlaceTopStructures() {
  std::unordered_set<const qeLibComp*> referenced;
  for (const qeLibComp* structure : m_structures)
    for (const qeCadPcb* child : XReferencesOf(structure))
      if (const qeLibComp* target = PlacedStructure(child)) referenced.insert(target);
  for (qeLibComp* structure : m_structures) {
    if (referenced.count(structure) != 0) continue;
    auto* inst = new qeInstCompGDS();
    inst->SetGeometryName(structure->GetName());
    inst->SetRefDes(structure->GetName());
    inst->SetLibItem(structure);
    inst->SetX(0);
    inst->SetY(0);
    inst->SetAngle(0);
    inst->SetMirror(false);
    inst->SetScale(1.0);
    pBoard->AddChild(inst);
  }
}

// Shapes and labels got their boxes when they were added; references take
// the boxes of the structures they place, which are final by then because
// m_postOrder lists every structure after the ones it places. A structure
// of shapes alone already has its box: adding each shape merged the
// shape's box into it in child order, which is what the update computes.
void qePcbParserGDS::XUpdateBoxes() {
  for (qeLibComp* structure : m_postOrder) {
    if (m_boxesToUpdate.count(structure) == 0) continue;
    for (qeCadPcb* child : XReferencesOf(structure))
      if (PlacedStructure(child) != nullptr) child->XUpdateBoundBox();
    structure->XUpdateBoundBox();
  }
  // The board holds the top structures' references and whatever it held
  // before the read.
  const auto& children = pBoard->GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i)
    if (PlacedStructure(children.GetAt(i)) != nullptr) children.GetAt(i)->XUpdateBoundBox();
  pBoard->XUpdateBoundBox();
}

// Each structure's placements are handed on to what it places, so the
// count costs one look at every reference however many paths there are.
void qePcbParserGDS::XCountFlatPlacements() {
  m_flatPlacements = qeCountFlatPlacements(*pBoard);
  if (m_flatPlacements <= kMaxFlatPlacements) return;
  const std::string count =
      m_flatPlacements == INT64_MAX ? "at least " + std::to_string(INT64_MAX) : std::to_string(m_flatPlacements);
  qeMsgReport(QE_LEVEL_WARNING | QE_REPORT_TRANSCRIPT, "QEMSG_GDS_FLATPLACEMENTS_SSD", m_name.c_str(), count.c_str(),
              static_cast<int32_t>(kMaxFlatPlacements));
}

void qePcbParserGDS::XReportDrops() {
  const char* file = m_name.c_str();
  if (m_outside > 0) qeMsgReport(QE_LEVEL_WARNING | QE_REPORT_TRANSCRIPT, "QEMSG_GDS_OUTSIDE_SD", file, m_outside);
  if (m_incomplete > 0)
    qeMsgReport(QE_LEVEL_WARNING | QE_REPORT_TRANSCRIPT, "QEMSG_GDS_INCOMPLETE_SD", file, m_incomplete);
  if (m_noLayerId > 0)
    qeMsgReport(QE_LEVEL_WARNING | QE_REPORT_TRANSCRIPT, "QEMSG_GDS_NOLAYERDROPS_SD", file, m_noLayerId);
  if (m_badArrays > 0)
    qeMsgReport(QE_LEVEL_WARNING | QE_REPORT_TRANSCRIPT, "QEMSG_GDS_BADARRAY_SDD", file, m_badArrays, kMaxArray);
  if (m_tooDeep > 1) qeMsgReport(QE_LEVEL_WARNING | QE_REPORT_TRANSCRIPT, "QEMSG_GDS_TOODEEPCOUNT_SD", file, m_tooDeep);
}

}  // namespace qeLibrary
