// Pictures of the main menu, the options panel and the game icon, drawn
// here in the game palette's ramps (palette.h) and written as loose PCX
// files under "UI\", and the texts of those
// screens, of the quit dialog and of the version panel.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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

// Stone: light, rough blocks with darker joints.
uint8_t stone(int x, int y) {
  const int row = y / 24, bx = (x + (row % 2) * 20) % 40;
  if (y % 24 == 0 || bx == 0) return ramp(demo::RAMP_STONE, 13);
  return ramp(demo::RAMP_STONE, 3 + ((x * 7 + y * 13) % 23 + (x / 5 + y / 3) % 9) % 5);
}

// A field of parchment under texts, with a sunk bevel.
void parchment(Canvas& c, int x0, int y0, int x1, int y1) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) c.set(x, y, ramp(demo::RAMP_PARCHMENT, demo::vein(x, y) > 2 ? 1 : 0));
  c.bevel(x0, y0, x1, y1, ramp(demo::RAMP_STONE, 16), ramp(demo::RAMP_STONE, 0), 2);
}

// A shield with a crown: a blue field, a gold chevron and rim.
void shield(Canvas& c, int cx, int top, int half_w, int height, bool lit) {
  const int k = lit ? 0 : 8;  // shaded: darker steps
  for (int y = 0; y < height; ++y) {
    const int lower = height * 3 / 5;
    const int half = y < lower ? half_w : half_w * (height - y) / (height - lower);
    for (int x = -half; x < half; ++x) {
      const bool rim = y < 2 || x < -half + 2 || x >= half - 2;
      const int ax = x < 0 ? -x : x;
      const bool chevron = std::abs(y - (height / 2 - ax * 2 / 3)) < height / 10 + 1;
      uint8_t col = rim       ? ramp(demo::RAMP_GOLD, 10 + k)
                    : chevron ? ramp(demo::RAMP_GOLD, 2 + k)
                              : ramp(demo::RAMP_BLUE, 12 + k / 2);
      c.set(cx + x, top + y, col);
    }
  }
  // The crown above the shield.
  const int cw = half_w * 3 / 2, ch = std::max(3, height / 6);
  c.rect(cx - cw / 2, top - ch - 1, cx + cw / 2, top - 1, ramp(demo::RAMP_GOLD, 3 + k));
  for (int i = 0; i < 3; ++i) {
    const int px = cx - cw / 2 + i * (cw - 2) / 2;
    c.rect(px, top - ch * 2 - 1, px + std::max(2, cw / 6), top - ch - 1, ramp(demo::RAMP_GOLD, 3 + k));
  }
}

// The tall main panel: stone with a bevelled rim, the realm's arms above a
// parchment field behind the eight entries.
Canvas main_panel() {
  Canvas c(419, 480);
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) c.set(x, y, stone(x, y));
  c.bevel(0, 0, c.w, c.h, ramp(demo::RAMP_STONE, 0), ramp(demo::RAMP_STONE, 18), 4);
  shield(c, 210, 70, 60, 140, true);
  parchment(c, 55, 236, 365, 457);
  return c;
}

Canvas button(int w, int h, bool pressed) { return demo::marble_button(w, h, pressed); }

// The options panel: stone, a parchment title band where the title is
// written (font 13 at (55, 23)) and the parchment page field on the right.
Canvas options_panel() {
  Canvas c(376, 304);
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) c.set(x, y, stone(x, y));
  c.bevel(0, 0, c.w, c.h, ramp(demo::RAMP_STONE, 0), ramp(demo::RAMP_STONE, 18), 3);
  parchment(c, 40, 14, 336, 68);
  parchment(c, 158, 72, 362, 252);
  return c;
}

// The game icon: the realm's arms on a plate of deep red-brown with a gold
// rim, lit (the pointer over it) or shaded. The plate is whole, so that the
// realm map's names scrolling under the icon are hidden by it, not seen in
// pieces between the crown's points.
Canvas game_icon(bool lit) {
  Canvas c(32, 32);
  c.rect(0, 0, 32, 32, ramp(demo::RAMP_PARCHMENT, lit ? 18 : 21));
  c.bevel(0, 0, 32, 32, ramp(demo::RAMP_GOLD, lit ? 4 : 8), ramp(demo::RAMP_GOLD, 16), 1);
  shield(c, 16, 9, 11, 22, lit);
  return c;
}

void write(demo::Writer& w, const std::string& name, const Canvas& c) { demo::write_canvas(w, name, c); }

}  // namespace

