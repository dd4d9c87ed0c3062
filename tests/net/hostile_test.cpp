// Hostile and broken game messages: every one is dropped, counted by its
// reason, and leaves the session's and the game's state as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gamestate/admin.h"
#include "gamestate/records.h"
#include "gamestate/multimap.h"
#include "frontend/text_entry.h"
#include "session_kit.h"

using nettest::Game;

namespace {

// Builds game messages by hand in one player's send buffer and lets another player of the same
// test game receive them. Each row of the first test's table gives sender, receiver, payload and
// the expected drop reason; a Snapshot of the receiver from before the message is compared with
// one from after it. All rows share one running game, so the drop counters are compared by their
// difference. The second test covers a message that is accepted: a chat text without a terminator,
// which is cut and shown. The Who values index the game's players, so their numbers must stay in
// step with that list.
enum Who { MASTER = 0, JOINER1 = 1, JOINER2 = 2 };

struct Snapshot {
  std::vector<int32_t> holders;
  int32_t start_mode;
  uint32_t master_id;
  uint32_t seed0;
  int sync_flags;
  int battles;
  int32_t request;
  bool victory;
  std::vector<uint8_t> status;
  std::vector<uint8_t> units0;
  bool in_game;
  bool operator==(const Snapshot& o) const {
    return holders == o.holders && start_mode == o.start_mode && master_id == o.master_id && seed0 == o.seed0 &&
           sync_flags == o.sync_flags && battles == o.battles && request == o.request && victory == o.victory &&
           status == o.status && units0 == o.units0 && in_game == o.in_game;
  }
};

// Holders, mode, ids, seed, flags, battles and request come from the session p; RealmStatus, units
// and fKeepPlayingShown are read from outside it. A new field must be filled here and compared in
// operator== too, or a change to it goes unnoticed.
Snapshot snap(const MultiPlayer& p) {
  Snapshot s;
  for (int r = 0; r < NET_REALM_COUNT; ++r) s.holders.push_back(p.RealmPlayerId(r));
  s.start_mode = p.StartMode();
  s.master_id = p.MasterId();
  s.seed0 = p.SharedSeeds()[0];
  s.sync_flags = 0;
  // All sync flags of all points and slots are added into one number, so a single flag raised by a
  // bad message changes the sum.
  for (int n = 0; n < SYNC_POINT_COUNT; ++n)
    for (int k = 0; k < MAX_SLOTS; ++k) s.sync_flags += p.GetSyncFlag(n, k);
  // The casts only reach accessors through the const session; the count and the request are read,
  // not changed.
  s.battles = const_cast<MultiPlayer&>(p).Battles().Count();
  s.request = const_cast<MultiPlayer&>(p).Request().incoming;
  s.victory = fKeepPlayingShown != 0;
  s.status.assign(&RealmStatus[0][0], &RealmStatus[0][0] + sizeof RealmStatus);
  // Copies the raw bytes of the whole table, not just those of unit 0, so a write to another unit
  // shows up as well.
  s.units0.assign(reinterpret_cast<const uint8_t*>(&units[0]), reinterpret_cast<const uint8_t*>(&units[0]) + sizeof units);
  s.in_game = p.IsMultiPlayerGame();
  return s;
}

struct Case {
  const char* name;
  Who from, to;
  int type;
  // Word w lands at payload byte 4 * w. A short list still goes out at the full length of its
  // type, as zeros.
  std::vector<int32_t> words;  // payload words (little-endian), the rest zero
  NetDrop reason;
  // Optional: a word placed at a byte offset of the payload (after words).
  int at = -1;
  int32_t value = 0;
  // Last in the struct, so a row that sets it must also spell out at and value, as the final row
  // does with -1, 0, true.
  bool forge_head = false;  // the head names another sender
};

// The table is built before the game exists, so rows carry markers in place of ids. A marker must
// differ from every number a row sends as it is, such as -1 or -3.
constexpr int32_t SELF = -7777;    // replaced by the sender's id
constexpr int32_t OTHER = -8888;   // replaced by the victim's id

}  // namespace

