// dvplay: plays domain turns without a window. It runs the game's own start-up,
// frame tick, phase machine and painters on the headless backend's virtual
// clock, answers every waiting panel with its default, and prints a line per
// finished turn; when the played realm loses its regent or its last
// province, "defeat in turn T: realm R lost ..." ends the run (status 0, no
// game written). Without --load it plays a new game from the initial
// conditions in the realm --realm names (11, the realm choice's first pick,
// without it); a realm the realm choice does not offer is refused, with the
// reason. The same arguments give the same output and saved game on every
// run.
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
// checked; the first fault stops the run. With --load the loaded game's
// state is checked before the first frame too.
// --battle: a field battle in the new game instead of domain turns: stacks
// of the unit types of --armies (home:enemy, default 4,4,1,2:4,1,2,2) of the
// played realm and a neighbour meet in the regent's province, queued as the
// battle prompt's Fight, on --terrain p|m|w|s (p) variant --variant 0..3 (0).
// The scene's frame tick runs until the end panel is answered and the map is
// back; an autopilot places the home reserves in row 0 and sends idle units
// one row forward (--idle: placing only; --hold-line: no farther than row 1
// while the enemy has units in its reserves, so that they can take the field
// in row 2). Prints a line per unit placed and destroyed or merged, then
// "field placed home H enemy E peak P (home PH, enemy PE)" (the units of
// each side that stood on the grid during the battle, and the most on it at
// once, of both sides and of each) and "battle won|lost frames F home S/F
// enemy S/F hash X"; status 1 at --frames N (20000). --check: each frame,
// every battle unit stands in at most one cell or reserve slot of its side,
// with a strength within its full strength. --timing: at the end, "timing
// frames N median M ms p95 P ms" over the wall time of the battle's frames
// (the whole frame tick with the 640 x 480 view), also at the frame limit.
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
// first army of --armies is the host's, the second the joiner's; --say TEXT
// sends TEXT to the other player's chat box as the battle starts, and the
// lines of this machine's chat box are printed after it ("net battle: chat
// LINE").
// --still: the computer realms keep still (a mode without actions that
// neither a change nor a trigger leaves), for games that tests play on.
//
// A network game on this machine: one process hosts with --net host
// --players N (2..8) and the others join with --net join, each with its own
// --realm; --port P names the host's port (DV_NET_PORT's default else).
// --rules and --difficulty are the host's: its start data carries them to
// every joiner, and a joiner refuses them.
// With --load the host starts the game from its saved game, which every
// machine receives and loads before the players claim their realms.
// --think MS: this machine's player takes MS of real time before each of
// its actions, as a person would, while the others wait for it.
// --adventure (with --net): this machine's player takes the home regent on
// an adventure with the first action, through the game's own screens
// (net_adventure.h); the party finds treasure and a potion and takes the
// quest item, which ends the adventure on every machine. Lines "net
// adventure: ..." tell of its steps; DV_DUMP dumps its frames.
// The host and the joiners wait up to 60 s for each other and end with
// status 1 when they do not meet or a realm claim is refused. Each turn line
// adds "shared S": a hash of the game without what each machine keeps for
// itself. DV_NET_TRACE=FILE writes "turn T sync n shared S" per completed
// sync point; lines "net: left PLAYER realm R" and "net: ended" tell of
// departures and the end of the network game. Once this machine has hosted
// or joined, "net address A:P id ID" names its socket and player; a game
// played to its end prints "net waits: longest meeting wait W ms, refused D
// datagrams, dropped M messages" before it leaves.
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
#include "play_map.h"
#include "net_game.h"
#include "net_battle.h"
#include "net_adventure.h"
#include "dvplay.h"

using namespace dvplay;

