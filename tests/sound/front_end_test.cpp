// The sound front end over the real engine and the headless device, playing
// the demo installation's sounds: loudness by distance, tags, the voice
// limit, volumes, creature numbers, positional slots and their pan, the
// ambient countdown, music levels and tracks, the F8 restart.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "engine3d/fixed_math.h"
#include "engine3d/things.h"
#include "engine3d/viewer.h"
#include "domain/domain_screen.h"
#include "platform/paths.h"
#include "platform/random.h"
#include "platform/seams.h"
#include "sound/game_sound.h"
#include "sound/sound_driver.h"
#include "sound/sound_file.h"
#include "platform/mem.h"
#include "sound_fixture.h"

namespace {

class FrontEnd : public soundtest::SoundFixture {
 protected:
  void SetUp() override {
    SoundFixture::SetUp();
    dv::set_install_dir(testkit::demo_dir());
    ASSERT_EQ(OpenResFile("wave.res"), 0);
    fMusicOn = 1;
    MusicTrack = 100;
    things_.assign(800, ThingRecord{});
    mythings = things_.data();
    viewer.body.x = viewer.body.y = 0;
    camView = CameraRecord{};
    s_.init();
    ASSERT_TRUE(s_.running());
  }
  void TearDown() override {
    s_.shutdown();
    mythings = nullptr;
    SoundFixture::TearDown();
  }
  // A thing at (x, y) in map units.
  void place(int i, int x, int y, int kind = 0) {
    things_[size_t(i)].x = x;
    things_[size_t(i)].y = y;
    things_[size_t(i)].word = uint32_t(kind);
  }
  // The engine's channel of a sound, or null.
  const SoundChannel* channel(int32_t key, int32_t tag) {
    SoundDriver* d = current_sound_driver();
    for (int i = 0; i < d->channel_count(); ++i)
      if (d->channel(i).key == key && d->channel(i).tag == tag) return &d->channel(i);
    return nullptr;
  }
  GameSound s_;
  std::vector<ThingRecord> things_;
};

TEST_F(FrontEnd, LoudnessFollowsTheDistanceLaw) {
  const struct {
    int d, loud;
  } cases[] = {{0, 127}, {100, 127}, {150, 96}, {200, 65}, {201, 63}, {300, 13}, {325, 1}, {326, 0}, {400, -37}};
  for (const auto& c : cases) {
    place(5, c.d, 0);
    EXPECT_EQ(s_.loudness_of_thing(5), c.loud) << c.d;
    const int32_t tag = s_.play(8226, 0, 5);
    if (c.loud > 0) {
      ASSERT_GT(tag, 0) << c.d;
      ASSERT_NE(channel(8226, tag), nullptr);
      EXPECT_EQ(channel(8226, tag)->volume, c.loud) << c.d;
    } else {
      EXPECT_EQ(tag, -1) << c.d;
    }
    s_.stop_all();
  }
  // Wider radii (the exploring scenes) reach further.
  s_.set_sound_radii(300, 1000);
  place(5, 300, 0);
  EXPECT_EQ(s_.loudness_of_thing(5), 127);
  s_.set_sound_radii(500, 400);  // refused
  EXPECT_EQ(s_.loudness_of_thing(5), 127);
}

TEST_F(FrontEnd, VolumeCodesTagsAndRefusals) {
  const struct {
    int32_t code, loud;
  } codes[] = {{-1, 127}, {-12, 127}, {-2, 114}, {-3, 101}, {-6, 63}, {-10, 11}, {-11, -1}, {-40, 127}};
  for (const auto& c : codes) {
    const int32_t tag = s_.play(8000, 0, c.code);
    if (c.loud < 0) {
      EXPECT_EQ(tag, -1);
    } else {
      ASSERT_GT(tag, 0) << c.code;
      EXPECT_EQ(channel(8000, tag)->volume, c.loud) << c.code;
    }
    s_.stop_all();
  }
  // -25: a quiet random loudness 5..64.
  const int32_t t = s_.play(8000, 0, -25);
  ASSERT_GT(t, 0);
  EXPECT_GE(channel(8000, t)->volume, 5);
  EXPECT_LE(channel(8000, t)->volume, 64);
  s_.stop_all();
  // The tag sequence wraps after 30001 to 1.
  s_.set_last_tag(29999);
  EXPECT_EQ(s_.play(8000, 0, -1), 30000);
  EXPECT_EQ(s_.play(8000, 0, -1), 30001);
  s_.stop_all();
  EXPECT_EQ(s_.play(8000, 0, -1), 1);
  EXPECT_EQ(s_.play(8000, 0, -1), 2);
  s_.stop_all();
  // Thing codes of 800 and up, or while no level is loaded, play nothing;
  // nor does number 0 or a number without a file.
  EXPECT_EQ(s_.play(8000, 0, 800), -1);
  mythings = nullptr;
  EXPECT_EQ(s_.play(8000, 0, 3), -1);
  mythings = things_.data();
  EXPECT_EQ(s_.play(0, 0, -1), -1);
  EXPECT_EQ(s_.play(9999, 0, -1), -1);
}

TEST_F(FrontEnd, TheVoiceLimitRefusesAndAFinishedSoundFreesItsPlace) {
  s_.set_voice_limit(2);
  EXPECT_GT(s_.play(8000, 0, -1), 0);
  EXPECT_GT(s_.play(8080, 0, -1), 0);
  EXPECT_EQ(s_.play(8100, 0, -1), -1);
  hb().advance_ms(1500);  // both have ended
  EXPECT_GT(s_.play(8100, 0, -1), 0);
}

TEST_F(FrontEnd, EffectsAndMusicLevelsScaleTheirOwnNumbers) {
  s_.set_effects_volume(5);
  s_.set_music_volume(10);
  const struct {
    int n, volume;
  } cases[] = {{8000, 63}, {103, 63}, {102, 127}, {112, 127}, {32351, 63}};
  for (const auto& c : cases) {
    const int32_t tag = s_.play(c.n, 0, -1);
    ASSERT_GT(tag, 0) << c.n;
    EXPECT_EQ(channel(c.n, tag)->volume, c.volume) << c.n;
    s_.stop_all();
  }
  // Effects 0 with music on: still started, silently; with music off, refused.
  s_.set_effects_volume(0);
  const int32_t tag = s_.play(8000, 0, -1);
  ASSERT_GT(tag, 0);
  EXPECT_EQ(channel(8000, tag)->volume, 0);
  s_.set_music_volume(0);
  EXPECT_EQ(fMusicOn, 0);
  EXPECT_EQ(s_.play(8000, 0, -1), -1);
}

TEST_F(FrontEnd, CreatureNumbersComeFromTheClassTableAndTheSoundsOwnDraws) {
  EXPECT_EQ(CreatureSoundClass(14), -1);
  EXPECT_EQ(CreatureSoundClass(17), 25);
  EXPECT_EQ(CreatureSoundClass(30), 26);
  EXPECT_EQ(CreatureSoundClass(149), 4);
  EXPECT_EQ(CreatureSoundClass(150), -1);
  const uint32_t game_state = game_rand_state();
  const struct {
    int cls, action, count;
  } cases[] = {{0, 0, 3}, {0, 1, 5}, {27, 1, 5}, {3, 6, 4}, {5, 19, 0}};
  for (const auto& c : cases) {
    std::set<int32_t> seen;
    for (int i = 0; i < 200; ++i) seen.insert(s_.thing_sound_id(c.cls, c.action));
    const int32_t base = 0x8000 | c.cls << 9 | c.action << 4;
    EXPECT_EQ(*seen.begin(), base);
    EXPECT_EQ(int(seen.size()), c.count == 0 ? 1 : c.count) << c.cls << " " << c.action;
  }
  // A kind without sounds (255 read as -1) has no number, not a looping one.
  EXPECT_EQ(s_.thing_sound_id(-1, 0), 0);
  EXPECT_EQ(s_.thing_sound_id(255, 1), 0);
  EXPECT_EQ(game_rand_state(), game_state);
  // A thing of a kind with sounds speaks at its place; kinds without do not.
  place(9, 50, 0, 20);  // kind 20: class 1
  const int32_t tag = s_.play_thing_sound(0, 9);
  EXPECT_GT(tag, 0);
  place(9, 50, 0, 15);
  EXPECT_EQ(s_.play_thing_sound(0, 9), 0);
  EXPECT_GT(s_.play_thing_type_sound(1, 20), 0);
  EXPECT_EQ(s_.play_thing_type_sound(1, 200), 0);
}

TEST_F(FrontEnd, PositionalSlotsKeepTheirHandlesAcrossRemovals) {
  place(1, 50, 0);
  place(2, 60, 0);
  place(3, 70, 0);
  EXPECT_EQ(s_.add_positional(50380, -1), -1);  // a door without a marker stays silent
  EXPECT_EQ(s_.add_positional(50380, 800), -1);
  const int32_t a = s_.add_positional(50380, 1), b = s_.add_positional(50385, 2), c = s_.add_positional(50390, 3);
  EXPECT_EQ(a, 0);
  s_.update_positional();
  EXPECT_EQ(s_.playing_count(), 3);
  s_.remove_positional(a);
  s_.update_positional();  // slot 0 leaves: b and c move down
  ASSERT_EQ(s_.slot_count(), 2);
  // The mover of c removes its own loop, not b's.
  s_.remove_positional(c);
  s_.update_positional();
  ASSERT_EQ(s_.slot_count(), 1);
  EXPECT_EQ(s_.slot(0).soundId, 50385);
  EXPECT_TRUE(s_.is_playing(50385, s_.slot(0).tag));
  s_.remove_positional(c);  // already gone: nothing
  EXPECT_EQ(s_.slot_count(), 1);
  (void)b;
  // 100 slots, then -1; after a clear handles start again at 0.
  s_.clear_positional();
  for (int i = 0; i < 100; ++i) EXPECT_EQ(s_.add_positional(50380, -2), i);
  EXPECT_EQ(s_.add_positional(50380, -2), -1);
  s_.clear_positional();
  EXPECT_EQ(s_.add_positional(50380, 1), 0);
}

TEST_F(FrontEnd, AtMostFourPlayAndTheFifthWaitsForAPlace) {
  s_.set_voice_limit(8);
  for (int i = 0; i < 5; ++i) {
    place(i, 40 + i, 0);
    s_.add_positional(50380 + (i % 4) * 5, i);
  }
  s_.update_positional();
  EXPECT_EQ(s_.playing_count(), 4);
  EXPECT_EQ(s_.slot(4).tag, -1);
  // Slot 2's thing walks out of hearing: stopped and its slot gone; the
  // waiting one starts on the next frame.
  place(2, 5000, 0);
  s_.update_positional();
  EXPECT_EQ(s_.slot_count(), 4);
  s_.update_positional();
  EXPECT_EQ(s_.playing_count(), 4);
  EXPECT_GT(s_.slot(3).tag, 0);
  // Slot 0 out of hearing only stops; it comes back with the listener.
  place(0, 5000, 0);
  s_.update_positional();
  EXPECT_EQ(s_.slot_count(), 4);
  EXPECT_EQ(s_.slot(0).tag, -1);
  place(0, 10, 0);
  s_.update_positional();
  EXPECT_GT(s_.slot(0).tag, 0);
}

// A slot out of hearing that was not playing stays in the list: slot 0
// near, slot 1 far and silent; after an update slot 1 is still there, and
// once its thing comes near both play.
TEST_F(FrontEnd, ASilentSlotOutOfHearingStaysAndPlaysWhenTheListenerComesNear) {
  place(1, 50, 0);
  place(2, 5000, 0);
  s_.add_positional(50380, 1);
  const int32_t far = s_.add_positional(50385, 2);
  s_.update_positional();
  ASSERT_EQ(s_.slot_count(), 2);
  EXPECT_GT(s_.slot(0).tag, 0);
  EXPECT_EQ(s_.slot(1).tag, -1);
  EXPECT_EQ(s_.slot(1).handle, far);
  place(2, 60, 0);
  s_.update_positional();
  ASSERT_EQ(s_.slot_count(), 2);
  EXPECT_TRUE(s_.is_playing(50380, s_.slot(0).tag));
  EXPECT_TRUE(s_.is_playing(50385, s_.slot(1).tag));
  EXPECT_EQ(s_.playing_count(), 2);
}

TEST_F(FrontEnd, ThePanFollowsTheCameraFacing) {
  // The camera at the origin facing +y (angle 0); 64 is +x.
  camView.angle = 0;
  const struct {
    int x, y, pan;
  } cases[] = {{0, 80, 50}, {80, 0, 100}, {0, -80, 50}, {-80, 0, 0}};
  for (const auto& c : cases) {
    s_.clear_positional();
    s_.stop_all();
    place(7, c.x, c.y);
    s_.add_positional(50380, 7);
    s_.update_positional();  // starts
    s_.update_positional();  // levels and pans
    const SoundChannel* ch = channel(50380, s_.slot(0).tag);
    ASSERT_NE(ch, nullptr);
    EXPECT_EQ(ch->pan, c.pan) << c.x << "," << c.y;
  }
}

TEST_F(FrontEnd, TheAmbientCountdownCountsCallsAndPlaysOnlyKnownSets) {
  for (int type : {0, 6, 2}) {
    GameSound g;
    g.init();
    g.set_ambient(type, 1);
    g.set_voice_limit(8);
    int started = 0;
    for (int i = 0; i < 300; ++i) {
      g.service_ambient();
      started = current_sound_driver()->channel_count();
    }
    EXPECT_NE(g.ambient_countdown(), 300);
    EXPECT_EQ(started > 0, type == 2) << type;
    g.stop_all();
  }
  // With the option off the countdown stands still.
  s_.set_ambient(2, 1);
  s_.set_ambient_option(0);
  for (int i = 0; i < 10; ++i) s_.service_ambient();
  EXPECT_EQ(s_.ambient_countdown(), 300);
}

TEST_F(FrontEnd, MusicTracksAndLevels) {
  s_.resume_music();
  s_.play_music(5);
  EXPECT_EQ(s_.music_id(), 105);
  EXPECT_TRUE(s_.music_playing());
  EXPECT_EQ(channel(105, s_.music_tag())->loop, 1);
  // Level 6 to 8 re-levels without a restart.
  const int32_t tag = s_.music_tag();
  s_.set_music_volume(6);
  s_.set_music_volume(8);
  EXPECT_EQ(s_.music_tag(), tag);
  EXPECT_EQ(channel(105, tag)->volume, 102);
  // 0 then 3: stops, then starts the current track at 38.
  s_.set_music_volume(0);
  EXPECT_FALSE(s_.music_playing());
  s_.set_music_volume(3);
  ASSERT_TRUE(s_.music_playing());
  EXPECT_EQ(channel(105, s_.music_tag())->volume, 38);
  const struct {
    int track, lo, hi;
  } tracks[] = {{2, 102, 102}, {103, 103, 103}, {112, 112, 116}, {118, 118, 122}, {123, 123, 123}, {7, 499, 499}};
  for (const auto& t : tracks)
    for (int i = 0; i < 20; ++i) {
      s_.play_music(t.track);
      EXPECT_GE(s_.music_id(), t.lo);
      EXPECT_LE(s_.music_id(), t.hi);
    }
  // Suspended: nothing changes.
  s_.play_music(5);
  s_.suspend_music();
  s_.play_music(123);
  EXPECT_EQ(s_.music_id(), 105);
}

TEST_F(FrontEnd, TheRestartFadesRecreatesAndRestoresBothLevels) {
  s_.set_effects_volume(8);
  s_.set_music_volume(6);
  s_.play_music(5);
  const uint32_t before = hb().tick_count();
  s_.restart(0);
  EXPECT_GE(hb().tick_count() - before, 19u * 55u);
  EXPECT_TRUE(s_.running());
  EXPECT_EQ(s_.effects_volume(), 8);
  EXPECT_EQ(s_.music_volume(), 6);
  EXPECT_FALSE(s_.no_cd());
  EXPECT_GT(s_.play(8000, 0, -1), 0);
}

// F8 in a level: the slots are freed with the old engine, and a loop added
// afterwards is not ended when a mover removes a loop it started before.
TEST_F(FrontEnd, AfterARestartAnOldHandleEndsNoNewLoop) {
  place(1, 50, 0);
  place(2, 60, 0);
  const int32_t before = s_.add_positional(50380, 1);
  s_.update_positional();
  s_.restart(0);
  ASSERT_TRUE(s_.running());
  EXPECT_EQ(s_.slot_count(), 0);
  const int32_t after = s_.add_positional(50385, 2);
  EXPECT_NE(after, before);
  s_.remove_positional(before);  // the first mover stops
  s_.update_positional();
  ASSERT_EQ(s_.slot_count(), 1);
  EXPECT_EQ(s_.slot(0).soundId, 50385);
  EXPECT_TRUE(s_.is_playing(50385, s_.slot(0).tag));
  s_.remove_positional(after);
  s_.update_positional();
  EXPECT_EQ(s_.slot_count(), 0);
}

// Every number the game reaches plays from the demo installation.
TEST_F(FrontEnd, EveryReachableNumberIsInTheDemo) {
  std::vector<int> numbers = {
      8000, 8010, 8030, 8040, 8070, 8080, 8100, 8110, 8200,  // menus, cards, dice, realm actions
      32225, 50250,                                          // a character panel's cue, the map's scroll loop
      7100, 7101, 7102, 7103, 7104,                          // thunder (range 5)
      8222, 8223, 8224, 8225, 8226, 8227, 2000, 2010, 2020,  // doors, movers, locks
      50380, 50385, 50390, 50395,                            // the movers' loops
      102, 105, 103, 112, 113, 114, 115, 116, 118, 119, 120, 121, 122, 123, 124,
      // the shows: the opening, the battle and adventure intros, the cut scenes
      8141, 10038, 50300, 8260, 8265, 50000, 10000, 10001, 10011, 10065, 10066, 10069, 10085, 10086, 10087,
      10131, 10132, 10133, 10200, 9080, 500, 501, 502, 503, 504, 505, 506, 507, 540, 550, 560, 580, 590, 7015,
      20700, 20701, 20702, 20703, 32200, 32201, 32202, 32220, 32221, 32222};
  for (int n = 32351; n <= 32368; ++n) numbers.push_back(n);
  for (int i = 0; i < kAmbientSetLength[1]; ++i) numbers.push_back(kAmbientSets[1][i]);
  // The creatures: every class a unit of the realm map or a thing kind has,
  // in every action the game plays (the realm map's voice and steps, a
  // monster's alarm and attack, the field's select, order taken, refused,
  // busy, ready to cast, rout, fall back, ready to shoot), every variant.
  std::set<int> classes;
  for (int8_t k : UnitSoundKind)
    if (k >= 0) classes.insert(k);
  for (int8_t k : kCreatureSoundClass)
    if (k >= 0) classes.insert(k);
  for (int k : classes)
    for (int action : {0, 1, 3, 4, 5, 6, 7, 8, 10, 13, 14, 16, 17})
      for (int v = 0; v < kCreatureVariantCount[action]; ++v) numbers.push_back(0x8000 | k << 9 | action << 4 | v);
  for (int n : numbers) {
    const int32_t h = LoadWaveResource(n);
    const int32_t f = h > 0 ? -1 : OpenWaveFile(n);
    EXPECT_TRUE(h > 0 || f >= 0) << n;
    if (f >= 0) CloseWaveFile(f);
    const int32_t tag = s_.play(n, 0, -1);
    EXPECT_GT(tag, 0) << n;
    s_.stop_all();
  }
  EXPECT_TRUE(dv::game_file_exists("music\\103.wav"));
  EXPECT_TRUE(dv::game_file_exists("music\\104.wav"));
}

// The loudest sample of a decoded sound and the RMS of its active part (its
// 20-ms windows within 20 dB of the loudest), in dBFS.
struct Loudness {
  double peak = -200, rms = -200;
};
Loudness loudness_of(const DecodedSound& d) {
  std::vector<int32_t> x;
  const std::vector<uint8_t>& p = d.pcm;
  if (d.info.bits == 8) {
    for (uint8_t b : p) x.push_back((int32_t(b) - 128) << 8);
  } else {
    for (size_t i = 0; i + 1 < p.size(); i += 2) x.push_back(int16_t(p[i] | p[i + 1] << 8));
  }
  const size_t w = std::max<size_t>(1, size_t(d.info.rate) / 50 * size_t(d.info.channels));
  std::vector<double> power;
  double loudest = 0;
  int32_t peak = 0;
  for (size_t i = 0; i < x.size(); i += w) {
    double sum = 0;
    const size_t n = std::min(w, x.size() - i);
    for (size_t k = i; k < i + n; ++k) sum += double(x[k]) * x[k], peak = std::max(peak, std::abs(x[k]));
    power.push_back(sum / double(n));
    loudest = std::max(loudest, power.back());
  }
  double sum = 0;
  int count = 0;
  for (double q : power)
    if (q * 100 >= loudest) sum += q, ++count;
  Loudness l;
  if (peak > 0) l.peak = 20 * std::log10(peak / 32768.0);
  if (count && sum > 0) l.rms = 10 * std::log10(sum / count / (32768.0 * 32768.0));
  return l;
}

// Every sound of the demo (the archive's and the loose ones, music too) is
// loud enough for a player to hear through the game's volumes (an RMS of at
// least -30 dBFS over its active part; the game plays effects about 5 dB and
// music about 10 dB softer by default), and none reaches full scale: the
// loudest at -1 dBFS (music), effects at -4 dBFS, so that the mix of several
// at once has room.
TEST_F(FrontEnd, EveryDemoSoundIsLoudEnoughToHearAndNoneAtFullScale) {
  namespace fs = std::filesystem;
  int files = 0;
  auto check = [&](const std::string& name, const DecodedSound& d) {
    const Loudness l = loudness_of(d);
    const bool music = name.find("music") != std::string::npos ||
                       (name.find("wave00") != std::string::npos && std::atoi(fs::path(name).stem().c_str()) < 125);
    EXPECT_LE(l.peak, music ? -0.9 : -3.9) << name;
    EXPECT_GE(l.rms, -30) << name;
    EXPECT_LE(l.rms, -10) << name;
    ++files;
  };
  for (const char* folder : {"wave00", "wave10", "wave20", "wave30", "wave384", "waveloop", "music"}) {
    const fs::path dir = fs::path(testkit::demo_dir()) / folder;
    if (!fs::exists(dir)) continue;
    for (const auto& e : fs::directory_iterator(dir)) {
      DecodedSound d;
      ASSERT_TRUE(DecodeSoundPath(e.path().string(), d)) << e.path() << " " << d.error;
      check(e.path().string(), d);
    }
  }
  EXPECT_GT(files, 1000);
  for (int n : {8000, 8010, 8020, 8030, 8040, 8070, 8080, 8100, 8110, 8200}) {
    const int32_t h = LoadWaveResource(n);
    ASSERT_GT(h, 0) << n;
    const auto* data = static_cast<const uint8_t*>(MemDeref(static_cast<MemHandle>(h)));
    DecodedSound d;
    ASSERT_TRUE(DecodeSoundMemory(data, size_t(MemSize(static_cast<MemHandle>(h))), d)) << n << " " << d.error;
    check("wave.res " + std::to_string(n), d);
    MemSetAttr(static_cast<MemHandle>(h), MEM_LOCKED, 0);
  }
}

}  // namespace

