// The adventure sites' life in a game: which sites are on offer and the draw
// of a new one each turn.
#pragma once

void ResetSitesForPlayers();
void MarkAllSitesAvailable();
void ClearAllSiteMarks();
void AnnounceAdventureSite(int site);
// Draws a site to offer by the turn and the site use counts (-1 in
// NewestAdventureSite when none is eligible).
void NewAdventureSite();
// The newest site becomes again the one the last draw offered, while that
// one is still on offer.
void RestoreNewestAdventureSite();
// The tier a site may have at the current turn.
int AllowedSiteTier();

namespace dv {
void reset_adventure_sites_state();
}
