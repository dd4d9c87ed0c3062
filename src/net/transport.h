// The transport under the network session: the 8 player slots, the session
// description, provider and session lists, and the sending and receiving of
// wire messages with acknowledgements. Connection kind 0 runs over UDP/IPv4:
// one machine hosts on a known port, joiners find it by a search and send
// everything through it; kind 2 (an online service that delivers on its own,
// player 0 the master) keeps its branches and runs on a fixed peer list.
// TransferNetworkModule adds file transfer.
//
// The pad byte of a joiner's message tells the host where to pass it on.
// Endpoints come from a DatagramOpener: UDP by default, the test network
// (host/net/test_network.h) in tests.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/net/datagrams.h"
#include "net/wire.h"

enum NetResult : int32_t {
  NET_OK = 0,
  NET_LOAD_FAILED = 1,
  NET_EXPORT_MISSING = 2,
  NET_NOT_HERE = 3,  // no send buffer; an operation the connection kind lacks
  NET_NO_PROVIDER = 4,
  NET_CREATE_FAILED = 5,
  NET_OPEN_FAILED = 6,
  NET_NO_SESSION = 7,
  NET_CONNECT_FAILED = 8,
  NET_NO_PLAYERS = 9,
  NET_NOT_CONNECTED = 10,
  NET_CONNECTION_LOST = 11,
  NET_NO_INTERFACE = 14,
  NET_PLAYER_FAILED = 15,
  NET_NOTHING = 16,
  NET_CHECKSUM = 19,
  NET_SESSION_LOST = 20,
  NET_QUIT = 21,
};

constexpr int MAX_SLOTS = 8;
constexpr int MAX_PROVIDERS = 15;
constexpr int MAX_SESSIONS = 20;
// PollPlayerCount's answer once the session is full.
constexpr int32_t SESSION_FULL = 123;
// The UDP port a host listens on first (DV_NET_PORT sets another).
constexpr uint16_t DEFAULT_NET_PORT = 47625;
constexpr int NET_PORT_RANGE = 8;
constexpr float GAME_VERSION = 1.25f;

struct PlayerSlot {
  uint32_t id = NO_PLAYER_ID;
  int32_t departed = 0;
  uint32_t departed_id = NO_PLAYER_ID;
  // A joiner's count of the host's player lists in a row that left this
  // player out (see the keep-alive in HandleOwn).
  int32_t roster_misses = 0;
};

struct SessionDescription {
  char name[32] = {};
  uint16_t max_players = 2;
  uint32_t user[4] = {};
};

struct SessionEntry {
  SessionDescription desc;
  host::NetAddress address;
};

// Callback of the listings: (data, name, index or id, 0); non-zero goes on.
using NetEnumCallback = int32_t (*)(void* data, const char* name, int32_t index, int32_t flags);
using TransferProgress = void (*)(int32_t block, int32_t count);

// Opens the datagram endpoints of the transport (tests give the test
// network's; the default opens UDP sockets).
using DatagramOpener = std::function<std::unique_ptr<host::Datagrams>(uint32_t ip, uint16_t port, bool broadcast)>;

// The network hooks: DV_NET_PORT (the host's first port), DV_NET_FAST
// (every network wait a tenth, the departure time-out a third) and
// DV_NET_DEPART_MS (how long a silent player is kept, 1000..600000 ms;
// 0 when unset or out of range: the time-out DV_NET_FAST chooses).
uint16_t NetPortFromEnvironment();
bool NetFastFromEnvironment();
uint32_t NetDepartureFromEnvironment();

class PlatformNetworkModule {
 public:
  PlatformNetworkModule();
  virtual ~PlatformNetworkModule();
  PlatformNetworkModule(const PlatformNetworkModule&) = delete;
  PlatformNetworkModule& operator=(const PlatformNetworkModule&) = delete;

