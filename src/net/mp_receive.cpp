// The multiplayer session's receiving side: every message a peer sends is checked
// here before it touches the game, and dropped with its reason when it fails.
#include "net/multiplayer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "frontend/shows.h"
#include "frontend/text_entry.h"
#include "frontend/gameopt.h"
#include "domain/domain_draw.h"
#include "domain/domain_screen.h"
#include "gamestate/admin.h"
#include "gamestate/multimap.h"
#include "gamestate/records.h"
#include "gamestate/rules_level.h"
#include "gamestate/units.h"
#include "net/multiplayer_internal.h"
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
}  // namespace

// ---- receiving ----

void MultiPlayer::Drop(NetDrop why, int type, uint32_t sender) {
  // A drop is only counted, flagged and logged here; it does not stop the caller, which must break
  // or return itself. HandleSpecialMessage reads dropped_here_ once the handler is back, so a
  // refusal that skipped this function would pass for a message that was taken.
  dropped_[static_cast<int>(why)]++;
  dropped_here_ = true;
  LogLineF("MulPlay::HandleSpecialMessage - dropped type %d from %08x: %s", type, sender, NetDropName(why));
}

// Until start data names a master in master_id_, the transport's host stands in for it. This
// machine's own id never passes, so on the master itself the test fails even for the master's id.
bool MultiPlayer::FromMaster(uint32_t sender) const {
  const uint32_t master = master_id_ != NO_PLAYER_ID ? master_id_ : transport_.HostId();
  return sender == master && sender != transport_.MyId();
}

int32_t MultiPlayer::HandleSpecialMessage(int type, uint32_t number) {
  // A message dropped here changed nothing: another one under its number
  // (the sender's own, after a forged one) may still be taken.
  // Only its own drop counts, not one of a message its handling polled.
  const uint32_t sender = ReadWireHeader(wire_).sender;
  // Sender and digest are read before the handling, because a poll made inside it can bring in
  // another message, after which they would no longer describe this one.
  const uint32_t digest = LastTakenDigest();
  // Calls can nest: if handling message A polls and takes a bad message B, the inner call notes B
  // and then puts A's flag back, so A is not noted as inert for B's fault.
  const bool outer = dropped_here_;
  dropped_here_ = false;
  const int32_t r = HandleTaken(type, number);
  if (dropped_here_) NoteInert(sender, number, digest);
  dropped_here_ = outer;
  return r;
}

