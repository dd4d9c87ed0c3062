// The adventure-site choice opened while the realm map still moves under it
// (a scroll key held, a glide not yet ended): the map's frame stops under
// the choice as it does under the main panel, so the side panel's own site
// list is not painted beneath it and its buttons do not take the choice's
// clicks. Before, Start (and in other side-panel modes the rows and tick
// boxes) no longer answered a tick after the choice opened.
#include <cstdio>
#include <string>

#include "testkit/testkit.h"

namespace {

std::string site_key(int tick, const char* what, const char* vk) {
  return std::to_string(tick) + " " + what + " " + vk + "\n";
}

}  // namespace

TEST(SiteChoiceProgram, TheChoiceAnswersWhenItOpensWhileTheMapScrolls) {
  const std::string dir = testkit::fresh_demo("dvsite");
  ASSERT_TRUE(testkit::demo_game_one_turn_on(dir, 2, true));
  // The saved game loaded, Collect and End; in the first action round the
  // right arrow is held down (the map scrolls) while the Adventure icon
  // opens the choice, and stays down while the second character is ticked
  // and Start pressed: both of the party go into the site (Valmond has 48
  // hit points, the leader 18).
  const std::string script = testkit::kLoadCollectEnd + std::string("250 await within 300 your action\n") +
                             site_key(260, "key", "0x27") + "266 click 33 87\n" +
                             "280 await within 100 Tick who goes\n"
                             "310 click 184 293\n"
                             "330 click 100 458\n" +
                             site_key(340, "keyup", "0x27") + "350 await within 400 HP 48\n" + "360 close\n";
  std::string out;
  EXPECT_EQ(testkit::play_script(dir, script, "", &out), 0) << out;
  if (!HasFailure())
    testkit::run("rm -rf " + dir);
  else
    std::printf("kept %s\n", dir.c_str());
}
