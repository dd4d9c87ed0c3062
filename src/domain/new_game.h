// A new game: the initial conditions ("rlmstart.dat") read back, the realm
// choice on the realm map (domain phase 6) with its two regent cards, the
// confirmation that starts turn 0, and the adventure sites' life in a game
// (which sites are on offer and the draw of a new one each turn).
#pragma once
#include <cstdint>
#include <string>

#include "gamestate/adventure_sites.h"

// ---- realm-choice state ----
// A realm has been picked on the map during this choice.
extern int32_t RealmPicked;
// The chosen regent card (1 the ruler, 2 the second regent).
extern int32_t iRegentCard;

// The main panel's New game: the question first while a game is running,
// then the tutorial menu (or, without one, the realm choice at once).
intptr_t DomainNewGame(int start);
// Reads the initial conditions and enters the realm choice, without the
// question; false when the file cannot be read (nothing has changed then;
// why, when given, says what is wrong with it).
[[nodiscard]] bool RestartFromInitialConditions(int start, std::string* why = nullptr);
// The start of a network game: the initial conditions with nobody's realm.
bool ReloadInitialConditions();
void EnterRealmChoice(int keep);
// The realm under the pointer during the choice becomes the home realm.
void SelectRealmOnMap(int realm);
// The side panel of phase 6.
void PaintRealmChoice();
// Region handler of a regent card: 1 the statistics card, 2 the choice, 3
// (the portrait) the realm's description.
intptr_t RegentCardButton(intptr_t card, intptr_t button);

// ---- the realm description (menu 32) ----
constexpr int MENU_REALM_DESCRIPTION = 32;
// Opens the realm's description text over the map; false when the panel is
// in use or cannot open. Menu 32's items are given back when it closes.
bool OpenRealmDescription(int realm);
bool RealmDescriptionOpen();
intptr_t PaintRealmDescription(intptr_t, intptr_t);
intptr_t CloseRealmDescription(intptr_t id_word, intptr_t);
void ChooseRealm();
void ConfirmRealmChoice();
// A network game's wait after the claim: once every player holds a realm
// the choice is confirmed (true then). Called each frame while it waits.
bool RealmRosterTick();
bool RealmRosterWaiting();
// Releases the realm choice's pictures.
void ReleaseRealmChoicePictures();

namespace dv {
void reset_new_game_state();
}
