// The texts of the items: the pop-ups of taking, dropping and taking off
// items, the quest-item panel, the artifacts' legends and the descriptions
// the inventory screen shows for the items the rulers carry.
#include "dvdemo/demo.h"
#include "dvdemo/res_archives.h"

// Feeds a fixed table of numbered strings to the demo's text store, one demo::add_text call for
// each row. The step reads no game state and writes no file through its writer, so its outcome
// rests on the table alone. Rows are grouped by where their words appear, but the grouping is only
// for the reader: the id in a row, not its place, says which text it supplies. The item-effects
// step adds its own rows by the same call, and the two tables have no id in common.
DV_DEMO_STEP(110, "item-texts") {
  // The array takes its length from its rows, so a text can be added or removed without changing a
  // count elsewhere. Rows need not be sorted: 1116 stands after 7359, and 631 comes before 627.
  static const struct {
    // Written out in full because the numbers can't be worked out from a row's position. The realm
    // spells go up in twos, from 1501 to 1533 over seventeen rows, while the legends go up in ones
    // but pass over 4215, 4218 and 4225. Moving a row is harmless; changing its number attaches
    // the words to another id.
    int id;
    // Points at a string literal, which lives as long as the program. Adjacent literals join with
    // nothing between them, so the first half of 1031 must keep the space after "or in". Rows 309
    // and 310 are templates, handed on with their %s marks unfilled: 309 has two, split by a line
    // break, and 310 has one. A rewording must keep their number and order to match the values put
    // in later.
    const char* text;
  } kTexts[] = {
      // The quest-item panel and the pop-ups of the inventory operations.
      {306, "The quest is won!"},
      {309, "^W290You hold the %s.\n%s"},
      {310, "^W290Carry it home to %s, where the court waits for news."},
      {1586, "Inventory"},
      {1590, "Your pack is full. Leave something behind before you take more."},
      {1592, "There is no room left to carry that."},
      {1594, "It will not come off. Some power holds it fast."},
      {1595, "It will not leave your hand."},
      // The names of the things lying in the demo's treasure room.
      {7199, "Iron key"},
      {7228, "Gold coins"},
      {7334, "Potion of giant's strength"},
      {7359, "Ring of dark sight"},
      {1116, "A ring of black iron. Whoever wears it sees in the dark as a cat does."},
      // Treasure and keys.
      {901, "A plain wooden bowl, worn smooth by many meals."},
      {903, "A bucket of iron hoops and oak staves."},
      {905, "A stub of tallow candle."},
      {907, "A pewter cup with a dented rim."},
      {909, "A flagon of green glass, stoppered with wax."},
      {911, "An old helm, its crest long gone."},
      {913, "A knife with a horn handle."},
      {915, "A silver plate, tarnished black."},
      {917, "A spear with a leaf-shaped head."},
      {919, "A sword of good steel. A smith would pay well for it."},
      {920, "A key. Somewhere a lock waits for it."},
      // Magic items the rulers carry.
      {935, "An amulet that slows a fall to the drift of a feather."},
      {1031,
       "A potion that wards the whole party for a while, on an adventure only: on the realm map or in "
       "a field battle it does nothing."},
      {1041, "A potion of giant's strength, bitter as iron."},
      {1105, "A ring of protection, cool on the finger."},
      {1112, "A ring that guides the wearer's blows."},
      {1140, "A wand that shows what stirs nearby. Its charges run out."},
      {1160, "A parchment covered in a hurried hand."},
      {978, "A small stone that circles its bearer's head."},
      {631, "A pile of gold coins."},
      {627, "A heavy chest of gold."},
      // Realm spells, by the name the realm-spell panel gives each row's
      // spell (the two Warding Sign rows share 1507).
      {1501, "Turn base metal to gold, and the realm's treasury swells."},
      {1503, "Call down a blight upon an enemy province."},
      {1505, "Turn the loyalty of a province towards you."},
      {1507, "Lay a ward upon a holding, so that no spell may touch it."},
      {1509, "Call a great beast out of the wilds to harry an enemy province."},
      {1511, "Send a wasting plague upon the people of an enemy province."},
      {1513, "Bring down the walls of an enemy castle."},
      {1515, "Look into a distant province and see what stands there."},
      {1517, "Raise a tower of stone in a single night."},
      {1519, "Summon a host of warriors to serve you for a season."},
      {1521, "Move an army through the earth to a far province."},
      {1523, "Seal the roads of a province against all travel."},
      {1525, "Bless the harvest of a province and quiet its people."},
      {1527, "Draw the favour of the gods upon your realm's armies."},
      {1529, "Lay a curse upon an enemy province, so that its fields fail."},
      {1531, "Bind the merchants of a province to honest dealing."},
      {1533, "Pray for the court's wisdom, and the realm's coffers fill."},
      // The artifacts' legends.
      {4200, "The regalia of the old emperors, which no usurper could wear."},
      {4201, "The crown of the first kings, forged when the realms were young."},
      {4202, "A ring that the sea-lords wore, and no sea would drown its bearer."},
      {4203, "The banner under which the old armies never broke."},
      {4204, "A coffer that was never empty while its keeper was just."},
      {4205, "A ring that gave its wearer the strength of ten."},
      {4206, "A relic of the sun-temple, which burned the unworthy."},
      {4207, "A relic of the moon-temple, which showed true dreams."},
      {4208, "The tools of the great smith, which made the artifacts of old."},
      {4209, "The sceptre of judgement, before which no lie could stand."},
      {4210, "The hammer of the mountain king, which split the hills."},
      {4211, "The crown of the elven court, bright as a spring morning."},
      {4212, "The crown of the dwarven halls, heavy with the weight of oaths."},
      {4213, "The chalice from which the founders drank their oath."},
      {4214, "A torc that kept its wearer's courage when all others fled."},
      {4216, "A staff that woke the sleeping earth."},
      {4217, "A relic of the first war, worn by its last survivor."},
      {4219, "A ring that turned aside every blade."},
      {4220, "A horn whose call gathered the scattered armies."},
      {4221, "A book of the old magic, written before the gods fell."},
      {4222, "An amulet against every curse that was ever spoken."},
      {4223, "A tome of the laws of the first kings."},
      {4224, "The robes of the archmage, woven from starlight."},
      {4226, "A sword that was never drawn in an unjust cause."},
      {4227, "A staff that the river spirits obeyed."},
  };
  // Goes through the rows in table order and doesn't look for repeated ids, so a new row's number
  // has to be compared by hand with this table and with the one in the item-effects step.
  for (const auto& t : kTexts) demo::add_text(t.id, t.text);
}
