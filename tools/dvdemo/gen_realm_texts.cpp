// The realms' names in the string table, from the initial world.
#include "dvdemo/demo.h"
#include "dvdemo/res_archives.h"
#include "gamestate/records.h"
#include "gamestate/world.h"

DV_DEMO_STEP(100, "realm-texts") {
  for (int r = 0; r < REALM_COUNT; ++r) {
    const char* name = RealmNameText(r);
    if (name && *name) demo::add_text(REALM_NAME_TEXT_BASE + r, name);
  }
}
