/*
 * Keeps the data that steers the computer realms, and the small functions that look things up in
 * it. A new game unpacks constant starting rows into AIRecord values and stores them in the saved
 * block. From then on that block is the only state that changes here, reached either as a whole
 * record (load, change, store) or one byte at a time. A mode number read from a record selects an
 * action list, a roll against that list yields an action number, and the action number is then
 * looked up in the permission rules and the log texts.
 */
#include "realm/ai_tables.h"

#include <iterator>

#include "gamestate/savegame.h"

namespace {

// Triggers are stored 4 bytes apart: two bytes of condition, one of new mode, one of chance. If
// the struct changes size, the build stops here, because the stored layout would no longer match
// it.
static_assert(sizeof(AITrigger) == 4);
// The sum is 4 single bytes + 2 * 10 candidate bytes + 4 * 8 trigger bytes = 56. Changing one of
// the counts alone stops the build instead of letting a record run over into the next realm's
// slot.
static_assert(4 + 2 * AI_CANDIDATE_COUNT + 4 * AI_TRIGGER_COUNT == REALM_AI_RECORD_SIZE);

// Byte offsets in a stored record.
constexpr int OFF_MODE = 0, OFF_LAST_ACTION = 1, OFF_CHANCE = 2, OFF_WAR_TARGET = 3;
// Each block starts where the one before it ends: modes at 4, weights at 4 + 10 = 14, triggers at
// 14 + 10 = 24, so that the last trigger fills bytes 52..55. These are positions inside the saved
// game; moving one would make existing saves read wrongly.
constexpr int OFF_MODES = 4, OFF_WEIGHTS = 14, OFF_TRIGGERS = 24;

// Rows fill this by position, so the member order is the order inside the braces: {1025, 13, 99}
// is condition 1025, new mode 13, chance 99.
struct InitialTrigger {
  uint16_t condition;
  uint8_t mode, chance;
};
// A starting row has no last action and no war target; both begin as 0, supplied by the zeroed
// AIRecord in InitRealmAIRecords. The members follow the order of the row's braces. Swapping modes
// and weights would still compile, since both are ten bytes, but would exchange their meaning.
struct InitialAIRecord {
  uint8_t mode, chance;
  uint8_t modes[AI_CANDIDATE_COUNT];
  uint8_t weights[AI_CANDIDATE_COUNT];
  InitialTrigger triggers[AI_TRIGGER_COUNT];
};

// A pair's threshold is the highest roll it takes, and its share is the distance from the
// threshold before it. Here rolls 0..25 give action 32 (26 of 100, as 0 counts), 26..30 give
// action 1 and 96..99 give action 81. Raising one threshold therefore takes rolls away from the
// next pair. Each list ends with {99, 81}, so a roll of 0..99 always finds a pair.
constexpr AIListPair kList0[] = {{25, 32}, {30, 1}, {35, 7}, {40, 37}, {43, 40}, {48, 39}, {53, 41}, {58, 42}, {65, 66}, {75, 69}, {80, 70}, {85, 71}, {90, 13}, {95, 27}, {99, 81}};  // ENTRENCH
// Lists 1 to 4 open with the same four pairs, so rolls 0..55 draw the same action in all four
// modes; they differ only from roll 56 on. A change to the common part has to be made in each of
// them.
constexpr AIListPair kList1[] = {{10, 27}, {20, 14}, {35, 20}, {55, 80}, {60, 75}, {65, 76}, {70, 19}, {75, 15}, {80, 6}, {85, 1}, {90, 64}, {95, 13}, {99, 81}};  // ECON_FTR
constexpr AIListPair kList2[] = {{10, 27}, {20, 14}, {35, 20}, {55, 80}, {60, 75}, {65, 76}, {70, 77}, {75, 15}, {80, 16}, {85, 7}, {90, 64}, {95, 31}, {99, 81}};  // ECON_THF
constexpr AIListPair kList3[] = {{10, 27}, {20, 14}, {35, 20}, {55, 80}, {60, 75}, {65, 76}, {70, 78}, {75, 21}, {80, 16}, {85, 17}, {90, 6}, {95, 64}, {99, 81}};  // ECON_PRST
constexpr AIListPair kList4[] = {{10, 27}, {20, 14}, {35, 20}, {55, 80}, {60, 76}, {65, 79}, {70, 22}, {75, 15}, {80, 16}, {85, 18}, {90, 33}, {95, 7}, {99, 81}};  // ECON_WIZ
constexpr AIListPair kList5[] = {{5, 75}, {10, 76}, {15, 77}, {20, 19}, {25, 20}, {30, 15}, {35, 16}, {40, 14}, {45, 80}, {50, 6}, {55, 37}, {60, 39}, {65, 41}, {70, 43}, {75, 40}, {80, 32}, {85, 69}, {90, 27}, {99, 81}};  // BUILD_FTR
constexpr AIListPair kList6[] = {{5, 75}, {10, 76}, {15, 77}, {20, 19}, {25, 20}, {30, 15}, {35, 16}, {40, 37}, {45, 39}, {50, 41}, {55, 43}, {60, 40}, {65, 14}, {80, 80}, {85, 6}, {90, 64}, {95, 27}, {99, 81}};  // BUILD_THF
constexpr AIListPair kList7[] = {{5, 75}, {10, 76}, {15, 77}, {20, 78}, {25, 19}, {30, 20}, {35, 21}, {40, 15}, {45, 17}, {50, 16}, {55, 18}, {60, 37}, {65, 41}, {70, 40}, {75, 14}, {80, 80}, {85, 6}, {90, 64}, {95, 27}, {99, 81}};  // BUILD_PRST
constexpr AIListPair kList8[] = {{5, 76}, {10, 77}, {15, 19}, {20, 20}, {25, 15}, {30, 16}, {35, 18}, {40, 43}, {45, 39}, {50, 14}, {55, 80}, {65, 33}, {70, 6}, {75, 66}, {80, 67}, {85, 69}, {90, 70}, {95, 27}, {99, 81}};  // BUILD_WIZ
constexpr AIListPair kList9[] = {{10, 75}, {15, 76}, {18, 77}, {21, 78}, {31, 19}, {34, 20}, {37, 21}, {57, 15}, {62, 17}, {67, 16}, {72, 18}, {77, 32}, {80, 13}, {85, 6}, {88, 66}, {93, 71}, {95, 64}, {97, 27}, {99, 81}};  // CTRL_FTR
constexpr AIListPair kList10[] = {{10, 75}, {14, 76}, {19, 77}, {22, 78}, {25, 19}, {35, 20}, {38, 21}, {42, 15}, {47, 17}, {67, 16}, {72, 18}, {75, 32}, {80, 27}, {83, 31}, {88, 14}, {90, 80}, {93, 66}, {95, 64}, {99, 81}};  // CTRL_THF
constexpr AIListPair kList11[] = {{10, 75}, {14, 76}, {19, 78}, {22, 77}, {25, 19}, {35, 21}, {38, 20}, {42, 15}, {47, 16}, {67, 17}, {72, 18}, {75, 32}, {80, 27}, {83, 31}, {86, 66}, {88, 64}, {92, 65}, {95, 6}, {99, 81}};  // CTRL_PRST
constexpr AIListPair kList12[] = {{5, 76}, {8, 78}, {11, 77}, {21, 79}, {22, 19}, {24, 21}, {26, 20}, {36, 22}, {41, 15}, {43, 16}, {46, 17}, {66, 18}, {69, 32}, {73, 27}, {78, 66}, {80, 64}, {93, 33}, {95, 6}, {99, 81}};  // CTRL_WIZ
constexpr AIListPair kList13[] = {{10, 32}, {20, 7}, {35, 11}, {40, 4}, {45, 40}, {50, 37}, {52, 42}, {57, 38}, {62, 41}, {65, 43}, {68, 44}, {71, 39}, {76, 27}, {81, 31}, {85, 66}, {88, 71}, {90, 72}, {93, 73}, {95, 74}, {99, 81}};  // DEFEND
constexpr AIListPair kList14[] = {{5, 37}, {8, 40}, {12, 39}, {17, 43}, {20, 44}, {25, 45}, {45, 4}, {56, 3}, {60, 11}, {65, 7}, {69, 68}, {74, 74}, {95, 24}, {99, 81}};  // RAID
constexpr AIListPair kList15[] = {{5, 37}, {10, 39}, {14, 43}, {18, 44}, {20, 45}, {30, 7}, {40, 4}, {60, 3}, {70, 10}, {75, 68}, {80, 66}, {95, 25}, {99, 81}};  // WAR_MIN_FTR
constexpr AIListPair kList16[] = {{5, 37}, {10, 39}, {14, 43}, {18, 44}, {20, 45}, {30, 7}, {40, 4}, {55, 10}, {68, 3}, {73, 68}, {76, 74}, {79, 66}, {95, 25}, {99, 81}};  // WAR_MED_FTR
constexpr AIListPair kList17[] = {{5, 37}, {10, 39}, {14, 43}, {18, 44}, {20, 45}, {25, 7}, {30, 4}, {50, 10}, {60, 3}, {66, 68}, {70, 72}, {74, 74}, {79, 66}, {95, 26}, {99, 81}};  // WAR_MAX_FTR
constexpr AIListPair kList18[] = {{5, 37}, {10, 39}, {14, 43}, {18, 44}, {20, 45}, {25, 7}, {30, 4}, {45, 10}, {55, 3}, {59, 68}, {64, 72}, {69, 73}, {74, 74}, {79, 66}, {95, 26}, {99, 81}};  // WAR_WIZ
constexpr AIListPair kList19[] = {{4, 16}, {8, 17}, {12, 15}, {16, 18}, {21, 20}, {26, 21}, {31, 19}, {36, 22}, {50, 12}, {55, 28}, {60, 29}, {70, 30}, {95, 31}, {99, 81}};  // IRR_ANY
// Lists 20 to 23 are variants of one pattern: the third pair covers rolls 7..21, the widest share
// among the first eight, and names action 15, 16, 17 or 18 in turn. Rolls 39..50 give action 12 in
// all four.
constexpr AIListPair kList20[] = {{3, 16}, {6, 17}, {21, 15}, {24, 18}, {27, 20}, {30, 21}, {35, 19}, {38, 22}, {50, 12}, {55, 28}, {60, 29}, {70, 30}, {90, 31}, {95, 66}, {99, 81}};  // IRR_FTR
constexpr AIListPair kList21[] = {{3, 15}, {6, 17}, {21, 16}, {24, 18}, {27, 19}, {30, 21}, {35, 20}, {38, 22}, {50, 12}, {55, 28}, {60, 29}, {70, 30}, {90, 31}, {95, 66}, {99, 81}};  // IRR_THF
constexpr AIListPair kList22[] = {{3, 16}, {6, 15}, {21, 17}, {24, 18}, {27, 20}, {30, 19}, {35, 21}, {38, 22}, {50, 12}, {55, 28}, {60, 29}, {70, 30}, {90, 31}, {95, 66}, {99, 81}};  // IRR_PRST
constexpr AIListPair kList23[] = {{3, 16}, {6, 17}, {21, 18}, {24, 15}, {27, 20}, {30, 21}, {35, 22}, {38, 19}, {50, 12}, {55, 29}, {60, 30}, {90, 31}, {95, 66}, {99, 81}};  // IRR_WIZ
constexpr AIListPair kList24[] = {{25, 32}, {30, 1}, {35, 7}, {40, 51}, {50, 52}, {55, 53}, {65, 66}, {75, 69}, {85, 71}, {90, 13}, {95, 27}, {99, 81}};  // ELF_ENTRENCH
constexpr AIListPair kList25[] = {{5, 33}, {15, 79}, {18, 77}, {21, 78}, {24, 76}, {35, 22}, {40, 15}, {45, 17}, {50, 16}, {60, 18}, {70, 6}, {75, 51}, {80, 52}, {83, 53}, {88, 32}, {90, 69}, {92, 71}, {95, 27}, {99, 81}};  // BUILD_ELF
constexpr AIListPair kList26[] = {{15, 52}, {25, 51}, {35, 53}, {40, 7}, {45, 11}, {50, 4}, {55, 27}, {60, 32}, {65, 31}, {80, 66}, {85, 72}, {90, 73}, {95, 74}, {99, 81}};  // DEFEND_ELF
constexpr AIListPair kList27[] = {{5, 51}, {12, 52}, {15, 53}, {40, 4}, {50, 3}, {60, 11}, {64, 7}, {67, 68}, {70, 74}, {95, 24}, {99, 81}};  // RAID_ELF
constexpr AIListPair kList28[] = {{5, 51}, {12, 52}, {15, 53}, {25, 7}, {35, 4}, {45, 3}, {55, 10}, {58, 68}, {61, 72}, {64, 73}, {67, 74}, {70, 66}, {95, 25}, {99, 81}};  // WAR_ELF
constexpr AIListPair kList29[] = {{30, 32}, {40, 1}, {45, 7}, {50, 54}, {70, 55}, {80, 66}, {90, 69}, {95, 71}, {99, 81}};  // DWARF_ENTRENCH
constexpr AIListPair kList30[] = {{15, 76}, {25, 77}, {30, 78}, {35, 20}, {45, 15}, {50, 17}, {55, 16}, {60, 18}, {65, 6}, {70, 54}, {80, 55}, {85, 32}, {90, 69}, {95, 71}, {99, 81}};  // BUILD_DWARF
constexpr AIListPair kList31[] = {{10, 54}, {35, 55}, {40, 7}, {45, 11}, {50, 4}, {55, 32}, {60, 31}, {65, 68}, {75, 66}, {80, 71}, {85, 72}, {90, 73}, {95, 74}, {99, 81}};  // DEFEND_DWARF
constexpr AIListPair kList32[] = {{10, 54}, {20, 55}, {35, 4}, {45, 3}, {55, 11}, {65, 7}, {68, 68}, {72, 74}, {95, 24}, {99, 81}};  // RAID_DWARF
constexpr AIListPair kList33[] = {{10, 54}, {35, 55}, {40, 7}, {45, 4}, {50, 3}, {55, 10}, {60, 68}, {65, 74}, {70, 66}, {95, 25}, {99, 81}};  // WAR_DWARF
constexpr AIListPair kList34[] = {{30, 32}, {40, 1}, {45, 7}, {50, 56}, {70, 57}, {70, 58}, {70, 59}, {70, 60}, {80, 66}, {90, 69}, {95, 71}, {99, 81}};  // GOBBO_ENTRENCH
constexpr AIListPair kList35[] = {{10, 56}, {13, 57}, {16, 58}, {18, 59}, {22, 60}, {27, 76}, {29, 77}, {31, 78}, {34, 20}, {37, 19}, {45, 15}, {49, 17}, {53, 16}, {57, 18}, {67, 6}, {85, 32}, {90, 69}, {95, 71}, {99, 81}};  // BUILD_GOBBO
constexpr AIListPair kList36[] = {{15, 56}, {18, 57}, {22, 58}, {27, 59}, {32, 60}, {42, 7}, {52, 11}, {57, 4}, {62, 32}, {67, 31}, {71, 68}, {75, 66}, {80, 71}, {85, 72}, {90, 73}, {95, 74}, {99, 81}};  // DEFEND_GOBBO
constexpr AIListPair kList37[] = {{15, 56}, {18, 57}, {22, 58}, {27, 59}, {32, 60}, {50, 4}, {55, 3}, {50, 11}, {65, 7}, {68, 68}, {72, 74}, {95, 24}, {99, 81}};  // RAID_GOBBO
constexpr AIListPair kList38[] = {{15, 56}, {18, 57}, {22, 58}, {27, 59}, {32, 60}, {37, 7}, {42, 4}, {47, 3}, {61, 10}, {64, 72}, {67, 73}, {71, 74}, {75, 66}, {95, 26}, {99, 81}};  // WAR_GOBBO
constexpr AIListPair kList39[] = {{16, 63}, {18, 57}, {20, 58}, {24, 59}, {28, 60}, {30, 56}, {32, 62}, {34, 50}, {36, 49}, {40, 76}, {44, 78}, {54, 15}, {57, 17}, {60, 16}, {65, 18}, {70, 32}, {80, 72}, {90, 73}, {95, 74}, {99, 81}};  // BUILD_VILLAIN2
constexpr AIListPair kList40[] = {{3, 57}, {6, 58}, {9, 59}, {12, 63}, {15, 62}, {18, 50}, {21, 49}, {40, 4}, {50, 3}, {55, 11}, {60, 68}, {65, 74}, {95, 24}, {99, 81}};  // RAID_VILLAIN2
constexpr AIListPair kList41[] = {{3, 57}, {6, 58}, {9, 59}, {12, 63}, {15, 62}, {18, 50}, {21, 49}, {45, 10}, {50, 4}, {55, 3}, {60, 72}, {65, 74}, {95, 26}, {99, 81}};  // WAR_VILLAIN2
constexpr AIListPair kList42[] = {{15, 5}, {30, 7}, {40, 20}, {50, 80}, {60, 14}, {70, 22}, {80, 33}, {82, 32}, {84, 19}, {86, 75}, {88, 31}, {90, 55}, {92, 57}, {94, 58}, {95, 56}, {96, 59}, {97, 60}, {98, 63}, {99, 81}};  // BUILD_VELKOR
constexpr AIListPair kList43[] = {{20, 4}, {30, 10}, {40, 3}, {50, 25}, {60, 24}, {70, 34}, {75, 68}, {80, 74}, {85, 31}, {87, 55}, {88, 56}, {89, 57}, {90, 58}, {91, 59}, {92, 60}, {93, 63}, {94, 62}, {95, 50}, {96, 49}, {97, 47}, {98, 54}, {99, 81}};  // RAID_VELKOR
constexpr AIListPair kList44[] = {{20, 10}, {30, 4}, {40, 3}, {50, 25}, {60, 24}, {70, 34}, {75, 68}, {80, 72}, {85, 74}, {87, 55}, {88, 56}, {89, 57}, {90, 58}, {91, 59}, {92, 60}, {93, 63}, {95, 50}, {96, 49}, {97, 47}, {98, 54}, {99, 81}};  // WAR_VELKOR
constexpr AIListPair kList45[] = {{20, 7}, {30, 11}, {40, 34}, {45, 72}, {50, 74}, {55, 66}, {60, 62}, {65, 55}, {70, 57}, {75, 58}, {80, 56}, {85, 59}, {90, 60}, {95, 63}, {99, 81}};  // DEFEND_VELKOR
constexpr AIListPair kList46[] = {{8, 16}, {16, 17}, {30, 15}, {38, 18}, {46, 20}, {54, 21}, {70, 19}, {75, 22}, {83, 12}, {85, 29}, {88, 30}, {95, 31}, {99, 81}};  // SCREW_BACK_BIGGER
// Differs from list 46 only by leaving out the pairs for actions 29 and 30. Their rolls pass to
// the next pair, so action 31 is drawn on 84..95 here (12 rolls) instead of 89..95 (7 rolls).
constexpr AIListPair kList47[] = {{8, 16}, {16, 17}, {30, 15}, {38, 18}, {46, 20}, {54, 21}, {70, 19}, {75, 22}, {83, 12}, {95, 31}, {99, 81}};  // SCREW_BACK_SMALLER
// Rolls 0..90 give action 34 and 91..99 pass, so a realm in this mode passes on 9 rolls in 100.
constexpr AIListPair kList48[] = {{90, 34}, {99, 81}};  // INVEST

// The index is the mode number, and saved records hold these numbers, so a new list belongs at the
// end; one inserted in the middle would give later modes another list. std::size takes each count
// from its array, so a pair can be added to a list without touching this table. An entry left out
// at the end would be a null list with count 0, from which ActionFromList returns AI_PASS.
constexpr AIActionList kModeLists[AI_MODE_COUNT] = {
    {kList0, static_cast<int>(std::size(kList0))},
    {kList1, static_cast<int>(std::size(kList1))},
    {kList2, static_cast<int>(std::size(kList2))},
    {kList3, static_cast<int>(std::size(kList3))},
    {kList4, static_cast<int>(std::size(kList4))},
    {kList5, static_cast<int>(std::size(kList5))},
    {kList6, static_cast<int>(std::size(kList6))},
    {kList7, static_cast<int>(std::size(kList7))},
    {kList8, static_cast<int>(std::size(kList8))},
    {kList9, static_cast<int>(std::size(kList9))},
    {kList10, static_cast<int>(std::size(kList10))},
    {kList11, static_cast<int>(std::size(kList11))},
    {kList12, static_cast<int>(std::size(kList12))},
    {kList13, static_cast<int>(std::size(kList13))},
    {kList14, static_cast<int>(std::size(kList14))},
    {kList15, static_cast<int>(std::size(kList15))},
    {kList16, static_cast<int>(std::size(kList16))},
    {kList17, static_cast<int>(std::size(kList17))},
    {kList18, static_cast<int>(std::size(kList18))},
    {kList19, static_cast<int>(std::size(kList19))},
    {kList20, static_cast<int>(std::size(kList20))},
    {kList21, static_cast<int>(std::size(kList21))},
    {kList22, static_cast<int>(std::size(kList22))},
    {kList23, static_cast<int>(std::size(kList23))},
    {kList24, static_cast<int>(std::size(kList24))},
    {kList25, static_cast<int>(std::size(kList25))},
    {kList26, static_cast<int>(std::size(kList26))},
    {kList27, static_cast<int>(std::size(kList27))},
    {kList28, static_cast<int>(std::size(kList28))},
    {kList29, static_cast<int>(std::size(kList29))},
    {kList30, static_cast<int>(std::size(kList30))},
    {kList31, static_cast<int>(std::size(kList31))},
    {kList32, static_cast<int>(std::size(kList32))},
    {kList33, static_cast<int>(std::size(kList33))},
    {kList34, static_cast<int>(std::size(kList34))},
    {kList35, static_cast<int>(std::size(kList35))},
    {kList36, static_cast<int>(std::size(kList36))},
    {kList37, static_cast<int>(std::size(kList37))},
    {kList38, static_cast<int>(std::size(kList38))},
    {kList39, static_cast<int>(std::size(kList39))},
    {kList40, static_cast<int>(std::size(kList40))},
    {kList41, static_cast<int>(std::size(kList41))},
    {kList42, static_cast<int>(std::size(kList42))},
    {kList43, static_cast<int>(std::size(kList43))},
    {kList44, static_cast<int>(std::size(kList44))},
    {kList45, static_cast<int>(std::size(kList45))},
    {kList46, static_cast<int>(std::size(kList46))},
    {kList47, static_cast<int>(std::size(kList47))},
    {kList48, static_cast<int>(std::size(kList48))},
};

// Runs parallel to kModeLists: entry n must name list n. The compiler accepts too few names and
// fills the rest with null pointers, which AIModeName would then return, so a new mode needs its
// name added here as well.
constexpr const char* kModeNames[AI_MODE_COUNT] = {
    "ENTRENCH", "ECON_FTR", "ECON_THF", "ECON_PRST", "ECON_WIZ", "BUILD_FTR",
    "BUILD_THF", "BUILD_PRST", "BUILD_WIZ", "CTRL_FTR", "CTRL_THF", "CTRL_PRST",
    "CTRL_WIZ", "DEFEND", "RAID", "WAR_MIN_FTR", "WAR_MED_FTR", "WAR_MAX_FTR",
    "WAR_WIZ", "IRR_ANY", "IRR_FTR", "IRR_THF", "IRR_PRST", "IRR_WIZ",
    "ELF_ENTRENCH", "BUILD_ELF", "DEFEND_ELF", "RAID_ELF", "WAR_ELF", "DWARF_ENTRENCH",
    "BUILD_DWARF", "DEFEND_DWARF", "RAID_DWARF", "WAR_DWARF", "GOBBO_ENTRENCH", "BUILD_GOBBO",
    "DEFEND_GOBBO", "RAID_GOBBO", "WAR_GOBBO", "BUILD_VILLAIN2", "RAID_VILLAIN2", "WAR_VILLAIN2",
    "BUILD_VELKOR", "RAID_VELKOR", "WAR_VELKOR", "DEFEND_VELKOR", "SCREW_BACK_BIGGER", "SCREW_BACK_SMALLER",
    "INVEST",
};

// mode, change %, candidate modes, weights, triggers {condition, mode, chance}
constexpr InitialAIRecord kInitialRecords[MATRIX_COLUMNS] = {
    {99, 1, {0, 1, 5, 9, 13, 14, 15, 16, 17, 20}, {5, 5, 5, 5, 5, 5, 5, 5, 5, 5}, {{1, 13, 75}, {1, 13, 75}, {1, 13, 75}, {1, 13, 75}, {1, 13, 75}, {1, 13, 75}, {1, 13, 75}, {1, 13, 75}}},  // 0
    {1, 4, {9, 1, 5, 2, 0, 13, 10, 12, 19, 20}, {9, 9, 9, 6, 5, 3, 5, 5, 3, 4}, {{1025, 13, 99}, {2049, 16, 75}, {32768, 48, 75}, {1026, 47, 75}, {2, 46, 55}, {8192, 1, 95}, {1036, 0, 65}, {296, 16, 99}}},  // 1
    {5, 7, {5, 1, 46, 14, 0, 13, 19, 15, 20, 23}, {7, 7, 9, 7, 6, 3, 7, 4, 7, 5}, {{1, 16, 99}, {32768, 48, 80}, {1026, 47, 75}, {2058, 16, 75}, {2, 46, 95}, {10248, 14, 65}, {8192, 1, 99}, {12, 14, 75}}},  // 2
    {4, 5, {0, 13, 1, 5, 9, 4, 8, 12, 19, 6}, {9, 5, 9, 7, 5, 5, 5, 5, 5, 5}, {{1025, 13, 99}, {2049, 16, 80}, {32768, 48, 55}, {1026, 47, 75}, {2, 46, 55}, {8192, 4, 99}, {296, 16, 95}, {600, 14, 65}}},  // 3
    {1, 5, {5, 9, 1, 19, 0, 14, 2, 46, 13, 15}, {8, 8, 8, 5, 6, 5, 5, 5, 5, 3}, {{1025, 13, 99}, {2049, 16, 55}, {32768, 48, 99}, {1026, 47, 80}, {2058, 14, 65}, {2, 46, 75}, {8192, 1, 99}, {12, 14, 65}}},  // 4
    {2, 5, {29, 1, 6, 10, 2, 31, 32, 33, 20, 19}, {8, 7, 7, 7, 8, 9, 5, 2, 6, 5}, {{1025, 31, 99}, {2049, 33, 85}, {32768, 48, 55}, {1026, 47, 75}, {2058, 32, 75}, {2, 46, 65}, {8192, 2, 99}, {600, 32, 55}}},  // 5
    {5, 5, {5, 9, 0, 1, 13, 14, 15, 19, 20, 46}, {8, 8, 3, 8, 5, 9, 4, 5, 5, 6}, {{1, 16, 99}, {32768, 48, 99}, {1034, 14, 65}, {2058, 16, 65}, {2, 47, 75}, {10248, 14, 55}, {8192, 1, 99}, {12, 14, 65}}},  // 6
    {2, 5, {10, 2, 2, 9, 0, 13, 11, 19, 21, 12}, {7, 7, 7, 6, 8, 5, 6, 7, 5, 6}, {{1025, 13, 99}, {2049, 16, 65}, {32768, 48, 80}, {1026, 47, 55}, {2, 46, 75}, {8192, 2, 99}, {2632, 14, 55}, {1036, 0, 75}}},  // 7
    {2, 5, {2, 1, 6, 10, 0, 13, 14, 15, 19, 46}, {6, 6, 7, 9, 5, 5, 7, 3, 5, 9}, {{1025, 13, 99}, {2049, 16, 80}, {32768, 48, 60}, {1026, 47, 65}, {2058, 14, 75}, {2, 46, 75}, {8192, 1, 85}, {2632, 14, 65}}},  // 8
    {5, 8, {0, 2, 47, 46, 13, 14, 15, 19, 16, 5}, {5, 5, 6, 9, 5, 9, 5, 5, 5, 5}, {{1, 17, 99}, {32768, 48, 55}, {1034, 14, 75}, {2058, 14, 75}, {2, 46, 75}, {8192, 14, 75}, {584, 14, 75}, {1036, 0, 75}}},  // 9
    {5, 5, {9, 1, 2, 0, 5, 13, 10, 12, 19, 20}, {7, 8, 5, 6, 8, 5, 5, 5, 5, 5}, {{1025, 13, 99}, {2049, 16, 75}, {32768, 48, 75}, {1026, 47, 65}, {2, 46, 55}, {8192, 1, 99}, {296, 16, 90}, {1036, 0, 85}}},  // 10
    {1, 5, {9, 1, 6, 0, 5, 13, 10, 12, 19, 20}, {7, 8, 7, 5, 8, 5, 5, 5, 3, 3}, {{1025, 13, 99}, {2049, 16, 75}, {32768, 48, 75}, {1026, 47, 65}, {2, 46, 55}, {8192, 1, 99}, {296, 16, 90}, {1036, 0, 95}}},  // 11
    {1, 1, {5, 9, 0, 1, 13, 14, 15, 19, 20, 46}, {8, 7, 4, 7, 5, 7, 5, 8, 8, 8}, {{1025, 13, 99}, {2049, 16, 90}, {32768, 48, 99}, {1026, 47, 85}, {2058, 14, 65}, {2, 46, 85}, {8192, 1, 85}, {2632, 14, 75}}},  // 12
    {1, 5, {9, 1, 2, 0, 5, 13, 10, 12, 19, 20}, {9, 9, 9, 6, 5, 3, 5, 5, 3, 4}, {{1025, 13, 99}, {2049, 16, 75}, {32768, 48, 75}, {1026, 47, 75}, {2, 46, 55}, {8192, 1, 99}, {296, 16, 95}, {1036, 0, 75}}},  // 13
    {2, 1, {10, 2, 2, 9, 0, 13, 11, 19, 21, 46}, {7, 9, 7, 7, 5, 5, 6, 4, 6, 8}, {{1025, 13, 99}, {2049, 16, 75}, {32768, 48, 75}, {1026, 47, 65}, {2, 46, 75}, {8192, 2, 99}, {2632, 14, 65}, {1036, 0, 85}}},  // 14
    {37, 9, {19, 44, 9, 43, 42, 37, 38, 2, 10, 12}, {3, 3, 3, 3, 3, 9, 3, 3, 3, 3}, {{1, 38, 99}, {32768, 48, 30}, {10, 37, 75}, {2, 46, 50}, {8192, 37, 99}, {584, 37, 75}, {12, 35, 75}, {152, 38, 75}}},  // 15
    {5, 5, {1, 14, 9, 0, 1, 13, 15, 19, 20, 16}, {8, 7, 8, 6, 8, 5, 6, 7, 7, 4}, {{1, 17, 99}, {32768, 48, 99}, {10, 14, 90}, {2, 46, 80}, {8192, 1, 99}, {2632, 14, 65}, {1036, 0, 75}, {12, 14, 95}}},  // 16
    {42, 5, {42, 42, 42, 42, 42, 43, 43, 43, 44, 44}, {5, 5, 5, 5, 5, 5, 5, 5, 5, 5}, {{1, 45, 99}, {32768, 44, 90}, {10, 43, 90}, {288, 44, 90}, {8192, 42, 80}, {584, 43, 80}, {12, 44, 75}, {2, 43, 25}}},  // 17
    {2, 1, {12, 4, 4, 8, 0, 13, 2, 19, 5, 10}, {7, 9, 7, 6, 5, 6, 8, 4, 8, 7}, {{1025, 13, 99}, {2049, 16, 75}, {32768, 48, 75}, {1026, 47, 70}, {2, 46, 65}, {8192, 2, 99}, {2632, 14, 55}, {1036, 0, 85}}},  // 18
    {5, 7, {35, 37, 34, 9, 36, 38, 19, 20, 46, 47}, {8, 9, 7, 7, 6, 9, 6, 6, 8, 4}, {{1, 38, 99}, {32768, 48, 75}, {1034, 37, 90}, {2058, 38, 80}, {2, 47, 75}, {8192, 37, 85}, {584, 37, 85}, {1036, 34, 85}}},  // 19
    {3, 5, {7, 11, 3, 19, 0, 14, 2, 46, 13, 15}, {8, 8, 8, 5, 6, 3, 5, 5, 5, 3}, {{1025, 13, 99}, {2049, 16, 75}, {32768, 48, 80}, {1026, 47, 60}, {2058, 14, 65}, {2, 46, 65}, {8192, 3, 95}, {1036, 0, 85}}},  // 20
    {1, 5, {9, 1, 6, 0, 5, 13, 10, 12, 19, 20}, {9, 9, 9, 6, 5, 3, 5, 5, 3, 4}, {{1025, 13, 99}, {2049, 16, 65}, {32768, 48, 55}, {1026, 47, 75}, {2058, 14, 55}, {2, 46, 75}, {8192, 2, 99}, {296, 16, 95}}},  // 21
    {17, 9, {9, 1, 6, 0, 5, 13, 10, 12, 19, 20}, {5, 5, 5, 5, 5, 5, 5, 5, 5, 5}, {{1, 13, 99}, {1, 13, 75}, {1, 13, 75}, {1, 13, 75}, {1, 13, 75}, {1, 13, 75}, {1, 13, 75}, {1, 13, 75}}},  // 22
    {14, 9, {19, 44, 9, 43, 42, 37, 38, 2, 10, 12}, {5, 5, 5, 5, 5, 5, 5, 5, 5, 5}, {{1025, 13, 99}, {2049, 38, 75}, {32768, 48, 75}, {1026, 47, 75}, {2058, 37, 75}, {2, 46, 75}, {8192, 37, 75}, {600, 37, 75}}},  // 23
    {5, 7, {29, 5, 32, 6, 33, 10, 46, 20, 19, 31}, {8, 8, 9, 6, 7, 6, 8, 5, 5, 9}, {{1025, 31, 99}, {2049, 33, 80}, {32768, 48, 90}, {1034, 32, 90}, {2058, 33, 65}, {2, 46, 95}, {8192, 32, 95}, {600, 32, 65}}},  // 24
    {1, 7, {1, 9, 0, 46, 13, 14, 15, 19, 20, 16}, {8, 8, 5, 8, 5, 6, 6, 6, 6, 3}, {{1025, 13, 99}, {2049, 16, 75}, {32768, 48, 75}, {1026, 47, 55}, {2058, 14, 65}, {2, 46, 75}, {8192, 1, 85}, {2632, 14, 75}}},  // 25
    {25, 8, {25, 27, 24, 2, 28, 9, 12, 10, 46, 4}, {8, 9, 9, 6, 9, 6, 6, 6, 9, 8}, {{1, 28, 99}, {32768, 48, 80}, {1034, 27, 90}, {2058, 28, 90}, {2, 46, 85}, {8192, 27, 85}, {584, 27, 85}, {1036, 24, 65}}},  // 26
    {1, 5, {9, 1, 2, 0, 5, 13, 10, 12, 19, 20}, {9, 9, 9, 6, 5, 3, 5, 5, 3, 4}, {{1025, 13, 99}, {2049, 16, 75}, {32768, 48, 75}, {1026, 47, 75}, {2, 46, 85}, {8192, 1, 99}, {296, 16, 95}, {600, 14, 55}}},  // 27
    {25, 8, {25, 24, 2, 27, 9, 12, 10, 8, 4, 28}, {7, 8, 4, 4, 8, 8, 4, 8, 6, 4}, {{1025, 26, 99}, {2049, 28, 75}, {32768, 48, 25}, {1026, 47, 65}, {2, 46, 55}, {8192, 4, 99}, {296, 28, 85}, {1036, 24, 85}}},  // 28
    {14, 8, {39, 40, 2, 4, 41, 9, 12, 10, 46, 23}, {8, 8, 6, 6, 7, 6, 6, 6, 6, 6}, {{1, 41, 99}, {32768, 48, 55}, {1034, 40, 80}, {2058, 41, 90}, {2, 46, 75}, {8192, 40, 95}, {584, 40, 95}, {1036, 39, 75}}},  // 29
    {4, 5, {12, 4, 8, 9, 0, 13, 2, 19, 5, 10}, {7, 9, 7, 9, 5, 6, 8, 2, 5, 6}, {{1025, 13, 99}, {2049, 16, 90}, {32768, 48, 65}, {1026, 47, 90}, {2058, 14, 75}, {2, 46, 65}, {8192, 4, 85}, {1036, 0, 85}}},  // 30
    {2, 1, {7, 11, 3, 19, 0, 14, 46, 15, 13, 16}, {7, 9, 7, 6, 5, 5, 6, 4, 5, 2}, {{1, 16, 99}, {32768, 48, 99}, {1026, 47, 75}, {2058, 14, 65}, {2, 46, 75}, {8192, 3, 95}, {288, 16, 85}, {600, 14, 55}}},  // 31
    {5, 6, {35, 37, 34, 9, 36, 38, 19, 20, 23, 2}, {8, 7, 7, 7, 4, 6, 6, 6, 3, 4}, {{1025, 36, 99}, {2049, 38, 80}, {32768, 48, 75}, {1026, 47, 65}, {2058, 38, 75}, {2, 46, 65}, {8192, 37, 85}, {2632, 37, 65}}},  // 32
    {25, 5, {25, 24, 2, 27, 9, 12, 10, 8, 4, 28}, {7, 8, 4, 4, 8, 8, 4, 8, 6, 2}, {{1025, 26, 99}, {2049, 28, 75}, {32768, 48, 25}, {1026, 47, 75}, {2058, 27, 55}, {2, 46, 65}, {8192, 4, 95}, {1036, 24, 95}}},  // 33
    {1, 5, {9, 1, 6, 0, 5, 13, 10, 12, 19, 20}, {8, 8, 6, 6, 5, 3, 5, 5, 3, 4}, {{1025, 13, 99}, {2049, 16, 75}, {32768, 48, 75}, {1026, 47, 75}, {2, 46, 75}, {8192, 1, 95}, {600, 14, 65}, {1036, 0, 95}}},  // 34
};

// Indexed by action number. Different actions may share a text, so a text id can't be turned back
// into an action: 6 and 8 both give 4458, and 23 to 26 all give 4473.
constexpr int16_t kActionText[AI_ACTION_COUNT] = {
    4452, 4453, 4454, 4455, 4456, 4457, 4458, 4459, 4458, 4460, 4461, 4462,
    4463, 4463, 4464, 4465, 4466, 4467, 4468, 4469, 4470, 4471, 4472, 4473,
    4473, 4473, 4473, 4474, 4475, 4476, 4477, 4478, 4479, 4480, 4481, 4482,
    4483, 4484, 4485, 4486, 4487, 4488, 4489, 4490, 4491, 4492, 4493, 4494,
    4495, 4496, 4497, 4498, 4499, 4500, 4501, 4501, 4502, 4502, 4502, 4503,
    4503, 21, 4504, 4505, 4506, 4507, 4508, 4509, 4510, 4511, 4512, 4513,
    4514, 4515, 4516, 4517, 4518, 4519, 4520, 4521, 4522, 4523,
};

// The single threshold of 99 takes every roll from 0 to 99, so this list needs no special case in
// ActionFromList.
constexpr AIListPair kPassOnly[] = {{99, AI_PASS}};
// Has static storage because ModeActionList hands out a reference to it; a list built inside that
// function would be gone by the time the caller used it.
constexpr AIActionList kPassList = {kPassOnly, 1};

// Actions allowed at rules levels 0 and 1 (level 2 allows every action).
constexpr bool allowed_level0(int a) { return a <= 11 || (a >= 23 && a <= 30) || (a >= 34 && a <= 63) || a == 81; }
constexpr bool allowed_level1(int a) {
  return a <= 11 || a == 14 || (a >= 19 && a <= 30) || (a >= 34 && a <= 63) || a >= 75;
}

// The saved block has one slot for each realm 0..MATRIX_COLUMNS - 1, fewer than there are realms
// in the game. Each function that takes a realm number asks this before it touches the block.
bool in_table(int r) { return r >= 0 && r < MATRIX_COLUMNS; }

}  // namespace

