// The demo's scenes over the demo level, and the level under the name the
// command line's level option is shown with:
//   wads/demo.wad       the demo level (the same bytes as wads/demo1.wad)
//   scenes/demo1.scn    an exploring scene in the hall, using every section
//                       the scene reader knows; its exit line leads to
//                       demo2, which its place also names
//   scenes/demo2.scn    the second scene over the same level, whose exit
//                       leads back
// and the texts the scenes show: the opening dialog, the dialog trip line
// and the notes.
#include <cstdio>
#include <string>

#include "dvdemo/demo.h"
#include "dvdemo/palette.h"
#include "dvdemo/res_archives.h"
#include "levelmaker/levelmaker.h"

namespace {
const char kScene1[] =
    "# The demo's first scene: the hall of the demo level.\n"
    "[Version]\n"
    "1.2\n"
    "[Panorama]\n"
    "BACK01A\n"
    "BACK01Z\n"
    "BACK01X\n"
    "[Wad]\n"
    "demo.wad\n"
    "[Pallet]\n"
    "level\n"
    "[Avatars]\n"
    "12\n"
    "574 256 300 0 64 13\n"
    "575 300 300 0 0 2 5\n"
    "40 80\n"
    "# The keep's watch, men of a far realm whom the hall's monsters hate.\n"
    "# They stand their ground and fight whatever comes at them.\n"
    "576 200 340 0 192 2 40\n"
    "0 0\n"
    "577 230 360 0 192 2 40\n"
    "0 0\n"
    "578 260 340 0 192 2 40\n"
    "0 0\n"
    "# The hall's hellhound, and its guard dog walking a round of the hall.\n"
    "32 120 440 0 64 7 23\n"
    "129 64 64 0 64 1 23\n"
    "4\n"
    "64 64 0 128\n"
    "448 64 0 64\n"
    "448 448 0 0\n"
    "64 448 0 192\n"
    "# A cave spider under the hall's roof, over the watch.\n"
    "141 230 300 0 0 6 23\n"
    "# A gargoyle on the ledge of the flickering room.\n"
    "15 650 590 96 192 12 23\n"
    "# A spectre in the closet behind the hall's north wall.\n"
    "36 256 650 0 192 11 23\n"
    "# A great wyvern and a harpy under the yard's sky.\n"
    "139 1300 200 0 192 9 23\n"
    "33 1000 650 0 128 8 23\n"
    "[Places]\n"
    "1\n"
    "400 100 182 demo2\n"
    "[Sectors]\n"
    "2\n"
    "16 hall\n"
    "6 lift\n"
    "[Keys]\n"
    "4\n"
    "KEY_F5 SetCamera 256 128 60 64 0 0\n"
    "KEY_F6 MoveCamera 700 200 80 128 0 0\n"
    "KEY_F7 AttachPlayer\n"
    "KEY_9 LoadScene demo2\n"
    "[Exit]\n"
    "1\n"
    "5 demo2\n"
    "[Map]\n"
    "2\n"
    "MapState Off\n"
    "ZoomFactor 1\n"
    "[Camera]\n"
    "1\n"
    "Accelleration 4\n"
    "[Demo]\n"
    "demo1\n"
    "[Music]\n"
    "3\n"
    "[Sounds]\n"
    "2\n"
    "[BtlExceptions]\n"
    "1\n"
    "1 3 1\n"
    "[Notes]\n"
    "2\n"
    "1 40\n"
    "2 41\n"
    "[QuestThingType]\n"
    "359\n"
    "[DialogTriplines]\n"
    "1\n"
    "201 5\n"
    "[OpeningDialog]\n"
    "12\n";

const char kScene2[] =
    "# The demo's second scene: the same level, entered on the exit line's tag.\n"
    "[Version]\n"
    "1.2\n"
    "[Wad]\n"
    "demo.wad\n"
    "[Pallet]\n"
    "level\n"
    "[Exit]\n"
    "1\n"
    "5 demo1\n"
    "[Keys]\n"
    "1\n"
    "KEY_ESCAPE LoadScene demo1\n"
    "[Sounds]\n"
    "0\n"
    "[Music]\n"
    "4\n"
    "[OpeningDialog]\n"
    "13\n";
}  // namespace

DV_DEMO_STEP(72, "scenes") {
  w.file("wads/demo.wad", levelmaker::demo_level().pwad());
  w.text("scenes/demo1.scn", kScene1);
  w.text("scenes/demo2.scn", kScene2);
  demo::add_text(3412, "You stand in the hall of the old keep. Doors lead east, a switch waits in the west wall.");
  demo::add_text(3413, "Back in the hall of the old keep, come in by another way.");
  demo::add_text(3506, "A cold draught comes from the north.");
  // The scene's notes, read in the note panel: each wraps to its text box,
  // in the dark brown ink of the site notes (the panel's own colour is pale
  // in the scenes' palette).
  char note[16];
  std::snprintf(note, sizeof note, "^W216^C%03d",
                demo::nearest(demo::level_palette(), 0x3a / 255.0, 0x24 / 255.0, 0x10 / 255.0));
  demo::add_text(2740, std::string(note) + "The lift in the east room goes up to a ledge.");
  demo::add_text(2741, std::string(note) + "The closet's door opens from the hall's switch.");
}
