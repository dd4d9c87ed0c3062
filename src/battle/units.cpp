// Battle units and formations: the armies' avatars become battle units,
// a unit's strength and formation, its trooper figures (made, placed,
// paired, stopped, killed, disbanded), the march off the grid, the rally
// and the terrain's effect on the march.
#include "battle/units.h"

#include <cstdio>
#include <cstring>

#include "battle/battle_scene.h"
#include "battle/battle_state.h"
#include "battle/grid.h"
#include "battle/unit_types.h"
#include "engine3d/fixed_math.h"
#include "engine3d/geometry.h"
#include "engine3d/level.h"
#include "engine3d/scene.h"
#include "engine3d/thing_anim.h"
#include "engine3d/thing_kinds.h"
#include "engine3d/things.h"
#include "gamestate/charstore.h"
#include "gamestate/records.h"
#include "platform/app.h"
#include "platform/random.h"
#include "platform/resfile.h"
#include "platform/services/adventures.h"
#include "platform/services/domain_screen.h"

namespace {
// Null when there is no unit or its troopers handle is negative, which marks a unit without a slot
// array. The functions below treat null as an empty formation.
const int16_t* trooper_slots(const AvatarRecord* u) {
  if (!u || u->area.battle.troopers < 0) return nullptr;
  return static_cast<const int16_t*>(MemDeref(u->area.battle.troopers));
}
int16_t* trooper_slots_rw(AvatarRecord* u) { return const_cast<int16_t*>(trooper_slots(u)); }
int slot_count(const AvatarRecord* u) {
  // The array is troopCount long; a count larger than the block (never
  // made so) is cut to the block.
  if (!trooper_slots(u)) return 0;
  const int n = u->area.battle.troopCount;
  // Slots are two bytes wide, so the block's size is halved: the array of a 3 by 5 formation is
  // allocated as 30 bytes for 15 slots.
  const int in_block = MemSize(u->area.battle.troopers) / 2;
  return n < 0 ? 0 : (n < in_block ? n : in_block);
}
}  // namespace

// The behaviour type is tested before made, because the fields of area.battle mean something only
// while the avatar is of that type.
AvatarRecord* battle_unit(int handle) {
  AvatarRecord* a = avatar_record(handle);
  return a && a->behaviourType == BEHAVIOUR_BATTLE_UNIT && a->area.battle.made ? a : nullptr;
}
AvatarRecord* trooper_record(int handle) {
  AvatarRecord* a = avatar_record(handle);
  return a && a->behaviourType == BEHAVIOUR_TROOPER ? a : nullptr;
}
int UnitSide(const AvatarRecord* u) {
  // The home army is the realm that held its first unit as the battle
  // began: in a network battle the realm map's unit messages may change
  // or delete that unit while this machine's battle still runs (the
  // victor's machine settles the field first).
  if (u && BattleHomeRealm > 0) return u->realm == BattleHomeRealm ? SIDE_HOME : SIDE_ENEMY;
  // Reached with a null unit, or while no home realm is recorded for the battle.
  return IsHomeArmyAvatar(u) ? SIDE_HOME : SIDE_ENEMY;
}

int TrooperInSlot(const AvatarRecord* u, int i) {
  const int16_t* s = trooper_slots(u);
  return s && i >= 0 && i < slot_count(u) ? s[i] : -1;
}

void InstallBattleMachines() {
  set_avatar_machine(BEHAVIOUR_BATTLE_UNIT, AvatarThinkBattleUnit);
  set_avatar_machine(BEHAVIOUR_TROOPER, AvatarThinkTrooper);
}

// Icons 0..29 are their own combat class and keep the avatar's kind for their figures. Higher
// icons share a figure kind and class: 53 gives kind 42 and class 16, while 57, which no case
// names, gives kind 22 and class 2. unitType keeps the icon itself, since it is the row in the
// unit-type table.
void SetUnitTypeByIcon(AvatarRecord* a, int icon) {
  BattleUnitArea& b = a->area.battle;
  if (icon < 0 || icon >= BATTLE_UNIT_TYPES) icon = 0;
  b.unitType = static_cast<int16_t>(icon);
  if (icon < 30) {
    b.battleKind = a->kind;
    b.combatClass = static_cast<int16_t>(icon);
    return;
  }
  auto set = [&b](int kind, int cls) {
    b.battleKind = static_cast<int16_t>(kind);
    b.combatClass = static_cast<int16_t>(cls);
  };
  switch (icon) {
    case 52: case 53: case 54: case 85: case 86: case 87: set(42, 16); break;
    case 55: case 56: case 88: case 89: set(38, 19); break;
    case 58: case 59: case 91: case 92: set(47, 21); break;
    case 60: set(34, 26); break;
    case 61: set(35, 27); break;
    case 62: set(553, 17); break;
    default: set(22, 2); break;
  }
}

