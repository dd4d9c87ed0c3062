// The battle-scenario mode's installation:
//   btlscn.dat                  three scenarios: an easy first win at a ford
//                               on the plains, a mountain pass held by
//                               dwarves and goblins, and a wood where heroes
//                               lead both armies
//   UI/BATLPICK.PCX             the mode's screen: marble with two army
//                               columns, the picture frame and the list field
//   UI/BTLSCN/BTLSCN1..3.PCX    each scenario's picture (320 x 192)
//   UI/BTPBTN<c>A/B.PCX, UI/BTNBTN8B.PCX  the screen's buttons
//   UI/PORTS_W/wd<stem>.PCX     war-card portraits of the troop kinds that
//                               have none yet
//   the screen's texts and the unit-kind list's names
//   scenes/id<n>.inv            the Witchwood wizard's candle of battle
// The finale's picture and portrait ("finale\finale.pcx" and
// "finale\portrait.pcx") are the adventures' (demo_adventures.cpp).
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "battle/battle_scenario_files.h"
#include "dvdemo/canvas.h"
#include "dvdemo/demo.h"
#include "dvdemo/palette.h"
#include "dvdemo/res_archives.h"
#include "engine3d/thing_kinds.h"
#include "gamestate/records.h"

namespace {

using demo::Canvas;
using demo::ramp;

const char kScenarios[] =
    "# The battle scenarios: the count, then per scenario its title, side A's\n"
    "# and side B's army (indexes of the army table, 0..40), and terrain\n"
    "# (0 plains, 1 mountains, 2 woods, 3 swamp), battlefield variant (0..3,\n"
    "# 255 chosen at random), speed (1 fast .. 3 slow) and difficulty (1 hard\n"
    "# .. 3 easy).\n"
    "3\n"
    "The Ford at Greywater\n"
    "0 0 7 7 2 2\n"
    "22 23\n"
    "0 0 1 3\n"
    "The Pass of Kharn\n"
    "0 1 4 4 2 2 8\n"
    "17 17 18 18 19 21\n"
    "1 1 2 2\n"
    "The Witchwood\n"
    "26 27 1 1 10 7\n"
    "33 34 24 24 25 20\n"
    "2 255 2 1\n";

// Marble with veins, as the other screens.
void marble(Canvas& c, int x0, int y0, int x1, int y1, int base) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) c.set(x, y, ramp(demo::RAMP_MARBLE, base + demo::vein(x, y)));
}

void parchment(Canvas& c, int x0, int y0, int x1, int y1) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) c.set(x, y, ramp(demo::RAMP_PARCHMENT, ((x * 7 + y * 3) % 23 == 0) ? 2 : 1));
  c.bevel(x0, y0, x1, y1, ramp(demo::RAMP_STONE, 16), ramp(demo::RAMP_STONE, 2), 2);
}

// The screen: marble; a dark plate for the status lines (light text) at the
// top right and the title at the top left; parchment under both army lists
// and the scenario or kind list; a sunk frame round the picture.
Canvas screen() {
  Canvas c(640, 480);
  marble(c, 0, 0, 640, 480, 8);
  const uint8_t dark = ramp(demo::RAMP_STONE, 22);
  c.rect(6, 4, 158, 62, dark);
  c.bevel(6, 4, 158, 62, ramp(demo::RAMP_GOLD, 6), ramp(demo::RAMP_STONE, 23), 2);
  c.rect(480, 4, 636, 64, dark);
  c.bevel(480, 4, 636, 64, ramp(demo::RAMP_GOLD, 6), ramp(demo::RAMP_STONE, 23), 2);
  c.rect(12, 66, 156, 84, dark);
  c.rect(484, 66, 628, 84, dark);
  parchment(c, 12, 84, 156, 330);
  parchment(c, 484, 84, 628, 330);
  c.rect(156, 0, 484, 196, ramp(demo::RAMP_STONE, 20));
  c.bevel(156, 0, 484, 196, ramp(demo::RAMP_STONE, 23), ramp(demo::RAMP_STONE, 4), 3);
  parchment(c, 162, 198, 478, 410);
  return c;
}

