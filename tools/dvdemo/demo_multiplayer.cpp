// The network game's screens in the demo installation:
//   UI/MLT_ENV.PCX    the connection menu: a parchment leaf in a gold frame
//   UI/MLT_PNL4.PCX   the name, session and hosting screens: the same leaf,
//                     taller, with a pale strip for the typed name
//   UI/HST_PNL1.PCX   the master's game set-up: parchment with four dark
//                     plates for the headings
//   UI/CHATPNL2.PCX   the roster of the realm choice
//   UI/MLTBTNCA/CB, MLTBTNXA/XB, MLTBTNBA/BB, HSTBTN2A/2B  their buttons
// and every text of these screens. No "drave.url" is written: the web-page
// row of the connection menu shows its notice and opens no browser.
#include <string>

#include "dvdemo/canvas.h"
#include "dvdemo/demo.h"
#include "dvdemo/palette.h"
#include "dvdemo/res_archives.h"

namespace {

using demo::Canvas;
using demo::ramp;

// A parchment leaf with veins, a gold frame and a dark inner line.
Canvas leaf(int w, int h) {
  Canvas c(w, h, ramp(demo::RAMP_PARCHMENT, 1));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (demo::vein(x, y) > 2) c.set(x, y, ramp(demo::RAMP_PARCHMENT, 3));
  c.bevel(0, 0, w, h, ramp(demo::RAMP_GOLD, 4), ramp(demo::RAMP_PARCHMENT, 17), 4);
  c.bevel(7, 7, w - 7, h - 7, ramp(demo::RAMP_PARCHMENT, 12), ramp(demo::RAMP_PARCHMENT, 6), 1);
  return c;
}

// A sunk pale strip (typed lines) and a rule under a title.
void strip(Canvas& c, int x0, int y0, int x1, int y1) {
  c.rect(x0, y0, x1, y1, ramp(demo::RAMP_MARBLE, 0));
  c.bevel(x0, y0, x1, y1, ramp(demo::RAMP_PARCHMENT, 17), ramp(demo::RAMP_PARCHMENT, 4), 1);
}
void rule(Canvas& c, int x0, int x1, int y) { c.rect(x0, y, x1, y + 1, ramp(demo::RAMP_PARCHMENT, 12)); }

// A dark plate under a heading written in the light parchment colour.
void plate(Canvas& c, int x0, int y0, int x1, int y1) {
  c.rect(x0, y0, x1, y1, ramp(demo::RAMP_PARCHMENT, 20));
  c.bevel(x0, y0, x1, y1, ramp(demo::RAMP_GOLD, 6), ramp(demo::RAMP_PARCHMENT, 23), 1);
}

}  // namespace

DV_DEMO_STEP(128, "multiplayer pictures") {
  // Menu 61: the title centred at y 44, the three rows from y 103.
  Canvas env = leaf(316, 200);
  rule(env, 40, 276, 64);
  rule(env, 40, 276, 156);
  demo::write_canvas(w, "UI/MLT_ENV.PCX", env);
  // Menus 62-64: the title at (73, 23), the typed line at y 100, the rows
  // from y 130 and the buttons at y 196.
  Canvas panel = leaf(316, 232);
  rule(panel, 30, 286, 50);
  strip(panel, 56, 96, 270, 118);
  rule(panel, 30, 286, 188);
  demo::write_canvas(w, "UI/MLT_PNL4.PCX", panel);
  // Menu 60: the title centred at y 40, the headings on plates.
  Canvas setup = leaf(224, 264);
  rule(setup, 20, 204, 58);
  plate(setup, 16, 67, 108, 85);
  plate(setup, 16, 127, 108, 145);
  plate(setup, 116, 67, 208, 85);
  plate(setup, 116, 142, 208, 160);
  demo::write_canvas(w, "UI/HST_PNL1.PCX", setup);
  // Menu 48: the roster's rows from y 100.
  Canvas roster = leaf(472, 320);
  rule(roster, 30, 442, 90);
  demo::write_canvas(w, "UI/CHATPNL2.PCX", roster);
  for (const char* b : {"MLTBTNC", "MLTBTNX", "MLTBTNB", "HSTBTN2"}) {
    demo::write_canvas(w, std::string("UI/") + b + "A.PCX", demo::marble_button(84, 28, false));
    demo::write_canvas(w, std::string("UI/") + b + "B.PCX", demo::marble_button(84, 28, true));
  }
}

DV_DEMO_STEP(62, "multiplayer texts") {
  static const struct {
    int id;
    const char* text;
  } texts[] = {
      {39, "asks you to agree. Do you?"},
      {41, "Players"},
      {42, "All players"},
      {43, "rules as"},
      {44, ", regent of"},
      {45, "Open places:"},
      {46, "- Start when all are here."},
      {47, "You"},
      {48, "Realm"},
      {49, "is still choosing a realm."},
      {53, "Leave the network game? The other players go on without you."},
      {54, "Network"},
      {55, "Your name:"},
      {62, "Online service"},
      {63, "Local network"},
      {64, "The game's web page"},
      {65, "Provider"},
      {66, "Join"},
      {67, "No games found."},
      {68, "Games on the network:"},
      {69, "Most players:"},
      {70, "Start with"},
      {71, "New game"},
      {72, "Saved"},
      {81, "Waiting for the host to start the game..."},
      {247, "Start"},
      {249, "Join"},
      {250, "Back"},
      {4124, "Set-up"},
      {4125, "Game name:"},
      {4126, "Host"},
      {4127, "Round time"},
      {4128, "2 minutes"},
      {4129, "4 minutes"},
      {4130, "6 minutes"},
      {4131, "No limit"},
      {4132, "Searching for games..."},
      // The chat panel's column names, written slanted in a small font:
      // capitals read best there, the longer one spaced apart.
      {4533, "TO"},
      {4534, "^s02FROM"},
      {4535, "Join"},
      {4536, "Open"},
      {4537, "Two"},
      {4538, "Three"},
      {4539, "Four"},
      {4540, "Five"},
      {4541, "Six"},
      {4542, "Seven"},
      {4543, "Eight"},
      {4544, "Host"},
      {4555, "Your web browser opens the game's web page."},
      {4528, "The network game has ended."},
      // Under 4528 on whichever machine the game ended: the host's when
      // every other player left, a player's when the host left, it was
      // told to leave or the line was lost.
      {4558, "The link to the others is gone."},
      {4596,
       "Draventhal has no online service of its own. Choose \"Local network\" to play with others on your "
       "network, or with a second copy of the game on this machine."},
  };
  for (const auto& t : texts) demo::add_text(t.id, t.text);
}
