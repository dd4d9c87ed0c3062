// The initial game: the program's own world of 52 realms, 116 regents, 206
// provinces, their holdings, the units and the 26 adventure sites, with
// which every new game begins. It is made by code, the same way on every
// run, from the province table of province_plan.h.
#pragma once
#include "gamestate/records.h"

// Realm r's name is string-table text REALM_NAME_TEXT_BASE + r; the texts
// themselves are RealmNameText(r).
constexpr int REALM_NAME_TEXT_BASE = 5900;

// Layout of the name pool (GameNameText): 1..206 province names, then the
// seat (castle) names of realms 1..51, then the scene stems of the 26
// adventure sites, then the tutorial adventure's stem.
constexpr int NAME_PROVINCE_FIRST = 1;
constexpr int NAME_SEAT_BASE = 206;   // seat of realm r: NAME_SEAT_BASE + r
constexpr int NAME_STEM_BASE = 258;   // stem of site s: NAME_STEM_BASE + s
constexpr int NAME_TUTOR_STEM = 284;  // "tutor"
constexpr int NAME_POOL_SIZE = 285;

// Place-name keys: 1..51 the seats of the realms, 52..78 the adventure sites
// and the tutor's barrow (64; site 0, the first tutorial adventure, has 54).
constexpr int PLACE_SITE_FIRST = 52;

// The initial game (built once, on first use).
const GameStateImage& InitialGameImage();
// Puts the initial game into the game state and resets the turn-state words,
// the handshake slots and the scene flags.
void LoadInitialGame();
// Start-up: the same, before the first step that writes the records.
void PrepareInitialGame();
// Loads the initial game unless one was loaded in this process already (a
// saved game keeps the world's fixed data from the records it reads into).
void EnsureInitialGame();
