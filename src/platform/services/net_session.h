// The network session as the rest of the game calls it: whether a network
// game runs, the game messages the game state sends and receives, the realm
// requests, the chat box and the session's start and end. NullNetSession is
// a single-player game: no network game, nothing sent, no request.
#pragma once
#include <cstdint>

struct UnitRecord;
struct HoldingRecord;

class NetSession {
 public:
  virtual ~NetSession() = default;
  // While a network game runs (on the master and on every other machine).
  virtual bool IsMultiPlayerGame() = 0;
  // As IsMultiPlayerGame, and this machine is the master.
  virtual bool IsMultiPlayerMaster() = 0;
  // While a network screen is up (the connection menus, the session list,
  // hosting, the lobby, the join wait, the set-up) or a session is being
  // opened or played: the realm map then plays no idle show.
  virtual bool InNetworkScreens() = 0;
  // True when the realm is held by a player of the running network game.
  virtual bool IsNetworkRealm(int realm) = 0;
  // Polls the transport and applies every received game message.
  virtual void LookForMessages() = 0;
  // The frame tick's keep-alive to the master.
  virtual void PingMyMaster() = 0;
  // Game message 2: a map field, to all players (channel 99) or one player.
  virtual int SendMapField(int32_t table, int32_t field, int32_t index, int32_t value, int32_t channel) = 0;
  // Game message 4: a field query to the master.
  virtual int AskMapField(int32_t table, int32_t field, int32_t index) = 0;
  // Game message 8: unit index and its 14-byte record, to every player.
  virtual void UnitMessage(int32_t unit, const UnitRecord& record, const char* tag) = 0;
  // Game message 9: a holding index and its 20-byte record, to every player.
  virtual void SendRealmAction(int32_t holding, const HoldingRecord& record) = 0;
  // Game message 16: a realm request to the player holding the realm.
  virtual void SendRequest(int32_t kind, int32_t v1, int32_t v2, int32_t v3, int32_t v4, int32_t realm) = 0;
  // The received realm request: its kind (0 none), values 1..4 and sender.
  virtual int32_t GetRequestKind() = 0;
  virtual int32_t GetRequestValue(int n) = 0;
  virtual int32_t GetRequestSender() = 0;
  // Clears the whole request record, or only its kind.
  virtual void ClearRequest() = 0;
  virtual void ClearRequestKind() = 0;
  // Opens the two-button panel that answers a request of kind 1.
  virtual void OpenRequestPanel() = 0;
  // The decision that answered the request (game message 18): its kind (0
  // none) and values 1..4; an adventure's decision names its holding as
  // value 2.
  virtual int32_t GetDecisionKind() = 0;
  virtual int32_t GetDecisionValue(int n) = 0;
  // A wait state with the wait cursor (99: the player waits for another
  // player), ended by EndWait, which gives the cursor back.
  virtual void StartWait(int point) = 0;
  virtual void EndWait() = 0;
  // The chat box (F3) and its size (F4); region handlers' results.
  virtual intptr_t OpenChatBox(intptr_t data) = 0;
  virtual intptr_t ToggleChatSize(intptr_t data) = 0;
  // The player-count mark at the game icon.
  virtual void DrawMultiPlayerMark(int x, int y) = 0;
  // The network game ends for this machine (quit).
  virtual void Finalize() = 0;
  // A network game starts with the chosen saved game; one whose game could
  // not be loaded ends.
  virtual void StartNetworkGame() = 0;
  virtual void StopNetworkGame() = 0;
  // A seed point: every machine re-seeds the run-time random numbers from
  // the next shared seed (source and line name the point in the log).
  virtual void NextRandSeed(const char* source, int line) = 0;
  // A numbered sync point of all players: begun and waited for.
  virtual void Sync(int point) = 0;
  // Whether the players asked to end the adventure; the request is taken.
  virtual bool TakeEndAdventureRequest() = 0;
  // A typed chat line to the players its send-to flags name (to: 0 as
  // they say); nothing is sent outside a network game.
  virtual void SendChatLine(const char* line, int to) = 0;
  // Tells the other players that this realm has won.
  virtual void SendVictory(int realm) = 0;
  // ---- the network session: sync points, seeds, realm claims, battles ----
  // A sync point begun, and waited for (wait) or looked at once: 0 when
  // complete; without wait, how many are missing (master) or 2 (others).
  virtual void StartSync(int point) = 0;
  virtual int CheckSync(int point, bool wait, bool panel) = 0;
  // Every machine re-seeds the run-time random numbers from the first
  // shared seed (the realm choice is confirmed).
  virtual void StartRandSeed() = 0;
  // Claims the realm for this machine's player; 1 when it is now its own.
  virtual int DoMultiRealmStuff(int realm, int regent_choice) = 0;
  virtual bool AllPlayersHaveRealms() = 0;
  // The roster of the players and their realms (the screens draw it).
  virtual void ShowPlayerRoster() = 0;
  // Game message 18: the decision on a request, to its addressees.
  virtual void SendDecision(int32_t kind, int32_t v1, int32_t v2, int32_t v3, int32_t v4, int32_t realm) = 0;
  // Game message 20: the adventure ends for everybody.
  virtual void SendAdventureEnd() = 0;
  // The other machines' players in the game.
  virtual int CountPlayers() = 0;
  // The player id holding the realm, -1 none.
  virtual int RealmPlayerId(int realm) = 0;
  // The realm a sync point waits for: the last player missing (master), the
  // master's (the others); 0 none.
  virtual int WaitedForRealm() = 0;
  // Whether this machine's own realm request waits for its answers.
  virtual bool OwnRequestPending() = 0;
  // The oldest inventory change another machine sent (realm request kind
  // 0x1000 or 0x1001 and its four values) into out; false when none waits.
  virtual bool TakeInventoryRequest(int32_t out[5]) = 0;
  // Game message 7 and the received ones: queued until taken by kind,
  // sub-type (and unit); 1 when one was taken into out (six words).
  virtual void SendBattleMessage(int32_t sub_type, int32_t unit, int32_t a1, int32_t a2, int32_t a3,
                                 int32_t destination) = 0;
  virtual int TakeBattleMessage(int32_t sub_type, int32_t out[6]) = 0;
  virtual int TakeUnitBattleMessage(int32_t sub_type, int32_t unit, int32_t out[6]) = 0;
  virtual void ClearBattleMessageQueue() = 0;
  // ---- field battles ----
  // Whether the player is still in the game (the null session has none).
  virtual bool HasPlayer(int32_t player) = 0;
  // The player who sent the battle message taken last; -1 when none.
  virtual int32_t LastBattleMessageSender() = 0;
};

