// The network session as the rest of the game reaches it: NetSession over
// theMultiPlayer. The shell installs it.
//
// The game state's sync points (SyncNetworkGame) meet through it; the multiplayer
// screens reach the front end through network_screen_hooks() (save_menus.h) and
// the chat panel through chat_options_network() (text_entry.h), which
// InstallMultiPlayerScreens sets.
#pragma once
#include "platform/services/net_session.h"

// A forward declaration is enough because the class holds only a reference; users of this header
// are spared the whole session header.
class MultiPlayer;

// Adapter between the game's NetSession interface and a MultiPlayer. It keeps no state beyond the
// reference, so two adapters over the same session would show the same requests, waits and battle
// messages.
class MultiPlayerNetSession : public NetSession {
 public:
  // The session is borrowed, not owned, and must outlive this object.
  explicit MultiPlayerNetSession(MultiPlayer& mp) : mp_(mp) {}
  bool IsMultiPlayerGame() override;
  bool IsMultiPlayerMaster() override;
  bool InNetworkScreens() override;
  bool IsNetworkRealm(int realm) override;
  void LookForMessages() override;
  void PingMyMaster() override;
  // channel is a player id, or 99 or a negative number for everyone; SendBattleMessage reads its
  // destination the same way.
  int SendMapField(int32_t table, int32_t field, int32_t index, int32_t value, int32_t channel) override;
  int AskMapField(int32_t table, int32_t field, int32_t index) override;
  void UnitMessage(int32_t unit, const UnitRecord& record, const char* tag) override;
  void SendRealmAction(int32_t holding, const HoldingRecord& record) override;
  void SendRequest(int32_t kind, int32_t v1, int32_t v2, int32_t v3, int32_t v4, int32_t realm) override;
  int32_t GetRequestKind() override;
  // n runs from 1 to 4, here and in GetDecisionValue; other values give 0.
  int32_t GetRequestValue(int n) override;
  int32_t GetRequestSender() override;
  void ClearRequest() override;
  void ClearRequestKind() override;
  void OpenRequestPanel() override;
  int32_t GetDecisionKind() override;
  int32_t GetDecisionValue(int n) override;
  void StartWait(int point) override;
  // Ends the innermost wait, so calls must pair with StartWait in nested order.
  void EndWait() override;
  intptr_t OpenChatBox(intptr_t data) override;
  intptr_t ToggleChatSize(intptr_t data) override;
  void DrawMultiPlayerMark(int x, int y) override;
  void Finalize() override;
  void StartNetworkGame() override;
  void StopNetworkGame() override;
  void NextRandSeed(const char* source, int line) override;
  // Blocks until the point completes or the wait ends otherwise; use StartSync with CheckSync to
  // look without waiting.
  void Sync(int point) override;
  bool TakeEndAdventureRequest() override;
  void SendChatLine(const char* line, int to) override;
  void SendVictory(int realm) override;
  void StartSync(int point) override;
  int CheckSync(int point, bool wait, bool panel) override;
  void StartRandSeed() override;
  int DoMultiRealmStuff(int realm, int regent_choice) override;
  bool AllPlayersHaveRealms() override;
  void ShowPlayerRoster() override;
  void SendDecision(int32_t kind, int32_t v1, int32_t v2, int32_t v3, int32_t v4, int32_t realm) override;
  void SendAdventureEnd() override;
  int CountPlayers() override;
  int RealmPlayerId(int realm) override;
  int WaitedForRealm() override;
  bool OwnRequestPending() override;
  // Takes the oldest entry, so call it until it returns false to apply them all in order.
  bool TakeInventoryRequest(int32_t out[5]) override;
  void SendBattleMessage(int32_t sub_type, int32_t unit, int32_t a1, int32_t a2, int32_t a3,
                         int32_t destination) override;
  // Both Take calls remove what they return; out receives kind, sub-type, unit and three
  // arguments.
  int TakeBattleMessage(int32_t sub_type, int32_t out[6]) override;
  int TakeUnitBattleMessage(int32_t sub_type, int32_t unit, int32_t out[6]) override;
  void ClearBattleMessageQueue() override;
  // ---- field battles ----
  bool HasPlayer(int32_t player) override;
  // A player id, not a realm.
  int32_t LastBattleMessageSender() override;

 private:
  // Being a reference, it cannot be pointed at another session later.
  MultiPlayer& mp_;
};
