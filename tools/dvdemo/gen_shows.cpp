// The full-screen shows: the opening's title picture (under "intropal", the
// movie's own palette), the battle intro (a charge across a plain at dusk)
// and the adventure intro (a lantern carried down a vaulted passage) with
// their title pictures, the villain Velkor's three cut scenes (a hooded
// figure over a brazier, under the tinted palettes "velkor2".."velkor4") and
// their story texts, the story panel, the credit pages, the keep-playing
// screen and the credits panel's texts. The movies are short FLC files of
// 480 x 360, shown at (80, 60).
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "dvdemo/canvas.h"
#include "dvdemo/demo.h"
#include "dvdemo/palette.h"
#include "dvdemo/res_archives.h"
#include "gamestate/arrival.h"
#include "gamestate/records.h"
#include "gamestate/savegame.h"
#include "gamestate/world.h"
#include "host/host.h"
#include "realm/ai_tables.h"
#include "platform/flc_writer.h"

namespace {

using demo::Canvas;
using demo::ramp;

constexpr int MW = 480;
constexpr int MH = 360;

int tri(int x, int period, int amp) {
  const int t = ((x % period) + period) % period;
  const int half = period / 2;
  return (t < half ? t : period - t) * amp / half;
}

void disc(Canvas& c, int cx, int cy, int r, uint8_t col) {
  for (int y = cy - r; y <= cy + r; ++y)
    for (int x = cx - r; x <= cx + r; ++x)
      if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) c.set(x, y, col);
}

// Writes a line of text centred on cx with its baseline at y, in DejaVu
// Serif Bold at ppem pixels: the ink where a glyph covers most of a pixel,
// ringed by the rim colour so that it reads over any ground.
void caption(Canvas& c, const std::string& text, int cx, int y, int ppem, uint8_t ink, uint8_t rim) {
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&lib)) throw std::runtime_error("FreeType does not start");
  if (FT_New_Face(lib, "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf", 0, &face)) {
    FT_Done_FreeType(lib);
    throw std::runtime_error("cannot open DejaVuSerif-Bold.ttf");
  }
  FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(ppem));
  Canvas mask(c.w, c.h, 0);
  for (int pass = 0; pass < 2; ++pass) {
    int width = 0, pen = 0;
    for (unsigned char ch : text) {
      if (FT_Load_Char(face, ch, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT)) continue;
      const FT_GlyphSlot g = face->glyph;
      if (pass == 1) {
        const int x0 = cx + pen + g->bitmap_left, y0 = y - g->bitmap_top;
        for (int r = 0; r < static_cast<int>(g->bitmap.rows); ++r)
          for (int k = 0; k < static_cast<int>(g->bitmap.width); ++k)
            if (g->bitmap.buffer[r * g->bitmap.pitch + k] >= 110) mask.set(x0 + k, y0 + r, 1);
      }
      pen += static_cast<int>((g->advance.x + 32) >> 6);
      width = pen;
    }
    if (pass == 0) cx -= width / 2;
  }
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  auto on = [&](int x, int y) { return x >= 0 && y >= 0 && x < c.w && y < c.h && mask.px[static_cast<size_t>(y) * c.w + x]; };
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) {
      if (on(x, y)) {
        c.set(x, y, ink);
        continue;
      }
      bool near = false;
      for (int dy = -2; dy <= 2 && !near; ++dy)
        for (int dx = -2; dx <= 2 && !near; ++dx) near = dx * dx + dy * dy <= 5 && on(x + dx, y + dy);
      if (near) c.set(x, y, rim);
    }
}

// ---- the battle intro ----

// A soldier: a body, a head, a spear and a shield in his realm's ramp.
void soldier(Canvas& c, int x, int base, int ramp_id, bool facing_right, int stride) {
  const uint8_t dark = ramp(demo::RAMP_STONE, 20), skin = ramp(demo::RAMP_PARCHMENT, 4);
  c.rect(x - 3, base - 22, x + 4, base - 8, ramp(ramp_id, 8));
  c.rect(x - 2 + stride, base - 8, x + stride, base, dark);
  c.rect(x + 1 - stride, base - 8, x + 3 - stride, base, dark);
  disc(c, x, base - 26, 3, skin);
  const int dir = facing_right ? 1 : -1;
  for (int k = 0; k < 26; ++k) c.set(x + dir * (2 + k * 2 / 3), base - 18 - k / 2, ramp(demo::RAMP_STONE, 4));
  c.rect(facing_right ? x - 6 : x + 3, base - 20, facing_right ? x - 3 : x + 6, base - 10, ramp(ramp_id, 3));
}

