// The sounds the game plays by number: the menus' clicks and zooms, the
// cards and dice, the realm map's cues and its scroll loop, the doors, lifts
// and thunder of the 3D view, the ambient set of the first scene, and the
// music pieces (the creatures' voices are gen_creature_voices.cpp's).
// Synthesised with integer arithmetic only (the same bytes on every run) and
// spread over the formats the engine reads.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "dvdemo/demo.h"
#include "dvdemo/res_archives.h"
#include "dvdemo/synth.h"
#include "sound/sound_file.h"

namespace gen_game_sounds {

using demo::synth::Buf;
using demo::synth::kAmbient;
using demo::synth::kEffect;
using demo::synth::kInterface;
using demo::synth::kLoop;
using demo::synth::kMusic;
using demo::synth::Level;
using demo::synth::Noise;
using demo::synth::sine;
using demo::synth::step;

// Equal-tempered pitch of a note number (69 = A 440), in millihertz.
uint32_t note_mhz(int note) {
  static const uint32_t kRatio[12] = {10000, 10595, 11225, 11892, 12599, 13348,
                                      14142, 14983, 15874, 16818, 17818, 18877};
  int k = note - 69;
  int oct = 0;
  while (k < 0) k += 12, --oct;
  while (k >= 12) k -= 12, ++oct;
  uint64_t m = 440000ull * kRatio[k] / 10000;
  return uint32_t(oct >= 0 ? m << oct : m >> -oct);
}

// A plucked or bowed tone with a few harmonics: attack and decay in ms.
void tone(Buf& b, uint32_t start_ms, uint32_t ms, uint32_t mhz, int32_t level, uint32_t attack_ms, int harmonics) {
  const uint32_t a = b.at(start_ms), n = b.at(ms), att = b.at(attack_ms) + 1;
  uint32_t p[4] = {0, 0, 0, 0};
  for (uint32_t i = 0; i < n && a + i < b.s.size(); ++i) {
    int64_t env = i < att ? int64_t(i) * 65536 / att : int64_t(n - i) * 65536 / (n - att + 1);
    env = env * env / 65536;
    int64_t v = 0;
    for (int h = 0; h < harmonics; ++h) {
      v += sine(p[h]) / (h + 1);
      p[h] += step(mhz * uint32_t(h + 1), b.rate);
    }
    b.s[a + i] += int32_t(v * env / 65536 * level / 100);
  }
}

// A glide from one pitch to another.
void glide(Buf& b, uint32_t start_ms, uint32_t ms, uint32_t from_mhz, uint32_t to_mhz, int32_t level) {
  const uint32_t a = b.at(start_ms), n = b.at(ms);
  uint32_t p = 0;
  for (uint32_t i = 0; i < n && a + i < b.s.size(); ++i) {
    const int64_t env = i < n / 8 ? int64_t(i) * 65536 / (n / 8 + 1) : int64_t(n - i) * 65536 / n;
    const uint32_t f = uint32_t(from_mhz + (int64_t(to_mhz) - from_mhz) * i / n);
    b.s[a + i] += int32_t(sine(p) * env / 65536 * level / 100);
    p += step(f, b.rate);
  }
}

// Noise through a one-pole low-pass (open 1..256), shaped by an envelope.
void hiss(Buf& b, uint32_t start_ms, uint32_t ms, int open, int32_t level, uint32_t seed, bool swell) {
  const uint32_t a = b.at(start_ms), n = b.at(ms);
  Noise nz{seed};
  int32_t f = 0;
  for (uint32_t i = 0; i < n && a + i < b.s.size(); ++i) {
    f += (nz.next() - f) * open / 256;
    int64_t env = swell ? (i < n / 2 ? int64_t(i) * 65536 / (n / 2 + 1) : int64_t(n - i) * 65536 / (n / 2 + 1))
                        : int64_t(n - i) * 65536 / n;
    env = env * env / 65536;
    b.s[a + i] += int32_t(f * env / 65536 * level / 100);
  }
}

// Loops fade in and out at the seams by wrapping their first part onto
// their end (a seamless loop).
void seam(Buf& b, uint32_t ms) {
  const uint32_t n = b.at(ms);
  const size_t len = b.s.size();
  for (uint32_t i = 0; i < n; ++i) {
    const int64_t w = int64_t(i) * 65536 / n;
    b.s[i] = int32_t((b.s[i] * w + b.s[len - n + i] * (65536 - w)) / 65536);
  }
  b.s.resize(len - n);
}

std::vector<uint8_t> stereo_of(const std::vector<uint8_t>& mono, int bits) {
  std::vector<uint8_t> v;
  const size_t w = size_t(bits / 8);
  for (size_t i = 0; i + w <= mono.size(); i += w)
    for (int c = 0; c < 2; ++c) v.insert(v.end(), mono.begin() + std::ptrdiff_t(i), mono.begin() + std::ptrdiff_t(i + w));
  return v;
}

// ---- the pieces of music ----

struct Note {
  uint16_t beat16;  // start, in sixteenths
  uint8_t len16;
  uint8_t note;
};

// A melody over a bass and chord pad: tempo in ms per sixteenth.
Buf piece(uint32_t rate, uint32_t sixteenth_ms, uint32_t bars, const std::vector<Note>& melody,
          const std::vector<int>& roots, int level) {
  Buf b(rate, sixteenth_ms * 16 * bars + 600);
  for (uint32_t bar = 0; bar < bars; ++bar) {
    const int r = roots[bar % roots.size()];
    const uint32_t t = bar * 16 * sixteenth_ms;
    tone(b, t, sixteenth_ms * 16, note_mhz(r - 12), level * 28 / 100, 30, 3);
    tone(b, t, sixteenth_ms * 16, note_mhz(r), level * 11 / 100, sixteenth_ms * 4, 2);
    tone(b, t, sixteenth_ms * 16, note_mhz(r + 7), level * 9 / 100, sixteenth_ms * 4, 2);
    tone(b, t + sixteenth_ms * 8, sixteenth_ms * 8, note_mhz(r + 4), level * 8 / 100, sixteenth_ms * 2, 2);
  }
  for (const Note& m : melody)
    for (uint32_t bar = 0; bar < bars; bar += 4)
      tone(b, (bar * 16 + m.beat16) * sixteenth_ms, m.len16 * sixteenth_ms + 120, note_mhz(m.note), level * 30 / 100, 12, 3);
  return b;
}

const std::vector<Note> kThemeA = {{0, 4, 69}, {4, 2, 72}, {6, 2, 74}, {8, 6, 76}, {16, 4, 74}, {20, 4, 72},
                                   {24, 8, 69}, {32, 4, 67}, {36, 4, 69}, {40, 4, 72}, {44, 4, 74},
                                   {48, 6, 72}, {54, 2, 69}, {56, 8, 69}};
const std::vector<Note> kThemeB = {{0, 2, 64}, {2, 2, 67}, {4, 4, 69}, {8, 2, 71}, {10, 2, 69}, {12, 4, 67},
                                   {16, 8, 64}, {24, 4, 62}, {28, 4, 64}, {32, 2, 67}, {34, 2, 69},
                                   {36, 4, 71}, {40, 4, 74}, {44, 4, 71}, {48, 12, 69}};
const std::vector<Note> kFanfare = {{0, 2, 60}, {2, 2, 64}, {4, 2, 67}, {6, 6, 72}, {12, 2, 67}, {14, 2, 72},
                                    {16, 12, 76}};
const std::vector<Note> kLament = {{0, 6, 69}, {6, 2, 68}, {8, 8, 64}, {16, 6, 65}, {22, 2, 64}, {24, 8, 62},
                                   {32, 6, 64}, {38, 2, 65}, {40, 8, 69}, {48, 16, 64}};
const std::vector<Note> kMarch = {{0, 4, 72},  {4, 2, 72},  {6, 2, 74},  {8, 4, 76},  {12, 4, 72}, {16, 4, 77},
                                  {20, 4, 76}, {24, 8, 74}, {32, 4, 76}, {36, 2, 76}, {38, 2, 77}, {40, 4, 79},
                                  {44, 4, 76}, {48, 4, 74}, {52, 4, 71}, {56, 8, 72}};

// A part of a longer piece: a melody and its roots (both moved by some
// semitones) for some bars.
struct Section {
  const std::vector<Note>& melody;
  std::vector<int> roots;
  uint32_t bars;
  int shift;
};

// Parts one after another at one tempo (ms a sixteenth), each ringing into
// the next.
Buf suite(uint32_t sixteenth_ms, const std::vector<Section>& parts) {
  uint32_t bars = 0;
  for (const Section& p : parts) bars += p.bars;
  Buf b(11025, sixteenth_ms * 16 * bars + 600);
  size_t at = 0;
  for (const Section& p : parts) {
    std::vector<Note> m = p.melody;
    for (Note& n : m) n.note = uint8_t(n.note + p.shift);
    // The roots follow the melody, within their octave.
    std::vector<int> roots = p.roots;
    for (int& r : roots) r += p.shift % 12;
    const Buf part = piece(11025, sixteenth_ms, p.bars, m, roots, 100);
    for (size_t i = 0; i < part.s.size() && at + i < b.s.size(); ++i) b.s[at + i] += part.s[i];
    at += b.at(sixteenth_ms * 16 * p.bars);
  }
  return b;
}

// The credits' piece, which the game plays at the effects' volume (about 6
// dB above the music's by default): -16 dBFS, ceiling -5 dBFS, bent above
// -11 dBFS.
constexpr Level kMusicAtEffectsVolume{5193, 18426, 9231};

// ---- the effects ----

// A short cue of the realm map: two or three notes, each number its own.
std::vector<uint8_t> cue(int i) {
  Buf b(22050, 700);
  static const int kShape[6][3] = {{0, 4, 7}, {7, 4, 0}, {0, 5, 9}, {0, -3, -7}, {0, 7, 12}, {5, 4, 0}};
  const int* s = kShape[i % 6];
  const int root = 64 + (i * 5) % 12;
  for (int k = 0; k < 3; ++k) tone(b, uint32_t(k) * 150, 420, note_mhz(root + s[k]), 55, 6, 3);
  return b.pcm(16, kInterface);
}

// A voice of the wild: chirps, drips, hoots and gusts.
std::vector<uint8_t> nature(int n) {
  switch (n % 4) {
    case 0: {  // a bird: quick rising chirps
      Buf b(22050, 600);
      for (uint32_t k = 0; k < 3 + uint32_t(n % 3); ++k)
        glide(b, k * 110, 70, 2600000 + uint32_t(n % 7) * 150000, 3900000 + uint32_t(n % 5) * 200000, 35);
      return b.pcm(16, kAmbient);
    }
    case 1: {  // a drip in a pool
      Buf b(11025, 400);
      glide(b, 0, 120, 1400000 + uint32_t(n % 6) * 90000, 700000, 55);
      glide(b, 180, 90, 1200000, 800000, 20);
      return b.pcm(8, kAmbient);
    }
    case 2: {  // an owl far off
      Buf b(11025, 1100);
      tone(b, 0, 300, 380000 + uint32_t(n % 4) * 20000, 50, 60, 2);
      tone(b, 450, 500, 360000 + uint32_t(n % 4) * 20000, 50, 80, 2);
      return b.pcm(8, kAmbient);
    }
    default: {  // a gust through the trees
      Buf b(11025, 1500);
      hiss(b, 0, 1500, 14 + n % 9, 160, uint32_t(n), true);
      return b.pcm(8, kAmbient);
    }
  }
}

// Grinding stone for the movers' loops, the pitch a kind apart.
std::vector<uint8_t> grind(int kind) {
  Buf b(11025, 1800);
  Noise nz{uint32_t(7 + kind)};
  int32_t f = 0;
  uint32_t p = 0;
  for (size_t i = 0; i < b.s.size(); ++i) {
    f += (nz.next() - f) * (24 + kind * 6) / 256;
    const int32_t throb = 2 + (sine(p) + 32768) / 16384;  // 2..6
    p += step(4000 + uint32_t(kind) * 1500, 11025);
    b.s[i] = f * throb / 3 + sine(uint32_t(i) * step(55000 + uint32_t(kind) * 12000, 11025)) / 10;
  }
  seam(b, 200);
  return b.pcm(8, kLoop);
}

// Effects are written with 16-bit samples (the demo keeps 8-bit files among
// its kinds all the same).
std::vector<uint8_t> wav(const Buf& b, Level level = kEffect) {
  return MakeWaveFile(b.pcm(16, level), int(b.rate), 16, 1);
}

}  // namespace gen_game_sounds

