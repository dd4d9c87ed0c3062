// Publication of map fields, requests for free slots, the messages of other
// machines, and the computer's opposition bids.
#include <cstring>

#include "gs_fixture.h"
#include "platform/services/items.h"
#include "host/host.h"
#include "platform/timers.h"
#include "gamestate/events.h"
#include "platform/services/realm.h"
#include "testkit/service_bases.h"

namespace {

std::vector<uint8_t> FieldMessage(int32_t table, int32_t index, int32_t field, int32_t value) {
  std::vector<uint8_t> b(MAP_FIELD_MESSAGE_SIZE);
  EncodeMapFieldMessage({table, index, field, value}, b.data());
  return b;
}

int ProvincesOf(int r) {
  int n = 0;
  for (int p = 1; p <= LAST_PROVINCE; ++p) n += static_cast<int>(province[p].owner()) == r;
  return n;
}

}  // namespace

TEST_F(GameState, PublishSendsOnlyInANetworkGame) {
  RecordingNet::install();
  PublishMapField(MAP_REALM, RF_TREASURY, 4, 300, 1);
  EXPECT_EQ(realm[4].treasury, 300);
  EXPECT_TRUE(RecordingNet::fields.empty());

  RecordingNet::game = true;
  PublishMapField(MAP_REALM, RF_TREASURY, 4, 301, 0);
  EXPECT_TRUE(RecordingNet::fields.empty());
  PublishMapField(MAP_STATUS, 7, 9, 2, 1);
  ASSERT_EQ(RecordingNet::fields.size(), 1u);
  EXPECT_EQ(RecordingNet::fields[0].table, MAP_STATUS);
  EXPECT_EQ(RecordingNet::fields[0].field, 7);
  EXPECT_EQ(RecordingNet::fields[0].index, 9);
  EXPECT_EQ(RecordingNet::channels[0], CHANNEL_ALL);
  EXPECT_EQ(RealmStatus[7][9], 2);

  // Handshake slots 0 and 1 carry a value to the others and are free again
  // at once on the sending machine.
  PublishMapField(MAP_HANDSHAKE, HS_ANSWER0, 0, 5, 1);
  EXPECT_EQ(RecordingNet::fields.back().value, 5);
  EXPECT_EQ(HandshakeSlots[0], -1);
  PublishMapField(MAP_HANDSHAKE, HS_FREE_UNIT, 0, 5, 1);
  EXPECT_EQ(HandshakeSlots[2], 5);
  RecordingNet::game = false;
  PublishMapField(MAP_HANDSHAKE, HS_ANSWER1, 0, 6, 1);
  EXPECT_EQ(HandshakeSlots[1], 6);
}

TEST_F(GameState, NotHeadWriteMakesHiddenBitsAgree) {
  ClearUnits();
  // Head 10 visible, followed by hidden 11 and 12.
  for (int u : {10, 11, 12}) {
    units[u].set_Realm(4);
    units[u].set_Icon(1);
    units[u].set_hidden(u != 10);
  }
  units[10].set_province(30);
  units[10].NextUnit = 11;
  units[11].NextUnit = 12;
  units[11].set_not_head(1);
  units[12].set_not_head(1);
  SetMapField(MAP_UNIT, UF_NOT_HEAD, 10, 0);
  for (int u : {10, 11, 12}) EXPECT_EQ(units[u].hidden(), 0u) << u;

  // A hidden member with a visible head: both become visible.
  units[12].set_hidden(1);
  units[10].set_hidden(0);
  SetMapField(MAP_UNIT, UF_NOT_HEAD, 12, 1);
  EXPECT_EQ(units[12].hidden(), 0u);
  // Both hidden: both stay hidden.
  units[10].set_hidden(1);
  units[12].set_hidden(1);
  SetMapField(MAP_UNIT, UF_NOT_HEAD, 12, 1);
  EXPECT_EQ(units[12].hidden(), 1u);
  EXPECT_EQ(units[10].hidden(), 1u);
}