// Returns a copy, so changes reach the saved game only through StoreAIRecord. For a realm without
// a slot the copy is all zero, which reads as mode 0, a real mode with actions, and not as "no
// mode". The war target comes back as the raw byte, without the filter that AIWarTarget applies.
AIRecord LoadAIRecord(int r) {
  AIRecord rec{};
  if (!in_table(r)) return rec;
  const uint8_t* b = RealmAIRecord[r];
  rec.mode = b[OFF_MODE];
  rec.lastAction = b[OFF_LAST_ACTION];
  rec.modeChangeChance = b[OFF_CHANCE];
  rec.warTarget = b[OFF_WAR_TARGET];
  for (int i = 0; i < AI_CANDIDATE_COUNT; ++i) {
    rec.candidateModes[i] = b[OFF_MODES + i];
    rec.candidateWeights[i] = b[OFF_WEIGHTS + i];
  }
  for (int i = 0; i < AI_TRIGGER_COUNT; ++i) {
    const uint8_t* t = b + OFF_TRIGGERS + 4 * i;
    // The condition is stored low byte first and is put together by hand, so the result doesn't
    // depend on the machine's byte order. Bytes 0x01, 0x04 give 1 + 4 * 256 = 1025, which is
    // TRIG_INV | TRIG_BIG.
    rec.triggers[i] = {static_cast<uint16_t>(t[0] | (t[1] << 8)), t[2], t[3]};
  }
  return rec;
}

