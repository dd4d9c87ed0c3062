// A realm spell cast through the whole program, as a player casts it: the
// demo game's ruler is made a wizard who knows how to call a beast and holds
// a source in his first province; the game is loaded from the main panel,
// the administration ended, and in the first action turn the spell icon of
// the action bar opens the spell panel, where the realm, the province and
// the spell are clicked and Done casts it. The next turn's autosave holds
// the beast.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "gamestate/charstore.h"
#include "gamestate/records.h"
#include "gamestate/savegame.h"
#include "gamestate/units.h"
#include "realm/actions.h"
#include "testkit/testkit.h"

namespace {

int differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += a[y * 640 + x] != b[y * 640 + x];
  return n;
}

bool load(const std::string& file) {
  const std::vector<uint8_t> bytes = testkit::read_file(file);
  std::string why;
  const bool ok = !bytes.empty() && ReadSavedGame(bytes.data(), bytes.size(), &why) == SaveStatus::Ok;
  EXPECT_TRUE(ok) << file << ": " << why;
  return ok;
}

// The realm's beasts (unit type 26) in the province.
int beasts(int p, int owner) {
  int n = 0;
  for (int u = 1; u < MAX_UNITS; ++u) {
    if (!LiveUnit(u) || static_cast<int>(units[u].Realm()) != owner || units[u].Icon() != 26) continue;
    const int head = StackHead(u);
    n += head > 0 && static_cast<int>(units[head].province()) == p;
  }
  return n;
}

}  // namespace

TEST(RealmSpellProgram, AWizardCallsABeastFromTheActionBar) {
  const std::string dir = testkit::fresh_demo("dvspell");
  ASSERT_EQ(testkit::run(testkit::bin("dvplay") + " " + dir + " --turns 1 --rules 2 --save " + dir +
                         "/SaveGame/DEMO.SAV >/dev/null"),
            0);
  ASSERT_TRUE(load(dir + "/SaveGame/DEMO.SAV"));
  const int home = HomeRealm;
  ASSERT_GE(home, 1);
  const int ruler = static_cast<int>(realm[home].regent());
  // The demo's save leaves the characters to their own files; this one
  // carries them (plain records but for the ruler's).
  if (!CharactersLoaded()) InitCharacterStore();
  ASSERT_NE(StoredCharacter(ruler), nullptr);
  // The ruler: a wizard of level 9 who knows one realm spell, calling a beast.
  regents[ruler].set_class1(5);
  regents[ruler].set_level1(9);
  std::vector<InventoryItem>& inv = StoredCharacter(ruler)->inventory;
  inv.erase(std::remove_if(inv.begin(), inv.end(), [](const InventoryItem& i) { return i.row >= 192 && i.row <= 209; }),
            inv.end());
  ASSERT_TRUE(AddItemToRegent(ruler, 196, 1));
  // His first province holds his only source, of level 5.
  int p = 0;
  for (int q = 1; q <= LAST_PROVINCE && !p; ++q)
    if (static_cast<int>(province[q].owner()) == home) p = q;
  ASSERT_NE(p, 0);
  for (int h = 1; h < HOLDING_COUNT; ++h)
    if (static_cast<int>(places[h].owner()) == home && static_cast<int>(places[h].kind()) == SYM_SOURCE)
      places[h].set_owner(35);
  ASSERT_EQ(CreateHolding(3, 0, 0, p, home, 0), 1);
  int source = 0;
  ForEachProvinceHolding(p, [&](int h) {
    if (static_cast<int>(places[h].kind()) == SYM_SOURCE && static_cast<int>(places[h].owner()) == home) source = h;
  });
  ASSERT_NE(source, 0);
  places[source].set_level(5);
  realm[home].regency = std::max<uint16_t>(realm[home].regency, 60);
  realm[home].treasury = std::max<uint16_t>(realm[home].treasury, 600);
  {
    std::vector<uint8_t> out;
    WriteSavedGame(out);
    testkit::write_file(dir + "/SaveGame/DEMO.SAV", out);
  }
  ASSERT_TRUE(load(dir + "/SaveGame/DEMO.SAV"));
  ASSERT_EQ(regents[ruler].class1(), 5u);
  const int turn = iTurn, before = beasts(p, home);

  testkit::write_file(dir + "/script.txt",
                      "40 key 0x4C\n41 keyup 0x4C\n"  // L: the load screen
                      "60 click 220 170\n"            // the game
                      "70 key 0x0D\n71 keyup 0x0D\n"  // Enter: load
                      "120 click 129 449\n"           // Collect
                      "200 click 129 449\n"           // End
                      // Action turn 1: the spell icon, the home realm, the
                      // province, the spell, Done.
                      "260 click 81 409\n270 click 100 149\n280 click 100 182\n290 click 100 214\n"
                      "300 click 293 444\n"
                      "420 click 320 208\n"  // OK: the spell's event
                      // Action turns 2 and 3: passes.
                      "560 click 33 317\n570 key 0x4F\n571 keyup 0x4F\n"
                      "860 click 33 317\n870 key 0x4F\n871 keyup 0x4F\n"
                      "950 click 320 452\n"  // the next turn's report read, its chamber left
                      "1100 close\n");
  std::string out;
  ASSERT_EQ(testkit::run("cd " + dir +
                             " && DV_SCRIPT=script.txt DV_SEED=1 "
                             "DV_DUMP=250:bar.pcx,265:realms.pcx,285:spells.pcx,295:chosen.pcx "
                             "timeout 120 " +
                             testkit::bin("draventhal") + " --headless X",
                         &out),
            0)
      << out;
  const auto bar = testkit::frame_pixels(dir + "/bar.pcx"), realms = testkit::frame_pixels(dir + "/realms.pcx"),
             spells = testkit::frame_pixels(dir + "/spells.pcx"), chosen = testkit::frame_pixels(dir + "/chosen.pcx");
  for (const auto* f : {&bar, &realms, &spells, &chosen}) ASSERT_EQ(f->size(), 640u * 480u);
  // The panel opened over the map; choosing the province brought the spell
  // list; choosing the spell changed the panel again.
  EXPECT_GT(differing(bar, realms, 20, 100, 360, 420), 20000);
  EXPECT_GT(differing(realms, spells, 39, 170, 344, 240), 300);
  EXPECT_GT(differing(spells, chosen, 39, 190, 344, 420), 300);
  ASSERT_TRUE(load(dir + "/SaveGame/current.sav"));
  EXPECT_EQ(iTurn, turn + 1);
  EXPECT_EQ(beasts(p, home), before + 1) << "a beast stands in province " << p;
  if (!HasFailure())
    testkit::run("rm -rf " + dir);
  else
    std::printf("kept %s\n", dir.c_str());
}