TEST_F(GameState, FreeSlotsAreReservedForTheirCreator) {
  const int h = FirstFreeHolding();
  ASSERT_LT(h, HOLDING_COUNT);
  places[h].set_level(1);  // bit 7 of the owner's byte
  int got = -1;
  EXPECT_EQ(RequestPlacesIndex(&got, 1), h);
  EXPECT_EQ(got, h);
  EXPECT_EQ(places[h].owner(), static_cast<uint32_t>(PLACEHOLDER_REALM));
  EXPECT_EQ(places[h].level(), 1u);
  EXPECT_NE(FirstFreeHolding(), h);

  const int u = FirstFreeUnit();
  units[u].set_realm2(1);  // the bit above the realm field
  EXPECT_EQ(RequestUnitsIndex(&got, 1), u);
  EXPECT_EQ(units[u].Realm(), static_cast<uint32_t>(PLACEHOLDER_REALM));
  EXPECT_EQ(units[u].realm2(), 1u);

  // A full table gives the count itself.
  for (HoldingRecord& rec : places) rec.set_owner(5);
  EXPECT_EQ(RequestPlacesIndex(&got, 0), HOLDING_COUNT);
}

TEST_F(GameState, TheMasterAnswersFieldQueriesWithAReservedSlot) {
  RecordingNet::install();
  RecordingNet::game = RecordingNet::master = true;
  uint8_t query[FIELD_QUERY_SIZE];
  EncodeFieldQuery(MAP_HANDSHAKE, HS_FREE_UNIT, 0, query);
  EXPECT_EQ(dv::get_le32(query + 8), 2u);
  const int expected = FirstFreeUnit();
  MapFieldMessage answer{};
  ASSERT_TRUE(AnswerFieldQuery(query, sizeof query, &answer));
  EXPECT_EQ(answer.table, MAP_HANDSHAKE);
  EXPECT_EQ(answer.field, 2);
  EXPECT_EQ(answer.value, expected);
  EXPECT_EQ(units[expected].Realm(), static_cast<uint32_t>(PLACEHOLDER_REALM));
  // Malformed queries get no answer.
  EXPECT_FALSE(AnswerFieldQuery(query, sizeof query - 1, &answer));
  dv::put_le32(query, 12);
  EXPECT_FALSE(AnswerFieldQuery(query, sizeof query, &answer));
}

TEST_F(GameState, ARemoteSlotComesFromTheMastersAnswer) {
  RecordingNet::install();
  RecordingNet::game = true;
  // The master's answer arrives while the requester polls.
  RecordingNet::on_poll = [] {
    const auto m = FieldMessage(MAP_HANDSHAKE, 0, HS_FREE_UNIT, 555);
    EXPECT_TRUE(ReceiveMapFieldMessage(m.data(), m.size()));
  };
  int got = 0;
  EXPECT_EQ(RequestUnitsIndex(&got, 1), 555);
  EXPECT_EQ(RecordingNet::asks, 1);
  EXPECT_EQ(units[555].Realm(), 0u);  // the master reserved it, not this machine

  // An answer outside the table gives no slot.
  RecordingNet::on_poll = [] {
    const auto m = FieldMessage(MAP_HANDSHAKE, 0, HS_FREE_UNIT, 4000);
    (void)ReceiveMapFieldMessage(m.data(), m.size());  // taken or refused, the request gets no slot
  };
  EXPECT_EQ(RequestUnitsIndex(&got, 1), MAX_UNITS);

  // When the network game ends during the wait, the wait ends too.
  RecordingNet::on_poll = [] { RecordingNet::game = false; };
  RecordingNet::game = true;
  EXPECT_EQ(RequestPlacesIndex(&got, 1), HOLDING_COUNT);
}

