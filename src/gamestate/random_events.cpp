/*
 * Runs the events that strike the realms each turn, the villain's storyline, the hordes, and the
 * decay of castles that are neglected or besieged. RandomEventTurn takes its steps in a fixed
 * order: bonuses, random events, storyline, hordes, then treasury modifiers. Random events and
 * hordes both act through ApplyRandomEvent, which limits new units by the count of units in use.
 * The storyline keeps its progress in VillainStage and VillainAlly between turns. DegradeCastles
 * is a separate step that relies on CastleBesieged and on the holding operations in
 * province_rules.cpp.
 */
#include "gamestate/random_events.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "gamestate/admin.h"
#include "gamestate/arrival.h"
#include "gamestate/charstore.h"
#include "gamestate/domain_turn.h"
#include "gamestate/events.h"
#include "gamestate/gamestate_helpers.h"
#include "gamestate/multimap.h"
#include "gamestate/province_rules.h"
#include "gamestate/records.h"
#include "gamestate/savegame.h"
#include "gamestate/units.h"
#include "platform/log.h"
#include "platform/services/front_end.h"
#include "platform/services/net_session.h"
#include "platform/random.h"

// These two are references, so a write to either also changes RandomEventStage or
// RandomEventValue.
int32_t& VillainStage = RandomEventStage;
int32_t& VillainAlly = RandomEventValue;

