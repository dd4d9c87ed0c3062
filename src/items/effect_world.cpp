/*
 * Carries out what the item effects ask of the rest of the game: records, avatars, the viewer, the
 * automap, menus, sound and dice. Handlers get the current world from effect_world() and call it
 * without knowing which service answers; set_effect_world can put another one in its place. Most
 * calls pass straight on to the actors, adventures, battles or sound service, or set an engine
 * global. The others first check a handle, a thing or the scene and give a neutral answer such as
 * -1, false or null, which callers must test before going on.
 */
#include "items/effect_world.h"

#include "engine3d/automap.h"
#include "engine3d/fixed_math.h"
#include "engine3d/movers.h"
#include "engine3d/things.h"
#include "engine3d/render.h"
#include "engine3d/scene.h"
#include "engine3d/viewer.h"
#include "gamestate/records.h"
#include "items/inventory.h"
#include "platform/dice.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/services/actors.h"
#include "platform/services/adventures.h"
#include "platform/services/battles.h"
#include "platform/services/domain_screen.h"
#include "platform/services/sound.h"
#include "platform/strtable.h"
#include "ui/menu.h"
#include "ui/popups.h"

namespace {
EffectWorld g_game_world;
// Never null: it starts at the game's own world, and set_effect_world falls back to that when
// given null.
EffectWorld* g_world = &g_game_world;
}  // namespace

EffectWorld& effect_world() { return *g_world; }

// Returns null when the game's own world was in place, so the result can be handed back later to
// restore whatever was there before.
EffectWorld* set_effect_world(EffectWorld* world) {
  EffectWorld* before = g_world == &g_game_world ? nullptr : g_world;
  g_world = world ? world : &g_game_world;
  return before;
}

// Either source is enough: the items' own flag or the service's report. The same holds for field
// battles below.
bool EffectWorld::DomainScreenUp() { return ItemsDomainScreenUp() || domain_screen().DomainMapUp(); }
bool EffectWorld::FieldBattleRunning() { return ItemsFieldBattleRunning() || battles().BattleActive(); }
uint32_t EffectWorld::SceneClock() { return static_cast<uint32_t>(gameClock); }
bool EffectWorld::GamePaused() { return fGamePaused != 0; }
bool EffectWorld::SceneLoaded() { return current_scene() != nullptr; }

// An installed record accessor takes precedence and its answer is final, even null; the adventures
// are asked only when there is none.
uint8_t* EffectWorld::Record(int handle) {
  if (handle < 0) return nullptr;
  if (const auto& a = GetCharacterAccess(); a.record) return a.record(handle);
  return adventures().CharacterRecordBytes(handle);
}

// Without an index accessor there is no table to check against, so having a record has to do.
bool EffectWorld::InCharacterTable(int handle) {
  if (handle < 0) return false;
  if (const auto& a = GetCharacterAccess(); a.table_index) {
    const int i = a.table_index(handle);
    return i >= 0 && i < CHARACTER_TABLE_ENTRIES;
  }
  return Record(handle) != nullptr;
}

int EffectWorld::CasterClassIndex(int character, int kind) { return adventures().CasterClassIndex(character, kind); }

// Regent rows count from 1, so index 0 gives -1 like an index past the end. No case in
// RegentAttributePowerHandler matches -1, so such a character receives nothing.
int EffectWorld::RegentAttributeBits(int character) {
  const auto& a = GetCharacterAccess();
  if (!a.table_index || character < 0) return -1;
  const int g = a.table_index(character);
  if (g < 1 || g >= REGENT_ROWS) return -1;
  return static_cast<int>(regents[g].attribute3());
}

