// The FLC movie player and FLC animations: which frames are shown and when,
// cues, pauses, aborts, the hold at the end, broken files, and the
// animation object's frame stepping.
#include <cstring>
#include <string>
#include <vector>

#include "platform/flc.h"
#include "platform/flc_writer.h"
#include "shell/app.h"
#include "platform/bytes.h"
#include "platform/display.h"
#include "platform/filecache.h"
#include "platform/input.h"
#include "platform/mem.h"
#include "platform/paths.h"
#include "platform/resfile.h"
#include "platform/reswriter.h"
#include "platform/timers.h"
#include "testkit/testkit.h"
#include "ui/flc_player.h"
#include "platform/services/sound.h"
#include "testkit/service_bases.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Fired {
  int32_t id, range, volume;
  uint8_t pixel;  // the movie's top-left pixel on screen when the sound started
  uint32_t tick;
};
std::vector<Fired> g_fired;
int32_t record_sound(int32_t id, int32_t range, int32_t volume) {
  g_fired.push_back({id, range, volume, BackBuffer[60 * SCREEN_W + 80], get_ticks()});
  return 1;
}
struct CueSounds : testkit::SoundBase {
  int32_t play(int32_t id, int32_t range, int32_t volume) override { return record_sound(id, range, volume); }
} g_cue_sounds;

// An event pushed into the window messages once the timers have run `at`
// times.
host::Event g_event;
int g_event_at = -1;
int g_timer_runs = 0;
void push_event_timer() {
  if (++g_timer_runs == g_event_at) host::headless()->push_event(g_event);
}

constexpr int kW = 40, kH = 30;

// A movie whose frame k (0-based chunk) is a solid picture of colour k + 1.
Bytes solid_movie(int chunks) {
  dv::FlcWriter w(kW, kH);
  for (int k = 0; k < chunks; ++k) w.add_frame(Bytes(kW * kH, uint8_t(k + 1)));
  return w.finish();
}

uint8_t screen(int x, int y) { return BackBuffer[y * SCREEN_W + x]; }

class FlcPlayer : public testkit::TempInstall {
 protected:
  void SetUp() override {
    TempInstall::SetUp();
    CloseCachedFiles();
    InitFileCache();
    dv::reset_res_registry();
    MemInit(4098, 3072, 14000, 0);
    fresh();
  }
  // The player's globals, the clock's timers and the screen as at start.
  void fresh() {
    dv::reset_app_state();
    ClearFlcCues();
    set_sound(&g_cue_sounds);
    FlcFrameTicks = 2;
    g_fired.clear();
    g_event_at = -1;
    g_timer_runs = 0;
    clear_timers();
    dv::reset_timer_service();
    fill_back_buffer(0);
    clear_keys();
    iMouseButton = 0;
  }
  void TearDown() override {
    set_sound(nullptr);
    clear_timers();
    MemShutdown();
    CloseCachedFiles();
    szCdPrefix[0] = '\0';
    TempInstall::TearDown();
  }
  void movie(const Bytes& file) {
    ASSERT_TRUE(dv::make_game_dirs("movies/m.flc"));
    testkit::write_file(path("movies/m.flc"), file);
  }
  void event_after(int timer_runs, host::Event ev) {
    g_event = ev;
    g_event_at = timer_runs;
    add_timer(1, push_event_timer);
  }
  std::vector<int32_t> fired_ids() const {
    std::vector<int32_t> ids;
    for (const auto& f : g_fired) ids.push_back(f.id);
    return ids;
  }
};

