/*
 * Applies the rules tables to decoded character records during play. Damage runs from
 * RollMeleeDamage or ApplyTypedDamage into take_hit_points, where a kill feeds GainExperience,
 * which can go on to RaiseLevel and so to hit points, THAC0, the level event and newly granted
 * spells. The spell functions set the slots the tables allow against the counts stored in the
 * character's spell items, and FillSpellSlots writes those counts. Effective levels and abilities
 * come from the character store, which reads an encoded copy of the record, so a changed field
 * counts from the next call on.
 */
#include "adventure/character_play.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "adventure/character_rules.h"
#include "adventure/characters.h"
#include "engine3d/thing_kinds.h"
#include "gamestate/events.h"
#include "gamestate/multimap.h"
#include "gamestate/records.h"
#include "platform/log.h"
#include "platform/random.h"

namespace {

constexpr int EVENT_LEVEL_GAINED = 1101;  // the regent gained a level (shown in the event dialog)
// Bounds the uses FillSpellSlots adds to one item in one call, whatever the slot count says.
constexpr int MAX_FILL_PER_ITEM = 99;
constexpr int SPELL_ROW_FIRST = 133;  // catalogue row of spell number 0

// The slots the rules read.
constexpr int ADJ_CONSTITUTION = 2, ADJ_WARD_PERSON = 8, ADJ_WARD_PLASM = 9, ADJ_WARD_UNDEAD = 10,
              ADJ_RESISTANCE = 11, ADJ_NO_DAMAGE = 13, ADJ_SAVE_BONUS = 20, ADJ_DAMAGE_ROLL = 23,
              ADJ_DAMAGE_HIT = 25, ADJ_DAMAGE_DIE = 26, ADJ_WIZARD_MULTIPLIER = 27;

// Saturates instead of wrapping: 32760 hit points plus 20 give 32767, not a negative number.
// Callers add in 64 bits first so the sum itself cannot overflow.
int16_t clamp16(int64_t v) {
  return static_cast<int16_t>(std::clamp<int64_t>(v, std::numeric_limits<int16_t>::min(),
                                                  std::numeric_limits<int16_t>::max()));
}
int32_t clamp32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// CharacterEffectiveAbility reads the packed byte layout, so the record is encoded afresh on each
// call. k is the ability's index in the record: 0 strength, 2 constitution, 4 wisdom.
int ability(const CharacterRecord& r, int k) {
  CharacterBytes b{};
  EncodeCharacter(r, b);
  return CharacterEffectiveAbility(b.data(), k);
}

// The class of entry k as the tables read it (NO_CLASS for none or a byte
// outside 0..7) and whether the entry counts: a class and a level.
int entry_class(const CharacterRecord& r, int k) { return TableClass(r.classes[k].cls); }
// Uses the effective level, so adjustments count here, while the experience code below works from
// the stored level.
bool entry_active(const CharacterRecord& r, int k) {
  return entry_class(r, k) != NO_CLASS && EffectiveLevel(r, k) > 0;
}

// Row 0 doubles as "not a regent's character", which lets callers test the result as a condition.
int table_row_of(const CharacterRecord& r) {
  const int row = r.handle - CHARACTER_TABLE_HANDLE;
  return row >= 1 && row <= LAST_REGENT ? row : 0;
}

Inventory* inventory_of(const CharacterRecord& r) { return CharacterInventory(r.handle); }

bool is_spell_row(int row) { return InventoryRowClass(row) == 2; }

// Flags of a thing kind (0 for a kind outside the table).
const ThingKindRecord* kind_row(int kind) {
  // Covers both an unloaded table and a kind outside it; callers read null as a kind with no flags
  // set.
  return TTypes && kind >= 0 && kind < TTYPE_ROWS ? &TTypes[kind] : nullptr;
}

// The bonus is added outside the dice record because the sum of several bonuses may not fit the
// record's 8-bit field.
int roll(int count, int sides, int bonus) {
  DiceRecord d{static_cast<int8_t>(count), static_cast<int8_t>(sides), 0};
  return DiceRoll(d) + bonus;
}

// Callers must have checked that the target still has hit points, or a second blow to a dead
// target would award its experience again. The subtraction is done in 64 bits so that a large
// 32-bit damage cannot wrap.
void take_hit_points(CharacterRecord* attacker, CharacterRecord& target, int64_t damage) {
  const int64_t left = static_cast<int64_t>(target.hitPoints) - damage;
  if (left <= 0) {
    target.hitPoints = 0;
    if (attacker) GainExperience(*attacker, target.experienceValue, true);
  } else {
    target.hitPoints = clamp16(left);
  }
}

}  // namespace

