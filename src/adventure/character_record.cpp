/*
 * Translates a character between its plain fields and the packed record bytes, and maps class and
 * portrait numbers to the codes used elsewhere. EncodeCharacter and DecodeCharacter must stay
 * mirror images: a field added to one needs the same offset, width and signedness in the other.
 * Decoding accepts class, level and type bytes as they come, so range checks fall to the rules
 * that use them. EffectiveLevel goes through the encoder too, which makes the byte layout matter
 * during play and not only when files are read or written.
 */
#include "adventure/character_record.h"

#include <algorithm>
#include <cstring>

#include "platform/bytes.h"

namespace {

using namespace charrec;

// One pairing, searched in either direction by the two portrait functions.
struct PortraitPair {
  int16_t thing;
  uint8_t icon;
};
// The icons 30 to 57 each occur once and no thing number repeats, so both searches have a single
// answer. Neither column holds 0, which leaves 0 free to mean "none".
constexpr PortraitPair kPortraits[] = {
    {116, 55}, {89, 56},  {88, 57},  {87, 50},  {70, 41},  {71, 42},  {98, 45},  {99, 46},  {100, 47}, {101, 30},
    {102, 31}, {103, 32}, {66, 33},  {67, 34},  {74, 35},  {86, 36},  {77, 51},  {75, 43},  {76, 44},  {93, 48},
    {94, 49},  {95, 37},  {96, 38},  {63, 39},  {60, 40},  {81, 52},  {120, 53}, {79, 54},
};
// The array takes its size from the list, so this is what notices a pair dropped or added by
// accident.
static_assert(std::size(kPortraits) == 28);

// Writes count, sides and bonus as one byte each. The casts keep the bit pattern, so a bonus of -1
// is stored as 255 and get_dice turns it back into -1.
void put_dice(uint8_t* p, const DiceRecord& d) {
  p[0] = static_cast<uint8_t>(d.count);
  p[1] = static_cast<uint8_t>(d.sides);
  p[2] = static_cast<uint8_t>(d.bonus);
}
DiceRecord get_dice(const uint8_t* p) {
  return {static_cast<int8_t>(p[0]), static_cast<int8_t>(p[1]), static_cast<int8_t>(p[2])};
}

}  // namespace

void ClearCharacterSlots(CharacterRecord& r) {
  r.adjust.fill(0);
  r.override_.fill(0);
}

// The handle is not reset either, so a cleared record keeps its place in the character table and
// its link to its inventory.
void ClearCharacterRecord(CharacterRecord& r) {
  r.avaVersion = 0;
  r.ThingType = 0;
  r.abilities.fill(0);
  r.race = NO_RACE;
  r.title = 0;
  r.nameText = 0;
  r.alignment = 0;
  ClearCharacterSlots(r);
  r.hitPoints = 0;
  r.armourClass = 10;
  r.armourType = 0;
  r.weaponType = 0;
  r.morale = 0;
  r.fullHitPoints = 0;
  r.thac0 = 0;
  r.damageDice = {};
  r.hitDice = {};
  r.experienceValue = 0;
  for (ClassEntry& c : r.classes) c = ClassEntry{};
  r.avatar = -1;
  r.attacks = 1;
  r.gold = 0;
  r.name.fill(0);
  // Clears bits 0 and 1 alone: 0xFF becomes 0xFC.
  r.flags = static_cast<uint8_t>(r.flags & ~3u);
}