// Follows the NextUnit chain from first_unit. The count is bounded by MAX_UNITS as well as by
// iStackLimit, so a chain that loops back still ends. A unit without an avatar is skipped but
// counted, so the result can be 1 with no battle unit made.
int MakeBattleUnits(int first_unit) {
  int count = 0;
  for (int u = first_unit; u > 0 && u < MAX_UNITS && count < iStackLimit && count < MAX_UNITS;
       u = units[u].NextUnit) {
    ++count;
    AvatarRecord* a = avatar_record(domain_screen().UnitAvatar(u));
    if (!a) continue;
    SetAvatarBehaviour(a, BEHAVIOUR_BATTLE_UNIT);
    a->flags &= static_cast<uint8_t>(~0x08);
    std::memset(&a->area.battle, 0, sizeof(a->area.battle));
    BattleUnitArea& b = a->area.battle;
    b.made = 1;
    // After the clearing, troopers would be 0, which the tests here take for a real handle; -1
    // says that there is no array yet.
    b.troopers = -1;
    int icon = static_cast<int>(units[u].Icon());
    if (icon >= BATTLE_UNIT_TYPES) icon = 0;
    // Only the card picture falls back to symbol 0 when the icon has no map symbol; the unit type
    // set below still comes from the icon.
    const int symbol = icon < MAP_SYMBOL_COUNT ? icon : 0;
    char name[64];
    std::snprintf(name, sizeof name, "%sB%s%s", "UI\\", MapSymbolNames[symbol], ".PCX");
    b.cardPicture = static_cast<int16_t>(GetResource(name));
    SetUnitTypeByIcon(a, icon);
    // A draw of 0..1999 puts x between -999 and 1000. The unit starts hidden behind its own side's
    // edge, at the same y that MarchOffGrid uses.
    const int32_t x = 1000 - game_rand_below(2000);
    const int32_t y = IsHomeArmyAvatar(a) ? -2500 : 2500;
    if (dv::thing_slot_ok(a->thing)) {
      mythings[a->thing].set_flag(TW_HIDDEN, true);
      move_thing_to(a->thing, x, y);
    }
    b.unitIndex = static_cast<int16_t>(u);
  }
  return count > 0 ? 1 : 0;
}

// Reads combatClass, so SetUnitTypeByIcon has to run first. A class without a case gets 3 by 5, 15
// figures. Strength is set back to full here, so calling this on a unit with losses restores them.
void SetFormationSize(AvatarRecord* a) {
  BattleUnitArea& b = a->area.battle;
  int rows = 3, cols = 5;
  switch (b.combatClass) {
    case 2: case 6: case 8: case 15: case 18: case 24: case 26: rows = 3, cols = 7; break;
    case 7: rows = 2, cols = 5; break;
    case 27: case 28: rows = 1, cols = 6; break;
    default: break;  // classes 25 and 29 among them
  }
  // Rounds up, so that a formation keeps at least one row: 3 rows become 2, and 1 stays 1.
  if (fUltraLowMemory) rows = (rows + 1) / 2;
  b.formRows = static_cast<int16_t>(rows);
  b.formCols = static_cast<int16_t>(cols);
  b.fullStrength = b.strength = static_cast<int16_t>(rows * cols);
}

// The first caster entry found decides, even if the other would give more. A wizard's level is
// divided by 3, so level 10 gives 3; a priest counts only the levels above 8, halved, so level 10
// gives 1 and level 9 gives 0. Without a character or a caster entry the power is 0.
int LeaderMagicPower(const AvatarRecord* a) {
  if (!a || a->character < 0) return 0;
  const uint8_t* r = avatar_character(a);
  if (!r) return 0;
  for (int kind : {1, 0}) {  // a wizard-type entry first, then a priest-type one
    const int entry = adventures().CasterClassIndex(a->character, kind);
    if (entry < 0 || entry > 1) continue;
    const int level = CharacterEffectiveLevel(r, entry);
    if (kind == 1) return level / 3;
    return level - 8 > 0 ? (level - 8) / 2 : 0;
  }
  return 0;
}

