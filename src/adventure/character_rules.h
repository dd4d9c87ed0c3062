// The character rules' tables: the classes with hit dice and THAC0 by
// level, the experience thresholds, the saving throws, the ability tables
// (strength, constitution, wisdom), the armour and weapon tables and the
// spells of one spell level that a class may hold at a caster level.
//
// Character files and saved games may carry any byte: a class byte 8..254
// counts as no class in every lookup here, a level outside 0..20 is
// clamped, an armour type of 18 or more and a weapon type of 27 or more read
// as row 0 (each noted as a debug trace); nothing reads past a table.
#pragma once
#include <cstdint>

#include "platform/dice.h"

// Class groups: warrior 0-2, priest 3, wizard 4-5, rogue 6-7.
enum ClassGroup { GROUP_WARRIOR = 0, GROUP_PRIEST = 1, GROUP_WIZARD = 2, GROUP_ROGUE = 3, GROUP_NONE = -1 };
ClassGroup GroupOfClass(int cls);

// The cumulative hit dice and the THAC0 of a class (0..7) at a level
// (0..20, clamped); a class outside 0..7 gives {0d0} and 20.
DiceRecord LevelHitDice(int cls, int level);
int LevelThac0(int cls, int level);
// The experience threshold of a class at a level (0..20, clamped).
int32_t ExperienceThreshold(int cls, int level);
// The armour class of an armour type (row 0..17; outside, row 0's 10).
int ArmourClassOfType(int type);
// The string-table text of a class's name (21 for a class outside 0..7).
int ClassNameText(int cls);

// A class byte as the tables read it: 0..7, else NO_CLASS (255); a byte
// 8..254 is traced. A level as the tables read it: clamped to 0..20 (traced
// when it was outside).
int TableClass(int cls);
int TableLevel(int level);

// The class table: a class's name text and its group.
struct ClassRow {
  int32_t nameText;
  ClassGroup group;
};
ClassRow ClassTable(int cls);

// Saving throws: four save groups, each with the levels per bracket, the
// level cap and the target of the five save types in ten brackets.
constexpr int SAVE_TYPES = 5;
constexpr int SAVE_BRACKETS = 10;
struct SaveGroupRow {
  int16_t levelsPerBracket;
  int16_t levelCap;
  uint8_t target[SAVE_TYPES][SAVE_BRACKETS];
};
extern const SaveGroupRow SavingThrowTable[4];
// The save group of a class: 0 for classes 0-2 and any value above 7, 1 for
// class 3, 3 for classes 4 and 5, 2 for classes 6 and 7.
int SaveGroupOfClass(int cls);
// The target of a save type (0..4; 25 outside) at a level in a group.
int SavingThrowTarget(int group, int level, int save_type);

// Strength 0..30: to-hit and damage adjustments.
struct StrengthRow {
  int8_t toHit;
  int8_t damage;
};
extern const StrengthRow StrengthTable[31];
// Constitution 0..25: hit points per new hit die without and with a
// warrior class.
struct ConstitutionRow {
  int8_t other;
  int8_t warrior;
};
extern const ConstitutionRow ConstitutionTable[26];
// Wisdom 0..25: bonus priest spells of spell levels 1..7.
extern const uint8_t WisdomSpellTable[26][7];

// Armour types 0..17 (0 none): name text and armour class.
constexpr int ARMOUR_ROWS = 18;
struct ArmourRow {
  int32_t nameText;
  int8_t armourClass;
};
extern const ArmourRow ArmourTable[ARMOUR_ROWS];
// Weapon types 0..26 (0 none): name text, the two columns the actors read
// (column 1 picks the target armour's adjustment), damage against small
// and medium targets and against large ones.
constexpr int WEAPON_ROWS = 27;
struct WeaponRow {
  int32_t nameText;
  uint8_t column0;
  uint8_t column1;
  DiceRecord smallMedium;
  DiceRecord large;
};
extern const WeaponRow WeaponTable[WEAPON_ROWS];
// A row by type; a type outside the table reads as row 0 (traced).
const ArmourRow& ArmourTableRow(int type);
const WeaponRow& WeaponTableRow(int type);

// Spell kinds.
constexpr int SPELL_PRIEST = 0;
constexpr int SPELL_WIZARD = 1;
// Spells of one level (1..9) of a kind that a class may hold at a caster
// level (above 20 counts as 20); 0 for any other combination.
int SpellSlotsFor(int kind, int spell_level, int cls, int caster_level);
// The kind and level of a spell number (0..58); level 0 outside.
int SpellKindOf(int spell);
int SpellLevelOf(int spell);
