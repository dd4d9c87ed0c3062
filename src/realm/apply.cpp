// The buttons of the action menu (Cancel, Act, Done), the forced end of a
// timed action turn, and the effects applied when an action is confirmed:
// roads and musters on Act; declarations of war with their spread through
// the realms that stand with either side, castles, recruits, the choice of
// the acting regent and the realm spells on Done.
#include <algorithm>
#include <vector>

#include "domain/domain_screen.h"
#include "gamestate/domain_turn.h"
#include "gamestate/events.h"
#include "gamestate/multimap.h"
#include "gamestate/province_rules.h"
#include "gamestate/records.h"
#include "gamestate/units.h"
#include "platform/app.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/random.h"
#include "platform/services/net_session.h"
#include "platform/services/sound.h"
#include "platform/timers.h"
#include "realm/actions.h"
#include "realm/diplomacy.h"
#include "realm/option_panels.h"
#include "realm/realm_helpers.h"
#include "ui/menu.h"

namespace {
// The bounds are tested before realm[r] is read. Realm 0 counts as nobody here, and realms from
// MATRIX_COLUMNS up have no column in the relation tables, so the relation web leaves them out.
bool matrix_realm_in_play(int r) { return r >= 1 && r < MATRIX_COLUMNS && realm[r].in_play(); }

void publish_province(int p, int field, int value) {
  if (p >= 1 && p <= LAST_PROVINCE) PublishMapField(MAP_PROVINCE, field, p, value, 1);
}

// The neighbour behind link i of p that the spell panel flagged; 0 none.
int flagged_neighbour(int p, int i) {
  // TargetFlags runs parallel to the province's links, so flag i speaks for link i. Only the value
  // 1 counts as chosen; an empty link gives 0, which callers use as "skip".
  if (p < 1 || p > LAST_PROVINCE || i < 0 || i >= PROVINCE_LINKS || TargetFlags[i] != 1) return 0;
  const int q = province[p].links[i].province;
  return q >= 1 && q <= LAST_PROVINCE ? q : 0;
}

void hostile(int victim) {
  // Owner 0 means nobody, so an act against an unowned province or holding offends no one. Callers
  // can pass an owner without testing it first.
  if (victim > 0) MarkHostileAct(victim, HomeRealm, 1);
}
void goodwill(int r) {
  if (r > 0) ImproveRegard(r, HomeRealm, 1);
}

// The first holding of p whose kind lies in lo..hi; 0 none.
int first_holding_of(int p, int lo, int hi) {
  int found = 0;
  MarkProvinceHoldings(p);
  // The walk can't be stopped early, so the test on found keeps the first match and lets later
  // ones go by. Holdings without an owner are passed over.
  ForEachProvinceHolding(p, [&](int h) {
    const int k = static_cast<int>(places[h].kind());
    if (!found && k >= lo && k <= hi && places[h].owner() != 0) found = h;
  });
  return found;
}

void lower_level(int p) {
  // The level stops at 0. It is published before the clamp, so that the holdings are fitted to the
  // lowered level and not to the old one.
  publish_province(p, PF_LEVEL, std::max(0, static_cast<int>(province[p].level()) - 1));
  ClampHoldingLevels(p, 1);
}

// Loyalty moved by one step inside its field: +1 for choice 2, -1 for 3.
void move_loyalty(int p, int choice, int towards) {
  if (choice == 2) goodwill(towards);
  if (choice == 3) hostile(towards);
  if (choice != 2 && choice != 3) return;
  // The owner's regard has already been changed above, even if loyalty is at its limit: with
  // loyalty 3 and choice 2 the sum 4 is clamped back to 3, but the goodwill stays.
  const int l = static_cast<int>(province[p].loyalty()) + (choice == 2 ? 1 : -1);
  publish_province(p, PF_LOYALTY, std::clamp(l, 0, 3));
}

// Scales a 15-bit random number to 0..n-1: for n = 10 the largest draw, 32767, gives 327670 >> 15
// = 9.
int rand_n(int n) { return (game_rand() * n) >> 15; }

bool held_by_player(int r) { return r == HomeRealm || (r >= 0 && r < REALM_COUNT && realm[r].player_held()); }
// Relations have a direction: this asks for a's level towards b, which may differ from b's towards
// a.
bool stands_with(int a, int b) { return RelationLevel(a, b) >= 4; }

// Ranks the tie between r and a from 0 to 4, the first match winning. Level 5 from r towards a
// gives 4; otherwise the level from a towards r decides, 5, 4 and 3 giving 3, 2 and 1. A level of
// 4 from r alone therefore counts for nothing here.
int bond(int r, int a) {
  if (RelationLevel(r, a) == 5) return 4;
  switch (RelationLevel(a, r)) {
    case 5: return 3;
    case 4: return 2;
    case 3: return 1;
    default: return 0;
  }
}

void set_level(int a, int b, int value, int send) {
  // The first index may be any realm, the second only one with a matrix column, so the two limits
  // differ. Pairs outside them are dropped without a word.
  if (a >= 0 && a < REALM_COUNT && b >= 0 && b < MATRIX_COLUMNS) PublishMapField(MAP_STATUS, a, b, value, send);
}
// The regard and pair changes of a declaration go out as its levels do:
// from the player's machine for the player's declaration; a computer
// realm's declaration is worked out alike on every machine, and values sent
// from each would land on the others after their own later changes (a
// regard lowered twice, a pair cleared again).
void lower_regard(int a, int b, int by, int send) {
  if (a < 0 || a >= REALM_COUNT || b < 0 || b >= MATRIX_COLUMNS) return;
  PublishMapField(MAP_REACTION, a, b, std::max(0, RealmReaction[a][b] - by), send);
}
void clear_pair(int a, int b, int send) {
  PublishMapField(MAP_PAIR, a, b, 0, send);
  PublishMapField(MAP_PAIR, b, a, 0, send);
}

void musters() {
  const int p = ActionProvince;
  int requested = 0;
  // Summed before the loop below, which counts the picks down as units are made.
  for (int t = 1; t <= 26; ++t) requested += ProvincePicks[t][1];
  int made_gold = 0;
  bool made_26 = false;
  bool stopped = false;
  for (int t = 1; t <= 26 && !stopped; ++t) {
    while (ProvincePicks[t][1] > 0) {
      // A result below 1 means no unit was made. The pick is counted down only after a success, so
      // the loop can't charge for a unit that doesn't exist.
      const int u = CreateUnit(p, t, 0, HomeRealm, 1);
      if (u < 1) {
        // No unit record is free: the muster ends here.
        stopped = true;
        break;
      }
      // A unit made costs its type's gold; type 26 costs 1 however many.
      if (t != 26)
        made_gold += UnitTypeGoldCost[t];
      else if (!made_26)
        made_gold += 1;
      made_26 = made_26 || t == 26;
      --ProvincePicks[t][1];
      // The count is held at 15, however many units are mustered.
      publish_province(p, PF_MUSTER_COUNT, std::min(15, static_cast<int>(province[p].muster_count()) + 1));
      if (t == 26) Type26Mustered = 1;
    }
  }
  // Cut short by a full unit table: the action's own cost and the units
  // made are paid for, not the units asked for.
  if (stopped && requested > 0) ActionGoldCost = static_cast<decltype(ActionGoldCost)>(std::max(0, ActionGoldCost - ExtraGold + made_gold));
}

void build_road() {
  const int a = ActionTarget, b = ActionProvince;
  if (a < 1 || a > LAST_PROVINCE || b < 1 || b > LAST_PROVINCE) return;
  // A road is marked on both provinces, each on its own link to the other, so this loop and the
  // next belong together. PF_LINK1 + k relies on the link fields being numbered in a row.
  // Provinces that don't border each other match no link, and nothing changes.
  for (int k = 0; k < PROVINCE_LINKS; ++k)
    if (province[a].links[k].province == b) publish_province(a, PF_LINK1 + k, 9);
  for (int k = 0; k < PROVINCE_LINKS; ++k)
    if (province[b].links[k].province == a) publish_province(b, PF_LINK1 + k, 9);
}

void declare_war() {
  const int t = ActionTarget;
  PublishMapField(MAP_HANDSHAKE, HS_NEVER_DECLARED_WAR, 0, 0, 1);
  // Read before UpdateRelationWeb, which overwrites this level. Turning on a realm at level 3 or
  // more costs regard with all other realms, each by its own draw of 5 + 0..4, so by 5 to 9.
  if (RelationLevel(HomeRealm, t) >= 3)
    for (int r = 1; r < REALM_COUNT; ++r)
      if (r != HomeRealm) lower_regard(r, HomeRealm, 5 + ((game_rand() * 5) >> 15), 1);
  UpdateRelationWeb(HomeRealm, t, 1);
  SoundService& s = sound();
  s.wait_ticks(5);
  play(8200);
  s.wait_ticks(30);
  play(8080);
  s.wait_ticks(40);
}

void build_castles() {
  for (int p = 1; p <= LAST_PROVINCE; ++p) {
    // ProvincePicks is indexed by province here, with the levels to add in column 0; musters
    // indexes the same table by unit type. The meaning depends on the action that filled it.
    const int add = ProvincePicks[p][0];
    if (!add) continue;
    const int h = first_holding_of(p, SYM_CASTLE, SYM_CASTLE);
    const int level = h ? static_cast<int>(places[h].level()) : 0;
    if (h && level > 0) {
      // A standing castle doesn't gain its level at once: ROUTE1 takes the level to reach, and
      // ROUTE2 packs the present level with the second pick. Level 2 with 1 added and a pick of 3
      // stores 3 and 2 * 8 + 3 = 19, so the pick must stay in 0..7 to remain separable.
      SetMapField(MAP_HOLDING, HF_ROUTE1, h, level + add);
      SetMapField(MAP_HOLDING, HF_ROUTE2, h, level * 8 + ProvincePicks[p][1]);
      // SetMapField is used for both fields, so the other machines get the whole holding record in
      // one message, once both are set.
      if (net_session().IsMultiPlayerGame()) net_session().SendRealmAction(h, places[h]);
    } else {
      CreateHolding(4, add, ProvincePicks[p][1], p, HomeRealm, 1);
    }
  }
}

void recruit_regent() {
  const int g = ActionSelection;
  if (ActionTarget == 0) return;
  if (g < 1 || g > LAST_REGENT || regents[g].led_unit > 0) {
    play(32356);
    return;
  }
  // The shared recruiting lock is regent record 0's led-unit field; another
  // machine frees it through a message, so the wait takes the messages in.
  NetSession& net = net_session();
  // The wait ends when the lock is free, after 180 ticks, or when the game is quitting, so a lock
  // that is never released can't hang this machine.
  const uint32_t until = get_ticks() + 180;
  net.LookForMessages();
  while (regents[0].led_unit > 0 && get_ticks() < until && !fQuitting) {
    sound().wait_ticks(1);
    net.LookForMessages();
  }
  if (regents[0].led_unit > 0) {
    play(32356);
    return;
  }
  PublishMapField(MAP_REGENT, GF_LED_UNIT, 0, g, 1);
  // The regent was free at the top, but another machine may have recruited him during the wait.
  // The test is repeated under the lock, and the lock is given back on this way out too.
  if (regents[g].led_unit > 0) {
    PublishMapField(MAP_REGENT, GF_LED_UNIT, 0, 0, 1);
    play(32356);
    return;
  }
  const int u = CreateUnit(ActionProvince, regents[g].icon, ActionTarget, HomeRealm, 1);
  // Written while the lock is still held, so that the next machine to take it already sees the
  // regent as engaged. If no unit was made he is stored as free.
  PublishMapField(MAP_REGENT, GF_LED_UNIT, g, u > 0 ? u : 0, 1);
  PublishMapField(MAP_REGENT, GF_LED_UNIT, 0, 0, 1);
  if (u > 0) PublishMapField(MAP_REGENT, GF_LED_UNIT, g, u, 1);
  AdvanceActionTurn();
}

// The press of a menu button: drawn shifted for 4 ticks.
void press(int item) {
  // Without a mouse press, as when the action comes from elsewhere, nothing is drawn and no time
  // is spent.
  if (!fMouseClick && iMouseButton == 0) return;
  SetItemPressed(MENU_ACTION, item, 1);
  DrawMenus();
  present_frame();
  wait_ticks(4);
  SetItemPressed(MENU_ACTION, item, 0);
  DrawMenus();
  present_frame();
}

}  // namespace

