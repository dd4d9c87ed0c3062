// The sound engine's costs: the mixer (16 channels, half 11025-Hz 8-bit mono,
// half 22050-Hz 16-bit stereo, with volumes and pans) for one 55-ms tick of
// output; DPCM decoding; and the driver's update with 8 channels streaming
// from files.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/audio.h"
#include "host/headless/headless.h"
#include "platform/filecache.h"
#include "platform/mem.h"
#include "platform/paths.h"
#include "sound/sound_buffer.h"
#include "sound/sound_driver.h"
#include "sound/sound_engine.h"
#include "sound/sound_file.h"
#include "sound/sound_formats.h"

namespace {

std::vector<uint8_t> noise(size_t n, uint32_t seed) {
  std::vector<uint8_t> v(n);
  uint32_t x = seed * 2654435761u + 1;
  for (auto& b : v) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = uint8_t(x >> 7);
  }
  return v;
}

// One tick of output (55 ms at 22050 Hz = 1213 frames) from 16 channels.
void BM_MixTick16Channels(benchmark::State& state) {
  host::AudioBuffer b[16];
  for (int i = 0; i < 16; ++i) {
    host::AudioBuffer& x = b[i];
    x.used = x.playing = x.looping = true;
    const bool small = i % 2 == 0;
    x.bits = small ? 8 : 16;
    x.channels = small ? 1 : 2;
    x.rate = small ? 11025 : 22050;
    x.frame_bytes = uint32_t(x.bits / 8 * x.channels);
    x.data = noise(size_t(x.rate) * x.frame_bytes, uint32_t(i + 1));
    x.gain_l = 20000 + 2000 * i;
    x.gain_r = 60000 - 2000 * i;
  }
  constexpr int kFrames = 22050 * 55 / 1000;
  std::vector<int16_t> out(2 * kFrames);
  std::vector<int32_t> acc(2 * kFrames);
  for (auto _ : state) {
    host::mix_buffers(b, 16, 22050, out.data(), kFrames, acc.data());
    benchmark::DoNotOptimize(out.data());
  }
  // Channel-seconds of audio mixed per second of CPU.
  state.counters["channel_s_per_cpu_s"] =
      benchmark::Counter(16.0 * kFrames / 22050.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_MixTick16Channels);

void BM_DecodeDpcm(benchmark::State& state) {
  const int compression = int(state.range(0)), bits = int(state.range(1)), channels = int(state.range(2));
  const uint32_t n = 1 << 20;
  const auto codes = noise(n, 5);
  std::vector<uint8_t> buf(size_t(n) * size_t(compression + 1));
  for (auto _ : state) {
    std::memcpy(buf.data() + buf.size() - n, codes.data(), n);
    int32_t l = 0, r = 0;
    DecodeDpcm(buf.data(), n, compression, bits, channels, l, r);
    benchmark::DoNotOptimize(buf.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(buf.size()));  // PCM out
}
BENCHMARK(BM_DecodeDpcm)->Args({1, 16, 1})->Args({3, 16, 2})->Args({1, 8, 1});

// The update with 8 channels streaming from files (16-bit stereo WAVE and
// 4-bit DPCM): each iteration moves 90 ms of output, then times the update.
void BM_UpdateEightStreams(benchmark::State& state) {
  char tmpl[] = "/tmp/dvbench_sound.XXXXXX";
  if (!::mkdtemp(tmpl)) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::string dir = tmpl;
  dv::set_install_dir(dir);
  if (!dv::make_game_dirs("waveloop\\x")) {
    state.SkipWithError("no sound folder");
    return;
  }
  host::select_backend(true);
  MemInit(4098, 3072, 14000, 0);
  InitFileCache();
  for (int i = 0; i < 8; ++i) {
    const auto pcm = noise(22050 * 4 * 8, uint32_t(i + 10));  // eight seconds, 16-bit stereo
    const auto file = i % 2 ? MakeNativeFile(pcm, 22050, 16, 2, 3) : MakeWaveFile(pcm, 22050, 16, 2);
    FILE* f = dv::game_fopen("waveloop\\" + std::to_string(50000 + i) + ".WAV", "wb");
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);
  }
  auto device = host::make_silent_audio_device();
  set_sound_device(device.get());
  CreateSoundEngine();
  SoundEngineApi* e = sound_engine();
  for (int i = 0; i < 8; ++i)
    if (e->Play(50000 + i, 1, 100, 0, 0) == 0) state.SkipWithError("a stream did not start");
  std::vector<int16_t> out(2 * 1985);
  SoundDriver* d = current_sound_driver();
  for (auto _ : state) {
    state.PauseTiming();
    device->mix(out.data(), 1985);  // 90 ms
    state.ResumeTiming();
    d->Update();
  }
  DestroySoundEngine();
  set_sound_device(nullptr);
  MemShutdown();
  if (std::system(("rm -rf '" + dir + "'").c_str()) != 0) {}
}
BENCHMARK(BM_UpdateEightStreams)->Unit(benchmark::kMicrosecond);

}  // namespace
