// The exchange with a running session, against a fake session window on a
// test clock: the fake writes its answer at chosen times.
#include <gtest/gtest.h>

#include <functional>

#include "formats/boardstation/qePcbTransUtilMBS.h"
#include "foundation/qeFile.h"
#include "foundation/qeProcess.h"
#include "mbs_support.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/window.h"
#include "support/msg_capture.h"

using namespace qeLibrary;

namespace {

using qeTest::SessionClock;

// Each typed command is one batch of more than a release event.
int TypedCommands() {
  // Counts over the whole key history, so the result is a running total since the last
  // ClearSentKeys.
  int n = 0;
  for (const auto& batch : plat::SentKeyBatches())
    if (batch.size() > 2) ++n;
  return n;
}

// The last two fields are expectations: how many commands get typed and what RequestGeometry
// returns.
struct stSessionCase {
  const char* name;
  int64_t geometryAtMs;  // < 0: never
  const char* variantsHeader;
  bool staleFiles;
  int typed;
  bool result;
};

TEST(MbsSession, RequestTypesOnlyWhenTheAnswerIsLate) {
  // Commands go out at 2 s, 7 s, 12 s and so on. An answer at 1.5 s comes before the first, one at
  // 6 s between the first and the second, hence 0 and 1.
  const stSessionCase cases[] = {
      {"answer within two seconds", 1500, "# PCB_DA VARIANTS FILE FORMAT 1.1", false, 0, true},
      {"answer after the first command", 6000, "# PCB_DA VARIANTS FILE FORMAT 1.1", false, 1, true},
      {"no answer: five commands, five seconds apart", -1, "", false, 5, false},
      {"stale answers are deleted first", -1, "", true, 5, false},
      {"a 1.0 variants file is refused", 500, "# PCB_DA VARIANTS FILE FORMAT 1.0", false, 0, false},
  };
  for (const stSessionCase& c : cases) {
    SCOPED_TRACE(c.name);
    qeTest::MbsSandbox box;
    const std::string design = box.Path("design");
    plat::MakeFolder(design + "/pcb", true);
    // The old variants file has an acceptable header. If it were taken for the answer, the request
    // would succeed with nothing typed, instead of failing after five commands.
    if (c.staleFiles) {
      qeTest::WriteText(design + "/pcb/geoms_ascii", "old\n");
      qeTest::WriteText(design + "/pcb/geoms_ascii.qeo", "# PCB_DA VARIANTS FILE FORMAT 1.1\n");
      qeTest::WriteText(design + "/norvane.ipc", "old request\n");
      qeTest::WriteText(design + "/norvane.ipc.lck", "");
    }
    plat::WindowDesc desc;
    // The store gets its design folder from this window title, so the path in it must exist before
    // SetSession is called.
    desc.title = "BSession " + design;
    const plat::WindowHandle window = plat::CreateWindow(desc);
    qeProcess process;
    process.AttachWindow(window);
    qePcbTransUtilMBS store;
    store.SetSession(&process);
    ASSERT_EQ(store.designFolder, design);
    store.SetGeometryTimeoutMs(10000);

    SessionClock clock;
    plat::ScopedClock useClock(&clock);
    // The key history outlives a case; without this the next one would count the commands of the
    // last.
    plat::ClearSentKeys();
    std::vector<int64_t> typedAt;
    std::string request;
    clock.onTime = [&](int64_t now) {
      if (TypedCommands() > static_cast<int>(typedAt.size())) typedAt.push_back(now);
      // The request is copied while it exists, because the store deletes the file before it
      // returns.
      if (request.empty()) plat::ReadWholeFile(design + "/norvane.ipc", request);
      if (c.geometryAtMs >= 0 && now >= c.geometryAtMs && !plat::PathExists(design + "/pcb/geoms_ascii")) {
        qeTest::WriteText(design + "/pcb/geoms_ascii", "$$create_board(\"b\");\n");
        qeTest::WriteText(design + "/pcb/geoms_ascii.qeo", std::string(c.variantsHeader) + "\n");
      }
    };
    qeTest::MsgCapture capture;
    qeFile folder;
    EXPECT_EQ(store.RequestGeometry(folder), c.result);
    // The callback holds references to locals of this case and would go on writing files, so it is
    // taken off before the results are checked.
    clock.onTime = nullptr;
    EXPECT_EQ(TypedCommands(), c.typed);
    // Typed after 2 s, then every 5 s; the fake sees each command when the
    // 3 s wait after it ends.
    for (size_t i = 0; i < typedAt.size(); ++i) EXPECT_EQ(typedAt[i], 2000 + 3000 + 5000 * static_cast<int64_t>(i));
    // Searching backwards from position 0 can match at the start only, which makes this a prefix
    // test.
    EXPECT_EQ(request.rfind("$$write_ascii(", 0), 0u);
    EXPECT_FALSE(plat::PathExists(design + "/norvane.ipc"));
    EXPECT_FALSE(plat::PathExists(design + "/norvane.ipc.lck"));
    EXPECT_EQ(capture.Contains("Cannot connect to the open application."), c.typed == 5);
    if (c.result) {
      EXPECT_EQ(std::string(folder.GetPath()), design);
      EXPECT_FALSE(plat::PathExists(design + "/pcb/geoms_ascii.qeo"));
    }
    // The refused answer has its own message: a session that did reply must not be reported as one
    // that cannot be reached.
    const bool refused = std::string(c.variantsHeader).find("1.0") != std::string::npos;
    EXPECT_EQ(capture.Contains("Failed to create geoms_ascii file."), refused);
    plat::DestroyWindow(window);
  }
}

TEST(MbsSession, ClosedWindowOrForeignTitleDoesNothing) {
  qeTest::MbsSandbox box;
  plat::WindowDesc desc;
  desc.title = "BSession relative/folder";
  const plat::WindowHandle window = plat::CreateWindow(desc);
  qeProcess process;
  process.AttachWindow(window);
  qePcbTransUtilMBS store;
  store.SetSession(&process);
  EXPECT_EQ(store.designFolder, "");  // not an existing absolute folder
  plat::DestroyWindow(window);
  qeFile folder;
  // The window is already gone, so the request fails and leaves the caller's folder as it was.
  EXPECT_FALSE(store.RequestGeometry(folder));
  EXPECT_EQ(std::string(folder.GetPath()), "");
}

}  // namespace
