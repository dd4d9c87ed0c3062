// The steps the behaviour machines share: turning and stepping, hostility
// and targets, the melee exchange, stances and pauses; and the attack,
// damage and death rules.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "actors/actor_helpers.h"
#include "actors/avatars.h"
#include "engine3d/fixed_math.h"
#include "engine3d/geometry.h"
#include "engine3d/level.h"
#include "engine3d/place_grid.h"
#include "engine3d/scene.h"
#include "engine3d/thing_anim.h"
#include "engine3d/thing_kinds.h"
#include "engine3d/things.h"
#include "gamestate/charstore.h"
#include "gamestate/multimap.h"
#include "gamestate/records.h"
#include "platform/dice.h"
#include "platform/random.h"
#include "platform/services/adventures.h"
#include "platform/services/front_end.h"
#include "platform/services/items.h"
#include "platform/services/net_session.h"
#include "platform/services/sound.h"

namespace {
// Null for a kind without a row. The readers in this code test for that and use 0 for the field
// instead.
const uint8_t* kind_row(int kind) { return ttype_row(kind); }
int flag_c(int kind) {
  const uint8_t* r = kind_row(kind);
  return r ? r[offsetof(ThingKindRecord, flagC)] : 0;
}
// Changes the avatar's kind and, if it has a body, the thing's type with it. altKind and farKind
// are derived from the kind, so they are renewed here too; farKind is -1 when the kind has no
// alias. Nothing is done when the kind is already the wanted one.
void take_kind(AvatarRecord* a, int kind) {
  if (a->kind == kind) return;
  a->kind = static_cast<int16_t>(kind);
  if (dv::thing_slot_ok(a->thing)) change_thing_type(a->thing, kind);
  a->altKind = static_cast<int16_t>(thing_type_alias(kind));
  a->farKind = a->altKind != -1 ? static_cast<int16_t>(resolve_thing_type(a->altKind)) : -1;
}
// Death without a killer, as DamageAvatar needs it. Clearing the target first takes the dying
// avatar off its target's attackerCount.
void die(AvatarRecord* v) {
  SetAvatarTarget(v, -1);
  SetAvatarSequence(v, SEQ_DEATH, 0);
  v->state = AS_DEAD;
  PlayDeathSound(v);
}
// Stores hp as given, with no lower bound: callers must pass 0 rather than a negative number.
void set_hp(uint8_t* r, int hp) { SetCharacterField16(r, charrec::HIT_POINTS, hp); }
int magic_resistance(const uint8_t* r) { return r ? CharacterAdjust(r, charrec::ADJ_MAGIC_RESISTANCE) : 0; }
}  // namespace

// ---- stance plans ----
namespace {
// The rows differ in length (3 to 8 entries) and KindStancePlan hands out a bare pointer. Each row
// has its one 7 as the last entry, which is the only mark of its end, so a new row must close with
// 7 as well.
const uint8_t kPlanA[] = {1, 5, 1, 1, 2, 1, 7};
const uint8_t kPlanB[] = {1, 1, 2, 3, 4, 1, 7};
const uint8_t kPlanC[] = {3, 4, 1, 2, 5, 7};
const uint8_t kPlanD[] = {3, 3, 4, 1, 2, 7};
const uint8_t kPlanE[] = {6, 4, 4, 6, 1, 6, 2, 7};
const uint8_t kPlanF[] = {2, 3, 7};
const uint8_t kPlanG[] = {2, 4, 5, 1, 4, 7};
// Kinds without a row of their own.
const uint8_t kPlanNone[] = {1, 1, 2, 3, 4, 1, 7};

// The row number for a kind, used for both the favoured stance and the plan. Kinds outside 15 to
// 149 give -1, and those inside that no list names fall to row 1: kind 30 gives 1, kind 150 gives
// -1. A kind must stand in one list only, as the first match wins.
int plan_of(int k) {
  if (k < 15 || k > 149) return -1;
  auto in = [k](std::initializer_list<int> l) {
    for (int v : l)
      if (v == k) return true;
    return false;
  };
  if (in({15, 16, 19, 20, 23, 24, 28, 147, 148, 149})) return 0;
  if (in({21, 25, 26, 27, 56, 62, 64, 66, 67, 72, 73, 74, 78, 79, 80, 81, 82, 86, 88, 89, 90, 98, 99, 100, 101,
          102, 103, 104, 105, 116, 120, 136, 145, 146}))
    return 2;
  if (in({29, 123, 126, 127, 128, 133})) return 3;
  if (in({32, 132})) return 4;
  if (in({34, 50, 53, 125, 135, 140})) return 5;
  if (in({134, 142, 143})) return 6;
  return 1;
}
}  // namespace

// 0 means no favoured stance, and CombatModifier then gives no bonus. Rows 4 and 5 have none, nor
// have kinds without a row.
int KindFavouredStance(int kind) {
  static const int fav[7] = {5, 3, 2, 3, 0, 0, 5};
  const int p = plan_of(kind);
  return p < 0 ? 0 : fav[p];
}
const uint8_t* KindStancePlan(int kind) {
  static const uint8_t* plans[7] = {kPlanA, kPlanB, kPlanC, kPlanD, kPlanE, kPlanF, kPlanG};
  const int p = plan_of(kind);
  return p < 0 ? kPlanNone : plans[p];
}

// ---- hostility and targets ----
int IsHostile(int a, int b) {
  if (a >= 52 || b >= 35) return a != b;
  if (a == -2 || b == -2) return 1;
  if (a < 0 || b < 0) return 1;
  return (RealmStatus[a][b] & 0x0F) < 3;
}

