// The placement side of the fake PADS Layout: a document offset and a
// component collection whose components carry position, orientation,
// layer, glue and labels, answering the ids the PADS Layout exchange uses.
// A move call changes the component's position, a put changes the value, so
// a second update sees what the first one sent. Every call lands in the
// host's transcript.
#pragma once

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "integration/automation/qePowerPCB.h"
#include "tests/integration/automation/fake_servers.h"

extern "C" const char* norvane_source_dir();

namespace qeTest {

struct FakePadsLabel {
  double x = 0, y = 0, width = 0, angle = 0;
  int32_t layer = 1;
  bool mirror = false;
  int32_t horizontal = 1, vertical = 1, third = 0;
  int32_t attribute = 0;  // only 0 is a reference-designator label
};

struct FakePadsComp {
  FakePadsComp(std::string n, double px, double py, double a, int32_t l = 1, bool g = false,
               std::vector<FakePadsLabel> ls = {})
      : name(std::move(n)), x(px), y(py), angle(a), layer(l), glued(g), labels(std::move(ls)) {}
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

// A fake PADS Layout on a host of its own that holds `design`: binding the
// file reaches it, and so does asking for the running instance when
// `running` is set. Its ASCII export writes `exportBytes` to the path it is
// given (nothing when `exportWrites` is false).
struct BoundPads {
  explicit BoundPads(const std::string& design, bool running = false) {
    host.Register(qeLibrary::qePowerPCB::kProgId, [this] { return pads.app; });
    host.SetBound(design, pads.doc);
    if (running) host.SetActive(qeLibrary::qePowerPCB::kProgId, pads.app);
    pads.doc->On(11512, plat::CallKind::Method, [this](const std::vector<plat::AutoValue>& args) {
      exports.push_back(args.at(0).AsText());
      if (exportWrites) std::ofstream(args.at(0).AsText(), std::ios::binary) << exportBytes;
      return plat::AutoValue(int32_t{0});
    });
  }
  // Neither bound to any file nor startable.
  void Unreachable(const std::string& design) {
    host.SetBound(design, nullptr);
    host.Register(qeLibrary::qePowerPCB::kProgId, [] { return nullptr; });
  }
  // The calls that change something on the objects named `tag`.
  std::vector<std::string> Changes(const std::string& tag) const {
    std::vector<std::string> lines;
    for (const std::string& line : host.TranscriptOf(tag + "."))
      if (line.find(".put ") != std::string::npos || line.find(".call ") != std::string::npos) lines.push_back(line);
    return lines;
  }

  mutable FakeHost host;
  plat::ScopedAutomationHost scope{&host};
  FakePads pads{host, "9.5", 1};
  bool exportWrites = true;
  std::string exportBytes = PadsAsciiFixture();
  std::vector<std::string> exports;

  // A small PADS ASCII board of the PADS reader's tests.
  static std::string PadsAsciiFixture() {
    std::ifstream in(std::string(norvane_source_dir()) + "/tests/formats/pads/data/v2007_mils.asc", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
};

}  // namespace qeTest
