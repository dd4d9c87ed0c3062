// What a new game shows: the tutorial menu's panel and texts, the realm
// choice's cards and buttons, the advisors' chamber (three courts with their
// animated advisors, written as FLC animations by the project's own writer),
// the report pages with their arrows, the advisors' report files of every
// realm and the advice on every adventure site, and the three prepared
// tutorial games written by the game's own saved-game writer.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "dvdemo/canvas.h"
#include "dvdemo/demo.h"
#include "dvdemo/palette.h"
#include "dvdemo/res_archives.h"
#include "gamestate/records.h"
#include "gamestate/savegame.h"
#include "gamestate/tutorial_pages.h"
#include "gamestate/world.h"
#include "platform/flc_writer.h"

// The file's helpers and steps keep to a namespace of its own: the other
// generator files compiled in one unit with it can neither clash with
// them nor reach them by mistake.
namespace gen_newgame {

namespace {

using demo::Canvas;
using demo::grey;
using demo::ramp;

constexpr uint8_t INK = 1;

void write(demo::Writer& w, const std::string& name, const Canvas& c) { demo::write_canvas(w, name, c); }

// A panel: a stone frame around a face of the ramp's colour.
Canvas panel(int wd, int ht, int face_ramp, int face_step) {
  Canvas c(wd, ht);
  for (int y = 0; y < ht; ++y)
    for (int x = 0; x < wd; ++x) c.set(x, y, ramp(face_ramp, face_step + (demo::vein(x, y) > 1)));
  c.bevel(0, 0, wd, ht, ramp(demo::RAMP_STONE, 2), ramp(demo::RAMP_STONE, 20), 4);
  return c;
}

// ---- the relations grid's frame ----

// The small type's face at ppem pixels, closed when it goes.
struct SmallFace {
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  explicit SmallFace(int ppem) {
    if (FT_Init_FreeType(&lib)) throw std::runtime_error("FreeType does not start");
    if (FT_New_Face(lib, "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed.ttf", 0, &face)) {
      FT_Done_FreeType(lib);
      throw std::runtime_error("cannot open DejaVuSansCondensed.ttf");
    }
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(ppem));
  }
  ~SmallFace() {
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
  }
  SmallFace(const SmallFace&) = delete;
  SmallFace& operator=(const SmallFace&) = delete;
};

// A line of small text drawn into the canvas with its top-left at (x, y),
// left to right, or, upright, reading from the bottom up with its first
// letter at (x, y) and going up. Ink only where a glyph covers most of a
// pixel; whatever passes the length given is left out.
void small_text(Canvas& c, const std::string& s, int x, int y, uint8_t ink, bool upright, int length, int ppem = 10) {
  const SmallFace small(ppem);
  const FT_Face face = small.face;
  const int ascent = ppem - 2;
  int pen = 0;
  for (unsigned char ch : s) {
    if (FT_Load_Char(face, ch, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT)) continue;
    const FT_GlyphSlot g = face->glyph;
    for (int r = 0; r < static_cast<int>(g->bitmap.rows); ++r)
      for (int k = 0; k < static_cast<int>(g->bitmap.width); ++k) {
        if (g->bitmap.buffer[r * g->bitmap.pitch + k] < 90) continue;
        const int along = pen + g->bitmap_left + k, across = ascent - g->bitmap_top + r;
        if (along < 0 || along >= length) continue;
        if (upright)
          c.set(x + across, y - along, ink);
        else
          c.set(x + along, y + across, ink);
      }
    pen += static_cast<int>((g->advance.x + 32) >> 6);
  }
}

// The width small_text gives a line.
int small_text_width(const std::string& s, int ppem) {
  const SmallFace small(ppem);
  const FT_Face face = small.face;
  int pen = 0, right = 0;
  for (unsigned char ch : s) {
    if (FT_Load_Char(face, ch, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT)) continue;
    right = std::max(right, pen + face->glyph->bitmap_left + static_cast<int>(face->glyph->bitmap.width));
    pen += static_cast<int>((face->glyph->advance.x + 32) >> 6);
  }
  return right;
}

// A name that does not fit the length whole loses words from its end
// ("Blackmire Clans" beside a row reads "Blackmire"), never letters.
std::string fitted_name(std::string s, int length, int ppem) {
  while (small_text_width(s, ppem) > length) {
    const size_t space = s.rfind(' ');
    if (space == std::string::npos) break;
    s.erase(space);
  }
  return s;
}

// The frame of the relations grid: the realms' names beside their rows and
// above their columns (the rows and columns the page draws: realms 1..34
// but 3, 22 and 23), what the rows and columns are, and the colours' key.
Canvas relations_frame() {
  Canvas c = panel(436, 468, demo::RAMP_PARCHMENT, 19);
  const uint8_t ink = ramp(demo::RAMP_PARCHMENT, 2), faint = ramp(demo::RAMP_PARCHMENT, 9);
  int index = 0;
  for (int r = 1; r <= 34; ++r) {
    if (r == 3 || r == 22 || r == 23) continue;
    const char* name = RealmNameText(r);
    const std::string label = name ? name : "";
    // Rows: the name between x 30 and the grid; columns: upright above
    // their cells, below the page's title line.
    small_text(c, fitted_name(label, 66, 9), 30, 111 + 10 * index, ink, false, 66, 9);
    small_text(c, fitted_name(label, 62, 9), 106 + 10 * index, 104, ink, true, 62, 9);
    // Every other row faintly ruled under its name, to follow it across.
    if (index % 2 == 0)
      for (int x = 30; x < 96; x += 2) c.set(x, 120 + 10 * index, faint);
    ++index;
  }
  small_text(c, "Row: the realm", 12, 72, ink, false, 90);
  small_text(c, "Column: toward", 12, 84, ink, false, 90);
  small_text(c, "this realm", 12, 96, ink, false, 90);
  // The key of the squares' colours.
  struct Key {
    uint8_t colour;
    const char* words;
  } const keys[5] = {{120, "At war"}, {142, "Hostile"}, {188, "Friendly"}, {64, "Allied"}, {90, "Sworn ally"}};
  for (int k = 0; k < 5; ++k) {
    const int x = 29 + 78 * k;
    c.rect(x, 450, x + 6, 456, keys[k].colour);
    small_text(c, keys[k].words, x + 10, 447, ink, false, 64);
  }
  return c;
}

// ---- the advisors' chamber ----

// The court: a back wall of stone blocks, a floor, pillars and banners, in
// the race's own tones.
Canvas court(int race) {
  static const int wall[3] = {demo::RAMP_STONE, demo::RAMP_GREEN, demo::RAMP_PARCHMENT};
  Canvas c(640, 480);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      const bool joint = y % 24 == 0 || (x + (y / 24 % 2) * 20) % 40 == 0;
      const int step = y < 300 ? 14 + (joint ? 5 : 0) : 18 + (y - 300) / 40;
      c.set(x, y, ramp(y < 300 ? wall[race] : demo::RAMP_STONE, step));
    }
  for (int p = 0; p < 5; ++p) c.rect(10 + p * 150, 0, 30 + p * 150, 300, ramp(demo::RAMP_STONE, 8));
  for (int b = 0; b < 4; ++b) {
    const int x0 = 60 + b * 150;
    c.rect(x0, 20, x0 + 60, 110, ramp(b % 2 ? demo::RAMP_RED : demo::RAMP_BLUE, 10));
    c.rect(x0 + 24, 40, x0 + 36, 90, ramp(demo::RAMP_GOLD, 6));
  }
  // The bar along the bottom where the exit button sits.
  c.rect(0, 420, 640, 480, ramp(demo::RAMP_STONE, 21));
  return c;
}

