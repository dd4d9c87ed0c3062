#include "engine3d/thing_kinds.h"

#include <array>
#include <cstdio>
#include <cstring>

namespace {

// Graphic kinds in flag byte D.
constexpr uint8_t PCX = GRAPHIC_PCX << KD_GRAPHIC_SHIFT;
constexpr uint8_t FLC = GRAPHIC_FLC << KD_GRAPHIC_SHIFT;
constexpr uint8_t STILL = GRAPHIC_STILL << KD_GRAPHIC_SHIFT;

// One row as written below.
struct Row {
  int16_t kind;
  const char* name;
  int16_t alias;
  uint8_t a, b, c, d;
  uint8_t walk, run, sound;
  int32_t text;
};

// Creatures and people (15-149). Speeds in map units a frame; sound class
// names the set of cries the avatars use; texts are the kind names of the
// string table (7000 + kind).
constexpr uint8_t PB = KB_PERSON_OR_BEAST;
constexpr uint8_t HU = KB_HUMAN_FIGURE | KB_PERSON_OR_BEAST;
constexpr uint8_t UD = KB_UNDEAD;
constexpr uint8_t FLY = KA_FLYING;
// Flag byte C: 0x02 the monsters' side, 0x40 the caster mark.
constexpr uint8_t MON = 0x02;
constexpr uint8_t CASTER = 0x40;

const Row kRows[] = {
    // Demo figures: an FLC creature and a PCX-sequence figure.
    // The gargoyles (behaviour type 12): they rest as statues and fly at prey.
    {15, "GARGL1", -1, 0, PB, MON, FLC, 7, 14, 3, 7015},
    {16, "C_GRG1", -1, 0, PB, MON, FLC, 7, 14, 3, 7016},
    {17, "ORC", 629, 0, PB, 0x02, FLC, 6, 12, 3, 7017},
    {18, "TROLL", -1, 0, PB, 0x02, FLC | KD_LARGE, 5, 10, 4, 7018},
    {19, "OGRE", -1, 0, PB, 0x02, FLC | KD_LARGE, 5, 10, 4, 7019},
    {20, "GNOLL", 630, 0, PB, 0x02, FLC, 6, 12, 3, 7020},
    // The mounted figures of the field battles: a horseman (21) and a
    // knight (25). When one falls, his horse runs off the field.
    {21, "A_CAV1", -1, 0, HU, 0x04, FLC | KD_LARGE, 10, 20, 2, 7021},
    {22, "SKELTN", -1, 0, PB | UD, 0x08, FLC, 5, 9, 5, 7022},
    {23, "ZOMBIE", -1, 0, PB | UD, 0x08, FLC, 3, 5, 5, 7023},
    {24, "GHOUL", -1, 0, PB | UD, 0x08, FLC, 6, 11, 5, 7024},
    {25, "A_KNT1", -1, 0, HU, 0x04, FLC | KD_LARGE, 10, 20, 2, 7025},
    {26, "KNIGHT", -1, 0, HU, 0x04, FLC, 7, 14, 1, 7026},
    {27, "WRAITH", -1, FLY, PB | UD | KB_PLASM, 0x08, FLC, 6, 12, 6, 7027},
    {28, "DOG", -1, 0, PB, 0x10, FLC, 9, 18, 7, 7028},
    {29, "C_WYV1", -1, FLY, PB, MON | 0x80, FLC | KD_LARGE, 8, 16, 22, 7029},
    {30, "HARPY", -1, FLY, PB, 0x20, FLC, 8, 16, 8, 7030},
    {31, "WYVERN", -1, FLY, PB, 0x20, FLC | KD_LARGE, 8, 16, 9, 7031},
    {32, "C_HEL1", -1, 0, PB, MON, FLC, 10, 20, 25, 7032},
    {33, "C_HPY1", -1, FLY, PB, MON, FLC, 8, 16, 20, 7033},
    {34, "GSPIDR", -1, 0, PB, 0x10, FLC | KD_LARGE, 7, 14, 11, 7034},
    {35, "C_SPD1", -1, 0, PB, MON, FLC, 7, 14, 23, 7035},
    {36, "C_SPC1", -1, FLY, PB | UD | KB_PLASM, MON, FLC, 6, 12, 13, 7036},
    {37, "C_WTH1", -1, 0, PB | UD, MON, FLC, 5, 10, 15, 7037},
    {38, "BEAR", -1, 0, PB, 0x10, FLC | KD_LARGE, 6, 12, 4, 7038},
    {39, "LIZMAN", -1, 0, HU, 0x02, FLC, 6, 12, 3, 7039},
    {40, "SOLDR1", -1, 0, HU, 0x04, FLC, 7, 14, 1, 7040},
    {41, "SOLDR2", -1, 0, HU, 0x04, FLC, 7, 14, 1, 7041},
    {42, "ARCHER", 642, 0, HU, 0x04, FLC, 7, 14, 1, 7042},
    {43, "PIKEMN", 643, 0, HU, 0x04, FLC, 7, 14, 1, 7043},
    {44, "CAVLRY", 645, 0, HU, 0x04, FLC | KD_LARGE, 10, 20, 2, 7044},
    {45, "SCOUT", -1, 0, HU, 0x04, PCX, 7, 14, 1, 7045},
    {46, "MILITA", -1, 0, HU, 0x04, FLC, 7, 14, 1, 7046},
    {47, "ELFWAR", 646, 0, HU, 0x04, FLC, 8, 16, 1, 7047},
    {48, "DWARF", 647, 0, HU, 0x04, FLC, 6, 12, 1, 7048},
    {49, "MERC", 641, 0, HU, 0x04, FLC, 7, 14, 1, 7049},
    {50, "LORD1", -1, 0, HU, 0x04, FLC, 7, 14, 1, 7050},
    {51, "LORD2", -1, 0, HU, 0x04, FLC, 7, 14, 1, 7051},
    {52, "LORD3", -1, 0, HU, 0x04, FLC, 7, 14, 1, 7052},
    {53, "LADY1", -1, 0, HU, 0x04, FLC, 7, 14, 1, 7053},
    {54, "C_SPD2", -1, KA_HANGS, PB, MON, FLC, 7, 14, 23, 7054},
    {55, "LIEUT2", 649, 0, HU, 0x04, FLC, 7, 14, 1, 7055},
    {56, "GUARD", -1, 0, HU, 0x04, FLC, 7, 14, 1, 7056},
    {57, "WIZARD", 650, 0, HU, 0x04 | CASTER, FLC, 7, 14, 1, 7057},
    {58, "PRIEST", 651, 0, HU, 0x04, FLC, 7, 14, 1, 7058},
    {59, "C_DOG1", -1, 0, PB, MON, FLC, 9, 18, 30, 7059},
    {60, "BARD", 653, 0, HU, 0x04, FLC, 7, 14, 1, 7060},
    // Characters of the party (61-149 follow the same pattern).
};

// The person kinds 61..149: humans of the realms' courts and the party,
// with battle figures among the aliases.
struct PersonRange {
  int16_t first, last;
  const char* prefix;  // stem prefix, the kind's last two digits follow
  int16_t alias;
  uint8_t b;
};
const PersonRange kPeople[] = {
    {61, 89, "CHR", -1, HU},    // party characters
    {90, 119, "NPC", -1, HU},   // townsfolk, priests, wizards
    {120, 139, "MON", -1, PB},  // further monsters
    {140, 149, "BST", -1, PB},  // beasts
};

// The monsters among the further kinds: wyverns, dogs, hellhounds, harpies,
// spiders, spectres and wraiths, each under its own stem.
const Row kMonsters[] = {
    // The demo's goblin (FLC sequences), of the default monster type; the
    // scout (45) is its PCX-sequence companion.
    {124, "GOBLIN", -1, 0, PB, MON, FLC, 6, 12, 3, 7124},
    {123, "C_WYV2", -1, FLY, PB, MON | 0x80, FLC, 8, 16, 21, 7123},
    {127, "WYVRN2", -1, FLY, PB, MON | 0x80, FLC, 8, 16, 21, 7127},
    {128, "WRATH1", -1, 0, PB | UD, MON, FLC, 5, 10, 15, 7128},
    {129, "DOGGY1", -1, 0, PB, MON, FLC, 9, 18, 30, 7129},
    {131, "HARPY1", -1, FLY, PB, MON, FLC, 8, 16, 20, 7131},
    {132, "HELHD1", -1, 0, PB, MON, FLC, 10, 20, 25, 7132},
    {136, "SPCTR1", -1, FLY, PB | UD | KB_PLASM, MON, FLC, 6, 12, 13, 7136},
    {138, "SPIDR1", -1, 0, PB, MON, FLC, 7, 14, 23, 7138},
    {139, "WYVRN1", -1, FLY, PB, MON | 0x80, FLC | KD_LARGE, 8, 16, 22, 7139},
    {141, "SPIDR2", -1, KA_HANGS, PB, MON, FLC, 7, 14, 23, 7141},
};

// Objects 150-445, scenery and items. The scenery stands on rows that no
// item of the catalogue names (the treasure objects lie on 151-166).
constexpr uint8_t OBJ = KA_SCENERY;
constexpr uint8_t ITEM_A = KA_NOT_SOLID | KA_OBJECT;
constexpr uint8_t ITEM_B = KB_ITEM | KB_NOT_CLIMBABLE;
const Row kObjects[] = {
    {150, "BARREL", -1, OBJ, 0, 0, STILL, 0, 0, 0, 3150},
    {169, "CRATE", -1, OBJ, 0, 0, STILL, 0, 0, 0, 3151},
    {171, "COLUMN", -1, OBJ, KB_NOT_CLIMBABLE | KB_TALL_SCENERY, 0, STILL, 0, 0, 0, 3152},
    {153, "STATUE", -1, OBJ, KB_NOT_CLIMBABLE, 0, STILL, 0, 0, 0, 3153},
    {173, "VASE", -1, OBJ, KB_NOT_CLIMBABLE, 0, STILL, 0, 0, 0, 3154},
    {155, "FOUNTN", -1, OBJ, KB_NOT_CLIMBABLE, 0, STILL, 0, 0, 0, 3155},
    {156, "TABLE", -1, OBJ, 0, 0, STILL, 0, 0, 0, 3156},
    {174, "CHAIR", -1, OBJ, 0, 0, STILL, 0, 0, 0, 3157},
    {158, "BED", -1, OBJ, 0, 0, STILL, 0, 0, 0, 3158},
    {168, "CANDLE", -1, KA_NOT_SOLID | OBJ, 0, 0, STILL, 0, 0, 0, 3159},
    {167, "TORCH", -1, KA_NOT_SOLID | OBJ, 0, 0, STILL, 0, 0, 0, 3160},
    {175, "TREE1", -1, KA_PLANT, KB_NOT_CLIMBABLE | KB_TALL_SCENERY, 0, STILL, 0, 0, 0, 3161},
    {176, "TREE2", -1, KA_PLANT, KB_NOT_CLIMBABLE | KB_TALL_SCENERY, 0, STILL, 0, 0, 0, 3162},
    {163, "BUSH", -1, KA_PLANT, KB_NOT_CLIMBABLE, 0, STILL, 0, 0, 0, 3163},
    {177, "PLANT", -1, KA_PLANT, KB_NOT_CLIMBABLE, 0, STILL, 0, 0, 0, 3164},
    {178, "ROCK1", -1, OBJ, 0, 0, STILL, 0, 0, 0, 3165},
    {179, "ROCK2", -1, OBJ, 0, 0, STILL, 0, 0, 0, 3166},
    {180, "BANNER", -1, KA_NOT_SOLID | KA_HANGS | OBJ, 0, 0, STILL, 0, 0, 0, 3180},
    {181, "LAMP", -1, KA_NOT_SOLID | KA_HANGS | OBJ, 0, 0, STILL, 0, 0, 0, 3181},
    {182, "CHANDL", -1, KA_HANGS | OBJ, 0, 0, STILL, 0, 0, 0, 3182},
    {199, "KEY1", -1, ITEM_A, ITEM_B, KC_PICK_UP, STILL, 0, 0, 0, 7199},
    {200, "KEY2", -1, ITEM_A, ITEM_B, KC_PICK_UP, STILL, 0, 0, 0, 3200},
    {201, "KEY3", -1, ITEM_A, ITEM_B, KC_PICK_UP, STILL, 0, 0, 0, 3201},
    {202, "KEY4", -1, ITEM_A, ITEM_B, KC_PICK_UP, STILL, 0, 0, 0, 3202},
    {203, "KEY5", -1, ITEM_A, ITEM_B, KC_PICK_UP, STILL, 0, 0, 0, 3203},
    {204, "KEY6", -1, ITEM_A, ITEM_B, KC_PICK_UP, STILL, 0, 0, 0, 3204},
    {205, "KEY7", -1, ITEM_A, ITEM_B, KC_PICK_UP, STILL, 0, 0, 0, 3205},
    {206, "GOLD", -1, ITEM_A, ITEM_B, KC_PICK_UP, STILL, 0, 0, 0, 3206},
    {207, "GEMS", -1, ITEM_A, ITEM_B, KC_PICK_UP, STILL, 0, 0, 0, 3207},
    {208, "POTION", -1, ITEM_A, ITEM_B | KB_MAGIC_ITEM, KC_PICK_UP, STILL, 0, 0, 0, 3208},
    {210, "SCROLL", -1, ITEM_A, ITEM_B | KB_MAGIC_ITEM, KC_PICK_UP, STILL, 0, 0, 0, 3210},
    {211, "SWORD", -1, ITEM_A, ITEM_B, KC_PICK_UP, STILL, 0, 0, 0, 3211},
    {212, "SHIELD", -1, ITEM_A, ITEM_B, KC_PICK_UP, STILL, 0, 0, 0, 3212},
    {213, "RING", -1, ITEM_A, ITEM_B | KB_MAGIC_ITEM, KC_PICK_UP, STILL | KD_SPECIAL_ITEM, 0, 0, 0, 3213},
    {214, "AMULET", -1, ITEM_A, ITEM_B | KB_MAGIC_ITEM, KC_PICK_UP, STILL | KD_SPECIAL_ITEM, 0, 0, 0, 3214},
    {286, "GENTHG", -1, OBJ, 0, 0, STILL, 0, 0, 0, 3286},
    {406, "LORDOB", -1, OBJ, KB_NOT_CLIMBABLE, 0, STILL, 0, 0, 0, 3406},
    {407, "LADYOB", -1, OBJ, KB_NOT_CLIMBABLE, 0, STILL, 0, 0, 0, 3407},
    {410, "LIGHTN", -1, KA_NOT_SOLID | FLY, KB_PLASM, 0, FLC, 0, 0, 0, 3410},
    {424, "SCENRY", -1, OBJ, 0, 0, STILL, 0, 0, 0, 3424},
};

// The figures aliases point to (628-667).
// Missiles (flying bolts and arrows that leave their shooter at their run
// speed), the corpses a fire, a vapour or a crumbling spell leaves, and
// the riderless horses that run from a battlefield. None is solid.
const Row kMissiles[] = {
    {408, "ARROWS", -1, KA_NOT_SOLID | FLY, 0, 0, FLC, 0, 250, 0, 3408},
    {409, "FIREB1", -1, KA_NOT_SOLID | FLY, KB_PLASM, 0, FLC, 0, 120, 0, 3409},
    {411, "PLASM1", -1, KA_NOT_SOLID | FLY, KB_PLASM, 0, FLC, 0, 120, 0, 7411},
    {413, "PLASM2", -1, KA_NOT_SOLID | FLY, KB_PLASM, 0, FLC, 0, 120, 0, 7413},
    {415, "Q_PLS2", -1, KA_NOT_SOLID | FLY, KB_PLASM, 0, FLC, 0, 120, 0, 7415},
    {417, "LIGHT1", -1, KA_NOT_SOLID | FLY, KB_PLASM, 0, FLC, 0, 120, 0, 7417},
    {418, "Q_LIT1", -1, KA_NOT_SOLID | FLY, KB_PLASM, 0, FLC, 0, 120, 0, 7418},
    {419, "VAPOR1", -1, KA_NOT_SOLID | FLY, KB_PLASM, 0, FLC, 0, 120, 0, 7419},
    {421, "CRUMB1", -1, KA_NOT_SOLID | FLY, KB_PLASM, 0, FLC, 0, 120, 0, 7421},
    {423, "LIGHT1", -1, KA_NOT_SOLID | FLY, KB_PLASM, 0, FLC, 0, 120, 0, 7423},
    {501, "PLASM2", -1, KA_NOT_SOLID | FLY, KB_PLASM, 0, FLC, 0, 120, 0, 7501},
    {666, "A_HRS2", -1, KA_NOT_SOLID, PB, 0, FLC, 30, 60, 0, 7666},
    {667, "A_HRS4", -1, KA_NOT_SOLID, PB, 0, FLC, 30, 60, 0, 7667},
};

const Row kFigures[] = {
    {628, "KNTFIG", -1, 0, HU, 0x04, FLC, 7, 14, 1, 3628},
    {629, "ORCFIG", 631, 0, PB, 0x02, FLC, 6, 12, 3, 3629},
    {630, "GNLFIG", -1, 0, PB, 0x02, FLC, 6, 12, 3, 3630},
    {631, "ORCBAT", -1, 0, PB, 0x02, FLC, 6, 12, 3, 3631},
    {634, "INFFIG", -1, 0, HU, 0x04, FLC, 7, 14, 1, 3634},
    {641, "SLDFIG", -1, 0, HU, 0x04, FLC, 7, 14, 1, 3641},
    {642, "ARCFIG", -1, 0, HU, 0x04, FLC, 7, 14, 1, 3642},
    {643, "PIKFIG", -1, 0, HU, 0x04, FLC, 7, 14, 1, 3643},
    {644, "GRDFIG", -1, 0, HU, 0x04, FLC, 7, 14, 1, 3644},
    {645, "CAVFIG", -1, 0, HU, 0x04, FLC | KD_LARGE, 10, 20, 2, 3645},
    {646, "ELFFIG", -1, 0, HU, 0x04, FLC, 8, 16, 1, 3646},
    {647, "DWFFIG", -1, 0, HU, 0x04, FLC, 6, 12, 1, 3647},
    {648, "LRDFIG", -1, 0, HU, 0x04, FLC, 7, 14, 1, 3648},
    {649, "LTNFIG", -1, 0, HU, 0x04, FLC, 7, 14, 1, 3649},
    {650, "WIZFIG", -1, 0, HU, 0x04, FLC, 7, 14, 1, 3650},
    {651, "PRSFIG", -1, 0, HU, 0x04, FLC, 7, 14, 1, 3651},
    {652, "THFFIG", -1, 0, HU, 0x04, FLC, 8, 16, 1, 3652},
    {653, "BRDFIG", -1, 0, HU, 0x04, FLC, 7, 14, 1, 3653},
};

void put_row(ThingKindRecord& r, const char* name, int32_t alias, uint8_t a, uint8_t b, uint8_t c, uint8_t d,
             uint8_t walk, uint8_t run, uint8_t sound, int32_t text) {
  std::memset(&r, 0, sizeof r);
  std::memcpy(r.name, name, strnlen(name, 6));
  r.alias[0] = static_cast<uint8_t>(alias & 0xFF);
  r.alias[1] = static_cast<uint8_t>((alias >> 8) & 0xFF);
  r.flagA = a;
  r.flagB = b;
  r.flagC = c;
  r.flagD = d;
  r.walkSpeed = walk;
  r.runSpeed = run;
  r.soundClass = sound;
  for (int i = 0; i < 4; ++i) r.nameText[i] = static_cast<uint8_t>((static_cast<uint32_t>(text) >> (8 * i)) & 0xFF);
}

// The kinds that the item catalogue names for things lying in a scene,
// where no scenery or figure stands on the row: a click takes such a thing
// (bit 0 of flag byte D; of a creature the melee rules read it as large).
void mark_item_kinds(std::array<ThingKindRecord, TTYPE_ROWS>& t) {
  static constexpr int16_t kItemKinds[] = {
      170, 172, 199, 200, 201, 202, 203, 204, 205, 208, 211, 213, 214, 228, 229, 263, 264, 265, 280, 281, 282, 283,
      284, 285, 287, 288, 289, 290, 291, 292, 293, 294, 295, 296, 297, 298, 300, 301, 302, 304, 306, 307, 308, 309,
      310, 311, 313, 317, 318, 319, 320, 321, 322, 323, 325, 327, 328, 329, 330, 331, 334, 335, 336, 337, 338, 339,
      340, 342, 344, 345, 346, 347, 349, 350, 351, 352, 353, 354, 355, 356, 357, 358, 359, 360, 361, 362, 363, 364,
      365, 366, 368, 370, 372, 373, 375, 377, 378, 379, 380, 381, 382, 383, 384, 386, 387, 388, 389, 390, 391, 392,
      393, 395, 396, 397, 398, 399, 400, 401, 402, 403, 404, 405, 442, 668, 669, 670, 671, 672, 673, 674, 675, 676,
      677, 678, 679, 680, 681, 682, 683, 684, 685, 686, 687, 688, 689};
  // Their names are texts 7000 + kind, as are those of the unused rows the
  // catalogue names for spells, realm spells and powers (never lying in a
  // scene, but named in the inventory).
  auto name_text = [&](int k) {
    const uint32_t text = 7000u + static_cast<uint32_t>(k);
    for (int i = 0; i < 4; ++i) t[static_cast<size_t>(k)].nameText[i] = static_cast<uint8_t>(text >> (8 * i));
  };
  for (int k : kItemKinds) {
    t[static_cast<size_t>(k)].flagD |= KD_LARGE;
    name_text(k);
  }
  static constexpr int16_t kNamedOnly[] = {
      450, 451, 452, 453, 454, 455, 456, 457, 458, 460, 461, 462, 463, 464, 465, 467, 468, 469, 470, 471, 472,
      473, 474, 475, 476, 477, 478, 479, 480, 481, 482, 483, 484, 485, 486, 487, 488, 489, 490, 497, 498, 499,
      500, 502, 503, 504, 505, 506, 507, 508, 510, 512, 513, 514, 516, 518, 519, 521, 522, 523, 524, 525, 526,
      527, 528, 529, 530, 531, 532, 533, 604, 606, 608, 610, 612, 613, 615, 616, 617, 618, 619, 622, 623, 624, 627};
  for (int k : kNamedOnly) name_text(k);
}

// The treasure objects (bowls, cups, helms ...), the parchments and the few
// magic items the catalogue puts there lying in a scene: rows of their own
// among the scenery and the figure variants,
// still pictures named after the kind ("OBJ151"), taken by a click.
void put_lying_items(std::array<ThingKindRecord, TTYPE_ROWS>& t) {
  static constexpr int16_t kTreasure[] = {151, 152, 154, 157, 159, 160, 161, 162, 166};
  static constexpr int16_t kMagic[] = {164, 165, 581, 582};  // a potion, a scroll, two ioun stones
  static constexpr int16_t kParchments[] = {561, 562, 563, 564, 565};
  char name[16];  // room for any int, though the kinds have three digits
  auto item = [&](int k, uint8_t b) {
    std::snprintf(name, sizeof name, "OBJ%03d", k);
    put_row(t[static_cast<size_t>(k)], name, -1, ITEM_A, b, KC_PICK_UP, STILL | KD_LARGE, 0, 0, 0, 7000 + k);
  };
  for (int k : kTreasure) item(k, ITEM_B);
  for (int k : kMagic) item(k, ITEM_B | KB_MAGIC_ITEM);
  for (int k : kParchments) item(k, ITEM_B);
}

void put(std::array<ThingKindRecord, TTYPE_ROWS>& t, const Row& r) {
  put_row(t[r.kind], r.name, r.alias, r.a, r.b, r.c, r.d, r.walk, r.run, r.sound, r.text);
}

std::array<ThingKindRecord, TTYPE_ROWS> build() {
  std::array<ThingKindRecord, TTYPE_ROWS> t{};
  // Unused rows: not solid, the "nothing" name text.
  for (auto& r : t) put_row(r, UNUSED_KIND_NAME, -1, KA_NOT_SOLID, 0, 0, 0, 0, 0, 0, 21);
  for (const Row& r : kRows) put(t, r);
  char name[16];  // room for any int, though the kinds have three digits
  for (const PersonRange& p : kPeople)
    for (int k = p.first; k <= p.last; ++k) {
      std::snprintf(name, sizeof name, "%s%03d", p.prefix, k);
      put_row(t[k], name, p.alias, 0, p.b, 0x04, FLC, 7, 14, 1, 7000 + k);
    }
  for (const Row& r : kMonsters) put(t, r);
  // Further scenery 167-179, 183-198, 215-285, 287-405 and 411-445: still
  // pictures of plain objects.
  for (int k = 167; k <= 445; ++k) {
    if (t[k].name[0] != '-') continue;
    std::snprintf(name, sizeof name, "OBJ%03d", k);
    put_row(t[k], name, -1, KA_SCENERY, 0, 0, STILL, 0, 0, 0, 7000 + k);
  }
  for (const Row& r : kObjects) put(t, r);
  // Spell effects among the unused rows.
  for (int k : {501, 509, 511, 515, 517, 520}) {
    std::snprintf(name, sizeof name, "SPL%03d", k);
    put_row(t[k], name, -1, KA_NOT_SOLID | KA_FLYING, KB_PLASM, 0, FLC, 0, 0, 0, 7000 + k);
  }
  // Battle figures 551-558 (557 and 558 are horses) and figure variants
  // 561-582.
  for (int k = 551; k <= 582; ++k) {
    if (k == 559 || k == 560) continue;
    std::snprintf(name, sizeof name, "BFG%03d", k);
    const uint8_t b = (k == 557 || k == 558) ? PB : HU;
    put_row(t[k], name, -1, 0, b, 0x04, FLC, 7, 14, 1, 7000 + k);
  }
  for (int k = 628; k <= 667; ++k) {
    std::snprintf(name, sizeof name, "FIG%03d", k);
    put_row(t[k], name, -1, 0, HU, 0x04, FLC, 7, 14, 1, 7000 + k);
  }
  for (const Row& r : kFigures) put(t, r);
  for (const Row& r : kMissiles) put(t, r);
  // Duplicates of item rows (668-689) for the item catalogue.
  for (int k = 668; k <= 689; ++k) {
    const int from = 199 + (k - 668);
    t[k] = t[from];
  }
  mark_item_kinds(t);
  put_lying_items(t);
  return t;
}

const std::array<ThingKindRecord, TTYPE_ROWS> kTable = build();

}  // namespace

const ThingKindRecord* const TTypes = kTable.data();

int32_t kind_row_alias(const ThingKindRecord& row) { return static_cast<int16_t>(row.alias[0] | (row.alias[1] << 8)); }

int32_t kind_row_text(const ThingKindRecord& row) {
  return static_cast<int32_t>(row.nameText[0] | (row.nameText[1] << 8) | (row.nameText[2] << 16) |
                              (static_cast<uint32_t>(row.nameText[3]) << 24));
}
