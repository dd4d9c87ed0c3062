// The avatars' four timed sound slots and the tables that choose the sound
// of a hurt, a death, a swing, a hit and a miss.
#include "actors/actor_helpers.h"
#include "actors/avatars.h"
#include "engine3d/scene.h"
#include "engine3d/thing_kinds.h"
#include "engine3d/things.h"
#include "gamestate/charstore.h"
#include "platform/random.h"
#include "platform/services/adventures.h"
#include "platform/services/sound.h"

namespace {
// A kind without a row gets class 0, for which the hurt and death tables hold no sound.
int sound_class(int kind) {
  const uint8_t* row = ttype_row(kind);
  return row ? row[offsetof(ThingKindRecord, soundClass)] : 0;
}
// Type 0 stands for no weapon; a missing character and any type above 26 end there too.
int weapon_type(const AvatarRecord* a) {
  const uint8_t* r = avatar_character(a);
  if (!r) return 0;
  const int w = r[charrec::WEAPON_TYPE];
  return w <= 26 ? w : 0;
}
int armour_type(const AvatarRecord* a) {
  const uint8_t* r = avatar_character(a);
  return r ? r[charrec::ARMOUR_TYPE] : 0;
}
void play_on(const AvatarRecord* a, int id, int range) {
  if (id) sound().play_at_thing(id, range, a->thing);
}
}  // namespace

// Plays each slot whose time has passed. A repeating slot counts its next time from the planned
// one, not from now, so a late call does not shift the rhythm. A single sound sets its slot to
// NO_TIME, which frees it though the id remains.
void ServiceSoundSlots(AvatarRecord* a) {
  for (SoundSlot& s : a->sounds) {
    if (static_cast<uint32_t>(frameCounter) > s.nextTime) {
      if (s.id != 0) sound().play_at_thing(s.id, s.range, a->thing);
      if (s.repeat)
        s.nextTime += static_cast<uint32_t>(static_cast<int32_t>(s.interval));
      else
        s.nextTime = NO_TIME;
    }
  }
}

// A sound already waiting is not queued twice, and with no free slot the request is dropped. At
// frame 100 a delay of 2 sets time 102, so the sound plays from frame 103 on.
void QueueSlotSound(AvatarRecord* a, int id, int range, int delay) {
  const uint16_t want = static_cast<uint16_t>(id);
  for (const SoundSlot& s : a->sounds)
    if (s.id == want && s.nextTime != NO_TIME) return;
  for (SoundSlot& s : a->sounds)
    if (s.nextTime == NO_TIME) {
      // A free slot can still carry a repeat mark, since RepeatSlotSound goes by id alone.
      s.repeat = 0;
      s.id = want;
      s.range = static_cast<int16_t>(range);
      s.nextTime = static_cast<uint32_t>(frameCounter) + static_cast<uint32_t>(delay);
      return;
    }
}

// Queue the sound first: this marks slots that hold the id but sets no time, so it cannot start a
// sound by itself.
void RepeatSlotSound(AvatarRecord* a, int id, int interval) {
  for (SoundSlot& s : a->sounds)
    if (s.id == static_cast<uint16_t>(id)) {
      s.repeat = 1;
      s.interval = static_cast<int8_t>(interval);
    }
}

void StopSlotSound(AvatarRecord* a, int id) {
  for (SoundSlot& s : a->sounds)
    if (s.id == static_cast<uint16_t>(id)) {
      s.repeat = 0;
      s.nextTime = NO_TIME;
      return;
    }
}

// Ends one repeating sound per call, the first in slot order.
void StopRepeatingSlotSound(AvatarRecord* a) {
  for (SoundSlot& s : a->sounds)
    if (s.repeat == 1) {
      s.repeat = 0;
      s.nextTime = NO_TIME;
      return;
    }
}

// The pick matters for class 3 alone, where it chooses an id with its matching range: pick 4 gives
// 20040 with range 6. An unlisted class gives id 0, which callers take as silence.
void HurtSoundOf(int c, int pick, int* id, int* range) {
  int i = 0, r = 0;
  if (c == 3) {
    static const int ids[3] = {20030, 20040, 20050}, ranges[3] = {7, 6, 2};
    i = ids[pick % 3], r = ranges[pick % 3];
  } else if (c == 4) i = 10155, r = 4;
  else if (c >= 16 && c <= 18) i = 10164, r = 12;
  else if (c == 19) i = 20510, r = 1;
  else if (c == 20) i = 20750, r = 4;
  else if (c == 21 || c == 22) i = 20650, r = 2;
  else if (c == 25) i = 20780, r = 2;
  else if (c == 29) i = 20770, r = 2;
  else if (c == 30) i = 20760, r = 2;
  else if ((c >= 13 && c <= 15) || c == 23 || c == 24 || c == 26 || c == 27) i = 10147, r = 8;
  *id = i;
  *range = r;
}

