// The demo installation's palettes and pictures: every palette the game loads
// exists, every picture is stored with the palette it is shown under, and
// every text colour the screens use reads on the ground it is written on.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <set>
#include <string>
#include <vector>

#include "battle/battle_scene.h"
#include "platform/safe_format.h"
#include "realm/actions.h"
#include "platform/strtable.h"
#include "gamestate/domain_turn.h"
#include "gamestate/records.h"
#include "testkit/testkit.h"
#include "ui/text.h"

namespace {

struct Rgb {
  int r, g, b;
};
using Palette = std::vector<Rgb>;

Palette read_col(const std::string& name) {
  const auto bytes = testkit::read_file(testkit::demo_dir() + "/graphics/" + name + ".col");
  Palette p;
  if (bytes.size() != 8 + 768) return p;
  for (int i = 0; i < 256; ++i) p.push_back({bytes[8 + 3 * i], bytes[9 + 3 * i], bytes[10 + 3 * i]});
  // As shown: 0 black, 255 white.
  p[0] = {0, 0, 0};
  p[255] = {255, 255, 255};
  return p;
}

struct Picture {
  int w = 0, h = 0;
  std::vector<uint8_t> px;  // w x h
  Palette palette;          // the one the file carries
};

Picture read_pcx(const std::string& path) {
  Picture pic;
  const auto file = testkit::read_file(path);
  PcxInfo info;
  if (file.size() < 128 + 769 || pcx_read_header(file, info) != PICTURE_OK) return pic;
  std::vector<uint8_t> rows(size_t(info.bytes_per_line) * info.height);
  if (pcx_decode(std::span(file).subspan(128, file.size() - 128 - 769), info, false, rows.data()) != PICTURE_OK)
    return pic;
  pic.w = info.width;
  pic.h = info.height;
  for (int y = 0; y < pic.h; ++y)
    for (int x = 0; x < pic.w; ++x) pic.px.push_back(rows[size_t(y) * info.bytes_per_line + x]);
  const uint8_t* pal = file.data() + file.size() - 768;
  for (int i = 0; i < 256; ++i) pic.palette.push_back({pal[3 * i], pal[3 * i + 1], pal[3 * i + 2]});
  return pic;
}

double luminance(const Rgb& c) {
  auto lin = [](int v) {
    const double s = v / 255.0;
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}
double contrast(const Rgb& a, const Rgb& b) {
  double la = luminance(a), lb = luminance(b);
  if (la < lb) std::swap(la, lb);
  return (la + 0.05) / (lb + 0.05);
}

const char* const kPalettes[] = {"default", "nova_l", "nova_d", "intropal", "velkor2", "velkor3", "velkor4"};

TEST(DemoArt, EveryPaletteTheGameLoadsExists) {
  for (const char* name : kPalettes) EXPECT_EQ(read_col(name).size(), 256u) << name;
  // The menus drawn over the realm map keep their colours under its palette.
  const Palette def = read_col("default"), nova = read_col("nova_l");
  for (int i = 0; i < 256 && nova.size() == 256; ++i) {
    EXPECT_EQ(def[i].r, nova[i].r) << i;
    EXPECT_EQ(def[i].g, nova[i].g) << i;
    EXPECT_EQ(def[i].b, nova[i].b) << i;
  }
}

// A picture is stored with the palette the screens show it under: the menus,
// panels, cursors, the realm map and the field battles' panel and cards
// under "default" and "nova_l" alike.
TEST(DemoArt, PicturesCarryThePaletteTheyAreShownUnder) {
  const Palette shown = read_col("default");
  ASSERT_EQ(shown.size(), 256u);
  namespace fs = std::filesystem;
  int checked = 0;
  for (const char* folder : {"UI", "graphics", "MAP"}) {
    for (const auto& e : fs::directory_iterator(testkit::demo_dir() + "/" + folder)) {
      std::string name = e.path().filename().string();
      std::string ext = e.path().extension().string();
      for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      // The province index picture holds province numbers, never shown.
      if (ext != ".PCX" || name == "PROVMAP.PCX") continue;
      SCOPED_TRACE(std::string(folder) + "/" + name);
      const Picture pic = read_pcx(e.path().string());
      ASSERT_GT(pic.w, 0);
      for (int i = 1; i < 255; ++i) {
        ASSERT_EQ(pic.palette[i].r, shown[i].r) << "colour " << i;
        ASSERT_EQ(pic.palette[i].g, shown[i].g) << "colour " << i;
        ASSERT_EQ(pic.palette[i].b, shown[i].b) << "colour " << i;
      }
      ++checked;
    }
  }
  EXPECT_GT(checked, 40);
}

// The unit cards of the troops tell them apart by shape, not by colour
// alone: every two cards of different stems differ in where the figure
// stands out from the stone wall behind it (helm, weapon, shield, build) in
// a good number of pixels: one in 22 of the card's inside (16 of the old
// 16 x 28 cards, 9 of the 16 x 17 ones that fit their grid cells).
TEST(DemoArt, TroopCardsDifferInTheirFiguresShapes) {
  std::vector<std::string> stems;
  for (int sym = 1; sym < 30; ++sym)
    if (MapSymbolNames[sym][0] && std::find(stems.begin(), stems.end(), MapSymbolNames[sym]) == stems.end())
      stems.push_back(MapSymbolNames[sym]);
  ASSERT_GE(stems.size(), 15u);
  std::vector<std::vector<bool>> shapes;
  for (const std::string& stem : stems) {
    const Picture pic = read_pcx(testkit::demo_dir() + "/UI/B" + stem + ".PCX");
    ASSERT_EQ(pic.w, 16) << stem;
    ASSERT_EQ(pic.h, 17) << stem;
    // The wall is drawn in two colours, the commonest of the card; the bevel
    // is left out.
    std::vector<int> count(256, 0);
    for (int y = 1; y < pic.h - 1; ++y)
      for (int x = 1; x < pic.w - 1; ++x) ++count[pic.px[size_t(y) * pic.w + x]];
    std::vector<int> order(256);
    for (int i = 0; i < 256; ++i) order[i] = i;
    std::partial_sort(order.begin(), order.begin() + 2, order.end(), [&](int a, int b) { return count[a] > count[b]; });
    const std::set<uint8_t> wall = {uint8_t(order[0]), uint8_t(order[1])};
    std::vector<bool> shape;
    for (int y = 1; y < pic.h - 1; ++y)
      for (int x = 1; x < pic.w - 1; ++x) shape.push_back(!wall.count(pic.px[size_t(y) * pic.w + x]));
    shapes.push_back(shape);
  }
  const int needed = int(shapes[0].size()) / 22;
  for (size_t a = 0; a < stems.size(); ++a)
    for (size_t b = a + 1; b < stems.size(); ++b) {
      int differ = 0;
      for (size_t i = 0; i < shapes[a].size(); ++i) differ += shapes[a][i] != shapes[b][i];
      EXPECT_GE(differ, needed) << stems[a] << " and " << stems[b] << " differ in " << differ
                                << " pixels of their shape";
    }
}

// The lowest contrast of the colour against the pixels of the picture's
// rectangle [x0, x1) x [y0, y1) under the palette, and where it is.
double worst_contrast(const Picture& pic, const Palette& pal, int colour, int x0, int y0, int x1, int y1, int* wx,
                      int* wy) {
  double worst = 1e9;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const double c = contrast(pal[colour], pal[pic.px[size_t(y) * pic.w + x]]);
      if (c < worst) worst = c, *wx = x, *wy = y;
    }
  return worst;
}

// Every text colour the screens write, on every pixel of the ground where it
// is written, at least 4.5 : 1 in luminance, under both palettes of the game
// screens.
TEST(DemoArt, TextsStandOutFromTheirGrounds) {
  struct Ground {
    const char* picture;
    int x0, y0, x1, y1;  // the text area; x1 or y1 <= 0 count from the right or bottom
    std::vector<int> colours;
  };
  const std::vector<int> on_button = {221, 31, 173, 16};  // entries, pressed, viewer captions, greyed caption
  const Ground grounds[] = {
      // The main panel's entries (221, greyed 16) and the pressed entries (31).
      {"UI/MAINPANL.PCX", 57, 238, 363, 455, {221, 16, 31}},
      {"UI/MM1.PCX", 2, 2, -2, -2, {31}},
      {"UI/MM8.PCX", 2, 2, -2, -2, {31}},
      // The options panel: the title (31) in its band, the page texts (173,
      // 31 for titles, 13 for settings locked in a network game).
      {"UI/OPT_PANL.PCX", 42, 16, 334, 66, {31}},
      {"UI/OPT_PANL.PCX", 160, 74, 360, 250, {173, 31, 13}},
      {"UI/OPTBTNCA.PCX", 2, 2, -2, -2, on_button},
      {"UI/OPTBTNCB.PCX", 2, 2, -2, -2, on_button},
      {"UI/OPTBTN1A.PCX", 2, 2, -2, -2, on_button},
      {"UI/OPTBTN1B.PCX", 2, 2, -2, -2, on_button},
      {"UI/I_ADSUBA.PCX", 2, 2, -2, -2, {31}},
      {"UI/HLPBTNAA.PCX", 2, 2, -2, -2, on_button},
      {"UI/HLPBTNAB.PCX", 2, 2, -2, -2, on_button},
      {"UI/HLPBTNCB.PCX", 2, 2, -2, -2, on_button},
      // The help menu (titles 31, entries 173, greyed 16, Done 221).
      {"UI/DIALPNL1.PCX", 4, 4, -4, -4, {31, 173, 16, 221}},
      // The save and load screens (title 0, labels 31, names 173).
      {"UI/L&S_PANL.PCX", 4, 4, -4, -4, {0, 31, 173}},
      // Dialogs, message panels, pop-ups, the loading panel (light texts, the
      // message titles in 70).
      {"UI/HELP_SM.PCX", 4, 4, -4, -4, {1, 70}},
      {"UI/HELP_MD.PCX", 4, 4, -4, -4, {1, 70}},
      {"UI/HELP_LG.PCX", 4, 4, -4, 341, {1, 70}},
      // Its foot, where the action menu's Cancel, Act and Done are their
      // captions alone (31, 16 when they cannot be pressed).
      {"UI/HELP_LG.PCX", 28, 342, 328, 368, {31, 16}},
      {"UI/INFOBOX.PCX", 4, 4, -4, -4, {1}},
      {"UI/HLPPANL3.PCX", 8, 8, -8, -8, {1}},
      {"UI/MARBLE03.PCX", 7, 7, -7, -7, {1, 128}},  // text boxes write in 128
      {"UI/MARBLE06.PCX", 7, 7, -7, -7, {1, 128}},
      // The war card, on the battle-scenario screen and over the realm map
      // or a battle: its name, values and description in colour 1.
      {"UI/WARCARD.PCX", 4, 4, -4, -4, {1}},
  };
  for (const char* palette : {"default", "nova_l"}) {
    const Palette pal = read_col(palette);
    ASSERT_EQ(pal.size(), 256u);
    for (const Ground& g : grounds) {
      const Picture pic = read_pcx(testkit::demo_dir() + "/" + g.picture);
      ASSERT_GT(pic.w, 0) << g.picture;
      const int x1 = g.x1 > 0 ? g.x1 : pic.w + g.x1, y1 = g.y1 > 0 ? g.y1 : pic.h + g.y1;
      for (int colour : g.colours) {
        int wx = 0, wy = 0;
        const double worst = worst_contrast(pic, pal, colour, g.x0, g.y0, x1, y1, &wx, &wy);
        EXPECT_GE(worst, 4.5) << palette << ": colour " << colour << " on " << g.picture << " at (" << wx << ", " << wy
                              << ") colour " << int(pic.px[size_t(wy) * pic.w + wx]);
      }
    }
  }
}

// The realm map side panel's name plate, as bare as the realm choice, the
// site screens and a refused saved game leave it: its upper band (under the
// banner once a realm is shown) carries the titles in gold (60) and the
// refusal line "Couldn't load ..." in the darkest grey (31) at (10, 10); its
// lower band the regent's name (60) and the regency and treasury lines
// (128). At 3 : 1, the text check's measure, on every pixel.
TEST(DemoArt, TheSidePanelsNamePlateReadsItsTitlesAndTheRefusalLine) {
  const Palette pal = read_col("nova_l");
  ASSERT_EQ(pal.size(), 256u);
  const Picture pic = read_pcx(testkit::demo_dir() + "/UI/DTURN_BK.PCX");
  ASSERT_EQ(pic.w, 352);
  const struct {
    const char* what;
    int x0, y0, x1, y1;
    std::vector<int> colours;
  } bands[] = {{"the upper band", 5, 5, 347, 27, {60, 31}}, {"the lower band", 5, 29, 347, 39, {60, 128}}};
  for (const auto& b : bands)
    for (int colour : b.colours) {
      int wx = 0, wy = 0;
      const double worst = worst_contrast(pic, pal, colour, b.x0, b.y0, b.x1, b.y1, &wx, &wy);
      EXPECT_GE(worst, 3.0) << "colour " << colour << " on " << b.what << " at (" << wx << ", " << wy << ") colour "
                            << int(pic.px[size_t(wy) * pic.w + wx]);
    }
}

// The inventory screen in a scene and over the realm map: its list's rows
// and its description box (the item's words, Give's "Select character to
// receive item.") in colour 175, cream under the scenes' palette and dark
// umber under the map's, one ground for both: at 3 : 1 (the text check's
// measure) on every pixel of it. The description box was the sheet's cream
// parchment (1.1 : 1 in a scene).
TEST(DemoArt, TheInventorysTextsReadInASceneAndOverTheMap) {
  const Picture pic = read_pcx(testkit::demo_dir() + "/UI/INV_PANL.PCX");
  ASSERT_EQ(pic.w, 392);
  for (const char* name : {"level", "nova_l"}) {
    const Palette pal = read_col(name);
    ASSERT_EQ(pal.size(), 256u) << name;
    const struct {
      const char* what;
      int x0, y0, x1, y1;
    } boxes[] = {{"the list", 20, 88, 372, 208}, {"the description", 20, 214, 260, 259}};
    for (const auto& b : boxes) {
      int wx = 0, wy = 0;
      const double worst = worst_contrast(pic, pal, 175, b.x0, b.y0, b.x1, b.y1, &wx, &wy);
      EXPECT_GE(worst, 3.0) << name << ": " << b.what << " at (" << wx << ", " << wy << ") colour "
                            << int(pic.px[size_t(wy) * pic.w + wx]);
    }
  }
}

// The battle panel under the realm map's palette, which a field battle
// keeps: the grid's unit labels on each cell's two halves (31; a home unit
// ready to shoot or cast is labelled in 151 on the lower, home half; a
// marching unit's label is dimmed to 16, held to 3 : 1) and the page's texts
// on its parchment (31; the unit card's 77; the chosen order in 151).
TEST(DemoArt, TheBattlePanelsTextsStandOutFromTheirGrounds) {
  const Palette pal = read_col("nova_l");
  ASSERT_EQ(pal.size(), 256u);
  const Picture pic = read_pcx(testkit::demo_dir() + "/UI/BATLPNL1.PCX");
  ASSERT_EQ(pic.w, 640);
  struct Area {
    int x0, y0, x1, y1;
    std::vector<int> colours;
  };
  std::vector<Area> areas = {{8, 6, 329, 36, {31, 77, 151}}};
  for (int row_y : {5, 49, 93})
    for (int col_x : {338, 398, 458, 518, 578}) {
      areas.push_back({col_x + 1, row_y + 1, col_x + 54, row_y + 21, {31, 16}});
      areas.push_back({col_x + 1, row_y + 21, col_x + 54, row_y + 39, {31, 16, 151}});
    }
  for (const Area& a : areas)
    for (int colour : a.colours) {
      int wx = 0, wy = 0;
      const double worst = worst_contrast(pic, pal, colour, a.x0, a.y0, a.x1, a.y1, &wx, &wy);
      EXPECT_GE(worst, colour == 16 ? 3.0 : 4.5)
          << "colour " << colour << " at (" << wx << ", " << wy << ") colour " << int(pic.px[size_t(wy) * pic.w + wx]);
    }
}

// A unit's strength bar reads at a glance under the palette a field battle
// keeps and under the scenes' palette (the adventure's member slots): green
// above half strength (197), a burnt orange down to a quarter (151), red
// below (125), far from each other and from the grey frame (16) they are
// drawn in. Under the realm map's plain ramps they were a dark purple and a
// near-black brown; under the scenes' palette the green was a lilac.
//
// A marching unit's card in a field battle draws its bar ten colours lower
// (187, 141, 115) on a white frame (1): a darker green, orange and red, told
// apart from the full shades and from each other. They were the purple,
// stone and blue ramps' middle steps.
TEST(DemoArt, TheStrengthBarsAreGreenOrangeAndRed) {
  struct Bar {
    int full, marching;
    const char* legend;
    bool (*is)(const Rgb&);
  };
  const Bar bars[] = {
      {197, 187, "green", [](const Rgb& c) { return c.g > c.r + 60 && c.g > c.b + 60; }},
      {151, 141, "orange", [](const Rgb& c) { return c.r > c.g + 40 && c.g > c.b + 30; }},
      {125, 115, "red", [](const Rgb& c) { return c.r > c.g + 100 && c.r > c.b + 100; }},
  };
  auto distance = [](const Rgb& a, const Rgb& b) {
    return std::sqrt(double((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b)));
  };
  auto shown = [](const Rgb& c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
  };
  for (const char* name : {"nova_l", "level"}) {
    SCOPED_TRACE(name);
    const Palette pal = read_col(name);
    ASSERT_EQ(pal.size(), 256u);
    for (const Bar& bar : bars)
      EXPECT_TRUE(bar.is(pal[bar.full])) << bar.full << " is not " << bar.legend << ": " << shown(pal[bar.full]);
    for (int a : {197, 151, 125, 16})
      for (int b : {197, 151, 125, 16}) {
        if (a < b) {
          EXPECT_GT(distance(pal[a], pal[b]), 90.0) << a << " and " << b;
        }
      }
  }
  const Palette pal = read_col("nova_l");
  ASSERT_EQ(pal.size(), 256u);
  for (const Bar& bar : bars) {
    const Rgb &dark = pal[bar.marching], &full = pal[bar.full];
    EXPECT_TRUE(bar.is(dark)) << bar.marching << " is not " << bar.legend << ": " << shown(dark);
    EXPECT_LT(luminance(dark), 0.75 * luminance(full)) << bar.marching << " is no darker than " << bar.full;
    EXPECT_GT(distance(dark, full), 40.0) << bar.marching << " looks like " << bar.full;
    EXPECT_GE(contrast(dark, pal[1]), 3.0) << bar.marching << " on the marching card's frame";
    for (const Bar& other : bars)
      if (bar.marching < other.marching) {
        EXPECT_GT(distance(dark, pal[other.marching]), 80.0) << bar.marching << " and " << other.marching;
      }
  }
}

// The screen behind a zoomed panel is dimmed through light row 13 of the
// palette's shade table: under the 2D screens' palettes every colour comes
// out darker and no more colourful than it was, so that the dimmed screen
// reads as itself in shadow (light creams turned strong orange before).
TEST(DemoArt, AScreenDimmedBehindAPanelKeepsItsColours) {
  constexpr int kRow = 13;
  for (const char* name : {"default", "nova_l"}) {
    SCOPED_TRACE(name);
    const Palette pal = read_col(name);
    const auto shade = testkit::read_file(testkit::demo_dir() + "/graphics/" + name + ".shd");
    ASSERT_EQ(pal.size(), 256u);
    ASSERT_GE(shade.size(), size_t(256 * (kRow + 1)));
    auto chroma = [](const Rgb& c) { return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}); };
    for (int c = 1; c < 248; ++c) {
      const Rgb& from = pal[size_t(c)];
      const Rgb& to = pal[shade[size_t(256 * kRow + c)]];
      EXPECT_LE(luminance(to), luminance(from) + 0.005) << "colour " << c;
      // A step of slack for the nearest colour the palette holds.
      EXPECT_LE(chroma(to), chroma(from) + 12) << "colour " << c << " (" << from.r << "," << from.g << "," << from.b
                                               << ") dims to (" << to.r << "," << to.g << "," << to.b << ")";
    }
  }
}

