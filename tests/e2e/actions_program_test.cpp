// The domain actions through the whole program, as a player takes them: a
// game at rules level 2 is loaded from the main panel, the administration is
// ended, and the three action turns are played from the action bar: a
// declaration of war and a castle through Act and Done, then a pass through
// its confirmation. The next turn's autosave holds what they did.
#include <cstdio>
#include <string>
#include <vector>

#include "gamestate/multimap.h"
#include "gamestate/records.h"
#include "gamestate/savegame.h"
#include "testkit/testkit.h"

namespace {

// Castles of the realm in the province.
int castles(int p, int owner) {
  int n = 0;
  ForEachProvinceHolding(p, [&](int h) {
    n += static_cast<int>(places[h].kind()) == SYM_CASTLE && static_cast<int>(places[h].owner()) == owner;
  });
  return n;
}

}  // namespace

TEST(ActionsProgram, ThreeActionTurnsWithWarACastleAndAPassThroughTheWindow) {
  const std::string dir = testkit::fresh_demo("dvact");
  // The demo game one turn on, at rules level 2 (every action on the bar).
  // The computer realms keep still, so that no news of theirs waits for the
  // player between the scripted clicks.
  ASSERT_TRUE(testkit::demo_game_one_turn_on(dir, 2, true));
  const int turn = iTurn, home = HomeRealm;
  ASSERT_GE(home, 1);
  // The first rows of the two lists: the first other realm in play, the
  // first home province.
  int target = 0, castle_p = 0;
  for (int r = 1; r < MATRIX_COLUMNS && !target; ++r)
    if (r != home && realm[r].in_play()) target = r;
  for (int p = 1; p <= LAST_PROVINCE && !castle_p; ++p)
    if (static_cast<int>(province[p].owner()) == home) castle_p = p;
  ASSERT_NE(target, 0);
  ASSERT_NE(castle_p, 0);
  const int castles_before = castles(castle_p, home);
  ASSERT_EQ(fPlayerNeverDelaredWar != 0, true) << "the demo's realm has never declared war";

  const std::string script =
      testkit::kLoadCollectEnd + std::string(
                                     // Action turn 1: declare war on the first realm of the list.
                                     "260 click 81 179\n270 click 100 135\n280 click 193 444\n290 click 293 444\n"
                                     "420 click 320 208\n"  // OK: the declaration's event
                                     // Action turn 2: a castle of one level in the first home province.
                                     "560 click 81 271\n570 click 243 145\n580 click 193 444\n590 click 293 444\n"
                                     // Action turn 3: pass, confirmed.
                                     "860 click 33 317\n870 key 0x4F\n871 keyup 0x4F\n"
                                     "950 click 320 452\n"  // the next turn's report read, its chamber left
                                     "1100 close\n");
  std::string out;
  ASSERT_EQ(testkit::play_script(
                dir, script,
                "250:bar.pcx,265:open.pcx,275:war.pcx,285:acted.pcx,575:castle.pcx,865:pass.pcx,1000:next.pcx", &out),
            0)
      << out;
  const auto open = testkit::frame_pixels(dir + "/open.pcx");
  ASSERT_EQ(open.size(), 640u * 480u);
  const auto bar = testkit::frame_pixels(dir + "/bar.pcx"), war = testkit::frame_pixels(dir + "/war.pcx"),
             acted = testkit::frame_pixels(dir + "/acted.pcx"), castle = testkit::frame_pixels(dir + "/castle.pcx"),
             pass = testkit::frame_pixels(dir + "/pass.pcx"), next = testkit::frame_pixels(dir + "/next.pcx");
  for (const auto* f : {&bar, &war, &acted, &castle, &pass, &next}) ASSERT_EQ(f->size(), 640u * 480u);
  // The action menu opened over the map with its list; choosing a realm
  // lit Done (a declaration has no roll to act on); the castle list is
  // another; the pass confirmation opened in the third action turn.
  EXPECT_GT(testkit::differing(bar, war, 20, 100, 360, 420), 20000);
  EXPECT_GT(testkit::differing(open, war, 243, 430, 343, 458), 50);
  EXPECT_EQ(testkit::differing(war, acted, 143, 430, 243, 458), 0) << "Act stays dark";
  EXPECT_GT(testkit::differing(war, castle, 40, 125, 340, 400), 1000);
  EXPECT_GT(testkit::differing(bar, pass, 150, 215, 480, 275), 3000);
  // The next turn came: its autosave holds the war and the castle.
  ASSERT_TRUE(testkit::load_saved_game(dir + "/SaveGame/current.sav"));
  EXPECT_EQ(iTurn, turn + 1);
  EXPECT_EQ(fPlayerNeverDelaredWar, 0);
  EXPECT_LE(RelationLevel(home, target), 1) << "the home realm is at war with realm " << target;
  EXPECT_EQ(castles(castle_p, home), castles_before + (castles_before == 0 ? 1 : 0));
  if (!HasFailure())
    testkit::run("rm -rf " + dir);
  else
    std::printf("kept %s\n", dir.c_str());
}

