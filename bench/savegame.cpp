// Writing and reading a full saved game (the initial world with every
// character and a few items each), as the autosave and the load screen do.
#include <benchmark/benchmark.h>

#include <vector>

#include "adventure/characters.h"
#include "gamestate/charstore.h"
#include "gamestate/savegame.h"
#include "gamestate/world.h"
#include "items/inventory.h"
#include "items/item_service.h"
#include "platform/services/services.h"

namespace {

void setup_game() {
  LoadInitialGame();
  InitCharacterStore();
  for (int c = 1; c <= SAVED_CHARACTERS; ++c)
    for (int i = 0; i < 6; ++i) StoredCharacter(c)->inventory.push_back({static_cast<int16_t>(100 + i), 1});
}

void BM_WriteSavedGame(benchmark::State& state) {
  setup_game();
  std::vector<uint8_t> out;
  for (auto _ : state) {
    WriteSavedGame(out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * out.size()));
}
BENCHMARK(BM_WriteSavedGame)->Unit(benchmark::kMillisecond);

void BM_ReadSavedGame(benchmark::State& state) {
  setup_game();
  std::vector<uint8_t> file;
  WriteSavedGame(file);
  for (auto _ : state) {
    const SaveStatus s = ReadSavedGame(file.data(), file.size());
    if (s != SaveStatus::Ok) state.SkipWithError("the saved game did not read");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size()));
}
BENCHMARK(BM_ReadSavedGame)->Unit(benchmark::kMillisecond);

// The game's items keep the inventories, and they fill every one of the
// pool's 3000 records (spells, which no carrying limit counts): reading the
// saved game builds them all anew through the items (target: at most 5 ms).
void BM_ReadSavedGameFullPool(benchmark::State& state) {
  LoadInitialGame();
  ResetItemPool();
  set_items(&items_core());
  InstallCharacterAccess();
  InitCharacterStore();
  int records = 0;
  for (int c = 1; c <= SAVED_CHARACTERS; ++c)
    for (int i = 0; i < 26 && records < ITEM_POOL_SIZE; ++i, ++records) AddItemToRegent(c, 133 + i, 1);
  std::vector<uint8_t> file;
  WriteSavedGame(file);
  if (AllocItemInstance() != NoItem) state.SkipWithError("the pool is not full");
  for (auto _ : state) {
    const SaveStatus s = ReadSavedGame(file.data(), file.size());
    if (s != SaveStatus::Ok) state.SkipWithError("the saved game did not read");
  }
  if (AllocItemInstance() != NoItem) state.SkipWithError("the pool is not full after reading");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size()));
  ClearCharacterStore();
  reset_services();
  SetCharacterAccess({});
}
BENCHMARK(BM_ReadSavedGameFullPool)->Unit(benchmark::kMillisecond);

}  // namespace
