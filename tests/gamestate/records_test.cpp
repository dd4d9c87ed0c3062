// The records' layout, the field writers and readers, and the relation tests.
#include <cstring>
#include <memory>

#include "gs_fixture.h"
#include "platform/services/domain_screen.h"
#include "testkit/service_bases.h"

namespace {

void ZeroTestRecords() {
  realm[5] = RealmRecord{};
  regents[70] = RegentRecord{};
  province[5] = ProvinceRecord{};
  places[5] = HoldingRecord{};
  units[5] = UnitRecord{};
  units[5].NextUnit = -1;
}

// The raw words that hold the bit fields, read by value (the records are
// packed, so their words may sit at any even address).
enum Word { RF, G0, G1, PA, PB, H1, H2, U0, U1 };
uint32_t ReadWord(Word w) {
  switch (w) {
    case RF: return realm[5].flags;
    case G0: return regents[70].w0;
    case G1: return regents[70].w1;
    case PA: return province[5].a;
    case PB: return province[5].b;
    case H1: return places[5].w1;
    case H2: return places[5].w2;
    case U0: return units[5].w0;
    case U1: return units[5].w1;
  }
  return 0;
}

struct BitCase {
  int table, field, index;
  Word word;
  int pos, width;
};

}  // namespace

// Writing all ones into a bit field sets exactly that field's bits, and the
// reader gives the field back zero-extended.
TEST_F(GameState, EveryBitFieldSitsAtItsPlace) {
  const BitCase cases[] = {
      {0, 3, 5, RF, 0, 7},   {0, 4, 5, RF, 15, 1},  {0, 5, 5, RF, 16, 1},  {0, 6, 5, RF, 17, 7},  {0, 7, 5, RF, 24, 1},
      {0, 8, 5, RF, 25, 1},  {0, 9, 5, RF, 26, 1},  {0, 10, 5, RF, 27, 1}, {1, 1, 70, G0, 0, 7},  {1, 2, 70, G0, 7, 4},
      {1, 3, 70, G0, 11, 4}, {1, 4, 70, G0, 15, 6}, {1, 5, 70, G0, 21, 4}, {1, 6, 70, G0, 25, 6}, {1, 7, 70, G1, 0, 3},
      {1, 8, 70, G1, 3, 3},  {1, 9, 70, G1, 6, 8},  {2, 3, 5, PA, 0, 7},   {2, 4, 5, PA, 7, 4},   {2, 5, 5, PA, 11, 4},
      {2, 6, 5, PA, 15, 4},  {2, 7, 5, PA, 19, 2},  {2, 8, 5, PA, 21, 2},  {2, 9, 5, PA, 23, 1},  {2, 10, 5, PA, 24, 7},
      {2, 11, 5, PA, 31, 1}, {2, 12, 5, PB, 0, 1},  {2, 13, 5, PB, 1, 2},  {2, 14, 5, PB, 3, 2},  {2, 15, 5, PB, 5, 2},
      {2, 16, 5, PB, 7, 2},  {2, 17, 5, PB, 9, 3},  {2, 18, 5, PB, 12, 6}, {2, 19, 5, PB, 18, 1}, {2, 20, 5, PB, 19, 1},
      {2, 21, 5, PB, 20, 1}, {2, 22, 5, PB, 21, 1}, {2, 23, 5, PB, 22, 1}, {2, 24, 5, PB, 23, 1}, {2, 25, 5, PB, 24, 4},
      {2, 26, 5, PB, 28, 4}, {3, 2, 5, H1, 0, 7},   {3, 3, 5, H1, 7, 4},   {3, 4, 5, H1, 11, 7},  {3, 5, 5, H1, 18, 10},
      {3, 6, 5, H2, 0, 10},  {3, 7, 5, H2, 10, 10}, {3, 8, 5, H2, 20, 1},  {3, 9, 5, H2, 21, 1},  {3, 10, 5, H2, 22, 1},
      {3, 11, 5, H2, 24, 8}, {4, 0, 5, U0, 0, 8},   {4, 1, 5, U0, 8, 7},   {4, 2, 5, U0, 15, 7},  {4, 3, 5, U0, 22, 7},
      {4, 4, 5, U0, 29, 1},  {4, 5, 5, U0, 30, 1},  {4, 6, 5, U0, 31, 1},  {4, 7, 5, U1, 0, 1},   {4, 8, 5, U1, 1, 1},
      {4, 9, 5, U1, 2, 1},   {4, 10, 5, U1, 3, 1},  {4, 11, 5, U1, 4, 1},  {4, 12, 5, U1, 5, 1},  {4, 13, 5, U1, 6, 5},
      {4, 14, 5, U1, 11, 8}, {4, 15, 5, U1, 19, 4}, {4, 16, 5, U1, 23, 4}, {4, 17, 5, U1, 27, 4},
  };
  for (const BitCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "map field " << c.table << ":" << c.field);
    ZeroTestRecords();
    SetMapField(c.table, c.field, c.index, -1);
    EXPECT_EQ(ReadWord(c.word), gsbits::mask(c.width) << c.pos);
    EXPECT_EQ(GetMapField(c.table, c.field, c.index), static_cast<int32_t>(gsbits::mask(c.width)));
  }
}

