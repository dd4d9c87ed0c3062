// dvplay's domain turns: the player who takes every panel's default, the
// observer's turn pieces, the checks --check runs after each frame, and the
// lines a finished or lost turn prints.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "frontend/shows.h"
#include "frontend/gameopt.h"
#include "frontend/main_menu.h"
#include "gamestate/admin.h"
#include "domain/advisors.h"
#include "domain/new_game.h"
#include "domain/save_screens.h"
#include "domain/domain_screen.h"
#include "gamestate/province_rules.h"
#include "domain/domain_phases.h"
#include "gamestate/domain_turn.h"
#include "gamestate/events.h"
#include "gamestate/records.h"
#include "gamestate/savegame.h"
#include "platform/input.h"
#include "gamestate/units.h"
#include "gamestate/multimap.h"
#include "gamestate/validate.h"
#include "net/multiplayer.h"
#include "platform/services/net_session.h"
#include "host/host.h"
#include "platform/app.h"
#include "platform/paths.h"
#include "shell/app.h"
#include "shell/domain_hookup.h"
#include "domain/realm_map.h"
#include "platform/random.h"
#include "realm/actions.h"
#include "realm/ai_tables.h"
#include "realm/diplomacy.h"
#include "platform/input.h"
#include "ui/menu.h"
#include "ui/panels.h"
#include "actors/avatars.h"
#include "battle/battle_commands.h"
#include "battle/battle_scenario.h"
#include "battle/battle_scenario_files.h"
#include "battle/battle_scene.h"
#include "battle/battle_state.h"
#include "battle/grid.h"
#include "engine3d/scene.h"
#include "engine3d/thing_anim.h"
#include "gamestate/arrival.h"
#include "platform/seams.h"
#include "platform/services/domain_screen.h"
#include "platform/services/scenes.h"
#include "field.h"
#include "net_game.h"
#include "net_battle.h"
#include "dvplay.h"

