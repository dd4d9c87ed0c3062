#include "actors/scene_actors.h"

#include "actors/avatars.h"
#include "actors/monsters.h"
#include "actors/party_missiles.h"
#include <map>

#include "engine3d/scene.h"
#include "engine3d/thing_kinds.h"
#include "engine3d/thing_anim.h"
#include "engine3d/things.h"
#include "gamestate/charstore.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/services/adventures.h"

namespace {
constexpr int KIND_LAST = 689;
// Character handles from this value on are the regents' table records,
// which no avatar owns.
constexpr int TABLE_HANDLES = 0x7F00;

int type_of_monster(int kind) {
  switch (kind) {
    case 15:
    case 16: return BEHAVIOUR_GARGOYLE;
    case 29:
    case 123:
    case 127:
    case 139: return BEHAVIOUR_WYVERN;
    case 32:
    case 59:
    case 129:
    case 132: return BEHAVIOUR_DOG;
    case 33:
    case 131: return BEHAVIOUR_HARPY;
    case 35:
    case 54:
    case 138:
    case 141: return BEHAVIOUR_SPIDER;
    case 36:
    case 37:
    case 128:
    case 136: return BEHAVIOUR_SPECTRE;
    default: return BEHAVIOUR_MONSTER;
  }
}

// The character's thing kind, -1 when it lies outside the kinds.
int character_kind(int ch) {
  const uint8_t* r = adventures().CharacterRecordBytes(ch);
  if (!r) return -1;
  const int k = CharacterField16(r, charrec::THING_TYPE);
  return k >= 0 && k <= KIND_LAST ? k : -1;
}

int fail_character(MemHandle h, AvatarRecord* a) {
  if (a->character != -1) adventures().ReleaseCharacter(a->character);
  a->character = -1;
  FreeAvatarRecord(h);
  return AVATAR_NO_CHARACTER;
}
}  // namespace

SceneActors& scene_actors() {
  // The monsters', the party members', the missiles' and the horses'
  // machines enter the behaviour table with the actors.
  static SceneActors s = [] {
    InstallMonsterMachines();
    InstallPartyMissileMachines();
    return SceneActors{};
  }();
  return s;
}

int SceneActors::CreateAvatar(const AvatarSpec& spec) {
  if (spec.origin != AVATAR_FROM_MONSTER && !(spec.side == -2 || (spec.side >= 0 && spec.side <= 51))) {
    DebugTrace("WARNING! Avatar %ld has no side %ld\n", static_cast<long>(spec.id), static_cast<long>(spec.side));
    return AVATAR_NO_RECORD;
  }
  const MemHandle h = AllocAvatarRecord();
  if (h < 0) return AVATAR_NO_RECORD;
  AvatarRecord* a = avatar_record(h);
  AdventureService& adv = adventures();
  const int ch = adv.LoadStats(spec.id, h);
  if (ch < 0) return fail_character(h, a);
  a->character = static_cast<int16_t>(ch);
  if (ch < TABLE_HANDLES) a->set_bit(AB_OWNS_CHARACTER, true);
  const int kind = character_kind(ch);
  if (kind < 0) return fail_character(h, a);
  adv.FillSpellSlots(ch);
  // A level monster gets no id of its own; a stack unit its avatar id.
  a->id = spec.origin == AVATAR_FROM_MONSTER ? 0 : spec.origin == AVATAR_FROM_UNIT ? spec.avatarId : spec.id;
  a->onRightPick = a->onLeftPick = nullptr;
  int type = spec.behaviour;
  if (spec.origin == AVATAR_FROM_MONSTER) {
    // The level's thing becomes the body.
    a->kind = static_cast<int16_t>(kind);
    a->thing = spec.thing;
    ++dv::avatar_generation;
    a->altKind = static_cast<int16_t>(thing_type_alias(kind));
    a->farKind = a->altKind != -1 ? static_cast<int16_t>(resolve_thing_type(a->altKind)) : -1;
    if (dv::thing_slot_ok(a->thing)) {
      const int r = (kind == 121 || kind == 122) ? (((game_rand() & 0x7FFF) * 10) >> 15)
                                                  : (((game_rand() & 0x7FFF) * 20) >> 15);
      set_thing_scale(a->thing, (kind == 121 || kind == 122 ? 85 : 110) - r);
    }
    type = type_of_monster(kind);
  } else {
    if (!SpawnAvatarThing(a, kind, spec.x, spec.y, spec.height, spec.facing)) {
      // A full thing table: the avatar is not made.
      DebugTrace("WARNING! Unable to create Avatar Id = %ld\n", static_cast<long>(spec.id));
      fail_character(h, a);
      return AVATAR_NO_RECORD;
    }
    if (spec.origin == AVATAR_FROM_UNIT) {
      a->unit = spec.unit;
      a->set_bit(AB_STACK_UNIT, true);
      type = 0;
    }
  }
  SetAvatarBehaviour(a, type);
  InitAvatarType(a);
  a->realm = static_cast<int8_t>(spec.side);
  a->remapGroup = static_cast<uint8_t>(spec.remap);
  SetAvatarRemap(a, spec.remap);
  return h;
}

