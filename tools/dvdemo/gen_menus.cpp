// Pictures of the shared dialogs, the message panels, the help menu and the
// loading panel: marble frames with a bevelled rim, plain and pressed
// buttons and the two loading swords, drawn here in the game palette's ramps
// (palette.h) and written as loose PCX files under "UI\".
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

using demo::ramp;

using demo::vein;

// A marble frame with a bevelled rim. Dark marble (umber, a gold rim) under
// the light texts of the dialogs and message panels; light marble (cream, a
// stone rim) under the dark texts of the help menu and the save screens.
//
// The dialogs open over the 3D view too, whose palette turns their text
// colour 1 black: the dark marble is drawn in the two colours that palette
// turns light (175 umber to cream, 30 near-black to pale stone), so that a
// dialog reads dark on light there and light on dark on the 2D screens.
Canvas frame(int w, int h, bool dark) {
  Canvas c(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      c.set(x, y,
            dark ? (vein(x, y) > 1 ? demo::grey(30) : ramp(demo::RAMP_MARBLE, 23))
                 : ramp(demo::RAMP_MARBLE, vein(x, y) + 1));
  // Rim: light on the top and left, dark on the bottom and right.
  const int hi = dark ? ramp(demo::RAMP_GOLD, 4) : ramp(demo::RAMP_STONE, 0);
  const int mid = dark ? ramp(demo::RAMP_GOLD, 12) : ramp(demo::RAMP_STONE, 8);
  const int lo = dark ? ramp(demo::RAMP_GOLD, 20) : ramp(demo::RAMP_STONE, 17);
  for (int i = 0; i < 4; ++i) {
    const uint8_t a = static_cast<uint8_t>(i == 3 ? mid : hi), b = static_cast<uint8_t>(i == 3 ? mid : lo);
    c.rect(i, i, w - i, i + 1, a);
    c.rect(i, i, i + 1, h - i, a);
    c.rect(i, h - 1 - i, w - i, h - i, b);
    c.rect(w - 1 - i, i, w - i, h - i, b);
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

// The large frame's foot, where the buttons of the panels drawn on it stand
// (the action menu's Cancel, Act and Done at rows 340..367, the large
// message's at 339, the battle choice's from 322): a ledge of cream marble
// inside the rim, under the action menu's captions, which are bare texts in
// the darkest grey (16 when a button cannot be pressed). A dark gold line
// parts it from the dark marble above; it starts below the last light line
// of the action panels (the court's legend, the rule panel's, to row 340).
constexpr int kLedgeTop = 341;
void button_ledge(Canvas& c) {
  c.rect(4, kLedgeTop, c.w - 4, kLedgeTop + 1, ramp(demo::RAMP_GOLD, 16));
  for (int y = kLedgeTop + 1; y < c.h - 4; ++y)
    for (int x = 4; x < c.w - 4; ++x) c.set(x, y, ramp(demo::RAMP_MARBLE, 1 + (vein(x, y) > 1)));
}

Canvas large_frame() {
  Canvas c = frame(356, 372, true);
  button_ledge(c);
  return c;
}

Canvas button(int w, int h, bool pressed) { return demo::marble_button(w, h, pressed); }

Canvas sword(bool bright) {
  const int w = 265, h = 73;
  Canvas c(w, h);
  const int mid = h / 2;
  // Blade from x 60 to the point at 262, hilt and guard to the left.
  for (int x = 60; x < 262; ++x) {
    const int half = 7 - (x > 230 ? (x - 230) * 7 / 32 : 0);
    for (int y = mid - half; y <= mid + half; ++y)
      c.set(x, y, demo::grey((bright ? 3 : 14) + (y == mid ? 0 : (y < mid ? 2 : 5))));
  }
  c.rect(50, mid - 22, 60, mid + 23, ramp(demo::RAMP_GOLD, bright ? 5 : 16));
  c.rect(8, mid - 4, 50, mid + 5, ramp(demo::RAMP_MARBLE, bright ? 16 : 21));
  c.rect(2, mid - 7, 10, mid + 8, ramp(demo::RAMP_GOLD, bright ? 8 : 18));
  return c;
}

void write(demo::Writer& w, const std::string& name, const Canvas& c) { demo::write_canvas(w, name, c); }

}  // namespace

DV_DEMO_STEP(120, "menu-pictures") {
  write(w, "UI/HELP_SM.PCX", frame(356, 112, true));
  write(w, "UI/HELP_MD.PCX", frame(356, 188, true));
  write(w, "UI/HELP_LG.PCX", large_frame());
  write(w, "UI/INFODLOG.PCX", frame(356, 372, true));
  write(w, "UI/DIALPNL1.PCX", frame(236, 208, false));
  write(w, "UI/INFOBOX.PCX", frame(319, 41, true));
  write(w, "UI/RESURECT.PCX", frame(236, 260, true));
  write(w, "UI/L&S_PANL.PCX", frame(356, 372, false));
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
      {26, "No"},           {84, "Help"},     {85, "Help topics"},  {86, "Quick keys"}, {92, "Realm rules"},
      {93, "Battle rules"}, {115, "More"},    {119, "Resume game"}, {120, "New game"},  {121, "Load game"},
      {122, "Save game"},   {123, "Options"}, {124, "Multiplayer"}, {125, "Help"},      {126, "Quit"},
  };
  for (const auto& t : texts) demo::add_text(t.id, t.text);
}
