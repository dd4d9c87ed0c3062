// The program's display as a person would replay it: a headless run of the
// demo installation with captured frames.
#include <string>

#include "testkit/testkit.h"

namespace {

TEST(ProgramDisplay, StartsOnTheRealmMapInItsPaletteWithTheCursor) {
  char tmpl[] = "/tmp/dvdisp.XXXXXX";
  std::string dir = ::mkdtemp(tmpl);
  ASSERT_TRUE(testkit::install_demo(dir));
  std::string out;
  int rc = testkit::run(
      "cd " + dir + " && DV_HEADLESS=1 DV_TICKS=6 DV_DUMP=3:frame.pcx " + testkit::bin("draventhal") + " X", &out);
  EXPECT_EQ(rc, 0) << out;
  // The realm map is the first screen: its palette is up by then.
  auto col = testkit::read_file(dir + "/graphics/nova_l.col");
  auto pcx = testkit::read_file(dir + "/frame.pcx");
  ASSERT_EQ(col.size(), 776u);
  ASSERT_GT(pcx.size(), 128u + 769u);
  const uint8_t* pal = pcx.data() + pcx.size() - 768;
  EXPECT_EQ(pal[0] | pal[1] | pal[2], 0);
  EXPECT_EQ(pal[765] & pal[766] & pal[767], 255);
  for (int i = 3; i < 765; ++i) ASSERT_EQ(pal[i], col[8 + i]) << "palette byte " << i;

  // Without the cursor picture the start is fatal with its text.
  ASSERT_EQ(testkit::run("rm " + dir + "/graphics/DAGGER.pcx"), 0);
  rc = testkit::run("cd " + dir + " && DV_HEADLESS=1 DV_TICKS=6 " + testkit::bin("draventhal") + " X", &out);
  EXPECT_NE(rc, 0);
  EXPECT_EQ(testkit::read_text(dir + "/Fatal.err"), "Fatal Error:init_mouse: file DAGGER not found\n");
  testkit::run("rm -rf " + dir);
}

}  // namespace
