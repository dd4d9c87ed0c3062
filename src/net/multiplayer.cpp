/*
 * Runs one multiplayer session from opening or joining to its end, and carries game events between
 * the players as messages. state_ steers it: HostSession or JoinAddress sets 1, StartSession sets
 * 3, Finalize sets 2, and the senders refuse to work in the wrong state. A sender fills the one
 * shared buffer through AllocGameMessage and passes it on, as a rule through Send, which also
 * handles transport errors and may end the session. LookForMessages, called again and again, takes
 * in messages, notices departures and, on the master, answers realm claims. A departed player's
 * realm stays held until ReleaseDeparted frees it.
 */
#include "net/multiplayer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "frontend/shows.h"
#include "frontend/text_entry.h"
#include "frontend/gameopt.h"
#include "domain/domain_draw.h"
#include "domain/domain_screen.h"
#include "gamestate/multimap.h"
#include "gamestate/records.h"
#include "gamestate/rules_level.h"
#include "gamestate/units.h"
#include "net/multiplayer_internal.h"
#include "net/transfer_progress.h"
#include "platform/app.h"
#include "platform/bytes.h"
#include "platform/display.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "platform/random.h"
#include "platform/strtable.h"

namespace {
using mpsession::is_all_kind;
using mpsession::kChatTextBytes;
using mpsession::le32;
using mpsession::plain_text;

// An empty string in the table counts as missing, so the caller gets readable text either way.
const char* text_or(int id, const char* fallback) {
  const char* t = GetString(id);
  return t && t[0] ? t : fallback;
}
}  // namespace

// The names stand in the order of the NetDrop values, since the value is the index. A value
// outside the range gives "?".
const char* NetDropName(NetDrop d) {
  static const char* const names[] = {"not from the master", "wrong sender",  "sender holds no slot",
                                      "realm out of range",  "unknown player", "regent out of range",
                                      "unit out of range",   "holding out of range", "map field out of range",
                                      "sync number out of range", "options out of range", "relation out of range",
                                      "bad battle message",  "bad start mode", "battle queue full",
                                      "unknown type"};
  // The array takes its length from its entries, so a reason added without a name, or a name
  // without a reason, stops the build. A wrong order is not caught here.
  static_assert(sizeof names / sizeof names[0] == static_cast<size_t>(NetDrop::Count), "a name per reason");
  const int i = static_cast<int>(d);
  return i >= 0 && i < static_cast<int>(NetDrop::Count) ? names[i] : "?";
}

MultiPlayer& theMultiPlayer() {
  // On the heap, whose first pages a start has already touched: in static
  // storage its 38 KB would cost ten fresh pages before the game begins. It
  // still goes at the program's end, where a static object would.
  static const std::unique_ptr<MultiPlayer> session = std::make_unique<MultiPlayer>();
  return *session;
}

MultiPlayer::MultiPlayer() {
  std::fill(std::begin(announced_), std::end(announced_), NO_PLAYER_ID);
  // Constructed before the game state exists: the realms are left alone.
  apply_to_game = false;
  Reset();
  apply_to_game = true;
}

// Acts only on a session still open. The base class's Finalize is called by its full name because
// this class's own would also write the settings, reset the realms and touch the chat box.
MultiPlayer::~MultiPlayer() {
  // At the program's end nothing else may be reached: the transport alone
  // tells the others that this machine left.
  if (state_ != 2 && state_ != 0) {
    state_ = 2;
    GenericMultiPlayer::Finalize();
  }
}

// ---- lifecycle ----

void MultiPlayer::Reset() {
  // Neither state_ nor the wait depth is changed here: callers set the state themselves, and a
  // Send that ends the session midway can still match its StartWait with EndWait.
  master_flag_ = 0;
  stagger_ = 0;
  battles_.Clear();
  // Entry 0 stands for sending to everybody and entry s + 1 for slot s, as SendChatLine reads
  // them. All ones means a fresh session talks to all.
  std::fill(std::begin(chat_send_to_), std::end(chat_send_to_), 1);
  std::fill(std::begin(chat_hear_from_), std::end(chat_hear_from_), 1);
  request_ = RealmRequest{};
  inventory_requests_.clear();
  std::fill(std::begin(realm_player_ids_), std::end(realm_player_ids_), -1);
  for (Claim& c : claims_) c = Claim{};
  if (apply_to_game) {
    // Realm 0 and the player's own realm keep their mark.
    for (int r = 1; r < MATRIX_COLUMNS; ++r)
      if (r != HomeRealm) realm[r].set_player_held(0);
  }
  for (int n = 0; n < SYNC_POINT_COUNT; ++n)
    for (int s = 0; s < MAX_SLOTS; ++s) {
      sync_flags_[n][s] = 0;
      sync_numbers_[n][s] = static_cast<uint32_t>(-99);
    }
  std::fill(std::begin(done_), std::end(done_), 0);
  std::fill(std::begin(departure_seen_), std::end(departure_seen_), false);
  std::fill(std::begin(announced_), std::end(announced_), NO_PLAYER_ID);
  start_mode_ = 0;
  sync_waiting_ = -1;
  go_taken_ = -1;
  master_id_ = NO_PLAYER_ID;
  transport_.last_error = 0;
  ping_enabled_ = false;
}

