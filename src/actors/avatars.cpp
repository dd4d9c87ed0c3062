// Avatar records, slots, the behaviour table, creation and destruction, the
// level of detail and colour remap of the body, sequences and the tick.
#include "actors/avatars.h"

#include <cstring>

#include "actors/actor_helpers.h"
#include "engine3d/fixed_math.h"
#include "engine3d/geometry.h"
#include "engine3d/scene.h"
#include "engine3d/thing_anim.h"
#include "engine3d/thing_index.h"
#include "engine3d/thing_kinds.h"
#include "engine3d/things.h"
#include "engine3d/viewer.h"
#include "platform/app.h"
#include "platform/log.h"
#include "platform/seams.h"
#include "platform/services/adventures.h"
#include "platform/services/domain_screen.h"
#include "gamestate/charstore.h"
#include "gamestate/records.h"

namespace {
int16_t* g_slots_override = nullptr;
AvatarThinkFn g_machines[15] = {};
}  // namespace

int16_t* scene_avatar_slots() {
  if (g_slots_override) return g_slots_override;
  SCENE* s = current_scene();
  return s ? s->AvatarTable : nullptr;
}
void set_avatar_slots_override(int16_t* slots) { g_slots_override = slots; }

AvatarThinkFn avatar_machine(int type) { return type >= 1 && type <= 14 ? g_machines[type] : nullptr; }
void set_avatar_machine(int type, AvatarThinkFn fn) {
  if (type >= 1 && type <= 14) g_machines[type] = fn;
}

// The records of the living avatars by handle. The blocks stay locked from
// allocation to destruction, so their pointers hold and the many lookups of
// a frame (the tick, every search over all slots) need no pool call.
namespace dv {
AvatarRecord* avatar_records[0x8000] = {};
uint32_t avatar_generation = 0;
}  // namespace dv
namespace {
AvatarRecord* (&g_records)[0x8000] = dv::avatar_records;
}

namespace dv {
void forget_avatar_records() {
  ++avatar_generation;
  for (AvatarRecord*& r : g_records) r = nullptr;
}
}  // namespace dv

void FreeAvatarRecord(MemHandle h) {
  if (h < 0) return;
  ++dv::avatar_generation;
  if (AvatarRecord* a = g_records[h]) a->handle = -1;
  g_records[h] = nullptr;
  MemFree(h);
}

uint8_t* avatar_character(const AvatarRecord* a) {
  if (!a || a->character < 0) return nullptr;
  return adventures().CharacterRecordBytes(a->character);
}

namespace {
// Pool blocks start on 4-byte boundaries and the record holds pointers, so a
// record sits at the first suitably aligned byte of a block with room for
// the slack (the block stays locked for the record's life and never moves).
constexpr size_t kRecordSlack = alignof(AvatarRecord) > 4 ? alignof(AvatarRecord) - 4 : 0;

AvatarRecord* record_in_block(void* block) {
  if (!block) return nullptr;
  const uintptr_t p = reinterpret_cast<uintptr_t>(block);
  const uintptr_t aligned = (p + alignof(AvatarRecord) - 1) & ~(uintptr_t{alignof(AvatarRecord)} - 1);
  return reinterpret_cast<AvatarRecord*>(aligned);
}
}  // namespace

MemHandle AllocAvatarRecord() {
  const MemHandle h = MemAllocHigh(static_cast<int32_t>(sizeof(AvatarRecord) + kRecordSlack));
  if (h < 0) return -1;
  MemSetAttr(h, MEM_LOCKED, MEM_LOCKED);
  auto* a = record_in_block(MemDeref(h));
  if (!a) {
    MemFree(h);
    return -1;
  }
  g_records[h] = nullptr;
  std::memset(static_cast<void*>(a), 0, sizeof(AvatarRecord));
  a->thing = -1;
  a->altKind = a->farKind = -1;
  a->unit = -1;
  a->handle = h;
  a->character = -1;
  a->target = -1;
  a->engagement = 255;
  a->hitAmount = -1;
  a->remapRestoreTime = NO_TIME;
  a->patrol.waypoints = -1;
  g_records[h] = a;
  ++dv::avatar_generation;
  return h;
}

void SetAvatarBehaviour(AvatarRecord* a, int type) {
  if (!a) return;
  a->behaviourType = static_cast<uint8_t>(type);
  a->think = avatar_machine(type);
}