TEST(Hostile, EveryBadMessageIsDroppedCountedAndChangesNothing) {
  // A row should have one fault only, so that its reason is certain. Regent 135 is 128 + 7: it
  // must be refused, not taken as 7 with the high bit cut off.
  const Case cases[] = {
      {"map field of no table", JOINER2, JOINER1, MSG_MAP_FIELD, {999, 1, 1, 1}, NetDrop::BadMapField},
      {"map field, a holding's name", JOINER2, JOINER1, MSG_MAP_FIELD, {MAP_HOLDING, 1, HF_NAME, 5}, NetDrop::BadMapField},
      {"field query of no table", JOINER2, MASTER, MSG_MAP_FIELD_QUERY, {999, 0, 0}, NetDrop::BadMapField},
      {"ping naming another player", JOINER2, MASTER, MSG_PING, {OTHER}, NetDrop::WrongSender},
      {"battle message of kind 8", JOINER2, JOINER1, MSG_BATTLE, {8, 1, 1, 0, 0, 0}, NetDrop::BadBattle},
      {"battle message of sub-type 0", JOINER2, JOINER1, MSG_BATTLE, {7, 0, 1, 0, 0, 0}, NetDrop::BadBattle},
      {"battle message of sub-type 9", JOINER2, JOINER1, MSG_BATTLE, {7, 9, 1, 0, 0, 0}, NetDrop::BadBattle},
      {"unit 0", JOINER2, JOINER1, MSG_UNIT, {0}, NetDrop::BadUnit},
      {"unit past the table", JOINER2, JOINER1, MSG_UNIT, {100000}, NetDrop::BadUnit},
      {"unit with a negative index", JOINER2, JOINER1, MSG_UNIT, {-3}, NetDrop::BadUnit},
      {"holding 0", JOINER2, JOINER1, MSG_HOLDING, {0}, NetDrop::BadHolding},
      {"holding past the table", JOINER2, JOINER1, MSG_HOLDING, {100000}, NetDrop::BadHolding},
      {"alliance of realm 35", JOINER2, JOINER1, MSG_ALLIANCE, {35}, NetDrop::BadRealm},
      {"alliance of realm -1", JOINER2, JOINER1, MSG_ALLIANCE, {-1}, NetDrop::BadRealm},
      {"alliance with level 9", JOINER2, JOINER1, MSG_ALLIANCE, {3}, NetDrop::BadRelation, 40, 9},
      {"realm claim from a joiner", JOINER2, JOINER1, MSG_REALM_CLAIM, {4, SELF, 7}, NetDrop::NotFromMaster},
      {"realm claim of realm 40", MASTER, JOINER1, MSG_REALM_CLAIM, {40, SELF, 7}, NetDrop::BadRealm},
      {"realm claim of realm 0", MASTER, JOINER1, MSG_REALM_CLAIM, {0, SELF, 7}, NetDrop::BadRealm},
      {"realm claim for a stranger", MASTER, JOINER1, MSG_REALM_CLAIM, {4, 12345, 7}, NetDrop::BadPlayer},
      {"realm claim with regent 200", MASTER, JOINER1, MSG_REALM_CLAIM, {4, SELF, 200}, NetDrop::BadRegent},
      {"realm claim with regent 128 + 7", MASTER, JOINER1, MSG_REALM_CLAIM, {4, SELF, 135}, NetDrop::BadRegent},
      {"claim request for another player", JOINER2, MASTER, MSG_REALM_CLAIM_REQUEST, {4, OTHER, 7}, NetDrop::WrongSender},
      {"claim request of realm 35", JOINER2, MASTER, MSG_REALM_CLAIM_REQUEST, {35, SELF, 7}, NetDrop::BadRealm},
      {"start data from a joiner", JOINER2, JOINER1, MSG_START_DATA, {SELF}, NetDrop::NotFromMaster},
      {"start data naming another master", MASTER, JOINER1, MSG_START_DATA, {OTHER}, NetDrop::WrongSender},
      {"start data with difficulty 7", MASTER, JOINER1, MSG_START_DATA, {SELF}, NetDrop::BadOptions, 404, 7},
      {"start data with battle speed -1", MASTER, JOINER1, MSG_START_DATA, {SELF}, NetDrop::BadOptions, 412, -1},
      {"start data with time limit 9", MASTER, JOINER1, MSG_START_DATA, {SELF}, NetDrop::BadOptions, 416, 9},
      {"start data with rules level 5", MASTER, JOINER1, MSG_START_DATA, {SELF}, NetDrop::BadOptions, 424, 5},
      {"victory of realm 99", JOINER2, JOINER1, MSG_VICTORY, {99}, NetDrop::BadRealm},
      {"sync 44", JOINER2, MASTER, MSG_SYNC, {44}, NetDrop::BadSyncNumber},
      {"sync -1", JOINER2, MASTER, MSG_SYNC, {-1}, NetDrop::BadSyncNumber},
      {"start mode from a joiner", JOINER2, JOINER1, MSG_START_MODE, {1}, NetDrop::NotFromMaster},
      {"start mode 3", MASTER, JOINER1, MSG_START_MODE, {3}, NetDrop::BadStartMode},
      {"told to leave by a joiner", JOINER2, JOINER1, MSG_TOLD_TO_LEAVE, {OTHER}, NetDrop::NotFromMaster},
      {"told to leave: a stranger", MASTER, JOINER1, MSG_TOLD_TO_LEAVE, {12345}, NetDrop::BadPlayer},
      {"type 3", JOINER2, JOINER1, 3, {}, NetDrop::UnknownType},
      {"type 5", JOINER2, JOINER1, 5, {}, NetDrop::UnknownType},
      {"a head naming another sender", JOINER2, JOINER1, MSG_SYNC, {1}, NetDrop::WrongSender, -1, 0, true},
  };
  Game g(2);
  ASSERT_TRUE(g.Start());
  // The victim applies what it takes to the game state (all zero here).
  for (auto& p : g.players) p->apply_to_game = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MultiPlayer& from = *g.players[c.from];
    MultiPlayer& to = *g.players[c.to];
    const Snapshot before = snap(to);
    // The counters run on from row to row, so the checks below look for an increase of one, not
    // for a fixed number.
    const uint64_t counted = to.Dropped(c.reason), total = to.DroppedTotal();
    bool sent = false;
    g.Run([&](int k) {
      if (k == c.from) {
        uint8_t* b = from.SendBuffer();
        // Clears what the sender's previous row left. Without it, the 7 written at payload byte
        // 404 for the difficulty could still be there when the next row puts -1 at 412, and the
        // message would have two faults.
        std::memset(b, 0, MAX_NETBUFF);
        dv::put_le16(b, static_cast<uint16_t>(c.type));
        // The flag tells the truth about the sender, so a joiner's row is refused as coming from a
        // joiner who does not claim to be master.
        dv::put_le32(b + 2, from.IsMaster() ? 1 : 0);
        // A forged head carries the receiver's own id in place of the sender's.
        dv::put_le32(b + 6, c.forge_head ? to.MyPlayerId() : from.MyPlayerId());
        for (size_t w = 0; w < c.words.size(); ++w) {
          int32_t v = c.words[w];
          if (v == SELF) v = static_cast<int32_t>(from.MyPlayerId());
          if (v == OTHER) v = static_cast<int32_t>(to.MyPlayerId());
          dv::put_le32(b + GAME_MESSAGE_HEAD + 4 * w, static_cast<uint32_t>(v));
        }
        // Written after the words, so it wins where both touch the same bytes. For the alliance
        // row, realm 3 stands at payload byte 0 and level 9 at byte 40.
        if (c.at >= 0) dv::put_le32(b + GAME_MESSAGE_HEAD + c.at, static_cast<uint32_t>(c.value));
        sent = from.SendMessage(to.MyPlayerId(), c.type, GameMessageLength(c.type), true);
      } else if (k == c.to) {
        // The deadline of 5000 ms on the transport's clock turns a message that is never dropped
        // into failed checks instead of an endless loop.
        const uint64_t end = to.Transport().Now() + 5000;
        while (to.DroppedTotal() == total && to.Transport().Now() < end) {
          to.LookForMessages(1);
          to.Transport().Sleep(20);
        }
      }
    });
    EXPECT_TRUE(sent);
    EXPECT_EQ(to.Dropped(c.reason), counted + 1) << NetDropName(c.reason);
    // Together with the count by reason, this rules out a second drop under another reason.
    EXPECT_EQ(to.DroppedTotal(), total + 1);
    EXPECT_TRUE(snap(to) == before);
  }
  for (auto& p : g.players) p->apply_to_game = false;
}

