#include "actors/shared_codes.h"

#include "actors/avatars.h"
#include "engine3d/fixed_math.h"
#include "engine3d/level.h"
#include "engine3d/scene.h"
#include "engine3d/things.h"
#include "platform/bearing.h"
#include "platform/random.h"

int32_t body_sector_floor(int32_t sector) {
  return sector >= 0 && sector < numSectors && levelSectors ? levelSectors[sector].floor : 0;
}
int32_t body_sector_ceiling(int32_t sector) {
  return sector >= 0 && sector < numSectors && levelSectors ? levelSectors[sector].ceiling : 0;
}

bool RunSharedAvatarCode(AvatarRecord* a, int code) {
  const bool body = dv::thing_slot_ok(a->thing);
  switch (code) {
    case AS_STOP: a->state = AS_START; return true;
    case AS_PAUSE_REQUEST: PauseAvatar(a); return true;
    case AS_PAUSED: {
      if (!IsAvatarActive(a)) return true;
      const uint32_t wait = 600 + (((game_rand() & 0x7FFF) * 100) >> 15);
      if (static_cast<uint32_t>(gameClock) - a->stateClock > wait)
        SetAvatarSequence(a, (game_rand() & 0x7FFF) * 2 >> 15 ? SEQ_IDLE : SEQ_STAND, 0);
      return true;
    }
    case AS_RESUME:
      if (a->state == AS_PAUSED || a->state == AS_PAUSE_REQUEST) {
        a->state = a->savedState;
        SetAvatarSequence(a, a->savedSequence, 1);
      }
      return true;
    case 13:
      SetAvatarSequence(a, SEQ_STAND, 0);
      a->state = AS_TURNING;
      if (body) mythings[a->thing].facing = static_cast<uint8_t>(
                    approx_angle_to(mythings[a->thing].x, mythings[a->thing].y, camView.x, camView.y, 3));
      a->lastTurnClock = 0;
      return true;
    case 14:
      if (body) mythings[a->thing].facing = static_cast<uint8_t>(
                    approx_angle_to(mythings[a->thing].x, mythings[a->thing].y, camView.x, camView.y, 3));
      return true;
    case 15:
      a->state = 17;
      SetAvatarSequence(a, SEQ_GREET, 0);
      return true;
    case 16:
      if (IsSequenceDone(a)) a->state = 14;
      return true;
    case 17:
      if (IsSequenceDone(a)) {
        a->state = 19;
        a->lastTurnClock = static_cast<uint32_t>(gameClock);
      }
      return true;
    case 18: TurnToViewer(a); return true;
    case 19:
      if (!body) return true;
      if (mythings[a->thing].facing == (a->homeFacing & 255)) {
        a->state = AS_RESUME;
      } else if (static_cast<uint32_t>(gameClock) - a->lastTurnClock > 1) {
        a->lastTurnClock = static_cast<uint32_t>(gameClock);
        TurnAvatarToward(a, mythings[a->thing].facing, a->homeFacing);
      }
      return true;
    default: return false;
  }
}
