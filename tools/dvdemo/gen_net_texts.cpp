// Texts of the network game: the file-transfer picture, the default names
// of "MP.cfg", the chat box's greeting and the departure lines.
#include "dvdemo/demo.h"
#include "dvdemo/res_archives.h"

DV_DEMO_STEP(60, "net-texts") {
  demo::add_text(82, "Receiving the master's realm...");
  demo::add_text(83, "Sending the realm to the players...");
  demo::add_text(4524, "Wanderer");
  demo::add_text(4525, "Draventhal");
  // "NAME 4526 REALM 4527" when a player who held a realm leaves.
  demo::add_text(4526, "has left the game; the realm of");
  demo::add_text(4527, "passes to the computer, and the game goes on.");
  // Shown on every machine as the session starts, the host's too.
  demo::add_text(4531, "All the players are here.");
  demo::add_text(4532, "Press F3 to talk, F4 to enlarge.");
}
