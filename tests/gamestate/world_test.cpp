// The initial world and its map pictures.
#include <cstring>
#include <set>

#include "gamestate/tutorial_pages.h"
#include "gamestate/province_plan.h"
#include "gs_fixture.h"
#include "testkit/testkit.h"

namespace {

int OwnerOf(int p) { return static_cast<int>(province[p].owner()); }

bool Connected(const std::vector<int>& members, bool open_links_only) {
  if (members.empty()) return true;
  std::set<int> in(members.begin(), members.end()), seen{members[0]};
  std::vector<int> todo{members[0]};
  while (!todo.empty()) {
    const int p = todo.back();
    todo.pop_back();
    for (const ProvinceLink& l : province[p].links) {
      if (!l.province || !in.count(l.province) || seen.count(l.province)) continue;
      if (open_links_only && LinkCrossingCost[l.kind] >= 100) continue;
      seen.insert(l.province);
      todo.push_back(l.province);
    }
  }
  return seen.size() == members.size();
}

}  // namespace

TEST_F(GameState, TheInitialWorldIsValid) {
  std::string why;
  EXPECT_TRUE(ValidateGameState(&why, {.strict = true})) << why;
  // Loading it again gives the same state.
  auto first = std::make_unique<GameStateImage>();
  CaptureGameState(*first);
  units[5].set_Realm(0);
  LoadInitialGame();
  auto second = std::make_unique<GameStateImage>();
  CaptureGameState(*second);
  EXPECT_EQ(std::memcmp(first.get(), second.get(), sizeof *first), 0);
  EXPECT_EQ(HandshakeSlots[0], -1);
}

TEST_F(GameState, ProvincesLinksAndTerritories) {
  std::set<std::string> names;
  std::vector<int> all;
  for (int p = 1; p <= LAST_PROVINCE; ++p) {
    all.push_back(p);
    const ProvinceRecord& rec = province[p];
    ASSERT_NE(GameNameText(rec.name), nullptr) << p;
    names.insert(GameNameText(rec.name));
    EXPECT_GE(rec.owner(), 1u);
    EXPECT_LE(rec.owner(), 34u);
    EXPECT_GE(rec.terrain(), 1u);
    EXPECT_LE(rec.terrain(), 6u);
    EXPECT_LE(rec.level(), 10u);
    EXPECT_LE(rec.TaxLevel(), 2u);
    EXPECT_EQ(rec.loyalty(), 2u);
    EXPECT_EQ(rec.muster_count(), 0u);
    EXPECT_GT(rec.x, 0);
    EXPECT_LT(rec.x, LGMAP_W);
    EXPECT_GT(rec.y, 0);
    EXPECT_LT(rec.y, LGMAP_H);
    int links = 0;
    for (const ProvinceLink& l : rec.links)
      if (l.province) {
        ++links;
        EXPECT_GE(l.kind, 1);
        EXPECT_LE(l.kind, 9);
      }
    EXPECT_GE(links, 1) << p;
  }
  EXPECT_EQ(names.size(), 206u);
  EXPECT_EQ(province[0].x, 0);
  // The whole land can be crossed, and each realm's land is one piece.
  EXPECT_TRUE(Connected(all, true));
  for (int r = 1; r <= 34; ++r) {
    std::vector<int> mine;
    for (int p = 1; p <= LAST_PROVINCE; ++p)
      if (OwnerOf(p) == r) mine.push_back(p);
    EXPECT_TRUE(Connected(mine, false)) << "realm " << r;
  }
}

