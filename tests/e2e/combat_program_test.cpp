// The combat mode of an adventure through the whole program, as a new
// player meets it: the Adventure action, the offered site, a party of two
// (the ruler and the second character of the realm, ticked on the site
// choice); a monster comes for the leader and the scene switches to its
// combat kind (the camera leaves the leader's eyes, the two member panels
// and the command bar are up), X sets the leader fighting beside the other
// member; E, Y and the report's button end the adventure and the realm map
// comes back. Then the same in turn-based combat (option 4 off), where D is
// Go; the fight fought out; and the fight won on the way to the vault,
// whose treasure wins the adventure and fills the treasury.
//
// The site the demo game offers, the salt cave, holds a hostile ghost
// (behaviour 2, side -2) a few steps from the party's start, which attacks
// at once.
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "gamestate/charstore.h"
#include "gamestate/records.h"
#include "gamestate/savegame.h"
#include "items/catalogue.h"
#include "testkit/testkit.h"

namespace {

const std::string kToTheScene = std::string(testkit::kLoadCollectEnd) +
                                "260 click 30 140\n"   // the Adventure icon
                                "280 click 170 297\n"  // the second of the party ticked
                                "300 click 100 458\n"  // Start
                                "470 key 0x44\n471 keyup 0x44\n";  // the opening words read (Done)
// From the scene back to the realm map: E, Y and the report's button.
const std::string kEndIt = "700 key 0x45\n701 keyup 0x45\n"
                           "720 key 0x59\n721 keyup 0x59\n"
                           "800 key 0x44\n801 keyup 0x44\n"
                           "900 close\n";

bool hostile_monster_near_the_start(const std::string& dir) {
  return testkit::run("grep -qx '574 256 170 0 192 2 -2' " + dir + "/scenes/saltcave.scn") == 0;
}

struct AvatarLine {
  int slot = 0, id = 0, kind = 0, shown = 0, type = 0, state = 0;
};
std::vector<AvatarLine> avatars_of(const std::string& text) {
  std::vector<AvatarLine> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    AvatarLine a;
    if (std::sscanf(line.c_str(), "%d %d %d %d %d %d", &a.slot, &a.id, &a.kind, &a.shown, &a.type, &a.state) == 6)
      out.push_back(a);
  }
  return out;
}

// The combat kind's screen: the panel row and the bar along the bottom.
void expect_combat_screen(const std::vector<uint8_t>& before, const std::vector<uint8_t>& during) {
  ASSERT_EQ(before.size(), 640u * 480u);
  ASSERT_EQ(during.size(), 640u * 480u);
  EXPECT_GT(testkit::differing(before, during, 0, 0, 640, 400), 50000) << "the camera left the leader's eyes";
  // The bar's eight buttons: light faces with dark labels.
  int light = 0;
  for (int x = 0; x < 640; ++x) light += during[469 * 640 + x] >= 150 && during[469 * 640 + x] <= 175;
  EXPECT_GT(light, 400) << "the command bar";
  // Two member panels side by side, not one beside the unused quarter's
  // picture: the right half repeats the left's frame, wells and buttons
  // (portrait, bar and lines aside).
  int same = 0, compared = 0;
  for (int y = 404; y < 464; ++y)
    for (int x = 0; x < 320; ++x) {
      const bool portrait_bar_or_lines = (x >= 4 && x < 54) || (y >= 406 && y < 436 && x >= 56);
      if (portrait_bar_or_lines) continue;
      ++compared;
      same += during[y * 640 + x] == during[y * 640 + x + 320];
    }
  EXPECT_GT(same, compared * 7 / 10) << "a second member's panel";
}

// The experience of a character's class entries (1..116), -1 when the
// characters are not loaded.
int64_t experience_of(int n) {
  const SavedCharacter* c = StoredCharacter(n);
  if (!c) return -1;
  int64_t sum = 0;
  for (int e = 0; e < 2; ++e) {
    const uint8_t* b = c->record.data() + charrec::CLASSES + e * charrec::CLASS_ENTRY_SIZE + 2;
    sum += static_cast<int32_t>(b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24);
  }
  return sum;
}

