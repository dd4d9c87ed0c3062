#include "gamestate/charstore.h"

namespace {

bool g_loaded = false;
CharacterPart g_store;

}  // namespace

bool CharactersLoaded() { return g_loaded; }
void CaptureCharacters(CharacterPart& out) { out = g_store; }
void CommitCharacters(const CharacterPart& in) {
  g_store = in;
  g_loaded = true;
}

bool AddItemToInventory(std::vector<InventoryItem>& inventory, int row, int count) {
  for (InventoryItem& it : inventory) {
    if (it.row == row) {
      const int n = (it.count < 0 ? -it.count : it.count) + count;
      const int16_t v = static_cast<int16_t>(n > 32767 ? 32767 : n);
      it.count = it.count < 0 ? static_cast<int16_t>(-v) : v;
      return true;
    }
  }
  if (inventory.size() >= static_cast<size_t>(INVENTORY_COUNT_MAX)) return false;
  inventory.push_back({static_cast<int16_t>(row), static_cast<int16_t>(count)});
  return true;
}

bool AddItemToRegent(int regent, int row, int count) {
  SavedCharacter* c = StoredCharacter(regent);
  return c && AddItemToInventory(c->inventory, row, count);
}

int CharacterEffectiveLevel(const uint8_t* r, int entry) {
  if (!r || entry < 0 || entry > 1) return 0;
  constexpr int ADJUST = 15, OVERRIDE = 62, CLASSES = 95;
  const int cls = r[CLASSES + 6 * entry];
  int level = cls == 255 ? 0 : static_cast<int8_t>(r[CLASSES + 6 * entry + 1]);
  if (const int o = static_cast<int8_t>(r[OVERRIDE + 8]); o != 0) level = o;
  if (level == 0) return 0;
  auto adjust = [&](int slot) { return static_cast<int>(static_cast<int8_t>(r[ADJUST + slot])); };
  level += adjust(15);
  if (cls <= 2)
    level += adjust(16);
  else if (cls == 4 || cls == 5)
    level += adjust(17);
  else if (cls == 3)
    level += adjust(18);
  else if (cls == 6 || cls == 7)
    level += adjust(19);
  return std::clamp(level, 1, 20);
}

void InitCharacterStore() {
  for (SavedCharacter& c : g_store) {
    c.record.fill(0);
    c.inventory.clear();
  }
  g_loaded = true;
}

void ClearCharacterStore() {
  for (SavedCharacter& c : g_store) {
    c.record.fill(0);
    c.inventory.clear();
  }
  g_loaded = false;
}

bool CharacterStoreLoaded() { return g_loaded; }

SavedCharacter* StoredCharacter(int n) {
  if (!g_loaded || n < 1 || n > SAVED_CHARACTERS) return nullptr;
  return &g_store[n - 1];
}
