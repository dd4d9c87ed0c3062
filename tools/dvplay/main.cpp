// dvplay: plays domain turns without a window. It runs the game's own start-up,
// frame tick, phase machine and painters on the headless backend's virtual
// clock, answers every waiting panel with its default, and prints a line per
// finished turn; when the played realm loses its regent or its last
// province, "defeat in turn T: realm R lost ..." ends the run (status 0, no
// game written). Without --load it plays a new game from the initial
// conditions in the realm --realm names (11, the realm choice's first pick,
// without it). The same arguments give the same output and saved game on
// every run.
//
//   dvplay INSTALLDIR [--seed N] [--turns N] [--observer | --realm R]
//          [--rules 0..2] [--difficulty 0..2] [--load FILE] [--save FILE] [--check]
//
// --observer: no realm is played (HomeRealm 0), every realm in play is run
// by the computer. --check: after every frame (each lets at most one realm
// act) the game state, the realm order, the relation levels, the rule that a
// realm acts once a walk, and that each realm's treasury, regency and court
// hold the writer's clamp of the last value written to them, and that every
// stack head and placed holding of a realm in play has its map picture are
// checked; the first fault stops the run.
// --battle: a field battle in the new game instead of domain turns: stacks
// of the unit types of --armies (home:enemy, default 4,4,1,2:4,1,2,2) of the
// played realm and a neighbour meet in the regent's province, queued as the
// battle prompt's Fight, on --terrain p|m|w|s (p) variant --variant 0..3 (0).
// The scene's frame tick runs until the end panel is answered and the map is
// back; an autopilot places the home reserves in row 0 and sends idle units
// one row forward (--idle: placing only). Prints a line per unit placed and
// destroyed or merged, then "battle won|lost frames F home S/F enemy S/F hash
// X"; status 1 at --frames N (20000). --check: each frame, every battle unit
// stands in at most one cell or reserve slot of its side, with a strength
// within its full strength. --timing: at the end, "timing frames N median M
// ms p95 P ms" over the wall time of the battle's frames (the whole frame
// tick with the 640 x 480 view), also at the frame limit.
// --battle --scenario N: the battle-scenario mode's screen opened, scenario
// N chosen and its scored battle fought (both armies, terrain, variant, speed
// and difficulty from "btlscn.dat"); after the lines above it prints
// "scenario N won|not won, screen open|closed" as the screen recorded it.
// --field: domain turns in which the home realm's battles are fought in the
// field: each turn the first home stack beside a hostile stack marches on it
// ("march turn T unit U from P to Q"), the battle prompt is answered Fight,
// the battlefield choice --variant,
// the battle played by the autopilot above (--idle, --check, --frames as
// there) and its end panel answered; then "battle turn T won|lost frames F
// home S/F enemy S/F hash X" after the loser's line, and the turns go on.
// --battle with --net: the two players fight each other (net_battle.h): the
// first army of --armies is the host's, the second the joiner's.
// --still: the computer realms keep still (a mode without actions that
// neither a change nor a trigger leaves), for games that tests play on.
//
// A network game on this machine: one process hosts with --net host
// --players N (2..8) and the others join with --net join, each with its own
// --realm; --port P names the host's port (DV_NET_PORT's default else).
// With --load the host starts the game from its saved game, which every
// machine receives and loads before the players claim their realms.
// --think MS: this machine's player takes MS of real time before each of
// its actions, as a person would, while the others wait for it.
// The host and the joiners wait up to 60 s for each other and end with
// status 1 when they do not meet or a realm claim is refused. Each turn line
// adds "shared S": a hash of the game without what each machine keeps for
// itself. DV_NET_TRACE=FILE writes "turn T sync n shared S" per completed
// sync point; lines "net: left PLAYER realm R" and "net: ended" tell of
// departures and the end of the network game.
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
#include "gamestate/advisors.h"
#include "gamestate/new_game.h"
#include "gamestate/save_screens.h"
#include "gamestate/domain_screen.h"
#include "gamestate/province_rules.h"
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
#include "gamestate/realm_map.h"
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

