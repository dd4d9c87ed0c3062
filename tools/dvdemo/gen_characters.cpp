// The regents' character files "scenes\id<n>.ava" (one per regent row of the
// demo world, agreeing with the row: race, classes and levels, portrait and
// small values; the elven regents follow two classes), the default character
// "scenes\id1999.ava", and the initial inventories "scenes\id<n>.inv" of the
// rulers that cast realm spells, with the things they carry. Realm 11's ruler stands a few hundred
// points short of his next level. Besides them: the monsters of the
// adventure sites (level monsters load by their thing kind), and the
// character of the infantry's figure with its portrait for the war card,
// "UI\PORTS_W\wdSOLDR1.PCX".
#include <string>

#include "adventure/character_record.h"
#include "adventure/character_rules.h"
#include "dvdemo/canvas.h"
#include "dvdemo/demo.h"
#include "dvdemo/palette.h"
#include "dvdemo/res_archives.h"
#include "gamestate/records.h"
#include "gamestate/world.h"

namespace {

uint32_t mix(uint32_t a, uint32_t b) {
  uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u + (a << 6) + (a >> 2));
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  return h;
}

std::string class_line(int code, int level, int experience = 0) {
  const int cls = ClassOfRegentCode(code);
  if (code == 0 || cls == NO_CLASS) return "255 0 0\n";
  return std::to_string(cls) + " " + std::to_string(level) + " " + std::to_string(experience) + "\n";
}

struct Ava {
  int thing = 0, race = 0, alignment = 5, hit_points = 8, weapon = 4, value = 100;
  int abilities[6] = {10, 10, 10, 10, 10, 10};
  int class1 = 1, level1 = 1, class2 = 0, level2 = 0;
  int experience1 = 0;  // 0: the level's threshold
  int small[3] = {-1, -1, -1};
  std::string name;  // empty: no name of its own
};

// A regent's personal name, made of two syllables chosen by the row.
std::string regent_name(int g) {
  static const char* const first[24] = {"Al",  "Bran", "Cor", "Dar", "El",  "Fen", "Gar", "Hal",
                                        "Is",  "Jor",  "Kel", "Lor", "Mor", "Nor", "Os",  "Per",
                                        "Quen", "Ros", "Sev", "Tor", "Ul",  "Val", "Wen", "Yor"};
  static const char* const last[10] = {"ric", "wen", "dan", "mir", "ias", "ora", "eth", "win", "mond", "ald"};
  const uint32_t h = static_cast<uint32_t>(g) * 2654435761u;
  return std::string(first[(h >> 8) % 24]) + last[(h >> 16) % 10];
}

std::string ava_text(const Ava& a, const std::string& remark) {
  std::string s = "# " + remark + "\n";
  s += "1\n" + std::to_string(a.thing) + "\n1\n";
  const char* names[6] = {"strength", "dexterity", "constitution", "intelligence", "wisdom", "charisma"};
  for (int i = 0; i < 6; ++i) s += std::to_string(a.abilities[i]) + "    " + names[i] + "\n";
  s += std::to_string(a.race) + "\n";
  s += a.name.empty() ? "\"\"\n" : a.name + "\n";
  s += "0\n0\n" + std::to_string(a.alignment) + "\n";
  s += std::to_string(a.hit_points) + "\n5\n0\n" + std::to_string(a.weapon) + "\n10\n";
  s += std::to_string(a.hit_points) + "\n0\n(0 0 0) (0 0 0)\n(0 0 0)\n" + std::to_string(a.value) + "\n";
  s += class_line(a.class1, a.level1, a.experience1);
  s += class_line(a.class2, a.level2);
  s += "1\n";
  if (a.small[2] >= 0)
    for (int v : a.small) s += std::to_string(v) + "\n";
  return s;
}

// Hit points by class code for a level (a fair roll of the class's dice).
int hit_points(int code, int level) {
  static const int per_level[8] = {0, 6, 6, 6, 5, 3, 4, 4};
  return code >= 1 && code <= 7 ? per_level[code] * level : 0;
}

// The class code through which a regent casts realm spells, 0 none.
int casting_code(const RegentRecord& g) {
  const int first = static_cast<int>(g.class1());
  if (first == 4 || first == 5 || first == 7) return first;
  const int second = static_cast<int>(g.class2());
  return second == 4 || second == 5 || second == 7 ? second : 0;
}