// A scenario's picture: sky and ground of its terrain, hills or trees, and
// the two armies' blocks facing each other.
Canvas scenario_picture(int n) {
  Canvas c(320, 192);
  const int horizon = 78 + 6 * n;
  for (int y = 0; y < horizon; ++y) c.rect(0, y, 320, y + 1, ramp(demo::RAMP_BLUE, 1 + y / 14));
  const int ground = n == 2 ? demo::RAMP_STONE : demo::RAMP_GREEN;
  for (int y = horizon; y < 192; ++y) c.rect(0, y, 320, y + 1, ramp(ground, 6 + (y - horizon) / 12));
  if (n == 1) {
    // The ford: a river across the field.
    for (int x = 0; x < 320; ++x) {
      const int y = 120 + (x * 5 / 17) % 9 - x / 40;
      c.rect(x, y, x + 1, y + 10, ramp(demo::RAMP_BLUE, 6 + (x / 9) % 3));
    }
  } else if (n == 2) {
    // The pass: two grey mountains.
    for (int x = 0; x < 320; ++x) {
      const int left = 20 + std::abs(x - 70) * 9 / 10, right = 16 + std::abs(x - 260) * 8 / 10;
      const int top = std::min(left, right);
      for (int y = top; y < horizon + 20; ++y) c.set(x, y, ramp(demo::RAMP_STONE, 8 + (y - top) / 10));
      for (int y = top; y < top + 8 && top < horizon - 20; ++y) c.set(x, y, ramp(demo::RAMP_MARBLE, 0));
    }
  } else {
    // The wood: rows of dark trees.
    for (int t = 0; t < 24; ++t) {
      const int tx = (t * 53) % 320, ty = horizon - 10 + (t % 3) * 8;
      for (int y = 0; y < 40; ++y) {
        const int half = y / 3;
        c.rect(tx - half, ty - 40 + y, tx + half + 1, ty - 39 + y, ramp(demo::RAMP_GREEN, 16 + t % 4));
      }
      c.rect(tx - 1, ty, tx + 2, ty + 8, ramp(demo::RAMP_PARCHMENT, 20));
    }
  }
  // The armies: side A's blue blocks at the front, side B's red ones beyond.
  for (int side = 0; side < 2; ++side) {
    const int y = side ? horizon + 18 : 160;
    const int blocks = side ? 2 + 2 * (n - 1) : 6;
    for (int b = 0; b < blocks; ++b) {
      const int x = 160 - blocks * 16 + b * 32;
      const int colour = side ? demo::RAMP_RED : demo::RAMP_BLUE;
      c.rect(x, y, x + 24, y + (side ? 8 : 14), ramp(colour, 10));
      for (int k = 0; k < 6; ++k) c.rect(x + 2 + 4 * k, y - 4, x + 3 + 4 * k, y, ramp(demo::RAMP_STONE, 20));
      c.rect(x + 10, y - 12, x + 11, y, ramp(demo::RAMP_STONE, 22));
      c.rect(x + 11, y - 12, x + 18, y - 7, ramp(colour, 4));
    }
  }
  c.bevel(0, 0, 320, 192, ramp(demo::RAMP_GOLD, 6), ramp(demo::RAMP_STONE, 22), 2);
  return c;
}

// A button's face with a small mark of its action, drawn left of the text.
Canvas button(int w, int h, bool pressed, char mark) {
  Canvas c = demo::marble_button(w, h, pressed);
  const uint8_t ink = ramp(demo::RAMP_PARCHMENT, 18);
  const int cx = 10, cy = h / 2;
  switch (mark) {
    case '+':
      c.rect(cx - 4, cy - 1, cx + 5, cy + 1, ink);
      c.rect(cx - 1, cy - 4, cx + 1, cy + 5, ink);
      break;
    case '-':
      c.rect(cx - 4, cy - 1, cx + 5, cy + 1, ink);
      break;
    default:
      break;
  }
  return c;
}