// The character of the party's leader: the ruler's.
int ruler_character() {
  const int home = HomeRealm;
  if (home < 1) return -1;
  return regents[static_cast<int>(realm[home].regent())].character_id;
}

}  // namespace

TEST(CombatProgram, AMonsterAttacksTheCombatKindBeginsXFightsAndEYEndIt) {
  const std::string dir = testkit::fresh_demo("dvcmb");
  ASSERT_TRUE(testkit::demo_game_one_turn_on(dir, 0, true));
  ASSERT_TRUE(hostile_monster_near_the_start(dir));
  std::string out;
  testkit::write_file(dir + "/script.txt", kToTheScene + "600 key 0x58\n601 keyup 0x58\n" + "650 close\n");
  ASSERT_EQ(testkit::run("cd " + dir +
                             " && DV_SCRIPT=script.txt DV_SEED=1 DV_AVATARS=avatars.txt "
                             "DV_DUMP=440:before.pcx,560:combat.pcx,640:fight.pcx " +
                             testkit::kTimeout + testkit::bin("draventhal") + " --headless X",
                         &out),
            0)
      << out;
  const auto before = testkit::frame_pixels(dir + "/before.pcx"), combat = testkit::frame_pixels(dir + "/combat.pcx"),
             fight = testkit::frame_pixels(dir + "/fight.pcx");
  expect_combat_screen(before, combat);
  // X: the leader fights its attacker (state 9, the monster its target),
  // and so does the other member.
  const auto avatars = avatars_of(testkit::read_text(dir + "/avatars.txt"));
  const int ruler = ruler_character();
  int members = 0, fighting = 0;
  bool leader_fights = false, monster_targets = false;
  for (const AvatarLine& a : avatars) {
    if (a.type == 4) {
      ++members;
      fighting += a.state == 9 || a.state == 5;
      leader_fights = leader_fights || (a.id == ruler && (a.state == 9 || a.state == 5));
    }
    monster_targets = monster_targets || (a.id == 574 && a.type == 2);
  }
  EXPECT_EQ(members, 2) << testkit::read_text(dir + "/avatars.txt");
  EXPECT_EQ(fighting, 2) << testkit::read_text(dir + "/avatars.txt");
  EXPECT_TRUE(leader_fights) << testkit::read_text(dir + "/avatars.txt");
  EXPECT_TRUE(monster_targets) << testkit::read_text(dir + "/avatars.txt");
  // The attack button of the leader's panel is lit after X.
  EXPECT_GT(testkit::differing(combat, fight, 59, 441, 84, 459), 20) << "the lit attack button";

  // The way back: E, Y and the report's button give the realm map back.
  ASSERT_EQ(testkit::play_script(dir, kToTheScene + kEndIt, "640:scene.pcx,760:report.pcx,860:map.pcx", &out), 0)
      << out;
  const auto scene = testkit::frame_pixels(dir + "/scene.pcx"), report = testkit::frame_pixels(dir + "/report.pcx"),
             map = testkit::frame_pixels(dir + "/map.pcx");
  ASSERT_EQ(report.size(), 640u * 480u);
  ASSERT_EQ(map.size(), 640u * 480u);
  EXPECT_GT(testkit::differing(scene, report, 150, 30, 490, 418), 50000) << "the report over the scene";
  EXPECT_GT(testkit::differing(report, map, 0, 0, 640, 480), 100000) << "the realm map is back";
  if (!HasFailure())
    testkit::run("rm -rf " + dir);
  else
    std::printf("kept %s\n", dir.c_str());
}