void battle_frame(Canvas& c, int k) {
  for (int y = 0; y < MH; ++y) c.rect(0, y, MW, y + 1, ramp(demo::RAMP_RED, 20 - std::min(20, y / 9)));
  disc(c, 360, 120, 28, ramp(demo::RAMP_GOLD, 2));
  for (int x = 0; x < MW; ++x)
    for (int y = 200 + tri(x, 160, 24); y < MH; ++y) c.set(x, y, ramp(demo::RAMP_GREEN, 14 + std::min(9, (y - 200) / 18)));
  // Two lines of soldiers close in, then meet in the middle.
  const int gap = std::max(0, 200 - k * 5);
  for (int row = 0; row < 3; ++row) {
    const int base = 260 + row * 30;
    for (int i = 0; i < 6; ++i) {
      const int stride = (k + i) % 4 < 2 ? 2 : -2;
      soldier(c, 240 - gap / 2 - 20 - i * 18 - row * 6, base, demo::RAMP_BLUE, true, stride);
      soldier(c, 240 + gap / 2 + 20 + i * 18 + row * 6, base, demo::RAMP_RED, false, -stride);
    }
  }
  // The clash: sparks where the lines meet.
  if (gap == 0)
    for (int s = 0; s < 12; ++s) c.set(230 + (s * 37 + k * 11) % 24, 230 + (s * 53 + k * 7) % 80, 255);
}

// ---- the adventure intro ----

void adventure_frame(Canvas& c, int k) {
  c.rect(0, 0, MW, MH, ramp(demo::RAMP_STONE, 23));
  // The vault: arches receding to a dark end, lit by the lantern's glow.
  const int glow_x = 240, glow_y = 250 - (k % 6 < 3 ? 0 : 1);
  for (int a = 5; a >= 0; --a) {
    const int half = 40 + a * 36, top = 170 - a * 26, bottom = 250 + a * 20;
    const int light = std::clamp(22 - (5 - a) * 3 - (k / 6), 6, 22);
    c.rect(MW / 2 - half, top, MW / 2 + half, bottom, ramp(demo::RAMP_STONE, light));
    c.rect(MW / 2 - half + 10, top + 12, MW / 2 + half - 10, bottom, ramp(demo::RAMP_STONE, 23));
  }
  // The lantern bearer walks in from the near end.
  const int scale = std::max(8, 60 - k);
  const int bx = glow_x, by = glow_y + scale;
  c.rect(bx - scale / 4, by - scale, bx + scale / 4, by, ramp(demo::RAMP_PURPLE, 18));
  disc(c, bx, by - scale - scale / 6, std::max(2, scale / 6), ramp(demo::RAMP_PURPLE, 20));
  disc(c, bx + scale / 3, by - scale / 2, std::max(2, scale / 10), ramp(demo::RAMP_GOLD, 1));
}

// ---- the cut scenes ----

// Velkor: a hooded figure behind a brazier whose flames flicker; his eyes
// open as the scene goes on. The scene number shifts the pose.
void velkor_frame(Canvas& c, int k, int scene) {
  for (int y = 0; y < MH; ++y) c.rect(0, y, MW, y + 1, ramp(demo::RAMP_PURPLE, 23 - std::min(8, y / 40)));
  // The hood and cloak.
  const int cx = 240 + (scene - 2) * 40;
  for (int y = 60; y < 300; ++y) {
    const int half = 30 + (y - 60) * 90 / 240;
    c.rect(cx - half, y, cx + half, y + 1, ramp(demo::RAMP_STONE, 22));
  }
  disc(c, cx, 110, 36, ramp(demo::RAMP_STONE, 23));
  if (k > 8) {
    const uint8_t eye = ramp(scene == 3 ? demo::RAMP_GREEN : demo::RAMP_RED, std::max(0, 12 - (k - 8)));
    c.rect(cx - 16, 106, cx - 6, 110, eye);
    c.rect(cx + 6, 106, cx + 16, 110, eye);
  }
  // The brazier and its fire.
  c.rect(cx - 50, 300, cx + 50, 320, ramp(demo::RAMP_STONE, 12));
  c.rect(cx - 8, 320, cx + 8, MH, ramp(demo::RAMP_STONE, 16));
  for (int f = 0; f < 9; ++f) {
    const int h = 30 + tri(k * 7 + f * 13, 22, 26);
    const int fx = cx - 40 + f * 10;
    for (int y = 0; y < h; ++y) c.rect(fx - 3 + y / 12, 300 - y, fx + 4 - y / 12, 301 - y, ramp(demo::RAMP_GOLD, y * 12 / std::max(1, h)));
  }
}