// Realm 11's ruler: his next adventure's experience will raise his level.
constexpr int kNearLevelRegent = 21;

// A monster of the adventure sites: its own damage terms (or "(0 0 0) (0 0 0)"
// to fight with its weapon), hit dice rolled for its hit points, and the
// experience value its slayer gains.
struct Monster {
  int id;
  const char* what;
  int armour_class, armour_type, weapon, thac0;
  const char* damage;
  const char* hit_dice;
  int value, attacks;
  int abilities[6];
  int alignment;
};

// kind: the thing kind that shows it (0: the kind of its own id).
// A monster without a name goes by its thing kind's.
std::string monster_text(const Monster& m, int kind = 0, const std::string& name = "\"\"") {
  std::string s = "# " + std::string(m.what) + "\n1\n" + std::to_string(kind ? kind : m.id) + "\n1\n";
  for (int v : m.abilities) s += std::to_string(v) + "\n";
  s += "255\n" + name + "\n0\n0\n" + std::to_string(m.alignment) + "\n";
  s += "0\n" + std::to_string(m.armour_class) + "\n" + std::to_string(m.armour_type) + "\n" +
       std::to_string(m.weapon) + "\n8\n0\n" + std::to_string(m.thac0) + "\n";
  s += std::string(m.damage) + "\n" + m.hit_dice + "\n" + std::to_string(m.value) + "\n";
  s += "255 0 0\n255 0 0\n" + std::to_string(m.attacks) + "\n";
  return s;
}

// The infantry's soldier, half length: a mail coat under a tabard in the
// realm's colours (the gold ramp takes the realm's remap), a round helm, a
// raised sword and a shield with the realm's bar. Drawn on colour 0, the
// card's transparent colour, in the right part of the card's portrait area
// (172 x 176), clear of the description the card writes on its left.
demo::Canvas soldier_portrait() {
  using demo::ramp;
  const int W = 172, H = 176, cx = 120;
  demo::Canvas c(W, H, 0);
  auto ellipse = [&](int ex, int ey, int rx, int ry, uint8_t col) {
    for (int y = ey - ry; y <= ey + ry; ++y)
      for (int x = ex - rx; x <= ex + rx; ++x) {
        const double dx = (x - ex) / double(rx), dy = (y - ey) / double(ry);
        if (dx * dx + dy * dy <= 1.0) c.set(x, y, col);
      }
  };
  // Shoulders and arms: mail, light and dark rings.
  for (int y = 78; y < H; ++y) {
    const int half = 34 + (y - 78) / 6;
    for (int x = cx - half; x < cx + half; ++x) c.set(x, y, ((x / 3 + y / 3) % 2) ? demo::grey(14) : demo::grey(19));
  }
  // The tabard over the chest, with a bar down its middle.
  for (int y = 92; y < H; ++y)
    for (int x = cx - 24; x < cx + 24; ++x) c.set(x, y, ramp(demo::RAMP_GOLD, 6 + (y - 92) / 12));
  c.rect(cx - 5, 92, cx + 5, H, ramp(demo::RAMP_GOLD, 1));
  c.rect(cx - 24, 92, cx + 24, 95, ramp(demo::RAMP_GOLD, 14));
  // The neck, the face and the helm.
  c.rect(cx - 9, 70, cx + 9, 82, ramp(demo::RAMP_PARCHMENT, 4));
  ellipse(cx, 56, 17, 21, ramp(demo::RAMP_PARCHMENT, 3));
  c.rect(cx - 10, 50, cx - 4, 53, demo::grey(28));  // eyes
  c.rect(cx + 4, 50, cx + 10, 53, demo::grey(28));
  c.rect(cx - 6, 65, cx + 6, 67, ramp(demo::RAMP_PARCHMENT, 12));  // mouth
  ellipse(cx, 34, 20, 14, demo::grey(12));                        // the helm's bowl
  c.rect(cx - 21, 38, cx + 21, 43, demo::grey(20));               // its rim
  c.rect(cx - 2, 38, cx + 2, 58, demo::grey(16));                 // the nasal
  // The sword, raised at the right hand (the viewer's left).
  c.rect(cx - 44, 14, cx - 39, 96, demo::grey(6));
  c.rect(cx - 43, 14, cx - 42, 96, demo::grey(2));
  c.rect(cx - 53, 96, cx - 30, 101, ramp(demo::RAMP_GOLD, 16));
  c.rect(cx - 45, 101, cx - 38, 118, ramp(demo::RAMP_PARCHMENT, 16));
  // The shield on the left arm: the realm's field with a pale bar.
  ellipse(cx + 30, 128, 20, 32, ramp(demo::RAMP_GOLD, 18));
  ellipse(cx + 30, 128, 16, 28, ramp(demo::RAMP_GOLD, 7));
  c.rect(cx + 27, 100, cx + 34, 156, ramp(demo::RAMP_GOLD, 1));
  // A dark edge round everything drawn, so that the figure reads on the card.
  demo::Canvas edged = c;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      if (c.px[static_cast<size_t>(y) * W + x] != 0) continue;
      bool near = false;
      for (int dy = -1; dy <= 1 && !near; ++dy)
        for (int dx = -1; dx <= 1 && !near; ++dx) {
          const int xx = x + dx, yy = y + dy;
          near = xx >= 0 && yy >= 0 && xx < W && yy < H && c.px[static_cast<size_t>(yy) * W + xx] != 0;
        }
      if (near) edged.set(x, y, demo::grey(31));
    }
  return edged;
}

}  // namespace