int SavingThrow(const CharacterRecord* r, int save_type, int modifier) {
  if (!r) return 0;
  // 25 stands until a hit-dice or class target beats it. The lowest target found wins, so a
  // character with two classes saves with the better one.
  int target = 25;
  if (r->hitDice.count > 0) {
    int level = r->hitDice.count;
    // Each started group of four bonus points counts as one more level: 4 dice with +5 give 4 + (5
    // + 3) / 4 = 6. Hit dice save on group 0.
    if (r->hitDice.bonus > 0) level += (r->hitDice.bonus + 3) / 4;
    target = std::min(target, SavingThrowTarget(0, level, save_type));
  }
  for (int k = 0; k < CHARACTER_CLASSES; ++k) {
    const int level = EffectiveLevel(*r, k);
    if (level <= 0) continue;
    TableClass(r->classes[k].cls);  // notes a class byte out of range; its save group stays 0
    target = std::min(target, SavingThrowTarget(SaveGroupOfClass(r->classes[k].cls), level, save_type));
  }
  // The natural 1 and 20 are decided on the bare die, before the modifier and the save adjustment,
  // so no bonus or penalty can overturn them.
  const int rolled = DiceRoll(DiceRecord{1, 20, 0});
  if (rolled == 1) {
    DebugTrace("Rolled a natural 1.  Good thing there's no fumbles.\n");
    return 0;
  }
  if (rolled == 20) {
    DebugTrace("Rolled a natural 20.  Automatic Success\n");
    return 1;
  }
  const int total = rolled + modifier + r->adjust[ADJ_SAVE_BONUS];
  const bool saved = total >= target;
  DebugTrace("Rolled a %d, modified to %d\nThis was %sa successful save (needed %d)\n", rolled, total,
             saved ? "" : "not ", target);
  return saved ? 1 : 0;
}

void GainExperience(CharacterRecord& r, int32_t points, bool allow) {
  int n = 0;
  for (int k = 0; k < CHARACTER_CLASSES; ++k) n += entry_active(r, k) ? 1 : 0;
  // Also keeps the division below from dividing by zero.
  if (n == 0) return;
  // The remainder is dropped: 101 points for two active entries give 50 each.
  const int32_t share = points / n;
  for (int k = 0; k < CHARACTER_CLASSES; ++k) {
    if (!entry_active(r, k)) continue;
    ClassEntry& e = r.classes[k];
    const int c = entry_class(r, k);
    const int L = TableLevel(e.level);
    // Both limits lie one point above the table's value. At stored level 19 or 20 they are equal,
    // which switches off the chop below because no second level remains to be guarded against.
    const int64_t next = int64_t{ExperienceThreshold(c, std::min(L + 1, 20))} + 1;
    const int64_t after = int64_t{ExperienceThreshold(c, std::min(L + 2, 20))} + 1;
    e.experience = clamp32(int64_t{e.experience} + share);
    DebugTrace("Class %d: +%d experience, now %d\n", k, share, e.experience);
    // Keeps one award from carrying an entry past two thresholds. Class 0 at level 1 has next =
    // 2001 and after = 4001: a total of 5000 is cut to 4000, which reaches level 2 but not the
    // 4001 level 3 would ask for. The cut applies even when allow is false.
    if (e.experience > after && after > next) {
      e.experience = static_cast<int32_t>(after - 1);
      DebugTrace("With this much experience, could gain more than one level!\n");
      DebugTrace("Chopping XP to %d\n", e.experience);
    }
    // RaiseLevel looks at both class entries, not just this one, so each pass of the loop reads
    // the entry's level again.
    if (allow && e.experience > next) RaiseLevel(r);
  }
}