DV_DEMO_STEP(121, "front-end-pictures") {
  write(w, "UI/MAINPANL.PCX", main_panel());
  static const int size[8][2] = {{292, 27}, {290, 26}, {288, 26}, {280, 26},
                                 {264, 26}, {237, 26}, {197, 26}, {139, 26}};
  for (int i = 0; i < 8; ++i) write(w, "UI/MM" + std::to_string(i + 1) + ".PCX", button(size[i][0], size[i][1], true));
  write(w, "UI/OPT_PANL.PCX", options_panel());
  for (const char* b : {"C", "X", "F"}) {
    write(w, std::string("UI/OPTBTN") + b + "A.PCX", button(84, 28, false));
    write(w, std::string("UI/OPTBTN") + b + "B.PCX", button(84, 28, true));
  }
  for (int i = 1; i <= 6; ++i) {
    write(w, "UI/OPTBTN" + std::to_string(i) + "A.PCX", button(140, 24, false));
    write(w, "UI/OPTBTN" + std::to_string(i) + "B.PCX", button(140, 24, true));
  }
  write(w, "UI/I_ADSUBA.PCX", button(12, 18, false));
  write(w, "UI/I_ADSUBB.PCX", button(12, 18, true));
  write(w, "UI/GAMEICON.PCX", game_icon(true));
  write(w, "UI/SHDWICON.PCX", game_icon(false));
}

DV_DEMO_STEP(61, "front-end-texts") {
  static const struct {
    int id;
    const char* text;
  } texts[] = {
      // quit dialog, version panel, pause
      {23, "Yes"},
      {27, "Cancel"},
      {30, "Credits"},
      {35, "Do you really want to leave the game?"},
      {36, "PAUSED"},
      {114, "Done"},
      {245, "Cancel"},
      // right-click help of the main menu
      {127, "Main menu"},
      {128, "The main menu lists what you can do now."},
      {129, "Resume game"},
      {130, "Closes the main menu and returns to the game under way."},
      {131, "New game"},
      {132, "Starts a new game: choose a realm and rule it."},
      {133, "Load game"},
      {134, "Loads a saved game."},
      {135, "Save game"},
      {136, "Saves the game under way."},
      {137, "Options"},
      {138, "Sets difficulty, battles, adventures, sound and display."},
      {139, "Multiplayer"},
      {140, "Plays against other people over a network."},
      {141, "Help"},
      {142, "Opens the help topics."},
      {143, "Quit"},
      {144, "Leaves Draventhal."},
      // options panel
      {3300, "Game Options"},
      {3301, "Cancel"},
      {3302, "OK"},
      {3303, "Defaults"},
      {3304, "Realm"},
      {3305, "Battles"},
      {3306, "Adventures"},
      {3307, "Sound"},
      {3308, "Display"},
      {3309, "Quick"},
      {3310, "Rules"},
      {3311, "Beginner"},
      {3312, "Advanced"},
      {3313, "Expert"},
      {3314, "On"},
      {3315, "Off"},
      {3316, "Off"},
      {3317, "Easy"},
      {3318, "Normal"},
      {3319, "Hard"},
      {3320, "Slow"},
      {3321, "Normal"},
      {3322, "Fast"},
      {3323, "Realm options"},
      {3324, "Difficulty"},
      {3325, "Victory at"},
      {3326, "Chances as"},
      {3327, "d20 rolls"},
      {3328, "percent"},
      {3329, "Battle options"},
      {3330, "Opponents"},
      {3331, "Speed"},
      {3332, "Adventure options"},
      {3333, "Difficulty"},
      {3334, "Combat"},
      {3335, "Turn based"},
      {3336, "Real time"},
      {3337, "Combat speed"},
      {3338, "Targeting"},
      {3339, "Manual"},
      {3340, "Automatic"},
      {3341, "Sound options"},
      {3342, "Voices"},
      {3343, "Music"},
      {3344, "Effects"},
      {3345, "Ambience"},
      {3346, "Off"},
      {3347, "On"},
      {3348, "Display options"},
      {3349, "View size"},
      {3350, "Auto detail"},
      {3351, "Full"},
      {3352, "screen"},
      {3353, "Full"},
      {3354, "Largest"},
      {3355, "Large"},
      {3356, "Medium"},
      {3357, "Small"},
      {3358, "Smallest"},
      {3359, "Quick settings"},
  };
  for (const auto& t : texts) demo::add_text(t.id, t.text);
}
