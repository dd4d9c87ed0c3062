// The words the spells announce as they begin and end: strength, armour,
// shrinking, curses, wards, resistance, the automap spells and pacifying;
// and what the inventory screen's description box says of each spell.
#include "dvdemo/demo.h"
#include "dvdemo/res_archives.h"

// Fills part of the demo's shared text table and writes no file of its own. Two local tables pair
// a text number with a sentence: one for what the spells announce, one for how the inventory
// screen describes them. Each table is walked once and handed to demo::add_text, which keeps the
// sentences in memory until the strdat step packs them into strdat.dat. This step therefore has to
// run before that one, or its sentences would be missing from the file. Both tables share one
// number space, so a number may stand in only one of them.
DV_DEMO_STEP(119, "spell-texts") {
  (void)w;
  // The entries come in small groups, a beginning followed by its end, such as 1319 when the curse
  // settles and 1320 when it lifts. Two groups differ. 1355 to 1357 give the pacifying spell's
  // three outcomes: refused, taken hold and worn off. 1378 and 1379 are two strengths of the same
  // beginning and share the ending 1380. Keep the sentences of a group in step when rewording one
  // of them.
  static const struct {
    // The numbers are written out because they are sparse; they can't be derived from the position
    // in the table. Moving a row changes nothing, but changing its number moves the sentence to
    // another message.
    int id;
    // None of these sentences holds a printf conversion. A percent sign added here would have to
    // match what the text's caller passes.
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
  // add_text stores by number and overwrites, so a number used twice raises no error: the sentence
  // added last wins. It also copies the text into its own map, so nothing there points back into
  // this table.
  for (const auto& t : kTexts) demo::add_text(t.id, t.text);

  // The spells as the inventory screen describes them.
  static const struct {
    // A description often stands just before the announcements of the same spell: 1318 describes
    // the curse, while 1319 and 1320 in the table above announce its start and end. Check both
    // tables before giving a new text a number in these gaps.
    int id;
    // Long descriptions are split into adjacent literals, which the compiler joins without adding
    // anything. The space before the closing quote of the first part is needed, or two words would
    // run together.
    const char* text;
  } kSpells[] = {
      // Wizard spells.
      {1301, "The caster's eyes are opened to enchantment: for a time every magic thing nearby glows on the map."},
      {1304, "The caster's legs are filled with a spring's strength and leap as high as a stag's."},
      {1308, "A cold white light kindles about the caster and shows the way ahead."},
      {1312, "A dart of pure force flies from the caster's hand and never misses. It strikes harder as the caster's "
             "art grows."},
      {1314, "The caster shrinks to a fraction of his size, small enough to slip through the narrowest crack."},
      {1316, "The caster's hand crackles with lightning, and the foe it touches is jolted to the bone."},
      {1318, "A curse is laid on the caster's foe: its blows falter and its guard opens."},
      {1322, "A light that burns without flame or smoke and lasts from one dawn to the next."},
      {1324, "A word of opening: the door before the caster unlocks, though no key be found for it."},
      {1326, "The caster rises from the ground and floats as lightly as thistledown."},
      {1330, "The caster knows the way: the map marks where the quest's treasure lies."},
      {1336, "A dart of force that seeks out the caster's foe."},
      {1338, "One of the party is filled with borrowed strength for a time."},
      {1342, "An arrow of flame leaps from the caster's fingers toward the foe."},
      {1344, "The caster takes to the air and flies where he will, over pits and water alike."},
      {1346, "A word of power that sends the walking dead reeling back, helpless for a time."},
      {1348, "The caster sees in darkness as a cat does, though every torch be out."},
      {1352, "A shard of black ice hurled at the foe, sharp enough to split a shield."},
      {1354, "The anger of a creature drains away; it wanders off and leaves the party be."},
      {1359, "A bolt of fire that bursts upon the foe."},
      {1361, "The caster's skin turns as hard as stone, and blows glance from it."},
      {1363, "An armour of force closes about the caster, as good as a coat of mail."},
      {1367, "A stroke of lightning leaps from the caster's hand. In the field it strikes down a whole line of "
             "soldiers."},
      {1369, "A single word that ends the life of the caster's foe. Only the strongest survive it."},
      {1371, "The whole of the place is drawn upon the map, every hall and passage."},
      {1373, "A blast of flame that engulfs the caster's foe."},
      {1375, "A word of death spoken at the foe. Those of weak spirit fall where they stand."},
      {1377, "The caster's skin turns as hard as iron, and even great blows glance from it."},
      {1382, "The foe stands rooted where it is, unable to lift a hand, for a time."},
      {1384, "A ball of fire that bursts among the enemy. Its fury grows with the caster's art."},
      {1401, "A creature's will is bent to peace; it forgets its quarrel with the party."},
      {1403, "A heavy curse is laid on the caster's foe, weakening its arm and its guard."},
      {1405, "Spells slide off the caster like rain off oiled leather, for a time."},
      {1409, "Four darts of force, loosed at once at the foe."},
      {1411, "A pall of death that snuffs out the lives of weaker creatures."},
      {1413, "A fury that fills an army's ranks. It serves only on the field of battle."},
      // Priest spells.
      {1415, "A prayer that closes the lighter wounds of one of the party."},
      {1417, "The priest senses the restless dead: for a time they show on the map."},
      {1421, "The priest is granted sight of enchantment: magic things nearby show on the map."},
      {1425, "The light of the sun, called down into the deepest cavern."},
      {1427, "A blessing that guides the hand: the priest's blows find their mark."},
      {1431, "Holy power that strikes the walking dead. The living it leaves untouched."},
      {1433, "Holy armour wraps the priest, bright as a temple's bell. It grows stronger with the priest's "
             "faith."},
      {1437, "Traps and hidden workings nearby are shown upon the map."},
      {1441, "Things lying in the place, near and far, are shown upon the map."},
      {1445, "A blessing on the whole company: every hand is steadied and every blow is surer."},
      {1449, "The priest's touch opens wounds in the foe."},
      {1451, "A shield of faith settles over the priest and turns aside many blows."},
      {1456, "A prayer that closes deep wounds of one of the party."},
      {1458, "The party stands in a circle of light that the dead will not cross."},
      {1462, "A prayer of great power that closes even grievous wounds of one of the party."},
      {1464, "A pillar of holy fire falls upon the foe. The quick may leap half clear of it."},
      {1466, "The land reveals itself: every wall and passage of the place is drawn upon the map."},
      {1470, "The priest lays hands on a companion, and every wound closes: the companion is whole again."},
      {1475, "A storm of falling stars bursts upon the enemy."},
      {1477, "The wrath of the gods strikes every foe that stands near the priest."},
      {1479, "A prayer that calls a fallen companion back to life."},
  };
  // The two loops could run in either order, since no number appears in both tables. What matters
  // is that both finish before the strdat step reads the shared map.
  for (const auto& t : kSpells) demo::add_text(t.id, t.text);
}
