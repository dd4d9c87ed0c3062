// libFuzzer target: saved-game files of any shape through the reader. A
// refused file must leave the game state as it was; an accepted one must
// pass the whole-state check, and the walks over it must end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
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
    WriteSavedGame(good);
  }
  LoadInitialGame();
  // Inputs are mostly mutations of a real saved game: the first byte picks
  // whether the input is taken as a whole file or as patches of the good
  // one ({u32 offset, u8 value} each).
  std::vector<uint8_t> file;
  if (size > 0 && (data[0] & 1)) {
    file = good;
    for (size_t at = 1; at + 5 <= size; at += 5) {
      uint32_t off;
      std::memcpy(&off, data + at, 4);
      if (!file.empty()) file[off % file.size()] = data[at + 4];
    }
    if (size % 7 == 0 && size > 0) file.resize(file.size() - (size % file.size()));
  } else {
    file.assign(data, data + size);
  }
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
