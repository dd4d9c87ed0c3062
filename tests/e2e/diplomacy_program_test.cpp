// Diplomacy through the whole program, as a player takes it: a demo game at
// rules level 2 is loaded, the administration ended, and in the first
// action turn the diplomacy icon of the action bar opens the talk panel; a
// realm is chosen from its list, a gift of gold is offered, Act throws the
// die and Done confirms; the other two action turns pass. The verbose log
// tells how the talk went, and the next turn comes.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "gamestate/records.h"
#include "gamestate/savegame.h"
#include "realm/diplomacy.h"
#include "testkit/testkit.h"

namespace {

}  // namespace

TEST(DiplomacyProgram, TheActionBarOpensTheTalksAndAGiftIsProposed) {
  const std::string dir = testkit::fresh_demo("dvdiplo");
  ASSERT_TRUE(testkit::demo_game_one_turn_on(dir, 2, false));
  const int turn = iTurn, home = HomeRealm;
  ASSERT_GE(home, 1);
  // The first listed realm that regards the home realm well enough for the
  // talks to open (the alignments move the regard by at most 30).
  int row = 0, target = 0;
  for (int r = 1; r < FIRST_POWER && !target; ++r) {
    if (!DiplomacyTargetListed(r)) continue;
    if (RealmReaction[r][home] >= 45 && RelationLevel(r, home) != 1 && RelationLevel(home, r) != 1)
      target = r;
    else
      ++row;
  }
  ASSERT_NE(target, 0) << "no realm of the demo regards the home realm well enough";
  ASSERT_LT(row, 19) << "the realm stands in the list's first column";
  const int pick_y = 135 + 14 * row;
  testkit::write_file(dir + "/dvsetup.cfg", "[LOGCOMMENT]\n[INSTALL_TYPE]\n2\n");
  char script[1200];
  std::snprintf(script, sizeof script,
                "40 key 0x4C\n41 keyup 0x4C\n"  // L: the load screen
                "60 click 220 170\n"            // the game
                "70 key 0x0D\n71 keyup 0x0D\n"  // Enter: load
                "120 click 129 449\n"           // Collect
                "200 click 129 449\n"           // End
                // Action turn 1: diplomacy, the realm, a gift of two bars.
                "260 click 33 225\n"
                "270 click 100 %d\n"
                "280 click 55 312\n"
                "290 click 311 307\n300 click 311 307\n"
                "320 click 193 444\n"  // Act: the die
                "440 click 293 444\n"  // Done
                // Action turns 2 and 3: pass, confirmed.
                "560 click 33 317\n570 key 0x1B\n571 keyup 0x1B\n"
                "700 click 33 317\n710 key 0x1B\n711 keyup 0x1B\n"
                "800 click 320 452\n"  // the next turn's report read
                "950 close\n",
                pick_y);
  testkit::write_file(dir + "/script.txt", script);
  std::string out;
  ASSERT_EQ(testkit::run("cd " + dir +
                             " && DV_SCRIPT=script.txt DV_SEED=1 DV_TEXTLOG=texts.log "
                             "DV_DUMP=255:bar.pcx,265:list.pcx,275:talk.pcx,310:gift.pcx " +
                             testkit::kTimeout + testkit::bin("draventhal") + " --headless X",
                         &out),
            0)
      << out;
  const auto bar = testkit::frame_pixels(dir + "/bar.pcx"), list = testkit::frame_pixels(dir + "/list.pcx"),
             talk = testkit::frame_pixels(dir + "/talk.pcx"), gift = testkit::frame_pixels(dir + "/gift.pcx");
  for (const auto* f : {&bar, &list, &talk, &gift}) ASSERT_EQ(f->size(), 640u * 480u);
  // The menu opened with the realm list; choosing the realm shows the rows;
  // choosing the gift changes the rows and shows the roll.
  EXPECT_GT(testkit::differing(bar, list, 20, 100, 360, 420), 20000);
  EXPECT_GT(testkit::differing(list, talk, 30, 120, 340, 400), 1000);
  EXPECT_GT(testkit::differing(talk, gift, 30, 150, 340, 420), 100);
  // Every row not yet chosen reads its second text (a relation row with the
  // regard it needs), and the worth of the terms ends with the home court's
  // name and how it moves the roll; the chosen gift shows its counter's
  // label.
  const std::string texts_log = testkit::read_text(dir + "/texts.log");
  auto shown = [&](int tick, const std::string& words) {
    for (const testkit::FrameText& t : testkit::frame_texts(texts_log, tick))
      if (t.text.find(words) != std::string::npos) return true;
    return false;
  };
  for (const char* words : {"End the hostilities", "Stand together", "Swear fealty", "None", "Choose a holding"})
    EXPECT_TRUE(shown(275, words)) << words;
  const int court = static_cast<int>(realm[home].court());
  static const char* const kCourtNames[] = {"none", "small", "plain", "grand", "royal"};
  EXPECT_TRUE(shown(275, std::string("Court: ") + kCourtNames[std::min(court, 4)] + "; the roll is ")) << court;
  EXPECT_TRUE(shown(310, "bars:"));
  // No text of the rows lies over another or past the panel (contrast is
  // left aside: the map's labels beside the panel fall below 3:1).
  std::string faults;
  for (const std::string& f : testkit::text_faults(dir + "/texts.log", dir))
    if (f.find("contrast") == std::string::npos) faults += f + "\n";
  EXPECT_EQ(faults, "");
  // The talk was rolled: success or failure is in the log.
  const std::vector<uint8_t> log = testkit::read_file(dir + "/rand.log");
  const std::string text(log.begin(), log.end());
  EXPECT_NE(text.find("PaintDiplomacy - "), std::string::npos) << "no talk in the log";
  // The next turn came.
  ASSERT_TRUE(testkit::load_saved_game(dir + "/SaveGame/current.sav"));
  EXPECT_EQ(iTurn, turn + 1);
  if (!HasFailure())
    testkit::run("rm -rf " + dir);
  else
    std::printf("kept %s\n", dir.c_str());
}