class NullNetSession final : public NetSession {
 public:
  void NextRandSeed(const char*, int) override {}
  bool IsMultiPlayerGame() override { return false; }
  bool IsMultiPlayerMaster() override { return false; }
  bool InNetworkScreens() override { return false; }
  bool IsNetworkRealm(int) override { return false; }
  void LookForMessages() override {}
  void PingMyMaster() override {}
  int SendMapField(int32_t, int32_t, int32_t, int32_t, int32_t) override { return 0; }
  int AskMapField(int32_t, int32_t, int32_t) override { return 0; }
  void UnitMessage(int32_t, const UnitRecord&, const char*) override {}
  void SendRealmAction(int32_t, const HoldingRecord&) override {}
  void SendRequest(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override {}
  int32_t GetRequestKind() override { return 0; }
  int32_t GetRequestValue(int) override { return 0; }
  int32_t GetRequestSender() override { return 0; }
  void ClearRequest() override {}
  void ClearRequestKind() override {}
  void OpenRequestPanel() override {}
  int32_t GetDecisionKind() override { return 0; }
  int32_t GetDecisionValue(int) override { return 0; }
  void StartWait(int) override {}
  void EndWait() override {}
  intptr_t OpenChatBox(intptr_t) override { return 0; }
  intptr_t ToggleChatSize(intptr_t) override { return 0; }
  void DrawMultiPlayerMark(int, int) override {}
  void Finalize() override {}
  void StartNetworkGame() override {}
  void StopNetworkGame() override {}
  void Sync(int point) override {}
  bool TakeEndAdventureRequest() override { return false; }
  void SendChatLine(const char* line, int to) override {}
  void SendVictory(int realm) override {}
  void StartSync(int point) override {}
  int CheckSync(int point, bool wait, bool panel) override { return 0; }
  void StartRandSeed() override {}
  int DoMultiRealmStuff(int realm, int regent_choice) override { return 1; }
  bool AllPlayersHaveRealms() override { return true; }
  void ShowPlayerRoster() override {}
  void SendDecision(int32_t kind, int32_t v1, int32_t v2, int32_t v3, int32_t v4, int32_t realm) override {}
  void SendAdventureEnd() override {}
  int CountPlayers() override { return 0; }
  int RealmPlayerId(int realm) override { return -1; }
  int WaitedForRealm() override { return 0; }
  bool OwnRequestPending() override { return false; }
  bool TakeInventoryRequest(int32_t out[5]) override { return false; }
  void SendBattleMessage(int32_t sub_type, int32_t unit, int32_t a1, int32_t a2, int32_t a3,
                         int32_t destination) override {}
  int TakeBattleMessage(int32_t sub_type, int32_t out[6]) override { return 0; }
  int TakeUnitBattleMessage(int32_t sub_type, int32_t unit, int32_t out[6]) override { return 0; }
  void ClearBattleMessageQueue() override {}
  bool HasPlayer(int32_t player) override { return false; }
  int32_t LastBattleMessageSender() override { return -1; }
};

NetSession& net_session();
// Installs the network session (nullptr: NullNetSession); returns the one before.
NetSession* set_net_session(NetSession* impl);
