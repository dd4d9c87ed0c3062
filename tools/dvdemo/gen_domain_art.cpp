// The pictures of the domain screen, drawn in the realm map's palette: the
// side panel and its buttons, the map buttons, the action bars, the shields
// and markers, the information box, and a small picture for every map
// symbol (unit types, leaders, holdings and places).
#include <string>

#include "dvdemo/canvas.h"
#include "dvdemo/demo.h"
#include "dvdemo/palette.h"
#include "dvdemo/res_archives.h"
#include "gamestate/domain_screen.h"
#include "gamestate/records.h"

// The file's helpers and steps keep to a namespace of its own: the other
// generator files compiled in one unit with it can neither clash with
// them nor reach them by mistake.
namespace gen_domain_art {

namespace {

// Colours of the game's palette layout ("nova_l"). MID lies in the colours
// that the realm remapping turns into each realm's own.
constexpr uint8_t DARK = demo::grey(30), GREY = demo::grey(18), GOLD = demo::ramp(demo::RAMP_GOLD, 4),
                  RED = demo::ramp(demo::RAMP_RED, 6), YELLOW = demo::ramp(demo::RAMP_GOLD, 1), WHITE = 255,
                  BROWN = demo::ramp(demo::RAMP_PARCHMENT, 17), ORANGE = demo::ramp(demo::RAMP_GOLD, 12),
                  GREEN = demo::ramp(demo::RAMP_GREEN, 8), STEEL = demo::ramp(demo::RAMP_STONE, 10),
                  MID = demo::ramp(demo::RAMP_GOLD, 10), SEA = demo::ramp(demo::RAMP_BLUE, 8),
                  PANEL_DOT = demo::ramp(demo::RAMP_PARCHMENT, 19);

void write(demo::Writer& w, const std::string& name, const demo::Canvas& c) { demo::write_canvas(w, name, c); }

demo::Canvas button(int w, int h, uint8_t face, uint8_t mark) {
  demo::Canvas c(w, h, face);
  c.bevel(0, 0, w, h, GOLD, DARK, 2);
  c.rect(w / 2 - w / 6, h / 2 - h / 6, w / 2 + w / 6, h / 2 + h / 6, mark);
  return c;
}

// A unit figure: a banner on a pole over a body of the unit kind's shape.
demo::Canvas unit_figure(int symbol) {
  demo::Canvas c(20, 26, 0);
  const bool leader = symbol >= SYM_FIRST_PORTRAIT;
  c.rect(3, 1, 4, 25, DARK);                 // pole
  c.rect(4, 1, 14, 8, leader ? GOLD : MID);  // banner (realm colours)
  c.rect(4, 8, 14, 9, DARK);
  const uint8_t body = leader ? YELLOW : STEEL;
  const int kind = symbol % 5;
  for (int y = 11; y < 25; ++y) {
    const int half = kind == 0 ? 4 : kind == 1 ? (y - 9) / 2 : kind == 2 ? 6 - (y - 11) / 3 : kind == 3 ? 5 : 3;
    c.rect(12 - half, y, 12 + half, y + 1, body);
  }
  c.rect(10, 9, 14, 12, WHITE);  // head
  c.bevel(6, 10, 18, 25, WHITE, DARK, 1);
  return c;
}

demo::Canvas holding_symbol(int symbol) {
  const bool castle = symbol >= SYM_CASTLE;
  const int s = castle ? 22 : 14;
  demo::Canvas c(s, s, 0);
  uint8_t face = GREY;
  if (symbol >= SYM_LAW && symbol < SYM_TEMPLE)
    face = RED;
  else if (symbol >= SYM_TEMPLE && symbol < SYM_GUILD)
    face = WHITE;
  else if (symbol >= SYM_GUILD && symbol < SYM_SOURCE)
    face = GOLD;
  else if (symbol >= SYM_SOURCE && symbol < SYM_CASTLE)
    face = GREEN;
  else if (symbol == SYM_VILLAGE)
    face = BROWN;
  else if (symbol >= SYM_SEAPORT && symbol <= SYM_PORT)
    face = SEA;
  else if (symbol == SYM_TOWER)
    face = ORANGE;
  if (castle) {
    c.rect(2, 6, s - 2, s - 1, STEEL);
    for (int x = 2; x < s - 2; x += 4) c.rect(x, 2, x + 2, 6, STEEL);
    c.rect(s / 2 - 2, s - 8, s / 2 + 2, s - 1, DARK);
    c.bevel(2, 6, s - 2, s - 1, WHITE, DARK, 1);
  } else {
    c.rect(1, 4, s - 1, s - 1, face);
    for (int y = 0; y < 4; ++y) c.rect(s / 2 - 1 - y * 2, y, s / 2 + 1 + y * 2, y + 1, face);
    c.bevel(1, 4, s - 1, s - 1, WHITE, DARK, 1);
  }
  return c;
}

}  // namespace

DV_DEMO_STEP(25, "domain-art") {
  // The side panel: 352 wide, so that each panel width shows its right part.
  demo::Canvas panel(352, 480, BROWN);
  for (int y = 0; y < 480; y += 6)
    for (int x = (y / 6) % 2 * 3; x < 352; x += 6) panel.set(x, y, PANEL_DOT);
  panel.bevel(0, 0, 352, 480, GOLD, DARK, 3);
  panel.rect(4, 4, 348, 40, DARK);
  panel.bevel(4, 4, 348, 40, GOLD, GREY, 1);
  write(w, "UI/DTURN_BK.PCX", panel);
  // The panel's buttons and the status bar strip.
  demo::Canvas icons(216, 69, BROWN);
  icons.rect(0, 0, 216, 21, GREY);
  icons.bevel(0, 0, 216, 21, GOLD, DARK, 1);
  for (int i = 0; i < 4; ++i) {
    demo::Canvas b = button(48, 46, BROWN, GOLD);
    for (int y = 0; y < 46 && 21 + y < 69; ++y)
      for (int x = 0; x < 48; ++x) icons.set(i * 54 + x, 21 + y, b.px[y * 48 + x]);
  }
  write(w, "UI/DTURN_IC.PCX", icons);
  write(w, "UI/DTRN2_IC.PCX", icons);
  // Map buttons: five 32-wide toggles from x 22 and the 48-wide zoom button
  // at x 192.
  for (int lit = 0; lit < 2; ++lit) {
    demo::Canvas m(240, 48, 0);
    const uint8_t marks[5] = {WHITE, RED, GOLD, WHITE, GREEN};
    for (int i = 0; i < 5; ++i) {
      demo::Canvas b = button(32, 48, lit ? BROWN : GREY, lit ? marks[i] : DARK);
      for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 32; ++x) m.set(22 + 34 * i + x, y, b.px[y * 32 + x]);
    }
    demo::Canvas z = button(48, 48, lit ? BROWN : GREY, lit ? YELLOW : DARK);
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 48; ++x) m.set(192 + x, y, z.px[y * 48 + x]);
    write(w, lit ? "UI/DMAP_IC.PCX" : "UI/DMAP2_IC.PCX", m);
  }
  write(w, "UI/DEPRS_IC.PCX", button(48, 48, DARK, GOLD));
  // Shields and markers.
  demo::Canvas shield(12, 14, 0);
  shield.rect(1, 0, 11, 9, MID);
  for (int y = 9; y < 14; ++y) shield.rect(1 + (y - 9), y, 11 - (y - 9), y + 1, MID);
  shield.bevel(1, 0, 11, 9, WHITE, DARK, 1);
  write(w, "UI/MCTRL_IC.PCX", shield);
  write(w, "UI/DCTRL_IC.PCX", shield);
  shield.rect(4, 3, 8, 7, GOLD);
  write(w, "UI/MCTR2_IC.PCX", shield);
  write(w, "UI/DCTR2_IC.PCX", shield);
  demo::Canvas contest(12, 12, 0);
  for (int i = 0; i < 12; ++i) {
    contest.set(i, i, RED);
    contest.set(11 - i, i, RED);
  }
  write(w, "UI/DCTST_IC.PCX", contest);
  // The information box and the realm choice's title.
  demo::Canvas info(240, 90, DARK);
  info.bevel(0, 0, 240, 90, GOLD, BROWN, 3);
  write(w, "UI/DINF3_BK.PCX", info);
  // The network battle's box while the battlefield is agreed: red-edged,
  // with crossed swords at both ends.
  demo::Canvas battle_info(300, 60, DARK);
  battle_info.bevel(0, 0, 300, 60, RED, BROWN, 3);
  for (int cx : {22, 278})
    for (int i = -12; i <= 12; ++i) {
      battle_info.set(cx + i, 30 + i, WHITE);
      battle_info.set(cx - i, 30 + i, WHITE);
      if (i > 6) {
        battle_info.set(cx + i - 1, 30 + i, GOLD);
        battle_info.set(cx - i + 1, 30 + i, GOLD);
      }
    }
  write(w, "UI/DINFO_BK.PCX", battle_info);
  // The status line's bar: light gold with faint veins, so that the realm
  // remapping turns it green for the elapsed part of a timed round; its text
  // is dark grey.
  demo::Canvas status(216, 21);
  for (int y = 0; y < 21; ++y)
    for (int x = 0; x < 216; ++x) status.set(x, y, demo::ramp(demo::RAMP_GOLD, demo::vein(x, y) > 1 ? 2 : 1));
  status.bevel(0, 0, 216, 21, demo::ramp(demo::RAMP_GOLD, 0), demo::ramp(demo::RAMP_GOLD, 8), 2);
  write(w, "UI/DSTAT_BK.PCX", status);
  demo::Canvas choose(380, 70, DARK);
  choose.bevel(0, 0, 380, 70, GOLD, BROWN, 3);
  write(w, "UI/RELMSLCT.PCX", choose);
  // The war card of a unit type: a parchment face for dark text.
  demo::Canvas card(320, 192, demo::ramp(demo::RAMP_PARCHMENT, 1));
  card.bevel(0, 0, 320, 192, GOLD, BROWN, 4);
  write(w, "UI/WARCARD.PCX", card);
  // Action bars: one sheet a level, icons of 48 x 46 in two columns.
  // Each sheet is laid out as the side panel reads it at its rules level:
  // level 0 six icons of 48 x 46 one under another at a pitch of 56, level 1
  // ten of 48 x 41 at a pitch of 41, level 2 (and the pressed sheet) nine
  // rows of two icons of 48 x 46. Every icon keeps its whole frame.
  struct Sheet {
    const char* name;
    int columns, rows, pitch, height;
  };
  const Sheet sheets[] = {{"UI/DACT3_IC.PCX", 1, 6, 56, 46},  {"UI/DACT4_IC.PCX", 1, 6, 56, 46},
                          {"UI/DACT5_IC.PCX", 1, 10, 41, 41}, {"UI/DACT6_IC.PCX", 1, 10, 41, 41},
                          {"UI/DACTN_IC.PCX", 2, 9, 46, 46},  {"UI/DACT2_IC.PCX", 2, 9, 46, 46},
                          {"UI/DDACT_IC.PCX", 2, 9, 46, 46}};
  for (const Sheet& sh : sheets) {
    demo::Canvas bar(96, sh.rows * sh.pitch, BROWN);
    for (int r = 0; r < sh.rows; ++r)
      for (int col = 0; col < sh.columns; ++col) {
        const int n = r * sh.columns + col;
        demo::Canvas b = button(48, sh.height, BROWN, n % 3 == 0 ? GOLD : n % 3 == 1 ? GREEN : RED);
        for (int y = 0; y < sh.height; ++y)
          for (int x = 0; x < 48; ++x) bar.set(col * 48 + x, r * sh.pitch + y, b.px[y * 48 + x]);
      }
    write(w, sh.name, bar);
  }
  // The rest of the domain screen's small pictures: shields, rolls, boxes,
  // law marks and check boxes.
  const char* const smalls[] = {"UI/DSHLD_IC.PCX", "UI/DOCUP_IC.PCX", "UI/DROLL_IC.PCX", "UI/DROLL_F.PCX",
                                "UI/DMAP_BX.PCX",  "UI/DLAW1_IC.PCX", "UI/DLAW2_IC.PCX", "UI/DLAW3_IC.PCX",
                                "UI/DCHECK1.PCX",  "UI/DCHECK2.PCX"};
  for (int i = 0; i < 10; ++i) write(w, smalls[i], button(24, 24, i % 2 ? BROWN : GREY, i % 3 ? GOLD : RED));
  // A picture for every map symbol stem (several symbols share a stem).
  for (int s = 1; s < MAP_SYMBOL_COUNT; ++s) {
    const std::string stem = MapSymbolNames[s];
    if (stem.empty()) continue;
    const demo::Canvas c = s < SYM_VILLAGE ? unit_figure(s) : holding_symbol(s);
    write(w, "UI/" + stem + ".PCX", c);
  }
  // Marching sheets of the unit types that move animated: four steps across,
  // five facings down by the map's bearing (toward the viewer, down-right,
  // right, up-right, away); the map mirrors them for the facings to the
  // left. The figure faces right: toward the viewer and away it stands
  // square, stepping up and down; to the right it strides across its frame.
  for (int s = 1; s < 30; ++s) {
    if (UnitAnimKind[s] == 0) continue;
    const int fw = UnitAnimKind[s] == 1 ? 40 : 90, fh = UnitAnimKind[s] == 1 ? 52 : 80;
    demo::Canvas sheet(fw * 4, fh * 5, 0);
    const demo::Canvas fig = unit_figure(s);
    for (int row = 0; row < 5; ++row)
      for (int col = 0; col < 4; ++col) {
        const bool square = row == 0 || row == 4;
        const int stride = square ? 0 : (col % 2) * 2 - 1;  // across the frame
        const int lift = square ? (col % 2) * 3 : (col % 2) * 2;
        const int ox = col * fw + (fw - fig.w) / 2 + stride, oy = row * fh + fh - fig.h - lift;
        for (int y = 0; y < fig.h; ++y)
          for (int x = 0; x < fig.w; ++x)
            if (const uint8_t p = fig.px[y * fig.w + x]) sheet.set(ox + x, oy + y, p);
      }
    write(w, std::string("UI/") + MapSymbolNames[s] + "_M.PCX", sheet);
  }
}

