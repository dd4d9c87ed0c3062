// The creatures' voices: for every sound class a creature of the game has,
// a sound for every action the game plays of it (the realm map's voice and
// steps, a monster's cry when it sees its prey and its attack, and in a
// field battle a unit's answer when chosen, its order taken, refused or
// while it marches, its cue when ready to shoot or to cast, its fall back
// and its cry when it flees), in every variant the game draws.
//
// A class is one creature: one throat (its pitch, the size of its mouth, how
// much breath, rasp or flutter is in it) and one kind of foot. Its actions
// are told apart by what it says: how many syllables, how long, whether the
// pitch rises (a question, an alarm) or falls (an answer, a refusal), a
// chant for a spell, a scream for a rout. The voice is a pulse through three
// formant resonators, as a throat and a mouth make it, in fixed-point
// arithmetic so that every machine writes the same bytes.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "dvdemo/demo.h"
#include "dvdemo/synth.h"
#include "sound/sound_file.h"

namespace gen_creature_voices {

using demo::synth::Buf;
using demo::synth::Noise;

constexpr uint32_t kRate = 11025;

// A sine table: 4096 steps a turn, x 32767.
const int16_t* sine_table() {
  static const std::array<int16_t, 4096> t = [] {
    std::array<int16_t, 4096> v{};
    for (uint32_t i = 0; i < 4096; ++i) v[i] = int16_t(demo::synth::sine(i << 20));
    return v;
  }();
  return t.data();
}

// A two-pole resonator with a gain of 1 at 0 Hz, coefficients in 1/65536.
struct Resonator {
  int64_t a1 = 0, a2 = 0, b0 = 65536, y1 = 0, y2 = 0;
  void set(uint32_t hz, uint32_t bandwidth) {
    const int64_t c = demo::synth::sine(uint32_t((uint64_t(hz) << 32) / kRate) + 0x40000000u);
    const int64_t x = 205887 * int64_t(bandwidth) / kRate;  // pi x bandwidth / rate
    const int64_t r = 65536 - x + x * x / 131072;
    a1 = 2 * r * c / 32767;
    a2 = r * r / 65536;
    b0 = 65536 - a1 + a2;
  }
  int32_t run(int64_t in) {
    const int64_t y = (b0 * in + a1 * y1 - a2 * y2) >> 16;
    y2 = y1;
    y1 = y;
    return int32_t(y);
  }
};

// Vowels by their first three formants (Hz).
enum Vowel : uint8_t { A, E, I, O, U };
const uint16_t kFormants[5][3] = {
    {730, 1090, 2440}, {530, 1840, 2480}, {300, 2200, 2950}, {570, 840, 2410}, {320, 870, 2240}};

enum Foot : uint8_t { BOOT, ARMOUR, SOFT, HOOF, HEAVY, WING, SKITTER, SLITHER, DRAG, GLIDE };

// One creature's throat and foot.
struct Throat {
  uint16_t f0;      // pitch of its ordinary voice, Hz
  uint8_t mouth;    // formants in percent of a man's (a big mouth is lower)
  uint8_t tilt;     // 1 bright (1/h), 2 middle, 3 soft (1/h^2)
  uint8_t breath;   // breath noise in percent of the voice
  uint8_t rasp;     // a growl under the voice: percent of its half-pitch throb
  uint8_t jitter;   // unsteadiness of the pitch, in tenths of a percent
  uint8_t flutter;  // a chatter of the voice, Hz (0 none)
  uint8_t vibrato;  // depth in tenths of a percent at about 6 Hz
  uint8_t tempo;    // lengths in percent
  Foot foot;
  bool beast;  // no words: a hiss or a burst is a snort of breath
};

// By sound class (the classes no creature has are left out).
struct ClassThroat {
  int cls;
  Throat t;
};
const ClassThroat kThroats[] = {
    {0, {88, 96, 2, 70, 35, 40, 0, 10, 115, DRAG, false}},      // the dead that walk: a dry, breathy moan
    {1, {115, 86, 1, 25, 55, 25, 0, 0, 95, HOOF, false}},       // the beast-men and their riders: a barking snarl
    {2, {122, 100, 2, 10, 6, 8, 0, 0, 100, BOOT, false}},       // the common soldier: a plain baritone
    {3, {138, 101, 2, 8, 0, 6, 0, 4, 100, BOOT, false}},        // the captains and priests: a clear tenor
    {4, {98, 92, 2, 6, 12, 5, 0, 6, 110, ARMOUR, false}},       // knights and wizards: a deep, ringing voice
    {5, {168, 108, 2, 12, 0, 6, 0, 14, 95, SOFT, false}},       // the bard: a light, lively voice
    {6, {222, 117, 3, 16, 0, 6, 0, 10, 100, SOFT, false}},      // a woman's voice
    {7, {192, 112, 3, 22, 0, 7, 0, 6, 105, SOFT, false}},       // a low woman's voice
    {8, {96, 96, 1, 8, 28, 8, 0, 0, 100, BOOT, false}},         // the guard: gruff
    {9, {116, 98, 2, 30, 16, 22, 0, 30, 115, BOOT, false}},     // the old: a shaking voice
    {17, {106, 95, 1, 10, 20, 10, 0, 0, 100, BOOT, false}},     // the ranks of foot: rough men
    {18, {146, 104, 2, 10, 10, 8, 0, 0, 95, BOOT, false}},      // the small folk and the hired: quick and high
    {19, {110, 93, 2, 5, 6, 4, 0, 5, 110, ARMOUR, false}},      // the lord: a commanding voice
    {20, {252, 120, 3, 18, 0, 5, 0, 14, 100, SOFT, false}},     // the lady: a high, bright voice
    {21, {300, 70, 1, 50, 60, 30, 0, 0, 110, WING, true}},      // the wyvern: a screech with a hiss in it
    {22, {58, 64, 1, 40, 70, 30, 0, 0, 135, HEAVY, true}},      // the great beast: a deep roar
    {23, {420, 140, 1, 70, 10, 20, 34, 0, 80, SKITTER, true}},  // the spider: a chittering hiss
    {24, {180, 120, 2, 85, 20, 20, 0, 0, 105, SLITHER, true}},  // the serpent kind: mostly hiss
    {25, {80, 80, 1, 15, 55, 18, 0, 0, 120, HEAVY, false}},     // orcs and trolls: a guttural grunt
    {26, {480, 124, 1, 30, 30, 25, 0, 20, 90, WING, true}},     // the harpy: a shriek
    {27, {330, 110, 3, 60, 0, 10, 0, 40, 120, GLIDE, true}},    // the spectres: a hollow wail
};

// Onsets of a syllable: none, a plosive, a sibilant, a breath.
enum Onset : uint8_t { NO, K, S, H };

// A syllable: its start and length (ms), its pitch from and to (percent of
// the throat's), its vowel from and to, its loudness (percent), its onset,
// and whether it is sung (a chant's steady vibrato).
struct Syllable {
  uint16_t start, len;
  uint16_t from, to;
  Vowel v0, v1;
  uint8_t loud;
  Onset onset;
  bool sung;
};
using Utterance = std::vector<Syllable>;

// What a creature says for an action, in its variants (variant v takes
// pattern v modulo the count, and a pitch of its own).
std::vector<Utterance> patterns(int action) {
  switch (action) {
    case 0:  // chosen on the realm map: "My lord?", "Ready.", "At your word."
      return {{{0, 150, 100, 112, E, A, 85, H, false}, {230, 240, 112, 96, A, O, 100, NO, false}},
              {{0, 200, 104, 122, O, A, 100, NO, false}, {270, 170, 118, 100, E, E, 80, K, false}},
              {{0, 110, 108, 108, A, A, 80, K, false},
               {170, 110, 110, 104, I, E, 80, NO, false},
               {340, 210, 112, 92, O, O, 95, NO, false}}};
    case 3:  // it has seen its prey: a rising cry
      return {{{0, 640, 88, 145, A, O, 100, H, false}},
              {{0, 200, 95, 120, O, A, 85, H, false}, {260, 480, 120, 160, A, A, 100, NO, false}},
              {{0, 700, 92, 138, U, A, 100, NO, false}}};
    case 4:  // its attack: a short, rough shout
      return {{{0, 380, 135, 100, A, A, 100, K, false}},
              {{0, 170, 128, 120, A, A, 100, K, false}, {240, 230, 126, 96, A, O, 95, NO, false}},
              {{0, 320, 140, 108, O, A, 100, H, false}}};
    case 5:  // chosen in the field: "Yes?", "Hm?", "Aye?"
      return {{{0, 240, 100, 126, E, I, 90, NO, false}},
              {{0, 200, 96, 118, U, U, 80, NO, false}},
              {{0, 260, 102, 124, A, I, 90, NO, false}}};
    case 6:  // an order taken: "At once!", "Forward!", "Aye, sire!", "Done!"
      return {{{0, 150, 108, 116, A, A, 90, NO, false}, {230, 260, 120, 92, O, U, 100, K, false}},
              {{0, 130, 112, 112, O, O, 85, NO, false}, {210, 280, 118, 90, A, A, 100, NO, false}},
              {{0, 190, 110, 118, A, I, 95, NO, false}, {270, 230, 116, 94, I, A, 90, S, false}},
              {{0, 330, 118, 95, U, O, 100, K, false}}};
    case 7:  // refused: "No.", "Nay.", "Uh-uh."
      return {{{0, 360, 96, 78, O, U, 95, NO, false}},
              {{0, 160, 90, 90, A, E, 80, NO, false}, {240, 210, 92, 74, E, E, 85, NO, false}},
              {{0, 140, 100, 100, U, U, 80, H, false}, {230, 200, 90, 80, U, U, 85, H, false}}};
    case 8:  // busy on the march: three quick, level syllables
      return {{{0, 100, 104, 104, O, O, 80, NO, false},
               {160, 90, 106, 106, E, E, 75, NO, false},
               {310, 210, 108, 100, A, A, 90, NO, false}},
              {{0, 90, 106, 106, A, A, 80, K, false},
               {150, 100, 106, 106, O, O, 75, NO, false},
               {310, 200, 110, 102, I, E, 90, NO, false}},
              {{0, 110, 102, 104, E, E, 80, NO, false},
               {170, 100, 106, 106, A, A, 80, NO, false},
               {330, 190, 108, 98, O, U, 90, K, false}},
              {{0, 95, 108, 108, I, I, 80, S, false},
               {160, 95, 108, 108, A, A, 80, NO, false},
               {310, 220, 110, 100, O, O, 90, NO, false}}};
    case 10:  // ready to cast, a mage: a hummed chant
      return {{{0, 860, 100, 100, O, U, 90, NO, true}}};
    case 13:  // fleeing: a long scream
      return {{{0, 340, 140, 176, A, A, 100, H, false}, {330, 620, 176, 88, A, O, 95, NO, false}}};
    case 14:  // falling back: "Back! Back!"
      return {{{0, 200, 125, 115, A, A, 100, K, false}, {330, 260, 122, 100, A, A, 100, K, false}},
              {{0, 210, 118, 112, O, A, 100, K, false}, {340, 240, 120, 96, A, A, 100, K, false}},
              {{0, 190, 130, 120, A, A, 100, H, false}, {310, 280, 126, 98, A, O, 100, K, false}}};
    case 16:  // ready to shoot: a sharp "Loose!"
      return {{{0, 230, 118, 134, U, I, 100, NO, false}, {225, 90, 134, 134, I, I, 40, S, false}}};
    case 17:  // ready to cast, a priest: a rising invocation
      return {{{0, 250, 100, 110, A, A, 85, H, true}, {330, 470, 108, 136, A, E, 95, NO, true}}};
    default: return {};
  }
}

// Adds a part of a sound into the buffer at a sample, at a loudness in
// 1/10000 of the one every syllable is measured against (so that a vowel
// such as "u", which the mouth lets out less of, is as loud as an "a").
void place(Buf& b, uint32_t at, const std::vector<int32_t>& part, int64_t loud) {
  int64_t sum = 0;
  for (int32_t x : part) sum += int64_t(x) * x / 256;
  const int64_t rms = demo::synth::isqrt(sum / int64_t(std::max<size_t>(part.size(), 1)) * 256);
  if (rms == 0) return;
  for (size_t i = 0; i < part.size() && at + i < b.s.size(); ++i)
    b.s[at + i] += int32_t(int64_t(part[i]) * 6000 * loud / 10000 / rms);
}

// Speaks an utterance in a throat into the buffer.
void speak(Buf& b, const Throat& t, const Utterance& u, uint32_t pitch_pct, uint32_t seed, uint32_t lead_ms) {
  const int16_t* sn = sine_table();
  // One period of the pulse, its harmonics up to about 5 kHz at the highest
  // pitch the utterance reaches.
  uint32_t top = 100;
  for (const Syllable& s : u) top = std::max<uint32_t>(top, std::max(s.from, s.to));
  const uint32_t f_top = t.f0 * top / 100 * pitch_pct / 100 + 1;
  const int harmonics = int(std::clamp<uint32_t>(5000 / f_top, 1, 64));
  std::vector<int32_t> pulse(1024, 0);
  for (int h = 1; h <= harmonics; ++h) {
    const int64_t root = demo::synth::isqrt(int64_t(h) << 16);  // sqrt(h) x 256
    const int64_t w = t.tilt == 1 ? 65536 / h : t.tilt == 2 ? 65536 * 256 / (h * root) : 65536 / (h * h);
    for (uint32_t k = 0; k < 1024; ++k) pulse[k] += int32_t(w * sn[(uint32_t(h) * k * 4) & 4095] / 262144);
  }
  Noise nz{seed * 2654435761u + 7};
  Resonator f1, f2, f3, hiss, burst;
  hiss.set(3800, 900);
  burst.set(2100, 700);
  int64_t wander = 0;  // the jitter: low-passed noise
  int64_t lips = 0;
  for (const Syllable& s : u) {
    const uint32_t a = b.at(lead_ms + uint32_t(s.start) * t.tempo / 100), n = b.at(uint32_t(s.len) * t.tempo / 100);
    const uint32_t attack = std::min(b.at(25), n / 4) + 1, release = std::min(b.at(70), n / 3) + 1;
    const uint32_t onset = s.onset == S ? b.at(80) : s.onset == H ? b.at(50) : s.onset == K ? b.at(14) : 0;
    // Each syllable's pulses start at a phase of their own, so that two
    // creatures crying out at the same moment do not add up pulse on pulse.
    uint32_t phase = uint32_t(nz.next()) << 16, half = phase / 2, vib = 0, flut = 0;
    // The mouth set for the first vowel.
    auto tune = [&](int64_t p1024) {
      uint32_t f[3];
      for (int k = 0; k < 3; ++k) {
        const int64_t fv = kFormants[s.v0][k] + (int64_t(kFormants[s.v1][k]) - kFormants[s.v0][k]) * p1024 / 1024;
        f[k] = uint32_t(std::min<int64_t>(fv * t.mouth / 100, 4900));
      }
      f1.set(f[0], 90);
      f2.set(f[1], 110);
      f3.set(f[2], 170);
    };
    tune(0);
    // The onset, before the voice: a hiss, a burst or a breath through the
    // mouth.
    std::vector<int32_t> part(onset);
    const Onset kind = t.beast && s.onset != NO ? H : s.onset;
    for (uint32_t i = 0; i < onset; ++i) {
      const int64_t noise = nz.next(), fade = int64_t(i) * 65536 / onset;
      if (kind == S) part[i] = hiss.run(noise * (fade < 32768 ? fade * 2 : 98304 - fade) / 65536);
      if (kind == K) part[i] = burst.run(noise * (65536 - fade) / 65536);
      if (kind == H) part[i] = f3.run(f2.run(f1.run(noise * fade / 65536)));
    }
    place(b, a, part, (kind == S ? 45 : kind == K ? 60 : t.beast ? 45 : 22) * s.loud);
    part.assign(n, 0);
    for (uint32_t j = 0; j < n; ++j) {
      const int64_t noise = nz.next();
      // The vowel, moved along the syllable, the formants re-tuned every 64
      // samples.
      if (j % 64 == 0) tune(int64_t(j) * 1024 / n);
      // The pitch: the syllable's line, the voice's wander and vibrato.
      wander += (noise - wander) / 64;
      int64_t mhz = int64_t(t.f0) * 1000 * (s.from + (int64_t(s.to) - s.from) * j / n) / 100 * pitch_pct / 100;
      mhz += mhz * wander * t.jitter / 32768 / 1000;
      const int depth = s.sung ? std::max<int>(t.vibrato, 20) : t.vibrato;
      mhz += mhz * sn[vib >> 20] * depth / 32767 / 1000;
      vib += demo::synth::step(s.sung ? 6500 : 5500, kRate);
      const uint32_t dp = demo::synth::step(uint32_t(std::max<int64_t>(mhz, 20000)), kRate);
      phase += dp;
      half += dp / 2;
      int64_t voice = pulse[phase >> 22];
      // The rasp: a throb at half the pitch; the flutter: a chatter.
      if (t.rasp) voice = voice * (200 - t.rasp * (32767 + sn[half >> 20]) / 32767) / 200;
      if (t.flutter) {
        voice = voice * (32767 + sn[flut >> 20]) / 65534;
        flut += demo::synth::step(uint32_t(t.flutter) * 1000, kRate);
      }
      // Breath beside the voice, and a rasp of noise riding on its pulses.
      const int64_t source = voice * (100 - t.breath / 2) / 100 + noise * t.breath / 200 +
                             noise * (voice < 0 ? -voice : voice) / 32768 * t.rasp / 100;
      const int64_t shaped = f3.run(f2.run(f1.run(source)));
      // The lips: a rise of the high frequencies.
      const int64_t v = shaped - lips * 5 / 8;
      lips = shaped;
      // The envelope.
      int64_t env = 65536;
      if (j < attack) env = int64_t(j) * 65536 / attack;
      if (n - j < release) env = std::min<int64_t>(env, int64_t(n - j) * 65536 / release);
      env = env * env / 65536;
      part[j] = int32_t(v * env / 65536);
    }
    place(b, a + onset, part, 100 * s.loud);
  }
  // A spell's shimmer over a chant.
  for (const Syllable& s : u)
    if (s.sung) {
      const uint32_t a = b.at(lead_ms + uint32_t(s.start) * t.tempo / 100), n = b.at(uint32_t(s.len) * t.tempo / 100);
      uint32_t p1 = 0, p2 = 0;
      for (uint32_t i = 0; i < n && a + i < b.s.size(); ++i) {
        const uint32_t f = 1400000 + uint32_t(uint64_t(i) * 1400000 / n);
        p1 += demo::synth::step(f, kRate);
        p2 += demo::synth::step(f * 3 / 2, kRate);
        const int64_t env = int64_t(std::min(i, n - i)) * 65536 / (n / 2 + 1);
        b.s[a + i] += int32_t((int64_t(sn[p1 >> 20]) + sn[p2 >> 20]) * env / 65536 / 40);
      }
    }
}

// One footfall of a kind of foot at a place in the buffer.
void footfall(Buf& b, Foot foot, uint32_t at_ms, uint32_t seed, int weight) {
  Noise nz{seed * 2246822519u + 3};
  const int16_t* sn = sine_table();
  const uint32_t a = b.at(at_ms);
  auto thump = [&](uint32_t hz, uint32_t ms, int level) {
    const uint32_t n = b.at(ms);
    uint32_t p = 0;
    for (uint32_t i = 0; i < n && a + i < b.s.size(); ++i) {
      const int64_t env = int64_t(n - i) * 65536 / n;
      b.s[a + i] += int32_t(sn[p >> 20] * env / 65536 * env / 65536 * level / 100);
      p += demo::synth::step(hz * 1000 * (200 - i * 60 / n) / 200, kRate);
    }
  };
  auto scuff = [&](uint32_t start_ms, uint32_t hz, uint32_t bw, uint32_t ms, int level, bool swell) {
    Resonator r;
    r.set(hz, bw);
    const uint32_t s0 = a + b.at(start_ms), n = b.at(ms);
    for (uint32_t i = 0; i < n && s0 + i < b.s.size(); ++i) {
      int64_t env = swell ? int64_t(std::min(i, n - i)) * 65536 / (n / 2 + 1) : int64_t(n - i) * 65536 / n;
      env = env * env / 65536;
      b.s[s0 + i] += int32_t(int64_t(r.run(nz.next())) * env / 65536 * level / 100);
    }
  };
  switch (foot) {
    case BOOT: thump(95, 70, 60 * weight / 100), scuff(0, 700, 900, 60, 45 * weight / 100, false); break;
    case ARMOUR:
      thump(85, 80, 60 * weight / 100), scuff(0, 650, 900, 60, 40 * weight / 100, false);
      scuff(10, 3300, 120, 90, 14, false);
      break;
    case SOFT: thump(120, 45, 30 * weight / 100), scuff(0, 900, 1200, 45, 30 * weight / 100, false); break;
    case HOOF:
      scuff(0, 800, 160, 45, 70, false), scuff(90, 650, 160, 45, 60, false);
      thump(140, 40, 30);
      break;
    case HEAVY:
      thump(52, 180, 100 * weight / 100), scuff(0, 420, 500, 140, 70 * weight / 100, false);
      scuff(0, 1500, 1500, 40, 25, false);
      break;
    case WING: scuff(0, 420, 500, 150, 80, true), scuff(20, 1300, 1500, 110, 20, true); break;
    case SKITTER:
      for (uint32_t k = 0; k < 3; ++k) scuff(k * 30, 2600 + k * 300, 500, 6, 70, false);
      break;
    case SLITHER: scuff(0, 2600, 2000, 260, 40, true); break;
    case DRAG:
      thump(80, 60, 40), scuff(40, 500, 600, 300, 35, true);
      scuff(0, 1800, 200, 25, 30, false);
      break;
    case GLIDE: scuff(0, 900 + seed % 5 * 60, 400, 380, 50, true); break;
  }
}

// Steps: a run of footfalls, the variant setting the pace.
Buf steps(const Throat& t, int variant, uint32_t seed) {
  Buf b(kRate, 760);
  const uint32_t gap = (t.foot == HOOF      ? 260
                        : t.foot == WING    ? 230
                        : t.foot == SKITTER ? 150
                                            : 170) +
                       uint32_t(variant) * 18;
  const uint32_t step_gap = gap * t.tempo / 100;
  for (uint32_t at = 0, k = 0; at + 60 < 760; at += step_gap, ++k) footfall(b, t.foot, at, seed + k, k % 2 ? 85 : 100);
  return b;
}

// The actions the game plays and the variants it draws of each (the same
// counts as the sound front end's).
struct Action {
  int action, variants;
};
const Action kActions[] = {{0, 3}, {1, 5},  {3, 3},  {4, 3},  {5, 3},  {6, 4}, {7, 3},
                           {8, 4}, {10, 1}, {13, 1}, {14, 3}, {16, 1}, {17, 1}};

Buf utterance(const Throat& t, int action, int variant, uint32_t seed) {
  const std::vector<Utterance> all = patterns(action);
  const Utterance& u = all[size_t(variant) % all.size()];
  uint32_t end = 0;
  for (const Syllable& s : u) end = std::max<uint32_t>(end, s.start + s.len);
  // A breath before it, as long as the number says (0..40 ms): creatures
  // that answer the same moment do not start on the same sample.
  const uint32_t lead = seed * 7 % 5 * 10;
  Buf b(kRate, lead + end * t.tempo / 100 + 120);
  static const uint32_t kPitch[5] = {100, 104, 97, 102, 95};
  speak(b, t, u, kPitch[variant % 5], seed, lead);
  return b;
}

}  // namespace gen_creature_voices

DV_DEMO_STEP(111, "creature voices") {
  using namespace gen_creature_voices;
  int count = 0;
  for (const ClassThroat& c : kThroats)
    for (const Action& a : kActions)
      for (int v = 0; v < a.variants; ++v) {
        const int n = 0x8000 | c.cls << 9 | a.action << 4 | v;
        const uint32_t seed = uint32_t(n);
        const Buf b = a.action == 1 ? steps(c.t, v, seed) : utterance(c.t, a.action, v, seed);
        const std::vector<uint8_t> pcm = b.pcm(16, a.action == 1 ? demo::synth::kSteps : demo::synth::kVoice);
        // In the language folder ("wave30" and "wave384" by number); every
        // seventh as a native file of 16-bit samples with 8-bit DPCM codes.
        const std::string folder = n >= 38400 ? "wave384" : "wave30";
        w.file(folder + "/" + std::to_string(n) + ".WAV",
               ++count % 7 == 0 ? MakeNativeFile(pcm, int(kRate), 16, 1, 1) : MakeWaveFile(pcm, int(kRate), 16, 1));
      }
}
