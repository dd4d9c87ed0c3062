// The network session: the one object through which the game takes part
// in a network game of up to 8 machines. It owns the transport and the
// reliable layer (its base), the player slots and the realms the players
// hold, the start of a game (start data with the shared seeds, start mode),
// the game messages, the sync points, the battle message queue and the
// departure of players. Everything runs on the main thread.
//
// Every value a peer sends is checked before it is used; a message that
// fails is dropped, counted by its reason and logged. Messages only the
// master sends (claims granted, start data, start mode, told to leave) are
// taken from the master alone (the host until the start data names it).
//
// The 25 game messages' drops are counted by NetDrop reason. Sync points: only
// the master's GO releases one; a point is complete on the master once all
// arrived, before its GO goes out, and on the others as the GO is taken, so
// nothing sent after it is in it. A departed player's realm passes at the next
// completed sync point everywhere. AwaitingSync is set while a sync point
// looked at without waiting is incomplete. Beside it: battle_queue.h and
// mp_config.h ("MP.cfg").
#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "net/battle_queue.h"
#include "net/generic_multiplayer.h"
#include "net/mp_config.h"

constexpr int SHARED_SEED_COUNT = 100;
constexpr int SYNC_POINT_COUNT = 44;
constexpr int iMPS_SYNC_GO = 43;
// The sync point before the saved game's transfer: the master releases each
// joiner from it with a GO of its own just before its turn for the file.
constexpr int SYNC_POINT_TRANSFER = 5;
constexpr int NET_REALM_COUNT = 35;
constexpr int NO_REALM = 35;
constexpr int GAME_MESSAGE_HEAD = 10;

// Game message types.
enum GameMessageType : int {
  MSG_CHAT = 1,
  MSG_MAP_FIELD = 2,
  MSG_MAP_FIELD_QUERY = 4,
  MSG_PING = 6,
  MSG_BATTLE = 7,
  MSG_UNIT = 8,
  MSG_HOLDING = 9,
  MSG_ADMIN = 10,
  MSG_ALLIANCE = 11,
  MSG_REALM_CLAIM = 12,
  MSG_REALM_CLAIM_REQUEST = 13,
  MSG_LEAVE = 14,
  MSG_START_DATA = 15,
  MSG_REQUEST = 16,
  MSG_ANSWER = 17,
  MSG_DECISION = 18,
  MSG_REALM_CONTROL = 19,
  MSG_ADVENTURE_END = 20,
  MSG_VICTORY = 21,
  MSG_SYNC = 22,
  MSG_DONE = 23,
  MSG_START_MODE = 24,
  MSG_TOLD_TO_LEAVE = 25,
};

// Why a received game message was dropped.
enum class NetDrop : int {
  NotFromMaster,    // a type only the master sends, from someone else
  WrongSender,      // the payload names another player than the sender
  NoSlot,           // the sender holds no slot where one is needed
  BadRealm,         // a realm outside 0..34 (or realm 0 where one is needed)
  BadPlayer,        // a player id that holds no slot
  BadRegent,        // a regent value outside the regents
  BadUnit,          // unit index or record out of range
  BadHolding,       // holding index or record out of range
  BadMapField,      // table, field, index or value out of range
  BadSyncNumber,    // outside 0..43
  BadOptions,       // start data options, time limit or rules level
  BadRelation,      // relation level outside 0..5
  BadBattle,        // kind or sub-type of a battle message
  BadStartMode,     // neither 1 nor 2
  QueueFull,        // the battle queue holds 1000
  UnknownType,      // types 3, 5 and outside 1..25
  Count
};
const char* NetDropName(NetDrop d);

class MultiPlayer : public GenericMultiPlayer {
 public:
  MultiPlayer();
  ~MultiPlayer() override;

  // ---- lifecycle ----
  // Prepares a connection (reads "MP.cfg"); 0 unless idle or closed.
  int32_t InitPre(int32_t online);
  // Hosts a session on the transport's port; 1 when open.
  int32_t HostSession();
  // Joins the host at the address; 1 when admitted.
  int32_t JoinAddress(const host::NetAddress& address);
  // After hosting or joining: running (state 3).
  void StartSession();
  // The master: start data (with new shared seeds) and start mode; all:
  // sync 7. A joiner first waits for the start mode (up to wait_ms).
  int32_t SendStartData();
  int32_t SendStartMode();
  // Leaves or stops the game; 1 when closed afterwards.
  int32_t Finalize(int32_t quiet);
  void Reset();

