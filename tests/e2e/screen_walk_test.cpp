// A walk through every screen a player reaches from the start screen, with
// the program's own input: keys and clicks from a script, whole 640 x 480
// frames dumped at fixed ticks. Each screen is compared with a reviewed
// golden (tests/e2e/golden/walk_NAME.pcx; DV_UPDATE_GOLDENS=1 rewrites them),
// and every close must give back exactly the frame from before the opening.
//
// The clicks aim at the main panel's entries as the start screen shows them
// (Resume 320,255; New game 320,282; Quit 320,438) and at the help menu's
// first entry (314,250).
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "testkit/testkit.h"

namespace {

struct Step {
  int tick;
  const char* name;  // the frame's name; "=NAME" when it must equal that frame
};

// The script and the frames it is checked at.
const std::string kScript =
    // Options, the help menu and its text viewer, the quit dialog, two help
    // boxes of the main panel by right clicks.
    std::string(testkit::kMenusTour) +
    // Right clicks (quick, as the window delivers them) show help only: Quit.
    "520 rclick 320 438\n"
    "560 key 0x44\n561 keyup 0x44\n"
    // A Y pressed on the main panel does not answer the quit dialog Q opens.
    "600 key 0x59\n601 keyup 0x59\n"
    "610 key 0x51\n611 keyup 0x51\n"
    "650 key 0x43\n651 keyup 0x43\n"
    // Resume before any game only flashes; L opens the load screen over the
    // realm map.
    "690 click 320 255\n"
    "720 key 0x4C\n721 keyup 0x4C\n"
    "730 key 0x53\n731 keyup 0x53\n";

const Step kSteps[] = {
    {25, "start"},         {60, "options"},        {100, "=start"},      {140, "help_menu"}, {190, "text_viewer"},
    {230, "=help_menu"},   {270, "=start"},        {310, "quit_dialog"}, {350, "=start"},    {390, "help_resume"},
    {430, "=start"},       {470, "help_new_game"}, {510, "=start"},      {550, "help_quit"}, {590, "=start"},
    {640, "=quit_dialog"}, {680, "=start"},        {760, "load_screen"},
};

class ScreenWalk : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char tmpl[] = "/tmp/dvwalk.XXXXXX";
    dir_ = ::mkdtemp(tmpl);
    ASSERT_TRUE(testkit::install_demo(dir_));
    testkit::write_file(dir_ + "/script.txt", std::string(kScript));
    std::string dumps;
    for (const Step& s : kSteps) {
      if (!dumps.empty()) dumps += ",";
      dumps += std::to_string(s.tick) + ":f" + std::to_string(s.tick) + ".pcx";
    }
    rc_ = testkit::run("cd " + dir_ + " && DV_SCRIPT=script.txt DV_SEED=1 DV_TICKS=780 DV_DUMP=" + dumps + " " +
                           testkit::kTimeout + testkit::bin("draventhal") + " --headless X",
                       &out_);
  }
  static void TearDownTestSuite() { testkit::run("rm -rf " + dir_); }
  static std::vector<uint8_t> frame(int tick) {
    return testkit::read_file(dir_ + "/f" + std::to_string(tick) + ".pcx");
  }

  static std::string dir_, out_;
  static int rc_;
};
std::string ScreenWalk::dir_, ScreenWalk::out_;
int ScreenWalk::rc_ = -1;

// Compares the frames of a walk with their reviewed goldens; a step named
// "=NAME" must equal the frame of NAME.
void check_frames(const std::vector<Step>& steps, const std::string& dir, const char* prefix) {
  const bool update = std::getenv("DV_UPDATE_GOLDENS") != nullptr;
  const std::string golden_dir = testkit::source_dir() + "/tests/e2e/golden/";
  std::map<std::string, std::vector<uint8_t>> seen;
  for (const Step& s : steps) {
    const std::vector<uint8_t> f = testkit::read_file(dir + "/f" + std::to_string(s.tick) + ".pcx");
    ASSERT_FALSE(f.empty()) << "no frame at tick " << s.tick;
    const std::string name = s.name;
    if (name[0] == '=') {
      EXPECT_TRUE(f == seen[name.substr(1)])
          << "tick " << s.tick << ": the frame differs from " << name.substr(1) << " (" << dir << ")";
      continue;
    }
    seen[name] = f;
    const std::string golden = golden_dir + prefix + name + ".pcx";
    if (update) {
      testkit::write_file(golden, f);
      continue;
    }
    const std::vector<uint8_t> g = testkit::read_file(golden);
    if (f != g) {
      const std::string out = testkit::source_dir() + "/build/golden-out/" + prefix + name + ".actual.pcx";
      testkit::run("mkdir -p " + testkit::source_dir() + "/build/golden-out");
      testkit::write_file(out, f);
      ADD_FAILURE() << "tick " << s.tick << ": " << name << " differs from its golden; actual in " << out;
    }
  }
}

