// The adventure party and its trail: up to four characters walk as one in an
// adventure scene. The player steers the viewer, which is bound to the
// leader's avatar; the others follow on fixed steps of the leader's recent
// path, kept as a trail of 50 snapshots of the viewer. Here also the
// footstep, splash and liquid sounds of the leader's movement and the walks
// over the party with which the combat mode, the behaviours and the items
// visit it.
#pragma once
#include <array>
#include <cstdint>

#include "engine3d/viewer.h"

struct AvatarRecord;

constexpr int PARTY_MEMBERS = 4;
constexpr int TRAIL_STEPS = 50;
constexpr int TRAIL_NEWEST = TRAIL_STEPS - 1;

// One snapshot of the viewer. x and y are whole map units (the viewer's
// 24.8 values shifted right by 8); the rest are the viewer's fields as they
// stand: flag the flying flag, the two motion words the pitch and the
// crouch, the state byte the walk-through switch, the floor kind (1 standing
// on a thing, else the special of the sector under the feet: 2, 5 and 11
// have footsteps of their own), the thing stood on (-1 none), the sector,
// and the fall height and fall start.
struct PartyTrailStep {
  int32_t x, y, z;
  int32_t angle;
  int32_t height;
  int32_t flag;
  int32_t motion1, motion2;
  uint8_t state;
  uint8_t floorKind;
  int32_t standingThing;
  int32_t sector;
  int32_t extra1, extra2;
  // Beside them, the heights of the body's place and the hit mark, so
  // that a copied step hands the viewer a whole body back.
  int32_t floor, ceiling;
  uint8_t hitMark;
};

// What the party knows of each member's avatar: the trail step it stands on
// and its own handle.
struct FollowSlot {
  uint8_t step = 255;
  int16_t handle = -1;
};

struct AdventureParty {
  std::array<int16_t, PARTY_MEMBERS> members{-1, -1, -1, -1};
  // The leader word: the member the player acts as (pick-ups, the
  // statistics and inventory keys); the combat panels' current member while
  // they are up. The viewer avatar is the member the first-person view is
  // bound to; both start as the first member.
  int16_t leader = -1;
  int16_t viewerAvatar = -1;
  int16_t trail = -1;  // 1 while the trail exists
  uint8_t memberCount = 0;
  uint8_t recordedSteps = 0;
  int32_t footstepTime = 0, splashTime = 0;
  int32_t liquidLoop = 0;
  int16_t liquidTag = -1;
  std::array<PartyTrailStep, TRAIL_STEPS> steps{};
  std::array<FollowSlot, PARTY_MEMBERS> follow{};
};
extern AdventureParty g_party;

// The level and the world the trail reads, replaceable by tests: the sector
// at a point, water and the looping liquid, a sector's floor height and
// special, a thing's placement, kind and sequence, the game clock, the
// avatar behind a handle.
struct TrailWorld {
  int32_t (*sector_at)(int32_t x, int32_t y);
  int (*is_water)(int32_t sector);
  int (*is_liquid)(int32_t sector);
  int32_t (*floor_of)(int32_t sector);
  int32_t (*special_of)(int32_t sector);
  void (*place)(int32_t thing, int32_t x, int32_t y, int32_t z, int32_t facing);
  int (*thing_kind)(int32_t thing);
  int (*thing_sequence)(int32_t thing);
  int32_t (*now)();
  AvatarRecord* (*avatar)(int handle);
};
TrailWorld& trail_world();
// The engine's own world back (tests).
void reset_trail_world();

// The avatar record of a handle as the party reads it (through the world).
AvatarRecord* PartyMemberRecord(int handle);

// A snapshot of the viewer as the trail keeps it. The floor kind is worked
// out from the body, unless floor_kind (0 or more) gives it: the viewer was
// put down on a copied step and brings that step's floor kind along.
PartyTrailStep SnapshotViewer(const ViewerState& v, int floor_kind = -1);

void CreatePartyTrail(const ViewerState& v);
// 1 added, 0 not (avatar -1, or four members already). The avatar's body
// thing is placed on its step; the leader's binds the viewer. joined (when
// given) receives the step and the handle the avatar is listed under.
int AddPartyMember(int avatar, int thing, bool flying, FollowSlot* joined = nullptr);
void StepPartyTrail(const ViewerState& v, int floor_kind = -1);
void FreePartyTrail();
// A member's avatar was destroyed: its slot empties and the count drops;
// false when it held no slot.
bool RemovePartyMember(int avatar);
// The trail step a member stands on (-1 none: not a member).
int PartyTrailStepOf(int avatar);

using PartyPredicate = int (*)(AvatarRecord* a);
int AnyPartyMember(PartyPredicate predicate);
int FindPartyMember(PartyPredicate predicate);
void ForEachPartyMember(PartyPredicate fn);
// Stores the value into a walk's party-slot cursor (4 ends the walk).
uint8_t* SetPartyCursor(uint8_t* cursor, int value);
// Up to n viewer records from the newest step back, facing back along the
// path (the combat camera's retreat); the count written. Each record is
// written whole: what a step does not keep is 0. floor_kinds, when given,
// receives each record's floor kind: a step taken standing on a thing comes
// back as plain floor (0), so the retreat over it makes no footsteps.
int CopyTrailSteps(ViewerState* out, int n, int32_t value, uint8_t* floor_kinds = nullptr);
void SwapPartyMembers(int avatar_a, int avatar_b);
// 1 when a member still in action carries an item of the thing kind.
int PartyCarriesThing(int kind);
