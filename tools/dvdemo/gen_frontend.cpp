// Pictures of the main menu, the options panel and the game icon, drawn
// here and written as loose PCX files under "UI\", and the texts of those
// screens, of the quit dialog and of the version panel.
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "dvdemo/canvas.h"
#include "dvdemo/demo.h"
#include "dvdemo/res_archives.h"
#include "host/host.h"

namespace {

using demo::Canvas;



// Stone: rough blocks in the tones 120..151 with darker joints.
uint8_t stone(int x, int y) {
  const int row = y / 24, bx = (x + (row % 2) * 20) % 40;
  if (y % 24 == 0 || bx == 0) return 70;
  return static_cast<uint8_t>(120 + ((x * 7 + y * 13) % 23 + (x / 5 + y / 3) % 9) % 32);
}

// The tall main panel: stone with a bevelled rim and a darker field behind
// the eight buttons.
Canvas main_panel() {
  Canvas c(419, 480);
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) c.set(x, y, stone(x, y));
  c.bevel(0, 0, c.w, c.h, 220, 50, 4);
  // A crest above the buttons.
  for (int y = 40; y < 200; ++y)
    for (int x = 130; x < 290; ++x) {
      const int dx = x - 210, dy = y - 110;
      if (dx * dx * 4 + dy * dy * 3 < 70 * 70 * 3) c.set(x, y, static_cast<uint8_t>(dy < 0 ? 200 : 180));
    }
  c.rect(55, 236, 365, 457, 90);
  c.bevel(55, 236, 365, 457, 60, 190, 2);
  return c;
}

Canvas button(int w, int h, bool pressed) {
  Canvas c(w, h);
  c.rect(0, 0, w, h, pressed ? 120 : 100);
  c.bevel(0, 0, w, h, pressed ? 70 : 200, pressed ? 200 : 50, 2);
  return c;
}

Canvas options_panel() {
  Canvas c(376, 304);
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) c.set(x, y, stone(x, y));
  c.bevel(0, 0, c.w, c.h, 220, 50, 3);
  // The page field on the right and the title band.
  c.rect(158, 72, 362, 252, 95);
  c.bevel(158, 72, 362, 252, 60, 190, 2);
  c.rect(40, 12, 336, 40, 105);
  return c;
}

// The game icon: a shield with a crown, lit (the pointer over it) or shaded.
Canvas icon(bool lit) {
  Canvas c(32, 32);
  for (int y = 2; y < 30; ++y) {
    const int half = y < 18 ? 13 : 13 - (y - 18);
    for (int x = 16 - half; x < 16 + half; ++x) c.set(x, y, static_cast<uint8_t>(lit ? 210 : 110));
  }
  c.rect(10, 6, 22, 10, lit ? 250 : 150);
  for (int i = 0; i < 3; ++i) c.rect(10 + i * 5, 3, 12 + i * 5, 6, lit ? 250 : 150);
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
  write(w, "UI/GAMEICON.PCX", icon(true));
  write(w, "UI/SHDWICON.PCX", icon(false));
}

DV_DEMO_STEP(61, "front-end-texts") {
  static const struct {
    int id;
    const char* text;
  } texts[] = {
      // quit dialog, version panel, pause
      {21, "Draventhal"},
      {23, "Yes"},
      {27, "Cancel"},
      {30, "Credits"},
      {35, "Do you really want to leave the game?"},
      {36, "PAUSED"},
      {114, "Done"},
      {245, "OK"},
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
      {3311, "Basic"},
      {3312, "Standard"},
      {3313, "Advanced"},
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