// The action bar's pictures tell the actions apart: on each sheet, lit and
// dark, at each rules level (six icons, ten of 48 x 41, eighteen in two
// columns), every icon differs from every other in at least a tenth of the
// pixels inside its frame (they were squares of three colours: every third
// icon alike).
TEST(DemoArt, EveryActionIconShowsItsOwnPicture) {
  struct Sheet {
    const char* name;
    int columns, count, pitch, height;
  };
  const Sheet sheets[] = {{"UI/DACT3_IC.PCX", 1, 6, 56, 46},  {"UI/DACT4_IC.PCX", 1, 6, 56, 46},
                          {"UI/DACT5_IC.PCX", 1, 10, 41, 41}, {"UI/DACT6_IC.PCX", 1, 10, 41, 41},
                          {"UI/DACTN_IC.PCX", 2, 18, 46, 46}, {"UI/DACT2_IC.PCX", 2, 18, 46, 46}};
  for (const Sheet& sh : sheets) {
    SCOPED_TRACE(sh.name);
    const Picture pic = read_pcx(testkit::demo_dir() + "/" + sh.name);
    ASSERT_GE(pic.w, 48 * sh.columns);
    ASSERT_GE(pic.h, (sh.count / sh.columns - 1) * sh.pitch + sh.height);
    auto at = [&](int icon, int x, int y) {
      const int ox = 48 * (icon % sh.columns), oy = sh.pitch * (icon / sh.columns);
      return pic.px[size_t(oy + y) * pic.w + ox + x];
    };
    for (int a = 0; a < sh.count; ++a)
      for (int b = a + 1; b < sh.count; ++b) {
        int differ = 0, inside = 0;
        for (int y = 6; y < sh.height - 6; ++y)
          for (int x = 6; x < 42; ++x, ++inside) differ += at(a, x, y) != at(b, x, y);
        EXPECT_GE(differ * 10, inside) << "icons " << a << " and " << b << " differ in " << differ << " pixels of "
                                       << inside;
      }
  }
}

