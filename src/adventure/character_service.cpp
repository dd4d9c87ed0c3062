/*
 * Answers the adventure service's character calls by passing them to the free rule functions,
 * which work on a decoded CharacterRecord while callers know only a handle. Rule calls mostly wrap
 * the handle in a Held, which decodes the stored bytes, lends the record to the rule and encodes
 * it back on leaving scope, so a rule's changes reach the character without further code. Loading,
 * release and lookups by id go straight through.
 */
#include "adventure/character_service.h"

#include <cstring>
#include <optional>

#include "adventure/character_play.h"
#include "adventure/character_rules.h"
#include "adventure/characters.h"
#include "gamestate/records.h"

namespace {

// A character behind a handle, decoded for the rules and written back when
// the rules are done. Its handle word is the handle it was reached by, so
// that the rules find its inventory and its row of the character table.
class Held {
 public:
  // A negative handle or one without a record leaves rec_ empty, and get() then gives null. The
  // raw pointer is kept for put(), so the record's block must stay where it is while a Held lives.
  explicit Held(int handle) : bytes_(handle >= 0 ? CharacterRecordBytes(handle) : nullptr) {
    if (!bytes_) return;
    CharacterBytes b{};
    std::memcpy(b.data(), bytes_, b.size());
    rec_ = DecodeCharacter(b);
    rec_->handle = static_cast<int16_t>(handle);
  }
  ~Held() { put(); }
  // A copy would write the same record back a second time, over whatever the other had stored.
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  CharacterRecord* get() { return rec_ ? &*rec_ : nullptr; }
  // Writes the record back (done on leaving scope as well).
  void put() {
    if (!rec_ || !bytes_) return;
    CharacterBytes b{};
    EncodeCharacter(*rec_, b);
    // The inventory bytes are the items' own: what the rules changed in the
    // list meanwhile (grants, memorised spells) stays.
    std::memcpy(b.data() + charrec::INVENTORY, bytes_ + charrec::INVENTORY, charrec::INVENTORY_SIZE);
    std::memcpy(bytes_, b.data(), b.size());
  }

 private:
  uint8_t* bytes_;
  std::optional<CharacterRecord> rec_;
};

}  // namespace

// The leading :: picks the free function; without it the method would call itself.
void CharacterAdventures::InitCharacters() { ::InitCharacters(); }
void CharacterAdventures::LoadCharactersFromFiles() { ::InitCharacters(); }
int CharacterAdventures::ClassNameTextId(int class_number) { return ClassNameText(class_number); }
void CharacterAdventures::ReleaseCharacter(int handle) { ::ReleaseCharacter(handle); }
int CharacterAdventures::LoadStats(int32_t character_id, int avatar) { return ::LoadStats(character_id, avatar); }
int CharacterAdventures::CharacterThingType(int32_t character_id) { return GetCharacterThingType(character_id); }

void CharacterAdventures::FillSpellSlots(int character) {
  Held c(character);
  if (c.get()) ::FillSpellSlots(*c.get());
}

int CharacterAdventures::HomeRegentCharacter() {
  // Each index is tested before use: HomeRealm before realm, g before regents. If all tests pass,
  // regent 3 gives CHARACTER_TABLE_HANDLE + 3.
  if (HomeRealm < 1 || HomeRealm >= REALM_COUNT || !CharactersLoaded()) return -1;
  const int g = static_cast<int>(realm[HomeRealm].regent());
  if (g < 1 || g > LAST_REGENT || regents[g].led_unit <= 0 || !StoredCharacter(g)) return -1;
  return CHARACTER_TABLE_HANDLE + g;
}

uint8_t* CharacterAdventures::CharacterRecordBytes(int handle) { return ::CharacterRecordBytes(handle); }

int CharacterAdventures::CurrentHitPoints(int character) {
  // Reads the stored bytes directly, with no Held and so no write-back; a missing record counts as
  // 1 hit point.
  const uint8_t* p = character >= 0 ? CharacterRecordBytes(character) : nullptr;
  return p ? CharacterEffectiveHitPoints(p) : 1;
}

int CharacterAdventures::CharacterAvatar(int character) {
  Held c(character);
  return c.get() ? c.get()->avatar : -1;
}

int CharacterAdventures::SavingThrow(int character, int save_type, int modifier) {
  Held c(character);
  return ::SavingThrow(c.get(), save_type, modifier);
}

int CharacterAdventures::RollMeleeDamage(int attacker, int target, int target_kind) {
  // One Held serves both roles when a character strikes itself. Two would hold separate copies,
  // and as a is destroyed last, its stale copy would overwrite what the rule changed in t.
  if (attacker == target) {
    Held a(attacker);
    return a.get() ? ::RollMeleeDamage(*a.get(), *a.get(), target_kind) : 0;
  }
  Held a(attacker), t(target);
  if (!a.get() || !t.get()) return 0;
  return ::RollMeleeDamage(*a.get(), *t.get(), target_kind);
}

void CharacterAdventures::MeleeDamageRange(int attacker, int target, int target_kind, int* minimum, int* maximum) {
  Held a(attacker), t(target);
  // Without both records the range is 0 to 0, stored only where the caller gave a pointer.
  if (!a.get() || !t.get()) {
    if (minimum) *minimum = 0;
    if (maximum) *maximum = 0;
    return;
  }
  ::MeleeDamageRange(*a.get(), *t.get(), target_kind, minimum, maximum);
}

int CharacterAdventures::ApplyTypedDamage(int attacker, int target, int source_kind, int32_t damage) {
  if (attacker == target) {
    Held t(target);
    return t.get() ? ::ApplyTypedDamage(t.get(), *t.get(), source_kind, damage) : 0;
  }
  Held a(attacker), t(target);
  // Only the target is required: with attacker -1 the damage still goes to the rule, with a null
  // attacker.
  if (!t.get()) return 0;
  return ::ApplyTypedDamage(a.get(), *t.get(), source_kind, damage);
}

void CharacterAdventures::GainExperience(int character, int32_t points, bool allow_level) {
  Held c(character);
  if (c.get()) ::GainExperience(*c.get(), points, allow_level);
}

int CharacterAdventures::CasterClassIndex(int character, int kind) {
  Held c(character);
  return c.get() ? ::CasterClassIndex(*c.get(), kind) : -1;
}

int CharacterAdventures::SpellSlots(int character, int kind, int spell_level) {
  Held c(character);
  return c.get() ? ::SpellSlots(*c.get(), kind, spell_level) : 0;
}

int CharacterAdventures::CountMemorizedSpells(int character, int kind, int spell_level) {
  Held c(character);
  return c.get() ? ::CountMemorizedSpells(*c.get(), kind, spell_level) : 0;
}

bool CharacterAdventures::CanMemorizeSpell(int character, int row) {
  Held c(character);
  return c.get() && ::CanMemorizeSpell(*c.get(), row);
}

WeaponTableEntry CharacterAdventures::WeaponTable(int weapon_type) {
  const WeaponRow& w = WeaponTableRow(weapon_type);
  // Filled by position, so the order here must match WeaponTableEntry.
  return {w.nameText, w.column0, w.column1, w.smallMedium, w.large};
}
