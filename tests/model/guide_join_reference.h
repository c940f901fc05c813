// The join of a net's pad groups as it was first written, comparing every
// pair of nodes: the reference the grid-based join is checked and timed
// against.
#pragma once

#include <cfloat>
#include <cstdint>
#include <functional>
#include <set>
#include <vector>

#include "model/qeGuideGenerator.h"

namespace qeTest {

using qeLibrary::qeGuideNode;

// Joins the pad groups of one net by exhaustive search. The main group is that of the first node
// whose count is at least 1, and nodes with a lower count are never joined through. With few
// enough groups, the closest pair between the main group and the rest is joined again and again
// until one group is left. Otherwise a single pass ties each outside node to its nearest
// main-group node. Every join raises both counts, relabels the absorbed group and then calls
// guide.
inline void JoinByEveryPair(const std::vector<qeGuideNode*>& nodes, int32_t maxPairGroups,
                            const std::function<void(qeGuideNode&, qeGuideNode&)>& guide) {
  auto d2 = [](const qeGuideNode& a, const qeGuideNode& b) {
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    return dx * dx + dy * dy;
  };
  // The group number comes in by value, because the loop overwrites the very node field that
  // callers pass.
  auto move = [&](int32_t from, int32_t to) {
    for (qeGuideNode* n : nodes)
      if (n->group == from) n->group = to;
  };
  std::set<int32_t> groups;
  const qeGuideNode* first = nullptr;
  for (const qeGuideNode* n : nodes) {
    if (n->count < 1) continue;
    if (first == nullptr) first = n;
    groups.insert(n->group);
  }
  if (first == nullptr || groups.size() < 2) return;
  const int32_t mainGroup = first->group;
  if (groups.size() <= static_cast<size_t>(maxPairGroups)) {
    for (;;) {
      qeGuideNode* bestP = nullptr;
      qeGuideNode* bestQ = nullptr;
      double bestD = DBL_MAX;
      for (qeGuideNode* p : nodes) {
        if (p->group != mainGroup || p->count < 1) continue;
        for (qeGuideNode* q : nodes) {
          if (q->group == mainGroup || q->count < 1) continue;
          const double d = d2(*p, *q);
          // The strict comparison lets the earliest pair in node order win a tie.
          if (d < bestD) {
            bestD = d;
            bestP = p;
            bestQ = q;
          }
        }
      }
      if (bestP == nullptr) return;
      bestP->count++;
      bestQ->count++;
      move(bestQ->group, mainGroup);
      guide(*bestQ, *bestP);
    }
  }
  // The result depends on node order: a group absorbed here offers its nodes as targets to later
  // ones.
  for (qeGuideNode* t : nodes) {
    if (t->group == mainGroup || t->count < 1) continue;
    qeGuideNode* best = nullptr;
    double bestD = DBL_MAX;
    for (qeGuideNode* s : nodes) {
      if (s->group != mainGroup || s->count < 1) continue;
      const double d = d2(*t, *s);
      if (d < bestD) {
        bestD = d;
        best = s;
      }
    }
    if (best == nullptr) continue;
    t->count++;
    best->count++;
    move(t->group, mainGroup);
    guide(*t, *best);
  }
}

}  // namespace qeTest
