// libFuzzer target: byte patches of a sound saved game (with characters)
// through the reader, which reach the checks deep in the file that random
// whole files seldom get to. The input is a list of {u32 offset, u8 value}
// patches; an input whose length is a multiple of 7 also cuts the file
// short. A refused file must leave the game state as it was; an accepted
// one must pass the whole-state check, and the walks over it must end.
#include <cstddef>
#include <cstdint>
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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::vector<uint8_t> good;
  static std::unique_ptr<GameStateImage> before = std::make_unique<GameStateImage>();
  static std::unique_ptr<GameStateImage> after = std::make_unique<GameStateImage>();
  if (good.empty()) {
    fuzz::setup();
    LoadInitialGame();
    InitCharacterStore();
    StoredCharacter(1)->inventory = {{40, -1}, {120, 3}};
    StoredCharacter(60)->inventory = {{263, 1}};
    WriteSavedGame(good);
  }
  LoadInitialGame();
  InitCharacterStore();
  std::vector<uint8_t> file = good;
  for (size_t at = 0; at + 5 <= size; at += 5) {
    uint32_t off;
    std::memcpy(&off, data + at, 4);
    file[off % file.size()] = data[at + 4];
  }
  if (size > 0 && size % 7 == 0) file.resize(file.size() - size % file.size());
  CaptureGameState(*before);
  const SaveStatus s = ReadSavedGame(file.data(), file.size());
  if (s != SaveStatus::Ok) {
    CaptureGameState(*after);
    if (std::memcmp(before.get(), after.get(), sizeof(GameStateImage)) != 0) std::abort();
    return 0;
  }
  if (!ValidateGameState(nullptr)) std::abort();
  for (int u = 1; u < MAX_UNITS; ++u) StackLength(u);
  for (int p = 0; p < PROVINCE_COUNT; ++p) ForEachProvinceHolding(p, [](int) {});
  return 0;
}
