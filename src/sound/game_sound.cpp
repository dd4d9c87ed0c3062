#include "sound/game_sound.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine3d/fixed_math.h"
#include "engine3d/things.h"
#include "engine3d/viewer.h"
#include "host/host.h"
#include "platform/app.h"
#include "platform/cdaudio.h"
#include "platform/filecache.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "platform/seams.h"
#include "platform/timers.h"
#include "sound/sound_engine.h"

const int8_t kCreatureSoundClass[135] = {
    -1, -1, 25, 25, -1, 1,  1,  0,  0,  2,  0,  4,  0,  0,  -1,  // 15
    26, 21, -1, -1, -1, -1, -1, -1, 17, 17, 17, 17, 2,  2,  2,   // 30
    2,  17, 18, 18, 18, 18, 18, 19, 20, -1, 3,  8,  4,  3,  -1,  // 45
    5,  5,  4,  3,  4,  3,  3,  4,  0,  1,  2,  4,  3,  4,  4,   // 60
    3,  4,  8,  4,  8,  4,  2,  9,  3,  0,  6,  4,  7,  17, 17,  // 75
    18, 4,  19, 6,  7,  5,  5,  -1, 8,  9,  9,  4,  4,  4,  8,   // 90
    9,  7,  6,  5,  5,  -1, 5,  0,  3,  5,  0,  17, 17, 9,  2,   // 105
    2,  24, 24, -1, 18, 18, 26, -1, -1, -1, 22, -1, -1, 21, 23,  // 120
    20, -1, 27, -1, -1, 20, -1, 2,  22, 27, 4,  2,  3,  4,  4,   // 135
};
const int16_t kCreatureVariantCount[20] = {3, 5, 3, 3, 3, 3, 4, 3, 4, 2, 1, 2, 3, 1, 3, 3, 1, 1, 1, 0};

namespace {
const uint16_t kAmbient1[] = {7008, 7009, 7010, 7011, 7012, 7014, 8222, 8223, 8224, 8225, 7018, 7023, 7024,
                              7025, 7026, 7027, 7028, 7029, 7030, 7031, 7032, 7035, 7036, 7037, 7038};
const uint16_t kAmbient2[] = {7000, 7002, 7008, 7009, 7010, 7011, 7012, 7014, 8222, 8223,
                              8224, 8225, 7018, 7019, 7023, 7024, 7025, 7026, 7027, 7028,
                              7029, 7030, 7031, 7032, 7035, 7036, 7037, 7038};
const uint16_t kAmbient3[] = {7000, 7002, 7003, 7004, 7009, 7010, 7011, 7012, 7013, 7014,
                              8222, 8223, 8225, 7015, 7017, 7018, 7019, 7020, 7023, 7024,
                              7025, 7027, 7028, 7031, 7032, 7035, 7036, 7037, 7038};
const uint16_t kAmbient4[] = {7000, 7002, 7003, 7004, 7005, 7007, 7011, 7012, 7013, 7014,
                              8222, 8223, 7015, 7016, 7017, 7018, 7019, 7020, 7021, 7023,
                              7024, 7025, 7028, 7032, 7034, 7035, 7036, 7037, 7038};
const uint16_t kAmbient5[] = {7000, 7001, 7002, 7003, 7004, 7005, 7006, 7007, 7011, 7012,
                              7013, 7014, 8222, 8223, 7015, 7016, 7017, 7018, 7019, 7020,
                              7021, 7022, 7023, 7024, 7025, 7033, 7034, 7035, 7036};
static_assert(sizeof kAmbient1 / 2 == 25 && sizeof kAmbient2 / 2 == 28 && sizeof kAmbient3 / 2 == 29 &&
              sizeof kAmbient4 / 2 == 29 && sizeof kAmbient5 / 2 == 29);

constexpr int kMaxThings = 800;

uint32_t tick_ms() { return host::backend().tick_count(); }

// Loudness of a negative volume code; codes nobody uses play at full.
int32_t code_loudness(int32_t code) {
  if (code == -1 || code == -12) return 127;
  static const int32_t kLevels[10] = {114, 101, 89, 76, 63, 50, 37, 24, 11, 0};
  if (code <= -2 && code >= -11) return kLevels[-code - 2];
  if (code == -25) return static_cast<int32_t>(tick_ms() % 60) + 5;
  return 127;
}
}  // namespace