TEST(CombatProgram, TurnBasedTheRoundWaitsForGo) {
  const std::string dir = testkit::fresh_demo("dvcmbtb");
  ASSERT_TRUE(testkit::demo_game_one_turn_on(dir, 0, true));
  ASSERT_TRUE(hostile_monster_near_the_start(dir));
  // Option 4 (combat mode) 0: turn-based. It is the 32-bit field after the
  // version and the four 8-bit options of "gameopt.dat".
  auto opts = testkit::read_file(dir + "/gameopt.dat");
  ASSERT_GE(opts.size(), 12u);
  for (int i = 8; i < 12; ++i) opts[i] = 0;
  testkit::write_file(dir + "/gameopt.dat", opts);
  std::string out;
  // Planning: X, then the round waits; D (Go) carries it out.
  testkit::write_file(dir + "/script.txt", kToTheScene + "580 key 0x58\n581 keyup 0x58\n650 close\n");
  ASSERT_EQ(testkit::run("cd " + dir +
                             " && DV_SCRIPT=script.txt DV_SEED=1 DV_AVATARS=planned.txt "
                             "DV_DUMP=440:before.pcx,560:combat.pcx " +
                             testkit::kTimeout + testkit::bin("draventhal") + " --headless X",
                         &out),
            0)
      << out;
  expect_combat_screen(testkit::frame_pixels(dir + "/before.pcx"), testkit::frame_pixels(dir + "/combat.pcx"));
  const auto planned = avatars_of(testkit::read_text(dir + "/planned.txt"));
  testkit::write_file(dir + "/script.txt",
                      kToTheScene + "580 key 0x58\n581 keyup 0x58\n600 key 0x44\n601 keyup 0x44\n604 close\n");
  ASSERT_EQ(testkit::run("cd " + dir + " && DV_SCRIPT=script.txt DV_SEED=1 DV_AVATARS=going.txt " + testkit::kTimeout +
                             testkit::bin("draventhal") + " --headless X",
                         &out),
            0)
      << out;
  const auto going = avatars_of(testkit::read_text(dir + "/going.txt"));
  // While planning every avatar waits paused (state 3); after Go they act.
  int paused = 0, acting = 0;
  for (const AvatarLine& a : planned) paused += a.state == 3;
  for (const AvatarLine& a : going) acting += a.state != 3;
  EXPECT_GE(paused, 2) << testkit::read_text(dir + "/planned.txt");
  EXPECT_GE(acting, 2) << testkit::read_text(dir + "/going.txt");
  ASSERT_EQ(testkit::play_script(dir, kToTheScene + kEndIt, "860:map.pcx", &out), 0) << out;
  EXPECT_EQ(testkit::frame_pixels(dir + "/map.pcx").size(), 640u * 480u);
  if (!HasFailure())
    testkit::run("rm -rf " + dir);
  else
    std::printf("kept %s\n", dir.c_str());
}