// Writes all 56 bytes of the slot. A caller that wants to change a few fields must start from
// LoadAIRecord, or the other fields are overwritten with whatever its record holds. A byte set
// through the single-field setters between that load and this store is lost too.
void StoreAIRecord(int r, const AIRecord& rec) {
  if (!in_table(r)) return;
  uint8_t* b = RealmAIRecord[r];
  b[OFF_MODE] = rec.mode;
  b[OFF_LAST_ACTION] = rec.lastAction;
  b[OFF_CHANCE] = rec.modeChangeChance;
  b[OFF_WAR_TARGET] = rec.warTarget;
  for (int i = 0; i < AI_CANDIDATE_COUNT; ++i) {
    b[OFF_MODES + i] = rec.candidateModes[i];
    b[OFF_WEIGHTS + i] = rec.candidateWeights[i];
  }
  for (int i = 0; i < AI_TRIGGER_COUNT; ++i) {
    uint8_t* t = b + OFF_TRIGGERS + 4 * i;
    // The reverse of the load: 1025 (0x0401) is written as 0x01 and then 0x04. Both sides must
    // keep the same order, or saved conditions would test other bits.
    t[0] = static_cast<uint8_t>(rec.triggers[i].condition & 0xFF);
    t[1] = static_cast<uint8_t>(rec.triggers[i].condition >> 8);
    t[2] = rec.triggers[i].newMode;
    t[3] = rec.triggers[i].chance;
  }
}

