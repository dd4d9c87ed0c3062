#include "adventure/character_rules.h"

#include <algorithm>
#include <array>

namespace {

// Counts for spell levels 1, 2, ... by caster level 1..20.
using SlotRow = std::array<int8_t, 9>;
using SlotTable = std::array<SlotRow, 20>;

constexpr SlotTable kWizard = {{{1}, {2}, {2, 1}, {3, 2}, {4, 2, 1}, {4, 2, 2}, {4, 3, 2, 1}, {4, 3, 3, 2},
                                {4, 3, 3, 2, 1}, {4, 4, 3, 2, 2}, {4, 4, 4, 3, 3}, {4, 4, 4, 4, 4, 1},
                                {5, 5, 5, 4, 4, 2}, {5, 5, 5, 4, 4, 2, 1}, {5, 5, 5, 5, 5, 2, 1},
                                {5, 5, 5, 5, 5, 3, 2, 1}, {5, 5, 5, 5, 5, 3, 3, 2}, {5, 5, 5, 5, 5, 3, 3, 2, 1},
                                {5, 5, 5, 5, 5, 3, 3, 3, 1}, {5, 5, 5, 5, 5, 4, 3, 3, 2}}};
constexpr SlotTable kBard = {{{}, {1}, {2}, {2, 1}, {3, 1}, {3, 2}, {3, 2, 1}, {3, 3, 1}, {3, 3, 2}, {3, 3, 2, 1},
                              {3, 3, 3, 1}, {3, 3, 3, 2}, {3, 3, 3, 2, 1}, {3, 3, 3, 3, 1}, {3, 3, 3, 3, 2},
                              {4, 3, 3, 3, 2, 1}, {4, 4, 3, 3, 3, 1}, {4, 4, 4, 3, 3, 2}, {4, 4, 4, 4, 3, 2},
                              {4, 4, 4, 4, 4, 3}}};
constexpr SlotTable kPriest = {{{1}, {2}, {2, 1}, {3, 2}, {3, 3, 1}, {3, 3, 2}, {3, 3, 2, 1}, {3, 3, 3, 2},
                                {4, 4, 3, 2, 1}, {4, 4, 3, 3, 2}, {5, 4, 4, 3, 2, 1}, {6, 5, 5, 3, 2, 2},
                                {6, 6, 6, 4, 2, 2}, {6, 6, 6, 5, 3, 2, 1}, {6, 6, 6, 6, 4, 2, 1},
                                {7, 7, 7, 6, 4, 3, 1}, {7, 7, 7, 7, 5, 3, 2}, {8, 8, 8, 8, 6, 4, 2},
                                {9, 9, 8, 8, 6, 4, 2}, {9, 9, 9, 8, 7, 5, 2}}};
constexpr SlotTable kPaladin = {{{}, {}, {}, {}, {}, {}, {}, {}, {1}, {2}, {2, 1}, {2, 2}, {2, 2, 1}, {3, 2, 1},
                                 {3, 2, 1, 1}, {3, 3, 2, 1}, {3, 3, 3, 1}, {3, 3, 3, 1}, {3, 3, 3, 2}, {3, 3, 3, 3}}};
constexpr SlotTable kRanger = {{{}, {}, {}, {}, {}, {}, {}, {1}, {2}, {2, 1}, {2, 2}, {2, 2, 1}, {3, 2, 1},
                                {3, 2, 2}, {3, 3, 2}, {3, 3, 3}, {3, 3, 3}, {3, 3, 3}, {3, 3, 3}, {3, 3, 3}}};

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

constexpr int8_t kArmourClass[18] = {10, 4, 6, 6, 4, 2, 1, 4, 5, 6, 3, 7, 6, 4, 8, 8, 7, 5};
constexpr int kClassNames[8] = {710, 711, 715, 709, 716, 712, 713, 714};

}  // namespace

ClassGroup GroupOfClass(int cls) {
  switch (cls) {
    case 0: case 1: case 2: return GROUP_WARRIOR;
    case 3: return GROUP_PRIEST;
    case 4: case 5: return GROUP_WIZARD;
    case 6: case 7: return GROUP_ROGUE;
    default: return GROUP_NONE;
  }
}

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
  if (L == 0) return 20;
  switch (GroupOfClass(cls)) {
    case GROUP_WARRIOR: return 21 - L;
    case GROUP_PRIEST: return 20 - 2 * ((L - 1) / 3);
    case GROUP_WIZARD: return 20 - (L - 1) / 3;
    case GROUP_ROGUE: return 20 - (L - 1) / 2;
    default: return 20;
  }
}

int32_t ExperienceThreshold(int cls, int level) {
  const int L = std::clamp(level, 0, 20);
  if (L < 2 || cls < 0 || cls >= 8) return 0;
  static constexpr int kRowOfClass[8] = {0, 0, 1, 2, 3, 3, 4, 4};
  return kExperience[kRowOfClass[cls]][L - 2];
}

int ArmourClassOfType(int type) { return type >= 0 && type < 18 ? kArmourClass[type] : 10; }

int ClassNameText(int cls) { return cls >= 0 && cls < 8 ? kClassNames[cls] : 21; }

int SpellSlotsFor(int kind, int spell_level, int cls, int caster_level) {
  if (spell_level < 1 || spell_level > 9 || caster_level < 1) return 0;
  int L = std::min(caster_level, 20);
  const SlotTable* t = nullptr;
  if (kind == SPELL_WIZARD && (cls == 4 || cls == 5)) t = &kWizard;
  if (kind == SPELL_WIZARD && cls == 7) t = &kBard;
  if (kind == SPELL_PRIEST && cls == 3) t = &kPriest;
  if (kind == SPELL_PRIEST && cls == 1) t = &kPaladin;
  if (kind == SPELL_PRIEST && cls == 2) {
    t = &kRanger;
    L = std::min(L, 16);
  }
  if (!t) return 0;
  return (*t)[static_cast<size_t>(L - 1)][static_cast<size_t>(spell_level - 1)];
}

int SpellKindOf(int spell) { return spell >= 37 ? SPELL_PRIEST : SPELL_WIZARD; }

int SpellLevelOf(int spell) {
  // The first spell number of each level, wizard-type 0..36 then priest-type 37..58.
  static constexpr int kWizardStarts[] = {0, 7, 14, 19, 23, 26, 30, 32, 34, 37};
  static constexpr int kPriestStarts[] = {37, 43, 48, 50, 52, 55, 56, 59};
  if (spell < 0 || spell > 58) return 0;
  const int* starts = spell < 37 ? kWizardStarts : kPriestStarts;
  const int n = spell < 37 ? 9 : 7;
  for (int l = 0; l < n; ++l)
    if (spell >= starts[l] && spell < starts[l + 1]) return l + 1;
  return 0;
}
