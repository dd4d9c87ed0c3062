/*
 * Runs a game session over UDP in which joiners talk to the host alone and the host relays between
 * them; with kind 2 the peers are given and reached directly. Pump reads a datagram and File
 * passes it to HandleOwn, which keeps the session's state, or to Deliver, which queues it in
 * inbox_ for ReceiveMessages. SendMessage builds in tx_ and lets AwaitAcks pump until the answers
 * are in. Service sends keep-alives and finds silent players, so the loops that call it must run
 * often. LoadTransport, EnumProviders and SelectProvider come before Open or a search and join.
 */
#include "net/transport.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/bytes.h"
#include "platform/log.h"
#include "platform/timers.h"

namespace {

const char* const kProviderNames[] = {"Local network (UDP)", "This machine (UDP loopback)"};
constexpr int kLoopbackProvider = 1;
// Messages held for the session, and those an ACK wait sets aside for it.
constexpr size_t kInboxLimit = 128;
// Half of the inbox: messages set aside during a wait cannot fill it alone, so new ones still find
// room.
constexpr size_t kSetAsideLimit = 64;

// Fills all of dst, cutting src to cap - 1 bytes, so the result is zero-terminated and carries no
// old bytes into a message. A null src gives an empty name.
void copy_name(char* dst, size_t cap, const char* src) {
  std::memset(dst, 0, cap);
  if (src) std::memcpy(dst, src, strnlen(src, cap - 1));
}

// A player's name from the wire, as text: no control characters and no
// drawing codes.
void copy_wire_name(char* dst, size_t cap, const char* src) {
  copy_name(dst, cap, src);
  for (char* c = dst; *c; ++c)
    if (*c == '^' || static_cast<unsigned char>(*c) < 32 || static_cast<unsigned char>(*c) == 127) *c = ' ';
}

// Mixes the clock, the process id and a call counter; the counter gives two calls in the same
// millisecond different input.
uint32_t fresh_random() {
  static uint32_t counter = 0;
  uint64_t x = host::monotonic_ms() * 0x9E3779B97F4A7C15ull ^ (static_cast<uint64_t>(::getpid()) << 20) ^
               (++counter * 0xBF58476D1CE4E5B9ull);
  x ^= x >> 31;
  x *= 0x94D049BB133111EBull;
  x ^= x >> 29;
  return static_cast<uint32_t>(x);
}

void log_drop(const char* why, const host::NetAddress& from) {
  if (fVerbose) LogLineF("PlatformNetworkModule - dropped a datagram from %s: %s", host::format_address(from).c_str(), why);
}

}  // namespace

uint16_t NetPortFromEnvironment() {
  const char* v = std::getenv("DV_NET_PORT");
  if (v && *v) {
    const long p = std::strtol(v, nullptr, 10);
    // OpenSocket and AskForSessions count up from this port, so the upper limit keeps the whole
    // range within 65535. Text that is no number parses as 0 and falls to the default.
    if (p > 0 && p <= 65535 - NET_PORT_RANGE) return static_cast<uint16_t>(p);
  }
  return DEFAULT_NET_PORT;
}

bool NetFastFromEnvironment() {
  const char* v = std::getenv("DV_NET_FAST");
  return v && *v && std::strcmp(v, "0") != 0;
}

uint32_t NetDepartureFromEnvironment() {
  const char* v = std::getenv("DV_NET_DEPART_MS");
  if (v && *v) {
    const long ms = std::strtol(v, nullptr, 10);
    if (ms >= 1000 && ms <= 600000) return static_cast<uint32_t>(ms);
  }
  return 0;
}

PlatformNetworkModule::PlatformNetworkModule()
    : port_(NetPortFromEnvironment()), fast_(NetFastFromEnvironment()), departure_ms_(NetDepartureFromEnvironment()) {
  opener_ = [](uint32_t ip, uint16_t port, bool broadcast) {
    std::string error;
    auto d = host::open_udp(ip, port, broadcast, &error);
    if (!d && fVerbose) LogLineF("PlatformNetworkModule - %s", error.c_str());
    return d;
  };
}

PlatformNetworkModule::~PlatformNetworkModule() { Close(); }

// While a socket is open its own clock is used, so the deadlines computed here and handed to the
// socket come from one clock.
uint64_t PlatformNetworkModule::Now() { return sock_ ? sock_->now_ms() : host::monotonic_ms(); }

// Keeps the session alive while it waits, as Service and Pump go on running. With a full inbox it
// stops reading, since Deliver would throw away what came in.
void PlatformNetworkModule::Sleep(uint32_t ms) {
  if (!sock_) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return;
  }
  const uint64_t deadline = Now() + ms;
  while (Now() < deadline) {
    Service();
    if (inbox_.size() >= kInboxLimit) {
      sock_->wait_until(deadline);
      break;
    }
    Pump(deadline);
  }
}

host::NetAddress PlatformNetworkModule::ListenAddress() const { return sock_ ? sock_->local() : host::NetAddress{}; }

void PlatformNetworkModule::ResetSession() {
  sock_.reset();
  inbox_.clear();
  peers_.clear();
  last_service_ = 0;
  own_id_ = NO_PLAYER_ID;
  host_id_ = NO_PLAYER_ID;
  player_number_ = 0;
  host_flag_ = 0;
  std::memset(desc_.name, 0, sizeof desc_.name);
  desc_.max_players = 2;
  for (int s = 0; s < MAX_SLOTS; ++s) {
    slots_[s] = PlayerSlot{};
    std::memset(slot_names_[s], 0, sizeof slot_names_[s]);
  }
  awaited_.clear();
  roster_count_ = 0;
  open_to_joiners_ = false;
  session_lost_ = false;
  join_state_ = 0;
  host_addr_ = {};
  search_pass_ = -1;
  found_count_ = 0;
}

// Sends one unacknowledged note, the host to its peers and a joiner to the host. It has to go out
// before ResetSession drops the socket and the addresses. The host's own id in the note makes its
// joiners set session_lost_.
void PlatformNetworkModule::Close() {
  if (sock_ && own_id_ != NO_PLAYER_ID && kind_ == 0) {
    // Leaving: the others learn it at once instead of after the time-out.
    uint8_t p[4];
    dv::put_le32(p, own_id_);
    if (host_flag_) {
      for (const Peer& peer : peers_) SendOwn(peer.address, WIRE_PLAYER_DELETED, p, 4);
    } else if (join_state_ == 2) {
      SendOwn(host_addr_, WIRE_PLAYER_DELETED, p, 4);
    }
  }
  ResetSession();
}