// One advisor: a robed figure with a head, in its colour, whose arms and
// head move a little from frame to frame.
std::vector<uint8_t> advisor_frame(int wd, int ht, int robe_ramp, int frame) {
  std::vector<uint8_t> p(static_cast<size_t>(wd) * ht, 0);
  auto set = [&](int x, int y, uint8_t c) {
    if (x >= 0 && y >= 0 && x < wd && y < ht) p[static_cast<size_t>(y) * wd + x] = c;
  };
  const int cx = wd / 2, head_y = 18 + (frame % 2);
  for (int y = -12; y <= 12; ++y)
    for (int x = -10; x <= 10; ++x)
      if (x * x * 144 + y * y * 100 <= 14400) set(cx + x, head_y + y, ramp(demo::RAMP_PARCHMENT, 3));
  set(cx - 4, head_y - 2, INK);
  set(cx + 4, head_y - 2, INK);
  for (int y = 32; y < ht; ++y) {
    const int half = 12 + (y - 32) / 3;
    for (int x = -half; x <= half; ++x) set(cx + x, y, ramp(robe_ramp, 8 + (x + half) * 8 / (2 * half + 1)));
  }
  const int lift = (frame * 7) % 12;
  for (int i = 0; i < 20; ++i) {
    set(cx - 14 - i / 2, 44 + i - lift / 2, ramp(robe_ramp, 4));
    set(cx + 14 + i / 2, 44 + i - (lift % 5), ramp(robe_ramp, 4));
  }
  return p;
}

