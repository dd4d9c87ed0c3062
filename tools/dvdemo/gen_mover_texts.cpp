// The texts of the level's movers and of the automap: the messages of the
// message lines, the locked-door text with its key and gem names, the title
// of their popups, and the automap's labels.
#include "dvdemo/demo.h"
#include "dvdemo/res_archives.h"

DV_DEMO_STEP(55, "mover-texts") {
  demo::add_text(311, "You");
  demo::add_text(1333, "Quest item");
  demo::add_text(1334, "Guardian");
  demo::add_text(2500, "The door will not move.");
  demo::add_text(2501, "This door is locked. It needs the %s.");
  demo::add_text(2502, "Notice");
  const char* keys[10] = {"bronze key", "iron key",    "silver key", "gold key",    "bone key",
                          "crystal key", "master key", "rune key",   "serpent key", "skull key"};
  for (int i = 0; i < 10; ++i) demo::add_text(2503 + i, keys[i]);
  demo::add_text(2513, "red gem");
  demo::add_text(2514, "green gem");
  demo::add_text(2515, "blue gem");
  demo::add_text(2516, "Words are carved here: the way lies east, past the lift.");
  demo::add_text(2517, "A faded sign: beware the closet door.");
}
