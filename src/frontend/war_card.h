// The war card (menu 33): a battle unit type with its values, description
// and the portrait of its leader, in the colours of the realm it serves.
#pragma once
#include <cstdint>

constexpr int MENU_WAR_CARD = 33;

// The card of a unit of the unit table: its type, realm and figure.
void ShowUnitWarCard(int unit);
// The card of a unit type as a new unit of the realm would be (the action
// screens' unit-type portraits).
void ShowUnitTypeWarCard(int type, int realm);
intptr_t PaintWarCard(intptr_t, intptr_t);
intptr_t CloseWarCard(intptr_t, intptr_t);

// The card's state, for tests: the type shown (0 none) and its realm.
int WarCardType();
int WarCardRealm();

namespace dv {
void reset_war_card_state();
}
