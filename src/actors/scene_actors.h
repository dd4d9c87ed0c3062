// The actors as the scene engine calls them (ActorService): avatars made
// from scene-file lines, stack units and level monsters, ticked, picked and
// destroyed. The shell installs the one instance beside the scenes.
#pragma once
#include <cstdio>

#include "platform/services/actors.h"

class SceneActors : public ActorService {
 public:
  int CreateAvatar(const AvatarSpec& spec) override;
  void SetAvatarValues(int avatar, int32_t a, int32_t b) override;
  int ReadPatrolPath(int avatar, FILE* stream) override;
  void RunAvatarThink(int avatar, int code) override;
  void DestroyAvatar(int avatar) override;
  void TickSceneAvatars(const int16_t* table, int count) override;
  int AvatarState(int avatar) override;
  int AvatarSavedState(int avatar) override;
  int AvatarBodyThing(int avatar) override;
  bool AvatarActive(int avatar) override;
  void PickAvatar(int avatar, int button) override;
  void JoinParty(int avatar, bool leader) override;
  void PacifyAvatar(int avatar) override;
  void KillAvatar(int avatar, int killer) override;
  // ---- what the item effects ask of an avatar ----
  int AvatarCharacter(int avatar) override;
  int AvatarTarget(int avatar) override;
  bool AvatarEffectFlag(int avatar, int flag) override;
  void SetAvatarEffectFlag(int avatar, int flag, bool on) override;
  void SetAvatarDamage(int avatar, int32_t damage) override;
  void SpawnAvatarMissile(int avatar, int kind, int32_t damage) override;
  void DisableAvatar(int avatar) override;
  bool AvatarBeyondRevival(int avatar) override;
  void ReviveAvatar(int avatar, int think_state, bool clear_fall) override;
  void AvatarMissileImpact(int avatar, int target, int kind, int32_t damage) override;
  int AvatarBehaviourType(int avatar) override;
  void RestoreAvatarBehaviour(int avatar, int type) override;
};

SceneActors& scene_actors();
// One line per occupied slot of the current scene (slot, id, kind, shown
// kind, type, state, x, y, z, realm, target's slot, current hit points), or
// "none" without a scene: the test hook DV_AVATARS.
void WriteAvatarList(FILE* f);
