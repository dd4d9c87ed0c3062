// 2D drawing costs: full-screen opaque and transparent blits, and drawing a
// 1000-character paragraph wrapped into a box.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "host/host.h"
#include "platform/display.h"
#include "platform/mem.h"
#include "platform/picture.h"
#include "platform/paths.h"
#include "ui/draw.h"
#include "ui/text.h"

namespace {

// With holes set, seven pixels in every 21 become index 0: i = 0 to 6 are holes, 7 to 20 are
// coloured, 21 to 27 are holes again. The count runs on from row to row. Other pixels stay within
// 1 to 240, so the noise never makes a hole by chance and the opaque picture has none.
dv::Bitmap screen_picture(bool holes) {
  dv::Bitmap b(SCREEN_W, SCREEN_H);
  uint32_t seed = 11;
  for (int i = 0; i < SCREEN_W * SCREEN_H; ++i) {
    seed = seed * 1103515245u + 12345u;
    b.pixels()[i] = static_cast<uint8_t>(holes && ((i / 7) % 3 == 0) ? 0 : 1 + ((seed >> 16) % 240));
  }
  return b;
}

void BM_BlitOpaqueFullScreen(benchmark::State& state) {
  dv::Bitmap b = screen_picture(false);
  for (auto _ : state) {
    BlitOpaque(0, 0, b.header(), 0, 0, SCREEN_W, SCREEN_H);
    benchmark::DoNotOptimize(BackBuffer[1000]);
  }
}
BENCHMARK(BM_BlitOpaqueFullScreen)->Unit(benchmark::kMicrosecond);

void BM_BlitSpriteFullScreen(benchmark::State& state) {
  dv::Bitmap b = screen_picture(true);
  for (auto _ : state) {
    BlitSprite(0, 0, b.header(), 0, 0, SCREEN_W, SCREEN_H);
    benchmark::DoNotOptimize(BackBuffer[1000]);
  }
}
BENCHMARK(BM_BlitSpriteFullScreen)->Unit(benchmark::kMicrosecond);

// A font strip of 95 glyphs 4 to 8 columns wide and 12 rows high, with ink,
// half-ink and shade pixels, written as font 2 into a fresh folder.
std::string make_font_dir() {
  // A writable array, because mkdtemp replaces the X characters in place.
  char tmpl[] = "/tmp/dvbench.XXXXXX";
  std::string dir = ::mkdtemp(tmpl);
  ::mkdir((dir + "/fonts").c_str(), 0755);
  const int H = 12;
  std::vector<int> widths;
  // Starts at 1 for the leftmost column, which holds the baseline mark. Widths repeat 4, 5, 6, 7,
  // 8, so 95 glyphs take 19 * 30 = 570 columns, and the closing column brings the total to 572.
  int cols = 1;
  for (int c = 0; c < 95; ++c) {
    widths.push_back(4 + c % 5);
    cols += widths.back();
  }
  ++cols;
  std::vector<uint8_t> img(static_cast<size_t>(cols) * H, 0);
  img[9 * cols] = 31;  // the baseline row
  int x0 = 1;
  for (int c = 0; c < 95; ++c) {
    // A mark in the top row shows where each glyph begins. The first glyph starts at column 1 and
    // is 4 wide, so the next mark falls at column 5.
    img[x0] = 31;
    for (int y = 2; y < 10; ++y)
      for (int x = 0; x < widths[c] - 1; ++x)
        img[y * cols + x0 + x] = static_cast<uint8_t>((x + y + c) % 3 == 0 ? 31 : (x + y) % 4 == 1 ? 16 : 0);
    // The shade fills the glyph's last column, which the loop above leaves free, one row lower
    // than the body.
    for (int y = 3; y < 11; ++y) img[y * cols + x0 + widths[c] - 1] = 8;
    x0 += widths[c];
  }
  // x0 is now 571, the last column, so this mark ends the final glyph as the next glyph's mark
  // ends the others.
  img[x0] = 31;
  host::Rgb pal[256] = {};
  host::write_pcx8(dir + "/fonts/" + FontTable[2].file, img.data(), cols, H, cols, pal);
  return dir;
}

void BM_PrintTextWrappedParagraph(benchmark::State& state) {
  host::select_backend(true);
  const std::string dir = make_font_dir();
  dv::set_install_dir(dir);
  MemInit(4098, 3072, 14000, 0);
  install_picture_type();
  dv::reset_text_state();
  SetFont(2);
  // These five characters lead the string, so the length of 1005 leaves 1000 characters of words.
  std::string text = "^W600";
  const char* words[] = {"the ",        "realm ", "of ",  "Anuire ", "holds ",    "seven ",
                         "provinces, ", "and ",   "its ", "regent ", "collects ", "regency "};
  for (int i = 0; text.size() < 1005; ++i) text += words[i % 12];
  // The loop stops after a whole word and may overshoot, so the tail is cut to the exact length.
  text.resize(1005);
  fill_back_buffer(8);
  for (auto _ : state) benchmark::DoNotOptimize(PrintText(10, 10, text.c_str(), 31));
  // Teardown undoes the setup in reverse order, and the font folder is deleted only once the
  // install directory no longer points to it.
  dv::reset_text_state();
  MemShutdown();
  dv::set_install_dir(".");
  std::system(("rm -rf '" + dir + "'").c_str());
}
BENCHMARK(BM_PrintTextWrappedParagraph)->Unit(benchmark::kMicrosecond);

}  // namespace
