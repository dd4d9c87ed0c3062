/*
 * Records the viewer's path as a row of snapshots and seats up to four avatars at fixed places
 * along it, so they trail behind whoever leads. CreatePartyTrail must come first: it seeds the
 * path and empties the slots that AddPartyMember then fills. StepPartyTrail takes the viewer's
 * body as it moves, shifts or refreshes the snapshots and times the movement sounds.
 * FreePartyTrail marks the trail as gone, after which stepping and copying do nothing. The state
 * is shared in g_party, and the level, things, clock and avatars are reached through the function
 * table g_world.
 */
#include "adventure/party.h"

#include <cstring>

#include "actors/avatars.h"
#include "engine3d/fixed_math.h"
#include "engine3d/geometry.h"
#include "engine3d/level.h"
#include "engine3d/scene.h"
#include "engine3d/things.h"
#include "platform/bearing.h"
#include "items/inventory.h"
#include "platform/services/adventures.h"
#include "platform/services/sound.h"

AdventureParty g_party;

namespace {

constexpr int SOUND_WATER_ENTRY = 9010, SOUND_WADING = 9200, SOUND_LIQUID = 50370;

int32_t engine_sector_at(int32_t x, int32_t y) { return sector_at(x, y); }
// A sector outside 0 to numSectors - 1 is answered without a look at the level: dry, floor 0,
// special 0.
int engine_is_water(int32_t s) { return s >= 0 && s < numSectors ? sector_is_water(s) : 0; }
int engine_is_liquid(int32_t s) { return s >= 0 && s < numSectors ? sector_is_liquid62(s) : 0; }
int32_t engine_floor(int32_t s) { return s >= 0 && s < numSectors ? sector_floor(s) : 0; }
int32_t engine_special(int32_t s) {
  int32_t floor = 0, ceiling = 0, special = 0, tag = 0;
  if (s < 0 || s >= numSectors) return 0;
  get_sector_info(s, &floor, &ceiling, &special, &tag);
  return special;
}
void engine_place(int32_t thing, int32_t x, int32_t y, int32_t z, int32_t facing) {
  if (thing >= 0 && thing < MAX_THINGS && mythings) place_thing(thing, x, y, z, facing);
}
// -1 stands for no thing: an index out of range, no thing table, or an entry that is not linked.
int engine_thing_kind(int32_t thing) {
  return thing >= 0 && thing < MAX_THINGS && mythings && mythings[thing].linked() ? mythings[thing].kind : -1;
}
int engine_thing_sequence(int32_t thing) {
  return thing >= 0 && thing < MAX_THINGS && mythings && mythings[thing].linked() ? mythings[thing].sequence() : -1;
}
int32_t engine_now() { return gameClock; }

TrailWorld engine_world() {
  return TrailWorld{engine_sector_at, engine_is_water, engine_is_liquid,      engine_floor, engine_special,
                    engine_place,     engine_thing_kind, engine_thing_sequence, engine_now,   avatar_record};
}

TrailWorld g_world = engine_world();

// An empty slot's -1 gives null here, so the avatar lookup is not asked about a negative handle.
AvatarRecord* member_record(int handle) { return handle < 0 ? nullptr : g_world.avatar(handle); }

// The step on which member slot i walks: the leader the newest, the others
// 43, 41 and 39.
int follow_step_of_slot(int i) { return i == 0 ? TRAIL_NEWEST : 45 - 2 * i; }

// -1 marks an empty slot and must not match as an avatar, or asking for -1 would return the first
// free slot.
int member_slot(int avatar) {
  for (int i = 0; i < PARTY_MEMBERS; ++i)
    if (avatar != -1 && g_party.members[i] == avatar) return i;
  return -1;
}

// The follow slot of a member: the party's copy, and the avatar's own
// fields when it is a party member's body.
void write_follow(int slot_index, int step, int avatar) {
  FollowSlot& f = g_party.follow[slot_index];
  f.step = static_cast<uint8_t>(step);
  f.handle = static_cast<int16_t>(avatar);
  // The member fields of the avatar's area are written only under the party-member behaviour;
  // otherwise only the party's copy changes.
  if (AvatarRecord* a = member_record(avatar); a && a->behaviourType == BEHAVIOUR_PARTY_MEMBER) {
    a->area.member.trailStep = static_cast<uint8_t>(step);
    a->area.member.memberHandle = static_cast<int16_t>(avatar);
  }
}

void place_on_step(int thing, int step) {
  if (thing < 0 || g_party.trail < 0 || step < 0 || step >= TRAIL_STEPS) return;
  const PartyTrailStep& s = g_party.steps[step];
  int32_t facing = s.angle;
  // A follower faces the next newer step, the way the leader went. The newest step has none after
  // it and keeps its recorded angle.
  if (step < TRAIL_NEWEST) {
    const PartyTrailStep& n = g_party.steps[step + 1];
    facing = approx_angle_to(s.x, s.y, n.x, n.y, 3);
  }
  g_world.place(thing, s.x, s.y, s.z, facing & 255);
}

// A body above the floor, as in a jump, does not count as standing in the sector's water or
// liquid.
bool standing_in(const ViewerState& v, int32_t sector) {
  return sector >= 0 && v.body.z <= g_world.floor_of(sector);
}

void stop_liquid_loop() {
  if (!g_party.liquidLoop) return;
  // The tag kept from play picks out the loop to stop. Clearing it and the flag lets the next
  // liquid sector start a new loop.
  sound().stop(SOUND_LIQUID, g_party.liquidTag);
  g_party.liquidLoop = 0;
  g_party.liquidTag = -1;
}

}  // namespace

