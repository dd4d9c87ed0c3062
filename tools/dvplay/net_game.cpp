#include "net_game.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "gamestate/records.h"
#include "domain/save_screens.h"
#include "gamestate/savegame.h"
#include "host/host.h"
#include "host/net/datagrams.h"
#include "net/mp_screens.h"
#include "net/multiplayer.h"
#include "platform/paths.h"

namespace {

// The game's clock tick (ms): a frame of the game lasts one.
constexpr uint32_t kFrameMs = 55;
// A wait longer than this (ms) is not about to end.
constexpr uint64_t kLongWaitMs = 500;

// The longest meeting wait so far, and the start of the session's own
// meeting wait that runs (0: none).
uint64_t g_longest_meeting_ms = 0;
uint64_t g_meeting_wait_since = 0;

void note_meeting_wait(uint64_t ms) { g_longest_meeting_ms = std::max(g_longest_meeting_ms, ms); }

struct Thinking {
  uint32_t ms = 0;
  int64_t action = -1;  // the action turn thought over
  uint64_t until = 0;
} g_think;

bool read_whole(const std::string& path, std::vector<uint8_t>& out) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
  const bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

}  // namespace

bool SavedGameLoadable(const std::string& file) {
  std::vector<uint8_t> bytes;
  std::string why;
  const SaveStatus st = read_whole(file, bytes) ? CheckSavedGame(bytes.data(), bytes.size(), &why)
                                                : SaveStatus::NotFound;
  if (st == SaveStatus::Ok) return true;
  std::fprintf(stderr, "dvplay: cannot load %s: %s%s%s\n", file.c_str(), SaveStatusName(st), why.empty() ? "" : ": ",
               why.c_str());
  return false;
}

bool StartSavedNetworkGame(const std::string& file) {
  MultiPlayer& mp = theMultiPlayer();
  if (mp.IsMaster()) {
    // Checked before anyone joined (SavedGameLoadable); this machine's game
    // stays as the others' until every machine loads the copy.
    std::vector<uint8_t> bytes;
    if (!read_whole(file, bytes) || bytes.empty()) {
      std::fprintf(stderr, "dvplay: cannot read %s\n", file.c_str());
      return false;
    }
    // The copy every machine loads, where the load screen puts it, as the
    // load screen writes it (not synced: the joiners wait meanwhile).
    if (!dv::write_game_file_unsynced(NETWORK_GAME_COPY, bytes.data(), bytes.size())) {
      std::fprintf(stderr, "dvplay: cannot write the network copy of %s\n", file.c_str());
      return false;
    }
    mp.SetStartMode(2);
    if (!mp.SendStartMode()) {
      std::fprintf(stderr, "dvplay: the start mode did not reach every player\n");
      return false;
    }
  }
  if (!InitPost2()) {
    std::fprintf(stderr, "dvplay: the saved game did not start on every machine\n");
    return false;
  }
  return true;
}

void PaceNetworkFrame() {
  MultiPlayer& mp = theMultiPlayer();
  static uint64_t since = 0, completed = 0;
  if (!mp.IsMultiPlayerGame() || !mp.AwaitingSync()) {
    since = 0;
    return;
  }
  const uint64_t now = host::monotonic_ms();
  if (since == 0 || mp.SyncsCompleted() != completed) {
    since = now;
    completed = mp.SyncsCompleted();
  }
  note_meeting_wait(now - since);
  // A frame rests a tick; once the wait has lasted a while (a peer thinks
  // or is gone), four: nobody watches these frames, and each look still
  // comes well within the departure time-out. The transport's sleep
  // services it and waits on its socket: no spin.
  mp.Transport().Sleep(now - since >= kLongWaitMs ? 4 * kFrameMs : kFrameMs);
}

void WatchMeetingWaits() {
  MultiPlayer& mp = theMultiPlayer();
  mp.on_wait_cursor = [&mp](const char*) {
    // The cursor changes as the outermost wait begins and ends.
    const uint64_t now = host::monotonic_ms();
    if (mp.WaitDepth() > 0) {
      const int code = mp.InnermostWait();
      g_meeting_wait_since = code >= 16 && code < 16 + SYNC_POINT_COUNT ? now : 0;
    } else if (g_meeting_wait_since != 0) {
      note_meeting_wait(now - g_meeting_wait_since);
      g_meeting_wait_since = 0;
    }
  };
}

uint64_t LongestMeetingWaitMs() { return g_longest_meeting_ms; }

void PrintNetworkAddress() {
  MultiPlayer& mp = theMultiPlayer();
  std::printf("net address %s id %u\n", host::format_address(mp.Transport().ListenAddress()).c_str(),
              static_cast<unsigned>(mp.MyPlayerId()));
  std::fflush(stdout);
}

void PrintNetworkWaits() {
  MultiPlayer& mp = theMultiPlayer();
  std::printf("net waits: longest meeting wait %llu ms, refused %llu datagrams, dropped %llu messages\n",
              static_cast<unsigned long long>(LongestMeetingWaitMs()),
              static_cast<unsigned long long>(mp.Transport().dropped_datagrams),
              static_cast<unsigned long long>(mp.DroppedTotal()));
  std::fflush(stdout);
}

void SetPlayerThinkTime(unsigned ms) { g_think.ms = ms; }

bool PlayerThinking() {
  MultiPlayer& mp = theMultiPlayer();
  if (g_think.ms == 0 || !mp.IsMultiPlayerGame()) return false;
  const int64_t action = int64_t{iTurn} * 16 + ActionTurn;
  const uint64_t now = host::monotonic_ms();
  if (action != g_think.action) {
    g_think.action = action;
    g_think.until = now + g_think.ms;
  }
  if (now >= g_think.until) return false;
  mp.Transport().Sleep(kFrameMs);
  return true;
}

void MeetForTheLastTime(std::vector<uint8_t>* game) {
  MultiPlayer& mp = theMultiPlayer();
  auto told = mp.on_sync_complete;
  game->clear();
  mp.on_sync_complete = [&mp, told, game](int n) {
    if (told) told(n);
    WriteSavedGame(*game);
    mp.on_player_left = nullptr;
    mp.on_game_ended = nullptr;
  };
  mp.StartSync(5);
  mp.CheckSync(5, true, false);
  mp.on_sync_complete = told;
  mp.on_player_left = nullptr;
  mp.on_game_ended = nullptr;
}

void LeaveLostNetworkGame() {
  MultiPlayer& mp = theMultiPlayer();
  // The realm map's frame has usually finalised the game already.
  if (mp.State() >= 3) mp.Finalize(1);
}