// Live means listed in the current scene's avatar table with a state of 0 or more. It says nothing
// about hit points: ListRaiseTargets relies on fallen members still counting as live. The state is
// asked only for avatars found in the table.
bool EffectWorld::AvatarLive(int avatar) {
  if (avatar < 0) return false;
  const SCENE* s = current_scene();
  if (!s) return false;
  for (int i = 0; i < SCENE_AVATARS; ++i)
    if (s->AvatarTable[i] == avatar) return actors().AvatarState(avatar) >= 0;
  return false;
}
int EffectWorld::AvatarCharacter(int avatar) { return actors().AvatarCharacter(avatar); }
int EffectWorld::AvatarThing(int avatar) { return actors().AvatarBodyThing(avatar); }
int EffectWorld::AvatarTarget(int avatar) { return actors().AvatarTarget(avatar); }
int EffectWorld::AvatarState(int avatar) { return actors().AvatarState(avatar); }
bool EffectWorld::AvatarFlag(int avatar, int flag) { return actors().AvatarEffectFlag(avatar, flag); }
void EffectWorld::SetAvatarFlag(int avatar, int flag, bool on) { actors().SetAvatarEffectFlag(avatar, flag, on); }
void EffectWorld::SetAvatarDamage(int avatar, int32_t damage) { actors().SetAvatarDamage(avatar, damage); }
void EffectWorld::SpawnMissile(int avatar, int kind, int32_t damage) {
  actors().SpawnAvatarMissile(avatar, kind, damage);
}
void EffectWorld::DisableAvatar(int avatar) { actors().DisableAvatar(avatar); }
bool EffectWorld::AvatarBeyondRevival(int avatar) { return actors().AvatarBeyondRevival(avatar); }
void EffectWorld::ReviveAvatar(int avatar, int think_state, bool clear_fall) {
  actors().ReviveAvatar(avatar, think_state, clear_fall);
}
// The adventure party's member table; callers check that the avatar lives.
int EffectWorld::PartyAvatar(int slot) { return slot >= 0 && slot < 4 ? adventures().PartyMemberHandle(slot) : -1; }

void EffectWorld::SetViewerFly(bool on) { viewer.body.flying = on ? 1 : 0; }
void EffectWorld::SetViewerFloat(bool on) { viewer.floating = on ? 1 : 0; }
void EffectWorld::SetViewBrighten(bool on) { fLightBoost = on ? 1 : 0; }
void EffectWorld::SetViewDarkSight(bool on) { fRedSight = on ? 1 : 0; }
int32_t EffectWorld::JumpStrength() { return viewerJumpStrength; }
void EffectWorld::SetViewerPhysics(int32_t jump, int32_t gravity, int32_t limit) {
  set_viewer_physics(jump, gravity, limit);
}
// All three physics values are set by one call, so the current gravity and rise limit are passed
// back unchanged.
void EffectWorld::SetJumpStrength(int32_t jump) { set_viewer_physics(jump, viewerGravity, viewerRiseLimit); }
void EffectWorld::ToggleDetector(int detector, int32_t range) {
  switch (detector) {
    case DETECT_THINGS: toggle_map_detect_things(range); break;
    case DETECT_OBJECTS: toggle_map_detect_objects(range); break;
    case DETECT_UNDEAD: toggle_map_detect_undead(range); break;
    case DETECT_MAGIC: toggle_map_detect_magic(range); break;
    case DETECT_SPECIALS: toggle_map_detect_specials(range); break;
    case DETECT_SECRET_LINES: toggle_map_detect_secret_lines(range); break;
    default: break;
  }
}
void EffectWorld::SetFullAutomap(int mode) { set_full_automap(mode); }
// Text 21 stands in when no scene is loaded, the same fallback the picker uses for a member's
// name.
int EffectWorld::NoteText(int key) {
  SCENE* s = current_scene();
  return s ? scene_note_text(s, key) : 21;
}
// The adventures' note panel (the parchment sheet); without adventures the
// note shows in the description pop-up.
void EffectWorld::ShowNotePanel(int text) {
  // The adventures' panel exists only once they are installed, hence the test before the call.
  if (adventures_installed())
    adventures().ShowNotePanel(text);
  else
    ShowDescriptionPopup("", GetString(text));
}

