// The demo's sounds, synthesised with integer arithmetic only (the same bytes
// on every machine) and written in every form the sound engine reads: WAVE
// files of 8 and 16 bits, mono and stereo, with an extra chunk and an odd
// length; native files plain and DPCM-compressed; stored and packed in
// "wave.res", loose in "wave00" and "waveloop", and in "wave30" and
// "wave384" of the language folder. The ambience of the wind is long enough
// to be streamed from its file.
#include <cstdint>
#include <vector>

#include "dvdemo/demo.h"
#include "dvdemo/res_archives.h"
#include "dvdemo/synth.h"
#include "sound/sound_file.h"

namespace gen_sounds {

// sin(2 pi p / 2^32) x 32767 by a Bhaskara-style rational approximation in
// integers (within about 0.2 %).
int32_t isin(uint32_t phase) {
  const bool neg = phase >= 0x80000000u;
  const int64_t x = (phase & 0x7FFFFFFFu) >> 15;  // 0 .. 65535 over half a turn
  const int64_t a = x * (65536 - x);               // 0 .. 2^30
  const int64_t v = 4 * a * 32767 / ((5LL << 30) - a);
  return int32_t(neg ? -v : v);
}

uint32_t step_for(uint32_t hz, uint32_t rate) { return uint32_t((uint64_t(hz) << 32) / rate); }

using demo::synth::Noise;

// Samples are made at full scale and written with their loudest at -6 dBFS,
// the ceiling of the demo's effects (dvdemo/synth.h).
constexpr int32_t kPeak = demo::synth::kEffect.peak;
int32_t level(int32_t s) {
  s = int32_t(int64_t(s) * kPeak / 32767);
  return s > kPeak ? kPeak : s < -kPeak ? -kPeak : s;
}
void put16(std::vector<uint8_t>& v, int32_t s) {
  s = level(s);
  v.push_back(uint8_t(uint16_t(s)));
  v.push_back(uint8_t(uint16_t(s) >> 8));
}
void put8(std::vector<uint8_t>& v, int32_t s) { v.push_back(uint8_t((level(s) >> 8) + 128)); }

// A bell: a tone and its fifth, dying away.
std::vector<uint8_t> bell(uint32_t rate, uint32_t ms, uint32_t hz, int bits) {
  std::vector<uint8_t> v;
  const uint32_t n = rate * ms / 1000;
  uint32_t p1 = 0, p2 = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const int64_t env = int64_t(n - i) * 65536 / n;
    const int32_t s = int32_t(((isin(p1) * 2 + isin(p2)) / 3) * env * env / 65536 / 65536 * 7 / 8);
    p1 += step_for(hz, rate);
    p2 += step_for(hz * 3 / 2, rate);
    bits == 16 ? put16(v, s) : put8(v, s);
  }
  return v;
}

// A horn call: a rising sweep, left and right a little apart.
std::vector<uint8_t> horn(uint32_t rate, uint32_t ms, int bits) {
  std::vector<uint8_t> v;
  const uint32_t n = rate * ms / 1000;
  uint32_t pl = 0, pr = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t hz = 220 + 220 * i / n;
    const int64_t env = i < n / 10 ? int64_t(i) * 65536 / (n / 10) : int64_t(n - i) * 65536 / (n - n / 10);
    const int32_t l = int32_t(isin(pl) * env / 65536 / 2), r = int32_t(isin(pr) * env / 65536 / 2);
    pl += step_for(hz, rate);
    pr += step_for(hz + 2, rate);
    if (bits == 16) {
      put16(v, l);
      put16(v, r);
    } else {
      put8(v, l);
      put8(v, r);
    }
  }
  return v;
}