const int kAmbientSetLength[5] = {25, 28, 29, 29, 29};
const uint16_t* const kAmbientSets[5] = {kAmbient1, kAmbient2, kAmbient3, kAmbient4, kAmbient5};
const int16_t kMusicLevelLoudness[11] = {0, 13, 26, 38, 51, 64, 77, 90, 102, 115, 127};

int CreatureSoundClass(int kind) {
  if (kind < 15 || kind > 149) return -1;
  return kCreatureSoundClass[kind - 15];
}

int MusicTrackSound(int track, int32_t draw15) {
  switch (track) {
    case 2: return 102;
    case 5: return 105;
    case 103: return 103;
    case 112: return 112 + ((draw15 * 5) >> 15);
    case 118: return 118 + ((draw15 * 5) >> 15);
    case 123: return 123;
    case 124: return 124;
    default: return 499;
  }
}

bool IsMusicNumber(int32_t n) { return n == 102 || n == 105 || (n >= 112 && n <= 124) || n == 499; }

GameSound& game_sound() {
  static GameSound s;
  return s;
}

int32_t GameSound::draw() {
  rand_state_ = rand_state_ * 214013u + 2531011u;
  return static_cast<int32_t>((rand_state_ >> 16) & 0x7FFF);
}

// ---- the engine ----

bool GameSound::create_engine() {
  if (host::backend().audio_device_count() <= 0) {
    LogLine("No sound device was found: the game plays without sound.");
    return false;
  }
  if (!CreateSoundEngine()) {
    LogLine("The sound engine could not open the sound device: the game plays without sound.");
    return false;
  }
  SoundEngineApi* e = sound_engine();
  e->SetOptionA(1);
  running_ = 1;
  e->SetChannels(2);
  return true;
}

void GameSound::init() {
  // Without an engine the game plays on silent; create_engine logs why.
  (void)create_engine();
  clear_positional();
}

void GameSound::shutdown() {
  if (running_) DestroySoundEngine();
  std::remove(dv::game_path("499.wav").c_str());
  running_ = 0;
}

// ---- one-shot sounds ----

int32_t GameSound::loudness_of_thing(int32_t thing) const {
  const ThingRecord& t = mythings[thing];
  const int32_t d = approx_distance(viewer.body.x >> 8, viewer.body.y >> 8, t.x, t.y);
  if (d <= near_) return 127;
  if (d > far_) return 63 - (d - far_) / 2;
  // The step is the single-precision value nearest 1/63, slightly too large,
  // so that the quotient stays just below whole numbers.
  const long double c = static_cast<long double>(0.015873017f);
  const long double q = static_cast<long double>(d - near_) / (static_cast<long double>(far_ - near_) * c);
  return 127 - static_cast<int32_t>(q);
}

namespace {
// DV_SOUNDS=FILE: every sound number the game asks for, one line each the
// first time it is asked (whether or not it then plays), for the tests
// that check that the installation has a sound for each.
void note_asked(uint16_t n) {
  static const char* const path = std::getenv("DV_SOUNDS");
  if (path == nullptr || *path == 0 || n == 0) return;
  static std::vector<bool> seen(65536, false);
  static bool started = false;
  if (seen[n]) return;
  seen[n] = true;
  std::FILE* f = std::fopen(path, started ? "a" : "w");
  started = true;
  if (f == nullptr) return;
  std::fprintf(f, "%u\n", static_cast<unsigned>(n));
  std::fclose(f);
}

// DV_VOICES=FILE: the most sounds the engine held at once in the run and
// the tick it first held that many ("8 at tick 1234"), written again
// whenever the most grows, for the tests that measure the loudest moments.
void note_voices(int32_t held) {
  static const char* const path = std::getenv("DV_VOICES");
  static int32_t most = 0;
  if (path == nullptr || *path == 0 || held <= most) return;
  most = held;
  std::FILE* f = std::fopen(path, "w");
  if (f == nullptr) return;
  std::fprintf(f, "%d at tick %u\n", static_cast<int>(held), static_cast<unsigned>(host::hook_ticks()));
  std::fclose(f);
}
}  // namespace