// The fight fought out: X at 600 sets the leader fighting beside the other
// member; blows land on both sides (each loses hit points), the ghost falls
// (state 20, no hit points) by 760 and about 100 ticks later the combat kind
// ends (the camera is back in the leader's eyes); E, Y and the report's
// button give the realm map back. (Seed 7: the ghost's blows reach the
// leader before it falls.)
TEST(CombatProgram, BlowsLandTheMonsterFallsAndTheCombatKindEnds) {
  const std::string dir = testkit::fresh_demo("dvcmbko");
  ASSERT_TRUE(testkit::demo_game_one_turn_on(dir, 0, true));
  ASSERT_TRUE(hostile_monster_near_the_start(dir));
  const std::string fight = kToTheScene + "600 key 0x58\n601 keyup 0x58\n";
  auto run_to = [&](int tick, const std::string& avatars, const std::string& dumps) {
    std::string out;
    testkit::write_file(dir + "/script.txt", fight + std::to_string(tick) + " close\n");
    EXPECT_EQ(testkit::run("cd " + dir + " && DV_SCRIPT=script.txt DV_SEED=7 DV_AVATARS=" + avatars +
                               (dumps.empty() ? "" : " DV_DUMP=" + dumps) + " " + testkit::kTimeout +
                               testkit::bin("draventhal") + " --headless X",
                           &out),
              0)
        << out;
    return avatars_of(testkit::read_text(dir + "/" + avatars));
  };
  auto hit_points = [](const std::string& text, int slot) {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
      int f[12];
      if (std::sscanf(line.c_str(), "%d %d %d %d %d %d %d %d %d %d %d %d", &f[0], &f[1], &f[2], &f[3], &f[4], &f[5],
                      &f[6], &f[7], &f[8], &f[9], &f[10], &f[11]) == 12 &&
          f[0] == slot)
        return f[11];
    }
    return -1;
  };
  run_to(470, "start.txt", "");
  const auto fallen = run_to(1000, "end.txt", "440:start.pcx,780:during.pcx,960:after.pcx");
  const std::string start = testkit::read_text(dir + "/start.txt"), end = testkit::read_text(dir + "/end.txt");
  int ghost = -1, leader = -1;
  const int ruler = ruler_character();
  for (const AvatarLine& a : fallen) {
    if (a.id == 574) ghost = a.slot;
    if (a.type == 4 && a.id == ruler) leader = a.slot;
  }
  ASSERT_GE(ghost, 0) << end;
  ASSERT_GE(leader, 0) << end;
  EXPECT_GT(hit_points(start, ghost), 0) << start;
  EXPECT_LT(hit_points(end, leader), hit_points(start, leader)) << "the ghost's blows landed\n" << start << end;
  EXPECT_EQ(hit_points(end, ghost), 0) << "the pair's blows felled the ghost\n" << end;
  for (const AvatarLine& a : fallen) {
    if (a.slot == ghost) {
      EXPECT_EQ(a.state, 20) << end;
    }
  }
  // At 780 the fallen ghost is still seen by the combat camera; by 960 the
  // combat kind has ended and the view is the leader's own again, as at 440
  // under the opening words (compared left of their dialog).
  const auto start_view = testkit::frame_pixels(dir + "/start.pcx"),
             during = testkit::frame_pixels(dir + "/during.pcx"), after = testkit::frame_pixels(dir + "/after.pcx");
  ASSERT_EQ(start_view.size(), 640u * 480u);
  ASSERT_EQ(during.size(), 640u * 480u);
  ASSERT_EQ(after.size(), 640u * 480u);
  EXPECT_GT(testkit::differing(during, after, 0, 0, 640, 400), 50000) << "the combat camera left";
  EXPECT_GT(testkit::differing(start_view, during, 0, 0, 100, 400), 10000) << "the combat camera";
  EXPECT_LT(testkit::differing(start_view, after, 0, 0, 100, 400), 2000) << "the leader's eyes again";

  // E, Y and the report's button: the realm map.
  std::string out;
  ASSERT_EQ(testkit::play_script(dir,
                                 fight + "1000 key 0x45\n1001 keyup 0x45\n1020 key 0x59\n1021 keyup 0x59\n"
                                         "1100 key 0x44\n1101 keyup 0x44\n1200 close\n",
                                 "980:scene.pcx,1060:report.pcx,1160:map.pcx", &out, 7),
            0)
      << out;
  const auto scene = testkit::frame_pixels(dir + "/scene.pcx"), report = testkit::frame_pixels(dir + "/report.pcx"),
             map = testkit::frame_pixels(dir + "/map.pcx");
  ASSERT_EQ(report.size(), 640u * 480u);
  ASSERT_EQ(map.size(), 640u * 480u);
  EXPECT_GT(testkit::differing(scene, report, 150, 30, 490, 418), 50000) << "the report over the scene";
  EXPECT_GT(testkit::differing(report, map, 0, 0, 640, 480), 100000) << "the realm map is back";
  if (!HasFailure())
    testkit::run("rm -rf " + dir);
  else
    std::printf("kept %s\n", dir.c_str());
}