int32_t PlatformNetworkModule::LoadTransport(uint8_t kind) {
  kind_ = kind;
  loaded_ = true;
  return NET_OK;
}

// Tries consecutive ports until one opens: first_port 5000 with 3 tries means 5000, 5001 and 5002.
// Port 0 stays 0 on each try and lets the system choose.
bool PlatformNetworkModule::OpenSocket(uint16_t first_port, int tries, bool broadcast) {
  sock_.reset();
  const uint32_t ip = provider_ == kLoopbackProvider ? host::kLoopbackIp : host::kAnyIp;
  for (int k = 0; k < tries && !sock_; ++k) {
    const uint16_t port = first_port == 0 ? 0 : static_cast<uint16_t>(first_port + k);
    sock_ = opener_(ip, port, broadcast);
  }
  return sock_ != nullptr;
}

int32_t PlatformNetworkModule::Open(const char* player_name) {
  if (!loaded_) return NET_LOAD_FAILED;
  if (kind_ == 2) return NET_CREATE_FAILED;  // no online service here
  if (provider_ < 0) return NET_NO_INTERFACE;
  // The caller put the session's name, players and values in the
  // description before opening.
  const SessionDescription wanted = desc_;
  // Clears the name and the player limit in desc_, hence the copy that is put back after it.
  ResetSession();
  desc_ = wanted;
  if (!OpenSocket(port_, NET_PORT_RANGE, false)) return NET_CREATE_FAILED;
  char session[32];
  copy_name(session, sizeof session, wanted.name);
  // Keeps the name within the 32 bytes that HandleOwn copies: 26 characters, one more byte, 4 for
  // a version such as 1.25 and the final zero.
  std::snprintf(desc_.name, sizeof desc_.name, "%.26s%c%3.2f", session, static_cast<char>(134), GAME_VERSION);
  // Ids in one session differ in the low byte alone: with a base of 0x5A3C1200 the host is
  // 0x5A3C1201 and the first joiner 0x5A3C1202. Route and File depend on this when they address a
  // player by one byte.
  id_base_ = fresh_random() & 0xFFFFFF00u;
  own_id_ = id_base_ | 1;
  host_id_ = own_id_;
  player_number_ = static_cast<int32_t>(id_base_ >> 8);
  host_flag_ = 1;
  copy_name(player_name_, sizeof player_name_, player_name);
  open_to_joiners_ = true;
  next_keep_alive_ = 0;
  if (fVerbose) LogLineF("PlatformNetworkModule::Open - hosting on %s", host::format_address(sock_->local()).c_str());
  return NET_OK;
}

// Sets up a kind 2 session from a ready list of peers, with no search or join. own_id_ is set
// before the loop because AddPlayer skips a player equal to it; the player numbered 0 is the host.
int32_t PlatformNetworkModule::OpenServicePeers(uint32_t own_number,
                                                const std::vector<std::pair<uint32_t, host::NetAddress>>& peers) {
  if (kind_ != 2) return NET_NOT_HERE;
  ResetSession();
  if (!OpenSocket(port_, 1, false)) return NET_CREATE_FAILED;
  own_id_ = own_number;
  player_number_ = static_cast<int32_t>(own_number);
  host_flag_ = own_number == 0;
  for (const auto& [id, address] : peers) {
    Peer p;
    p.id = id;
    p.address = address;
    peers_.push_back(p);
    AddPlayer(id);
  }
  return NET_OK;
}

int32_t PlatformNetworkModule::EnumProviders(NetEnumCallback callback, void* data) {
  if (kind_ == 2) return NET_NOT_HERE;
  // SelectProvider checks its index against this count, so it accepts nothing until this method
  // has run. Providers are counted even with a null callback.
  provider_count_ = 0;
  for (const char* name : kProviderNames) {
    if (provider_count_ >= MAX_PROVIDERS) break;
    if (callback) callback(data, name, provider_count_, 0);
    provider_count_++;
  }
  return provider_count_ ? NET_OK : NET_NO_PROVIDER;
}

int32_t PlatformNetworkModule::SelectProvider(int index) {
  if (kind_ == 2) return NET_NOT_HERE;
  if (index < 0 || index >= provider_count_) return NET_NO_PROVIDER;
  ResetSession();
  provider_ = index;
  return NET_OK;
}

// Blocks until the search has ended, normally after two waits of Wait(2500), then reports the
// finished list. SessionSearchStep sets search_pass_ to -1 at the end, which stops the loop.
int32_t PlatformNetworkModule::EnumSessions(NetEnumCallback callback, void* data) {
  const int32_t r = StartSessionSearch();
  if (r != NET_OK) return r;
  while (search_pass_ >= 0) {
    Pump(search_deadline_);
    SessionSearchStep();
  }
  for (int i = 0; i < session_count_; ++i) {
    char listed[40];
    std::snprintf(listed, sizeof listed, "%-32.32s", sessions_[i].desc.name);
    if (callback) callback(data, listed, i, 0);
  }
  return session_count_ ? NET_OK : NET_NO_SESSION;
}

// Starts a search and returns; the caller goes on with SessionSearchStep until that gives false.
// Results gather in found_, so the earlier list in sessions_ stays usable meanwhile.
int32_t PlatformNetworkModule::StartSessionSearch() {
  if (kind_ == 2) return NET_NOT_HERE;
  if (provider_ < 0) return NET_NO_INTERFACE;
  if (own_id_ != NO_PLAYER_ID) return NET_NOT_HERE;
  const bool lan = provider_ != kLoopbackProvider;
  if (!sock_ && !OpenSocket(0, 1, lan)) return NET_NO_SESSION;
  found_count_ = 0;
  search_nonce_ = fresh_random() | 1;
  search_pass_ = 0;
  AskForSessions();
  return NET_OK;
}

void PlatformNetworkModule::AskForSessions() {
  const uint32_t target = provider_ != kLoopbackProvider ? host::kBroadcastIp : host::kLoopbackIp;
  uint8_t p[4];
  dv::put_le32(p, search_nonce_);
  // A host takes the first port of the range that opens, so each port is asked.
  for (int k = 0; k < NET_PORT_RANGE; ++k) SendOwn({target, static_cast<uint16_t>(port_ + k)}, WIRE_SEARCH, p, 4);
  search_deadline_ = Now() + Wait(2500);
}

