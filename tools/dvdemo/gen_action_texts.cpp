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
  // Codes 19 to 25 are no actions: they are the help of the administration's
  // buttons, each titled as the button's tooltip names it (19 the provinces'
  // page, 20 the finances, 21 the armies, 23 Collect, 24 End, 25 the
  // occupation page; no button shows 22).
  static const char* const names[25] = {"Adventure",
                                        "Stir the people",
                                        "Lay a road",
                                        "Contest",
                                        "Found a holding",
                                        "Declare war",
                                        "Court",
                                        "Spy or strike",
                                        "Bind the sources",
                                        "Raise a castle",
                                        "Take no action",
                                        "Annex",
                                        "Recruit",
                                        "Choose a regent",
                                        "Muster",
                                        "Cast a spell",
                                        "Rule",
                                        "Open a trade",
                                        "Taxes and loyalty",
                                        "Finances",
                                        "Armies and their upkeep",
                                        "Realms",
                                        "Collect",
                                        "End the administration",
                                        "Occupation, contest and pillage"};
  // What each action does, as the help shows it.
  static const char* const descriptions[25] = {
      "Your regent sets out with a party to an adventure site, where treasure and danger wait.",
      "Heralds and agents raise the loyalty of your provinces, or lower another realm's. Each province rolls "
      "on its own, and its owner may oppose.",
      "A road links two neighbouring provinces, so that armies and trade move faster. It costs gold and is built "
      "at once.",
      "Your holding contests another realm's holding of the same kind in a province: two successes remove it.",
      "A new law, guild, temple or source holding is founded in a province. It starts at level 0 and is easier "
      "in your own lands.",
      "War is declared on a realm. Its friends may join it, and yours may join you.",
      "Envoys carry an offer to another realm: peace, alliance, gold, provinces or holdings.",
      "Spies investigate a province and the armies in it, or an assassin strikes at a unit.",
      "Two of your sources of magic are bound together and grow stronger.",
      "A castle is raised or strengthened in one of your provinces. It rises over the coming turns as the "
      "masons are paid.",
      "Your realm takes no action this round and waits for the others.",
      "A province your troops occupy is taken into your realm.",
      "A new leader joins your court and takes command of a new unit.",
      "You choose which of your regents takes the next action.",
      "New units are mustered in one of your provinces. What a province can raise depends on its level.",
      "Your court wizard or priest casts a spell over a province, a realm or an army.",
      "Your rule raises the level of a province or of your holdings in it.",
      "A guild of yours opens a trade route to a province its road reaches.",
      "Each of your provinces with its tax rate, light, moderate or severe, and its loyalty. Severe taxes fill "
      "the treasury but anger the people; a province without loyalty pays nothing.",
      "The realm's finances: what taxes, holdings and trade bring in, what the court and the armies cost, "
      "and the treasury they leave.",
      "Every army of your realm and its upkeep, paid each turn in gold or in regency: an unpaid army leaves "
      "your service.",
      "Realms are friends, rivals or enemies; their regard for you rises and falls with your deeds.",
      "Collect gathers the taxes of your provinces, one province after another.",
      "Ending the administration settles the treasury and begins the actions of the turn.",
      "The provinces your troops occupy, the holdings you contest and the lands you pillage: mark each "
      "for this turn."};
  for (int c = 1; c <= 25; ++c) {
    const DomainActionInfo& row = DomainActionTable[c];
    demo::add_text(row.NameText, names[c - 1]);
    demo::add_text(row.DescriptionText, descriptions[c - 1]);
  }
  static const T texts[] = {
      {244, "Act"},
      {246, "Done"},
      {3571, "Back"},
      {3572, "More"},
      // A decided roll's word stands centred on the row's target, where the
      // panels put it, short enough to keep clear of the row's chosen box and
      // inside its column; it gives the panels their own font back for the
      // lines they write after it.
      {3573, "^F00^cWon^F02"},
      {3574, "^F00^cWon^F02"},
      {3575, "^F00^cLost^F02"},
      {3576, "^F00^cLost^F02"},
      {3707, "Build"},
      {3708, "Muster"},
  };
  for (const T& t : texts) demo::add_text(t.id, t.text);
}