namespace {

constexpr int CHAR_TREASURY_MOD = 46;
constexpr int TUTORIAL_REALM = 11;

RandomEventSeams g_seams;

// Limits the setting to 0..2, which the horde sizes and the early-turn test build on.
int difficulty() { return std::clamp(front_end().GameDifficulty(), 0, 2); }

// Neither path sends a message: the publishing one passes send 0. The sum is held to 0..65535, so
// a debt ends at 0.
void add_treasury(int r, int amount, bool publish) {
  if (r < 0 || r >= REALM_COUNT) return;
  const int v = std::clamp(static_cast<int>(realm[r].treasury) + amount, 0, 65535);
  if (publish)
    PublishMapField(MAP_REALM, RF_TREASURY, r, v, 0);
  else
    SetRealmTreasury(r, v);
}

// The realms whose turn gold and treasury modifier this machine applies: the
// home realm, and in a network game at the beginner rules every played
// realm, since the computer's administration then settles them all on every
// machine and each must do so from the same treasury.
bool settled_alike(int r) {
  if (r == HomeRealm) return true;
  return RulesLevel() == 0 && network_game() && realm[r].player_held();
}

// The first test keeps unowned provinces from counting as home when no home realm is set.
bool home_owns(int p) { return HomeRealm >= 1 && static_cast<int>(province[p].owner()) == HomeRealm; }

// Certain provinces raise units for a fixed realm while that realm is in play; elsewhere, or once
// it is out, the units belong to the wild realm.
int spawn_realm(int p) {
  if (p >= 148 && p <= 154 && realm[15].in_play()) return 15;
  if (p >= 121 && p <= 137 && realm[VILLAIN_REALM].in_play()) return VILLAIN_REALM;
  if (p == 25 && realm[29].in_play()) return 29;
  if (p == 45 && realm[26].in_play()) return 26;
  return WILD_REALM;
}

constexpr int kSpawnType[8] = {20, 22, 24, 26, 27, 12, 10, 14};  // kinds 9..16

// The province struck merely names the realm; the revolt breaks out in that owner's least loyal
// province. Provinces already at 0 are passed over in the search, and ties stay with the province
// found first. With loyalty 2 in the struck province and 1 and 0 elsewhere, the one at 1 drops to
// 0.
void rebellion(int p) {
  const int owner = static_cast<int>(province[p].owner());
  const int here = static_cast<int>(province[p].loyalty());
  int chosen = p, lowest = here;
  for (int q = 1; q <= LAST_PROVINCE; ++q) {
    const ProvinceRecord& r = province[q];
    if (static_cast<int>(r.owner()) != owner || r.loyalty() == 0) continue;
    if (static_cast<int>(r.loyalty()) < lowest) {
      lowest = static_cast<int>(r.loyalty());
      chosen = q;
    }
  }
  PublishMapField(MAP_PROVINCE, PF_LOYALTY, chosen, 0, 0);
  const int chosen_owner = static_cast<int>(province[chosen].owner());
  if (HomeRealm >= 1 && chosen_owner == HomeRealm) PostDomainEvent(1027, chosen, 0, 0);
}

void choose_ally() {
  int best = 0;
  for (int r = 1; r < MATRIX_COLUMNS; ++r) {
    // Candidates are computer realms in play, and the fixed list below rules out further ones. If
    // none qualifies, VillainAlly keeps the 0 set at stage 1 and absorb_ally later does nothing.
    if (!realm[r].in_play() || realm[r].player_held()) continue;
    if (r == 3 || r == 9 || r == 17 || r == 19 || r == 23 || r == 24 || r == 26 || r == 29) continue;
    const int64_t s = RealmScore(r);
    int64_t value;
    if (network_game()) {
      // Varies the score by roughly a fifth either way: a score of 100 gives 80 to 119.
      value = ((static_cast<int64_t>(TurnRand()) * 4 * s >> 15) + 8 * s) / 10;
    } else {
      const int b = HomeRealm >= 1 && RealmsBorder(HomeRealm, r) ? 1 : 0;
      const int f = HomeRealm >= 1 && RelationLevel(HomeRealm, r) >= 3 ? 1 : 0;
      // A border with the home realm and a relation of 3 or better each add one and a half times
      // the score: 100 with both becomes 400.
      value = s + (b * s * 15) / 10 + (f * s * 15) / 10;
    }
    if (value > best) {
      VillainAlly = r;
      best = static_cast<int>(s);
    }
  }
}

void absorb_ally() {
  const int a = VillainAlly;
  // Without a chosen ally there is nobody to absorb (realm 0 would be every
  // free record).
  if (a < 1 || a >= MATRIX_COLUMNS) return;
  // Provinces, units and holdings are handed over directly in the records, with no message and no
  // event.
  for (int p = 1; p <= LAST_PROVINCE; ++p)
    if (static_cast<int>(province[p].owner()) == a) province[p].set_owner(VILLAIN_REALM);
  for (int u = 1; u < MAX_UNITS; ++u)
    if (static_cast<int>(units[u].Realm()) == a) units[u].set_Realm(VILLAIN_REALM);
  for (int h = 1; h < HOLDING_COUNT; ++h)
    if (static_cast<int>(places[h].owner()) == a) places[h].set_owner(VILLAIN_REALM);
}

// Moves forward by at most one stage a call, since the branches exclude each other. Stage 1 can
// start from turn 3, stage 2 from turn 8 and stage 3 from turn 16, the last two on a one in four
// chance each turn. That chance is drawn only once the stage and turn allow it.
void villain_storyline() {
  if (VillainStage == 0 && iTurn >= 3) {
    front_end().PlayCutScene(1);
    VillainAlly = 0;
    VillainStage = 1;
  } else if (VillainStage == 1 && iTurn >= 8 && rnd(4) == 0) {
    front_end().PlayCutScene(2);
    choose_ally();
    VillainStage = 2;
  } else if (VillainStage == 2 && iTurn >= 16 && rnd(4) == 0) {
    front_end().PlayCutScene(3);
    add_treasury(VILLAIN_REALM, 400, true);
    add_treasury(19, 200, true);
    add_treasury(24, 100, true);
    absorb_ally();
    VillainStage = 3;
  }
  // Tested apart from the chain above, so an ally picked in this very call can already receive its
  // gold and regency.
  if (VillainStage == VILLAIN_STAGE_ALLY && VillainAlly >= 1 && VillainAlly < REALM_COUNT) {
    add_treasury(VillainAlly, 100, true);
    PublishMapField(MAP_REALM, RF_REGENCY, VillainAlly, std::min(65535, realm[VillainAlly].regency + 50), 0);
  }
}

void hordes() {
  if (iTurn >= 4) {
    const int p = rnd(17) + 121;
    // The horde size is 6 plus a draw below 5, 10 or 15 by difficulty, so at the highest setting
    // it reaches 20.
    const int f = 5 + 5 * difficulty();
    // Two times in three the horde is of a single kind; otherwise each unit draws its own from
    // kinds 9 to 16.
    if (rnd(3) != 0) {
      for (int n = rnd(f) + 6; n > 0; --n) ApplyRandomEvent(12, p);
    } else {
      for (int n = rnd(f) + 6; n > 0; --n) ApplyRandomEvent(rnd(8) + 9, p);
    }
    // The horde gathers where the horde's leader stands. The size is drawn
    // even when the leader leads no unit, so that the sequence of draws does
    // not depend on it; such a horde is not sent.
    const int n = rnd(f) + 6;
    const int led = regents[HORDE_REGENT].led_unit;
    if (LiveUnit(led)) {
      const int q = static_cast<int>(units[StackHead(led)].province());
      if (q >= 1 && q <= LAST_PROVINCE)
        for (int i = n; i > 0; --i) ApplyRandomEvent(12, q);
    }
  }
  if (iTurn >= 5) {
    // One to three groups at the lowest difficulty and up to five at the highest, each of 5 to 7
    // units in its own province from 148 to 154, the range spawn_realm gives to realm 15.
    const int g = 3 + difficulty();
    for (int groups = rnd(g) + 1; groups > 0; --groups) {
      const int p = rnd(7) + 148;
      for (int n = rnd(3) + 5; n > 0; --n) ApplyRandomEvent(rnd(8) + 9, p);
    }
    // Provinces 25 and 45 get their own bands, raised for realms 29 and 26 while those are in
    // play.
    for (int n = rnd(3) + 5; n > 0; --n) ApplyRandomEvent(rnd(3) != 0 ? 13 : rnd(4) + 9, 25);
    for (int n = rnd(3) + 5; n > 0; --n) ApplyRandomEvent(rnd(4) + 9, 45);
  }
}

}  // namespace

