// The artifacts through the whole program, as a player meets them: the demo
// game played on by one turn as realm 1, whose ruler carries the two crowns
// (seventy more regency under his cap, a further domain action in every
// action turn), is loaded from the load screen. Beside it the same game with
// the crowns taken out of the ruler's saved inventory. The administration
// shows the raised cap and End collects the regency under it; the talks of
// the first round leave the round open (the notice of a further action) where
// without the crowns the round passes on. The next turn's autosave, loaded
// again, plays the same. The saved games keep the crowns and the ring that
// realm 2's ruler wears.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "gamestate/charstore.h"
#include "gamestate/records.h"
#include "testkit/testkit.h"

namespace {

constexpr int kCrownA = 112, kCrownB = 113;  // the crowns of realm 1's ruler
constexpr int kRing = 73;                    // the ring realm 2's ruler wears

// The colours of the action bar's round line: round 1 and round 2.
constexpr uint8_t kRound1 = 184, kRound2 = 60;

// The saved game's character part: where each character's inventory
// records begin, found by walking the part from its mark to the file's end.
struct CharacterPartIndex {
  std::vector<size_t> inventory_at;  // offset of record 0 of character c + 1
  std::vector<int> count;
};

bool index_characters(const std::vector<uint8_t>& f, CharacterPartIndex* out) {
  auto i32 = [&](size_t at) {
    int32_t v;
    std::memcpy(&v, f.data() + at, 4);
    return v;
  };
  for (size_t start = 0; start + 8 <= f.size(); ++start) {
    if (i32(start) != CHARACTER_PART_MARK || i32(start + 4) != SAVED_CHARACTERS) continue;
    CharacterPartIndex ix;
    size_t at = start + 8;
    bool ok = true;
    for (int c = 0; c < SAVED_CHARACTERS && ok; ++c) {
      at += CHARACTER_RECORD_SIZE;
      if (at + 4 > f.size()) {
        ok = false;
        break;
      }
      const int n = i32(at);
      at += 4;
      if (n < 0 || at + 4 * static_cast<size_t>(n) > f.size()) ok = false;
      ix.inventory_at.push_back(at);
      ix.count.push_back(n);
      at += 4 * static_cast<size_t>(n);
    }
    if (ok && at == f.size()) {
      *out = ix;
      return true;
    }
  }
  return false;
}

int16_t i16_at(const std::vector<uint8_t>& f, size_t at) { return static_cast<int16_t>(f[at] | (f[at + 1] << 8)); }

// The count of a row in character c's saved inventory (0 when absent).
int saved_count(const std::vector<uint8_t>& f, const CharacterPartIndex& ix, int c, int row) {
  for (int k = 0; k < ix.count[c - 1]; ++k) {
    const size_t at = ix.inventory_at[c - 1] + 4 * static_cast<size_t>(k);
    if (i16_at(f, at) == row) return i16_at(f, at + 2);
  }
  return 0;
}

// How many pixels of a colour a rectangle of a frame holds.
int colour_count(const std::vector<uint8_t>& f, uint8_t colour, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += f[static_cast<size_t>(y) * 640 + x] == colour;
  return n;
}

// The raise button of the regency cap (an 8 x 8 box of colour 16 from row
// 31) stands clear of the cap line's text (colour 128) on its left: nothing
// of the text in the two columns before it, nor under it. Its left column,
// or -1 when the frame shows none.
int cap_button_clear_of_text(const std::vector<uint8_t>& f) {
  auto at = [&](int x, int y) { return f[static_cast<size_t>(y) * 640 + x]; };
  int box = -1;
  for (int x = 300; x + 7 < 350 && box < 0; ++x)
    if (at(x, 31) == 16 && at(x, 38) == 16 && at(x + 7, 31) == 16 && at(x + 7, 38) == 16) box = x;
  if (box < 0) return -1;
  for (int y = 31; y < 43; ++y)
    for (int x = box - 2; x < box + 8; ++x) {
      const bool in_box = x >= box && y < 39;
      EXPECT_TRUE(in_box || at(x, y) != 128) << "text at " << x << ", " << y << " beside the button at " << box;
    }
  return box;
}

struct Played {
  int turn = -1;
  int regency = -1;
  std::vector<uint8_t> collected, done, ok, passed;
};

// Loads SaveGame/DEMO.SAV of dir from the load screen, collects and ends the
// administration, holds talks in the first round (a gift of two bars to the
// first realm of the list) and passes the rest of the turn: with further
// allows the notice of the further action is closed and one round more is
// passed. The frames and the next turn's autosave in out.
void play(const std::string& dir, bool further, Played* out) {
  std::string script = testkit::kLoadCollectEnd;
  script +=
      "260 click 33 247\n"                       // Court: the talks
      "270 click 100 135\n"                      // the first realm of the list
      "280 click 55 312\n"                       // gold offered
      "290 click 311 307\n300 click 311 307\n"   // two bars
      "320 click 193 444\n"                      // Act: the die
      "440 click 293 444\n";                     // Done
  int t = 500;
  if (further) {
    script += "500 click 320 209\n";  // the notice's OK
    t = 520;
  }
  for (int k = 0; k < (further ? 3 : 2); ++k, t += 80)
    script += std::to_string(t) + " click 33 289\n" + std::to_string(t + 10) + " key 0x1B\n" +
              std::to_string(t + 11) + " keyup 0x1B\n";
  script += std::to_string(t + 20) + " click 320 452\n" + std::to_string(t + 80) + " close\n";
  std::string log;
  std::remove((dir + "/SaveGame/current.sav").c_str());
  ASSERT_EQ(testkit::play_script(dir, script, "190:collected.pcx,480:done.pcx,510:ok.pcx,590:passed.pcx", &log), 0)
      << log;
  out->collected = testkit::frame_pixels(dir + "/collected.pcx");
  out->done = testkit::frame_pixels(dir + "/done.pcx");
  out->ok = testkit::frame_pixels(dir + "/ok.pcx");
  out->passed = testkit::frame_pixels(dir + "/passed.pcx");
  for (const auto* f : {&out->collected, &out->done, &out->ok, &out->passed}) ASSERT_EQ(f->size(), 640u * 480u);
  ASSERT_TRUE(testkit::load_saved_game(dir + "/SaveGame/current.sav"));
  out->turn = iTurn;
  out->regency = realm[1].regency;
}

// The two games played side by side and compared; `label` names the round.
// Both start from the same regency in the first round only.
void compare(const std::string& with, const std::string& without, int turn, bool same_regency, const char* label) {
  SCOPED_TRACE(label);
  Played a, b;
  play(with, true, &a);
  if (::testing::Test::HasFatalFailure()) return;
  play(without, false, &b);
  if (::testing::Test::HasFatalFailure()) return;
  // The wide administration: the lines of the provinces' regency and of the
  // cap name the raised cap.
  if (same_regency) {
    EXPECT_EQ(testkit::differing(a.collected, b.collected, 190, 2, 350, 18), 0);
  }
  EXPECT_GT(testkit::differing(a.collected, b.collected, 190, 30, 350, 44), 20);
  // The raised cap's line is the longer one: the raise button stays after it.
  EXPECT_GE(cap_button_clear_of_text(a.collected), 305);
  EXPECT_GE(cap_button_clear_of_text(b.collected), 305);
  // The talks are done: with the crowns the notice of a further action is
  // up (over the dimmed map); without them the round passed on.
  EXPECT_GT(testkit::differing(a.done, b.done, 150, 125, 490, 225), 5000);
  EXPECT_GT(colour_count(b.done, kRound2, 55, 48, 140, 60), 10);
  EXPECT_EQ(colour_count(b.done, kRound1, 55, 48, 140, 60), 0);
  // The notice closed, the round is still open; the pass moves it on.
  EXPECT_GT(colour_count(a.ok, kRound1, 55, 48, 140, 60), 10);
  EXPECT_EQ(colour_count(a.ok, kRound2, 55, 48, 140, 60), 0);
  EXPECT_EQ(testkit::differing(a.ok, b.done, 150, 125, 490, 225), 0);
  EXPECT_GT(colour_count(a.passed, kRound2, 55, 48, 140, 60), 10);
  // Both came to the next turn; the raised cap collected more regency.
  EXPECT_EQ(a.turn, turn + 1);
  EXPECT_EQ(b.turn, turn + 1);
  EXPECT_GT(a.regency, b.regency);
}

}  // namespace

