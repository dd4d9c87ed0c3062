// dvplay --net: a network game on this machine hosted or joined, started on
// every machine and the realm claimed.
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
#include "net_game.h"
#include "net_battle.h"
#include "dvplay.h"

namespace dvplay {

namespace {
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
}  // namespace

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
    PrintNetworkAddress();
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
    PrintNetworkAddress();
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
    // Gone under the meeting (the others left): it ends here too, with its notice.
    if (mp.State() >= 3) mp.Finalize(0);
    std::fprintf(stderr, "dvplay: the network game ended at its start\n");
    return false;
  }
  return true;
}

}  // namespace dvplay
