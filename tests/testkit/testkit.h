// Shared helpers for the tests: a fresh temporary installation folder, the
// headless backend, and the demo installation the test run generated.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/headless/headless.h"

namespace testkit {

// The demo installation made for this test run.
std::string demo_dir();
// A program built with the game (build/bin/NAME).
std::string bin(const std::string& name);
std::string source_dir();

// Reads or writes a whole file by real path.
std::vector<uint8_t> read_file(const std::string& path);
std::string read_text(const std::string& path);
void write_file(const std::string& path, const std::string& data);
void write_file(const std::string& path, const std::vector<uint8_t>& data);

// Runs a shell command; returns its exit status and fills out with its
// standard output and error.
int run(const std::string& command, std::string* out = nullptr);

// A new demo installation written by dvdemo into a fresh folder under /tmp
// whose name starts with "/tmp/<tag>.".
std::string fresh_demo(const std::string& tag);

// Puts a new demo installation into the existing folder `dir`: a copy of the
// one ctest's set-up generated, or dvdemo's output when there is none.
bool install_demo(const std::string& dir);

// The pixels of an 8-bit PCX picture, row after row, through the game's PCX
// reader; empty when unreadable.
std::vector<uint8_t> picture_pixels(const std::string& file, int* width = nullptr, int* height = nullptr);
// The 640 x 480 pixels of a frame dumped by DV_DUMP; empty when the file is
// missing or not such a frame.
std::vector<uint8_t> frame_pixels(const std::string& file);
// How many pixels of the rectangle [x0, x1) x [y0, y1) two such frames
// differ in.
int differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int x0, int y0, int x1, int y1);

// A fixture with its own empty installation folder as the current one, a
// fresh headless backend, and fatal errors thrown as dv::FatalError.
class TempInstall : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  // Copies files of the demo installation (names with '/') into this one:
  // by default what the display and the cursor need to start.
  void copy_from_demo(const std::vector<std::string>& names = {"graphics/default.col", "graphics/DAGGER.pcx"});
  host::HeadlessBackend& hb() { return *host::headless(); }
  std::string dir_;
};

}  // namespace testkit

namespace testkit {
// Reads a saved game into the game state; a failure is a test failure (with
// the reader's reason) and false.
bool load_saved_game(const std::string& file);
}  // namespace testkit

namespace testkit {
// The demo game of the installation in dir played one turn on by dvplay at
// that rules level (the computer realms kept still when asked), saved as
// "SaveGame/DEMO.SAV" there and read into the game state; realm (1..) plays
// that realm as the home realm instead of the demo's own.
bool demo_game_one_turn_on(const std::string& dir, int rules, bool still, int realm = 0);
// The start of a script that loads the saved demo game from the load screen
// and takes its administration through Collect and End (done by tick 200).
extern const char* const kLoadCollectEnd;
// kLoadCollectEnd, then the spy panel opened from the action bar with the
// first realm, its first province and Investigate chosen (by tick 360).
extern const std::string kToTheSpysInvestigation;
// The start of a script that tours the menus before any game: options, the
// help menu and its text viewer, the quit dialog, the help boxes of Resume and
// New game (all closed again by tick 481).
extern const char* const kMenusTour;
// Plays the game headless in dir on a script (written as dir/script.txt)
// with DV_SEED=seed, dumping the frames "TICK:file,..."; the exit status,
// the output in out.
int play_script(const std::string& dir, const std::string& script, const std::string& dumps, std::string* out,
                int seed = 1);
// Readies this process to measure and draw the demo installation's texts:
// its string table, its fonts and pictures read through a fresh memory pool.
void use_demo_texts();
}  // namespace testkit