bool PlatformNetworkModule::SessionSearchStep() {
  if (search_pass_ < 0) return false;
  if (!sock_ || own_id_ != NO_PLAYER_ID || join_state_ != 0) {
    search_pass_ = -1;
    return false;
  }
  // What has come in; nothing is waited for.
  const uint64_t now = Now();
  // The deadline is already reached, so Pump returns false as soon as no datagram is waiting.
  while (Pump(now)) {}
  if (Now() < search_deadline_) return true;
  // The first wait's end extends it once, with the search asked again.
  if (search_pass_ == 0) {
    search_pass_ = 1;
    AskForSessions();
    return true;
  }
  search_pass_ = -1;
  inbox_.clear();
  session_count_ = found_count_;
  std::copy(found_, found_ + found_count_, sessions_);
  return false;
}

int32_t PlatformNetworkModule::JoinSession(int index, const char* player_name) {
  if (kind_ == 2) return Open(player_name);
  if (provider_ < 0) return NET_NO_INTERFACE;
  if (index < 0 || index >= session_count_) return NET_CREATE_FAILED;
  // The socket opened for the search is used for the join; once ResetSession has dropped it, the
  // old list can no longer be joined.
  if (!sock_) return NET_OPEN_FAILED;
  const SessionEntry listed = sessions_[index];
  const int32_t r = JoinAddress(listed.address, player_name);
  // The description is the session's as it was listed.
  if (r == NET_OK) {
    std::memcpy(desc_.name, listed.desc.name, sizeof desc_.name);
    desc_.max_players = listed.desc.max_players;
    std::copy(listed.desc.user, listed.desc.user + 4, desc_.user);
  }
  return r;
}

// Repeats WIRE_JOIN until HandleOwn, reached through Pump, moves join_state_ from 1 to 2
// (welcomed) or 3 (refused). With 250 ms between requests that is about 10 in 2.5 s. Repeats are
// harmless, as the host answers a known address with the same id.
int32_t PlatformNetworkModule::JoinAddress(const host::NetAddress& address, const char* player_name) {
  if (kind_ != 0) return NET_NOT_HERE;
  if (provider_ < 0) return NET_NO_INTERFACE;
  if (own_id_ != NO_PLAYER_ID) return NET_OPEN_FAILED;
  if (!sock_ && !OpenSocket(0, 1, false)) return NET_OPEN_FAILED;
  copy_name(player_name_, sizeof player_name_, player_name);
  host_addr_ = address;
  join_state_ = 1;
  uint8_t p[24] = {};
  dv::put_le32(p, search_nonce_);
  std::memcpy(p + 4, player_name_, 19);
  // The host's answer is awaited the whole 2.5 s even with fast waits (only
  // the resends come sooner): a host busy with a frame on a loaded machine
  // answers late, and a joiner that gave up meanwhile would leave the host
  // counting a player who never comes.
  const uint64_t end = Now() + 2500;
  while (join_state_ == 1 && Now() < end) {
    SendOwn(host_addr_, WIRE_JOIN, p, sizeof p);
    const uint64_t again = std::min<uint64_t>(end, Now() + Wait(250));
    while (join_state_ == 1 && Now() < again) Pump(again);
  }
  if (join_state_ != 2) {
    join_state_ = 0;
    return NET_OPEN_FAILED;
  }
  host_flag_ = 0;
  // Starts the count of silence now; Service would otherwise measure from a value left by an
  // earlier session.
  host_heard_ = Now();
  next_keep_alive_ = 0;
  return NET_OK;
}

int32_t PlatformNetworkModule::EnumPlayers(NetEnumCallback callback, void* data) {
  if (own_id_ == NO_PLAYER_ID) return kind_ == 2 ? NET_NOT_HERE : NET_NO_PLAYERS;
  int listed = 0;
  if (callback) callback(data, player_name_, static_cast<int32_t>(own_id_), 0);
  listed++;
  for (int s = 0; s < MAX_SLOTS; ++s) {
    if (slots_[s].id == NO_PLAYER_ID) continue;
    if (callback) callback(data, slot_names_[s], static_cast<int32_t>(slots_[s].id), 0);
    listed++;
  }
  return listed ? NET_OK : NET_NO_PLAYERS;
}

// Fixes the session's size at those present, this machine included: 3 occupied slots give 4. The
// count goes out once, without waiting for an ACK.
int32_t PlatformNetworkModule::RefreshPlayerCount() {
  desc_.max_players = static_cast<uint16_t>(OccupiedSlots() + 1);
  if (kind_ == 2 || own_id_ == NO_PLAYER_ID) return 0;
  open_to_joiners_ = false;
  const uint8_t count = static_cast<uint8_t>(desc_.max_players);
  SendMessage(ALL_PLAYERS, WIRE_PLAYER_COUNT, &count, 1, 0, 0, 0);
  return 1;
}

int32_t PlatformNetworkModule::CloseSessionToJoiners() {
  if (kind_ == 0 && host_flag_) open_to_joiners_ = false;
  return NET_OK;
}

int32_t PlatformNetworkModule::PollPlayerCount() {
  // Called for its side effects: it runs Service and, with an empty inbox, reads the socket, which
  // is how joins and departures come in. Mode 0 leaves game messages queued.
  ReceiveMessages(0, 0, 0);
  const int n = OccupiedSlots() + 1;
  return n < desc_.max_players ? n : SESSION_FULL;
}

// Watches the first free slot, as AddPlayer fills the lowest free one. ReceiveMessages reads the
// socket only while the inbox is empty; with messages queued it is Sleep that lets a join in. With
// no free slot it returns 0 at once.
int32_t PlatformNetworkModule::WaitForPlayer(uint32_t ms) {
  int first = -1;
  for (int s = 0; s < MAX_SLOTS && first < 0; ++s) {
    if (slots_[s].id == NO_PLAYER_ID) first = s;
  }
  if (first < 0) return 0;
  const uint64_t deadline = Now() + ms;
  do {
    ReceiveMessages(0, 0, 0);
    if (slots_[first].id != NO_PLAYER_ID) return 1;
    Sleep(Wait(20));
  } while (Now() < deadline);
  return slots_[first].id != NO_PLAYER_ID ? 1 : 0;
}