// The 0 given for a realm without a slot is also the number of mode ENTRENCH, so a caller can't
// tell the two apart by the result.
int AIMode(int r) { return in_table(r) ? RealmAIRecord[r][OFF_MODE] : 0; }
void SetAIMode(int r, int mode) {
  // The cast keeps the low 8 bits, so a mode has to lie in 0..255 to be read back unchanged; 300
  // would come back as 44. Values from 49 up are stored as they are and select the list that only
  // passes.
  if (in_table(r)) RealmAIRecord[r][OFF_MODE] = static_cast<uint8_t>(mode);
}
void SetAILastAction(int r, int action) {
  if (in_table(r)) RealmAIRecord[r][OFF_LAST_ACTION] = static_cast<uint8_t>(action);
}
// The limit is REALM_COUNT, not the number of slots, because a realm without a record of its own
// can still be a target. A stored 0 and a byte too large to name a realm both read as 0, so
// callers have a single value to test for "no target".
int AIWarTarget(int r) {
  if (!in_table(r)) return 0;
  const int t = RealmAIRecord[r][OFF_WAR_TARGET];
  return t >= 1 && t < REALM_COUNT ? t : 0;
}
void SetAIWarTarget(int r, int target) {
  // Stores the low byte without judging it; the check is made on reading. A target of -1 becomes
  // 255 and so reads back as 0.
  if (in_table(r)) RealmAIRecord[r][OFF_WAR_TARGET] = static_cast<uint8_t>(target);
}