DV_DEMO_STEP(26, "domain-texts") {
  demo::add_text(38, "Waiting for the other players");
  demo::add_text(1878, "The Gorgon");
  demo::add_text(3907, "Armies on the move");
  // The war card: its six values and the unit types' descriptions.
  demo::add_text(2182, "March: %d");
  demo::add_text(2183, "Defence: %d");
  demo::add_text(2184, "Melee: %d");
  demo::add_text(2185, "Morale: %d");
  demo::add_text(2186, "Charge: %d");
  demo::add_text(2187, "Missile: %d");
  const char* const descriptions[12] = {
      "Foot soldiers who hold a line and little more.",
      "Wild irregulars who strike and scatter.",
      "Archers who wear down a foe before the lines meet.",
      "Hired foot, steady while the pay holds.",
      "Trained infantry in good armour, the core of an army.",
      "Pikemen: a wall of points that horsemen dread.",
      "Elven troops, quick and sure in the woods.",
      "Creatures of the air that fall on the weak.",
      "Mounted troops, fast on the march and hard in the charge.",
      "A leader and companions who fight beside the troops.",
      "Creatures of the dark, called up by magic.",
      "Beasts of legend that few armies can face."};
  for (int i = 0; i < 12; ++i) demo::add_text(2240 + i, descriptions[i]);
  demo::add_text(3554, "%s picked action %d, which no list holds");
  const char* const tips[] = {"Realm filter",
                              "Show law holdings",
                              "Show guild holdings",
                              "Show temple holdings",
                              "Show sources",
                              "Zoom out",
                              "Provinces",
                              "Armies",
                              "Holdings",
                              "Finances",
                              "Advisors",
                              "Collect",
                              "End the administration"};
  for (int i = 0; i < 13; ++i) demo::add_text(1887 + i, tips[i]);
  const char* const kinds[] = {"Village",       "Port",           "Harbour", "Ruins",  "Tower",         "Law holding",
                               "Guild holding", "Temple holding", "Source",  "Castle", "Seat of power", "Keep",
                               "Lair"};
  for (int i = 0; i < 13; ++i) demo::add_text(3911 + i, kinds[i]);
  demo::add_text(3968, "Place:");
  demo::add_text(3969, "Place");
  demo::add_text(3970, "Holding:");
  demo::add_text(3971, "Holding");
  demo::add_text(3973, "(being built)");
  demo::add_text(3974, "(contested)");
  demo::add_text(3975, "Province ");
  const char* const terrains[] = {"Forest", "Plains", "Hills", "Mountains", "Swamp", "Farmland", "Desert"};
  for (int i = 0; i < 7; ++i) demo::add_text(3812 + i, terrains[i]);
  const char* const conditions[] = {"in revolt", "warded", "blessed", "blighted", "enchanted", "honest rule"};
  for (int i = 0; i < 6; ++i) demo::add_text(4549 + i, conditions[i]);
}

}  // namespace gen_domain_art
