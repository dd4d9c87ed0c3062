// Who holds which realm, the sync points all players meet at, and the shared
// random seeds.
#include "net/multiplayer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "frontend/shows.h"
#include "frontend/text_entry.h"
#include "frontend/gameopt.h"
#include "domain/domain_draw.h"
#include "domain/domain_screen.h"
#include "gamestate/multimap.h"
#include "gamestate/records.h"
#include "gamestate/rules_level.h"
#include "gamestate/units.h"
#include "platform/app.h"
#include "platform/bytes.h"
#include "platform/display.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "platform/random.h"
#include "platform/strtable.h"

namespace {
constexpr uint32_t kSyncResendMs = 180000;
constexpr uint32_t kSyncLeaveMs = 240000;

// A sync point's wait state, ended on every way out.
class SyncWait {
 public:
  SyncWait(MultiPlayer& mp, int n, bool on) : mp_(mp), code_(static_cast<uint16_t>(n + 16)), on_(on) {
    if (on_) mp_.StartWait(code_);
  }
  ~SyncWait() {
    if (on_) mp_.EndWait(code_);
  }
  SyncWait(const SyncWait&) = delete;
  SyncWait& operator=(const SyncWait&) = delete;

 private:
  MultiPlayer& mp_;
  uint16_t code_;
  bool on_;
};

// Where a sync wait stands, for the log's readers: shown in the status bar
// in verbose mode.
enum class SyncStage { Start, MasterWait, WaitForGo };
void show_sync_stage(const MultiPlayer& mp, SyncStage stage, int n) {
  if (!fVerbose) return;
  char text[48];
  switch (stage) {
    case SyncStage::Start: std::snprintf(text, sizeof text, "^cStart CheckSync %d", n); break;
    case SyncStage::MasterWait: std::snprintf(text, sizeof text, "^cCheckSync %d Master Wait", n); break;
    case SyncStage::WaitForGo: std::snprintf(text, sizeof text, "^cCheckSync %d, Wait for GO", n); break;
  }
  if (mp.on_sync_stage) mp.on_sync_stage(text);
  if (mp.apply_to_game) DomainStatusText(text, 0);
}
}  // namespace

// ---- realm ownership ----

int32_t MultiPlayer::DoMultiRealmStuff(int r, int32_t regent_choice) {
  if (r < 1 || r >= MATRIX_COLUMNS) return 0;
  const int32_t regent = regent_choice + 2 * r - 2;
  const int32_t me = static_cast<int32_t>(transport_.MyId());
  if (realm_player_ids_[r] != -1 && realm_player_ids_[r] != me) return 0;
  if (master_flag_) {
    if (RealmOfPlayer(transport_.MyId()) != NO_REALM && RealmOfPlayer(transport_.MyId()) != r) return 0;
    realm_player_ids_[r] = me;
    if (apply_to_game) realm[r].set_player_held(1);
    if (fVerbose) LogLineF("MultiPlayer::DoMultiRealmStuff - Master player:%ld  requesting:%d", static_cast<long>(me), r);
    if (state_ == 3) {
      uint8_t* p = AllocGameMessage(MSG_REALM_CLAIM);
      dv::put_le32(p, static_cast<uint32_t>(r));
      dv::put_le32(p + 4, static_cast<uint32_t>(me));
      dv::put_le32(p + 8, static_cast<uint32_t>(regent));
      Send(MSG_REALM_CLAIM, ALL_PLAYERS, true);
    }
    return 1;
  }
  if (fVerbose) LogLineF("MultiPlayer::DoMultiRealmStuff - non-master player:%ld  requesting:%d", static_cast<long>(me), r);
  uint8_t* p = AllocGameMessage(MSG_REALM_CLAIM_REQUEST);
  dv::put_le32(p, static_cast<uint32_t>(r));
  dv::put_le32(p + 4, static_cast<uint32_t>(me));
  dv::put_le32(p + 8, static_cast<uint32_t>(regent));
  Send(MSG_REALM_CLAIM_REQUEST, master_id_ != NO_PLAYER_ID ? master_id_ : transport_.HostId(), true);
  while (realm_player_ids_[r] == -1 && IsMultiPlayerGame()) {
    LookForMessages(1);
    if (!WaitStep(PollInterval())) return 0;
  }
  if (realm_player_ids_[r] != me) return 0;
  if (apply_to_game) realm[r].set_player_held(1);
  return 1;
}

// ---- sync points ----

int32_t MultiPlayer::GetSyncFlag(int n, int slot) const {
  if (n < 0 || n >= SYNC_POINT_COUNT || slot < 0 || slot >= MAX_SLOTS) return 0;
  return sync_flags_[n][slot] || const_cast<TransferNetworkModule&>(transport_).GetSyncFlag(n, slot);
}

void MultiPlayer::ClearSyncRow(int n) {
  if (n < 0 || n >= SYNC_POINT_COUNT) return;
  for (int s = 0; s < MAX_SLOTS; ++s) sync_flags_[n][s] = 0;
  transport_.ClearSyncRow(n);
}

