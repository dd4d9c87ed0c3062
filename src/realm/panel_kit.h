// Small drawing and lookup helpers the option panels share (internal to
// the realm actions).
#pragma once
#include <cstdint>

#include "realm/realm_helpers.h"
#include "ui/regions.h"

namespace panels {

// The loyalty names by loyalty 0..3 (the colours are the administration's).
extern const int LoyaltyText[4];

int holding_owner(int h);
bool home_province(int p);
int loyalty_colour(int p);
// Colour of a realm's name by the home realm's relation level toward it.
int relation_colour(int r);
// The act button was pressed: the rolls have begun or are under way.
bool rolls_started();
// The cost check: silent once the costs were confirmed.
int check_costs();
bool home_holds_in(int p);
// The home realm's holding of the kind in the province (the last in the
// chain), 0 none.
int home_holding_of(int p, int kind);
// The roll's label and chance at (x, y) and, unless a chosen regent acts,
// the regency bid's counter up to max_bid beside them.
void chance_and_bid(int x, int y, int target, int max_bid);
// A list row: a bevel button, the realm's shield (0: none) and the name,
// with a region for the picker (null: none).
void list_row(int x, int y, int w, int h, bool pressed, int realm_shield, int name_x, const char* name, int colour,
              RegionHandler handler, intptr_t data);
// The roll row's label and target.
void target_row(int x, int y, int height, int target);
// The regency bid's counter (none while a chosen regent acts).
void bid_counter(int x, int y, int target_without_bid);
void cost_line(int x, int y);
void begin_paint(bool reset_costs);
// Once the rolls have begun nothing can be changed.
void end_paint();

}  // namespace panels