TrailWorld& trail_world() { return g_world; }
AvatarRecord* PartyMemberRecord(int handle) { return member_record(handle); }
void reset_trail_world() { g_world = engine_world(); }

PartyTrailStep SnapshotViewer(const ViewerState& v, int floor_kind) {
  const MovingBody& b = v.body;
  PartyTrailStep s{};
  // The fraction is dropped: 2600 >> 8 gives 10. StepPartyTrail compares with the same shift, so a
  // move within one map unit does not count.
  s.x = b.x >> 8;
  s.y = b.y >> 8;
  s.z = b.z;
  s.angle = b.facing;
  s.height = b.height;
  s.flag = b.flying;
  s.motion1 = b.pitch;
  s.motion2 = b.crouching;
  s.state = b.walkThrough;
  s.sector = b.sector;
  // The thing counts as the footing only when the body is above the sector's floor or has no
  // sector. One merely touched at floor level leaves the sector's special in charge.
  const bool on_thing = b.hitThing >= 0 && (b.sector < 0 || b.z > g_world.floor_of(b.sector));
  s.standingThing = on_thing ? b.hitThing : -1;
  s.floorKind = on_thing ? 1 : static_cast<uint8_t>(g_world.special_of(b.sector) & 0xFF);
  if (floor_kind >= 0) {
    // A copied step's standing thing comes along with its floor kind.
    s.standingThing = b.hitThing;
    s.floorKind = static_cast<uint8_t>(floor_kind);
  }
  s.extra1 = b.fallHeight;
  s.extra2 = b.fallStartZ;
  s.floor = b.floor;
  s.ceiling = b.ceiling;
  s.hitMark = b.hitMark;
  return s;
}

void CreatePartyTrail(const ViewerState& v) {
  g_party.footstepTime = 0;
  g_party.memberCount = 0;
  g_party.trail = 1;
  g_party.steps.fill(PartyTrailStep{});
  PartyTrailStep& newest = g_party.steps[TRAIL_NEWEST];
  newest = SnapshotViewer(v);
  const int32_t r = v.body.width;
  const Angle256 turn = static_cast<Angle256>((-newest.angle) & 255);
  int32_t bx = 0, by = -2 * r, sx = r, sy = 0, rx = -r, ry = 0;
  rotate_vector(bx, by, turn);
  rotate_vector(sx, sy, turn);
  rotate_vector(rx, ry, turn);
  // Works backwards, each step offset from the one after it. Before rotation the offset is 2r
  // back, but r to one side where n % 4 is 0 and r to the other where it is 2. With r = 20, step
  // 43 lies 120 back and 20 aside, step 41 160 back and in line, step 39 200 back and 20 aside, so
  // the followers stand staggered before the leader has walked.
  for (int n = TRAIL_NEWEST - 1; n >= 0; --n) {
    const PartyTrailStep& next = g_party.steps[n + 1];
    PartyTrailStep& s = g_party.steps[n];
    int32_t dx = bx, dy = by;
    if (n % 4 == 0) dx = sx, dy = sy;
    if (n % 4 == 2) dx = rx, dy = ry;
    s.x = next.x + dx;
    s.y = next.y + dy;
    s.z = next.z;
    s.angle = next.angle;
    s.flag = next.flag;
    s.motion2 = next.motion2;
    s.state = next.state;
    s.extra1 = next.extra1;
    // The seeded steps take the leader's height and stand still.
    s.height = next.height;
    s.motion1 = 0;
    s.extra2 = 0;
    s.floorKind = 0;
    s.standingThing = -1;
    s.sector = g_world.sector_at(s.x, s.y);
  }
  // Only the newest step comes from the viewer itself; the count grows with each shift, up to
  // TRAIL_STEPS.
  g_party.recordedSteps = 1;
  g_party.members.fill(-1);
  g_party.viewerAvatar = -1;
  g_party.follow.fill(FollowSlot{});
  g_party.leader = -1;
}

