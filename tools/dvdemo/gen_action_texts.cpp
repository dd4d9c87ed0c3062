// The texts of the domain actions: the names and descriptions of the 25
// action codes, the action menu's buttons, the page buttons and the roll
// results.
#include <string>

#include "dvdemo/demo.h"
#include "dvdemo/res_archives.h"
#include "realm/actions.h"

DV_DEMO_STEP(29, "action-texts") {
  struct T {
    int id;
    const char* text;
  };
  static const char* const names[25] = {
      "Adventure",      "Stir the people", "Lay a road",    "Contest",          "Found a holding",
      "Declare war",    "Court",           "Spy or strike", "Bind the sources", "Raise a castle",
      "Take no action", "Annex",           "Recruit",       "Choose a regent",  "Muster",
      "Cast a spell",   "Rule",            "Open a trade",  "Holdings",         "Provinces",
      "Realms",         "Armies",          "Collecting",    "Ending the turn",  "Other powers"};
  for (int c = 1; c <= 25; ++c) {
    const DomainActionInfo& row = DomainActionTable[c];
    demo::add_text(row.NameText, names[c - 1]);
    demo::add_text(row.DescriptionText, std::string("What \"") + names[c - 1] + "\" does for the realm.");
  }
  static const T texts[] = {
      {244, "Act"},     {246, "Done"},    {3571, "Back"},  {3572, "More"},    {3573, "Success"},
      {3574, "Success"}, {3575, "Failure"}, {3576, "Failure"}, {3707, "Build"}, {3708, "Muster"},
  };
  for (const T& t : texts) demo::add_text(t.id, t.text);
}
