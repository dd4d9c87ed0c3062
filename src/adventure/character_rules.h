// The character rules' tables: hit dice and THAC0 by class and level, the
// experience thresholds, the armour classes of the armour types and the
// spells of one spell level that a class may hold at a caster level.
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
// The armour class of an armour type (row 0..17), 10 outside.
int ArmourClassOfType(int type);
// The string-table text of a class's name (21 for a class outside 0..7).
int ClassNameText(int cls);

// Spell kinds.
constexpr int SPELL_PRIEST = 0;
constexpr int SPELL_WIZARD = 1;
// Spells of one level (1..9) of a kind that a class may hold at a caster
// level (above 20 counts as 20); 0 for any other combination.
int SpellSlotsFor(int kind, int spell_level, int cls, int caster_level);
// The kind and level of a spell number (0..58); level 0 outside.
int SpellKindOf(int spell);
int SpellLevelOf(int spell);