// The numbers the game's rules give fixed roles.
TEST_F(GameState, FixedRolesOfTheInitialWorld) {
  for (int p = 121; p <= 137; ++p) EXPECT_EQ(OwnerOf(p), 17) << p;
  for (int p = 148; p <= 154; ++p) EXPECT_EQ(OwnerOf(p), 15) << p;
  for (int p = 155; p <= 169; ++p) EXPECT_EQ(OwnerOf(p), 9) << p;
  for (int p = 175; p <= 181; ++p) EXPECT_EQ(OwnerOf(p), 32) << p;
  EXPECT_EQ(OwnerOf(25), 29);
  EXPECT_EQ(OwnerOf(45), 26);
  EXPECT_EQ(OwnerOf(7), 27);
  EXPECT_EQ(OwnerOf(65), 16);
  EXPECT_EQ(OwnerOf(113), 11);
  EXPECT_EQ(OwnerOf(147), 11);
  EXPECT_EQ(province[134].ward(), 3u);
  EXPECT_EQ(province[134].ward_realm(), 23u);

  // Realm 0 and the vanished realm 22 are out of play; 23 owns no land and
  // is never offered; 11, the first realm offered, may be chosen.
  EXPECT_EQ(realm[0].in_play(), 0u);
  EXPECT_EQ(realm[22].in_play(), 0u);
  EXPECT_EQ(realm[23].in_play(), 1u);
  for (int p = 1; p <= LAST_PROVINCE; ++p) {
    EXPECT_NE(OwnerOf(p), 22);
    EXPECT_NE(OwnerOf(p), 23);
  }
  EXPECT_EQ(realm[11].selectable(), 1u);
  for (int r : {3, 9, 15, 17, 19, 22, 23, 24, 26, 29, 32}) EXPECT_EQ(realm[r].selectable(), 0u) << r;
  EXPECT_EQ(realm[15].regency, 0);
  EXPECT_EQ(realm[23].regency, 0);
  // The further powers own holdings but no land, and show no banner.
  std::vector<int> power_holdings(REALM_COUNT, 0);
  for (int h = 1; h < HOLDING_COUNT; ++h) ++power_holdings[places[h].owner()];
  for (int r = FIRST_POWER; r < REALM_COUNT; ++r) {
    EXPECT_EQ(realm[r].in_play(), 1u) << r;
    EXPECT_EQ(realm[r].banner_x, 0);
    EXPECT_EQ(realm[r].units_shown() | realm[r].holdings_shown(), 0u);
    EXPECT_GE(power_holdings[r], 1) << r;
    const int g = static_cast<int>(realm[r].regent());
    EXPECT_GE(g, 69);
    EXPECT_EQ(RegentRealm(g), r);
  }
  // Holding 0 belongs to the wild realm, so no search takes it as free.
  EXPECT_EQ(places[0].owner(), 23u);
  EXPECT_NE(FirstFreeHolding(), 0);
  // The scenario armies' slots are free.
  for (int u = SCENARIO_UNITS_FIRST; u < MAX_UNITS; ++u) EXPECT_EQ(units[u].Realm(), 0u) << u;
  // Regent 33 rules the villain's realm and leads the villain's leader.
  EXPECT_EQ(realm[17].regent(), 33u);
  const int leader = regents[33].led_unit;
  ASSERT_GT(leader, 0);
  EXPECT_EQ(units[leader].Icon(), 60u);
  EXPECT_EQ(OwnerOf(static_cast<int>(units[leader].province())), 17);
  EXPECT_EQ(regents[51].icon, 61);
  EXPECT_EQ(regents[57].icon, 62);
  // The extra party regent.
  EXPECT_EQ(RegentRealm(112), 27);
  EXPECT_EQ(regents[112].led_unit, 0);
  EXPECT_EQ(regents[117].character_id, 2023);
  EXPECT_EQ(regents[117].icon, 84);
  EXPECT_EQ(RegentRealm(117), 27);
}