std::vector<uint8_t> advisor_movie(int robe_ramp, int seed) {
  constexpr int W = 90, H = 150;
  dv::FlcWriter flc(W, H, 100);
  for (int k = 0; k < 6; ++k) flc.add_frame(advisor_frame(W, H, robe_ramp, k + seed));
  return flc.finish();
}

std::vector<uint8_t> torch_movie() {
  constexpr int W = 40, H = 80;
  dv::FlcWriter flc(W, H, 60);
  for (int k = 0; k < 4; ++k) {
    std::vector<uint8_t> p(W * H, 0);
    for (int y = 40; y < H; ++y)
      for (int x = 17; x < 23; ++x) p[y * W + x] = ramp(demo::RAMP_PARCHMENT, 16);
    for (int y = 0; y < 40; ++y) {
      const int half = (40 - y) / 4 + ((y + k * 3) % 5 == 0 ? 2 : 0);
      for (int x = 20 - half; x <= 20 + half; ++x)
        p[y * W + x] = ramp(demo::RAMP_GOLD, std::clamp(4 + y / 3 + k, 0, 23));
    }
    flc.add_frame(p);
  }
  return flc.finish();
}

void chamber_pictures(demo::Writer& w) {
  static const char* const backgrounds[3] = {"ADVISORS", "ADVISELF", "ADVISDWF"};
  static const char* const races = "HED";
  static const char* const roles[4] = {"CONSL", "GENRL", "WIZRD", "SPYMS"};
  static const int robes[4] = {demo::RAMP_PURPLE, demo::RAMP_RED, demo::RAMP_BLUE, demo::RAMP_TEAL};
  for (int r = 0; r < 3; ++r) {
    write(w, std::string("UI/ADVISORS/") + backgrounds[r] + ".PCX", court(r));
    for (int a = 0; a < 4; ++a)
      w.file(std::string("UI/ADVISORS/") + races[r] + roles[a] + "01.FLC", advisor_movie(robes[a], r + a));
  }
  w.file("UI/ADVISORS/ELFTORCH.FLC", torch_movie());
  // The event dialog's portraits: each court's consul, general, wizard and
  // spymaster, head and shoulders.
  for (int r = 0; r < 3; ++r)
    for (int a = 0; a < 4; ++a) {
      Canvas p(50, 50, ramp(demo::RAMP_STONE, 18));
      const std::vector<uint8_t> figure = advisor_frame(50, 90, robes[a], 0);
      for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 50; ++x)
          if (const uint8_t c = figure[static_cast<size_t>(y + 4) * 50 + x]) p.set(x, y, c);
      p.bevel(0, 0, 50, 50, ramp(demo::RAMP_GOLD, 4), ramp(demo::RAMP_GOLD, 16), 1);
      char name[32];
      std::snprintf(name, sizeof name, "UI/%c%02d.PCX", "hed"[r], a + 1);
      write(w, name, p);
    }
  // The buttons: normal, pressed and the exit.
  // Dark faces, so that the light labels read on them.
  auto scroll_button = [](int wd, bool pressed) {
    Canvas b = panel(wd, 24, demo::RAMP_PARCHMENT, pressed ? 21 : 18);
    b.bevel(0, 0, wd, 24, ramp(demo::RAMP_GOLD, pressed ? 16 : 4), ramp(demo::RAMP_GOLD, pressed ? 4 : 16), 2);
    return b;
  };
  write(w, "UI/SCRLBTN4.PCX", scroll_button(128, false));
  write(w, "UI/SCRLBTN0.PCX", scroll_button(128, true));
  Canvas exit = scroll_button(104, false);
  write(w, "UI/SCRLBTN5.PCX", exit);
  // The report pages: dark parchment that the light texts stand out on.
  write(w, "UI/REPORT1.PCX", panel(356, 372, demo::RAMP_PARCHMENT, 19));
  write(w, "UI/REPORT2.PCX", relations_frame());
  // The grid's arrows in six colours.
  static const char* const names[6] = {"MAR", "RED", "GRN", "BLU", "PRP", "ORG"};
  static const uint8_t colours[6] = {ramp(demo::RAMP_PARCHMENT, 20), 120, 188, 64, 90, 142};
  for (int k = 0; k < 6; ++k)
    for (int dir = 0; dir < 2; ++dir) {
      Canvas a(8, 8);
      for (int y = 0; y < 8; ++y) {
        const int row = dir == 0 ? y : 7 - y;
        for (int x = 4 - row / 2; x <= 3 + row / 2; ++x) a.set(x, y, colours[k]);
      }
      write(w, std::string("UI/") + (dir == 0 ? "UP_" : "DN_") + names[k] + ".PCX", a);
    }
}