DV_DEMO_STEP(111, "game sounds") {
  using namespace gen_game_sounds;
  auto loose = [&](int n, const std::vector<uint8_t>& file) {
    const char* folder = n >= 50000   ? "waveloop"
                         : n >= 38400 ? "wave384"
                         : n >= 30000 ? "wave30"
                         : n >= 20000 ? "wave20"
                         : n >= 10000 ? "wave10"
                                      : "wave00";
    w.file(std::string(folder) + "/" + std::to_string(n) + ".WAV", file);
  };
  auto res = [](int n, std::vector<uint8_t> data, dv::ResWriteEntry::Pack pack) {
    dv::ResWriteEntry e;
    e.name = std::to_string(n) + ".WAV";
    e.data = std::move(data);
    e.pack = pack;
    demo::add_res_entry("wave.res", std::move(e));
  };
  using Pack = dv::ResWriteEntry::Pack;

  // The menus and the cards, in "wave.res" (the click 8010 and the dice
  // 8070 are there already).
  {
    Buf b(22050, 90);
    tone(b, 0, 80, 1800000, 45, 1, 2);
    res(8000, wav(b, kInterface), Pack::Stored);
  }
  {
    Buf b(22050, 700);
    glide(b, 0, 650, 880000, 330000, 45);
    glide(b, 0, 650, 1320000, 495000, 20);
    res(8040, wav(b, kInterface), Pack::Stored);
  }
  {
    Buf b(22050, 500);
    tone(b, 0, 180, 660000, 40, 4, 3);
    tone(b, 90, 380, 990000, 40, 4, 3);
    res(8080, wav(b, kInterface), Pack::Stored);
  }
  {
    Buf b(22050, 260);
    hiss(b, 0, 250, 70, 120, 8100, true);
    glide(b, 0, 250, 500000, 1500000, 12);
    res(8100, wav(b, kInterface), Pack::Stored);
  }
  {
    Buf b(22050, 260);
    hiss(b, 0, 250, 70, 120, 8110, true);
    glide(b, 0, 250, 1500000, 500000, 12);
    res(8110, MakeNativeFile(b.pcm(16, kInterface), 22050, 16, 1, 3), Pack::Stored);
  }
  {
    Buf b(11025, 500);
    tone(b, 0, 420, 98000, 90, 2, 3);
    hiss(b, 0, 60, 60, 70, 8200, false);
    res(8200, wav(b, kInterface), Pack::Stored);
  }
  // The realm map's cues, in the language folder, and the scroll loop.
  for (int n = 32351; n <= 32368; ++n) {
    const auto pcm = cue(n - 32351);
    loose(n, n % 2 ? MakeWaveFile(pcm, 22050, 16, 1) : MakeNativeFile(pcm, 22050, 16, 1, 3));
  }
  loose(32225, MakeWaveFile(cue(7), 22050, 16, 1));
  {
    Buf b(11025, 2200);
    hiss(b, 0, 2200, 18, 120, 50250, true);
    for (size_t i = 0; i < b.s.size(); ++i) b.s[i] = b.s[i] / 2 + b.s[(i * 7) % b.s.size()] / 4;
    seam(b, 200);
    loose(50250, MakeWaveFile(b.pcm(8, kLoop), 11025, 8, 1));
  }
  // The 3D view: thunder, door swings, the movers' stops and loops, locks.
  for (int k = 0; k < 5; ++k) {
    Buf b(11025, 2400 + uint32_t(k) * 300);
    hiss(b, 0, 300, 120, 140, uint32_t(7100 + k), false);
    hiss(b, 100, 2200 + uint32_t(k) * 300, 10 + k * 2, 260, uint32_t(71000 + k), false);
    loose(7100 + k,
          k % 2 ? MakeNativeFile(b.pcm(8, kEffect), 11025, 8, 1, 1) : MakeWaveFile(b.pcm(8, kEffect), 11025, 8, 1));
  }
  for (int k = 0; k < 4; ++k) {
    Buf b(11025, 900);
    for (uint32_t j = 0; j < 6; ++j)
      glide(b, j * 120, 160, 180000 + uint32_t(k) * 30000 + j * 12000, 260000 + uint32_t(k) * 30000, 45);
    loose(8222 + k, MakeWaveFile(b.pcm(8, kEffect), 11025, 8, 1));
  }
  {
    Buf b(11025, 500);
    tone(b, 0, 450, 62000, 100, 2, 3);
    hiss(b, 0, 120, 50, 80, 8226, false);
    loose(8226, MakeWaveFile(b.pcm(16, kEffect), 11025, 16, 1));
  }
  {
    Buf b(11025, 400);
    for (uint32_t j = 0; j < 3; ++j) hiss(b, j * 90, 60, 140, 70, 8227 + j, false);
    tone(b, 0, 300, 150000, 30, 2, 2);
    loose(8227, MakeWaveFile(b.pcm(8, kEffect), 11025, 8, 1));
  }
  {
    Buf b(22050, 1400);
    tone(b, 0, 1300, note_mhz(84), 40, 3, 2);
    tone(b, 150, 1200, note_mhz(88), 35, 3, 2);
    tone(b, 300, 1100, note_mhz(91), 30, 3, 2);
    loose(2000, MakeNativeFile(stereo_of(b.pcm(16, kEffect), 16), 22050, 16, 2, 1));
  }
  {
    Buf b(22050, 350);
    hiss(b, 0, 30, 200, 90, 2010, false);
    tone(b, 0, 120, 2400000, 35, 1, 2);
    hiss(b, 160, 30, 200, 80, 2011, false);
    tone(b, 160, 150, 1900000, 35, 1, 2);
    loose(2010, MakeWaveFile(b.pcm(16, kEffect), 22050, 16, 1));
  }
  {
    Buf b(22050, 1600);
    tone(b, 0, 1500, note_mhz(93), 40, 2, 4);
    tone(b, 0, 1500, note_mhz(100), 20, 2, 2);
    loose(2020, MakeWaveFile(b.pcm(16, kEffect), 22050, 16, 1));
  }
  for (int k = 0; k < 4; ++k) {
    const auto pcm = grind(k);
    loose(50380 + 5 * k, k == 1 ? MakeNativeFile(pcm, 11025, 8, 1, 0) : MakeWaveFile(pcm, 11025, 8, 1));
  }
  // The first scene's ambient set (8222..8225 are the doors' swings above).
  for (int n : {7000, 7002, 7008, 7009, 7010, 7011, 7012, 7014, 7018, 7019, 7023, 7024, 7025, 7026, 7027, 7028,
                7029, 7030, 7031, 7032, 7035, 7036, 7037, 7038}) {
    const auto pcm = nature(n);
    const int bits = n % 4 == 0 ? 16 : 8;
    loose(n, MakeWaveFile(pcm, n % 4 == 0 ? 22050 : 11025, bits, 1));
  }
  // Music: the realm map's two looping themes (long enough to stream), the
  // fanfares and laments of victories and defeats (each long enough to
  // carry its panel), the credits' suite, and the scenes' pieces.
  {
    Buf b = piece(11025, 125, 8, kThemeA, {57, 53, 48, 55}, 100);
    b.s.resize(b.at(125 * 16 * 8));
    loose(102, MakeWaveFile(b.pcm(8, kMusic), 11025, 8, 1));
  }
  {
    Buf b = piece(11025, 140, 8, kThemeB, {52, 57, 50, 52}, 100);
    b.s.resize(b.at(140 * 16 * 8));
    loose(105, MakeWaveFile(b.pcm(16, kMusic), 11025, 16, 1));
  }
  // The credits' piece plays at the effects' volume (a step louder than
  // the music's by default): a little under the music's level.
  loose(103, MakeWaveFile(suite(135, {{kThemeB, {45, 50, 52, 45}, 8, 0},
                                      {kThemeA, {57, 53, 48, 55}, 8, -5},
                                      {kMarch, {48, 53, 55, 48}, 4, -3},
                                      {kThemeB, {45, 50, 52, 45}, 8, 0}})
                              .pcm(8, kMusicAtEffectsVolume),
                          11025, 8, 1));
  for (int k = 0; k < 5; ++k) {
    const int up = k * 2;
    loose(112 + k, MakeWaveFile(suite(100 + uint32_t(k) * 8, {{kFanfare, {48, 55}, 2, up},
                                                              {kMarch, {48, 53, 55, 48}, 4, up},
                                                              {kMarch, {48, 53, 55, 48}, 4, up + 12},
                                                              {kFanfare, {48, 55}, 2, up}})
                                    .pcm(8, kMusic),
                                11025, 8, 1));
  }
  for (int k = 0; k < 5; ++k) {
    const std::vector<uint8_t> pcm =
        suite(150, {{kLament, {45, 41, 43, 40}, 4, -k}, {kLament, {45, 41}, 4, -k - 5}}).pcm(8, kMusic);
    loose(118 + k, k % 2 ? MakeNativeFile(pcm, 11025, 8, 1, 1) : MakeWaveFile(pcm, 11025, 8, 1));
  }
  loose(123, MakeWaveFile(piece(11025, 120, 4, kThemeA, {50, 55, 57, 50}, 100).pcm(8, kMusic), 11025, 8, 1));
  // The lament of the finales and of the panel that asks whether to play on
  // (which waits 45 s for an answer): long enough to last that wait.
  loose(124, MakeWaveFile(suite(130, {{kLament, {45, 41, 43, 40}, 8, 0},
                                      {kThemeA, {57, 53, 48, 55}, 4, -9},
                                      {kLament, {45, 41, 43, 40}, 4, -5},
                                      {kThemeA, {57, 53, 48, 55}, 4, -4},
                                      {kLament, {45, 41, 43, 40}, 4, 0}})
                              .pcm(8, kMusic),
                          11025, 8, 1));
  w.file("music/103.wav",
         MakeWaveFile(piece(11025, 135, 8, kThemeB, {45, 50, 52, 45}, 90).pcm(8, kMusic), 11025, 8, 1));
  w.file("music/104.wav",
         MakeWaveFile(piece(11025, 150, 8, kLament, {48, 43, 45, 40}, 90).pcm(8, kMusic), 11025, 8, 1));

  // The shows' cues: the opening's chimes and its title's swell, the battle
  // intro's horn, clashes, cries and thuds, the adventure intro's creak and
  // roar, the villain's scenes (his laugh, thunder, the crowd, the spell and
  // the four tolls at the end) and the stories' spoken lines.
  auto clash = [](uint32_t seed, uint32_t pitch) {
    Buf b(11025, 450);
    hiss(b, 0, 160, 200, 110, seed, false);
    tone(b, 0, 400, pitch, 35, 1, 4);
    tone(b, 10, 380, pitch * 3 / 2 + 7000, 20, 1, 3);
    return b;
  };
  auto cry = [](uint32_t from, uint32_t to, uint32_t ms) {
    Buf b(11025, ms + 50);
    for (int h = 1; h <= 5; ++h) glide(b, 10, ms, from * uint32_t(h), to * uint32_t(h), h == 2 ? 30 : 14);
    hiss(b, 0, ms, 90, 25, from, true);
    return b;
  };
  auto thud = [](uint32_t seed, uint32_t ms) {
    Buf b(11025, ms);
    tone(b, 0, ms - 20, 60000 + seed % 7 * 6000, 90, 2, 2);
    hiss(b, 0, ms / 3, 30, 90, seed, false);
    return b;
  };
  auto chord = [](int root, uint32_t ms, int level) {
    Buf b(22050, ms + 100);
    for (int k : {0, 4, 7, 12}) tone(b, uint32_t(k) * 20, ms, note_mhz(root + k), level, 40, 3);
    return b;
  };
  // The opening.
  loose(8141, wav(chord(60, 1400, 28)));
  loose(10038, wav(clash(10038, 330000), demo::synth::kBlow));
  {
    Buf b(11025, 2000);
    hiss(b, 0, 2000, 20, 150, 50300, true);
    tone(b, 0, 2000, 55000, 40, 400, 2);
    seam(b, 200);
    loose(50300, MakeWaveFile(b.pcm(8, kLoop), 11025, 8, 1));
  }
  loose(8260, wav(chord(55, 900, 30)));
  loose(8265, wav(chord(67, 2200, 26)));
  // The battle intro and the field's murmur under every battle: a host far
  // off (the wind over it, arms knocking, men calling, a horn once), then
  // the fight.
  {
    Buf b(11025, 6300);
    hiss(b, 0, 6300, 12, 120, 50000, true);
    hiss(b, 0, 6300, 30, 40, 50001, true);
    for (uint32_t j = 0; j < 14; ++j) tone(b, (j * 433 + 120) % 6000, 160, 1100000 + (j * 97 % 7) * 130000, 6, 1, 3);
    for (uint32_t j = 0; j < 5; ++j) {
      const uint32_t f = 110000 + (j * 37 % 5) * 14000;
      for (int h = 1; h <= 4; ++h)
        glide(b, 300 + j * 1170, 420, f * uint32_t(h), f * uint32_t(h) * 4 / 5, h == 2 ? 6 : 3);
    }
    for (int h = 1; h <= 3; ++h) tone(b, 2200, 1300, 147000 * uint32_t(h), h == 1 ? 9 : 4, 200, 1);
    seam(b, 300);
    loose(50000, MakeWaveFile(b.pcm(8, kLoop), 11025, 8, 1));
  }
  for (int k = 0; k < 3; ++k)
    loose(10085 + k, wav(clash(uint32_t(10085 + k), 420000 + uint32_t(k) * 90000), demo::synth::kBlow));
  loose(10000, wav(cry(180000, 140000, 600), demo::synth::kVoice));
  loose(10001, wav(cry(150000, 200000, 500), demo::synth::kVoice));
  loose(10011, wav(thud(10011, 350), demo::synth::kBlow));
  loose(10065, wav(cry(300000, 160000, 500), demo::synth::kVoice));
  loose(10066, wav(cry(90000, 60000, 900), demo::synth::kVoice));
  loose(10069, wav(thud(10069, 500), demo::synth::kBlow));
  for (int k = 0; k < 3; ++k) {
    Buf b(11025, 300);
    glide(b, 0, 280, 1800000 - uint32_t(k) * 200000, 600000, 30);
    hiss(b, 0, 280, 160, 40, uint32_t(10131 + k), false);
    loose(10131 + k, MakeNativeFile(b.pcm(8, demo::synth::kVoice), 11025, 8, 1, k % 2));
  }
  loose(10200, wav(clash(10200, 250000), demo::synth::kBlow));
  {
    Buf b(11025, 900);
    for (uint32_t j = 0; j < 4; ++j) glide(b, j * 180, 200, 140000 + j * 15000, 110000, 40);
    loose(9080, wav(b));
  }
  // The villain's scenes.
  {
    Buf b(11025, 1600);
    for (uint32_t j = 0; j < 5; ++j) {
      glide(b, j * 220, 180, 150000 - j * 8000, 110000 - j * 6000, 45);
      glide(b, j * 220, 180, 300000 - j * 16000, 220000 - j * 12000, 18);
    }
    loose(560, wav(b));
  }
  {
    Buf b(11025, 2400);
    hiss(b, 0, 300, 130, 150, 7015, false);
    hiss(b, 100, 2300, 12, 260, 70150, false);
    loose(7015, wav(b));
  }
  for (int n = 500; n <= 507; ++n) {
    Buf b(11025, 700);
    hiss(b, 0, 700, 24 + (n % 4) * 10, 90, uint32_t(n), true);
    tone(b, 0, 650, 98000 + uint32_t(n - 500) * 7000, 30, 150, 3);
    loose(n, wav(b));
  }
  loose(540, wav(chord(43, 1200, 30)));
  loose(550, wav(cry(120000, 70000, 1100)));
  loose(580, wav(thud(580, 900)));
  loose(590, wav(clash(590, 180000)));
  for (int k = 0; k < 4; ++k) {
    Buf b(11025, 1300);
    tone(b, 0, 1250, note_mhz(50 - k * 2), 55, 3, 4);
    tone(b, 0, 1250, note_mhz(57 - k * 2), 25, 3, 2);
    loose(20700 + k, wav(b));
  }
  // The stories' spoken lines (in the language folder): a low murmur of
  // words, each line its own.
  for (int n : {32200, 32201, 32202, 32220, 32221, 32222}) {
    Buf b(11025, 1800);
    for (uint32_t j = 0; j < 8; ++j) {
      const uint32_t f = 95000 + uint32_t(n % 7) * 6000 + (j * 37 + uint32_t(n)) % 5 * 9000;
      for (int h = 1; h <= 4; ++h)
        glide(b, j * 210, 180, f * uint32_t(h), f * uint32_t(h) * 11 / 12, h == 2 || h == 3 ? 26 : 10);
    }
    loose(n, wav(b));
  }
}