// The fight won on the way to the treasure: the ghost falls to the pair (as
// above), then the party goes on through the hall and the ford into the
// cavern, takes the key, opens the vault and takes the gem and the chalice
// that the quest asks for. E, Y: the victory report (not the failed
// adventure's), the treasury line of the realm map raised, and in the next
// turn's saved game the site out of play and the ruler richer in
// experience by the tier's bonus and a share of the treasure. The fight
// itself pays nothing: the realm is paid from what the party carries home.
TEST(CombatProgram, TheFightWonTheVaultsTreasureWinsTheAdventureAndFillsTheTreasury) {
  const std::string dir = testkit::fresh_demo("dvcmbwin");
  ASSERT_TRUE(testkit::demo_game_one_turn_on(dir, 0, true));
  ASSERT_TRUE(hostile_monster_near_the_start(dir));
  const int turn = iTurn, home = HomeRealm;
  ASSERT_GE(home, 1);
  const int ruler = static_cast<int>(realm[home].regent());
  const int64_t experience = experience_of(ruler);
  ASSERT_GE(experience, 0);
  std::vector<int> offered;
  for (int s = 0; s < SITE_COUNT; ++s)
    if (AdventureSiteTable[s].state == 1) offered.push_back(s);
  ASSERT_FALSE(offered.empty());

  const std::string fight = kToTheScene + "600 key 0x58\n601 keyup 0x58\n";
  // The way to the vault once the combat kind has ended (by 820): the walk
  // of the quest won without a fight, from the same place; the gem and the
  // chalice are taken where the vault's watchman does not stand before them.
  const std::string to_the_vault = "900 key 0x26\n928 keyup 0x26\n"
                                   "930 key 0x25\n940 keyup 0x25\n"
                                   "943 click 310 331\n"  // the key
                                   "945 key 0x26\n947 keyup 0x26\n"
                                   "960 key 0x27\n980 keyup 0x27\n"
                                   "982 key 0x26\n985 keyup 0x26\n"
                                   "988 key 0x25\n998 keyup 0x25\n"
                                   "1000 key 0x26\n1004 keyup 0x26\n"
                                   "1010 key 0x20\n1011 keyup 0x20\n"  // the vault's door
                                   "1040 key 0x26\n1042 keyup 0x26\n"
                                   "1048 click 350 340\n"  // the gem
                                   "1056 click 225 322\n"  // the chalice
                                   "1070 key 0x44\n1071 keyup 0x44\n";  // the quest panel's Done
  std::string out;
  // The fight: by 900 the ghost lies fallen and the pair stands.
  testkit::write_file(dir + "/script.txt", fight + "900 close\n");
  ASSERT_EQ(testkit::run("cd " + dir + " && DV_SCRIPT=script.txt DV_SEED=1 DV_AVATARS=fought.txt " + testkit::kTimeout +
                             testkit::bin("draventhal") + " --headless X",
                         &out),
            0)
      << out;
  const std::string fought = testkit::read_text(dir + "/fought.txt");
  int standing = 0;
  bool ghost_fallen = false;
  for (const AvatarLine& a : avatars_of(fought)) {
    ghost_fallen = ghost_fallen || (a.id == 574 && a.state == 20);
    standing += a.type == 4 && a.state != 20;
  }
  EXPECT_TRUE(ghost_fallen) << fought;
  EXPECT_EQ(standing, 2) << fought;

  const std::string script = fight + to_the_vault +
                             "1110 key 0x45\n1111 keyup 0x45\n"  // E
                             "1130 key 0x59\n1131 keyup 0x59\n"  // Y
                             "1190 key 0x44\n1191 keyup 0x44\n"  // the report's Done
                             "1210 click 319 209\n"              // the level gained: OK
                             "1270 click 30 300\n1280 key 0x4F\n1281 keyup 0x4F\n"
                             "1410 click 30 300\n1420 key 0x4F\n1421 keyup 0x4F\n"
                             "1610 click 320 452\n"
                             "1810 close\n";
  ASSERT_EQ(testkit::play_script(dir, script, "250:map.pcx,1054:vault.pcx,1066:quest.pcx,1150:report.pcx,1250:back.pcx",
                                 &out),
            0)
      << out;
  testkit::expect_quest_closed_frames(dir, "vault");
  if (HasFatalFailure()) return;

  ASSERT_TRUE(testkit::load_saved_game(dir + "/SaveGame/current.sav"));
  EXPECT_EQ(iTurn, turn + 1);
  EXPECT_EQ(testkit::sites_out_of_play(offered), 1) << "a victory: the site played is out of play";
  // The tier bonus (10000 a tier) and half the treasure (2005: the gem and
  // the chalice) for each of the two.
  EXPECT_GE(experience_of(ruler), experience + 10000 / 2 + 2005 / 2);
  if (!HasFailure())
    testkit::run("rm -rf " + dir);
  else
    std::printf("kept %s\n", dir.c_str());
}

