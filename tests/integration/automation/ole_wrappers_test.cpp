// The automation base and the Xpedition and DxDesigner wrappers against
// fake servers: object lookups and their log lines, the dispatch driver's
// reference handling, the running-object scans and the calls each
// operation makes.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/qeMsg.h"
#include "integration/automation/qeDispatchDriver.h"
#include "integration/automation/qeDxDesigner.h"
#include "integration/automation/qePowerPCB.h"
#include "integration/automation/qeXpedition.h"
#include "support/msg_capture.h"
#include "tests/integration/automation/fake_servers.h"

using namespace qeLibrary;
using qeTest::FakeDxDesigner;
using qeTest::FakeHost;
using qeTest::FakeObject;
using qeTest::FakePads;
using qeTest::FakeXpedition;
using Lines = std::vector<std::string>;

namespace {

// The scans fill the list with heap-allocated wrappers that the caller must delete. Each wrapper
// holds references to server objects, so call this before checking ReferenceFaults.
template <class T>
void DeleteAll(qeContainerVector<T*>& list) {
  for (int32_t i = 0; i < list.GetCount(); ++i) delete list.GetAt(i);
  list.RemoveAll();
}

// Follows the count of two objects through each way a driver gains or loses a reference. Make
// leaves a count of 1, so whatever exceeds 1 belongs to the drivers or to the test itself.
TEST(DispatchDriver, AttachCopyDetachAndEmptyCallsKeepCountsRight) {
  FakeHost host;
  FakeObject* a = host.Make("a");
  FakeObject* b = host.Make("b");
  a->Prop(1, int32_t{7});
  {
    // The constructor takes over the caller's reference instead of adding its own: 1 from Make
    // plus this one gives the 2 expected below.
    a->AddRef();
    qeDispatchDriver first(a);
    EXPECT_EQ(a->refs(), 2);
    {
      qeDispatchDriver copy(first);  // a copy adds a reference
      EXPECT_EQ(a->refs(), 3);
      qeDispatchDriver assigned;
      // Copy assignment adds a reference, as the copy constructor does: the host, `first`, `copy`
      // and `assigned` make 4.
      assigned = copy;
      assigned = assigned;  // self-assignment keeps the one reference
      EXPECT_EQ(a->refs(), 4);
      // AttachDispatch also takes over a reference, so `b` goes from 1 to 2 here and stays at 2
      // after the attach, while `a` drops from 4 to 3.
      b->AddRef();
      assigned.AttachDispatch(b);  // attaching releases the previous object
      EXPECT_EQ(a->refs(), 3);
      EXPECT_EQ(b->refs(), 2);
    }
    // Leaving the scope destroyed `copy`, taking `a` from 3 to 2, and `assigned`, taking `b` from
    // 2 to 1.
    EXPECT_EQ(a->refs(), 2);
    EXPECT_EQ(b->refs(), 1);
    EXPECT_EQ(first.GetInt(1), 7);
    // Detaching moves the reference out without releasing it, so the count stays at 2 and the
    // explicit Release below is what brings it back to 1.
    plat::AutoObject* handed = first.DetachDispatch();  // the caller owns it now
    EXPECT_EQ(handed, a);
    EXPECT_TRUE(first.IsEmpty());
    EXPECT_EQ(a->refs(), 2);
    handed->Release();
    // An empty driver does nothing and answers an empty value.
    EXPECT_TRUE(first.GetProperty(1).IsEmpty());
    EXPECT_NO_THROW(first.SetProperty(1, int32_t{3}));
    EXPECT_TRUE(first.GetObject(1).IsEmpty());
  }
  // GetInt is the one call that reached the server; the get, put and object lookup on the emptied
  // driver leave no line.
  EXPECT_EQ(host.transcript(), (Lines{"a.get 1()"}));
  EXPECT_TRUE(host.ReferenceFaults().empty());
}

TEST(DispatchDriver, FailingCallRaisesTheOneExceptionWithCodeAndText) {
  FakeHost host;
  FakeObject* a = host.Make("a");
  a->AddRef();
  qeDispatchDriver driver(a);
  // Makes the next call raise. Id 9 is not defined on `a` either, so the code expected below also
  // shows that the injected failure comes before the member lookup.
  host.FailCall(1);
  try {
    driver.CallMethod(9, {plat::AutoValue("x"), plat::AutoValue(2.5)});
    FAIL() << "no exception";
  } catch (const plat::AutomationException& error) {
    EXPECT_EQ(error.Code(), plat::kAutoCallFailed);
    EXPECT_EQ(error.Text(), "fake server raised on a.call 9(text:\"x\", double:2.5)");
  }
  // A member the server does not have.
  try {
    // The injected failure was used up by the first call, so this one gets as far as the lookup
    // and fails because 77 was never defined.
    driver.GetProperty(77);
    FAIL() << "no exception";
  } catch (const plat::AutomationException& error) {
    EXPECT_EQ(error.Code(), plat::kAutoMemberNotFound);
  }
}

// The object lookups of every wrapper, the Xpedition and DxDesigner
// creation, and their log lines.
TEST(AutomationLookups, EdgeCases) {
  struct Case {
    const char* name;
    // Runs before the message capture starts, so `log` covers just what `run` reports.
    std::function<void(FakeHost&)> setUp;
    std::function<bool(FakeHost&)> run;  // what the case answers
    // The expected result of `run`, which is not the same as success: the failing cases combine
    // their checks with ||, so false means that the lookup failed and also that the wrapper stayed
    // unattached.
    bool answer;
    Lines log;  // reports, in order
  };
  const std::vector<Case> cases = {
      {"powerpcb not registered: CreateApp", [](FakeHost&) {},
       [](FakeHost&) {
         qePowerPCB pads;
         return pads.CreateApp(true) || pads.IsAttached();
       },
       false, {"Program is not Installed powerpcb"}},
      {"powerpcb not registered: GetActiveApp warns too", [](FakeHost&) {},
       [](FakeHost&) {
         qePowerPCB pads;
         return pads.GetActiveApp() || pads.IsAttached();
       },
       false, {"Program is not Installed powerpcb"}},
      {"powerpcb not registered: OpenDesign", [](FakeHost&) {},
       [](FakeHost&) {
         qePowerPCB pads;
         return pads.OpenDesign("/d/board.pcb");
       },
       false, {"Program is not Installed powerpcb"}},
      {"no running instance: silent", [](FakeHost& h) { h.Register(qePowerPCB::kProgId, nullptr); },
       [](FakeHost&) {
         // Here the ProgID is registered but has no active object. That is an ordinary state and
         // logs nothing, whereas the unregistered ProgID in the cases above gives a warning.
         qePowerPCB pads;
         return pads.GetActiveApp() || pads.IsAttached();
       },
       false, {}},
      {"bind fails and no server starts: null after the run message",
       [](FakeHost& h) { h.Register(qePowerPCB::kProgId, nullptr); },
       [](FakeHost&) {
         qePowerPCB pads;
         // The path has no bound object, so the wrapper goes on to start a server. The run message
         // is logged even though the null factory then yields nothing.
         plat::AutoObject* object = pads.BindFileObject(qePowerPCB::kProgId, "/d/board.pcb");
         return object != nullptr || pads.IsAttached();
       },
       false, {"Run the New Program powerpcb"}},
      {"empty ProgID: nothing logged",
       [](FakeHost&) {},
       [](FakeHost&) {
         qePowerPCB pads;
         return pads.CreateAppObject("") != nullptr || pads.BindFileObject("", "x") != nullptr ||
                pads.GetRunningAppObject("") != nullptr;
       },
       false, {}},
      {"Xpedition whose method 13 answers false: CreateApp(false) fails",
       [](FakeHost& h) {
         // Own ties the fake to the host, because the factory below uses the pointer after setUp
         // has returned.
         auto* x = h.Own<FakeXpedition>(h, "", "/d/board.pcb");
         // Replaces the true answer set by the FakeXpedition constructor. The server does start,
         // hence the run message, but the wrapper must not stay attached to it.
         x->app->Method(13, false);
         h.Register(qeXpedition::kProgId, [x] { return x->app; });
       },
       [](FakeHost&) {
         qeXpedition xpedition;
         return xpedition.CreateApp(false) || xpedition.IsAttached();
       },
       false, {"Run the New Program mgcpcb"}},
      {"DxDesigner starts visible",
       [](FakeHost& h) {
         auto* d = h.Own<FakeDxDesigner>(h, "", "/d/top.sch");
         h.Register(qeDxDesigner::kProgId, [d] { return d->app; });
       },
       [](FakeHost& h) {
         qeDxDesigner dx;
         const bool ok = dx.CreateApp() && dx.IsAttached();
         // Compared while `dx` is still attached, so the transcript shows creation alone: a single
         // put that makes the application visible.
         return ok && h.transcript() == Lines{"app.put 204(bool:true)"};
       },
       true, {"Run the New Program viewdraw"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new host for each case keeps registrations and transcript lines from carrying over into
    // the next one.
    FakeHost host;
    // Routes the wrappers' lookups to this host until the end of the loop body; without it they
    // would not see what setUp registers.
    plat::ScopedAutomationHost scope(&host);
    c.setUp(host);
    qeTest::MsgCapture capture;
    EXPECT_EQ(c.run(host), c.answer);
    Lines log;
    for (const auto& r : capture.reports()) log.push_back(r.message);
    EXPECT_EQ(log, c.log);
    // The bits under 0xFF0000 hold the severity, and rfind with position 0 is a prefix test.
    // "Program is not Installed powerpcb" must therefore be a warning, and "Run the New Program
    // mgcpcb" a plain message.
    for (const auto& r : capture.reports())
      EXPECT_EQ(r.level & 0xFF0000u, r.message.rfind("Program is not", 0) == 0 ? QE_LEVEL_WARNING : QE_LEVEL_MESSAGE);
  }
}

TEST(AutomationLookups, RunningAndBoundObjectsAttach) {
  FakeHost host;
  plat::ScopedAutomationHost scope(&host);
  FakePads pads(host, "9.5", 2);
  host.Register(qePowerPCB::kProgId, nullptr);
  host.SetActive(qePowerPCB::kProgId, pads.app);
  // The path is bound to the document, not the application, so OpenDesign has to reach the
  // application through the document's id 11001.
  host.SetBound("/d/board.pcb", pads.doc);
  qeTest::MsgCapture capture;
  {
    // The inner block destroys both wrappers before ReferenceFaults is checked; a live wrapper
    // would still hold its references.
    qePowerPCB running;
    EXPECT_TRUE(running.GetActiveApp());
    EXPECT_TRUE(running.IsAttached());
    EXPECT_EQ(std::string(running.GetDocumentPath()), "C:/designs/board.pcb");
    qePowerPCB bound;
    EXPECT_TRUE(bound.OpenDesign("/d/board.pcb"));  // the document's application
    EXPECT_EQ(bound.GetApplication().GetDispatch(), pads.app);
    // The reference passes to the test here, so it has to be released by hand.
    plat::AutoObject* handed = bound.DetachApp();
    EXPECT_EQ(handed, pads.app);
    handed->Release();
  }
  EXPECT_TRUE(capture.Contains("Gets the Currently Running Program powerpcb"));
  // Attaching to the running application makes no call on it. The first line comes from
  // GetDocumentPath, which reads the path from the application, and the second from OpenDesign.
  EXPECT_EQ(host.transcript(), (Lines{"app.get 10005()", "doc.get 11001()"}));
  EXPECT_TRUE(host.ReferenceFaults().empty()) << host.ReferenceFaults().front();
}

TEST(XpeditionWrapper, StartHiddenGoldenTranscriptAndMainWindow) {
  FakeHost host;
  plat::ScopedAutomationHost scope(&host);
  FakeXpedition x(host, "", "/d/board.pcb", 77);
  // 4321 is the process id the host reports for the started server, and 77 above is the window
  // handle the GUI object answers under 23.
  host.Register(qeXpedition::kProgId, [&] { return x.app; }, 4321);
  {
    qeXpedition xpedition;
    ASSERT_TRUE(xpedition.CreateApp(false));
    EXPECT_EQ(xpedition.GetServerProcessId(), 4321);
    EXPECT_EQ(xpedition.GetMainWindow(), 77);
    // No onCommand hook is set, so the script is neither read nor run. True means that the command
    // was handed over, not that the script worked.
    EXPECT_TRUE(xpedition.RunScript("/tmp/work/xpcb2qea.vbs"));
    xpedition.SaveDocument();
    xpedition.QuitApp();
    EXPECT_FALSE(xpedition.IsAttached());
  }
  // The order is checked exactly. The GUI object is fetched through id 12 before each of its three
  // uses, so a wrapper that kept it between calls would change this list.
  EXPECT_EQ(host.transcript(), (Lines{
                                   "app.put 5(bool:false)",
                                   "app.call 13()",
                                   "app.get 12()",
                                   "gui.put 12(bool:true)",
                                   "app.call 13()",
                                   "app.get 12()",
                                   "gui.get 23()",
                                   "app.get 12()",
                                   "gui.call 27(text:\"run \"/tmp/work/xpcb2qea.vbs\"\")",
                                   "app.get 2()",
                                   "doc.call 5()",
                                   "app.call 7()",
                                   }));
  EXPECT_TRUE(host.ReferenceFaults().empty()) << host.ReferenceFaults().front();
}

// The path is placed inside a quoted command. A space is harmless there, but a quote would end the
// argument early and a CR or LF would break the line, so such paths are refused rather than
// escaped.
TEST(XpeditionWrapper, ScriptPathIsQuotedAndRefusedWhenItCannotBe) {
  const struct {
    const char* path;
    bool ok;
    const char* command;
  } cases[] = {
      {"/tmp/a b/xpcb2qea.vbs", true, "run \"/tmp/a b/xpcb2qea.vbs\""},
      {"/tmp/x\" & del *.* & \"/s.vbs", false, ""},
      {"/tmp/x\nexit/s.vbs", false, ""},
      {"/tmp/x\r/s.vbs", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    std::string command;
    EXPECT_EQ(qeXpeditionRunCommand(c.path, &command), c.ok);
    // After a refusal the content of `command` is not checked, so callers have to rely on the
    // return value.
    if (c.ok) {
      EXPECT_EQ(command, c.command);
    }
  }
  // A refused path makes no call.
  FakeHost host;
  FakeXpedition x(host, "", "/d/board.pcb");
  qeXpedition xpedition;
  // AttachApp takes over one reference, just as AttachDispatch does, so the test adds one for it
  // to own.
  x.app->AddRef();
  ASSERT_TRUE(xpedition.AttachApp(x.app));
  // Drops whatever attaching may have recorded, so that the emptiness check below speaks for
  // RunScript alone.
  host.transcript().clear();
  EXPECT_FALSE(xpedition.RunScript("/tmp/x\"y.vbs"));
  EXPECT_TRUE(host.transcript().empty());
}

// Puts good and bad entries for both tools into one table. The two scans differ: Xpedition drops
// unsuitable entries silently, while DxDesigner logs the entries that fail and also lists an
// application without a document.
TEST(RunningScans, ListWhatTheyShouldAndLogDxDesignerFailures) {
  FakeHost host;
  plat::ScopedAutomationHost scope(&host);
  FakeXpedition open(host, "x1", "/d/Board.pcb");
  FakeXpedition noDesign(host, "x2", "");
  // Replaces the document with null. The Xpedition scan leaves out a tool without a design.
  noDesign.app->PropObject(2, nullptr);
  FakeXpedition hidden(host, "x3", "/d/hidden.pcb");
  // True under id 40 is enough to keep this one out, although it has a document and a path.
  hidden.app->Prop(40, true);
  FakeXpedition raising(host, "x4", "/d/raise.pcb");
  // A server that raises during the scan must be skipped; the exception may not escape from
  // OpenApp, nor be logged.
  raising.app->On(13, plat::CallKind::Method, [](const std::vector<plat::AutoValue>&) -> plat::AutoValue {
    throw plat::AutomationException(plat::kAutoCallFailed, "busy");
  });
  FakeDxDesigner dxOpen(host, "d1", "/d/top.sch");
  FakeDxDesigner dxEmpty(host, "d2", "", false);
  FakeObject* other = host.Make("other");  // answers neither interface

  host.AddRunning(open.Entry());
  host.AddRunning(noDesign.Entry());
  host.AddRunning(hidden.Entry());
  host.AddRunning({"!{ExpeditionPCBApplication}", raising.app});
  host.AddRunning(dxOpen.Entry());
  // The last two values are the error codes for creating the bind context and for fetching the
  // object. Both failing entries reuse dxOpen.app, so a scan that ignored the errors would list
  // more than the two expected below.
  host.AddRunning({"!{broken}", dxOpen.app, static_cast<int32_t>(0x80004005), 0});
  host.AddRunning({"!{gone}", dxOpen.app, 0, static_cast<int32_t>(0x800401E3)});
  host.AddRunning(dxEmpty.Entry());
  host.AddRunning({"!{other}", other});
  FakeObject* odd = host.Make("odd");
  // Here the interface query itself fails with a code, and the DxDesigner scan logs it. `other`
  // merely lacks the interface, which is normal in a mixed table and is passed over silently.
  odd->SetQueryError(static_cast<int32_t>(0x80010108));
  host.AddRunning({"!{odd}", odd});
  // A wrong display name is skipped by the Xpedition scan even for Xpedition.
  host.AddRunning({"!{expeditionpcbapplication}", open.app});

  qeTest::MsgCapture capture;
  {
    qeContainerVector<qeXpedition*> xs;
    EXPECT_EQ(qeXpedition::OpenApp(xs), 1);
    ASSERT_EQ(xs.GetCount(), 1);
    EXPECT_EQ(std::string(xs.GetAt(0)->GetDocumentPath()), "/d/Board.pcb");
    DeleteAll(xs);
    EXPECT_EQ(capture.count(), 0u);  // the Xpedition scan logs nothing

    qeContainerVector<qeDxDesigner*> ds;
    EXPECT_EQ(qeDxDesigner::OpenApp(ds), 2);
    ASSERT_EQ(ds.GetCount(), 2);
    EXPECT_EQ(std::string(ds.GetAt(0)->GetDocumentPath()), "/d/top.sch");
    EXPECT_EQ(std::string(ds.GetAt(1)->GetDocumentPath()), "");  // listed without a document
    DeleteAll(ds);
  }
  Lines log;
  for (const auto& r : capture.reports()) log.push_back(r.message);
  // The codes are logged as signed 32-bit decimals: 0x80004005 appears as -2147467259 and
  // 0x800401E3 as -2147221021. The lines follow the order of the table.
  EXPECT_EQ(log, (Lines{"Information OpenApp - Bind Context Failed -2147467259",
                        "Information OpenApp - GetObject from ROT Failed -2147221021",
                        "Information OpenApp - DxDesigner Query Fail -2147417848"}));
  EXPECT_TRUE(host.ReferenceFaults().empty()) << host.ReferenceFaults().front();

  // An empty table, and a table that cannot be read.
  FakeHost empty;
  plat::ScopedAutomationHost emptyScope(&empty);
  qeContainerVector<qeXpedition*> xs;
  qeContainerVector<qeDxDesigner*> ds;
  EXPECT_EQ(qeXpedition::OpenApp(xs), 0);
  EXPECT_EQ(qeDxDesigner::OpenApp(ds), 0);
  EXPECT_EQ(xs.GetCount() + ds.GetCount(), 0);
  // The capture has been active since the first scans, so their three lines must be dropped before
  // the table failures are tested.
  capture.Clear();
  // The first argument makes getting the table fail, and the second, used below, makes enumerating
  // it fail. In both situations a scan answers 0 instead of raising.
  empty.FailTable(static_cast<int32_t>(0x80004005), 0);
  EXPECT_EQ(qeDxDesigner::OpenApp(ds), 0);
  empty.FailTable(0, static_cast<int32_t>(0x8000FFFF));
  EXPECT_EQ(qeDxDesigner::OpenApp(ds), 0);
  EXPECT_EQ(qeXpedition::OpenApp(xs), 0);
  log.clear();
  for (const auto& r : capture.reports()) log.push_back(r.message);
  // Three scans ran but there are two lines, because the Xpedition scan stays silent about an
  // unreadable table too.
  EXPECT_EQ(log, (Lines{"Information OpenApp - Getting ROT Failed -2147467259",
                        "Information OpenApp - Moniker Enumerate Failed -2147418113"}));
}

// Pins the exact calls behind each DxDesigner operation, and the difference between finding the
// active application and attaching to it.
TEST(DxDesignerWrapper, GoldenTranscript) {
  FakeHost host;
  plat::ScopedAutomationHost scope(&host);
  FakeDxDesigner d(host, "", "/d/top.sch");
  host.SetActive(qeDxDesigner::kProgId, d.app);
  host.Register(qeDxDesigner::kProgId, nullptr);
  {
    qeDxDesigner dx;
    ASSERT_TRUE(dx.GetActiveApp());
    EXPECT_EQ(std::string(dx.GetDocumentPath()), "");  // no document driver yet
    // The wrapper already holds a reference from GetActiveApp. AttachApp takes over this new one
    // and must let the old one go, which the ReferenceFaults check at the end would show.
    d.app->AddRef();
    ASSERT_TRUE(dx.AttachApp(d.app));
    EXPECT_EQ(std::string(dx.GetDocumentPath()), "/d/top.sch");
    dx.SaveDocument();
    // Opening a design answers false and leaves no line in the transcript, even for the path that
    // is already open.
    EXPECT_FALSE(dx.OpenDesign("/d/top.sch"));
    dx.SaveDocumentAs("/d/x.sch");
    dx.QuitApp();
    EXPECT_FALSE(dx.IsAttached());
  }
  // The path is asked for twice but doc.call 3 appears once, since the first request had no
  // document to ask. Saving goes through the object under id 208, and the path given to
  // SaveDocumentAs appears in no call.
  EXPECT_EQ(host.transcript(), (Lines{"app.call 228()", "doc.call 3()", "app.get 208()", "saver.call 12()",
                                      "app.call 226()"}));
  EXPECT_TRUE(host.ReferenceFaults().empty()) << host.ReferenceFaults().front();
}

}  // namespace