int32_t PlatformNetworkModule::GetMyPlayerId(uint32_t* out) {
  *out = own_id_;
  return own_id_ == NO_PLAYER_ID ? NET_NOT_CONNECTED : NET_OK;
}

int32_t PlatformNetworkModule::GetPlayerId(uint32_t* out, int slot) {
  *out = slot >= 0 && slot < MAX_SLOTS ? slots_[slot].id : NO_PLAYER_ID;
  return *out == NO_PLAYER_ID ? NET_NOT_CONNECTED : NET_OK;
}

int32_t PlatformNetworkModule::IsSlotDeparted(int slot) {
  return slot >= 0 && slot < MAX_SLOTS ? slots_[slot].departed : 0;
}
uint32_t PlatformNetworkModule::DepartedIdOfSlot(int slot) {
  return slot >= 0 && slot < MAX_SLOTS ? slots_[slot].departed_id : NO_PLAYER_ID;
}
void PlatformNetworkModule::ForgetDeparted(int slot) {
  if (slot < 0 || slot >= MAX_SLOTS) return;
  slots_[slot].departed = 0;
  slots_[slot].departed_id = NO_PLAYER_ID;
}

int PlatformNetworkModule::SlotOf(uint32_t id) const {
  // Empty slots hold NO_PLAYER_ID, so without this test it would match the first of them. This
  // machine's own id has no slot and gives -1 as well.
  if (id == NO_PLAYER_ID) return -1;
  for (int s = 0; s < MAX_SLOTS; ++s) {
    if (slots_[s].id == id) return s;
  }
  return -1;
}

int PlatformNetworkModule::OccupiedSlots() const {
  int n = 0;
  for (const PlayerSlot& s : slots_) n += s.id != NO_PLAYER_ID;
  return n;
}

// Puts a player into the lowest free slot. The own id, a player already placed and a full table
// change nothing, so repeated notes are harmless.
void PlatformNetworkModule::AddPlayer(uint32_t id, const char* name) {
  if (id == own_id_ || id == NO_PLAYER_ID || SlotOf(id) >= 0) return;
  for (int s = 0; s < MAX_SLOTS; ++s) {
    if (slots_[s].id != NO_PLAYER_ID) continue;
    slots_[s] = PlayerSlot{id, 0, NO_PLAYER_ID};
    copy_wire_name(slot_names_[s], sizeof slot_names_[s], name);
    // An ACK noted for the slot's earlier player must not count for the new one.
    for (Awaited& a : awaited_) a.acked[s] = 0;
    if (on_player_added) on_player_added(s);
    return;
  }
}

// Frees the slot but keeps the id in departed_id. AllAcked passes over free slots, so a message to
// all stops waiting for this player.
void PlatformNetworkModule::MarkDeparted(uint32_t id) {
  const int s = SlotOf(id);
  if (s < 0) return;
  slots_[s].departed = 1;
  slots_[s].departed_id = id;
  slots_[s].id = NO_PLAYER_ID;
  if (fVerbose) LogLineF("PlatformNetworkModule - player %08x departed", id);
}

int32_t PlatformNetworkModule::NoteAck(uint32_t id) {
  if (awaited_.empty()) return 0;
  Awaited& a = awaited_.back();
  const int s = SlotOf(id);
  if (s >= 0) a.acked[s] = 1;
  return AllAcked(a) ? 1 : 0;
}

int32_t PlatformNetworkModule::IsAcked(int slot) {
  return slot >= 0 && slot < MAX_SLOTS && !awaited_.empty() ? awaited_.back().acked[slot] : 0;
}

bool PlatformNetworkModule::AllAcked(const Awaited& a) const {
  for (int k = 0; k < MAX_SLOTS; ++k) {
    if (slots_[k].id != NO_PLAYER_ID && !a.acked[k]) return false;
  }
  return true;
}

void PlatformNetworkModule::BeginAwaitingAcks(uint32_t number) { awaited_.push_back(Awaited{number, {}}); }

void PlatformNetworkModule::EndAwaitingAcks(uint32_t number) {
  // Of several waits with one number the newest is ended, as AwaitedFor searches from the back.
  // Erasing can move the others, so pointers from AwaitedFor must not be kept across this.
  if (const Awaited* a = AwaitedFor(number)) awaited_.erase(awaited_.begin() + (a - awaited_.data()));
}

PlatformNetworkModule::Awaited* PlatformNetworkModule::AwaitedFor(uint32_t number) {
  for (size_t k = awaited_.size(); k-- > 0;) {
    if (awaited_[k].number == number) return &awaited_[k];
  }
  return nullptr;
}

void PlatformNetworkModule::NoteAckOf(uint32_t number, uint32_t from) {
  const int s = SlotOf(from);
  if (s < 0) return;
  for (Awaited& a : awaited_) {
    if (a.number == number) a.acked[s] = 1;
  }
}

PlatformNetworkModule::Peer* PlatformNetworkModule::PeerAt(const host::NetAddress& a) {
  for (Peer& p : peers_) {
    if (p.address == a) return &p;
  }
  return nullptr;
}

PlatformNetworkModule::Peer* PlatformNetworkModule::PeerWithId(uint32_t id) {
  for (Peer& p : peers_) {
    if (p.id == id) return &p;
  }
  return nullptr;
}

// ---- Sending -------------------------------------------------------------

uint8_t PlatformNetworkModule::Route(uint32_t destination) const {
  // Joiners send everything to the host; the pad byte tells it where the
  // message goes on: 0xFF to everybody, else the player with that low byte.
  if (kind_ != 0 || host_flag_) return 0;
  // Player 0x5A3C1203 becomes 3. The host's low byte is 1 and joiners get theirs from 2 up, so
  // neither 0 nor 0xFF names a player.
  return destination == ALL_PLAYERS ? 0xFF : static_cast<uint8_t>(destination & 0xFF);
}

bool PlatformNetworkModule::SendOwn(const host::NetAddress& to, uint8_t type, const uint8_t* payload,
                                    uint16_t length) {
  if (!sock_) return false;
  // A buffer of its own: Service sends keep-alives between the resends of SendMessage, whose
  // message must stay intact in tx_.
  uint8_t buf[MAX_NETBUFF];
  if (length) std::memcpy(buf + NET_HEADER_SIZE, payload, length);
  const size_t n = BuildWireMessage(buf, type, 0, own_id_, false, length);
  return sock_->send(to, buf, n);
}