void MultiPlayer::StartSync(int n) {
  if (!IsMultiPlayerGame() || n < 0 || n >= iMPS_SYNC_GO) return;
  const SyncWait waiting(*this, n, true);
  if (fVerbose) LogLineF("StartSync - start of sync %d -----------------", n);
  next_poll_ = 0;
  LookForMessages(1);
  if (master_flag_) {
    if (fVerbose) LogLineF("   StartSync - Master, do nothing, sync %d", n);
    const uint64_t now = transport_.Now();
    for (SyncTimer& t : sync_timers_) t = SyncTimer{now, 0};
    return;
  }
  ping_enabled_ = false;
  if (fVerbose) LogLineF("   StartSync - Player %u, send sync %d", transport_.MyId(), n);
  ClearSyncRow(iMPS_SYNC_GO);
  ClearSyncRow(n);
  sync_waiting_ = n;
  go_taken_ = -1;
  const uint32_t master = master_id_ != NO_PLAYER_ID ? master_id_ : transport_.HostId();
  while (!SendSyncTo(n, master)) {
    if (!IsMultiPlayerGame()) return;
    LogLineF("   StartSync - Player %u, send sync %d Failed!", transport_.MyId(), n);
    Finalize(0);
    return;
  }
}

// Whether the player of slot s reported another sync point than n and not
// n: it waits there, and n cannot be met.
bool MultiPlayer::WaitsElsewhere(int n, int s) const {
  if (GetSyncFlag(n, s)) return false;
  for (int k = 0; k < iMPS_SYNC_GO; ++k)
    if (k != n && GetSyncFlag(k, s)) return true;
  return false;
}

// A sync point the machines wait at apart (each at its own) cannot be met:
// once that lasted the departure time-out, this machine ends the game.
bool MultiPlayer::EndWhenParted(int n, bool parted, uint64_t& since) {
  if (!parted) {
    since = 0;
    return false;
  }
  const uint64_t now = transport_.Now();
  if (since == 0) since = now;
  if (now - since <= transport_.DepartureMs()) return false;
  LogLineF("CheckSync - sync %d cannot be met: the machines wait at different points; the game ends", n);
  Finalize(0);
  return true;
}

// The game ended under a sync wait (the others all gone, or this player
// told to leave): a session still running ends with the game-ended notice.
bool MultiPlayer::GameGoneInWait() {
  if (IsMultiPlayerGame()) return false;
  if (state_ >= 3) Finalize(0);
  return true;
}

void MultiPlayer::SyncCompleted(int n) {
  awaiting_sync_ = false;
  sync_waiting_ = -1;
  go_taken_ = -1;
  ++syncs_completed_;
  ReleaseDeparted();
  if (on_sync_complete) on_sync_complete(n);
}

