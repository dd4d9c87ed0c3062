// Realm actions and the computer realms (the realm subsystem) as the game
// state calls them. NullRealm is the game without them: no realm falls out,
// no other player's action waits, no opposition wait to end.
#pragma once

class RealmService {
 public:
  virtual ~RealmService() = default;
  // Takes realms without provinces out of play.
  virtual void RemoveFallenRealms(int a, int b, int send) = 0;
  // Another player's action against the home realm.
  virtual void PushOthersAction(int sender, int kind, int v1, int v2, int v3) = 0;
  // The realm of the top entry of the others' action stack; -1 when empty.
  virtual int OthersActionTopRealm() = 0;
  // Ends the wait for opposition of the current action.
  virtual void EndOppositionWait() = 0;
};

class NullRealm : public RealmService {
 public:
  void RemoveFallenRealms(int, int, int) override {}
  void PushOthersAction(int, int, int, int, int) override {}
  int OthersActionTopRealm() override { return -1; }
  void EndOppositionWait() override {}
};

RealmService& realm_actions();
// Installs the realm subsystem (nullptr: NullRealm); returns the one before.
RealmService* set_realm_actions(RealmService* impl);