// Realm 30's court in the salt cave, through the game's own screens: on the
// site choice a left click on the court wizard opens her inventory prepared
// for the adventure, where + memorises the magic dart and the lightning bolt
// and a click on a quick-slot box readies each; the ruler, a priest, puts on
// his ring of mending the same way. In the fight the ghost's blows wound the
// ruler; the dart from the wizard's quick slot, aimed at the ghost with the
// target cursor, flies to it as a missile and fells it; the ring closes the
// ruler's wounds. The wizard struck down (the typed line's DVXKILL on her
// open inventory), the ruler's rod of returning, used from his inventory,
// asks whom to raise, and a click on her name stands her up again whole.
TEST(CombatProgram, TheWizardsDartFliesTheRingMendsAndTheRodRaisesTheFallen) {
  const std::string dir = testkit::fresh_demo("dvcmbmagic");
  ASSERT_EQ(testkit::run(testkit::bin("dvplay") + " " + dir + " --seed 7 --turns 1 --still --realm 30 --save " + dir +
                         "/SaveGame/DEMO.SAV >/dev/null"),
            0);
  ASSERT_TRUE(hostile_monster_near_the_start(dir));
  const std::string to_the_fight = std::string(testkit::kLoadCollectEnd) +
                                   "260 click 30 140\n"   // the Adventure icon: the salt cave
                                   "280 click 170 297\n"  // the court wizard ticked
                                   "290 click 60 292\n"   // her inventory, prepared
                                   "320 click 129 146\n325 click 129 146\n"  // + + the magic dart
                                   "330 click 129 168\n"                     // + the lightning bolt
                                   "334 click 220 148\n337 click 380 281\n"  // the dart into quick slot 1
                                   "340 click 220 170\n343 click 416 281\n"  // the bolt into slot 2
                                   "350 click 429 364\n"                     // Done
                                   "360 click 60 277\n"                      // the ruler's inventory
                                   "380 click 222 115\n390 click 129 192\n"  // magic items: + the ring
                                   "400 click 429 364\n"                     // Done
                                   "420 click 100 458\n"                     // Start
                                   "590 key 0x44\n591 keyup 0x44\n"          // the opening words read
                                   "640 key 0x58\n641 keyup 0x58\n"          // X: the ruler fights
                                   "760 click 537 449\n"                     // the wizard's quick slot 1
                                   "780 click 420 200\n";                    // the target: the ghost
  const std::string raise = "1000 click 340 430\n1020 key 0x49\n1021 keyup 0x49\n"  // the wizard's inventory
                            "1050 key 0x72\n1051 keyup 0x72\n"                      // F3: the typed line
                            "1070 char 68\n1071 char 86\n1072 char 88\n1073 char 75\n1074 char 73\n1075 char 76\n"
                            "1076 char 76\n1080 char 13\n"              // DVXKILL
                            "1120 click 429 364\n"                      // Done
                            "1140 click 20 430\n1160 key 0x49\n1161 keyup 0x49\n"  // the ruler's inventory
                            "1180 click 222 115\n1200 click 220 215\n"  // magic items: the rod
                            "1220 click 160 326\n"                      // Use: "Raise whom?"
                            "1260 click 320 179\n";                     // the wizard's name
  struct Seen {
    int state = -1, hp = -1;
  };
  struct Run {
    Seen ghost, ruler, wizard;
    int darts = 0;  // missiles of the dart's kind
  };
  auto run_to = [&](const std::string& script, int tick, const std::string& dumps = "") {
    std::string out;
    testkit::write_file(dir + "/script.txt", script + std::to_string(tick) + " close\n");
    EXPECT_EQ(testkit::run("cd " + dir + " && DV_SCRIPT=script.txt DV_SEED=4 DV_AVATARS=avatars.txt " +
                               (dumps.empty() ? "" : "DV_DUMP=" + dumps + " ") + testkit::kTimeout +
                               testkit::bin("draventhal") + " --headless X",
                           &out),
              0)
        << out;
    Run r;
    std::istringstream in(testkit::read_text(dir + "/avatars.txt"));
    std::string line;
    while (std::getline(in, line)) {
      int f[12];
      if (std::sscanf(line.c_str(), "%d %d %d %d %d %d %d %d %d %d %d %d", &f[0], &f[1], &f[2], &f[3], &f[4], &f[5],
                      &f[6], &f[7], &f[8], &f[9], &f[10], &f[11]) != 12)
        continue;
      const Seen s{f[5], f[11]};
      if (f[1] == 574) r.ghost = s;
      if (f[4] == 4 && f[1] == 1059) r.ruler = s;
      if (f[4] == 4 && f[1] == 1060) r.wizard = s;
      r.darts += f[4] == 10 && f[2] == 413;
    }
    return r;
  };
  const Run wounded = run_to(to_the_fight, 770, "765:armed.pcx");
  ASSERT_GT(wounded.ghost.hp, 0) << "the ghost stands until the dart";
  // Her two readied spells on her member panel (menu 25 at 320, 404; quick
  // slots 1 and 2 at x 205 and 233, y 37, 25 x 18) show their icons whole,
  // shrunk into the boxes: a box's column i is a column of the picture
  // within the part i covers (they were cut off at the box's right edge).
  // The slot's number stands over each box's top left corner.
  const auto armed = testkit::frame_pixels(dir + "/armed.pcx");
  ASSERT_EQ(armed.size(), 640u * 480u);
  auto shows_a_spell_whole = [&](int bx, int by) {
    for (int row = 1; row < ITEM_ROWS; ++row) {
      if (ItemCatalogue[row].itemClass != ITEM_SPELL) continue;
      for (const char* face : {"_A.PCX", "_B.PCX"}) {
        int w = 0, h = 0;
        const auto pic = testkit::picture_pixels(dir + "/UI/INVNICON/" + ItemCatalogue[row].icon + face, &w, &h);
        if (pic.empty() || h != 18 || w < 25) continue;
        int drawn = 0;
        bool whole = true;
        for (int j = 0; j < 18 && whole; ++j)
          for (int i = 0; i < 25 && whole; ++i) {
            bool opaque = false, seen = false;
            for (int c = i * w / 25; c < ((i + 1) * w + 24) / 25; ++c) {
              const uint8_t p = pic[static_cast<size_t>(j) * w + c];
              opaque = opaque || p != 0;
              seen = seen || (p != 0 && p == armed[static_cast<size_t>(by + j) * 640 + bx + i]);
            }
            if (!opaque || (i < 7 && j < 9)) continue;
            ++drawn;
            whole = seen;
          }
        if (whole && drawn > 25 * 18 / 2) return true;
      }
    }
    return false;
  };
  EXPECT_TRUE(shows_a_spell_whole(320 + 205, 404 + 37)) << "the dart";
  EXPECT_TRUE(shows_a_spell_whole(320 + 233, 404 + 37)) << "the bolt";
  ASSERT_GT(wounded.ruler.hp, 0);
  const Run struck = run_to(to_the_fight, 786);
  EXPECT_EQ(struck.darts, 1) << "the dart carried to its target";
  EXPECT_EQ(struck.ghost.state, 20);
  EXPECT_EQ(struck.ghost.hp, 0);
  const Run mended = run_to(to_the_fight, 1000);
  EXPECT_GT(mended.ruler.hp, wounded.ruler.hp) << "the ring of mending closes the wounds the ghost dealt";
  const int whole = mended.wizard.hp;
  ASSERT_GT(whole, 0);
  const Run fallen = run_to(to_the_fight + raise, 1110);
  EXPECT_EQ(fallen.wizard.state, 20);
  EXPECT_EQ(fallen.wizard.hp, 0);
  const Run raised = run_to(to_the_fight + raise, 1400);
  EXPECT_NE(raised.wizard.state, 20) << "raised: she stands again";
  EXPECT_EQ(raised.wizard.hp, whole) << "whole again";
  if (!HasFailure())
    testkit::run("rm -rf " + dir);
  else
    std::printf("kept %s\n", dir.c_str());
}