int32_t GameSound::play(int32_t id, int32_t range, int32_t code) {
  uint16_t n = static_cast<uint16_t>(id);
  // The number asked for: the base with the spread the range gives it.
  const uint32_t spread = range > 0 ? tick_ms() % static_cast<uint32_t>(range) : 0;
  note_asked(static_cast<uint16_t>(n + spread));
  if (!running_) return -1;
  if (effects_ == 0 && !fMusicOn) return -1;
  const int32_t loop = (n == 102 || n == 105 || n >= 50000) ? 1 : 0;
  n = static_cast<uint16_t>(n + spread);
  int32_t loud;
  if (code < 0) {
    loud = code_loudness(code);
  } else {
    // A thing index counts only for a thing of the loaded level.
    if (code >= kMaxThings || mythings == nullptr) return -1;
    loud = loudness_of_thing(code);
  }
  if (loud > 127 || loud <= 0) return -1;
  const int32_t scaled = loud * (IsMusicNumber(n) ? music_level_ : effects_) / 10;
  SoundEngineApi* e = sound_engine();
  const int32_t held = e == nullptr ? 0 : e->Service();
  if (e == nullptr || held >= voice_limit_) return -1;
  if (n == 0) return -1;
  tag_ = tag_ > 30000 ? int16_t(1) : int16_t(tag_ + 1);
  if (e->Play(n, loop, scaled, tag_, 0) == 0) return -1;
  note_voices(held + 1);
  return tag_;
}

void GameSound::wait_ticks(int ticks) { ::wait_ticks(ticks); }

void GameSound::stop(int32_t id, int32_t tag) {
  if (!running_ || id <= 0 || tag <= 0) return;
  sound_engine()->Stop(id, tag);
}

bool GameSound::is_playing(int32_t id, int32_t tag) {
  if (!running_ || id <= 0 || tag <= 0) return false;
  int32_t v = 0;
  return sound_engine()->GetVolume(id, &v, tag) != 0;
}

void GameSound::set_volume(int32_t id, int32_t volume, int32_t tag) {
  if (!running_ || id <= 0 || tag <= 0) return;
  sound_engine()->SetVolume(id, volume, tag);
}

void GameSound::stop_all() {
  stop_music();
  if (!running_) return;
  sound_engine()->StopAll();
  restart_countdown_ = -1;
}

void GameSound::set_effects_volume(int volume) {
  opt_effects_ = volume;
  if (running_) effects_ = static_cast<int16_t>(volume);
}

void GameSound::set_sound_radii(int near, int far) {
  if (near > 0 && near < far) {
    near_ = static_cast<int16_t>(near);
    far_ = static_cast<int16_t>(far);
  }
}

// ---- creature sounds ----

int32_t GameSound::thing_sound_id(int sound_class, int action) {
  const int8_t cls = static_cast<int8_t>(sound_class);
  const int8_t act = static_cast<int8_t>(action);
  // A kind without creature sounds (255 read as -1) has no number.
  if (cls < 0) return 0;
  const int32_t count = act >= 0 && act < 20 ? kCreatureVariantCount[act] : 0;
  const uint32_t base = ((uint32_t(uint8_t(cls)) << 9) | 0x8000u) | (uint32_t(uint8_t(act)) << 4);
  const uint32_t variant = static_cast<uint32_t>(draw() * count) >> 15;
  return static_cast<uint16_t>(base + variant);
}

int32_t GameSound::play_thing_sound(int action, int32_t thing) {
  if (thing < 0 || thing >= kMaxThings || mythings == nullptr) return 0;
  const int cls = CreatureSoundClass(mythings[thing].requested_kind() & 0x3FF);
  if (cls < 0) return 0;
  const int32_t tag = play(thing_sound_id(cls, action), 0, thing);
  return tag > 0 ? tag : 0;
}

int32_t GameSound::play_thing_type_sound(int action, int kind) {
  const int cls = CreatureSoundClass(kind);
  if (cls < 0) return 0;
  const int32_t tag = play(thing_sound_id(cls, action), 0, -1);
  return tag > 0 ? tag : 0;
}

// ---- positional sounds ----