TEST(Hostile, APeersChatTextEndsAtItsHundredthByteAndDrawsAsPlainText) {
  Game g(1);
  ASSERT_TRUE(g.Start());
  g.joiner(1).apply_to_game = true;
  g.Run([&](int k) {
    if (k == 0) {
      uint8_t* b = g.master().SendBuffer();
      std::memset(b, 0, MAX_NETBUFF);
      dv::put_le16(b, MSG_CHAT);
      dv::put_le32(b + 2, 1);
      dv::put_le32(b + 6, g.master().MyPlayerId());
      b[GAME_MESSAGE_HEAD] = 1;
      // 122 bytes of text without a terminator, with map-moving codes.
      std::memset(b + GAME_MESSAGE_HEAD + 1, 'x', 122);
      // Copied after the fill, which would otherwise overwrite it. The length of 8 leaves out the
      // literal's terminator, so the text runs straight on into the x's.
      std::memcpy(b + GAME_MESSAGE_HEAD + 1, "^g20^g21", 8);
      g.master().SendMessage(g.joiner(1).MyPlayerId(), MSG_CHAT, GameMessageLength(MSG_CHAT), true);
    } else {
      // No drop is expected here, so there is no counter to wait for: the joiner polls for 50
      // rounds of 20 ms, about a second.
      for (int n = 0; n < 50; ++n) {
        g.joiner(1).LookForMessages(1);
        g.joiner(1).Transport().Sleep(20);
      }
    }
  });
  g.joiner(1).apply_to_game = false;
  int colour = 0;
  std::string last;
  for (int i = 0; i < 8; ++i) {
    const char* line = ChatBoxShownLine(i, &colour);
    // Empty lines are passed over, so last ends up as the final line with text among the eight.
    if (line && line[0]) last = line;
  }
  // The chat box keeps what fits its line; the codes are blanks.
  ASSERT_EQ(last.size(), static_cast<size_t>(CHAT_LINE_BYTES - 1));
  // Each ^ has become a blank and the rest stays: ^g20^g21 gives eight characters, followed by the
  // first two x's.
  EXPECT_EQ(last.substr(0, 10), " g20 g21xx");
  // Text without a terminator is no reason to drop a chat message; it is shortened and shown.
  EXPECT_EQ(g.joiner(1).DroppedTotal(), 0u);
}
