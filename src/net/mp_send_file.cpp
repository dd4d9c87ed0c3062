// The master's side of starting every machine from its saved game: the
// joiners are served one after the other, each released from its wait just
// before its own transfer, so that no joiner asks for the file while the
// master is busy sending it to another.
#include <sched.h>

#include "net/multiplayer.h"
#include "platform/log.h"

int32_t MultiPlayer::SendFile(const std::string& path) {
  if (state_ < 1) return 0;
  last_send_result = 0;
  StartWait(4);
  // Every joiner reports at sync point 5 before it asks for the file.
  StartSync(SYNC_POINT_TRANSFER);
  ClearSyncRow(4);
  bool all_there = false, quit = false;
  for (;;) {
    LookForMessages(1);
    // A game that ended meanwhile is served as far as anyone is left.
    if (!IsMultiPlayerGame()) break;
    int missing = 0;
    for (int s = 0; s < MAX_SLOTS; ++s) {
      const uint32_t id = transport_.Slot(s).id;
      if (id != NO_PLAYER_ID && id != transport_.MyId() && !GetSyncFlag(SYNC_POINT_TRANSFER, s)) ++missing;
    }
    if (missing == 0) {
      all_there = true;
      break;
    }
    if (!WaitStep(PollInterval())) {
      quit = true;
      break;
    }
  }
  if (all_there) {
    // The point is complete for the master here; each joiner completes it
    // at its own GO below.
    ClearSyncRow(SYNC_POINT_TRANSFER);
    SyncCompleted(SYNC_POINT_TRANSFER);
    // The joiners served first report at sync point 4 (their load done)
    // while later ones are served: the transfer waits set those reports
    // aside for the poll, and the meeting after the load takes them.
    ClearSyncRow(4);
  }
  int32_t result = all_there ? 1 : 0;
  for (int s = 0; s < MAX_SLOTS && !quit; ++s) {
    const uint32_t id = transport_.Slot(s).id;
    if (id == NO_PLAYER_ID || id == transport_.MyId()) continue;
    // The GO completes the joiner's sync point and releases it into its
    // receive. A GO whose acknowledgement never came may still have
    // arrived: the transfer is tried all the same, and only its failure
    // shows that the joiner cannot have the game.
    SendSyncTo(iMPS_SYNC_GO, id);
    if (!SendFileToSlot(path, s)) {
      // This player cannot have the game: it leaves, the others go on.
      LogLineF("MultiPlayer::SendFile - used to remove player. idNext: %ld", static_cast<long>(id));
      TellPlayerToLeave(id);
      result = 0;
    }
    if (wait_pump && !wait_pump()) quit = true;
    sched_yield();
  }
  EndWait(4);
  last_send_result = quit ? 0 : result;
  return last_send_result;
}