RandomEventSeams& random_event_seams() {
  // Fills in the game's generator when no other source is set, so callers can use Rand without
  // checking it.
  if (!g_seams.Rand) g_seams.Rand = game_rand;
  return g_seams;
}

// Keeps 15 bits, 0 to 32767, so that a caller can multiply by n and shift right by 15 to get 0 to
// n - 1.
int TurnRand() { return random_event_seams().Rand() & 0x7FFF; }

void NextRandSeed(const char* source, int line) { net_session().NextRandSeed(source, line); }

int CountUnitsInUse() {
  // Counting starts at 1, so the result is one more than the number of records in use; with no
  // units at all it is 1.
  int n = 1;
  for (int u = 0; u < MAX_UNITS; ++u)
    if (units[u].Realm() != 0) ++n;
  UnitsInUse = n;
  return n;
}

int UnitsInUseCap() {
  if (!network_game()) return 800;
  int players = 0;
  for (int r = 1; r < REALM_COUNT; ++r)
    if (realm[r].player_held()) ++players;
  // Each player lowers the limit by 125: two players leave 750, and eight or more leave 0, which
  // stops the random units altogether.
  return 1000 - 125 * std::min(players, 8);
}

void CountUnitsAndPlaces() {
  CountUnitsInUse();
  int n = 0;
  for (int h = 0; h < HOLDING_COUNT; ++h)
    if (places[h].owner() != 0) ++n;
  PlacesInUse = n;
}

