#include "gamestate/arrival.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "gamestate/admin.h"
#include "gamestate/charstore.h"
#include "gamestate/domain_text.h"
#include "gamestate/domain_view.h"
#include "gamestate/domain_turn.h"
#include "gamestate/gamestate_helpers.h"
#include "gamestate/multimap.h"
#include "gamestate/province_rules.h"
#include "gamestate/random_events.h"
#include "gamestate/records.h"
#include "gamestate/units.h"
#include "platform/app.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/safe_format.h"
#include "platform/seams.h"
#include "platform/services/adventures.h"
#include "platform/services/battles.h"
#include "platform/services/domain_screen.h"
#include "platform/services/items.h"
#include "platform/services/net_session.h"
#include "platform/services/scenes.h"
#include "platform/services/sound.h"
#include "platform/strtable.h"

BattleResultRecord BattleResult{};
int32_t BattleResultPending = 0;
int16_t BattleChoice = 0;
int32_t fBattleChoiceWait = 0;
int32_t fBattleResultWait = 0;
int32_t ArrivalSyncIndex = 0;
int32_t fFieldBattleStarted = 0;
int32_t fTutorialBattle = 0;

namespace {

// A modal wait gives up after this many passes (a wait nobody can end must
// not hang the game).
constexpr int WAIT_PASSES_MAX = 1000000;
constexpr int CHAR_CLASS_ENTRY1 = 95;
constexpr int CHAR_CLASS_ENTRY2 = 101;
constexpr int CLASS_NONE = 255;

bool domain_network() { return net_session().IsMultiPlayerGame(); }

const char* realm_label(int r) { return DomainRealmName(r); }

bool map_realm_in_play(int r) { return r >= 1 && r < REALM_COUNT && realm[r].in_play(); }
bool player_held(int r) { return ValidRealm(r) && realm[r].player_held(); }

// The relation test of battles: a realm of stance below peace toward the
// other (any other realm outside the matrices). Stacks of one realm never
// fight.
bool hostile_toward(int from, int to) { return from != to && !RelationAtLeast(from, to, 3); }

// The three passes of a retreat: own provinces, friendly owners, owners at
// war. Returns the first neighbour of p that qualifies, 0 when none.
template <class Blocked>
int find_retreat(int p, int r, Blocked&& blocked) {
  if (!ValidProvince(p) || p == 0) return 0;
  for (int pass = 0; pass < 3; ++pass) {
    for (const ProvinceLink& l : province[p].links) {
      const int n = l.province;
      if (n < 1 || n > LAST_PROVINCE) continue;
      const int owner = static_cast<int>(province[n].owner());
      bool fits = false;
      switch (pass) {
        case 0: fits = owner == r; break;
        case 1: fits = RelationAtLeast(r, owner, 3); break;
        default:
          fits = r >= 0 && r < REALM_COUNT && owner >= 0 && owner < MATRIX_COLUMNS && RelationLevel(r, owner) == 1;
          break;
      }
      if (fits && !blocked(n)) return n;
    }
  }
  return 0;
}

// A stack head of a realm in play, hostile to r, whose route leads into
// province n.
bool hostile_heading_into(int n, int r) {
  for (int j = 1; j < MAX_UNITS; ++j) {
    const UnitRecord& x = units[j];
    const int jr = static_cast<int>(x.Realm());
    if (jr == 0 || x.not_head() || !map_realm_in_play(jr)) continue;
    if (UnitPathProvince(j) != n) continue;
    if (hostile_toward(jr, r)) return true;
  }
  return false;
}

// The stack's fighting unit: from the head along the followers to the end.
int stack_tail(int head) {
  int t = head;
  for (int n = 0; n < MAX_UNITS; ++n) {
    const int next = units[t].NextUnit;
    if (next <= 0 || next >= MAX_UNITS || !units[next].not_head()) break;
    t = next;
  }
  return t;
}

int stack_value(int head) {
  int sum = 0;
  ForEachStackUnit(head, [&](int x) { sum += AutoBattleUnitValue(x); });
  return sum;
}

int roll(int u) {
  const int v = AutoBattleUnitValue(u);
  return static_cast<int16_t>(v + (((v / 2) * TurnRand()) >> 15));
}

// The bonus of a leader's magic: the first qualifying class entry of the
// character it leads.
int magic_bonus(int u) {
  if (!IsLeaderUnit(u)) return 0;
  AdventureService& adv = adventures();
  const int character = adv.LoadStats(units[u].figure, -1);
  if (character == -1) return 0;
  const uint8_t* c = adv.CharacterRecordBytes(character);
  int bonus = 0;
  for (int off : {CHAR_CLASS_ENTRY1, CHAR_CLASS_ENTRY2}) {
    if (!c) break;
    const int code = c[off];
    const int level = code == CLASS_NONE ? 0 : c[off + 1];
    if (code == 3) {
      bonus = level;
      break;
    }
    if (code == 4) {
      bonus = (3 * level) / 2;
      break;
    }
    if (code == 7 && level > 1) {
      bonus = level;
      break;
    }
  }
  adv.ReleaseCharacter(character);
  return bonus;
}

void log_stack(const char* title, int head) {
  if (!fVerbose) return;
  LogLineF(title, realm_label(ArrivalUnitRealm(head)));
  ForEachStackUnit(head, [](int x) {
    LogLineF("       Realm:%s  Index:%03d Unit:%s", realm_label(ArrivalUnitRealm(x)), x, UnitDisplayName(x));
  });
}

// Deletes the whole stack from u on; each deletion hands back the next unit.
void delete_stack(int u, int send) {
  for (int n = 0; u > 0 && u < MAX_UNITS && units[u].Realm() != 0 && n < MAX_UNITS; ++n) {
    if (fVerbose)
      LogLineF("WithdrawLosingUnit - deleting unit:%ld of %s", static_cast<long>(u), realm_label(ArrivalUnitRealm(u)));
    const int next = DeleteUnit(u, send, 1);
    if (next == u) break;
    u = next;
  }
}

// Two words of text 3246 or 3247 ("the army of" / "the creatures of").
const char* army_word(int r) {
  return text_or(r == WILD_REALM ? 3247 : 3246, r == WILD_REALM ? "The creatures of" : "The army of");
}

void show_notice(const std::string& text) { domain_screen().ShowNotice(text.c_str()); }

template <class Flag>
void wait_while(Flag&& still) {
  for (int n = 0; still() && !fQuitting && n < WAIT_PASSES_MAX; ++n) domain_screen().IdleTick();
}

// One side of an automatic battle.
struct BattleSide {
  int head, tail, roll, realm, losses;
  bool gone;        // its every unit fell
  const char* tag;  // "Home" or "Away" in the log
};

// The side's fighting unit lost a bout. True when that ends the battle with
// this side beaten: a unit that never falls (or a regent who escapes, one
// time in three) leaves the field alive, the last unit of the stack falls.
// Otherwise the unit falls, the winner's roll wears down by half of the
// loser's, and the next unit steps up with a roll of its own.
bool lose_bout(BattleSide& loser, BattleSide& winner, int send) {
  const int t = loser.tail;
  const int icon = static_cast<int>(units[t].Icon());
  if (icon == VILLAIN_LEADER_ICON || icon == STEADFAST_ICON) return true;
  if (IsRegentUnit(t) && rnd(3) == 0) return true;
  const bool last = t == loser.head;
  if (fVerbose)
    LogLineF("   Deleting %s%s Realm:%s  Index:%03d Unit:%s", last ? "TOS " : "", loser.tag, realm_label(loser.realm),
             t, UnitDisplayName(t));
  DeleteUnit(t, send, 1);
  ++loser.losses;
  if (last) {
    loser.gone = true;
    return true;
  }
  winner.roll -= loser.roll / 2;
  loser.tail = stack_tail(loser.head);
  loser.roll = roll(loser.tail);
  return false;
}

// ---- the battle of the home realm ----

int home_battle(int u, int J, int R, int P) {
  const int JR = ArrivalUnitRealm(J);
  if (fVerbose)
    LogLineF("CheckUnitArrival - we are one: mov:%s vs j:%s in prov:%s", realm_label(R), realm_label(JR),
             ArrivalProvinceName(P));
  BattleResult.moving_realm = static_cast<int8_t>(R);
  const int home = JR == HomeRealm ? J : u;
  const int enemy = JR == HomeRealm ? u : J;
  const int O = ArrivalUnitRealm(enemy);
  BattleArmies.home = static_cast<int16_t>(home);
  BattleArmies.enemy = static_cast<int16_t>(enemy);
  BattleArmies.flags = 0;
  BattleArmies.test = 0;
  if (home <= 0 || enemy <= 0 || R < 0) {
    if (fVerbose) LogLine("CheckUnitArrival - we are one, something was -1");
    return -1;
  }
  char scene[8];
  std::snprintf(scene, sizeof scene, "batl%c", BattleTerrainLetter(static_cast<int>(province[P].terrain())));
  domain_screen().ClearPanelRemap();
  if (domain_network()) SyncNetworkGame(6);

  const bool net = domain_network();
  const bool other_player = net && player_held(O) && O != HomeRealm;
  RealmSceneFlags[O] = SCENE_FLAG_UNCHOSEN;
  // A field battle (when field battles exist) is offered in a single-player
  // game, and in a network game against the one other player when that
  // player holds the enemy realm: both machines then fight it, each its own
  // army, exchanging battle messages.
  const bool fight_offered =
      battles().FieldBattlesAvailable() && (!net || (other_player && net_session().CountPlayers() == 1));
  BattleChoice = 0;
  fBattleChoiceWait = 1;
  domain_screen().OpenBattleChoice(fight_offered);
  wait_while([] { return fBattleChoiceWait != 0; });
  if (fBattleChoiceWait) {
    // Nobody answered (the program is ending): resolved automatically.
    fBattleChoiceWait = 0;
    BattleChoice = 0;
    domain_screen().CloseBattleChoice();
  }
  int k = BattleChoice;
  if (k == 1 && !fight_offered) k = 0;

  if (other_player) {
    if (fVerbose) LogLine("CheckUnitArrival - we are one: send RealmSceneFlags sync");
    PublishMapField(MAP_REALM, RF_SCENE_FLAGS, HomeRealm, k, 1);
    if (fVerbose) LogLine("CheckUnitArrival - we are one: start waiting at RealmSceneFlags delay");
    net_session().StartWait(99);
    wait_while([O] {
      net_session().LookForMessages();
      return RealmSceneFlags[O] == SCENE_FLAG_UNCHOSEN && net_session().IsNetworkRealm(O);
    });
    net_session().EndWait();
    if (fVerbose) LogLine("CheckUnitArrival - we are one: done waiting at RealmSceneFlags delay");
    const int theirs = RealmSceneFlags[O];
    if (k != 2 && theirs == 2)
      k = 3;
    else if (k == 1 && theirs == 0)
      k = 0;
  }

  if (k == 1) {
    PrepareBattleLeaders();
    // No result until the battle hands one back: a scene that fails to load
    // withdraws nobody (and never the last battle's loser again).
    BattleResult.winner = BattleResult.loser = 0;
    BattleSceneVariant = -1;
    BattleSceneRealm = R;
    scenes().QueueSceneLoad(scene, -1, 1);
    fFieldBattleStarted = 1;
    domain_screen().InitDomainTurn(0);
    BattleResultPending = 1;
    return 1;
  }

  if (k == 0) {
    domain_screen().StatusLine(5, 3, home, enemy);
    if (other_player) {
      if (R == HomeRealm) {
        NPCBattleResults(1);
        net_session().SendRequest(199, BattleResult.loser, BattleResult.winner, BattleResult.loser_losses,
                                  BattleResult.winner_losses, O);
        net_session().ClearRequest();
      } else {
        bool gone = false;
        wait_while([&] {
          net_session().LookForMessages();
          if (!net_session().IsNetworkRealm(O)) {
            gone = true;
            return false;
          }
          return net_session().GetRequestKind() != 199;
        });
        if (gone || net_session().GetRequestKind() != 199) {
          net_session().Finalize();
          BattleResult.winner = static_cast<int16_t>(enemy);
          BattleResult.loser = static_cast<int16_t>(home);
          BattleResult.loser_losses = BattleResult.winner_losses = 0;
        } else {
          BattleResult.loser = static_cast<int16_t>(net_session().GetRequestValue(1));
          BattleResult.winner = static_cast<int16_t>(net_session().GetRequestValue(2));
          BattleResult.loser_losses = static_cast<int16_t>(net_session().GetRequestValue(3));
          BattleResult.winner_losses = static_cast<int16_t>(net_session().GetRequestValue(4));
          net_session().ClearRequest();
        }
        CheckRegentLost();
      }
      const int wr = LiveUnit(BattleResult.winner) ? ArrivalUnitRealm(BattleResult.winner) : -1;
      BattleResult.winner_realm = static_cast<int16_t>(wr);
      BattleResult.loser_realm = static_cast<int16_t>(wr == HomeRealm ? O : HomeRealm);
    } else {
      NPCBattleResults(1);
    }
  } else if (k == 2) {
    BattleResult.winner = static_cast<int16_t>(enemy);
    BattleResult.loser = static_cast<int16_t>(home);
    BattleResult.winner_realm = static_cast<int16_t>(ArrivalUnitRealm(enemy));
    BattleResult.loser_realm = static_cast<int16_t>(ArrivalUnitRealm(home));
    BattleResult.winner_losses = BattleResult.loser_losses = 0;
  } else {
    BattleResult.winner = static_cast<int16_t>(home);
    BattleResult.loser = static_cast<int16_t>(enemy);
    BattleResult.winner_realm = static_cast<int16_t>(ArrivalUnitRealm(home));
    BattleResult.loser_realm = static_cast<int16_t>(ArrivalUnitRealm(enemy));
    BattleResult.winner_losses = BattleResult.loser_losses = 0;
  }

  fBattleResultWait = 1;
  domain_screen().OpenBattleResult();
  wait_while([] { return fBattleResultWait != 0; });
  fBattleResultWait = 0;
  domain_screen().CloseBattleResult();
  BattleResultPending = 1;
  if (fVerbose)
    LogLineF("CheckUnitArrival - we are one: winner:%s loser:%s in prov:%s", realm_label(BattleResult.winner_realm),
             realm_label(BattleResult.loser_realm), ArrivalProvinceName(P));
  if (!(other_player && BattleResult.winner_realm != HomeRealm)) WithdrawLosingUnit(1);
  if (net) {
    const long point = 9 + ArrivalSyncIndex;
    if (fVerbose) LogLineF("CheckUnitArrival - we are one: Sync %ld", point);
    SyncNetworkGame(static_cast<int>(point));
    if (fVerbose) LogLineF("CheckUnitArrival - we are one: done waiting at Sync %ld", point);
    ArrivalSyncIndex = (ArrivalSyncIndex + 1) % 4;
    if (ValidRealm(HomeRealm)) RealmSceneFlags[HomeRealm] = SCENE_FLAG_UNCHOSEN;
    RealmSceneFlags[O] = SCENE_FLAG_UNCHOSEN;
  }
  if (fVerbose) LogLineF("After PC vs NPC Battle - cntUnits %ld", static_cast<long>(CountUnitsInUse()));
  return 2;
}

}  // namespace

