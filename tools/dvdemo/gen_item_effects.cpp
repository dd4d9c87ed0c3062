// What the rulers carry for the item effects, and the words of the effects:
// realm 1's ruler holds the two crowns (a further domain action in every
// action turn, and seventy more regency under his cap), realm 2's ruler the
// circling stones and a ring of protection. Realm 30's court goes
// adventuring well found: its ruler, a priest, carries a ring of mending and
// the rod that raises a fallen companion (a priest alone may wield it), and
// the wizard who serves him knows the magic dart and the lightning bolt.
// Besides them the texts the effects announce and the words of the
// pick-a-member panel.
#include <cstdio>
#include <string>

#include "dvdemo/demo.h"
#include "dvdemo/res_archives.h"
#include "gamestate/records.h"
#include "gamestate/world.h"

namespace {

// Adds lines to a regent's initial inventory (after the lines already
// written for it).
void carry_regent(demo::Writer& w, int g, const std::string& lines) {
  if (g < 1 || g > LAST_REGENT) return;
  const std::string name = "scenes/id" + std::to_string(regents[g].character_id) + ".inv";
  std::string text;
  if (FILE* f = std::fopen(w.path(name).c_str(), "rb")) {
    char buf[512];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);
  }
  if (text.find(lines) != std::string::npos) return;  // an installation written over again
  if (!text.empty() && text.back() != '\n') text += '\n';
  w.text(name, text + lines);
}

// Adds lines to a realm's ruler's initial inventory.
void carry(demo::Writer& w, int r, const std::string& lines) {
  carry_regent(w, static_cast<int>(realm[r].regent()), lines);
}

// The first regent other than the ruler who leads one of the realm's units
// (the second of the realm's party on an adventure), 0 when none does.
int court_regent(int r) {
  const int ruler = static_cast<int>(realm[r].regent());
  for (int g = 1; g <= LAST_REGENT; ++g) {
    const int u = regents[g].led_unit;
    if (g != ruler && u >= 1 && u < MAX_UNITS && static_cast<int>(units[u].Realm()) == r) return g;
  }
  return 0;
}

}  // namespace