void SceneActors::SetAvatarValues(int avatar, int32_t x, int32_t y) {
  AvatarRecord* a = avatar_record(avatar);
  if (!a) return;
  if (a->behaviourType == BEHAVIOUR_MONSTER) a->area.wander = {x, y};
}

int SceneActors::ReadPatrolPath(int avatar, FILE* stream) {
  AvatarRecord* a = avatar_record(avatar);
  if (!a) return -1;
  return ::ReadPatrolPath(a, stream);
}

void SceneActors::RunAvatarThink(int avatar, int code) { ::RunAvatarThink(avatar_record(avatar), code); }
void SceneActors::DestroyAvatar(int avatar) { ::DestroyAvatar(avatar); }
void SceneActors::TickSceneAvatars(const int16_t* table, int count) {
  // The tick reads the table live: an avatar made in a later slot during the
  // loop runs in the same frame.
  if (!table || count < AVATAR_SLOTS) return;
  ::TickSceneAvatars(const_cast<int16_t*>(table));
}
int SceneActors::AvatarState(int avatar) {
  const AvatarRecord* a = avatar_record(avatar);
  return a ? a->state : -1;
}
int SceneActors::AvatarSavedState(int avatar) {
  const AvatarRecord* a = avatar_record(avatar);
  return a ? a->savedState : -1;
}
int SceneActors::AvatarBodyThing(int avatar) {
  const AvatarRecord* a = avatar_record(avatar);
  return a ? a->thing : -1;
}
int SceneActors::AvatarCharacter(int avatar) {
  const AvatarRecord* a = avatar_record(avatar);
  return a ? a->character : -1;
}
bool SceneActors::AvatarActive(int avatar) { return IsAvatarActive(avatar_record(avatar)) != 0; }
void SceneActors::PickAvatar(int avatar, int button) {
  AvatarRecord* a = avatar_record(avatar);
  if (!a) return;
  if (button == 2 && a->onRightPick) a->onRightPick(a);
  if (button == 1 && a->onLeftPick) a->onLeftPick(a);
}
void SceneActors::JoinParty(int avatar, bool) { ::JoinParty(avatar_record(avatar)); }
void SceneActors::PacifyAvatar(int avatar) {
  if (AvatarRecord* a = avatar_record(avatar)) ::PacifyAvatar(a);
}

void SceneActors::KillAvatar(int avatar, int killer) {
  // A killer that is no living avatar counts as the victim itself.
  AvatarRecord* victim = avatar_record(avatar);
  if (!victim) return;
  AvatarRecord* by = avatar_record(killer);
  ::KillAvatar(by ? by : victim, victim);
}

// ---- item effects ----

namespace {
// The slow-fall and jumping marks of the item effects, by avatar handle
// and id (a handle taken again by another avatar starts without them).
// They are kept apart from the stance word's invulnerable bit and the
// flag byte's damage immunity, which the combat rules read.
std::map<int, std::pair<int32_t, uint8_t>> g_effect_marks;
uint8_t& effect_marks(const AvatarRecord* a) {
  auto& m = g_effect_marks[a->handle];
  if (m.first != a->id) m = {a->id, 0};
  return m.second;
}
}  // namespace