  virtual void Close();
  // Hosts a session (kind 0) or connects to the service (kind 2).
  virtual int32_t Open(const char* player_name);
  virtual int32_t EnumProviders(NetEnumCallback callback, void* data);
  virtual int32_t EnumSessions(NetEnumCallback callback, void* data);
  // The same search without waiting for it: StartSessionSearch asks, and
  // each SessionSearchStep takes the answers come in so far without
  // waiting; it returns true while the search runs. Until the search ends
  // the sessions listed are those of the search before.
  int32_t StartSessionSearch();
  bool SessionSearchStep();
  bool SessionSearchRunning() const { return search_pass_ >= 0; }
  virtual int32_t EnumPlayers(NetEnumCallback callback, void* data);
  virtual int32_t RefreshPlayerCount();
  virtual int32_t CloseSessionToJoiners();
  virtual int32_t GetMyPlayerId(uint32_t* out);
  virtual int32_t GetPlayerId(uint32_t* out, int slot);
  virtual SessionDescription& SessionDesc() { return desc_; }
  virtual int32_t IsSlotDeparted(int slot);
  virtual uint32_t DepartedIdOfSlot(int slot);
  virtual void ForgetDeparted(int slot);
  // Whether the last session a search reported is a dial-up one (its name
  // begins with "Dial"); the session scales its timing for it.
  virtual int32_t IsDialSession() { return dial_up_; }
  virtual int32_t LoadTransport(uint8_t kind);
  virtual int32_t JoinSession(int index, const char* player_name);
  // Joins the host at a known address (what JoinSession does with the
  // session listed at the index).
  int32_t JoinAddress(const host::NetAddress& address, const char* player_name);
  virtual int32_t ReceiveAny(NetMessageHeader* out);
  virtual void SetSessionGuid(int which) { guid_ = which; }
  virtual int32_t SendMessage(uint32_t destination, uint8_t type, const uint8_t* payload, uint16_t length,
                              uint32_t number, uint32_t ack_wait_ms, uint8_t tries);
  virtual int32_t SelectProvider(int index);
  virtual int32_t WaitForPlayer(uint32_t ms);
  virtual int32_t PollPlayerCount();
  virtual void OnError(int32_t code) {}
  // The acknowledgements of the message this machine waits for now (the
  // innermost of those begun below): NoteAck marks the player's, 1 when
  // every occupied slot has acknowledged; IsAcked tells the slot's.
  virtual int32_t NoteAck(uint32_t id);
  virtual int32_t IsAcked(int slot);
  // A message of this machine that waits for acknowledgements over several
  // sends (its resends carry the same number): an ACK is noted as it
  // arrives, whatever wait or poll takes it from the inbox, so that one
  // coming after a send's own wait still counts for the next resend. Sends
  // may nest (a message handled while one waits sends its own); each ends
  // its own.
  void BeginAwaitingAcks(uint32_t number);
  void EndAwaitingAcks(uint32_t number);

  // Receives (mode 1) or peeks (mode 0) the next wire message into the
  // current-message buffer: 0, 16 nothing, 19 damaged, 10, 11.
  int32_t ReceiveMessages(uint32_t timeout_ms, int mode, int acknowledge);

  // Slot bookkeeping.
  void AddPlayer(uint32_t id, const char* name = nullptr);
  void MarkDeparted(uint32_t id);
  int SlotOf(uint32_t id) const;
  int OccupiedSlots() const;
  const PlayerSlot& Slot(int s) const { return slots_[s]; }
  const char* SlotName(int s) const { return slot_names_[s]; }
  uint32_t MyId() const { return own_id_; }
  uint32_t HostId() const { return host_id_; }
  bool IsHost() const { return host_flag_ != 0; }
  uint8_t Kind() const { return kind_; }
  int ProviderCount() const { return provider_count_; }
  int SessionCount() const { return session_count_; }
  const SessionEntry& Session(int i) const { return sessions_[i]; }

  // The current-message buffer (the last accepted wire message).
  const uint8_t* Current() const { return cur_; }
  // The transport's recorded error (NetResult), read and cleared by the session.
  int32_t last_error = 0;
  // Datagrams refused: wrong size or length, a stranger, a forged sender.
  uint64_t dropped_datagrams = 0;