std::vector<uint8_t> make_movie(int frames, int speed_ms, const demo::Palette& pal,
                                void (*draw)(Canvas&, int, int), int arg) {
  dv::FlcWriter flc(MW, MH, speed_ms);
  Canvas c(MW, MH);
  for (int k = 0; k < frames; ++k) {
    draw(c, k, arg);
    flc.add_frame(c.px, dv::FlcEncoding::Smallest, k == 0 ? pal.data() : nullptr);
  }
  return flc.finish();
}

void write_pcx(demo::Writer& w, const std::string& name, const Canvas& c, const demo::Palette& pal) {
  w.file(name, "", 0);
  if (!host::write_pcx8(w.path(name), c.px.data(), c.w, c.h, c.w, pal.data()))
    throw std::runtime_error("cannot write " + name);
}

// The movie palette as the intro movie step wrote it.
demo::Palette read_col(demo::Writer& w, const std::string& name) {
  std::ifstream f(w.path(name), std::ios::binary);
  const std::vector<uint8_t> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  demo::Palette p{};
  for (int i = 0; i < 256 && 8 + i * 3 + 2 < static_cast<int>(b.size()); ++i)
    p[i] = {b[8 + i * 3], b[9 + i * 3], b[10 + i * 3]};
  return p;
}

// A 640 x 480 title picture: a movie's frame blown up 4:3 inside a frame of
// stone, with a band at the foot for the game's texts.
Canvas title_picture(void (*draw)(Canvas&, int, int), int k, int arg, uint8_t frame_colour) {
  Canvas small(MW, MH), big(640, 480, frame_colour);
  draw(small, k, arg);
  for (int y = 0; y < 420; ++y)
    for (int x = 0; x < 600; ++x) big.set(20 + x, 20 + y, small.px[(y * MH / 420) * MW + x * MW / 600]);
  big.bevel(16, 16, 624, 444, ramp(demo::RAMP_STONE, 2), ramp(demo::RAMP_STONE, 20), 4);
  return big;
}

}  // namespace

