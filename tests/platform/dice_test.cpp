/*
 * Checks the random generator, the dice built on it, and two text readers. The dice tests reseed
 * the generator to replay a known sequence, and read its state to see whether a roll drew from it.
 * The line reader is fed from memory until it reports the end with a negative length. ScanLong is
 * compared with sscanf on chosen and generated lines.
 */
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
  // One side can only give 1, but the draw still advances the generator for whatever rolls next.
  DiceRecord one{1, 1, 0};
  EXPECT_EQ(DiceRoll(one), 1);
  EXPECT_NE(game_rand_state(), 7u);  // but a draw was made

  // 2d6+1 from a known sequence.
  game_srand(1);
  int r1 = game_rand(), r2 = game_rand();
  game_srand(1);
  // A die is 1 + (sides x draw >> 15). The draws 16838 and 5758 give 3 and 1 before the added
  // ones, so the roll is 4 + 2 + 1 = 7.
  EXPECT_EQ(DiceRoll({2, 6, 1}), 1 + ((6 * r1) >> 15) + 1 + ((6 * r2) >> 15) + 1);
}

TEST(Dice, Average) {
  struct Case {
    DiceRecord d;
    // The average is count x 16 x (sides + 1) / 32 plus the bonus, with the fraction dropped: 3d6
    // is 336 / 32 = 10, not 10.5.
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
  // The call that reports the end also leaves an empty string in the buffer.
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
  // A size of 5 holds four characters and the terminator; the next call continues where the last
  // one stopped.
  auto lines = read_all("abcdefghij\n", 5);
  EXPECT_EQ(lines, (std::vector<std::string>{"abcd", "efgh", "ij"}));
}

TEST(ReadNonBlankLine, EmptyFileIsEnd) { EXPECT_TRUE(read_all("", 16).empty()); }

// ScanLong reads what scanf's "%ld" reads, and stops where it stops.
TEST(ScanLong, ReadsAndStopsAsScanfDoes) {
  std::vector<std::string> lines = {
      "0", "12", "-3", "+7", "  5", "\t\n\v\f\r 9", "12abc", "x5", "-", "+", "- 4", "--4", "+-4", "",
      "   ", "007", "9223372036854775807", "9223372036854775808", "-9223372036854775808",
      "-9223372036854775809", "99999999999999999999999999", "-99999999999999999999999999", "1 2", "0x10", "3)",
  };
  // And random lines of the characters a damaged file may hold there.
  const char alphabet[] = "0123456789999 \t-+()x";
  // A fixed seed, so a failing line comes up again in the next run.
  uint32_t r = 11;
  for (int k = 0; k < 3000; ++k) {
    std::string s;
    const int len = int((r = r * 1103515245u + 12345u) >> 16) % 24;
    for (int i = 0; i < len; ++i) s += alphabet[((r = r * 1103515245u + 12345u) >> 16) % (sizeof alphabet - 1)];
    lines.push_back(s);
  }
  for (const std::string& line : lines) {
    // -77 shows whether a failed read left the output untouched.
    long want = -77, got = -77;
    int used = 0;
    // %n stores the characters consumed and is not counted in the result, so 1 means a number was
    // read.
    const bool read = std::sscanf(line.c_str(), "%ld%n", &want, &used) == 1;
    const char* p = line.c_str();
    ASSERT_EQ(ScanLong(p, got), read) << '"' << line << '"';
    EXPECT_EQ(got, read ? want : -77) << '"' << line << '"';
    // After a failure the pointer stays at the start, even past leading blanks.
    EXPECT_EQ(p - line.c_str(), read ? used : 0) << '"' << line << '"';
  }
}
