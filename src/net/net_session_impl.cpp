/*
 * Forwards the game's calls to the one MultiPlayer object behind mp_, converting arguments and
 * results on the way. Outgoing calls turn a channel into a destination, pack loose values into
 * arrays or write records out as bytes. Incoming data is not pushed to the game: LookForMessages
 * runs the poll, and the game then reads the request record, the decision or the battle queue
 * through the getters and Take calls. Several calls answer for a game without a network
 * themselves, so that callers need no test of their own. Nothing is stored here.
 */
#include "net/net_session_impl.h"

#include "frontend/text_entry.h"
#include "gamestate/records.h"
#include "net/mp_screens.h"
#include "net/multiplayer.h"
#include "platform/bytes.h"
#include "ui/menu.h"

namespace {
// Channel 99 and every negative channel mean all players; other values are taken as a player id.
// So 99 and -1 both give ALL_PLAYERS, while 2 gives player id 2.
uint32_t destination_of(int32_t channel) {
  return channel == 99 || channel < 0 ? ALL_PLAYERS : static_cast<uint32_t>(channel);
}
// The order is fixed for the callers of both Take calls, and out must have room for six words.
void words_of(const BattleMessage& m, int32_t out[6]) {
  out[0] = m.kind;
  out[1] = m.sub_type;
  out[2] = m.unit;
  out[3] = m.a1;
  out[4] = m.a2;
  out[5] = m.a3;
}
}  // namespace

bool MultiPlayerNetSession::IsMultiPlayerGame() { return mp_.IsMultiPlayerGame(); }
bool MultiPlayerNetSession::IsMultiPlayerMaster() { return mp_.IsMultiPlayerMaster(); }
// States 0 (idle) and 2 (closed) do not count by themselves; then an open network menu decides.
bool MultiPlayerNetSession::InNetworkScreens() {
  // A session prepared (from the name screen on), waited in or running.
  if (mp_.State() == 1 || mp_.State() == 3) return true;
  for (int m : {MENU_CONNECTION, MENU_PLAYER_NAME, MENU_SESSION_LIST, MENU_HOST_SESSION, MENU_GAME_SETUP})
    if (IsMenuOpen(m)) return true;
  return false;
}
bool MultiPlayerNetSession::IsNetworkRealm(int realm) { return mp_.IsNetworkRealm(realm); }
// The 1 asks the poll to handle realm claims as well.
void MultiPlayerNetSession::LookForMessages() { mp_.LookForMessages(1); }
void MultiPlayerNetSession::PingMyMaster() { mp_.PingMyMaster(); }

int MultiPlayerNetSession::SendMapField(int32_t table, int32_t field, int32_t index, int32_t value, int32_t channel) {
  return mp_.SendMapField(table, field, index, value, destination_of(channel));
}
int MultiPlayerNetSession::AskMapField(int32_t table, int32_t field, int32_t index) {
  return mp_.AskMapField(table, field, index);
}

// SendUnit reads 14 bytes from the pointer, so a record that was written shorter is not sent at
// all. The writer owns the buffer, which therefore lasts only until this call returns. The text
// argument is not used.
void MultiPlayerNetSession::UnitMessage(int32_t unit, const UnitRecord& record, const char*) {
  dv::ByteWriter w;
  WriteRecord(w, record);
  if (w.size() >= 14) mp_.SendUnit(unit, w.buffer().data(), ALL_PLAYERS);
}

// Same pattern as UnitMessage, with the 20 bytes that SendHolding reads.
void MultiPlayerNetSession::SendRealmAction(int32_t holding, const HoldingRecord& record) {
  dv::ByteWriter w;
  WriteRecord(w, record);
  if (w.size() >= 20) mp_.SendHolding(holding, w.buffer().data(), ALL_PLAYERS);
}

