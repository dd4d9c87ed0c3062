// The full-screen shows with a recording sound, a recording shade table and
// small movies of the test's own: the cut scenes by number and texture
// detail, the battle and adventure intros' skips, the credit pages, the
// keep-playing screen in and out of a network game.
#include <algorithm>
#include <string>
#include <vector>

#include "frontend/menu_table.h"
#include "frontend/shows.h"
#include "gamestate/records.h"
#include "host/host.h"
#include "platform/app.h"
#include "platform/display.h"
#include "platform/filecache.h"
#include "platform/flc_writer.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/picture.h"
#include "platform/seams.h"
#include "platform/services/net_session.h"
#include "platform/services/scenes.h"
#include "platform/services/sound.h"
#include "testkit/testkit.h"
#include "ui/flc_player.h"
#include "ui/menu.h"
#include "ui/draw.h"
#include "ui/menu_fixture.h"
#include "ui/text.h"
#include "testkit/service_bases.h"

namespace {

// Each sound played with the test hooks' tick and the effects level then.
struct RecordingSound : testkit::SoundBase {
  std::vector<int> played, music, levels;
  std::vector<uint32_t> ticks;
  int stops = 0, resumes = 0, suspends = 0;
  int effects = 0;  // the level of a running engine; 0 without one
  int level_sets = 0;
  void suspend_music() override { ++suspends; }
  int32_t play(int32_t id, int32_t, int32_t) override {
    played.push_back(id);
    levels.push_back(effects);
    ticks.push_back(host::hook_ticks());
    return 1;
  }
  int effects_volume() override { return effects; }
  void set_effects_volume(int v) override {
    effects = v;
    ++level_sets;
  }
  // The tick at which that sound first played.
  uint32_t tick_of(int id) const {
    for (size_t i = 0; i < played.size(); ++i)
      if (played[i] == id) return ticks[i];
    return 0;
  }
  void play_music(int track) override { music.push_back(track); }
  void stop_all() override { ++stops; }
  void resume_music() override { ++resumes; }
  bool played_any(int id) const {
    for (int p : played)
      if (p == id) return true;
    return false;
  }
};

// The palettes' shade tables and the resolution changes, each with the
// effects level of the sound at that moment.
struct ShadeRecorder : testkit::ScenesBase {
  const RecordingSound* sound = nullptr;
  std::vector<std::string> palettes;
  std::vector<int> palette_levels, resolution_levels;
  void InitShadeTable(const char* palette) override {
    palettes.emplace_back(palette);
    palette_levels.push_back(sound ? sound->effects : -1);
  }
  void ResolutionChanged(int) override { resolution_levels.push_back(sound ? sound->effects : -1); }
};

struct VictorySession : testkit::NetSessionBase {
  bool network = false;
  std::vector<int> victories;
  bool IsMultiPlayerGame() override { return network; }
  void SendVictory(int realm) override { victories.push_back(realm); }
};

class Shows : public menutest::UiInstall {
 protected:
  void SetUp() override {
    UiInstall::SetUp();
    host::hooks().script.clear();
    copy_from_demo({"graphics/default.col", "graphics/DAGGER.pcx", "graphics/intropal.col", "graphics/nova_l.col",
                    "graphics/nova_d.col", "graphics/velkor2.col", "graphics/velkor3.col", "graphics/velkor4.col"});
    set_sound(&sound_);
    shades_.sound = &sound_;
    set_scenes(&shades_);
    set_net_session(&session_);
    SetShowsOff(false);
    fVeryLowResTextures = 0;
    fVerbose = 1;
    put_picture("ui\\hntpanl1.pcx", 200, 120, 5);
  }
  void TearDown() override {
    host::hooks().script.clear();
    fVerbose = 0;
    fVeryLowResTextures = 0;
    ClearFlcCues();
    set_sound(nullptr);
    set_scenes(nullptr);
    set_net_session(nullptr);
    UiInstall::TearDown();
  }
  // A movie of `frames` small frames under that name.
  void put_movie(const std::string& name, int frames) {
    mkdirs(name);
    dv::FlcWriter w(32, 20);
    std::vector<uint8_t> px(32 * 20);
    for (int f = 0; f < frames; ++f) {
      for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>(f + i);
      w.add_frame(px);
    }
    testkit::write_file(path(name), w.finish());
  }
  // A key (virtual key code) or a click `ticks` from now.
  void key_after(int ticks, int vk) {
    const uint32_t at = host::hook_ticks() + static_cast<uint32_t>(ticks);
    host::hooks().script.push_back({at, {host::EventType::KeyDown, vk, 0}});
    host::hooks().script.push_back({at + 1, {host::EventType::KeyUp, vk, 0}});
  }
  void click_after(int ticks) {
    const uint32_t at = host::hook_ticks() + static_cast<uint32_t>(ticks);
    host::hooks().script.push_back({at, {host::EventType::LButtonDown, 320, 240}});
    host::hooks().script.push_back({at + 1, {host::EventType::LButtonUp, 320, 240}});
  }
  std::string log() { return testkit::read_text(path("rand.log")); }
  // The file cache reads the folders again (files written since).
  void rescan() {
    CloseCachedFiles();
    InitFileCache();
  }
  RecordingSound sound_;
  ShadeRecorder shades_;
  VictorySession session_;
};

// Each cut scene by number, with full and with very low texture detail: the
// palette, the movie (known by its first cues), the story, and the music
// resumed at the end. After a movie a scene shows the story of its number;
// without the movies scenes 1, 2 and 3 show velkor2, velkor3 and velkor1.
TEST_F(Shows, CutScenesByNumberAndTextureDetail) {
  for (int n = 2; n <= 4; ++n) put_movie("intro/velkor" + std::to_string(n) + ".flc", 130);
  mkdirs("TEXT/");
  for (int n = 1; n <= 3; ++n)
    testkit::write_file(path("TEXT/velkor" + std::to_string(n) + ".txt"),
                        "The tale, part " + std::to_string(n) + std::string(static_cast<size_t>(n) * 10, '.'));
  rescan();
  struct Case {
    int n;
    int low;
    std::vector<std::string> palettes;
    int first_cue, cue_11;  // -1: no movie
    const char* story;      // the log's line for it
  };
  const Case cases[] = {
      {1, 0, {"velkor2", "nova_l"}, 560, 503, "Show: story velkor1.txt, 26 bytes"},
      {2, 0, {"velkor3", "nova_l"}, 560, 503, "Show: story velkor2.txt, 36 bytes"},
      {3, 0, {"velkor4", "nova_l"}, 560, 501, "Show: story velkor3.txt, 46 bytes"},
      {1, 1, {"nova_l"}, -1, -1, "Show: story velkor2.txt, 36 bytes"},
      {2, 1, {"nova_l"}, -1, -1, "Show: story velkor3.txt, 46 bytes"},
      {3, 1, {"nova_l"}, -1, -1, "Show: story velkor1.txt, 26 bytes"},
      {0, 0, {"nova_l"}, -1, -1, nullptr},
      {4, 0, {"nova_l"}, -1, -1, nullptr},
      {0, 1, {"nova_l"}, -1, -1, nullptr},
      {4, 1, {"nova_l"}, -1, -1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.n) + (c.low ? " low" : " full"));
    sound_ = RecordingSound{};
    shades_.palettes.clear();
    testkit::write_file(path("rand.log"), "");
    fVeryLowResTextures = c.low;
    // The story panel waits for a key long after the movie.
    key_after(800, 'A');
    PlayCutScene(c.n);
    EXPECT_EQ(shades_.palettes, c.palettes);
    if (c.first_cue < 0) {
      EXPECT_TRUE(sound_.played.empty());
    } else {
      ASSERT_GE(sound_.played.size(), 3u);
      EXPECT_EQ(sound_.played[0], c.first_cue);
      EXPECT_EQ(sound_.played[1], 7015);
      EXPECT_EQ(sound_.played[2], c.cue_11);
    }
    const std::string l = log();
    if (c.story)
      EXPECT_NE(l.find(c.story), std::string::npos) << l;
    else
      EXPECT_EQ(l.find("Show: story"), std::string::npos) << l;
    EXPECT_EQ(sound_.resumes, 1);
  }
}

