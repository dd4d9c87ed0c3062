// The administration on the realm map's side panel: the panel painting with
// its lists and check boxes (which show what GatherAdministration of
// gamestate/admin.h gathered, and change nothing), the action bar and the
// realm filter; the administration's frame around the painting, the Collect
// and End buttons with their region switches, the debt panel and the
// question that raises the regency cap.
#pragma once
#include <cstdint>

#include "gamestate/admin.h"

// Before the administration panel is painted: the action bar reloaded when
// asked, the panel's regions switched and its buttons lit, and the lists of
// the panel's mode gathered.
void PrepareAdministration();
// After it is painted: the tally marked done once the reveal has shown
// every row, and the reveal moved on by one row.
void AdvanceTaxReveal();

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