const char* ArrivalProvinceName(int p) {
  const char* n = ValidProvince(p) ? GameNameText(province[p].name) : nullptr;
  return n ? n : "";
}

int ArrivalUnitRealm(int u) { return ValidUnit(u) ? static_cast<int>(units[u].Realm()) : -1; }
int ArrivalUnitProvince(int u) { return ValidUnit(u) ? static_cast<int>(units[u].province()) : 0; }

// ---- values ----

char BattleTerrainLetter(int terrain) {
  switch (terrain) {
    case 1: return 'w';
    case 3:
    case 4: return 'm';
    case 5: return 's';
    default: return 'p';
  }
}

int AutoBattleUnitValue(int u) {
  if (!ValidUnit(u) || u == 0) return 0;
  const int t = static_cast<int>(units[u].Icon());
  BattleService& b = battles();
  const int v = (IsLeaderUnit(u) ? 6 : 0) + magic_bonus(u) + 2 * b.UnitTypeColumn(t, 5) + b.UnitTypeColumn(t, 4) +
                b.UnitTypeColumn(t, 3) + (3 * b.UnitTypeColumn(t, 2)) / 2;
  return static_cast<int16_t>(v);
}

// ---- arrival ----

int CheckUnitArrival(int u, int join_only) {
  if (!LiveUnit(u)) return 0;
  UnitRecord& mover = units[u];
  // A stack still marching has not arrived.
  if (mover.DestProvince() != 0) return 0;
  const int P = static_cast<int>(mover.province());
  const int R = static_cast<int>(mover.Realm());
  int result = 0;
  // A hidden stack in a home province comes into view.
  if (mover.hidden() && ValidProvince(P) && HomeRealm >= 1 && static_cast<int>(province[P].owner()) == HomeRealm)
    ForEachStackUnit(u, [](int x) { units[x].set_hidden(0); });
  // Joining.
  const int limit = std::max<int>(1, iStackLimit);
  if (join_only && mover.DestPath1() == 0 && StackLength(u) < limit) {
    const int from = std::max(1, JoinPromptUnits[1] + 1);
    for (int E = from; E < MAX_UNITS; ++E) {
      const UnitRecord& e = units[E];
      if (E == u || e.Realm() == 0 || e.not_head() || e.DestProvince() != 0) continue;
      if (static_cast<int>(e.province()) != P || static_cast<int>(e.Realm()) != R) continue;
      if (StackLength(E) >= limit) continue;
      if (R == HomeRealm) {
        JoinPromptUnits[0] = static_cast<int16_t>(u);
        JoinPromptUnits[1] = static_cast<int16_t>(E);
        const int icon = static_cast<int>(mover.Icon());
        if (icon >= 0 && icon < 93) iPendingSound = sound().thing_sound_id(UnitSoundKind[icon], 0);
        return 0;
      }
      if (!player_held(R)) {
        const int k = JoinUnits(E, u, 0);
        SplitTooBigStack(k, 0);
        iArrivedUnit = 0;
        return 0;
      }
    }
  }
  // No join prompt stays open past an arrival.
  JoinPromptUnits[0] = 0;
  // Battles.
  if (!join_only) {
    for (int J = 1; J < MAX_UNITS; ++J) {
      if (!LiveUnit(u) || static_cast<int>(units[u].province()) != P) break;
      const UnitRecord& j = units[J];
      const int JR = static_cast<int>(j.Realm());
      if (J == u || JR == 0 || j.not_head() || static_cast<int>(j.province()) != P || !map_realm_in_play(JR)) continue;
      if (j.DestProvince() != 0 || units[u].DestProvince() != 0) continue;
      if (j.move_count() != 0 || units[u].move_count() != 0) continue;
      if (!hostile_toward(R, JR)) continue;
      // Every machine draws the same seed for the battle.
      NextRandSeed("gamemap", 9423);
      if (fVerbose)
        LogLineF("CheckUnitArrival - mov:%s vs j:%s in prov:%s", realm_label(R), realm_label(JR),
                 ArrivalProvinceName(P));
      const bool home_side = R == HomeRealm || JR == HomeRealm;
      if (!home_side && domain_network() && (player_held(R) || player_held(JR))) {
        // Another machine fights this one.
        const long point = 9 + ArrivalSyncIndex;
        if (fVerbose)
          LogLineF("CheckUnitArrival - neither is us: Sync %ld - mov:%s vs j:%s in prov:%s", point, realm_label(R),
                   realm_label(JR), ArrivalProvinceName(P));
        SyncNetworkGame(6);
        SyncNetworkGame(static_cast<int>(point));
        if (fVerbose) LogLineF("CheckUnitArrival - neither is us: done waiting at Sync %ld", point);
        ArrivalSyncIndex = (ArrivalSyncIndex + 1) % 4;
        result = 2;
        continue;
      }
      if (!home_side) {
        // Two computer realms.
        BattleArmies.home = static_cast<int16_t>(u);
        BattleArmies.enemy = static_cast<int16_t>(J);
        BattleArmies.flags = 0;
        BattleArmies.test = 0;
        BattleResult.moving_realm = static_cast<int8_t>(R);
        domain_screen().StatusLine(5, 3, u, J);
        NPCBattleResults(0);
        BattleResultPending = 1;
        if (fVerbose)
          LogLineF("CheckUnitArrival - NPC only - mov:%s vs j:%s in prov:%s", realm_label(R), realm_label(JR),
                   ArrivalProvinceName(P));
        WithdrawLosingUnit(0);
        result = 6;
        if (fVerbose) LogLineF("After NPC vs NPC Battle - cntUnits %ld", static_cast<long>(CountUnitsInUse()));
        continue;
      }
      // The home realm fights.
      const int r = home_battle(u, J, R, P);
      if (r == 1) return 1;
      if (r == 2) result = 2;
    }
  }
  // Route advance.
  if (LiveUnit(u)) {
    UnitRecord& m = units[u];
    const int step = static_cast<int>(m.DestPath1());
    if (step != 0) {
      const int here = static_cast<int>(m.province());
      const int next = step <= PROVINCE_LINKS && ValidProvince(here) ? province[here].links[step - 1].province : 0;
      m.set_DestProvince(static_cast<uint32_t>(next));
      m.set_DestPath1(m.DestPath2());
      m.set_DestPath2(m.DestPath3());
      m.set_DestPath3(0);
      fDomainRedraw = 1;
    }
  }
  // The arrival is done.
  iArrivedUnit = 0;
  JoinPromptUnits[1] = 0;
  return result;
}

