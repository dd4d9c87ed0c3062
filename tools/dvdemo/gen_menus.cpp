// Pictures of the shared dialogs, the message panels, the help menu and the
// loading panel: marble frames with a bevelled rim, plain and pressed
// buttons and the two loading swords, drawn here and written as loose PCX
// files under "UI\". Colours are palette indices of the game's palette.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "dvdemo/canvas.h"
#include "dvdemo/demo.h"
#include "dvdemo/res_archives.h"
#include "host/host.h"

namespace {

using demo::Canvas;



// Marble: soft veins from a few integer waves, in the tones 150..181.
uint8_t marble(int x, int y) {
  int v = (x * 3 + y * 5) % 37 + ((x / 7) ^ (y / 5)) % 11 + ((x + 2 * y) / 13) % 5;
  return static_cast<uint8_t>(150 + v % 32);
}

Canvas frame(int w, int h) {
  Canvas c(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) c.set(x, y, marble(x, y));
  // Rim: light on the top and left, dark on the bottom and right.
  for (int i = 0; i < 3; ++i) {
    c.rect(i, i, w - i, i + 1, static_cast<uint8_t>(230 - i * 10));
    c.rect(i, i, i + 1, h - i, static_cast<uint8_t>(230 - i * 10));
    c.rect(i, h - 1 - i, w - i, h - i, static_cast<uint8_t>(60 + i * 10));
    c.rect(w - 1 - i, i, w - i, h - i, static_cast<uint8_t>(60 + i * 10));
  }
  // Rounded corners stay transparent (colour 0).
  for (int k = 0; k < 3; ++k)
    for (int j = 0; j < 3 - k; ++j) {
      c.set(j, k, 0);
      c.set(w - 1 - j, k, 0);
      c.set(j, h - 1 - k, 0);
      c.set(w - 1 - j, h - 1 - k, 0);
    }
  return c;
}

Canvas button(int w, int h, bool pressed) {
  Canvas c(w, h);
  const uint8_t face = pressed ? 120 : 100;
  c.rect(0, 0, w, h, face);
  const uint8_t hi = pressed ? 70 : 200, lo = pressed ? 200 : 50;
  c.rect(0, 0, w, 2, hi);
  c.rect(0, 0, 2, h, hi);
  c.rect(0, h - 2, w, h, lo);
  c.rect(w - 2, 0, w, h, lo);
  return c;
}

Canvas sword(bool bright) {
  const int w = 265, h = 73;
  Canvas c(w, h);
  const int mid = h / 2;
  // Blade from x 60 to the point at 262, hilt and guard to the left.
  for (int x = 60; x < 262; ++x) {
    const int half = 7 - (x > 230 ? (x - 230) * 7 / 32 : 0);
    for (int y = mid - half; y <= mid + half; ++y)
      c.set(x, y, static_cast<uint8_t>((bright ? 220 : 90) + (y == mid ? 20 : 0)));
  }
  c.rect(50, mid - 22, 60, mid + 23, bright ? 200 : 70);
  c.rect(8, mid - 4, 50, mid + 5, bright ? 140 : 40);
  c.rect(2, mid - 7, 10, mid + 8, bright ? 210 : 80);
  return c;
}

void write(demo::Writer& w, const std::string& name, const Canvas& c) { demo::write_canvas(w, name, c); }

}  // namespace

DV_DEMO_STEP(120, "menu-pictures") {
  write(w, "UI/HELP_SM.PCX", frame(356, 112));
  write(w, "UI/HELP_MD.PCX", frame(356, 188));
  write(w, "UI/HELP_LG.PCX", frame(356, 372));
  write(w, "UI/DIALPNL1.PCX", frame(236, 208));
  write(w, "UI/INFOBOX.PCX", frame(319, 41));
  write(w, "UI/L&S_PANL.PCX", frame(356, 372));
  write(w, "UI/HLPBTNAA.PCX", button(100, 28, false));
  write(w, "UI/HLPBTNAB.PCX", button(100, 28, true));
  write(w, "UI/HLPBTNCB.PCX", button(84, 28, true));
  write(w, "UI/SWORDD.PCX", sword(false));
  write(w, "UI/SWORDB.PCX", sword(true));
}

// Texts of the help menu, the main menu, the shared dialogs and the message
// panels.
DV_DEMO_STEP(60, "menu-texts") {
  static const struct {
    int id;
    const char* text;
  } texts[] = {
      {26, "No"},           {84, "Help"},         {85, "Help topics"},  {86, "Quick keys"},
      {92, "Realm rules"},  {93, "Battle rules"}, {115, "More"},        {119, "Resume game"},
      {120, "New game"},    {121, "Load game"},   {122, "Save game"},   {123, "Options"},
      {124, "Multiplayer"}, {125, "Help"},        {126, "Quit"},
  };
  for (const auto& t : texts) demo::add_text(t.id, t.text);
}
