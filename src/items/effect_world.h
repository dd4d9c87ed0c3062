// What the item effects reach outside the items: where the game stands
// (realm map, field battle, scene clock, pause), the characters' records,
// the avatars of the scene and the adventure party, the first-person
// viewer's switches, the automap's detectors, pop-ups, sounds and dice.
// The game's own world reads the engine's globals and the subsystems'
// services; tests install a world of their own.
#pragma once
#include <cstdint>

// The movement marks an effect sets on an avatar.
enum AvatarEffectFlag : int {
  AVATAR_FLYING = 0,     // bit 3 of the stance word
  AVATAR_SLOW_FALL = 1,  // bit 4 of the stance word
  AVATAR_JUMPING = 2,    // bit 0 of the flag byte
};

// The automap's detectors.
enum MapDetector : int {
  DETECT_THINGS = 0,
  DETECT_OBJECTS,
  DETECT_UNDEAD,
  DETECT_MAGIC,
  DETECT_SPECIALS,
  DETECT_SECRET_LINES,
};

class EffectWorld {
 public:
  virtual ~EffectWorld() = default;

  // ---- where the game stands ----
  virtual bool DomainScreenUp();
  virtual bool FieldBattleRunning();
  virtual uint32_t SceneClock();
  virtual bool GamePaused();
  virtual bool SceneLoaded();

  // ---- characters ----
  // The record bytes of a character handle (null: no such character).
  virtual uint8_t* Record(int handle);
  // Whether the handle is one of the character table's.
  virtual bool InCharacterTable(int handle);
  // The class entry (0, 1) casting spells of a kind (1 wizard-type, 0
  // priest-type), -1 none.
  virtual int CasterClassIndex(int character, int kind);
  // The bits 3-5 of the attribute word of the regent row whose character
  // the handle is (-1: none).
  virtual int RegentAttributeBits(int character);

  // ---- avatars and the party ----
  // Whether the handle names a live avatar of the current scene.
  virtual bool AvatarLive(int avatar);
  virtual int AvatarCharacter(int avatar);  // -1 none
  virtual int AvatarThing(int avatar);      // -1 none
  virtual int AvatarTarget(int avatar);     // -1 none
  virtual int AvatarState(int avatar);      // -1 none
  virtual bool AvatarFlag(int avatar, int flag);
  virtual void SetAvatarFlag(int avatar, int flag, bool on);
  virtual void SetAvatarDamage(int avatar, int32_t damage);
  virtual void SpawnMissile(int avatar, int kind, int32_t damage);
  virtual void DisableAvatar(int avatar);
  // Whether the actors marked the avatar as one that cannot come back.
  virtual bool AvatarBeyondRevival(int avatar);
  // A dead avatar stands up as a party member again (the think step with
  // the state); clear_fall clears the mark of a fall death first.
  virtual void ReviveAvatar(int avatar, int think_state, bool clear_fall);
  // The avatar of the party's member slot 0..3 (-1 none).
  virtual int PartyAvatar(int slot);

  // ---- the view ----
  virtual void SetViewerFly(bool on);
  virtual void SetViewerFloat(bool on);
  virtual void SetViewBrighten(bool on);
  virtual void SetViewDarkSight(bool on);
  virtual int32_t JumpStrength();
  virtual void SetViewerPhysics(int32_t jump, int32_t gravity, int32_t limit);
  // The jump strength alone (gravity and limit as they are).
  virtual void SetJumpStrength(int32_t jump);
  virtual void ToggleDetector(int detector, int32_t range);
  virtual void SetFullAutomap(int mode);
  // The note text of a parchment key (21: none).
  virtual int NoteText(int key);
  virtual void ShowNotePanel(int text);

  // ---- the field battle ----
  virtual void ArmBattleMagic(int type, int result);

  // ---- texts, sounds, dice ----
  virtual void ShowPopup(int title_text, int body_text);
  virtual void PlaySound(int id, int range, int volume);
  // A sound placed at a thing (its distance sets the loudness).
  virtual void PlaySoundAt(int id, int range, int thing);
  virtual int Roll(int count, int sides, int bonus);
  // A 15-bit random draw.
  virtual int Random15();

  // ---- spells ----
  // A hit applied at once, without flight; the victim killed by the killer;
  // the avatar pacified (type 13); its behaviour type (-1 none) and the
  // type given back and restarted from state 0.
  virtual void MissileImpact(int avatar, int target, int kind, int32_t damage);
  virtual void KillAvatar(int victim, int killer);
  virtual void PacifyAvatar(int avatar);
  virtual int AvatarBehaviour(int avatar);
  virtual void RestoreAvatarBehaviour(int avatar, int type);
  // Whether the avatar's body is of an undead kind; the approximate
  // distance between two avatars' bodies (-1: one has none).
  virtual bool AvatarUndead(int avatar);
  virtual int32_t AvatarDistance(int a, int b);
  // The avatar in the scene's slot 0..799 (-1 free).
  virtual int SceneAvatar(int slot);
  // 1 when the character's saving throw of the type succeeds.
  virtual int SavingThrow(int character, int save_type, int modifier);
  virtual void SetThingScale(int thing, int percent);
  virtual void ViewerSize(int32_t* radius, int32_t* height);
  virtual void SetViewerSize(int32_t radius, int32_t height);
  // The automap's all-lines display and quest-item marker (1 on, 0 off).
  virtual void SetMapAllLines(int mode);
  virtual void SetMapQuestMarker(int mode);
  // Operates the line in front of the viewer within the reach as if every
  // key were carried.
  virtual void OpenLineInView(int32_t reach);
};

// The world the effects run in (the game's own unless a test set one).
EffectWorld& effect_world();
// Installs a world (nullptr: the game's own); returns the one before.
EffectWorld* set_effect_world(EffectWorld* world);