TEST_F(GameState, MessagesFromOtherMachinesAreCheckedFirst) {
  struct Case {
    int32_t table, index, field, value;
    bool accepted;
  };
  const Case cases[] = {
      {MAP_REALM, 4, RF_TREASURY, 70000, true},  // clamped as usual
      {MAP_REALM, 4, RF_REGENT, 116, true},
      {MAP_REALM, 4, RF_REGENT, 120, false},
      {MAP_REALM, 52, RF_TREASURY, 5, false},
      {MAP_REGENT, 3, GF_LED_UNIT, 999, true},
      {MAP_REGENT, 3, GF_LED_UNIT, 1000, false},
      {MAP_REGENT, 3, GF_REALM, 60, false},
      {MAP_PROVINCE, 9, PF_OWNER, 51, true},
      {MAP_PROVINCE, 9, PF_OWNER, 52, false},
      {MAP_PROVINCE, 9, PF_FIRST_HOLDING, 1000, false},
      {MAP_PROVINCE, 9, PF_LINK1, 10, false},
      {MAP_PROVINCE, 207, PF_LEVEL, 1, false},
      {MAP_HOLDING, 9, HF_NAME, 1, false},  // a name is never taken from the wire
      {MAP_HOLDING, 9, HF_NEXT, 2, true},
      {MAP_HOLDING, 9, HF_KIND, 50, false},
      {MAP_HOLDING, 9, HF_SYMBOL, 122, false},
      {MAP_UNIT, 9, UF_PICTURE, 3, false},  // nor a memory handle
      {MAP_UNIT, 9, UF_PROVINCE, 207, false},
      {MAP_UNIT, 9, UF_NEXT_UNIT, 0, false},
      {MAP_UNIT, 9, UF_NEXT_UNIT, -1, true},
      {MAP_UNIT, 9, UF_ICON, 93, false},
      {MAP_UNIT, 9, UF_DEST_PATH1, 8, false},
      {MAP_UNIT, 1000, UF_REALM, 1, false},
      {MAP_STATUS, 51, 5, 2, false},
      {MAP_STATUS, 34, 51, 2, true},
      {MAP_STATUS, 34, 51, 256, false},
      {MAP_SITE, 3, SF_STATE, 1, true},
      {MAP_SITE, 3, SF_STATE, 2, false},
      {MAP_SITE, 26, SF_STATE, 1, false},
      {11, 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.table << ":" << c.field << " index " << c.index << " value " << c.value);
    auto before = std::make_unique<GameStateImage>();
    CaptureGameState(*before);
    const auto m = FieldMessage(c.table, c.index, c.field, c.value);
    EXPECT_EQ(ReceiveMapFieldMessage(m.data(), m.size()), c.accepted);
    if (!c.accepted) {
      auto after = std::make_unique<GameStateImage>();
      CaptureGameState(*after);
      EXPECT_EQ(std::memcmp(before.get(), after.get(), sizeof *after), 0);
    }
  }
  EXPECT_EQ(realm[4].treasury, 65535);
  const auto m = FieldMessage(MAP_REALM, 4, RF_TREASURY, 5);
  EXPECT_FALSE(ReceiveMapFieldMessage(m.data(), m.size() - 1));
  EXPECT_FALSE(ReceiveMapFieldMessage(nullptr, 16));
}

