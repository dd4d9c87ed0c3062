#include "gamestate/charstore.h"

namespace {

bool g_loaded = false;
CharacterPart g_store;

bool store_loaded() { return g_loaded; }
void store_capture(CharacterPart& out) { out = g_store; }
void store_commit(const CharacterPart& in) {
  g_store = in;
  g_loaded = true;
}
// Without character files at hand the store keeps what it holds.
void store_reload() {}
bool any_item(int row, int) { return row >= 0 && row < 32767; }

bool store_add_item(int regent, int row, int count) {
  SavedCharacter* c = StoredCharacter(regent);
  if (!c) return false;
  for (InventoryItem& it : c->inventory) {
    if (it.row == row) {
      const int n = (it.count < 0 ? -it.count : it.count) + count;
      const int16_t v = static_cast<int16_t>(n > 32767 ? 32767 : n);
      it.count = it.count < 0 ? static_cast<int16_t>(-v) : v;
      return true;
    }
  }
  if (c->inventory.size() >= static_cast<size_t>(INVENTORY_COUNT_MAX)) return false;
  c->inventory.push_back({static_cast<int16_t>(row), static_cast<int16_t>(count)});
  return true;
}

CharacterPartSeam default_seam() {
  CharacterPartSeam s;
  s.Loaded = store_loaded;
  s.Capture = store_capture;
  s.Commit = store_commit;
  s.LoadFromCharacterFiles = store_reload;
  s.ValidItem = any_item;
  s.AddItemToRegent = store_add_item;
  return s;
}

CharacterPartSeam g_seam = default_seam();

}  // namespace

CharacterPartSeam& character_seam() { return g_seam; }

void set_character_seam(const CharacterPartSeam& seam) {
  const CharacterPartSeam d = default_seam();
  g_seam.Loaded = seam.Loaded ? seam.Loaded : d.Loaded;
  g_seam.Capture = seam.Capture ? seam.Capture : d.Capture;
  g_seam.Commit = seam.Commit ? seam.Commit : d.Commit;
  g_seam.LoadFromCharacterFiles = seam.LoadFromCharacterFiles ? seam.LoadFromCharacterFiles : d.LoadFromCharacterFiles;
  g_seam.ValidItem = seam.ValidItem ? seam.ValidItem : d.ValidItem;
  g_seam.AddItemToRegent = seam.AddItemToRegent ? seam.AddItemToRegent : d.AddItemToRegent;
}

void reset_character_seam() { g_seam = default_seam(); }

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