void EncodeCharacter(const CharacterRecord& r, CharacterBytes& out) {
  uint8_t* b = out.data();
  // Gives any byte that no field writes a fixed value, so equal records encode to equal bytes.
  out.fill(0);
  b[AVA_VERSION] = r.avaVersion;
  dv::put_le16(b + HANDLE, static_cast<uint16_t>(r.handle));
  dv::put_le16(b + THING_TYPE, static_cast<uint16_t>(r.ThingType));
  for (int i = 0; i < ABILITY_COUNT; ++i) b[ABILITIES + i] = static_cast<uint8_t>(r.abilities[i]);
  b[RACE] = r.race;
  b[TITLE] = r.title;
  b[NAME_TEXT] = r.nameText;
  b[ALIGNMENT] = r.alignment;
  for (int i = 0; i < ADJUST_SLOTS; ++i) b[ADJUST + i] = static_cast<uint8_t>(r.adjust[i]);
  for (int i = 0; i < OVERRIDE_SLOTS; ++i) b[OVERRIDE + i] = static_cast<uint8_t>(r.override_[i]);
  dv::put_le16(b + HIT_POINTS, static_cast<uint16_t>(r.hitPoints));
  b[ARMOUR_CLASS] = static_cast<uint8_t>(r.armourClass);
  b[ARMOUR_TYPE] = r.armourType;
  b[WEAPON_TYPE] = r.weaponType;
  dv::put_le16(b + MORALE, static_cast<uint16_t>(r.morale));
  dv::put_le16(b + FULL_HIT_POINTS, static_cast<uint16_t>(r.fullHitPoints));
  b[THAC0] = static_cast<uint8_t>(r.thac0);
  // The two damage records lie back to back, three bytes apart.
  put_dice(b + DAMAGE_DICE, r.damageDice[0]);
  put_dice(b + DAMAGE_DICE + 3, r.damageDice[1]);
  put_dice(b + HIT_DICE, r.hitDice);
  dv::put_le32(b + EXPERIENCE_VALUE, static_cast<uint32_t>(r.experienceValue));
  for (int k = 0; k < CHARACTER_CLASSES; ++k) {
    // An entry is packed as class, level, then four bytes of experience at offset 2. Nothing pads
    // it, hence the byte-wise store instead of copying the struct.
    uint8_t* c = b + CLASSES + k * CLASS_ENTRY_SIZE;
    c[0] = r.classes[k].cls;
    c[1] = static_cast<uint8_t>(r.classes[k].level);
    dv::put_le32(c + 2, static_cast<uint32_t>(r.classes[k].experience));
  }
  dv::put_le16(b + AVATAR, static_cast<uint16_t>(r.avatar));
  b[ATTACKS] = r.attacks;
  dv::put_le32(b + GOLD, static_cast<uint32_t>(r.gold));
  // Copies the whole field, including what follows the end mark.
  std::memcpy(b + NAME, r.name.data(), CHARACTER_NAME_SIZE);
  b[FLAGS] = r.flags;
  // The reserved and inventory bytes pass through untouched, so loading and saving a character
  // does not lose them.
  std::copy(r.reserved.begin(), r.reserved.end(), b + RESERVED);
  std::copy(r.inventory.begin(), r.inventory.end(), b + INVENTORY);
}