// Clamps, signs and the plain fields.
TEST_F(GameState, FieldWritersClampAndReadersExtend) {
  struct Case {
    int table, field, index;
    int32_t write, read;
  };
  const Case cases[] = {
      {0, 1, 5, -5, -5},        {0, 2, 5, 70000, 4464},      {0, 11, 5, 40000, 0},    {0, 11, 5, -1, 0},
      {0, 11, 5, 32767, 32767}, {0, 12, 5, 70000, 65535},    {0, 12, 5, -5, 0},       {0, 12, 5, 65535, 65535},
      {0, 13, 5, 9, 7},         {0, 13, 5, -1, 0},           {0, 13, 5, 3, 3},        {0, 14, 5, 0x1FF, 0xFF},
      {0, 15, 5, -3, -3},       {0, 15, 5, 0x18000, -32768}, {1, 10, 70, -1, -1},     {1, 11, 70, 2023, 2023},
      {1, 12, 70, 200, -56},    {1, 12, 70, 84, 84},         {2, 1, 5, -7, -7},       {2, 34, 5, 123, 123},
      {3, 0, 5, -9, -9},        {3, 12, 5, -1, -1},          {3, 13, 5, 12, 12},      {4, 18, 5, 2023, 2023},
      {4, 19, 5, -1, -1},       {5, 3, 7, 0x1AB, 0xAB},      {6, 51, 34, 0x45, 0x45}, {9, 51, 51, 300, 44},
      {8, 2, 3, -1, -1},        {7, 6, 0, 12345, 12345},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "map field " << c.table << ":" << c.field << " = " << c.write);
    ZeroTestRecords();
    SetMapField(c.table, c.field, c.index, c.write);
    EXPECT_EQ(GetMapField(c.table, c.field, c.index), c.read);
  }
  // The court level sits in bits 28-30 and takes nothing from its neighbours.
  ZeroTestRecords();
  SetMapField(MAP_REALM, RF_COURT, 5, 9);
  EXPECT_EQ(+realm[5].flags, 7u << 28);
  // The scene flag byte is written through the realm table.
  SetMapField(MAP_REALM, RF_SCENE_FLAGS, 5, 300);
  EXPECT_EQ(RealmSceneFlags[5], 44);
  // Handshake slots 2 and 3 also reach unit slot 0's figure; 4 the war flag.
  SetMapField(MAP_HANDSHAKE, HS_FREE_HOLDING, 0, 77);
  EXPECT_EQ(units[0].figure, 77);
  SetMapField(MAP_HANDSHAKE, HS_NEVER_DECLARED_WAR, 0, 0);
  EXPECT_EQ(fPlayerNeverDelaredWar, 0);
  EXPECT_EQ(GetMapField(MAP_HANDSHAKE, HS_NEVER_DECLARED_WAR, 0), 0);
}