// The relation colours are what the court's legend calls them ("Red: at
// war", orange a low regard, green at peace, blue allied, purple bound),
// read on the court's dark rows (223, pressed 219), and no realm's colours
// turn into one of them, nor into a strength bar's colour, through the
// remap groups (a green realm's shield would turn purple). Colour 120, war, was the blue ramp's light blue.
TEST(DemoArt, TheRelationColoursAreTheLegendsAndNoRealmWearsThem) {
  for (const char* name : {"default", "nova_l"}) {
    SCOPED_TRACE(name);
    const Palette pal = read_col(name);
    ASSERT_EQ(pal.size(), 256u);
    struct Hue {
      int colour;
      const char* legend;
      bool (*is)(const Rgb&);
    };
    const Hue hues[] = {
        {120, "red", [](const Rgb& c) { return c.r > 2 * c.g && c.r > 2 * c.b; }},
        {142, "orange", [](const Rgb& c) { return c.r > c.g && c.g > 2 * c.b && c.g * 10 < c.r * 8; }},
        {188, "green", [](const Rgb& c) { return c.g > c.r + 60 && c.g > c.b + 60; }},
        {64, "blue", [](const Rgb& c) { return c.b > c.r + 60 && c.b > c.g + 40; }},
        {90, "purple", [](const Rgb& c) { return c.r > c.g + 40 && c.b > c.g + 60; }},
    };
    for (const Hue& h : hues) {
      const Rgb& c = pal[size_t(h.colour)];
      EXPECT_TRUE(h.is(c)) << "colour " << h.colour << " is not " << h.legend << ": (" << c.r << "," << c.g << ","
                           << c.b << ")";
      // The red is also the hints' button caption on light marble: 3 : 1,
      // as the text check asks, on both.
      for (int row : {219, 223}) EXPECT_GE(contrast(c, pal[size_t(row)]), 3.0) << h.legend << " on " << row;
    }
    const auto shade = testkit::read_file(testkit::demo_dir() + "/graphics/" + name + ".shd");
    constexpr int kFirstRemapRow = 67, kGroups = 35;
    ASSERT_GE(shade.size(), size_t(256 * (kFirstRemapRow + 32 * kGroups)));
    int worn = 0;
    for (int row = kFirstRemapRow; row < kFirstRemapRow + 32 * kGroups; ++row)
      for (int c = 56; c < 104; ++c) {
        const int to = shade[size_t(256 * row + c)];
        const bool relation = to == 64 || to == 90 || to == 120 || to == 142 || to == 188;
        const bool bar = to == 115 || to == 125 || to == 141 || to == 151 || to == 187 || to == 197;
        if (to != c && (relation || bar) && worn++ < 5)
          ADD_FAILURE() << "remap row " << row << " turns realm colour " << c << " into "
                        << (relation ? "relation" : "strength bar") << " colour " << to;
      }
  }
}