TEST_F(GameState, RegentsOfTheInitialWorld) {
  std::set<int> ids;
  for (int g = 1; g <= LAST_REGENT; ++g) {
    const RegentRecord& rec = regents[g];
    EXPECT_GE(rec.character_id, 1001);
    EXPECT_LE(rec.character_id, 2999);
    ids.insert(rec.character_id);
    EXPECT_GE(rec.icon, 30);
    EXPECT_LE(rec.icon, 62);
    EXPECT_LE(rec.regency_cap(), 99u);
    if (g <= 68) {
      EXPECT_EQ(RegentRealm(g), (g + 1) / 2) << g;
    }
  }
  EXPECT_EQ(ids.size(), 116u);
  // Every realm of the map in play rules through its first regent, who leads
  // a unit in the realm's own land; both candidates of a realm that can be
  // chosen lead units (the realm choice shows their cards).
  for (int r = 1; r <= 34; ++r) {
    if (r == 22 || r == 23) continue;
    EXPECT_EQ(realm[r].regent(), static_cast<uint32_t>(2 * r - 1)) << r;
    const int u = RealmRegentUnit(r);
    ASSERT_GT(u, 0) << r;
    EXPECT_TRUE(IsRegentUnit(u));
    EXPECT_TRUE(IsLeaderUnit(u));
    EXPECT_EQ(units[u].figure, regents[2 * r - 1].character_id);
    EXPECT_EQ(static_cast<int>(units[u].Icon()), regents[2 * r - 1].icon);
    EXPECT_EQ(OwnerOf(static_cast<int>(units[u].province())), r);
    if (realm[r].selectable()) {
      EXPECT_GT(regents[2 * r].led_unit, 0) << r;
    }
  }
  // The characters the start items and the scenario parties go to.
  for (int g : {69, 70, 71, 74, 75, 76, 77, 78, 80,  81, 82, 83, 84,  86,
                89, 90, 91, 1,  3,  19, 60, 40, 103, 81, 10, 62, 112, 116})
    EXPECT_GE(regents[g].character_id, 1000) << g;

  // A regent who leads a unit but no longer rules shows the portrait of a
  // leader who does not rule.
  realm[4].set_regent(8);
  const int old_icon = regents[7].icon;
  RefreshLeaderIcons();
  EXPECT_EQ(regents[7].icon, old_icon <= 59 ? old_icon + 33 : old_icon);
  EXPECT_EQ(static_cast<int>(units[regents[7].led_unit].Icon()), regents[7].icon);
  EXPECT_EQ(static_cast<int>(units[regents[8].led_unit].Icon()), regents[8].icon);
}

TEST_F(GameState, HoldingsOfTheInitialWorld) {
  // Chains laid out one province after another, from holding 1.
  EXPECT_EQ(province[1].first_holding, 1);
  int expected_first = 1;
  for (int p = 1; p <= LAST_PROVINCE; ++p) {
    EXPECT_EQ(province[p].first_holding, expected_first) << p;
    std::vector<int> chain;
    ForEachProvinceHolding(p, [&](int h) { chain.push_back(h); });
    ASSERT_GE(chain.size(), 1u) << p;
    for (size_t i = 0; i < chain.size(); ++i) {
      EXPECT_EQ(chain[i], expected_first + static_cast<int>(i));
      const HoldingRecord& h = places[chain[i]];
      EXPECT_NE(h.owner(), 0u);
      EXPECT_NE(h.owner(), 22u);
      EXPECT_GE(h.kind(), 93u);
      EXPECT_LE(h.kind(), 118u);
      if (h.kind() == SYM_LAW || h.kind() == SYM_TEMPLE || h.kind() == SYM_GUILD) {
        EXPECT_LE(h.level(), province[p].level());
      }
      if (h.kind() == SYM_SOURCE) {
        EXPECT_LE(h.level(), province[p].source_potential());
      }
    }
    expected_first += static_cast<int>(chain.size());
  }
  // Room is left for the holdings a game creates.
  EXPECT_LT(expected_first, 800);
  for (int h = expected_first; h < HOLDING_COUNT; ++h) EXPECT_EQ(places[h].owner(), 0u) << h;
  // Each realm of the map has a named castle, its seat.
  for (int r = 1; r <= 34; ++r) {
    if (r == 22 || r == 23) continue;
    int seats = 0;
    for (int h = 1; h < HOLDING_COUNT; ++h)
      if (places[h].kind() == SYM_CASTLE && places[h].owner() == static_cast<uint32_t>(r) && places[h].name) {
        ++seats;
        EXPECT_EQ(places[h].key(), static_cast<uint32_t>(r));
        EXPECT_STREQ(GameNameText(places[h].name), PlaceNameText(r));
      }
    EXPECT_EQ(seats, 1) << r;
  }
  EXPECT_EQ(HoldingValue(0), 0);
  EXPECT_GT(HoldingValue(1), 0);
}

