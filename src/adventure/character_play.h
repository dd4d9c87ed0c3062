// The character rules at play: saving throws, experience and level gain,
// spell slots and memorised spells, melee damage and damage of a kind. They
// work on a decoded record; the character's inventory and its place in the
// character table are found through the record's handle (a table handle,
// characters.h, for a regent's character). Every draw comes from the game's
// 15-bit generator, so seeded runs repeat.
#pragma once
#include <cstdint>

#include "adventure/character_record.h"

// 1 when a saving throw of the type (0..4) with the modifier succeeds, 0
// when it fails; a null record fails.
int SavingThrow(const CharacterRecord* r, int save_type, int modifier);
// Shares the points among the class entries with a class and a level; one
// award never gives more than one level. With allow, a class entry whose
// experience passed its next threshold gains the level. Experience stops at
// the limits of its 32-bit field.
void GainExperience(CharacterRecord& r, int32_t points, bool allow);
// Raises every class entry whose experience passed its next threshold by
// one level: hit points (at least 1 a level), THAC0, the regent row and
// the event for a regent's character, the spells the new level grants.
// True when an entry gained a level.
bool RaiseLevel(CharacterRecord& r);
// The spells of a kind and level the character may hold, and the ones its
// spell items hold now.
int SpellSlots(const CharacterRecord& r, int kind, int spell_level);
int CountMemorizedSpells(const CharacterRecord& r, int kind, int spell_level);
// Whether one more use of the spell row (a catalogue row of a spell) fits.
bool CanMemorizeSpell(const CharacterRecord& r, int row);
// Fills every spell level's free slots, the first spell item of a level
// taking them all.
void FillSpellSlots(const CharacterRecord& r);
// The class entry (0 or 1) that casts first-level spells of the kind, -1
// when neither does.
int CasterClassIndex(const CharacterRecord& r, int kind);
// One melee hit of the attacker on the target (whose thing kind decides
// the weapon's large-target dice): the damage, already taken from the
// target's hit points; a kill gives the attacker the target's experience
// value. The attacker may be the target.
int RollMeleeDamage(CharacterRecord& attacker, CharacterRecord& target, int target_kind);
void MeleeDamageRange(const CharacterRecord& attacker, const CharacterRecord& target, int target_kind,
                      int* minimum, int* maximum);
// Damage of a source thing kind: magic resistance against magic items, the
// wards against persons and beasts, plasms and undead; the damage dealt (0
// when cancelled). A kill gives the attacker (may be null) the target's
// experience value.
int ApplyTypedDamage(CharacterRecord* attacker, CharacterRecord& target, int source_kind, int32_t damage);
