/*
 * Holds the fixed tables of the character rules and the lookups that guard them. Callers pass
 * class, level, armour, weapon and spell numbers straight from a record, and the lookups clamp
 * them or answer with a neutral row or value, so a bad byte does not index past a table. Classes
 * are first mapped to a broader group or table row, and levels then pick the column, bracket or
 * formula. The functions keep no state, so call order does not matter; some of them log values out
 * of range.
 */
#include "adventure/character_rules.h"

#include <algorithm>
#include <array>

#include "platform/log.h"

namespace {

// Counts for spell levels 1, 2, ... by caster level 1..20.
using SlotRow = std::array<int8_t, 9>;
using SlotTable = std::array<SlotRow, 20>;

// The first index is caster level minus 1, the second spell level minus 1. Counts left out of a
// row are zero: level 5 reads {4, 2, 1}, so spell levels 4 to 9 have no slot.
constexpr SlotTable kWizard = {{{1}, {2}, {2, 1}, {3, 2}, {4, 2, 1}, {4, 2, 2}, {4, 3, 2, 1}, {4, 3, 3, 2},
                                {4, 3, 3, 2, 1}, {4, 4, 3, 2, 2}, {4, 4, 4, 3, 3}, {4, 4, 4, 4, 4, 1},
                                {5, 5, 5, 4, 4, 2}, {5, 5, 5, 4, 4, 2, 1}, {5, 5, 5, 5, 5, 2, 1},
                                {5, 5, 5, 5, 5, 3, 2, 1}, {5, 5, 5, 5, 5, 3, 3, 2}, {5, 5, 5, 5, 5, 3, 3, 2, 1},
                                {5, 5, 5, 5, 5, 3, 3, 3, 1}, {5, 5, 5, 5, 5, 4, 3, 3, 2}}};
// The empty first row means no slots at caster level 1.
constexpr SlotTable kBard = {{{}, {1}, {2}, {2, 1}, {3, 1}, {3, 2}, {3, 2, 1}, {3, 3, 1}, {3, 3, 2}, {3, 3, 2, 1},
                              {3, 3, 3, 1}, {3, 3, 3, 2}, {3, 3, 3, 2, 1}, {3, 3, 3, 3, 1}, {3, 3, 3, 3, 2},
                              {4, 3, 3, 3, 2, 1}, {4, 4, 3, 3, 3, 1}, {4, 4, 4, 3, 3, 2}, {4, 4, 4, 4, 3, 2},
                              {4, 4, 4, 4, 4, 3}}};
constexpr SlotTable kPriest = {{{1}, {2}, {2, 1}, {3, 2}, {3, 3, 1}, {3, 3, 2}, {3, 3, 2, 1}, {3, 3, 3, 2},
                                {4, 4, 3, 2, 1}, {4, 4, 3, 3, 2}, {5, 4, 4, 3, 2, 1}, {6, 5, 5, 3, 2, 2},
                                {6, 6, 6, 4, 2, 2}, {6, 6, 6, 5, 3, 2, 1}, {6, 6, 6, 6, 4, 2, 1},
                                {7, 7, 7, 6, 4, 3, 1}, {7, 7, 7, 7, 5, 3, 2}, {8, 8, 8, 8, 6, 4, 2},
                                {9, 9, 8, 8, 6, 4, 2}, {9, 9, 9, 8, 7, 5, 2}}};
// Rows 1 to 8 are empty, so the first slot comes at level 9.
constexpr SlotTable kPaladin = {{{}, {}, {}, {}, {}, {}, {}, {}, {1}, {2}, {2, 1}, {2, 2}, {2, 2, 1}, {3, 2, 1},
                                 {3, 2, 1, 1}, {3, 3, 2, 1}, {3, 3, 3, 1}, {3, 3, 3, 1}, {3, 3, 3, 2}, {3, 3, 3, 3}}};
// The first slot comes at level 8, and the rows stop changing at level 16.
constexpr SlotTable kRanger = {{{}, {}, {}, {}, {}, {}, {}, {1}, {2}, {2, 1}, {2, 2}, {2, 2, 1}, {3, 2, 1},
                                {3, 2, 2}, {3, 3, 2}, {3, 3, 3}, {3, 3, 3}, {3, 3, 3}, {3, 3, 3}, {3, 3, 3}}};

// Each row lists the total experience for levels 2 to 20, so a level's column is level minus 2.
// Classes share rows through the mapping in ExperienceThreshold. Values must rise along a row,
// because GainExperience compares neighbouring thresholds.
constexpr int32_t kExperience[5][19] = {
    {2000, 4000, 8000, 16000, 32000, 64000, 125000, 250000, 500000, 750000, 1000000, 1250000, 1500000, 1750000,
     2000000, 2250000, 2500000, 2750000, 3000000},
    {2250, 4500, 9000, 18000, 36000, 75000, 150000, 300000, 600000, 900000, 1200000, 1500000, 1800000, 2100000,
     2400000, 2700000, 3000000, 3300000, 3600000},
    {1500, 3000, 6000, 13000, 27500, 55000, 110000, 225000, 450000, 675000, 900000, 1125000, 1350000, 1575000,
     1800000, 2025000, 2250000, 2475000, 2700000},
    {2500, 5000, 10000, 20000, 40000, 60000, 90000, 135000, 250000, 375000, 750000, 1125000, 1500000, 1875000,
     2250000, 2625000, 3000000, 3375000, 3750000},
    {1250, 2500, 5000, 10000, 20000, 40000, 70000, 110000, 160000, 220000, 440000, 660000, 880000, 1100000, 1320000,
     1540000, 1760000, 1980000, 2200000},
};

// Text ids by class number. They are not in ascending order, so they cannot be worked out from the
// class.
constexpr int kClassNames[8] = {710, 711, 715, 709, 716, 712, 713, 714};

// The casts allow int arguments in a braced record of 8-bit fields, where narrowing would
// otherwise be an error.
constexpr DiceRecord dice(int c, int s, int b) {
  return {static_cast<int8_t>(c), static_cast<int8_t>(s), static_cast<int8_t>(b)};
}

}  // namespace