bool PlatformNetworkModule::SendWire(uint32_t destination, const uint8_t* buf, size_t size) {
  if (!sock_) return false;
  if (kind_ == 0 && !host_flag_) return sock_->send(host_addr_, buf, size);
  if (destination == ALL_PLAYERS) {
    bool ok = true;
    for (const Peer& p : peers_) ok = sock_->send(p.address, buf, size) && ok;
    return ok;
  }
  const Peer* p = PeerWithId(destination);
  return p && sock_->send(p->address, buf, size);
}

// Types 1 to 199 are put to the acknowledges hook if one is set; for other types the answer is
// yes.
bool PlatformNetworkModule::Acknowledged(const uint8_t* wire) const {
  return wire[0] < 1 || wire[0] > 199 || !acknowledges || acknowledges(wire);
}

void PlatformNetworkModule::SendAck(uint32_t to, uint32_t number) {
  uint8_t buf[MAX_NETBUFF];
  const size_t n = BuildWireMessage(buf, WIRE_ACK, number, own_id_, false, 0, Route(to));
  SendWire(to, buf, n);
}

int32_t PlatformNetworkModule::SendMessage(uint32_t destination, uint8_t type, const uint8_t* payload,
                                           uint16_t length, uint32_t number, uint32_t ack_wait_ms, uint8_t tries) {
  if (length > MAX_NET_PAYLOAD) return NET_NOT_HERE;
  if (!sock_ || own_id_ == NO_PLAYER_ID) return NET_NOT_CONNECTED;
  if (kind_ == 0 && session_lost_) return NET_SESSION_LOST;
  if (length && payload != tx_ + NET_HEADER_SIZE) std::memmove(tx_ + NET_HEADER_SIZE, payload, length);
  const size_t n = BuildWireMessage(tx_, type, number, own_id_, ack_wait_ms != 0, length, Route(destination));
  // The acknowledgements are noted for the message as they come; a send
  // whose caller began no wait for them notes them for this call alone.
  const AckWait own_wait(*this, number, ack_wait_ms != 0 && kind_ != 2 && !AwaitedFor(number));
  for (int attempt = 0; attempt <= tries; ++attempt) {
    Service();
    if (kind_ == 2) {
      // The service delivers on its own: accepted is delivered.
      if (SendWire(destination, tx_, n)) return NET_OK;
      continue;
    }
    if (session_lost_) return NET_SESSION_LOST;
    const uint64_t deadline = Now() + ack_wait_ms;
    if (!SendWire(destination, tx_, n)) {
      OnError(NET_NOTHING);
      continue;
    }
    if (ack_wait_ms == 0) return NET_OK;
    // Acknowledgements of an earlier send of the same message still count:
    // each tells that its player has it.
    if (destination == ALL_PLAYERS && OccupiedSlots() == 0) return NET_OK;
    const int32_t r = AwaitAcks(destination, number, deadline);
    if (r == NET_OK || r == NET_SESSION_LOST) return r;
  }
  return NET_NOTHING;
}

// Deliver marks an ACK in the Awaited entry as it arrives; this loop pumps and looks at that
// entry. Without an entry for the number it can end by time-out or a lost session alone, so the
// wait has to be begun before the send.
int32_t PlatformNetworkModule::AwaitAcks(uint32_t destination, uint32_t number, uint64_t deadline) {
  for (;;) {
    Service();
    size_t kept = 0;
    for (auto it = inbox_.begin(); it != inbox_.end();) {
      if (it->damaged) {
        it = inbox_.erase(it);
        continue;
      }
      const NetMessageHeader h = ReadWireHeader(it->data);
      if (h.type == WIRE_ACK) {
        // Noted as it arrived.
        it = inbox_.erase(it);
        continue;
      }
      // Other messages are acknowledged and set aside for the session, in
      // order; past the limit they stay unacknowledged and come again.
      if (!it->acked) {
        if (kept >= kSetAsideLimit) {
          it = inbox_.erase(it);
          continue;
        }
        if (h.wants_ack && kind_ == 0 && Acknowledged(it->data)) SendAck(it->from, h.number);
        // Keeps later scans and ReceiveMessages from sending a second ACK; it is also set when the
        // hook wanted none sent.
        it->acked = true;
      }
      kept++;
      ++it;
    }
    if (const Awaited* a = AwaitedFor(number)) {
      const int s = SlotOf(destination);
      if (destination == ALL_PLAYERS ? AllAcked(*a) : s >= 0 && a->acked[s]) return NET_OK;
    }
    if (session_lost_) return NET_SESSION_LOST;
    if (Now() >= deadline) return NET_NOTHING;
    Pump(deadline);
  }
}

// ---- Receiving -----------------------------------------------------------

int32_t PlatformNetworkModule::ReceiveMessages(uint32_t timeout_ms, int mode, int acknowledge) {
  // Mode 1 takes the front message out of the inbox, mode 0 only looks; with NET_OK a copy is in
  // cur_ either way. The socket is read only when the inbox is empty.
  if (!sock_ || own_id_ == NO_PLAYER_ID) return NET_NOT_CONNECTED;
  const uint64_t deadline = Now() + timeout_ms;
  int extra = 0;
  bool pumped = false, got = false;
  for (;;) {
    Service();
    if (!inbox_.empty()) {
      Entry& e = inbox_.front();
      if (e.damaged) {
        // In mode 0 the damaged message stays in front; the caller has to take it out with mode 1,
        // as ReceiveAny does, to get past it.
        if (mode == 1) inbox_.pop_front();
        if (fVerbose) LogLine("PlatformNetworkModule::ReceiveMessages - *-*-* CheckSum error in message *-*-*");
        return NET_CHECKSUM;
      }
      const NetMessageHeader h = ReadWireHeader(e.data);
      if (h.type == WIRE_PLAYER_COUNT) {
        // Only the host counts the players; the count stays 2..8.
        if (kind_ == 0 && !host_flag_ && e.from == host_id_) {
          desc_.max_players = static_cast<uint16_t>(std::clamp<int>(e.data[NET_HEADER_SIZE], 2, MAX_SLOTS));
        }
        inbox_.pop_front();
        return NET_NOTHING;
      }
      std::memcpy(cur_, e.data, e.size);
      std::memset(cur_ + e.size, 0, MAX_NETBUFF - e.size);
      if (mode == 1) {
        if (acknowledge && kind_ == 0 && h.wants_ack && !e.acked && h.type != WIRE_ACK && Acknowledged(e.data))
          SendAck(e.from, h.number);
        inbox_.pop_front();
      }
      return NET_OK;
    }
    if (kind_ == 0 && session_lost_) return NET_CONNECTION_LOST;
    // At least one Pump runs even with a timeout of 0. Past the deadline it goes on while
    // datagrams are being read, up to 64 more, so that waiting keep-alives do not hide a game
    // message behind them.
    if (pumped && Now() >= deadline && (!got || ++extra > 64)) return NET_NOTHING;
    got = Pump(deadline);
    pumped = true;
  }
}