// Turns by at most 15 of the circle's 256 steps, the shorter way round, and returns the new facing
// even when there is no body to turn. From 10 to 250 the difference is (10 - 250) & 255 = 16, so
// it turns down through 0 to 251, and the next call ends on 250. A difference of exactly 128 turns
// upwards.
int TurnAvatarToward(AvatarRecord* a, int current, int wanted) {
  const int diff = (current - wanted) & 255;
  int now;
  if (diff == 0) now = wanted & 255;
  else if (diff < 128) now = (current - (diff < 15 ? diff : 15)) & 255;
  else now = (current + ((256 - diff) < 15 ? 256 - diff : 15)) & 255;
  if (dv::thing_slot_ok(a->thing)) mythings[a->thing].facing = static_cast<uint8_t>(now);
  return now;
}

// Moves the body one step towards the point and returns the distance that was left outside reach
// before the step. 0 means that it was already within reach or has no body, and then neither place
// nor facing changes.
int32_t StepAvatarToward(AvatarRecord* a, int32_t x, int32_t y, int32_t reach, int32_t step) {
  if (!dv::thing_slot_ok(a->thing)) return 0;
  ThingRecord& t = mythings[a->thing];
  int32_t d = exact_distance(t.x, t.y, x, y);
  if (std::abs(d) <= reach) return 0;
  // The distance exceeds reach here, so for a reach of 0 or more the remainder is at least 1 in
  // size and the divisions below cannot meet a 0.
  d = d > 0 ? d - reach : d + reach;
  t.facing = static_cast<uint8_t>(approx_angle_to(t.x, t.y, x, y, 3));
  int32_t ox = x - t.x, oy = y - t.y;
  // Spreads the goal so that avatars heading for one point do not all steer at the same spot. Each
  // axis gains 0 to reach - 2: with a reach of 20, up to 18 units. With a reach of 2 or less no
  // random numbers are drawn.
  if (reach > 2) {
    ox += (static_cast<int64_t>(game_rand() & 0x7FFF) * (reach - 1)) >> 15;
    oy += (static_cast<int64_t>(game_rand() & 0x7FFF) * (reach - 1)) >> 15;
  }
  int32_t nx, ny;
  if (std::abs(d) < step) {
    nx = t.x + ox, ny = t.y + oy;
  } else {
    // The product is taken in 64 bits, since step times offset could overflow 32.
    nx = t.x + static_cast<int32_t>(static_cast<int64_t>(step) * ox / d);
    ny = t.y + static_cast<int32_t>(static_cast<int64_t>(step) * oy / d);
  }
  move_thing_to(a->thing, nx, ny);
  return d;
}