  // ---- the per-frame poll ----
  int32_t SendLeave() override;
  int32_t HandleSpecialMessage(int type, uint32_t number) override;
  int32_t LookForMessages(int32_t handle_claims) override;
  void DrawSyncDot(int slot, uint32_t id, bool answered) override;
  void PingMyMaster();
  // A wait state: the cursor "WAITCURS" until the wait ends, then the cursor
  // shown before it ("DAGGER" on the realm map). Codes: 0 sending a message,
  // 1 waiting for a message, 2 waiting for joiners, 3 waiting for a file,
  // 4 sending a file, 16..58 sync point code - 16, 99 a user wait. Waits
  // nest (a send inside a sync wait); the cursor comes back when the
  // outermost one ends, and an end without a wait changes nothing.
  void StartWait(uint16_t code);
  void EndWait(uint16_t code);
  // The code of the innermost wait (-1 when none).
  int InnermostWait() const {
    return wait_depth_ > 0 ? wait_codes_[(wait_depth_ < kWaitDepth ? wait_depth_ : kWaitDepth) - 1] : -1;
  }
  int WaitDepth() const { return wait_depth_; }
  // "M n" at the game icon (n the players, this one too) while a network
  // game has another player.
  void DrawMultiPlayerMark(int x, int y);
  void CheckDepartedPlayers();
  void TellPlayerToLeave(uint32_t id);

  // ---- queries ----
  bool IsMultiPlayerGame() const;
  bool IsMultiPlayerMaster() const;
  bool IsMaster() const { return master_flag_ != 0; }
  int32_t CountPlayers() const { return transport_.OccupiedSlots(); }
  bool HasPlayer(uint32_t id) const { return transport_.SlotOf(id) >= 0; }
  int32_t RealmOfPlayer(uint32_t id) const;
  bool IsNetworkRealm(int realm) const;
  int32_t RealmPlayerId(int realm) const;
  uint32_t MyPlayerId() const { return transport_.MyId(); }
  uint32_t MasterId() const { return master_id_; }
  uint8_t State() const { return state_; }
  int32_t StartMode() const { return start_mode_; }
  void SetStartMode(int32_t mode) { start_mode_ = mode; }
  bool AllPlayersHaveRealms() const;
  MpConfig& Config() { return config_; }

  // ---- realm ownership ----
  // Claims realm r for this machine's player; 1 when it is now its own.
  int32_t DoMultiRealmStuff(int realm, int32_t regent_choice);

  // ---- game messages ----
  int32_t SendChatLine(const char* text, bool to_all);
  int32_t SendMapField(int32_t table, int32_t field, int32_t index, int32_t value, uint32_t destination);
  int32_t AskMapField(int32_t table, int32_t field, int32_t index);
  int32_t SendBattleMessage(int32_t sub_type, int32_t unit, int32_t a1, int32_t a2, int32_t a3, uint32_t destination);
  int32_t SendUnit(int32_t unit, const uint8_t record[14], uint32_t destination);
  int32_t SendHolding(int32_t holding, const uint8_t record[20], uint32_t destination);
  int32_t SendAlliance(int32_t realm, uint32_t destination);
  int32_t SendRequest(int32_t kind, const int32_t values[4], int32_t realm);
  int32_t SendAnswer(int32_t word, const int32_t values[4]);
  int32_t SendDecision(int32_t kind, const int32_t values[4], int32_t realm);
  int32_t SendAdventureEnd();
  int32_t SendVictory(int32_t home_realm);
  int32_t SendSyncTo(int32_t n, uint32_t id);
  int32_t SendSyncAll(int32_t n);
  int32_t SendDone();

  // The realm request record.
  struct RealmRequest {
    int32_t outgoing = 0;
    int32_t requested = 0;
    uint32_t requester = NO_PLAYER_ID;
    int32_t answered[MAX_SLOTS] = {};
    int32_t values[4] = {};
    int32_t incoming = 0;
    int32_t answers[MAX_SLOTS][4] = {};
    int32_t decision_kind = 0;
    int32_t decision[4] = {};
  };
  RealmRequest& Request() { return request_; }
  void ClearRequest(int part);
  int32_t GetRequestAnswer(int slot, int32_t out[4]) const;

