#include <unistd.h>

#include "host/host.h"
#include "testkit/testkit.h"

namespace {

TEST(Script, ParsesEveryEventKind) {
  std::vector<host::TestHooks::Scripted> s;
  std::string err;
  ASSERT_TRUE(
      host::parse_script("5 key 0x1B\n# comment\n\n6 keyup 27\n7 char 65\n9 click 10 20\n"
                         "12 rclick 639 479\n13 move 1 2\n2 close\n14 rclick 30 40 6\n20 click 5 6 3\n"
                         "30 activate 0\n31 activate 1\n",
                         s, err))
      << err;
  using T = host::EventType;
  struct Want {
    uint32_t tick;
    T type;
    int a, b;
  };
  // Sorted by tick, events of one tick in the order written; a left click is
  // released on the next tick, a right click at once (a quick click) unless
  // a hold is given.
  const Want want[] = {
      {2, T::Close, 0, 0},
      {5, T::KeyDown, 0x1B, 0},
      {6, T::KeyUp, 27, 0},
      {7, T::Char, 65, 0},
      {9, T::LButtonDown, 10, 20},
      {10, T::LButtonUp, 10, 20},
      {12, T::RButtonDown, 639, 479},
      {12, T::RButtonUp, 639, 479},
      {13, T::MouseMove, 1, 2},
      {14, T::RButtonDown, 30, 40},
      {20, T::RButtonUp, 30, 40},
      {20, T::LButtonDown, 5, 6},
      {23, T::LButtonUp, 5, 6},
      {30, T::Activate, 0, 0},
      {31, T::Activate, 1, 0},
  };
  ASSERT_EQ(s.size(), std::size(want));
  for (size_t i = 0; i < s.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(s[i].tick, want[i].tick);
    EXPECT_EQ(s[i].ev.type, want[i].type);
    EXPECT_EQ(s[i].ev.a, want[i].a);
    EXPECT_EQ(s[i].ev.b, want[i].b);
  }
}

TEST(Script, RejectsBadLines) {
  std::vector<host::TestHooks::Scripted> s;
  std::string err;
  for (const char* bad : {"x key 1",
                          "1 jump",
                          "1 key",
                          "1 key 300",
                          "1 click 700 1",
                          "-1 close",
                          "1 move 5",
                          "1 rclick 5 5 -1",
                          "1 click 5 5 x",
                          "1 key 65 2",
                          "1 close 3",
                          "1 rclick 5 5 2 9",
                          "1 await",
                          "1 await   ",
                          "1 await within x Taxes",
                          "1 await within 0 Taxes",
                          "1 await gone",
                          "1 await within 9 gone  ",
                          "1 awaitfile",
                          "1 awaitfile within 0 a.pcx",
                          "1 activate",
                          "1 activate 2",
                          "1 activate 1 1"}) {
    EXPECT_FALSE(host::parse_script(bad, s, err)) << bad;
  }
}

TEST(Script, AnAwaitTakesALimitAndGoneBeforeItsText) {
  struct Case {
    const char* line;
    const char* text;
    uint32_t limit;
    bool gone;
  } cases[] = {{"4 await Taxes are due", "Taxes are due", host::kAwaitTicks, false},
               {"4 await within 90 Taxes|Tariff", "Taxes|Tariff", 90, false},
               {"4 await gone HALLOWMERE", "HALLOWMERE", host::kAwaitTicks, true},
               {"4 await within 90 gone Taxes", "Taxes", 90, true},
               {"4 await gone with the wind", "with the wind", host::kAwaitTicks, true}};
  for (const Case& c : cases) {
    std::vector<host::TestHooks::Scripted> s;
    std::string err;
    ASSERT_TRUE(host::parse_script(c.line, s, err)) << c.line << ": " << err;
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].await, c.text) << c.line;
    EXPECT_EQ(s[0].await_limit, c.limit) << c.line;
    EXPECT_EQ(s[0].await_gone, c.gone) << c.line;
    EXPECT_FALSE(s[0].await_file) << c.line;
  }
  // A file's path, with a limit or without; "gone" is a path there.
  for (const char* line :
       {"4 awaitfile ../h/roster.pcx", "4 awaitfile within 90 ../h/roster.pcx", "4 awaitfile gone"}) {
    std::vector<host::TestHooks::Scripted> s;
    std::string err;
    ASSERT_TRUE(host::parse_script(line, s, err)) << line << ": " << err;
    ASSERT_EQ(s.size(), 1u);
    EXPECT_TRUE(s[0].await_file) << line;
    EXPECT_FALSE(s[0].await_gone) << line;
    EXPECT_EQ(s[0].await, std::string(line).substr(std::string(line).rfind(' ') + 1)) << line;
  }
}

