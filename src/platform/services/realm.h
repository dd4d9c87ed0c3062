// Realm actions and the computer realms (the realm subsystem) as the game
// state calls them. NullRealm is the game without them: the domain turn
// administers and passes for every realm itself, no action menu opens, no
// other player's action waits, no opposition wait to end.
#pragma once

class RealmService {
 public:
  virtual ~RealmService() = default;
  // The realm AI's administration of every realm at the start of a turn
  // (income, upkeep, regency, the new realm order); false when there is no
  // realm AI and the domain turn's own stand-in is to run.
  virtual bool DoNPCAdmin() = 0;
  // One step of the action phase's three walks (the computer realms' actions
  // and the player's action turns): 1 when a field battle scene started, 0
  // otherwise, -1 when there is no realm AI (every realm then passes).
  virtual int DoNPCAction() = 0;
  // The realm AI's mover for the TargetUnit toward the TargetProvince: 1
  // moved, 0 refused, -1 no mover.
  virtual int npc_move(int from_province) = 0;
  // Whether the realm may enter the province of that owner: 1 or 0, -1 when
  // there is no realm AI to ask.
  virtual int CanEnterProvince(int realm, int owner, int province) = 0;
  // Another player's action against the home realm.
  virtual void PushOthersAction(int sender, int kind, int v1, int v2, int v3) = 0;
  // The realm of the top entry of the others' action stack; -1 when empty.
  virtual int OthersActionTopRealm() = 0;
  // Ends the wait for opposition of the current action.
  virtual void EndOppositionWait() = 0;
  // The action bar's choice of a domain action: opens the action menu (or
  // for code 11 the pass confirmation); false when there are no actions.
  virtual bool OpenActionMenu(int code) = 0;
  // The help texts of a domain action: its name, its description and the
  // data word of the help panel's second button (-1 none); false when
  // there is no such action.
  virtual bool DomainActionHelp(int code, int* title, int* body, int* more_help) = 0;
  // A timed action turn ran out: the home realm's action turn ends.
  virtual void ForceEndActionTurn() = 0;
  // The player's action is over (an adventure taken as the action ended):
  // a further action when an allowance remains, else the next action turn.
  // Without realm actions nothing.
  virtual void AdvanceActionTurn() = 0;
  // Puts the computer realms' records of a new game in place.
  virtual void NewGameRecords() = 0;
  // A computer realm spends regency (in opposition to an action, in a
  // contest): what was taken, at most what the realm has; published with
  // the send flag. -1 when there is no realm subsystem (the game state then
  // takes what the realm has, up to the amount, itself).
  virtual int SpendNPCRegency(int realm, int amount, int send) = 0;
  // The text that names a computer realm's action (its last action, as the
  // status line shows it); 0 when there is no realm AI to name it.
  virtual int NPCActionText(int action) = 0;
};

class NullRealm final : public RealmService {
 public:
  bool DoNPCAdmin() override { return false; }
  int DoNPCAction() override { return -1; }
  int npc_move(int) override { return -1; }
  int CanEnterProvince(int, int, int) override { return -1; }
  void PushOthersAction(int, int, int, int, int) override {}
  int OthersActionTopRealm() override { return -1; }
  void EndOppositionWait() override {}
  bool OpenActionMenu(int) override { return false; }
  bool DomainActionHelp(int, int*, int*, int*) override { return false; }
  void ForceEndActionTurn() override {}
  int SpendNPCRegency(int, int, int) override { return -1; }
  void AdvanceActionTurn() override {}
  void NewGameRecords() override {}
  int NPCActionText(int action) override {
    (void)action;
    return 0;
  }
};

RealmService& realm_actions();
// Installs the realm subsystem (nullptr: NullRealm); returns the one before.
RealmService* set_realm_actions(RealmService* impl);