// The spy panel's regency bid, as a player sets it: a realm, its first
// province and Investigate chosen, then the bid raised twice, Act and Done.
// At each stop the figure under the bid's label is the bid the cost line
// names, before and after the die, and the cost line keeps its font; Done
// then takes exactly that much of the realm's regency. In the next action
// turn an assassin's bid reads the same, and the assassin's words stand
// clear of the costs.
TEST(ActionsProgram, TheSpyPanelsBidReadsWhatTheCostLineChargesBeforeAndAfterTheDie) {
  const std::string dir = testkit::fresh_demo("dvspybid");
  ASSERT_TRUE(testkit::demo_game_one_turn_on(dir, 2, true));
  testkit::write_file(dir + "/script.txt", testkit::kToTheSpysInvestigation +
                                               "380 click 128 393\n"  // the bid's "+", twice
                                               "390 click 128 393\n"
                                               "420 click 193 443\n"  // Act
                                               "530 click 293 444\n"  // Done
                                               "600 click 81 225\n"   // the next action turn's spy
                                               "640 click 100 146\n"  // the same realm
                                               "670 click 100 176\n"  // and province
                                               "700 click 100 224\n"  // Assassinate
                                               "730 click 250 148\n"  // its first army, seen now
                                               "740 click 128 393\n"  // the bid's "+"
                                               "780 close\n");
  std::string out;
  ASSERT_EQ(testkit::run("cd " + dir +
                             " && DV_SCRIPT=script.txt DV_SEED=1 DV_TEXTLOG=text.log "
                             "DV_DUMP=375:none.pcx,410:bid.pcx,520:rolled.pcx,600:done.pcx,750:assassin.pcx " +
                             testkit::kTimeout + testkit::bin("draventhal") + " --headless X",
                         &out),
            0)
      << out;
  const std::string log = testkit::read_text(dir + "/text.log");
  // A whole number that fills the text, or -1.
  auto number = [](const std::string& s) {
    if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos) return -1;
    return std::stoi(s);
  };
  // The figure after a label's words ("Regency: 2", "Regency 109").
  auto after = [&](int tick, const std::string& label) {
    for (const testkit::FrameText& t : testkit::frame_texts(log, tick))
      if (t.text.size() > label.size() && t.text.compare(0, label.size(), label) == 0)
        return number(t.text.substr(label.size()));
    return -1;
  };
  const struct {
    int tick;
    const char* stop;
    int bid;
  } stops[] = {
      {375, "no bid yet", 0}, {410, "bid raised twice", 2}, {520, "the die thrown", 2}, {750, "an assassin's bid", 1}};
  int cost_height = 0;
  for (const auto& s : stops) {
    const std::vector<testkit::FrameText> texts = testkit::frame_texts(log, s.tick);
    // The bid's label ("Regency" over "bid") and the figure beside it.
    const testkit::FrameText* label = nullptr;
    for (const testkit::FrameText& t : texts)
      if (t.text == "Regency" && t.y0 > 300) label = &t;
    ASSERT_NE(label, nullptr) << s.stop << ": the bid's label\n" << log;
    int shown = -1;
    for (const testkit::FrameText& t : texts)
      if (t.x0 > label->x1 && t.x0 < label->x1 + 60 && t.y0 < label->y1 + 8 && t.y1 > label->y0 && number(t.text) >= 0)
        shown = number(t.text);
    EXPECT_EQ(shown, s.bid) << s.stop << ": the figure under the bid's label";
    EXPECT_EQ(after(s.tick, "Regency: "), s.bid) << s.stop << ": the cost line";
    // The cost line keeps its letters' size from stop to stop.
    for (const testkit::FrameText& t : texts)
      if (t.text.rfind("Regency: ", 0) == 0) {
        if (!cost_height) cost_height = t.y1 - t.y0;
        EXPECT_EQ(t.y1 - t.y0, cost_height) << s.stop << ": \"" << t.text << "\" changed its font";
      }
  }
  // The assassin's words above the target stand clear of the costs beside
  // them.
  const std::vector<testkit::FrameText> texts = testkit::frame_texts(log, 750);
  const testkit::FrameText* words = nullptr;
  for (const testkit::FrameText& t : texts)
    if (t.text.find("assassin") != std::string::npos) words = &t;
  ASSERT_NE(words, nullptr) << "the assassin's words over the target";
  for (const testkit::FrameText& t : texts) {
    if (&t == words) continue;
    EXPECT_TRUE(words->x1 <= t.x0 || t.x1 <= words->x0 || words->y1 <= t.y0 || t.y1 <= words->y0)
        << "\"" << words->text << "\" runs into \"" << t.text << "\"";
  }
  const int before = after(375, "Regency "), paid = after(600, "Regency ");
  ASSERT_GT(before, 0);
  EXPECT_EQ(before - paid, 2) << "Done takes the bid from the realm's regency";
  if (!HasFailure())
    testkit::run("rm -rf " + dir);
  else
    std::printf("kept %s\n", dir.c_str());
}