// One row per save group: levels per bracket, the level cap, then for each of the five save types
// the targets by bracket. Lower targets are better. The later groups fill fewer brackets and the
// rest are zero, so a lookup must not run past the filled ones.
const SaveGroupRow SavingThrowTable[4] = {
    {2, 17,
     {{14, 13, 11, 10, 8, 7, 5, 4, 3},
      {16, 15, 13, 12, 10, 9, 7, 6, 5},
      {15, 14, 12, 11, 9, 8, 6, 5, 4},
      {17, 16, 13, 12, 9, 8, 5, 4, 4},
      {17, 16, 14, 13, 11, 10, 8, 7, 6}}},
    {3, 19,
     {{10, 9, 7, 6, 5, 4, 2},
      {14, 13, 11, 10, 9, 8, 6},
      {13, 12, 10, 9, 8, 7, 5},
      {16, 15, 13, 12, 11, 10, 8},
      {15, 14, 12, 11, 10, 9, 7}}},
    {4, 21,
     {{13, 12, 11, 10, 9, 8},
      {14, 12, 10, 8, 6, 4},
      {12, 11, 10, 9, 8, 7},
      {16, 15, 14, 13, 12, 11},
      {15, 13, 11, 9, 7, 5}}},
    {5, 21,
     {{14, 13, 11, 10, 8},
      {11, 9, 7, 5, 3},
      {13, 11, 9, 7, 5},
      {15, 13, 11, 9, 7},
      {12, 10, 8, 6, 4}}},
};

// Indexed directly by effective strength, 0 to 30; users clamp to that range first.
const StrengthRow StrengthTable[31] = {
    {0, 0},  {-5, -4}, {-3, -2}, {-3, -1}, {-2, -1}, {-2, -1}, {-1, 0}, {-1, 0}, {0, 0},  {0, 0},  {0, 0},
    {0, 0},  {0, 0},   {0, 0},   {0, 0},   {0, 0},   {0, 1},   {1, 1},  {1, 2},  {1, 3},  {2, 3},  {2, 4},
    {2, 5},  {3, 6},   {3, 7},   {3, 8},   {4, 9},   {4, 10},  {5, 11}, {6, 12}, {7, 14},
};