void NPCBattleResults(int send) {
  const int home = BattleArmies.home, enemy = BattleArmies.enemy;
  BattleResult.winner_losses = BattleResult.loser_losses = 0;
  if (!LiveUnit(home) || !LiveUnit(enemy)) {
    // Nothing to fight: a side still on the field keeps it.
    const int w = LiveUnit(home) ? home : (LiveUnit(enemy) ? enemy : 0);
    const int l = w == home ? enemy : home;
    BattleResult.winner = static_cast<int16_t>(w);
    BattleResult.loser = static_cast<int16_t>(LiveUnit(l) ? l : 0);
    BattleResult.winner_realm = static_cast<int16_t>(w ? ArrivalUnitRealm(w) : 0);
    BattleResult.loser_realm = static_cast<int16_t>(LiveUnit(l) ? ArrivalUnitRealm(l) : 0);
    return;
  }
  // Both stacks in the log.
  log_stack("NPCBattleResults - List of %s Home Units:", home);
  log_stack("NPCBattleResults - List of %s Away Units:", enemy);
  // Each side's roll, by its last unit.
  BattleSide H{home, stack_tail(home), 0, ArrivalUnitRealm(home), 0, false, "Home"};
  BattleSide E{enemy, stack_tail(enemy), 0, ArrivalUnitRealm(enemy), 0, false, "Away"};
  H.roll = roll(H.tail);
  E.roll = roll(E.tail);
  // Which side may retreat.
  const bool retreatH = CanRetreat(H.tail), retreatE = CanRetreat(E.tail);
  bool home_wins = true;
  // Every pass deletes a unit, ends the battle or breaks a tie, so the
  // loop is bounded by the units on the field.
  for (int pass = 0; pass < 4 * MAX_UNITS; ++pass) {
    const int Htotal = stack_value(home), Etotal = stack_value(enemy);
    if (retreatH && 3 * Htotal < Etotal) {
      home_wins = false;
      break;
    }
    if (retreatE && 3 * Etotal < Htotal) {
      home_wins = true;
      break;
    }
    if (H.roll > E.roll) {
      if (lose_bout(E, H, send)) {
        home_wins = true;
        break;
      }
    } else if (E.roll > H.roll) {
      if (lose_bout(H, E, send)) {
        home_wins = false;
        break;
      }
    } else {
      // A tie: each roll is divided by one more than the other side's
      // total over its own. A side whose total is 0 is taken as 1 there,
      // so its roll falls by the other side's whole total and the other's
      // roll stays as it is.
      const int hd = std::max(1, Htotal), ed = std::max(1, Etotal);
      H.roll /= Etotal / hd + 1;
      E.roll /= Htotal / ed + 1;
      if (H.roll == E.roll) {
        E.roll = 0;
        H.roll = 1;
      }
    }
  }
  // A side whose every unit fell is stored as 0.
  const BattleSide& W = home_wins ? H : E;
  const BattleSide& L = home_wins ? E : H;
  BattleResult.winner = static_cast<int16_t>(W.gone ? 0 : W.head);
  BattleResult.loser = static_cast<int16_t>(L.gone ? 0 : L.head);
  BattleResult.winner_realm = static_cast<int16_t>(W.realm);
  BattleResult.loser_realm = static_cast<int16_t>(L.realm);
  BattleResult.winner_losses = static_cast<int16_t>(W.losses);
  BattleResult.loser_losses = static_cast<int16_t>(L.losses);
}