// A holding record from another machine brings its name (a named place's
// slot reused for a new holding loses the old name everywhere); the picture
// stays this machine's.
TEST_F(GameState, HoldingRecordsFromOtherMachinesTakeTheirNameAndKeepTheLocalPicture) {
  const int h = province[10].first_holding;
  ASSERT_GT(GameNameCount(), 4u);
  places[h].name = 3;
  places[h].picture = 77;
  HoldingRecord incoming = places[h];
  incoming.picture = 1234;
  incoming.set_owner(40);
  for (uint32_t name : {0u, GameNameCount() - 1, 3u}) {
    incoming.name = name;
    dv::ByteWriter w;
    WriteRecord(w, incoming);
    EXPECT_TRUE(ReceiveHoldingRecord(h, w.buffer().data(), w.size())) << name;
    EXPECT_EQ(+places[h].name, name);
    EXPECT_EQ(places[h].owner(), 40u);
    EXPECT_EQ(places[h].picture, 77);
  }
  dv::ByteWriter w;
  WriteRecord(w, incoming);
  // Out of range owners, names and indexes are refused.
  for (uint32_t name : {GameNameCount(), 0x12345678u}) {
    HoldingRecord named = incoming;
    named.name = name;
    dv::ByteWriter bad;
    WriteRecord(bad, named);
    EXPECT_FALSE(ReceiveHoldingRecord(h, bad.buffer().data(), bad.size())) << name;
  }
  incoming.set_owner(60);
  dv::ByteWriter bad;
  WriteRecord(bad, incoming);
  EXPECT_FALSE(ReceiveHoldingRecord(h, bad.buffer().data(), bad.size()));
  EXPECT_FALSE(ReceiveHoldingRecord(1000, w.buffer().data(), w.size()));
  EXPECT_FALSE(ReceiveHoldingRecord(0, w.buffer().data(), w.size()));
  EXPECT_FALSE(ReceiveHoldingRecord(h, w.buffer().data(), w.size() - 1));
  EXPECT_EQ(places[h].owner(), 40u);
  EXPECT_EQ(+places[h].name, 3u);
}

TEST_F(GameState, ComputerRealmsNeverOpposeHighTargets) {
  HomeRealm = 11;
  const int target = province[40].owner();
  ASSERT_NE(target, 11);
  for (int kind : {2, 4, 5, 9, 12, 18}) {
    for (int value = 15; value <= 20; ++value) {
      for (uint32_t seed = 1; seed <= 20; ++seed) {
        game_srand(seed);
        realm[target].regency = 500;
        OppositionRegency = 0;
        EXPECT_EQ(OpposeAction(kind, 40, 0, value), value);
        EXPECT_EQ(realm[target].regency, 500) << kind << " " << value;
      }
    }
  }
  EXPECT_EQ(OppositionRegency, 0);
}

TEST_F(GameState, AComputerRealmBidsOncePerTarget) {
  HomeRealm = 11;
  const int target = province[40].owner();
  int bids = 0;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    game_srand(seed);
    realm[target].regency = 500;
    OppositionRegency = 0;
    OpposeAction(ACTION_CONTEST_HOLDING, 40, 0, 5);
    const int first = OppositionRegency;
    OpposeAction(ACTION_CONTEST_HOLDING, 40, 0, 5);
    const int second = OppositionRegency - first;
    EXPECT_FALSE(first > 0 && second > 0) << "seed " << seed;
    EXPECT_EQ(realm[target].regency, 500 - OppositionRegency);
    bids += OppositionRegency > 0;
  }
  EXPECT_GT(bids, 0);
}

TEST_F(GameState, ARealmWithOneProvinceAlwaysSpendsNineteenLessTheTarget) {
  HomeRealm = 11;
  // Realm 26 keeps only province 45.
  for (int p = 1; p <= LAST_PROVINCE; ++p)
    if (province[p].owner() == 26 && p != 45) province[p].set_owner(1);
  ASSERT_EQ(ProvincesOf(26), 1);
  for (int value = 3; value <= 12; ++value) {
    realm[26].regency = 100;
    OppositionRegency = 0;
    EXPECT_EQ(OpposeAction(ACTION_CLAIM, 45, 0, value), value);
    EXPECT_EQ(OppositionRegency, 19 - value);
    EXPECT_EQ(realm[26].regency, 100 - (19 - value));
  }
  // Without regency it bids by the difficulty instead (and may not).
  realm[26].regency = 0;
  OppositionRegency = 0;
  OpposeAction(ACTION_CLAIM, 45, 0, 9);
  EXPECT_EQ(realm[26].regency, 0);
}