// Kinds 0 to 3 give gold to fixed realms and ignore the province. Kinds 4 to 8 put a spell or mark
// on it, 9 to 16 raise a unit there and 17 starts a rebellion. A kind or a needed province out of
// range does nothing.
void ApplyRandomEvent(int kind, int p) {
  if (kind < 0 || kind > 17) return;
  if (kind <= 3) {
    switch (kind) {
      case 0:
        // The gift grows with the turn: on turn 10 the villain's realm gets 3000.
        add_treasury(VILLAIN_REALM, 200 * iTurn + 1000, true);
        add_treasury(19, 150 * iTurn + 500, true);
        add_treasury(24, 70 * iTurn + 300, true);
        for (int r : {VILLAIN_REALM, 19, 24}) realm[r].MusterAllowance = 255;
        break;
      case 1:
        add_treasury(VILLAIN_REALM, 1000, true);
        add_treasury(19, 500, true);
        add_treasury(24, 300, true);
        break;
      case 2: add_treasury(26, 2000, true); break;
      case 3: add_treasury(29, 2000, true); break;
    }
    return;
  }
  if (p < 1 || p > LAST_PROVINCE) return;
  const bool home = home_owns(p);
  switch (kind) {
    case 4:
      PublishMapField(MAP_PROVINCE, PF_BLESSED, p, 3, 0);
      if (home) PostDomainEvent(1068, p, 0, 0);
      break;
    case 5:
      PublishMapField(MAP_PROVINCE, PF_BLIGHTED, p, 3, 0);
      if (home) PostDomainEvent(1069, p, 0, 0);
      break;
    case 6:
      PublishMapField(MAP_PROVINCE, PF_WARD, p, 3, 0);
      PublishMapField(MAP_PROVINCE, PF_WARD_REALM, p, WILD_REALM, 0);
      // The ward and the second spell share the one ward realm field, so setting either clears the
      // other; case 8 does the same in reverse.
      PublishMapField(MAP_PROVINCE, PF_SPELL2, p, 0, 0);
      if (home) PostDomainEvent(1070, p, 0, 0);
      break;
    case 7:
      PublishMapField(MAP_PROVINCE, PF_HONEST, p, 3, 0);
      if (home) PostDomainEvent(1071, p, 0, 0);
      break;
    case 8:
      PublishMapField(MAP_PROVINCE, PF_SPELL2, p, 3, 0);
      PublishMapField(MAP_PROVINCE, PF_WARD_REALM, p, rnd(20), 0);
      PublishMapField(MAP_PROVINCE, PF_WARD, p, 0, 0);
      if (home) PostDomainEvent(1073, p, 0, 0);
      break;
    case 17: rebellion(p); break;
    default: {
      // Recounted for each unit, so a horde stops growing partway once the limit is reached.
      if (CountUnitsInUse() >= UnitsInUseCap()) break;
      const int r = spawn_realm(p);
      const int u = CreateUnit(p, kSpawnType[kind - 9], 0, r, 0);
      // An index outside the unit table means that no unit was made, so there is nothing to
      // announce or reveal.
      if (u < 1 || u >= MAX_UNITS) break;
      ++UnitsInUse;
      // Here the realm comes first and the province second, unlike the other events posted in this
      // function.
      if (home) PostDomainEvent(1085, r, p, 0);
      units[u].set_hidden(0);
      break;
    }
  }
}