TEST(ItemEffectsProgram, TheCrownsRaiseTheCapAndGrantAFurtherActionAfterASaveToo) {
  const std::string with = testkit::fresh_demo("dvcrowns");
  ASSERT_TRUE(testkit::demo_game_one_turn_on(with, 1, true, 1));
  const int turn = iTurn;
  const int ruler = static_cast<int>(realm[1].regent()), other = static_cast<int>(realm[2].regent());
  ASSERT_GE(ruler, 1);
  ASSERT_GE(other, 1);
  // The same game without the crowns: their records name no row, and the
  // reader skips them.
  const std::string without = with + ".bare";
  ASSERT_EQ(testkit::run("rm -rf '" + without + "' && cp -r '" + with + "' '" + without + "'"), 0);
  {
    const std::string save = without + "/SaveGame/DEMO.SAV";
    std::vector<uint8_t> f = testkit::read_file(save);
    CharacterPartIndex ix;
    ASSERT_TRUE(index_characters(f, &ix));
    ASSERT_EQ(saved_count(f, ix, ruler, kCrownA), 1);
    ASSERT_EQ(saved_count(f, ix, ruler, kCrownB), 1);
    EXPECT_EQ(saved_count(f, ix, other, kRing), -1) << "realm 2's ruler wears her ring";
    for (int k = 0; k < ix.count[ruler - 1]; ++k) {
      const size_t at = ix.inventory_at[ruler - 1] + 4 * static_cast<size_t>(k);
      if (i16_at(f, at) == kCrownA || i16_at(f, at) == kCrownB) f[at] = f[at + 1] = 0;
    }
    testkit::write_file(save, f);
  }
  compare(with, without, turn, true, "the demo game one turn on");
  // The next turn's autosave of each, loaded again from the load screen.
  for (const std::string& dir : {with, without})
    ASSERT_EQ(testkit::run("cp '" + dir + "/SaveGame/current.sav' '" + dir + "/SaveGame/DEMO.SAV'"), 0);
  {
    const std::vector<uint8_t> f = testkit::read_file(with + "/SaveGame/DEMO.SAV");
    CharacterPartIndex ix;
    ASSERT_TRUE(index_characters(f, &ix));
    EXPECT_EQ(saved_count(f, ix, ruler, kCrownA), 1);
    EXPECT_EQ(saved_count(f, ix, ruler, kCrownB), 1);
    EXPECT_EQ(saved_count(f, ix, other, kRing), -1);
  }
  compare(with, without, turn + 1, false, "saved and loaded again");
  if (!HasFailure()) {
    testkit::run("rm -rf '" + with + "' '" + without + "'");
  } else {
    std::printf("kept %s and %s\n", with.c_str(), without.c_str());
  }
}