// Returns 1 when a provider is ready for HostSession or JoinAddress, else 0. It refuses while a
// session is open (state 1 or 3) and leaves state_ itself unchanged. The settings are read before
// the online test, so they are loaded even when that path returns 0.
int32_t MultiPlayer::InitPre(int32_t online) {
  if (state_ != 0 && state_ != 2) return 0;
  config_ = ReadMpConfig(dv::game_path(MP_CONFIG_NAME), text_or(4524, "Wanderer"), text_or(4525, "Draventhal"));
  config_read_ = true;
  if (online) {
    LogLine("MultiPlayer::InitPre - finalize");
    return 0;  // no online service here
  }
  if (LoadTransport(0) != NET_OK || transport_.EnumProviders(nullptr, nullptr) != NET_OK) {
    LogLine("MultiPlayer::InitPre - finalize");
    GenericMultiPlayer::Finalize();
    return 0;
  }
  // The one provider: UDP over IPv4.
  transport_.SelectProvider(std::max<int>(config_.provider_index, 0) < transport_.ProviderCount()
                                ? std::max<int>(config_.provider_index, 0)
                                : 0);
  return 1;
}

// pending_master_ only notes the role; master_flag_ takes it over in StartSession. A failed Open
// leaves state_ as it was, so the caller can try again.
int32_t MultiPlayer::HostSession() {
  pending_master_ = 1;
  std::snprintf(transport_.SessionDesc().name, sizeof transport_.SessionDesc().name, "%s", config_.session_name);
  // The session holds 2 to 8 players whatever the settings say: 0 becomes 2 and 12 becomes 8.
  transport_.SessionDesc().max_players = static_cast<uint16_t>(std::clamp<int>(config_.max_players, 2, 8));
  if (transport_.Open(config_.player_name) != NET_OK) return 0;
  state_ = 1;
  return 1;
}

int32_t MultiPlayer::JoinAddress(const host::NetAddress& address) {
  pending_master_ = 0;
  if (transport_.JoinAddress(address, config_.player_name) != NET_OK) return 0;
  // Read after the join has succeeded, so the limit comes from the joined session's description
  // and replaces the one in this machine's settings.
  config_.max_players = static_cast<int16_t>(std::clamp<int>(transport_.SessionDesc().max_players, 2, 8));
  state_ = 1;
  return 1;
}

void MultiPlayer::StartSession() {
  // "MP.cfg" only remembers the settings for the next session: one that cannot
  // be written leaves the old file, and this session goes on as set.
  if (keep_config) (void)WriteMpConfig(dv::game_path(MP_CONFIG_NAME), config_);
  transport_.SetSessionGuid(0);
  state_ = 1;
  // The role must be settled before the progress display below asks whether this machine is the
  // sender.
  master_flag_ = pending_master_;
  ComputeStagger();
  transport_.CloseSessionToJoiners();
  if (transport_.IsDialSession() || config_.provider_chosen == 0) ApplyTimingScale(3);
  // From here on the senders that demand state 3 do their work; before it they return 0.
  state_ = 3;
  game_was_running_ = false;
  if (apply_to_game) {
    // The request answers of a game played before start empty.
    for (int slot = HS_ANSWER1; slot <= HS_OPPOSITION; ++slot) HandshakeSlots[slot] = -1;
    // A transfer of the master's saved game shows how far it has come.
    transport_.SetProgress(TransferProgressCallback);
    SetTransferProgressSender(master_flag_ != 0);
    ShowChatBox();
    AddChatLine(text_or(4531, "You have joined the game."), 31);
    AddChatLine(text_or(4532, "Press F3 to talk to the other players, F4 to enlarge this box."), 31);
  }
}