bool CanRetreat(int u) {
  if (!LiveUnit(u)) return false;
  const int head = StackHead(u);
  const int p = ArrivalUnitProvince(head);
  const int r = ArrivalUnitRealm(u);
  return find_retreat(p, r, [r](int n) { return HostileStackInProvince(n, r); }) != 0;
}

void WithdrawLosingUnit(int send) {
  // Only a battle whose result waits is settled.
  if (!BattleResultPending) return;
  BattleResultPending = 0;
  fTutorialBattle = 0;
  const int W = BattleResult.winner, L = BattleResult.loser;
  if (W == 0 || L == 0 || !LiveUnit(L)) {
    iArrivedUnit = 0;
    return;
  }
  // A province to withdraw to.
  const int P = ArrivalUnitProvince(L);
  const int R = ArrivalUnitRealm(L);
  int found = find_retreat(P, R, [R](int n) { return hostile_heading_into(n, R); });
  // The villain's leader flees to any province of its realm: it stands
  // there at once and then marches in like any withdrawing stack, so its
  // arrival there is checked.
  if (!found && static_cast<int>(units[L].Icon()) == VILLAIN_LEADER_ICON) {
    for (int q = 1; q <= LAST_PROVINCE && !found; ++q) {
      if (q == P || static_cast<int>(province[q].owner()) != VILLAIN_REALM) continue;
      if (hostile_heading_into(q, VILLAIN_REALM)) continue;
      PublishMapField(MAP_UNIT, UF_PROVINCE, L, q, send);
      found = q;
    }
    if (!found) show_notice(text_or(3976, "The villain's leader has nowhere to flee."));
  }
  // The loser marches off.
  if (found) {
    if (fVerbose) LogLineF("WithdrawLosingUnit - FoundOne - %s to prov %s", realm_label(R), ArrivalProvinceName(found));
    PublishMapField(MAP_UNIT, UF_DEST_PROVINCE, L, found, send);
    PublishMapField(MAP_UNIT, UF_MOVE_COUNT, L, 1, send);
    iArrivedUnit = 0;
    fDomainRedraw = 1;
    return;
  }
  // Nowhere to go: the losing stack is destroyed.
  const int WR = ArrivalUnitRealm(W);
  if (HomeRealm >= 1 && (WR == HomeRealm || R == HomeRealm)) {
    show_notice(dv::SafeFormat(text_or(4373, "%s %s has nowhere to go and is destroyed."),
                               {army_word(BattleResult.winner_realm), realm_label(R)}));
  }
  delete_stack(L, send);
  iArrivedUnit = 0;
  fDomainRedraw = 1;
  if (fVerbose) LogLine("WithdrawLosingUnit - Didn't FoundOne ");
}