// A province's name on the administration's lists and the action panels
// takes the colour of its loyalty (112, 142, 184, 60: rising, poor,
// average, high): each reads on the side panel's brown below its header,
// and on the action panels' dark ground and rows, and no two look alike.
// The first and the third were the blue and purple ramps' middle steps,
// about 2 : 1 on the side panel.
TEST(DemoArt, TheLoyaltyColoursReadOnTheSidePanelAndTheActionPanels) {
  const Palette pal = read_col("nova_l");
  ASSERT_EQ(pal.size(), 256u);
  const Picture panel = read_pcx(testkit::demo_dir() + "/UI/DTURN_BK.PCX");
  ASSERT_GT(panel.w, 0);
  const int loyalty[4] = {112, 142, 184, 60};
  for (int colour : loyalty) {
    int wx = 0, wy = 0;
    const double worst = worst_contrast(panel, pal, colour, 4, 44, panel.w - 4, panel.h - 4, &wx, &wy);
    EXPECT_GE(worst, 4.5) << "colour " << colour << " on the side panel at (" << wx << ", " << wy << ")";
    for (int ground : {30, 175, 219, 223})
      EXPECT_GE(contrast(pal[size_t(colour)], pal[size_t(ground)]), 4.5) << "colour " << colour << " on " << ground;
  }
  for (int a = 0; a < 4; ++a)
    for (int b = a + 1; b < 4; ++b) {
      const Rgb &p = pal[size_t(loyalty[a])], &q = pal[size_t(loyalty[b])];
      EXPECT_GT(std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b), 90)
          << "loyalty colours " << loyalty[a] << " and " << loyalty[b] << " look alike";
    }
}