TEST_F(GameState, AdventureSitesOfTheInitialWorld) {
  std::set<std::string> stems, names;
  for (int s = 0; s < SITE_COUNT; ++s) {
    const AdventureSite& site = AdventureSiteTable[s];
    const char* stem = GameNameText(site.stem);
    ASSERT_NE(stem, nullptr);
    EXPECT_LE(std::strlen(stem), 8u);
    stems.insert(stem);
    EXPECT_GE(site.tier, 1);
    EXPECT_LE(site.tier, 4);
    EXPECT_EQ(+site.state, 0);
    ASSERT_NE(PlaceNameText(site.place), nullptr);
    names.insert(PlaceNameText(site.place));
    EXPECT_NE(+site.place, TUTOR_SITE_PLACE) << "the tutor's barrow belongs to no site: " << s;
    // The named holding of the site: its key is the site's place name and its
    // name is the site's stem; the site lies in that province's realm.
    int found = 0;
    for (int p = 1; p <= LAST_PROVINCE; ++p)
      ForEachProvinceHolding(p, [&](int h) {
        if (static_cast<int>(places[h].key()) != site.place) return;
        ++found;
        EXPECT_STREQ(GameNameText(places[h].name), stem);
        EXPECT_EQ(+site.realm, OwnerOf(p));
      });
    EXPECT_EQ(found, 1) << s;
  }
  EXPECT_EQ(stems.size(), 26u);
  EXPECT_EQ(names.size(), 26u);
  // Site 0 is the first tutorial adventure: it stands in realm 2 on the
  // tutorial's key; the tutor's barrow, the tutorial games' site, is a
  // holding of realm 11 on its own key.
  EXPECT_EQ(+AdventureSiteTable[0].place, TUTORIAL_SITE_PLACE);
  EXPECT_EQ(+AdventureSiteTable[0].realm, 2);
  EXPECT_STREQ(PlaceNameText(TUTOR_SITE_PLACE), "The Tutor's Barrow");
  int tutor = 0;
  for (int p = 1; p <= LAST_PROVINCE; ++p)
    ForEachProvinceHolding(p, [&](int h) {
      if (static_cast<int>(places[h].key()) != TUTOR_SITE_PLACE) return;
      ++tutor;
      EXPECT_EQ(OwnerOf(p), 11);
      EXPECT_EQ(+places[h].name, static_cast<uint32_t>(NAME_TUTOR_STEM));
    });
  EXPECT_EQ(tutor, 1);
  EXPECT_EQ(+AdventureSiteTable[SITE_COUNT].state, -1);
  EXPECT_EQ(AdventureSiteTable[SITE_COUNT].tier, -1);
  // Every tier can be drawn.
  for (int tier = 1; tier <= 4; ++tier) {
    int n = 0;
    for (int s = 0; s < SITE_COUNT; ++s) n += AdventureSiteTable[s].tier == tier;
    EXPECT_GE(n, 3) << tier;
  }
}

TEST_F(GameState, RealmMatricesOfTheInitialWorld) {
  for (int a = 0; a < REALM_COUNT; ++a)
    for (int b = 0; b < MATRIX_COLUMNS; ++b) {
      const int level = RealmStatus[a][b] & 15;
      EXPECT_GE(level, 1);
      EXPECT_LE(level, 5);
      if (RealmStatus[a][b] & 0x40) {
        EXPECT_EQ(level, 1) << a << " " << b;
      }
      EXPECT_LE(RealmReaction[a][b], 150);
      if (a == b) {
        EXPECT_EQ(level, 4);
        EXPECT_EQ(RealmReaction[a][b], 99);
      }
    }
  for (int i = 0; i < MATRIX_COLUMNS; ++i) EXPECT_EQ(RealmOrder[i], i);
  // Banners stand inside the map, at the realms' land.
  for (int r = 1; r <= 34; ++r) {
    if (r == 22 || r == 23) continue;
    EXPECT_GT(realm[r].banner_x, 0) << r;
    EXPECT_LT(realm[r].banner_x, LGMAP_W);
    EXPECT_GT(realm[r].banner_y, 0);
    EXPECT_LT(realm[r].banner_y, LGMAP_H);
    EXPECT_GE(realm[r].banner_scale(), 50u);
    EXPECT_LE(realm[r].banner_scale(), 100u);
  }
}