// A story longer than the panel reads is cut at 1024 bytes; a missing one
// leaves the panel empty.
TEST_F(Shows, StoriesAreCutAt1024BytesAndMayBeMissing) {
  mkdirs("TEXT/");
  testkit::write_file(path("TEXT/long.txt"), std::string(3000, 'x'));
  rescan();
  key_after(20, 'A');
  ShowTextPanel("long.txt");
  key_after(20, 'A');
  ShowTextPanel("gone.txt");
  const std::string l = log();
  EXPECT_NE(l.find("Show: story long.txt, 1024 bytes"), std::string::npos) << l;
  EXPECT_NE(l.find("Show: story gone.txt missing"), std::string::npos) << l;
}

// The story is drawn as it stands in font 11 from 50 pixels inside the
// panel's corner: a line wider than the panel stays one line, and the
// file's own line feed starts the next.
TEST_F(Shows, TheStoryKeepsItsOwnLinesFromFiftyPixelsInside) {
  copy_from_demo({"fonts/times10.pcx"});
  // The font and the panel are read from their files.
  install_picture_type();
  dv::reset_text_state();
  reset_clip_box();
  mkdirs("TEXT/");
  testkit::write_file(path("TEXT/wide.txt"), "The long road north runs past the old watchtowers\nand on.");
  rescan();
  fill_back_buffer(0);
  key_after(20, 'A');
  ShowTextPanel("wide.txt");
  const int left = 320 - 200 / 2, top = 240 - 120 / 2;
  int x0 = SCREEN_W, y0 = SCREEN_H, x1 = -1, y1 = -1;
  for (int y = 0; y < SCREEN_H; ++y)
    for (int x = 0; x < SCREEN_W; ++x)
      if (BackBuffer[y * SCREEN_W + x] == 128) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
      }
  ASSERT_GE(x1, 0) << "the story is drawn";
  SetFont(11);
  EXPECT_GE(x0, left + 50);
  EXPECT_LT(x0, left + 50 + 4);
  EXPECT_GE(y0, top + 50);
  EXPECT_LT(y0, top + 50 + font_height());
  EXPECT_GT(x1, left + 200 - 50) << "no wrap at the panel's width";
  EXPECT_LT(y1, top + 50 + 2 * font_height() + 2) << "two lines, as the file breaks them";
  dv::reset_text_state();
}