// ---- the fights, the items, the water and the rest ----
//
// Every other number the game plays: the blows, misses, hurts and deaths of
// the avatars and the battle's figures, the creatures' voices, steps, cries
// and attacks, the fliers' wings, the battle herald's cues, the spells' and
// items' sounds, the party's steps and the water. A number made by an
// earlier step keeps its sound.
namespace gen_game_sounds {

enum Family {
  SWING, CLANG, THUD, CLINK, HURT, DEATH, SNARL, ROAR, WING, MAGIC, CHIME, SPLASH, WADE, BUBBLES,
  FOOTSTEP, HERALD, BUZZ, TWANG, FIRE
};

struct Run {
  int first, count;
  Family family;
};

// Ranges as the code asks for them: a number and the spread of its range.
const Run kRuns[] = {
    // Blows and misses (the hit, miss and swing tables; the battle's clash).
    {10000, 10, CLANG}, {10010, 15, CLANG}, {10025, 5, SWING}, {10038, 7, SWING}, {10045, 16, SWING},
    {10061, 4, CLINK}, {10065, 4, THUD}, {10069, 12, CLANG}, {10081, 4, THUD}, {10085, 16, SWING},
    {10101, 3, SWING}, {10104, 1, CLANG}, {10105, 4, SWING}, {10113, 4, CLANG}, {10119, 5, SNARL},
    {10124, 3, THUD}, {10127, 4, THUD}, {10180, 4, CLANG}, {20000, 9, SWING}, {20100, 9, CLANG},
    {20300, 3, SWING}, {20410, 6, SNARL},
    // Hurts and deaths by sound class; the battle's fallen.
    {10131, 16, DEATH}, {10147, 8, HURT}, {10155, 4, HURT}, {10159, 5, DEATH}, {10164, 12, HURT},
    {10200, 2, DEATH}, {10210, 2, DEATH}, {15040, 3, DEATH}, {1060, 1, DEATH}, {20020, 2, DEATH},
    {20030, 7, HURT}, {20040, 6, HURT}, {20050, 2, HURT}, {20420, 2, DEATH}, {20500, 2, DEATH},
    {20510, 1, HURT}, {20520, 2, DEATH}, {20540, 2, DEATH}, {20560, 2, DEATH}, {20580, 2, DEATH},
    {20600, 2, DEATH}, {20620, 2, DEATH}, {20640, 2, DEATH}, {20650, 2, HURT}, {20660, 2, DEATH},
    {20750, 4, HURT}, {20760, 2, HURT}, {20770, 2, HURT}, {20780, 2, HURT},
    // Creatures: the roars of the battle's beasts and the fliers, wings.
    {20200, 11, ROAR}, {32400, 6, ROAR}, {20320, 4, WING}, {20325, 4, WING}, {20330, 5, WING},
    // The herald of the field: victory, the enemy halved, the army halved,
    // defeat, the idle reminder.
    {32000, 3, HERALD}, {32003, 3, HERALD}, {32011, 3, HERALD}, {32014, 3, HERALD}, {32018, 2, HERALD},
    // Missiles, spells and items.
    {8285, 1, TWANG}, {8290, 1, FIRE}, {1000, 3, FIRE}, {1020, 2, MAGIC}, {1024, 2, MAGIC}, {1050, 2, FIRE},
    {2090, 1, MAGIC}, {2100, 1, CHIME}, {2110, 1, CHIME}, {2160, 1, MAGIC}, {2200, 1, MAGIC},
    {2210, 1, MAGIC}, {2230, 1, MAGIC}, {2260, 1, CHIME}, {2270, 1, MAGIC}, {2280, 1, MAGIC},
    {2290, 2, MAGIC}, {2300, 1, MAGIC}, {8215, 1, CHIME}, {9111, 1, CHIME}, {9120, 1, CHIME},
    {9130, 1, CHIME}, {8015, 1, BUZZ}, {8220, 1, CHIME}, {8230, 1, CHIME}, {20350, 1, CHIME},
    {20360, 1, CHIME}, {20400, 1, CHIME}, {7015, 1, THUD},
    // The party's steps and the water.
    {9000, 3, FOOTSTEP}, {9020, 1, FOOTSTEP}, {9030, 1, WADE}, {9060, 3, FOOTSTEP}, {9070, 3, FOOTSTEP},
    {9080, 4, HURT}, {9010, 1, SPLASH}, {9200, 7, WADE}, {50370, 1, BUBBLES},
};

// The blows of a fight: swings, hits, misses and bites.
bool is_blow(Family f) { return f == SWING || f == CLANG || f == THUD || f == CLINK || f == SNARL; }

// How loud a family is: the blows and the cries of a fight come many at a
// time and are written softer than the rest.
Level level_of(Family f) {
  if (is_blow(f)) return demo::synth::kBlow;
  return f == HURT || f == DEATH || f == ROAR || f == WING ? demo::synth::kVoice : kEffect;
}

// A sound begun a few ms late: two blows that land on the same frame do not
// start on the same sample.
Buf delayed(Buf b, uint32_t ms) {
  b.s.insert(b.s.begin(), b.at(ms), 0);
  return b;
}

// A sound of the family, the number choosing its pitch and grain.
Buf family_sound(Family f, int n) {
  const uint32_t k = uint32_t(n % 17), seed = uint32_t(n) * 2654435761u + 1;
  switch (f) {
    case SWING: {  // a blade through the air
      Buf b(11025, 320);
      hiss(b, 0, 280 + k * 2, 60 + int(k) * 6, 140, seed, true);
      glide(b, 0, 260, 900000 + k * 60000, 500000, 8);
      return b;
    }
    case CLANG: {  // steel on steel or on mail
      Buf b(11025, 520);
      hiss(b, 0, 90, 210, 120, seed, false);
      tone(b, 0, 480, 1500000 + k * 110000, 40, 1, 4);
      tone(b, 5, 430, 2370000 + k * 130000, 25, 1, 2);
      return b;
    }
    case THUD: {  // a blow on hide, wood or flesh
      Buf b(11025, 300);
      tone(b, 0, 260, 70000 + k * 7000, 100, 2, 2);
      hiss(b, 0, 90, 40 + int(k) * 3, 100, seed, false);
      return b;
    }
    case CLINK: {  // a glancing blow on rings
      Buf b(11025, 260);
      tone(b, 0, 220, 2800000 + k * 150000, 40, 1, 2);
      hiss(b, 0, 50, 230, 70, seed, false);
      return b;
    }
    case HURT: {  // a grunt of pain
      Buf b(11025, 420);
      const uint32_t p = 110000 + k * 14000;
      for (int h = 1; h <= 5; ++h) glide(b, 10, 330, p * uint32_t(h), p * uint32_t(h) * 4 / 5, h == 2 ? 30 : 14);
      hiss(b, 0, 200, 70, 25, seed, true);
      return b;
    }
    case DEATH: {  // a long falling cry
      Buf b(11025, 1000);
      const uint32_t p = 150000 + k * 16000;
      for (int h = 1; h <= 5; ++h) glide(b, 10, 900, p * uint32_t(h), p * uint32_t(h) / 2, h == 2 ? 30 : 14);
      hiss(b, 0, 900, 60, 30, seed, true);
      return b;
    }
    case SNARL: {  // a beast's bite: a rasping growl
      Buf b(11025, 450);
      hiss(b, 0, 420, 30 + int(k) * 3, 150, seed, true);
      for (int h = 1; h <= 3; ++h) glide(b, 0, 400, (80000 + k * 9000) * uint32_t(h), (60000 + k * 6000) * uint32_t(h), 20);
      return b;
    }
    case ROAR: {  // a beast's roar
      Buf b(11025, 900);
      hiss(b, 0, 850, 22 + int(k) * 2, 140, seed, true);
      for (int h = 1; h <= 4; ++h)
        glide(b, 0, 850, (60000 + k * 7000) * uint32_t(h), (90000 + k * 5000) * uint32_t(h), h == 1 ? 35 : 15);
      return b;
    }
    case WING: {  // wing beats
      Buf b(11025, 700);
      for (uint32_t j = 0; j < 4; ++j) hiss(b, j * (150 + k * 4), 120, 20 + int(k), 160, seed + j, true);
      return b;
    }
    case MAGIC: {  // a spell: a rising shimmer
      Buf b(22050, 900);
      for (uint32_t j = 0; j < 3; ++j)
        glide(b, j * 60, 800, 600000 + k * 40000 + j * 300000, 1800000 + k * 60000 + j * 500000, 22);
      hiss(b, 0, 800, 200, 30, seed, true);
      return b;
    }
    case CHIME: {  // a small bell: an item taken, a switch
      Buf b(22050, 700);
      tone(b, 0, 650, note_mhz(79 + int(k % 7)), 40, 2, 3);
      tone(b, 80, 560, note_mhz(86 + int(k % 5)), 30, 2, 2);
      return b;
    }
    case SPLASH: {  // into water
      Buf b(11025, 800);
      hiss(b, 0, 700, 150, 160, seed, false);
      glide(b, 120, 160, 1300000, 600000, 25);
      glide(b, 350, 120, 1100000, 700000, 18);
      return b;
    }
    case WADE: {  // wading: a slosh
      Buf b(11025, 500);
      hiss(b, 0, 420, 50 + int(k) * 5, 130, seed, true);
      glide(b, 150, 140, 900000 + k * 40000, 500000, 14);
      return b;
    }
    case BUBBLES: {  // a liquid's loop
      Buf b(11025, 2000);
      hiss(b, 0, 2000, 16, 110, seed, true);
      for (uint32_t j = 0; j < 14; ++j) glide(b, j * 137 % 1900, 70, 700000 + (j * 97 % 9) * 90000, 1300000, 18);
      seam(b, 200);
      return b;
    }
    case FOOTSTEP: {  // steps on stone, on a body, on wood
      Buf b(11025, 260);
      hiss(b, 0, 90, 40 + int(k) * 4, 110, seed, false);
      tone(b, 0, 80, 80000 + k * 6000, 40, 2, 1);
      return b;
    }
    case HERALD: {  // the herald's call: a horn and a spoken line
      Buf b(11025, 1600);
      for (int h = 1; h <= 3; ++h) tone(b, 0, 500, (200000 + k * 15000) * uint32_t(h), h == 1 ? 40 : 15, 60, 1);
      for (uint32_t j = 0; j < 4; ++j) {
        const uint32_t fr = 100000 + (j * 31 + k) % 5 * 9000;
        for (int h = 1; h <= 4; ++h) glide(b, 600 + j * 220, 190, fr * uint32_t(h), fr * uint32_t(h) * 11 / 12, h == 2 ? 26 : 10);
      }
      return b;
    }
    case BUZZ: {  // refused
      Buf b(11025, 300);
      tone(b, 0, 260, 120000, 60, 2, 4);
      tone(b, 0, 260, 127000, 40, 2, 4);
      return b;
    }
    case TWANG: {  // a bowstring and the arrow away
      Buf b(11025, 500);
      glide(b, 0, 200, 320000, 260000, 60);
      hiss(b, 60, 400, 120, 90, seed, true);
      return b;
    }
    case FIRE:
    default: {  // a burst of flame
      Buf b(11025, 900);
      hiss(b, 0, 850, 90, 170, seed, true);
      hiss(b, 0, 300, 25, 120, seed + 1, false);
      return b;
    }
  }
}

}  // namespace gen_game_sounds