namespace dvplay {

[[noreturn]] void usage(const char* why) {
  std::fprintf(stderr, "dvplay: %s\n", why);
  std::fprintf(stderr,
               "usage: dvplay INSTALLDIR [--seed N] [--turns N] [--observer | --realm R] [--rules 0..2]\n"
               "              [--difficulty 0..2] [--load FILE] [--save FILE]\n"
               "              [--net host --players N | --net join] [--port P] [--think MS] [--adventure]\n"
               "              [--field [--variant 0..3] [--frames N] [--idle]]\n"
               "       dvplay INSTALLDIR --battle [--armies T,..:T,..] [--terrain p|m|w|s] [--variant 0..3]\n"
               "              [--frames N] [--idle | --hold-line] [--seed N] [--check] [--save FILE] [--timing]\n"
               "              [--say TEXT]\n"
               "       dvplay INSTALLDIR --battle --scenario N [--frames N] [--idle] [--seed N] [--check]\n");
  std::exit(2);
}

long number(const char* s, long lo, long hi, const char* what) {
  char* end = nullptr;
  const long v = std::strtol(s, &end, 10);
  if (!s[0] || *end || v < lo || v > hi) usage((std::string("bad value for ") + what).c_str());
  return v;
}

uint64_t fnv1a(const std::vector<uint8_t>& bytes) {
  uint64_t h = 1469598103934665603ull;
  for (uint8_t b : bytes) {
    h ^= b;
    h *= 1099511628211ull;
  }
  return h;
}

}  // namespace dvplay

namespace {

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
    else if (a == "--hold-line")
      o.hold_line = true;
    else if (a == "--say")
      o.say = value();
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
    else if (a == "--adventure")
      o.adventure = true;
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
  if (o.adventure && (o.net.empty() || o.battle)) usage("--adventure is a network game's realm turns");
  if (!o.net.empty() && (o.observer || (!o.load.empty() && o.net != "host")))
    usage("a network game plays a realm (no --observer; --load on the host only)");
  if (o.net == "join" && (o.rules >= 0 || o.difficulty >= 0))
    usage("a joiner plays at the host's rules and difficulty (--rules and --difficulty on the host only)");
  return o;
}

// Why the realm choice would not give a player realm r, or nullptr when it
// would: it offers the realms in play that may be chosen, one of whose
// provinces is clicked on the map, and Choose on the first regent's card
// (as dvplay presses it) wants that regent at the head of a unit.
const char* realm_choice_refusal(int r) {
  if (!realm[r].in_play()) return "it is not in play";
  if (!realm[r].selectable()) return "the realm choice does not offer it";
  bool picked_on_map = false;
  for (int p = 1; p <= LAST_PROVINCE && !picked_on_map; ++p) picked_on_map = static_cast<int>(province[p].owner()) == r;
  if (!picked_on_map) return "it holds no province to pick it by on the map";
  const int ruler = 2 * r - 1;
  if (!ValidRegent(ruler) || regents[ruler].led_unit <= 0) return "it has no regent to play it";
  return nullptr;
}

// The realms the choice gives, as "1, 2, 4, ...".
std::string choosable_realms() {
  std::string list;
  for (int r = 1; r < MATRIX_COLUMNS; ++r)
    if (!realm_choice_refusal(r)) list += (list.empty() ? "" : ", ") + std::to_string(r);
  return list;
}

std::string absolute(const std::string& p) {
  if (p.empty()) return p;
  return std::filesystem::absolute(p).string();
}

}  // namespace

