// Character files from outside: the same bytes as an AVA text, a binary
// record and an initial inventory. Every field stays in its record, names end
// inside theirs, and inventory rows stay within the catalogue; the character
// rules then play on whatever the record holds (any class, level, armour or
// weapon byte, hit dice and damage dice) without reading past a table.
#include <cstring>

#include "adventure/character_play.h"
#include "adventure/characters.h"
#include "fuzz_common.h"
#include "platform/random.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::setup();
  if (!dv::make_game_dirs("scenes\\x")) std::abort();
  fuzz::write("scenes\\id77.ava", data, size);
  fuzz::write("scenes\\id78.avd", data, size);
  fuzz::write("scenes\\id77.inv", data, size);
  for (int id : {77, 78}) {
    const int h = LoadStats(id, -1);
    if (const uint8_t* p = CharacterRecordBytes(h)) {
      CharacterBytes b{};
      std::memcpy(b.data(), p, b.size());
      CharacterRecord r = DecodeCharacter(b);
      if (std::strlen(r.name.data()) >= CHARACTER_NAME_SIZE) __builtin_trap();
      for (const InventoryItem& it : CharacterItemList(h))
        if (it.row < 1 || it.row > ITEM_ROW_LAST) __builtin_trap();
      // The rules, seeded from the input so that a crash repeats.
      game_srand(static_cast<uint32_t>(size));
      r.handle = static_cast<int16_t>(h);
      CharacterRecord other = r;
      const int kind = size ? data[0] * 3 : 0;
      for (int save = 0; save < 5; ++save) SavingThrow(&r, save, size ? static_cast<int8_t>(data[size - 1]) : 0);
      for (int kind_of_spell = 0; kind_of_spell < 2; ++kind_of_spell) {
        CasterClassIndex(r, kind_of_spell);
        for (int level = 0; level <= 10; ++level) {
          SpellSlots(r, kind_of_spell, level);
          CountMemorizedSpells(r, kind_of_spell, level);
        }
      }
      FillSpellSlots(r);
      CanMemorizeSpell(r, 140);
      int lo = 0, hi = 0;
      MeleeDamageRange(r, other, kind, &lo, &hi);
      if (lo < 0 || hi < 0) __builtin_trap();
      RollMeleeDamage(r, other, kind);
      RollMeleeDamage(r, r, kind);
      ApplyTypedDamage(&r, other, kind, r.experienceValue);
      GainExperience(r, r.experienceValue, true);
      RaiseLevel(r);
      for (const ClassEntry& e : r.classes)
        if (e.cls < 8 && e.level > 20 && e.level != DecodeCharacter(b).classes[&e - r.classes.data()].level)
          __builtin_trap();  // a rule never takes a level past 20
    }
    ReleaseCharacter(h);
  }
  return 0;
}