DV_DEMO_STEP(119, "characters") {
  LoadInitialGame();
  // The regents, and the extra party regent of the adventure scenarios (row
  // 117, character 2023).
  for (int g = 1; g < REGENT_ROWS; ++g) {
    const RegentRecord& row = regents[g];
    const uint32_t h = mix(static_cast<uint32_t>(g), 77);
    Ava a;
    a.thing = ThingTypeOfPortrait(row.icon);
    a.race = static_cast<int>(row.attribute1());
    a.class1 = static_cast<int>(row.class1());
    a.level1 = static_cast<int>(row.level1());
    a.class2 = static_cast<int>(row.class2());
    a.level2 = static_cast<int>(row.level2());
    for (int i = 0; i < 6; ++i) a.abilities[i] = 8 + static_cast<int>((h >> (i * 4)) % 9);  // 8..16
    // The abilities that fit the classes.
    const int caster = casting_code(row);
    if (a.class1 == 1 || a.class1 == 2 || a.class1 == 3) a.abilities[0] += 2;
    if (caster == 4) a.abilities[4] += 2;
    if (caster == 5 || caster == 7) a.abilities[3] += 2;
    a.abilities[5] = 9 + static_cast<int>((h >> 24) % 9);  // charisma 9..17
    a.alignment = 1 + static_cast<int>((h >> 28) % 9);
    a.hit_points = hit_points(a.class1, a.level1) + hit_points(a.class2, a.level2) / 2;
    if (a.hit_points <= 0) a.hit_points = 4;
    a.weapon = 1 + static_cast<int>((h >> 8) % 26);
    a.value = 100 * (a.level1 + a.level2);
    a.small[0] = static_cast<int>(row.attribute2());
    a.small[1] = static_cast<int>(row.attribute3());
    a.small[2] = static_cast<int>(row.regency_cap());
    a.name = regent_name(g);
    if (g == kNearLevelRegent) {
      const int cls = ClassOfRegentCode(a.class1);
      a.experience1 = ExperienceThreshold(cls, a.level1 + 1) - 300;
    }
    w.text("scenes/id" + std::to_string(row.character_id) + ".ava",
           ava_text(a, "The character of regent " + std::to_string(g)));
  }
  // The default character of any player or non-player id without a file.
  Ava d;
  d.class1 = 1;
  d.level1 = 1;
  d.hit_points = 7;
  w.text("scenes/id1999.ava", ava_text(d, "The default character"));

  // The monsters of the adventure sites.
  static const Monster kMonsters[] = {
      {124, "A goblin: claws and a bite", 6, 0, 0, 19, "(1 6 0) (1 2 0)", "(1 8 0)", 15, 1, {8, 12, 10, 8, 7, 6}, 8},
      {17, "An orc with his short sword", 6, 11, 9, 19, "(0 0 0) (0 0 0)", "(1 8 1)", 20, 1,
       {13, 10, 12, 8, 8, 7}, 9},
      {18, "A troll: two claws", 4, 0, 0, 13, "(1 4 4) (2 6 0)", "(6 8 6)", 1400, 2, {18, 14, 18, 6, 8, 4}, 9},
      {19, "An ogre and his club", 5, 0, 0, 15, "(1 10 0) (1 4 2)", "(4 8 1)", 270, 1, {19, 8, 17, 6, 7, 5}, 9},
      {59, "A wolf of the hills", 7, 0, 0, 19, "(1 4 1) (1 2 0)", "(2 8 2)", 120, 1, {12, 15, 13, 3, 12, 6}, 6},
      // The creatures of the monster machines, by the kinds that show them.
      {15, "A gargoyle: stone wings and stone claws", 5, 0, 0, 17, "(1 6 0) (1 4 0)", "(4 8 0)", 420, 2,
       {16, 10, 16, 6, 10, 5}, 9},
      {16, "A gargoyle of the old walls: claws and a horned head", 5, 0, 0, 17, "(1 6 0) (1 6 0)", "(4 8 2)", 450, 2,
       {17, 9, 16, 6, 10, 5}, 9},
      {29, "A great wyvern: a tearing bite and a venomous sting", 3, 0, 0, 13, "(2 8 0) (1 6 0)", "(7 8 0)", 1400, 2,
       {18, 11, 16, 5, 12, 6}, 9},
      {123, "A young wyvern: a bite and a sting", 4, 0, 0, 15, "(1 10 0) (1 4 0)", "(5 8 0)", 900, 2,
       {15, 12, 14, 5, 12, 6}, 9},
      {127, "A wyvern of the marshes: a bite and a sting", 4, 0, 0, 15, "(1 10 0) (1 4 0)", "(5 8 2)", 950, 2,
       {15, 12, 14, 5, 12, 6}, 9},
      {139, "A wyvern of the crags: a tearing bite and a sting", 3, 0, 0, 13, "(2 8 0) (1 6 0)", "(7 8 2)", 1450, 2,
       {18, 11, 17, 5, 12, 6}, 9},
      {32, "A hellhound: fangs and a breath of fire", 4, 0, 0, 15, "(1 10 0) (0 0 0)", "(5 8 0)", 600, 1,
       {15, 14, 14, 6, 12, 5}, 9},
      {132, "A hellhound of the pits: fangs and fire", 4, 0, 0, 15, "(1 10 0) (0 0 0)", "(6 8 0)", 700, 1,
       {16, 14, 15, 6, 12, 5}, 9},
      {129, "A guard dog: a savage bite", 7, 0, 0, 19, "(1 6 0) (0 0 0)", "(2 8 0)", 65, 1, {12, 14, 12, 3, 12, 6}, 5},
      {33, "A harpy: talons and a screech", 7, 0, 0, 19, "(1 4 0) (1 4 0)", "(3 8 0)", 175, 2,
       {10, 15, 12, 7, 10, 4}, 8},
      {131, "A harpy of the cliffs: talons and a screech", 7, 0, 0, 19, "(1 4 0) (1 4 0)", "(3 8 2)", 190, 2,
       {10, 15, 12, 7, 10, 4}, 8},
      {35, "A great spider: a poisoned bite", 6, 0, 0, 17, "(1 8 0) (0 0 0)", "(4 8 0)", 270, 1,
       {13, 15, 12, 1, 10, 2}, 5},
      {54, "A lurking spider that drops from the roof", 6, 0, 0, 17, "(1 8 0) (0 0 0)", "(4 8 0)", 300, 1,
       {13, 16, 12, 1, 10, 2}, 5},
      {138, "A cave spider: a poisoned bite", 7, 0, 0, 19, "(1 6 0) (0 0 0)", "(2 8 2)", 120, 1,
       {11, 15, 11, 1, 10, 2}, 5},
      {141, "A cave spider hanging from the roof", 7, 0, 0, 19, "(1 6 0) (0 0 0)", "(2 8 2)", 130, 1,
       {11, 16, 11, 1, 10, 2}, 5},
      {36, "A spectre: a touch that drains the living", 2, 0, 0, 13, "(1 8 0) (0 0 0)", "(7 8 3)", 2000, 1,
       {12, 14, 14, 12, 14, 8}, 9},
      {136, "A spectre of the barrows: a draining touch", 2, 0, 0, 13, "(1 8 0) (0 0 0)", "(7 8 3)", 2100, 1,
       {12, 14, 14, 12, 14, 8}, 9},
      {37, "A wraith: a chilling touch", 4, 0, 0, 15, "(1 6 0) (0 0 0)", "(5 8 3)", 1000, 1,
       {12, 12, 13, 11, 12, 7}, 9},
      {128, "A wraith of the old keep: a chilling touch", 4, 0, 0, 15, "(1 6 0) (0 0 0)", "(5 8 3)", 1050, 1,
       {12, 12, 13, 11, 12, 7}, 9},
  };
  for (const Monster& m : kMonsters) w.text("scenes/id" + std::to_string(m.id) + ".ava", monster_text(m));

  // The figures of the demo level and its scenes. The scout the level
  // places (kind 45) is a monster of its own; 574 is the ghost that rises
  // from a slain creature (it takes the creature's shape) and walks the
  // hall as a pale scout; 575 is the goblin chief of the hall; 576..578 are
  // the keep's watch, scouts of a far realm.
  static const Monster kScout = {45, "A scout of the hills: a short bow and a knife", 7, 1, 4, 19,
                                 "(0 0 0) (0 0 0)", "(2 8 0)", 35, 1, {11, 15, 12, 10, 12, 9}, 5};
  w.text("scenes/id45.ava", monster_text(kScout));
  static const Monster kGhost = {574, "The ghost of a fallen creature: a chilling touch", 4, 0, 0, 15,
                                 "(1 6 0) (0 0 0)", "(3 8 0)", 175, 1, {12, 14, 10, 6, 10, 3}, 9};
  w.text("scenes/id574.ava", monster_text(kGhost, 45, "Ghost"));
  static const Monster kChief = {575, "The goblin chief of the hall: a cleaver", 5, 3, 6, 17,
                                 "(0 0 0) (0 0 0)", "(2 8 2)", 65, 1, {14, 12, 12, 8, 7, 8}, 8};
  w.text("scenes/id575.ava", monster_text(kChief, 124));
  for (int id = 576; id <= 578; ++id) {
    const Monster watch = {id, "A man of the keep's watch: a long sword", 5, 3, 6, 18,
                           "(0 0 0) (0 0 0)", "(2 10 0)", 35, 1, {14, 12, 13, 10, 10, 10}, 4};
    w.text("scenes/id" + std::to_string(id) + ".ava", monster_text(watch, 45));
  }

  // The infantry's figure (unit type 1 names character 23): a seasoned
  // foot soldier shown by the thing kind SOLDR1.
  Ava soldier;
  soldier.thing = 40;
  soldier.race = 0;
  soldier.class1 = 1;  // a fighter
  soldier.level1 = 2;
  soldier.hit_points = 14;
  soldier.weapon = 6;  // long sword
  soldier.value = 65;
  soldier.alignment = 4;
  for (int i = 0; i < 6; ++i) soldier.abilities[i] = i == 0 ? 15 : 11;
  w.text("scenes/id23.ava", ava_text(soldier, "The infantry's soldier"));
  demo::write_canvas(w, "UI/PORTS_W/wdSOLDR1.PCX", soldier_portrait());
  demo::add_text(4548, "%s has gained a level.");

  // The rulers' realm spells (within the realm-spell panel's eight rows).
  static const char* kPriestSpells =
      "// Realm spells of a ruling priest: through the realm's temples\n"
      "192\n196\n204\n205\n206\n207   the same words as 195\n208\n209\n"
      "// What the priest carries to court: a cup, the key of the temple vault, a healing potion, a warding\n"
      "// ring, the prayers he knows by heart and the calm of his order.\n"
      "4    a pewter cup\n14   the key of the temple vault\n66   a potion that steadies the party\n"
      "73   a ring of protection\n170  a prayer of healing, known\n214  the calm of his order\n";
  static const char* kWizardSpells =
      "// Realm spells of a ruling wizard: through the realm's sources\n"
      "193\n194\n195\n197\n198\n199\n200\n201\n"
      "// What the wizard keeps in her tower: a silver plate, a stone that circles her head, a wand of seeing\n"
      "// and the first words of her art, copied out in her own hand. "
      "A line this long is read in pieces: the ring of healing, 77\n"
      "8    a silver plate\n39   a stone that circles her head\n90   a wand that shows what stirs nearby\n"
      "133  a spell to find magic, known\n56   a potion of giant's strength\n";
  for (int r = 1; r < REALM_COUNT; ++r) {
    if (!realm[r].in_play()) continue;
    const int g = static_cast<int>(realm[r].regent());
    if (g < 1 || g > LAST_REGENT) continue;
    const int code = casting_code(regents[g]);
    if (code == 0) continue;
    w.text("scenes/id" + std::to_string(regents[g].character_id) + ".inv",
           code == 4 ? kPriestSpells : kWizardSpells);
  }
}