// Ends the session from any state. The leave message has to go out first, because its head carries
// the master flag and it needs the open transport, which the later steps clear and close.
int32_t MultiPlayer::Finalize(int32_t quiet) {
  LogLine("MultiPlayer::Finalize - player left the game");
  bool was_running = false;
  if (state_ >= 3) {
    if (fVerbose) LogLineF("MultiPlayer::Finalize - StopTheGame (I'm ID %u)", transport_.MyId());
    // Set before SendLeave, so that an error met on the way out finds the state below 3 and cannot
    // start a second Finalize.
    state_ = 2;
    // SendLeave works at state 2, unlike the other senders, for just this call.
    SendLeave();
    was_running = true;
  }
  state_ = 2;
  awaiting_sync_ = false;
  Reset();
  // The settings as the player left them, whatever the session reached (a
  // name typed and the screens left before any session). Only settings
  // read from the file this run: a program that never prepared a
  // connection has none of its own to keep, and leaves the file alone.
  if (keep_config && config_read_) (void)WriteMpConfig(dv::game_path(MP_CONFIG_NAME), config_);
  LogLine("GenericMultiPlayer::Finalize");
  GenericMultiPlayer::Finalize();
  if (apply_to_game) {
    ClearChatBox();
    // A quiet end empties the chat box but does not hide it.
    if (!quiet) HideChatBox();
    fDomainRedraw = 1;
  }
  // A quiet end (the player's own choice, a load that failed) shows no notice.
  if (was_running && !quiet && on_game_ended) on_game_ended();
  return state_ == 2 ? 1 : 0;
}

// ---- sending ----

uint8_t* MultiPlayer::AllocGameMessage(int type) {
  // There is one buffer for all outgoing messages, so a message must be filled and sent before the
  // next one is begun. The zeros mean that body bytes a sender leaves out go out as 0. The head is
  // the type (2 bytes), the master flag (4) and the sender's id (4); the returned pointer is where
  // the body starts.
  std::memset(send_buf_, 0, sizeof send_buf_);
  dv::put_le16(send_buf_, static_cast<uint16_t>(type));
  dv::put_le32(send_buf_ + 2, static_cast<uint32_t>(master_flag_));
  dv::put_le32(send_buf_ + 6, transport_.MyId());
  return send_buf_ + GAME_MESSAGE_HEAD;
}

void MultiPlayer::HandleNetworkErrors() {
  const int32_t code = transport_.last_error;
  if (code == 0) return;
  LogLineF("MulPlay::HandleNetworkErrors - !!!!!!!! ErrorNum:%ld Reported !!!!!!!!", static_cast<long>(code));
  // Cleared before Finalize, so the same error is not dealt with twice.
  transport_.last_error = 0;
  if (code == NET_CONNECT_FAILED || code == NET_NO_PLAYERS || code == NET_CONNECTION_LOST || code == NET_NOTHING ||
      code == NET_SESSION_LOST) {
    // Only the codes that mean the connection is gone end a running game; other codes are logged
    // and forgotten.
    if (state_ >= 3) Finalize(0);
  }
}

// Sends what AllocGameMessage and the caller have put in the buffer. Since an error can end the
// session in here, callers should look at state_ again before they rely on the session.
int32_t MultiPlayer::Send(int type, uint32_t destination, bool wants_ack) {
  if (fVerbose) LogLineF("%s - %s", "Draventhal", "Sending a message");
  if (fVerbose && destination == ALL_PLAYERS)
    LogLineF("MultiPlayer::SendBroadcastMessage - usMsgType:%d %s%s", type, type == MSG_UNIT ? "iMPT_UNIT" : "",
             type == MSG_PING ? "iMPT_PING" : "");
  StartWait(0);
  last_send_result = SendMessage(destination, type, GameMessageLength(type), wants_ack);
  HandleNetworkErrors();
  EndWait(0);
  return last_send_result;
}

int32_t MultiPlayer::SendLeave() {
  last_send_result = 0;
  if (state_ <= 1) return 0;
  AllocGameMessage(MSG_LEAVE);
  // Goes past Send on purpose: no wait cursor, and no error handling that would try to end a
  // session already ending. The error is thrown away for the same reason.
  last_send_result = SendMessage(ALL_PLAYERS, MSG_LEAVE, GameMessageLength(MSG_LEAVE), true);
  transport_.last_error = 0;
  return last_send_result;
}

// The line is "name: text", cut to kChatTextBytes. The body's first byte tells the receiver
// whether it went to everybody (1) or to chosen players (0), and the text follows without a
// terminator when it fills its field.
int32_t MultiPlayer::SendChatLine(const char* text, bool to_all) {
  last_send_result = 0;
  if (state_ != 3 || !text) return 0;
  char line[160];
  std::snprintf(line, sizeof line, "%s: %s", config_.player_name, text);
  uint8_t* p = AllocGameMessage(MSG_CHAT);
  const size_t n = strnlen(line, kChatTextBytes);
  std::memcpy(p + 1, line, n);
  // One byte longer than the field, so that the local copy ends in a zero even when the text was
  // cut.
  char shown[kChatTextBytes + 1] = {};
  std::memcpy(shown, line, n);
  if (chat_send_to_[0] || to_all) {
    p[0] = 1;
    const int32_t r = Send(MSG_CHAT, ALL_PLAYERS, false);
    if (apply_to_game) AddChatLine(shown, 31);
    return r;
  }
  p[0] = 0;
  // Starts at 1 and is and-ed with each result, so one failed send makes the whole 0. With no
  // player chosen it stays 1.
  int32_t r = 1;
  StartWait(0);
  for (int s = 0; s < MAX_SLOTS; ++s) {
    const uint32_t id = transport_.Slot(s).id;
    if (id == NO_PLAYER_ID || !chat_send_to_[s + 1]) continue;
    r &= SendMessage(id, MSG_CHAT, GameMessageLength(MSG_CHAT), false);
    HandleNetworkErrors();
  }
  EndWait(0);
  if (apply_to_game) AddChatLine(shown, 151);
  last_send_result = r;
  return r;
}