intptr_t CancelAction(intptr_t, intptr_t) {
  // ActOnAction clears CancelEnabled, so an action can't be withdrawn once its effects, such as
  // mustered units, are on the map.
  if (!CancelEnabled) return 0;
  press(2);
  if (ActionCode == ACTION_RECRUIT) ++MusterRefresh;
  CloseActionMenu();
  ActingCharacterState = 0;
  ActingRegent = ruling_regent();
  ResumeRoundClock();
  return 0;
}

void ForceEndActionTurn() {
  // Switched off first, so that ApplyAction refuses to run while the turn is being closed.
  DoneEnabled = 0;
  // An open pass question is answered as a pass; the turn moves on once.
  const int32_t turn = ActionTurn;
  if (IsMenuOpen(MENU_PASS)) PassAction(0, 0);
  if (ActionCode == ACTION_RECRUIT) ++MusterRefresh;
  // Moves on only if the pass above hasn't done so already, and never beyond 4: from turn 2 it
  // ends at 3 either way.
  if (ActionTurn == turn) ActionTurn = std::min(ActionTurn + 1, 4);
  LastActionTurn = static_cast<int16_t>(ActionTurn);
  if (IsMenuOpen(MENU_ACTION)) CloseActionMenu();
  CloseOthersActionScreens();
  ActingCharacterState = 0;
  ActingRegent = ruling_regent();
  fDomainRedraw = 1;
}

