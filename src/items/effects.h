// Item effects: the table of timed effects that every lasting effect
// registers in, the rule of an effect's length, regeneration, the charge
// model of wands, the small key tables, the healing and raising pickers and
// the shared rules of the handlers (announcements, sounds, the character's
// adjustment and override slots). The handlers themselves are registered
// with the catalogue by InstallItemEffects.
//
// The handlers live in core_effects.cpp, magic_items.cpp and spells.cpp. They
// reach the rest of the game only through EffectWorld (effect_world.h): realm
// map and battle flags, scene clock, records, avatars (ActorService's
// item-effect and spell calls), the party (the adventures' PartyMemberHandle),
// the viewer and automap switches, pop-ups, sounds, dice; a spell in a field
// battle arms BattleService::SetBattleMagic.
#pragma once
#include <cstdint>

#include "items/catalogue.h"

// ---- a character's record as the effects change it ----
namespace effrec {
constexpr int THING_TYPE = 3, ALIGNMENT = 14, ADJUST = 15, OVERRIDE = 62, HIT_POINTS = 72, FULL_HIT_POINTS = 79,
              CLASSES = 95, CLASS_ENTRY = 6, AVATAR = 107, GOLD = 110, NAME = 114;
constexpr int ADJUST_SLOTS = 47, OVERRIDE_SLOTS = 10;
}  // namespace effrec

int AdjustSlot(const uint8_t* record, int n);
void AddAdjustSlot(uint8_t* record, int n, int delta);  // kept to a signed byte
int OverrideSlot(const uint8_t* record, int n);
void SetOverrideSlot(uint8_t* record, int n, int value);
int RecordHitPoints(const uint8_t* record);
void SetRecordHitPoints(uint8_t* record, int value);
int RecordFullHitPoints(const uint8_t* record);
int RecordClass(const uint8_t* record, int entry);  // 255 none
bool RecordHasClass(const uint8_t* record, int cls);
// Hit points plus adjust slot 6, by the statistics card's rule
// (CharacterEffectiveHitPoints): an adjustment never takes hit points above
// 0 down to 0 or less.
int EffectiveHitPoints(const uint8_t* record);

// ---- the owner word of a handler ----
inline int OwnerHandle(uint32_t owner) { return static_cast<int16_t>(owner & 0xFFFF); }
inline int OwnerRow(uint32_t owner) { return static_cast<int>(owner >> 16); }
inline uint32_t OwnerWord(int handle, int row) {
  return static_cast<uint16_t>(handle) | static_cast<uint32_t>(row) << 16;
}
// The character's record, null when the handle names none.
uint8_t* OwnerRecord(uint32_t owner);
// The character's avatar when it names a live avatar of the scene, else -1.
int CharacterAvatar(int handle);

// ---- announcements and sounds ----
// The description pop-up with the row's name as title and the text as body
// (text ids 0..4562), unless StifleMessages is set.
void AnnounceItemText(uint32_t owner, int row, int text);
// While StifleMessages is set: the texts a handler would have shown, to the
// debug trace ("message stifled: TITLE: BODY").
void TraceStifledMessage(int title, int text);
inline void AnnounceItemText(uint32_t owner, int text) { AnnounceItemText(owner, OwnerRow(owner), text); }
// A sound at the character's avatar (nothing without one or while stifled).
void SoundAtAvatar(uint32_t owner, int id, int range);

