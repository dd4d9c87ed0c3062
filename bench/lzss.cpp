// LZSS unpacking speed, in place as the resource loader does it.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/lzss.h"

namespace {

std::vector<uint8_t> sample(bool text) {
  std::vector<uint8_t> v;
  uint32_t x = 7;
  if (text) {
    for (int i = 0; v.size() < (1 << 20); ++i) {
      // For i = 3 the line reads "Province 3 pays 21 gold to the realm of Varn.", as 111 % 90 is
      // 21. The shared wording gives the packer long matches, while the numbers break them up.
      std::string line = "Province " + std::to_string(i % 206) + " pays " + std::to_string((i * 37) % 90) +
                         " gold to the realm of " + (i % 3 ? "Aldmere" : "Varn") + ".\n";
      v.insert(v.end(), line.begin(), line.end());
    }
  } else {
    // A picture-like mix: runs of colour with some noise.
    while (v.size() < (1 << 20)) {
      x = x * 1103515245u + 12345u;
      uint8_t c = static_cast<uint8_t>(x >> 24);
      // Runs last 1 to 24 bytes.
      size_t run = 1 + (x >> 8) % 24;
      v.insert(v.end(), run, c);
    }
  }
  // Both loops can pass 1 MiB by part of a line or run, so the excess is cut.
  v.resize(1 << 20);
  return v;
}

void run(benchmark::State& state, bool text) {
  std::vector<uint8_t> data = sample(text);
  std::vector<uint8_t> packed = dv::lzss_encode(data);
  size_t margin = dv::lzss_margin(packed.size());
  std::vector<uint8_t> block(data.size() + margin);
  // Places the packed bytes so that they end exactly at the end of the block. The margin is the
  // extra room that unpacking over its own input needs.
  size_t at = margin + data.size() - packed.size();
  for (auto _ : state) {
    state.PauseTiming();
    // Decoding overwrites the packed bytes, so each pass needs a new copy, made with the clock
    // stopped.
    std::memcpy(block.data() + at, packed.data(), packed.size());
    state.ResumeTiming();
    long n = dv::lzss_decode_in_place(block.data(), at, packed.size(), data.size());
    benchmark::DoNotOptimize(n);
  }
  // Counts unpacked bytes, so the two samples compare by output speed however well each one packs.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.size()));
  state.SetLabel("output; packed to " + std::to_string(packed.size() * 100 / data.size()) + "%");
}

void BM_LzssDecodeText(benchmark::State& state) { run(state, true); }
void BM_LzssDecodePicture(benchmark::State& state) { run(state, false); }
BENCHMARK(BM_LzssDecodeText);
BENCHMARK(BM_LzssDecodePicture);

}  // namespace