intptr_t ActOnAction(intptr_t, intptr_t) {
  if (!SelectionCount) return 0;
  press(3);
  if (!ProcessGoldAndRegency(1)) return 0;
  PauseRoundClock();
  // The first check covers the action's own cost. These two actions add ExtraGold and are checked
  // again; a refusal takes the sum off again, so that a second press doesn't add it twice.
  // ExtraGold is cleared only after musters, which needs it to work out a muster cut short.
  if (ActionCode == ACTION_MUSTER || ActionCode == ACTION_ROAD) {
    ActionGoldCost += ExtraGold;
    if (!ProcessGoldAndRegency(1)) {
      ActionGoldCost -= ExtraGold;
      return 0;
    }
    if (ActionCode == ACTION_MUSTER && ActionProvince) musters();
    if (ActionCode == ACTION_ROAD) build_road();
    ExtraGold = 0;
    ActionTarget = 0;
    ActionProvince = 0;
  }
  CancelEnabled = 0;
  SelectionCount = 0;
  DoneEnabled = 1;
  RollToPerform = OppositionRoll = 0;
  return 0;
}

intptr_t ApplyAction(intptr_t, intptr_t) {
  if (!DoneEnabled) return 0;
  if (tRoundStart != 0) tRoundStart += 60;
  press(4);
  MusterRefresh = 0;
  ResumeRoundClock();
  const int code = ActionCode;
  const bool paid = ProcessGoldAndRegency(2) != 0;
  // These actions go on even when the payment step returns 0; the others stop and leave the menu
  // open. The range test relies on the codes from ACTION_LOYALTY to ACTION_SOURCE_LINK being
  // numbered in a row.
  const bool panel_applied = (code >= ACTION_LOYALTY && code <= ACTION_SOURCE_LINK) || code == ACTION_PASS ||
                             code == ACTION_CLAIM || code == ACTION_RULE || code == ACTION_TRADE_ROUTE;
  if (!paid && !panel_applied) return 0;
  switch (code) {
    case ACTION_LOYALTY:
    case ACTION_CONTEST_HOLDING:
    case ACTION_CREATE_HOLDING:
    case ACTION_DIPLOMACY:
    case ACTION_INVESTIGATE:
    case ACTION_SOURCE_LINK:
    case ACTION_CLAIM:
    case ACTION_RULE:
    case ACTION_TRADE_ROUTE: AdvanceActionTurn(); break;
    case ACTION_DECLARE_WAR:
      declare_war();
      AdvanceActionTurn();
      break;
    case ACTION_CASTLE:
      build_castles();
      AdvanceActionTurn();
      break;
    case ACTION_RECRUIT: recruit_regent(); break;
    case ACTION_CHOOSE_REGENT:
      ActingRegent = ActionTarget;
      ActingCharacterState = 1;
      break;
    case ACTION_REALM_SPELL:
      ApplyRealmSpell();
      AdvanceActionTurn();
      break;
    default: break;
  }
  // A chosen regent serves for one action. Choosing him sets state 1 without using up the turn;
  // the next action applied hands back to the ruling regent and sets state 2.
  if (ActingCharacterState == 1 && code != ACTION_CHOOSE_REGENT) {
    ActingRegent = ruling_regent();
    ActingCharacterState = 2;
  }
  CloseActionMenu();
  return 0;
}