DV_DEMO_STEP(41, "shows") {
  const demo::Palette game = demo::game_palette();
  // The opening's title picture: the sunrise over the ridge at its brightest,
  // drawn in the movie's colours, with a gold crest at the top.
  {
    const demo::Palette intro = read_col(w, "graphics/intropal.col");
    Canvas c(640, 480);
    for (int y = 0; y < 480; ++y) c.rect(0, y, 640, y + 1, static_cast<uint8_t>(16 + std::min(63, 24 + y * 40 / 480)));
    disc(c, 400, 250, 60, 80);
    for (int x = 0; x < 640; ++x) {
      for (int y = 300 + tri(x + 37, 240, 50) + tri(x, 67, 12); y < 480; ++y)
        c.set(x, y, static_cast<uint8_t>(112 + std::min(15, (y - 280) / 14)));
      for (int y = 370 + tri(x + 90, 300, 60); y < 480; ++y) c.set(x, y, static_cast<uint8_t>(128 + std::min(15, (y - 340) / 10)));
    }
    // The crest: a shield with a rising sun, framed.
    c.rect(270, 40, 370, 150, 250);
    c.rect(276, 46, 364, 144, static_cast<uint8_t>(16 + 10));
    disc(c, 320, 110, 22, 84);
    c.rect(276, 110, 364, 144, static_cast<uint8_t>(128 + 8));
    for (int i = 0; i < 6; ++i) c.rect(0, i, 640, i + 1, 250), c.rect(0, 479 - i, 640, 480 - i, 250);
    write_pcx(w, "intro/introscr.pcx", c, intro);
  }
  // The battle and adventure intros.
  auto battle = [](Canvas& c, int k, int) { battle_frame(c, k); };
  auto adventure = [](Canvas& c, int k, int) { adventure_frame(c, k); };
  auto velkor = [](Canvas& c, int k, int scene) { velkor_frame(c, k, scene); };
  w.file("intro/hbattle.flc", make_movie(52, 165, game, battle, 0));
  write_pcx(w, "intro/hbtlscr1.pcx", title_picture(battle, 51, 0, ramp(demo::RAMP_STONE, 14)), game);
  w.file("intro/advture.flc", make_movie(60, 165, game, adventure, 0));
  write_pcx(w, "intro/advscrn1.pcx", title_picture(adventure, 10, 0, ramp(demo::RAMP_STONE, 14)), game);
  // The cut scenes, each drawn in the layout its tinted palette keeps.
  const char* pals[3] = {"graphics/velkor2.col", "graphics/velkor3.col", "graphics/velkor4.col"};
  for (int s = 1; s <= 3; ++s)
    w.file("intro/velkor" + std::to_string(s + 1) + ".flc", make_movie(40, 110, read_col(w, pals[s - 1]), velkor, s));

  // The story panel: parchment with a dark border. The story's font is
  // light, so it stands on a dark field; the prompt at the foot is dark, on
  // the parchment.
  {
    Canvas c(440, 300, ramp(demo::RAMP_PARCHMENT, 2));
    for (int y = 0; y < 300; ++y)
      for (int x = 0; x < 440; ++x)
        if (demo::vein(x, y) == 3) c.set(x, y, ramp(demo::RAMP_PARCHMENT, 4));
    c.rect(30, 30, 410, 262, ramp(demo::RAMP_STONE, 23));
    c.bevel(30, 30, 410, 262, ramp(demo::RAMP_PARCHMENT, 16), ramp(demo::RAMP_PARCHMENT, 8), 3);
    c.bevel(0, 0, 440, 300, ramp(demo::RAMP_PARCHMENT, 12), ramp(demo::RAMP_PARCHMENT, 20), 6);
    demo::write_canvas(w, "UI/hntpanl1.pcx", c);
  }
  demo::write_canvas(w, "UI/Okaybtn.pcx", demo::marble_button(84, 28, false));

  // The credit pages: a dark hall with a banner at each side.
  for (int p = 1; p <= 3; ++p) {
    Canvas c(640, 480, ramp(demo::RAMP_STONE, 22));
    const int r = p == 1 ? demo::RAMP_BLUE : p == 2 ? demo::RAMP_RED : demo::RAMP_GREEN;
    for (int side = 0; side < 2; ++side) {
      const int x0 = side ? 580 : 20;
      c.rect(x0, 20, x0 + 40, 420, ramp(r, 10));
      for (int y = 420; y < 440; ++y) c.rect(x0 + (y - 420), y, x0 + 40 - (y - 420), y + 1, ramp(r, 10));
    }
    c.rect(70, 60, 570, 440, ramp(demo::RAMP_PARCHMENT, 3));
    c.bevel(70, 60, 570, 440, ramp(demo::RAMP_PARCHMENT, 10), ramp(demo::RAMP_PARCHMENT, 18), 4);
    c.rect(40, 446, 600, 474, ramp(demo::RAMP_STONE, 12));
    demo::write_canvas(w, "intro/credit0" + std::to_string(p) + ".pcx", c);
  }
  // The keep-playing screen: a golden crown above the realm at dawn, the
  // night sky still deep blue behind it, with the victory's words.
  {
    Canvas c(640, 480);
    for (int y = 0; y < 480; ++y)
      c.rect(0, y, 640, y + 1,
             y < 220   ? ramp(demo::RAMP_BLUE, std::min(20, 22 - y / 30))
             : y < 300 ? ramp(demo::RAMP_PURPLE, 16 - (y - 220) / 8)
                       : ramp(demo::RAMP_GOLD, std::max(2, 12 - (y - 300) / 6)));
    for (int x = 0; x < 640; ++x)
      for (int y = 360 + tri(x, 220, 40); y < 480; ++y) c.set(x, y, ramp(demo::RAMP_GREEN, 12 + std::min(11, (y - 340) / 12)));
    // The crown: a band with five points, each with a ruby, all rimmed dark
    // so that the gold stands out.
    for (int rim = 1; rim >= 0; --rim) {
      const uint8_t col = rim ? ramp(demo::RAMP_GOLD, 20) : ramp(demo::RAMP_GOLD, 6);
      const int e = rim ? 4 : 0;
      c.rect(240 - e, 140 - e, 400 + e, 220 + e, col);
      for (int t = 0; t < 5; ++t) {
        const int cx = 256 + t * 32;
        for (int y = 0; y < 52; ++y) {
          const int hw = y / 4 + 2 + e;
          c.rect(cx - hw, 88 + y - e, cx + hw, 89 + y, col);
        }
      }
    }
    for (int t = 0; t < 5; ++t) disc(c, 256 + t * 32, 92, 5, ramp(demo::RAMP_RED, 4));
    c.rect(240, 172, 400, 186, ramp(demo::RAMP_BLUE, 8));
    for (int k = 0; k < 4; ++k) disc(c, 268 + k * 35, 179, 4, ramp(demo::RAMP_RED, 4));
    // The words: the victory over the night sky, what it means over the
    // hills.
    const uint8_t dark = ramp(demo::RAMP_STONE, 22);
    caption(c, "Victory", 320, 62, 44, ramp(demo::RAMP_GOLD, 4), dark);
    caption(c, "Your realm stands first among all the lands.", 320, 428, 22, ramp(demo::RAMP_PARCHMENT, 1), dark);
    caption(c, "Rule on for as long as you will.", 320, 460, 22, ramp(demo::RAMP_PARCHMENT, 1), dark);
    demo::write_canvas(w, "graphics/keepplay.pcx", c);
  }

  // Velkor's stories. The story panel draws them as they stand, from 50
  // pixels inside its corner: each file breaks its own lines to end inside
  // the panel's dark field.
  w.text("TEXT/velkor1.txt",
         "Far to the north, where the snow\n"
         "never melts, the old watchtowers have\n"
         "gone dark. Travellers speak of a\n"
         "sorcerer named Velkor who gathers the\n"
         "lost and the desperate beneath his\n"
         "black banner.\n"
         "\n"
         "He sends no envoy, asks no tribute.\n"
         "He only waits, and his army grows.\n");
  w.text("TEXT/velkor2.txt",
         "Velkor has crossed the frozen passes.\n"
         "Three border villages burned in a\n"
         "single night, and their people were\n"
         "seen marching south with him, silent\n"
         "and unblinking.\n"
         "\n"
         "The realms quarrel over their borders\n"
         "while the sorcerer counts their\n"
         "soldiers as his own.\n");
  w.text("TEXT/velkor3.txt",
         "The brazier on Velkor's tower burns\n"
         "green now. His heralds ride to every\n"
         "court with a single word: kneel.\n"
         "\n"
         "Only a realm strong enough to stand\n"
         "alone can face him. The time for half\n"
         "measures has passed.\n");

  // The credit pages' titles and labels, and the credits panel.
  demo::add_text(4545, "The Draventhal Project");
  demo::add_text(4546, "The Guild of the Open Road");
  demo::add_text(4547, "With Thanks to the Lantern Keepers");
  const char* const page1[13] = {"Design",          "Realm Map",       "Domain Turns",   "3D Scenes",
                                 "Battles",         "Adventures",      "Items and Lore", "Sound",
                                 "Network Play",    "Menus and Texts", "Tools",          "Testing",
                                 "The Demo World"};
  const char* const page2[10] = {"The Cartographers", "The Stonemasons", "The Scribes",  "The Heralds",
                                 "The Quartermasters", "The Lamplighters", "The Riders", "The Ferrymen",
                                 "The Bellringers",  "The Glassblowers"};
  // Page 3's names stand in two columns centred at x 170 and 470, on a
  // parchment from x 70 to 570: each fits in 190 pixels.
  const char* const page3[15] = {"All who report faults",     "Every reader of the code",
                                 "The keepers of the tools",  "The free library makers",
                                 "The testers of long games", "The painters of pictures",
                                 "The mappers of the realms", "The tellers of the tales",
                                 "The counters of coins",     "The network tamers",
                                 "The clock watchers",        "The save menders",
                                 "The palette keepers",       "The project's friends",
                                 "And you, who played"};
  for (int i = 0; i < 13; ++i) demo::add_text(7700 + i, page1[i]);
  for (int i = 0; i < 10; ++i) demo::add_text(7713 + i, page2[i]);
  for (int i = 0; i < 15; ++i) demo::add_text(7723 + i, page3[i]);
  demo::add_text(7740,
                 "The Draventhal Project thanks everyone who carried a lantern down these long passages: the guilds "
                 "below built the realms, the battles and the roads between them, and kept faith with the game through "
                 "every long night.");
  const char* const panel[11] = {"The Guild of Cartographers", "The Guild of Stonemasons", "The Guild of Scribes",
                                 "The Guild of Heralds",       "The Guild of Quartermasters", "The Guild of Lamplighters",
                                 "The Guild of Riders",        "The Guild of Ferrymen",    "The Guild of Bellringers",
                                 "The Guild of Glassblowers",  "The Draventhal Project"};
  for (int i = 0; i < 11; ++i) demo::add_text(7741 + i, panel[i]);
}

