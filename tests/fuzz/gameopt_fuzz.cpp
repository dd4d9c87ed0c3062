// "gameopt.dat" from outside: whatever the file holds, every option the
// game reads afterwards lies in its range, and the file left behind is one
// the game wrote (its own size and version) or the one that was read.
#include <cstdint>
#include <cstring>
#include <vector>

#include "frontend/gameopt.h"
#include "fuzz_common.h"
#include "platform/bytes.h"

namespace {
template <typename T>
void in_range(T v, int lo, int hi) {
  if (v < lo || v > hi) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::setup();
  GameOptions = GameOptionsRecord{};
  std::memset(usSiteUses, 0, sizeof usSiteUses);
  fuzz::write("gameopt.dat", data, size);
  LoadGameOptions();
  const GameOptionsRecord& o = GameOptions;
  in_range(o.cDifficulty, 0, 2);
  in_range(o.cBattleDifficulty, 0, 2);
  in_range(o.cBattleSpeed, 0, 2);
  in_range(o.cAdventureFrequency, 0, 2);
  in_range(o.lCombatMode, 0, 1);
  in_range(o.sCombatSpeed, 1, 10);
  in_range(o.sSoundRange, 2, 8);
  in_range(o.sMusicVolume, 0, 10);
  in_range(o.sSoundVolume, 0, 10);
  in_range(o.cAmbientSounds, 0, 1);
  in_range(o.sViewShrink, 0, 5);
  in_range(o.lAutoDetail, 0, 1);
  in_range(o.sFullScreen, 0, 1);
  in_range(o.lShowPercent, 0, 1);
  in_range(o.lRulesLevel, 0, 2);
  in_range(iVictoryScore, 300, 500);
  std::vector<uint8_t> now;
  if (!dv::read_game_file("gameopt.dat", now)) __builtin_trap();
  const bool rewritten = now.size() == GAMEOPT_FILE_SIZE && dv::get_le32(now.data()) == GAMEOPT_VERSION;
  const bool kept = now.size() == size && (size == 0 || std::memcmp(now.data(), data, size) == 0);
  if (!rewritten && !kept) __builtin_trap();
  return 0;
}