void InitAvatarType(AvatarRecord* a) {
  if (!a) return;
  a->flags &= static_cast<uint8_t>(~AF_BURNT);
  if (a->behaviourType == BEHAVIOUR_MONSTER) a->area.wander = {0, 0};
  if (a->behaviourType == BEHAVIOUR_PARTY_MEMBER) {
    a->area.member.trailStep = 255;
    a->area.member.memberHandle = -1;
    a->area.member.followSource = &viewer;
    a->area.member.onTrail = 0;
    a->area.member.handleCopy = a->handle;
  }
}

bool SpawnAvatarThing(AvatarRecord* a, int32_t kind, int32_t x, int32_t y, int32_t z, int32_t angle) {
  ThingBody body{-1, 0, -1, -1};
  spawn_avatar_thing(body, kind, x, y, z, angle);
  a->thing = body.thing;
  ++dv::avatar_generation;
  a->kind = body.kind;
  a->altKind = body.altKind;
  a->farKind = body.farKind;
  return a->thing >= 0;
}

void SetAvatarRemap(AvatarRecord* a, int group) {
  if (!a || !dv::thing_slot_ok(a->thing)) return;
  mythings[a->thing].remapGroup = static_cast<uint8_t>(group % 37);
}

namespace {
void show_kind(AvatarRecord* a, int32_t kind) {
  if (kind >= 0 && mythings[a->thing].kind != kind) change_thing_type(a->thing, kind);
}
}  // namespace

int32_t AvatarLodKind(const AvatarRecord* a, int32_t d) {
  if (a->altKind == -1) return -1;
  if (d > 76800) return a->farKind;
  if (d > 38400) return a->altKind;
  if (fVeryLowResAnims) return -1;
  return fLowResAnims ? a->altKind : a->kind;
}

void UpdateAvatarLod(AvatarRecord* a) {
  if (!a || a->altKind == -1 || !dv::thing_slot_ok(a->thing)) return;
  show_kind(a, AvatarLodKind(a, mythings[a->thing].distance));
}

void LoadAvatarSequence12(AvatarRecord* a) {
  if (!a || !dv::thing_slot_ok(a->thing)) return;
  ThingRecord& t = mythings[a->thing];
  if (t.anim < 0) return;
  load_flc_sequence(t.anim, t.kind, SEQ_ITEM, 0);
  begin_anim_sequence(t.anim, SEQ_ITEM * 5 + 0);
  if (const auto* o = static_cast<const AnimObject*>(MemDeref(t.anim))) {
    t.width = o->width;
    t.height = o->height;
    dv::note_thing_width(a->thing);
  }
}

void SetAvatarSequence(AvatarRecord* a, int sequence, int play_mode) {
  if (!a) return;
  a->sequence = static_cast<uint8_t>(sequence);
  a->stateClock = static_cast<uint32_t>(gameClock);
  a->frameCount = static_cast<uint32_t>(frameCounter);
  a->set_bit(AB_STRUCK, false);
  if (!dv::thing_slot_ok(a->thing)) return;
  if (play_mode == 1)
    start_anim_looped(a->thing, sequence);
  else if (play_mode == 2)
    start_anim_cycled(a->thing, sequence);
  else
    start_anim_once(a->thing, sequence);
  const int st = a->stance();
  if ((st == 4 || st == 5) && (sequence == 3 || sequence == 4)) mythings[a->thing].set_flag(TW_FASTPLAY, true);
}

void RunAvatarThink(AvatarRecord* a, int code) {
  if (!a) return;
  if (a->think) {
    UpdateAvatarLod(a);
    if (a->remapRestoreTime < static_cast<uint32_t>(gameClock)) {
      SetAvatarRemap(a, a->remapGroup);
      a->remapRestoreTime = NO_TIME;
    }
    // The machine may destroy the avatar; the sounds are then gone with it.
    const int16_t h = a->handle;
    a->think(a, code);
    a = avatar_record(h);
    if (!a) return;
  }
  ServiceSoundSlots(a);
}

