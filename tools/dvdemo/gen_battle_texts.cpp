// The texts of the battle-choice and battle-result panels and of a
// withdrawal that finds nowhere to go.
#include "dvdemo/demo.h"
#include "dvdemo/res_archives.h"

// Walks a fixed table once and hands each id and its text to add_text, so a new message needs only
// a new row.
DV_DEMO_STEP(110, "battle-texts") {
  static const struct {
    int id;
    // May hold printf-style placeholders, which get no arguments here; keep their number, kinds
    // and order when rewording. Text 3244, for one, takes two strings, then two integers, your
    // losses before the enemy's.
    const char* text;
  } kTexts[] = {
      {24, "No"},
      {1805, "The field is chosen. To arms!"},
      {1806, "Your foe picks the field..."},
      {2174, "Armies meet!"},
      {2175, "Will you lead them in the field?"},
      {2176, "^F03%s at %s"},
      {2177, "%s"},
      {2271, "Retreat"},
      {3244, "Victory! %s %s is beaten. Your losses: %d, the enemy's: %d."},
      {3245, "Defeat! %s %s has won the field. Your losses: %d, theirs: %d."},
      {3246, "The army of"},
      {3247, "The horde of"},
      {3976, "The villain's leader finds nowhere to flee."},
      {4373, "%s %s finds nowhere to retreat and is destroyed."},
      {4374, "%s %s withdraws before your army."},
      {4375, "Your army withdraws before %s."},
  };
  for (const auto& t : kTexts) demo::add_text(t.id, t.text);
}
