// The end of a domain turn: province counters run down, armies mark
// provinces occupied or contested, loyalty moves, castles decay, the victory
// score is tested, regard between realms drifts, and a new adventure site may
// appear.
#include <algorithm>

#include "gamestate/admin.h"
#include "gamestate/arrival.h"
#include "gamestate/gamestate_helpers.h"
#include "gamestate/adventure_sites.h"
#include "gamestate/charstore.h"
#include "gamestate/domain_view.h"
#include "gamestate/domain_turn.h"
#include "gamestate/events.h"
#include "gamestate/multimap.h"
#include "gamestate/province_rules.h"
#include "gamestate/random_events.h"
#include "gamestate/records.h"
#include "gamestate/savegame.h"
#include "gamestate/units.h"
#include "platform/random.h"
#include "platform/services/net_session.h"
#include "platform/services/front_end.h"
#include "platform/timers.h"

int16_t iRealmScore = 0;
int32_t iVictoryScore = 300;
// Latch: set when the score first passes iVictoryScore, so that later turns with a higher score do
// not open the screen again.
int32_t fKeepPlayingShown = 0;
// Both tables are indexed by tax_index. TaxLoyaltyStep is the usual change; TaxLoyaltyFall
// replaces it where too little law or too few units back the realm, so even the middle tax then
// costs loyalty.
const int8_t TaxLoyaltyStep[3] = {1, 0, -1};
const int8_t TaxLoyaltyFall[3] = {1, -1, -2};
// Scratch by province, shared with the realm AI's move search: here the
// realm of the last stack seen in the province.
uint8_t ProvinceMarks[PROVINCE_COUNT];

