// The typed lines as a player meets them in the demo game: F3 opens the chat
// options panel, whose line runs the debug commands offline (the version
// panel, the thing-animation viewer, a scene entered by name); the V key no
// longer opens anything; the regent's card shows the regent's figure, which
// greets the player when clicked.
#include <cstdio>
#include <fstream>
#include <string>

#include "testkit/testkit.h"

namespace {

std::string typed(int tick, const std::string& s) {
  std::string out;
  for (char c : s) out += std::to_string(tick++) + " char " + std::to_string(static_cast<unsigned char>(c)) + "\n";
  return out;
}

// Two characters in each tick, as a fast typist on a busy machine gives
// them: both arrive before the frame that reads them.
std::string typed_fast(int tick, const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i)
    out += std::to_string(tick + static_cast<int>(i / 2)) + " char " +
           std::to_string(static_cast<unsigned char>(s[i])) + "\n";
  return out;
}

std::string key(int tick, const char* vk) {
  return std::to_string(tick) + " key " + vk + "\n" + std::to_string(tick + 1) + " keyup " + vk + "\n";
}

// Enter and Esc arrive as a character and a key, as the window sends them.
std::string control(int tick, int ch, const char* vk) {
  return std::to_string(tick) + " char " + std::to_string(ch) + "\n" + key(tick, vk);
}

const char* const kLoad =
    "40 key 0x4C\n41 keyup 0x4C\n"  // L: the load screen
    "60 click 220 170\n"            // the demo game
    "70 key 0x0D\n71 keyup 0x0D\n";  // Enter: load

}  // namespace

TEST(TextEntryProgram, TheChatLineRunsTheDebugCommands) {
  const std::string dir = testkit::fresh_demo("dvtyped");
  const std::string script = kLoad + key(150, "0x56") +            // V
                             key(170, "0x72") + typed(180, "DVXVER") +  // F3, the version command
                             control(190, 13, "0x0D") + control(220, 27, "0x1B") + key(240, "0x72") +
                             typed(250, "DVXANI") + control(260, 13, "0x0D") + control(300, 27, "0x1B") +
                             control(340, 27, "0x1B") + "370 close\n";
  std::string out;
  ASSERT_EQ(testkit::play_script(dir, script, "140:before.pcx,165:v.pcx,186:line.pcx,210:version.pcx,235:back.pcx,"
                                              "248:panel.pcx,290:viewer.pcx,330:under.pcx,365:closed.pcx",
                                 &out),
            0)
      << out;
  const auto before = testkit::frame_pixels(dir + "/before.pcx"), v = testkit::frame_pixels(dir + "/v.pcx"),
             line = testkit::frame_pixels(dir + "/line.pcx"), version = testkit::frame_pixels(dir + "/version.pcx"),
             back = testkit::frame_pixels(dir + "/back.pcx"), viewer = testkit::frame_pixels(dir + "/viewer.pcx");
  for (const auto* f : {&before, &v, &line, &version, &back, &viewer}) ASSERT_EQ(f->size(), 640u * 480u);
  // V changes nothing; F3 brings the panel up; the command opens the
  // version panel; Esc leaves the very frame of before.
  EXPECT_EQ(testkit::differing(before, v, 0, 0, 640, 480), 0);
  EXPECT_GT(testkit::differing(before, line, 83, 130, 555, 450), 472 * 320 / 2);
  EXPECT_GT(testkit::differing(line, version, 142, 120, 498, 232), 1000);
  EXPECT_EQ(testkit::differing(before, back, 0, 0, 640, 480), 0);
  // The version panel opened over the map, the chat panel closed first:
  // below the version panel, where the chat panel stood, its pixels are
  // gone.
  EXPECT_GT(testkit::differing(line, version, 90, 300, 550, 440), 400 * 100);
  // ANI: the thing-animation viewer over the realm map.
  EXPECT_GT(testkit::differing(back, viewer, 0, 0, 640, 480), 640 * 480 / 4);
  // Esc closes the viewer and gives back the very frame under it (the chat
  // panel over the map; its line, emptied, blinks its cursor cell), and a
  // second Esc the map of before.
  const auto panel = testkit::frame_pixels(dir + "/panel.pcx"), under = testkit::frame_pixels(dir + "/under.pcx"),
             closed = testkit::frame_pixels(dir + "/closed.pcx");
  for (const auto* f : {&panel, &under, &closed}) ASSERT_EQ(f->size(), 640u * 480u);
  EXPECT_EQ(testkit::differing(panel, under, 0, 0, 640, 480) - testkit::differing(panel, under, 108, 228, 493, 247),
            0);
  EXPECT_EQ(testkit::differing(before, closed, 0, 0, 640, 480), 0);
  if (!HasFailure())
    testkit::run("rm -rf " + dir);
  else
    std::printf("kept %s\n", dir.c_str());
}

TEST(TextEntryProgram, AScenCommandEntersTheLevelAndAnUnknownSceneIsRefused) {
  const std::string dir = testkit::fresh_demo("dvscn");
  for (const char* name : {"nosuch", "demo1"}) {
    const std::string script = kLoad + key(150, "0x72") + typed(160, std::string("DVXSCN ") + name) +
                               control(180, 13, "0x0D") + "400 close\n";
    testkit::write_file(dir + "/script.txt", script);
    std::string out;
    ASSERT_EQ(testkit::run("cd " + dir + " && DV_SCRIPT=script.txt DV_SEED=1 DV_VIEWER=viewer.txt " +
                               testkit::kTimeout + testkit::bin("draventhal") + " --headless X",
                           &out),
              0)
        << out;
    std::ifstream in(dir + "/viewer.txt");
    std::string place;
    std::getline(in, place);
    if (std::string(name) == "demo1")
      EXPECT_NE(place, "none") << "the level was not entered";
    else
      EXPECT_EQ(place, "none") << "an unknown scene left the realm map";
  }
  if (!HasFailure())
    testkit::run("rm -rf " + dir);
  else
    std::printf("kept %s\n", dir.c_str());
}