TEST(Dumps, ParsesPairs) {
  std::vector<host::TestHooks::Dump> d;
  ASSERT_TRUE(host::parse_dumps("3:a.pcx,10:b.pcx", d));
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[1].tick, 10u);
  EXPECT_EQ(d[1].file, "b.pcx");
  EXPECT_FALSE(host::parse_dumps("3", d));
  EXPECT_FALSE(host::parse_dumps("a:b", d));
}

class Headless : public testkit::TempInstall {};

TEST_F(Headless, SteppedClockIdlesToTheNextTick) {
  uint32_t t = hb().tick_count();
  EXPECT_NE(t, 0u);  // starts away from zero
  hb().idle();
  EXPECT_EQ(hb().tick_count() % 55, 0u);
  uint32_t t2 = hb().tick_count();
  hb().idle();
  EXPECT_EQ(hb().tick_count() - t2, 55u);
  hb().set_slow_idles(1, 200);
  hb().idle();
  EXPECT_EQ(hb().tick_count() - t2, 255u);
}

// On the machine's clock a scripted click is paced as a hand's: a press
// waits until a frame has found the buttons up since the last press (for at
// most about two seconds), a left release until the game has read the
// buttons or shown a frame since its press. A right click's release comes
// with it, and window messages are not held.
TEST_F(Headless, ScriptedClicksOnTheMachinesClockWaitForTheFramesThatSeeThem) {
  using T = host::EventType;
  hb().set_real_time(true);
  const std::vector<uint8_t> px(640 * 480, 0);
  host::hooks().script = {{0, {T::LButtonDown, 5, 6}}, {0, {T::LButtonUp, 5, 6}}, {0, {T::LButtonDown, 5, 6}},
                          {0, {T::LButtonUp, 5, 6}},   {0, {T::RButtonDown, 7, 8}}, {0, {T::RButtonUp, 7, 8}},
                          {0, {T::LButtonDown, 9, 9}}};
  host::Event ev;
  auto next = [&] { return hb().poll_event(ev) ? ev.type : T::None; };
  // The buttons read, then a frame shown, let a release go; the next press
  // waits for a frame that finds the button up.
  for (const bool by_frame : {false, true}) {
    SCOPED_TRACE(by_frame ? "a frame shown" : "the buttons read");
    EXPECT_EQ(next(), T::LButtonDown);
    hb().note_click_frame(1);
    EXPECT_EQ(next(), T::None);
    if (by_frame)
      hb().present(px.data());
    else
      EXPECT_EQ(hb().mouse_buttons(), 1);
    EXPECT_EQ(next(), T::LButtonUp);
    EXPECT_EQ(next(), T::None);
    hb().note_click_frame(1);  // the press is kept until the buttons are read
    EXPECT_EQ(next(), T::None);
    hb().note_click_frame(0);
  }
  EXPECT_EQ(next(), T::RButtonDown);
  EXPECT_EQ(next(), T::RButtonUp);
  // No frame looks: the press goes after its longest wait (the bound only
  // ends a loop that would not: a loaded machine may stall a poll for
  // seconds).
  EXPECT_EQ(next(), T::None);
  const uint32_t from = hb().tick_count();
  while (next() == T::None) {
    ASSERT_LT(hb().tick_count() - from, 120000u);
    hb().idle();
  }
  EXPECT_EQ(ev.type, T::LButtonDown);
  EXPECT_GE(hb().tick_count() - from, 1900u);
  hb().push_event({T::LButtonDown, 1, 1});
  hb().push_event({T::LButtonUp, 1, 1});
  EXPECT_EQ(next(), T::LButtonDown);
  EXPECT_EQ(next(), T::LButtonUp);
}

