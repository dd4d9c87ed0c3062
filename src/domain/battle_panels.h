// The two panels of a battle of the home realm on the realm map: the battle
// choice (a field battle, a withdrawal or an automatic result, with the two
// stacks of BattleArmies) and the battle result (BattleResult). The arrival
// rules (gamestate/arrival.h) open and close them through the DomainScreen
// and wait on their flags.
#pragma once
#include <cstdint>

constexpr int MENU_BATTLE_RESULT = 4;
constexpr int MENU_BATTLE_CHOICE = 43;

// Sets up the choice panel's buttons (the field battle offered or greyed)
// and opens it; closes it when it is still open.
void OpenBattleChoicePanel(bool fight_offered);
void CloseBattleChoicePanel();
// Opens the result panel over the menu's own items, and closes it, putting
// those items back.
void OpenBattleResultPanel();
void CloseBattleResultPanel();

intptr_t BattleChoiceHandler(intptr_t id_word, intptr_t answer);
intptr_t PaintBattleChoice(intptr_t id_word, intptr_t data);
intptr_t PaintBattleResult(intptr_t id_word, intptr_t data);
intptr_t ToggleBattleResultWait(intptr_t id_word, intptr_t data);

namespace dv {
void reset_battle_panels();
}  // namespace dv