TEST_F(GameState, UnknownFieldsReadAsBadCodeAndWriteNothing) {
  auto before = std::make_unique<GameStateImage>();
  CaptureGameState(*before);
  const int32_t unknown[][3] = {{0, 16, 5}, {0, 17, 5}, {2, 35, 5}, {3, 15, 5},   {4, 20, 5},  {4, 22, 5}, {8, 1, 0},
                                {10, 0, 0}, {-1, 0, 0}, {5, 0, 35}, {4, 0, 1000}, {2, 1, 207}, {7, 8, 0},  {1, 1, 118}};
  for (const auto& u : unknown) {
    EXPECT_EQ(GetMapField(u[0], u[1], u[2]), BAD_MAP_FIELD) << u[0] << ":" << u[1] << " index " << u[2];
    if (!(u[0] == 0 && u[1] == 16) && !(u[0] == 2 && u[1] == 35) && !(u[0] == 4 && u[1] == 20))
      SetMapField(u[0], u[1], u[2], 99);
  }
  EXPECT_EQ(BAD_MAP_FIELD, 0xBADC0DE);
  // Field 0 of realms and regents, and the link kinds, read 0.
  EXPECT_EQ(GetMapField(MAP_REALM, 0, 5), 0);
  EXPECT_EQ(GetMapField(MAP_REGENT, 0, 5), 0);
  EXPECT_EQ(GetMapField(MAP_PROVINCE, PF_LINK1, 5), 0);
  auto after = std::make_unique<GameStateImage>();
  CaptureGameState(*after);
  EXPECT_EQ(std::memcmp(before.get(), after.get(), sizeof *after), 0);
}

TEST_F(GameState, RegentRealmFollowsTheLedUnit) {
  ClearUnits();
  units[40].set_Realm(9);
  regents[70].led_unit = 40;
  regents[70].set_stored_realm(3);
  EXPECT_EQ(GetMapField(MAP_REGENT, GF_REALM, 70), 9);
  // Writing the realm moves the unit, not the stored bits.
  SetMapField(MAP_REGENT, GF_REALM, 70, 12);
  EXPECT_EQ(units[40].Realm(), 12u);
  EXPECT_EQ(regents[70].stored_realm(), 3u);
  regents[70].led_unit = -1;
  EXPECT_EQ(GetMapField(MAP_REGENT, GF_REALM, 70), 3);
  SetMapField(MAP_REGENT, GF_REALM, 70, 12);
  EXPECT_EQ(regents[70].stored_realm(), 12u);
}

TEST_F(GameState, HoldingPictureComesFromTheSymbolAndIsReleased) {
  static std::vector<std::string> loaded;
  static int released = 0;
  loaded.clear();
  released = 0;
  static struct : testkit::DomainScreenBase {
    int16_t LoadMapSymbol(const char* stem) override {
      loaded.push_back(stem);
      return 42;
    }
    void ReleaseMapSymbol(int16_t handle) override { released += handle == 42; }
  } map;
  set_domain_screen(&map);
  SetMapField(MAP_HOLDING, HF_SYMBOL, 5, SYM_CASTLE + 1);
  SetMapField(MAP_UNIT, UF_SYMBOL, 5, 9);
  EXPECT_EQ(places[5].picture, 42);
  EXPECT_EQ(units[5].picture, 42);
  EXPECT_EQ(loaded, (std::vector<std::string>{"CASTLE2", "A_CAV"}));
  EXPECT_EQ(released, 2);
  SetMapField(MAP_UNIT, UF_SYMBOL, 5, 500);  // no such symbol
  EXPECT_EQ(units[5].picture, -1);
  SetMapField(MAP_UNIT, UF_PICTURE, 5, 17);  // a handle given directly
  EXPECT_EQ(GetMapField(MAP_UNIT, UF_PICTURE, 5), 17);
}

