// The monsters' behaviours: patrol rounds (type 1), the default monster
// (type 2) and its variants: spiders (6), dogs and hellhounds (7), harpies
// (8), wyverns (9), spectres and wraiths (11), gargoyles (12) and the
// wandering (pacified) avatar (13), with the steps they share and the two
// flying steps. InstallMonsterMachines enters them in the behaviour table.
//
// The machines enter the table with SceneActors; their own fields are the
// record's area.monster.
#pragma once
#include <cstdint>
#include <cstdio>
#include <initializer_list>

#include "actors/avatars.h"
#include "engine3d/collision.h"
#include "engine3d/things.h"

// One waypoint of a patrol round, as its block holds it.
struct PatrolWaypoint {
  int32_t x, y;    // level units
  int32_t z;       // height the avatar moves to
  int32_t facing;  // 0..255, shown while walking toward the waypoint
};
static_assert(sizeof(PatrolWaypoint) == 16, "a waypoint is four int32");

// The most waypoints a round may have.
constexpr int32_t PATROL_MAX_WAYPOINTS = 32767;

// Reads a round in its text form (a count line, then one "x y z facing" line
// per waypoint) into the avatar's path; clears the cursor and the avatar's
// goal. The last line's length, or -1 after a failure (the scene reader then
// stops its avatar list).
int ReadPatrolPath(AvatarRecord* a, FILE* stream);
// Moves the cursor on (wrapping at the end: the result is then 0, else 1)
// and gives the new current waypoint; 0 and no outputs without waypoints.
int NextPatrolWaypoint(PatrolPath* path, int32_t* x, int32_t* y, int32_t* z, int32_t* facing);
// The waypoint at the cursor (false without one).
bool CurrentPatrolWaypoint(const PatrolPath* path, PatrolWaypoint* out);
// The type a patroller of the kind hunts with.
int PatrolHuntType(int kind);

// The machines.
void AvatarThinkPatrol(AvatarRecord* a, int code);   // type 1
void AvatarThinkMonsterA(AvatarRecord* a, int code);  // type 2, the default monster
void AvatarThinkMonsterB(AvatarRecord* a, int code);  // type 6, spiders
void AvatarThinkMonsterC(AvatarRecord* a, int code);  // type 7, dogs and hellhounds
void AvatarThinkMonsterD(AvatarRecord* a, int code);  // type 8, harpies
void AvatarThinkMonsterE(AvatarRecord* a, int code);  // type 9, wyverns
void AvatarThinkMonsterF(AvatarRecord* a, int code);  // type 11, spectres, wraiths, ghosts
void AvatarThinkMonsterG(AvatarRecord* a, int code);  // type 12, gargoyles
void AvatarThinkWander(AvatarRecord* a, int code);    // type 13
// Enters the machines above in the behaviour table.
void InstallMonsterMachines();

// ---- the flying steps ----
// One step of a flying body toward (x, y) at height z: beyond stop it cruises
// (never sinking), within stop it moves straight at the point. The body's
// hit mark: 0 free, 1 a thing met, 4 slid, else the move's blocking code.
int FlyAvatarToward(AvatarRecord* a, int32_t dist, int32_t x, int32_t y, int32_t z, int32_t stop, int32_t step,
                    int mode, int32_t* line_angle, int32_t* thing_met);
// Whether the upper quarter of each body reaches into the other, within reach.
int IsInFlyingReach(const AvatarRecord* a, const AvatarRecord* b, int32_t dist, int32_t reach);

// ---- steps the monster machines share ----
// A kind's walk and run speeds for the machines: never below 1.
int MonsterWalkSpeed(AvatarRecord* a);
int MonsterRunSpeed(AvatarRecord* a);
// The target's attacker count down by one (not below 0), target -1.
void ReleaseAvatarTarget(AvatarRecord* a);
// State 8; a former patroller goes back to type 1 at once.
void LoseTheHunt(AvatarRecord* a);
// Hands the avatar to another type and starts it in the same frame.
void HandAvatarOver(AvatarRecord* a, int type);
// The body bands of the two overlap (strictly).
bool IsAvatarLevelWith(const AvatarRecord* a, const AvatarRecord* t);
// The body faces the target.
void FaceAvatarTarget(AvatarRecord* a, const AvatarRecord* t);
// Level distance between two bodies (approx_distance); a large value when
// either has no body.
int32_t AvatarDistance(const AvatarRecord* a, const AvatarRecord* t);
// The mirror image of a heading about a wall of angle w.
int MirrorHeading(int facing, int wall);

