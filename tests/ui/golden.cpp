/*
 * Compares a rectangle of back-buffer palette indices with a stored PCX, or rewrites that PCX when
 * the environment asks for it. The crop is copied out first, so comparing, updating and the
 * failure pictures all work on the same bytes. The stored file is decoded by a small reader kept
 * here, and a failed or impossible read counts as a mismatch rather than an error of its own.
 * Every failing comparison leaves its crop in the output directory and explains itself in the
 * assertion message.
 */
#include "golden.h"

#include <sys/stat.h>

#include <cstdlib>
#include <sstream>
#include <vector>

#include "platform/display.h"
#include "testfont.h"
#include "testkit/testkit.h"

namespace golden {

std::string out_dir() {
  // The result of mkdir is ignored because the directory usually exists already; a real failure
  // shows up when Matches cannot write its picture.
  std::string d = testkit::bin("") + "../golden-out";
  ::mkdir(d.c_str(), 0755);
  return d;
}

namespace {

std::string golden_path(const std::string& name) { return testkit::source_dir() + "/tests/ui/golden/" + name + ".pcx"; }

// A plain PCX reader (8 bits, one plane, run-length) independent of the game's.
bool read_pcx(const std::string& path, std::vector<uint8_t>& pixels, int& w, int& h) {
  const std::vector<uint8_t> f = testkit::read_file(path);
  // The size test comes first so that the fixed header offsets below stay in range.
  if (f.size() < 128 || f[0] != 10 || f[2] != 1 || f[3] != 8 || f[65] != 1) return false;
  auto u16 = [&](int o) { return f[o] | (f[o + 1] << 8); };
  // The header stores inclusive corners, so columns 0 to 59 give a width of 60.
  w = u16(8) - u16(4) + 1;
  h = u16(10) - u16(6) + 1;
  const int bpl = u16(66);
  if (w <= 0 || h <= 0 || bpl < w) return false;
  std::vector<uint8_t> rows(static_cast<size_t>(bpl) * h);
  size_t in = 128, out = 0;
  while (out < rows.size()) {
    if (in >= f.size()) return false;
    uint8_t b = f[in++];
    int n = 1;
    // The low six bits are a run length for the byte that follows: 0xC5 0x07 gives five pixels of
    // 7.
    if (b >= 192) {
      n = b & 63;
      if (in >= f.size()) return false;
      b = f[in++];
    }
    while (n-- > 0 && out < rows.size()) rows[out++] = b;
  }
  // Stored rows may be padded to bpl bytes, so only the first w of each are kept.
  pixels.resize(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) pixels[static_cast<size_t>(y) * w + x] = rows[static_cast<size_t>(y) * bpl + x];
  return true;
}

}  // namespace

::testing::AssertionResult Matches(const std::string& name, int x, int y, int w, int h) {
  if (x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > SCREEN_W || y + h > SCREEN_H)
    return ::testing::AssertionFailure() << "crop outside the back buffer";
  std::vector<uint8_t> actual(static_cast<size_t>(w) * h);
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) actual[static_cast<size_t>(r) * w + c] = BackBuffer[(y + r) * SCREEN_W + x + c];

  const char* update = std::getenv("DV_UPDATE_GOLDENS");
  if (update && std::string(update) == "1") {
    if (!host::write_pcx8(golden_path(name), actual.data(), w, h, w, testfont::palette()))
      return ::testing::AssertionFailure() << "cannot write " << golden_path(name);
    return ::testing::AssertionSuccess() << "golden " << name << " written";
  }

  std::vector<uint8_t> expected;
  int ew = 0, eh = 0;
  const bool have = read_pcx(golden_path(name), expected, ew, eh);
  std::ostringstream why;
  size_t diffs = 0;
  std::vector<uint8_t> mask(actual.size(), 0);
  if (!have) {
    why << "no readable golden " << golden_path(name) << " (run with DV_UPDATE_GOLDENS=1)";
  } else if (ew != w || eh != h) {
    // Here diffs stays 0, so the crop is written but no mask, which would have no common shape.
    why << "golden " << name << " is " << ew << " x " << eh << ", the crop " << w << " x " << h;
  } else {
    int first = -1;
    for (size_t i = 0; i < actual.size(); ++i)
      if (actual[i] != expected[i]) {
        mask[i] = 255;
        ++diffs;
        // The index is row by row: 130 in a crop 60 wide is reported as (10, 2).
        if (first < 0) first = static_cast<int>(i);
      }
    if (!diffs) return ::testing::AssertionSuccess();
    why << diffs << " pixels differ from golden " << name << "; first at (" << first % w << ", " << first / w
        << "): expected " << int(expected[first]) << ", got " << int(actual[first]);
  }
  const std::string base = out_dir() + "/" + name;
  const bool written = host::write_pcx8(base + ".actual.pcx", actual.data(), w, h, w, testfont::palette());
  if (diffs && written) (void)host::write_pcx8(base + ".diff.pcx", mask.data(), w, h, w, testfont::palette());
  if (written)
    why << "; actual image in " << base << ".actual.pcx";
  else
    why << "; the actual image could not be written to " << base << ".actual.pcx";
  return ::testing::AssertionFailure() << why.str();
}

}  // namespace golden
