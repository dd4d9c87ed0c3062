// Small helpers and values several of the game state's files use (internal
// to src/gamestate). They keep internal linkage, as each file's own copies
// had.
#pragma once
#include "gamestate/domain_text.h"
#include "gamestate/domain_turn.h"
#include "gamestate/random_events.h"
#include "gamestate/records.h"
#include "platform/services/net_session.h"
#include "platform/strtable.h"

namespace {

constexpr int MENU_DOMAIN = 7;
constexpr int VK_ESCAPE = 0x1B;
// The plain screens' colours: body text, titles and buttons.
constexpr int COLOUR_TEXT = 128, COLOUR_TITLE = 60, COLOUR_BUTTON = 221;

// The home realm is one of the realm matrices' columns.
inline bool home_valid() { return HomeRealm >= 1 && HomeRealm < MATRIX_COLUMNS; }
// A turn roll from 0 to n - 1.
inline int rnd(int n) { return (TurnRand() * n) >> 15; }
inline bool network_game() { return net_session().IsMultiPlayerGame(); }

// A text of the string table, empty where it has none (or only a
// placeholder starting with '~').
inline const char* text(int id) {
  const char* t = GetString(id);
  return t && t[0] != '~' ? t : "";
}
inline const char* text_or(int id, const char* fallback) { return DomainText(id, fallback); }

inline const char* province_name(int p) {
  const char* n = GameNameText(province[p].name);
  return n ? n : "";
}

}  // namespace