const ConstitutionRow ConstitutionTable[26] = {
    {0, 0}, {-3, 0}, {-2, 0}, {-2, 0}, {-1, 0}, {-1, 0}, {-1, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0},
    {0, 0}, {0, 0},  {1, 0},  {2, 0},  {2, 3},  {2, 4},  {2, 5},  {2, 5}, {2, 6}, {2, 6}, {2, 6}, {2, 7}, {2, 7},
};

// Extra priest slots by wisdom, one column for each spell level 1 to 7. Rows 0 to 12 are empty, so
// low wisdom costs nothing. SpellSlots adds a column only where the class already has a slot.
const uint8_t WisdomSpellTable[26][7] = {
    {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {},
    {1},                   // 13
    {2},                   // 14
    {2, 1},                // 15
    {2, 2},                // 16
    {2, 2, 1},             // 17
    {2, 2, 1, 1},          // 18
    {3, 2, 2, 1},          // 19
    {3, 3, 2, 2},          // 20
    {3, 3, 3, 2, 1},       // 21
    {3, 3, 3, 3, 2},       // 22
    {4, 3, 3, 3, 2, 1},    // 23
    {4, 3, 3, 3, 3, 2},    // 24
    {4, 3, 3, 3, 3, 3, 1}  // 25
};

// Row 0 is the fallback for an unknown armour type, so its armour class of 10 must stay the
// unarmoured value.
const ArmourRow ArmourTable[ARMOUR_ROWS] = {
    {410, 10}, {411, 4}, {412, 6}, {413, 6}, {414, 4}, {415, 2}, {416, 1}, {417, 4}, {418, 5},
    {419, 6},  {420, 3}, {421, 7}, {422, 6}, {423, 4}, {424, 8}, {425, 8}, {426, 7}, {427, 5},
};

// Row 0 is the fallback for an unknown weapon type. Its dice are 0d0, so the damage range of such
// an attacker consists of bonuses alone.
const WeaponRow WeaponTable[WEAPON_ROWS] = {
    {21, 0, 0, dice(0, 0, 0), dice(0, 0, 0)},   {850, 2, 1, dice(2, 4, 0), dice(2, 8, 0)},
    {851, 2, 2, dice(1, 6, 1), dice(1, 8, 1)},  {852, 3, 2, dice(1, 8, 1), dice(1, 10, 1)},
    {853, 2, 1, dice(1, 6, 0), dice(1, 8, 0)},  {854, 1, 2, dice(1, 4, 0), dice(1, 3, 0)},
    {855, 2, 2, dice(1, 6, 1), dice(1, 8, 1)},  {856, 2, 1, dice(1, 6, 1), dice(1, 8, 1)},
    {857, 2, 4, dice(1, 6, 0), dice(1, 4, 0)},  {858, 2, 4, dice(1, 6, 1), dice(1, 6, 0)},
    {859, 2, 4, dice(2, 4, 0), dice(1, 6, 1)},  {860, 2, 1, dice(2, 4, 0), dice(1, 6, 1)},
    {861, 1, 1, dice(1, 6, 0), dice(1, 8, 0)},  {862, 1, 1, dice(1, 4, 0), dice(1, 3, 0)},
    {863, 2, 2, dice(1, 6, 1), dice(2, 6, 0)},  {864, 1, 1, dice(1, 8, 0), dice(1, 8, 0)},
    {865, 3, 1, dice(1, 10, 0), dice(2, 6, 0)}, {866, 2, 4, dice(1, 6, 1), dice(1, 4, 1)},
    {867, 3, 4, dice(2, 4, 0), dice(1, 6, 1)},  {868, 1, 2, dice(1, 6, 0), dice(1, 6, 0)},
    {869, 2, 2, dice(1, 6, 0), dice(1, 8, 0)},  {870, 3, 2, dice(1, 6, 1), dice(2, 6, 0)},
    {871, 3, 1, dice(1, 10, 0), dice(3, 6, 0)}, {872, 2, 4, dice(1, 4, 1), dice(1, 4, 1)},
    {873, 2, 1, dice(2, 4, 0), dice(2, 8, 0)},  {874, 2, 4, dice(1, 6, 1), dice(1, 4, 1)},
    {875, 3, 4, dice(1, 6, 0), dice(1, 6, 0)},
};

// 255 is the normal mark of an empty entry and passes silently; other values outside 0..7 are
// logged and then treated the same way.
int TableClass(int cls) {
  if (cls >= 0 && cls < 8) return cls;
  if (cls != 255) DebugTrace("Character class %d is out of range; read as no class.\n", cls);
  return 255;
}

// Clamps to the nearer end instead of dropping the value: 25 is read as 20 and -3 as 0.
int TableLevel(int level) {
  if (level >= 0 && level <= 20) return level;
  DebugTrace("Character level %d is out of range; read as %d.\n", level, std::clamp(level, 0, 20));
  return std::clamp(level, 0, 20);
}

ClassRow ClassTable(int cls) { return {ClassNameText(cls), GroupOfClass(cls)}; }

// Unlike GroupOfClass, this has no "none" answer: an empty or unknown class falls into group 0,
// the same as classes 0 to 2. A caller that takes 0 to mean a warrior must first check that the
// entry holds a class, as RaiseLevel does.
int SaveGroupOfClass(int cls) {
  switch (cls) {
    case 3: return 1;
    case 4: case 5: return 3;
    case 6: case 7: return 2;
    default: return 0;  // classes 0-2, and any value above 7
  }
}

int SavingThrowTarget(int group, int level, int save_type) {
  // 25 lies above any bare d20 roll, so an unknown save type needs a natural 20 or large bonuses.
  if (save_type < 0 || save_type >= SAVE_TYPES) return 25;
  const SaveGroupRow& g = SavingThrowTable[group >= 0 && group < 4 ? group : 0];
  // The cap keeps a very high level from walking on into brackets the group leaves at zero, which
  // would make the save trivial.
  const int L = std::min(level, static_cast<int>(g.levelCap));
  int bracket = 0;
  // Moves on one bracket for each full step that still lies below the level. Group 0 at level 6
  // has steps of 2: 3 < 6 and 5 < 6 pass, 7 < 6 stops, so bracket 2 is read, a target of 11 for
  // save type 0. Levels 1 to 3 stay in bracket 0.
  for (int m = 1; m + g.levelsPerBracket < L && bracket < SAVE_BRACKETS - 1; m += g.levelsPerBracket) ++bracket;
  return g.target[save_type][bracket];
}

const ArmourRow& ArmourTableRow(int type) {
  if (type >= 0 && type < ARMOUR_ROWS) return ArmourTable[type];
  DebugTrace("Armour type %d is out of range; read as no armour.\n", type);
  return ArmourTable[0];
}

const WeaponRow& WeaponTableRow(int type) {
  if (type >= 0 && type < WEAPON_ROWS) return WeaponTable[type];
  DebugTrace("Weapon type %d is out of range; read as no weapon.\n", type);
  return WeaponTable[0];
}

// GROUP_NONE makes the hit dice 0d0 and the THAC0 20, so an empty entry adds nothing wherever the
// better value is chosen.
ClassGroup GroupOfClass(int cls) {
  switch (cls) {
    case 0: case 1: case 2: return GROUP_WARRIOR;
    case 3: return GROUP_PRIEST;
    case 4: case 5: return GROUP_WIZARD;
    case 6: case 7: return GROUP_ROGUE;
    default: return GROUP_NONE;
  }
}

// Returns the total dice of a level, not the gain from the last one; RaiseLevel subtracts two
// neighbouring levels. Dice stop growing at level 9 or 10, and a fixed bonus per level takes over:
// class 0 at level 12 has 9d10+9.
DiceRecord LevelHitDice(int cls, int level) {
  const int L = std::clamp(level, 0, 20);
  auto d = [](int count, int sides, int bonus) {
    return DiceRecord{static_cast<int8_t>(count), static_cast<int8_t>(sides), static_cast<int8_t>(bonus)};
  };
  if (L == 0) return d(0, 0, 0);
  switch (GroupOfClass(cls)) {
    case GROUP_WARRIOR: return L <= 9 ? d(L, 10, 0) : d(9, 10, 3 * (L - 9));
    case GROUP_PRIEST: return L <= 9 ? d(L, 8, 0) : d(9, 8, 2 * (L - 9));
    case GROUP_WIZARD: return L <= 10 ? d(L, 4, 0) : d(10, 4, L - 10);
    case GROUP_ROGUE: return L <= 10 ? d(L, 6, 0) : d(10, 6, 2 * (L - 10));
    default: return d(0, 0, 0);
  }
}

int LevelThac0(int cls, int level) {
  const int L = std::clamp(level, 0, 20);
  // Level 0 has to leave early, since the warrior formula would give 21.
  if (L == 0) return 20;
  switch (GroupOfClass(cls)) {
    case GROUP_WARRIOR: return 21 - L;
    // Integer division makes the value drop in steps. At level 7 a priest has 20 - 2 * 2 = 16, a
    // wizard 20 - 2 = 18 and a rogue 20 - 3 = 17; a warrior gains a point every level and has 14.
    case GROUP_PRIEST: return 20 - 2 * ((L - 1) / 3);
    case GROUP_WIZARD: return 20 - (L - 1) / 3;
    case GROUP_ROGUE: return 20 - (L - 1) / 2;
    default: return 20;
  }
}

// Level 1 and below need no experience and return 0, which also keeps L - 2 from going negative.
// Class 4 at level 3 reads row 3, column 1: 5000.
int32_t ExperienceThreshold(int cls, int level) {
  const int L = std::clamp(level, 0, 20);
  if (L < 2 || cls < 0 || cls >= 8) return 0;
  // Classes 0 and 1 share a row, as do 4 and 5, and 6 and 7; classes 2 and 3 have their own.
  static constexpr int kRowOfClass[8] = {0, 0, 1, 2, 3, 3, 4, 4};
  return kExperience[kRowOfClass[cls]][L - 2];
}

int ArmourClassOfType(int type) { return ArmourTableRow(type).armourClass; }

int ClassNameText(int cls) { return cls >= 0 && cls < 8 ? kClassNames[cls] : 21; }

int SpellSlotsFor(int kind, int spell_level, int cls, int caster_level) {
  // Rejects what would index outside the tables. Spell level 0, which SpellLevelOf returns for an
  // unknown spell, therefore has no slots.
  if (spell_level < 1 || spell_level > 9 || caster_level < 1) return 0;
  int L = std::min(caster_level, 20);
  const SlotTable* t = nullptr;
  // Only these pairs of kind and class have a table; any other pair leaves t null and yields 0.
  if (kind == SPELL_WIZARD && (cls == 4 || cls == 5)) t = &kWizard;
  if (kind == SPELL_WIZARD && cls == 7) t = &kBard;
  if (kind == SPELL_PRIEST && cls == 3) t = &kPriest;
  if (kind == SPELL_PRIEST && cls == 1) t = &kPaladin;
  if (kind == SPELL_PRIEST && cls == 2) {
    t = &kRanger;
    // Rows 16 to 20 of this table hold the same counts, so the cap changes no result unless those
    // rows are edited.
    L = std::min(L, 16);
  }
  if (!t) return 0;
  return (*t)[static_cast<size_t>(L - 1)][static_cast<size_t>(spell_level - 1)];
}

// Does not check the range: a negative number counts as wizard and one above 58 as priest.
// SpellLevelOf gives such numbers level 0.
int SpellKindOf(int spell) { return spell >= 37 ? SPELL_PRIEST : SPELL_WIZARD; }

int SpellLevelOf(int spell) {
  // The first spell number of each level, wizard-type 0..36 then priest-type 37..58.
  static constexpr int kWizardStarts[] = {0, 7, 14, 19, 23, 26, 30, 32, 34, 37};
  // Each list ends with the first number after its last level, because the search reads starts[l +
  // 1] for that level as well.
  static constexpr int kPriestStarts[] = {37, 43, 48, 50, 52, 55, 56, 59};
  if (spell < 0 || spell > 58) return 0;
  const int* starts = spell < 37 ? kWizardStarts : kPriestStarts;
  const int n = spell < 37 ? 9 : 7;
  // Finds the level whose span holds the number. Spell 20 lies between 19 and 23, giving wizard
  // level 4; spell 50 lies between 50 and 52, giving priest level 4.
  for (int l = 0; l < n; ++l)
    if (spell >= starts[l] && spell < starts[l + 1]) return l + 1;
  return 0;
}