// The note panel in the scenes' palette: every note of the demo (the first
// scene's two and the adventure sites') begins with its own wrap width, the
// text box's 216, and a dark ink that reads on the box's parchment; the pale
// prompt (colour 204) along the foot stands on the band there. At 4.5 : 1 on
// every pixel.
TEST(DemoArt, TheNotePanelReadsItsNotesAndItsPrompt) {
  testkit::use_demo_texts();
  const Palette pal = read_col("level");
  ASSERT_EQ(pal.size(), 256u);
  const Picture pic = read_pcx(testkit::demo_dir() + "/UI/HNTPANL1.PCX");
  ASSERT_EQ(pic.w, 352);
  ASSERT_EQ(pic.h, 370);
  int wx = 0, wy = 0;
  const double prompt = worst_contrast(pic, pal, 204, 12, 332, 340, 358, &wx, &wy);
  EXPECT_GE(prompt, 4.5) << "the prompt at (" << wx << ", " << wy << ")";
  std::vector<int> notes = {2740, 2741};
  for (int site = 0; site <= SITE_COUNT; ++site) notes.push_back(4730 + site);
  for (const int id : notes) {
    const char* t = GetString(id);
    ASSERT_NE(t, nullptr) << id;
    const std::string note = t;
    ASSERT_GE(note.size(), 10u) << id;
    EXPECT_EQ(note.substr(0, 5), "^W216") << id;
    ASSERT_EQ(note.substr(5, 2), "^C") << id;
    const int ink = std::atoi(note.substr(7, 3).c_str());
    const double worst = worst_contrast(pic, pal, ink, 38, 118, 254, 234, &wx, &wy);
    EXPECT_GE(worst, 4.5) << id << ": ink " << ink << " at (" << wx << ", " << wy << ")";
  }
}

