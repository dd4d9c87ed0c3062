// The hint panel (menu 49): a series of consecutive hint texts of the string
// table shown one at a time; each text draws its own marble box through the
// mark-up, and the one button under it steps to the next text (M) or, when
// the text asks for it, closes the series (D).
#pragma once
#include <cstdint>

constexpr int MENU_HINT_PANEL = 49;

// The current hint and the end of the series (exclusive).
extern int16_t iHintText, iHintEnd;

void ShowTutorialHintsQ();
void ShowTutorialHintsH();
// These two show their hints once per program run.
void ShowAdventureSetupHints();
void ShowBattleSetupHints();
void ShowBattleTutorialHint1();
void ShowBattleTutorialHint2();
void ShowBattleTutorialHint3();
void ShowBattleTutorialHint4();
void ShowBattleTutorialHint5();
intptr_t PaintHintPanel(intptr_t, intptr_t);
intptr_t NextHint(intptr_t, intptr_t);

namespace dv {
void reset_hint_panel_state();
}