  // ---- sync points and seeds ----
  void StartSync(int n);
  // 0 when complete (or no network game); without wait, the master's
  // number missing or a non-master's 2. A non-master leaves a point at the
  // master's second word naming it, or with go_releases at the GO alone:
  // the saved game's transfer, where the master releases one joiner at a
  // time, which then talks to the master only.
  int32_t CheckSync(int n, bool wait, bool panel, bool go_releases = false);
  int32_t GetSyncFlag(int n, int slot) const;
  void ClearSyncRow(int n);
  // The master sends the file (its saved game) to every joiner in slot
  // order, each released from sync point 5 by a GO of its own just before
  // its transfer (tried even when the GO's acknowledgement never came); a joiner that cannot have it is told to leave and the
  // others go on. 1 when every joiner has it.
  int32_t SendFile(const std::string& path);
  void StartRandSeed();
  void NextRandSeed(const char* source, int line);
  bool SeedsReceived() const { return seeds_received_; }
  int SeedIndex() const { return seed_index_; }
  const uint32_t* SharedSeeds() const { return seeds_; }
  // Completed sync points so far.
  uint64_t SyncsCompleted() const { return syncs_completed_; }
  // The realm the last sync wait waited for (0: several or none).
  int WaitedForRealm() const { return waited_realm_; }
  // Whether the last look at a sync point without waiting found it
  // incomplete (the frame that looked may rest until the next look).
  bool AwaitingSync() const { return awaiting_sync_; }

  // ---- battle queue ----
  BattleMessageQueue& Battles() { return battles_; }

  // ---- flags read by the game ----
  bool TakeAdventureEnd() {
    const bool f = adventure_end_;
    adventure_end_ = false;
    return f;
  }
  // Inventory changes of other machines (realm requests of kinds 4096 and
  // 4097) are kept in the order received, apart from the one request
  // record: several in one poll, or one while this machine waits for its
  // own request's answers, are all applied. The oldest {kind, four values}
  // is taken into out; false when none waits.
  bool TakeInventoryRequest(int32_t out[5]);
  static constexpr size_t MAX_INVENTORY_REQUESTS = 256;
  int32_t DoneFlag(int slot) const { return slot >= 0 && slot < MAX_SLOTS ? done_[slot] : 0; }
  int32_t ChatSendTo(int i) const { return i >= 0 && i < 9 ? chat_send_to_[i] : 0; }
  int32_t ChatHearFrom(int i) const { return i >= 0 && i < 9 ? chat_hear_from_[i] : 0; }
  void SetChatSendTo(int i, int32_t v) {
    if (i >= 0 && i < 9) chat_send_to_[i] = v;
  }
  void SetChatHearFrom(int i, int32_t v) {
    if (i >= 0 && i < 9) chat_hear_from_[i] = v;
  }

  // ---- what the game lends the session ----
  // Called in every wait: pumps the window, draws; false when the player
  // quits (the wait ends).
  std::function<bool()> wait_pump;
  // One frame of the game inside a sync wait, run after its status line so
  // that the chat box and the other panels are drawn while it waits.
  std::function<void()> idle_tick;
  // The clock the master's seeds start from (the network clock without it).
  std::function<uint32_t()> seed_clock;
  // Told of every completed sync point (master: all arrived; others: the GO).
  std::function<void(int n)> on_sync_complete;
  // Told when a player leaves (name, realm or 35) and when the game ends.
  std::function<void(const char* name, int realm)> on_player_left;
  std::function<void()> on_game_ended;
  // Told when a sync wait shows who is awaited (the status line's realm,
  // 0 for the others, and its last word); the realm map's status line
  // without it.
  std::function<void(int realm, int d)> on_sync_wait_shown;
  // Told of every player's dot drawn (slot, answered), the screen's or not.
  std::function<void(int slot, bool answered)> on_sync_dot;
  // Told of every stage a sync wait shows in verbose mode ("^cStart
  // CheckSync 3"), the screen's or not.
  std::function<void(const char* text)> on_sync_stage;
  // Told of every cursor a wait shows or gives back (tests); the game's
  // cursor changes only while the session changes the game.
  std::function<void(const char* cursor)> on_wait_cursor;
  // Whether received messages change the game state (tests of several
  // sessions in one process turn it off for all but one).
  bool apply_to_game = true;
  // Whether "MP.cfg" is written when a session starts and ends.
  bool keep_config = true;