// The battle intro's title: Esc ends the whole intro, a click or another
// key only ends the wait and the movie plays with its cues; without input
// the title stays its 182 ticks. Either way the palette ends as "nova_d".
TEST_F(Shows, BattleIntroEscSkipsTheMovieAClickOrAnotherKeyOnlyTheWait) {
  put_movie("intro/hbattle.flc", 150);
  struct Case {
    const char* name;
    int input;  // 0 click, -1 none, else a key
    bool movie;
  };
  for (const Case& c :
       {Case{"Esc", 27, false}, Case{"click", 0, true}, Case{"space", ' ', true}, Case{"nothing", -1, true}}) {
    SCOPED_TRACE(c.name);
    sound_ = RecordingSound{};
    shades_.palettes.clear();
    if (c.input > 0)
      key_after(30, c.input);
    else if (c.input == 0)
      click_after(30);
    const uint32_t t0 = host::hook_ticks();
    PlayBattleIntro();
    ASSERT_FALSE(sound_.played.empty());
    EXPECT_EQ(sound_.played[0], 50000);
    EXPECT_EQ(sound_.played_any(10085), c.movie);
    EXPECT_EQ(sound_.played_any(10011), c.movie);
    EXPECT_EQ(shades_.palettes.front(), "nova_l");
    EXPECT_EQ(shades_.palettes.back(), "nova_d");
    // The wait ended at the input, not after its 182 ticks. The movie's
    // first cue (frame 6, 3 ticks a frame) follows the title's wait.
    if (!c.movie) {
      EXPECT_LT(host::hook_ticks() - t0, 150u);
    } else {
      const uint32_t title = sound_.tick_of(50000), first_cue = sound_.tick_of(8010);
      ASSERT_GT(first_cue, title);
      if (c.input < 0)
        EXPECT_GE(first_cue - title, 182u);
      else
        EXPECT_LT(first_cue - title, 182u);
    }
  }
}

// The battle intro silences the effects while it changes the palette and
// the resolution and gives their level back before the title's sound. A
// machine without a running sound engine keeps the options' level as it is.
TEST_F(Shows, BattleIntroSilencesTheEffectsThroughThePaletteAndResolutionChange) {
  put_movie("intro/hbattle.flc", 10);
  const int full = fFullRes;
  for (int level : {7, 0}) {
    SCOPED_TRACE(level);
    sound_ = RecordingSound{};
    sound_.effects = level;
    shades_.palettes.clear();
    shades_.palette_levels.clear();
    shades_.resolution_levels.clear();
    fFullRes = 0;
    key_after(10, 27);
    PlayBattleIntro();
    ASSERT_GE(shades_.palettes.size(), 2u);
    EXPECT_EQ(shades_.palettes.front(), "nova_l");
    EXPECT_EQ(shades_.palette_levels.front(), 0);
    EXPECT_EQ(shades_.resolution_levels, std::vector<int>{0});
    ASSERT_FALSE(sound_.played.empty());
    EXPECT_EQ(sound_.played[0], 50000);
    EXPECT_EQ(sound_.levels[0], level);
    EXPECT_EQ(sound_.effects, level);
    EXPECT_EQ(sound_.level_sets, level > 0 ? 2 : 0);
  }
  fFullRes = full;
}