int AddPartyMember(int avatar, int thing, bool flying, FollowSlot* joined) {
  if (avatar == -1) return 0;
  // The lowest free slot wins, so a gap left by RemovePartyMember is filled first and the newcomer
  // takes over that slot's step.
  int i = 0;
  while (i < PARTY_MEMBERS && g_party.members[i] != -1) ++i;
  if (i >= PARTY_MEMBERS) return 0;
  const int step = follow_step_of_slot(i);
  write_follow(i, step, avatar);
  // Slot 0 leads: whoever takes it, at the start or after the leader was removed, has the viewer
  // bound to its body.
  if (i == 0) {
    viewer.body.flying = flying ? 1 : 0;
    viewer.body.thing = thing;
    g_party.leader = g_party.viewerAvatar = static_cast<int16_t>(avatar);
  }
  g_party.members[i] = static_cast<int16_t>(avatar);
  if (joined) *joined = g_party.follow[i];
  place_on_step(thing, step);
  ++g_party.memberCount;
  return 1;
}

// The others keep their slots and steps, and nobody is promoted: the leader and viewer words just
// fall to -1 if they named this avatar.
bool RemovePartyMember(int avatar) {
  const int i = member_slot(avatar);
  if (i < 0) return false;
  g_party.members[i] = -1;
  g_party.follow[i] = FollowSlot{};
  if (g_party.viewerAvatar == avatar) g_party.viewerAvatar = -1;
  if (g_party.memberCount > 0) --g_party.memberCount;
  if (g_party.leader == avatar) g_party.leader = -1;
  return true;
}

int PartyTrailStepOf(int avatar) {
  const int i = member_slot(avatar);
  return i < 0 ? -1 : g_party.follow[i].step;
}

void StepPartyTrail(const ViewerState& v, int floor_kind) {
  if (g_party.trail < 0) return;
  PartyTrailStep& newest = g_party.steps[TRAIL_NEWEST];
  const MovingBody& b = v.body;
  // A turn on the spot counts as a move, since the newest step must carry the present angle. It
  // causes one shift at most, because the copied step then lies at distance 0.
  const bool moved =
      newest.x != (b.x >> 8) || newest.y != (b.y >> 8) || newest.z != b.z || newest.angle != b.facing;
  const int32_t now = g_world.now();
  int32_t old_sector = newest.sector;
  if (moved) {
    const PartyTrailStep& prev = g_party.steps[TRAIL_NEWEST - 1];
    // The newest step is overwritten until it lies a body's width from the one before, or at
    // another height; the next move then shifts the row and drops the oldest. With width 20 and
    // moves of 6, it passes 6, 12, 18 and 24 before a shift.
    if (prev.z != newest.z || approx_distance(prev.x, prev.y, newest.x, newest.y) >= b.width) {
      std::memmove(&g_party.steps[0], &g_party.steps[1], sizeof(PartyTrailStep) * TRAIL_NEWEST);
      if (g_party.recordedSteps < TRAIL_STEPS) ++g_party.recordedSteps;
    }
    // memmove leaves the last slot as it was, so this is still the sector from before the move.
    old_sector = g_party.steps[TRAIL_NEWEST].sector;
    g_party.steps[TRAIL_NEWEST] = SnapshotViewer(v, floor_kind);
    // Water.
    if (standing_in(v, b.sector) && g_world.is_water(b.sector)) {
      // Entry at tick 100 sets splashTime to 109, so the first wading sound waits until tick 119.
      // Later ones come at least 10 ticks apart, and only on moves.
      if (!g_world.is_water(old_sector)) {
        g_party.splashTime = now + 9;
        sound().play(SOUND_WATER_ENTRY, 0, -1);
      } else if (g_party.splashTime + 9 < now) {
        g_party.splashTime = now;
        sound().play(SOUND_WADING, 7, -1);
      }
    }
    // The looping liquid.
    if (standing_in(v, b.sector) && g_world.is_liquid(b.sector)) {
      if (!g_party.liquidLoop) {
        g_party.liquidTag = static_cast<int16_t>(sound().play(SOUND_LIQUID, 0, -1));
        g_party.liquidLoop = 1;
      }
    } else {
      stop_liquid_loop();
    }
  }
  // Footsteps, moving or not: the pace runs on whatever the floor.
  if (g_party.footstepTime + 7 < now) {
    // The sounds come at least 8 ticks apart: a time of 100 lets the next through at 108. A silent
    // floor resets the time too.
    g_party.footstepTime = now;
    const PartyTrailStep& s = g_party.steps[TRAIL_NEWEST];
    int id = 0, range = 0;
    switch (s.floorKind) {
      case 1: {
        const int kind = g_world.thing_kind(s.standingThing);
        if ((kind >= 15 && kind <= 149) || (kind >= 566 && kind <= 572)) {
          const int seq = g_world.thing_sequence(s.standingThing);
          id = seq == 5 || seq == 12 ? 9070 : 9060;
        } else {
          id = 9000;
        }
        range = 3;
        break;
      }
      case 2: id = 9030, range = 1; break;
      case 5: id = 9020, range = 1; break;
      case 11: id = 32351, range = 0; break;
      default: break;
    }
    if (id) sound().play(id, range, -1);
  }
}

