// The actors (the avatars of a scene and their behaviours) as the 3D scene
// engine calls them. NullActors is the game without them: no avatar record
// can be had, so every avatar a scene asks for is skipped and the scene runs
// with its level alone.
#pragma once
#include <cstdint>
#include <cstdio>

// The behaviour types: each selects an avatar's machine.
enum AvatarBehaviour : int32_t {
  BEHAVIOUR_NONE = 0,
  BEHAVIOUR_PATROL = 1,
  BEHAVIOUR_MONSTER = 2,  // the default hunting monster
  BEHAVIOUR_BATTLE_UNIT = 3,
  BEHAVIOUR_PARTY_MEMBER = 4,
  BEHAVIOUR_TROOPER = 5,  // one figure of a battle unit's formation
  BEHAVIOUR_SPIDER = 6,
  BEHAVIOUR_DOG = 7,  // dogs and hellhounds
  BEHAVIOUR_HARPY = 8,
  BEHAVIOUR_WYVERN = 9,
  BEHAVIOUR_MISSILE = 10,  // arrows, spell bolts and burning corpses
  BEHAVIOUR_SPECTRE = 11,
  BEHAVIOUR_GARGOYLE = 12,
  BEHAVIOUR_WANDER = 13,
  BEHAVIOUR_RIDERLESS_HORSE = 14,
};

// Where a new avatar comes from.
enum AvatarOrigin : uint8_t {
  AVATAR_FROM_SCENE_LINE = 0,  // a scene file's [Avatars] line
  AVATAR_FROM_UNIT = 1,        // a unit of a requested stack
  AVATAR_FROM_MONSTER = 2,     // a level monster: its thing becomes the body
};

// What a new avatar is made of.
struct AvatarSpec {
  int32_t id = 0;        // character id
  int32_t avatarId = 0;  // the avatar's own id
  int32_t x = 0, y = 0, height = 0, facing = 0;
  int32_t behaviour = 0;
  int32_t side = 0;   // realm
  int32_t remap = 0;  // remap group
  int16_t unit = -1;
  int16_t thing = -1;
  uint8_t origin = AVATAR_FROM_SCENE_LINE;  // an AvatarOrigin
};

// Results of CreateAvatar besides a handle.
constexpr int AVATAR_NO_RECORD = -1;     // no record could be allocated: the entry is skipped
constexpr int AVATAR_NO_CHARACTER = -2;  // the character could not be loaded: the record was freed

