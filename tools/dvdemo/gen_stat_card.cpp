// The statistics card: its panel and buttons, the row labels and their
// help, and the names the sheet shows (classes, alignments, armours,
// weapons, strengths above 18).
#include <string>

#include "dvdemo/canvas.h"
#include "dvdemo/demo.h"
#include "dvdemo/palette.h"
#include "dvdemo/res_archives.h"

// Draws the card's panel and buttons in code and writes them at once as PCX files, then adds the
// card's words to the shared text table, which a later step packs into strdat.dat. The words lie
// in runs of consecutive numbers, one run for each list, so a list's order decides which number an
// entry gets. Inserting an entry in the middle would shift the entries after it onto the wrong
// numbers.
DV_DEMO_STEP(62, "stat-card") {
  demo::Canvas panel(368, 436, demo::ramp(demo::RAMP_PARCHMENT, 1));
  for (int y = 0; y < 436; ++y)
    for (int x = 0; x < 368; ++x)
      if (demo::vein(x, y) > 2) panel.set(x, y, demo::ramp(demo::RAMP_PARCHMENT, 3));
  // The bevel comes after the vein pass, which covers the whole panel and would otherwise paint
  // veins over the edge.
  panel.bevel(0, 0, 368, 436, demo::ramp(demo::RAMP_GOLD, 4), demo::ramp(demo::RAMP_PARCHMENT, 17), 4);
  // The portrait's frame and the rule under the title.
  panel.bevel(14, 106, 170, 314, demo::ramp(demo::RAMP_PARCHMENT, 17), demo::ramp(demo::RAMP_GOLD, 4), 2);
  panel.rect(40, 56, 330, 58, demo::ramp(demo::RAMP_PARCHMENT, 12));
  demo::write_canvas(w, "UI/STS_PANL.PCX", panel);
  // Each letter gives two pictures that differ only in the last argument, for example
  // UI/STSBTNAA.PCX with false and UI/STSBTNAB.PCX with true.
  for (const char* b : {"A", "I", "X"}) {
    demo::write_canvas(w, std::string("UI/STSBTN") + b + "A.PCX", demo::marble_button(84, 28, false));
    demo::write_canvas(w, std::string("UI/STSBTN") + b + "B.PCX", demo::marble_button(84, 28, true));
  }
  const char* const labels[] = {"Class",        "Level",   "Bloodline", "Ethos",      "Strength",  "Intelligence",
                                "Dexterity",    "Wisdom",  "Constitution", "Charisma", "THAC0",     "To hit",
                                "Experience",   "Armor class", "Defence", "Max hit points", "Hit points"};
  // The 17 labels take 257 to 273, and the strengths below go on at 274. The array takes its size
  // from its entries, so the loop bound must change along with the list.
  for (int i = 0; i < 17; ++i) demo::add_text(257 + i, labels[i]);
  demo::add_text(239, "Choose this regent?");
  demo::add_text(240, "Character");
  demo::add_text(242, "Inventory");
  demo::add_text(255, "Stats");
  demo::add_text(256, "Done");
  // The number is 255 + v, not the strength itself: v = 19 stores "18/35" as 274, v = 24 stores
  // "19" as 279 and v = 30 stores "25" as 285.
  for (int v = 19; v <= 30; ++v) {
    static const char* const strengths[12] = {"18/35", "18/65", "18/85", "18/96", "18/00", "19",
                                              "20",    "21",    "22",    "23",    "24",    "25"};
    demo::add_text(255 + v, strengths[v - 19]);
  }
  demo::add_text(712, "Sorcerer");
  const char* const alignments[10] = {"None",         "Lawful good", "Neutral good", "Chaotic good", "Lawful neutral",
                                      "True neutral", "Chaotic neutral", "Lawful evil", "Neutral evil", "Chaotic evil"};
  for (int a = 0; a < 10; ++a) demo::add_text(400 + a, alignments[a]);
  demo::add_text(428, "Unaligned");
  const char* const armours[18] = {"None",         "Banded mail", "Brigandine", "Chain mail", "Field plate",
                                   "Full plate",   "Plate mail",  "Ring mail",  "Scale mail", "Splint mail",
                                   "Studded leather", "Leather",  "Padded",     "Hide",       "Shield",
                                   "Helm",         "Gauntlets",   "Robes"};
  // The armours fill 410 to 427, exactly between the last alignment at 409 and "Unaligned" at 428,
  // so neither list can grow in place.
  for (int r = 0; r < 18; ++r) demo::add_text(410 + r, armours[r]);
  const char* const weapons[26] = {"Battle axe", "Club",        "Flail",      "Dagger",    "Hand axe",   "Long sword",
                                   "Mace",       "Sling",       "Short sword", "Spear",    "Bastard sword", "Staff",
                                   "Dart",       "Halberd",     "Morning star", "Two-handed sword", "Scimitar",
                                   "War hammer", "Short bow",   "Long bow",   "Lance",     "Great axe",  "Knife",
                                   "Pick",       "Trident",     "Javelin"};
  // Weapons count from 1, so the first, "Battle axe", gets 850 and the last, "Javelin", gets 875.
  for (int r = 1; r <= 26; ++r) demo::add_text(849 + r, weapons[r - 1]);
  demo::add_text(1700, "Character sheet");
  const char* const help[15] = {
      "The character's class, or two classes for one who follows both.",
      "The level reached in each class.",
      "The strength of the blood of the land in this regent, and its line.",
      "Where the character stands between law and chaos, good and evil.",
      "Strength: the weight of a blow.",
      "Intelligence: the wizard's power to learn spells.",
      "Dexterity: quickness of hand and foot, and a harder target.",
      "Wisdom: the priest's power to pray for spells.",
      "Constitution: the body's toughness.",
      "Charisma: the gift of leading others; it sets how many will follow.",
      "The chance to strike an armoured foe.",
      "Experience gathered in every class.",
      "How hard the character is to hit.",
      "Hit points when unhurt.",
      "Hit points now."};
  // These 15 texts don't match the 17 labels index by index: striking and being hit have one help
  // text each, where the labels have two.
  for (int i = 0; i < 15; ++i) demo::add_text(1701 + i, help[i]);
}
