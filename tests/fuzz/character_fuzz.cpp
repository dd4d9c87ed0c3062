// Character files from outside: the same bytes as an AVA text, a binary
// record and an initial inventory. Every field stays in its record, names end
// inside theirs, and inventory rows stay within the catalogue.
#include <cstring>

#include "adventure/characters.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::setup();
  dv::make_game_dirs("scenes\\x");
  fuzz::write("scenes\\id77.ava", data, size);
  fuzz::write("scenes\\id78.avd", data, size);
  fuzz::write("scenes\\id77.inv", data, size);
  for (int id : {77, 78}) {
    const int h = LoadStats(id, -1);
    if (const uint8_t* p = CharacterRecordBytes(h)) {
      CharacterBytes b{};
      std::memcpy(b.data(), p, b.size());
      const CharacterRecord r = DecodeCharacter(b);
      if (std::strlen(r.name.data()) >= CHARACTER_NAME_SIZE) __builtin_trap();
      for (const InventoryItem& it : *CharacterInventory(h))
        if (it.row < 1 || it.row > ITEM_ROW_LAST) __builtin_trap();
    }
    ReleaseCharacter(h);
  }
  return 0;
}