namespace {

struct Options {
  std::string install;
  uint32_t seed = 1;
  int turns = 5;
  bool observer = false;
  bool check = false;
  bool still = false;
  int realm = 0;
  int rules = -1;
  int difficulty = -1;
  std::string load;
  std::string save;
  bool battle = false;
  bool field = false;
  bool idle = false;
  bool timing = false;
  std::string armies = "4,4,1,2:4,1,2,2";
  char terrain = 'p';
  int variant = 0;
  int scenario = 0;
  long frames = 20000;
  std::string net;  // "host" or "join"
  int players = 2;
  int port = 0;
};

[[noreturn]] void usage(const char* why) {
  std::fprintf(stderr, "dvplay: %s\n", why);
  std::fprintf(stderr,
               "usage: dvplay INSTALLDIR [--seed N] [--turns N] [--observer | --realm R] [--rules 0..2]\n"
               "              [--difficulty 0..2] [--load FILE] [--save FILE]\n"
               "              [--net host --players N | --net join] [--port P] [--think MS]\n"
               "              [--field [--variant 0..3] [--frames N] [--idle]]\n"
               "       dvplay INSTALLDIR --battle [--armies T,..:T,..] [--terrain p|m|w|s] [--variant 0..3]\n"
               "              [--frames N] [--idle] [--seed N] [--check] [--save FILE] [--timing]\n"
               "       dvplay INSTALLDIR --battle --scenario N [--frames N] [--idle] [--seed N] [--check]\n");
  std::exit(2);
}

long number(const char* s, long lo, long hi, const char* what) {
  char* end = nullptr;
  const long v = std::strtol(s, &end, 10);
  if (!s[0] || *end || v < lo || v > hi) usage((std::string("bad value for ") + what).c_str());
  return v;
}

Options parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> const char* {
      if (i + 1 >= argc) usage(("missing value after " + a).c_str());
      return argv[++i];
    };
    if (a == "--seed")
      o.seed = static_cast<uint32_t>(number(value(), 0, 0x7FFFFFFF, "--seed"));
    else if (a == "--turns")
      o.turns = static_cast<int>(number(value(), 0, 100000, "--turns"));
    else if (a == "--observer")
      o.observer = true;
    else if (a == "--check")
      o.check = true;
    else if (a == "--still")
      o.still = true;
    else if (a == "--battle")
      o.battle = true;
    else if (a == "--field")
      o.field = true;
    else if (a == "--timing")
      o.timing = true;
    else if (a == "--idle")
      o.idle = true;
    else if (a == "--armies")
      o.armies = value();
    else if (a == "--terrain") {
      const std::string t = value();
      if (t.size() != 1 || std::string("pmws").find(t[0]) == std::string::npos) usage("bad value for --terrain");
      o.terrain = t[0];
    } else if (a == "--variant")
      o.variant = static_cast<int>(number(value(), 0, 3, "--variant"));
    else if (a == "--scenario")
      o.scenario = static_cast<int>(number(value(), 1, 30, "--scenario"));
    else if (a == "--frames")
      o.frames = number(value(), 1, 10000000, "--frames");
    else if (a == "--realm")
      o.realm = static_cast<int>(number(value(), 1, 34, "--realm"));
    else if (a == "--rules")
      o.rules = static_cast<int>(number(value(), 0, 2, "--rules"));
    else if (a == "--difficulty")
      o.difficulty = static_cast<int>(number(value(), 0, 2, "--difficulty"));
    else if (a == "--load")
      o.load = value();
    else if (a == "--save")
      o.save = value();
    else if (a == "--net") {
      o.net = value();
      if (o.net != "host" && o.net != "join") usage("--net takes host or join");
    } else if (a == "--players")
      o.players = static_cast<int>(number(value(), 2, 8, "--players"));
    else if (a == "--think")
      SetPlayerThinkTime(static_cast<unsigned>(number(value(), 0, 600000, "--think")));
    else if (a == "--port")
      o.port = static_cast<int>(number(value(), 1, 65535, "--port"));
    else if (!a.empty() && a[0] == '-')
      usage(("unknown option " + a).c_str());
    else if (o.install.empty())
      o.install = a;
    else
      usage("more than one installation folder");
  }
  if (o.install.empty()) usage("no installation folder");
  if (o.field && (o.battle || o.observer || !o.net.empty())) usage("--field plays a realm's own domain turns");
  if (o.observer && o.realm) usage("--observer and --realm exclude each other");
  if (!o.net.empty() && (o.observer || (!o.load.empty() && o.net != "host")))
    usage("a network game plays a realm (no --observer; --load on the host only)");
  return o;
}

std::string absolute(const std::string& p) {
  if (p.empty()) return p;
  return std::filesystem::absolute(p).string();
}

