// The avatars: every actor of a 3D scene (a monster, a party member, a
// battle unit or one of its figures, a missile, a riderless horse) is an
// AvatarRecord in a locked pool block of its own, referred to by its handle,
// with one thing of the level as its body. The scene's AvatarTable holds
// the handles; the tick runs each avatar's behaviour machine once a frame.
// Here: the record, creation and destruction, the level of detail of the
// body, its colour remap, the shared movement, targeting and stance steps,
// the timed sound slots and the attack, damage and death rules. The battle
// and adventure code call these directly; the scene engine reaches them
// through ActorService (SceneActors).
//
// A record is a locked pool block for its whole life, and the living records'
// pointers are kept by handle, so the frame's loops over all 800 slots make no
// pool call; the nearest-hostile search also keeps each slot's record and body
// until dv::avatar_generation moves (a record made or freed, a body given, each
// tick: code that gives a record another body bumps it). The behaviour machines
// are installed per type (set_avatar_machine); a type without one is inert.
// Characters are read as record bytes through
// AdventureService::CharacterRecordBytes, sounds are placed on the body with
// SoundService::play_at_thing, and a dying character's effects end through
// ItemService::EndOwnerEffects.
#pragma once
#include <cstdint>

#include "actors/battle_area.h"
#include "platform/mem.h"
#include "platform/services/actors.h"

constexpr int AVATAR_SLOTS = 800;
constexpr int SEQ_STAND = 0, SEQ_WALK = 1, SEQ_DEFEND = 2, SEQ_ATTACK_A = 3, SEQ_ATTACK_B = 4, SEQ_DEATH = 5,
              SEQ_HELD = 6, SEQ_IDLE = 9, SEQ_GREET = 10, SEQ_HOVER = 11, SEQ_ITEM = 12;
// Shared state values.
enum : uint8_t {
  AS_START = 0,
  AS_STOP = 1,
  AS_PAUSE_REQUEST = 2,
  AS_PAUSED = 3,
  AS_RESUME = 4,
  AS_MOVING = 5,
  AS_COMBAT = 9,
  AS_DEFENDING = 10,
  AS_SPECIAL = 12,
  AS_TURNING = 16,
  AS_DEAD = 20,
  AS_DISABLED = 23,
  AS_SPENT = 24,
};
// Bits of stanceWord.
enum : uint16_t {
  AB_OWNS_CHARACTER = 1u << 0,
  AB_STACK_UNIT = 1u << 1,
  AB_FLYING = 1u << 3,
  AB_INVULNERABLE = 1u << 4,
  AB_ALERT_SOUND = 1u << 7,
  AB_ATTACK_SOUND = 1u << 8,
  AB_PATROL_AWAKE = 1u << 9,
  AB_NO_REGENERATION = 1u << 10,
  AB_STANCE_SHIFT = 11,
  AB_STANCE_MASK = 0xFu << 11,
  AB_STRUCK = 1u << 15,
};
// Bits of flags.
enum : uint8_t {
  AF_DAMAGE_IMMUNE = 1u << 0,
  AF_CORPSE_LANDED = 1u << 1,
  AF_FLASH_TARGETS = 1u << 2,
  AF_BURNT = 1u << 3,
  AF_ITEM_MARK = 1u << 7,
};

struct SoundSlot {
  uint16_t id;
  int16_t range;
  uint32_t nextTime;  // all bits set: idle
  uint8_t repeat;
  int8_t interval;
};

struct AvatarRecord;
using AvatarThinkFn = void (*)(AvatarRecord* avatar, int code);
using AvatarPickFn = void (*)(AvatarRecord* avatar);

// A patrol round (type 1): count waypoints of 16 bytes in their own block.
struct PatrolPath {
  int16_t count;        // 0: no path
  int16_t current;      // the waypoint walked to
  MemHandle waypoints;  // block of waypoints, -1 none
};

