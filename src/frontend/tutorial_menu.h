// The tutorial menu (menu 46) that a new game opens with: two series of
// hints, the three prepared tutorial games, a new game at one of three rules
// levels, the adventure- and battle-scenario set-ups; the three-way choice
// (menu 57) of beginner, advanced or expert; and the tutorial page table the
// realm map reads during a tutorial game.
#pragma once
#include <cstdint>

#include "gamestate/tutorial_pages.h"

constexpr int MENU_TUTORIAL = 46;
constexpr int MENU_TUTORIAL_CHOICE = 57;

// The choice set of menu 57: 0 the tutorial games, 1 a new game at a rules
// level.
extern int32_t iTutorialChoiceSet;
// The start value handed over by the new-game screen.
extern int32_t iTutorialStartValue;
// Set by the beginner's tutorial game (its battles show their lesson
// hints), cleared by every other start.
extern int32_t fBattleTutorial;

intptr_t ShowTutorialMenu(intptr_t data, intptr_t start);
intptr_t TutorialMenuHandler(intptr_t id_word, intptr_t data);
intptr_t PaintTutorialMenu(intptr_t, intptr_t);
intptr_t PaintTutorialChoice(intptr_t, intptr_t);
// The tutorial games' files by choice (0 beginner, 1 advanced, 2 expert).
const char* TutorialGameFile(int level);
// The turn state a tutorial game starts with (level 0..2), after its file
// was read.
void StartTutorialGame(int level);

namespace dv {
void reset_tutorial_menu_state();
}
