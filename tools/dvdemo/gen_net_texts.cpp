// Texts of the network game's own panels: the file-transfer picture.
#include "dvdemo/demo.h"
#include "dvdemo/res_archives.h"

DV_DEMO_STEP(60, "net-texts") {
  demo::add_text(82, "Receiving the master's realm...");
  demo::add_text(83, "Sending the realm to the players...");
}
