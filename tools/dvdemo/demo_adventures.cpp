// The adventures of the demo installation:
//   wads/advcrypt.wad, wads/advcave.wad  the two levels the adventure sites
//                        share: a hall where the party starts, a ford of
//                        deep water, a cavern with monsters, a key and a
//                        parchment, and behind a locked door the vault with
//                        the quest item and its guardian
//   scenes/<stem>.scn    one scene per adventure site and "tutor"
//   UI/ADVPREP.PCX, UI/BUILDADV.PCX  the site choice and the scenario screen
//   UI/ADBTN*.PCX, UI/ADVTN*.PCX     their buttons and scroll arrows (both
//                        spellings of the site list's arrows)
//   UI/ADVSCN/<stem>.PCX a view of each site
//   UI/VCTPANL1.PCX, UI/DFTPANL1.PCX and their buttons: the adventure's
//                        victory and defeat reports
//   UI/HNTPANL1.PCX      the note panel's parchment
// and the texts of these screens.
#include <algorithm>
#include <cstdio>
#include <string>

#include "dvdemo/canvas.h"
#include "dvdemo/demo.h"
#include "dvdemo/palette.h"
#include "dvdemo/res_archives.h"
#include "gamestate/records.h"
#include "gamestate/tutorial_pages.h"
#include "gamestate/world.h"
#include "items/pick_up.h"
#include "levelmaker/levelmaker.h"

namespace {

using demo::Canvas;
using demo::grey;
using demo::ramp;

constexpr int kOpeningText = 4700;  // + site (26 for "tutor")
constexpr int kNoteText = 4730;     // + site
// A note's own wrap width: the note panel's text box is 216 pixels wide.
const std::string kNoteWrap = "^W216";

// ---- the levels ----

levelmaker::RawLevel adventure_level(bool cave) {
  levelmaker::Maker m;
  const char* wall = cave ? "BRIKA102" : "BRIKC101";
  const char* floor = cave ? "F_GRAS01" : "F_DNGC01";
  auto sector = [&m](int f, int c, const char* fl, const char* ce, int light, int special, int tag, const char* w,
                     int rank = 0) {
    levelmaker::SectorDef d;
    d.sector = {static_cast<int16_t>(f),     static_cast<int16_t>(c),   fl, ce, static_cast<int16_t>(light),
                static_cast<int16_t>(special), static_cast<int16_t>(tag)};
    d.wall = w;
    d.back_rank = rank;
    return m.add_sector(d);
  };
  // The hall where the party starts.
  const int hall = sector(0, 160, floor, "C_WOD011", 192, 0, 0, wall);
  m.rect(hall, 0, 0, 512, 384);
  // The ford: deep water between the hall and the cavern.
  const int ford = sector(-16, 160, "F_WATR01", "C_WOD011", 176, 60, 0, wall);
  m.rect(ford, 160, 384, 352, 640);
  // The cavern of the monsters.
  const int cavern = sector(0, 192, floor, "C_WOD011", cave ? 144 : 160, 0, 0, wall);
  m.rect(cavern, 0, 640, 512, 1024);
  // The vault's door, locked (the first key opens it).
  const int door = sector(0, 0, "F_DNGC01", "C_WOD011", 160, 0, 0, "DUNGC101", 1);
  m.rect(door, 224, 1024, 288, 1040);
  m.line(224, 1024, 288, 1024, {60, 0, 0, "", "", ""});
  m.line(224, 1040, 288, 1040, {60, 0, 0, "", "", ""});
  // The vault.
  const int vault = sector(0, 128, "F_SLABE1", "C_WOD011", 208, 0, 0, "BRIKC101");
  m.rect(vault, 160, 1040, 352, 1232);
  // The party's four starts, facing north.
  m.thing(256, 96, 90, 1);
  m.thing(192, 96, 90, 2);
  m.thing(320, 96, 90, 3);
  m.thing(256, 40, 90, 4);
  // Treasure in the hall and the cavern (a cup, a knife, a flagon), the key
  // and a parchment in the cavern, the quest item in the vault beside a
  // green gem worth two thousand in gold.
  m.thing(80, 300, 0, 157);
  m.thing(440, 300, 0, 161);
  m.thing(cave ? 60 : 460, 700, 0, 159);
  m.thing(cave ? 440 : 80, 960, 0, 199);
  m.thing(256, 760, 0, 561);
  m.thing(256, 1190, 0, 387);
  m.thing(310, 1180, 0, 301);
  return m.build();
}

// ---- the scenes ----

struct SiteText {
  const char* opening;
  const char* note;
};

std::string scene_file(const std::string& name, int site, bool cave, bool hostile) {
  std::string s = "# " + name + ": an adventure site of the demo.\n";
  s += "[Version]\n1.2\n[Wad]\n";
  s += cave ? "advcave.wad\n" : "advcrypt.wad\n";
  s += "[Pallet]\nlevel\n";
  // Two monsters in the cavern, the guardian before the vault's treasure.
  // In the salt cave a ghost of the site's dead waits at the threshold (its
  // post) and comes for the party at once: the first fight of the demo's
  // adventures; the cavern's other monster is not there.
  if (hostile)
    s += "[Avatars]\n2\n574 256 170 0 192 2 -2\n256 170\n";
  else
    s += "[Avatars]\n3\n574 100 820 0 0 13\n576 400 820 0 128 13\n";
  s += "575 256 1120 0 64 13\n";
  s += "[Music]\n3\n[Sounds]\n2\n";
  // The scene file's numbers count from the notes' and the dialogs' first
  // texts (2700 and 3400).
  s += "[Notes]\n1\n1 " + std::to_string(kNoteText + site - 2700) + "\n";
  s += "[QuestThingType]\n387\n";
  s += "[OpeningDialog]\n" + std::to_string(kOpeningText + site - 3400) + "\n";
  return s;
}

// The colour code of the notes' ink in the scenes' palette.
std::string note_ink() {
  static const demo::Palette pal = demo::level_palette();
  char code[16];  // room for any int, though a colour index has three digits
  std::snprintf(code, sizeof code, "^C%03d", demo::nearest(pal, 0x3a / 255.0, 0x24 / 255.0, 0x10 / 255.0));
  return code;
}

// ---- the pictures ----

void marble_field(Canvas& c, int x0, int y0, int x1, int y1, int base) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) c.set(x, y, ramp(demo::RAMP_MARBLE, base + demo::vein(x, y)));
}