// Every stack of the initial world is headed by the unit the game would
// choose, so the first check of a stack changes nothing.
TEST_F(GameState, InitialStacksAreSettled) {
  auto before = std::make_unique<GameStateImage>();
  CaptureGameState(*before);
  for (int u = 1; u < MAX_UNITS; ++u)
    if (units[u].Realm() != 0 && !units[u].not_head()) {
      EXPECT_EQ(CheckLeader(u, 0), u);
    }
  RegroupStacks();
  auto after = std::make_unique<GameStateImage>();
  CaptureGameState(*after);
  EXPECT_EQ(std::memcmp(before->units, after->units, sizeof after->units), 0);
}

// The province index picture of the demo installation, decoded by
// ImageMagick: its palette is a grey ramp, so each pixel's grey level is the
// number of the province under it.
TEST_F(GameState, EveryProvincePointLiesOnItsOwnIndexColour) {
  const std::string dir = testkit::demo_dir() + "/MAP/";
  const std::string raw = ::testing::TempDir() + "provmap.gray";
  std::string out;
  ASSERT_EQ(testkit::run("convert '" + dir + "PROVMAP.PCX' -depth 8 'gray:" + raw + "'", &out), 0) << out;
  const std::vector<uint8_t> index = testkit::read_file(raw);
  ASSERT_EQ(index.size(), static_cast<size_t>(PROVMAP_W) * PROVMAP_H);
  std::vector<int> area(256, 0);
  for (uint8_t v : index) ++area[v];
  for (int p = 1; p <= LAST_PROVINCE; ++p) {
    const int x = province[p].x / 4, y = province[p].y / 4;
    EXPECT_EQ(index[static_cast<size_t>(y) * PROVMAP_W + x], p) << "province " << p;
    EXPECT_GT(area[p], 100) << p;
  }
  for (int v = LAST_PROVINCE + 1; v < 256; ++v) EXPECT_EQ(area[v], 0) << v;
  EXPECT_GT(area[0], 0);  // the sea
  // Neighbours touch on the index picture, unless a sea lane joins them.
  std::set<std::pair<int, int>> touching;
  for (int y = 0; y < PROVMAP_H; ++y)
    for (int x = 0; x < PROVMAP_W; ++x) {
      const int a = index[static_cast<size_t>(y) * PROVMAP_W + x];
      const int r = x + 1 < PROVMAP_W ? index[static_cast<size_t>(y) * PROVMAP_W + x + 1] : 0;
      const int d = y + 1 < PROVMAP_H ? index[static_cast<size_t>(y + 1) * PROVMAP_W + x] : 0;
      for (int b : {r, d})
        if (a && b && a != b) touching.insert({std::min(a, b), std::max(a, b)});
    }
  for (int p = 1; p <= LAST_PROVINCE; ++p)
    for (const ProvinceLink& l : province[p].links)
      if (l.province && l.kind != 8) {
        EXPECT_TRUE(touching.count({std::min<int>(p, l.province), std::max<int>(p, l.province)}))
            << p << " - " << int(l.province);
      }
}

TEST_F(GameState, RealmMapPicturesHaveTheMapSizes) {
  const std::string dir = testkit::demo_dir() + "/MAP/";
  std::string out;
  ASSERT_EQ(
      testkit::run("identify -format '%w %h\\n' '" + dir + "LGMAP.PCX' '" + dir + "SMMAP.PCX' '" + dir + "PROVMAP.PCX'",
                   &out),
      0)
      << out;
  EXPECT_EQ(out, "1920 2234\n960 1117\n480 559\n");
}
