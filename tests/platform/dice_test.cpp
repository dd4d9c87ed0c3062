#include <cstdio>
#include <string>
#include <vector>

#include "platform/dice.h"
#include "platform/random.h"
#include "testkit/testkit.h"

TEST(Random, FirstOutputsForSeedOne) {
  game_srand(1);
  EXPECT_EQ(game_rand(), 16838);
  EXPECT_EQ(game_rand(), 5758);
  EXPECT_EQ(game_rand(), 10113);
  EXPECT_EQ(game_rand(), 17515);
}

TEST(Dice, RollDrawsOncePerDie) {
  game_srand(7);
  DiceRecord none{0, 6, 5};
  EXPECT_EQ(DiceRoll(none), 5);
  EXPECT_EQ(game_rand_state(), 7u);  // nothing drawn
  DiceRecord one{1, 1, 0};
  EXPECT_EQ(DiceRoll(one), 1);
  EXPECT_NE(game_rand_state(), 7u);  // but a draw was made

  // 2d6+1 from a known sequence.
  game_srand(1);
  int r1 = game_rand(), r2 = game_rand();
  game_srand(1);
  EXPECT_EQ(DiceRoll({2, 6, 1}), 1 + ((6 * r1) >> 15) + 1 + ((6 * r2) >> 15) + 1);
}

TEST(Dice, Average) {
  struct Case {
    DiceRecord d;
    int expect;
  } cases[] = {
      {{3, 6, 0}, 10},
      {{1, 20, -2}, 8},
      {{0, 6, 5}, 5},
      {{2, 6, 1}, 8},
      // 32-bit sum, clamped: 127 x 16 x 128 / 32 + 127 = 8255 (fine), and no
      // overflow of the intermediate product.
      {{127, 127, 127}, 127 * 16 * 128 / 32 + 127},
      {{-128, 127, -128}, -128 * 16 * 128 / 32 - 128},
  };
  for (const auto& c : cases) EXPECT_EQ(DiceAverage(c.d), c.expect) << int(c.d.count) << "d" << int(c.d.sides);
}

namespace {
std::vector<std::string> read_all(const std::string& text, int size, std::vector<int>* lens = nullptr) {
  FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
  std::vector<std::string> out;
  std::vector<char> buf(size);
  int n;
  while ((n = ReadNonBlankLine(f, buf.data(), size)) >= 0) {
    out.emplace_back(buf.data());
    if (lens) lens->push_back(n);
  }
  EXPECT_EQ(buf[0], '\0');
  std::fclose(f);
  return out;
}
}  // namespace

TEST(ReadNonBlankLine, SkipsBlanksAndCommentsAndTrims) {
  std::vector<int> lens;
  auto lines = read_all(" \t \n  # comment\n\n  [CD]  \r\nD\n#x\nlast", 256, &lens);
  EXPECT_EQ(lines, (std::vector<std::string>{"[CD]", "D", "last"}));
  EXPECT_EQ(lens, (std::vector<int>{4, 1, 4}));
}

TEST(ReadNonBlankLine, LongLinesComeBackInPieces) {
  auto lines = read_all("abcdefghij\n", 5);
  EXPECT_EQ(lines, (std::vector<std::string>{"abcd", "efgh", "ij"}));
}

TEST(ReadNonBlankLine, EmptyFileIsEnd) { EXPECT_TRUE(read_all("", 16).empty()); }
