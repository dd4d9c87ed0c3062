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
