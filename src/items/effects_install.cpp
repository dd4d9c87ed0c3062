// The handler families of the item effects and their registration with the
// catalogue.
#include <cstring>
#include <string_view>
#include <unordered_map>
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
  // The rows matched to the families by name in one pass (some hundred
  // families over some hundred rows).
  std::unordered_map<std::string_view, ItemHandler> by_name;
  for (const Family& f : Families()) by_name.emplace(f.name, f.fn);
  SetItemHandlers([&](const char* family, ItemHandler& fn) {
    const auto it = by_name.find(family);
    if (it == by_name.end()) return false;
    fn = it->second;
    return true;
  });
}

void ResetItemEffects() {
  ResetTimedAndRegen();
  ResetCoreEffectState();
  ResetMagicItemState();
  ResetSpellState();
  Picker() = PickerState{};
}