TEST_F(FlcPlayer, ShowsFramesOneToNMinusTwoWithTheirCues) {
  movie(solid_movie(6));
  for (int f = 0; f < 6; ++f) AddFlcCue(f, 100 + f);
  const int presents = hb().presents();
  EXPECT_EQ(PlayFlcMovie("MOVIES\\M.FLC", 0), 1);
  EXPECT_EQ(hb().presents() - presents, 4);
  ASSERT_EQ(fired_ids(), (std::vector<int32_t>{100, 101, 102, 103}));
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(g_fired[i].pixel, i + 1);  // the cue's own frame is on screen
    EXPECT_EQ(g_fired[i].range, 0);
    EXPECT_EQ(g_fired[i].volume, -12);
    if (i) {
      EXPECT_EQ(g_fired[i].tick - g_fired[i - 1].tick, 2u);  // FlcFrameTicks apart
    }
  }
  EXPECT_EQ(iFlcCueCount, 4);
  // The last frame shown stays, at (80, 60), and nothing around it changed.
  EXPECT_EQ(screen(80, 60), 4);
  EXPECT_EQ(screen(80 + kW - 1, 60 + kH - 1), 4);
  EXPECT_EQ(screen(79, 60), 0);
  EXPECT_EQ(screen(80 + kW, 60), 0);
  EXPECT_EQ(screen(80, 60 + kH), 0);
}

TEST_F(FlcPlayer, PauseHoldsThePictureAndCuesOfAFrameFireInOrder) {
  movie(solid_movie(5));
  AddFlcCue(0, 8141);
  AddFlcCue(1, -36);
  AddFlcCue(1, 77);
  AddFlcCue(2, 78);
  EXPECT_EQ(PlayFlcMovie("movies\\m.flc", 0), 1);
  ASSERT_EQ(fired_ids(), (std::vector<int32_t>{8141, 77, 78}));
  const uint32_t t = g_fired[0].tick;
  EXPECT_EQ(g_fired[0].pixel, 1);  // sound 8141 as soon as the first frame shows
  EXPECT_EQ(g_fired[1].tick, t + 2 + 36);
  EXPECT_EQ(g_fired[1].pixel, 2);
  EXPECT_EQ(g_fired[2].tick, t + 2 + 36);  // the pause ended the frame's time
  EXPECT_EQ(g_fired[2].pixel, 3);
}