// A soldier's half-length portrait for the war card: helmet, face, mail and
// a surcoat in the kind's colour, on no background.
Canvas portrait(int kind) {
  // Colour 0 is transparent: the card shows round the figure. The figure
  // stands to the right (centred at x 120), clear of the card's description,
  // which runs on under the portrait's left part.
  Canvas c(172, 176, 0);
  static const int kColours[5] = {demo::RAMP_RED, demo::RAMP_BLUE, demo::RAMP_GREEN, demo::RAMP_PURPLE,
                                  demo::RAMP_TEAL};
  const int coat = kColours[kind % 5];
  constexpr int cx = 120;
  for (int y = 96; y < 176; ++y) {
    const int half = 34 + (y - 96) / 2;
    c.rect(cx - half, y, std::min(172, cx + half), y + 1, ramp(demo::RAMP_STONE, 12 + (y / 4) % 2));
  }
  c.rect(cx - 24, 110, cx + 24, 176, ramp(coat, 8));
  c.rect(cx - 4, 110, cx + 4, 176, ramp(demo::RAMP_GOLD, 4));
  for (int y = -26; y <= 26; ++y)
    for (int x = -20; x <= 20; ++x)
      if (x * x * 676 + y * y * 400 <= 270400) c.set(cx + x, 66 + y, ramp(demo::RAMP_PARCHMENT, 4));
  c.rect(cx - 22, 36, cx + 22, 54, ramp(demo::RAMP_STONE, 14));
  c.rect(cx - 2, 54, cx + 2, 74, ramp(demo::RAMP_STONE, 14));
  c.rect(cx - 12, 62, cx - 6, 65, ramp(demo::RAMP_STONE, 22));
  c.rect(cx + 6, 62, cx + 12, 65, ramp(demo::RAMP_STONE, 22));
  return c;
}

struct Text {
  int id;
  const char* text;
};
const Text kTexts[] = {
    {505, "^F04Battle\nScenarios"},
    {506, "Your Army"},
    {507, "The Enemy"},
    {508, "Add Unit"},
    {509, "Remove Unit"},
    {510, "Reload"},
    {511, "Restart"},
    {512, "Practice Battle"},
    {513, "Fight Scenario"},
    {514, "Unit Kinds"},
    {515, "Scenario List"},
    {516, "Troops"},
    {517, "Elves"},
    {518, "Dwarves"},
    {519, "Hirelings"},
    {520, "Goblins"},
    {521, "Levies"},
    {522, "Monsters"},
    {523, "Heroes"},
    {524, "Champions"},
    {525, "Plains"},
    {526, "Mountains"},
    {527, "Woods"},
    {528, "Swamp"},
    {529, "Forget every victory and start again?"},
    {531, "Scenarios"},
    {546, "Army List"},
    {547, "Click a unit to select it. Remove Unit then takes it out of the army."},
    {548, "Add Unit"},
    {549, "Adds the kind chosen in the list of unit kinds to this army. An army holds at most fifteen units."},
    {550, "Remove Unit"},
    {551, "Takes the selected unit out of this army."},
    {554, "Unit Kinds"},
    {555, "Click a kind to see its war card and to choose it for Add Unit."},
    {556, "Battlefield"},
    {557, "Chooses the ground the battle is fought on: plains, mountains, woods or swamp."},
    {558, "Reload"},
    {559, "Sets both armies and the ground back to the scenario as written, undoing your changes."},
    {560, "Scenarios and Unit Kinds"},
    {561, "Switches between the list of scenarios and the list of unit kinds with their war cards."},
    {562, "Practice Battle"},
    {563, "Fights the armies as they stand, on a field chosen at random. Its result is not recorded."},
    {564, "Fight Scenario"},
    {565,
     "Fights the scenario as it is written. A victory is recorded; win every scenario to see the finale. After any "
     "change, reload the scenario first."},
    {568, "Restart"},
    {569, "Clears every recorded victory and begins again with the first scenario."},
    {570, "The Last Field Is Won"},
    {571,
     "^W300Every battle has been fought and every banner raised. The bards will sing of your command for as long as "
     "the realms endure."},
    {577, "Won"},
    // The kind list.
    {441, "Archers"},
    {442, "Cavalry"},
    {443, "Elite infantry"},
    {444, "Infantry"},
    {445, "Irregulars"},
    {446, "Knights"},
    {449, "Pikemen"},
    {455, "Skeletons"},
    {456, "Giant spiders"},
    {459, "Dwarf crossbows"},
    {460, "Dwarf infantry"},
    {462, "Elf archers"},
    {464, "Elf infantry"},
    {465, "Goblin archers"},
    {466, "Wolf riders"},
    {467, "Goblin infantry"},
    {472, "Hired foot"},
    {475, "Hired pikes"},
    {492, "Levies"},
    {493, "Militia"},
    {497, "Warden"},
    {499, "Longbowmen"},
    {500, "Light horse"},
    {501, "Mercenary pikes"},
    {502, "Mercenary foot"},
    {503, "Mercenary guard"},
    {504, "Heavy knights"},
    {717, "Lord Marshal"},
    {721, "Battle Priest"},
    {729, "Sword Master"},
    {732, "Archmage"},
    {735, "Ranger Captain"},
    {737, "Shadow Blade"},
    {749, "High Priestess"},
    {750, "Stormcaller"},
    {751, "Warlock"},
    {796, "Elf Lord"},
    {801, "Dwarf King"},
    {806, "Knight Errant"},
    {816, "Witch Queen"},
    {820, "Goblin Warlord"},
    // The character units' names: short on the cards (a card's name has
    // the 37 pixels right of its picture and keeps one clear of the cell's
    // edge), whole in the lists.
    {3860, "Hero"},
    {3861, "Lords"},
    {3862, "Champ"},
    {3863, "Mage"},
    {3864, "Band"},
    {3865, "Wizard"},
    {3866, "Priest"},
    {3896, "Hero and guard"},
    {3897, "Lord's retinue"},
    {3898, "Champion"},
    {3899, "Battle mage"},
    {3900, "War band"},
    {3901, "Wizard"},
    {3902, "War priest"},
};

}  // namespace