// Returns 1 whether the message was taken, ignored or dropped; only dropped_here_ tells a drop
// apart. Checks come before changes in each case, and apply_to_game guards the game's own data, so
// the session's bookkeeping still runs without a game to write to.
int32_t MultiPlayer::HandleTaken(int type, uint32_t number) {
  // The message is copied: its handling may poll again.
  uint8_t m[RECEIVED_MESSAGE_SIZE];
  std::memcpy(m, received_, sizeof m);
  const uint32_t sender = ReadWireHeader(wire_).sender;
  const uint8_t* p = m + GAME_MESSAGE_HEAD;
  const int slot = transport_.SlotOf(sender);
  // The message's own head repeats the type at byte 0 and the sender at byte 6. Both must agree
  // with what the wire header said, since the cases below rely on that sender for ownership and
  // slot.
  if (dv::get_le16(m) != type || dv::get_le32(m + 6) != sender) {
    Drop(NetDrop::WrongSender, type, sender);
    return 1;
  }
  switch (type) {
    case MSG_CHAT: {
      // One byte longer than the text and zeroed, so a text that fills all its bytes still ends in
      // a zero.
      char text[kChatTextBytes + 1] = {};
      std::memcpy(text, p + 1, kChatTextBytes);
      plain_text(text);
      if (chat_hear_from_[0] || (slot >= 0 && chat_hear_from_[slot + 1])) {
        if (apply_to_game) AddChatLine(text, p[0] == 1 ? 31 : 151);
      }
      break;
    }
    case MSG_MAP_FIELD:
      if (!apply_to_game) break;
      if (!ReceiveMapFieldMessage(p, MAP_FIELD_MESSAGE_SIZE)) Drop(NetDrop::BadMapField, type, sender);
      break;
    case MSG_MAP_FIELD_QUERY: {
      // Only the master answers queries. Elsewhere the message is ignored without counting as a
      // drop.
      if (!master_flag_) break;
      MapFieldMessage answer{};
      if (!AnswerFieldQuery(p, FIELD_QUERY_SIZE, &answer)) {
        Drop(NetDrop::BadMapField, type, sender);
        break;
      }
      // The master keeps the value it answered with, as a local read would.
      if (apply_to_game) HandshakeSlots[HS_ANSWER0] = answer.value;
      SendMapField(answer.table, answer.field, answer.index, answer.value, sender);
      break;
    }
    case MSG_PING:
      if (static_cast<uint32_t>(le32(p)) != sender) {
        Drop(NetDrop::WrongSender, type, sender);
        break;
      }
      // CheckSync on the master measures silence from this stamp: after 180000 ms it resends once
      // and restarts the stamp, and after 240000 ms more it tells the player to leave. Each ping
      // starts the running term anew.
      if (slot >= 0) sync_timers_[slot].stamp = transport_.Now();
      break;
    case MSG_BATTLE: {
      const BattleMessage b = DecodeBattleMessage(p);
      // Battle messages are not acted on here, only queued with their sender. A refusal by the
      // queue is recorded as a full queue.
      if (b.kind != BATTLE_MESSAGE_KIND || b.sub_type < 1 || b.sub_type > 8) {
        Drop(NetDrop::BadBattle, type, sender);
      } else if (!battles_.Queue(b, sender)) {
        Drop(NetDrop::QueueFull, type, sender);
      }
      break;
    }
    case MSG_UNIT:
      if (!apply_to_game) break;
      if (!ReceiveUnitMessage(p, UNIT_MESSAGE_SIZE)) Drop(NetDrop::BadUnit, type, sender);
      break;
    case MSG_HOLDING:
      if (!apply_to_game) break;
      if (!ReceiveHoldingRecord(le32(p), p + 4, HOLDING_RECORD_SIZE)) Drop(NetDrop::BadHolding, type, sender);
      break;
    case MSG_ADMIN: break;
    case MSG_ALLIANCE: {
      // Realm 0 is allowed here, unlike in claims, which start at 1. The 34 reaction bytes follow
      // at offset 4 and the 34 status bytes at 38.
      const int32_t r = le32(p);
      if (r < 0 || r >= MATRIX_COLUMNS) {
        Drop(NetDrop::BadRealm, type, sender);
        break;
      }
      bool ok = true;
      // Both rows are checked whole before either is copied, so one bad byte leaves the tables as
      // they were. Only the low four bits count: 0x25 passes as 5, 0x06 fails. The high bits are
      // copied unchecked by this test.
      for (int c = 0; c < 34; ++c) ok = ok && (p[4 + c] & 0x0F) <= 5 && (p[38 + c] & 0x0F) <= 5;
      if (!ok) {
        Drop(NetDrop::BadRelation, type, sender);
        break;
      }
      if (apply_to_game) {
        std::memcpy(RealmReaction[r], p + 4, 34);
        std::memcpy(RealmStatus[r], p + 38, 34);
      }
      break;
    }
    case MSG_REALM_CLAIM:
    case MSG_REALM_CLAIM_REQUEST: {
      // Both types share one body: realm, player id, regent. A claim is the master's grant and may
      // name any known player; a request asks the master for a realm and may name only its sender.
      const int32_t r = le32(p);
      const uint32_t id = static_cast<uint32_t>(le32(p + 4));
      const int32_t regent = le32(p + 8);
      if (type == MSG_REALM_CLAIM && !FromMaster(sender)) {
        Drop(NetDrop::NotFromMaster, type, sender);
        break;
      }
      if (type == MSG_REALM_CLAIM_REQUEST && id != sender) {
        Drop(NetDrop::WrongSender, type, sender);
        break;
      }
      if (r < 1 || r >= MATRIX_COLUMNS) {
        Drop(NetDrop::BadRealm, type, sender);
        break;
      }
      if (id != transport_.MyId() && !HasPlayer(id)) {
        Drop(NetDrop::BadPlayer, type, sender);
        break;
      }
      if (regent < 1 || regent > LAST_REGENT) {
        Drop(NetDrop::BadRegent, type, sender);
        break;
      }
      if (master_flag_ && type == MSG_REALM_CLAIM) break;
      if (type == MSG_REALM_CLAIM_REQUEST) {
        // A realm already held, or a sender without a slot, is a quiet refusal and not a drop: the
        // message was well formed.
        if (!master_flag_ || realm_player_ids_[r] != -1 || slot < 0) break;
        // One realm a player: a second claim is refused.
        if (RealmOfPlayer(id) != NO_REALM) break;
        claims_[slot] = Claim{1, regent};
      } else if (realm_player_ids_[r] != -1 && realm_player_ids_[r] != static_cast<int32_t>(id)) {
        break;  // the master granted it before; its first grant stands
      }
      // A joiner's DoMultiRealmStuff polls this entry: it waits while the entry is -1, then
      // succeeds only if the id found is its own. An accepted request reaches this line on the
      // master too.
      realm_player_ids_[r] = static_cast<int32_t>(id);
      if (apply_to_game) {
        realm[r].set_player_held(1);
        realm[r].set_regent(static_cast<uint32_t>(regent & 0x7F));
        fDomainRedraw = 1;
      }
      break;
    }
    case MSG_LEAVE:
      transport_.MarkDeparted(sender);
      if (fVerbose) LogLineF("Player ID:%u, has left the game.", sender);
      if (apply_to_game) fDomainRedraw = 1;
      break;
    case MSG_START_DATA: HandleStartData(sender); break;
    case MSG_REQUEST:
      // These two kinds are queued with their five words, up to a limit. Any other kind uses the
      // single request_ record, where a newer request replaces the older.
      if (le32(p) == 4096 || le32(p) == 4097) {
        if (inventory_requests_.size() >= MAX_INVENTORY_REQUESTS) {
          Drop(NetDrop::QueueFull, type, sender);
          break;
        }
        inventory_requests_.push_back({le32(p), le32(p + 4), le32(p + 8), le32(p + 12), le32(p + 16)});
        break;
      }
      // While this machine has a request of its own out, an incoming one is ignored, as both share
      // request_ and its answered flags.
      if (request_.outgoing != 0) break;
      std::fill(std::begin(request_.answered), std::end(request_.answered), 0);
      for (int k = 0; k < 4; ++k) request_.values[k] = le32(p + 4 + 4 * k);
      request_.requester = sender;
      request_.incoming = le32(p);
      break;
    case MSG_ANSWER: {
      if (slot < 0) {
        Drop(NetDrop::NoSlot, type, sender);
        break;
      }
      // A request put to all keeps one row of answers per slot, so slot 3 fills row 3. Any other
      // request has a single answer, kept in row 0 whoever sent it.
      const int row = is_all_kind(request_.outgoing) ? slot : 0;
      for (int k = 0; k < 4; ++k) request_.answers[row][k] = le32(p + 4 + 4 * k);
      request_.answered[row] = 1;
      break;
    }
    case MSG_DECISION:
      request_.decision_kind = le32(p);
      for (int k = 0; k < 4; ++k) request_.decision[k] = le32(p + 4 + 4 * k);
      break;
    case MSG_REALM_CONTROL:
      // The message names no realm: it is found by its owner, so a sender holding none changes
      // nothing. Only bit 0 of the word counts.
      for (int r = 0; r < NET_REALM_COUNT; ++r)
        if (realm_player_ids_[r] == static_cast<int32_t>(sender) && apply_to_game)
          realm[r].set_player_held(le32(p) & 1);
      break;
    case MSG_ADVENTURE_END: adventure_end_ = true; break;
    case MSG_VICTORY: {
      // The realm is a signed 16-bit value here, so 0xFFFF reads as -1 and fails the range test.
      const int r = static_cast<int16_t>(dv::get_le16(p));
      if (r < 1 || r >= MATRIX_COLUMNS) {
        Drop(NetDrop::BadRealm, type, sender);
        break;
      }
      if (!apply_to_game) break;
      // The realm map's own victory test then stays quiet: every player sees
      // the victory once. Received, the keep-playing screen sends nothing back.
      fKeepPlayingShown = 1;
      ShowKeepPlaying(1);
      break;
    }
    case MSG_SYNC: {
      const int32_t n = le32(p);
      if (n < 0 || n >= SYNC_POINT_COUNT) {
        Drop(NetDrop::BadSyncNumber, type, sender);
        break;
      }
      if (slot < 0) {
        if (fVerbose) LogLineF("MulPlay::HandleSpecialMessage - PlayerId %ld not found!", static_cast<long>(sender));
        Drop(NetDrop::NoSlot, type, sender);
        break;
      }
      // ClearSyncRow clears the flags but not these numbers. A repeat of an old report arriving
      // after the clearing is therefore still recognised, and cannot count towards the next
      // meeting at the same point.
      if (sync_numbers_[n][slot] == number) {
        if (fVerbose)
          LogLineF("MulPlay::HandleSpecialMessage - NOT recording DUPLICATE sync message.  OurID:%ld  FromID:%ld  "
                   "SyncNum:%ld  MsgNum:%lx",
                   static_cast<long>(transport_.MyId()), static_cast<long>(sender), static_cast<long>(n),
                   static_cast<unsigned long>(number));
        break;
      }
      sync_flags_[n][slot] = 1;
      sync_numbers_[n][slot] = number;
      // The master's GO completes the point this machine waits in as it is
      // taken, not when the wait looks next: what comes after it in the
      // same poll was sent after the point.
      if (n == iMPS_SYNC_GO && !master_flag_ && sync_waiting_ >= 0 && FromMaster(sender)) {
        // SyncCompleted resets both sync_waiting_ and go_taken_ to -1, so the point is saved first
        // and go_taken_ set afterwards. CheckSync then sees the GO as taken, does not complete the
        // point twice, and goes on to wait for the second word unless the GO alone releases it.
        const int point = sync_waiting_;
        SyncCompleted(point);
        go_taken_ = point;
      }
      if (fVerbose)
        LogLineF("MulPlay::HandleSpecialMessage - recording sync message.  OurID:%ld  FromID:%ld  SyncNum:%ld  "
                 "MsgNum:%lx",
                 static_cast<long>(transport_.MyId()), static_cast<long>(sender), static_cast<long>(n),
                 static_cast<unsigned long>(number));
      break;
    }
    case MSG_DONE:
      if (slot < 0) {
        Drop(NetDrop::NoSlot, type, sender);
        break;
      }
      done_[slot] = 1;
      if (apply_to_game) fDomainRedraw = 1;
      break;
    case MSG_START_MODE: {
      const int32_t mode = le32(p);
      if (!FromMaster(sender)) {
        Drop(NetDrop::NotFromMaster, type, sender);
      } else if (mode != 1 && mode != 2) {
        Drop(NetDrop::BadStartMode, type, sender);
      } else {
        start_mode_ = mode;
      }
      break;
    }
    case MSG_TOLD_TO_LEAVE: {
      const uint32_t id = static_cast<uint32_t>(le32(p));
      if (!FromMaster(sender)) {
        Drop(NetDrop::NotFromMaster, type, sender);
        break;
      }
      // Told to leave itself, this machine ends its session; the slot search below is for other
      // players.
      if (id == transport_.MyId()) {
        if (fVerbose) LogLineF("Player ID:%u, was told to leave the game.", id);
        Finalize(0);
        break;
      }
      // A player may already be marked departed, for instance by its own leave message. When no
      // current slot matches, departed slots are searched by the id they held, and only an id
      // found in neither is dropped.
      int s = transport_.SlotOf(id);
      if (s < 0)
        for (int k = 0; k < MAX_SLOTS && s < 0; ++k)
          if (transport_.IsSlotDeparted(k) && transport_.DepartedIdOfSlot(k) == id) s = k;
      if (s < 0) {
        Drop(NetDrop::BadPlayer, type, sender);
        break;
      }
      if (fVerbose) LogLineF("Player ID:%u, was told to leave the game.", id);
      transport_.MarkDeparted(id);
      CheckDepartedPlayers();
      announced_[s] = id;
      if (apply_to_game) fDomainRedraw = 1;
      break;
    }
    default:
      if (fVerbose) LogLineF("MulPlay::HandleSpecialMessage - Unknown message usType:%ld", static_cast<long>(type));
      Drop(NetDrop::UnknownType, type, sender);
      break;
  }
  return 1;
}

