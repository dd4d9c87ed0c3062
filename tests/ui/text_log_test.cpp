// The text log and the text check over it: a frame with one kind of fault
// each (and one without), drawn with the test font, dumped, and judged.
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "host/host.h"
#include "platform/display.h"
#include "platform/mem.h"
#include "platform/picture.h"
#include "testfont.h"
#include "testkit/testkit.h"
#include "ui/draw.h"
#include "ui/menu.h"
#include "ui/text.h"
#include "ui/text_log.h"

namespace {

class TextLog : public testkit::TempInstall {
 protected:
  void SetUp() override {
    TempInstall::SetUp();
    MemInit(4098, 3072, 14000, 0);
    install_picture_type();
    testfont::write_all(dir_);
    dv::reset_text_state();
    reset_clip_box();
    use_formula_colour_tables();
    iLogicalWidth = SCREEN_W;
    iLogicalHeight = SCREEN_H;
    uint8_t rgb[768];
    for (int i = 0; i < 256; ++i) {
      rgb[3 * i] = testfont::palette()[i].r;
      rgb[3 * i + 1] = testfont::palette()[i].g;
      rgb[3 * i + 2] = testfont::palette()[i].b;
    }
    set_palette(rgb);
    dv::textlog::start(path("texts.log").c_str());
    SetFont(2);
    // A light panel on a black screen.
    fill_back_buffer(0);
    fill_rect(100, 100, 300, 200, 2);
  }
  void TearDown() override {
    dv::textlog::stop();
    dv::reset_text_state();
    reset_clip_box();
    MemShutdown();
    TempInstall::TearDown();
  }
  // Presents the back buffer with a dump and judges it.
  std::vector<std::string> judge() {
    host::hooks().dumps.push_back({0, path("frame.pcx")});
    present_frame();
    return testkit::text_faults(path("texts.log"), dir_);
  }
};

// Each case: what is drawn, and the words the one fault line must hold
// (none for the readable text).
TEST_F(TextLog, EachFaultIsFoundAndAReadableTextPasses) {
  struct Case {
    const char* name;
    void (*draw)();
    const char* fault;
  };
  const Case cases[] = {
      {"dark on light", [] { PrintText(120, 120, "Taxes are due", 31); }, nullptr},
      {"near-white on light", [] { PrintText(120, 120, "Taxes are due", 4); }, "contrast"},
      // In the font's own colours the ink is the font's, whatever the call's.
      {"the font's own dark ink on light", [] { PrintText(120, 120, "^NTaxes are due", 4); }, nullptr},
      {"cut at the clip box",
       [] {
         set_clip_box(100, 100, 150, 300);
         PrintText(120, 120, "Taxes are due", 31);
         reset_clip_box();
       },
       "left out"},
      {"past its panel",
       [] {
         MenuItem frame{};
         frame.x = 100, frame.y = 100, frame.width = 60, frame.height = 100;
         MenuDesc menu{&frame, 1};
         const dv::textlog::PanelScope panel(menu);
         PrintText(120, 120, "Taxes are due", 31);
       },
       "past its panel"},
      {"over another text",
       [] {
         PrintText(120, 120, "Their target", 31);
         PrintText(126, 121, "25%", 31);
       },
       "over or touching"},
      {"on a button's face",
       [] {
         fill_rect(200, 150, 60, 20, 5);
         dv::textlog::button(200, 150, 260, 170);
         PrintText(180, 155, "Morwick bars", 31);
       },
       "face of the button"},
      {"a format left unfilled", [] { PrintText(120, 120, "You lost %d units", 31); }, "placeholder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fill_rect(100, 100, 300, 200, 2);
    dv::textlog::reset();
    c.draw();
    const std::vector<std::string> faults = judge();
    if (!c.fault) {
      EXPECT_TRUE(faults.empty()) << testkit::joined(faults);
      continue;
    }
    ASSERT_EQ(faults.size(), 1u) << testkit::joined(faults);
    EXPECT_NE(faults[0].find(c.fault), std::string::npos) << faults[0];
  }
}

// A text covered by a later drawing (a panel closed over it) is no longer
// on the frame and is not judged; a text drawn again in its place is one.
TEST_F(TextLog, OnlyTheTextsOnTheFrameAreJudged) {
  PrintText(120, 120, "Gone", 4);
  fill_rect(100, 100, 300, 200, 2);
  for (int i = 0; i < 3; ++i) PrintText(120, 140, "Shown", 31);
  const std::vector<std::string> faults = judge();
  EXPECT_TRUE(faults.empty()) << testkit::joined(faults);
  const std::string log = testkit::read_text(path("texts.log"));
  EXPECT_EQ(log.find("Gone"), std::string::npos) << log;
  EXPECT_NE(log.find(" Shown\n"), std::string::npos) << log;
  EXPECT_EQ(log.find(" Shown\n"), log.rfind(" Shown\n")) << log;
}

// A text drawn in an earlier frame that a later panel covers in part is
// still on the frame: the log lists it as covered ('o', its covered ink 3),
// the text check leaves it alone as a text behind a panel, and text_cuts
// names it when the panel's edge runs across the line (the lower half of
// "Lorric AC 5 HP 18" under a report's frame); a panel over its right end
// leaves the letters beside it whole, which is no cut. Before, the log left
// out every text something other than a text had drawn over.
TEST_F(TextLog, ATextAPanelCoversInPartIsListedAndACutAcrossIsNamed) {
  PrintText(120, 120, "Lorric AC 5 HP 18", 31);
  PrintText(120, 160, "Awaiting orders", 31);
  host::hooks().dumps.push_back({0, path("before.pcx")});
  present_frame();
  // The report's frame over the lower half of the first line, and a panel
  // over the right end of the second.
  fill_rect(110, 125, 200, 20, 3);
  fill_rect(160, 150, 140, 30, 3);
  const std::vector<std::string> faults = judge();
  EXPECT_TRUE(faults.empty()) << testkit::joined(faults);
  const std::string log = testkit::read_text(path("texts.log"));
  const size_t second = log.find("dump 0 " + path("frame.pcx"));
  ASSERT_NE(second, std::string::npos) << log;
  const std::string frame = log.substr(second);
  for (const char* words : {" Lorric AC 5 HP 18\n", " Awaiting orders\n"}) {
    const size_t at = frame.find(words);
    ASSERT_NE(at, std::string::npos) << words << " is not listed:\n" << frame;
    const size_t line = frame.rfind("\ntext ", at);
    std::istringstream fields(frame.substr(line + 1, at - line));
    std::string word, flags, mask;
    for (int k = 0; k < 13 && fields >> word; ++k)
      if (k == 12) flags = word;
    fields >> word >> mask;
    EXPECT_NE(flags.find('o'), std::string::npos) << words;
    EXPECT_NE(mask.find('3'), std::string::npos) << words;
    EXPECT_NE(mask.find('1'), std::string::npos) << words;
  }
  const std::vector<std::string> cuts = testkit::text_cuts(path("texts.log"));
  ASSERT_EQ(cuts.size(), 1u) << testkit::joined(cuts);
  EXPECT_NE(cuts[0].find("Lorric AC 5 HP 18"), std::string::npos) << cuts[0];
  // The report's frame named as a panel standing over the line where it
  // belongs: the line is behind it, not cut; a panel elsewhere excuses nothing.
  const std::vector<std::string> behind = testkit::text_cuts(path("texts.log"), {{110, 125, 310, 145}});
  EXPECT_TRUE(behind.empty()) << testkit::joined(behind);
  EXPECT_EQ(testkit::text_cuts(path("texts.log"), {{0, 0, 100, 100}}).size(), 1u);
}

// A line painted again over itself with new words, from the same corner
// ("Turn 7" over "Turn 1") or ink on ink ("10" where "1" stood), is the
// new line only: the old one is not judged as a text under it.
TEST_F(TextLog, ALinePaintedAgainOverItselfIsTheNewLineOnly) {
  // Each painted on its band again before the new words.
  PrintText(120, 120, "Turn 1, round 2, the long year of the harvest", 31);
  fill_rect(100, 115, 300, 20, 2);
  PrintText(120, 120, "Turn 7, round 2, the long year of the harvest", 31);
  PrintText(120, 140, "Bars: 1", 31);
  fill_rect(100, 135, 300, 20, 2);
  PrintText(120, 140, "Bars: 10", 31);
  const std::vector<std::string> faults = judge();
  EXPECT_TRUE(faults.empty()) << testkit::joined(faults);
  const std::string log = testkit::read_text(path("texts.log"));
  EXPECT_EQ(log.find(" Turn 1, round 2, the long year of the harvest\n"), std::string::npos) << log;
  EXPECT_EQ(log.find(" Bars: 1\n"), std::string::npos) << log;
  EXPECT_NE(log.find(" Turn 7, round 2, the long year of the harvest\n"), std::string::npos) << log;
  EXPECT_NE(log.find(" Bars: 10\n"), std::string::npos) << log;
}

// A script's await step: the texts drawn are noted without DV_TEXTLOG, and
// the step holds the script's later lines and dumps until a text holding
// its words shows on a presented frame.
class ScriptAwait : public TextLog {
 protected:
  // An await that runs out writes its frame in the current folder: each
  // test works in its own, since the test programs run side by side.
  void SetUp() override {
    TextLog::SetUp();
    dv::textlog::stop();
    host::hooks().awaits_text = true;
    was_in_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    std::filesystem::current_path(was_in_);
    host::hooks() = host::TestHooks{};
    TextLog::TearDown();
  }
  std::filesystem::path was_in_;
  uint32_t now() { return hb().ticks_since_start(); }
  void wait_ticks(int n) { hb().advance_ms(55u * static_cast<uint32_t>(n)); }
  // The key of the next scripted event, 0 for none.
  int next_key() {
    host::Event ev{};
    return hb().poll_event(ev) && ev.type == host::EventType::KeyDown ? ev.a : 0;
  }
};

TEST_F(ScriptAwait, AShownTextReleasesTheHeldLinesAndAMissingOneEndsTheProgram) {
  struct Case {
    const char* name;
    void (*draw)();
    const char* awaited;
    bool released;
  };
  const Case cases[] = {
      {"the text shows", [] { PrintText(120, 120, "Taxes are due", 31); }, "are due", true},
      {"another text shows", [] { PrintText(120, 120, "Taxes are due", 31); }, "Tariff", false},
      {"the text was drawn and painted over",
       [] {
         PrintText(120, 120, "Taxes are due", 31);
         fill_rect(100, 100, 300, 200, 2);
       },
       "Taxes", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host::select_backend(true);
    host::hooks().awaits_text = true;
    const uint32_t base = now();
    std::string err;
    ASSERT_TRUE(host::parse_script(std::to_string(base + 5) + " await within 40 " + c.awaited + "\n" +
                                       std::to_string(base + 8) + " key 65\n" + std::to_string(base + 20) +
                                       " key 66\n",
                                   host::hooks().script, err))
        << err;
    ASSERT_EQ(host::hooks().script[0].await, c.awaited);
    const std::string dump = path(std::string("held") + (c.released ? "1" : "0") + ".pcx");
    host::hooks().dumps = {{base + 12, dump}};
    if (!c.released) {
      // Nothing comes out of the script while it is held; the limit ends
      // the program with a line saying what was awaited.
      EXPECT_EXIT(
          {
            c.draw();
            present_frame();
            for (int i = 0; i < 60; ++i) {
              wait_ticks(1);
              if (next_key()) std::_Exit(9);
            }
          },
          ::testing::ExitedWithCode(host::kAwaitFailed),
          std::string("the await at tick [0-9]+ found no \"") + c.awaited + "\" on the screen within 40 ticks");
      // The screen it ended on is kept in the current folder, as a dump is.
      EXPECT_EQ(testkit::frame_pixels("await-failed.pcx").size(), 640u * 480u);
      std::filesystem::remove("await-failed.pcx");
      continue;
    }
    // Held well past the ticks of the lines after the step.
    wait_ticks(30);
    present_frame();
    EXPECT_EQ(next_key(), 0);
    EXPECT_EQ(host::hook_ticks(), base + 5);
    EXPECT_FALSE(std::filesystem::exists(dump));
    // The text shows: the lines go on, counted from the tick it showed.
    c.draw();
    present_frame();
    const uint32_t shown = now();
    EXPECT_EQ(next_key(), 0);
    EXPECT_EQ(host::hook_ticks(), base + 5);
    wait_ticks(2);
    EXPECT_EQ(next_key(), 0);
    wait_ticks(1);
    EXPECT_EQ(next_key(), 65);
    EXPECT_EQ(host::hook_ticks(), base + 8);
    // The dump asked for at tick 12 of the script is taken 7 ticks later.
    wait_ticks(3);
    present_frame();
    EXPECT_FALSE(std::filesystem::exists(dump));
    wait_ticks(1);
    present_frame();
    EXPECT_TRUE(std::filesystem::exists(dump));
    wait_ticks(15 - static_cast<int>(now() - shown) - 1);
    EXPECT_EQ(next_key(), 0);
    wait_ticks(1);
    EXPECT_EQ(next_key(), 66);
  }
}

// "await gone": held while the text shows, released by the first frame
// without it.
TEST_F(ScriptAwait, AGoneStepHoldsWhileItsTextShows) {
  const uint32_t base = now();
  std::string err;
  ASSERT_TRUE(host::parse_script(std::to_string(base + 5) + " await within 40 gone are due\n" +
                                     std::to_string(base + 8) + " key 65\n",
                                 host::hooks().script, err))
      << err;
  PrintText(120, 120, "Taxes are due", 31);
  present_frame();
  wait_ticks(20);
  present_frame();
  EXPECT_EQ(next_key(), 0);
  EXPECT_EQ(host::hook_ticks(), base + 5);
  fill_rect(100, 100, 300, 200, 2);
  present_frame();
  EXPECT_EQ(next_key(), 0);
  wait_ticks(3);
  EXPECT_EQ(next_key(), 65);
  // Still shown when the limit runs out: the program ends saying so.
  host::select_backend(true);
  host::hooks().awaits_text = true;
  ASSERT_TRUE(host::parse_script(std::to_string(now() + 2) + " await within 10 gone Tariff\n", host::hooks().script,
                                 err));
  EXPECT_EXIT(
      {
        PrintText(120, 120, "Tariff", 31);
        present_frame();
        for (int i = 0; i < 30; ++i) {
          wait_ticks(1);
          present_frame();
          next_key();
        }
        std::_Exit(9);
      },
      ::testing::ExitedWithCode(host::kAwaitFailed), "the await at tick [0-9]+ still found \"Tariff\"");
  std::filesystem::remove("await-failed.pcx");
}

}  // namespace