CharacterRecord DecodeCharacter(const CharacterBytes& in) {
  const uint8_t* b = in.data();
  CharacterRecord r;
  r.avaVersion = b[AVA_VERSION];
  r.handle = static_cast<int16_t>(dv::get_le16(b + HANDLE));
  r.ThingType = static_cast<int16_t>(dv::get_le16(b + THING_TYPE));
  for (int i = 0; i < ABILITY_COUNT; ++i) r.abilities[i] = static_cast<int8_t>(b[ABILITIES + i]);
  r.race = b[RACE];
  r.title = b[TITLE];
  r.nameText = b[NAME_TEXT];
  r.alignment = b[ALIGNMENT];
  for (int i = 0; i < ADJUST_SLOTS; ++i) r.adjust[i] = static_cast<int8_t>(b[ADJUST + i]);
  for (int i = 0; i < OVERRIDE_SLOTS; ++i) r.override_[i] = static_cast<int8_t>(b[OVERRIDE + i]);
  // The cast to a signed type restores negative values: the bytes FF FF come back as -1, not
  // 65535.
  r.hitPoints = static_cast<int16_t>(dv::get_le16(b + HIT_POINTS));
  r.armourClass = static_cast<int8_t>(b[ARMOUR_CLASS]);
  r.armourType = b[ARMOUR_TYPE];
  r.weaponType = b[WEAPON_TYPE];
  r.morale = static_cast<int16_t>(dv::get_le16(b + MORALE));
  r.fullHitPoints = static_cast<int16_t>(dv::get_le16(b + FULL_HIT_POINTS));
  r.thac0 = static_cast<int8_t>(b[THAC0]);
  r.damageDice[0] = get_dice(b + DAMAGE_DICE);
  r.damageDice[1] = get_dice(b + DAMAGE_DICE + 3);
  r.hitDice = get_dice(b + HIT_DICE);
  r.experienceValue = static_cast<int32_t>(dv::get_le32(b + EXPERIENCE_VALUE));
  for (int k = 0; k < CHARACTER_CLASSES; ++k) {
    const uint8_t* c = b + CLASSES + k * CLASS_ENTRY_SIZE;
    r.classes[k].cls = c[0];
    r.classes[k].level = static_cast<int8_t>(c[1]);
    r.classes[k].experience = static_cast<int32_t>(dv::get_le32(c + 2));
  }
  r.avatar = static_cast<int16_t>(dv::get_le16(b + AVATAR));
  r.attacks = b[ATTACKS];
  r.gold = static_cast<int32_t>(dv::get_le32(b + GOLD));
  std::memcpy(r.name.data(), b + NAME, CHARACTER_NAME_SIZE);
  r.name[CHARACTER_NAME_SIZE - 1] = 0;  // a file's name always ends inside its field
  r.flags = b[FLAGS];
  std::copy(b + RESERVED, b + RESERVED + 3, r.reserved.begin());
  std::copy(b + INVENTORY, b + INVENTORY + INVENTORY_SIZE, r.inventory.begin());
  return r;
}

void SetCharacterName(CharacterRecord& r, const char* name) {
  // Clearing first removes the tail of a longer old name and supplies the end mark. It also means
  // name must not point into this record's own name, which is gone before it is read.
  r.name.fill(0);
  if (!name) return;
  // At most 31 bytes are taken, so the last byte of the field stays 0 even for an overlong name.
  const size_t n = strnlen(name, CHARACTER_NAME_SIZE - 1);
  std::memcpy(r.name.data(), name, n);
}

// The level rule lives in the character store and works on bytes, so each call encodes the whole
// record. Callers that need the value repeatedly can keep it as long as the record does not
// change.
int EffectiveLevel(const CharacterRecord& r, int entry) {
  CharacterBytes b{};
  EncodeCharacter(r, b);
  return CharacterEffectiveLevel(b.data(), entry);
}

int RegentClassCode(int cls) {
  // Classes 4 and 5 share code 5, so the mapping loses information.
  static constexpr int kCodes[CLASS_COUNT] = {1, 2, 3, 4, 5, 5, 6, 7};
  return cls >= 0 && cls < CLASS_COUNT ? kCodes[cls] : 0;
}

int ClassOfRegentCode(int code) {
  // The way back turns code 5 into class 4: a class 5 character stored as a code returns as class
  // 4, while the other classes survive the round trip. Code 0 stands for no class.
  static constexpr int kClasses[8] = {NO_CLASS, 0, 1, 2, 3, 4, 6, 7};
  return code >= 0 && code < 8 ? kClasses[code] : NO_CLASS;
}

int PortraitByThingType(int thing_type) {
  for (const PortraitPair& p : kPortraits)
    if (p.thing == thing_type) return p.icon;
  return 0;
}

int ThingTypeOfPortrait(int icon) {
  for (const PortraitPair& p : kPortraits)
    if (p.icon == icon) return p.thing;
  return 0;
}