namespace testkit {
// This test process's block of 32 consecutive UDP ports (the same on every
// call), which no other test process holds: the block is claimed by a lock
// file under /tmp (held until this process ends) and every port of it could
// be bound when it was claimed. Tests that host network games run side by
// side under ctest; a port guessed from the process id alone was sometimes
// taken by another test, and a host then moved to the next port of its
// range while its joiner knocked at the first. 0 when no block is free.
uint16_t port_block();
}  // namespace testkit

namespace testkit {
// True in the build under the address sanitizer, where the game's programs
// run many times slower: whole-program tests leave their second,
// same-seed run (a check of determinism, not of memory) to the normal build.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
// Put in front of a command that runs one of the game's programs: ends the
// program if it hangs. Far longer than any run takes, even under the
// sanitizers on a loaded machine of two cores, and within ctest's time limit
// (test.sh); a run that ends does not wait for it.
inline const std::string kTimeout = kSanitized ? "timeout 1500 " : "timeout 600 ";
}  // namespace testkit

namespace testkit {
// The text check over a run with DV_TEXTLOG=log and DV_DUMP (frame files
// relative to dir): one line for each text a player could not read in a
// dumped frame: its glyphs' colour against the pixels under its rectangle
// below a contrast of 3:1, glyphs left out at the clip box or past the
// panel it was drawn for, glyphs on or touching another text's, on a
// button's face other than its own, or a placeholder for words.
std::vector<std::string> text_faults(const std::string& log, const std::string& dir);
// The texts of the dumped frames that a drawing over them cuts across (a
// panel's edge through a line, half of it shown), one line each. The text
// log lists a text a panel covers in part (flag 'o'); text_faults leaves it
// alone, as a text behind a window. A panel that stands over a line where
// it belongs (its rectangle, half-open, in `over`) covers that line: the ink
// it hides is behind it, not cut; a drawing past the panel still cuts.
struct PanelBox {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
std::vector<std::string> text_cuts(const std::string& log, const std::vector<PanelBox>& over = {});
// A text of a frame as the text log lists it: its colour, its glyphs'
// rectangle (half-open) and the characters drawn.
struct FrameText {
  int colour = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  std::string text;
};
// The texts the log lists for the frame dumped at that tick.
std::vector<FrameText> frame_texts(const std::string& log, int tick);
// The contrast of two colours (r, g, b bytes) by their relative luminance.
double contrast_ratio(const uint8_t* rgb_a, const uint8_t* rgb_b);
// The lines, each ended by a line feed (for a test's failure message).
std::string joined(const std::vector<std::string>& lines);
}  // namespace testkit

namespace testkit {
// A site's quest taken and the adventure closed, in the frames play_script
// dumped in dir: map.pcx (the realm map before), INSIDE.pcx (the level just
// before the quest panel), quest.pcx, report.pcx and back.pcx (the realm map
// again). The panel covers the level, the report follows it, the realm map is
// back and its treasury line changed.
void expect_quest_closed_frames(const std::string& dir, const std::string& inside);
// How many of the offered sites (indexes into the site table) are out of play.
int sites_out_of_play(const std::vector<int>& offered);
}  // namespace testkit

namespace testkit {
// The domain turn's words and the realm map's view and panel words back as
// a new program has them: a fixture's set-up and tear-down, for the tests
// of the game state that keep to the service interfaces above it.
void reset_turn_state();
}  // namespace testkit

namespace testkit {
// Makes realm the home realm at peace with everyone, both ways and with
// goodwill enough to last the turns a test plays, so that no war holds a
// stack back.
void make_home_realm_at_peace(int realm);
// Writes the game state as dir's "SaveGame/DEMO.SAV" at rules level 1 with
// the computer realms kept still.
void save_demo_game(const std::string& dir);
// Reads dir's "SaveGame/DEMO.SAV" into the game state; a refusal fails the
// test with its reason.
bool load_demo_game(const std::string& dir);
// Where a point of the map stands on the screen in the demo game's first
// view (the administration's panel beside the map, 1:1).
int first_view_x(int map_x);
int first_view_y(int map_y);
}  // namespace testkit