// A script's awaitfile step holds its later lines, and its clock, until
// another program has written the file; a file that never comes ends the
// program with a line naming it.
TEST_F(Headless, AnAwaitedFileHoldsTheScriptUntilItExists) {
  using T = host::EventType;
  struct Reset {
    ~Reset() { host::hooks() = host::TestHooks{}; }
  } reset;
  const std::string file = path("roster.pcx");
  const uint32_t base = hb().ticks_since_start();
  std::string err;
  ASSERT_TRUE(host::parse_script(
      std::to_string(base + 5) + " awaitfile within 40 " + file + "\n" + std::to_string(base + 8) + " key 65\n",
      host::hooks().script, err))
      << err;
  host::hooks().awaits_text = true;
  host::Event ev{};
  auto next_key = [&] { return hb().poll_event(ev) && ev.type == T::KeyDown ? ev.a : 0; };
  // Held well past the tick of the key.
  for (int i = 0; i < 30; ++i) {
    hb().advance_ms(55);
    EXPECT_EQ(next_key(), 0);
  }
  EXPECT_EQ(host::hook_ticks(), base + 5);
  // The file comes: the key follows three ticks later.
  testkit::write_file(file, "x");
  EXPECT_EQ(next_key(), 0);
  hb().advance_ms(2 * 55);
  EXPECT_EQ(next_key(), 0);
  hb().advance_ms(55);
  EXPECT_EQ(next_key(), 65);

  // A file that never comes: the limit ends the program.
  host::select_backend(true);
  host::hooks().awaits_text = true;
  ASSERT_TRUE(host::parse_script(
      std::to_string(hb().ticks_since_start() + 2) + " awaitfile within 10 " + path("never.pcx") + "\n",
      host::hooks().script, err))
      << err;
  EXPECT_EXIT(
      {
        // The screen it ended on goes to the current folder.
        if (::chdir(dir_.c_str()) != 0) std::_Exit(8);
        for (int i = 0; i < 40; ++i) {
          hb().advance_ms(55);
          next_key();
        }
        std::_Exit(9);
      },
      ::testing::ExitedWithCode(host::kAwaitFailed),
      "the await at tick [0-9]+ found no file \".*never.pcx\" within 10 ticks");
}

TEST_F(Headless, PaletteChangeShowsTheLastFrameAgainAndDumpIsReadable) {
  std::vector<uint8_t> px(640 * 480, 7);
  int before = hb().presents(), palettes_before = hb().palette_sets();
  hb().present(px.data());
  host::Rgb c[1] = {{1, 2, 3}};
  hb().set_palette(c, 7, 1);
  // The palette change is counted apart from the presents.
  EXPECT_EQ(hb().presents() - before, 1);
  EXPECT_EQ(hb().palette_sets() - palettes_before, 1);
  EXPECT_EQ(hb().palette()[7].g, 2);
  EXPECT_EQ(hb().last_frame()[1000], 7);
  // The PCX writer's output is read back by ImageMagick when it exists.
  std::string file = path("f.pcx");
  ASSERT_TRUE(host::write_pcx8(file, px.data(), 640, 480, 640, hb().palette().data()));
  std::string out;
  if (testkit::run("command -v identify >/dev/null") == 0) {
    ASSERT_EQ(testkit::run("identify -format '%w %h' " + file, &out), 0) << out;
    EXPECT_EQ(out, "640 480");
  }
}

TEST_F(Headless, MessageBoxesAreRecordedWithTheConfiguredAnswer) {
  hb().set_box_answer(host::IDNO);
  EXPECT_EQ(hb().message_box("q", "t", host::MB_YESNO), host::IDNO);
  EXPECT_EQ(hb().message_box("m", "t", host::MB_OK), host::IDOK);
  ASSERT_EQ(hb().boxes().size(), 2u);
  EXPECT_EQ(hb().boxes()[0].text, "q");
}

TEST_F(Headless, HasOneAudioDeviceUnlessSwitchedOff) {
  EXPECT_EQ(hb().audio_device_count(), 1);
  ::setenv("DV_AUDIO", "none", 1);
  EXPECT_EQ(hb().audio_device_count(), 0);
  ::unsetenv("DV_AUDIO");
}

}  // namespace
