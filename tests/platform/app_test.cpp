/*
 * Checks how the program starts and how its main loop keeps time. The command line and dvsetup.cfg
 * are parsed into globals, which the tables compare after resetting them for each row. The frame
 * tests run on the host's simulated clock, in ticks of 55 ms, and count presents; a scripted end
 * tick makes WinMain return. Key messages go straight to the window procedure.
 */
#include <cstring>

#include "platform/app.h"
#include "platform/input.h"
#include "platform/log.h"
#include "testkit/testkit.h"

namespace {

class App : public testkit::TempInstall {};

// Letters are read in turn, and S and W take the next word as their value. In "S  X" the X is
// therefore the scene name and does not skip the intro. A W without a value leaves the level
// unset. Scene names are cut to 11 characters.
TEST_F(App, CommandLineTable) {
  struct Case {
    const char* line;
    const char* scene;
    const char* level;
    int in_level, skip_intro, low_res;
  } cases[] = {
      {"S batlw X", "batlw", "", 0, 1, 0},
      {"W E1M1", "worldmap", "E1M1", 1, 0, 0},
      {"WE1M1", "worldmap", "1M1", 1, 0, 0},  // the value begins two characters after the letter
      {"l", "worldmap", "", 0, 0, 1},
      {"S", "worldmap", "", 0, 0, 0},          // no value: parsing ends
      {"S  X", "X", "", 0, 0, 0},              // blanks skipped, the next word is the value
      {"q S averylongscenename", "averylongsc", "", 0, 0, 0},
      {"x W", "worldmap", "", 0, 1, 0},
  };
  for (const auto& c : cases) {
    // The parser sets only what the line mentions, so values of the row before would otherwise
    // remain.
    dv::reset_app_state();
    parse_command_line(c.line);
    EXPECT_STREQ(szStartScene, c.scene) << c.line;
    EXPECT_STREQ(szStartLevel, c.level) << c.line;
    EXPECT_EQ(fStartInLevel, c.in_level) << c.line;
    EXPECT_EQ(fSkipIntro, c.skip_intro) << c.line;
    EXPECT_EQ(fLowResTextures, c.low_res) << c.line;
  }
}

// A section name counts only in capitals, and its value is the next line that is not blank.
// Without a value the install type stays 2; text that is no number reads as 0. The CD value keeps
// at most five characters before ":\" is added.
TEST_F(App, SetupFileTable) {
  struct Case {
    const char* text;
    int verbose, install;
    const char* data, *cd;
  } cases[] = {
      {"# only comments\n\n   \n", 0, 2, ".\\", ""},
      {"[CD]\nE\n", 0, 2, ".\\", "E:\\"},
      {"[LOGCOMMENT]\n[INSTALL_TYPE]\n0\n", 1, 0, "german\\", ""},
      {"[INSTALL_TYPE]\n1\n", 0, 1, "french\\", ""},
      {"[INSTALL_TYPE]\nabc\n", 0, 0, "german\\", ""},
      {"[CD]\nABCDEFGH\n", 0, 2, ".\\", "ABCDE:\\"},
      {"[logcomment]\n[INSTALL_TYPE]\n", 0, 2, ".\\", ""},
  };
  for (const auto& c : cases) {
    dv::reset_app_state();
    testkit::write_file(path("dvsetup.cfg"), c.text);
    read_setup_file();
    EXPECT_EQ(fVerbose, c.verbose) << c.text;
    EXPECT_EQ(iInstallType, c.install) << c.text;
    EXPECT_STREQ(szDataPrefix, c.data) << c.text;
    EXPECT_STREQ(szCdPrefix, c.cd) << c.text;
  }
}

TEST_F(App, MissingSetupFileIsFatal) {
  try {
    read_setup_file();
    FAIL();
  } catch (const dv::FatalError& e) {
    EXPECT_STREQ(e.what(), "Unable to open dvsetup.cfg file.  Game not properly installed.");
  }
}

TEST_F(App, HeadlessRunOfNTicksDrawsNFrames) {
  testkit::write_file(path("dvsetup.cfg"), "[INSTALL_TYPE]\n2\n");
  copy_from_demo();
  host::hooks().end_tick = 20;
  int presents_before = hb().presents();
  EXPECT_EQ(WinMain("X"), 0);
  EXPECT_EQ(hb().presents() - presents_before, 20);
}

TEST_F(App, SlowFrameIsNotWaitedFor) {
  testkit::write_file(path("dvsetup.cfg"), "");
  copy_from_demo();
  ASSERT_EQ(init_application(""), 1);
  uint32_t t0 = hb().tick_count() / 55;
  FrameTick();
  FrameTick();
  // Each call waits for the next tick, so two calls take two ticks.
  EXPECT_EQ(hb().tick_count() / 55 - t0, 2u);
  // A frame whose work took three ticks presents at once.
  hb().advance_ms(55 * 3);
  uint32_t t1 = hb().tick_count();
  FrameTick();
  EXPECT_EQ(hb().tick_count(), t1);
}

TEST_F(App, NoFramesWhileInactive) {
  testkit::write_file(path("dvsetup.cfg"), "");
  copy_from_demo();
  // Inactive from tick 2, active again from tick 10.
  host::hooks().script = {{2, {host::EventType::Activate, 0, 0}}, {10, {host::EventType::Activate, 1, 0}}};
  host::hooks().end_tick = 14;
  int before = hb().presents();
  EXPECT_EQ(WinMain(""), 0);
  int frames = hb().presents() - before;
  // 14 ticks, of which 8 inactive (the activation presents once).
  EXPECT_GE(frames, 6);
  EXPECT_LE(frames, 8);
}

TEST_F(App, KeyMessagesFillTheKeyTable) {
  main_wnd_proc({host::EventType::KeyDown, 'A', 0});
  main_wnd_proc({host::EventType::KeyDown, 'A', 0});  // auto-repeat: no new press
  EXPECT_EQ(KeyTable['A'], 0xC1);
  main_wnd_proc({host::EventType::KeyUp, 'A', 0});
  // The release clears the two high bits (0xC0) and leaves the 1 of the press, so a key pressed
  // and released between two looks still shows.
  EXPECT_EQ(KeyTable['A'], 0x01);
}

}  // namespace
