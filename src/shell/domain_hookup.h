// Joins the realm map to the program: the domain screen the shell installs,
// the front-end screens (the save and load panels, the game's difficulty) and
// the idle tick the domain turn asks for, and the load screen's return into
// the domain turn.
//
// The domain screen is the realm map of domain/realm_map.h with the screens
// the front end shows over it (notices, cards, the main panel, the realm's
// fall and the defeat) and the shell's modal pass; the front end's own part
// is SaveMenuPanels() (frontend/save_menus.h): the save and load
// panels, the game's difficulty and the full-screen shows of frontend/shows.cpp
// (intros, cut scenes, credits, keep-playing screen). Beside the domain screen
// InstallDomainScreen installs the realm, the field battles, the adventures,
// the items with their CharacterAccess, the network session and the multiplayer
// screens.
#pragma once

void InstallDomainScreen();

// The real subsystem in every slot of the service interfaces that is still
// empty (a test's recorder stays). The program's start installs the sound
// before GameInit, which asks it for the CD; GameInit installs the rest: the
// domain screen with the realm, the field battles, the adventures, the items
// and the network session (InstallDomainScreen), the front end, the 3D scenes
// and the actors.
void InstallSoundService();
void InstallGameServices();