namespace {

// Byte offset in a stored character's record; favour_of_owner reads it as signed, so favour can be
// negative.
constexpr int CHAR_FAVOUR = 44;

// TaxLevel is a two-bit field and can hold 3, one past the end of the three-entry tax tables, so
// it stops at 2.
int tax_index(const ProvinceRecord& p) { return std::min<int>(static_cast<int>(p.TaxLevel()), 2); }

int favour_of_owner(int p) {
  const int owner = static_cast<int>(province[p].owner());
  if (owner <= 0 || owner >= REALM_COUNT) return 0;
  const int g = static_cast<int>(realm[owner].regent());
  const SavedCharacter* c = g < REGENT_COUNT ? StoredCharacter(g) : nullptr;
  return c ? static_cast<int8_t>(c->record[CHAR_FAVOUR]) : 0;
}
// Tells an owner whose character has favour 0 from one with no stored character, which
// favour_of_owner alone cannot do as both give 0.
bool owner_has_character(int p) {
  const int owner = static_cast<int>(province[p].owner());
  if (owner <= 0 || owner >= REALM_COUNT) return false;
  const int g = static_cast<int>(realm[owner].regent());
  return g < REGENT_COUNT && StoredCharacter(g) != nullptr;
}

// These realms' regard does not rise by drift, in either direction of the pair; it can still fall.
bool never_gains(int r) { return r == 15 || r == 17 || r == 19 || r == 23 || r == 24 || r == 26 || r == 29; }

// Has to run before scan_armies, because it clears the contested, realm2 and ProvinceMarks values
// which that pass builds up again from nothing.
void run_down_counters() {
  for (int p = 1; p <= LAST_PROVINCE; ++p) {
    service_timers();
    ProvinceRecord& pr = province[p];
    const bool c = owner_has_character(p);
    const int favour = c ? favour_of_owner(p) : 0;
    if (pr.blessed() != 0) pr.set_blessed(pr.blessed() - 1);
    // Tested after the countdown, so a favoured owner keeps the blessing: a counter at 1 drops to
    // 0 and is set back to 1 in the same pass. The final 0 keeps the write on this machine. Blight
    // works the same way for negative favour.
    if (c && favour > 0 && pr.blessed() == 0) PublishMapField(MAP_PROVINCE, PF_BLESSED, p, 1, 0);
    if (pr.blighted() != 0) pr.set_blighted(pr.blighted() - 1);
    if (c && favour < 0 && pr.blighted() == 0) PublishMapField(MAP_PROVINCE, PF_BLIGHTED, p, 1, 0);
    if (pr.ward() != 0) pr.set_ward(pr.ward() - 1);
    if (pr.honest() != 0) pr.set_honest(pr.honest() - 1);
    if (pr.spell2() != 0) pr.set_spell2(pr.spell2() - 1);
    pr.set_contested(0);
    pr.set_realm2(0);
    pr.set_muster_count(0);
    ProvinceMarks[p] = 0;
  }
  ProvinceMarks[0] = 0;
}

// Walks the stack heads once in unit order. Each is compared with the province's owner and with
// the realm of the last head seen there, not with all earlier ones, so the outcome depends on the
// order of the units.
void scan_armies() {
  for (int u = 1; u < MAX_UNITS; ++u) {
    const UnitRecord& x = units[u];
    const int r = static_cast<int>(x.Realm());
    if (r == 0 || x.not_head()) continue;
    const int p = static_cast<int>(x.province());
    if (p < 1 || p > LAST_PROVINCE) continue;
    ProvinceRecord& pr = province[p];
    if (ForeignCastleInProvince(p, r)) {
      pr.set_contested(1);
      pr.set_realm2(0);
    } else if (ProvinceMarks[p] != 0 && !EndTurnAtPeace(ProvinceMarks[p], r)) {
      // Two realms not at peace stand here, so nobody occupies the province: a realm2 set by the
      // earlier stack is wiped.
      pr.set_contested(1);
      pr.set_realm2(0);
    } else if (!EndTurnAtPeace(static_cast<int>(pr.owner()), r)) {
      // A hostile stack with no rival occupies the province; LoyaltyStep later reads realm2 as the
      // occupier.
      pr.set_realm2(static_cast<uint32_t>(r));
    }
    ProvinceMarks[p] = static_cast<uint8_t>(r);
  }
}

// Takes in provinces the realm occupies as well as those it owns, which is why scan_armies must
// have set realm2 first.
void loyalty_for_home(bool events) {
  if (HomeRealm < 1) return;  // no realm played: no province is the home realm's
  for (int p = 1; p <= LAST_PROVINCE; ++p) {
    const ProvinceRecord& pr = province[p];
    if (static_cast<int>(pr.owner()) == HomeRealm || static_cast<int>(pr.realm2()) == HomeRealm)
      LoyaltyStep(p, true, events);
  }
}

// Handles each ordered pair, a's regard for b apart from b's for a, but writes a change of status
// to both sides. The mirrored pair, if it comes later in the pass, already sees the new status.
void relation_drift() {
  for (int a = 0; a < MATRIX_COLUMNS; ++a) {
    for (int b = 0; b < MATRIX_COLUMNS; ++b) {
      if (a == b) {
        RealmReaction[a][a] = 99;
        RealmStatus[a][a] = 4;
        continue;
      }
      // The low four bits are the status; bit 0x80 is a separate flag that makes regard fall by 1
      // to 5 every turn. Without it regard rises by 1 to 5 about one turn in fifty.
      const int v = RealmStatus[a][b] & 0x0F;
      int g = RealmReaction[a][b];
      if (RealmStatus[a][b] & 0x80)
        g -= rnd(5) + 1;
      else if (!never_gains(a) && !never_gains(b) && rnd(50) == 0)
        g += rnd(5) + 1;
      if (v == 3 && g < 35) {
        // Storing a plain 2 also clears the 0x80 flag on both sides, so the steady fall ends with
        // the drop. For example, status 3 with regard 36 and a loss of 4 gives 32, under 35, and
        // becomes 2.
        RealmStatus[a][b] = RealmStatus[b][a] = 2;
        if (b == HomeRealm) PostDomainEvent(1080, a, 0, 0);
      } else if (v == 4 && g < 45) {
        RealmStatus[a][b] = RealmStatus[b][a] = 3;
        if (b == HomeRealm) PostDomainEvent(1080, a, 0, 0);
      } else if (v == 5) {
        // While the pair entry is not 0 it props regard up: with n = 5, regard that has sunk to 60
        // is put back to 5 * 3 + 65 = 80. Only a fall straight below 40 gets past this and breaks
        // the status.
        const int n = RealmPairMatrix[b][a];
        if (n != 0 && g >= 40 && g <= 64) g = n * 3 + 65;
        if (g < 40) {
          // Sent to the other machines, unlike the status change below, which is written only
          // here.
          PublishMapField(MAP_PAIR, b, a, 0, 1);
          PublishMapField(MAP_PAIR, a, b, 0, 1);
          RealmStatus[a][b] = RealmStatus[b][a] = 2;
          if (b == HomeRealm) PostDomainEvent(1081, a, 0, 0);
        }
      }
      // Regard is a byte: it stops at both ends instead of wrapping.
      RealmReaction[a][b] = static_cast<uint8_t>(std::clamp(g, 0, 255));
    }
  }
}

}  // namespace

bool EndTurnAtPeace(int a, int b) {
  if (a < 0 || b < 0) return false;
  // Realms outside the matrix have no status to look up, so they are at peace only with
  // themselves.
  if (a >= REALM_COUNT || b >= MATRIX_COLUMNS) return a == b;
  return (RealmStatus[a][b] & 0x0F) >= 3;
}

