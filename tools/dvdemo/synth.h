// What the demo's sound generators share: a sine, a noise source, a buffer
// of samples mixed into, and the levelling that writes a buffer out at the
// loudness of its kind of sound. Integer arithmetic only, so that every
// machine writes the same bytes.
//
// The levels: a sound is scaled so that the RMS of its active part (its
// 20-ms windows within 20 dB of its loudest) meets its kind's target, and
// no further than its kind's ceiling for a single sample. The game turns
// them down on the way out (the default options play effects at 8 of 10,
// about -4.6 dB, music at 6 of 10, about -10.5 dB, and the softer volume
// codes further), so that an effect is heard at about -24 dBFS and a piece
// of music at about -22: a player hears both, neither covers the other, and
// eight effects at once stay inside 16 bits.
#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

namespace demo::synth {

// sin(2 pi p / 2^32) x 32767 by a Bhaskara-style rational approximation in
// integers (within about 0.2 %).
inline int32_t sine(uint32_t phase) {
  const bool neg = phase >= 0x80000000u;
  const int64_t x = (phase & 0x7FFFFFFFu) >> 15;
  const int64_t a = x * (65536 - x);
  const int64_t v = 4 * a * 32767 / ((5LL << 30) - a);
  return int32_t(neg ? -v : v);
}

// The phase step of a pitch in millihertz at a sample rate.
inline uint32_t step(uint32_t milli_hz, uint32_t rate) { return uint32_t((uint64_t(milli_hz) << 32) / 1000 / rate); }

struct Noise {
  uint32_t x;
  int32_t next() {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return int32_t(x >> 16) - 32768;
  }
};

inline int64_t isqrt(int64_t v) {
  if (v <= 0) return 0;
  int64_t r = 1;
  while (r * r <= v) r <<= 1;
  int64_t lo = r >> 1, hi = r;
  while (hi - lo > 1) {
    const int64_t m = (lo + hi) / 2;
    (m * m <= v ? lo : hi) = m;
  }
  return lo;
}

// The loudness of a kind of sound on the 16-bit scale: the RMS of its active
// part and the ceiling of a single sample; with a knee, the samples above it
// are bent towards the ceiling instead of holding the whole sound down (a
// piece of music whose loudest chord stands well above the rest).
struct Level {
  int32_t rms, peak, knee = 0;
};
// Fights, creatures, spells and items (played at full loudness or by
// distance): -17 dBFS, ceiling -5 dBFS.
constexpr Level kEffect{4624, 18426};
// The creatures' voices and steps, which a fight's start may raise many at
// once: -20 dBFS, ceiling -9 dBFS.
constexpr Level kVoice{3277, 11627};
// The creatures' steps, a thump at each footfall: as loud as their voices,
// the thumps bent above -15 dBFS.
constexpr Level kSteps{3277, 11627, 5827};
// The blows of a fight (swings, hits, misses, bites), which come many at a
// time: -20 dBFS, ceiling -8 dBFS.
constexpr Level kBlow{3277, 13045};
// The menus' clicks, zooms and cards and the realm map's cues
// (played a step softer, code -2 or -3): -16 dBFS, ceiling -4 dBFS.
constexpr Level kInterface{5193, 20675};
// The wild's voices, which the game plays at a drawn low loudness: -12
// dBFS, ceiling -4 dBFS.
constexpr Level kAmbient{8231, 20675};
// Loops under everything (the battle's murmur, the movers, the map's
// scroll): -20 dBFS, ceiling -8 dBFS.
constexpr Level kLoop{3277, 13045};
// Music: -12 dBFS, ceiling -1 dBFS, bent above -7 dBFS.
constexpr Level kMusic{8231, 29204, 14636};

// A buffer of 32-bit samples, mixed into and then written out levelled.
struct Buf {
  uint32_t rate;
  std::vector<int32_t> s;
  Buf(uint32_t r, uint32_t ms) : rate(r), s(size_t(uint64_t(r) * ms / 1000), 0) {}
  uint32_t at(uint32_t ms) const { return uint32_t(uint64_t(rate) * ms / 1000); }
  // The RMS of the active part: the 20-ms windows within 20 dB (a tenth
  // in amplitude, a hundredth in power) of the loudest.
  int64_t active_rms() const {
    const size_t w = std::max<size_t>(1, rate / 50);
    std::vector<int64_t> power;
    int64_t loudest = 0;
    for (size_t i = 0; i < s.size(); i += w) {
      int64_t sum = 0;
      const size_t n = std::min(w, s.size() - i);
      for (size_t k = 0; k < n; ++k) sum += int64_t(s[i + k]) * s[i + k] / 64;
      power.push_back(sum / int64_t(n));
      loudest = std::max(loudest, power.back());
    }
    int64_t sum = 0, count = 0;
    for (int64_t p : power)
      if (p * 100 >= loudest) sum += p, ++count;
    return count ? isqrt(sum / count * 64) : 0;
  }
  // The samples at the level's loudness, as 16-bit or 8-bit PCM.
  std::vector<uint8_t> pcm(int bits, Level level) const {
    int64_t peak = 1;
    for (int32_t x : s) peak = std::max<int64_t>(peak, x < 0 ? -int64_t(x) : x);
    const int64_t rms = std::max<int64_t>(1, active_rms());
    // The gain in 1/65536: the RMS target, held under the ceiling (or, with
    // a knee, under twice the ceiling, the bend taking the rest).
    const int64_t room = level.knee ? 2 * int64_t(level.peak) : level.peak;
    const int64_t gain = std::min(int64_t(level.rms) * 65536 / rms, room * 65536 / peak);
    std::vector<uint8_t> v;
    v.reserve(s.size() * size_t(bits / 8));
    for (int32_t x0 : s) {
      int64_t y = int64_t(x0) * gain / 65536;
      if (level.knee && (y > level.knee || y < -level.knee)) {
        // Above the knee the excess e is bent to e x r / (e + r), r the room
        // between the knee and the ceiling: it nears the ceiling, never
        // passes it.
        const int64_t r = level.peak - level.knee, e = (y < 0 ? -y : y) - level.knee;
        const int64_t bent = level.knee + e * r / (e + r);
        y = y < 0 ? -bent : bent;
      }
      const int32_t x = int32_t(std::clamp<int64_t>(y, -level.peak, level.peak));
      if (bits == 16) {
        v.push_back(uint8_t(uint16_t(x)));
        v.push_back(uint8_t(uint16_t(x) >> 8));
      } else {
        v.push_back(uint8_t(((x + 32768 + 128) >> 8) > 255 ? 255 : (x + 32768 + 128) >> 8));
      }
    }
    return v;
  }
};

}  // namespace demo::synth
