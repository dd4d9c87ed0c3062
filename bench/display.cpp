// Picture decoding and frame presentation.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "host/host.h"
#include "platform/display.h"
#include "platform/picture.h"

namespace {

// A 640 x 480 picture with the mix a title screen has: flat areas, gradients
// and detail.
std::vector<uint8_t> screen_pcx() {
  std::vector<uint8_t> px(640 * 480);
  uint32_t s = 1;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      // The fixed starting value makes the picture the same on every run. The generator steps for
      // every pixel, but its value is used only in the bottom band, where bits 16 to 23 serve as
      // the pixel.
      s = s * 1103515245u + 12345u;
      // Rows 0 to 159 are flat, which packs into long runs. Rows 160 to 319 step up by one every
      // three pixels, from 0 to 213 at x = 639, and the rest is noise with few runs.
      uint8_t v;
      if (y < 160)
        v = 40;
      else if (y < 320)
        v = static_cast<uint8_t>(x / 3);
      else
        v = static_cast<uint8_t>((s >> 16) & 0xFF);
      px[y * 640 + x] = v;
    }
  std::vector<host::Rgb> pal(256, {1, 2, 3});
  return host::encode_pcx8(px.data(), 640, 480, 640, pal.data());
}

void BM_DecodePcx640x480(benchmark::State& state) {
  auto file = screen_pcx();
  const bool columns = state.range(0) != 0;
  // Kept outside the loop so that its storage can be reused from one pass to the next.
  std::vector<uint8_t> out;
  for (auto _ : state) {
    pcx_to_bitmap(file, true, columns, {}, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetLabel(columns ? "column order" : "row order");
}
BENCHMARK(BM_DecodePcx640x480)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_PresentFrame(benchmark::State& state) {
  host::select_backend(true);
  dv::reset_display_state();
  // Argument 0 selects half resolution, and this comes after the reset so that the reset cannot
  // undo it.
  if (state.range(0) == 0) set_half_resolution();
  std::memset(BackBuffer, 3, sizeof BackBuffer);
  for (auto _ : state) present_frame();
  state.SetLabel(state.range(0) ? "full resolution" : "half resolution, doubled");
}
BENCHMARK(BM_PresentFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