DV_DEMO_STEP(119, "item-effects") {
  LoadInitialGame();
  carry(w, 1,
        "// The crowns of the old kingdoms, kept in the treasury of the keep.\n"
        "112  the crown of the dwarven halls\n113  the crown of the first kings\n");
  carry(w, 2,
        "// The stones that circle the ruler's head, and the ring of her house.\n"
        "39   a red stone\n40   a blue stone\n41   a green stone\n42   a pink stone\n"
        "43   a grey stone\n44   a violet stone\n236  the stone of all six\n73   a ring of protection\n");
  carry(w, 30,
        "// What the priest takes on an adventure: a ring that closes his wounds, and the rod of his\n"
        "// temple that calls a fallen companion back to his feet.\n"
        "77   a ring of mending\n82   the rod of returning\n");
  carry_regent(w, court_regent(30),
               "// The court wizard's first spells, copied out fair from the wizard's own book.\n"
               "137  the magic dart\n156  the lightning bolt\n");

  static const struct {
    int id;
    const char* text;
  } kTexts[] = {
      // The things the rulers carry.
      {980, "A blue stone that circles its bearer's head, and wits grow keen."},
      {982, "A green stone that circles its bearer's head, and the old wisdom comes easily."},
      {984, "A pink stone that circles its bearer's head, and the hand grows quick."},
      {986, "A grey stone that circles its bearer's head, and the body grows hardy."},
      {988, "A violet stone that circles its bearer's head, and others listen when the bearer speaks."},
      {994, "Six stones in one, circling the bearer's head. Every gift of the others is in it."},
      {1110,
       "A ring of plain silver. While it is worn, its wearer's wounds close by themselves, one a "
       "little while after another."},
      {1128,
       "The rod of returning. In a priest's hand it raises a fallen companion whole again, and its "
       "power is spent."},
      {1217,
       "The crown of the dwarven halls. Its wearer's word carries far: the court acts once more in every "
       "season of deeds."},
      {1219,
       "The crown of the first kings. The land itself answers its bearer, and the realm's regency "
       "may rise far above its wonted cap."},
      // The effects' own words.
      {933, "Nothing happens. Perhaps it is meant for something else."},
      {938, "A hard shell of air closes around you."},
      {939, "The shell of air is gone."},
      {942, "Your legs feel as light as a hare's."},
      {943, "Your legs are your own again."},
      {952, "The candle burns with a holy light, and your prayers grow strong."},
      {953, "The candle's holy light fades."},
      {960, "A ward against blows and curses. Wear it to be guarded."},
      {963, "Gauntlets of fine make. Wear them to feel their strength."},
      {1002, "The manual opens its secrets to you. Your art grows."},
      {1003, "The manual's secrets slip from your mind."},
      {1006, "The manual opens its secrets to you. Your art grows."},
      {1007, "The manual's secrets slip from your mind."},
      {1010, "The manual opens its secrets to you. Your art grows."},
      {1011, "The manual's secrets slip from your mind."},
      {1014, "The prayers of the manual fill your heart. Your faith grows."},
      {1015, "The manual's prayers fade from your heart."},
      {1018, "The prayers of the manual fill your heart. Your faith grows."},
      {1019, "The manual's prayers fade from your heart."},
      {1020, "The manual was written for another path than yours. Its pages stay closed."},
      {1021, "The manual's words mean nothing to you."},
      {1038, "You rise into the air."},
      {1039, "Your feet find the ground again."},
      {1060, "A fierce calm comes over you. No blow can hurt you now."},
      {1061, "The fierce calm leaves you."},
      {1066, "You feel as light as a feather."},
      {1067, "Your weight returns."},
      {1068, "The party stands warded against men and beasts."},
      {1069, "The party stands warded against the plasms."},
      {1070, "The party stands warded against the undead."},
      {1071, "The party stands warded against magic."},
      {1072, "The party stands warded."},
      {1073, "The ward against men and beasts fades."},
      {1074, "The ward against the plasms fades."},
      {1075, "The ward against the undead fades."},
      {1076, "The ward against magic fades."},
      {1077, "The ward fades."},
      {1078, "The scroll's words shimmer around you like armour."},
      {1079, "The scroll's shimmering armour fades."},
      {1125, "The tome's spells settle into your memory."},
      {1126, "The tome's spells are beyond you. Only a wizard could read them."},
      {1141, "The map shows every creature that stirs nearby."},
      {1142, "The creatures fade from the map."},
      {1157, "Hidden passages glow upon the map."},
      {1158, "The hidden passages fade from the map."},
      {1305, "Your legs are filled with a spring's strength."},
      {1306, "Your legs lose their spring."},
      {1309, "A bright light fills the place."},
      {1310, "The light fades."},
      {1327, "You float up from the ground."},
      {1328, "You settle to the ground again."},
      {1349, "Your eyes see through the darkness."},
      {1350, "The darkness closes in again."},
      {1418, "The undead show upon the map."},
      {1419, "The undead fade from the map."},
      {1422, "Magic things glow upon the map."},
      {1423, "The glow of magic fades from the map."},
      {1438, "The secret workings of the place show upon the map."},
      {1439, "The secret workings fade from the map."},
      {1442, "The objects of the place show upon the map."},
      {1443, "The objects fade from the map."},
      {1471, "Warmth flows through the wounds, and they close."},
      {1472, "Heal whom?"},
      {1473, "Cancel"},
      {1480, "Raise whom?"},
      {1481, "Cancel"},
      {1542, "A gift of the blood. It cannot be used; it is part of its bearer."},
      {1588, "That is already at work."},
      {1589, "A power of the blood. It works by itself while its bearer lives."},
  };
  for (const auto& t : kTexts) demo::add_text(t.id, t.text);
}