// The victory and defeat panels of the battles and the realm map: a banner
// of gold (victory) or of dark red (defeat) on stone, with their buttons.
DV_DEMO_STEP(42, "end-panels") {
  for (int victory = 0; victory < 2; ++victory) {
    const int r = victory ? demo::RAMP_GOLD : demo::RAMP_RED;
    Canvas c(340, 388, ramp(demo::RAMP_STONE, 18));
    for (int y = 0; y < 388; ++y)
      for (int x = 0; x < 340; ++x)
        if (demo::vein(x, y) >= 2) c.set(x, y, ramp(demo::RAMP_STONE, 17));
    c.bevel(0, 0, 340, 388, ramp(demo::RAMP_STONE, 8), ramp(demo::RAMP_STONE, 23), 5);
    // The title band and the body's parchment.
    c.rect(20, 12, 320, 52, ramp(r, victory ? 4 : 12));
    c.bevel(20, 12, 320, 52, ramp(r, 2), ramp(r, 18), 2);
    // The body's field is dark: the panel's body font is light.
    c.rect(24, 70, 316, 336, ramp(demo::RAMP_STONE, 23));
    c.bevel(24, 70, 316, 336, ramp(demo::RAMP_STONE, 12), ramp(demo::RAMP_STONE, 6), 3);
    // A broken (defeat) or whole (victory) sword across the parchment's foot.
    for (int x = 80; x < 260; ++x)
      if (victory || x < 160 || x > 176) c.rect(x, 300, x + 1, 306, ramp(demo::RAMP_STONE, 6));
    c.rect(150, 292, 156, 314, ramp(demo::RAMP_GOLD, 8));
    const std::string stem = victory ? "UI/VCT" : "UI/DFT";
    demo::write_canvas(w, stem + "PANL1.PCX", c);
    for (int pressed = 0; pressed < 2; ++pressed)
      demo::write_canvas(w, stem + (pressed ? "BTNXB.PCX" : "BTNXA.PCX"), demo::marble_button(84, 28, pressed != 0));
  }
}

