/*
 * Answers the codes that several machines treat alike and looks up sector heights. Stop, pause,
 * paused idles and resume are handled first; every other code goes to MonsterGreeting, whose
 * answer tells the calling machine whether it was taken.
 */
#include "actors/shared_codes.h"

#include "actors/avatars.h"
#include "actors/monsters.h"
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
  switch (code) {
    case AS_STOP: a->state = AS_START; return true;
    case AS_PAUSE_REQUEST: PauseAvatar(a); return true;
    case AS_PAUSED: {
      // An inactive avatar starts no idle, but the code still counts as answered.
      if (!IsAvatarActive(a)) return true;
      const uint32_t wait = static_cast<uint32_t>(600 + game_rand_below(100));
      if (static_cast<uint32_t>(gameClock) - a->stateClock > wait)
        SetAvatarSequence(a, game_rand_below(2) ? SEQ_IDLE : SEQ_STAND, 0);
      return true;
    }
    case AS_RESUME: MonsterResume(a); return true;
    default: return MonsterGreeting(a, code);
  }
}