bool RaiseLevel(CharacterRecord& r) {
  int n = 0;
  bool warrior = false;
  for (int k = 0; k < CHARACTER_CLASSES; ++k) {
    if (!entry_active(r, k)) continue;
    ++n;
    // One warrior entry is enough to use the warrior constitution column for every entry that
    // rises.
    if (SaveGroupOfClass(entry_class(r, k)) == 0) warrior = true;
  }
  bool raised = false;
  for (int k = 0; k < CHARACTER_CLASSES; ++k) {
    if (!entry_active(r, k)) continue;
    ClassEntry& e = r.classes[k];
    const int c = entry_class(r, k);
    const int L = e.level;
    // The range test keeps L + 1 within the 20 levels of the tables. The experience test matches
    // the one in GainExperience, so both agree on when a level is due.
    if (L < 1 || L > 19 || e.experience <= int64_t{ExperienceThreshold(c, L + 1)} + 1) continue;
    // LevelHitDice gives the total dice of a level, so the gain is the difference of two rows. For
    // class 0, level 3 to 4 is one more d10, while 9 to 10 adds no die and a fixed 3.
    const DiceRecord was = LevelHitDice(c, L), now = LevelHitDice(c, L + 1);
    const int more = now.count - was.count;
    int hp = static_cast<int8_t>(roll(more, now.sides, now.bonus - was.bonus));
    // Constitution counts per new die only; levels that add just a fixed bonus get nothing from
    // it.
    if (more > 0) {
      const int con = std::clamp(ability(r, ADJ_CONSTITUTION), 0, 25);
      hp += (warrior ? ConstitutionTable[con].warrior : ConstitutionTable[con].other) * more;
    }
    // The gain is shared over the active entries: 7 points with two classes become 3. The floor of
    // 1 also covers a constitution penalty larger than the roll.
    hp = std::max(hp / n, 1);
    r.hitPoints = clamp16(int64_t{r.hitPoints} + hp);
    r.fullHitPoints = clamp16(int64_t{r.fullHitPoints} + hp);
    // Must be stored before the THAC0 and spell steps below, which take the new level from the
    // record.
    e.level = static_cast<int8_t>(L + 1);
    int thac0 = 20;
    // The better of the two entries counts. An empty second entry yields 20 and so cannot win, and
    // the record's own value is only ever lowered.
    if (entry_class(r, 0) != NO_CLASS)
      thac0 = std::min(LevelThac0(entry_class(r, 0), TableLevel(r.classes[0].level)),
                       LevelThac0(entry_class(r, 1), TableLevel(r.classes[1].level)));
    if (thac0 < r.thac0) r.thac0 = static_cast<int8_t>(thac0);
    if (const int row = table_row_of(r)) {
      PostDomainEvent(EVENT_LEVEL_GAINED, row, 0, 0);
      // The regent row is the realm map's: every machine of a network
      // game learns the new level.
      const RegentRecord& g = regents[row];
      // The published level is the regent row's own value plus one, not e.level, cut to six bits.
      const int stored = static_cast<int>(k == 0 ? g.level1() : g.level2());
      PublishMapField(MAP_REGENT, k == 0 ? GF_LEVEL1 : GF_LEVEL2, row, (stored + 1) & 0x3F, 1);
    }
    if (Inventory* inv = inventory_of(r)) {
      const int levels[2] = {PriestSpellLevels(r, 0), PriestSpellLevels(r, 1)};
      GrantSpellsOfLevels(inv, levels);
    }
    raised = true;
  }
  return raised;
}