void FreePartyTrail() {
  g_party.trail = -1;
  g_party.viewerAvatar = -1;
  g_party.members.fill(-1);
  g_party.follow.fill(FollowSlot{});
  g_party.leader = -1;
  g_party.memberCount = 0;
  g_party.recordedSteps = 0;
  // The loop must be stopped here: with trail at -1, StepPartyTrail returns before it could do so.
  stop_liquid_loop();
}

int AnyPartyMember(PartyPredicate predicate) { return FindPartyMember(predicate) != -1 ? 1 : 0; }

int FindPartyMember(PartyPredicate predicate) {
  if (!predicate) return -1;
  for (int16_t h : g_party.members) {
    if (h == -1) continue;
    AvatarRecord* a = member_record(h);
    // Only an answer of exactly 1 counts; the first such member in slot order is returned.
    if (a && predicate(a) == 1) return h;
  }
  return -1;
}

void ForEachPartyMember(PartyPredicate fn) {
  if (!fn) return;
  for (int16_t h : g_party.members) {
    if (h == -1) continue;
    if (AvatarRecord* a = member_record(h)) fn(a);
  }
}

uint8_t* SetPartyCursor(uint8_t* cursor, int value) {
  if (cursor) *cursor = static_cast<uint8_t>(value);
  return cursor;
}

int CopyTrailSteps(ViewerState* out, int n, int32_t value, uint8_t* floor_kinds) {
  if (!out || g_party.trail < 0) return 0;
  const int32_t radius = viewer.body.width;
  int written = 0;
  // recordedSteps is not consulted, so soon after creation the seeded steps are handed out as
  // well.
  for (int i = 0; i < n && i < TRAIL_STEPS; ++i) {
    const PartyTrailStep& s = g_party.steps[TRAIL_NEWEST - i];
    // The retreat moves the viewer's body to the record as it stands.
    ViewerState& v = out[i];
    v = ViewerState{};
    MovingBody& b = v.body;
    b.x = s.x << 8;
    b.y = s.y << 8;
    b.z = s.z;
    // Half a turn out of 256: angle 10 becomes 138, and 200 becomes 72.
    b.facing = (s.angle - 128) & 255;
    b.flying = 0;
    b.pitch = s.motion1;
    b.crouching = s.motion2;
    b.sector = s.sector;
    b.hitThing = s.standingThing;
    b.walkThrough = s.state;
    b.width = radius;
    b.height = s.height;
    b.thing = value;
    b.fallHeight = s.extra1;
    b.fallStartZ = s.extra2;
    b.floor = s.floor;
    b.ceiling = s.ceiling;
    b.hitMark = s.hitMark;
    if (floor_kinds) floor_kinds[i] = s.floorKind == 1 ? 0 : s.floorKind;
    ++written;
  }
  return written;
}

void SwapPartyMembers(int avatar_a, int avatar_b) {
  const int ia = member_slot(avatar_a), ib = member_slot(avatar_b);
  if (ia < 0 || ib < 0 || ia == ib) return;
  // Each slot keeps its step while the avatars change places: a in slot 0 on step 49 and b in slot
  // 2 on step 41 end as b in slot 0 on 49 and a in slot 2 on 41. write_follow also puts the new
  // step into the avatar's own record; the two swaps then bring the slots into line. The leader
  // and viewer words are not changed here.
  const int step_a = g_party.follow[ia].step, step_b = g_party.follow[ib].step;
  // The trail steps change hands; then so do the places in the list.
  write_follow(ia, step_b, avatar_a);
  write_follow(ib, step_a, avatar_b);
  std::swap(g_party.members[ia], g_party.members[ib]);
  std::swap(g_party.follow[ia], g_party.follow[ib]);
}

int PartyCarriesThing(int kind) {
  for (int16_t h : g_party.members) {
    if (h == -1) continue;
    AvatarRecord* a = member_record(h);
    if (!a || !IsAvatarActive(a) || a->character < 0) continue;
    // The lock lasts for this member's pass only. When it yields no record, the bytes come from
    // the adventure service instead.
    HandleLock lock(a->character);
    uint8_t* r = lock.record();
    if (!r) r = adventures().CharacterRecordBytes(a->character);
    if (r && InventoryHasThing(RecordInventory(r), kind)) return 1;
  }
  return 0;
}
