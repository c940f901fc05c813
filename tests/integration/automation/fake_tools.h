// Fake design tools on the fake automation host, each holding a small
// design (named components with pins, nets, a selection): ViewDraw/DxDesigner,
// Xpedition and PADS Layout answering the ids of the cross-probe channels.
//
// Asked to run a script, a fake keeps the file's bytes and does the
// selection the script asks for by decoding the string literals of the
// lines that name objects, by VBScript's rule ("" is one quote).
#pragma once

#include <climits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "integration/automation/qeDxDesigner.h"
#include "integration/automation/qePowerPCB.h"
#include "integration/automation/qeXpedition.h"
#include "platform/files.h"
#include "tests/integration/automation/fake_automation.h"

namespace qeTest {

// The literals of one VBScript line in order; false when its quotes do not
// pair (a literal left open at the end of the line).
inline bool VbsLiterals(const std::string& line, std::vector<std::string>* literals) {
  bool inside = false;
  std::string current;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (!inside) {
      if (c == '"') {
        inside = true;
        current.clear();
      }
      continue;
    }
    if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
      current += '"';
      ++i;
    } else if (c == '"') {
      inside = false;
      if (literals) literals->push_back(current);
    } else {
      current += c;
    }
  }
  return !inside;
}

// The lines of a script file (CR LF or LF).
inline std::vector<std::string> ScriptLines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// The literal of `line` after `marker` ("Refdes = " ...); false when the
// line does not hold the marker.
inline bool LiteralAfter(const std::string& line, const std::string& marker, std::string* value) {
  const size_t at = line.find(marker);
  if (at == std::string::npos) return false;
  std::vector<std::string> literals;
  if (!VbsLiterals(line.substr(at + marker.size() - 1), &literals) || literals.empty()) return false;
  *value = literals.front();
  return true;
}

// A small design as a tool holds it, and what the tool has selected.
struct FakeDesign {
  std::map<std::string, std::set<std::string>> components;  // reference -> pin names
  std::set<std::string> nets;
  std::vector<std::string> selected;  // "comp X", "net N", "pin X.P", in selection order

  void Select(const std::string& what) { selected.push_back(what); }
  bool HasComponent(const std::string& r) const { return components.count(r) != 0; }
  bool HasPin(const std::string& r, const std::string& p) const {
    auto it = components.find(r);
    return it != components.end() && it->second.count(p) != 0;
  }
};

// A collection of a tool: its items (null slots allowed) and, when set, a
// count that differs from them.
struct FakeCollection {
  FakeObject* object = nullptr;
  std::vector<FakeObject*> items;
  bool overrideCount = false;
  int32_t count = 0;

  void Wire(int32_t countId, int32_t itemId, plat::CallKind itemKind) {
    object->On(countId, plat::CallKind::Get, [this](const std::vector<plat::AutoValue>&) {
      return plat::AutoValue(overrideCount ? count : static_cast<int32_t>(items.size()));
    });
    object->On(itemId, itemKind, [this](const std::vector<plat::AutoValue>& args) {
      const int32_t i = args.at(0).AsInt();
      return plat::AutoValue::ShareObject(i >= 1 && i <= static_cast<int32_t>(items.size()) ? items[i - 1] : nullptr);
    });
  }
};

// The text of a script file a fake was asked to run.
inline std::string ReadScript(const std::string& path) {
  std::string bytes;
  if (!plat::ReadWholeFile(path, bytes)) return "<unreadable>";
  return bytes;
}

// ViewDraw/DxDesigner: application, active document, active view with its
// block, the view's selection as three collections.
struct FakeViewDraw {
  FakeHost& host;
  FakeObject* app;
  FakeObject* doc;
  FakeObject* view;
  FakeObject* block;
  FakeCollection comps, nets, pins;
  FakeDesign design;
  std::vector<std::string> scripts;  // the bytes of every script it ran
  std::vector<std::string> commands;