// The battle's victory and defeat panels (340 wide, a dark field inside a
// 4-pixel bevel) print their lines at x 15 unwrapped: the victory headline
// in font 7 with any realm's name and a count of two digits, the defeat
// headline and every unit's line in font 3 with any unit type's name. Each
// line ends 4 pixels short of the bevel; a headline may break its own
// lines.
TEST(DemoArt, TheBattleReportsLinesFitTheirPanels) {
  testkit::use_demo_texts();
  constexpr int room = 340 - 4 - 4 - 15;
  auto text = [](int id) {
    const char* t = GetString(id);
    return std::string(t ? t : "");
  };
  auto width = [](int font, const std::string& line) {
    return TextWidth((std::string("^F0") + std::to_string(font) + line).c_str());
  };
  for (int r = 1; r < REALM_COUNT; ++r) {
    const std::string victory = dv::SafeFormat(text(2209), {RealmNameText(r), 15});
    EXPECT_LE(width(7, victory), room) << "\"" << victory << "\"";
    const std::string defeat = dv::SafeFormat(text(2203), {RealmNameText(r)});
    EXPECT_LE(width(3, defeat), room) << "\"" << defeat << "\"";
  }
  const int pairs[][2] = {{2210, 2211}, {2210, 2212}, {2205, 2208}, {2205, 2206}, {2205, 2207}, {2210, 2206}};
  for (int type = 1; type <= 92; ++type)
    for (const auto& [first, second] : pairs) {
      const std::string line = dv::SafeFormat(text(first) + text(second), {text(UnitTypeName(type)).c_str()});
      EXPECT_LE(width(3, line), room) << "\"" << line << "\"";
    }
}

