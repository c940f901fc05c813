// The placement side of the fake PADS Layout: a document offset and a
// component collection whose components carry position, orientation,
// layer, glue and labels, answering the ids the PADS Layout exchange uses.
// A move call changes the component's position, a put changes the value, so
// a second update sees what the first one sent. Every call lands in the
// host's transcript.
#pragma once

#include <string>
#include <vector>

#include "tests/integration/automation/fake_servers.h"

namespace qeTest {

struct FakePadsLabel {
  double x = 0, y = 0, width = 0, angle = 0;
  int32_t layer = 1;
  bool mirror = false;
  int32_t horizontal = 1, vertical = 1, third = 0;
  int32_t attribute = 0;  // only 0 is a reference-designator label
};

struct FakePadsComp {
  std::string name;
  double x = 0, y = 0, angle = 0;
  int32_t layer = 1;
  bool glued = false;
  std::vector<FakePadsLabel> labels;
};

// A collection answering count (13003) and item i (0, from 1).
inline FakeObject* FakeCollection(FakeHost& host, const std::string& name, std::vector<FakeObject*> items) {
  FakeObject* list = host.Make(name);
  list->Prop(13003, static_cast<int32_t>(items.size()));
  list->On(0, plat::CallKind::Get, [items](const std::vector<plat::AutoValue>& args) {
    const int32_t i = args.at(0).AsInt();
    return plat::AutoValue::ShareObject(i >= 1 && i <= static_cast<int32_t>(items.size()) ? items[i - 1] : nullptr);
  });
  return list;
}

struct FakePadsParts {
  FakeObject* list = nullptr;
  std::vector<FakeObject*> comps;
  std::vector<std::vector<FakeObject*>> labels;

  FakePadsParts(FakeHost& host, FakePads& pads, double offsetX, double offsetY, const std::vector<FakePadsComp>& parts) {
    pads.doc->Prop(11008, offsetX).Prop(11009, offsetY);
    for (size_t i = 0; i < parts.size(); ++i) {
      const FakePadsComp& p = parts[i];
      const std::string tag = "c" + std::to_string(i + 1);
      FakeObject* comp = host.Make(tag);
      comp->Prop(0, p.name).Prop(14006, p.layer).Prop(14009, p.x).Prop(14010, p.y).Prop(14011, p.angle);
      comp->Prop(14013, p.glued);
      comp->On(14500, plat::CallKind::Method, [comp](const std::vector<plat::AutoValue>& args) {
        comp->Prop(14009, args.at(0).AsDouble()).Prop(14010, args.at(1).AsDouble());
        return plat::AutoValue();
      });
      std::vector<FakeObject*> own;
      for (size_t j = 0; j < p.labels.size(); ++j) {
        const FakePadsLabel& l = p.labels[j];
        FakeObject* label = host.Make(tag + "l" + std::to_string(j + 1));
        label->Prop(43004, l.attribute).Prop(42008, l.layer).Prop(42001, l.x).Prop(42002, l.y).Prop(42000, l.width);
        label->Prop(42005, l.angle).Prop(42004, l.mirror).Prop(42006, l.horizontal).Prop(42007, l.vertical);
        label->Prop(43008, l.third);
        own.push_back(label);
      }
      comp->PropObject(14038, FakeCollection(host, tag + "labels", own));
      comps.push_back(comp);
      labels.push_back(own);
    }
    list = FakeCollection(host, "comps", comps);
    pads.doc->PropObject(11020, list);
  }
};

}  // namespace qeTest
