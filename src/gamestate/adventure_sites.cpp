/*
 * Moves adventure sites between three states: 0 can be drawn, 1 is on offer and -1 stays out of
 * the draw. A draw takes one of the least used sites within the turn's tier and sets it to 1, so
 * it cannot come up again until the marks are cleared. The drawn index is also kept privately, so
 * the newest site can be restored later.
 */
#include "gamestate/adventure_sites.h"

#include <cstdint>

#include "gamestate/multimap.h"
#include "gamestate/random_events.h"
#include "gamestate/records.h"
#include "gamestate/savegame.h"
#include "platform/services/front_end.h"
#include "platform/services/net_session.h"

namespace {

// The site the last draw of this game offered, kept apart from the header's
// word.
int32_t g_drawn_site = -1;

void set_site_state(int site, int state) { PublishMapField(MAP_SITE, SF_STATE, site, state, 0); }

}  // namespace

// The clearing must come first, since it sets every state to 0 and would wipe out the -1 given to
// sites of network realms.
void ResetSitesForPlayers() {
  ClearAllSiteMarks();
  for (int s = 0; s < SITE_COUNT; ++s) {
    const int r = AdventureSiteTable[s].realm;
    if (r >= 1 && r < MATRIX_COLUMNS && net_session().IsNetworkRealm(r)) set_site_state(s, -1);
  }
}

void MarkAllSitesAvailable() {
  for (int h = 1; h < HOLDING_COUNT; ++h)
    if (places[h].name != 0) places[h].set_available(1);
  for (int s = 0; s < SITE_COUNT; ++s) AdventureSiteTable[s].state = 1;
}

void ClearAllSiteMarks() {
  for (int h = 1; h < HOLDING_COUNT; ++h)
    if (places[h].name != 0) places[h].set_available(0);
  for (int s = 0; s < SITE_COUNT; ++s) AdventureSiteTable[s].state = 0;
}

void AnnounceAdventureSite(int site) {
  if (site < 0 || site >= SITE_COUNT) return;
  set_site_state(site, 1);
}

// Integer division makes the tier rise in steps: at turn 9 the three rates give 2, 5 and 1.
int AllowedSiteTier() {
  switch (front_end().AdventureFrequency()) {
    case 1: return iTurn / 5 + 1;
    case 2: return iTurn / 2 + 1;
    default: return iTurn / 10 + 1;
  }
}

void RestoreNewestAdventureSite() {
  const int s = g_drawn_site;
  if (s >= 0 && s < SITE_COUNT && AdventureSiteTable[s].state == 1) NewestAdventureSite = s;
}

void NewAdventureSite() {
  NewestAdventureSite = -1;
  const int tier = AllowedSiteTier();
  FrontEndScreens& fe = front_end();
  auto eligible = [&](int s) { return AdventureSiteTable[s].state == 0 && AdventureSiteTable[s].tier <= tier; };
  int least = -1, n = 0;
  for (int s = 0; s < SITE_COUNT; ++s) {
    if (!eligible(s)) continue;
    const int uses = fe.SiteUses(s);
    // A lower use count restarts the tally, so n ends as the number of eligible sites sharing the
    // minimum.
    if (least < 0 || uses < least) least = uses, n = 0;
    if (uses == least) ++n;
  }
  if (n == 0) return;
  // Scales the draw to an index: 20000 with n = 3 gives 60000 >> 15 = 1, the second candidate.
  int pick = static_cast<int>((static_cast<int64_t>(TurnRand()) * n) >> 15);
  for (int s = 0; s < SITE_COUNT; ++s) {
    if (!eligible(s) || fe.SiteUses(s) != least) continue;
    if (pick-- > 0) continue;
    NewestAdventureSite = s;
    g_drawn_site = s;
    set_site_state(s, 1);
    fe.CountSiteUse(s);
    return;
  }
}

namespace dv {
void reset_adventure_sites_state() { g_drawn_site = -1; }
}  // namespace dv