  // Set-up: where endpoints come from, the first port, fast waits.
  void SetOpener(DatagramOpener opener) { opener_ = std::move(opener); }
  void SetPort(uint16_t port) { port_ = port; }
  void SetFast(bool fast) { fast_ = fast; }
  bool Fast() const { return fast_; }
  // Scales a wait of the session (ms) for DV_NET_FAST.
  uint32_t Wait(uint32_t ms) const { return fast_ ? (ms + 9) / 10 : ms; }
  // How long a player may stay silent before it counts as departed.
  uint32_t DepartureMs() const { return departure_ms_ ? departure_ms_ : fast_ ? 5000 : 15000; }
  // The address the host listens on (after Open).
  host::NetAddress ListenAddress() const;
  // Kind 2 without the service: own player number and the others' numbers
  // and addresses (the test network stands in for the service).
  int32_t OpenServicePeers(uint32_t own_number, const std::vector<std::pair<uint32_t, host::NetAddress>>& peers);
  // Told when a player takes a slot (the session forgets the slot's old
  // message numbers).
  std::function<void(int slot)> on_player_added;
  // Asked before a game message (wire types 1..199) is acknowledged: false
  // when the session refuses it, which then stays unacknowledged. Unset:
  // every one is acknowledged.
  std::function<bool(const uint8_t* wire)> acknowledges;
  // The network clock (ms) of the transport's endpoint, or the monotonic one.
  uint64_t Now();
  // Waits on the network clock, servicing the transport.
  void Sleep(uint32_t ms);

 protected:
  struct Entry {
    uint8_t data[MAX_NETBUFF];
    uint16_t size = 0;
    bool damaged = false;
    bool acked = false;
    uint32_t from = NO_PLAYER_ID;
  };
  // Keep-alives, departures, the game's timers.
  void Service();
  // Takes one datagram (waiting until the deadline) and files it; false
  // when none came.
  bool Pump(uint64_t deadline);
  void File(const uint8_t* buf, int size, const host::NetAddress& from);
  void HandleOwn(const uint8_t* buf, size_t size, const host::NetAddress& from);
  bool SendWire(uint32_t destination, const uint8_t* buf, size_t size);
  bool SendOwn(const host::NetAddress& to, uint8_t type, const uint8_t* payload, uint16_t length);
  void SendAck(uint32_t to, uint32_t number);
  // Whether a received message that asks for an ACK gets one (see
  // acknowledges).
  bool Acknowledged(const uint8_t* wire) const;
  void Deliver(const uint8_t* buf, size_t size, uint32_t from, bool damaged);
  [[nodiscard]] bool OpenSocket(uint16_t first_port, int tries, bool broadcast);
  void ResetSession();

  uint8_t rx_[MAX_NETBUFF] = {};
  uint8_t tx_[MAX_NETBUFF] = {};
  uint8_t cur_[MAX_NETBUFF] = {};
  std::deque<Entry> inbox_;

  uint8_t kind_ = 0;
  bool loaded_ = false;
  int guid_ = 0;
  char player_name_[256] = {};
  int32_t host_flag_ = 0;
  int32_t player_number_ = 0;
  uint32_t own_id_ = NO_PLAYER_ID;
  int32_t dial_up_ = 0;
  SessionDescription desc_;
  PlayerSlot slots_[MAX_SLOTS];
  char slot_names_[MAX_SLOTS][20] = {};
  struct Awaited {
    uint32_t number = 0;
    int32_t acked[MAX_SLOTS] = {};
  };
  std::vector<Awaited> awaited_;  // the innermost last
  Awaited* AwaitedFor(uint32_t number);
  // An arriving ACK of one of the awaited messages.
  void NoteAckOf(uint32_t number, uint32_t from);
  bool AllAcked(const Awaited& a) const;
  int provider_count_ = 0;
  int provider_ = -1;
  int session_count_ = 0;
  SessionEntry sessions_[MAX_SESSIONS];
  // The running search: its pass (-1 none; the second asks again), the end
  // of the pass and the sessions found so far.
  int search_pass_ = -1;
  uint64_t search_deadline_ = 0;
  int found_count_ = 0;
  SessionEntry found_[MAX_SESSIONS];
  void AskForSessions();

  // UDP session state.
  DatagramOpener opener_;
  std::unique_ptr<host::Datagrams> sock_;
  uint16_t port_;
  bool fast_;
  uint32_t departure_ms_;
  bool open_to_joiners_ = false;
  bool session_lost_ = false;
  uint32_t search_nonce_ = 0;
  host::NetAddress host_addr_;
  uint64_t host_heard_ = 0;
  struct Peer {
    uint32_t id = NO_PLAYER_ID;
    host::NetAddress address;
    uint64_t heard = 0;
    char name[20] = {};
  };
  std::vector<Peer> peers_;  // host: the joiners; kind 2: every other player
  uint64_t next_keep_alive_ = 0;
  // When Service last ran: a longer gap is time this machine was not
  // listening (a long step of its own), which is not the others' silence.
  uint64_t last_service_ = 0;
  uint32_t host_id_ = NO_PLAYER_ID;
  uint32_t id_base_ = 0;
  int join_state_ = 0;  // 1 asked, 2 welcomed, 3 refused
  // A joiner's last list of the players from the host.
  uint32_t roster_[MAX_SLOTS] = {};
  int roster_count_ = 0;
  int32_t AwaitAcks(uint32_t destination, uint32_t number, uint64_t deadline);
  uint8_t Route(uint32_t destination) const;
  Peer* PeerAt(const host::NetAddress& a);
  Peer* PeerWithId(uint32_t id);
  void SendRoster();
  void DropPeer(uint32_t id);
};