// ---- the realm choice ----

void realm_choice_pictures(demo::Writer& w) {
  write(w, "UI/REGBTN1A.PCX", demo::marble_button(84, 28, false));
  Canvas frame(72, 92, ramp(demo::RAMP_STONE, 20));
  frame.bevel(0, 0, 72, 92, ramp(demo::RAMP_GOLD, 4), ramp(demo::RAMP_GOLD, 18), 3);
  write(w, "UI/REGAREA1.PCX", frame);
  write(w, "UI/REGAREA2.PCX", frame);
  for (int b = 2; b <= 6; ++b) {
    write(w, "UI/REGBTN" + std::to_string(b) + "A.PCX", demo::marble_button(84, 28, false));
    write(w, "UI/REGBTN" + std::to_string(b) + "B.PCX", demo::marble_button(84, 28, true));
  }
  // The tutorial menu's panel.
  write(w, "UI/HELPPNL1.PCX", panel(351, 371, demo::RAMP_MARBLE, 0));
}

// ---- texts ----

void add_texts() {
  using demo::add_text;
  add_text(127, "A game is under way.\nLeave it and begin a new one?");
  // The realm choice.
  add_text(202, "Regent");
  add_text(203, "Choose");
  // The statistics' labels stand where this text stands: it is left empty.
  add_text(204, "");
  // Each realm's own labels beside its statistics (text 320 + the realm):
  // provinces, income, law holdings, guilds, temples, sources, castles,
  // units and friendly realms, in the realm's own words.
  static const char* const stats_labels[34] = {
      "Provinces\nRevenue\nLaw courts\nGuilds\nTemples\nSources\nCastles\nTroops\nFriends",    // Caldmere
      "Provinces\nIncome\nLaw\nGuildhalls\nTemples\nSources\nKeeps\nCompanies\nFriends",       // Orsavel
      "Glades\nForage\nWardens\nTraders\nGroves\nSources\nBriar forts\nWarbands\nFriends",     // The Thornwild
      "Lands held\nTaxes\nCourts\nGuilds\nChapels\nSources\nTowers\nSoldiers\nFriends",        // Velmont
      "Holds\nGold\nLawgivers\nCraft halls\nShrines\nDeep wells\nFortresses\nWarbands\nKin",   // Durnhald
      "Coasts\nSea dues\nLaw\nMerchants\nTemples\nSources\nSea forts\nCrews\nFriends",         // Essaray
      "Provinces\nRevenue\nMagistrates\nGuilds\nShrines\nSources\nKeeps\nLevies\nFriends",     // Marrowvale
      "Counties\nIncome\nCourts\nMarkets\nTemples\nSources\nCastles\nTroops\nFriends",         // Aubercy
      "Lands grabbed\nLoot\nBosses\nFences\nIdols\nSources\nForts\nWarbands\nPals",            // Skarrowmoor
      "Provinces\nIncome\nLaw\nGuilds\nTemples\nSprings\nHalls\nHost\nFriends",                // Lothwen
      "Provinces\nIncome\nLaw\nGuilds\nTemples\nSources\nCastles\nUnits\nFriends",             // Hallowmere
      "Marches\nRevenue\nLaw\nGuilds\nChapels\nSources\nForts\nGarrisons\nFriends",            // Dunmarrow
      "Provinces\nTaxes\nLaw\nGuilds\nTemples\nSources\nRock forts\nSpearmen\nFriends",        // Ceswick
      "Provinces\nIncome\nCourts\nGuilds\nChapels\nSources\nCastles\nCompanies\nFriends",      // Rhosel
      "Lands\nLoot\nBosses\nFences\nIdols\nSources\nDens\nPacks\nPals",                        // The Wyrmfang
      "Coasts\nTolls\nLaw\nGuilds\nTemples\nSources\nKeeps\nCrews\nFriends",                   // Tavistrand
      "Dominions\nTribute\nEnforcers\nCabals\nDark altars\nSources\nCitadels\nHordes\nPacts",  // Ashgrave
      "Provinces\nRevenue\nJustices\nGuilds\nTemples\nSources\nCastles\nRetinues\nFriends",    // Brevanne
      "Dominions\nTribute\nWardens\nCabals\nAltars\nSources\nHolds\nHosts\nPacts",             // Morrowgate
      "Provinces\nSilver\nLaw\nGuilds\nTemples\nSources\nCastles\nTroops\nFriends",            // Silverlea
      "Provinces\nIncome\nLaw\nGuilds\nTemples\nSources\nSpires\nRiders\nFriends",             // Kestrelmark
      "Remnants\nIncome\nLaw\nGuilds\nTemples\nSources\nRuins\nUnits\nFriends",                // Old Edrenne
      "Haunts\nPlunder\nFixers\nFences\nShrines\nSources\nHideouts\nGangs\nFriends",           // The Lawless
      "Dominions\nTribute\nGallows\nCabals\nAltars\nSources\nKeeps\nHordes\nPacts",            // Gallowreach
      "Coasts\nPort dues\nLaw\nMerchants\nTemples\nSources\nForts\nCrews\nFriends",            // Ondria
      "Mires\nTribute\nWatchers\nCabals\nIdols\nSources\nLairs\nBroods\nPacts",                // Serpent Fen
      "Provinces\nIncome\nLaw\nGuilds\nTemples\nSources\nCastles\nKnights\nFriends",           // Eldmarch
      "Glades\nTribute\nWardens\nCrafthalls\nGroves\nSources\nBastions\nHosts\nFriends",       // Aelwyn Wood
      "Dominions\nTribute\nEnforcers\nCabals\nFire altars\nSources\nCitadels\nHordes\nPacts",  // Cinderhorn
      "Provinces\nRevenue\nLaw\nGuilds\nTemples\nSources\nKeeps\nLevies\nFriends",             // Norhaven
      "Provinces\nIncome\nEdicts\nGuilds\nTemples\nSources\nTowers\nTroops\nFriends",          // Quillon
      "Bogs\nLoot\nChiefs\nFences\nIdols\nSources\nForts\nClans\nPals",                        // Blackmire Clans
      "Glades\nTribute\nWardens\nCrafthalls\nGroves\nMoonwells\nBastions\nHosts\nFriends",     // Elvaren
      "Provinces\nIncome\nLaw\nGuilds\nTemples\nSources\nWatchforts\nRangers\nFriends",        // Westreach
  };
  for (int r = 1; r <= 34; ++r) add_text(320 + r, stats_labels[r - 1]);
  add_text(2014, "Bearing:");
  add_text(2015, "level");
  add_text(2016, "levels");
  add_text(2017, "Ethos:");
  add_text(2018, "Regency cap");
  static const char* const races[4] = {"Human", "Elf", "Dwarf", "Halfling"};
  for (int r = 0; r < 4; ++r) add_text(2036 + r, races[r]);
  static const char* const classes[8] = {"Commoner", "Fighter", "Paladin", "Ranger",
                                         "Thief",    "Wizard",  "Priest",  "Bard"};
  for (int c = 0; c < 8; ++c) add_text(2040 + c, classes[c]);
  for (int c = 8; c < 16; ++c) add_text(2040 + c, "Adventurer");
  static const char* const bearings[16] = {"proud",   "stern",   "gentle", "wary",   "bold", "cunning",
                                           "pious",   "learned", "merry",  "grim",   "fair", "restless",
                                           "patient", "fierce",  "calm",   "curious"};
  for (int a = 0; a < 16; ++a) add_text(2060 + a, bearings[a]);
  static const char* const natures[5] = {"lawful", "just", "even", "wilful", "wild"};
  for (int a = 0; a < 5; ++a) add_text(3789 + a, natures[a]);
  static const char* const tempers[7] = {"good", "kind", "fair", "calm", "hard", "cruel", "grim"};
  for (int a = 0; a < 7; ++a) add_text(3794 + a, tempers[a]);
  // The chamber and its pages.
  static const char* const buttons[12] = {"Consul",    "General",   "Wizard",    "Spymaster", "Scores",    "Wars",
                                          "Adventure", "Alliances", "Relations", "Armies",    "Provinces", "Leave"};
  for (int b = 0; b < 12; ++b) add_text(3217 + b, buttons[b]);
  add_text(3213, "The Consul reports");
  add_text(3214, "The General reports");
  add_text(3215, "The Wizard reports");
  add_text(3216, "The Spymaster reports");
  add_text(3229, "%s of the year %d");
  add_text(3230, "Click to return.");
  // Short: the title stands left of the columns' names.
  add_text(3231, "Relations");
  add_text(3232, "^F00A square: the standing of the row's realm toward the column's.^F02");
  add_text(3233, "^F00Arrows: regard rising or falling since the last administration.^F02");
  add_text(3234, "Turn %d");
  add_text(3235, "The strength of the realms: provinces held and the friendship of others.");
  add_text(3236, "Realm");
  add_text(3237, "Score");
  add_text(3238, "^F00Bars: provinces; bound, allied, friendly realms; lands of note.^F02");
  add_text(3239, "The thin bar counts the realm's holdings.");
  add_text(3241, "The armies of the realms, counted by their units.");
  add_text(3242, "Units");
  add_text(3243, "Click to return.");
  static const char* const seasons[4] = {"Spring", "Summer", "Autumn", "Winter"};
  for (int s = 0; s < 4; ++s) add_text(3750 + s, seasons[s]);
  add_text(3757, "The wars that are fought across the land, each between the two realms of its row.");
  add_text(3758, "and");
  add_text(3759, "There is peace in the land.");
  add_text(3760, "Click anywhere to return.");
  add_text(3762, "The friends of each realm, by the strength of the bond.");
  add_text(3764, "Provinces won and lost since the first report.");
  add_text(3765, "Gained");
  add_text(3766, "Lost");
  add_text(3767, "none left");
  add_text(3768, "No province has changed hands.");
  // The tutorial menu and the choice panel.
  add_text(3360, "A New Game");
  add_text(3361, "Choose a game");
  add_text(3362, "Quick start hints");
  add_text(3363, "Tutorial games");
  add_text(3364, "Play a realm");
  add_text(3365, "Adventures");
  add_text(3366, "Battle scenarios");
  add_text(3367, "How to play");
  add_text(3368, "Choose");
  add_text(3369, "Rules");
  add_text(3370, "Beginner");
  add_text(3371, "Advanced");
  add_text(3372, "Expert");
  add_text(3373, "Tutorials");
  add_text(3374, "First steps");
  add_text(3375, "Ruling a realm");
  add_text(3376, "War and diplomacy");
  add_text(3517, "Quick start");
  add_text(3518,
           "Choose Play a realm, pick the rules, then click a realm on the map and press Choose under its regent.");
  add_text(3520, "How to play");
  add_text(3523, "Each turn your advisors report; then you collect taxes, pay your court and act three times.");
}

