// The handler families of the item effects and their registration with the
// catalogue.
#include <cstring>
#include <vector>

#include "items/effect_common.h"

namespace {
struct Family {
  const char* name;
  ItemHandler fn;
};
std::vector<Family>& Families() {
  static std::vector<Family> v;
  return v;
}
}  // namespace

void AddEffectHandler(const char* family, ItemHandler fn) {
  for (Family& f : Families())
    if (std::strcmp(f.name, family) == 0) {
      f.fn = fn;
      return;
    }
  Families().push_back({family, fn});
}

ItemHandler ItemEffectHandler(const char* family) {
  if (Families().empty()) {
    RegisterCoreEffectHandlers();
    RegisterMagicItemHandlers();
    RegisterSpellHandlers();
  }
  for (const Family& f : Families())
    if (std::strcmp(f.name, family) == 0) return f.fn;
  return nullptr;
}

void InstallItemEffects() {
  ItemEffectHandler("");  // fills the families once
  for (const Family& f : Families()) SetItemHandler(f.name, f.fn);
}

void ResetItemEffects() {
  ResetTimedAndRegen();
  ResetCoreEffectState();
  ResetMagicItemState();
  ResetSpellState();
  Picker() = PickerState{};
}