// ---- the machines' common parts (monster_steps.cpp) ----
// The avatar's body in the thing table (the caller knows it has one).
inline ThingRecord& avatar_body(const AvatarRecord* a) { return mythings[a->thing]; }
// The start of a machine's tick: false (nothing this tick) without a body or
// out of the viewer's sight; otherwise the floor rule for the living, and
// the code of a dead avatar becomes 20.
bool MonsterTickStart(AvatarRecord* a, int& code);
// Codes 1 (start again), 2 (pause), 3 (paused), 4 (resume) and the
// greetings; false for other codes.
bool MonsterCommonCode(AvatarRecord* a, int code);
// The lookout's search: the nearest hostile becomes the target; when it is
// in sight within 1000 (and, with crowd_limit, fewer than four already hunt
// it, tested first) the chase starts (state 5, the re-search count 100) and
// the result is true.
bool MonsterTakesPrey(AvatarRecord* a, bool crowd_limit);
// State 8 without prey: no target, one more idle tick, standing, or roaming
// with option 0x02 (mirror bounces on the codes of bounce_mask).
void MonsterIdle(AvatarRecord* a, uint32_t bounce_mask);
// The body back at its post (move_thing_to, the post's facing).
void MonsterBackToPost(AvatarRecord* a);
// The chase's far test: beyond 1000 and out of sight the hunt is lost, and
// one that was not a patroller goes back with option 0x04 (back_to_post).
// True when the chase ended.
bool MonsterChaseLost(AvatarRecord* a, int32_t d, void (*back_to_post)(AvatarRecord*));
// The chase's near test: within reach and level (and in sight when
// needs_sight) the melee starts: state 9, the body put down (to_floor), one
// more attacker on the target. True when it started.
bool MonsterChaseCloses(AvatarRecord* a, AvatarRecord* t, int32_t d, bool needs_sight,
                        void (*to_floor)(AvatarRecord*));
// The body placed at the floor of its sector.
void PlaceAvatarOnFloor(AvatarRecord* a);
// A monster whose sector cannot see the viewer thing's sector does nothing.
bool MonsterOutOfViewerSight(const AvatarRecord* a);
// try_move mode of the body: 0 with the thing's option 0x08, else 2.
int MonsterMoveMode(const AvatarRecord* a);
// The thing's level option bits.
int MonsterOptions(const AvatarRecord* a);
// Floor and ceiling of the body's sector.
void MonsterSectorHeights(const AvatarRecord* a, int32_t* floor, int32_t* ceiling);
// The body placed at its own x, y at height h with its facing.
void PlaceAvatarAtHeight(AvatarRecord* a, int32_t h);
// The body re-placed at its own x, y on the floor rules (move_thing_to).
void SettleAvatarOnFloor(AvatarRecord* a);
// One fewer avatars target t (not below 0).
void DropAttacker(AvatarRecord* t);
// Code 3 (idle animations while paused) and code 4 (resume).
void MonsterPausedIdle(AvatarRecord* a);
void MonsterResume(AvatarRecord* a);
// Codes 13 to 19, the greeting rounds; false for other codes.
bool MonsterGreeting(AvatarRecord* a, int code);
// The side-step vector (0, speed x 256) turned by minus (the angle toward
// the target + sidestepOffset).
MoveDelta SidestepVector(const AvatarRecord* a, const AvatarRecord* t, int speed);
// The next side-step offset: 8, -8, 16, -16, ... 64, -64, 72.
void AdvanceSidestep(AvatarRecord* a);
// The chase's look round at the start of each tick: a target that is gone
// ends the hunt, a monster under attack turns on its nearest foe, and every
// eighth tick it seeks the nearest again; true when the tick ends there.
bool ChaseResearch(AvatarRecord* a);
// The roam of state 8 (drift goal, walk speed, stop 0, mode 2) with the
// mirror bounce on the codes of bounce_mask (bit per code).
void MonsterRoam(AvatarRecord* a, uint32_t bounce_mask);
// The new drift after a bounce: heading mirrored about the wall, the random
// turn when the last result was also a bounce and stateCounter is below 15.
void MonsterBounce(AvatarRecord* a, int result, int32_t wall, int speed, uint32_t bounce_mask);
// The corpse's step once the death sequence is done: sequence 12 once, the
// landed mark, the remap restored (with the sound 9080 when sound is set).
void MonsterCorpseLands(AvatarRecord* a, bool sound, bool full_loudness = false);
// Sequence 12 once when the body's sequence is done and not yet 12.
void MonsterCorpseHold(AvatarRecord* a);
// State 8 and the start values every monster machine sets (target none,
// stateCounter 100, sidestepOffset 8, the reach, the alert mark cleared).
void MonsterStartValues(AvatarRecord* a, int reach);
// With the thing's option 0x04: its position, height and facing are the post.
void MonsterKeepPost(AvatarRecord* a);
// The melee states' target tests: no target (the hunt is lost) or an
// inactive one (released, state 8, a patroller handed back): true when the
// tick ends; *t the target's record.
bool MeleeTargetLost(AvatarRecord* a, AvatarRecord** t);
// The body shows sequence 2, 3 or 4 and it is not done.
bool AttackSequenceRunning(const AvatarRecord* a);
// The body faces the camera.
void FaceAvatarCamera(AvatarRecord* a);
// Gives the avatar another kind (its body's kind and the distance kinds).
void ChangeAvatarKind(AvatarRecord* a, int kind);
// The bits of the bounce codes.
constexpr uint32_t codes_mask(std::initializer_list<int> l) {
  uint32_t m = 0;
  for (int c : l) m |= 1u << c;
  return m;
}
