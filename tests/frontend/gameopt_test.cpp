/*
 * Checks how the global options record is applied, stepped within limits, and carried through
 * gameopt.dat. Each test starts from a reset record, cleared site counters and a stub session
 * whose multiplayer answer comes from a flag the test can flip. The file tests pin the saved
 * layout by byte offset, read it back, and then load an absent, a foreign and a truncated file, so
 * a change to field order or size shows up here.
 */
#include <cstring>

#include "frontend/gameopt.h"
#include "platform/app.h"
#include "platform/bytes.h"
#include "testkit/testkit.h"
#include "platform/services/net_session.h"
#include "platform/services/scenes.h"
#include "testkit/service_bases.h"

namespace {

bool g_mp = false;
struct FlagSession : testkit::NetSessionBase {
  bool IsMultiPlayerGame() override { return g_mp; }
} g_session;

class GameOpt : public testkit::TempInstall {
 protected:
  void SetUp() override {
    TempInstall::SetUp();
    GameOptions = GameOptionsRecord{};
    std::memset(usSiteUses, 0, sizeof usSiteUses);
    set_net_session(&g_session);
    g_mp = false;
  }
};

// The auto-detail option reaches the viewer's switch when the options apply.
TEST_F(GameOpt, AutoDetailReachesTheView) {
  static struct : testkit::ScenesBase {
    // Starts at neither 0 nor 1, so an ApplyGameOptions that never calls the switch fails on the
    // first pass.
    int detail = -1;
    void SetAutoDetail(int on) override { detail = on; }
  } rec;
  SceneService* before = set_scenes(&rec);
  for (int on : {1, 0}) {
    GameOptions.lAutoDetail = on;
    ApplyGameOptions();
    EXPECT_EQ(rec.detail, on);
  }
  set_scenes(before);
}

TEST_F(GameOpt, FileBytesAndOffsets) {
  GameOptions.cDifficulty = 2;
  GameOptions.lCombatMode = 0;
  GameOptions.sCombatSpeed = 9;
  GameOptions.sSoundRange = 3;
  GameOptions.sMusicVolume = 4;
  GameOptions.sSoundVolume = 7;
  GameOptions.cAmbientSounds = 1;
  GameOptions.sViewShrink = 5;
  GameOptions.lAutoDetail = 1;
  GameOptions.lManualTargeting = 1;
  GameOptions.sFullScreen = 1;
  GameOptions.lShowPercent = 0;
  usSiteUses[0] = 0x1234;
  usSiteUses[25] = 0xBEEF;
  SaveGameOptions();
  auto b = testkit::read_file(path("gameopt.dat"));
  // Stops the test before the fixed offsets below could read past the end; the last field starts
  // at 85 and takes four bytes, giving 89.
  ASSERT_EQ(b.size(), 89u);
  EXPECT_EQ(dv::get_le32(&b[0]), 12545u);
  EXPECT_EQ(b[4], 2);
  EXPECT_EQ(b[6], 1);
  EXPECT_EQ(dv::get_le32(&b[8]), 0u);
  EXPECT_EQ(dv::get_le16(&b[12]), 9);
  EXPECT_EQ(dv::get_le16(&b[14]), 3);
  EXPECT_EQ(dv::get_le16(&b[16]), 4);
  EXPECT_EQ(dv::get_le16(&b[18]), 7);
  EXPECT_EQ(b[20], 1);
  EXPECT_EQ(dv::get_le16(&b[21]), 5);
  EXPECT_EQ(dv::get_le32(&b[23]), 1u);
  EXPECT_EQ(dv::get_le32(&b[27]), 1u);
  EXPECT_EQ(dv::get_le16(&b[31]), 0x1234);
  // Site counters are 16-bit words from offset 31, so entry 25 lands at 31 + 2 * 25 = 81 and the
  // next field follows at 83.
  EXPECT_EQ(dv::get_le16(&b[81]), 0xBEEF);
  EXPECT_EQ(dv::get_le16(&b[83]), 1);
  EXPECT_EQ(dv::get_le32(&b[85]), 0u);

  // Read back into a fresh state.
  GameOptions = GameOptionsRecord{};
  std::memset(usSiteUses, 0, sizeof usSiteUses);
  LoadGameOptions();
  EXPECT_EQ(GameOptions.cDifficulty, 2);
  EXPECT_EQ(GameOptions.sCombatSpeed, 9);
  EXPECT_EQ(GameOptions.lManualTargeting, 1);
  EXPECT_EQ(usSiteUses[25], 0xBEEF);
  EXPECT_EQ(iVictoryScore, 500);
}

TEST_F(GameOpt, MissingOrForeignFileIsRewrittenWithDefaults) {
  GameOptions.cDifficulty = 1;  // defaults of the running game stay
  usSiteUses[3] = 9;
  LoadGameOptions();
  EXPECT_EQ(usSiteUses[3], 0);
  auto b = testkit::read_file(path("gameopt.dat"));
  ASSERT_EQ(b.size(), 89u);
  EXPECT_EQ(b[4], 1);

  // Right length but a version word of 2 instead of 12545, so only the version can get it
  // rejected.
  std::vector<uint8_t> foreign(89, 0);
  foreign[0] = 0x02;
  testkit::write_file(path("gameopt.dat"), foreign);
  usSiteUses[3] = 9;
  LoadGameOptions();
  EXPECT_EQ(usSiteUses[3], 0);
  EXPECT_EQ(dv::get_le32(testkit::read_file(path("gameopt.dat")).data()), 12545u);
}

TEST_F(GameOpt, ShortFileKeepsEarlierValues) {
  GameOptions.sSoundVolume = 3;
  GameOptions.sFullScreen = 0;
  std::vector<uint8_t> shortf = {0x01, 0x31, 0, 0, 2, 2, 2, 2};  // version and options 0..3 only
  testkit::write_file(path("gameopt.dat"), shortf);
  // Bytes 01 31 00 00 are 0x3101, or 12545, so the version is accepted; the sound volume belongs
  // at offset 18, past these eight bytes, and keeps its 3.
  LoadGameOptions();
  EXPECT_EQ(GameOptions.cDifficulty, 2);
  EXPECT_EQ(GameOptions.cBattleSpeed, 2);
  EXPECT_EQ(GameOptions.sSoundVolume, 3);
}

TEST_F(GameOpt, StepClamps) {
  struct Case {
    int option, start_delta, delta;
    int expect;
  };
  GameOptions.sViewShrink = 0;
  StepOption(11, 1);  // + lowers it: clamped at 0
  EXPECT_EQ(GameOptions.sViewShrink, 0);
  StepOption(11, -1);
  EXPECT_EQ(GameOptions.sViewShrink, 1);
  StepOption(5, -20);
  EXPECT_EQ(GameOptions.sCombatSpeed, 1);
  StepOption(5, 20);
  EXPECT_EQ(GameOptions.sCombatSpeed, 10);
  StepOption(6, 5);
  EXPECT_EQ(GameOptions.lManualTargeting, 1);
  // Option 6 goes by the sign of the step: zero leaves it as it was.
  StepOption(6, 0);
  EXPECT_EQ(GameOptions.lManualTargeting, 1);
  StepOption(6, -3);
  EXPECT_EQ(GameOptions.lManualTargeting, 0);
  StepOption(7, -10);
  EXPECT_EQ(GameOptions.sSoundRange, 2);

  fVeryLowResTextures = 1;
  StepOption(7, 6);
  EXPECT_EQ(GameOptions.sSoundRange, 4);
  GameOptions.sMusicVolume = 5;
  StepOption(8, 1);
  EXPECT_EQ(GameOptions.sMusicVolume, 0);
  // The fixture's own reset leaves this flag out, so it is put back here for the tests that
  // follow.
  fVeryLowResTextures = 0;

  g_mp = true;
  for (int opt : {0, 1, 2}) StepOption(opt, 1);
  EXPECT_EQ(GameOptions.cDifficulty, 0);
  EXPECT_EQ(GameOptions.cBattleDifficulty, 0);
  EXPECT_EQ(GameOptions.cBattleSpeed, 1);
}

TEST_F(GameOpt, RulesLevelWord) {
  lRulesLevelWord = 0x0301;  // level 1, stray high bits
  GameOptions.lRulesLevel = 1;
  ApplyGameOptions();
  // The low byte becomes the level and bit 0x0100 stays, while 0x0200 is dropped: 0x0301 turns
  // into 0x0101.
  EXPECT_EQ(lRulesLevelWord, 0x0101);
  GameOptions.lRulesLevel = 2;
  ApplyGameOptions();
  EXPECT_EQ(lRulesLevelWord, 0x0102);
}

}  // namespace
