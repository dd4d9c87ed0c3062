// The characters' part of the adventures: the regents' characters, loaded at
// start-up and for a saved game without its character part, characters by
// id for the scenes, and the character rules by character handle. The
// adventures the shell installs (AdventureFlow, adventure_flow.h) add the
// party, the sites and the combat mode.
#pragma once
#include "platform/services/adventures.h"

class CharacterAdventures : public AdventureService {
 public:
  void InitCharacters() override;
  void LoadCharactersFromFiles() override;
  int LoadStats(int32_t character_id, int avatar) override;
  void ReleaseCharacter(int handle) override;
  uint8_t* CharacterRecordBytes(int handle) override;
  int ClassNameTextId(int class_number) override;
  int CharacterThingType(int32_t character_id) override;
  void FillSpellSlots(int character) override;
  int HomeRegentCharacter() override;
  int CurrentHitPoints(int character) override;
  // The debug line writes the record in place.
  int CharacterAvatar(int character) override;
  int SavingThrow(int character, int save_type, int modifier) override;
  int RollMeleeDamage(int attacker, int target, int target_kind) override;
  void MeleeDamageRange(int attacker, int target, int target_kind, int* minimum, int* maximum) override;
  int ApplyTypedDamage(int attacker, int target, int source_kind, int32_t damage) override;
  void GainExperience(int character, int32_t points, bool allow_level) override;
  int CasterClassIndex(int character, int kind) override;
  int SpellSlots(int character, int kind, int spell_level) override;
  int CountMemorizedSpells(int character, int kind, int spell_level) override;
  bool CanMemorizeSpell(int character, int row) override;
  WeaponTableEntry WeaponTable(int weapon_type) override;
};