TEST_F(GameState, PlayerRealmsAreAskedOverTheNetwork) {
  HomeRealm = 11;
  const int target = province[40].owner();
  realm[target].set_player_held(1);
  // Outside a network game another player-held realm cannot answer.
  EXPECT_EQ(OpposeAction(ACTION_CONTEST_HOLDING, 40, 0, 6), 6);

  RecordingNet::install();
  RecordingNet::game = true;
  static int polls;
  polls = 0;
  RecordingNet::on_poll = [] {
    if (++polls == 3) {
      RecordingNet::request_kind = 4;
      RecordingNet::request_values[1] = 5;
    }
  };
  EXPECT_EQ(OpposeAction(ACTION_CONTEST_HOLDING, 40, 0, 6), 11);
  ASSERT_FALSE(RecordingNet::requests.empty());
  EXPECT_EQ(RecordingNet::requests[0], (std::vector<int32_t>{4, 40, 0, 6, 1, target}));
  EXPECT_EQ(RealmSceneFlags[11], 99);

  // A negative answer does not lower the target.
  polls = 0;
  RecordingNet::on_poll = [] {
    if (++polls == 2) {
      RecordingNet::request_kind = 4;
      RecordingNet::request_values[1] = -50;
    }
  };
  EXPECT_EQ(OpposeAction(ACTION_CONTEST_HOLDING, 40, 0, 6), 6);

  // No answer: the request is sent again every 126 ticks until 1620 ticks
  // have passed, and the target stands.
  RecordingNet::requests.clear();
  RecordingNet::on_poll = nullptr;
  const uint32_t start = get_ticks();
  EXPECT_EQ(OpposeAction(ACTION_CONTEST_HOLDING, 40, 0, 6), 6);
  EXPECT_GE(get_ticks() - start, 1620u);
  EXPECT_GE(RecordingNet::requests.size(), 12u);
  EXPECT_LE(RecordingNet::requests.size(), 14u);
}

TEST_F(GameState, DispatchRoutesRealmRequests) {
  static std::vector<std::vector<int>> calls;
  calls.clear();
  ClearEventQueue();
  static struct : testkit::RealmBase {
    void PushOthersAction(int s, int k, int a, int b, int c) override { calls.push_back({2, s, k, a, b, c}); }
  } others;
  set_realm_actions(&others);
  RecordingNet::install();
  RecordingNet::request_kind = 1030;
  DispatchRealmRequest();
  EXPECT_TRUE(calls.empty());  // only in a network game
  RecordingNet::game = true;
  RecordingNet::request_values[1] = 7;
  DispatchRealmRequest();
  ASSERT_EQ(DomainEventQueue.count, 1);
  const DomainEvent& posted = DomainEventQueue.entries[0];
  EXPECT_EQ((std::vector<int>{int(posted.kind()), int(posted.arg1()), int(posted.arg2()), int(posted.value())}),
            (std::vector<int>{6, 7, 0, 0}));
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(RecordingNet::request_kind, 0);
  // An opposable action of the player of realm 3: pushed with that
  // player's id, by which the others' actions find its realm.
  realm[3].set_player_held(1);
  RecordingNet::request_sender = 3;
  RecordingNet::request_kind = 5;
  RecordingNet::request_values[4] = 1;
  DispatchRealmRequest();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0][0], 2);
  EXPECT_EQ(calls[0][1], 9003);
  EXPECT_EQ(RecordingNet::request_kind, 0);
  RecordingNet::request_kind = 5;  // an answer some wait expects: left alone
  RecordingNet::request_values[4] = 0;
  DispatchRealmRequest();
  EXPECT_EQ(RecordingNet::request_kind, 5);
  // An inventory change from another machine is applied once, however
  // many frames pass before the next request.
  static struct : testkit::ItemsBase {
    std::vector<std::vector<int>> applied;
    void ApplyRemoteAddItem(int a, int b, int c) override { applied.push_back({0x1000, a, b, c}); }
    void ApplyRemoteRemoveItem(int a, int b) override { applied.push_back({0x1001, a, b}); }
  } items;
  set_items(&items);
  for (const int kind : {0x1000, 0x1001}) {
    RecordingNet::request_kind = kind;
    RecordingNet::request_values[1] = 12;
    RecordingNet::request_values[2] = 64;
    RecordingNet::request_values[3] = kind == 0x1000 ? 1 : 0;
    RecordingNet::request_values[4] = 1;
    for (int frame = 0; frame < 3; ++frame) DispatchRealmRequest();
  }
  EXPECT_EQ(items.applied, (std::vector<std::vector<int>>{{0x1000, 12, 64, 1}, {0x1001, 12, 64}}));
  // Those the session kept in order are applied all, before any request.
  items.applied.clear();
  RecordingNet::inventory = {{0x1000, 3, 91, 1, 1}, {0x1000, 3, 92, 1, 1}, {0x1001, 5, 64, 0, 1}};
  DispatchRealmRequest();
  EXPECT_EQ(items.applied, (std::vector<std::vector<int>>{{0x1000, 3, 91, 1}, {0x1000, 3, 92, 1}, {0x1001, 5, 64}}));
  EXPECT_TRUE(RecordingNet::inventory.empty());
  set_items(nullptr);
}