void MultiPlayerNetSession::SendRequest(int32_t kind, int32_t v1, int32_t v2, int32_t v3, int32_t v4, int32_t realm) {
  const int32_t values[4] = {v1, v2, v3, v4};
  mp_.SendRequest(kind, values, realm);
}
int32_t MultiPlayerNetSession::GetRequestKind() { return mp_.Request().incoming; }
// n counts from 1: n = 1 reads values[0] and n = 4 reads values[3]; 0 or 5 gives 0 instead of
// reading outside the array.
int32_t MultiPlayerNetSession::GetRequestValue(int n) {
  return n >= 1 && n <= 4 ? mp_.Request().values[n - 1] : 0;
}
// The requester is kept as a player id and turned into a realm at each call. NO_REALM (35) becomes
// 0, so callers test for 0.
int32_t MultiPlayerNetSession::GetRequestSender() {
  const int r = mp_.RealmOfPlayer(mp_.Request().requester);
  return r == NO_REALM ? 0 : r;
}
void MultiPlayerNetSession::ClearRequest() { mp_.ClearRequest(0); }
// Clears just the kind, so the request no longer shows as incoming while its values and requester
// stay readable.
void MultiPlayerNetSession::ClearRequestKind() { mp_.Request().incoming = 0; }
// The screens of the network game (mp_screens.h).
void MultiPlayerNetSession::OpenRequestPanel() { ::OpenRequestPanel(); }
void MultiPlayerNetSession::StartNetworkGame() { StartNetworkGameAfterLoad(); }
// The leading :: picks the free function; without it the method would call itself without end.
void MultiPlayerNetSession::ShowPlayerRoster() { ::ShowPlayerRoster(); }
int32_t MultiPlayerNetSession::GetDecisionKind() { return mp_.Request().decision_kind; }
int32_t MultiPlayerNetSession::GetDecisionValue(int n) { return n >= 1 && n <= 4 ? mp_.Request().decision[n - 1] : 0; }
// The number goes through unchanged as a wait code, in the numbering of MultiPlayer::StartWait,
// where sync point 7 is code 23.
void MultiPlayerNetSession::StartWait(int point) { mp_.StartWait(static_cast<uint16_t>(point)); }
// The caller gives no code, so the innermost open wait is the one ended. With no wait open the
// code is -1 and 0 is passed instead, which ends nothing.
void MultiPlayerNetSession::EndWait() {
  const int code = mp_.InnermostWait();
  mp_.EndWait(static_cast<uint16_t>(code < 0 ? 0 : code));
}
void MultiPlayerNetSession::DrawMultiPlayerMark(int x, int y) { mp_.DrawMultiPlayerMark(x, y); }
intptr_t MultiPlayerNetSession::OpenChatBox(intptr_t) {
  if (!mp_.IsMultiPlayerGame()) return 0;
  return ChatOptionsKey();
}
intptr_t MultiPlayerNetSession::ToggleChatSize(intptr_t) {
  if (!mp_.IsMultiPlayerGame()) return 0;
  return ToggleChatBoxSize();
}
// Acts on a running session (state 3) alone; one that is idle, opening or closed is left as it is.
// StopNetworkGame differs only in passing quiet as 1.
void MultiPlayerNetSession::Finalize() {
  if (mp_.State() >= 3) mp_.Finalize(0);
}
void MultiPlayerNetSession::StopNetworkGame() {
  if (mp_.State() >= 3) mp_.Finalize(1);
}
void MultiPlayerNetSession::NextRandSeed(const char* source, int line) { mp_.NextRandSeed(source, line); }
// StartSync has to come first, as CheckSync then waits on the point it opened. The result is
// dropped, so a caller that must know whether the point completed uses StartSync and CheckSync
// itself.
void MultiPlayerNetSession::Sync(int point) {
  mp_.StartSync(point);
  mp_.CheckSync(point, true, true);
}
bool MultiPlayerNetSession::TakeEndAdventureRequest() { return mp_.TakeAdventureEnd(); }
void MultiPlayerNetSession::SendChatLine(const char* line, int to) { mp_.SendChatLine(line, to != 0); }
void MultiPlayerNetSession::SendVictory(int realm) { mp_.SendVictory(realm); }
void MultiPlayerNetSession::StartSync(int point) { mp_.StartSync(point); }
// go_releases keeps its default of false, so the saved game's transfer cannot be waited for
// through this call.
int MultiPlayerNetSession::CheckSync(int point, bool wait, bool panel) { return mp_.CheckSync(point, wait, panel); }
void MultiPlayerNetSession::StartRandSeed() { mp_.StartRandSeed(); }
int MultiPlayerNetSession::DoMultiRealmStuff(int realm, int regent_choice) {
  // Without a network game there is nobody to ask, so the claim counts as granted.
  if (!mp_.IsMultiPlayerGame()) return 1;
  return mp_.DoMultiRealmStuff(realm, regent_choice);
}
bool MultiPlayerNetSession::AllPlayersHaveRealms() { return !mp_.IsMultiPlayerGame() || mp_.AllPlayersHaveRealms(); }
void MultiPlayerNetSession::SendDecision(int32_t kind, int32_t v1, int32_t v2, int32_t v3, int32_t v4, int32_t realm) {
  const int32_t values[4] = {v1, v2, v3, v4};
  mp_.SendDecision(kind, values, realm);
}
void MultiPlayerNetSession::SendAdventureEnd() { mp_.SendAdventureEnd(); }
int MultiPlayerNetSession::CountPlayers() { return mp_.CountPlayers(); }
int MultiPlayerNetSession::RealmPlayerId(int realm) { return mp_.IsMultiPlayerGame() ? mp_.RealmPlayerId(realm) : -1; }
int MultiPlayerNetSession::WaitedForRealm() { return mp_.IsMultiPlayerGame() ? mp_.WaitedForRealm() : 0; }
bool MultiPlayerNetSession::OwnRequestPending() { return mp_.Request().outgoing != 0; }
bool MultiPlayerNetSession::TakeInventoryRequest(int32_t out[5]) { return mp_.TakeInventoryRequest(out); }
void MultiPlayerNetSession::SendBattleMessage(int32_t sub_type, int32_t unit, int32_t a1, int32_t a2, int32_t a3,
                                              int32_t destination) {
  mp_.SendBattleMessage(sub_type, unit, a1, a2, a3, destination_of(destination));
}
// Takes a message of this sub-type out of the queue. On 0 nothing matched and out is left
// untouched.
int MultiPlayerNetSession::TakeBattleMessage(int32_t sub_type, int32_t out[6]) {
  BattleMessage m;
  if (!mp_.Battles().Take(BATTLE_MESSAGE_KIND, sub_type, &m)) return 0;
  words_of(m, out);
  return 1;
}
int MultiPlayerNetSession::TakeUnitBattleMessage(int32_t sub_type, int32_t unit, int32_t out[6]) {
  BattleMessage m;
  if (!mp_.Battles().TakeUnit(BATTLE_MESSAGE_KIND, sub_type, unit, &m)) return 0;
  words_of(m, out);
  return 1;
}
void MultiPlayerNetSession::ClearBattleMessageQueue() { mp_.Battles().Clear(); }
// The cast restores the bits that LastBattleMessageSender cast to signed, so its result can be
// passed straight in.
bool MultiPlayerNetSession::HasPlayer(int32_t player) {
  return mp_.IsMultiPlayerGame() && mp_.HasPlayer(static_cast<uint32_t>(player));
}
int32_t MultiPlayerNetSession::LastBattleMessageSender() { return static_cast<int32_t>(mp_.Battles().LastSender()); }