void parchment_field(Canvas& c, int x0, int y0, int x1, int y1, int base) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) c.set(x, y, ramp(demo::RAMP_PARCHMENT, base + (demo::vein(x + 3, y * 2) > 2)));
}

// The site choice's frame (and the scenario screen's): dark umber marble,
// a parchment column for the lists on the left, a gilt frame for the
// site's view at the top right and a dark field for its description below.
Canvas site_choice_frame(int view_x) {
  Canvas c(640, 480);
  marble_field(c, 0, 0, 640, 480, 18);
  const uint8_t gold = ramp(demo::RAMP_GOLD, 6), gold_dark = ramp(demo::RAMP_GOLD, 16);
  parchment_field(c, 6, 0, 214, 474, 0);
  c.bevel(6, 0, 214, 474, gold, gold_dark, 2);
  // The two lists' wells.
  for (int y0 : {92, 271}) {
    parchment_field(c, 12, y0, 190, y0 + 124, 2);
    c.bevel(12, y0, 190, y0 + 124, gold_dark, gold, 1);
  }
  // The view's frame and the description's field.
  c.rect(view_x, 46, 630, 278, gold_dark);
  c.bevel(view_x, 46, 630, 278, gold, gold_dark, 3);
  c.rect(view_x, 276, 630, 474, ramp(demo::RAMP_MARBLE, 22));
  c.bevel(view_x, 276, 630, 474, gold_dark, gold, 2);
  return c;
}

Canvas arrow_button(bool up, bool pressed) {
  Canvas c = demo::marble_button(24, 60, pressed);
  const uint8_t ink = ramp(demo::RAMP_PARCHMENT, 21);
  for (int i = 0; i < 8; ++i) {
    const int y = up ? 24 + i : 36 - i;
    c.rect(12 - i, y, 12 + i + 1, y + 1, ink);
  }
  return c;
}