int SpellSlots(const CharacterRecord& r, int kind, int spell_level) {
  int best = 0;
  for (int k = 0; k < CHARACTER_CLASSES; ++k) {
    const int c = entry_class(r, k);
    // The walk ends at the first empty entry, so a class in entry 1 counts only when entry 0 holds
    // one too.
    if (c == NO_CLASS) break;
    int count = SpellSlotsFor(kind, spell_level, c, EffectiveLevel(r, k));
    // Wisdom adds only to spell levels the class table already opens. With wisdom 16, class 3 at
    // level 3 gets 1 + 2 = 3 second-level slots, but at level 2 the table gives 0 there and the
    // bonus is withheld.
    if (c == 3 && kind == SPELL_PRIEST && count > 0) {
      const int wisdom = std::clamp(ability(r, 4), 0, 25);
      count += WisdomSpellTable[wisdom][std::min(spell_level, 7) - 1];
    }
    // The adjustment is the number of extra shares: 0 leaves the count alone, 1 doubles 4 slots to
    // 8.
    if (kind == SPELL_WIZARD) count *= r.adjust[ADJ_WIZARD_MULTIPLIER] + 1;
    best = std::max(best, count);
  }
  return std::min(best, 32767);
}

int CountMemorizedSpells(const CharacterRecord& r, int kind, int spell_level) {
  Inventory* inv = inventory_of(r);
  if (!inv) return 0;
  int64_t total = 0;
  int steps = 0;
  // The step limit ends the walk even if the item chain should loop back on itself.
  for (InventoryCursor c = StartCursor(inv); steps < ITEM_POOL_SIZE && ItemInstanceOf(c.current);
       ItemCursorAdvance(c), ++steps) {
    const ItemInstance& it = *ItemInstanceOf(c.current);
    if (!is_spell_row(it.row)) continue;
    const int spell = it.row - SPELL_ROW_FIRST;
    // Counts may be stored negative; the size of the number is what is held, so -2 adds 2.
    if (SpellKindOf(spell) == kind && SpellLevelOf(spell) == spell_level) total += it.count < 0 ? -it.count : it.count;
  }
  return static_cast<int>(std::min<int64_t>(total, 32767));
}

bool CanMemorizeSpell(const CharacterRecord& r, int row) {
  if (!is_spell_row(row)) return false;
  const int spell = row - SPELL_ROW_FIRST;
  const int kind = SpellKindOf(spell), level = SpellLevelOf(spell);
  // The test is strict, since a count equal to the slots leaves no room for one more use.
  return CountMemorizedSpells(r, kind, level) < SpellSlots(r, kind, level);
}

void FillSpellSlots(const CharacterRecord& r) {
  Inventory* inv = inventory_of(r);
  if (!inv) return;
  int steps = 0;
  for (InventoryCursor c = StartCursor(inv); steps < ITEM_POOL_SIZE && ItemInstanceOf(c.current);
       ItemCursorAdvance(c), ++steps) {
    ItemInstance& it = *ItemInstanceOf(c.current);
    if (!is_spell_row(it.row)) continue;
    const int spell = it.row - SPELL_ROW_FIRST;
    const int kind = SpellKindOf(spell), level = SpellLevelOf(spell);
    const int slots = SpellSlots(r, kind, level);
    // The total is counted anew after each added use, because it spans all items of this kind and
    // level. With 3 slots and two such items holding 1 and 0, the first rises to 3 and the second
    // finds nothing free.
    for (int i = 0; i < MAX_FILL_PER_ITEM && CountMemorizedSpells(r, kind, level) < slots; ++i) {
      const int n = it.count < 0 ? -it.count : it.count;
      if (n >= 32767) break;
      // Grows the count away from zero and keeps its sign: -2 becomes -3.
      it.count = static_cast<int16_t>(it.count < 0 ? -(n + 1) : n + 1);
    }
  }
}

// Asks the class tables alone, without the wisdom bonus or the wizard multiplier. Class 1 gets its
// first priest slot at level 9, so at level 8 that entry is passed over.
int CasterClassIndex(const CharacterRecord& r, int kind) {
  for (int k = 0; k < CHARACTER_CLASSES; ++k)
    if (SpellSlotsFor(kind, 1, entry_class(r, k), EffectiveLevel(r, k)) != 0) return k;
  return -1;
}

namespace {

int strength_damage(const CharacterRecord& r) {
  // The strength table runs to row 30, unlike the constitution and wisdom tables, which end at 25.
  return StrengthTable[std::clamp(ability(r, 0), 0, 30)].damage;
}

bool large_target(int kind) {
  const ThingKindRecord* k = kind_row(kind);
  return k && (k->flagD & KD_LARGE) != 0;
}

}  // namespace