DV_DEMO_STEP(130, "battle scenarios") {
  w.text("btlscn.dat", kScenarios);
  demo::write_canvas(w, "UI/BATLPICK.PCX", screen());
  for (int n = 1; n <= 3; ++n)
    demo::write_canvas(w, "UI/BTLSCN/BTLSCN" + std::to_string(n) + ".PCX", scenario_picture(n));
  static const struct {
    char letter;
    int w, h;
    char mark;
  } kButtons[] = {{'1', 144, 28, '+'}, {'2', 144, 28, '-'}, {'5', 144, 28, '+'}, {'6', 144, 28, '-'},
                  {'Z', 144, 28, 0},   {'P', 80, 24, 0},    {'M', 80, 24, 0},    {'F', 80, 24, 0},
                  {'S', 80, 24, 0},    {'3', 144, 28, 0},   {'4', 144, 28, 0},   {'7', 144, 28, 0},
                  {'8', 144, 28, 0}};
  for (const auto& b : kButtons) {
    const std::string stem = std::string("UI/BTPBTN") + b.letter;
    demo::write_canvas(w, stem + "A.PCX", button(b.w, b.h, false, b.mark));
    demo::write_canvas(w, stem + "B.PCX", button(b.w, b.h, true, b.mark));
  }
  demo::write_canvas(w, "UI/BTNBTN8B.PCX", button(144, 28, true, 0));
  // Portraits of the troop kinds' figures that no earlier step drew.
  for (int type = 1; type <= 27; ++type) {
    const int kind = UnitFigureKind[type];
    if (kind <= 0 || kind >= TTYPE_ROWS) continue;
    const std::string stem = TTypes[kind].name;
    if (stem.empty() || stem == UNUSED_KIND_NAME) continue;
    const std::string name = "UI/PORTS_W/wd" + stem + ".PCX";
    if (std::filesystem::exists(w.path(name))) continue;
    demo::write_canvas(w, name, portrait(kind));
  }
  // The Witchwood's wizard (entry 27 of the army table) takes a candle of
  // battle into the field: lit there, its light fills the battlefield.
  const std::string inv = "scenes/id" + std::to_string(ScenarioArmyTable[27].character) + ".inv";
  std::string carried;
  if (FILE* f = std::fopen(w.path(inv).c_str(), "rb")) {
    char buf[512];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) carried.append(buf, n);
    std::fclose(f);
  }
  const std::string candle = "// A candle of battle, for a dark wood.\n98   a candle of battle\n";
  if (carried.find(candle) == std::string::npos) {
    if (!carried.empty() && carried.back() != '\n') carried += '\n';
    w.text(inv, carried + candle);
  }
  for (const Text& t : kTexts) demo::add_text(t.id, t.text);
}
