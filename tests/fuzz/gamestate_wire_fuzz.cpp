// libFuzzer target: game messages of any shape from another machine through
// the game state's receivers (map fields, field queries, unit and holding
// records), followed by the walks that other code makes over the result.
// Nothing may read or write outside the records, and every walk must end.
#include <cstddef>
#include <cstdint>
#include <string>

#include "gamestate/multimap.h"
#include "gamestate/records.h"
#include "gamestate/units.h"
#include "gamestate/validate.h"
#include "gamestate/world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool loaded = false;
  if (!loaded) {
    LoadInitialGame();
    loaded = true;
  }
  // Each message: one selector byte, then that kind's payload.
  size_t at = 0;
  while (at < size) {
    const uint8_t kind = data[at++] % 4;
    const size_t need = kind == 0   ? MAP_FIELD_MESSAGE_SIZE
                        : kind == 1 ? FIELD_QUERY_SIZE
                        : kind == 2 ? UNIT_MESSAGE_SIZE
                                    : 2 + HOLDING_RECORD_SIZE;
    if (size - at < need) break;
    const uint8_t* p = data + at;
    at += need;
    switch (kind) {
      case 0: ReceiveMapFieldMessage(p, need); break;
      case 1: {
        MapFieldMessage answer;
        AnswerFieldQuery(p, need, &answer);
        break;
      }
      case 2: ReceiveUnitMessage(p, need); break;
      case 3: ReceiveHoldingRecord(p[0] | (p[1] << 8), p + 2, HOLDING_RECORD_SIZE); break;
    }
  }
  for (int u = 1; u < MAX_UNITS; u += 37) {
    StackHead(u);
    StackLength(u);
    UnitPathProvince(u);
  }
  for (int p = 0; p < PROVINCE_COUNT; p += 11) ForEachProvinceHolding(p, [](int) {});
  std::string why;
  ValidateGameState(&why, {.strict = true});
  LoadInitialGame();
  return 0;
}