// The story panel ("UI\\hntpanl1.pcx", 440 x 300, a dark field from 30 to
// 410 across and 30 to 262 down inside a 3-pixel bevel) draws Velkor's
// stories as they stand in font 11 from (50, 50): each story breaks its own
// lines to end inside the field.
TEST(DemoArt, VelkorsStoriesBreakTheirLinesInsideTheStoryPanel) {
  testkit::use_demo_texts();
  const Picture panel = read_pcx(testkit::demo_dir() + "/UI/hntpanl1.pcx");
  ASSERT_EQ(panel.w, 440);
  ASSERT_EQ(panel.h, 300);
  for (int n = 1; n <= 3; ++n) {
    const std::string name = "TEXT/velkor" + std::to_string(n) + ".txt";
    const auto bytes = testkit::read_file(testkit::demo_dir() + "/" + name);
    ASSERT_FALSE(bytes.empty()) << name;
    ASSERT_LE(bytes.size(), 1024u) << name << ": the panel reads 1024 bytes";
    const std::string text(bytes.begin(), bytes.end());
    for (size_t at = 0; at < text.size();) {
      const size_t end = std::min(text.find('\n', at), text.size());
      const std::string line = text.substr(at, end - at);
      EXPECT_LE(TextWidth(("^F11" + line).c_str()), 410 - 3 - 50 - 2) << name << ": \"" << line << "\"";
      at = end + 1;
    }
    std::string story = "^F11" + text;
    EXPECT_LE(LayoutText(story.data()), 262 - 3 - 50 - 2) << name;
  }
}

