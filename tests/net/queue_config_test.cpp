// The battle message queue and the "MP.cfg" settings file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "net/battle_queue.h"
#include "net/mp_config.h"

// Tests a bounded queue of battle messages and the reading and writing of a settings file. The
// queue tests build on their own earlier steps, since a successful take or removal changes what
// later calls find. The settings test puts raw bytes into one temporary file, compares what
// ReadMpConfig makes of them, and ends with a round trip through WriteMpConfig.
TEST(BattleQueue, TakesByKindSubTypeAndUnitInArrivalOrder) {
  BattleMessageQueue q;
  q.Clear();
  BattleMessage out{99, 99, 99, 99, 99, 99};
  EXPECT_FALSE(q.Take(7, 1, &out));
  EXPECT_EQ(out.kind, 99) << "an empty queue leaves the output untouched";
  ASSERT_TRUE(q.Queue({7, 3, 10, 1, 0, 0}));
  ASSERT_TRUE(q.Queue({7, 3, 20, 2, 0, 0}));
  ASSERT_TRUE(q.Queue({7, 5, 20, 3, 0, 0}));
  EXPECT_TRUE(q.TakeUnit(7, 3, 20, &out));
  EXPECT_EQ(out.a1, 2) << "the unit's message although another came first";
  EXPECT_TRUE(q.Take(7, 3, &out));
  EXPECT_EQ(out.a1, 1);
  EXPECT_FALSE(q.Take(7, 3, &out));
  EXPECT_EQ(q.Count(), 1);
  EXPECT_FALSE(q.Remove(1));
  EXPECT_TRUE(q.Remove(0));
  EXPECT_EQ(q.Count(), 0);
}

TEST(BattleQueue, AFullQueueDropsTheNextMessage) {
  BattleMessageQueue q;
  for (int i = 0; i < BATTLE_QUEUE_SIZE; ++i) ASSERT_TRUE(q.Queue({7, 1, i, 0, 0, 0}));
  EXPECT_FALSE(q.Queue({7, 2, 0, 0, 0, 0}));
  EXPECT_EQ(q.Count(), BATTLE_QUEUE_SIZE);
  BattleMessage out;
  // Units 0 to BATTLE_QUEUE_SIZE - 1 were queued, so finding unit 999 needs a size of at least
  // 1000; taking it frees the place the next Queue call uses.
  EXPECT_TRUE(q.TakeUnit(7, 1, 999, &out));
  EXPECT_EQ(out.unit, 999);
  EXPECT_TRUE(q.Queue({7, 2, 0, 0, 0, 0}));
  uint8_t wire[BATTLE_MESSAGE_SIZE];
  EncodeBattleMessage({7, 8, -1, 1, 2, 3}, wire);
  const BattleMessage back = DecodeBattleMessage(wire);
  EXPECT_EQ(back.unit, -1);
  EXPECT_EQ(back.a3, 3);
}

TEST(MpConfig, ReadsWhatTheFileHoldsAndDefaultsWhatItLacks) {
  struct Case {
    const char* name;
    bool exists;
    std::string bytes;
    std::string player, session;
    int provider, chosen, max;
  };
  // The explicit lengths keep the zero padding that a plain C string would lose: 6 letters and 14
  // zeros, then 11 characters and 13 zeros.
  const std::string names = std::string("Aldric\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 20) +
                            std::string("The Marches\0\0\0\0\0\0\0\0\0\0\0\0\0", 24);
  // The fallback names serve only a missing file; one cut inside the names gives an empty session
  // name, not "Game". The provider is 0 without a file but -1 when the file lacks its number.
  // Numbers out of range move to the nearest limit: 99 7 40 becomes 14 1 8.
  const Case cases[] = {
      {"missing", false, "", "Player", "Game", 0, 0, 8},
      {"cut after the names", true, names, "Aldric", "The Marches", -1, 0, 8},
      {"cut inside the names", true, "Ald", "Ald", "", -1, 0, 8},
      {"whole", true, names + "3 1 4 ", "Aldric", "The Marches", 3, 1, 4},
      {"two numbers", true, names + "2 1 ", "Aldric", "The Marches", 2, 1, 8},
      {"out of range kept to range", true, names + "99 7 40 ", "Aldric", "The Marches", 14, 1, 8},
      {"below range", true, names + "-5 -1 1 ", "Aldric", "The Marches", -1, 0, 2},
      {"a name of 20 characters", true, std::string(20, 'N') + std::string(24, '\0') + "0 1 8 ",
       std::string(20, 'N'), "", 0, 1, 8},
      {"garbage numbers", true, names + "abc", "Aldric", "The Marches", -1, 0, 8},
  };
  char tmpl[] = "/tmp/dv_mpcfg_XXXXXX";
  const int fd = mkstemp(tmpl);
  ASSERT_GE(fd, 0);
  close(fd);
  const std::string path = tmpl;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // mkstemp created an empty file and earlier cases leave theirs, so the missing case depends on
    // this removal.
    std::remove(path.c_str());
    if (c.exists) std::ofstream(path, std::ios::binary) << c.bytes;
    const MpConfig got = ReadMpConfig(path, "Player", "Game");
    EXPECT_EQ(std::string(got.player_name), c.player);
    EXPECT_EQ(std::string(got.session_name), c.session);
    EXPECT_EQ(got.provider_index, c.provider);
    EXPECT_EQ(got.provider_chosen, c.chosen);
    EXPECT_EQ(got.max_players, c.max);
  }
  // Written and read back alike.
  MpConfig c;
  // Exactly 20 characters, so the field needs 21 bytes or snprintf would cut the name.
  std::snprintf(c.player_name, sizeof c.player_name, "%s", "Twenty characters!!!");
  std::snprintf(c.session_name, sizeof c.session_name, "%s", "Southern war");
  c.provider_index = 1;
  c.provider_chosen = 1;
  c.max_players = 3;
  ASSERT_TRUE(WriteMpConfig(path, c));
  const MpConfig back = ReadMpConfig(path, "x", "y");
  EXPECT_EQ(std::string(back.player_name), "Twenty characters!!!");
  EXPECT_EQ(std::string(back.session_name), "Southern war");
  EXPECT_EQ(back.provider_index, 1);
  EXPECT_EQ(back.max_players, 3);
  std::remove(path.c_str());
}
