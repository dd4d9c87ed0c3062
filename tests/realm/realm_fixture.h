// A small hand-made world for the realm subsystem's tests: the initial game
// emptied (no owners, links, holdings, units; no realm in play), then a row
// of provinces 1..6 built by the test, with a scripted random generator.
#pragma once
#include <gtest/gtest.h>

#include <deque>

#include "domain/domain_screen.h"
#include "gamestate/domain_turn.h"
#include "gamestate/random_events.h"
#include "gamestate/records.h"
#include "gamestate/rules_level.h"
#include "gamestate/savegame.h"
#include "gamestate/world.h"
#include "platform/services/front_end.h"
#include "platform/services/services.h"
#include "realm/finders.h"
#include "testkit/service_bases.h"

struct Script {
  static inline std::deque<int> values;
  static inline int fill = 0;
  static int next() {
    if (values.empty()) return fill;
    const int v = values.front();
    values.pop_front();
    return v;
  }
};

// The draw that makes (r x n) >> 15 give k.
inline int pick(int k, int n) { return (k * 32768 + n - 1) / n; }

struct FixedDifficulty : testkit::FrontEndBase {
  static inline int value = 0;
  int GameDifficulty() override { return value; }
};

class SmallWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_services();
    LoadInitialGame();
    ResetSavedTurnWords();
    dv::reset_realm_finders();
    Script::values.clear();
    Script::fill = 0;
    random_event_seams().Rand = Script::next;
    static FixedDifficulty difficulty;
    FixedDifficulty::value = 0;
    set_front_end(&difficulty);
    lRulesLevelWord = 2;
    for (ProvinceRecord& p : province) {
      p.a = p.b = 0;
      p.x = p.y = 0;
      for (ProvinceLink& l : p.links) l = {0, 0};
      p.first_holding = 0;
    }
    for (HoldingRecord& h : places) h = HoldingRecord{};
    for (UnitRecord& u : units) {
      u = UnitRecord{};
      u.NextUnit = -1;
      u.picture = -1;
    }
    for (RegentRecord& g : regents) g.led_unit = 0;
    for (RealmRecord& r : realm) {
      r.flags = 0;
      r.treasury = r.regency = 0;
      r.income = 0;
      r.MusterAllowance = 0;
    }
    for (int a = 0; a < REALM_COUNT; ++a)
      for (int b = 0; b < MATRIX_COLUMNS; ++b) {
        RealmStatus[a][b] = a == b ? 4 : 3;
        RealmReaction[a][b] = 50;
      }
    HomeRealm = 0;
    ActingRealm = 1;
    iTurn = 0;
    TargetUnit = TargetProvince = 0;
  }
  void TearDown() override {
    reset_services();
    lRulesLevelWord = 0;
    random_event_seams().Rand = nullptr;
  }
  // Province p at map point (x, y) owned by realm r.
  static void Province(int p, int x, int y, int r, int level = 3) {
    province[p].x = static_cast<int16_t>(x);
    province[p].y = static_cast<int16_t>(y);
    province[p].set_owner(static_cast<uint32_t>(r));
    province[p].set_level(static_cast<uint32_t>(level));
  }
  // A link both ways of the kind.
  static void Link(int a, int b, int kind = 0) {
    for (ProvinceLink* side : {province[a].links, province[b].links}) {
      const int to = side == province[a].links ? b : a;
      for (int k = 0; k < PROVINCE_LINKS; ++k)
        if (side[k].province == 0 || side[k].province == to) {
          side[k] = {static_cast<uint8_t>(to), static_cast<uint8_t>(kind)};
          break;
        }
    }
  }
  // The row 1 - 2 - 3 - 4 - 5 - 6, 100 map units apart, owned by realm r.
  static void Row(int r) {
    for (int p = 1; p <= 6; ++p) Province(p, 100 * p, 100, r);
    for (int p = 1; p < 6; ++p) Link(p, p + 1);
  }
  // A stack of the unit types in province p for realm r; its head.
  static int Stack(int r, int p, std::initializer_list<int> types) {
    int head = 0, prev = 0;
    for (int t : types) {
      int u = 1;
      while (units[u].Realm() != 0) ++u;
      units[u].set_Realm(static_cast<uint32_t>(r));
      units[u].set_Icon(static_cast<uint32_t>(t));
      units[u].NextUnit = -1;
      if (!head) {
        head = u;
        units[u].set_province(static_cast<uint32_t>(p));
      } else {
        units[u].set_not_head(1);
        units[prev].NextUnit = static_cast<int16_t>(u);
      }
      prev = u;
    }
    return head;
  }
  // A holding of the kind and level at the end of province p's chain.
  static int Holding(int p, int owner, int kind, int level) {
    int h = 1;
    while (places[h].kind() != 0) ++h;
    places[h].set_owner(static_cast<uint32_t>(owner));
    places[h].set_kind(static_cast<uint32_t>(kind));
    places[h].set_level(static_cast<uint32_t>(level));
    places[h].next = 0;
    const int first = province[p].first_holding;
    if (first <= 0) {
      province[p].first_holding = static_cast<int16_t>(h);
    } else {
      int last = first;
      while (places[last].next > 0) last = places[last].next + first;
      places[last].next = static_cast<int16_t>(h - first);
    }
    return h;
  }
  static void InPlay(int r, bool player = false) {
    realm[r].set_in_play(1);
    realm[r].set_player_held(player ? 1 : 0);
  }
};