// The advisors' reports of every realm and the advice on every site. Each
// advisor speaks of what the realm holds at the start of the game (its
// provinces, treasury, armies, holdings and neighbours) and adds counsel of
// their own, so that no two realms hear the same report.
struct RealmFacts {
  int provinces = 0, level = 0, rebellious = 0, units = 0, law = 0, guilds = 0, temples = 0, sources = 0, castles = 0,
      neighbours = 0;
  std::string biggest, weakest, rival;
};

RealmFacts realm_facts(int r) {
  RealmFacts f;
  int best = -1, worst = 99, rival_share = 0;
  int border[REALM_COUNT] = {};
  for (int p = 1; p <= LAST_PROVINCE; ++p) {
    const ProvinceRecord& pr = province[p];
    if (static_cast<int>(pr.owner()) != r) continue;
    ++f.provinces;
    const int level = static_cast<int>(pr.level());
    f.level += level;
    if (pr.loyalty() <= 1) ++f.rebellious;
    const char* name = GameNameText(pr.name);
    if (level > best && name) best = level, f.biggest = name;
    if (level < worst && name) worst = level, f.weakest = name;
    for (const ProvinceLink& l : pr.links) {
      const int o = l.province ? static_cast<int>(province[l.province].owner()) : 0;
      if (o > 0 && o != r && o < REALM_COUNT) ++border[o];
    }
    ForEachProvinceHolding(p, [&](int h) {
      const HoldingRecord& hr = places[h];
      if (static_cast<int>(hr.owner()) != r) return 0;
      const int k = static_cast<int>(hr.kind());
      if (k == 99)
        ++f.law;
      else if (k == 107)
        ++f.guilds;
      else if (k == 103)
        ++f.temples;
      else if (k == 111)
        ++f.sources;
      else if (k >= 115 && k <= 118)
        ++f.castles;
      return 0;
    });
  }
  for (int o = 1; o < REALM_COUNT; ++o) {
    if (!border[o]) continue;
    ++f.neighbours;
    if (border[o] > rival_share && RealmNameText(o)) rival_share = border[o], f.rival = RealmNameText(o);
  }
  for (int u = 1; u < MAX_UNITS; ++u)
    if (units[u].Icon() != 0 && static_cast<int>(units[u].Realm()) == r) ++f.units;
  return f;
}