// Works out the change of loyalty and, with apply, stores it. The return value is the step before
// loyalty is held to 0..3, so it can be larger than the change made. Events 8 and 9 for an
// occupied province are posted even when apply is false.
int LoyaltyStep(int p, bool apply, bool events) {
  if (p < 1 || p > LAST_PROVINCE) return 0;
  const int h = HomeRealm;
  ProvinceIncome(p, SYM_CASTLE);
  const ProvinceRecord& pr = province[p];
  const int tax = tax_index(pr);
  const int second = static_cast<int>(pr.realm2());
  int s = pr.contested() ? 0 : TaxLoyaltyStep[tax];
  if (second != 0) {
    if (events) {
      if (second == h)
        PostDomainEvent(9, p, 0, 0);
      else
        PostDomainEvent(8, second, p, 0);
    }
    s -= 1;
  }
  // Under the home realm's occupation its units hold the province down; otherwise law does. With
  // level 4 and a step of -2, strength 4 lifts it to 0, strength 2 to -1, and strength 1 falls
  // through to the harsher table. Gains are left alone in the first two cases.
  const int k = second == h ? prov_units : prov_law;
  const int L = static_cast<int>(pr.level());
  if (k >= L) {
    if (s < 0) s = std::min(0, s + 2);
  } else if (2 * k >= L) {
    if (s < 0) s += 1;
  } else {
    s = TaxLoyaltyFall[tax] - (second != 0 ? 1 : 0);
  }
  if (!apply) return s;
  const int old = static_cast<int>(pr.loyalty());
  const int now = std::clamp(old + s, 0, 3);
  // Only the crossing to 0 posts the event and marks the province contested; staying at 0 does not
  // repeat it.
  if (now == 0 && old != 0) {
    if (events) PostDomainEvent(tax >= 2 ? 4 : 3, p, 0, 0);
    PublishMapField(MAP_PROVINCE, PF_CONTESTED, p, 1, 0);
  }
  if (now != 0 && old == 0 && events) PostDomainEvent(5, p, 0, 0);
  PublishMapField(MAP_PROVINCE, PF_LOYALTY, p, now, 0);
  if (events && static_cast<int>(pr.owner()) == h && static_cast<int>(pr.realm2()) == h) PostDomainEvent(9, p, 0, 0);
  return s;
}

// The order matters: counters are cleared, armies set contested and realm2, and loyalty then reads
// both.
void EndOfDomainTurn() {
  // The turn's allowances and tallies start again.
  for (int16_t& a : ActionAllowances) a = 0;
  RegencyForUpkeep = 0;
  fTallyDone = 0;
  PillageTotal = 0;
  // Counters run down; the armies are counted.
  run_down_counters();
  scan_armies();
  // Loyalty.
  service_timers();
  if (RulesLevel() != 0) {
    if (!net_session().IsMultiPlayerGame()) {
      if (HomeRealm >= 1) loyalty_for_home(true);
    } else {
      // loyalty_for_home works on HomeRealm, so a network game makes each realm the home realm in
      // turn and then restores the real one. Events are off, or other realms' news would land in
      // this machine's queue.
      const int8_t saved = HomeRealm;
      for (int r = 1; r < MATRIX_COLUMNS; ++r) {
        HomeRealm = static_cast<int8_t>(r);
        loyalty_for_home(false);
      }
      HomeRealm = saved;
    }
  }
  // Units and places are counted; home units are paid in gold again.
  service_timers();
  CountUnitsAndPlaces();
  if (HomeRealm >= 1) {
    for (int u = 1; u < MAX_UNITS; ++u) {
      if (static_cast<int>(units[u].Realm()) != HomeRealm) continue;
      units[u].set_upkeep_regency(0);
      units[u].set_upkeep_gold(1);
    }
  }
  // Castles decay; the home provinces are marked.
  DegradeCastles();
  MarkHomeProvinces();
  fTaxReveal = 0;
  fPanelPressed = 0;
  // Victory.
  if (HomeRealm >= 1) {
    iRealmScore = static_cast<int16_t>(RealmScore(HomeRealm));
    // The score must exceed the limit: 300 is not enough, 301 is.
    if (!fKeepPlayingShown && iRealmScore > iVictoryScore) {
      fKeepPlayingShown = 1;
      front_end().ShowKeepPlaying();
    }
  }
  // Relations drift.
  NextRandSeed("gamemap", 5127);
  relation_drift();
  // Now and then a new adventure site.
  service_timers();
  // One chance in four from turn 2 on. The roll is drawn before the turn is tested, so turn 1 uses
  // up a random number too.
  if (!net_session().IsMultiPlayerGame() && rnd(100) < 25 && iTurn >= 2) NewAdventureSite();
  // The tutorial starts over; the end of the turn shows.
  iTutorialStage = 0;
  iTutorialPage = 0;
  iDomainPhase = DOMAIN_PHASE_END_TURN;
  fDomainRedraw = 1;
}