// Shows the next game message without taking it: it stays in the inbox with a copy in cur_, and
// the caller removes it with a mode 1 call. Damaged messages and ACKs are removed on the way,
// within 100 turns.
int32_t PlatformNetworkModule::ReceiveAny(NetMessageHeader* out) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const int32_t r = ReceiveMessages(0, 0, 0);
    if (r == NET_CHECKSUM) {
      ReceiveMessages(0, 1, 0);
      continue;
    }
    if (r != NET_OK) {
      if (r != NET_NOTHING) last_error = r;
      return 0;
    }
    if (cur_[0] == WIRE_ACK) {
      ReceiveMessages(0, 1, 0);
      continue;
    }
    if (out) *out = ReadWireHeader(cur_);
    return 1;
  }
  return 0;
}

// True means that a datagram was read, even one that was then dropped, so callers can drain the
// socket by looping on it.
bool PlatformNetworkModule::Pump(uint64_t deadline) {
  if (!sock_) return false;
  host::NetAddress from;
  const int n = sock_->receive(rx_, sizeof rx_, &from, deadline);
  if (n < 0) return false;
  if (n > static_cast<int>(MAX_NETBUFF)) {
    dropped_datagrams++;
    log_drop("too long", from);
    return true;
  }
  File(rx_, n, from);
  return true;
}

void PlatformNetworkModule::Deliver(const uint8_t* buf, size_t size, uint32_t from, bool damaged) {
  // Noted before the limit is tested, so a full inbox costs no ACK.
  if (!damaged && buf[0] == WIRE_ACK) NoteAckOf(ReadWireHeader(buf).number, from);
  if (inbox_.size() >= kInboxLimit) return;  // the sender tries again
  Entry& e = inbox_.emplace_back();
  std::memcpy(e.data, buf, size);
  e.size = static_cast<uint16_t>(size);
  e.damaged = damaged;
  e.from = from;
  // The sender is the one the transport knows, whatever the header says.
  if (!damaged) dv::put_le32(e.data + 7, from);
}

// Sorts one datagram: malformed ones are dropped, the transport's own types go to HandleOwn, the
// rest to Deliver if the sender is known. A damaged game message is delivered with its mark and
// not relayed, so that ReceiveMessages can report it.
void PlatformNetworkModule::File(const uint8_t* buf, int size, const host::NetAddress& from) {
  const WireCheck check = CheckWireMessage(buf, static_cast<size_t>(size), kind_ == 2);
  if (check == WireCheck::Malformed) {
    dropped_datagrams++;
    log_drop("size or length wrong", from);
    return;
  }
  const NetMessageHeader h = ReadWireHeader(buf);
  if (h.type >= WIRE_SEARCH && h.type <= WIRE_PLAYER_DELETED) {
    if (check == WireCheck::Ok) HandleOwn(buf, static_cast<size_t>(size), from);
    return;
  }
  const bool damaged = check == WireCheck::Damaged;
  if (own_id_ == NO_PLAYER_ID) return;
  if (kind_ == 2) {
    Peer* p = PeerAt(from);
    if (!p) {
      dropped_datagrams++;
      log_drop("a stranger", from);
      return;
    }
    Deliver(buf, size, p->id, damaged);
    return;
  }
  if (host_flag_) {
    Peer* p = PeerAt(from);
    if (!p) {
      dropped_datagrams++;
      log_drop("a stranger", from);
      return;
    }
    p->heard = Now();
    if (damaged) {
      Deliver(buf, size, p->id, true);
      return;
    }
    if (h.sender != p->id) {
      dropped_datagrams++;
      log_drop("a sender id that is not its own", from);
      return;
    }
    // The last byte holds the value set by the joiner's Route. 0xFF is relayed to the other peers
    // and queued here too; 3 goes to the peer whose id ends in 3 and is not queued here.
    const uint8_t route = buf[size - 1];
    if (route == 0xFF) {
      for (const Peer& q : peers_) {
        if (q.id != p->id) sock_->send(q.address, buf, size);
      }
      Deliver(buf, size, p->id, false);
    } else if (route == 0 || route == (own_id_ & 0xFF)) {
      Deliver(buf, size, p->id, false);
    } else {
      for (const Peer& q : peers_) {
        if ((q.id & 0xFF) == route && q.id != p->id) sock_->send(q.address, buf, size);
      }
    }
    return;
  }
  if (join_state_ != 2 || !(from == host_addr_)) {
    dropped_datagrams++;
    log_drop("not the host", from);
    return;
  }
  host_heard_ = Now();
  if (damaged) {
    Deliver(buf, size, host_id_, true);
    return;
  }
  // Relayed messages also come from the host's address, so the header has to name the player.
  // Until the note that adds that player has come, it has no slot and its messages are dropped.
  if (SlotOf(h.sender) < 0) {
    dropped_datagrams++;
    log_drop("a sender in no slot", from);
    return;
  }
  Deliver(buf, size, h.sender, false);
}

void PlatformNetworkModule::SendRoster() {
  uint8_t p[1 + 8 * 4] = {};
  int n = 0;
  // The host's id goes first, since joiners ignore a list that begins with another. With two
  // joiners the count is 3 and the ids lie at offsets 1, 5 and 9.
  dv::put_le32(p + 1 + 4 * n++, own_id_);
  for (const Peer& q : peers_) {
    if (n < MAX_SLOTS) dv::put_le32(p + 1 + 4 * n++, q.id);
  }
  p[0] = static_cast<uint8_t>(n);
  for (const Peer& q : peers_) SendOwn(q.address, WIRE_KEEP_ALIVE, p, sizeof p);
}