// Builds the slot array and fills it from slot 0 with as many figures as the unit has strength,
// leaving the rest at -1: strength 9 in a 3 by 5 formation fills slots 0..8. KillTrooper depends
// on this packing. If the block can't be had, the unit is left with no array.
void FormTroopers(AvatarRecord* a) {
  BattleUnitArea& b = a->area.battle;
  b.troopCount = static_cast<int16_t>(b.formRows * b.formCols);
  if (b.troopers >= 0) DisbandFormation(a);
  b.troopers = -1;
  if (b.troopCount <= 0) return;
  const MemHandle h = MemAllocHigh(b.troopCount * 2);
  if (h < 0) return;
  // The block is locked before its address is taken, because s is held across the CreateAvatar
  // calls below.
  MemSetAttr(h, MEM_LOCKED, MEM_LOCKED);
  auto* s = static_cast<int16_t*>(MemDeref(h));
  if (!s) {
    MemFree(h);
    return;
  }
  for (int i = 0; i < b.troopCount; ++i) s[i] = -1;
  b.troopers = h;
  int16_t* slots = scene_avatar_slots();
  const int32_t x = dv::thing_slot_ok(a->thing) ? mythings[a->thing].x : 0;
  const int32_t y = dv::thing_slot_ok(a->thing) ? mythings[a->thing].y : 0;
  const int n = b.strength < b.troopCount ? b.strength : b.troopCount;
  for (int i = 0; i < n; ++i) {
    const int slot = CreateAvatar(NextAvatarId(), b.battleKind, x, y, 0, BEHAVIOUR_TROOPER, slots, a->realm);
    // When no avatar can be made the remaining slots stay empty. Strength keeps its old value
    // until KillTrooper counts the live slots again.
    if (slot < 0) {
      s[i] = -1;
      break;
    }
    AvatarRecord* t = avatar_record(slots[slot]);
    t->target = -1;
    t->attackerCount = 0;
    std::memset(&t->area.trooper, 0, sizeof(t->area.trooper));
    // The way back from a figure to its unit; KillTrooper uses it to find the opposing formation.
    t->area.trooper.leaderUnit = a->handle;
    s[i] = t->handle;
    // Scales of 91..110 make the figures differ a little in size.
    if (dv::thing_slot_ok(t->thing)) mythings[t->thing].scale = static_cast<uint8_t>(110 - game_rand_below(20));
  }
}

// Moves no figure; it only writes each trooper's place and facing around the unit's current
// position. Three rows get offsets -100, 0 and 100, and five columns -160 to 160. An even count
// leans to the negative side: six columns run from -240 to 160.
void PlaceFormation(AvatarRecord* a) {
  int16_t* s = trooper_slots_rw(a);
  if (!s || !dv::thing_slot_ok(a->thing)) return;
  const BattleUnitArea& b = a->area.battle;
  const int32_t x = mythings[a->thing].x, y = mythings[a->thing].y;
  const int facing = UnitSide(a) == SIDE_HOME ? 0 : 127;
  const int n = slot_count(a);
  int32_t row_off = ((b.formRows + 1) / 2 - b.formRows) * 100;
  for (int r = 0; r < b.formRows; ++r, row_off += 100) {
    int32_t col_off = ((b.formCols + 1) / 2 - b.formCols) * 80;
    for (int c = 0; c < b.formCols; ++c, col_off += 80) {
      const int i = r * b.formCols + c;
      // Slots are numbered row by row, so the first index past the array means that no later cell
      // has a slot either.
      if (i >= n) return;
      AvatarRecord* t = trooper_record(s[i]);
      if (!t) continue;
      t->area.trooper.formSlotX = x + col_off;
      t->area.trooper.formSlotY = y + row_off;
      t->area.trooper.formFacing = facing;
    }
  }
}

// Destroys the figures still in the slots, then frees the array, so a slot pointer taken earlier
// is invalid afterwards. strength and troopCount are left as they were.
void DisbandFormation(AvatarRecord* a) {
  BattleUnitArea& b = a->area.battle;
  if (b.troopers < 0) return;
  int16_t* s = trooper_slots_rw(a);
  const int n = slot_count(a);
  int16_t* slots = scene_avatar_slots();
  for (int i = 0; s && i < n; ++i) {
    const int16_t h = s[i];
    if (h == -1) continue;
    s[i] = -1;
    if (!avatar_record(h)) continue;
    DestroyAvatar(h);
    // Any avatar in the scene may have been aiming at this figure, so all the scene's slots are
    // searched and no target is left naming a destroyed avatar.
    if (slots)
      for (int k = 0; k < AVATAR_SLOTS; ++k)
        if (AvatarRecord* o = slots[k] != -1 ? avatar_record(slots[k]) : nullptr)
          if (o->target == h) o->target = -1;
  }
  MemFree(b.troopers);
  b.troopers = -1;
}