int32_t MultiPlayer::SendMapField(int32_t table, int32_t field, int32_t index, int32_t value, uint32_t destination) {
  last_send_result = 0;
  if (state_ != 3) return 0;
  uint8_t* p = AllocGameMessage(MSG_MAP_FIELD);
  // The order in the body is table, index, field, value, not that of the parameters. AskMapField
  // uses the same first three places.
  dv::put_le32(p + 0, static_cast<uint32_t>(table));
  dv::put_le32(p + 4, static_cast<uint32_t>(index));
  dv::put_le32(p + 8, static_cast<uint32_t>(field));
  dv::put_le32(p + 12, static_cast<uint32_t>(value));
  return Send(MSG_MAP_FIELD, destination, true);
}

int32_t MultiPlayer::AskMapField(int32_t table, int32_t field, int32_t index) {
  last_send_result = 0;
  if (state_ != 3) return 0;
  uint8_t* p = AllocGameMessage(MSG_MAP_FIELD_QUERY);
  dv::put_le32(p + 0, static_cast<uint32_t>(table));
  dv::put_le32(p + 4, static_cast<uint32_t>(index));
  dv::put_le32(p + 8, static_cast<uint32_t>(field));
  // Until the start data has named a master, the host's id stands in for it.
  return Send(MSG_MAP_FIELD_QUERY, master_id_ != NO_PLAYER_ID ? master_id_ : transport_.HostId(), true);
}

int32_t MultiPlayer::SendBattleMessage(int32_t sub_type, int32_t unit, int32_t a1, int32_t a2, int32_t a3,
                                       uint32_t destination) {
  last_send_result = 0;
  if (state_ != 3) return 0;
  uint8_t* p = AllocGameMessage(MSG_BATTLE);
  EncodeBattleMessage(BattleMessage{BATTLE_MESSAGE_KIND, sub_type, unit, a1, a2, a3}, p);
  return Send(MSG_BATTLE, destination, true);
}

int32_t MultiPlayer::SendUnit(int32_t unit, const uint8_t record[14], uint32_t destination) {
  last_send_result = 0;
  if (state_ != 3) return 0;
  uint8_t* p = AllocGameMessage(MSG_UNIT);
  dv::put_le32(p, static_cast<uint32_t>(unit));
  // The 14 bytes go out as the caller laid them out; nothing is converted here. SendHolding does
  // the same with 20.
  std::memcpy(p + 4, record, 14);
  return Send(MSG_UNIT, destination, true);
}

int32_t MultiPlayer::SendHolding(int32_t holding, const uint8_t record[20], uint32_t destination) {
  last_send_result = 0;
  if (state_ != 3) return 0;
  uint8_t* p = AllocGameMessage(MSG_HOLDING);
  dv::put_le32(p, static_cast<uint32_t>(holding));
  std::memcpy(p + 4, record, 20);
  return Send(MSG_HOLDING, destination, true);
}

int32_t MultiPlayer::SendAlliance(int32_t r, uint32_t destination) {
  last_send_result = 0;
  // r picks a row in both relation tables, so it is checked before either is read.
  if (state_ != 3 || r < 0 || r >= MATRIX_COLUMNS) return 0;
  uint8_t* p = AllocGameMessage(MSG_ALLIANCE);
  dv::put_le32(p, static_cast<uint32_t>(r));
  // The body is the realm (4 bytes), its 34 reactions from offset 4 and its 34 status bytes from
  // offset 38, 72 bytes in all.
  std::memcpy(p + 4, RealmReaction[r], 34);
  std::memcpy(p + 38, RealmStatus[r], 34);
  return Send(MSG_ALLIANCE, destination, true);
}

int32_t MultiPlayer::SendRequest(int32_t kind, const int32_t values[4], int32_t r) {
  last_send_result = 0;
  if (state_ <= 2) return 0;
  // A new request replaces the whole record, so answers gathered for an earlier one, and the
  // requester SendAnswer would reply to, are gone.
  request_ = RealmRequest{};
  request_.requested = 1;
  request_.outgoing = kind;
  std::copy(values, values + 4, request_.values);
  uint32_t destination = ALL_PLAYERS;
  // Some kinds go to everybody and ignore r. The others go to the player who holds realm r, and
  // fail with 0 when no player holds it.
  if (!is_all_kind(kind)) {
    if (r < 0 || r >= NET_REALM_COUNT || realm_player_ids_[r] == -1) return 0;
    destination = static_cast<uint32_t>(realm_player_ids_[r]);
  }
  uint8_t* p = AllocGameMessage(MSG_REQUEST);
  dv::put_le32(p, static_cast<uint32_t>(kind));
  for (int k = 0; k < 4; ++k) dv::put_le32(p + 4 + 4 * k, static_cast<uint32_t>(values[k]));
  return Send(MSG_REQUEST, destination, true);
}