// The record lives in one locked pool block; it is never written to a file.
struct AvatarRecord {
  int32_t thing;
  int16_t kind, altKind, farKind;
  AvatarPickFn onRightPick, onLeftPick;
  int32_t id;
  int32_t unit;
  uint8_t sequence;
  int16_t handle;
  uint16_t stanceWord;
  uint8_t flags;
  uint8_t state;
  int16_t character;
  int8_t realm;
  int16_t attackerCount;
  int16_t target;
  int16_t hitKind;
  uint8_t remapGroup;
  uint8_t attacksLeft;
  uint8_t engagement;
  int16_t hitAmount;
  int16_t reach;
  int8_t attackRolls[3];
  uint32_t remapRestoreTime;
  uint8_t stancePlanIndex;
  uint8_t lastMoveResult;
  int32_t stateCounter;
  int32_t sidestepOffset;
  uint32_t stateClock;
  uint32_t frameCount;
  uint32_t lastStepClock;
  uint8_t savedState;
  int32_t homeFacing;
  uint8_t savedSequence;
  uint32_t lastTurnClock;
  SoundSlot sounds[4];
  // The behaviour type's own fields; the machines read them by type.
  union {
    struct {
      int32_t driftX, driftY;
    } wander;  // types 2, 6, 9, 11 and 14
    // The monsters (types 2, 6, 7, 8, 9, 11, 12 and 13): the drift of a
    // roaming monster, its post, the spell it chose, the kind it started
    // with and the goal of a wandering (pacified) one.
    struct {
      int32_t driftX, driftY;
      int32_t homeX, homeY, homeZ, homeAngle;
      int16_t spellRow;
      int16_t startKind;
      int32_t wanderX, wanderY, wanderZ;
    } monster;
    struct {
      uint8_t pendingQuickSlot;
      uint32_t lastBumpClock;
      uint8_t trailStep;
      int16_t memberHandle;
      void* followSource;
      uint8_t onTrail;
      int16_t handleCopy;
    } member;  // type 4
    struct {
      int16_t shooter;
      int32_t launchX, launchY, aimX, aimY, aimZ;
    } missile;  // type 10
    BattleUnitArea battle;  // type 3
    TrooperArea trooper;    // type 5
    uint8_t raw[160];
  } area;
  PatrolPath patrol;
  int32_t goalX, goalY;
  uint8_t behaviourType;
  AvatarThinkFn think;
  static_assert(sizeof(BattleUnitArea) <= 160 && sizeof(TrooperArea) <= 160);

  int stance() const { return (stanceWord & AB_STANCE_MASK) >> AB_STANCE_SHIFT; }
  bool bit(uint16_t b) const { return (stanceWord & b) != 0; }
  void set_bit(uint16_t b, bool on) { stanceWord = on ? (stanceWord | b) : (stanceWord & ~b); }
};

// The table every caller passes: the current scene's AvatarTable (null
// without a scene). Tests may point it elsewhere.
int16_t* scene_avatar_slots();
void set_avatar_slots_override(int16_t* slots);

namespace dv {
// The records of the living avatars by handle (avatar_record reads it).
extern AvatarRecord* avatar_records[0x8000];
// Counts the changes of which record stands behind a handle and which thing
// is a record's body (allocation, freeing, a body given, each tick), so that
// a search may keep what it read of the slots until the count moves. Code
// that gives a record another body bumps it.
extern uint32_t avatar_generation;
}  // namespace dv
// The record behind a handle (null when the handle names no avatar). A
// handle of a destroyed avatar reads as null. Inline: the searches over all
// slots look up every slot's record each frame.
inline AvatarRecord* avatar_record(int handle) {
  return static_cast<unsigned>(handle) <= 0x7FFFu ? dv::avatar_records[handle] : nullptr;
}
namespace dv {
// Forgets every record (tests, after the pool is shut down).
void forget_avatar_records();
}  // namespace dv
// The character record bytes of an avatar (null without a character).
uint8_t* avatar_character(const AvatarRecord* a);

// ---- records and slots ----
MemHandle AllocAvatarRecord();
// Frees a record (its body and character are the caller's business).
void FreeAvatarRecord(MemHandle h);
// A complete avatar in the first free slot: its slot index or -1.
int CreateAvatar(int32_t id, int32_t kind, int32_t x, int32_t y, int32_t angle, int type, int16_t* slots,
                 int32_t realm);
void SetAvatarBehaviour(AvatarRecord* a, int type);
// The type initialisation after a type is set.
void InitAvatarType(AvatarRecord* a);
void DestroyAvatar(int handle);
// False when the thing table is full or (x, y) lies in no subsector.
bool SpawnAvatarThing(AvatarRecord* a, int32_t kind, int32_t x, int32_t y, int32_t z, int32_t angle);
void UpdateAvatarLod(AvatarRecord* a);
// The kind the body should show at that distance (-1: leave it as it is).
int32_t AvatarLodKind(const AvatarRecord* a, int32_t distance);
// The remap group of a flashing target: -1, kept in the thing as 255,
// which the renderer draws in the flash colours.
constexpr int REMAP_FLASH = -1;
void SetAvatarRemap(AvatarRecord* a, int group);
void LoadAvatarSequence12(AvatarRecord* a);
void SetAvatarSequence(AvatarRecord* a, int sequence, int play_mode);  // 0 once, 1 looped, 2 cycled
void RunAvatarThink(AvatarRecord* a, int code);
void TickSceneAvatars(int16_t* slots);
bool IsAvatarOutOfAction(const AvatarRecord* a);
int IsAvatarActive(const AvatarRecord* a);
int IsHomeArmyAvatar(const AvatarRecord* a);
// The party predicates.
int IsTargetedPredicate(AvatarRecord* a);
int IsStanceSixStatePredicate(AvatarRecord* a);
int IsEngagingPredicate(AvatarRecord* a);
int RestoreHitPointsPredicate(AvatarRecord* a);
// The machine of a behaviour type 1..14 (null outside, or before its
// subsystem installed it: the actors install the monsters', the party's,
// the missiles' and the riderless horse's, the battle its units' and
// troopers').
AvatarThinkFn avatar_machine(int type);
void set_avatar_machine(int type, AvatarThinkFn fn);