TEST_F(GameState, RelationTests) {
  RealmStatus[40][3] = 4;
  EXPECT_TRUE(RealmsAllied(40, 3));
  RealmStatus[40][3] = 2;
  EXPECT_FALSE(RealmsAllied(40, 3));
  EXPECT_FALSE(RealmsAtPeace(40, 3));
  EXPECT_TRUE(RealmsUnfriendly(40, 3));
  // Outside the matrix only equal realms count; -2 (any realm) never does.
  EXPECT_TRUE(RealmsAllied(40, 40));
  EXPECT_FALSE(RealmsAllied(3, 40));
  EXPECT_TRUE(RealmsBound(60, 60));
  EXPECT_FALSE(RealmsAllied(60, 61));
  EXPECT_FALSE(RealmsAllied(-2, -2));
  EXPECT_FALSE(RealmsAtWar(-2, 5));
  EXPECT_FALSE(RealmsAtWar(40, 40));
  // The diagonal holds level 4 in the initial game.
  EXPECT_TRUE(RealmsAllied(5, 5));
  EXPECT_FALSE(RealmsBound(5, 5));
  // The war test looks at the level alone, not at the border or hostile marks.
  RealmStatus[5][7] = 0x41;
  EXPECT_TRUE(RealmsAtWar(5, 7));
  RealmStatus[5][7] = 0x81;
  EXPECT_TRUE(RealmsAtWar(5, 7));
  RealmStatus[5][7] = 0x83;
  EXPECT_FALSE(RealmsAtWar(5, 7));
  EXPECT_TRUE(RealmsAtPeace(5, 7));
  EXPECT_EQ(RelationLevel(5, 7), 3);
  EXPECT_EQ(RelationLevel(5, 40), 0);
}

TEST_F(GameState, UnitTypeRatingTakesTheSmallestSelected) {
  struct Case {
    int row, flags, value;
  };
  const Case cases[] = {{1, 1, 2},   {1, 2, 0},  {1, 4, 1},  {1, 3, 0}, {1, 7, 0},  {17, 4, -2},
                        {17, 5, -2}, {17, 7, 0}, {8, 2, -2}, {1, 0, 0}, {18, 1, 0}, {13, 6, 1}};
  for (const Case& c : cases) EXPECT_EQ(UnitTypeRating(c.row, c.flags), c.value) << c.row << " " << c.flags;
  EXPECT_EQ(TypeRatingTable[0].text, 410);
  EXPECT_EQ(TypeRatingTable[17].text, 427);
}

TEST_F(GameState, MapSymbolStems) {
  for (int i = 1; i < MAP_SYMBOL_COUNT; ++i) EXPECT_TRUE(MapSymbolNames[i] && MapSymbolNames[i][0]) << i;
  EXPECT_STREQ(MapSymbolNames[1], "A_INF");
  EXPECT_STREQ(MapSymbolNames[29], "C_WYV");
  EXPECT_STREQ(MapSymbolNames[30], "FITRM1");
  EXPECT_STREQ(MapSymbolNames[59], "GBLNF1");
  EXPECT_STREQ(MapSymbolNames[63], "FITRM1");
  EXPECT_STREQ(MapSymbolNames[92], "GBLNF1");
  EXPECT_STREQ(MapSymbolNames[93], "VILLAGE");
  EXPECT_STREQ(MapSymbolNames[99], "LAW1");
  EXPECT_STREQ(MapSymbolNames[115], "CASTLE1");
  EXPECT_STREQ(MapSymbolNames[118], "CASTLE4");
}

// Records go to files and the wire field by field in little-endian order,
// which is also their layout in memory.
TEST_F(GameState, RecordsKeepTheirByteLayout) {
  UnitRecord u{};
  u.set_province(200);
  u.set_Realm(51);
  u.set_not_head(1);
  u.set_DestPath3(7);
  u.figure = -2;
  u.NextUnit = 999;
  u.picture = -1;
  dv::ByteWriter w;
  WriteRecord(w, u);
  ASSERT_EQ(w.size(), 14u);
  EXPECT_EQ(std::memcmp(w.buffer().data(), &u, 14), 0);
  EXPECT_EQ(w.buffer()[0], 200);
  EXPECT_EQ(w.buffer()[1], 51);
  EXPECT_EQ(w.buffer()[3], 0x80);
  EXPECT_EQ(w.buffer()[7], 0x38);
  EXPECT_EQ(w.buffer()[10], 0xE7);
  EXPECT_EQ(w.buffer()[11], 0x03);

  AdventureSite s{7, 3, -1, 23, 60};
  dv::ByteWriter ws;
  WriteRecord(ws, s);
  ASSERT_EQ(ws.size(), 16u);
  EXPECT_EQ(std::memcmp(ws.buffer().data(), &s, 16), 0);
  dv::ByteReader rs(ws.buffer());
  AdventureSite back{};
  ASSERT_TRUE(ReadRecord(rs, back));
  EXPECT_EQ(+back.state, -1);
  EXPECT_EQ(+back.realm, 23);
  EXPECT_EQ(back.place, 60);

  // Every record of the initial game survives a round trip, and a short
  // buffer is refused.
  for (int p = 0; p < PROVINCE_COUNT; ++p) {
    dv::ByteWriter wp;
    WriteRecord(wp, province[p]);
    ASSERT_EQ(wp.size(), 32u);
    dv::ByteReader rp(wp.buffer());
    ProvinceRecord q{};
    ASSERT_TRUE(ReadRecord(rp, q));
    EXPECT_EQ(std::memcmp(&q, &province[p], 32), 0);
  }
  dv::ByteWriter wh;
  WriteRecord(wh, places[3]);
  WriteRecord(wh, realm[11]);
  WriteRecord(wh, regents[33]);
  EXPECT_EQ(wh.size(), 20u + 20u + 14u);
  dv::ByteReader short_read(wh.buffer().data(), 19);
  HoldingRecord h{};
  EXPECT_FALSE(ReadRecord(short_read, h));
  EXPECT_FALSE(short_read.ok());
}

