// Shared steps of the item handlers (internal to the items).
#pragma once
#include <cstdint>

#include "items/effect_world.h"
#include "items/effects.h"
#include "items/inventory.h"

namespace effects_detail {

inline bool OutOfRange(int32_t m) { return m < 1 || m > 7; }
inline bool Away() { return effect_world().DomainScreenUp() || effect_world().FieldBattleRunning(); }
inline int RowClass(uint32_t owner) { return CatalogueRowClass(OwnerRow(owner)); }
inline int LowByte(int32_t argument) { return static_cast<int8_t>(argument & 0xFF); }

// The answer of a handler whose owner record is gone: its slot freed on
// EXPIRE, nothing changed.
inline uint32_t OwnerGone(ItemHandler self, uint32_t owner, int32_t argument, int32_t message) {
  if (message == ITEM_EXPIRE) RemoveTimedEffect(self, owner, argument);
  return ITEM_NOT_APPLICABLE;
}

// Registers the handler's timed effect for the row's length.
inline bool Register(ItemHandler self, uint32_t owner, int32_t argument) {
  return AddTimedEffect(self, owner, argument, EffectPower(OwnerRow(owner), owner), 0) != 0;
}

// Each live avatar of the party's member slots, in slot order.
template <typename F>
void ForEachPartyAvatar(F f) {
  EffectWorld& w = effect_world();
  for (int slot = 0; slot < 4; ++slot) {
    const int a = w.PartyAvatar(slot);
    if (a >= 0 && w.AvatarLive(a)) f(a);
  }
}

inline bool WarriorTest(const uint8_t* r) { return RecordHasClass(r, 0) || RecordHasClass(r, 1) || RecordHasClass(r, 2); }
inline bool WizardTest(const uint8_t* r) { return RecordHasClass(r, 4) || RecordHasClass(r, 7); }
inline bool PriestTest(const uint8_t* r) { return RecordHasClass(r, 3); }

}  // namespace effects_detail

// Handlers of the families built in the other files.
void RegisterCoreEffectHandlers();
void RegisterMagicItemHandlers();
void RegisterSpellHandlers();
void AddEffectHandler(const char* family, ItemHandler fn);
void ResetMagicItemState();
void ResetCoreEffectState();
void ResetSpellState();
void ResetTimedAndRegen();