// ---- movement, targeting, stances ----
int IsHostile(int a, int b);
int TurnAvatarToward(AvatarRecord* a, int current, int wanted);
int32_t StepAvatarToward(AvatarRecord* a, int32_t x, int32_t y, int32_t reach, int32_t step);
int FindNearestHostile(AvatarRecord* a);
struct MoveDelta;
struct MovingBody;
// Moves the body toward (x, y) with collision: the result code (0 free, 1 a
// thing met, 4 slid, else the move's code); blocker the thing met (-1).
// A collision body of the avatar's thing with the facing given (the body's
// half width, its flying mark, the floor under it and its sector's ceiling).
MovingBody AvatarMovingBody(const AvatarRecord* a, int facing);
int MoveAvatarToward(AvatarRecord* a, int32_t dist, int32_t x, int32_t y, int32_t reach, int32_t step, int mode,
                     int32_t* line_angle, int32_t* blocker);
int TryMoveAvatar(AvatarRecord* a, MoveDelta delta);
int FindVisibleHostile(AvatarRecord* a);
int CanReachTarget(AvatarRecord* a, int other);
void TurnToViewer(AvatarRecord* a);
void AvatarMeleeRound(AvatarRecord* a);
void SetAvatarTarget(AvatarRecord* a, int target);
void UpdateMeleeInitiative(AvatarRecord* a);
void GiveInitiative(AvatarRecord* a);
int IsAvatarFreeToAct(AvatarRecord* a);
void SetAvatarStance(AvatarRecord* a, int stance);
void SetCombatAnimation(AvatarRecord* a, int command);
void ResetRoundAttacks(AvatarRecord* a);
void PauseAvatar(AvatarRecord* a);
// The favoured stance (0 none) and the stance plan (closed by 7) of a kind.
int KindFavouredStance(int kind);
const uint8_t* KindStancePlan(int kind);
int AvatarWalkSpeed(AvatarRecord* a);
int AvatarRunSpeed(AvatarRecord* a);
// Sequence progress: frames of done, almost done and half done.
bool IsSequenceDone(const AvatarRecord* a);
bool IsSequenceAtAction(const AvatarRecord* a);
bool IsSequenceHalfDone(const AvatarRecord* a);
bool IsStrikeFrame(const AvatarRecord* a);

// ---- sound slots ----
void ServiceSoundSlots(AvatarRecord* a);
void QueueSlotSound(AvatarRecord* a, int id, int range, int delay);
void RepeatSlotSound(AvatarRecord* a, int id, int interval);
void StopSlotSound(AvatarRecord* a, int id);
void StopRepeatingSlotSound(AvatarRecord* a);
void PlayHurtSound(AvatarRecord* a);
void PlayDeathSound(AvatarRecord* a);
void PlaySwingSound(AvatarRecord* a);
void PlayHitSound(AvatarRecord* attacker, AvatarRecord* target);
void PlayMissSound(AvatarRecord* attacker, AvatarRecord* target);
// The sound of a kind's class (id 0 none) for a hurt and a death.
void HurtSoundOf(int sound_class, int draw, int* id, int* range);
void DeathSoundOf(int sound_class, int* id, int* range);

// ---- attacks, damage, death ----
int CurrentHitPoints(const AvatarRecord* a);  // -1 without a character
void MarkRealmsHostile(int a, int b);
int CombatModifier(AvatarRecord* attacker, int target);
int ToHitNumber(int attacker, int target);
// One d20 to-hit roll of the attacker: its total, and whether it hits.
bool ToHitRoll(AvatarRecord* attacker, int need, int* total);
int ResolveMeleeRound(AvatarRecord* attacker, int target);
void ResolveAttack(AvatarRecord* attacker, int target);
void StrikeTarget(AvatarRecord* a, int target);
void KillAvatar(AvatarRecord* attacker, AvatarRecord* victim);
// A missile of the shooter (its slot, -1 none made); an effect avatar (type
// 14) at the avatar's body.
int SpawnMissile(AvatarRecord* shooter, int32_t id, int kind, int damage);
int SpawnEffectAvatar(AvatarRecord* a, int32_t id, int kind);
void ContactAttack(AvatarRecord* a, int target, int kind, int amount);
int FloorHazardDamage(int32_t sector, int32_t* damage, AvatarRecord* v, int* burning);
void ApplyFloorHazard(AvatarRecord* v);
int DamageAvatar(AvatarRecord* a, int kind, int amount);
int MissileImpact(AvatarRecord* shooter, AvatarRecord* target, int kind, int amount);
void DisableAvatar(AvatarRecord* a);
int RaiseGhostAvatar(AvatarRecord* a);
void PacifyAvatar(AvatarRecord* a);
