// FLC movie frames at the movie size (480 x 360): decoding a frame chunk of
// each kind into the frame bitmap, and the blit of the bitmap to the screen.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/flc.h"
#include "platform/flc_writer.h"
#include "ui/flc_player.h"

namespace {

constexpr int W = 480, H = 360;

// A picture with banded areas (runs) and a busy part (literals); the second
// picture moves a block and changes every fourth row's busy part.
std::vector<uint8_t> picture(int k) {
  std::vector<uint8_t> p(W * H);
  uint32_t seed = 7;
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      seed = seed * 1103515245u + 12345u;
      uint8_t busy = uint8_t(16 + ((seed >> 16) & 63));
      p[y * W + x] = x > 300 && y % 4 != (k & 3) ? busy : uint8_t(16 + (y / 6 + x / 40) % 64);
    }
  }
  for (int y = 100 + k * 8; y < 160 + k * 8; ++y)
    for (int x = 40 + k * 8; x < 140 + k * 8; ++x) p[y * W + x] = 200;
  return p;
}

// The frame chunks of a two-frame file encoded one way.
std::vector<uint8_t> second_chunk(dv::FlcEncoding enc) {
  dv::FlcWriter w(W, H);
  w.add_frame(picture(0), dv::FlcEncoding::ByteRun);
  w.add_frame(picture(1), enc);
  std::vector<uint8_t> file = w.finish();
  return std::vector<uint8_t>(file.begin() + w.frame_offsets()[1], file.end());
}

void decode(benchmark::State& state, dv::FlcEncoding enc) {
  const std::vector<uint8_t> chunk = second_chunk(enc);
  std::vector<uint8_t> bitmap = picture(0);
  FlcDecodeState s;
  s.width = W;
  s.height = H;
  s.frameBitmap = bitmap;
  for (auto _ : state) {
    decode_flc_chunk(s, chunk);
    benchmark::DoNotOptimize(bitmap.data());
  }
  state.counters["chunk_bytes"] = double(chunk.size());
}

void BM_DecodeByteRun(benchmark::State& state) { decode(state, dv::FlcEncoding::ByteRun); }
void BM_DecodeWordDelta(benchmark::State& state) { decode(state, dv::FlcEncoding::WordDelta); }
void BM_DecodeCopy(benchmark::State& state) { decode(state, dv::FlcEncoding::Copy); }
BENCHMARK(BM_DecodeByteRun);
BENCHMARK(BM_DecodeWordDelta);
BENCHMARK(BM_DecodeCopy);

void BM_BlitMovieFrame(benchmark::State& state) {
  const std::vector<uint8_t> bitmap = picture(1);
  for (auto _ : state) {
    dv::draw_flc_bitmap(80, 60, bitmap.data(), W, H);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BlitMovieFrame);

// One movie frame as the player shows it: a word delta decoded, then blit.
void BM_DecodeAndBlitMovieFrame(benchmark::State& state) {
  const std::vector<uint8_t> chunk = second_chunk(dv::FlcEncoding::Smallest);
  std::vector<uint8_t> bitmap = picture(0);
  FlcDecodeState s;
  s.width = W;
  s.height = H;
  s.frameBitmap = bitmap;
  for (auto _ : state) {
    decode_flc_chunk(s, chunk);
    dv::draw_flc_bitmap(80, 60, bitmap.data(), W, H);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DecodeAndBlitMovieFrame);

}  // namespace