const AIActionList& ModeActionList(int mode) {
  // Modes outside the table are expected input: row 0 of the starting records and
  // KeepComputerRealmsStill both use 99. They get the pass list, so the reference returned is
  // valid for any mode.
  return mode >= 0 && mode < AI_MODE_COUNT ? kModeLists[mode] : kPassList;
}

int ActionFromList(int mode, int roll) {
  const AIActionList& list = ModeActionList(mode);
  // The search stops at the first threshold that reaches the roll, so the order of the pairs
  // decides the result. In mode 0 a roll of 28 skips {25, 32} and takes {30, 1}, giving action 1.
  // The rules level isn't consulted here; an action drawn may be one that NPCActionAllowed
  // refuses.
  for (int i = 0; i < list.count; ++i)
    if (list.pairs[i].threshold >= roll) return list.pairs[i].action;
  // Reached when the roll is above the last threshold, as with 100 or more. A negative roll
  // doesn't get here, since it already matches the first pair.
  return AI_PASS;
}

const char* AIModeName(int mode) { return mode >= 0 && mode < AI_MODE_COUNT ? kModeNames[mode] : "UNKNOWN"; }

bool NPCActionAllowed(int level, int action) {
  // Must come first: the level 1 rule accepts any number from 75 up, and levels other than 0 and 1
  // accept everything that gets past this line.
  if (action < 0 || action >= AI_ACTION_COUNT) return false;
  if (level == 0) return allowed_level0(action);
  if (level == 1) return allowed_level1(action);
  return true;
}