int32_t MultiPlayer::SendAnswer(int32_t word, const int32_t values[4]) {
  last_send_result = 0;
  // The reply goes to the player noted in request_, so it must be sent before ClearRequest(0),
  // ClearRequest(1) or a new SendRequest wipes that note.
  if (state_ != 3 || request_.requester == NO_PLAYER_ID) return 0;
  uint8_t* p = AllocGameMessage(MSG_ANSWER);
  dv::put_le32(p, static_cast<uint32_t>(word));
  for (int k = 0; k < 4; ++k) dv::put_le32(p + 4 + 4 * k, static_cast<uint32_t>(values[k]));
  return Send(MSG_ANSWER, request_.requester, true);
}

// Picks its receiver as SendRequest does, but leaves request_ untouched.
int32_t MultiPlayer::SendDecision(int32_t kind, const int32_t values[4], int32_t r) {
  last_send_result = 0;
  if (state_ != 3) return 0;
  uint32_t destination = ALL_PLAYERS;
  if (!is_all_kind(kind)) {
    if (r < 0 || r >= NET_REALM_COUNT || realm_player_ids_[r] == -1) return 0;
    destination = static_cast<uint32_t>(realm_player_ids_[r]);
  }
  uint8_t* p = AllocGameMessage(MSG_DECISION);
  dv::put_le32(p, static_cast<uint32_t>(kind));
  for (int k = 0; k < 4; ++k) dv::put_le32(p + 4 + 4 * k, static_cast<uint32_t>(values[k]));
  return Send(MSG_DECISION, destination, true);
}

int32_t MultiPlayer::SendAdventureEnd() {
  last_send_result = 0;
  if (state_ != 3) return 0;
  AllocGameMessage(MSG_ADVENTURE_END);
  return Send(MSG_ADVENTURE_END, ALL_PLAYERS, true);
}

int32_t MultiPlayer::SendVictory(int32_t home_realm) {
  last_send_result = 0;
  if (state_ != 3) return 0;
  uint8_t* p = AllocGameMessage(MSG_VICTORY);
  dv::put_le16(p, static_cast<uint16_t>(home_realm));
  return Send(MSG_VICTORY, ALL_PLAYERS, true);
}

int32_t MultiPlayer::SendSyncTo(int32_t n, uint32_t id) {
  last_send_result = 0;
  if (state_ != 3) return 0;
  uint8_t* p = AllocGameMessage(MSG_SYNC);
  dv::put_le32(p, static_cast<uint32_t>(n));
  return Send(MSG_SYNC, id, true);
}

int32_t MultiPlayer::SendSyncAll(int32_t n) { return SendSyncTo(n, ALL_PLAYERS); }

int32_t MultiPlayer::SendDone() {
  last_send_result = 0;
  if (state_ != 3) return 0;
  AllocGameMessage(MSG_DONE);
  if (apply_to_game) fDomainRedraw = 1;
  return Send(MSG_DONE, ALL_PLAYERS, true);
}

// Only the master sends this. It also stores the seeds and its own id locally, so that it starts
// from the same values it gives to the others.
int32_t MultiPlayer::SendStartData() {
  last_send_result = 0;
  if (state_ != 3 || !master_flag_) return 0;
  uint8_t* p = AllocGameMessage(MSG_START_DATA);
  master_id_ = transport_.MyId();
  dv::put_le32(p, master_id_);
  const uint32_t now = seed_clock ? seed_clock() : static_cast<uint32_t>(transport_.Now());
  for (int k = 0; k < SHARED_SEED_COUNT; ++k) {
    // The sum may wrap round at 32 bits, which does no harm to a seed.
    seeds_[k] = now + static_cast<uint32_t>(game_rand());
    dv::put_le32(p + 4 + 4 * k, seeds_[k]);
  }
  // The seeds begin at offset 4 with 4 bytes each, so 100 of them end just before 404. A larger
  // SHARED_SEED_COUNT would need all the offsets from here on moved.
  dv::put_le32(p + 404, static_cast<uint32_t>(static_cast<int32_t>(GameOptions.cDifficulty)));
  dv::put_le32(p + 408, static_cast<uint32_t>(static_cast<int32_t>(GameOptions.cBattleDifficulty)));
  dv::put_le32(p + 412, static_cast<uint32_t>(static_cast<int32_t>(GameOptions.cBattleSpeed)));
  dv::put_le32(p + 416, static_cast<uint32_t>(iActionTimeLimit));
  float version = GAME_VERSION;
  uint32_t bits;
  // The version travels as the float's bit pattern; copying the bytes avoids reading a float
  // through an integer pointer.
  std::memcpy(&bits, &version, 4);
  dv::put_le32(p + 420, bits);
  dv::put_le32(p + 424, static_cast<uint32_t>(lRulesLevelWord));
  seed_index_ = 0;
  seeds_received_ = true;
  return Send(MSG_START_DATA, ALL_PLAYERS, true);
}