void PrepareBattleLeaders() {
  ItemService& it = items();
  AdventureService& adv = adventures();
  // The spells first, then the potions, wands and other items a leader may
  // ready for the battle.
  static const int kRows[36] = {190, 189, 167, 168, 163, 160, 159, 157, 175, 186, 156, 153,
                                147, 151, 145, 137, 164, 165, 169, 91,  248, 249, 92,  250,
                                251, 94,  254, 255, 50,  239, 240, 241, 242, 243, 244, 245};
  int u = BattleArmies.home;
  for (int steps = 0; u > 0 && u < MAX_UNITS && steps < 1000; ++steps) {
    const int id = units[u].figure;
    const int character = id >= 1000 && id <= 2999 ? adv.LoadStats(id, -1) : -1;
    if (character != -1) {
      it.ForgetSpells(character);
      for (int row : kRows)
        for (int n = 0; n < 20; ++n)
          if (!it.MemorizeSpell(character, row)) break;
      // A regent's character stays in the character table for the battle;
      // a record read from its file only for this is given back.
      adv.ReleaseCharacter(character);
    }
    u = units[u].NextUnit;
  }
}

// ---- scores ----

int ProvinceScore(int r, ProvinceScoreParts* parts) {
  ProvinceScoreParts s{};
  if (map_realm_in_play(r)) {
    const bool special_big = !(r == 17 || r == 26 || r == 29);
    const bool special_small = !(r == 9 || r == 17 || r == 19 || r == 24 || r == 26 || r == 29 || r == 32);
    for (int p = 1; p <= LAST_PROVINCE; ++p) {
      const int o = static_cast<int>(province[p].owner());
      if (o == r) {
        s.own += 3;
        if ((p == 25 || p == 45 || (p >= 121 && p <= 137)) && special_big) s.special += 7;
        if (((p >= 155 && p <= 169) || (p >= 175 && p <= 181)) && special_small) s.special += 5;
        continue;
      }
      if (o < 0 || o >= REALM_COUNT || r >= MATRIX_COLUMNS) continue;
      switch (RelationLevel(o, r)) {
        case 5: s.bound += 3; break;
        case 4: s.allied += 2; break;
        case 3: s.peace += 1; break;
        default: break;
      }
    }
  }
  if (parts) *parts = s;
  return s.own + s.bound + s.allied + s.peace + s.special;
}

