// The administration on the realm map's side panel: the panel painting with
// its lists and check boxes (which gather the working values of
// gamestate/admin.h), the action bar and the realm filter, the Collect and
// End buttons with their region switches, the debt panel and the question
// that raises the regency cap.
#pragma once
#include <cstdint>

#include "gamestate/admin.h"

void PaintAdministration();
void PaintRealmFilter();
void PaintActionBar();
// The side panel of the phase (the action bar, the administration or the
// realm filter), after removing the last paint's regions.
void PaintDomainSidePanel(int phase);
void DrawRealmShield(int x, int y, int realm);
void PaintActionHeader(int code);
// Removes the per-paint regions of the side panel.
void DeleteAdminRegions();

// The Collect button: the tax reveal of the finances panel begins.
void CollectButton();
// The End button: leaves the administration when the treasury and regency
// allow it; a negative treasury opens the debt panel instead.
void EndTurnButton();
// The regency cap's arrow: asks whether to raise the regent's cap by one.
intptr_t AskRaiseRegencyCap(intptr_t, intptr_t);

namespace dv {
void reset_admin_pictures();
}  // namespace dv