// Breaks off the fight on this unit's side only; the enemy's figures keep their targets and
// counts. A dead figure stays dead.
void StopTroopers(AvatarRecord* a) {
  const int n = slot_count(a);
  for (int i = 0; i < n; ++i) {
    AvatarRecord* t = trooper_record(TrooperInSlot(a, i));
    if (!t) continue;
    if (t->state != AS_DEAD) t->state = AS_MOVING;
    t->attackerCount = 0;
    t->target = -1;
  }
}

// Gives each figure not yet fighting an opponent and ties the two to each other. The attacker
// counts go up at once, so the next search sees them: with three figures against two free enemies,
// the first two take one each and the third shares. The shared enemy then targets the latest
// comer.
void PairTroopers(AvatarRecord* a) {
  const int n = slot_count(a);
  const int limit = a->area.battle.formRows * a->area.battle.formCols;
  for (int i = 0; i < n && i < limit; ++i) {
    AvatarRecord* t = trooper_record(TrooperInSlot(a, i));
    if (!t || t->state == AS_COMBAT) continue;
    AvatarRecord* e = trooper_record(FindEnemyTrooper(t, a->target));
    if (!e) continue;
    t->state = AS_COMBAT;
    t->target = e->handle;
    ++t->attackerCount;
    ++e->attackerCount;
    e->state = AS_COMBAT;
    e->target = t->handle;
  }
}

// Prefers the enemy with the fewest attackers, then the nearest. A lower count resets the best
// distance to 999, so a free enemy at 300 beats an engaged one at 50, while a figure 999 or more
// away is not chosen. The scan runs from the last slot down, and a tie keeps the higher slot.
int FindEnemyTrooper(AvatarRecord* t, int enemy_unit) {
  AvatarRecord* e = battle_unit(enemy_unit);
  if (!e || !t || !dv::thing_slot_ok(t->thing)) return -1;
  const int n = slot_count(e);
  int lowest = 0x7FFF, best = 9999, choice = -1;
  for (int i = n - 1; i >= 0; --i) {
    AvatarRecord* o = trooper_record(TrooperInSlot(e, i));
    if (!o || !dv::thing_slot_ok(o->thing)) continue;
    if (o->attackerCount < lowest) {
      lowest = o->attackerCount;
      best = 999;
    }
    if (o->attackerCount <= lowest) {
      const int d = approx_distance(mythings[t->thing].x, mythings[t->thing].y, mythings[o->thing].x,
                                    mythings[o->thing].y);
      if (d < best) {
        best = d;
        choice = o->handle;
      }
    }
  }
  return choice;
}

// Removes one random live figure and takes one from strength and pendingLosses. When no figure is
// left it clears pendingLosses and returns 0, which also ends TakePendingLosses. The victim is not
// destroyed here: it leaves the slot array as a dead avatar, so DisbandFormation no longer reaches
// it.
int KillTrooper(AvatarRecord* a, int cause) {
  BattleUnitArea& b = a->area.battle;
  int16_t* s = trooper_slots_rw(a);
  if (!s) {
    b.pendingLosses = 0;
    return 0;
  }
  const int n = slot_count(a);
  int live = 0;
  for (int i = 0; i < n; ++i)
    if (s[i] != -1) ++live;
  // The slots are the truth: strength is set from them before the loss is taken.
  b.strength = static_cast<int16_t>(live);
  if (live < 1 || s[0] == -1) {
    b.pendingLosses = 0;
    return 0;
  }
  // The draw goes straight into the array, which works only because the live figures fill slots
  // 0..live-1.
  const int i = game_rand_below(live);
  AvatarRecord* t = avatar_record(s[i]);
  if (t) {
    if (AvatarRecord* tt = trooper_record(t->target)) {
      // The whole opposing formation loses its targets, not only the figure that fought this one.
      if (AvatarRecord* other = battle_unit(tt->area.trooper.leaderUnit)) {
        const int m = slot_count(other);
        for (int k = 0; k < m; ++k)
          if (AvatarRecord* o = trooper_record(TrooperInSlot(other, k))) o->target = -1;
      }
      t->target = -1;
      t->attackerCount = 0;
    } else if (t->target != -1) {
      t->target = -1;
      t->attackerCount = 0;
    }
    // Causes 0 and 408 play the figure's own death. Any other cause is a thing kind: the figure
    // becomes a missile avatar and takes on that kind's look.
    if (cause == 0 || cause == 408) {
      SetAvatarSequence(t, SEQ_DEATH, 0);
    } else {
      SetAvatarBehaviour(t, BEHAVIOUR_MISSILE);
      // The missile machine reads its own fields: the figure was shot by
      // nobody and flies nowhere from where it stands.
      const int32_t x = dv::thing_slot_ok(t->thing) ? mythings[t->thing].x : 0;
      const int32_t y = dv::thing_slot_ok(t->thing) ? mythings[t->thing].y : 0;
      t->area.missile = {-1, x, y, x, y, 0};
      SetAvatarSequence(t, SEQ_ATTACK_A, 0);
      if (cause != t->kind && dv::thing_slot_ok(t->thing)) {
        t->kind = static_cast<int16_t>(cause);
        change_thing_type(t->thing, cause);
        const int32_t alias = cause >= 0 && cause < TTYPE_ROWS ? kind_row_alias(TTypes[cause]) : -1;
        t->altKind = static_cast<int16_t>(alias);
        t->farKind = static_cast<int16_t>(alias != -1 ? resolve_thing_type(alias) : -1);
      }
    }
    t->state = AS_DEAD;
    // Without its pick handlers the dead figure no longer answers a click.
    t->onLeftPick = t->onRightPick = nullptr;
  }
  // The last live slot fills the gap, keeping the live troopers packed.
  s[i] = s[live - 1];
  // With 5 live and slot 2 hit, slot 4 has moved to 2 and is emptied here. If the last live slot
  // was hit, this line alone removes it.
  s[live - 1] = -1;
  BattleRedraw = 1;
  b.strength = static_cast<int16_t>(b.strength - 1);
  b.pendingLosses = static_cast<int16_t>(b.pendingLosses - 1);
  return 1;
}