TEST_F(GameState, HoldingChainsAreRelativeToTheirHead) {
  int p = 1;
  while (ForEachProvinceHolding(p, [](int) {}) < 3) ++p;
  const int f = province[p].first_holding;
  auto chain = [&] {
    std::vector<int> v;
    ForEachProvinceHolding(p, [&](int h) { v.push_back(h); });
    return v;
  };
  const std::vector<int> all = chain();
  // A later holding gives its link to its predecessor.
  EXPECT_TRUE(UnlinkProvinceHolding(p, f + 1, 0));
  std::vector<int> expect = all;
  expect.erase(expect.begin() + 1);
  EXPECT_EQ(chain(), expect);
  // The head moves on and the remaining links follow it.
  EXPECT_TRUE(UnlinkProvinceHolding(p, f, 0));
  expect.erase(expect.begin());
  EXPECT_EQ(province[p].first_holding, f + 2);
  EXPECT_EQ(chain(), expect);
  EXPECT_FALSE(UnlinkProvinceHolding(p, f, 0));
  while (!chain().empty()) EXPECT_TRUE(UnlinkProvinceHolding(p, chain()[0], 0));
  EXPECT_EQ(province[p].first_holding, 0);
  // A next of 0 ends a chain even when its head is not the first holding.
  province[p].first_holding = 500;
  places[500].next = 0;
  EXPECT_EQ(chain(), std::vector<int>{500});
  // When the head leaves and a later member lies below the next one, the
  // lowest member heads the chain and none is lost (the soak once lost 616
  // of the chain 128, 700, 616).
  province[p].first_holding = 128;
  places[128].next = 700 - 128;
  places[700].next = 616 - 128;
  places[616].next = 0;
  ASSERT_EQ(chain(), (std::vector<int>{128, 700, 616}));
  EXPECT_TRUE(UnlinkProvinceHolding(p, 128, 0));
  EXPECT_EQ(chain(), (std::vector<int>{616, 700}));
  EXPECT_EQ(province[p].first_holding, 616);
}

TEST_F(GameState, SmallQueries) {
  // The done mark goes to the first holding with the key; key 0 marks nothing.
  const int h = province[30].first_holding;
  places[h].set_key(200);
  MarkHoldingOfKind(200);
  EXPECT_EQ(places[h].done(), 1u);
  const auto before = places[0].w2;
  MarkHoldingOfKind(0);
  EXPECT_EQ(+places[0].w2, before);
  // Holding worth: guilds weigh more.
  places[h].set_kind(SYM_GUILD);
  places[h].set_level(3);
  EXPECT_EQ(HoldingValue(h), 15);
  places[h].set_kind(SYM_TEMPLE);
  EXPECT_EQ(HoldingValue(h), 9);
  EXPECT_EQ(HoldingValue(1000), 0);
  // Regent units of realms outside the table.
  EXPECT_EQ(RealmRegentUnit(52), 0);
  units[0].set_Realm(60);
  EXPECT_TRUE(IsRegentUnit(0));
  units[7].set_Realm(60);
  EXPECT_FALSE(IsRegentUnit(7));
}
