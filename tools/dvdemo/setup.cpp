// The setup file comes first: without it the game does not start.
#include "dvdemo/demo.h"

DV_DEMO_STEP(0, "setup") {
  w.text("dvsetup.cfg",
         "# Draventhal setup file\n"
         "# [LOGCOMMENT] turns on the verbose log rand.log\n"
         "[INSTALL_TYPE]\n"
         "2\n");
}