int32_t MultiPlayer::SendStartMode() {
  last_send_result = 0;
  // A machine that is not the master has nothing to send and reports success, even outside a
  // running session.
  if (!master_flag_) return 1;
  if (state_ != 3) return 0;
  uint8_t* p = AllocGameMessage(MSG_START_MODE);
  dv::put_le32(p, static_cast<uint32_t>(start_mode_));
  return Send(MSG_START_MODE, ALL_PLAYERS, true);
}

// Part 0 clears everything, 1 the outgoing request and its requester, 2 the answers and the
// incoming mark, 3 the decision. After part 1 the old answers are still stored, but
// GetRequestAnswer no longer hands them out, as outgoing and the answered marks are 0.
void MultiPlayer::ClearRequest(int part) {
  switch (part) {
    case 0: request_ = RealmRequest{}; break;
    case 1:
      request_.outgoing = 0;
      request_.requester = NO_PLAYER_ID;
      std::fill(std::begin(request_.answered), std::end(request_.answered), 0);
      std::fill(std::begin(request_.values), std::end(request_.values), 0);
      break;
    case 2:
      for (auto& row : request_.answers) std::fill(std::begin(row), std::end(row), 0);
      request_.incoming = 0;
      break;
    case 3:
      request_.decision_kind = 0;
      std::fill(std::begin(request_.decision), std::end(request_.decision), 0);
      break;
    default: break;
  }
}

// Hands out the oldest request first and removes it. When none waits, out is left as it was.
bool MultiPlayer::TakeInventoryRequest(int32_t out[5]) {
  if (inventory_requests_.empty()) return false;
  std::copy(inventory_requests_.front().begin(), inventory_requests_.front().end(), out);
  inventory_requests_.pop_front();
  return true;
}

int32_t MultiPlayer::GetRequestAnswer(int slot, int32_t out[4]) const {
  // Cleared before the checks, so the caller reads zeros when there is no answer.
  std::fill(out, out + 4, 0);
  if (request_.outgoing == 0 || slot < 0 || slot >= MAX_SLOTS || !request_.answered[slot]) return 0;
  std::copy(request_.answers[slot], request_.answers[slot] + 4, out);
  return 1;
}

// ---- queries ----

bool MultiPlayer::IsMultiPlayerGame() const {
  // A machine that finds its own id among the departed is out of the game, even while state_ still
  // says it runs. The casts are there because the two slot queries are not const.
  const uint32_t me = transport_.MyId();
  for (int s = 0; s < MAX_SLOTS; ++s)
    if (const_cast<TransferNetworkModule&>(transport_).IsSlotDeparted(s) &&
        const_cast<TransferNetworkModule&>(transport_).DepartedIdOfSlot(s) == me)
      return false;
  return state_ > 2 && transport_.OccupiedSlots() > 0;
}

bool MultiPlayer::IsMultiPlayerMaster() const { return IsMultiPlayerGame() && master_flag_ != 0; }

int32_t MultiPlayer::RealmOfPlayer(uint32_t id) const {
  // Free realms hold -1, so an id of 0xFFFFFFFF would match the first free one. Pass the id of a
  // real player.
  for (int r = 0; r < NET_REALM_COUNT; ++r)
    if (realm_player_ids_[r] == static_cast<int32_t>(id)) return r;
  return NO_REALM;
}

bool MultiPlayer::IsNetworkRealm(int r) const {
  return r >= 0 && r < NET_REALM_COUNT && realm_player_ids_[r] != -1 && state_ >= 3;
}

int32_t MultiPlayer::RealmPlayerId(int r) const {
  return r >= 0 && r < NET_REALM_COUNT ? realm_player_ids_[r] : -1;
}

bool MultiPlayer::AllPlayersHaveRealms() const {
  // The slots hold the other players, so this machine's own id is looked up apart from them.
  if (RealmOfPlayer(transport_.MyId()) == NO_REALM) return false;
  for (int s = 0; s < MAX_SLOTS; ++s) {
    const uint32_t id = transport_.Slot(s).id;
    if (id != NO_PLAYER_ID && RealmOfPlayer(id) == NO_REALM) return false;
  }
  return true;
}