int SceneActors::AvatarTarget(int avatar) {
  const AvatarRecord* a = avatar_record(avatar);
  return a && avatar_record(a->target) ? a->target : -1;
}
bool SceneActors::AvatarEffectFlag(int avatar, int flag) {
  const AvatarRecord* a = avatar_record(avatar);
  if (!a) return false;
  if (flag == 0) return a->bit(AB_FLYING);
  return (effect_marks(a) & (1u << flag)) != 0;
}
void SceneActors::SetAvatarEffectFlag(int avatar, int flag, bool on) {
  AvatarRecord* a = avatar_record(avatar);
  if (!a) return;
  if (flag == 0) {
    a->set_bit(AB_FLYING, on);
    return;
  }
  uint8_t& m = effect_marks(a);
  m = static_cast<uint8_t>(on ? (m | (1u << flag)) : (m & ~(1u << flag)));
}
void SceneActors::SetAvatarDamage(int avatar, int32_t damage) {
  if (AvatarRecord* a = avatar_record(avatar)) a->hitAmount = static_cast<int16_t>(damage);
}
void SceneActors::SpawnAvatarMissile(int avatar, int kind, int32_t damage) {
  if (AvatarRecord* a = avatar_record(avatar)) ::SpawnMissile(a, NextAvatarId(), kind, damage);
}
void SceneActors::DisableAvatar(int avatar) {
  if (AvatarRecord* a = avatar_record(avatar)) ::DisableAvatar(a);
}
bool SceneActors::AvatarBeyondRevival(int avatar) {
  const AvatarRecord* a = avatar_record(avatar);
  return a && ((a->flags & AF_BURNT) || a->bit(AB_NO_REGENERATION));
}
void SceneActors::ReviveAvatar(int avatar, int think_state, bool clear_fall) {
  AvatarRecord* a = avatar_record(avatar);
  if (!a) return;
  if (clear_fall) a->flags &= static_cast<uint8_t>(~AF_BURNT);
  SetAvatarBehaviour(a, BEHAVIOUR_PARTY_MEMBER);
  // The character's own kind comes back to a body that changed.
  const int kind = character_kind(a->character);
  if (kind >= 0 && kind != a->kind && dv::thing_slot_ok(a->thing)) ChangeAvatarKind(a, kind);
  const int16_t h = a->handle;
  ::RunAvatarThink(a, think_state);
  a = avatar_record(h);
  if (!a) return;
  ServiceSoundSlots(a);
  if (think_state == 0) a->state = 14;
}

// ---- spells ----

void SceneActors::AvatarMissileImpact(int avatar, int target, int kind, int32_t damage) {
  AvatarRecord* shooter = avatar_record(avatar);
  AvatarRecord* victim = avatar_record(target);
  if (shooter && victim) ::MissileImpact(shooter, victim, kind, damage);
}
int SceneActors::AvatarBehaviourType(int avatar) {
  const AvatarRecord* a = avatar_record(avatar);
  return a ? a->behaviourType : -1;
}
void SceneActors::RestoreAvatarBehaviour(int avatar, int type) {
  AvatarRecord* a = avatar_record(avatar);
  if (!a) return;
  SetAvatarBehaviour(a, type);
  // The think step brings the look and remap up to date, starts the machine
  // from state 0 and services the sound slots.
  ::RunAvatarThink(a, 0);
}

void WriteAvatarList(FILE* f) {
  SCENE* s = current_scene();
  if (!s) {
    std::fprintf(f, "none\n");
    return;
  }
  auto slot_of = [s](int h) {
    if (h == -1) return -1;
    for (int i = 0; i < SCENE_AVATARS; ++i)
      if (s->AvatarTable[i] == h) return i;
    return -1;
  };
  for (int i = 0; i < SCENE_AVATARS; ++i) {
    const AvatarRecord* a = avatar_record(s->AvatarTable[i]);
    if (!a) continue;
    const bool body = dv::thing_slot_ok(a->thing);
    const ThingRecord* t = body ? &mythings[a->thing] : nullptr;
    std::fprintf(f, "%d %ld %d %d %d %d %ld %ld %d %d %d %d\n", i, static_cast<long>(a->id), a->kind,
                 t ? t->kind : -1, a->behaviourType, a->state, t ? static_cast<long>(t->x) : 0L,
                 t ? static_cast<long>(t->y) : 0L, t ? t->z : 0, a->realm, slot_of(a->target), CurrentHitPoints(a));
  }
}
