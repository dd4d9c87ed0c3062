/*
 * Turns a lesson row and a page number into a text id by a fixed table, where 21 stands for no
 * page. Out-of-range requests get the same 21, so a caller can ask for the next page without
 * knowing how many a row has.
 */
#include "gamestate/tutorial_pages.h"

#include "gamestate/records.h"
#include "gamestate/world.h"

// Rows of nine pages; consecutive text ids from column 0, the rest 21.
// clang-format off
#define P1(a) {a, 21, 21, 21, 21, 21, 21, 21, 21}
#define P2(a) {a, a + 1, 21, 21, 21, 21, 21, 21, 21}
#define P3(a) {a, a + 1, a + 2, 21, 21, 21, 21, 21, 21}
#define P4(a) {a, a + 1, a + 2, a + 3, 21, 21, 21, 21, 21}
#define P5(a) {a, a + 1, a + 2, a + 3, a + 4, 21, 21, 21, 21}
#define P6(a) {a, a + 1, a + 2, a + 3, a + 4, a + 5, 21, 21, 21}
#define P7(a) {a, a + 1, a + 2, a + 3, a + 4, a + 5, a + 6, 21, 21}
#define P8(a) {a, a + 1, a + 2, a + 3, a + 4, a + 5, a + 6, a + 7, 21}
#define P0 {21, 21, 21, 21, 21, 21, 21, 21, 21}
// Turn 2, stage 2 is row 12, P2(4034): pages 0 and 1 give 4034 and 4035, page 2 gives 21. Rows are
// found by position, so one added or dropped shifts the later lessons.
const int16_t TutorialPages[TUTORIAL_PAGE_ROWS][TUTORIAL_PAGE_COLUMNS] = {
    P0,       P0,       P8(4000), P3(4008), P7(4011), P4(4018),  // rows 0..5
    P0,       P1(4022), P4(4023), P4(4027), P3(4031), P0,        // 6..11
    P2(4034), P3(4036), P2(4039), P0,       P8(4041), P5(4049),  // 12..17
    P7(4054), P6(4061), P3(4067), P8(4070), P2(4078), P0,        // 18..23
    P0,       P0,       P6(4080), P8(4086), P3(4094), P3(4097),  // 24..29
    P1(4100), P1(4101), P6(4102), P5(4108), P6(4113), P3(4119),  // 30..35
    P1(4122), P0,       P0,       P0,       P0,       P0};       // 36..41
// clang-format on
#undef P0
#undef P1
#undef P2
#undef P3
#undef P4
#undef P5
#undef P6
#undef P7
#undef P8

int HasTutorialPage(int row, int page) { return GetTutorialPageText(row, page) != TUTORIAL_NO_PAGE ? 1 : 0; }

int GetTutorialPageText(int row, int page) {
  if (row < 0 || row >= TUTORIAL_PAGE_ROWS || page < 0 || page >= TUTORIAL_PAGE_COLUMNS) return TUTORIAL_NO_PAGE;
  return TutorialPages[row][page];
}

void SetTutorialAdventure() {
  // Other fields of the site record keep what they held.
  AdventureSite& s = AdventureSiteTable[0];
  s.stem = NAME_STEM_BASE;
  s.realm = 2;
  s.place = TUTORIAL_SITE_PLACE;
}
