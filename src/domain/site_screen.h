// The realm map's adventure-site screen (domain phase 7): the party chosen
// from the home realm's leaders, the list of sites on offer, a site's
// description, and the party setting off for the site. Also the list of the
// party's scouts (menu 42).
#pragma once
#include <cstdint>

constexpr int PARTY_CANDIDATES = 40;
constexpr int PARTY_MOST = 4;
constexpr int MENU_PARTY_SCOUTS = 42;
// ChooseAdventureSite's "how" of a network game's automatic start.
constexpr int SITE_AUTO_START = 77777;

enum SiteScreenModes : int32_t { SITE_PARTY = 1, SITE_LIST = 2, SITE_DESCRIPTION = 3, SITE_COUNTDOWN = 4 };

extern int32_t SiteScreenMode;
// The chosen site's holding.
extern int32_t iSiteHolding;
// Candidate units (ending in -1), their chosen flags and the chosen count.
extern int16_t PartyCandidates[PARTY_CANDIDATES + 1];
extern int8_t PartyChosen[PARTY_CANDIDATES];
extern int32_t nPartyChosen;
extern int32_t iSiteCountdown;

void EnterAdventureSiteList();
// The full-screen site choice that covered the list closed: the left button
// column comes back and the map returns to map mode (the party set off, or
// the player returned).
void AdventureSiteListClosed(bool launched);
// The candidate list of the party: the acting regent's unit, the ruler's
// when another regent acts, then every other leader of the home realm.
void ListPartyCandidates();
// The side panel of phase 7.
void PaintAdventureScreen();
// After the panel is painted: the countdown to the chosen site's start
// runs down a step, and at its end the party sets off.
void AdventureCountdownTick();
intptr_t AdventureScreenButton(intptr_t kind, intptr_t holding);
intptr_t TogglePartyMember(intptr_t row, intptr_t);
intptr_t ShowPartyMemberCard(intptr_t unit, intptr_t);
intptr_t ChooseAdventureSite(intptr_t holding, intptr_t how);
// The site whose place name names the holding; -1 when none.
int SiteOfHolding(int holding);

// Menu 42: the party stack's scouts (class 3 or 4), each opening its card.
void ShowPartyScouts(int head);
intptr_t PaintPartyClassList(intptr_t, intptr_t);
intptr_t CloseBattleSelect(intptr_t id_word, intptr_t);
// The wait flags the scouts' list clears when it closes.
extern int32_t fBattleSelectWait, iBattleSelectWait2;

namespace dv {
void reset_site_screen_state();
}
