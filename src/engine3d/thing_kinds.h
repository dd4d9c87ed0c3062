// The game's thing-kind table: 690 rows of 20 bytes, one per kind, that the
// game registers with the engine (register_ttypes). A row names the kind's
// graphics (its file stem), its alias, its flags, speeds, sound class and
// name text.
#pragma once
#include <cstdint>

constexpr int32_t TTYPE_ROWS = 690;
constexpr int32_t TTYPE_ROW_SIZE = 20;
constexpr const char* UNUSED_KIND_NAME = "------";

// Row layout (packed, little-endian).
#pragma pack(push, 1)
struct ThingKindRecord {
  char name[7];      // file stem, NUL-terminated; "------" for an unused row
  uint8_t alias[2];  // int16 alias kind, -1 none
  uint8_t flagA;
  uint8_t flagB;
  uint8_t flagC;
  uint8_t flagD;  // bits 5-7: graphic kind
  uint8_t walkSpeed;
  uint8_t runSpeed;
  uint8_t soundClass;
  uint8_t nameText[4];  // int32 TextId
};
#pragma pack(pop)
static_assert(sizeof(ThingKindRecord) == TTYPE_ROW_SIZE, "a kind row is 20 bytes");

// Flag byte A.
enum : uint8_t {
  KA_NOT_SOLID = 0x01,
  KA_HANGS = 0x02,
  KA_MARK_MASK = 0x0C,
  KA_SCENERY = 0x10,
  KA_OBJECT = 0x20,
  KA_PLANT = 0x40,
  KA_FLYING = 0x80,
};
// Flag byte B.
enum : uint8_t {
  KB_NOT_CLIMBABLE = 0x01,
  KB_HUMAN_FIGURE = 0x02,
  KB_PERSON_OR_BEAST = 0x04,
  KB_PLASM = 0x08,
  KB_MAGIC_ITEM = 0x10,
  KB_UNDEAD = 0x20,
  KB_ITEM = 0x40,
  KB_TALL_SCENERY = 0x80,
};
// Flag byte C.
// 0x02 the monsters' side, 0x04 a hellhound's victim burns, 0x40 the caster
// mark (and with 0x80 the second attack sequence).
enum : uint8_t { KC_PICK_UP = 0x01, KC_MONSTER = 0x02, KC_CASTER = 0x40 };
// Flag byte D: graphic kind in bits 5-7, two further marks.
enum : uint8_t {
  KD_LARGE = 0x01,
  KD_SPECIAL_ITEM = 0x02,
  KD_GRAPHIC_SHIFT = 5,
};
enum : int32_t { GRAPHIC_BY_FILES = 0, GRAPHIC_PCX = 1, GRAPHIC_FLC = 2, GRAPHIC_STILL = 4 };

// The table (TTYPE_ROWS rows).
extern const ThingKindRecord* const TTypes;

// Field readers of a row.
int32_t kind_row_alias(const ThingKindRecord& row);
int32_t kind_row_text(const ThingKindRecord& row);
inline int32_t kind_row_graphic(const ThingKindRecord& row) { return row.flagD >> KD_GRAPHIC_SHIFT; }

// Kinds the demo installation and the tests rely on.
constexpr int32_t KIND_DEMO_CREATURE = 124;    // FLC sequences, stem "GOBLIN"
constexpr int32_t KIND_DEMO_PCX_FIGURE = 45;   // PCX sequences, stem "SCOUT"
constexpr int32_t KIND_DEMO_BARREL = 150;      // still picture "BARREL"
constexpr int32_t KIND_DEMO_TORCH = 167;       // still picture, not solid
constexpr int32_t KIND_DEMO_CHANDELIER = 182;  // hangs from the ceiling
constexpr int32_t KIND_DEMO_KEY = 199;         // first key kind