namespace {
// The avatars' bodies by place, for the nearest-hostile search: the level's
// map cut into square cells (128 units, wider only when the bodies spread
// over more than 256 cells a side), each slot's body filed in the cell of
// its x and y. The index is filed afresh whenever dv::avatar_generation
// moves (a record made or freed, a body given, each tick) and kept between
// as the bodies move, through the thing table's watch. A body outside the
// cells counts in the nearest edge cell; the search's bound holds for it
// all the same (see FindNearestHostile).
struct PlaceIndex : dv::PlaceGrid {
  // The slot array the index was filed from; a search over another array files it afresh.
  const int16_t* table = nullptr;
  uint32_t generation = 0;
  bool filed = false;  // false: file afresh before the next search
  bool plain = false;  // two slots share a body: search by the slots
  std::vector<int16_t> head;  // per cell: its first slot, -1 none
  // Each cell's slots form a list linked both ways by slot number, so a body leaves its cell
  // without a walk along the list.
  int16_t next[AVATAR_SLOTS], prev[AVATAR_SLOTS];
  int32_t cell[AVATAR_SLOTS];  // -1: not filed (an empty slot, no body)
  // Record, handle and body are copied at filing time, so they hold just as long as the generation
  // does.
  const AvatarRecord* record[AVATAR_SLOTS];
  int16_t handle[AVATAR_SLOTS];
  int16_t body[AVATAR_SLOTS];
  // The way back from a thing to its slot, for the watch; -1 for things that are no avatar's body.
  // It has room for one slot per thing, which is why a shared body sets plain.
  int16_t slot_of_thing[MAX_THINGS];
};
PlaceIndex g_place;

int32_t place_cell(const PlaceIndex& ix, const ThingRecord& t) { return ix.cell_of(t.x, t.y); }
// Puts the slot at the head of the cell's list. After a move a list may therefore be out of slot
// order.
void place_link(PlaceIndex& ix, int i, int32_t c) {
  ix.cell[i] = c;
  ix.prev[i] = -1;
  ix.next[i] = ix.head[static_cast<size_t>(c)];
  if (ix.next[i] != -1) ix.prev[ix.next[i]] = static_cast<int16_t>(i);
  ix.head[static_cast<size_t>(c)] = static_cast<int16_t>(i);
}
// The slot must be filed: its cell number is used as an index when it heads the list.
void place_unlink(PlaceIndex& ix, int i) {
  const int32_t c = ix.cell[i];
  if (ix.prev[i] != -1) ix.next[ix.prev[i]] = ix.next[i];
  else ix.head[static_cast<size_t>(c)] = ix.next[i];
  if (ix.next[i] != -1) ix.prev[ix.next[i]] = ix.prev[i];
  ix.cell[i] = -1;
}

// The thing table's watch: a body that moved changes cells.
void on_thing_moved(int32_t thing) {
  PlaceIndex& ix = g_place;
  if (thing < 0) {
    ix.filed = false;  // a new level's table
    return;
  }
  // A stale index is left alone, as the next search files it afresh anyway. With plain set the
  // cells are not searched, so they need no upkeep.
  if (!ix.filed || ix.generation != dv::avatar_generation || ix.plain || thing >= MAX_THINGS) return;
  const int i = ix.slot_of_thing[thing];
  if (i < 0) return;
  const int32_t c = place_cell(ix, mythings[thing]);
  if (c == ix.cell[i]) return;
  place_unlink(ix, i);
  place_link(ix, i, c);
}

// Returns the index ready for a search, filing it afresh unless the array and the generation are
// those of the last filing. In between, on_thing_moved keeps the cells right.
const PlaceIndex& place_index(const int16_t* slots) {
  PlaceIndex& ix = g_place;
  if (ix.filed && ix.table == slots && ix.generation == dv::avatar_generation) return ix;
  set_thing_moved_watch(&on_thing_moved);
  std::fill(std::begin(ix.slot_of_thing), std::end(ix.slot_of_thing), int16_t{-1});
  ix.plain = false;
  int32_t lx = INT32_MAX, ly = INT32_MAX, hx = INT32_MIN, hy = INT32_MIN;
  for (int i = 0; i < AVATAR_SLOTS; ++i) {
    const int16_t h = slots[i];
    const AvatarRecord* o = h == -1 ? nullptr : avatar_record(h);
    const bool has_body = o && o->thing >= 0 && o->thing < MAX_THINGS;
    ix.handle[i] = o ? h : int16_t{-1};
    ix.record[i] = o;
    ix.body[i] = static_cast<int16_t>(has_body ? o->thing : -1);
    ix.cell[i] = -1;
    if (!has_body) continue;
    // Two slots hold this thing. The map keeps the later one only, so the watch would leave the
    // other in its old cell.
    if (ix.slot_of_thing[o->thing] != -1) ix.plain = true;
    ix.slot_of_thing[o->thing] = static_cast<int16_t>(i);
    // The thing records are packed: their fields are read by value.
    const int32_t tx = mythings[o->thing].x, ty = mythings[o->thing].y;
    lx = std::min(lx, tx), hx = std::max(hx, tx);
    ly = std::min(ly, ty), hy = std::max(hy, ty);
  }
  // No body was found and the bounds are still inverted; they shrink to one point so that fit gets
  // a valid range.
  if (lx > hx) lx = hx = ly = hy = 0;
  ix.fit(lx, ly, hx, hy);
  ix.head.assign(static_cast<size_t>(ix.columns) * static_cast<size_t>(ix.rows), -1);
  // Filed from the last slot to the first, so that each cell lists its
  // slots in order (only a cheaper walk: the search compares slot numbers).
  for (int i = AVATAR_SLOTS - 1; i >= 0; --i)
    if (ix.body[i] >= 0) place_link(ix, i, place_cell(ix, mythings[ix.body[i]]));
  ix.table = slots;
  ix.generation = dv::avatar_generation;
  ix.filed = true;
  return ix;
}

// Whether the slot's avatar may be the searcher's target, distance aside.
bool search_candidate(const AvatarRecord* a, const ThingRecord& me, const AvatarRecord* o, const ThingRecord& t) {
  return o->behaviourType != BEHAVIOUR_MISSILE && !IsAvatarOutOfAction(o) && IsHostile(a->realm, o->realm) &&
         sector_can_see(me.sector, t.sector);
}

// The larger offset plus half the smaller: 100 and 60 give 160 - 30 = 130. Both offsets must be 0
// or more. The result is never below the larger one, on which the ring bound in FindNearestHostile
// rests.
int32_t octagonal(int32_t dx, int32_t dy) { return dx + dy - ((dx < dy ? dx : dy) >> 1); }

// Over all slots in order: the first at the least distance.
int scan_nearest_hostile(AvatarRecord* a, const int16_t* slots) {
  const ThingRecord& me = mythings[a->thing];
  int best = -1;
  int32_t best_d = INT32_MAX;
  for (int i = 0; i < AVATAR_SLOTS; ++i) {
    const int16_t h = slots[i];
    const AvatarRecord* o = h == -1 || h == a->handle ? nullptr : avatar_record(h);
    if (!o || !dv::thing_slot_ok(o->thing)) continue;
    const ThingRecord& t = mythings[o->thing];
    const int32_t d = approx_distance(me.x, me.y, t.x, t.y);
    if (d >= best_d || !search_candidate(a, me, o, t)) continue;
    best = h, best_d = d;
  }
  return best;
}
}  // namespace