void ApplyRealmSpell() {
  if (!home_valid()) return;
  const int p = ActionProvince, t = ActionTarget, H = HomeRealm;
  const bool has_p = p >= 1 && p <= LAST_PROVINCE;
  switch (ActionSelection) {
    case 193: {
      if (!has_p) return;
      lower_level(p);
      hostile(t);
      for (int i = 0; i < PROVINCE_LINKS; ++i)
        if (const int q = flagged_neighbour(p, i)) {
          lower_level(q);
          hostile(owner_of(q));
        }
      PostDomainEvent(36, 1, p, static_cast<int>(province[p].level()));
      break;
    }
    case 194: {
      if (!has_p) return;
      // Slot 7 holds the choice for the target province itself, while slot i holds the one for the
      // neighbour behind link i.
      const int k = ProvincePicks[7][0];
      move_loyalty(p, k, t);
      for (int i = 0; i < PROVINCE_LINKS; ++i)
        if (const int q = flagged_neighbour(p, i)) move_loyalty(q, ProvincePicks[i][0], owner_of(q));
      PostDomainEvent(37, k == 3, p, static_cast<int>(province[p].loyalty()));
      break;
    }
    case 195:
    case 207:
      if (!has_p) return;
      publish_province(p, PF_SPELL2, std::clamp(PickCounter, 0, 7));
      // The field holds six bits: the low six of the regency put in.
      publish_province(p, PF_WARD_REALM, ExtraAmount & 63);
      publish_province(p, PF_WARD, 0);
      PostDomainEvent(49, p, 0, 0);
      break;
    case 196:
      if (!has_p) return;
      hostile(t);
      CreateUnit(p, 26, 0, H, 1);
      PostDomainEvent(38, p, 0, 0);
      break;
    case 197: {
      if (!has_p) return;
      // Units are gathered first and deleted afterwards, because deleting them during the walk
      // would change the stacks being walked.
      std::vector<int> doomed;
      int index = 0, counted = 0;
      // The limit of 12 is tested between stacks only: with 11 counted, a stack of 4 is still
      // taken whole, up to 15. The index must advance for each unit, flagged or not, to stay in
      // step with TargetFlags.
      for (int u = 1; u < MAX_UNITS && counted < 12; ++u) {
        const UnitRecord& head = units[u];
        const int r = static_cast<int>(head.Realm());
        if (head.not_head() || r == 0 || r == H || static_cast<int>(head.province()) != p) continue;
        if (r < MATRIX_COLUMNS && !realm[r].in_play()) continue;
        ForEachStackUnit(u, [&](int m) {
          ++counted;
          if (index < 16 && TargetFlags[index]) {
            hostile(static_cast<int>(units[m].Realm()));
            const int icon = static_cast<int>(units[m].Icon());
            // A flagged unit with icon 60 or 62 is not deleted, yet its realm has already been
            // offended.
            if (icon != 60 && icon != 62) doomed.push_back(m);
          }
          ++index;
        });
      }
      for (int m : doomed) DeleteUnit(m, 1, 1);
      PostDomainEvent(39, static_cast<int>(doomed.size()), p, 0);
      break;
    }
    case 198: {
      if (!has_p) return;
      // Only a castle or a special site is changed; without one nothing is.
      const int h = first_holding_of(p, SYM_CASTLE, SYM_SPECIAL3);
      if (!h) return;
      hostile(static_cast<int>(places[h].owner()));
      const int level = std::clamp(static_cast<int>(places[h].level()) + PickCounter, 0, 15);
      PublishMapField(MAP_HOLDING, HF_LEVEL, h, level, 1);
      // A castle's map symbol follows its new level.
      if (static_cast<int>(places[h].kind()) == SYM_CASTLE)
        PublishMapField(MAP_HOLDING, HF_SYMBOL, h, SYM_CASTLE + std::min(level, 7) / 2, 1);
      if (level == 0) {
        RemoveHolding(p, h, 1);
        PostDomainEvent(40, p, 0, 0);
      } else {
        PostDomainEvent(41, p, level, 0);
      }
      break;
    }
    case 200: {
      if (!has_p) return;
      bool created = false;
      if (TargetFlags[1]) {
        hostile(t);
        created = CreateHolding(5, 0, 0, p, H, 1) != 0;
      }
      // One step serves both choices: a holding created above is passed level 0 and the tower
      // found here is then raised by one. A castle is raised only if there is no tower and none
      // was just created.
      if (TargetFlags[0] || TargetFlags[1]) {
        int h = first_holding_of(p, SYM_TOWER, SYM_TOWER);
        if (!h && !created) h = first_holding_of(p, SYM_CASTLE, SYM_CASTLE);
        if (h) PublishMapField(MAP_HOLDING, HF_LEVEL, h, std::min(15, static_cast<int>(places[h].level()) + 1), 1);
      }
      break;
    }
    case 201: {
      if (!has_p) return;
      static const int types[4] = {20, 22, 23, 26};
      int count = 0;
      for (int i = 0; i < 4; ++i)
        if (TargetFlags[i]) {
          hostile(t);
          if (CreateUnit(p, types[i], 0, H, 1) > 0) ++count;
        }
      PostDomainEvent(42, count, p, 0);
      break;
    }
    case 202:
      // ActionUnit holds the destination province here, not a unit; the units to move are in
      // UnitList.
      if (ActionUnit >= 1 && ActionUnit <= LAST_PROVINCE)
        for (int32_t u : UnitList)
          if (LiveUnit(u)) TransportUnit(u, ActionUnit, 1);
      PostDomainEvent(43, p, ActionUnit, 0);
      break;
    case 203: {
      if (!has_p) return;
      auto ward = [&](int q) {
        publish_province(q, PF_WARD, 2);
        publish_province(q, PF_WARD_REALM, H);
        publish_province(q, PF_SPELL2, 0);
      };
      // Unlike the loops of the other spells, this one ends at the first empty link.
      for (int i = 0; i < PROVINCE_LINKS && province[p].links[i].province != 0; ++i)
        if (const int q = flagged_neighbour(p, i)) {
          ward(q);
          hostile(owner_of(q));
        }
      ward(p);
      hostile(t);
      PostDomainEvent(46, p, 0, 0);
      break;
    }
    case 204:
    case 206: {
      if (!has_p) return;
      const bool bless = ActionSelection == 204;
      auto touch = [&](int q, int towards) {
        // The two marks cancel out: blessing a blighted province only removes the blight, and a
        // second blessing is needed to set the mark to 2. Blighting works the same way in reverse.
        const int undo = bless ? PF_BLIGHTED : PF_BLESSED, set = bless ? PF_BLESSED : PF_BLIGHTED;
        const bool other = bless ? province[q].blighted() != 0 : province[q].blessed() != 0;
        publish_province(q, other ? undo : set, other ? 0 : 2);
        if (bless)
          goodwill(towards);
        else
          hostile(towards);
      };
      for (int i = 0; i < PROVINCE_LINKS; ++i)
        if (const int q = flagged_neighbour(p, i)) touch(q, owner_of(q));
      touch(p, t);
      PostDomainEvent(bless ? 44 : 45, p, 0, 0);
      break;
    }
    case 205: {
      int count = 0;
      for (int s = 0; s < 12; ++s) {
        const int u = UnitList[s];
        if (!LiveUnit(u)) continue;
        PublishMapField(MAP_UNIT, UF_ACTED, u, 1, 1);
        goodwill(static_cast<int>(units[u].Realm()));
        ++count;
      }
      PostDomainEvent(48, count, p, 0);
      break;
    }
    case 208:
      if (!has_p) return;
      for (int i = 0; i < PROVINCE_LINKS; ++i)
        if (const int q = flagged_neighbour(p, i)) publish_province(q, PF_HONEST, 2);
      publish_province(p, PF_HONEST, 2);
      PostDomainEvent(47, p, 0, 0);
      break;
    default: break;
  }
}

