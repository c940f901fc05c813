#include <gtest/gtest.h>

#include "integration/runningapps/qeViewDrawTitle.h"

namespace qeLibrary {
namespace {

TEST(ViewDrawTitle, ProjectPathCases) {
  struct Case {
    const char* title;
    const char* path;
    bool unresolved;
  };
  const Case cases[] = {
      {"", "", false},
      {"ViewDraw", "", false},
      {"ViewDraw - C:\\work\\Board.prj - [top.1]", "C:\\work\\Board.prj", false},
      {"ViewDraw - C:\\work\\Board.Prj", "C:\\work\\Board.Prj", false},
      // The last ".PRJ -" ends the path, so a folder named like a project stays in it.
      {"DxDesigner - C:\\a.prj - b\\Board.PRJ - [x]", "C:\\a.prj - b\\Board.PRJ", false},
      {"ViewDraw - C:\\very\\long\\path\\cut\\short...", "", true},
      {"ViewDraw - ", "", true},
  };
  for (const Case& c : cases) {
    qeContainerVector<qeString> unresolved;
    EXPECT_STREQ(static_cast<const char*>(GetViewDrawProjectPath(c.title, &unresolved)), c.path) << c.title;
    ASSERT_EQ(unresolved.GetCount(), c.unresolved ? 1 : 0) << c.title;
    if (c.unresolved) {
      EXPECT_STREQ(static_cast<const char*>(unresolved.GetAt(0)), c.title);
    }
    // No list to fill is fine too.
    EXPECT_STREQ(static_cast<const char*>(GetViewDrawProjectPath(c.title, nullptr)), c.path);
  }
}

}  // namespace
}  // namespace qeLibrary
