// The transfer picture: panel, words and a sword that brightens with the
// share of blocks that travelled; odd percents draw nothing.
#include <gtest/gtest.h>

#include <vector>

#include "net/transfer_progress.h"
#include "ui/menu_fixture.h"

class TransferPicture : public menutest::UiInstall {
 protected:
  void SetUp() override {
    UiInstall::SetUp();
    put_picture("UI\\HELP_SM.PCX", 356, 112, 90);
    put_picture("UI\\SWORDD.PCX", 265, 73, 10);
    put_picture("UI\\SWORDB.PCX", 265, 73, 20);
    put_texts({{82, "Receiving"}, {83, "Sending"}});
  }
  static uint8_t at(int x, int y) { return BackBuffer[y * SCREEN_W + x]; }
};

TEST_F(TransferPicture, SwordBrightensWithTheBlocksAndOddPercentsDrawNothing) {
  const int left = 320 - 356 / 2, top = 240 - 112 / 2;
  const int sx = left + 44, sy = top + 23 + 36;
  struct Case {
    int block, count;
    int bright_to;  // the sword is bright left of this x offset, -1: nothing drawn
  } cases[] = {{0, 10, 0}, {5, 10, 132}, {10, 10, 265}, {51, 100, -1}, {1, 3, -1}, {2, 3, 174}};
  for (const Case& c : cases) {
    fill_back_buffer(0);
    TransferProgressCallback(c.block, c.count);
    if (c.bright_to < 0) {
      EXPECT_EQ(at(left + 2, top + 2), 0) << c.block << "/" << c.count;
      continue;
    }
    EXPECT_EQ(at(left + 2, top + 2), 90);
    if (c.bright_to > 0) {
      EXPECT_EQ(at(sx + c.bright_to - 1, sy), 20) << c.block << "/" << c.count;
    }
    if (c.bright_to < 265) {
      EXPECT_EQ(at(sx + c.bright_to, sy), 10) << c.block << "/" << c.count;
    }
  }
  TransferProgressCallback(1, 0);  // no blocks: nothing, no division by zero
}
