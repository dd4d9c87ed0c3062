// The realm map's part in a field battle's start: the box a network battle
// shows while the two machines agree on the battlefield, and the winner's
// stack a battle hands back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "demo_fixture.h"
#include "gamestate/arrival.h"
#include "domain/battle_panels.h"
#include "domain/domain_draw.h"
#include "domain/realm_map.h"
#include "testkit/realm_map_base.h"
#include "platform/display.h"
#include "platform/safe_format.h"
#include "platform/strtable.h"
#include "gamestate/domain_text.h"
#include "gamestate/domain_view.h"
#include "gamestate/records.h"
#include "ui/text.h"
#include "platform/services/sound.h"
#include "testkit/service_bases.h"
#include "ui/menu.h"

namespace {

class BattleWait : public DemoInstall {};

// Each box is drawn centred over the map area (right of the side panel)
// with its text inside its frame and shown at once; nothing outside the box
// changes.
TEST_F(BattleWait, TheBattlefieldBoxIsDrawnOverTheMapWithItsTextAndShown) {
  struct Case {
    const char* picture;
    int text;
  } cases[] = {{"UI\\DINF3_BK.PCX", 1806}, {"UI\\DINFO_BK.PCX", 1805}};
  iPanelWidth = 192;
  for (const Case& c : cases) {
    int w = 0, h = 0;
    ASSERT_FALSE(testkit::picture_pixels(path(std::string("UI/") + (c.picture + 3)), &w, &h).empty()) << c.picture;
    ASSERT_STRNE(GetString(c.text), "") << c.text;
    // The box alone, then with its text.
    std::memset(BackBuffer, 0, sizeof BackBuffer);
    ShowPictureTextF(c.picture, 1, "");
    const std::vector<uint8_t> bare(BackBuffer, BackBuffer + SCREEN_W * SCREEN_H);
    std::memset(BackBuffer, 0, sizeof BackBuffer);
    const int presents = hb().presents();
    testkit::realm_map().ShowPictureText(c.picture, c.text);
    EXPECT_EQ(hb().presents(), presents + 1) << c.picture;
    const int x = 192 + (640 - 192) / 2 - w / 2, y = 240 - h / 2;
    int outside = 0, box = 0, text = 0, on_frame = 0;
    for (int j = 0; j < SCREEN_H; ++j)
      for (int i = 0; i < SCREEN_W; ++i) {
        const uint8_t p = BackBuffer[j * SCREEN_W + i];
        const bool in = i >= x && i < x + w && j >= y && j < y + h;
        if (!in) outside += p != 0;
        box += in && p == bare[j * SCREEN_W + i];
        const bool written = in && p != bare[j * SCREEN_W + i];
        text += written;
        on_frame += written && (i < x + 3 || i >= x + w - 3 || j < y + 3 || j >= y + h - 3);
      }
    EXPECT_EQ(outside, 0) << c.picture;
    EXPECT_GT(box, w * h / 2) << c.picture << ": the box is drawn where the bare one is";
    EXPECT_GT(text, 40) << c.picture << ": text " << c.text << " is written into it";
    EXPECT_EQ(on_frame, 0) << c.picture << ": the text stays off the box's frame";
  }
}

// The map's information box (a holding's, at its longest six lines) prints
// its lines from the screen's middle row down, all inside the box and off
// its frame.
TEST_F(BattleWait, TheInformationBoxsLinesRunDownFromTheMiddleRowInsideTheBox) {
  iPanelWidth = 192;
  int w = 0, h = 0;
  ASSERT_FALSE(testkit::picture_pixels(path("UI/DINF3_BK.PCX"), &w, &h).empty());
  std::memset(BackBuffer, 0, sizeof BackBuffer);
  ShowPictureTextF("UI\\DINF3_BK.PCX", 1, "");
  const std::vector<uint8_t> bare(BackBuffer, BackBuffer + SCREEN_W * SCREEN_H);
  ShowPictureTextF("UI\\DINF3_BK.PCX", 1, "Castle of Morbourne\nCastle\n(being built)\n(contested)\nBrevanne\n3");
  const int x = 192 + (640 - 192) / 2 - w / 2, y = 240 - h / 2;
  int top = SCREEN_H, bottom = -1, outside = 0, on_frame = 0;
  for (int j = 0; j < SCREEN_H; ++j)
    for (int i = 0; i < SCREEN_W; ++i) {
      if (BackBuffer[j * SCREEN_W + i] == bare[j * SCREEN_W + i]) continue;
      top = std::min(top, j);
      bottom = std::max(bottom, j);
      outside += i < x || i >= x + w || j < y || j >= y + h;
      on_frame += i < x + 3 || i >= x + w - 3 || j < y + 3 || j >= y + h - 3;
    }
  ASSERT_GE(bottom, 0) << "the text is written";
  EXPECT_GE(top, 240 - 10) << "the first line stands on the middle row";
  EXPECT_LE(top, 240);
  EXPECT_EQ(outside, 0);
  EXPECT_EQ(on_frame, 0) << "the last line ends above the box's frame (row " << bottom << ")";
}

// A battle scene's start clears the winner of the last battle.
TEST_F(BattleWait, ABattleScenesStartClearsTheLastWinner) {
  BattleResult.winner = 77;
  testkit::realm_map().ClearBattleWinner();
  EXPECT_EQ(BattleResult.winner, 0);
}

// The battle choice's buttons answer the turn's wait: item 2 answers 1,
// item 3 answers 2, anything else 0; the panel closes either way.
TEST_F(BattleWait, TheBattleChoicesButtonsAnswerTheWait) {
  const struct {
    int button;
    int choice;
  } cases[] = {{2, 1}, {3, 2}, {1, 0}, {4, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    OpenBattleChoicePanel(true);
    BattleChoice = 9;
    fBattleChoiceWait = 1;
    BattleChoiceHandler(MENU_BATTLE_CHOICE, c.button);
    EXPECT_EQ(BattleChoice, c.choice);
    EXPECT_EQ(fBattleChoiceWait, 0);
    EXPECT_FALSE(IsMenuOpen(MENU_BATTLE_CHOICE));
  }
}

// The battle choice's third heading, the enemy realm and the province, is
// centred when it fits the frame: in the demo it fits for every realm in
// play and every province, so no battle shows the fallback.
TEST_F(BattleWait, TheBattleChoicesPlaceHeadingFitsForEveryRealmAndProvince) {
  int fw = 0, fh = 0;  // the frame is the panel's picture
  ASSERT_FALSE(testkit::picture_pixels(path("UI/HELP_LG.PCX"), &fw, &fh).empty());
  SetFont(4);
  int widest = 0, checked = 0;
  std::string worst;
  for (int r = 1; r < REALM_COUNT; ++r) {
    if (!realm[r].in_play()) continue;
    for (int p = 1; p <= LAST_PROVINCE; ++p) {
      const char* name = ArrivalProvinceName(p);
      if (!name || !name[0]) continue;
      const std::string line = dv::SafeFormat(GetString(2176), {DomainRealmName(r), name});
      const int w = TextWidth(line.c_str());
      ++checked;
      if (w > widest) widest = w, worst = line;
    }
  }
  EXPECT_GT(checked, 100);
  EXPECT_LE(widest, fw) << worst;
}

// A stack's sound waits for the next frame: the unit's icon picks the
// sound class, the action the sound of that class; an icon outside the 93
// unit pictures leaves the pending sound as it was.
TEST_F(BattleWait, AStacksPendingSoundIsItsIconsClassAndTheAction) {
  struct Sounds : testkit::SoundBase {
    int32_t thing_sound_id(int sound_class, int action) override { return 1000 * sound_class + action + 1; }
  } sounds;
  SoundService* before = set_sound(&sounds);
  for (const int icon : {0, 40, 92}) {
    for (const int action : {0, 1}) {
      iPendingSound = 0;
      testkit::realm_map().SetPendingUnitSound(icon, action);
      EXPECT_EQ(iPendingSound, 1000 * UnitSoundKind[icon] + action + 1) << icon << " " << action;
    }
  }
  for (const int icon : {-1, 93}) {
    iPendingSound = 5;
    testkit::realm_map().SetPendingUnitSound(icon, 1);
    EXPECT_EQ(iPendingSound, 5) << icon;
  }
  set_sound(before);
}

}  // namespace
