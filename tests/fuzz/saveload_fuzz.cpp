// libFuzzer target: whole saved-game files through the reader. A refused
// file must leave the game state as it was; an accepted one must pass the
// whole-state check, keep its indexes in range, and the walks over it must
// end. The corpus starts from the demo's saved game and from one with the
// character part, which the target itself writes when DV_FUZZ_WRITE_SEED
// names a file (see scripts/fuzz.sh).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "gamestate/charstore.h"
#include "gamestate/records.h"
#include "gamestate/savegame.h"
#include "gamestate/units.h"
#include "gamestate/validate.h"
#include "gamestate/world.h"
#include "fuzz_common.h"

namespace {

// The demo world with characters that carry names and inventories, worn
// items among them.
void write_seed(const char* path) {
  fuzz::setup();
  LoadInitialGame();
  ResetSavedTurnWords();
  InitCharacterStore();
  HomeRealm = 1;
  ActingRealm = 1;
  ActionTurn = 1;
  for (int n = 1; n <= SAVED_CHARACTERS; n += 5) {
    SavedCharacter* c = StoredCharacter(n);
    std::snprintf(reinterpret_cast<char*>(c->record.data()) + CHARACTER_NAME_OFFSET, 16, "Hero %d", n);
    c->record[0] = static_cast<uint8_t>(n);
    for (int k = 0; k < n % 7; ++k)
      c->inventory.push_back(
          {static_cast<int16_t>(1 + (n * 37 + k * 11) % ITEM_ROW_LAST), static_cast<int16_t>(k % 3 == 0 ? -1 : k + 1)});
  }
  std::vector<uint8_t> bytes;
  WriteSavedGame(bytes);
  FILE* f = std::fopen(path, "wb");
  if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) std::abort();
  std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (const char* seed = std::getenv("DV_FUZZ_WRITE_SEED")) {
    write_seed(seed);
    std::exit(0);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::unique_ptr<GameStateImage> before = std::make_unique<GameStateImage>();
  static std::unique_ptr<GameStateImage> after = std::make_unique<GameStateImage>();
  fuzz::setup();
  LoadInitialGame();
  InitCharacterStore();
  CaptureGameState(*before);
  const SaveStatus s = ReadSavedGame(data, size);
  if (s != SaveStatus::Ok) {
    CaptureGameState(*after);
    if (std::memcmp(before.get(), after.get(), sizeof(GameStateImage)) != 0) std::abort();
    for (int n = 1; n <= SAVED_CHARACTERS; ++n)
      if (!StoredCharacter(n)->inventory.empty()) std::abort();
    return 0;
  }
  if (!ValidateGameState(nullptr)) std::abort();
  if (NewestAdventureSite < -1 || NewestAdventureSite >= SITE_COUNT) std::abort();
  if (HomeRealm != -2 && (HomeRealm < 0 || HomeRealm >= REALM_COUNT)) std::abort();
  for (int u = 1; u < MAX_UNITS; ++u)
    if (units[u].Realm() != 0 && (units[u].Icon() < 1 || units[u].Icon() > SYM_LAST_PORTRAIT)) std::abort();
  for (int n = 1; n <= SAVED_CHARACTERS; ++n)
    if (const SavedCharacter* c = StoredCharacter(n))
      for (const InventoryItem& it : c->inventory)
        if (it.row < 1 || it.row > ITEM_ROW_LAST) std::abort();
  for (int u = 1; u < MAX_UNITS; ++u) StackLength(u);
  for (int p = 0; p < PROVINCE_COUNT; ++p) ForEachProvinceHolding(p, [](int) {});
  return 0;
}