// Wind: noise through a slowly swelling low-pass, a different gust on each
// side (stereo) or one (mono).
std::vector<uint8_t> wind(uint32_t rate, uint32_t ms, int channels, uint32_t seed) {
  std::vector<uint8_t> v;
  const uint32_t n = rate * ms / 1000;
  Noise nz{seed};
  int32_t fl = 0, fr = 0;
  uint32_t gust = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const int32_t g = 8 + (isin(gust) + 32768) / 4096;  // 8..24: the filter's opening
    fl += (nz.next() - fl) * g / 256;
    fr += (nz.next() - fr) * g / 256;
    gust += step_for(1, rate) / 3;
    const int32_t level = 2 + (isin(gust + 0x40000000u) + 32768) / 16384;  // 2..6
    put16(v, fl * level / 4);
    if (channels == 2) put16(v, fr * level / 4);
  }
  return v;
}

// A sword's clash: a burst of noise over a ringing tone, 8-bit.
std::vector<uint8_t> clash(uint32_t rate, uint32_t ms) {
  std::vector<uint8_t> v;
  const uint32_t n = rate * ms / 1000;
  Noise nz{1234};
  uint32_t p = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const int64_t env = int64_t(n - i) * 65536 / n;
    const int32_t s = int32_t((nz.next() * env / 65536 * env / 65536) / 2 + isin(p) * env / 65536 / 3);
    p += step_for(1750, rate);
    put8(v, s);
  }
  return v;
}

}  // namespace gen_sounds

DV_DEMO_STEP(110, "sounds") {
  using namespace gen_sounds;
  using Pack = dv::ResWriteEntry::Pack;
  auto res = [](const char* name, std::vector<uint8_t> data, Pack pack) {
    dv::ResWriteEntry e;
    e.name = name;
    e.data = std::move(data);
    e.pack = pack;
    demo::add_res_entry("wave.res", std::move(e));
  };
  // In "wave.res": a bell (WAVE, 16-bit mono, stored) and a horn call
  // (native, 16-bit stereo, DPCM, packed).
  res("8020.WAV", MakeWaveFile(bell(22050, 900, 660, 16), 22050, 16, 1), Pack::Stored);
  res("8030.WAV", MakeNativeFile(horn(22050, 1200, 16), 22050, 16, 2, 1), Pack::Lzss);
  // Loose in "wave00": a clash (8-bit mono WAVE with a comment chunk and an
  // odd length), a low bell (native 8-bit stereo DPCM) and a chime (native
  // 16-bit mono, plain).
  auto clash_pcm = clash(11025, 401);
  if (clash_pcm.size() % 2 == 0) clash_pcm.pop_back();
  w.file("wave00/125.WAV", MakeWaveFile(clash_pcm, 11025, 8, 1, "Steel on steel"));
  {
    auto mono = bell(11025, 1500, 330, 8);
    std::vector<uint8_t> stereo;
    for (uint8_t s : mono) {
      stereo.push_back(s);
      stereo.push_back(s);
    }
    w.file("wave00/126.WAV", MakeNativeFile(stereo, 11025, 8, 2, 1));
  }
  w.file("wave00/127.WAV", MakeNativeFile(bell(22050, 600, 990, 16), 22050, 16, 1, 0));
  // Loose in "waveloop": the wind, 16-bit stereo WAVE, eight seconds (longer
  // than the engine reads whole: it streams).
  w.file("waveloop/50010.WAV", MakeWaveFile(wind(22050, 8000, 2, 50010), 22050, 16, 2));
  // In the language folder: a horn (native 16-bit stereo, 4-bit DPCM) and a
  // long wind (native 16-bit mono, 4-bit DPCM, streamed and decoded on the way).
  w.file("wave30/30100.WAV", MakeNativeFile(horn(22050, 2500, 16), 22050, 16, 2, 3));
  w.file("wave384/38410.WAV", MakeNativeFile(wind(22050, 15000, 1, 38410), 22050, 16, 1, 3));
  // And a 16-bit stereo WAVE at 44100 Hz in wave384.
  w.file("wave384/38400.WAV", MakeWaveFile(horn(44100, 700, 16), 44100, 16, 2));
}
