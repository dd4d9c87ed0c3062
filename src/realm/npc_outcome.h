// How one action of a computer-run realm ends, and the actions that the
// dealings, realm magic and regency contests supply to the action dispatch.
#pragma once

struct NPCOutcome {
  enum Kind : int {
    Reroll,   // a check failed: nothing changed, a new counted pick follows
    Another,  // done; the realm picks again without counting the pick
    End,      // done (or the contest was lost): the realm's turn ends
  };
  Kind kind = Reroll;
  int check = 0;  // the failed check's number (Reroll only)

  static NPCOutcome reroll(int check) { return {Reroll, check}; }
  static NPCOutcome another() { return {Another, 0}; }
  static NPCOutcome end() { return {End, 0}; }
};

// The regency contest of a contested action against the owner of
// TargetHolding (or of TargetProvince): 1 when the acting realm wins. The
// two flags are cleared first and tell the caller whether the outcome is to
// be synchronised with and published to the other machines.
int NPCRegencyContest(int action, int* sync, int* publish);

// Dealings with other realms (27 diplomacy, 29 exchange of holdings, 30 an
// offer to a human player).
NPCOutcome NPCDiplomacyAction(int action);
// Realm magic on provinces and units (64..74).
NPCOutcome NPCRealmMagicAction(int action);
