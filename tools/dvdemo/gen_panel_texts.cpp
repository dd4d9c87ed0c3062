// The texts of the option panels of the province and holding actions:
// headings, the roll row, the bids, the cost lines and the notes below them.
#include "dvdemo/demo.h"
#include "dvdemo/res_archives.h"

// Hands a fixed table of short labels, notes and format strings to the demo's string table, one
// demo::add_text call per row. The step writes no file itself.
DV_DEMO_STEP(29, "option-panel-texts") {
  struct T {
    // Stated in full because the numbers have gaps: 3560 is followed by 3567, so an id can't be
    // derived from a row's position.
    int id;
    // Some rows are printf patterns, so the count, order and types of their placeholders must
    // stay: 3584 filled with "A", 2, "B", 3, 40 reads "A (2) to B (3): 40 gold".
    const char* text;
  };
  // Equal words may stand under two ids, as "level" does under 3592 and 3679; changing one leaves
  // the other as it was.
  static const T texts[] = {
      {3555, "Law"},
      {3556, "Guild"},
      {3557, "Temple"},
      {3558, "Source"},
      {3559, "Province"},
      {3560, "Provinces"},
      {3567, "Unruly"},
      {3568, "Poor"},
      {3569, "Fair"},
      {3570, "High"},
      {3577, "From"},
      {3578, "To"},
      {3579, "You hold no source to link."},
      {3582, "Cost: %d gold, %d regency"},
      {3583, "Each province's owner may oppose."},
      {3584, "%s (%d) to %s (%d): %d gold"},
      {3585, "Gold: %d"},
      {3586, "The road is built at once."},
      {3587, "No guild can open a route."},
      {3588, "Muster in %s: %d gold"},
      {3589, "Units muster at once."},
      {3590, "Loyalty"},
      {3591, "Prov."},
      {3592, "level"},
      {3593, "Raise"},
      {3594, "or lower"},
      {3595, "Roll"},
      {3596, "Bids"},
      {3597, "gold"},
      {3598, "reg."},
      {3599, "+"},
      {3600, "-"},
      {3601, "Each province rolls on its own."},
      {3641, "Whose land?"},
      {3644, "Provinces you may annex"},
      {3660, "Regency: %d"},
      {3666, "Holdings"},
      {3667, "*"},
      {3668, "Each choice rolls on its own."},
      {3669, "Chosen,"},
      {3670, "with a bid"},
      {3671, "gives the roll"},
      {3672, "Kind"},
      {3673, "^F00Bid^F02"},
      {3674, "^F00regency^F02"},
      {3675, "It starts at level 0."},
      {3676, "Easier on home soil."},
      {3677, "Choose the realm whose land it stands in."},
      {3678, "Castle"},
      {3679, "level"},
      {3680, "Raise"},
      {3681, "to"},
      {3682, "Build"},
      {3683, "roll"},
      {3684, "Castles rise over the coming turns."},
      {3685, "Holdings of others"},
      {3687, "Two wins remove it."},
      {3693, "No province can be annexed."},
  };
  for (const T& t : texts) demo::add_text(t.id, t.text);
}