// A view of a site: a sky over hills, the dark mouth of the site, and as
// many towers of stone as the site's tier.
Canvas site_view(int site, int tier) {
  Canvas c(420, 220);
  const int sky = (site * 7) % 3 == 0 ? demo::RAMP_BLUE : (site % 2 ? demo::RAMP_TEAL : demo::RAMP_PURPLE);
  for (int y = 0; y < 220; ++y) c.rect(0, y, 420, y + 1, ramp(sky, y / 14));
  for (int x = 0; x < 420; ++x) {
    const int h = 140 + ((x * (3 + site % 5)) / 17 + site * 11) % 23 - (x / 40 + site) % 7;
    for (int y = h; y < 220; ++y)
      c.set(x, y, ramp(site % 3 == 1 ? demo::RAMP_STONE : demo::RAMP_GREEN, 10 + (y - h) / 10 + ((x + y) % 5 == 0)));
  }
  const int mx = 120 + (site * 37) % 160;
  for (int t = 0; t < tier; ++t) {
    const int tx = mx - 50 + t * 34;
    c.rect(tx, 70 + t * 6, tx + 22, 160, ramp(demo::RAMP_STONE, 14 + t));
    for (int k = 0; k < 3; ++k) c.rect(tx + k * 8, 62 + t * 6, tx + k * 8 + 5, 70 + t * 6, ramp(demo::RAMP_STONE, 14 + t));
  }
  for (int y = 0; y < 44; ++y) {
    const int half = y < 14 ? static_cast<int>(14.0 * y / 14.0) + 8 : 22;
    c.rect(mx - half, 170 - 44 + y, mx + half, 170 - 44 + y + 1, grey(31));
  }
  return c;
}

// The victory and defeat reports of the adventures and the field battles:
// the title (colour 31) on parchment or light marble, the report's lines
// (colour 1) on the dialogs' dark marble below, drawn in the two colours
// the 3D scenes' palette turns light (see gen_menus.cpp): light lines on
// dark under the realm map's palette, which the field battles keep, dark
// lines on light under the adventures' scenes.
Canvas report_panel(bool victory) {
  Canvas c(340, 388);
  if (victory)
    parchment_field(c, 0, 0, 340, 388, 0);
  else
    marble_field(c, 0, 0, 340, 388, 1);
  const uint8_t hi = ramp(victory ? demo::RAMP_GOLD : demo::RAMP_STONE, 6);
  const uint8_t lo = ramp(victory ? demo::RAMP_GOLD : demo::RAMP_STONE, 18);
  for (int y = 56; y < 384; ++y)
    for (int x = 4; x < 336; ++x) c.set(x, y, demo::vein(x, y) > 1 ? grey(30) : ramp(demo::RAMP_MARBLE, 23));
  c.bevel(0, 0, 340, 388, hi, lo, 4);
  c.rect(20, 50, 320, 52, lo);
  c.rect(4, 55, 336, 56, lo);
  return c;
}

// The note panel: parchment in a ruled border, with a dark band along the
// foot inside it, where the pale prompt (colour 204) is written.
Canvas note_panel() {
  Canvas c(352, 370);
  parchment_field(c, 0, 0, 352, 370, 1);
  const uint8_t edge = ramp(demo::RAMP_PARCHMENT, 14);
  for (int i = 0; i < 6; ++i) c.bevel(i * 2, i * 2, 352 - i * 2, 370 - i * 2, edge, edge, 1);
  c.rect(12, 330, 340, 358, ramp(demo::RAMP_PARCHMENT, 19));
  c.rect(12, 330, 340, 331, edge);
  return c;
}