// Two prepared games for the end of a game, listed after "DEMO": in
// "ENDWON" the home realm (1) holds enough of the land that its score passes
// the victory score at this turn's end; in "ENDLOST" its last provinces have
// passed to its neighbours, and the realm falls at the next count.
DV_DEMO_STEP(122, "end-games") {
  auto base = [] {
    LoadInitialGame();
    ResetSavedTurnWords();
    InitRealmAIRecords();
    HomeRealm = 1;
    ActingRealm = 1;
    iTurn = 0;
    ActionTurn = 1;
  };
  auto provinces_of = [](int r) {
    int n = 0;
    for (int p = 1; p <= LAST_PROVINCE; ++p) n += static_cast<int>(province[p].owner()) == r;
    return n;
  };
  // Won: the other realms' provinces pass to realm 1, each realm keeping
  // its last one (no realm falls with the victory), until the score is
  // well past the victory score.
  base();
  for (int p = 1; p <= LAST_PROVINCE && RealmScore(1) <= 330; ++p) {
    const int o = static_cast<int>(province[p].owner());
    if (o <= 1 || o == 23 || provinces_of(o) <= 1) continue;
    province[p].set_owner(1);
  }
  if (RealmScore(1) <= 300) throw std::runtime_error("ENDWON: the home realm's score stays at the victory score");
  std::vector<uint8_t> bytes;
  WriteSavedGame(bytes);
  w.file("SaveGame/ENDWON.SAV", bytes);
  // Lost: realm 1's provinces pass to the realm that owns the most provinces
  // around them (realm 2 when none does).
  base();
  int heir = 2, best = 0;
  for (int r = 2; r < 35; ++r)
    if (r != 23 && provinces_of(r) > best) best = provinces_of(r), heir = r;
  for (int p = 1; p <= LAST_PROVINCE; ++p)
    if (static_cast<int>(province[p].owner()) == 1) province[p].set_owner(static_cast<uint32_t>(heir));
  bytes.clear();
  WriteSavedGame(bytes);
  w.file("SaveGame/ENDLOST.SAV", bytes);
}
