// The names of the creatures and people the demo's figures show (texts
// 7000 + thing kind). A figure without a name of its own goes by its
// kind's: the combat panel's lines ("Guarding against Scout"), the
// adventure's report and the statistics card read them. The kinds the
// battle troops take the field in are named after their unit types, as the
// demo draws them.
#include <set>
#include <string>

#include "dvdemo/demo.h"
#include "dvdemo/res_archives.h"
#include "gamestate/records.h"

DV_DEMO_STEP(62, "creature names") {
  (void)w;
  struct Name {
    int kind;
    const char* name;
  };
  // The monsters and the people of the scenes.
  static const Name kCreatures[] = {
      {15, "Gargoyle"},     {16, "Gargoyle"},      {17, "Orc"},           {18, "Troll"},
      {19, "Ogre"},         {26, "Knight"},        {27, "Wraith"},
      {29, "Great Wyvern"}, {30, "Harpy"},         {31, "Wyvern"},        {32, "Hellhound"},
      {33, "Harpy"},        {34, "Giant Spider"},  {35, "Great Spider"},  {36, "Spectre"},
      {37, "Wraith"},       {40, "Soldier"},       {41, "Soldier"},       {43, "Pikeman"},
      {45, "Scout"},        {46, "Militiaman"},    {50, "Lord"},          {51, "Lord"},
      {52, "Lord"},         {53, "Lady"},          {54, "Lurking Spider"}, {56, "Guard"},
      {57, "Wizard"},       {59, "Wolf"},          {60, "Bard"},          {123, "Young Wyvern"}, {124, "Goblin"},
      {127, "Marsh Wyvern"}, {128, "Wraith"},      {129, "Guard Dog"},    {131, "Harpy"},
      {132, "Hellhound"},   {136, "Spectre"},      {138, "Cave Spider"},  {139, "Crag Wyvern"},
      {141, "Cave Spider"},
  };
  std::set<int> named;
  for (const Name& n : kCreatures) {
    demo::add_text(7000 + n.kind, n.name);
    named.insert(n.kind);
  }
  // One trooper of each unit type raised on foot (1..24).
  static const char* const kTroopers[24] = {
      "Foot soldier",   "Elite soldier",     "Archer",        "Irregular",         "Pikeman",
      "Mercenary",      "Mercenary guard",   "Knight",        "Horseman",          "Hired soldier",
      "Longbowman",     "Mercenary pikeman", "Hired pikeman", "Light horseman",    "Elf warrior",
      "Elf archer",     "Heavy knight",      "Dwarf warrior", "Dwarf crossbowman", "Goblin warrior",
      "Goblin archer",  "Wolf rider",        "Levy",          "Militiaman"};
  for (int type = 1; type <= 24; ++type) {
    const int kind = UnitFigureKind[type];
    if (kind > 0 && !named.count(kind)) demo::add_text(7000 + kind, kTroopers[type - 1]);
  }
}