int RollMeleeDamage(CharacterRecord& attacker, CharacterRecord& target, int target_kind) {
  if (target.hitPoints <= 0 || target.adjust[ADJ_NO_DAMAGE] != 0) return 0;
  const int per_roll = attacker.adjust[ADJ_DAMAGE_ROLL], per_die = attacker.adjust[ADJ_DAMAGE_DIE];
  int64_t damage = 0;
  // A first damage record with dice replaces the weapon, and strength is then left out.
  if (attacker.damageDice[0].count > 0) {
    for (const DiceRecord& d : attacker.damageDice)
      damage += roll(d.count, d.sides, d.bonus + per_die) + per_roll;
  } else {
    const WeaponRow& w = WeaponTableRow(attacker.weaponType);
    const DiceRecord& d = large_target(target_kind) ? w.large : w.smallMedium;
    damage = roll(d.count, d.sides, d.bonus + per_die) + per_roll + strength_damage(attacker);
  }
  damage += attacker.adjust[ADJ_DAMAGE_HIT];
  if (damage <= 0) return 0;
  // The full damage is returned even when the target had fewer hit points left.
  take_hit_points(&attacker, target, damage);
  return static_cast<int>(damage);
}

void MeleeDamageRange(const CharacterRecord& attacker, const CharacterRecord& target, int target_kind,
                      int* minimum, int* maximum) {
  int lo = 0, hi = 0;
  if (target.adjust[ADJ_NO_DAMAGE] == 0) {
    const int per_die = attacker.adjust[ADJ_DAMAGE_DIE], per_hit = attacker.adjust[ADJ_DAMAGE_HIT];
    if (attacker.damageDice[0].count > 0) {
      for (const DiceRecord& d : attacker.damageDice) {
        // Each die counts as 1 for the minimum and as its number of sides for the maximum: 2d4
        // with a strength bonus of 1 gives 3 to 9 in the weapon branch.
        lo += d.count + d.bonus + per_die;
        hi += d.count * d.sides + d.bonus + per_die;
      }
    } else {
      const WeaponRow& w = WeaponTableRow(attacker.weaponType);
      const DiceRecord& d = large_target(target_kind) ? w.large : w.smallMedium;
      const int s = strength_damage(attacker);
      lo = d.count + d.bonus + per_die + s;
      hi = d.count * d.sides + d.bonus + per_die + s;
    }
    // A penalty can push either end below zero; a hit that deals nothing is shown as 0.
    lo = std::max(lo + per_hit, 0);
    hi = std::max(hi + per_hit, 0);
  }
  if (minimum) *minimum = lo;
  if (maximum) *maximum = hi;
}

int ApplyTypedDamage(CharacterRecord* attacker, CharacterRecord& target, int source_kind, int32_t damage) {
  if (target.hitPoints <= 0 || target.adjust[ADJ_NO_DAMAGE] != 0) return 0;
  const ThingKindRecord* k = kind_row(source_kind);
  const uint8_t b = k ? k->flagB : 0;
  bool cancelled = false;
  if ((b & KB_MAGIC_ITEM) && target.adjust[ADJ_RESISTANCE] != 0) {
    // The 15-bit draw is scaled to 0..99, so a resistance of 25 cancels on 0..24, and 100 or more
    // cancels every time. When this branch is taken, the wards are not consulted.
    cancelled = ((game_rand() * 100) >> 15) < target.adjust[ADJ_RESISTANCE];
  } else {
    cancelled = ((b & KB_PERSON_OR_BEAST) && target.adjust[ADJ_WARD_PERSON] != 0) ||
                ((b & KB_PLASM) && target.adjust[ADJ_WARD_PLASM] != 0) ||
                ((b & KB_UNDEAD) && target.adjust[ADJ_WARD_UNDEAD] != 0);
  }
  if (cancelled) return 0;
  take_hit_points(attacker, target, damage);
  return damage;
}