// Returns the target's handle, not its slot, or -1 when there is none or the searcher has no body.
// It only looks: setting the target is left to the caller.
int FindNearestHostile(AvatarRecord* a) {
  int16_t* slots = scene_avatar_slots();
  if (!slots || !dv::thing_slot_ok(a->thing)) return -1;
  const PlaceIndex& ix = place_index(slots);
  if (ix.plain) return scan_nearest_hostile(a, slots);
  // The cells in rings around the searcher's, nearest ring first. The
  // answer is the scan's over all slots in order: the least octagonal
  // distance, and among equals the lowest slot. A body k rings out (k >= 1)
  // is at least (k - 1) cells and one unit away on one axis, and the
  // octagonal distance is never below either axis's offset: once that
  // bound passes the best distance found, no farther ring can hold a body
  // as near, nor one as near in a lower slot.
  const ThingRecord* const things = mythings;
  const ThingRecord& me = things[a->thing];
  const int32_t mx = me.x, my = me.y;
  const int16_t self = a->handle;
  const int cx = ix.column_of(mx), cy = ix.row_of(my);
  int best = -1, best_slot = AVATAR_SLOTS;
  int32_t best_d = INT32_MAX;
  auto visit = [&](int column, int row) {
    for (int i = ix.head[static_cast<size_t>(row * ix.columns + column)]; i != -1; i = ix.next[i]) {
      if (ix.handle[i] == self) continue;
      // Level coordinates are 16-bit: the sums stay well inside 32 bits.
      const ThingRecord& t = things[ix.body[i]];
      const int32_t dx = std::abs(t.x - mx), dy = std::abs(t.y - my);
      // Only greater offsets are dropped. One equal to the best distance may still be a tie, which
      // the slot numbers below decide.
      if (dx > best_d || dy > best_d) continue;
      const int32_t d = octagonal(dx, dy);
      if (d > best_d || (d == best_d && i > best_slot)) continue;
      // The records stay locked: the pointers hold for the whole search.
      if (!search_candidate(a, me, ix.record[i], t)) continue;
      best = ix.handle[i], best_slot = i, best_d = d;
    }
  };
  for (int k = 0;; ++k) {
    // With cells of 128 units and a best distance of 100, ring 1 is still searched (bound 1), but
    // ring 2 starts at 129 and ends the search.
    if (k >= 1 && best != -1 && (int64_t{k - 1} << ix.shift) + 1 > best_d) break;
    const int x_lo = cx - k, x_hi = cx + k, y_lo = cy - k, y_hi = cy + k;
    if (x_lo < 0 && y_lo < 0 && x_hi >= ix.columns && y_hi >= ix.rows) break;  // past every cell
    const int from = std::max(x_lo, 0), to = std::min(x_hi, ix.columns - 1);
    if (y_lo >= 0)
      for (int c = from; c <= to; ++c) visit(c, y_lo);
    // At k = 0 the row above has already visited the single cell, so this row and the two columns
    // wait for k = 1.
    if (k > 0 && y_hi < ix.rows)
      for (int c = from; c <= to; ++c) visit(c, y_hi);
    // The columns leave out the corners, which the two rows have covered, so no cell is visited
    // twice.
    const int down = std::max(y_lo + 1, 0), up = std::min(y_hi - 1, ix.rows - 1);
    if (k > 0) {
      if (x_lo >= 0)
        for (int r = down; r <= up; ++r) visit(x_lo, r);
      if (x_hi < ix.columns)
        for (int r = down; r <= up; ++r) visit(x_hi, r);
    }
  }
  return best;
}

// All changes of target should go through here, as it keeps attackerCount in step: the old target
// is counted down before the new one is counted up, so setting the same target again leaves the
// count as it was. A handle without a record is stored as -1.
void SetAvatarTarget(AvatarRecord* a, int target) {
  if (a->target != -1) {
    if (AvatarRecord* old = avatar_record(a->target)) {
      if (old->attackerCount > 0) --old->attackerCount;
      // The old target's flash ends at once instead of running until its restore time.
      if (a->flags & AF_FLASH_TARGETS) {
        SetAvatarRemap(old, old->remapGroup);
        old->remapRestoreTime = 0xFFFFFFFFu;
      }
    }
  }
  AvatarRecord* t = target != -1 ? avatar_record(target) : nullptr;
  if (!t) {
    target = -1;
    a->engagement = 255;
  } else {
    ++t->attackerCount;
    if (a->flags & AF_FLASH_TARGETS) {
      SetAvatarRemap(t, REMAP_FLASH);
      t->remapRestoreTime = static_cast<uint32_t>(gameClock) + 15;
    }
  }
  a->target = static_cast<int16_t>(target);
  // Must follow the store above, as it reads a->target.
  UpdateMeleeInitiative(a);
}

// Settles who strikes. An engagement of 1 to 127 has the initiative, 0 waits for the opponent, and
// 255 means no exchange. An exchange needs a in combat and the two targeting each other; if the
// target is not itself in combat, only a gets a number.
void GiveInitiative(AvatarRecord* a) {
  AvatarRecord* t = avatar_record(a->target);
  if (!t) {
    a->engagement = 255;
    return;
  }
  if (a->state == AS_COMBAT && t->target == a->handle) {
    // Read as signed, 128 to 255 are negative. A positive count still running is kept; otherwise
    // stances 4 and 5 start with 2 and the others with 1.
    if (a->engagement == 255 || static_cast<int8_t>(a->engagement) <= 0) {
      const int st = a->stance();
      a->engagement = (st == 4 || st == 5) ? 2 : 1;
    }
    if (t->state == AS_COMBAT) {
      t->engagement = 0;
      // Puts the opponent's waiting sequence into its record, and the next call then applies it;
      // the order matters.
      SetCombatAnimation(t, 1);
      SetAvatarSequence(t, t->sequence, 2);
    } else {
      t->engagement = 255;
    }
  } else {
    a->engagement = 255;
    if (t->target == a->handle) t->engagement = 255;
  }
}

// Settles only an engagement of 255; any other number stands while a is in combat with a valid
// target. If the opponent is not fighting back, a takes the initiative. If it is, the opponent's
// number decides: one that waits yields to a, and one that has the initiative makes a wait.
void UpdateMeleeInitiative(AvatarRecord* a) {
  AvatarRecord* t = avatar_record(a->target);
  if (a->state != AS_COMBAT || !t) {
    a->engagement = 255;
    return;
  }
  if (a->engagement != 255) return;
  if (t->target != a->handle || t->state != AS_COMBAT) return GiveInitiative(a);
  if (t->engagement == 255) {
    // Neither side is settled yet, so an even toss decides.
    if (game_rand_below(2)) GiveInitiative(a);
    else GiveInitiative(t);
  } else if (static_cast<int8_t>(t->engagement) <= 0) {
    GiveInitiative(a);
  } else {
    a->engagement = 0;
  }
}