void RandomEventTurn() {
  // Turn bonuses.
  if (fTutorialGame) {
    add_treasury(TUTORIAL_REALM, 210, false);
    // Raises the regard to at least 95 and leaves a higher value alone.
    RealmReaction[50][TUTORIAL_REALM] = std::max<uint8_t>(RealmReaction[50][TUTORIAL_REALM], 95);
    if (iTurn == 5) {
      province[113].set_blighted(2);
      province[147].set_loyalty(3);
    }
  } else if (RulesLevel() == 0) {
    // Each machine in a network game adds this gold for the played realms itself, as no message is
    // sent.
    for (int r = 1; r < REALM_COUNT; ++r)
      if (settled_alike(r)) add_treasury(r, 110, false);
  }
  // Nothing more on the first two turns and in a tutorial.
  if (iTurn <= 1 || fTutorialGame) return;
  NextRandSeed("gamemap", 4519);
  // Three to seven events; the last one in a single-player game strikes
  // the home realm.
  const int d = difficulty();
  // Early turns draw from kinds 0 to 8, which leaves out new units and rebellions. At the lowest
  // difficulty this covers turns 2 and 3.
  const bool early = (d == 0 && iTurn < 4) || (d == 1 && iTurn < 3) || (d == 2 && iTurn < 2);
  for (int i = rnd(5) + 2; i >= 0; --i) {
    int p = 0;
    if (i != 0 || network_game()) {
      p = rnd(206) + 1;
    } else {
      int owned[PROVINCE_COUNT];
      int h = 0;
      for (int q = 1; q <= LAST_PROVINCE; ++q)
        if (home_owns(q)) owned[h++] = q;
      // Drawing from at least 3 spares small realms: with one province the event misses two times
      // in three. It also keeps the range above 0 when the home realm owns nothing.
      const int j = rnd(std::max(h, 3));
      if (j >= h) continue;
      p = owned[j];
    }
    const int kind = early ? rnd(9) : rnd(18);
    ApplyRandomEvent(kind, p);
  }
  NextRandSeed("gamemap", 4566);
  villain_storyline();
  hordes();
  // One province stays warded for the wild realm.
  province[WARDED_PROVINCE].set_ward(3);
  // Renewed each turn that gets this far, after the random events, which may have changed the ward
  // or its realm.
  province[WARDED_PROVINCE].set_ward_realm(WILD_REALM);
  // The regents' treasury modifiers; the administration panel's treasury is
  // the home realm's.
  for (int r = 1; r < REALM_COUNT; ++r) {
    if (!settled_alike(r)) continue;
    const int g = static_cast<int>(realm[r].regent());
    if (const SavedCharacter* c = g < REGENT_COUNT ? StoredCharacter(g) : nullptr) {
      // The byte is read as signed, so 246 means -10 and a treasury of 1000 becomes 900.
      const int m = static_cast<int8_t>(c->record[CHAR_TREASURY_MOD]);
      // The panel's figure is scaled by itself rather than copied from the record, so a difference
      // between the two survives.
      if (r == HomeRealm) AdminTreasury = static_cast<int32_t>(static_cast<int64_t>(AdminTreasury) * (100 + m) / 100);
      const int64_t t = static_cast<int64_t>(realm[r].treasury) * (100 + m) / 100;
      SetRealmTreasury(r, t);
    }
  }
}

// ---- castles ----

bool ForeignCastleInProvince(int p, int r) {
  bool found = false;
  ForEachProvinceHolding(p, [&](int h) {
    const int k = static_cast<int>(places[h].kind());
    // Any owner other than the given realm counts, including 0.
    if (k >= SYM_CASTLE && k <= SYM_SPECIAL3 && static_cast<int>(places[h].owner()) != r) found = true;
  });
  return found;
}

bool CastleBesieged(int p, int h) {
  if (h <= 0 || h >= HOLDING_COUNT) return false;
  const HoldingRecord& c = places[h];
  const int k = static_cast<int>(c.kind());
  if (k < SYM_CASTLE || k > SYM_SPECIAL3) return false;
  const int owner = static_cast<int>(c.owner());
  int n = 0;
  for (int r = 1; r < MATRIX_COLUMNS; ++r) {
    // An owner outside the status table has no relations to read, so each other realm in the table
    // counts as hostile.
    const bool hostile = owner >= MATRIX_COLUMNS ? r != owner : (RealmStatus[r][owner] & 0x0F) < 3;
    if (hostile) n += WeightedUnitsHere(p, r);
  }
  // Each stack counts its head twice, so two hostile units in one stack weigh 3 and besiege a
  // level 3 castle. Without hostile units even a level 0 castle is not besieged.
  return n != 0 && n >= static_cast<int>(c.level());
}