int ArtifactScore(int r) {
  if (!map_realm_in_play(r)) return 0;
  ItemService& it = items();
  struct Artifact {
    int kind, value;
  };
  static const Artifact kArtifacts[5] = {{399, 50}, {396, 20}, {389, 20}, {383, 10}, {442, 100}};
  bool counted[5] = {};
  int score = 0;
  for (int g = 1; g <= LAST_REGENT; ++g) {
    if (RegentRealm(g) != r || regents[g].led_unit <= 0) continue;
    const SavedCharacter* c = StoredCharacter(g);
    if (!c) continue;
    for (const InventoryItem& item : CharacterItems(g)) {
      const int kind = it.CatalogueThingKind(item.row);
      for (int a = 0; a < 5; ++a)
        if (!counted[a] && kind == kArtifacts[a].kind) {
          counted[a] = true;
          score += kArtifacts[a].value;
        }
      const int cls = it.CatalogueRowClass(item.row);
      if ((cls == 1 || cls == 7) && it.ThingKindScores(kind)) score += 10;
    }
  }
  return score;
}

int RealmScore(int r) { return static_cast<int16_t>(ProvinceScore(r) + ArtifactScore(r)); }

namespace dv {
void reset_arrival_state() {
  BattleResult = {};
  BattleResultPending = 0;
  BattleChoice = 0;
  fBattleChoiceWait = fBattleResultWait = 0;
  ArrivalSyncIndex = 0;
  fFieldBattleStarted = 0;
  fTutorialBattle = 0;
}
}  // namespace dv