// With 20 losses pending and 15 figures, fifteen calls kill and the sixteenth finds nobody, clears
// the rest and ends the loop.
void TakePendingLosses(AvatarRecord* a, int cause) {
  for (int guard = 0; guard < 1000 && a->area.battle.pendingLosses > 0; ++guard)
    if (!KillTrooper(a, cause)) break;
}

// Sends the unit to row 3 or -1, its own side's end beyond the grid, and to a random x. Only the
// cell fields and the state change here; the thing itself is not moved. Any pending action is
// dropped.
void MarchOffGrid(AvatarRecord* a) {
  BattleUnitArea& b = a->area.battle;
  if (UnitSide(a) == SIDE_ENEMY) {
    b.cellY = 2500;
    b.row = 3;
  } else {
    b.cellY = -2500;
    b.row = -1;
  }
  b.col = 2;
  b.cellX = 1000 - game_rand_below(2000);
  b.deployed = 0;
  a->state = AS_MOVING;
  b.pendingAction = 0;
  a->lastStepClock = static_cast<uint32_t>(gameClock);
}

// The chance is 1 in 4 - m, with m from the morale column: one in four for 0, one in two for 2,
// certain for 3. The column has to stay below 4 for the draw to have a range.
bool RallyCheck(AvatarRecord* a) {
  const int m = GetUnitTypeCol6(a->area.battle.unitType);
  return game_rand_below(4 - m) < 1;
}

// A unit without a thing or a valid sector reads as 0, which TerrainSpeed treats as open ground.
int UnitTerrain(const AvatarRecord* a) {
  if (!a || !dv::thing_slot_ok(a->thing)) return 0;
  const int sec = mythings[a->thing].sector;
  return sec >= 0 && sec < numSectors && levelSectors ? levelSectors[sec].special : 0;
}

// Terrain 61 ignores the speed passed in and gives everyone half the run speed. On 60 the listed
// classes keep their speed and the others get the run speed. On 63 and 64 the others are halved,
// and only 63 spares classes 18 and 19: class 18 at speed 40 keeps 40 on 63 but gets 20 on 64.
int TerrainSpeed(AvatarRecord* a, int speed) {
  const int c = a->area.battle.combatClass;
  auto in = [c](std::initializer_list<int> set) {
    for (int v : set)
      if (v == c) return true;
    return false;
  };
  switch (UnitTerrain(a)) {
    case 60: return in({7, 15, 16, 17, 27, 29}) ? speed : AvatarRunSpeed(a);
    case 61: return AvatarRunSpeed(a) / 2;
    case 63: return in({7, 15, 16, 17, 18, 19, 27, 29}) ? speed : speed / 2;
    case 64: return in({7, 15, 16, 17, 27, 29}) ? speed : speed / 2;
    default: return speed;
  }
}
