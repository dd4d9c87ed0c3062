// The item catalogue: every item of the game (plain objects, magic items,
// spells, realm spells and character powers) is one row of a fixed table of
// 264 rows, filled once at start-up and never written anywhere. Inventories,
// saved games, initial-inventory files and network messages all carry these
// row numbers. Beside it: the equip categories and limits, the charge
// groups and the spell table.
#pragma once
#include <cstdint>
#include <functional>

constexpr int ITEM_ROWS = 264;     // rows 0..263; 264 stands for "no row"
constexpr int NO_ITEM_ROW = 264;
constexpr int CHARGE_GROUPS = 10;
constexpr int SPELL_COUNT = 59;
constexpr int REALM_SPELL_COUNT = 19;

enum ItemClass : uint8_t {
  ITEM_OBJECT = 0,
  ITEM_MAGIC = 1,
  ITEM_SPELL = 2,
  ITEM_REALM_SPELL = 3,
  ITEM_POWER = 4,
  ITEM_ANY_CLASS = 7,  // in a class filter only
};

enum : uint8_t { USE_COMBAT_ACTION = 0x01, USE_NEEDS_TARGET = 0x02 };
constexpr int16_t DURATION_PER_LEVEL = static_cast<int16_t>(0x8000);

// Messages sent to a row's handler.
enum ItemMessage : int32_t {
  ITEM_USE = 1,
  ITEM_EXPIRE = 2,
  ITEM_PICKUP = 3,
  ITEM_DROP = 4,
  ITEM_EQUIP = 5,
  ITEM_UNEQUIP = 6,
  ITEM_TICK = 7,
};

// A handler's answer (callers compare the whole value; 0 is "no handler").
enum ItemStatus : uint32_t {
  ITEM_DONE = 0xff00,
  ITEM_NOT_APPLICABLE = 0xfe00,
  ITEM_REFUSED = 0xfd00,
  ITEM_SHOWN = 0xfb00,
  ITEM_CONSUMED = 0xfa00,
};

// status = handler(owner | row << 16, argument, message).
using ItemHandler = uint32_t (*)(uint32_t key, int32_t argument, int32_t message);

// One catalogue row.
struct ItemType {
  uint8_t itemClass;
  uint8_t useFlags;
  int16_t thingKind;
  const char* handlerName;  // the handler family of the row ("" for row 0)
  int32_t argument;
  int16_t duration;
  char icon[13];
  int32_t descriptionText;
  int16_t classNumber;
};

struct ChargeGroup {
  int32_t count;
  int16_t rows[10];
};

struct SpellRecord {
  uint8_t spellKind;   // 1 wizard-type, 0 priest-type
  uint8_t spellLevel;  // 1..9
  uint8_t data[11];    // byte 10 (index 8 here) bit 2: readied when memorised
};
static_assert(sizeof(SpellRecord) == 13, "a spell record is 13 bytes");
constexpr uint8_t QUICK_ON_MEMORISE = 0x04;

extern const ItemType* const ItemCatalogue;        // ITEM_ROWS rows
extern const ChargeGroup* const ChargeGroups;      // CHARGE_GROUPS groups
extern const int8_t* const EquipCategoryTable;     // ITEM_ROWS entries
extern const int32_t EquipLimitTable[9];
extern const SpellRecord* const SpellTable;        // SPELL_COUNT records

// While non-zero no handler shows anything: texts go to the debug trace.
extern int StifleMessages;

// True when a or b is ITEM_ANY_CLASS or they are equal.
bool ItemClassMatches(int a, int b);
// The class byte of a row (0 outside 0..263).
int CatalogueRowClass(int row);
// The lowest row whose thing kind is the kind, when the kind is flagged as
// an item kind (bit 0 of its fourth flag byte); NO_ITEM_ROW otherwise.
int ItemRowOfThing(int kind);
// The thing kind that names and shows a row: the row's own kind, or, for a
// kind past the thing-kind table, the kind of its charge group's first row.
int ItemDisplayKind(int row);
// The name text of a row (its display kind's name text; 21 when none).
int32_t ItemNameText(int row);
// The charge group holding the row and its place in it (false when none).
bool ChargeGroupOfRow(int row, int* group, int* position);
// The catalogue row of spell number n (by classNumber), NO_ITEM_ROW when none.
int SpellItemRow(int spell);
// The number (0..18) of a realm-spell row, the index of the realm-spell
// table the realm's spell panel reads (-1 for any other row).
int RealmSpellNumberOfRow(int row);
// Seconds of a row's timed effect for a caster level.
int32_t EffectDuration(int row, int caster_level);

// The function behind a row's handler (InstallItemEffects sets the families
// at start-up): null for a row of no family.
ItemHandler RowHandler(int row);
// Sets the function of every row of a handler family; returns the number of
// rows it applies to. A null function takes the family back to none.
int SetItemHandler(const char* family, ItemHandler fn);
// SetItemHandler for many families in one pass over the rows: a row whose
// family find knows (it answers true) gets the function find gives for it.
void SetItemHandlers(const std::function<bool(const char* family, ItemHandler& fn)>& find);
// Every family back to none (tests).
void ClearItemHandlers();