class ActorService {
 public:
  virtual ~ActorService() = default;
  // A new avatar: record, character, body thing, behaviour and its
  // initialisation, side; a handle, or one of the two results above.
  virtual int CreateAvatar(const AvatarSpec&) = 0;
  // The two values of a type-2 or type-3 avatar's extra line.
  virtual void SetAvatarValues(int avatar, int32_t a, int32_t b) = 0;
  // A type-1 avatar's patrol path from the scene file; the last line result
  // (-1 at the end of the file).
  virtual int ReadPatrolPath(int avatar, FILE* stream) = 0;
  virtual void RunAvatarThink(int avatar, int code) = 0;
  virtual void DestroyAvatar(int avatar) = 0;
  // One frame of every avatar of the table (800 handles, -1 free).
  virtual void TickSceneAvatars(const int16_t* table, int count) = 0;
  // The avatar's state byte (-1 without an avatar), its saved state, its
  // body thing (-1 none) and whether it still acts.
  virtual int AvatarState(int avatar) = 0;
  virtual int AvatarSavedState(int avatar) = 0;
  virtual int AvatarBodyThing(int avatar) = 0;
  virtual bool AvatarActive(int avatar) = 0;
  // A pick of the avatar's body with button 1 or 2 (its pick handlers).
  virtual void PickAvatar(int avatar, int button) = 0;
  // The avatar becomes a party member (behaviour type 4 and its set-up);
  // leader: the party's first.
  virtual void JoinParty(int avatar, bool leader) = 0;
  // The avatar dies at the hands of the killer avatar.
  virtual void KillAvatar(int avatar, int killer) = 0;
  // The avatar wanders round its spot (type 13), its saved state cleared
  // and its target released.
  virtual void PacifyAvatar(int avatar) = 0;
  // ---- what the item effects ask of an avatar (items) ----
  // Its character handle and current target (-1 none); a movement mark
  // (0 flying, 1 slow fall, 2 jumping) read and set; the damage word its
  // next missile carries; a missile of the kind fired at its target; the
  // avatar put out of action; whether the actors marked it as one that
  // cannot come back; a dead party member standing up again (the think step
  // with the state; clear_fall: the mark of a fall death cleared first).
  virtual int AvatarCharacter(int avatar) = 0;
  virtual int AvatarTarget(int avatar) = 0;
  virtual bool AvatarEffectFlag(int avatar, int flag) = 0;
  virtual void SetAvatarEffectFlag(int avatar, int flag, bool on) = 0;
  virtual void SetAvatarDamage(int avatar, int32_t damage) = 0;
  virtual void SpawnAvatarMissile(int avatar, int kind, int32_t damage) = 0;
  virtual void DisableAvatar(int avatar) = 0;
  virtual bool AvatarBeyondRevival(int avatar) = 0;
  virtual void ReviveAvatar(int avatar, int think_state, bool clear_fall) = 0;
  // ---- what the spells ask of an avatar (items) ----
  // A hit of the kind applied to the target at once; the behaviour type
  // (-1 none); a pacified avatar's old type given back (its look and remap
  // brought up to date, restarted from state 0, its sounds serviced).
  virtual void AvatarMissileImpact(int avatar, int target, int kind, int32_t damage) = 0;
  virtual int AvatarBehaviourType(int avatar) = 0;
  virtual void RestoreAvatarBehaviour(int avatar, int type) = 0;
};

class NullActors final : public ActorService {
 public:
  int CreateAvatar(const AvatarSpec&) override { return AVATAR_NO_RECORD; }
  void SetAvatarValues(int avatar, int32_t a, int32_t b) override {}
  int ReadPatrolPath(int avatar, FILE* stream) override { return 0; }
  void RunAvatarThink(int avatar, int code) override {}
  void DestroyAvatar(int avatar) override {}
  void TickSceneAvatars(const int16_t* table, int count) override {}
  int AvatarState(int avatar) override { return -1; }
  int AvatarSavedState(int avatar) override { return -1; }
  int AvatarBodyThing(int avatar) override { return -1; }
  bool AvatarActive(int avatar) override { return false; }
  void PickAvatar(int avatar, int button) override {}
  void JoinParty(int avatar, bool leader) override {}
  void KillAvatar(int avatar, int killer) override {}
  void PacifyAvatar(int avatar) override {}
  int AvatarCharacter(int avatar) override { return -1; }
  int AvatarTarget(int avatar) override { return -1; }
  bool AvatarEffectFlag(int avatar, int flag) override { return false; }
  void SetAvatarEffectFlag(int avatar, int flag, bool on) override {}
  void SetAvatarDamage(int avatar, int32_t damage) override {}
  void SpawnAvatarMissile(int avatar, int kind, int32_t damage) override {}
  void DisableAvatar(int avatar) override {}
  bool AvatarBeyondRevival(int avatar) override { return false; }
  void ReviveAvatar(int avatar, int think_state, bool clear_fall) override {}
  void AvatarMissileImpact(int avatar, int target, int kind, int32_t damage) override {}
  int AvatarBehaviourType(int avatar) override { return -1; }
  void RestoreAvatarBehaviour(int avatar, int type) override {}
};

ActorService& actors();
// Installs the actors (nullptr: NullActors); returns the one before.
ActorService* set_actors(ActorService* impl);
bool actors_installed();