namespace dvplay {

// Answers every waiting panel with its default: the advisors' chamber is
// left, the main panel and any other open menu but the domain screen's own
// are closed.
void auto_respond() {
  if (AdvisorsOpen()) AdvisorButton(11, 0);
  // Offers of other realms are refused.
  while (IsValuePanelOpen(MENU_OFFER) && TopOthersAction()) CloseOfferScreen(0, 0);
  if (fMainPanelShown) ShowMainPanel(0, 0);
  for (int s = 0; s < MAX_OPEN_MENUS; ++s) {
    const int m = OpenMenuSlots[s];
    if (m >= 0 && m != 7) CloseMenu(m);
  }
}

// Plays the administration of the realm in view as a player who takes the panel's
// defaults: Collect, wait for the tax reveal, End. When End finds a debt, the
// player calls in tribute and, if that is not enough, stops paying the army
// and lowers the court, then presses End again.
void auto_administer() {
  if (!fDomainScreen || HomeRealm < 1) return;
  const int phase = iDomainPhase;
  if (phase != DOMAIN_PHASE_ADMIN && (phase < 2 || phase > 5)) return;
  if (IsValuePanelOpen(32)) {
    CallInTribute();
    if (AdminTreasury < 0) {
      for (int u = 1; u < MAX_UNITS; ++u)
        if (static_cast<int>(units[u].Realm()) == HomeRealm) {
          units[u].set_upkeep_gold(0);
          units[u].set_upkeep_regency(0);
        }
      // The court and the occupations go to the other machines, as the
      // panel's buttons send them.
      AdjustCourtLevel(-static_cast<int>(realm[HomeRealm].court()), 0);
      for (int p = 1; p <= LAST_PROVINCE; ++p) {
        province[p].set_upkeep_mark(0);
        if (static_cast<int>(province[p].realm2()) == HomeRealm) ToggleOccupation(p, 0);
      }
    }
    CloseValuePanel(32);
    fDomainRedraw = 1;
    return;
  }
  if (iPanelWidth != iPanelWidthTarget || iStartCountdown != 0 || cntModalMenus != 0) return;
  if (!fTaxReveal && AdminButtonLit[0]) {
    CollectButton(0, 0);
  } else if (fTaxReveal && TaxRevealCount >= TaxRowIndex && !fDomainRedraw) {
    EndTurnButtonHandler(0, 0);
  }
}

// Takes no action in each of the home realm's action turns, as a player who
// presses the pass icon and confirms.
void auto_pass() {
  if (!fDomainScreen || iDomainPhase != DOMAIN_PHASE_MAP || ActionsDoneFlag || cntModalMenus != 0) return;
  if (ActingRealm != HomeRealm || ActionTurn != AIRound || ActionTurn >= 4) return;
  if (PlayerThinking()) return;
  PassAction(0, 0);
}

// Observer mode: no realm is played; every realm in play is the computer's.
void observe() {
  for (int r = 1; r < MATRIX_COLUMNS; ++r) realm[r].set_player_held(0);
  HomeRealm = 0;
}

// With no realm played the phase machine paints nothing and waits; an
// observer runs its turn pieces in the machine's order instead: the start of
// the turn with every realm's administration, the action phase's walks, the
// end of the turn and its advance.
void observer_step() {
  if (!fDomainScreen || cntModalMenus != 0) return;
  switch (iDomainPhase) {
    case DOMAIN_PHASE_START_TURN:
      StartOfDomainTurn();
      ResetToAdministration();
      break;
    case DOMAIN_PHASE_RESUME: ResetToAdministration(); break;
    case DOMAIN_PHASE_ADMIN:
      iDomainPhase = DOMAIN_PHASE_MAP;
      EnterActionPhase();
      break;
    case DOMAIN_PHASE_MAP:
      if (ActionsDoneFlag) {
        EndOfDomainTurn();
      } else {
        // Nobody plays, so no action raises the action turn: each finished
        // walk does, and the next walk runs under the game's action turn.
        const int32_t walk = AIRoundCounter;
        DoNPCAction();
        if (AIRoundCounter != walk && !ActionsDoneFlag && ActionTurn < 4) ++ActionTurn;
      }
      break;
    case DOMAIN_PHASE_END_TURN:
    case DOMAIN_PHASE_REPORT:
      AdvanceTurn();
      CompactEventQueue();
      iDomainPhase = DOMAIN_PHASE_START_TURN;
      break;
    default: break;
  }
}


bool check_realm_turn(WalkWatch& w, std::string* why) {
  ValidateOptions strict;
  strict.strict = true;
  if (!ValidateGameState(why, strict)) return false;
  char buf[160];
  if (RealmOrder[0] != 0) {
    *why = "the realm order's slot 0 is not 0";
    return false;
  }
  // The order is drawn by the administration at the start of a turn: in the
  // action phase it holds every realm in play once (a realm that fell in
  // this turn keeps its slot).
  int seen[MATRIX_COLUMNS] = {};
  for (int i = 1; i < MATRIX_COLUMNS && iDomainPhase == DOMAIN_PHASE_MAP; ++i) {
    const int r = RealmOrder[i];
    if (r == REALM_ORDER_FREE) continue;
    if (r < 1 || r >= MATRIX_COLUMNS || seen[r]++) {
      std::snprintf(buf, sizeof buf, "slot %d of the realm order holds %d", i, r);
      *why = buf;
      return false;
    }
  }
  for (int r = 1; r < MATRIX_COLUMNS && iDomainPhase == DOMAIN_PHASE_MAP; ++r)
    if (realm[r].in_play() && !seen[r]) {
      std::snprintf(buf, sizeof buf, "realm %d in play is missing from the realm order", r);
      *why = buf;
      return false;
    }
  for (int a = 1; a < MATRIX_COLUMNS; ++a)
    for (int b = 1; b < MATRIX_COLUMNS; ++b) {
      const int level = RealmStatus[a][b] & 0x0F;
      if (a != b && realm[a].in_play() && realm[b].in_play() && (level < 1 || level > 5)) {
        std::snprintf(buf, sizeof buf, "relation of %d toward %d has level %d", a, b, level);
        *why = buf;
        return false;
      }
    }
  // Each realm acts at most once in a walk.
  const int64_t round = int64_t{iTurn} * 8 + AIRoundCounter;
  if (round != w.round) {
    w.round = round;
    std::fill(std::begin(w.acted), std::end(w.acted), false);
    w.last_acting = -1;
  }
  const int r = ActingRealm;
  if (iDomainPhase == DOMAIN_PHASE_MAP && r >= 1 && r < MATRIX_COLUMNS && r != w.last_acting &&
      RealmOrderCursor < MATRIX_COLUMNS && RealmOrderCursor > 0 && RealmOrder[RealmOrderCursor] == r) {
    if (w.acted[r]) {
      std::snprintf(buf, sizeof buf, "realm %d acted twice in walk %d", r, static_cast<int>(AIRoundCounter));
      *why = buf;
      return false;
    }
    w.acted[r] = true;
  }
  w.last_acting = r;
  return true;
}

// Every stack head with an icon and every placed holding of a realm in play
// has its map picture: the map and the march skip a record without one.
bool check_pictures(std::string* why) {
  if (!fDomainScreen) return true;
  char buf[160];
  for (int u = 1; u < MAX_UNITS; ++u) {
    const UnitRecord& r = units[u];
    const int owner = static_cast<int>(r.Realm());
    if (owner < 1 || owner >= REALM_COUNT || !realm[owner].in_play() || r.not_head() || r.Icon() == 0) continue;
    if (r.picture < 0) {
      std::snprintf(buf, sizeof buf, "stack head %d of realm %d (icon %d) has no map picture", u, owner,
                    static_cast<int>(r.Icon()));
      *why = buf;
      return false;
    }
  }
  for (int h = 1; h < HOLDING_COUNT; ++h) {
    const HoldingRecord& hr = places[h];
    const int owner = static_cast<int>(hr.owner());
    if (owner < 1 || owner >= REALM_COUNT || !realm[owner].in_play() || hr.kind() == 0 || hr.x == 0) continue;
    if (hr.picture < 0) {
      std::snprintf(buf, sizeof buf, "holding %d of realm %d (kind %d) has no map picture", h, owner,
                    static_cast<int>(hr.kind()));
      *why = buf;
      return false;
    }
  }
  return true;
}

uint64_t fnv_bytes(uint64_t h, const std::vector<uint8_t>& bytes) {
  for (uint8_t b : bytes) {
    h ^= b;
    h *= 1099511628211ull;
  }
  return h;
}

// The game as every machine of a network game holds it: the records
// without what each machine keeps for itself (the home and acting realm,
// the view filters, the admin marks, the hidden bits and map pictures).
uint64_t shared_hash() {
  dv::ByteWriter w;
  w.i32(iTurn);
  // The administration: its first panel, or a panel mode of its own (2..5).
  const bool administering = iDomainPhase == DOMAIN_PHASE_ADMIN || (iDomainPhase >= 2 && iDomainPhase <= 5);
  for (int r = 0; r < REALM_COUNT; ++r) {
    RealmRecord rec = realm[r];
    rec.set_units_shown(0);
    rec.set_holdings_shown(0);
    // A player's realm spends no muster allowance of the computer's, and
    // its administration (treasury, regency and the income it reckons) is
    // its machine's own until it ends (published).
    if (rec.player_held()) {
      rec.MusterAllowance = 0;
      if (administering) {
        rec.treasury = rec.regency = 0;
        rec.income = 0;
      }
    }
    WriteRecord(w, rec);
  }
  for (int p = 0; p <= LAST_PROVINCE; ++p) {
    ProvinceRecord rec = province[p];
    rec.set_upkeep_mark(0);
    rec.set_pillage(0);
    rec.set_contest(0);
    rec.set_law_claim(0);
    WriteRecord(w, rec);
  }
  for (int h = 0; h < HOLDING_COUNT; ++h) {
    HoldingRecord rec = places[h];
    rec.picture = 0;
    rec.x = rec.y = 0;
    WriteRecord(w, rec);
  }
  for (int u = 0; u < MAX_UNITS; ++u) {
    UnitRecord rec = units[u];
    rec.picture = 0;
    rec.set_hidden(0);
    // The administration's upkeep marks of the units, as those of the
    // provinces, are the marking machine's own.
    rec.set_upkeep_gold(0);
    rec.set_upkeep_regency(0);
    WriteRecord(w, rec);
  }
  for (int a = 0; a < REALM_COUNT; ++a)
    for (int b = 0; b < MATRIX_COLUMNS; ++b) {
      w.u8(RealmStatus[a][b]);
      w.u8(RealmReaction[a][b]);
    }
  return fnv_bytes(1469598103934665603ull, w.buffer());
}

bool g_network = false;
FILE* g_trace = nullptr;

void report_turn(int turn) {
  int live_units = 0, holdings = 0;
  long treasury = 0;
  for (int u = 1; u < MAX_UNITS; ++u)
    if (units[u].Realm() != 0) ++live_units;
  for (int h = 1; h < HOLDING_COUNT; ++h)
    if (places[h].owner() != 0) ++holdings;
  for (int r = 1; r < REALM_COUNT; ++r) treasury += realm[r].treasury;
  std::vector<uint8_t> bytes;
  WriteSavedGame(bytes);
  if (g_network)
    std::printf("turn %d units %d holdings %d treasury %ld hash %016llx shared %016llx\n", turn, live_units, holdings,
                treasury, static_cast<unsigned long long>(fnv1a(bytes)),
                static_cast<unsigned long long>(shared_hash()));
  else
    std::printf("turn %d units %d holdings %d treasury %ld hash %016llx\n", turn, live_units, holdings, treasury,
                static_cast<unsigned long long>(fnv1a(bytes)));
  std::fflush(stdout);
}

// The line of a game lost in turn T: the home realm has lost its last
// province, or its regent has fallen.
void report_defeat(int turn) {
  const int r = HomeRealm;
  std::printf("defeat in turn %d: realm %d %s\n", turn, r,
              realm[r].in_play() ? "lost its regent" : "lost its last province");
  std::fflush(stdout);
}

}  // namespace dvplay
