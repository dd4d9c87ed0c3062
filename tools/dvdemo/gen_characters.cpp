// The regents' character files "scenes\id<n>.ava" (one per regent row of the
// demo world, agreeing with the row: race, classes and levels, portrait and
// small values), the default character "scenes\id1999.ava", and the initial
// inventories "scenes\id<n>.inv" of the rulers that cast realm spells.
#include <string>

#include "adventure/character_record.h"
#include "dvdemo/demo.h"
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

std::string class_line(int code, int level) {
  const int cls = ClassOfRegentCode(code);
  if (code == 0 || cls == NO_CLASS) return "255 0 0\n";
  return std::to_string(cls) + " " + std::to_string(level) + " 0\n";
}

struct Ava {
  int thing = 0, race = 0, alignment = 5, hit_points = 8, weapon = 4, value = 100;
  int abilities[6] = {10, 10, 10, 10, 10, 10};
  int class1 = 1, level1 = 1, class2 = 0, level2 = 0;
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
  s += class_line(a.class1, a.level1);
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

}  // namespace

DV_DEMO_STEP(119, "characters") {
  LoadInitialGame();
  for (int g = 1; g <= LAST_REGENT; ++g) {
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
    w.text("scenes/id" + std::to_string(row.character_id) + ".ava",
           ava_text(a, "The character of regent " + std::to_string(g)));
  }
  // The default character of any player or non-player id without a file.
  Ava d;
  d.class1 = 1;
  d.level1 = 1;
  d.hit_points = 7;
  w.text("scenes/id1999.ava", ava_text(d, "The default character"));

  // The rulers' realm spells (within the realm-spell panel's eight rows).
  static const char* kPriestSpells =
      "// Realm spells of a ruling priest: through the realm's temples\n"
      "192\n196\n204\n205\n206\n207   the same words as 195\n208\n209\n";
  static const char* kWizardSpells =
      "// Realm spells of a ruling wizard: through the realm's sources\n"
      "193\n194\n195\n197\n198\n199\n200\n201\n";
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