TEST_F(GameState, OppositionRequestsGoToTheDefendingPlayer) {
  HomeRealm = 11;
  const int target = province[40].owner();
  // A computer realm: the value waits in handshake slot 5.
  RequestOpposition(4, 40, 0, 9);
  EXPECT_EQ(HandshakeSlots[5], 9);
  static int top;
  top = target;
  static struct : testkit::RealmBase {
    int OthersActionTopRealm() override { return top; }
  } others;
  set_realm_actions(&others);
  EXPECT_EQ(WaitOpposedAnswer(4), 9);

  realm[target].set_player_held(1);
  RecordingNet::install();
  RecordingNet::game = true;
  HandshakeSlots[5] = 0;
  RequestOpposition(4, 40, 0, 9);
  ASSERT_EQ(RecordingNet::requests.size(), 1u);
  EXPECT_EQ(RecordingNet::requests[0], (std::vector<int32_t>{4, 9, 0, 0, 0, target}));
  EXPECT_EQ(HandshakeSlots[5], 0);
  RecordingNet::on_poll = [] {
    RecordingNet::request_kind = 4;
    RecordingNet::request_values[1] = 3;
  };
  EXPECT_EQ(WaitOpposedAnswer(4), 3);
  EXPECT_EQ(HandshakeSlots[5], 3);
  EXPECT_EQ(RecordingNet::request_kind, 0);
  // The defender's answer goes back to the realm of the top action.
  AnswerOpposedAction(4, 0, 0, 6);
  EXPECT_EQ(RecordingNet::requests.back(), (std::vector<int32_t>{4, 6, 0, 0, 0, target}));
}

// The soak's watch of the clamped realm fields: writes through the field
// writer, however far out of range, keep it content; a change made round the
// writer is named.
TEST_F(GameState, ClampedFieldWatchFindsChangesMadeRoundTheWriter) {
  ClampedFieldWatch watch;
  watch.Start();
  std::string why;
  const struct {
    int32_t field;
    int64_t given;
    int stored;
  } writes[] = {{RF_TREASURY, 70000, 65535}, {RF_TREASURY, -40, 0},  {RF_REGENCY, 40000, 0},
                {RF_REGENCY, -3, 0},         {RF_REGENCY, 321, 321}, {RF_COURT, 9, 7}};
  for (const auto& w : writes) {
    if (w.field == RF_TREASURY) SetRealmTreasury(6, w.given);
    if (w.field == RF_REGENCY) SetRealmRegency(6, w.given);
    if (w.field == RF_COURT) SetMapField(MAP_REALM, RF_COURT, 6, static_cast<int32_t>(w.given));
    EXPECT_EQ(GetMapField(MAP_REALM, w.field, 6), w.stored) << w.given;
    EXPECT_TRUE(watch.Check(&why)) << why;
  }
  realm[9].treasury = static_cast<uint16_t>(realm[9].treasury + 10);
  EXPECT_FALSE(watch.Check(&why));
  EXPECT_NE(why.find("realm 9's treasury"), std::string::npos) << why;
  watch.Stop();
  EXPECT_TRUE(watch.Check(&why));
}