void DeathSoundOf(int c, int* id, int* range) {
  int i = 0, r = 2;
  switch (c) {
    case 3: i = 20020; break;
    case 4: i = 15040, r = 3; break;
    case 5: i = 20580; break;
    case 7: i = 20420; break;
    case 8: i = 20620; break;
    case 9: i = 20660; break;
    case 13: case 14: case 15: case 24: i = 10200; break;
    case 16: case 17: case 18: i = 10210; break;
    case 19: i = 20500; break;
    case 20: i = 20600; break;
    case 21: case 22: i = 20640; break;
    case 23: i = 20520; break;
    case 25: i = 20560; break;
    case 28: i = 1060, r = 1; break;
    case 30: i = 20540; break;
    default: r = 0; break;
  }
  *id = i;
  *range = r;
}

void PlayHurtSound(AvatarRecord* a) {
  const int c = sound_class(a->kind);
  int id = 0, range = 0;
  // Only class 3 draws a random number here, so hurts of other classes leave the random sequence
  // alone.
  HurtSoundOf(c, c == 3 ? game_rand_below(3) : 0, &id, &range);
  if (id) QueueSlotSound(a, id, range, 2);
}

void PlayDeathSound(AvatarRecord* a) {
  int id = 0, range = 0;
  DeathSoundOf(sound_class(a->kind), &id, &range);
  if (id) QueueSlotSound(a, id, range, 2);
}

// Swings play at once instead of through the slots. The sound class is tried first, and the weapon
// decides only for classes not settled there.
void PlaySwingSound(AvatarRecord* a) {
  const int c = sound_class(a->kind);
  if (c == 3) {
    if (game_rand_below(2) == 0) play_on(a, 20000, 9);
    return;
  }
  if (c == 7 || c == 27) return play_on(a, 20410, 6);
  if (c == 9) return play_on(a, 20300, 3);
  if (c == 19 || c == 21 || c == 22 || c == 29) return;
  const int w = weapon_type(a);
  if (w == 0) return;
  if (w == 2 || w == 3) return play_on(a, 10101, 3);
  if (w == 19) return play_on(a, 10085, 16);
  play_on(a, 10038, 7);
}

// The sound is queued in the target's slots, so a hit sound already waiting there is not doubled.
// Attacker class comes first, then weapon, then the target's armour.
void PlayHitSound(AvatarRecord* attacker, AvatarRecord* target) {
  auto q = [&](int id, int range) { QueueSlotSound(target, id, range, 0); };
  const int c = sound_class(attacker->kind);
  if (c == 9 || c == 19) {
    static const int ids[3] = {10119, 10124, 10127}, ranges[3] = {5, 3, 4};
    const int p = game_rand_below(3);
    return q(ids[p], ranges[p]);
  }
  const int w = weapon_type(attacker);
  if (w == 0) {
    static const int ids[4] = {10119, 10124, 10127, 10065}, ranges[4] = {5, 3, 4, 4};
    const int p = game_rand_below(4);
    return q(ids[p], ranges[p]);
  }
  if (w == 2 || w == 3 || w == 19) return q(10081, 4);
  if (w == 14 || w == 16 || w == 20 || w == 21) return q(10113, 4);
  if (w == 15) return q(10104, 1);
  if (w == 25 || w == 26) return q(10065, 4);
  const int t = armour_type(target);
  if (t == 0) {
    const int tc = sound_class(target->kind);
    return tc == 8 || tc == 19 ? q(10119, 5) : q(10065, 4);
  }
  if (t == 8 || (t >= 14 && t <= 16)) return q(10065, 4);
  if (t == 1 || (t >= 9 && t <= 13) || t == 17) return q(10061, 4);
  // For the remaining armours half the hits give this one sound. The others go by the weapon's
  // table column: 1 or 2 queue two sounds, 3 or 4 only the second, and other values none.
  if (game_rand_below(2) == 0) return q(10069, 12);
  const int col0 = adventures().WeaponTable(w).column0;
  if (col0 == 1 || col0 == 2) {
    q(10010, 15);
    q(10000, 10);
  } else if (col0 == 3 || col0 == 4) {
    q(10000, 10);
  }
}

// Unarmed misses are silent. Weapons 15, 25 and 26 sound whatever the target wears; for the others
// its armour decides, and types 0, 8 and 14 to 16 give no sound.
void PlayMissSound(AvatarRecord* attacker, AvatarRecord* target) {
  auto q = [&](int id, int range) { QueueSlotSound(target, id, range, 0); };
  const int w = weapon_type(attacker);
  if (w == 0) return;
  if (w == 15) return q(10105, 4);
  if (w == 25 || w == 26) return q(10065, 4);
  const int t = armour_type(target);
  if (t == 0 || t == 8 || (t >= 14 && t <= 16)) return;
  if (t == 1 || (t >= 9 && t <= 13) || t == 17) return q(10065, 4);
  if (game_rand_below(2) == 0) q(10025, 5);
  else q(10045, 16);
}