std::string count_of(int n, const char* one, const char* many) {
  static const char* const words[] = {"no", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
  return (n >= 0 && n < 10 ? std::string(words[n]) : std::to_string(n)) + " " + (n == 1 ? one : many);
}

std::string capital(std::string s) {
  if (!s.empty() && s[0] >= 'a' && s[0] <= 'z') s[0] = static_cast<char>(s[0] - 'a' + 'A');
  return s;
}

void report_files(demo::Writer& w) {
  // Counsel that closes each report, chosen by the realm.
  static const char* const counsel[4][4] = {
      {"Keep the taxes light in the poorer provinces, and they will repay you in loyalty.",
       "A law holding in every province is worth more than a full treasury.",
       "The court grows costly; spend on it only what the realm can bear.",
       "Trade enriches a realm faster than any tax: look to the guilds."},
      {"An army that is not paid does not stay an army for long.",
       "Castles on the border hold a foe for a season; use that season well.",
       "Muster where the provinces are rich: better troops come from better towns.",
       "Strike first only when the road behind you is safe."},
      {"A source bound to another grows stronger; bind ours before a rival does.",
       "The temples' priests can bless a province and double its harvest.",
       "Wards keep hostile magic from our lands, for a price.", "A wizard's tower watches further than any scout."},
      {"Every court measures its friends; some measure their enemies more closely.",
       "Gold buys friendship, but only regard keeps it.",
       "An alliance with a strong neighbour is the cheapest army of all.",
       "Watch the realms that court you most warmly."}};
  for (int r = 1; r < REALM_COUNT; ++r) {
    char stem[16];  // room for any int, though the realms have two digits
    std::snprintf(stem, sizeof stem, "rlm%02d", r);
    const char* name = RealmNameText(r);
    if (!name) continue;
    const RealmFacts f = realm_facts(r);
    const RealmRecord& rec = realm[r];
    std::string report[4];
    // The consul: the treasury and the provinces.
    report[0] = std::string("Of ") + name + ": the realm holds " + count_of(f.provinces, "province", "provinces") +
                (f.biggest.empty() ? "." : ", the richest of them " + f.biggest + ".") + " The treasury stands at " +
                std::to_string(rec.treasury) + " and the throne's regency at " + std::to_string(rec.regency) + ". ";
    report[0] += f.rebellious ? capital(count_of(f.rebellious, "province grumbles", "provinces grumble")) +
                                    " under its lords; they need a firm and fair hand. "
                              : "The people are content and pay what they owe. ";
    // The general: the armies and the borders.
    report[1] = std::string("The army of ") + name + " counts " + count_of(f.units, "unit", "units") + ", and " +
                count_of(f.castles, "castle guards", "castles guard") + " our lands. ";
    report[1] += f.rival.empty() ? "No realm presses on our borders for now. "
                                 : "The longest border we share is with " + f.rival + ", and " +
                                       count_of(f.neighbours, "realm watches", "realms watch") + " our frontier. ";
    // The wizard: sources and temples.
    report[2] = std::string("The realm holds ") + count_of(f.sources, "source", "sources") + " of magic and " +
                count_of(f.temples, "temple", "temples") + ". ";
    report[2] += f.sources ? "The sources hum softly; they will answer a skilled hand. "
                           : "Without a source of our own, our mages must borrow what power they can. ";
    // The spymaster: holdings and rivals.
    report[3] = std::string("Our agents count ") + count_of(f.law, "law holding", "law holdings") + " and " +
                count_of(f.guilds, "guild", "guilds") + " under our banner. ";
    report[3] += f.weakest.empty() ? "" : f.weakest + " is our weakest province; rivals will try it first. ";
    for (int a = 0; a < 4; ++a) {
      report[a] += counsel[a][(r * 3 + a) % 4];
      w.text(std::string("TEXT/") + stem + ".rp" + std::to_string(a), report[a] + "\n");
    }
    w.text(std::string("TEXT/") + stem + ".txt",
           std::string(name) + " is a realm of the old kingdom, proud of its long line of regents.\n");
  }
  // The sites' news, the tutor's barrow's with them.
  for (int s = 0; s <= SITE_COUNT; ++s) {
    const bool tutor = s == SITE_COUNT;
    const char* stem = GameNameText(tutor ? NAME_TUTOR_STEM : NAME_STEM_BASE + s);
    const char* place = PlaceNameText(tutor ? TUTOR_SITE_PLACE : int{InitialGameImage().AdventureSiteTable[s].place});
    if (!stem || !place) continue;
    w.text(std::string("TEXT/") + stem + ".adv",
           std::string("Travellers speak of ") + place +
               ". A party of your bravest could win treasure there, if they return.\n");
  }
}

// A prepared tutorial game: the initial world with the realm to play.
std::vector<uint8_t> tutorial_game(int home, int turn) {
  LoadInitialGame();
  ResetSavedTurnWords();
  HomeRealm = static_cast<int8_t>(home);
  ActingRealm = static_cast<int8_t>(home);
  realm[home].set_player_held(1);
  iTurn = turn;
  ActionTurn = 1;
  std::vector<uint8_t> bytes;
  WriteSavedGame(bytes);
  return bytes;
}

}  // namespace

DV_DEMO_STEP(125, "new-game") {
  chamber_pictures(w);
  realm_choice_pictures(w);
  add_texts();
  LoadInitialGame();  // the reports speak of the realms as a new game finds them
  report_files(w);
  w.file("tutorial.sav", tutorial_game(11, 0));
  w.file("tutoradv.sav", tutorial_game(6, 3));
  w.file("tutorexp.sav", tutorial_game(1, 5));
  LoadInitialGame();
}

}  // namespace gen_newgame