TEST(TextEntryProgram, TheRegentsCardShowsAFigureThatGreetsWhenClicked) {
  const std::string dir = testkit::fresh_demo("dvcard");
  const std::string script =
      "40 key 0x4E\n41 keyup 0x4E\n"  // N: New game
      "60 key 0x50\n61 keyup 0x50\n"  // P: play a realm
      "80 key 0x41\n81 keyup 0x41\n"  // A: advanced rules
      "130 click 46 318\n"            // the first regent's card
      "180 click 200 250\n"           // the portrait
      "260 close\n";
  std::string out;
  ASSERT_EQ(testkit::play_script(dir, script, "170:card.pcx,182:greeting.pcx", &out), 0) << out;
  const auto card = testkit::frame_pixels(dir + "/card.pcx"), greeting = testkit::frame_pixels(dir + "/greeting.pcx");
  ASSERT_EQ(card.size(), 640u * 480u);
  ASSERT_EQ(greeting.size(), 640u * 480u);
  // The portrait area (152 x 204 at 128, 128) holds a figure: much of it
  // differs from the card's plain face at its top left corner.
  const uint8_t face = card[132 * 640 + 132];
  int figure = 0;
  for (int y = 128; y < 332; ++y)
    for (int x = 128; x < 280; ++x) figure += card[y * 640 + x] != face;
  EXPECT_GT(figure, 3000);
  // The click raised the figure's hand.
  EXPECT_GT(testkit::differing(card, greeting, 128, 128, 280, 332), 50);
  if (!HasFailure())
    testkit::run("rm -rf " + dir);
  else
    std::printf("kept %s\n", dir.c_str());
}

// A line typed two characters a tick is read whole: the scene command finds
// its scene (a lost letter names none, and the realm map stays).
TEST(TextEntryProgram, ALineTypedTwoCharactersATickIsReadWhole) {
  const std::string dir = testkit::fresh_demo("dvfast");
  const std::string script =
      kLoad + key(150, "0x72") + typed_fast(160, "DVXSCN demo1") + control(185, 13, "0x0D") + "400 close\n";
  testkit::write_file(dir + "/script.txt", script);
  std::string out;
  ASSERT_EQ(testkit::run("cd " + dir + " && DV_SCRIPT=script.txt DV_SEED=1 DV_VIEWER=viewer.txt " + testkit::kTimeout +
                             testkit::bin("draventhal") + " --headless X",
                         &out),
            0)
      << out;
  std::ifstream in(dir + "/viewer.txt");
  std::string place;
  std::getline(in, place);
  EXPECT_NE(place, "none") << "the scene was not entered: the line lost characters";
  if (!HasFailure())
    testkit::run("rm -rf " + dir);
  else
    std::printf("kept %s\n", dir.c_str());
}

// SIN: the credits panel grows over the realm map from its centre and a
// key gives the map back as it was; CASH: 500 gold bars reach the
// treasury on the side panel.
TEST(TextEntryProgram, TheCreditsPanelAndTheCashCommand) {
  const std::string dir = testkit::fresh_demo("dvsin");
  const std::string script = kLoad + key(150, "0x72") + typed(160, "DVXSIN") + control(170, 13, "0x0D") +
                             key(220, "0x20") +
                             key(260, "0x72") + typed(270, "DVXCASH") + control(280, 13, "0x0D") + "320 close\n";
  std::string out;
  ASSERT_EQ(testkit::play_script(dir, script, "140:before.pcx,200:panel.pcx,240:back.pcx,300:cash.pcx",
                                 &out),
            0)
      << out;
  const auto before = testkit::frame_pixels(dir + "/before.pcx"), panel = testkit::frame_pixels(dir + "/panel.pcx"), back = testkit::frame_pixels(dir + "/back.pcx"),
             cash = testkit::frame_pixels(dir + "/cash.pcx");
  for (const auto* f : {&before, &panel, &back, &cash}) ASSERT_EQ(f->size(), 640u * 480u);
  int w = 0, h = 0;
  const auto fill = testkit::picture_pixels(dir + "/UI/FILLPANL.PCX", &w, &h);
  ASSERT_EQ(w, 640);
  ASSERT_EQ(h, 480);
  // The panel's picture covers the whole screen: its corners are the
  // picture's own, the names and thanks are written over its middle.
  EXPECT_EQ(testkit::differing(panel, fill, 0, 0, 40, 20), 0);
  EXPECT_EQ(testkit::differing(panel, fill, 0, 440, 40, 479), 0);
  EXPECT_GT(testkit::differing(panel, fill, 40, 20, 600, 470), 2000);
  // The key gives back the very frame of before.
  EXPECT_EQ(testkit::differing(before, back, 0, 0, 640, 480), 0);
  // The treasury line of the side panel changed.
  EXPECT_GT(testkit::differing(back, cash, 8, 50, 140, 66), 5);
  if (!HasFailure())
    testkit::run("rm -rf " + dir);
  else
    std::printf("kept %s\n", dir.c_str());
}