// Runs a complete wire message through the same handling as a received one. Returns 0, with
// nothing changed, when the size, type or length does not fit. Bytes beyond the stated length are
// ignored.
int32_t MultiPlayer::InjectReceived(const uint8_t* wire, size_t size) {
  if (!wire || size < NET_HEADER_SIZE) return 0;
  const NetMessageHeader h = ReadWireHeader(wire);
  if (h.type < 1 || h.type > 25 || h.length != GameMessageLength(h.type) || size < NET_HEADER_SIZE + h.length) return 0;
  std::memcpy(wire_, wire, NET_HEADER_SIZE + h.length);
  // Zeroed first, so that a short message leaves no bytes of the previous one behind it.
  std::memset(received_, 0, sizeof received_);
  std::memcpy(received_, wire + NET_HEADER_SIZE, h.length);
  return HandleSpecialMessage(h.type, h.number);
}

void MultiPlayer::HandleStartData(uint32_t sender) {
  const uint8_t* p = received_ + GAME_MESSAGE_HEAD;
  uint8_t m[RECEIVED_MESSAGE_SIZE];
  std::memcpy(m, received_, sizeof m);
  p = m + GAME_MESSAGE_HEAD;
  if (!FromMaster(sender)) {
    Drop(NetDrop::NotFromMaster, MSG_START_DATA, sender);
    return;
  }
  if (static_cast<uint32_t>(le32(p)) != sender) {
    Drop(NetDrop::WrongSender, MSG_START_DATA, sender);
    return;
  }
  const int32_t difficulty = le32(p + 404), battle_difficulty = le32(p + 408), speed = le32(p + 412);
  const int32_t limit = le32(p + 416), rules = le32(p + 424);
  // All options are checked before anything is stored, so refused start data leaves master, seeds
  // and options untouched. The rules word may hold a level up to 2 and the layout flag; any other
  // bit refuses it.
  if (difficulty < 0 || difficulty > 2 || battle_difficulty < 0 || battle_difficulty > 2 || speed < 0 || speed > 2 ||
      limit < 0 || limit > 3 || (rules & RULES_LEVEL_MASK) > 2 ||
      (rules & ~(RULES_LEVEL_MASK | RULES_LAYOUT_CHANGED)) != 0) {
    Drop(NetDrop::BadOptions, MSG_START_DATA, sender);
    return;
  }
  // From here on FromMaster compares with this id and no longer with the transport's host.
  master_id_ = sender;
  for (int k = 0; k < SHARED_SEED_COUNT; ++k) seeds_[k] = dv::get_le32(p + 4 + 4 * k);
  seed_index_ = 0;
  // StartRandSeed and NextRandSeed do nothing until this is set. The first seeds with entry 0; the
  // second steps on before seeding, so its first call uses entry 1.
  seeds_received_ = true;
  if (apply_to_game) {
    GameOptions.cDifficulty = static_cast<int8_t>(difficulty);
    GameOptions.cBattleDifficulty = static_cast<int8_t>(battle_difficulty);
    GameOptions.cBattleSpeed = static_cast<int8_t>(speed);
    // Difficulty 0, 1 or 2 gives a victory score of 300, 400 or 500.
    iVictoryScore = difficulty * 100 + 300;
    iActionTimeLimit = limit;
    lRulesLevelWord = rules;
  }
}