PlayMap& play_map() {
  static PlayMap map;
  return map;
}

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
  if (!o.battle && !o.field && !o.adventure) ::unsetenv("DV_DUMP");
  host::select_backend(true);
  // The realm map comes up at start as in the game, but this is no first
  // start: no initial conditions are written and no main panel opens.
  InstallDomainScreen();
  set_domain_screen(&play_map());
  // Nobody watches: the intros, cut scenes and the keep-playing screen pass.
  SetShowsOff(true);
  fFirstStart = 0;
  if (!init_application("X")) {
    std::fprintf(stderr, "dvplay: the game did not start\n");
    return 1;
  }
  // The start cleared the installation's half-written files; a --save file
  // may lie elsewhere, and a run killed while writing it left its part.
  if (!o.save.empty()) dv::remove_temp_file_of(o.save);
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
    // The host's rules and difficulty go out with its start data, from
    // which every joiner takes them.
    if (o.net == "host") {
      if (o.rules >= 0) SetRulesLevel(o.rules);
      if (o.difficulty >= 0) GameOptions.cDifficulty = static_cast<int8_t>(o.difficulty);
    }
    if (!start_network_game(o, home)) return 1;
    g_network = true;
    WatchMeetingWaits();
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
    if (o.rules >= 0) SetRulesLevel(o.rules);
    if (o.difficulty >= 0) GameOptions.cDifficulty = static_cast<int8_t>(o.difficulty);
    const int r = o.realm ? o.realm : 11;
    if (const char* why = realm_choice_refusal(r)) {
      std::fprintf(stderr, "dvplay: realm %d cannot be chosen: %s (the choice gives %s)\n", r, why,
                   choosable_realms().c_str());
      return 1;
    }
    game_srand(o.seed);
    SelectRealmOnMap(r);
    iRegentCard = 1;
    ChooseRealm();
    if (g_network) {
      // The claim is made; the game starts once every player holds a realm.
      MultiPlayer& mp = theMultiPlayer();
      // A game that ended meanwhile ends here too, with its notice.
      auto ended = [&mp] {
        if (mp.IsMultiPlayerGame()) return false;
        if (mp.State() >= 3) mp.Finalize(0);
        std::fprintf(stderr, "dvplay: the network game ended at the realm choice\n");
        return true;
      };
      if (ended()) return 1;
      if (mp.RealmPlayerId(r) != static_cast<int32_t>(mp.MyPlayerId())) {
        std::fprintf(stderr, "dvplay: realm %d is taken by another player\n", r);
        return 1;
      }
      const uint64_t end = host::monotonic_ms() + 60000;
      while (RealmRosterWaiting() && mp.IsMultiPlayerGame() && host::monotonic_ms() < end) {
        RealmRosterTick();
        mp.Transport().Sleep(10);
      }
      if (ended()) return 1;
      if (RealmRosterWaiting()) {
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
    // The loaded game keeps every rule before its first frame (with no turn
    // to play, the frames' checks never run).
    if (o.check) {
      ValidateOptions strict;
      strict.strict = true;
      if (!ValidateGameState(&why, strict)) {
        std::fprintf(stderr, "dvplay: the game loaded from %s: %s\n", o.load.c_str(), why.c_str());
        return 1;
      }
    }
    ActionTurn = 1;
    ActingRealm = NO_ACTING_REALM;
    if (o.rules >= 0) SetRulesLevel(o.rules);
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
    if (o.adventure) {
      bool failed = false;
      const bool busy = NetAdventureFrame(&failed);
      if (failed) return 1;
      if (busy) continue;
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
  std::vector<uint8_t> met;
  if (g_network) {
    // Everybody meets once more before the game is written and left.
    MeetForTheLastTime(&met);
  }
  if (!o.save.empty()) {
    // Through a temporary file renamed over the target, so that a failed or
    // killed run leaves the previous file whole.
    std::vector<uint8_t> bytes = met;
    if (bytes.empty()) WriteSavedGame(bytes);
    if (!dv::write_file_atomic(o.save, bytes.data(), bytes.size())) {
      std::fprintf(stderr, "dvplay: cannot write %s\n", o.save.c_str());
      return 1;
    }
  }
  if (g_network) {
    MultiPlayer& mp = theMultiPlayer();
    PrintNetworkWaits();
    // The last GO reaches every machine before the master leaves.
    if (mp.IsMultiPlayerMaster()) mp.Transport().Sleep(mp.Transport().Wait(1000));
    if (mp.State() >= 3) mp.Finalize(1);
  }
  if (g_trace) std::fclose(g_trace);
  return 0;
}
