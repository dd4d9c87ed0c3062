// The tutorial games' pages: for each lesson step (the turn x 5 + the stage
// of the turn) up to nine page texts that the realm map shows one after
// another in a marble box, and the first tutorial adventure.
#pragma once
#include <cstdint>

constexpr int TUTORIAL_PAGE_ROWS = 42;
constexpr int TUTORIAL_PAGE_COLUMNS = 9;
constexpr int TUTORIAL_NO_PAGE = 21;
// The button under a page's box: "more" and "done" (the box kinds its text
// reports), and the kind that ends the tutorial.
constexpr int TUTORIAL_BOX_MORE = 5;
constexpr int TUTORIAL_BOX_DONE = 6;
constexpr int TUTORIAL_BOX_END = 40;

extern const int16_t TutorialPages[TUTORIAL_PAGE_ROWS][TUTORIAL_PAGE_COLUMNS];

int HasTutorialPage(int row, int page);
int GetTutorialPageText(int row, int page);
// The place-name keys of the tutorials' adventure sites: the holding that
// stands for the site on the map, the name it is listed by and the key its
// victory marks done.
constexpr int TUTORIAL_SITE_PLACE = 54;
constexpr int TUTOR_SITE_PLACE = 64;
// Makes adventure site 0 the first tutorial adventure.
void SetTutorialAdventure();