// The court's list of realms as a player reads it: each realm's name in the
// colour of its standing that the legend names (an ally in blue 64, a realm
// bound to the home realm in purple 90, one at peace in green 188, one of
// little regard in orange 142; a war declared ends in unfriendliness when
// the action rounds begin), and each regard figure on its own row beside
// the name, not lifted half a row over the row above (centring lifts a
// text by half its height).
TEST(DiplomacyProgram, TheCourtListsEachRealmOnItsRowInTheLegendsColour) {
  const std::string dir = testkit::fresh_demo("dvcourtlist");
  ASSERT_TRUE(testkit::load_demo_game(dir));
  const int home = HomeRealm;
  std::vector<int> listed;
  for (int r = 1; r < FIRST_POWER; ++r)
    if (DiplomacyTargetListed(r)) listed.push_back(r);
  ASSERT_GE(listed.size(), 4u);
  const int low = listed[0], ally = listed[1], bound = listed[2], peace = listed[3];
  auto set_level = [&](int a, int b, int level) { RealmStatus[a][b] = static_cast<uint8_t>(level); };
  set_level(low, home, 3);
  RealmReaction[low][home] = 20;
  set_level(ally, home, 4);
  set_level(bound, home, 5);
  set_level(peace, home, 3);
  for (int r : {ally, bound, peace}) RealmReaction[r][home] = 60;
  testkit::save_demo_game(dir);
  std::string out;
  // Rules level 1: the court is the fifth icon of the bar.
  testkit::write_file(dir + "/script.txt", std::string(testkit::kLoadCollectEnd) + "260 click 33 245\n300 close\n");
  ASSERT_EQ(
      testkit::run("cd " + dir + " && DV_SCRIPT=script.txt DV_SEED=1 DV_TEXTLOG=texts.log DV_DUMP=290:court.pcx " +
                       testkit::kTimeout + testkit::bin("draventhal") + " --headless X",
                   &out),
      0)
      << out;
  const std::vector<testkit::FrameText> texts = testkit::frame_texts(testkit::read_text(dir + "/texts.log"), 290);
  auto name_of = [&](int r) -> const testkit::FrameText* {
    for (const testkit::FrameText& t : texts)
      if (t.text == RealmNameText(r)) return &t;
    return nullptr;
  };
  const struct { int realm, colour; } want[] = {{low, 142}, {ally, 64}, {bound, 90}, {peace, 188}};
  for (const auto& w : want) {
    const testkit::FrameText* t = name_of(w.realm);
    ASSERT_NE(t, nullptr) << RealmNameText(w.realm) << " is not in the list";
    EXPECT_EQ(t->colour, w.colour) << RealmNameText(w.realm);
  }
  // Every figure ("61%") stands within its row: beside a name whose glyphs
  // span the same lines, give or take a pixel.
  int figures = 0;
  for (const testkit::FrameText& f : texts) {
    if (f.text.size() < 2 || f.text.back() != '%' || f.text.find_first_not_of("0123456789%") != std::string::npos)
      continue;
    ++figures;
    bool beside = false;
    for (const testkit::FrameText& n : texts)
      beside = beside || (n.x1 <= f.x0 && f.x0 - n.x1 < 100 && f.y0 >= n.y0 - 2 && f.y1 <= n.y1 + 2);
    EXPECT_TRUE(beside) << "the figure " << f.text << " at (" << f.x0 << ", " << f.y0 << ") stands off its row";
  }
  EXPECT_GE(figures, static_cast<int>(listed.size()));
  if (!HasFailure())
    testkit::run("rm -rf " + dir);
  else
    std::printf("kept %s\n", dir.c_str());
}