void GameSound::clear_positional() {
  for (PositionalSoundSlot& s : slots_) s = PositionalSoundSlot{};
  slot_count_ = 0;
  playing_ = 0;
  next_handle_ = 0;
}

int32_t GameSound::add_positional(int32_t id, int32_t thing) {
  // Only a sound without a place (-2) or a thing of the level is taken: a
  // free slot's mark (-1) would end every update's walk at it.
  if (thing != -2 && (thing < 0 || thing >= kMaxThings)) return -1;
  if (slot_count_ >= kSlots) return -1;
  PositionalSoundSlot& s = slots_[size_t(slot_count_++)];
  s.thing = thing;
  s.tag = -1;
  s.soundId = static_cast<uint16_t>(id);
  s.handle = next_handle_++;
  return s.handle;
}

void GameSound::remove_positional(int32_t handle) {
  if (handle < 0) return;
  for (int i = 0; i < slot_count_; ++i) {
    PositionalSoundSlot& s = slots_[size_t(i)];
    if (s.handle != handle || s.tag == kRemoved) continue;
    if (s.tag > 0 && running_ && s.soundId > 0) {
      stop(s.soundId, s.tag);
      --playing_;
    }
    s.tag = kRemoved;
    return;
  }
}

void GameSound::update_positional() {
  if (!running_ || effects_ == 0) return;
  auto remove_at = [&](int i) {
    for (int j = i; j + 1 < slot_count_; ++j) slots_[size_t(j)] = slots_[size_t(j + 1)];
    slots_[size_t(--slot_count_)] = PositionalSoundSlot{};
  };
  for (int i = 0; i < slot_count_ && slots_[size_t(i)].thing != -1;) {
    PositionalSoundSlot& s = slots_[size_t(i)];
    if (s.tag == kRemoved) {
      remove_at(i);
      continue;
    }
    const bool placed = s.thing != -2;
    int32_t loud = 127;
    if (placed) loud = mythings != nullptr ? loudness_of_thing(s.thing) : 0;
    if (loud > 127 || loud <= 0) {
      // A sound that plays is stopped, and its slot goes unless it is the
      // first; a slot that was not playing stays (a door's loop started
      // while the listener is far off plays once the listener comes near).
      if (s.tag != -1 && s.soundId > 0) {
        stop(s.soundId, s.tag);
        s.tag = -1;
        --playing_;
        if (i != 0) {
          remove_at(i);
          continue;
        }
      }
      ++i;
      continue;
    }
    if (s.tag == -1) {
      if (playing_ < 4) {
        const int32_t tag = play(s.soundId, 0, placed ? s.thing : -2);
        s.tag = static_cast<int16_t>(tag);
        if (tag != -1) ++playing_;
      }
      ++i;
      continue;
    }
    int32_t pan = 50;
    if (placed) {
      const ThingRecord& t = mythings[s.thing];
      const int32_t a = angle_diff(camView.angle, angle_to(camView.x >> 8, camView.y >> 8, t.x, t.y)) & 255;
      pan = 50 + SinTable[a] * 50 / 1024;
      if (pan > 100) pan = 100;
      if (pan < 0) pan = 0;
    }
    int first = i;
    for (int j = 0; j < i; ++j)
      if (slots_[size_t(j)].tag == s.tag) {
        first = j;
        break;
      }
    const PositionalSoundSlot& f = slots_[size_t(first)];
    SoundEngineApi* e = sound_engine();
    e->SetVolume(f.soundId, loud * effects_ / 10, f.tag);
    // A sound without a place keeps the centre; a thing straight to the
    // left is panned fully left (pan 0) like any other.
    if (placed) e->SetPan(f.soundId, pan, f.tag);
    ++i;
  }
}

// ---- ambient sounds ----

void GameSound::set_ambient(int set, int on) {
  ambient_type_ = static_cast<int16_t>(set);
  ambient_switch_ = on;
}

void GameSound::service_ambient() {
  if (!running_) return;
  SoundEngineApi* e = sound_engine();
  if (effects_ > 0 || fMusicOn) PollSoundTime();
  if (ambient_switch_ && ambient_option_ && effects_) {
    if (--countdown_ == 0) {
      countdown_ = static_cast<int16_t>(tick_ms() % 300 + 10);
      if (ambient_type_ >= 1 && ambient_type_ <= 5) {
        const int k = ambient_type_ - 1;
        play(kAmbientSets[k][tick_ms() % uint32_t(kAmbientSetLength[k])], 0, -25);
      }
    }
  }
  e->Service();
}