uint64_t MultiPlayer::DroppedTotal() const {
  uint64_t n = 0;
  for (uint64_t d : dropped_) n += d;
  return n;
}

// ---- waiting ----

bool MultiPlayer::WaitStep(uint32_t ms) {
  // A pump that returns false calls the wait off, and the caller should stop waiting.
  if (wait_pump && !wait_pump()) return false;
  transport_.Sleep(ms);
  return true;
}

// ---- the poll ----

int32_t MultiPlayer::LookForMessages(int32_t handle_claims) {
  const uint64_t now = transport_.Now();
  if (now < next_poll_) return 1;
  next_poll_ = now + PollInterval();
  if (state_ < 1) return 1;
  // Counts how deep polls are nested. The guard object lowers the count on every return path
  // below.
  ++in_poll_;
  struct Leave {
    int* depth;
    ~Leave() { --*depth; }
  } leave{&in_poll_};
  CheckDepartedPlayers();
  if (state_ >= 1 && transport_.OccupiedSlots() == 0 && state_ != 2 && transport_.MyId() != NO_PLAYER_ID &&
      state_ >= 3) {
    LogLine("MultiPlayer::LookForMessages - finalize 1");
    Finalize(0);
    if (apply_to_game) fDomainRedraw = 1;
    return 0;
  }
  if (state_ == 2 || transport_.MyId() == NO_PLAYER_ID) return state_ == 2 ? 0 : 1;
  if (master_flag_ && handle_claims) {
    for (int s = 0; s < MAX_SLOTS; ++s) {
      if (!claims_[s].pending) continue;
      const uint32_t id = transport_.Slot(s).id;
      const int32_t regent = claims_[s].regent;
      // Copied out and cleared before the send, so that a claim stored for this slot while Send
      // runs is not wiped afterwards.
      claims_[s] = Claim{};
      if (state_ == 3 && id != NO_PLAYER_ID) {
        uint8_t* p = AllocGameMessage(MSG_REALM_CLAIM);
        dv::put_le32(p, static_cast<uint32_t>(RealmOfPlayer(id)));
        dv::put_le32(p + 4, id);
        dv::put_le32(p + 8, static_cast<uint32_t>(regent));
        Send(MSG_REALM_CLAIM, ALL_PLAYERS, true);
      }
    }
  }
  NetMessageHeader h;
  int taken = 0;
  // At most 64 messages are taken in one call, so a busy line cannot hold up the game; the rest
  // wait for the next poll. state_ is tested each time because handling a message can end the
  // session.
  while (state_ >= 1 && taken < 64 && transport_.ReceiveAny(&h)) {
    ++taken;
    CheckDepartedPlayers();
    if (state_ >= 3 && transport_.OccupiedSlots() == 0) {
      LogLine("MultiPlayer::LookForMessages - finalize 2");
      Finalize(0);
      if (apply_to_game) fDomainRedraw = 1;
      return 0;
    }
    if (state_ == 2) return 0;
    if (h.type >= 1 && h.type <= 25 && transport_.SlotOf(h.sender) < 0) {
      // From a player without a slot (one that left or was told to leave):
      // taken, acknowledged (it is not sent again) and dropped here; taking
      // it as a game message would wait for another of its type in vain.
      transport_.ReceiveMessages(0, 1, 1);
      Drop(NetDrop::NoSlot, h.type, h.sender);
    } else if (h.type >= 1 && h.type <= 25) {
      if (fVerbose && (h.type == MSG_SYNC || h.type == MSG_UNIT))
        LogLineF("MulPlay::LookForMessages - receiving %s message.  OurID:%ld  FromID:%ld  MsgNum:%lx",
                 h.type == MSG_SYNC ? "SYNC" : "UNIT", static_cast<long>(transport_.MyId()),
                 static_cast<long>(h.sender), static_cast<unsigned long>(h.number));
      if (ReceiveMessage(h.type, profile_.receive_wait, true, true)) {
        HandleSpecialMessage(h.type, h.number);
      } else if (EndWhenMessagesParted()) {
        return 0;
      } else if (fVerbose) {
        LogLineF("MulPlay::LookForMessages - After Peeking Msg, ReceiveMessage %s Failed!",
                 h.type == MSG_SYNC ? "SYNC" : h.type == MSG_UNIT ? "UNIT" : "non-unit & non-sync");
      }
    } else {
      // A transfer message outside a transfer, or a stranger's: taken and
      // dropped, so that it is not looked at again and again. From a player
      // in a slot it is a resend of a step its transfer has taken (the
      // last block, whose acknowledgement was lost): acknowledged, so that
      // the sender does not count the whole transfer as failed. A player's
      // request for a file is kept for the transfer that waits for it next.
      const bool known = transport_.SlotOf(h.sender) >= 0;
      if (known && h.type == WIRE_FILE_REQUEST) transport_.NoteFileRequest(h.sender);
      transport_.ReceiveMessages(0, 1, known ? 1 : 0);
    }
  }
  // Inside the loop this is asked only after a failed receive; here it covers the other paths.
  if (EndWhenMessagesParted()) return 0;
  HandleNetworkErrors();
  return state_ == 2 ? 0 : 1;
}