// An avatar that waits (0) is held back only while its target fights back. If that one turns away
// or leaves combat, the answer is 1, so nobody waits for a blow that will not come. Without a
// target the answer is 0.
int IsAvatarFreeToAct(AvatarRecord* a) {
  if (a->target == -1) return 0;
  if (a->engagement == 255 || (a->engagement > 0 && a->engagement < 128)) return 1;
  if (a->engagement == 0) {
    const AvatarRecord* t = avatar_record(a->target);
    return t && t->target == a->handle && t->state == AS_COMBAT ? 0 : 1;
  }
  return 0;
}

// Stores the stance and moves the state to match. Stance 0 and those above 6 change the bits
// alone.
void SetAvatarStance(AvatarRecord* a, int stance) {
  a->stanceWord = static_cast<uint16_t>((a->stanceWord & ~AB_STANCE_MASK) | ((stance & 0xF) << AB_STANCE_SHIFT));
  int st = -1;
  if (stance == 1) st = AS_DEFENDING;
  else if (stance >= 2 && stance <= 5) st = AS_COMBAT;
  else if (stance == 6) st = AS_SPECIAL;
  if (st < 0) return;
  // A paused avatar must stay paused, so the new state goes where the old one was saved.
  if (a->state == AS_PAUSE_REQUEST || a->state == AS_PAUSED) a->savedState = static_cast<uint8_t>(st);
  else a->state = static_cast<uint8_t>(st);
}

// Only chooses the sequence; starting it is left to the caller, as GiveInitiative does. The kind's
// flags decide where a command has two choices: with 0x40 set, command 3 gives sequence 3 and
// command 6 gives 4; with neither 0x40 nor 0x80 it is the reverse. Unknown commands change
// nothing.
void SetCombatAnimation(AvatarRecord* a, int command) {
  const uint8_t* row = kind_row(a->kind);
  const int fc = row ? row[offsetof(ThingKindRecord, flagC)] : 0;
  int seq;
  switch (command) {
    case 1: seq = 2; break;
    case 2: case 4: seq = 3; break;
    case 3: case 5: seq = (fc & 0xC0) ? 3 : 4; break;
    case 6: seq = (fc & 0x40) ? 4 : 3; break;
    default: return;
  }
  const bool paused = a->state == AS_PAUSE_REQUEST || a->state == AS_PAUSED;
  if (paused) a->savedSequence = static_cast<uint8_t>(seq);
  else a->sequence = static_cast<uint8_t>(seq);
  if (command == 4 && !paused) a->state = AS_COMBAT;
}

void ResetRoundAttacks(AvatarRecord* a) {
  // A missile carries its damage in hitAmount, which the reset below would wipe out.
  if (a->behaviourType == BEHAVIOUR_MISSILE) return;
  // -1 marks a round not yet resolved; ResolveMeleeRound sets 0 or the damage done.
  a->hitAmount = -1;
  const uint8_t* r = avatar_character(a);
  const int n = r ? r[charrec::ATTACKS] : 1;
  switch (a->stance()) {
    case 0:
      if (a->state == AS_COMBAT || (a->state == AS_PAUSED && a->savedState == AS_COMBAT))
        a->attacksLeft = static_cast<uint8_t>(n);
      break;
    case 2: case 3: a->attacksLeft = static_cast<uint8_t>(n); break;
    // Twice the attacks, paid for by the -4 that CombatModifier gives these stances.
    case 4: case 5: a->attacksLeft = static_cast<uint8_t>(2 * n); break;
    case 6: a->attacksLeft = 1; break;
    default: break;
  }
}

// Can be called again while a pause is pending. During an unfinished strike (sequences 2 to 4) it
// only asks for the pause, and a later call completes it once the sequence is done.
void PauseAvatar(AvatarRecord* a) {
  // Saves only from a normal state; a repeated call would otherwise save the pause itself and lose
  // the state to go back to.
  if (a->state != AS_PAUSE_REQUEST && a->state != AS_PAUSED && a->state != AS_RESUME) {
    a->savedState = a->state;
    a->savedSequence = a->sequence;
  }
  if (IsAvatarOutOfAction(a)) return;
  if ((a->sequence == 2 || a->sequence == 3 || a->sequence == 4) && !IsSequenceDone(a)) {
    a->state = AS_PAUSE_REQUEST;
    return;
  }
  const bool hover = a->bit(AB_FLYING) && flier_kind(a->kind);
  if (a->state == AS_COMBAT || a->state == AS_DEFENDING) {
    if (hover) SetAvatarSequence(a, SEQ_HOVER, 1);
    else if (dv::thing_slot_ok(a->thing)) freeze_thing_anim(a->thing, SEQ_ATTACK_A, 1);
  } else if (a->sequence == SEQ_HELD) {
    if (dv::thing_slot_ok(a->thing)) mythings[a->thing].set_flag(TW_FROZEN, true);
  } else if (hover) {
    SetAvatarSequence(a, SEQ_WALK, 1);
  } else {
    SetAvatarSequence(a, SEQ_STAND, 0);
  }
  a->state = AS_PAUSED;
}

