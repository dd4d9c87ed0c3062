// A realm spell through the whole program: the demo game is played as a
// realm whose ruler casts through sources, with a source of level 7 in its
// first province; the realm-spell icon of the action bar opens the panel,
// the home realm, that province and the first spell (which lowers levels)
// are chosen, and the neighbours offered are read from the text log.
#include <cstdio>
#include <string>
#include <vector>

#include "gamestate/admin.h"
#include "gamestate/records.h"
#include "gamestate/savegame.h"
#include "realm/actions.h"
#include "realm/diplomacy.h"
#include "realm/realm_panels.h"
#include "testkit/testkit.h"

TEST(RealmSpellProgram, TheNeighboursOfferedShowTheirLoyalty) {
  const std::string dir = testkit::fresh_demo("dvspell");
  ASSERT_TRUE(testkit::demo_game_one_turn_on(dir, 2, true));
  // A realm whose ruler casts through sources.
  int caster_realm = 0;
  for (int r = 1; r < MATRIX_COLUMNS && !caster_realm; ++r) {
    if (!realm[r].in_play() || r == WILD_REALM) continue;
    const RegentRecord& g = regents[realm[r].regent()];
    if (g.class1() == 5 || (g.class1() != 4 && g.class1() != 7 && g.class2() == 5)) caster_realm = r;
  }
  ASSERT_NE(caster_realm, 0);
  ASSERT_TRUE(testkit::demo_game_one_turn_on(dir, 2, true, caster_realm));
  const int home = HomeRealm;
  ASSERT_EQ(home, caster_realm);
  int p = 0;
  for (int q = 1; q <= LAST_PROVINCE && !p; ++q)
    if (static_cast<int>(province[q].owner()) == home) p = q;
  ASSERT_NE(p, 0);
  const RealmSpellCaster c = FindRealmSpellCaster();
  ASSERT_EQ(c.cls, 5);
  if (!CasterHolding(c, p)) CreateHolding(3, 0, 0, p, home, 0);
  ASSERT_NE(CasterHolding(c, p), 0);
  places[CasterHolding(c, p)].set_level(7);
  realm[home].treasury = 5000;
  realm[home].regency = 200;
  {
    std::vector<uint8_t> out;
    WriteSavedGame(out);
    testkit::write_file(dir + "/SaveGame/DEMO.SAV", out);
  }
  const std::string script = testkit::kLoadCollectEnd + std::string(
                                                            "260 click 81 409\n"   // the realm-spell icon
                                                            "290 click 100 149\n"  // the home realm
                                                            "320 click 100 182\n"  // its first province
                                                            "350 click 100 214\n"  // the first spell, 193
                                                            "1100 close\n");
  testkit::write_file(dir + "/script.txt", script);
  std::string out;
  ASSERT_EQ(
      testkit::run("cd " + dir + " && DV_SCRIPT=script.txt DV_SEED=1 DV_DUMP=380:lower.pcx DV_TEXTLOG=texts.log " +
                       testkit::kTimeout + testkit::bin("draventhal") + " --headless X",
                   &out),
      0)
      << out;
  // Every neighbour's name stands in the colour of its loyalty, the home
  // realm's and the others' alike.
  testkit::use_demo_texts();
  const std::vector<testkit::FrameText> texts = testkit::frame_texts(testkit::read_text(dir + "/texts.log"), 380);
  int neighbours = 0, foreign = 0;
  for (int i = 0; i < PROVINCE_LINKS; ++i) {
    const int q = province[p].links[i].province;
    if (q < 1 || q > LAST_PROVINCE) break;
    SCOPED_TRACE(q);
    const char* name = ProvinceNameText(q);
    for (const testkit::FrameText& t : texts)
      if (t.text == name && t.x0 < 200) {
        ++neighbours;
        foreign += static_cast<int>(province[q].owner()) != home;
        EXPECT_EQ(t.colour, LoyaltyColour[province[q].loyalty() & 3]) << name;
      }
  }
  EXPECT_GT(neighbours, 0);
  EXPECT_GT(foreign, 0) << "a foreign neighbour is shown";
  if (!HasFailure())
    testkit::run("rm -rf " + dir);
  else
    std::printf("kept %s\n", dir.c_str());
}