bool MultiPlayer::EndWhenMessagesParted() {
  if (!TakeParted() || state_ < 3) return false;
  // Two messages under one number of a player, or one far behind another
  // that changed the game: one of them was forged (or damaged past the
  // checksum), and this machine may have taken it where the others took
  // the player's own. The game ends here, and with this machine's leaving
  // on the others.
  LogLine("MultiPlayer::LookForMessages - a player's messages disagree; the game ends");
  Finalize(0);
  if (apply_to_game) fDomainRedraw = 1;
  return true;
}

void MultiPlayer::PingMyMaster() {
  const uint64_t now = transport_.Now();
  if (now < next_ping_) return;
  // Moved on before the checks, so a call that may not send also waits out the full interval.
  next_ping_ = now + 30000;
  if (!ping_enabled_ || !IsMultiPlayerGame() || master_flag_ || state_ != 3) return;
  if (fVerbose) LogLine("Mulplay::PingMyMaster - Sending iMPT_PING.");
  uint8_t* p = AllocGameMessage(MSG_PING);
  dv::put_le32(p, transport_.MyId());
  Send(MSG_PING, master_id_ != NO_PLAYER_ID ? master_id_ : transport_.HostId(), false);
}

void MultiPlayer::LearnDeparture(int s) {
  if (departure_seen_[s]) return;
  // Marked before anything is sent or shown, so that a nested check of the departed does not
  // handle the same player twice.
  departure_seen_[s] = true;
  const uint32_t id = transport_.DepartedIdOfSlot(s);
  const char* name = transport_.SlotName(s);
  // Looked up while the player still holds the realm; ReleaseDeparted frees it later.
  const int r = RealmOfPlayer(id);
  // The chat box tells of the realm that passes to the computer; a player
  // who held none leaves without a line.
  if (r != NO_REALM && apply_to_game) {
    char line[160];
    std::snprintf(line, sizeof line, "%s %s %s %s", name, ::text_or(4526, "has left the game; the realm of"),
                  DomainRealmName(r), ::text_or(4527, "passes to the computer, and the game goes on."));
    char shown[kChatTextBytes + 1] = {};
    std::memcpy(shown, line, strnlen(line, kChatTextBytes));
    plain_text(shown);
    AddChatLine(shown, 125);
  }
  if (on_player_left) on_player_left(name, r);
  // The game cannot go on without its master, so his leaving ends it on this machine too. The
  // listener above has been told first.
  if (id == master_id_ || (master_id_ == NO_PLAYER_ID && id == transport_.HostId())) {
    Finalize(0);
    return;
  }
  // The master announces it; the realm passes at the next completed sync.
  if (master_flag_ && state_ == 3) {
    announced_[s] = id;
    uint8_t* p = AllocGameMessage(MSG_TOLD_TO_LEAVE);
    dv::put_le32(p, id);
    Send(MSG_TOLD_TO_LEAVE, ALL_PLAYERS, true);
  }
}

void MultiPlayer::CheckDepartedPlayers() {
  // LearnDeparture may end the session, hence the state test before each slot.
  for (int s = 0; s < MAX_SLOTS && state_ >= 3; ++s)
    if (transport_.IsSlotDeparted(s)) LearnDeparture(s);
}

// Works only on departures noted in announced_, and each is cleared as it is taken, so a second
// call does nothing more.
void MultiPlayer::ReleaseDeparted() {
  for (int s = 0; s < MAX_SLOTS; ++s) {
    const uint32_t id = announced_[s];
    if (id == NO_PLAYER_ID) continue;
    announced_[s] = NO_PLAYER_ID;
    // Goes through all realms without stopping at the first, so no entry keeps the departed
    // player's id.
    for (int r = 0; r < NET_REALM_COUNT; ++r) {
      if (realm_player_ids_[r] != static_cast<int32_t>(id)) continue;
      realm_player_ids_[r] = -1;
      if (apply_to_game) {
        realm[r].set_player_held(0);
        fDomainRedraw = 1;
      }
    }
    for (int k = 0; k < MAX_SLOTS; ++k)
      if (transport_.IsSlotDeparted(k) && transport_.DepartedIdOfSlot(k) == id) transport_.ForgetDeparted(k);
  }
}

void MultiPlayer::TellPlayerToLeave(uint32_t id) {
  if (state_ <= 1) return;
  transport_.MarkDeparted(id);
  // In a running game this leads straight to LearnDeparture, which on the master tells the other
  // players.
  CheckDepartedPlayers();
}