  FakeViewDraw(FakeHost& h, const std::string& tag, const std::string& project)
      : host(h), app(h.Make(tag + "app")), doc(h.Make(tag + "doc")), view(h.Make(tag + "view")),
        block(h.Make(tag + "block")) {
    comps.object = h.Make(tag + "comps");
    nets.object = h.Make(tag + "nets");
    pins.object = h.Make(tag + "pins");
    for (FakeCollection* c : {&comps, &nets, &pins}) c->Wire(1, 4, plat::CallKind::Method);
    app->SetInterface(qeLibrary::qeDxDesigner::kIidApplication);
    app->MethodObject(228, doc).PropObject(207, view);
    app->On(29, plat::CallKind::Method, [this](const std::vector<plat::AutoValue>& args) {
      commands.push_back(args.at(0).AsText());
      Run(args.at(0).AsText());
      return plat::AutoValue(true);
    });
    doc->Method(3, project);
    view->On(2, plat::CallKind::Method, [this](const std::vector<plat::AutoValue>& args) {
      const int32_t type = args.at(0).AsInt();
      FakeObject* o = type == 128 ? comps.object : type == 32 ? nets.object : type == 4096 ? pins.object : nullptr;
      return plat::AutoValue::ShareObject(o);
    });
    view->MethodObject(8, block);
    block->On(14, plat::CallKind::Method, [this](const std::vector<plat::AutoValue>&) {
      design.selected.clear();
      design.Select("deselect all");
      return plat::AutoValue();
    });
  }
  FakeRunning Entry() const { return {"!{ViewDraw.Application}", app}; }

  // Selected objects of the view, each a server object.
  void SelectInView(const std::vector<std::string>& components, const std::vector<std::string>& netNames,
                    const std::vector<std::pair<std::string, std::string>> pinList) {
    for (const std::string& r : components) {
      FakeObject* o = host.Make("comp " + r);
      o->Prop(8, r);
      comps.items.push_back(o);
    }
    for (const std::string& n : netNames) {
      FakeObject* o = host.Make("net " + n);
      o->Prop(33, n);
      nets.items.push_back(o);
    }
    for (const auto& [r, p] : pinList) {
      FakeObject* c = host.Make("pincomp " + r);
      c->Prop(8, r);
      FakeObject* o = host.Make("pin " + r + "." + p);
      o->PropObject(15, c).Prop(5, p);
      pins.items.push_back(o);
    }
  }

  // "run "path"": reads the script and selects what its literals name.
  void Run(const std::string& command) {
    std::vector<std::string> literals;
    if (command.rfind("run ", 0) != 0 || !VbsLiterals(command, &literals) || literals.size() != 1) return;
    const std::string bytes = ReadScript(literals[0]);
    scripts.push_back(bytes);
    std::string ref, net, number;
    for (const std::string& line : ScriptLines(bytes)) {
      std::string value;
      if (ref.empty() && (LiteralAfter(line, "Refdes = \"", &value) || LiteralAfter(line, "RefDes = \"", &value)))
        ref = value;
      if (net.empty() && LiteralAfter(line, "LogicalNetName = \"", &value)) net = value;
      if (number.empty() && LiteralAfter(line, "Number = \"", &value)) number = value;
    }
    if (!net.empty()) {
      if (design.nets.count(net)) design.Select("net " + net);
    } else if (!number.empty()) {
      if (design.HasPin(ref, number)) design.Select("pin " + ref + "." + number);
    } else if (!ref.empty() && design.HasComponent(ref)) {
      design.Select("comp " + ref);
    }
  }
};

// Xpedition: application, GUI object answering the main window's handle,
// active document with the selected components, nets and pins.
struct FakeXpeditionTool {
  FakeHost& host;
  FakeObject* app;
  FakeObject* gui;
  FakeObject* doc;
  FakeCollection comps, nets, pins;
  FakeDesign design;
  std::vector<std::string> scripts;
  std::vector<std::string> menuCommands;

  FakeXpeditionTool(FakeHost& h, const std::string& tag, int32_t mainWindow)
      : host(h), app(h.Make(tag + "app")), gui(h.Make(tag + "gui")), doc(h.Make(tag + "doc")) {
    comps.object = h.Make(tag + "comps");
    nets.object = h.Make(tag + "nets");
    pins.object = h.Make(tag + "pins");
    for (FakeCollection* c : {&comps, &nets, &pins}) c->Wire(1, 0, plat::CallKind::Get);
    app->SetInterface(qeLibrary::qeXpedition::kIidApplication);
    app->PropObject(2, doc).PropObject(12, gui);
    app->On(10, plat::CallKind::Method, [this](const std::vector<plat::AutoValue>& args) {
      const std::string bytes = ReadScript(args.at(0).AsText());
      scripts.push_back(bytes);
      Run(bytes);
      return plat::AutoValue(true);
    });
    gui->Prop(23, mainWindow);
    gui->On(5, plat::CallKind::Method, [this](const std::vector<plat::AutoValue>& args) {
      menuCommands.push_back(args.at(0).AsText());
      return plat::AutoValue(true);
    });
    doc->PropObject(22, comps.object).PropObject(27, nets.object).PropObject(26, pins.object);
  }
  FakeRunning Entry() const { return {"!{ExpeditionPCBApplication}", app}; }

