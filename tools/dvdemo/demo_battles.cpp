// The demo's battlefields and the texts of the field battle's ends:
//   wads/batl<t>.wad     an open field for each terrain letter (p plains,
//                        m mountains, w woods, s swamp): flat, floor 0,
//                        with strips of rough ground, water, marsh and mud
//                        along its west edge
//   scenes/batl<t><v>.scn  four variants of each, over the same field; the
//                        later variants close some cells of the grid
#include <string>

#include "dvdemo/demo.h"
#include "dvdemo/res_archives.h"
#include "levelmaker/levelmaker.h"

namespace {

levelmaker::RawLevel battlefield(const char* ground, int light) {
  levelmaker::Maker m;
  auto sector = [&m](const char* floor, int special) {
    levelmaker::SectorDef d;
    d.sector = {0, 512, floor, "F_SKY1", static_cast<int16_t>(255), static_cast<int16_t>(special), 0};
    d.wall = "BRIKA102";
    return m.add_sector(d);
  };
  const int field = sector(ground, 0);
  m.rect(field, -1920, -3072, 2560, 3072);
  static const int kSpecials[4] = {60, 61, 63, 64};
  static const char* kFloors[4] = {"F_WATR01", "F_GRAS01", "F_DNGC01", "F_SLABE1"};
  for (int i = 0; i < 4; ++i) {
    const int k = sector(kFloors[i], kSpecials[i]);
    m.rect(k, -2560, -3072 + 1536 * i, -1920, -3072 + 1536 * (i + 1));
  }
  (void)light;
  m.thing(0, -2800, 0, 1);
  return m.build();
}

std::string scene(char terrain, int variant) {
  std::string s = "# A field battle's ground: terrain ";
  s += terrain;
  s += ", variant " + std::to_string(variant) + ".\n";
  s += "[Version]\n1.2\n[Wad]\nbatl";
  s += terrain;
  s += ".wad\n[Pallet]\nbattle\n[Music]\n5\n";
  // Cells no unit may enter: none on the first field, then a rock, a copse
  // or a pond in the middle rows.
  static const char* kBlocked[4] = {"", "1 2 1\n", "1 0 1\n1 4 1\n", "2 1 1\n2 3 1\n"};
  int n = 0;
  for (const char* p = kBlocked[variant]; *p; ++p) n += *p == '\n';
  s += "[BtlExceptions]\n" + std::to_string(n) + "\n" + kBlocked[variant];
  return s;
}

}  // namespace

DV_DEMO_STEP(75, "battlefields") {
  static const struct {
    char letter;
    const char* ground;
  } kFields[] = {{'p', "F_GRAS01"}, {'m', "F_SLABE1"}, {'w', "F_GRAS01"}, {'s', "F_DNGC01"}};
  for (const auto& f : kFields) {
    w.file(std::string("wads/batl") + f.letter + ".wad", battlefield(f.ground, 255).pwad());
    for (int v = 0; v < 4; ++v) w.text(std::string("scenes/batl") + f.letter + std::to_string(v) + ".scn", scene(f.letter, v));
  }
  static const struct {
    int id;
    const char* text;
  } kTexts[] = {
      {307, "Victory!"},
      {2202, "Will you yield the field to the enemy?"},
      {2203, "The army of %s has driven you from the field."},
      {2205, "%s: "},
      {2206, "withdrew in good order."},
      {2207, "cut down where they stood."},
      {2208, "back in the ranks."},
      {2209, "The forces of %s took the field %d strong and were beaten."},
      {2210, "%s: "},
      {2211, "held the field."},
      {2212, "fell in the fighting."},
  };
  for (const auto& t : kTexts) demo::add_text(t.id, t.text);
}