DV_DEMO_STEP(112, "fight sounds") {
  using namespace gen_game_sounds;
  auto folder_of = [](int n) -> std::string {
    return n >= 50000 ? "waveloop" : n >= 38400 ? "wave384" : n >= 30000 ? "wave30" : n >= 20000 ? "wave20"
         : n >= 10000 ? "wave10" : "wave00";
  };
  auto made = [&](int n) {
    // "wave.res" holds these; the loose folders the rest.
    static const int kInRes[] = {8000, 8010, 8020, 8030, 8040, 8070, 8080, 8100, 8110, 8200};
    for (int r : kInRes)
      if (r == n) return true;
    std::FILE* f = std::fopen(w.path(folder_of(n) + "/" + std::to_string(n) + ".WAV").c_str(), "rb");
    if (f) std::fclose(f);
    return f != nullptr;
  };
  int count = 0;
  auto put = [&](int n, const Buf& b, const Level& level) {
    if (made(n)) return;
    // Every seventh as a native file of 16-bit mono samples with the 8-bit
    // DPCM codes (compression 1), the rest as WAVE.
    const std::vector<uint8_t> pcm = b.pcm(16, level);
    w.file(folder_of(n) + "/" + std::to_string(n) + ".WAV",
           ++count % 7 == 0 ? MakeNativeFile(pcm, int(b.rate), 16, 1, 1) : MakeWaveFile(pcm, int(b.rate), 16, 1));
  };
  for (const Run& r : kRuns)
    for (int n = r.first; n < r.first + r.count; ++n)
      put(n, delayed(family_sound(r.family, n), is_blow(r.family) ? uint32_t(n * 7 % 4 * 9) : 0), level_of(r.family));
}