// Works in two passes: first the home realm's ordinary castles in provinces without the upkeep
// mark, then the besieged castles of any owner. Each pass takes one level and removes a castle
// that reaches 0.
void DegradeCastles() {
  for (int p = 0; p <= LAST_PROVINCE; ++p) MarkProvinceHoldings(p);
  // Castles of the home realm that it does not keep up.
  if (HomeRealm >= 1) {
    for (int p = 1; p <= LAST_PROVINCE; ++p) {
      if (static_cast<int>(province[p].owner()) != HomeRealm || province[p].upkeep_mark()) continue;
      // Castles are listed before any is changed, because RemoveHolding alters the chain being
      // walked.
      std::vector<int> castles;
      ForEachProvinceHolding(p, [&](int h) {
        const HoldingRecord& c = places[h];
        // A castle still being built, with iRoute1 set, does not decay from neglect.
        if (static_cast<int>(c.kind()) == SYM_CASTLE && static_cast<int>(c.owner()) == HomeRealm && c.iRoute1() == 0)
          castles.push_back(h);
      });
      for (int h : castles) {
        // The second pass lowers besieged castles; without this test one could lose two levels in
        // the same turn.
        if (CastleBesieged(p, h)) continue;
        const int l = static_cast<int>(places[h].level());
        const int nl = l > 0 ? l - 1 : 0;
        // This pass covers just the local home realm, so its changes are sent; the siege pass
        // writes with send 0.
        PublishMapField(MAP_HOLDING, HF_LEVEL, h, nl, 1);
        PublishMapField(MAP_HOLDING, HF_SYMBOL, h, HoldingLevelSymbol(SYM_CASTLE, nl), 1);
        if (nl == 0) RemoveHolding(p, h, 1);
      }
    }
  }
  // Besieged castles.
  for (int p = 0; p <= LAST_PROVINCE; ++p) {
    std::vector<int> castles;
    ForEachProvinceHolding(p, [&](int h) {
      const int k = static_cast<int>(places[h].kind());
      if (k >= SYM_CASTLE && k <= SYM_SPECIAL3) castles.push_back(h);
    });
    for (int h : castles) {
      if (!CastleBesieged(p, h)) continue;
      HoldingRecord& c = places[h];
      const int l = static_cast<int>(c.level());
      const int nl = l > 0 ? l - 1 : 0;
      // Takes back 8 gold, the price of one level, so that the sum paid keeps step with the
      // lowered level: 20 becomes 12, and 8 or less becomes 0.
      if (c.iRoute1() != 0) c.set_iRoute2(c.iRoute2() > 8 ? c.iRoute2() - 8 : 0);
      if (fVerbose) {
        const char* pn = GameNameText(province[p].name);
        LogLineF("CASTLE DEGRADE - %s in %s, new level:%d iRoute2:%ld\n", pn ? pn : "",
                 RealmNameText(static_cast<int>(province[p].owner())), nl, static_cast<long>(c.iRoute2()));
      }
      PublishMapField(MAP_HOLDING, HF_LEVEL, h, nl, 0);
      // The picture follows the level for ordinary castles; the special kinds keep theirs.
      if (static_cast<int>(c.kind()) == SYM_CASTLE)
        PublishMapField(MAP_HOLDING, HF_SYMBOL, h, HoldingLevelSymbol(SYM_CASTLE, nl), 0);
      if (nl == 0) RemoveHolding(p, h, 0);
    }
  }
}

namespace dv {
void reset_random_event_state() {
  // Also drops a replaced random source; the next draw through random_event_seams puts game_rand
  // back.
  g_seams = RandomEventSeams{};
  VillainStage = 0;
  VillainAlly = 0;
}
}  // namespace dv