// The stir panel writes a province's loyalty word in the bold small font
// at x + 104 and its + button at x + 153: every word ends short of the button.
TEST(DemoArt, TheLoyaltyWordsEndBeforeTheStirPanelsButtons) {
  testkit::use_demo_texts();
  for (int id = 3567; id <= 3570; ++id) {
    const char* word = GetString(id);
    ASSERT_NE(word, nullptr) << id;
    EXPECT_LE(TextWidth((std::string("^F01^B") + word).c_str()), 153 - 104 - 4) << id << " \"" << word << "\"";
  }
}

// The administration's finances write the court's line at x 190 in the
// panel's font, its "+" and "-" buttons from x 265: at every court level the
// line says it is the court's, with the level's name and its cost, and ends
// short of the buttons.
TEST(DemoArt, TheCourtsLineSaysWhatItIsAndEndsBeforeItsButtons) {
  testkit::use_demo_texts();
  for (int level = 0; level <= 4; ++level) {
    const char* name = GetString(3826 + level);
    ASSERT_NE(name, nullptr) << level;
    const std::string line = dv::SafeFormat(GetString(1864), {name, 9});
    std::string lower = line;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_NE(lower.find("court"), std::string::npos) << "\"" << line << "\"";
    EXPECT_NE(line.find(name), std::string::npos) << "\"" << line << "\"";
    EXPECT_NE(line.find('9'), std::string::npos) << "\"" << line << "\"";
    EXPECT_LE(TextWidth(("^F02" + line).c_str()), 265 - 190 - 2) << "\"" << line << "\"";
  }
}

}  // namespace

namespace {

// The realm map's side panel dimmed behind an action panel (the stir panel
// zoomed open from the action bar) is the same panel in shadow: the table
// of the map's palette is the one in force, and no pixel of its regency and
// treasury lines comes out brighter than it was on the undimmed map (a
// table built for another palette, or by rules that turn a colour shaded to
// black into colour 1, shows white specks there).
TEST(DemoArt, TheSidePanelDimmedBehindAnActionPanelIsNoBrighter) {
  const std::string dir = testkit::fresh_demo("dvsidedim");
  ASSERT_TRUE(testkit::demo_game_one_turn_on(dir, 2, true));
  std::string out;
  // The stir icon: the right column of the action bar's first row.
  ASSERT_EQ(testkit::play_script(dir, std::string(testkit::kLoadCollectEnd) + "260 click 81 87\n300 close\n",
                                 "250:map.pcx,290:stir.pcx", &out),
            0)
      << out;
  const Picture map = read_pcx(dir + "/map.pcx"), dim = read_pcx(dir + "/stir.pcx");
  ASSERT_EQ(map.w, 640);
  ASSERT_EQ(dim.w, 640);
  int darker = 0;
  std::string brighter;
  for (int y = 25; y < 50; ++y)
    for (int x = 0; x < 140; ++x) {
      const size_t i = size_t(y) * 640 + size_t(x);
      const double before = luminance(map.palette[map.px[i]]), after = luminance(dim.palette[dim.px[i]]);
      if (after > before + 0.005 && brighter.size() < 400)
        brighter += " (" + std::to_string(x) + "," + std::to_string(y) + ") " + std::to_string(map.px[i]) + "->" +
                    std::to_string(dim.px[i]);
      if (after < before) ++darker;
    }
  EXPECT_TRUE(brighter.empty()) << "pixels brighter behind the panel:" << brighter;
  // And it was dimmed at all.
  EXPECT_GT(darker, 1000);
  testkit::run("rm -rf " + dir);
}

}  // namespace

namespace {

// A right click on a button of the administration's bar shows the help of
// the domain action that button stands for (the provinces' page 19, the
// finances 20, the armies 21, Collect 23, End 24, the occupation page 25):
// in the demo's words each help is titled as the button's tooltip names it
// (the provinces' page opened a help titled "Holdings").
TEST(DemoArt, EachAdministrationButtonsHelpIsTitledAsItsTooltip) {
  testkit::use_demo_texts();
  BuildDomainActionTable();
  auto text = [](int id) {
    const char* t = GetString(id);
    return std::string(t ? t : "");
  };
  const struct {
    int tooltip, action;
  } buttons[] = {{1893, PanelModeHelpAction(3)}, {1894, PanelModeHelpAction(4)}, {1895, PanelModeHelpAction(5)},
                 {1896, PanelModeHelpAction(2)}, {1898, ACTION_HELP_COLLECT},    {1899, ACTION_HELP_END}};
  for (const auto& b : buttons) {
    const std::string tip = text(b.tooltip);
    EXPECT_FALSE(tip.empty()) << b.tooltip;
    EXPECT_EQ(text(DomainActionTable[b.action].NameText), tip) << "the button of tooltip " << b.tooltip;
  }
}

}  // namespace