int32_t MultiPlayer::CheckSync(int n, bool wait, bool panel, bool go_releases) {
  (void)panel;
  awaiting_sync_ = false;
  if (!IsMultiPlayerGame() || n < 0 || n >= iMPS_SYNC_GO) return 0;
  const SyncWait waiting(*this, n, wait);
  show_sync_stage(*this, SyncStage::Start, n);
  LookForMessages(1);
  if (master_flag_) {
    int shown = 99;
    uint64_t parted_since = 0;
    for (;;) {
      LookForMessages(1);
      if (GameGoneInWait()) return 0;
      int missing = 0, missing_realm = 0;
      bool parted = false;
      const uint64_t now = transport_.Now();
      for (int s = 0; s < MAX_SLOTS; ++s) {
        const uint32_t id = transport_.Slot(s).id;
        if (id == NO_PLAYER_ID || id == transport_.MyId()) continue;
        if (!transport_.IsSlotDeparted(s)) DrawSyncDot(s, id, GetSyncFlag(n, s) != 0);
        if (GetSyncFlag(n, s)) continue;
        SyncTimer& t = sync_timers_[s];
        if (t.resends == 0 && now - t.stamp > kSyncResendMs) {
          t.stamp = now;
          t.resends++;
          LogLineF("CheckSync - sync %d for id %u TIMEDOUT, resending...", n, id);
          if (SendSyncTo(iMPS_SYNC_GO, id)) SendSyncTo(n, id);
        } else if (now - t.stamp > kSyncLeaveMs) {
          TellPlayerToLeave(id);
        }
        ++missing;
        missing_realm = RealmOfPlayer(id) != NO_REALM ? RealmOfPlayer(id) : 0;
        parted = parted || WaitsElsewhere(n, s);
      }
      if (EndWhenParted(n, parted, parted_since)) return 0;
      // Who is awaited: the realm of the one missing, or the others (the
      // status line names the last one missing).
      if (missing > 0) waited_realm_ = missing_realm;
      if (panel && missing != shown && missing > 0)
        ShowSyncWait(missing == 1 ? missing_realm : 0, missing == 1 ? 1 : 0, wait);
      shown = missing;
      show_sync_stage(*this, SyncStage::MasterWait, n);
      if (missing == 0) break;
      if (!wait) {
        awaiting_sync_ = true;
        return missing;
      }
      if (!WaitStep(PollInterval())) return 0;
    }
    ClearSyncRow(n);
    if (fVerbose) LogLineF("   CheckSync - Master, received all sync %d", n);
    // The point is complete here, before the GO goes out: while the GO
    // waits for its acknowledgements the poll runs, and the first machines
    // released may already send what they do after the point.
    SyncCompleted(n);
    if (fVerbose) LogLineF("   CheckSync - Master, send GO for sync %d", n);
    while (!SendSyncAll(iMPS_SYNC_GO)) {
      if (!IsMultiPlayerGame()) return 0;
      LogLineF("   CheckSync - Master, send GO for sync %d Failed!", n);
      if (!WaitStep(PollInterval())) return 0;
    }
    // Every machine has its GO now; the second word, naming the point,
    // releases them. A machine released by its GO alone could send what it
    // does after the point to one whose GO is still on its way over a bad
    // line, which would take that as part of the point: the GO comes
    // first in every machine's queue, so the point is the same everywhere.
    while (!SendSyncAll(n)) {
      if (!IsMultiPlayerGame()) return 0;
      LogLineF("   CheckSync - Master, send GO2 for sync %d Failed!", n);
      if (!WaitStep(PollInterval())) return 0;
    }
    // The pause keeps polling, so that the others' next messages are
    // taken and acknowledged meanwhile.
    const uint64_t until = transport_.Now() + transport_.Wait(300);
    while (transport_.Now() < until && state_ == 3) {
      LookForMessages(1);
      transport_.Sleep(static_cast<uint32_t>(std::min<uint64_t>(PollInterval(), until - transport_.Now())));
    }
    if (fVerbose) LogLineF("CheckSync - End of sync %d -----------------", n);
    return 0;
  }
  // Non-master: the master's GO completes the point, its second word
  // (the point's own number, sent once every machine has its GO) releases.
  // The transfer's wait is released by its GO at once (go_releases): the
  // master sends it to one joiner alone, which then talks to the master only.
  {
    const uint32_t master = master_id_ != NO_PLAYER_ID ? master_id_ : transport_.HostId();
    waited_realm_ = RealmOfPlayer(master) != NO_REALM ? RealmOfPlayer(master) : 0;
  }
  if (panel) ShowSyncWait(0, 2, wait);
  uint64_t parted_since = 0;
  for (;;) {
    LookForMessages(1);
    if (GameGoneInWait()) return 0;
    const uint32_t master = master_id_ != NO_PLAYER_ID ? master_id_ : transport_.HostId();
    const int ms = transport_.SlotOf(master);
    // The master's GO came with another point's word: it completed a
    // point this machine is not at.
    if (EndWhenParted(n, go_taken_ >= 0 && ms >= 0 && WaitsElsewhere(n, ms), parted_since)) return 0;
    if (go_taken_ < 0 && ms >= 0 && GetSyncFlag(iMPS_SYNC_GO, ms)) {
      if (fVerbose) LogLineF("   CheckSync - FOUND iMPS_SYNC_GO for masterindex %d.", ms);
      SyncCompleted(n);
      go_taken_ = n;
    }
    if (go_taken_ >= 0 && ms >= 0 && (go_releases || GetSyncFlag(n, ms))) {
      ping_enabled_ = true;
      ClearSyncRow(iMPS_SYNC_GO);
      ClearSyncRow(n);
      go_taken_ = -1;
      break;
    }
    show_sync_stage(*this, SyncStage::WaitForGo, n);
    if (!wait) {
      awaiting_sync_ = true;
      return 2;
    }
    if (!WaitStep(PollInterval())) return 0;
  }
  if (fVerbose) LogLineF("CheckSync - End of sync %d -----------------", n);
  return 0;
}

void MultiPlayer::ShowSyncWait(int r, int d, bool waiting) {
  if (on_sync_wait_shown) {
    on_sync_wait_shown(r, d);
  } else if (apply_to_game && fDomainScreen) {
    DomainStatusLine(1, 3, r, d);
    present_rect(0, 422, 409, 216, 21, 0);
  }
  // A wait that holds the game runs a frame after the line, so that the
  // chat box and the other panels are drawn while it waits. A look without
  // waiting is made inside the caller's own frame, which draws them: a
  // frame of its own there would take the input twice.
  if (waiting && idle_tick) idle_tick();
}

void MultiPlayer::StartRandSeed() {
  if (!IsMultiPlayerGame() || !seeds_received_) return;
  seed_index_ = 0;
  if (fVerbose) LogLine("Start Rand Seed");
  game_srand(seeds_[0]);
}

void MultiPlayer::NextRandSeed(const char* source, int line) {
  if (!IsMultiPlayerGame() || !seeds_received_) return;
  seed_index_ = (seed_index_ + 1) % SHARED_SEED_COUNT;
  if (fVerbose) LogLineF("Next Seed %d in %12.12s line %04d", seed_index_, source ? source : "", line);
  game_srand(seeds_[seed_index_]);
}