// The peer is erased first, so the note goes to those who remain. id is taken by value because
// callers pass a field of the very entry erased here.
void PlatformNetworkModule::DropPeer(uint32_t id) {
  peers_.erase(std::remove_if(peers_.begin(), peers_.end(), [id](const Peer& p) { return p.id == id; }), peers_.end());
  MarkDeparted(id);
  uint8_t p[4];
  dv::put_le32(p, id);
  for (const Peer& q : peers_) SendOwn(q.address, WIRE_PLAYER_DELETED, p, 4);
}

// Changes the session's state from the transport's own messages, which are neither queued nor
// acknowledged. join_state_ is 0 when idle, 1 while asking, 2 once welcomed and 3 when refused; it
// decides which messages a joiner accepts.
void PlatformNetworkModule::HandleOwn(const uint8_t* buf, size_t size, const host::NetAddress& from) {
  const NetMessageHeader h = ReadWireHeader(buf);
  const uint8_t* p = buf + NET_HEADER_SIZE;
  if (kind_ != 0) return;
  switch (h.type) {
    case WIRE_SEARCH: {
      if (!host_flag_ || own_id_ == NO_PLAYER_ID) return;
      // 55 bytes: name at 0, player limit at 32, four values at 34, the asker's number at 50 and
      // the players present at 54. The WIRE_SESSION case reads by these offsets, so both must
      // change together.
      uint8_t a[32 + 2 + 16 + 4 + 1] = {};
      std::memcpy(a, desc_.name, 32);
      dv::put_le16(a + 32, desc_.max_players);
      for (int k = 0; k < 4; ++k) dv::put_le32(a + 34 + 4 * k, desc_.user[k]);
      std::memcpy(a + 50, p, 4);
      a[54] = static_cast<uint8_t>(peers_.size() + 1);
      SendOwn(from, WIRE_SESSION, a, sizeof a);
      return;
    }
    case WIRE_SESSION: {
      // Only answers to our own search, each host once.
      if (own_id_ != NO_PLAYER_ID || join_state_ != 0 || dv::get_le32(p + 50) != search_nonce_) return;
      const uint16_t max = dv::get_le16(p + 32);
      if (search_pass_ < 0 || max < 2 || max > MAX_SLOTS) return;
      for (int i = 0; i < found_count_; ++i) {
        if (found_[i].address == from) return;
      }
      // A session whose name begins with "Dial" is a dial-up one, for two
      // players; the flag tells of the last session reported.
      const bool dial = std::memcmp(p, "Dial", 4) == 0;
      dial_up_ = dial ? 1 : 0;
      if (found_count_ >= MAX_SESSIONS) return;
      SessionEntry& s = found_[found_count_++];
      std::memcpy(s.desc.name, p, 32);
      s.desc.name[31] = 0;
      s.desc.max_players = dial ? 2 : max;
      for (int k = 0; k < 4; ++k) s.desc.user[k] = dv::get_le32(p + 34 + 4 * k);
      s.address = from;
      return;
    }
    case WIRE_JOIN: {
      if (!host_flag_ || own_id_ == NO_PLAYER_ID) return;
      Peer* known = PeerAt(from);
      uint32_t id;
      if (known) {
        id = known->id;  // our welcome was lost: the same again
      } else {
        // 1 means full, 2 closed to joiners.
        uint8_t reason = 0;
        if (!open_to_joiners_) reason = 2;
        else if (static_cast<int>(peers_.size()) + 1 >= desc_.max_players || OccupiedSlots() >= MAX_SLOTS) reason = 1;
        if (reason) {
          SendOwn(from, WIRE_REFUSED, &reason, 1);
          return;
        }
        // Takes the lowest free low byte from 2 up: with 2 and 4 in use the newcomer gets 3. A
        // departed player's number can thus be given out again.
        uint32_t low = 2;
        while (low <= MAX_SLOTS + 1 && (PeerWithId(id_base_ | low) || SlotOf(id_base_ | low) >= 0)) low++;
        id = id_base_ | low;
        Peer np;
        np.id = id;
        np.address = from;
        np.heard = Now();
        copy_wire_name(np.name, sizeof np.name, reinterpret_cast<const char*>(p + 4));
        np.name[19] = 0;
        uint8_t added[24] = {};
        dv::put_le32(added, id);
        std::memcpy(added + 4, np.name, 20);
        // Sent before the newcomer is in peers_, so it gets no note about itself; it learns of the
        // others from the welcome.
        for (const Peer& q : peers_) SendOwn(q.address, WIRE_PLAYER_ADDED, added, sizeof added);
        peers_.push_back(np);
        AddPlayer(id, np.name);
        if (fVerbose) LogLineF("PlatformNetworkModule - %s joined from %s", np.name, host::format_address(from).c_str());
      }
      // 248 bytes: id at 0, player limit at 4, values at 6, session name at 22, number of players
      // at 54, and from 56 on up to 8 entries of 24 bytes, 4 of id and 20 of name. The host is
      // entry 0, where the joiner reads host_id_.
      uint8_t w[4 + 2 + 16 + 32 + 2 + 8 * 24] = {};
      dv::put_le32(w, id);
      dv::put_le16(w + 4, desc_.max_players);
      for (int k = 0; k < 4; ++k) dv::put_le32(w + 6 + 4 * k, desc_.user[k]);
      std::memcpy(w + 22, desc_.name, 32);
      int n = 0;
      uint8_t* roster = w + 56;
      dv::put_le32(roster, own_id_);
      std::memcpy(roster + 4, player_name_, 19);
      n++;
      for (const Peer& q : peers_) {
        if (n >= MAX_SLOTS) break;
        dv::put_le32(roster + 24 * n, q.id);
        std::memcpy(roster + 24 * n + 4, q.name, 19);
        n++;
      }
      dv::put_le16(w + 54, static_cast<uint16_t>(n));
      SendOwn(from, WIRE_WELCOME, w, sizeof w);
      return;
    }
    case WIRE_WELCOME: {
      if (join_state_ != 1 || !(from == host_addr_)) return;
      const uint32_t id = dv::get_le32(p);
      const uint16_t max = dv::get_le16(p + 4);
      const int n = dv::get_le16(p + 54);
      if (id == NO_PLAYER_ID || max < 2 || max > MAX_SLOTS || n < 1 || n > MAX_SLOTS) return;
      // Set before the roster is read: the list contains this machine too, and AddPlayer leaves it
      // out by this id.
      own_id_ = id;
      id_base_ = id & 0xFFFFFF00u;
      player_number_ = static_cast<int32_t>(id_base_ >> 8);
      desc_.max_players = max;
      for (int k = 0; k < 4; ++k) desc_.user[k] = dv::get_le32(p + 6 + 4 * k);
      std::memcpy(desc_.name, p + 22, 32);
      desc_.name[31] = 0;
      host_id_ = dv::get_le32(p + 56);
      for (int k = 0; k < n; ++k) {
        char name[20];
        std::memcpy(name, p + 56 + 24 * k + 4, 19);
        name[19] = 0;
        AddPlayer(dv::get_le32(p + 56 + 24 * k), name);
      }
      join_state_ = 2;
      return;
    }
    case WIRE_REFUSED:
      if (join_state_ == 1 && from == host_addr_) join_state_ = 3;
      return;
    case WIRE_KEEP_ALIVE: {
      if (host_flag_) {
        if (Peer* q = PeerAt(from)) q->heard = Now();
        return;
      }
      if (join_state_ != 2 || !(from == host_addr_)) return;
      host_heard_ = Now();
      const int n = std::min<int>(p[0], MAX_SLOTS);
      uint32_t ids[MAX_SLOTS];
      for (int k = 0; k < n; ++k) ids[k] = dv::get_le32(p + 1 + 4 * k);
      if (n < 1 || ids[0] != host_id_) return;
      // The host's list of players mends lost "added" and "deleted" notes.
      // A list sent just before a player joined can arrive after the note
      // that added it (datagrams overtake each other): a player counts as
      // gone only when two lists in a row leave it out.
      for (int s = 0; s < MAX_SLOTS; ++s) {
        if (slots_[s].id == NO_PLAYER_ID) continue;
        if (std::find(ids, ids + n, slots_[s].id) != ids + n)
          slots_[s].roster_misses = 0;
        else if (++slots_[s].roster_misses >= 2)
          MarkDeparted(slots_[s].id);
      }
      // A player the list names who has no slot here (its "added" note was
      // lost) comes in only while the session has room for it, and only
      // once two lists in a row named it: a list forged in the host's name
      // does not put a player into the game that nobody plays.
      for (int k = 0; k < n; ++k) {
        // This machine's own id also gets past this test, as it has no slot; AddPlayer refuses it.
        if (SlotOf(ids[k]) >= 0) continue;
        const bool named_before = std::find(roster_, roster_ + roster_count_, ids[k]) != roster_ + roster_count_;
        if (named_before && OccupiedSlots() + 1 < desc_.max_players) AddPlayer(ids[k]);
      }
      // Stored after the comparison above, so that roster_ was still the previous list there.
      roster_count_ = n;
      std::copy(ids, ids + n, roster_);
      return;
    }
    case WIRE_PLAYER_ADDED: {
      if (host_flag_ || join_state_ != 2 || !(from == host_addr_)) return;
      const uint32_t id = dv::get_le32(p);
      if (id == own_id_ || id == NO_PLAYER_ID) return;
      char name[20];
      std::memcpy(name, p + 4, 19);
      name[19] = 0;
      AddPlayer(id, name);
      return;
    }
    case WIRE_PLAYER_DELETED: {
      const uint32_t id = dv::get_le32(p);
      if (host_flag_) {
        Peer* q = PeerAt(from);
        if (q && q->id == id) DropPeer(id);
        return;
      }
      if (join_state_ != 2 || !(from == host_addr_) || id == own_id_ || id == NO_PLAYER_ID) return;
      MarkDeparted(id);
      if (id == host_id_) session_lost_ = true;
      return;
    }
    default: return;
  }
}

