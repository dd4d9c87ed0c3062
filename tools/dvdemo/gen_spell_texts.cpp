// The words the spells announce as they begin and end: strength, armour,
// shrinking, curses, wards, resistance, the automap spells and pacifying.
#include "dvdemo/demo.h"
#include "dvdemo/res_archives.h"

DV_DEMO_STEP(119, "spell-texts") {
  (void)w;
  static const struct {
    int id;
    const char* text;
  } kTexts[] = {
      {1056, "The world grows huge around you as you shrink to a fraction of your size."},
      {1057, "You grow back to your own size."},
      {1319, "A curse settles on your foe. Its blows falter and its guard opens."},
      {1320, "The curse lifts."},
      {1331, "The map marks where the quest's treasure lies."},
      {1332, "The mark of the quest's treasure fades from the map."},
      {1339, "Strength swells in the arms and shoulders."},
      {1340, "The borrowed strength ebbs away."},
      {1355, "The creature's anger will not be calmed."},
      {1356, "The creature's anger drains away. It wanders off, heedless of you."},
      {1357, "The creature's anger returns."},
      {1364, "Your skin grows as hard as bark."},
      {1365, "Your skin softens again."},
      {1378, "A haze of power gathers around you."},
      {1379, "A bright haze of power gathers around you."},
      {1380, "The haze of power thins and is gone."},
      {1406, "Spells slide off you like rain off oiled leather."},
      {1407, "You are open to spells again."},
      {1428, "Your hand is guided; your blows find their mark."},
      {1429, "The guiding hand leaves you."},
      {1434, "Holy armour wraps you, bright as a temple's bell."},
      {1435, "The holy armour fades."},
      {1452, "A blessed mail settles over you."},
      {1453, "The blessed mail fades."},
      {1459, "The party stands in a circle of light the dead will not cross."},
      {1460, "The circle of light fades."},
      {1467, "Every wall and passage of the place is drawn upon the map."},
      {1468, "The map forgets the passages you have not walked."},
  };
  for (const auto& t : kTexts) demo::add_text(t.id, t.text);
}
