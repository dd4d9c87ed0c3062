// The timed effects, the records' slots, announcements, regeneration and
// charges.
#include <array>
#include <cstring>
#include <string>

#include "gamestate/charstore.h"
#include "items/effect_world.h"
#include "items/effects.h"
#include "items/inventory.h"
#include "platform/log.h"
#include "platform/strtable.h"

namespace {

// An entry counts as used only while its active flag is set; what a freed or cleared entry still
// holds means nothing until AddTimedEffect fills it again.
std::array<TimedEffect, TIMED_EFFECT_SLOTS> g_effects{};
// Keeps TickTimedEffects from calling handlers. Regeneration and the functions that end effects do
// not look at it.
bool g_held = false;

struct RegenState {
  std::array<RegenEntry, REGEN_ENTRIES> entries{};
  int32_t initialised = 0;
} g_regen;

void EnsureRegen() {
  if (g_regen.initialised) return;
  for (RegenEntry& e : g_regen.entries) e.active = 0;
  g_regen.initialised = 1;
}

uint32_t TicksAfter(uint32_t seconds_or_interval, uint32_t now) {
  // The clock runs at 18.2 ticks a second and the fraction is cut off: 3 at clock 1000 gives
  // 1054.6, stored as 1054.
  return static_cast<uint32_t>(static_cast<double>(seconds_or_interval) * 18.2 + now);
}

// Low byte first, then sign-extended: bytes FF FF read as -1, not 65535.
int Get16(const uint8_t* r, int o) { return static_cast<int16_t>(r[o] | r[o + 1] << 8); }
void Set16(uint8_t* r, int o, int v) {
  r[o] = static_cast<uint8_t>(v & 0xFF);
  r[o + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}

}  // namespace

// ---- records ----

int AdjustSlot(const uint8_t* r, int n) {
  if (!r || n < 0 || n >= effrec::ADJUST_SLOTS) return 0;
  // Adjustments are signed bytes, so FF reads as -1; override slots below are read unsigned, 0 to
  // 255.
  return static_cast<int8_t>(r[effrec::ADJUST + n]);
}
void AddAdjustSlot(uint8_t* r, int n, int delta) {
  if (!r || n < 0 || n >= effrec::ADJUST_SLOTS) return;
  // The sum is cut to one byte without clamping: 127 plus 1 reads back as -128.
  r[effrec::ADJUST + n] = static_cast<uint8_t>(static_cast<int8_t>(r[effrec::ADJUST + n]) + delta);
}
int OverrideSlot(const uint8_t* r, int n) {
  if (!r || n < 0 || n >= effrec::OVERRIDE_SLOTS) return 0;
  return r[effrec::OVERRIDE + n];
}
void SetOverrideSlot(uint8_t* r, int n, int value) {
  if (!r || n < 0 || n >= effrec::OVERRIDE_SLOTS) return;
  r[effrec::OVERRIDE + n] = static_cast<uint8_t>(value);
}
int RecordHitPoints(const uint8_t* r) { return r ? Get16(r, effrec::HIT_POINTS) : 0; }
void SetRecordHitPoints(uint8_t* r, int v) {
  if (r) Set16(r, effrec::HIT_POINTS, v);
}
int RecordFullHitPoints(const uint8_t* r) { return r ? Get16(r, effrec::FULL_HIT_POINTS) : 0; }
int RecordClass(const uint8_t* r, int entry) {
  // 255 is the answer for a null record or an entry other than 0 and 1.
  if (!r || entry < 0 || entry > 1) return 255;
  return r[effrec::CLASSES + effrec::CLASS_ENTRY * entry];
}
bool RecordHasClass(const uint8_t* r, int cls) { return RecordClass(r, 0) == cls || RecordClass(r, 1) == cls; }

int EffectiveHitPoints(const uint8_t* r) { return CharacterEffectiveHitPoints(r); }

uint8_t* OwnerRecord(uint32_t owner) { return effect_world().Record(OwnerHandle(owner)); }

int CharacterAvatar(int handle) {
  const uint8_t* r = effect_world().Record(handle);
  if (!r) return -1;
  const int a = Get16(r, effrec::AVATAR);
  // A stored avatar index may no longer be live, so callers get -1 for that as well as for a
  // missing record.
  return effect_world().AvatarLive(a) ? a : -1;
}

// ---- announcements ----

void TraceStifledMessage(int title, int text) {
  // Each text copied at once: the next request may move the one before.
  const char* t = GetString(title);
  // A std::string must not be built from a null pointer, so a text that is not found becomes
  // empty.
  const std::string title_text = t ? t : "";
  const char* b = GetString(text);
  const std::string body = b ? b : "";
  DebugTrace("message stifled: %s: %s\n", title_text.c_str(), body.c_str());
}

void AnnounceItemText(uint32_t, int row, int text) {
  if (text < 0 || text > 4562) return;
  const int title = ItemNameText(row);
  // While messages are stifled the text still reaches the debug trace, but no popup opens.
  if (StifleMessages) {
    TraceStifledMessage(title, text);
    return;
  }
  effect_world().ShowPopup(title, text);
}

void SoundAtAvatar(uint32_t owner, int id, int range) {
  if (StifleMessages) return;
  const int a = CharacterAvatar(OwnerHandle(owner));
  if (a < 0) return;
  effect_world().PlaySoundAt(id, range, effect_world().AvatarThing(a));
}

// ---- timed effects ----

TimedEffect* TimedEffectTable() { return g_effects.data(); }

int AddTimedEffect(ItemHandler handler, uint32_t owner, int32_t argument, int32_t seconds, int32_t power) {
  // Handler, owner and argument together identify an effect. A second start is refused with a
  // message, and the running one keeps its expiry and power.
  if (FindTimedEffect(handler, owner, argument) >= 0) {
    if (StifleMessages)
      TraceStifledMessage(ItemNameText(OwnerRow(owner)), 1588);
    else
      effect_world().ShowPopup(ItemNameText(OwnerRow(owner)), 1588);
    return 0;
  }
  for (int i = 0; i < TIMED_EFFECT_SLOTS; ++i) {
    TimedEffect& e = g_effects[static_cast<size_t>(i)];
    if (e.active) continue;
    DebugTrace("ActiveItem Index set as %li\n", static_cast<long>(i));
    // Zero seconds stores expiry 0, which TickTimedEffects takes as no time limit. Otherwise the
    // expiry is a scene clock value: 3 seconds at clock 1000 gives 1054.
    e.expiry = seconds == 0 ? 0u
                            : static_cast<uint32_t>(static_cast<double>(seconds) * 18.2 +
                                                    static_cast<double>(effect_world().SceneClock()));
    e.active = 1;
    e.owner = static_cast<int32_t>(owner);
    e.handler = handler;
    e.argument = argument;
    e.power = power;
    return 1;
  }
  // A full table also returns 0, but without the message a duplicate gets.
  return 0;
}

int FindTimedEffect(ItemHandler handler, uint32_t owner, int32_t argument) {
  for (int i = 0; i < TIMED_EFFECT_SLOTS; ++i) {
    const TimedEffect& e = g_effects[static_cast<size_t>(i)];
    if (e.active && e.handler == handler && static_cast<uint32_t>(e.owner) == owner && e.argument == argument)
      return i;
  }
  return -1;
}

namespace {
void FreeSlot(TimedEffect& e) {
  e.active = 0;
  e.handler = nullptr;
  e.owner = -1;
  e.argument = -1;
}
}  // namespace

void RemoveTimedEffect(ItemHandler handler, uint32_t owner, int32_t argument) {
  const int i = FindTimedEffect(handler, owner, argument);
  if (i >= 0) FreeSlot(g_effects[static_cast<size_t>(i)]);
}

void TickTimedEffects() {
  // Regeneration comes before the pause and hold checks below and has its own conditions for
  // standing still.
  TickRegeneration();
  EffectWorld& w = effect_world();
  for (int i = 0; i < TIMED_EFFECT_SLOTS; ++i) {
    // A copy, since a handler may free or refill its own slot. Pause and hold are tested again for
    // each slot, so a handler that sets the hold also stops the slots after it.
    const TimedEffect e = g_effects[static_cast<size_t>(i)];
    if (!e.active || !e.handler || w.GamePaused() || g_held) continue;
    const uint32_t now = w.SceneClock();
    // The expiry tick itself still counts as running: with expiry 1054 the handler gets ITEM_TICK
    // at 1054 and ITEM_EXPIRE at 1055. The slot is not freed here, so ITEM_EXPIRE comes again on
    // each pass until something removes the effect.
    e.handler(static_cast<uint32_t>(e.owner), e.argument, e.expiry == 0 || e.expiry >= now ? ITEM_TICK : ITEM_EXPIRE);
  }
}

void EndAllTimedEffects() {
  for (int i = 0; i < TIMED_EFFECT_SLOTS; ++i) {
    const TimedEffect e = g_effects[static_cast<size_t>(i)];
    // Handlers are called even while held or paused, and freeing the slot is left to them.
    if (e.active == 1 && e.handler) e.handler(static_cast<uint32_t>(e.owner), e.argument, ITEM_EXPIRE);
  }
}

void EndOwnerEffects(int handle) {
  for (int i = 0; i < TIMED_EFFECT_SLOTS; ++i) {
    TimedEffect& e = g_effects[static_cast<size_t>(i)];
    // Only the low 16 bits of the owner are compared with the handle, so owner 0x00050003 matches
    // handle 3.
    if (e.active != 1 || !e.handler || static_cast<int16_t>(e.owner & 0xFFFF) != static_cast<int16_t>(handle))
      continue;
    StifleMessages = 1;
    e.handler(static_cast<uint32_t>(e.owner), e.argument, ITEM_EXPIRE);
    // Freed after the handler has run, so the slot is released even when the handler does not
    // remove its effect.
    FreeSlot(e);
    StifleMessages = 0;
  }
}

void HoldTimedEffects(bool hold) { g_held = hold; }
bool TimedEffectsHeld() { return g_held; }

void ClearTimedEffects() {
  // No handler is called, so whatever an effect changed is not undone here.
  for (TimedEffect& e : g_effects) e.active = 0;
}

int16_t EffectPower(int row, uint32_t owner) {
  if (row < 0 || row >= ITEM_ROWS) return 0;
  const ItemType& t = ItemCatalogue[row];
  const uint16_t raw = static_cast<uint16_t>(t.duration);
  // The low 15 bits are the plain value. For a spell, the top bit asks for it to be multiplied by
  // the caster's level: 0x8003 at level 5 gives 15.
  const int16_t plain = static_cast<int16_t>(raw & 0x7FFF);
  if (t.itemClass != ITEM_SPELL || !(raw & 0x8000)) return plain;
  const int handle = OwnerHandle(owner);
  EffectWorld& w = effect_world();
  int entry = w.CasterClassIndex(handle, 1);
  if (entry < 0) entry = w.CasterClassIndex(handle, 0);
  const uint8_t* r = w.Record(handle);
  // Without a usable class entry or record the value stays unscaled.
  if (entry < 0 || entry > 1 || !r) return plain;
  const int level = CharacterEffectiveLevel(r, entry);
  if (level == 0) return 0;
  return static_cast<int16_t>(static_cast<uint16_t>(plain * level));
}

// ---- regeneration ----

const RegenEntry* RegenList() { return g_regen.entries.data(); }

void ResetRegeneration() {
  for (RegenEntry& e : g_regen.entries) e.active = 0;
  g_regen.initialised = 1;
}

int StartRegeneration(int handle, int interval) {
  EnsureRegen();
  if (handle == -1) return 0;
  // The same handle and interval already running counts as success. One handle may hold several
  // entries with different intervals, and each heals on its own.
  for (const RegenEntry& e : g_regen.entries)
    if (e.active && e.handle == handle && e.interval == static_cast<uint32_t>(interval)) return 1;
  for (RegenEntry& e : g_regen.entries)
    if (!e.active) {
      // With nextTick 0 the first point comes at the next tick whose clock is above 0, not after a
      // full interval.
      e = {static_cast<int16_t>(handle), 0, static_cast<uint32_t>(interval), 1};
      return 1;
    }
  return 0;
}

void StopRegeneration(int handle, int interval) {
  EnsureRegen();
  for (RegenEntry& e : g_regen.entries)
    if (e.active && e.handle == handle && e.interval == static_cast<uint32_t>(interval))
      e = {-1, 0xFFFFFFFFu, 0xFFFFFFFFu, 0};
}

void TickRegeneration() {
  EnsureRegen();
  EffectWorld& w = effect_world();
  // Time spent here is not made up: an overdue entry later gives one point and is then timed from
  // the current clock.
  if (w.FieldBattleRunning() || w.DomainScreenUp()) return;
  for (RegenEntry& e : g_regen.entries) {
    const uint32_t now = w.SceneClock();
    if (!e.active || !(e.nextTick < now)) continue;
    // Set before the checks below, so a character without a live avatar keeps its entry and is
    // tried again after another interval.
    e.nextTick = TicksAfter(e.interval, now);
    if (e.handle == -1 || !w.InCharacterTable(e.handle)) {
      e.active = 0;
      continue;
    }
    uint8_t* r = w.Record(e.handle);
    if (!r) {
      e.active = 0;
      continue;
    }
    const int avatar = CharacterAvatar(e.handle);
    if (avatar < 0) continue;
    if (w.AvatarBeyondRevival(avatar)) {
      e.active = 0;
      continue;
    }
    const int full = RecordFullHitPoints(r);
    // Effective points decide whether to heal, but the stored points are raised. They can differ,
    // so the cap matters: stored 20 of 20 with effective 15 stays at 20.
    if (EffectiveHitPoints(r) < full) {
      int hp = RecordHitPoints(r) + 1;
      if (hp > full) hp = full;
      SetRecordHitPoints(r, hp);
    }
    if (w.AvatarState(avatar) == 20 && EffectiveHitPoints(r) > 0) w.ReviveAvatar(avatar, 0, false);
  }
}

// ---- charges ----

void UseCharge(int row, int handle) {
  int g = 0, j = 0;
  bool found = false;
  // The outer loop steps g once more after a match, which the --g below takes back; j stays at the
  // matching place.
  for (g = 0; g < CHARGE_GROUPS && !found; ++g)
    for (j = 0; j < 10; ++j) {
      const int r = ChargeGroups[g].rows[j];
      if (r == 0) break;
      if (r == row) {
        found = true;
        break;
      }
    }
  if (!found) return;
  --g;
  Inventory* inv = CharacterInventoryOf(handle);
  if (!inv) return;
  InventoryCursor c = StartCursor(inv);
  if (!SeekItem(c, row)) return;
  const ChargeGroup& grp = ChargeGroups[g];
  // A group lists the rows an item passes through as it is used. With rows 41, 42, 43, 0, using 42
  // turns it into 43, and using 43 removes one item.
  const int next = j + 1 < 10 ? grp.rows[j + 1] : 0;
  if (next != 0) {
    StepQuickSlottedItem(c, next);
    return;
  }
  // The quick slot is settled before the item goes: it passes to another carried item of the same
  // group, or is cleared when there is none.
  const int slot = FindQuickSlotOfRow(inv, row);
  if (slot >= 0) {
    int other = -1;
    for (int k = 0; k < 10 && other < 0; ++k) {
      if (k == j || grp.rows[k] == 0) continue;
      InventoryCursor o = StartCursor(inv);
      if (SeekItem(o, grp.rows[k])) other = o.current;
    }
    if (other >= 0)
      SetQuickSlot(inv, slot, other);
    else
      ClearQuickSlot(inv, slot);
  }
  RemoveOneItem(c, 1);
}

int ChargesLeft(int row) {
  int g = 0, place = 0;
  for (g = 0; g < CHARGE_GROUPS; ++g)
    for (place = 0; place < 10; ++place) {
      const int r = ChargeGroups[g].rows[place];
      if (r == 0) break;
      if (r == row) {
        // Each place further along is one charge fewer: count 3 at place 1 leaves 2.
        const int left = ChargeGroups[g].count - place;
        return left > 0 ? left : 0;
      }
    }
  return 0;
}

void ResetTimedAndRegen() {
  g_effects.fill(TimedEffect{});
  g_held = false;
  // This also drops the initialised flag, so the next regeneration call sets the list up again.
  g_regen = RegenState{};
}