namespace {
// A speed byte of the kind's row (at offset), doubled (in a byte) for a
// hasted character.
int kind_speed(AvatarRecord* a, size_t offset) {
  const uint8_t* row = kind_row(a->kind);
  int s = row ? row[offset] : 0;
  const uint8_t* r = avatar_character(a);
  // The result stays within a byte: 60 gives 120, while 130 gives 260 & 255 = 4.
  if (r && CharacterAdjust(r, charrec::ADJ_HASTED)) s = (s * 2) & 0xFF;
  return s;
}
}  // namespace

int AvatarWalkSpeed(AvatarRecord* a) { return kind_speed(a, offsetof(ThingKindRecord, walkSpeed)); }
int AvatarRunSpeed(AvatarRecord* a) { return kind_speed(a, offsetof(ThingKindRecord, runSpeed)); }

// ---- attacks, damage, death ----
int CurrentHitPoints(const AvatarRecord* a) {
  const uint8_t* r = avatar_character(a);
  return r ? CharacterEffectiveHitPoints(r) : -1;
}

// Makes two realms hostile to each other after an attack. The limits are tested first because both
// numbers index the table.
void MarkRealmsHostile(int a, int b) {
  if (a == -2 || b == -2 || a == 15 || b == 15 || a == b || a >= 52 || b >= 35 || a < 0 || b < 0) return;
  auto mark = [](int row, int col) {
    // An entry already hostile is neither changed nor published, so further blows between the same
    // realms send nothing.
    if ((RealmStatus[row][col] & 0x0F) <= 2) return;
    RealmStatus[row][col] = 2;
    if (net_session().IsMultiPlayerGame()) PublishMapField(6, row, col, 2, 1);
  };
  mark(a, b);
  // Here a is a column, and there are only 35 of those, while as a row it may go up to 51.
  if (a < 35) mark(b, a);
}

// need_to_hit subtracts this, so a positive number makes hitting easier. A stance 5 attack on a
// kind that favours 5 gives -4 + 2 = -2; if the target also stands in stance 1 facing the
// attacker, it is -6.
int CombatModifier(AvatarRecord* attacker, int target) {
  AvatarRecord* t = avatar_record(target);
  if (!t || !avatar_character(attacker) || !avatar_character(t)) return 0;
  int m = 0;
  if (t->stance() == 1 && t->target == attacker->handle) m -= 4;
  if (attacker->stance() == 4 || attacker->stance() == 5) m -= 4;
  const int fav = KindFavouredStance(t->kind);
  if (fav != 0 && attacker->stance() == fav) m += 2;
  if (attacker->realm == HomeRealm) {
    const int f = front_end().AdventureFrequency();
    if (f == 0) m += 2;
    if (f == 2) m -= 2;
  }
  return m;
}

namespace {
// Also subtracted from the number needed, so low scores make it higher: 3 gives -3, 8 to 16 give
// 0, 18 gives 1.
int strength_hit(int s) {
  static const int8_t low[8] = {0, -5, -3, -3, -2, -2, -1, -1};
  if (s < 0) return 0;
  if (s < 8) return low[s];
  if (s <= 16) return 0;
  if (s <= 19) return 1;
  if (s <= 22) return 2;
  if (s <= 25) return 3;
  if (s <= 27) return 4;
  if (s == 28) return 5;
  if (s == 29) return 6;
  return 7;
}
// Both avatars must have a character, as the records are read without a test; callers see to that.
// A THAC0 of 18 with a strength bonus of 1 against armour class 4, all else 0, needs 18 - 1 - 4 =
// 13.
int need_to_hit(AvatarRecord* a, AvatarRecord* t) {
  const uint8_t* ar = avatar_character(a);
  const uint8_t* tr = avatar_character(t);
  int w = ar[charrec::WEAPON_TYPE];
  // Keeps the number within the rows used for the weapon table; others count as weapon 0.
  if (w > 26) w = 0;
  const int col1 = adventures().WeaponTable(w).column1;
  const int need = static_cast<int8_t>(ar[charrec::THAC0]) - strength_hit(CharacterEffectiveAbility(ar, 0)) -
                   CharacterEffectiveArmourClass(tr) + UnitTypeRating(tr[charrec::ARMOUR_TYPE], col1) -
                   CharacterAdjust(ar, charrec::ADJ_HIT_BONUS) - CombatModifier(a, t->handle);
  return need < 2 ? 2 : need;
}
}  // namespace

int ToHitNumber(int attacker, int target) {
  AvatarRecord* a = avatar_record(attacker);
  AvatarRecord* t = avatar_record(target);
  // 0 cannot be mistaken for a real result, which is at least 2.
  if (!a || !t || !avatar_character(a) || !avatar_character(t)) return 0;
  return need_to_hit(a, t);
}

bool ToHitRoll(AvatarRecord* attacker, int need, int* total) {
  const uint8_t* r = avatar_character(attacker);
  const int roll = DiceRoll(DiceRecord{1, 20, 0});
  const int sum = roll + (r ? CharacterAdjust(r, charrec::ADJ_ROLL_BONUS) : 0);
  if (total) *total = sum;
  // Both special cases look at the sum, not at the bare die: 1 or less misses whatever is needed,
  // and exactly 20 hits whatever is needed.
  return (sum > 1 && sum >= need) || sum == 20;
}