// The adventure intro: any input on its title skips the movie; without
// input the movie plays after 182 ticks.
TEST_F(Shows, AdventureIntroAnyInputSkipsItsMovie) {
  put_movie("intro/advture.flc", 60);
  key_after(30, 'Q');
  PlayAdventureIntro();
  EXPECT_FALSE(sound_.played_any(8030));
  click_after(30);
  PlayAdventureIntro();
  EXPECT_FALSE(sound_.played_any(8030));
  const uint32_t t0 = host::hook_ticks();
  PlayAdventureIntro();
  EXPECT_TRUE(sound_.played_any(8030));
  EXPECT_TRUE(sound_.played_any(9080));
  EXPECT_GE(host::hook_ticks() - t0, 182u);
  EXPECT_EQ(shades_.palettes.back(), "nova_d");
}

// The credits with only pages 1-3: three waits of 364 ticks, no more; Esc on
// the second page ends them there. Music 103 plays throughout.
TEST_F(Shows, CreditsShowTheirPagesAndEscEndsThem) {
  for (int p = 1; p <= 3; ++p) put_picture("intro\\credit0" + std::to_string(p) + ".pcx", 640, 480, 10 + p);
  uint32_t t0 = host::hook_ticks();
  ShowCredits();
  const uint32_t all = host::hook_ticks() - t0;
  EXPECT_GE(all, 3u * 364u);
  EXPECT_LT(all, 4u * 364u);
  EXPECT_EQ(sound_.music, std::vector<int>{103});
  key_after(364 + 100, 27);
  t0 = host::hook_ticks();
  ShowCredits();
  const uint32_t esc = host::hook_ticks() - t0;
  EXPECT_GE(esc, 364u + 100u);
  EXPECT_LT(esc, 2u * 364u);
}

// The keep-playing screen: music 124, then the track that played before;
// the other players hear of the victory only when it is this machine's, in
// a network game.
TEST_F(Shows, KeepPlayingTellsTheOtherPlayersOnlyOfItsOwnVictory) {
  put_picture("graphics\\keepplay.pcx", 640, 480, 7);
  HomeRealm = 6;
  struct Case {
    bool network;
    int received;
    std::vector<int> told;
  };
  for (const Case& c : {Case{true, 0, {6}}, Case{true, 1, {}}, Case{false, 0, {}}, Case{false, 1, {}}}) {
    SCOPED_TRACE(std::to_string(c.network) + " " + std::to_string(c.received));
    sound_ = RecordingSound{};
    session_.network = c.network;
    session_.victories.clear();
    MusicTrack = 5;
    click_after(40);
    const uint32_t t0 = host::hook_ticks();
    ShowKeepPlaying(c.received);
    EXPECT_LT(host::hook_ticks() - t0, 819u);
    EXPECT_EQ(session_.victories, c.told);
    EXPECT_EQ(sound_.music, (std::vector<int>{124, 5}));
  }
  HomeRealm = 0;
}

intptr_t g_painted = 0, g_finished = 0;
intptr_t paint_report(intptr_t, intptr_t) {
  ++g_painted;
  return 0;
}
intptr_t finish_report(intptr_t, intptr_t data) {
  g_finished = data;
  return 0;
}

// The victory and defeat panels open on the caller's report and button
// handler (data 1, key D), with every sound stopped and the panel's music
// kept from being replaced; the report paints the open panel.
TEST_F(Shows, VictoryAndDefeatPanelsTakeTheCallersReportAndButton) {
  RestoreMenuTable();
  InitGameMenus();
  struct Case {
    int menu;
    void (*show)(intptr_t (*)(intptr_t, intptr_t), intptr_t (*)(intptr_t, intptr_t));
    int music;
  };
  for (const Case& c : {Case{34, ShowVictoryPanel, 112}, Case{35, ShowDefeatPanel, 118}}) {
    SCOPED_TRACE(c.menu);
    sound_ = RecordingSound{};
    MusicTrack = 0;
    g_painted = g_finished = 0;
    c.show(paint_report, finish_report);
    ASSERT_TRUE(IsMenuOpen(c.menu));
    EXPECT_EQ(sound_.stops, 1);
    EXPECT_EQ(sound_.music, std::vector<int>{c.music});
    EXPECT_EQ(sound_.resumes, 1);
    EXPECT_EQ(sound_.suspends, 1);
    EXPECT_EQ(MusicTrack, 5);
    const MenuItem* button = find_item(c.menu, 1);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->key, 'D');
    RefreshMenus();
    EXPECT_GT(g_painted, 0);
    ASSERT_NE(button->handler, nullptr);
    button->handler((static_cast<intptr_t>(c.menu) << 16) | 1, button->data);
    EXPECT_EQ(g_finished, 1);
    CloseMenu(c.menu);
  }
  MusicTrack = 0;
  RestoreMenuTable();
}

}  // namespace
