// Small object graphs of the three design tools on the fake host, answering
// the ids the wrappers use.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "integration/automation/qeDxDesigner.h"
#include "integration/automation/qeXpedition.h"
#include "platform/files.h"
#include "tests/integration/automation/fake_automation.h"

namespace qeTest {

// One layer for FakePads to serve. Its constructor turns each entry into an object that answers
// the name under id 0, the number under 51004 and the kind under 51007.
struct FakeLayer {
  int32_t number;
  int32_t kind;
  std::string name;
};

// PADS Layout: application, document, view, layer collection and layers.
struct FakePads {
  FakeObject* app;
  FakeObject* doc;
  FakeObject* newDoc;
  FakeObject* view;
  FakeObject* layers;
  // Held in list order, not sorted by `number`; index 1 of the collection is layer[0].
  std::vector<FakeObject*> layer;
  // Shared by `doc` and `newDoc` through id 11014, so a value put through one document is read
  // back through the other.
  std::map<std::string, plat::AutoValue> prefs{{"DRC", int32_t{0}}, {"Nudge", int32_t{2}}};
  // Each macro run: file path, macro name and the file's bytes at that time.
  struct Macro {
    std::string path, name, bytes;
  };
  std::vector<Macro> macros;

  // The handlers registered below capture `this`, so a FakePads must stay at its address,
  // uncopied, for as long as its objects can be called.
  FakePads(FakeHost& host, const std::string& version, int32_t unitCode,
           const std::vector<FakeLayer>& layerList = {})
      : app(host.Make("app")), doc(host.Make("doc")), newDoc(host.Make("newdoc")), view(host.Make("view")),
        layers(host.Make("layers")) {
    app->Prop(10005, "C:/designs/board.pcb").Prop(10010, version.c_str()).PropObject(10003, doc);
    app->MethodObject(10500, newDoc).Method(10501).Method(10507).Method(10508);
    app->On(10502, plat::CallKind::Method, [this](const std::vector<plat::AutoValue>& args) {
      Macro m{args.at(0).AsText(), args.at(1).AsText(), {}};
      // Read during the call, so a test can check what the script held even if the caller deletes
      // or rewrites the file afterwards.
      plat::ReadWholeFile(m.path, m.bytes);
      macros.push_back(m);
      return plat::AutoValue();
    });
    for (FakeObject* d : {doc, newDoc}) {
      d->PropObject(11001, app).PropObject(11005, view).Prop(11007, unitCode).PropObject(11038, layers);
      d->Method(11503).Method(11504).Method(11505, int32_t{0}).Method(11512, int32_t{0}).Method(11524);
      d->On(11014, plat::CallKind::Get, [this](const std::vector<plat::AutoValue>& args) {
        return prefs[args.at(0).AsText()];
      });
      d->On(11014, plat::CallKind::Put, [this](const std::vector<plat::AutoValue>& args) {
        prefs[args.at(0).AsText()] = args.at(1);
        return plat::AutoValue();
      });
    }
    view->Method(12500).Method(12504);
    for (const FakeLayer& l : layerList) {
      FakeObject* o = host.Make("layer" + std::to_string(l.number));
      o->Prop(0, l.name).Prop(51004, l.number).Prop(51007, l.kind);
      layer.push_back(o);
    }
    // The count is fixed here, so this has to follow the loop that fills `layer`; adding to the
    // vector later would not change 13003.
    layers->Prop(13003, static_cast<int32_t>(layer.size()));
    layers->On(0, plat::CallKind::Get, [this](const std::vector<plat::AutoValue>& args) {
      const int32_t i = args.at(0).AsInt();
      // Indices start at 1. With two layers, 1 and 2 give layer[0] and layer[1], while 0 and 3
      // give a null object.
      return plat::AutoValue::ShareObject(i >= 1 && i <= static_cast<int32_t>(layer.size()) ? layer[i - 1] : nullptr);
    });
  }
};

// Xpedition: application, document and GUI object.
struct FakeXpedition {
  FakeObject* app;
  FakeObject* doc;
  FakeObject* gui;
  // Optional hook that receives the text passed to method 27. While it is unset, the command is
  // accepted and nothing runs.
  std::function<void(const std::string& command)> onCommand;

  // `tag` prefixes the object names, so several fakes on one host stay distinguishable in its
  // transcript.
  FakeXpedition(FakeHost& host, const std::string& tag, const std::string& path, int32_t window = 4242)
      : app(host.Make(tag + "app")), doc(host.Make(tag + "doc")), gui(host.Make(tag + "gui")) {
    app->SetInterface(qeLibrary::qeXpedition::kIidApplication);
    // These answers let the running scan list the tool. A null document, true under 40, or a
    // method 13 that throws each keeps it out.
    app->PropObject(2, doc).Method(7).PropObject(12, gui).Method(13, true).Prop(40, false);
    doc->Prop(2, path).Method(5, true);
    gui->Prop(23, window);
    gui->On(27, plat::CallKind::Method, [this](const std::vector<plat::AutoValue>& args) {
      if (onCommand) onCommand(args.at(0).AsText());
      return plat::AutoValue();
    });
  }
  FakeRunning Entry() const { return {"!{ExpeditionPCBApplication}", app}; }
};

// DxDesigner: application, active document and the saving object.
struct FakeDxDesigner {
  FakeObject* app;
  FakeObject* doc;
  FakeObject* saver;

  // Without a document, 228 answers a null object; the DxDesigner scan still lists such a tool,
  // with an empty path.
  FakeDxDesigner(FakeHost& host, const std::string& tag, const std::string& path, bool hasDocument = true)
      : app(host.Make(tag + "app")), doc(host.Make(tag + "doc")), saver(host.Make(tag + "saver")) {
    app->SetInterface(qeLibrary::qeDxDesigner::kIidApplication);
    app->PropObject(208, saver).Method(226).MethodObject(228, hasDocument ? doc : nullptr);
    doc->Method(3, path);
    saver->Method(12);
  }
  FakeRunning Entry() const { return {"!{ViewDraw.Application}", app}; }
};

}  // namespace qeTest
