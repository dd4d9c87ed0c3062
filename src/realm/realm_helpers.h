// Small helpers and values many of the realm's files use (internal to
// src/realm). They keep internal linkage, as each file's own copies had.
#pragma once
#include "domain/domain_draw.h"
#include "gamestate/domain_turn.h"
#include "gamestate/multimap.h"
#include "gamestate/random_events.h"
#include "gamestate/records.h"
#include "platform/services/net_session.h"
#include "platform/services/sound.h"
#include "realm/actions.h"

namespace {

constexpr int VK_ESCAPE = 0x1B;

// A text of the domain's tables, or the fallback where they have none.
inline const char* text(int id, const char* fallback) { return DomainText(id, fallback); }
inline void play(int id) { sound().play(id, 0, -2); }
// A turn roll from 0 to n - 1.
inline int rnd(int n) { return (TurnRand() * n) >> 15; }
inline bool net_game() { return net_session().IsMultiPlayerGame(); }
inline int acting() { return ActingRealm; }

// The home realm is one of the realm matrices' columns.
inline bool home_valid() { return HomeRealm >= 1 && HomeRealm < MATRIX_COLUMNS; }
// The home realm is any realm at all (one of the realm rows).
inline bool home_is_realm() { return HomeRealm >= 1 && HomeRealm < REALM_COUNT; }
inline bool is_home(int r) { return HomeRealm >= 1 && r == HomeRealm; }
inline int ruling_regent() { return home_valid() ? static_cast<int>(realm[HomeRealm].regent()) : 0; }
inline bool in_play(int r) { return r >= 1 && r < REALM_COUNT && realm[r].in_play(); }
inline bool player_held(int r) { return r >= 0 && r < REALM_COUNT && realm[r].player_held(); }

// A province on the map (not the none row 0).
inline bool real_province(int p) { return p >= 1 && p <= LAST_PROVINCE; }
// The owner of a province on the map, 0 for any other number.
inline int owner_of(int p) { return real_province(p) ? static_cast<int>(province[p].owner()) : 0; }
// The owner of a province the caller knows to be in the table.
inline int owner_unchecked(int p) { return static_cast<int>(province[p].owner()); }
// A province's name, empty for a number out of the table.
inline const char* province_name(int p) {
  const char* n = ValidProvince(p) ? GameNameText(province[p].name) : nullptr;
  return n ? n : "";
}
// A province's name, empty for any but a province on the map.
inline const char* real_province_name(int p) {
  const char* n = real_province(p) ? GameNameText(province[p].name) : nullptr;
  return n ? n : "";
}

// A province row of the form was ticked.
inline bool chosen(int row) { return ProvincePicks[row][3] != 0; }

// The diplomatic status and the regard of realm a toward b, sent to the
// other players.
inline void set_status(int a, int b, int level) {
  if (a >= 0 && a < REALM_COUNT && b >= 0 && b < MATRIX_COLUMNS) PublishMapField(MAP_STATUS, a, b, level, 1);
}
inline void set_regard(int a, int b, int v) {
  if (a >= 0 && a < REALM_COUNT && b >= 0 && b < MATRIX_COLUMNS) PublishMapField(MAP_REACTION, a, b, v, 1);
}

}  // namespace