// The finale: a sunrise over the realm's towers, and the victorious
// party's banner bearer. The sky is dark above and bright at the horizon,
// so that the finale's white texts at its top read.
Canvas finale_picture() {
  Canvas c(640, 480);
  for (int y = 0; y < 480; ++y) c.rect(0, y, 640, y + 1, ramp(demo::RAMP_GOLD, std::max(2, 22 - y * 20 / 340)));
  for (int x = 0; x < 640; ++x) {
    const int h = 340 + (x * 7 / 13 + x / 31) % 29;
    for (int y = h; y < 480; ++y) c.set(x, y, ramp(demo::RAMP_GREEN, 12 + (y - h) / 14));
  }
  for (int t = 0; t < 5; ++t) {
    const int tx = 60 + t * 130, top = 220 + (t % 2) * 40;
    c.rect(tx, top, tx + 36, 350, ramp(demo::RAMP_STONE, 12));
    c.rect(tx + 14, top - 30, tx + 16, top, ramp(demo::RAMP_STONE, 18));
    c.rect(tx + 16, top - 30, tx + 34, top - 18, ramp(demo::RAMP_RED, 6));
  }
  return c;
}

Canvas finale_portrait() {
  Canvas c(72, 176);
  c.rect(0, 0, 72, 176, ramp(demo::RAMP_GOLD, 4));
  c.bevel(0, 0, 72, 176, ramp(demo::RAMP_GOLD, 1), ramp(demo::RAMP_GOLD, 14), 2);
  for (int y = -14; y <= 14; ++y)
    for (int x = -12; x <= 12; ++x)
      if (x * x * 196 + y * y * 144 <= 28224) c.set(36 + x, 40 + y, ramp(demo::RAMP_PARCHMENT, 4));
  c.rect(18, 58, 54, 160, ramp(demo::RAMP_BLUE, 10));
  return c;
}

}  // namespace

DV_DEMO_STEP(73, "adventure sites") {
  w.file("wads/advcrypt.wad", adventure_level(false).pwad());
  w.file("wads/advcave.wad", adventure_level(true).pwad());
  for (int s = 0; s <= SITE_COUNT; ++s) {
    const bool tutor = s == SITE_COUNT;
    const char* stem = tutor ? "tutor" : GameNameText(NAME_STEM_BASE + s);
    if (!stem) continue;
    const std::string name =
        PlaceNameText(tutor ? TUTOR_SITE_PLACE : int{InitialGameImage().AdventureSiteTable[s].place});
    const bool cave = !tutor && s % 2 == 1;
    w.text(std::string("scenes/") + stem + ".scn", scene_file(name, s, cave, std::string(stem) == "saltcave"));
    // A realm's hold warns that what the party takes there is theft.
    const std::string guarded = !tutor && IsGuardedCastleScene(stem)
                                    ? " Its lords count every cup and coin: what you carry off, you take from them."
                                    : "";
    demo::add_text(kOpeningText + s, "You stand at the threshold of " + name +
                                         ". Deep water lies ahead, and beyond it a cavern where something stirs." +
                                         guarded);
    // The note is read in the site's scene: its ink is a dark brown of the
    // scenes' palette, the panel's own colour being pale there. It wraps to
    // the width of the note panel's text box.
    demo::add_text(kNoteText + s, kNoteWrap + note_ink() + "Whoever reads this: the vault of " + name +
                                      " opens to the plain key. Its keeper does not sleep.");
    if (tutor) continue;
    const int tier = std::max<int>(1, InitialGameImage().AdventureSiteTable[s].tier);
    demo::write_canvas(w, std::string("UI/ADVSCN/") + stem + ".PCX", site_view(s, tier));
  }
}