// The wait for one message's acknowledgements over the scope (begun and
// ended on the module; nothing when not active).
class AckWait {
 public:
  AckWait(PlatformNetworkModule& module, uint32_t number, bool active)
      : module_(active ? &module : nullptr), number_(number) {
    if (module_) module_->BeginAwaitingAcks(number_);
  }
  ~AckWait() {
    if (module_) module_->EndAwaitingAcks(number_);
  }
  AckWait(const AckWait&) = delete;
  AckWait& operator=(const AckWait&) = delete;

 private:
  PlatformNetworkModule* module_;
  uint32_t number_;
};

class TransferNetworkModule : public PlatformNetworkModule {
 public:
  TransferNetworkModule();
  ~TransferNetworkModule() override;

  virtual int32_t GetSyncFlag(int sync, int slot);
  virtual uint32_t GetSyncMsgNum(int sync, int slot);
  virtual void RecordSync(const uint8_t* wire);
  virtual void ClearSyncRow(int row);
  // Receives until the message is not an ACK; copies all 512 bytes out.
  virtual int32_t ReceiveOne(uint8_t* out, uint32_t timeout_ms, int mode, int acknowledge);
  // Receives a file from the peer into a new temporary file "fx_XXXXXX" in
  // folder; its name goes to name_out. 1 when whole.
  virtual int32_t ReceiveFile(uint32_t peer, std::string* name_out, uint32_t request_wait_ms,
                              const std::string& folder = ".");
  virtual int32_t SendFile(uint32_t peer, const std::string& path, uint32_t size_number);
  virtual void SetProgress(TransferProgress callback) { progress_ = callback; }
  TransferProgress Progress() const { return progress_; }
  virtual void SetAckTimeout(uint32_t ms) { file_ack_wait_ = ms; }
  uint32_t AckTimeout() const { return file_ack_wait_; }
  // How long one step of a transfer (a message until its acknowledgement,
  // or the wait for the peer's next message) may take before the transfer
  // gives up, however short the ACK wait; the message is sent again after
  // each ACK wait meanwhile. 0 (the default): a step gives up after its
  // ACK wait times ten tries, and a wait for the peer after 15 s.
  void SetStepPatience(uint32_t ms) { step_patience_ = ms; }
  // A file request the session's poll took outside a transfer: a receiver
  // released while its sender still waited for something else (the GO's
  // acknowledgement) asks once and then waits for the size. The sender's
  // next wait for a request from that player takes it, for as long as the
  // receiver waits.
  void NoteFileRequest(uint32_t from);

  // The largest file taken (16 MiB).
  static constexpr uint32_t MAX_FILE_SIZE = 16u << 20;

 private:
  // Waits for a transfer message of the type from the peer; other
  // transfer messages of the peer are acknowledged and dropped, SYNC
  // messages recorded, other messages kept for the session.
  bool WaitFor(uint8_t type, uint32_t ms, Entry* out);
  // Sends a transfer message to the peer until it is acknowledged (see
  // SetStepPatience).
  int32_t SendStep(uint8_t type, const uint8_t* payload, uint16_t length, uint32_t number, uint32_t ack_wait_ms);
  void CloseFile();

  uint32_t file_size_ = 0;
  uint32_t block_count_ = 0;
  uint8_t block_[MAX_NET_PAYLOAD] = {};
  uint32_t file_ack_wait_ = 3000;
  uint32_t step_patience_ = 0;
  int fd_ = -1;
  uint32_t peer_ = NO_PLAYER_ID;
  uint32_t noted_request_from_ = NO_PLAYER_ID;
  uint64_t noted_request_at_ = 0;
  TransferProgress progress_ = nullptr;
  uint8_t sync_flags_[44][MAX_SLOTS] = {};
  uint32_t sync_numbers_[44][MAX_SLOTS] = {};
};
