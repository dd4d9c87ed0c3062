// libFuzzer target: any bytes as marked-up text through drawing, measuring,
// wrapping and layout. The caller's text must never change and nothing may
// be read or written outside the text, the font or the back buffer.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/host.h"
#include "platform/mem.h"
#include "platform/paths.h"
#include "platform/picture.h"
#include "ui/draw.h"
#include "ui/text.h"

namespace {

// Every font of the table as one small strip with glyphs 3 to 7 columns wide.
void install_fonts() {
  char tmpl[] = "/tmp/dvfuzz.XXXXXX";
  static std::string dir;
  dir = ::mkdtemp(tmpl);
  // The fonts' folder goes with the process.
  std::atexit([] {
    if (std::system(("rm -rf '" + dir + "'").c_str()) != 0) {}
  });
  ::mkdir((dir + "/fonts").c_str(), 0755);
  for (int n = 0; n < FONT_COUNT; ++n) {
    const int H = 6 + n;
    int cols = 1;
    for (int c = 0; c < 95; ++c) cols += 3 + (c + n) % 5;
    ++cols;
    std::vector<uint8_t> img(static_cast<size_t>(cols) * H, 0);
    img[static_cast<size_t>(H - 2) * cols] = 31;
    int x0 = 1;
    for (int c = 0; c < 95; ++c) {
      const int w = 3 + (c + n) % 5;
      img[x0] = 31;
      for (int y = 1; y < H; ++y)
        for (int x = 0; x < w; ++x)
          img[static_cast<size_t>(y) * cols + x0 + x] = static_cast<uint8_t>((x * 7 + y * 3 + c) % 4 * 8);
      x0 += w;
    }
    img[x0] = 31;
    host::Rgb pal[256] = {};
    if (!host::write_pcx8(dir + "/fonts/" + FontTable[n].file, img.data(), cols, H, cols, pal)) std::abort();
  }
  dv::set_install_dir(dir);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = [] {
    host::select_backend(true);
    install_fonts();
    MemInit(4098, 3072, 14000, 0);
    install_picture_type();
    return true;
  }();
  (void)ready;
  if (size < 2) return 0;
  SetFont(data[0] % FONT_COUNT);
  set_clip_box(data[1] % 200, 0, 640 - data[1] % 100, 480);
  const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
  const std::string c_text = text.c_str();  // up to the first NUL, as the game's texts end
  PrintText(static_cast<int8_t>(data[0]) * 3, static_cast<int8_t>(data[1]) * 2, c_text.c_str(), data[0]);
  if (c_text != text.c_str()) std::abort();
  MeasureText(c_text.c_str());
  std::string wrap = c_text;
  MeasureText(wrap.data(), 1);
  std::string layout = "^W300" + c_text;
  LayoutText(layout.data());
  PrintTextCentred(320, 240, c_text.c_str(), 31);
  reset_clip_box();
  return 0;
}