// ---- timed effects ----
constexpr int TIMED_EFFECT_SLOTS = 80;
struct TimedEffect {
  ItemHandler handler;
  int32_t owner;
  int32_t argument;
  uint32_t expiry;  // scene clock tick; 0 never
  int32_t active;
  int32_t power;
};
TimedEffect* TimedEffectTable();
int AddTimedEffect(ItemHandler handler, uint32_t owner, int32_t argument, int32_t seconds, int32_t power);
// The slot holding the effect, -1 none.
int FindTimedEffect(ItemHandler handler, uint32_t owner, int32_t argument);
void RemoveTimedEffect(ItemHandler handler, uint32_t owner, int32_t argument);
void TickTimedEffects();
void EndAllTimedEffects();
void EndOwnerEffects(int handle);
void ClearTimedEffects();
// While held (a field battle ended, the realm map not back yet) the table
// sends no message; regeneration goes on.
void HoldTimedEffects(bool hold);
bool TimedEffectsHeld();
// A row's effect length in seconds for the owner (spells of bit 15: the
// low bits times the caster's effective level), kept to 16 bits.
int16_t EffectPower(int row, uint32_t owner);

// ---- regeneration ----
constexpr int REGEN_ENTRIES = 20;
struct RegenEntry {
  int16_t handle;
  uint32_t nextTick;
  uint32_t interval;
  int32_t active;
};
const RegenEntry* RegenList();
void ResetRegeneration();
int StartRegeneration(int handle, int interval);
void StopRegeneration(int handle, int interval);
void TickRegeneration();

// ---- charges ----
void UseCharge(int row, int handle);
int ChargesLeft(int row);

// ---- key tables ----
template <typename V>
struct KeyValueTable {
  struct Entry {
    int16_t key;
    V value;
  };
  Entry entries[10];
  KeyValueTable() {
    for (Entry& e : entries) e = {-1, V{}};
  }
};
using KeyByteTable = KeyValueTable<uint8_t>;
using KeyWordTable = KeyValueTable<int16_t>;
using KeyLongTable = KeyValueTable<int32_t>;

template <typename V>
int KeySet(KeyValueTable<V>& t, int key, V value) {
  if (key == -1) return 0;
  for (auto& e : t.entries)
    if (e.key == key) {
      e.value = value;
      return 1;
    }
  return 0;
}
template <typename V>
int KeyRemove(KeyValueTable<V>& t, int key) {
  for (auto& e : t.entries)
    if (e.key == key) {
      e.key = -1;
      return 1;
    }
  return 0;
}
template <typename V>
int KeyAdd(KeyValueTable<V>& t, int key, V value) {
  int free = -1;
  for (int i = 0; i < 10; ++i)
    if (t.entries[i].key == -1) {
      free = i;
      break;
    }
  if (free < 0) return 0;
  // Only the free entry and those after it are compared.
  for (int i = free; i < 10; ++i)
    if (t.entries[i].key == key) return 0;
  t.entries[free] = {static_cast<int16_t>(key), value};
  return 1;
}
template <typename V>
V* KeyGet(KeyValueTable<V>& t, int key) {
  if (key == -1) return nullptr;
  for (auto& e : t.entries)
    if (e.key == key) return &e.value;
  return nullptr;
}

// ---- the pick-a-member panel (menu 31) ----
constexpr int PICKER_MENU = 31;
struct PickerState {
  int16_t healRow = 0;
  int32_t healArgument = 0;
  int16_t healCount = 0;
  int16_t healList[4] = {-1, -1, -1, -1};
  int16_t raiseUser = -1;
  int16_t raiseRow = 0;
  int16_t raiseList[4] = {-1, -1, -1, -1};
};
PickerState& Picker();
void OpenHealTargetPicker(uint32_t owner, int32_t argument);
void HealTargetPicked(int k);
void OpenRaiseTargetPicker(int user, int row);
// Fills the raise list from the party (what the panel's paint does).
void ListRaiseTargets();
void RaiseTargetPicked(int k);

// ---- handlers ----
namespace ItemEffects {
uint32_t Heal(uint32_t owner, int32_t argument, int32_t message);
}
// Sets the handler of every family built here.
void InstallItemEffects();
// The handler of a family by name (null for a name that is no family).
ItemHandler ItemEffectHandler(const char* family);

// Everything back to the start of the program (tests).
void ResetItemEffects();