// ---- music ----

int32_t GameSound::play_music_track(int track) {
  if (!fMusicOn || suspended_) return 0;
  MusicTrack = static_cast<int16_t>(track);
  if (music_id_ > 0 && music_tag_ > 0) stop(music_id_, music_tag_);
  const int n = track == 112 || track == 118 ? MusicTrackSound(track, draw()) : MusicTrackSound(track, 0);
  music_id_ = n;
  music_tag_ = static_cast<int16_t>(play(n, 0, -1));
  return 0;
}

void GameSound::play_music(int track) { play_music_track(track); }

bool GameSound::music_playing() {
  if (is_playing(music_id_, music_tag_)) return true;
  music_id_ = -1;
  music_tag_ = -1;
  return false;
}

void GameSound::apply_music_volume(int level) {
  music_level_ = level;
  if (level == 0) {
    if (music_id_ > 0 && music_tag_ > 0) stop(music_id_, music_tag_);
    music_tag_ = -1;
    fMusicOn = 0;
  } else {
    fMusicOn = 1;
    if (previous_level_ == 0)
      play_music_track(MusicTrack);
    else
      set_volume(music_id_, kMusicLevelLoudness[level < 0 ? 0 : level > 10 ? 10 : level], music_tag_);
  }
  previous_level_ = level;
}

void GameSound::set_music_volume(int volume) {
  opt_music_ = volume;
  apply_music_volume(volume);
}

void GameSound::init_cd_audio() {
  open_cd_audio();
  cd_ = 1;
  fMusicOn = 1;
}

void GameSound::prepare_scene_music(int track) {
  if (!cd_) return;
  char name[96];
  std::snprintf(name, sizeof name, "%s%s%d.wav", szCdPrefix, "music\\", MusicTrack + 100);
  (void)track;
  FILE* in = CachedFopen(name, "rb");
  if (in == nullptr) return;
  // Copied in blocks; the copy is written beside "499.wav" and renamed over
  // it, so a failed copy keeps the previous piece.
  std::vector<uint8_t> data;
  std::vector<uint8_t> block(16000);
  bool ok = true;
  for (;;) {
    const size_t got = std::fread(block.data(), 1, block.size(), in);
    data.insert(data.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(got));
    if (got < block.size()) {
      ok = !std::ferror(in);
      break;
    }
  }
  CachedFclose(in);
  // A copy that cannot be written keeps the previous piece: the scene plays it.
  if (ok) (void)dv::write_game_file_atomic("499.wav", data.data(), data.size());
}

// ---- the F8 restart ----

intptr_t GameSound::restart(intptr_t) {
  int effects = opt_effects_, music = opt_music_;
  const int keep_effects = opt_effects_, keep_music = opt_music_;
  restart_countdown_ = 20;
  uint32_t next = 0;
  while (restart_countdown_ > 0) {
    service_timers();
    host::backend().idle();
    if (restart_countdown_ <= 0) break;
    if (get_ticks() >= next) {
      next = get_ticks() + 1;
      effects = effects / 2 < 1 ? 1 : effects / 2;
      if (running_) effects_ = static_cast<int16_t>(effects);
      music = music / 2 < 1 ? 1 : music / 2;
      apply_music_volume(music);
      --restart_countdown_;
    }
  }
  if (restart_countdown_ < 0) return 0;
  if (running_) DestroySoundEngine();
  std::remove(dv::game_path("499.wav").c_str());
  running_ = 0;
  stop_music();
  // The slots go with the old engine, but the handles go on counting: the
  // movers still hold the handles of the loops they started before, and a
  // new loop must not take one of them (ending the old mover would end it).
  if (create_engine()) {
    const int32_t next = next_handle_;
    clear_positional();
    next_handle_ = next;
  }
  init_cd_audio();
  if (running_) effects_ = static_cast<int16_t>(keep_effects);
  set_music_volume(keep_music);
  return 0;
}