// The battle's pending magic is the battle rules' own.
void EffectWorld::ArmBattleMagic(int type, int result) { battles().SetBattleMagic(type, result); }

void EffectWorld::ShowPopup(int title_text, int body_text) {
  ShowDescriptionPopup(GetString(title_text), GetString(body_text));
}
void EffectWorld::PlaySound(int id, int range, int volume) { sound().play(id, range, volume); }
void EffectWorld::PlaySoundAt(int id, int range, int thing) { sound().play_at_thing(id, range, thing); }
// The dice record holds signed bytes, so each value has to lie in -128..127 to survive the cast;
// 127 is the highest usable count or number of sides.
int EffectWorld::Roll(int count, int sides, int bonus) {
  const DiceRecord d{static_cast<int8_t>(count), static_cast<int8_t>(sides), static_cast<int8_t>(bonus)};
  return DiceRoll(d);
}
// The mask keeps 15 bits, so the result is 0..32767 and never negative.
int EffectWorld::Random15() { return game_rand() & 0x7FFF; }

// ---- spells ----

void EffectWorld::MissileImpact(int avatar, int target, int kind, int32_t damage) {
  actors().AvatarMissileImpact(avatar, target, kind, damage);
}
void EffectWorld::KillAvatar(int victim, int killer) { actors().KillAvatar(victim, killer); }
void EffectWorld::PacifyAvatar(int avatar) { actors().PacifyAvatar(avatar); }
int EffectWorld::AvatarBehaviour(int avatar) { return actors().AvatarBehaviourType(avatar); }
void EffectWorld::RestoreAvatarBehaviour(int avatar, int type) { actors().RestoreAvatarBehaviour(avatar, type); }

namespace {
// Must pass before a thing number is used as an index into mythings; an avatar may have no valid
// body thing.
bool ThingOk(int thing) { return dv::thing_slot_ok(thing); }
}  // namespace

bool EffectWorld::AvatarUndead(int avatar) {
  const int t = AvatarThing(avatar);
  return ThingOk(t) && type_is_undead(mythings[t].kind) != 0;
}
// -1 means that one of the two has no body in the scene. Test for it before comparing with a
// reach, since -1 is smaller than every real distance.
int32_t EffectWorld::AvatarDistance(int a, int b) {
  const int ta = AvatarThing(a), tb = AvatarThing(b);
  if (!ThingOk(ta) || !ThingOk(tb)) return -1;
  return approx_distance(mythings[ta].x, mythings[ta].y, mythings[tb].x, mythings[tb].y);
}
// A bad slot or a missing scene gives -1. Otherwise the table entry is returned as it stands, so
// check it with AvatarLive before use.
int EffectWorld::SceneAvatar(int slot) {
  const SCENE* s = current_scene();
  if (!s || slot < 0 || slot >= SCENE_AVATARS) return -1;
  return s->AvatarTable[slot];
}
int EffectWorld::SavingThrow(int character, int save_type, int modifier) {
  return adventures().SavingThrow(character, save_type, modifier);
}
void EffectWorld::SetThingScale(int thing, int percent) {
  if (ThingOk(thing)) set_thing_scale(thing, percent);
}
// Gives the default size, not the present one, so it can serve to undo a SetViewerSize. Either
// pointer may be null if that value is not wanted.
void EffectWorld::ViewerSize(int32_t* radius, int32_t* height) {
  if (radius) *radius = viewerDefaultRadius;
  if (height) *height = viewerDefaultHeight;
}
void EffectWorld::SetViewerSize(int32_t radius, int32_t height) { set_viewer_size(radius, height); }
void EffectWorld::SetMapAllLines(int mode) { toggle_map_all_lines(mode); }
void EffectWorld::SetMapQuestMarker(int mode) { set_map_quest_marker(mode); }
void EffectWorld::OpenLineInView(int32_t reach) {
  // Raised for this one call only. If it stayed set, later uses of a line would run with it too.
  fLocksOpen = 1;
  use_line_in_view(reach);
  fLocksOpen = 0;
}