std::string dump_list(const std::vector<Step>& steps) {
  std::string dumps;
  for (const Step& s : steps) {
    if (!dumps.empty()) dumps += ",";
    dumps += std::to_string(s.tick) + ":f" + std::to_string(s.tick) + ".pcx";
  }
  return dumps;
}

TEST_F(ScreenWalk, EveryScreenAsReviewedAndEveryCloseGivesBackItsScreen) {
  ASSERT_EQ(rc_, 0) << out_;
  check_frames(std::vector<Step>(std::begin(kSteps), std::end(kSteps)), dir_, "walk_");
}

// The realm game as a player walks it. A new game at the expert rules: the
// realm choice, a realm picked on the map, its regent chosen, the advisors
// left, the administration. Then a game one turn on (the demo game played on
// by the turn runner, rules level 2) loaded from the main panel: its
// administration, the collected taxes, the realm map, and every action panel
// the realm can open from the action bar, each closed with Esc, which gives
// back the realm map as it was (the pass confirmation is cancelled with its
// button).
std::string walk_demo(const char* tag) {
  char tmpl[64];
  std::snprintf(tmpl, sizeof tmpl, "/tmp/dv%s.XXXXXX", tag);
  const std::string dir = ::mkdtemp(tmpl);
  EXPECT_TRUE(testkit::install_demo(dir));
  return dir;
}

TEST(RealmWalk, TheNewGamesRealmChoiceAndAdministrationAsReviewed) {
  const std::string dir = walk_demo("realmnew");
  const std::string script =
      "30 click 320 282\n"   // New game
      "80 click 297 235\n"   // Play a realm
      "130 click 285 293\n"  // Expert rules
      "300 click 470 300\n"  // Rhosel, on the map
      "340 click 131 317\n"  // Choose, under its regent
      "500 click 320 452\n"; // Leave the advisors
  const std::vector<Step> steps = {
      {290, "realm_choice"}, {330, "realm_picked"}, {480, "advisors"}, {690, "administration"}};
  std::string out;
  testkit::write_file(dir + "/script.txt", script);
  const int rc =
      testkit::run("cd " + dir + " && DV_SCRIPT=script.txt DV_SEED=1 DV_TICKS=700 DV_DUMP=" + dump_list(steps) + " " +
                       testkit::kTimeout + testkit::bin("draventhal") + " --headless X",
                   &out);
  ASSERT_EQ(rc, 0) << out;
  check_frames(steps, dir, "realm_");
  testkit::run("rm -rf " + dir);
}

TEST(RealmWalk, TheActionPanelsAsReviewedAndEachCloseGivesBackTheMap) {
  const std::string dir = walk_demo("realmact");
  ASSERT_EQ(testkit::run(testkit::bin("dvplay") + " " + dir + " --turns 1 --rules 2 --still --save " + dir +
                         "/SaveGame/DEMO.SAV >/dev/null"),
            0);
  std::string script = testkit::kLoadCollectEnd;
  std::vector<Step> steps = {{110, "loaded_administration"}, {190, "collected"}, {250, "map"}};
  // The action bar at rules level 2: two columns of icons 48 x 46 from
  // y 64, odd codes on the left. Codes 1 (adventures), 9 and 16 (the realm
  // holds no two sources and no caster) open nothing here.
  static const struct {
    int code;
    const char* name;
  } panels[] = {{2, "stir"},     {3, "road"},    {4, "contest"},  {5, "found"},     {6, "war"},
                {7, "court"},    {8, "spy"},     {10, "castle"},  {11, "pass"},     {12, "annex"},
                {13, "recruit"}, {14, "regent"}, {15, "muster"},  {17, "rule"},     {18, "trade"}};
  int t = 260;
  for (const auto& p : panels) {
    const int r = (p.code - 1) / 2;
    const int x = (p.code % 2 ? 9 : 57) + 24, y = 64 + 46 * r + 23;
    // The pointer then leaves the icon: back on the map its help would come
    // up over the icon bar.
    script += std::to_string(t) + " click " + std::to_string(x) + " " + std::to_string(y) + "\n" +
              std::to_string(t + 5) + " move 100 20\n";
    steps.push_back({t + 30, p.name});
    // Esc is the panels' Cancel; on the pass confirmation it would confirm,
    // so that one is cancelled with its button.
    if (p.code == 11)
      script += std::to_string(t + 40) + " click 263 264\n";
    else
      script += std::to_string(t + 40) + " key 0x1B\n" + std::to_string(t + 41) + " keyup 0x1B\n";
    steps.push_back({t + 55, "=map"});
    t += 60;
  }
  std::string out;
  testkit::write_file(dir + "/script.txt", script);
  const int rc = testkit::run("cd " + dir + " && DV_SCRIPT=script.txt DV_SEED=1 DV_TICKS=" + std::to_string(t + 10) +
                                  " DV_DUMP=" + dump_list(steps) + " " + testkit::kTimeout +
                                  testkit::bin("draventhal") + " --headless X",
                              &out);
  ASSERT_EQ(rc, 0) << out;
  check_frames(steps, dir, "action_");
  testkit::run("rm -rf " + dir);
}

}  // namespace