// Rolls all the attacks left in one go. Returns 1 if a round took place and 0 if there was no
// target to fight; attacksLeft is 0 afterwards either way, so the round is not fought twice.
int ResolveMeleeRound(AvatarRecord* a, int target) {
  a->hitAmount = 0;
  AvatarRecord* t = avatar_record(target);
  if (!t) {
    a->attacksLeft = 0;
    return 0;
  }
  if (IsAvatarOutOfAction(t)) {
    SetAvatarTarget(a, -1);
    a->attacksLeft = 0;
    return 0;
  }
  MarkRealmsHostile(a->realm, t->realm);
  // Without both characters there is nothing to roll with. KillAvatar then fells a target without
  // a character, but leaves one that has a character alive.
  if (!avatar_character(a) || !avatar_character(t)) {
    KillAvatar(a, t);
    a->attacksLeft = 0;
    return 1;
  }
  const int need = need_to_hit(a, t);
  int total = 0, hits = 0;
  for (int i = 0; i < a->attacksLeft; ++i) {
    int roll = 0;
    const bool hit = ToHitRoll(a, need, &roll);
    // Three rolls are kept; from the fourth attack on, each overwrites the third.
    a->attackRolls[i < 3 ? i : 2] = static_cast<int8_t>(roll);
    if (hit) {
      ++hits;
      total += adventures().RollMeleeDamage(a->character, t->character, t->kind);
    }
  }
  if (hits) {
    a->hitAmount = static_cast<int16_t>(total);
    PlayHitSound(a, t);
    // total is not subtracted here: the hit points are read as RollMeleeDamage left them.
    if (CurrentHitPoints(t) <= 0) {
      KillAvatar(a, t);
    } else if (total > 3) {
      int w = avatar_character(a)[charrec::WEAPON_TYPE];
      if (w > 26) w = 0;
      if (adventures().WeaponTable(w).column1 == 4) QueueSlotSound(t, 10124, 3, 1);
      PlayHurtSound(t);
    }
  }
  a->attacksLeft = 0;
  return 1;
}

// Does no damage and leaves attacksLeft alone: the roll only chooses between the hit and the miss
// sound. If either side has no character, the sound follows the target's kind.
void ResolveAttack(AvatarRecord* a, int target) {
  AvatarRecord* t = avatar_record(target);
  if (!t) return;
  if (IsAvatarOutOfAction(t)) {
    SetAvatarTarget(a, -1);
    return;
  }
  if (avatar_character(a) && avatar_character(t)) {
    if (ToHitRoll(a, need_to_hit(a, t), nullptr)) PlayHitSound(a, t);
    else PlayMissSound(a, t);
    return;
  }
  const uint8_t* row = kind_row(t->kind);
  const int c = row ? row[offsetof(ThingKindRecord, soundClass)] : 0;
  if (c == 3) sound().play_at_thing(20000, 9, a->thing);
  else if (c == 9 || c == 19) sound().play_at_thing(10127, 4, a->thing);
  else sound().play_at_thing(10000, 10, a->thing);
}

// May be called each tick, as it acts only on a strike frame. A round in combat is limited by
// attacksLeft, the plain attack by AB_STRUCK, which this method sets but never clears.
void StrikeTarget(AvatarRecord* a, int target) {
  if (a->sequence == 2 || !IsStrikeFrame(a)) return;
  if ((a->target != -1 && a->state == AS_SPENT) ||
      ((a->state == AS_COMBAT || a->state == AS_SPECIAL) && a->attacksLeft > 0))
    ResolveMeleeRound(a, target);
  else if (!a->bit(AB_STRUCK))
    ResolveAttack(a, target);
  a->set_bit(AB_STRUCK, true);
}

// Kills v on behalf of a. A victim without a character only falls; if the victim has one but the
// killer has not, the victim lives on with no attacks left.
void KillAvatar(AvatarRecord* a, AvatarRecord* v) {
  v->attacksLeft = 0;
  uint8_t* vr = avatar_character(v);
  if (!vr) {
    SetAvatarSequence(v, SEQ_DEATH, 0);
    v->state = AS_DEAD;
    return;
  }
  if (!avatar_character(a)) return;
  items().EndOwnerEffects(v->character);
  set_hp(vr, 0);
  if (a->kind == 36 || a->kind == 37 || a->kind == 128 || a->kind == 136) v->set_bit(AB_NO_REGENERATION, true);
  // Both targets are dropped through SetAvatarTarget, so that the attacker counts stay right.
  SetAvatarTarget(v, -1);
  SetAvatarTarget(a, -1);
  if ((a->kind == 32 || a->kind == 132) && (a->stance() == 4 || a->stance() == 5)) {
    // The flag belongs to the victim's old kind, so it must be read before take_kind replaces it.
    // As a dead avatar with missile behaviour the victim then goes through the burning corpse's
    // steps in AvatarThinkMissile.
    SetAvatarSequence(v, (flag_c(v->kind) & 0x04) ? SEQ_ATTACK_A : SEQ_DEATH, 0);
    take_kind(v, 409);
    SetAvatarBehaviour(v, BEHAVIOUR_MISSILE);
  } else {
    SetAvatarSequence(v, SEQ_DEATH, 0);
  }
  v->state = AS_DEAD;
  StopRepeatingSlotSound(v);
  PlayDeathSound(v);
}