  // Applies a wire message (header and game message of a type 1..25 and
  // its length) as the poll does once the reliable layer took it; 0 when it
  // is not one. For tests and fuzz targets, as is SetMasterFlag.
  int32_t InjectReceived(const uint8_t* wire, size_t size);
  void SetMasterFlag(bool master) { master_flag_ = master ? 1 : 0; }
  void SetMasterId(uint32_t id) { master_id_ = id; }

  // Dropped messages by reason.
  uint64_t Dropped(NetDrop d) const { return dropped_[static_cast<int>(d)]; }
  uint64_t DroppedTotal() const;

  // The poll's throttle (ms; 84, a tenth with fast waits).
  uint32_t PollInterval() const { return transport_.Wait(84); }

 private:
  // Writes the head of a game message into the send buffer; its payload.
  uint8_t* AllocGameMessage(int type);
  int32_t Send(int type, uint32_t destination, bool wants_ack);
  void HandleNetworkErrors();
  void Drop(NetDrop why, int type, uint32_t sender);
  // Handles a game message the reliable layer took (HandleSpecialMessage
  // notes whether it was dropped).
  int32_t HandleTaken(int type, uint32_t number);
  // Ends the game when a message parted it from its sender's; true then.
  bool EndWhenMessagesParted();
  bool FromMaster(uint32_t sender) const;
  // One wait step: pump, then sleep a little on the network clock; false
  // when the player quit.
  bool WaitStep(uint32_t ms);
  bool WaitsElsewhere(int n, int slot) const;
  bool EndWhenParted(int n, bool parted, uint64_t& since);
  bool GameGoneInWait();
  void SyncCompleted(int n);
  void ShowSyncWait(int realm, int d, bool waiting);
  // Gives every realm of a departed player to the computer.
  void ReleaseDeparted();
  void LearnDeparture(int slot);
  void HandleUnit(uint32_t sender);
  void HandleStartData(uint32_t sender);

  uint8_t state_ = 0;  // 0 idle, 1 opening, 2 closed, 3 running
  int32_t master_flag_ = 0;
  int32_t pending_master_ = 0;
  uint32_t master_id_ = NO_PLAYER_ID;
  int32_t start_mode_ = 0;
  MpConfig config_;
  bool config_read_ = false;  // by InitPre, in this run
  int32_t realm_player_ids_[NET_REALM_COUNT];
  struct Claim {
    int32_t pending = 0;
    int32_t regent = 0;
  } claims_[MAX_SLOTS];
  RealmRequest request_;
  int32_t chat_send_to_[9];
  int32_t chat_hear_from_[9];
  uint8_t sync_flags_[SYNC_POINT_COUNT][MAX_SLOTS] = {};
  uint32_t sync_numbers_[SYNC_POINT_COUNT][MAX_SLOTS] = {};
  struct SyncTimer {
    uint64_t stamp = 0;
    int32_t resends = 0;
  } sync_timers_[MAX_SLOTS];
  int32_t done_[MAX_SLOTS] = {};
  uint32_t seeds_[SHARED_SEED_COUNT] = {};
  int seed_index_ = 0;
  bool seeds_received_ = false;
  bool ping_enabled_ = false;
  uint64_t next_ping_ = 0;
  uint64_t next_poll_ = 0;
  bool adventure_end_ = false;
  std::deque<std::array<int32_t, 5>> inventory_requests_;
  bool game_was_running_ = false;
  // Departures: learned (chat line shown) and announced by the master
  // (released at the next completed sync point).
  bool departure_seen_[MAX_SLOTS] = {};
  uint32_t announced_[MAX_SLOTS];
  BattleMessageQueue battles_;
  uint64_t dropped_[static_cast<int>(NetDrop::Count)] = {};
  // Whether the message handled now was dropped (HandleSpecialMessage).
  bool dropped_here_ = false;
  uint64_t syncs_completed_ = 0;
  // The sync point a non-master waits in (-1: none), and the point its
  // master's GO completed while the wait was not looking (-1: none).
  int sync_waiting_ = -1;
  int go_taken_ = -1;
  // The realm a sync wait waits for (0: several or none).
  int waited_realm_ = 0;
  bool awaiting_sync_ = false;
  int in_poll_ = 0;
  // The open waits, innermost last, and the cursor shown before the first.
  static constexpr int kWaitDepth = 16;
  uint16_t wait_codes_[kWaitDepth] = {};
  int wait_depth_ = 0;
  char cursor_before_wait_[44] = "DAGGER";
  void ShowWaitCursor(const char* name);
};

// The one session of the program.
MultiPlayer& theMultiPlayer();