void TickSceneAvatars(int16_t* slots) {
  if (!slots) return;
  // What the searches kept of the slots is read afresh each frame, and the
  // blocking search's reach from the things' widths as they stand.
  ++dv::avatar_generation;
  dv::settle_thing_reach();
  for (int i = 0; i < AVATAR_SLOTS; ++i) {
    const int16_t h = slots[i];
    if (h == -1) continue;
    AvatarRecord* a = avatar_record(h);
    if (a) RunAvatarThink(a, a->state);
  }
}

int CreateAvatar(int32_t id, int32_t kind, int32_t x, int32_t y, int32_t angle, int type, int16_t* slots,
                 int32_t realm) {
  if (!slots) return -1;
  int slot = 0;
  while (slot < AVATAR_SLOTS && slots[slot] != -1) ++slot;
  if (slot >= AVATAR_SLOTS) {
    DebugTrace("WARNING! Out of Avatar slots!\n");
    return -1;
  }
  const int32_t before = MemLargestFree(1);
  DebugTrace("Memory available before creating avatar %ld\n", static_cast<long>(before));
  const MemHandle h = AllocAvatarRecord();
  if (h < 0) {
    DebugTrace("WARNING! Unable to create Avatar Id = %ld\n", static_cast<long>(id));
    return -1;
  }
  AvatarRecord* a = record_in_block(MemDeref(h));
  DebugTrace("Creating Avatar Id = %ld\n", static_cast<long>(id));
  a->unit = -1;
  a->state = 0;
  a->id = id;
  if (!SpawnAvatarThing(a, kind, x, y, floor_height_at(x, y), angle)) {
    // A full thing table (or a point outside the level) gives no body: the
    // avatar is not made.
    DebugTrace("WARNING! Unable to create Avatar Id = %ld\n", static_cast<long>(id));
    FreeAvatarRecord(h);
    return -1;
  }
  slots[slot] = h;
  a->onRightPick = a->onLeftPick = nullptr;
  SetAvatarBehaviour(a, type);
  InitAvatarType(a);
  a->realm = static_cast<int8_t>(realm);
  a->remapGroup = static_cast<uint8_t>(realm);
  SetAvatarRemap(a, realm);
  DebugTrace("Used memory = %ld\n", static_cast<long>(before - MemLargestFree(1)));
  return slot;
}

void DestroyAvatar(int handle) {
  AvatarRecord* a = avatar_record(handle);
  if (!a) return;
  if (int16_t* slots = scene_avatar_slots()) {
    for (int i = 0; i < AVATAR_SLOTS; ++i)
      if (slots[i] == handle) {
        slots[i] = -1;
        break;
      }
    // Nobody keeps a handle of the avatar that is gone.
    for (int i = 0; i < AVATAR_SLOTS; ++i) {
      if (slots[i] == -1) continue;
      AvatarRecord* o = avatar_record(slots[i]);
      if (!o) continue;
      if (o->target == handle) {
        o->target = -1;
        o->engagement = 255;
      }
      if (o->behaviourType == BEHAVIOUR_MISSILE && o->area.missile.shooter == handle) o->area.missile.shooter = -1;
    }
  }
  // Its target has one attacker less; a missile's target never counted it.
  if (a->target != -1) {
    if (AvatarRecord* t = avatar_record(a->target))
      if (a->behaviourType != BEHAVIOUR_MISSILE && t->attackerCount > 0) --t->attackerCount;
    a->target = -1;
  }
  if (a->unit != -1) domain_screen().SetUnitAvatar(a->unit, -1);
  // A party member leaves the party's member table.
  if (a->behaviourType == BEHAVIOUR_PARTY_MEMBER) adventures().RemovePartyMember(handle);
  // A former patroller hunting under another type still holds its round.
  if (a->patrol.waypoints >= 0) {
    MemFree(a->patrol.waypoints);
    a->patrol.waypoints = -1;
    a->patrol.count = 0;
  }
  if (a->behaviourType == BEHAVIOUR_BATTLE_UNIT && a->area.battle.made) {
    // A battle unit owns its trooper array (the figures are avatars of their
    // own) and holds its war card picture.
    if (a->area.battle.troopers >= 0) MemFree(a->area.battle.troopers);
    if (a->area.battle.cardPicture >= 0) MemRelease(a->area.battle.cardPicture);
    a->area.battle.troopers = a->area.battle.cardPicture = -1;
  }
  if (dv::thing_slot_ok(a->thing)) {
    // The body's pictures go first: free_thing frees only a linked thing.
    free_thing(a->thing);
    unlink_thing(a->thing);
  }
  if (a->character != -1) {
    // The character service frees a record that LoadStats made for this
    // avatar; a table character stays.
    adventures().ReleaseCharacter(a->character);
    a->character = -1;
  }
  FreeAvatarRecord(static_cast<MemHandle>(handle));
}