DV_DEMO_STEP(74, "adventure screens") {
  demo::write_canvas(w, "UI/ADVPREP.PCX", site_choice_frame(218));
  demo::write_canvas(w, "UI/BUILDADV.PCX", site_choice_frame(198));
  demo::write_canvas(w, "finale/finale.pcx", finale_picture());
  demo::write_canvas(w, "finale/portrait.pcx", finale_portrait());
  for (int k = 1; k <= 2; ++k) {
    demo::write_canvas(w, "UI/ADBTN" + std::to_string(k) + "A.PCX", demo::marble_button(140, 28, false));
    demo::write_canvas(w, "UI/ADBTN" + std::to_string(k) + "B.PCX", demo::marble_button(140, 28, true));
  }
  // The arrows under both spellings the game uses.
  for (const char* n : {"UI/ADVTNU1A.PCX", "UI/ADBTNU1A.PCX"}) demo::write_canvas(w, n, arrow_button(true, false));
  for (const char* n : {"UI/ADBTNU1B.PCX", "UI/ADBTNU2B.PCX"}) demo::write_canvas(w, n, arrow_button(true, true));
  for (const char* n : {"UI/ADVTND1A.PCX", "UI/ADBTND1A.PCX"}) demo::write_canvas(w, n, arrow_button(false, false));
  for (const char* n : {"UI/ADBTND1B.PCX", "UI/ADBTND2B.PCX"}) demo::write_canvas(w, n, arrow_button(false, true));
  demo::write_canvas(w, "UI/VCTPANL1.PCX", report_panel(true));
  demo::write_canvas(w, "UI/DFTPANL1.PCX", report_panel(false));
  demo::write_canvas(w, "UI/VCTBTNXA.PCX", demo::marble_button(84, 28, false));
  demo::write_canvas(w, "UI/VCTBTNXB.PCX", demo::marble_button(84, 28, true));
  demo::write_canvas(w, "UI/DFTBTNXA.PCX", demo::marble_button(84, 28, false));
  demo::write_canvas(w, "UI/DFTBTNXB.PCX", demo::marble_button(84, 28, true));
  demo::write_canvas(w, "UI/HNTPANL1.PCX", note_panel());
  struct T {
    int id;
    const char* text;
  };
  static const T texts[] = {
      {251, "End the adventure?"},
      {307, "The Adventure Is Won"},
      {572, "Adventure"},
      {576, "Start"},
      {578, "I"},
      {579, "II"},
      {580, "III"},
      {581, "IV"},
      {583, "Tick who goes"},
      {600, "No new adventure sites are available at this time."},
      {2278, "The adventure ends in %s."},
      {2279, "victory"},
      {2280, "defeat"},
      {2281, "%s comes home."},
      {2282, "%s has fallen"},
      {2283, "   and lies in the site's dark."},
      {2284, "The survivors share what they found"},
      {2285, "and the realm takes its part."},
      {2286, "The Adventure Has Failed"},
      {2288, "Treasure: %ld, or %.1f gold bars"},
      {2289, "The court will speak of it all season."},
      {2291, "Treasure items sold: %ld"},
      // The adventure scenarios.
      {575, "Restart"},
      {582, "Begin the scenarios anew? All won so far is lost."},
      {584, "The Barrow's Secret"},
      {585, "The Abbey Bells"},
      {586, "Salt and Shadow"},
      {587, "The Glimmering Hold"},
      {588, "The Sunken Keep"},
      {589, "Ashes and Embers"},
      {590, "Halls of Fire"},
      {591, "The Throne of Ash"},
      {592, "Sets off with the ticked party"},
      {596, "Restart"},
      {597, "Restart begins the eight adventures anew with a party drawn at random. What was won so far is lost."},
      {601, "The Eight Are Won"},
      {602, "Every site has given up its prize. The bards will sing of this party for a hundred years."},
  };
  for (const T& t : texts) demo::add_text(t.id, t.text);
  // The tutorial's hints on the site choice, each in a marble box over the
  // description whose last code names its button (5 more, 6 done).
  static const char* const hints[5] = {
      "This is the site choice. The sites your scouts have found are listed at the top left; the view and the "
      "words on the right tell of the one you picked.",
      "Below the sites stand your realm's leaders. Tick the box beside a name to take that hero along; up to four "
      "may go, and the one who acts for the realm always does.",
      "A right click on a name shows that hero's card: class, level and hit points. A hero who is too hurt to fight "
      "is greyed and cannot be ticked.",
      "Start sends the party to the site. Taking the quest item wins the adventure; E ends it at any time.",
      "Cancel returns to the realm map without spending the action. Good hunting!",
  };
  // (3546 only marks the end of the series.)
  for (int i = 0; i < 5; ++i)
    demo::add_text(3541 + i, "^g00,230,290,380,150" + std::string(hints[i]) + (i == 4 ? "^g06" : "^g05"));
}