// Does the periodic work of the session: keep-alives every Wait(2000) and the search for silent
// players. The sending, receiving and waiting loops call it on each turn, so it must not block.
void PlatformNetworkModule::Service() {
  service_timers();
  if (!sock_ || own_id_ == NO_PLAYER_ID || kind_ != 0) return;
  const uint64_t now = Now();
  // A machine that was not listening for a while (its own sync of a busy
  // disk, a starved processor) could not hear the others meanwhile: their
  // last word counts as that much later, so that only silence it could
  // have heard takes them for departed. Several machines kept busy at once
  // (every machine's autosave at a turn's start) no longer take each other
  // for departed when they come back.
  constexpr uint64_t kNotListeningMs = 1000;
  if (last_service_ != 0 && now - last_service_ > kNotListeningMs) {
    const uint64_t gap = now - last_service_;
    // With the last run at 10000 and now at 14000 the gap is 4000: a peer heard at 9500 moves to
    // 13500 and counts as silent for 500 ms, not 4500. min keeps the time from passing now, where
    // the unsigned subtraction below would wrap to a huge silence.
    for (Peer& p : peers_) p.heard = std::min(now, p.heard + gap);
    host_heard_ = std::min(now, host_heard_ + gap);
  }
  last_service_ = now;
  if (now >= next_keep_alive_) {
    next_keep_alive_ = now + Wait(2000);
    if (host_flag_) {
      SendRoster();
    } else if (join_state_ == 2 && !session_lost_) {
      uint8_t p[1 + 8 * 4] = {};
      SendOwn(host_addr_, WIRE_KEEP_ALIVE, p, sizeof p);
    }
  }
  if (host_flag_) {
    for (size_t k = 0; k < peers_.size();) {
      if (now - peers_[k].heard > DepartureMs()) {
        if (fVerbose) LogLineF("PlatformNetworkModule - %s silent, departed", peers_[k].name);
        // DropPeer erases entry k and the next one moves into its place, so k stays.
        DropPeer(peers_[k].id);
      } else {
        ++k;
      }
    }
  } else if (join_state_ == 2 && !session_lost_ && now - host_heard_ > DepartureMs()) {
    if (fVerbose) LogLine("PlatformNetworkModule - the host is silent, session lost");
    // Frees the host's slot as for other players; session_lost_ then stays set until ResetSession
    // and makes further sends fail.
    MarkDeparted(host_id_);
    session_lost_ = true;
  }
}