  FakeObject* Component(const std::string& r) {
    FakeObject* o = host.Make("comp " + r);
    o->Prop(86, r);
    return o;
  }
  void SelectInTool(const std::vector<std::string>& components, const std::vector<std::string>& netNames,
                    const std::vector<std::pair<std::string, std::string>> pinList) {
    for (const std::string& r : components) comps.items.push_back(Component(r));
    for (const std::string& n : netNames) {
      FakeObject* o = host.Make("net " + n);
      o->Prop(30, n);
      nets.items.push_back(o);
    }
    for (const auto& [r, p] : pinList) {
      FakeObject* o = host.Make("pin " + r + "." + p);
      o->PropObject(16, Component(r)).Prop(0, p);
      pins.items.push_back(o);
    }
  }

  // Component blocks: the first search, then the simpler form one level
  // deeper when the first found nothing; a pin block's search sits one
  // level deeper than a component block's.
  void Run(const std::string& bytes) {
    const bool move = bytes.find("\tbMoveMode = True\r\n") != std::string::npos;
    struct Block {
      int indent = -1;
      std::string found;
      bool pinBlock = false;
    } block;
    bool selectedComponent = false;
    std::vector<std::string> later;  // nets and pins, gated by the move mode
    auto close = [&] {
      if (block.indent == 1 && !block.found.empty()) {
        design.Select("comp " + block.found);
        selectedComponent = true;
      }
      block = Block();
    };
    for (const std::string& line : ScriptLines(bytes)) {
      const int indent = static_cast<int>(line.find_first_not_of('\t'));
      std::string value;
      if (LiteralAfter(line, "doc.Components(0, -1, 4, \"", &value)) {
        if (block.indent >= 0 && indent == block.indent + 1 && block.found.empty()) {
          if (design.HasComponent(value)) block.found = value;
        } else {
          close();
          block.indent = indent;
          block.pinBlock = indent == 2;
          if (design.HasComponent(value)) block.found = value;
        }
      } else if (LiteralAfter(line, "FindPin(\"", &value)) {
        if (!block.found.empty() && design.HasPin(block.found, value)) later.push_back("pin " + block.found + "." + value);
        block = Block();
      } else if (LiteralAfter(line, "FindNet(\"", &value)) {
        close();
        if (design.nets.count(value)) later.push_back("net " + value);
      }
    }
    close();
    if (!(move && selectedComponent))
      for (const std::string& s : later) design.Select(s);
  }
};

// PADS Layout: application with its active document, a second document
// reached by binding the design file, selected objects by type.
struct FakePadsTool {
  FakeHost& host;
  FakeObject* app;
  FakeObject* doc;
  FakeObject* view;
  std::map<int32_t, FakeCollection> selected;  // by object type 1, 2, 3, 6
  std::vector<std::string> selectCalls;

  FakePadsTool(FakeHost& h, const std::string& activePath)
      : host(h), app(h.Make("pads app")), doc(h.Make("pads doc")), view(h.Make("pads view")) {
    app->PropObject(10003, doc);
    doc->Prop(11004, activePath).PropObject(11005, view);
    view->Method(12506);
    for (int32_t type : {1, 2, 3, 6}) {
      FakeCollection& c = selected[type];
      c.object = h.Make("pads sel" + std::to_string(type));
      c.Wire(13003, 0, plat::CallKind::Get);
    }
    doc->On(11501, plat::CallKind::Method, [this](const std::vector<plat::AutoValue>& args) {
      auto it = selected.find(args.at(0).AsInt());
      return plat::AutoValue::ShareObject(it == selected.end() ? nullptr : it->second.object);
    });
    doc->On(11502, plat::CallKind::Method, [this](const std::vector<plat::AutoValue>& args) {
      selectCalls.push_back(std::to_string(args.at(0).AsInt()) + " " + args.at(1).AsText() + " " +
                            (args.at(2).AsBool() ? "on" : "off"));
      return plat::AutoValue();
    });
    h.Register(qeLibrary::qePowerPCB::kProgId, [] { return nullptr; });
    h.SetActive(qeLibrary::qePowerPCB::kProgId, app);
  }
  FakeObject* Named(const std::string& tag, const std::string& name) {
    FakeObject* o = host.Make(tag);
    o->Prop(0, name);
    return o;
  }
};

}  // namespace qeTest