// The guard keeps a number outside the table from indexing kActionText; no action has text 0, so 0
// can't be mistaken for a real text.
int NPCActionTextId(int action) { return action >= 0 && action < AI_ACTION_COUNT ? kActionText[action] : 0; }

// Overwrites every slot completely, so nothing from an earlier game survives. For the same reason
// KeepComputerRealmsStill has an effect only when it is called after this.
void InitRealmAIRecords() {
  for (int r = 0; r < MATRIX_COLUMNS; ++r) {
    // Row r belongs to realm r. Row 1, for example, starts in mode 1 with change chance 4, and its
    // first trigger {1025, 13, 99} names mode 13 for the condition TRIG_INV | TRIG_BIG.
    const InitialAIRecord& in = kInitialRecords[r];
    // Zeroed anew for each realm, which is what sets the last action and the war target to 0; the
    // row has no values for them.
    AIRecord rec{};
    rec.mode = in.mode;
    rec.modeChangeChance = in.chance;
    for (int i = 0; i < AI_CANDIDATE_COUNT; ++i) {
      rec.candidateModes[i] = in.modes[i];
      rec.candidateWeights[i] = in.weights[i];
    }
    for (int i = 0; i < AI_TRIGGER_COUNT; ++i)
      rec.triggers[i] = {in.triggers[i].condition, in.triggers[i].mode, in.triggers[i].chance};
    StoreAIRecord(r, rec);
  }
}

// Changes only the mode, the weights and the trigger conditions. The change chance, the candidate
// modes, the triggers' new modes and the war target stay as loaded. The earlier values of what it
// changes aren't kept anywhere, so only writing the records anew brings them back.
void KeepComputerRealmsStill() {
  for (int r = 0; r < MATRIX_COLUMNS; ++r) {
    AIRecord rec = LoadAIRecord(r);
    // Mode 99 has no list, so ActionFromList draws AI_PASS from the fallback list whatever the
    // roll.
    rec.mode = 99;
    // The loop variable has to be a reference; a plain copy would be cleared and the weights in
    // the record left as they were.
    for (uint8_t& w : rec.candidateWeights) w = 0;
    // Friendly and unfriendly at once: no trigger ever fires.
    for (AITrigger& t : rec.triggers) t.condition = TRIG_ALY | TRIG_NUN;
    StoreAIRecord(r, rec);
  }
}