uint64_t fnv1a(const std::vector<uint8_t>& bytes) {
  uint64_t h = 1469598103934665603ull;
  for (uint8_t b : bytes) {
    h ^= b;
    h *= 1099511628211ull;
  }
  return h;
}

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
      SetMapField(MAP_REALM, RF_COURT, HomeRealm, 0);
      for (int p = 1; p <= LAST_PROVINCE; ++p) {
        province[p].set_upkeep_mark(0);
        if (static_cast<int>(province[p].realm2()) == HomeRealm) province[p].set_realm2(0);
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
        domain_services().EndOfDomainTurn();
      } else {
        // Nobody plays, so no action raises the action turn: each finished
        // walk does, and the next walk runs under the game's action turn.
        const int32_t walk = AIRoundCounter;
        domain_services().DoNPCAction();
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

// The rules every realm turn keeps; false (and why) at the first broken one.
struct WalkWatch {
  int64_t round = -1;
  bool acted[MATRIX_COLUMNS] = {};
  int last_acting = -1;
};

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
  for (int r = 0; r < REALM_COUNT; ++r) {
    RealmRecord rec = realm[r];
    rec.set_units_shown(0);
    rec.set_holdings_shown(0);
    // A player's realm spends no muster allowance of the computer's, and
    // its administration is its machine's own until it ends (published).
    if (rec.player_held()) {
      rec.MusterAllowance = 0;
      if (iDomainPhase == DOMAIN_PHASE_ADMIN) rec.treasury = rec.regency = 0;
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

// ---- the field battle runner ----

std::vector<int> unit_types(const std::string& list) {
  std::vector<int> out;
  size_t i = 0;
  while (i <= list.size()) {
    const size_t j = std::min(list.find(',', i), list.size());
    const std::string t = list.substr(i, j - i);
    out.push_back(static_cast<int>(number(t.c_str(), 1, 92, "--armies")));
    i = j + 1;
  }
  if (out.empty() || out.size() > 15) usage("an army has 1 to 15 units");
  return out;
}

bool check_battle(std::string* why) {
  SCENE* s = current_scene();
  if (!s) return true;
  char buf[160];
  for (int16_t h : s->AvatarTable) {
    const AvatarRecord* a = battle_unit(h);
    if (!a) continue;
    const BattleUnitArea& b = a->area.battle;
    if (b.strength < 0 || b.strength > b.fullStrength) {
      std::snprintf(buf, sizeof buf, "unit %d has strength %d of %d", h, b.strength, b.fullStrength);
      *why = buf;
      return false;
    }
    const int side = UnitSide(a);
    int seen = FindInReserves(side, h) >= 0 ? 1 : 0;
    for (const BattleCell& c : BattleGrid) {
      if ((side == SIDE_HOME ? c.home : c.enemy) == h) ++seen;
      if ((side == SIDE_HOME ? c.enemy : c.home) == h) {
        std::snprintf(buf, sizeof buf, "unit %d stands in the other army's half", h);
        *why = buf;
        return false;
      }
    }
    if (seen > 1) {
      std::snprintf(buf, sizeof buf, "unit %d is in %d places at once", h, seen);
      *why = buf;
      return false;
    }
  }
  return true;
}

// Waits on the network for up to ms (real time) until done() holds.
template <typename F>
bool net_wait(MultiPlayer& mp, uint32_t ms, F done) {
  const uint64_t end = host::monotonic_ms() + ms;
  while (!done()) {
    if (host::monotonic_ms() >= end) return false;
    if (mp.State() >= 3) mp.LookForMessages(1);
    mp.Transport().Sleep(20);
  }
  return true;
}

// The player's army, by the battle screen's own handlers: a reserve's card
// clicked, then a free row-0 cell; idle units on the grid selected and sent
// one row forward when that cell is marked for them.
void autopilot(bool idle) {
  const intptr_t word = (static_cast<intptr_t>(MENU_BATTLE_PANEL) << 16);
  auto field_click = [&](int cell, bool home) {
    iMouseButton = 1;
    GridCellClick(word | (GRID_ITEM_FIRST + cell), cell + ((static_cast<intptr_t>(home ? 1 : 0) * 256 + 1) << 16));
  };
  for (int i = 0; i < 15 && BattlePanelMode == 0; ++i) {
    const int16_t h = BattleReserves[SIDE_HOME][i];
    const AvatarRecord* a = battle_unit(h);
    if (!a || a->area.battle.recoilCount != 0) continue;
    int col = -1;
    for (int c = 0; c < GRID_COLS && col < 0; ++c)
      if (!CellBlocked(0, c) && GetBattleCell(0, static_cast<int16_t>(c), 1) == -1) col = c;
    if (col < 0) break;
    iMouseButton = 1;
    iMouseX = 6 + 64 * (i % 5) + 30;
    iMouseY = 316 + 37 + 25 * (i / 5) + 12;
    ReservesAreaClick(word | PAGE_AREA_ITEM, 0);
    if (SelectedUnit != h) continue;
    field_click(col, true);
    if (GetBattleCell(0, static_cast<int16_t>(col), 1) == h) std::printf("placed %d in column %d\n", h, col);
    else CancelBattleOrder(0, 0);
  }
  iMouseButton = 0;
  if (idle) return;
  for (int cell = 0; cell < GRID_CELLS; ++cell) {
    const AvatarRecord* a = battle_unit(BattleGrid[cell].home);
    if (!a || a->state != 8 || a->attackerCount != 0) continue;
    const BattleUnitArea& b = a->area.battle;
    if (b.stepRow || b.stepCol || b.row >= GRID_ROWS - 1 || BattlePanelMode >= 3) continue;
    field_click(cell, true);
    const int ahead = cell + GRID_COLS;
    if (BattlePanelMode >= 3 && (GetItemFlags(MENU_BATTLE_PANEL, GRID_ITEM_FIRST + ahead) & MARK_MOVE) &&
        GetBattleCell(static_cast<int16_t>(ahead / GRID_COLS), static_cast<int16_t>(ahead % GRID_COLS), 1) == -1)
      field_click(ahead, true);
    if (BattlePanelMode >= 3) CancelBattleOrder(0, 0);
    iMouseButton = 0;
  }
}

int run_battle_loop(const Options& o, bool queued);

// The battle-scenario mode: the screen opened as the tutorial menu opens
// it, scenario n chosen on it and its scored battle started.
bool start_scenario_battle(int n) {
  iGameType = 3;
  BattleScenarioScreen();
  if (n > BattleScenarioStatus.ScenarioCount) {
    std::fprintf(stderr, "dvplay: there is no battle scenario %d (%d in %s)\n", n, BattleScenarioStatus.ScenarioCount,
                 BATTLE_SCENARIO_FILE);
    return false;
  }
  iMouseButton = 0;
  SelectScenario(n, 0);
  if (!ScenarioStartEnabled(1)) {
    std::fprintf(stderr, "dvplay: battle scenario %d has an empty side\n", n);
    return false;
  }
  std::printf("scenario %d \"%s\" terrain %d speed %d difficulty %d\n", n, ScenarioTitle(n), ScenarioTerrain,
              ScenarioSpeed, ScenarioDifficulty);
  StartScenarioBattle((MENU_BATTLE_SCENARIOS << 16) | 583, 1);
  return true;
}

int run_battle(const Options& o) {
  // The realm map up and its opening panels answered, as a player sees it
  // when the armies meet (or as the tutorial menu leaves it).
  for (int n = 0; n < 200 && !fQuitting; ++n) {
    FrameTick();
    auto_respond();
  }
  if (o.scenario) return run_battle_loop(o, start_scenario_battle(o.scenario));
  const std::vector<int> home_types = unit_types(o.armies.substr(0, o.armies.find(':')));
  if (o.armies.find(':') == std::string::npos) usage("--armies needs home:enemy");
  const std::vector<int> enemy_types = unit_types(o.armies.substr(o.armies.find(':') + 1));
  if (g_network) return RunNetworkBattle(home_types, enemy_types, o.terrain, o.variant, [&](bool q) { return run_battle_loop(o, q); });
  const int home_realm = HomeRealm;
  const int ruler = regents[2 * home_realm - 1].led_unit;
  const int province_at = ruler > 0 ? static_cast<int>(units[ruler].province()) : 1;
  int enemy_realm = 0;
  for (int r = 1; r < MATRIX_COLUMNS && !enemy_realm; ++r)
    if (r != home_realm && realm[r].in_play()) enemy_realm = r;
  if (!enemy_realm) usage("no other realm in play");
  const int home = RaiseStack(home_types, province_at, home_realm);
  const int enemy = RaiseStack(enemy_types, province_at, enemy_realm);
  if (!home || !enemy) usage("no free unit slot");
  BattleArmies.home = static_cast<int16_t>(home);
  BattleArmies.enemy = static_cast<int16_t>(enemy);
  BattleArmies.flags = BattleArmies.test = 0;
  BattleResult.winner = BattleResult.loser = 0;
  BattleSceneVariant = static_cast<int8_t>(o.variant);
  BattleSceneRealm = enemy_realm;
  char scene[8];
  std::snprintf(scene, sizeof scene, "batl%c", o.terrain);
  PrepareBattleLeaders();
  scenes().QueueSceneLoad(scene, -1, 1);
  domain_screen().InitDomainTurn(0);
  BattleResultPending = 1;
  return run_battle_loop(o, true);
}

int run_battle_loop(const Options& o, bool queued) {
  if (!queued) return 1;
  bool started = false, won = false, ended = false;
  BattleSides sides;
  ArmySum home_sum, enemy_sum;
  std::string why;
  long frame = 0;
  std::vector<double> frame_ms;
  auto report_timing = [&] {
    if (!o.timing) return;
    std::sort(frame_ms.begin(), frame_ms.end());
    auto at = [&](double q) {
      return frame_ms.empty() ? 0.0 : frame_ms[std::min(frame_ms.size() - 1, size_t(q * (frame_ms.size() - 1) + 0.5))];
    };
    std::printf("timing frames %zu median %.3f ms p95 %.3f ms\n", frame_ms.size(), at(0.5), at(0.95));
  };
  for (; frame < o.frames && !fQuitting; ++frame) {
    const auto t0 = std::chrono::steady_clock::now();
    FrameTick();
    if (fBattleActive && o.timing)
      frame_ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    if (fBattleActive && !started) sides = RememberBattleSides();
    if (fBattleActive) started = true;
    if (!started) continue;
    if (o.check && !check_battle(&why)) {
      std::fprintf(stderr, "dvplay: battle frame %ld: %s\n", frame, why.c_str());
      return 1;
    }
    if (IsMenuOpen(34) || IsMenuOpen(35)) {
      won = IsMenuOpen(34) != 0;
      home_sum = SumArmy(BattleArmies.home);
      enemy_sum = SumArmy(BattleArmies.enemy);
      PrintFallenUnits();
      if (won) FinishVictory(0, 0); else FinishDefeat(0, 0);
      ended = true;
    }
    if (ended && hScene < 0 && fDomainScreen) break;
    if (fBattleActive && !ended) autopilot(o.idle || g_network);
    if (fBattleActive && !ended && g_network && !o.idle) NetBattleAutopilot();
  }
  report_timing();
  if (!ended || frame >= o.frames) {
    std::fprintf(stderr, "dvplay: the battle did not end in %ld frames%s\n", o.frames, started ? "" : " (it never started)");
    return 1;
  }
  // The realm map has taken the result: the loser's stack retreats or is gone.
  PrintBattleLoser(sides, won);
  std::vector<uint8_t> table(reinterpret_cast<const uint8_t*>(units), reinterpret_cast<const uint8_t*>(units) + sizeof(UnitRecord) * MAX_UNITS);
  std::printf("battle %s frames %ld home %d/%d enemy %d/%d hash %016llx\n", won ? "won" : "lost", frame,
              home_sum.strength, home_sum.full, enemy_sum.strength, enemy_sum.full,
              static_cast<unsigned long long>(fnv1a(table)));
  if (o.scenario) {
    // The realm map's entry reopens the mode's screen through the shell's
    // services, which this runner goes without: it opens it itself. The
    // screen records the result.
    BattleScenarioScreen();
    const int n = BattleScenarioStatus.CurrentScenario;
    std::printf("scenario %d %s, screen %s\n", n, BattleScenarioStatus.ScenarioWon[n - 1] ? "won" : "not won",
                BattleScenarioScreenOpen() ? "open" : "closed");
  }
  return 0;
}

// Hosts or joins the network game on the loopback, starts it on every
// machine (start data, start mode, sync 7) and claims the realm; false
// (and why on stderr) when the players did not meet or the claim failed.
bool start_network_game(const Options& o, int home) {
  MultiPlayer& mp = theMultiPlayer();
  mp.keep_config = false;
  if (!mp.InitPre(0)) {
    std::fprintf(stderr, "dvplay: the network is not there\n");
    return false;
  }
  mp.Config().provider_chosen = 1;
  std::snprintf(mp.Config().player_name, sizeof mp.Config().player_name, "%s %d",
                o.net == "host" ? "Host" : "Player", home);
  const uint16_t port = o.port ? static_cast<uint16_t>(o.port) : NetPortFromEnvironment();
  mp.Transport().SetPort(port);
  mp.on_player_left = [](const char* name, int r) {
    std::printf("net: left %s realm %d\n", name, r);
    std::fflush(stdout);
  };
  mp.on_game_ended = [] {
    std::printf("net: ended\n");
    std::fflush(stdout);
  };
  mp.on_sync_complete = [](int n) {
    if (!g_trace) return;
    std::fprintf(g_trace, "turn %d sync %d shared %016llx\n", static_cast<int>(iTurn), n,
                 static_cast<unsigned long long>(shared_hash()));
    std::fflush(g_trace);
  };
  constexpr uint32_t kMeetMs = 60000;
  if (o.net == "host") {
    if (!o.load.empty() && !SavedGameLoadable(o.load)) return false;
    mp.Config().max_players = static_cast<int16_t>(o.players);
    if (!mp.HostSession()) {
      std::fprintf(stderr, "dvplay: cannot host on port %u\n", port);
      return false;
    }
    if (!net_wait(mp, kMeetMs, [&] { return mp.Transport().OccupiedSlots() >= o.players - 1; })) {
      std::fprintf(stderr, "dvplay: %d of %d players joined\n", mp.Transport().OccupiedSlots() + 1, o.players);
      return false;
    }
    mp.StartSession();
    // The seeds and their clock from --seed: two runs are alike.
    game_srand(o.seed);
    mp.seed_clock = [seed = o.seed] { return seed; };
    if (!o.load.empty()) return StartSavedNetworkGame(o.load);
    mp.SetStartMode(1);
    if (!mp.SendStartData() || !mp.SendStartMode()) {
      std::fprintf(stderr, "dvplay: the start data did not reach every player\n");
      return false;
    }
  } else {
    host::NetAddress at{host::kLoopbackIp, port};
    if (!net_wait(mp, kMeetMs, [&] { return mp.JoinAddress(at) != 0; })) {
      std::fprintf(stderr, "dvplay: no game to join on port %u\n", port);
      return false;
    }
    mp.StartSession();
    if (!net_wait(mp, kMeetMs, [&] { return !mp.IsMultiPlayerGame() || (mp.StartMode() != 0 && mp.SeedsReceived()); }) ||
        !mp.IsMultiPlayerGame()) {
      std::fprintf(stderr, "dvplay: the host did not start the game\n");
      return false;
    }
    if (mp.StartMode() == 2) return StartSavedNetworkGame("");
  }
  mp.StartSync(7);
  mp.CheckSync(7, true, false);
  if (!mp.IsMultiPlayerGame()) {
    std::fprintf(stderr, "dvplay: the network game ended at its start\n");
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options o = parse(argc, argv);
  o.load = absolute(o.load);
  o.save = absolute(o.save);
  if (::chdir(o.install.c_str()) != 0) {
    std::fprintf(stderr, "dvplay: cannot enter %s\n", o.install.c_str());
    return 1;
  }
  ::setenv("DV_HEADLESS", "1", 1);
  ::setenv("DV_SEED", std::to_string(o.seed).c_str(), 1);
  ::unsetenv("DV_TICKS");
  ::unsetenv("DV_SCRIPT");
  // A battle's frames may be dumped (DV_DUMP=TICK:file,...).
  if (!o.battle && !o.field) ::unsetenv("DV_DUMP");
  host::select_backend(true);
  // The realm map comes up at start as in the game, but this is no first
  // start: no initial conditions are written and no main panel opens.
  InstallDomainScreen();
  set_domain_services(nullptr);
  // Nobody watches: the intros, cut scenes and the keep-playing screen pass.
  SetShowsOff(true);
  fFirstStart = 0;
  if (!init_application("X")) {
    std::fprintf(stderr, "dvplay: the game did not start\n");
    return 1;
  }
  // The adventure sites' use counters that "gameopt.dat" keeps across games
  // start afresh, so that a run does not depend on the runs before it.
  std::fill(std::begin(usSiteUses), std::end(usSiteUses), uint16_t{0});
  bool seed_after_map = false;
  if (!o.net.empty()) {
    if (const char* trace = std::getenv("DV_NET_TRACE"); trace && trace[0]) g_trace = std::fopen(trace, "w");
    const int home = o.realm ? o.realm : 11;
    // Whatever way the run ends, this machine leaves the game first.
    std::atexit([] {
      if (theMultiPlayer().State() >= 3) theMultiPlayer().Finalize(1);
    });
    if (!start_network_game(o, home)) return 1;
    g_network = true;
  }
  if (o.load.empty() || g_network) {
    // A new game from the initial conditions, as the choice panel and the
    // realm choice start it (a network game from a saved game is in its
    // realm choice already).
    std::string why;
    if (!(g_network && theMultiPlayer().StartMode() == 2) && !RestartFromInitialConditions(0, &why)) {
      std::fprintf(stderr, "dvplay: cannot start a new game from %s: %s\n", INITIAL_CONDITIONS_NAME, why.c_str());
      return 1;
    }
    if (o.rules >= 0) lRulesLevelWord = o.rules | 0x100;
    if (o.difficulty >= 0) GameOptions.cDifficulty = static_cast<int8_t>(o.difficulty);
    const int r = o.realm ? o.realm : 11;
    const int ruler = 2 * r - 1;
    if (!realm[r].in_play() || !ValidRegent(ruler) || regents[ruler].led_unit <= 0) {
      std::fprintf(stderr, "dvplay: realm %d has no regent to play it\n", r);
      return 1;
    }
    game_srand(o.seed);
    SelectRealmOnMap(r);
    iRegentCard = 1;
    ChooseRealm();
    if (g_network) {
      // The claim is made; the game starts once every player holds a realm.
      MultiPlayer& mp = theMultiPlayer();
      if (mp.RealmPlayerId(r) != static_cast<int32_t>(mp.MyPlayerId())) {
        std::fprintf(stderr, "dvplay: realm %d is taken by another player\n", r);
        return 1;
      }
      const uint64_t end = host::monotonic_ms() + 60000;
      while (RealmRosterWaiting() && mp.IsMultiPlayerGame() && host::monotonic_ms() < end) {
        RealmRosterTick();
        mp.Transport().Sleep(10);
      }
      if (RealmRosterWaiting() || !mp.IsMultiPlayerGame()) {
        std::fprintf(stderr, "dvplay: the other players did not choose their realms\n");
        return 1;
      }
    }
    if (o.observer) observe();
  } else {
    FILE* f = std::fopen(o.load.c_str(), "rb");
    std::vector<uint8_t> data;
    if (f) {
      uint8_t buf[65536];
      size_t n;
      while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.insert(data.end(), buf, buf + n);
      std::fclose(f);
    }
    std::string why;
    const SaveStatus st = f ? ReadSavedGame(data.data(), data.size(), &why) : SaveStatus::NotFound;
    if (st != SaveStatus::Ok) {
      std::fprintf(stderr, "dvplay: cannot load %s: %s%s%s\n", o.load.c_str(), SaveStatusName(st),
                   why.empty() ? "" : ": ", why.c_str());
      return 1;
    }
    RegroupStacks();
    ActionTurn = 1;
    ActingRealm = NO_ACTING_REALM;
    if (o.rules >= 0) lRulesLevelWord = o.rules | 0x100;
    if (o.difficulty >= 0) GameOptions.cDifficulty = static_cast<int8_t>(o.difficulty);
    if (o.realm) HomeRealm = static_cast<int8_t>(o.realm);
    if (HomeRealm < 1 || HomeRealm >= MATRIX_COLUMNS) HomeRealm = 1;
    for (int r = 1; r < MATRIX_COLUMNS; ++r) realm[r].set_player_held(0);
    if (!o.observer) realm[HomeRealm].set_player_held(1);
    if (o.observer) observe();
    // Into the domain turn, as a loaded game enters it.
    EnterLoadedGame();
    if (ActingRegent == 0) ActingRegent = HomeRealm;  // the view's realm, even without its regent
    // Entering loads the map, and the first frame draws its links, which
    // reseed the generator: the run's seed is applied after that frame.
    seed_after_map = true;
  }

  if (o.battle) {
    if (!o.load.empty() || o.observer) usage("--battle plays a new game with a realm");
    const int status = run_battle(o);
    if (status) return status;
    if (!o.save.empty()) {
      std::vector<uint8_t> bytes;
      WriteSavedGame(bytes);
      if (!dv::write_file_atomic(o.save, bytes.data(), bytes.size())) {
        std::fprintf(stderr, "dvplay: cannot write %s\n", o.save.c_str());
        return 1;
      }
    }
    return 0;
  }
  if (o.still) KeepComputerRealmsStill();
  if (o.field) StartFieldRuns({o.idle, o.check, o.frames, o.variant, autopilot, check_battle});
  int finished = 0;
  int32_t last_turn = iTurn;
  bool turn_advanced = false;
  long frames_this_turn = 0;
  WalkWatch watch;
  ClampedFieldWatch clamped;
  if (o.check) clamped.Start();
  std::string why;
  while (finished < o.turns && !fQuitting) {
    FrameTick();
    if (g_network) PaceNetworkFrame();
    if (seed_after_map && !fMapReloaded) {
      game_srand(o.seed);
      seed_after_map = false;
    }
    if (o.field) {
      const FieldFrame f = FieldBattleFrame(finished + 1);
      if (f == FieldFrame::Failed) return 1;
      if (f == FieldFrame::Battle) {
        frames_this_turn = 0;
        continue;
      }
    }
    // In a network game the turn line is taken before this machine's
    // player acts in the new turn, so that every machine reports the same.
    if (g_network) {
      if (iTurn != last_turn) {
        last_turn = iTurn;
        turn_advanced = true;
      }
      if (turn_advanced && iDomainPhase == DOMAIN_PHASE_ADMIN) {
        turn_advanced = false;
        ++finished;
        frames_this_turn = 0;
        report_turn(finished);
        if (finished >= o.turns) break;
      }
    }
    auto_respond();
    if (o.field) FieldMarch(finished + 1);
    auto_administer();
    auto_pass();
    if (o.observer) observer_step();
    if (o.check && !(check_realm_turn(watch, &why) && clamped.Check(&why) && check_pictures(&why))) {
      std::fprintf(stderr, "dvplay: turn %d: %s\n", finished + 1, why.c_str());
      // Where the walk stood: the realm acting and what it did last.
      const int r = ActingRealm;
      if (r >= 1 && r < MATRIX_COLUMNS)
        std::fprintf(stderr, "dvplay: realm %d acting, its last action %d (walk %d, slot %d)\n", r,
                     static_cast<int>(LoadAIRecord(r).lastAction), static_cast<int>(AIRoundCounter),
                     static_cast<int>(RealmOrderCursor));
      return 1;
    }
    // The home realm's defeat ends the game, as the defeat panel's button
    // leaves it: the turn is not finished and no game is written. In a
    // network game this player leaves it; the others play on.
    if (fGameOver && HomeRealm >= 1) {
      report_defeat(finished + 1);
      if (g_network) LeaveLostNetworkGame();
      return 0;
    }
    if (iTurn != last_turn) {
      last_turn = iTurn;
      turn_advanced = true;
    }
    // A turn is finished once the next one has started (its autosave
    // written) and the administration is back.
    if (turn_advanced && iDomainPhase == DOMAIN_PHASE_ADMIN) {
      turn_advanced = false;
      ++finished;
      frames_this_turn = 0;
      report_turn(finished);
      std::string fault;
      if (!ValidateGameState(&fault)) {
        std::fprintf(stderr, "dvplay: game state broken after turn %d: %s\n", finished, fault.c_str());
        return 1;
      }
    }
    // A network game's frames include those spent looking at a meeting
    // of the machines: the run's time-out bounds it instead.
    if (++frames_this_turn > 20000 && !g_network) {
      std::fprintf(stderr, "dvplay: turn %d does not finish (phase %d, panel %d, menus %d, countdown %d)\n",
                   finished + 1, static_cast<int>(iDomainPhase), static_cast<int>(iPanelWidth),
                   static_cast<int>(cntModalMenus), static_cast<int>(iStartCountdown));
      return 1;
    }
  }
  if (g_network) {
    // Everybody meets once more before the game is written and left.
    MeetForTheLastTime();
  }
  if (!o.save.empty()) {
    // Through a temporary file renamed over the target, so that a failed or
    // killed run leaves the previous file whole.
    std::vector<uint8_t> bytes;
    WriteSavedGame(bytes);
    if (!dv::write_file_atomic(o.save, bytes.data(), bytes.size())) {
      std::fprintf(stderr, "dvplay: cannot write %s\n", o.save.c_str());
      return 1;
    }
  }
  if (g_network) {
    MultiPlayer& mp = theMultiPlayer();
    // The last GO reaches every machine before the master leaves.
    if (mp.IsMultiPlayerMaster()) mp.Transport().Sleep(mp.Transport().Wait(1000));
    if (mp.State() >= 3) mp.Finalize(1);
  }
  if (g_trace) std::fclose(g_trace);
  return 0;
}