TEST_F(FlcPlayer, InputAbortsAndQuitEnds) {
  struct Case {
    const char* name;
    bool in_pause;
    host::Event ev;
    int result;
  };
  const Case cases[] = {
      {"click in a pause", true, {host::EventType::LButtonDown, 10, 10}, 0},
      {"key in a pause", true, {host::EventType::KeyDown, 0x41, 0}, 0},
      {"close in a pause", true, {host::EventType::Close, 0, 0}, 1},
      {"right click between frames", false, {host::EventType::RButtonDown, 10, 10}, 0},
      {"key between frames", false, {host::EventType::KeyDown, 0x1B, 0}, 0},
      {"close between frames", false, {host::EventType::Close, 0, 0}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    movie(solid_movie(30));
    if (c.in_pause) AddFlcCue(0, -36);
    AddFlcCue(c.in_pause ? 1 : 20, 5);
    event_after(5, c.ev);
    const uint32_t start = get_ticks();
    const int presents = hb().presents();
    EXPECT_EQ(PlayFlcMovie("movies\\m.flc", 3), c.result);
    EXPECT_LT(get_ticks() - start, 10u);  // at once, not after the pause or the hold
    EXPECT_TRUE(g_fired.empty());
    EXPECT_LE(hb().presents() - presents, c.in_pause ? 1 : 4);
    EXPECT_EQ(iMouseButton, 0);
    EXPECT_EQ(fKeyEvent, 0);
    EXPECT_EQ(KeyTable[0x41] | KeyTable[0x1B], 0);
    EXPECT_EQ(fQuitting, c.ev.type == host::EventType::Close ? 1 : 0);
  }
}

TEST_F(FlcPlayer, HoldKeepsTheLastFrameUntilItEndsOrInputCutsIt) {
  movie(solid_movie(4));  // shows two frames
  AddFlcCue(0, 1);
  EXPECT_EQ(PlayFlcMovie("movies\\m.flc", 1), 1);
  ASSERT_EQ(g_fired.size(), 1u);
  // Two frames of 2 ticks, then one second of 91 / 5 = 18 ticks.
  EXPECT_EQ(get_ticks() - g_fired[0].tick, 2u + 2u + 18u);

  g_fired.clear();
  ClearFlcCues();
  AddFlcCue(0, 1);
  event_after(8, {host::EventType::KeyDown, 0x20, 0});
  EXPECT_EQ(PlayFlcMovie("movies\\m.flc", 1), 0);
  ASSERT_EQ(g_fired.size(), 1u);
  EXPECT_LT(get_ticks() - g_fired[0].tick, 12u);
  EXPECT_EQ(screen(80, 60), 2);
}

TEST_F(FlcPlayer, MissingOrBrokenFilesEndQuietly) {
  const Bytes good = solid_movie(6);
  dv::FlcWriter probe(kW, kH);
  for (int k = 0; k < 6; ++k) probe.add_frame(Bytes(kW * kH, uint8_t(k + 1)));
  const size_t second = probe.frame_offsets()[1];
  auto patched32 = [&](size_t at, uint32_t v) {
    Bytes b = good;
    dv::put_le32(&b[at], v);
    return b;
  };
  auto patched16 = [&](size_t at, uint16_t v) {
    Bytes b = good;
    dv::put_le16(&b[at], v);
    return b;
  };
  struct Case {
    const char* name;
    bool write;
    Bytes file;
    int shown;
  };
  const Case cases[] = {
      {"missing file", false, {}, 0},
      {"header cut short", true, Bytes(good.begin(), good.begin() + 100), 0},
      {"zero width", true, patched16(8, 0), 0},
      {"first frame past the end", true, patched32(80, 1u << 30), 0},
      {"second frame under 16 bytes", true, patched32(second, 8), 1},
      {"second frame of 0 bytes", true, patched32(second, 0), 1},
      {"second frame over 1,000,000 bytes", true, patched32(second, 1000001), 1},
      {"negative frame size", true, patched32(second, 0x80000000u), 1},
      {"file cut inside the second frame", true, Bytes(good.begin(), good.begin() + second + 20), 1},
      {"sub-chunk sizes broken", true, patched32(FLC_HEADER_SIZE + 16, 3), 4},
      {"frame count 0: plays to the file's end", true, patched16(6, 0), 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::remove(path("movies/m.flc").c_str());
    if (c.write) movie(c.file);
    const int presents = hb().presents();
    EXPECT_EQ(PlayFlcMovie("movies\\m.flc", 0), 1);
    EXPECT_EQ(hb().presents() - presents, c.shown);
  }
  EXPECT_EQ(PlayFlcMovie(nullptr, 0), 1);
}

// The file cache finds a movie that lies only on the CD.
TEST_F(FlcPlayer, MovieOnTheCdIsPlayed) {
  ASSERT_TRUE(dv::make_game_dirs("cd/movies/x"));
  testkit::write_file(path("cd/movies/m.flc"), solid_movie(5));
  dv::set_cd_dir(path("cd"));
  std::strcpy(szCdPrefix, "D:\\");
  const int presents = hb().presents();
  EXPECT_EQ(PlayFlcMovie("movies\\m.flc", 0), 1);
  EXPECT_EQ(hb().presents() - presents, 3);
  EXPECT_EQ(screen(80, 60), 3);
}

// The buttons are polled between frames: a button pressed during the movie
// ends it even when no click message comes; the button that started the
// movie, still held, does not.
TEST_F(FlcPlayer, ButtonsHeldArePolled) {
  struct Case {
    const char* name;
    int held_at_start;
    int held_later;
    int result;  // 0: ended early by the button
  };
  const Case cases[] = {
      {"pressed during the movie", 0, 1, 0},
      {"right button pressed during the movie", 0, 2, 0},
      {"held from before the movie", 1, 1, 1},
      {"let go, then pressed again", 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    movie(solid_movie(30));
    hb().set_mouse(10, 10, c.held_at_start);
    static int later, again;
    later = c.held_later;
    again = c.held_at_start && !c.held_later;
    static int runs;
    runs = 0;
    add_timer(1, [] {
      ++runs;
      if (runs == 5) host::headless()->set_mouse(10, 10, later);
      if (again && runs == 9) host::headless()->set_mouse(10, 10, 1);
    });
    const int presents = hb().presents();
    EXPECT_EQ(PlayFlcMovie("movies\\m.flc", 0), c.result);
    if (c.result)
      EXPECT_EQ(hb().presents() - presents, 28);  // the whole movie
    else
      EXPECT_LT(hb().presents() - presents, 10);
    EXPECT_EQ(iMouseButton, 0);
    hb().set_mouse(10, 10, 0);
  }
}

TEST_F(FlcPlayer, CueListRules) {
  movie(solid_movie(5));
  // A cleared list fires none of a longer list before it.
  AddFlcCue(0, 1);
  AddFlcCue(1, 2);
  AddFlcCue(2, 3);
  ClearFlcCues();
  EXPECT_EQ(FlcCues[2].frame, -1);
  EXPECT_EQ(FlcCues[2].value, -1);
  AddFlcCue(0, 9);
  PlayFlcMovie("movies\\m.flc", 0);
  EXPECT_EQ(fired_ids(), (std::vector<int32_t>{9}));

  // Cues beyond the hundredth are dropped, and reading stops at the end of
  // the list.
  g_fired.clear();
  ClearFlcCues();
  for (int i = 0; i < 105; ++i) AddFlcCue(0, i);
  EXPECT_EQ(iFlcCueCount, MAX_FLC_CUES);
  PlayFlcMovie("movies\\m.flc", 0);
  ASSERT_EQ(g_fired.size(), size_t(MAX_FLC_CUES));
  EXPECT_EQ(g_fired.back().id, 99);
}

TEST_F(FlcPlayer, DemoIntroShowsAllButItsLastFrame) {
  const Bytes file = testkit::read_file(testkit::demo_dir() + "/intro/intrdvpl.flc");
  FlcHeader h;
  ASSERT_TRUE(parse_flc_header(file, h));
  ASSERT_TRUE(dv::make_game_dirs("intro/x"));
  testkit::write_file(path("intro/intrdvpl.flc"), file);
  const int presents = hb().presents();
  EXPECT_EQ(PlayFlcMovie("intro\\intrdvpl.flc", 0), 1);
  EXPECT_EQ(hb().presents() - presents, h.frames - 2);

  // The screen holds frame N - 2 of the file at (80, 60).
  Bytes pixels(size_t(h.width) * h.height);
  FlcDecodeState s;
  s.frameOffset = h.firstFrame;
  s.width = h.width;
  s.height = h.height;
  s.frameBitmap = pixels;
  for (int i = 0; i < h.frames - 2; ++i) ASSERT_EQ(decode_flc_frame(s, file), 0);
  const auto& shown = hb().last_frame();
  for (int y = 0; y < h.height; ++y)
    ASSERT_EQ(0, std::memcmp(&shown[(60 + y) * SCREEN_W + 80], &pixels[size_t(y) * h.width], h.width)) << "row " << y;
}

// ---- FlcAnimation ----

// Frame k adds pixel (k, 0) of colour k + 1 to a picture of colour 9, so
// going back needs a restart from the first frame.
Bytes growing_animation(int chunks) {
  dv::FlcWriter w(8, 4);
  Bytes p(8 * 4, 9);
  for (int k = 0; k < chunks; ++k) {
    p[k] = uint8_t(k + 1);
    w.add_frame(p);
  }
  return w.finish();
}

class FlcAnim : public FlcPlayer {};

TEST_F(FlcAnim, OpenRefusals) {
  dv::FlcWriter big(1, 1);
  big.add_frame(Bytes{1});
  Bytes huge = big.finish(), flat = huge;
  dv::put_le16(&huge[8], 5000);
  dv::put_le16(&huge[10], 5000);
  dv::put_le16(&flat[10], 0);
  testkit::write_file(path("huge.flc"), huge);
  testkit::write_file(path("flat.flc"), flat);
  testkit::write_file(path("short.flc"), Bytes(huge.begin(), huge.begin() + 127));
  testkit::write_file(path("ok.flc"), growing_animation(3));
  const std::string long_name(128, 'a');
  struct Case {
    const char* name;
    int result;
  };
  const Case cases[] = {{nullptr, -1},    {long_name.c_str(), -1}, {"missing.flc", -3}, {"short.flc", -3},
                        {"flat.flc", -3}, {"huge.flc", -4},        {"OK.FLC", 0}};
  FlcAnimation a;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name ? c.name : "null");
    ASSERT_EQ(a.Open("ok.flc", 0, 0), 0);
    EXPECT_EQ(a.Open(c.name, 1, 2), c.result);  // closes what it held first
    EXPECT_EQ(a.is_open(), c.result == 0);
    EXPECT_EQ(a.decoded_frame(), -1);
  }
}

// An animation packed into a RES archive opens without a loose file, is
// locked only while it is worked on, and is given back when closed.
TEST_F(FlcAnim, OpensFromAnArchive) {
  dv::ResWriteEntry e;
  e.name = "ADV1.FLC";
  e.data = growing_animation(4);
  Bytes archive;
  std::string why;
  ASSERT_TRUE(dv::build_res_archive({e}, archive, &why)) << why;
  ASSERT_TRUE(dv::make_game_dirs("RESFILES/x"));
  testkit::write_file(path("RESFILES/FINALE.RES"), archive);
  ASSERT_EQ(OpenResFile("FINALE.RES"), 0);

  FlcAnimation a;
  ASSERT_EQ(a.Open("adv1.flc", 30, 40), 0);
  EXPECT_EQ(a.frame_count(), 4);
  const ResHandle res = GetResource("ADV1.FLC");
  ASSERT_GE(res, 0);
  a.SetFrame(2);
  a.Draw(-1, -1);
  EXPECT_EQ(Bytes(&BackBuffer[40 * SCREEN_W + 30], &BackBuffer[40 * SCREEN_W + 38]), (Bytes{1, 2, 3, 9, 9, 9, 9, 9}));
  EXPECT_EQ(MemGetAttr(res) & MEM_LOCKED, 0);
  EXPECT_EQ(MemGetAttr(res) & MEM_PURGEABLE, 0);
  a.Close();
  EXPECT_NE(MemGetAttr(res) & MEM_PURGEABLE, 0);  // released: memory may take it back
  EXPECT_EQ(a.Open("adv2.flc", 0, 0), -3);
}

TEST_F(FlcAnim, StepsWrapsAndJumps) {
  testkit::write_file(path("adv.flc"), growing_animation(4));
  FlcAnimation a;
  ASSERT_EQ(a.Open("adv.flc", 10, 20), 0);
  EXPECT_EQ(a.frame_count(), 4);
  auto row = [&](int x, int y) { return Bytes(&BackBuffer[y * SCREEN_W + x], &BackBuffer[y * SCREEN_W + x + 8]); };

  a.Draw(-1, -1);
  EXPECT_EQ(row(10, 20), (Bytes{1, 9, 9, 9, 9, 9, 9, 9}));
  EXPECT_EQ(a.NextFrame(), 1);
  a.Draw(-1, -1);
  EXPECT_EQ(row(10, 20), (Bytes{1, 2, 9, 9, 9, 9, 9, 9}));
  a.SetFrame(3);
  EXPECT_EQ(a.decoded_frame(), 3);
  a.Draw(100, -1);
  EXPECT_EQ(row(100, 20), (Bytes{1, 2, 3, 4, 9, 9, 9, 9}));
  a.SetFrame(1);  // backwards: from the first frame again
  EXPECT_EQ(a.decoded_frame(), 1);
  a.Draw(200, 200);
  EXPECT_EQ(row(200, 200), (Bytes{1, 2, 9, 9, 9, 9, 9, 9}));
  a.SetFrame(4);  // out of range: ignored
  a.SetFrame(-1);
  EXPECT_EQ(a.decoded_frame(), 1);

  a.SetFrame(3);
  EXPECT_EQ(a.NextFrame(), 0);  // wraps after the last frame and decodes the first
  EXPECT_EQ(a.decoded_frame(), 0);
  a.Draw(300, 300);
  EXPECT_EQ(row(300, 300), (Bytes{1, 9, 9, 9, 9, 9, 9, 9}));

  // Two steps without a draw: the draw catches up.
  a.NextFrame();
  a.NextFrame();
  a.Draw(-1, -1);
  EXPECT_EQ(a.decoded_frame(), 2);

  a.Close();
  EXPECT_FALSE(a.is_open());
  EXPECT_STREQ(a.name(), "");
  EXPECT_EQ(a.NextFrame(), -1);
  fill_back_buffer(0);
  a.Draw(0, 0);
  a.SetFrame(1);
  EXPECT_EQ(screen(0, 0), 0);
}

// A frame the file holds damaged ends the animation, whether a jump or a
// step and a draw reach it: it closes rather than staying on its last good
// frame, trying the bad one again at every draw.
TEST_F(FlcAnim, ADamagedFrameClosesTheAnimation) {
  Bytes file = growing_animation(4);
  FlcHeader h;
  ASSERT_TRUE(parse_flc_header(file, h));
  // The chunk of frame 3 gets a size past the end of the file.
  size_t off = h.firstFrame;
  for (int i = 0; i < 3; ++i) off += dv::get_le32(&file[off]);
  dv::put_le32(&file[off], uint32_t(file.size()));
  testkit::write_file(path("cut.flc"), file);
  struct Case {
    const char* label;
    void (*reach)(FlcAnimation&);
  };
  const Case cases[] = {
      {"a jump", [](FlcAnimation& a) { a.SetFrame(3); }},
      {"a step and a draw",
       [](FlcAnimation& a) {
         a.NextFrame();
         a.Draw(-1, -1);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    FlcAnimation a;
    ASSERT_EQ(a.Open("cut.flc", 10, 20), 0);
    a.SetFrame(2);
    ASSERT_TRUE(a.is_open());
    c.reach(a);
    EXPECT_FALSE(a.is_open());
    EXPECT_EQ(a.NextFrame(), -1);
  }
}

TEST(FlcBitmapDraw, ColourZeroIsLeftOutAndEdgesAreCutShort) {
  fill_back_buffer(7);
  const Bytes px = {0, 1, 2, 3, 0, 5};  // 3 x 2
  dv::draw_flc_bitmap(-1, -1, px.data(), 3, 2);
  EXPECT_EQ(screen(0, 0), 7);  // the picture's (1, 1): colour 0
  EXPECT_EQ(screen(1, 0), 5);
  Bytes big(16);
  for (int i = 0; i < 16; ++i) big[i] = uint8_t(i + 1);  // 4 x 4
  dv::draw_flc_bitmap(637, 477, big.data(), 4, 4);
  EXPECT_EQ(screen(637, 477), 1);
  EXPECT_EQ(screen(638, 478), 6);
  EXPECT_EQ(screen(639, 477), 7);  // crossing the edge: the last column is 638
  EXPECT_EQ(screen(638, 479), 7);  // and the last row 478

  Bytes row(21, 3);
  row[5] = row[17] = row[20] = 0;
  dv::draw_flc_bitmap(100, 100, row.data(), 21, 1);
  for (int x = 0; x < 21; ++x) EXPECT_EQ(screen(100 + x, 100), row[x] ? 3 : 7) << x;
}

}  // namespace