// Spreads A's declaration against B in two passes: first A and the computer realms that stand with
// it turn on B, then the computer realms that stand with B turn on A. F is handed on as the send
// flag, and with F 0 events go only to this machine's own realm. In that case each machine works
// the result out for itself, so a random draw placed under a HomeRealm test would make them
// differ.
void UpdateRelationWeb(int A, int B, int F) {
  if (A < 1 || A >= MATRIX_COLUMNS || B < 1 || B >= MATRIX_COLUMNS) return;
  if (F || B == HomeRealm) PostRealmEvent(B, 1083, A, 0, 0);
  // Counted before the pass below changes any level. If A is the home realm, up to 4 joining
  // realms are reported one by one; from 5 on a single event 1104 stands for them all.
  int count = 0;
  for (int r = 1; r < MATRIX_COLUMNS; ++r)
    if (matrix_realm_in_play(r) && r != B && !held_by_player(r) && stands_with(r, A) && !stands_with(r, B)) ++count;
  if (A == HomeRealm && count > 4) PostDomainEvent(1104, B, 0, 0);
  for (int r = 1; r < MATRIX_COLUMNS; ++r) {
    if (!matrix_realm_in_play(r) || r == B) continue;
    const bool computer = !held_by_player(r);
    if (computer && !(stands_with(r, A) && !stands_with(r, B))) continue;
    // Taken before any level is changed. The small f is the strength of the tie and picks the
    // message; the capital F decides on sending.
    const int f = bond(r, A);
    if (computer || r == A) {
      clear_pair(r, B, F);
      if (A == HomeRealm && r != HomeRealm && count < 5) PostDomainEvent(1099, f < 3 ? f : 7 - f, r, B);
      if (B == HomeRealm && r != A && RelationLevel(r, B) != 1) PostRealmEvent(B, 1102, r, 0, 0);
      set_level(r, B, RealmsBorder(r, B) ? 65 : 1, F);
      if (RelationLevel(B, r) != 1) {
        lower_regard(r, B, 5 * RealmPairMatrix[B][r], F);
        // Even with a pair value of 0, B's regard for r falls by rand_n(10) + 5, that is by 5 to
        // 14.
        lower_regard(B, r, rand_n(10) + 5 * RealmPairMatrix[r][B] + 5, F);
        set_level(B, r, 2, F);
      }
    } else if (RelationLevel(B, A) == 1 && RelationLevel(r, B) != 1 && (F || r == HomeRealm) && f > 0) {
      // A realm held by another player is not drawn in: it gets an event carrying the strength of
      // its tie, and its relations stay as they are.
      PostRealmEvent(r, 1084, B, f, A);
    }
  }
  // The friends of a B held by a player don't turn on A by themselves; the second pass is for a
  // computer B only.
  if (held_by_player(B)) return;
  if (A == HomeRealm && RelationLevel(B, HomeRealm) != 1) PostDomainEvent(1083, B, 0, 0);
  for (int r = 1; r < MATRIX_COLUMNS; ++r) {
    if (!matrix_realm_in_play(r) || r == A || !stands_with(r, B) || stands_with(r, A)) continue;
    if (held_by_player(r)) {
      if (F || r == HomeRealm) {
        const int e = bond(r, B);
        if (e > 0) PostRealmEvent(r, 1084, A, e, B);
      }
      continue;
    }
    if (A == HomeRealm && r != B && RelationLevel(r, HomeRealm) != 1) PostDomainEvent(1102, r, 0, 0);
    set_level(r, A, RealmsBorder(r, A) ? 65 : 1, F);
    lower_regard(r, A, 5 * RealmPairMatrix[A][r], F);
    lower_regard(A, r, rand_n(10) + 5 * RealmPairMatrix[r][A] + 5, F);
    clear_pair(r, A, F);
    // Only this reset depends on A's level towards r. Both regards above fall in any case, whereas
    // the first pass puts the matching changes under the test.
    if (RelationLevel(A, r) != 1) set_level(A, r, 2, F);
  }
}