namespace {

class SceneMusic : public soundtest::SoundFixture {};

// The scene's piece is copied to "499.wav" and plays as 499; a missing piece
// keeps the old copy; the shutdown deletes it.
TEST_F(SceneMusic, CopiedBesideThenRenamedKeptWhenMissingDeletedAtShutdown) {
  const auto piece = MakeWaveFile(soundtest::pcm16(soundtest::ramp16(30000)), 22050, 16, 1);
  put("music/103.wav", piece);
  fMusicOn = 1;
  GameSound g;
  g.init();
  g.prepare_scene_music(3);
  EXPECT_FALSE(dv::game_file_exists("499.wav"));  // no CD audio opened yet
  g.init_cd_audio();
  EXPECT_FALSE(g.no_cd());
  MusicTrack = 3;
  g.prepare_scene_music(3);
  EXPECT_EQ(testkit::read_file(path("499.wav")), piece);
  g.play_music(3);
  EXPECT_EQ(g.music_id(), 499);
  EXPECT_TRUE(g.music_playing());
  g.stop_all();
  MusicTrack = 9;  // "music\109.wav" is not there
  g.prepare_scene_music(9);
  EXPECT_EQ(testkit::read_file(path("499.wav")), piece);
  g.shutdown();
  EXPECT_FALSE(dv::game_file_exists("499.wav"));
  MusicTrack = 100;
}

}  // namespace