// Damage from no particular attacker. Returns 0 only when the hit points run out; an avatar
// without a character dies but still gives 1.
int DamageAvatar(AvatarRecord* v, int kind, int amount) {
  if (v->bit(AB_INVULNERABLE) || (v->flags & AF_DAMAGE_IMMUNE)) return 1;
  uint8_t* r = avatar_character(v);
  if (!r) {
    die(v);
    return 1;
  }
  // Resistance works as a percentage: 100 or more stops all damage, and 50 turns a roll of 7 into
  // 3.
  const int res = 100 - magic_resistance(r);
  if (res <= 0) return 1;
  int dice = 1;
  // One point plus a six-sided die for each full 128 of amount: 256 gives 3 to 13.
  for (int i = 0; i < amount / 128; ++i) dice += game_rand_below(6) + 1;
  if (kind == 7 || kind == 10) dice /= 2;
  if (kind == 8 || kind == 9) dice /= 4;
  const int damage = res * dice / 100;
  int hp = CharacterField16(r, charrec::HIT_POINTS) - damage;
  set_hp(r, hp < 0 ? 0 : hp);
  // Death is judged by the effective hit points, though the damage came off the stored ones.
  if (CharacterEffectiveHitPoints(r) > 0) {
    if (damage > 3) PlayHurtSound(v);
    return 1;
  }
  set_hp(r, 0);
  die(v);
  return 0;
}

// Returns the damage done, or the whole amount for a victim without a character, and 0 when
// nothing was settled. The shooter's attacks are used up in every case.
int MissileImpact(AvatarRecord* s, AvatarRecord* t, int kind, int amount) {
  int result = 0;
  if (kind != 0 && !IsAvatarOutOfAction(s) && t->state != AS_DEAD) {
    if (t->behaviourType == BEHAVIOUR_BATTLE_UNIT) {
      // A battle unit is only told of the hit here; its hit points are not touched.
      t->hitKind = static_cast<int16_t>(kind);
      t->hitAmount = static_cast<int16_t>(amount);
    } else {
      MarkRealmsHostile(s->realm, t->realm);
      if (!avatar_character(s) || !avatar_character(t)) {
        SetAvatarSequence(t, SEQ_DEATH, 0);
        t->state = AS_DEAD;
        result = amount;
      } else {
        const int dmg = adventures().ApplyTypedDamage(s->character, t->character, kind, amount);
        s->hitAmount = static_cast<int16_t>(dmg);
        result = dmg;
        if (CurrentHitPoints(t) > 0) {
          if (dmg > 3) PlayHurtSound(t);
        } else if (t->state == AS_DISABLED) {
          KillAvatar(s, t);
          // Must follow KillAvatar, which sets a death sequence of its own.
          SetAvatarSequence(t, SEQ_ATTACK_A, 0);
          take_kind(t, 421);
        } else {
          KillAvatar(s, t);
          // These kinds leave their mark on the corpse: the victim takes on the missile's kind
          // once it is dead.
          if (kind == 409) {
            SetAvatarSequence(t, (flag_c(t->kind) & 0x04) ? SEQ_ATTACK_A : SEQ_DEATH, 0);
            take_kind(t, 409);
            SetAvatarBehaviour(t, BEHAVIOUR_MISSILE);
          } else if (kind == 419 || kind == 421) {
            SetAvatarSequence(t, SEQ_ATTACK_A, 0);
            take_kind(t, kind);
          }
        }
      }
    }
  }
  s->attacksLeft = 0;
  return result;
}

void DisableAvatar(AvatarRecord* v) {
  if (v->kind == 36 || v->kind == 37 || v->kind == 128 || v->kind == 136) return;
  // Stored as well as applied: when a targeting flash ends, SetAvatarTarget goes back to
  // remapGroup, and the disabled look must survive that.
  v->remapGroup = 35;
  SetAvatarRemap(v, 35);
  if (dv::thing_slot_ok(v->thing)) mythings[v->thing].set_flag(TW_FROZEN, true);
  // Keeps the state from before, which the next line overwrites.
  v->savedState = v->state;
  v->state = AS_DISABLED;
  SetAvatarTarget(v, -1);
  if (v->kind == 33 || v->kind == 131) StopSlotSound(v, 20330);
  if (v->kind == 29 || v->kind == 139) StopSlotSound(v, 20320);
  if (v->kind == 123 || v->kind == 127) StopSlotSound(v, 20325);
  if (dv::thing_slot_ok(v->thing)) {
    ThingRecord& t = mythings[v->thing];
    // A body in the air, such as a flier's, is set down on the floor below it.
    const int32_t floor = floor_height_at(t.x, t.y);
    if (t.z != floor) place_thing(v->thing, t.x, t.y, floor, t.facing);
  }
}

// Makes a second avatar of the same kind where the body lies and leaves the body as it is. Returns
// the new slot, not a handle, or -1 if no avatar could be made.
int RaiseGhostAvatar(AvatarRecord* v) {
  if (!dv::thing_slot_ok(v->thing)) return -1;
  const ThingRecord& body = mythings[v->thing];
  int16_t* slots = scene_avatar_slots();
  const int kind = v->kind;
  const int slot = CreateAvatar(kind, kind, body.x, body.y, body.facing, BEHAVIOUR_SPECTRE, slots, 23);
  if (slot < 0) return -1;
  AvatarRecord* g = avatar_record(slots[slot]);
  if (!g) return -1;
  const int ch = adventures().LoadStats(574, g->handle);
  // If no stats could be loaded the ghost is still returned, without a character of its own.
  if (ch >= 0) {
    g->character = static_cast<int16_t>(ch);
    g->set_bit(AB_OWNS_CHARACTER, true);
    if (uint8_t* r = avatar_character(g)) {
      // The loaded stats are shared by all ghosts, so the character is given the dead avatar's
      // kind.
      SetCharacterField16(r, charrec::THING_TYPE, kind);
    }
  }
  g->kind = static_cast<int16_t>(kind);
  g->remapGroup = 36;
  SetAvatarRemap(g, 36);
  g->stateCounter = 8;
  return slot;
}
