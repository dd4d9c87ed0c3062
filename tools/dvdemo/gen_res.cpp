// The resource archives of "RESFILES\": "wave.res" and "INTRO.RES", which
// the start-up opens, and the eight archives the menu set-up opens. Each
// holds a stored and an LZSS-packed entry of its own besides what other steps
// add.
#include <cstdio>
#include <map>
#include <stdexcept>

#include "dvdemo/demo.h"
#include "dvdemo/res_archives.h"
#include "platform/bytes.h"

namespace demo {

namespace {

std::map<std::string, std::vector<dv::ResWriteEntry>>& archives() {
  static std::map<std::string, std::vector<dv::ResWriteEntry>> a;
  return a;
}

// A deterministic byte sequence that does not pack.
std::vector<uint8_t> noise(size_t n, uint32_t seed) {
  std::vector<uint8_t> v(n);
  uint32_t x = seed * 2654435761u + 1;
  for (auto& b : v) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = static_cast<uint8_t>(x >> 11);
  }
  return v;
}

// An 8-bit PCX picture: run-length rows and a 256-colour palette.
std::vector<uint8_t> pcx(int w, int h, const std::vector<uint8_t>& pixels) {
  dv::ByteWriter out;
  const int bpl = (w + 1) & ~1;
  out.u8(10);
  out.u8(5);
  out.u8(1);
  out.u8(8);
  out.u16(0);
  out.u16(0);
  out.u16(static_cast<uint16_t>(w - 1));
  out.u16(static_cast<uint16_t>(h - 1));
  out.u16(72);
  out.u16(72);
  out.zeros(48);
  out.u8(0);
  out.u8(1);
  out.u16(static_cast<uint16_t>(bpl));
  out.u16(1);
  out.zeros(128 - out.size());
  for (int y = 0; y < h; ++y) {
    std::vector<uint8_t> row(pixels.begin() + y * w, pixels.begin() + (y + 1) * w);
    row.resize(bpl, 0);
    for (int x = 0; x < bpl;) {
      int run = 1;
      while (x + run < bpl && run < 63 && row[x + run] == row[x]) ++run;
      if (run > 1 || row[x] >= 0xC0) out.u8(static_cast<uint8_t>(0xC0 | run));
      out.u8(row[x]);
      x += run;
    }
  }
  out.u8(12);
  for (int i = 0; i < 256; ++i) {
    out.u8(static_cast<uint8_t>(i));
    out.u8(static_cast<uint8_t>(255 - i));
    out.u8(static_cast<uint8_t>((i * 7) & 0xFF));
  }
  return out.buffer();
}

// Broad bands of colour: packs well.
std::vector<uint8_t> banded_picture(int w, int h, int shift) {
  std::vector<uint8_t> px(size_t(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) px[size_t(y) * w + x] = static_cast<uint8_t>(16 + ((x / 8 + y / 8 + shift) % 8) * 16);
  return pcx(w, h, px);
}

// A noisy picture below the run-length marker: stays stored.
std::vector<uint8_t> noisy_picture(int w, int h, uint32_t seed) {
  std::vector<uint8_t> px = noise(size_t(w) * h, seed);
  for (auto& p : px) p &= 0x7F;
  return pcx(w, h, px);
}

// An 8-bit mono RIFF/WAVE sound.
std::vector<uint8_t> wave(const std::vector<uint8_t>& samples) {
  dv::ByteWriter w;
  w.bytes("RIFF", 4);
  w.u32(static_cast<uint32_t>(36 + samples.size()));
  w.bytes("WAVEfmt ", 8);
  w.u32(16);
  w.u16(1);
  w.u16(1);
  w.u32(11025);
  w.u32(11025);
  w.u16(1);
  w.u16(8);
  w.bytes("data", 4);
  w.u32(static_cast<uint32_t>(samples.size()));
  w.bytes(samples.data(), samples.size());
  return w.buffer();
}

dv::ResWriteEntry entry(const std::string& name, std::vector<uint8_t> data, dv::ResWriteEntry::Pack pack) {
  dv::ResWriteEntry e;
  e.name = name;
  e.data = std::move(data);
  e.pack = pack;
  return e;
}

}  // namespace

void add_res_entry(const std::string& archive, dv::ResWriteEntry e) { archives()[archive].push_back(std::move(e)); }

}  // namespace demo

// Own entries first (order 100), written with everything else at 900.
DV_DEMO_STEP(100, "res-entries") {
  using Pack = dv::ResWriteEntry::Pack;
  // A click (noise: stored) and the dice's rattle (one knock repeated at
  // uneven gaps: packed), as loud as the demo's other interface sounds
  // (dvdemo/synth.h): within 48 steps of the middle (-8.5 dBFS).
  std::vector<uint8_t> rattle(4000, 128);
  static const int kKnocks[] = {0, 310, 730, 1080, 1580, 1960, 2660, 3300};
  for (int at : kKnocks)
    for (int i = 0; i < 90; ++i)
      rattle[size_t(at + i)] = static_cast<uint8_t>(128 + ((i / 2) % 2 ? 1 : -1) * 48 * (90 - i) / 90);
  std::vector<uint8_t> click = demo::noise(600, 8010);
  for (uint8_t& b : click) b = static_cast<uint8_t>(128 + (int(b) - 128) * 3 / 8);
  demo::add_res_entry("wave.res", demo::entry("8010.WAV", demo::wave(click), Pack::Stored));
  demo::add_res_entry("wave.res", demo::entry("8070.WAV", demo::wave(rattle), Pack::Lzss));
  demo::add_res_entry("INTRO.RES", demo::entry("INTRO1.PCX", demo::banded_picture(160, 120, 0), Pack::Lzss));
  demo::add_res_entry("INTRO.RES", demo::entry("INTRO2.PCX", demo::noisy_picture(64, 48, 2), Pack::Stored));
  static const char* const kBuiltIn[] = {"UI", "TEXTURES", "FONT", "MAP", "LOWRES", "MEDSTRES", "THINGPCX", "FINALE"};
  uint32_t seed = 10;
  for (const char* stem : kBuiltIn) {
    std::string s = std::string(stem).substr(0, 6);
    demo::add_res_entry(std::string(stem) + ".RES",
                        demo::entry(s + "_P.PCX", demo::banded_picture(64, 48, static_cast<int>(seed)), Pack::Lzss));
    demo::add_res_entry(std::string(stem) + ".RES",
                        demo::entry(s + "_S.PCX", demo::noisy_picture(32, 24, seed), Pack::Stored));
    ++seed;
  }
}

DV_DEMO_STEP(demo::kResArchivesOrder, "res-archives") {
  for (const auto& [name, entries] : demo::archives()) {
    std::vector<uint8_t> bytes;
    std::string why;
    if (!dv::build_res_archive(entries, bytes, &why)) throw std::runtime_error(name + ": " + why);
    w.file("RESFILES/" + name, bytes);
  }
}