bool IsAvatarOutOfAction(const AvatarRecord* a) {
  auto out = [](int s) { return s == AS_DEAD || s == AS_DISABLED || s == AS_SPENT; };
  return out(a->state) || (a->state == AS_PAUSED && out(a->savedState));
}
int IsAvatarActive(const AvatarRecord* a) { return a && !IsAvatarOutOfAction(a) ? 1 : 0; }

int IsHomeArmyAvatar(const AvatarRecord* a) {
  const int u = BattleArmies.home;
  if (!a || u < 0 || u >= MAX_UNITS) return 0;
  return a->realm == static_cast<int>(units[u].Realm()) ? 1 : 0;
}

int IsTargetedPredicate(AvatarRecord* a) { return a && a->attackerCount > 0; }
int IsStanceSixStatePredicate(AvatarRecord* a) { return a && a->state == AS_SPECIAL; }
int IsEngagingPredicate(AvatarRecord* a) {
  return a && (a->state == AS_MOVING || a->state == AS_COMBAT) && a->target != -1;
}
int RestoreHitPointsPredicate(AvatarRecord* a) {
  if (!a) return 0;
  if (IsAvatarOutOfAction(a)) return 1;
  uint8_t* r = avatar_character(a);
  if (!r) return 0;
  SetCharacterField16(r, charrec::HIT_POINTS, CharacterField16(r, charrec::FULL_HIT_POINTS));
  return 1;
}

namespace {
// Frames of done / almost done / half done; -1 never.
void sequence_frames(const AvatarRecord* a, int out[3]) {
  const bool fast = dv::thing_slot_ok(a->thing) && mythings[a->thing].flag(TW_FASTPLAY);
  auto set = [&](int d, int x, int h) { out[0] = d, out[1] = x, out[2] = h; };
  const int k = a->kind;
  switch (a->sequence) {
    case 0: case 8: case 12: set(0, -2, -2); return;  // at once
    case 1: case 6: case 11: set(8, 7, 4); return;
    case 2: case 7: case 9: case 10: set(4, 3, 2); return;
    case 3:
    case 4:
      if (fast) set(4, 3, 2);
      else if (k == 409 || k == 410) set(17, 16, 8);
      else if (k >= 411 && k <= 418) set(0, 0, 0);
      else set(8, 7, 4);
      return;
    case 5:
      if (k >= 411 && k <= 418) set(17, 16, 8);
      else set(8, 7, 4);
      return;
    default: set(-1, -1, -1); return;
  }
}
bool ran(const AvatarRecord* a, int n) {
  if (n == -1) return false;
  if (n == -2) return true;
  return a->frameCount + static_cast<uint32_t>(n) < static_cast<uint32_t>(frameCounter);
}
}  // namespace

bool IsSequenceDone(const AvatarRecord* a) {
  int f[3];
  sequence_frames(a, f);
  return a->sequence == 0 || a->sequence == 8 || a->sequence == 12 ? ran(a, 0) : ran(a, f[0]);
}
bool IsSequenceAtAction(const AvatarRecord* a) {
  int f[3];
  sequence_frames(a, f);
  return ran(a, f[1]);
}
bool IsSequenceHalfDone(const AvatarRecord* a) {
  int f[3];
  sequence_frames(a, f);
  return ran(a, f[2]);
}

bool IsStrikeFrame(const AvatarRecord* a) {
  if (a->sequence != 3 && a->sequence != 4) return false;
  const uint32_t now = static_cast<uint32_t>(frameCounter);
  const bool fast = dv::thing_slot_ok(a->thing) && mythings[a->thing].flag(TW_FASTPLAY);
  if (fast) return now == a->frameCount + 3;
  if (a->kind == 409 || a->kind == 410) return now == a->frameCount + 9;
  if (a->kind >= 411 && a->kind <= 418) return now > a->frameCount;
  return now == a->frameCount + 5;
}
