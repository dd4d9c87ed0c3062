// The tutorial games' pages and the hint panels: each text draws its own
// marble box through the mark-up and names the button under it (more, done,
// or the end of the tutorial); the button picture; the texts of the realm
// description, the adventure-site screen and the scenario set-ups; the
// description of every adventure site.
#include <string>

#include "dvdemo/canvas.h"
#include "dvdemo/demo.h"
#include "dvdemo/res_archives.h"
#include "gamestate/records.h"
#include "gamestate/tutorial_pages.h"
#include "gamestate/world.h"

namespace {

using demo::add_text;

// A marble box over the realm map (beside the side panel), its text, and
// the picture code that names the button under it.
std::string boxed(const std::string& body, int kind, int x = 330, int y = 250, int w = 260, int h = 120) {
  char head[40];
  std::snprintf(head, sizeof head, "^g00,%03d,%03d,%03d,%03d", x, y, w, h);
  char tail[8];
  std::snprintf(tail, sizeof tail, "^g%02d", kind);
  return head + body + tail;
}

const char* const kStageNames[5] = {"the advisors' report", "the administration", "the first action",
                                    "the second action", "the third action"};

void tutorial_pages() {
  for (int row = 0; row < TUTORIAL_PAGE_ROWS; ++row) {
    int count = 0;
    while (count < TUTORIAL_PAGE_COLUMNS && HasTutorialPage(row, count)) ++count;
    for (int page = 0; page < count; ++page) {
      const int id = GetTutorialPageText(row, page);
      const bool last = page + 1 == count;
      const int kind = id == 4122 ? TUTORIAL_BOX_END : last ? TUTORIAL_BOX_DONE : TUTORIAL_BOX_MORE;
      std::string body = "Turn " + std::to_string(row / 5 + 1) + ", " + kStageNames[row % 5] + ": page " +
                         std::to_string(page + 1) + " of " + std::to_string(count) + ".\n";
      body += last ? "Carry on with the turn; the next lesson waits for you."
                   : "Read on: the button below turns to the next page.";
      if (kind == TUTORIAL_BOX_END) body = "The tutorial is over. The realm is yours to rule as you see fit.";
      add_text(id, boxed(body, kind));
    }
  }
  add_text(3960, "More");
  add_text(3961, "Done");
}

// The hint panel's texts: a box over the panel's frame, the button below.
void hint_texts() {
  auto hint = [](int id, const std::string& body, bool more) {
    add_text(id, boxed("^F02" + body, more ? TUTORIAL_BOX_MORE : TUTORIAL_BOX_DONE, 190, 120, 260, 240));
  };
  hint(3517, "Quick start\n\nChoose Play a realm and the rules you like.", true);
  hint(3518, "Then click a realm on the map and press Choose under its regent.", false);
  hint(3520, "How to play\n\nEach turn begins with your advisors' report.", true);
  hint(3521, "In the administration you collect taxes and pay your court and armies.", true);
  hint(3522, "Then you act three times: build, trade, make war or peace, send adventurers.", true);
  hint(3523, "The other realms act in turn between your actions.", false);
  hint(3528, "Adventure scenarios\n\nPick a site and a party, and set off.", true);
  hint(3529, "The party's deeds are kept when the adventure ends.", false);
  hint(3532, "Battle scenarios\n\nPick a battle and the side you lead.", true);
  hint(3533, "Your units fight on the field; the enemy's are led by the computer.", true);
  hint(3534, "A won battle is marked on the scenario list.", false);
}

void screen_texts() {
  // The realm description and the regent card's third button.
  add_text(2019, "Done");
  add_text(2013, "About");
  // The adventure-site screen.
  add_text(2021, "The Party");
  add_text(2022, "Scouts");
  add_text(2023, "These can lead the party past the site's traps.");
  add_text(2024, "Go on");
  add_text(2025, "Cancel");
  add_text(2026, "Adventure Sites");
  add_text(2029, "This site lies in a friendly realm: its folk will not welcome a raid.");
  add_text(2030, "The adventure at %s cannot begin: adventures are not part of this version of the game.");
  // The scenario set-ups without their screens.
  add_text(2031, "Adventure scenarios are not part of this version of the game.");
  add_text(2032, "Battle scenarios are not part of this version of the game.");
}

// The description of every adventure site, read by the site screen.
void site_texts(demo::Writer& w) {
  for (int s = 0; s < SITE_COUNT; ++s) {
    const char* stem = GameNameText(NAME_STEM_BASE + s);
    const char* place = PlaceNameText(PLACE_SITE_FIRST + s);
    if (!stem || !place) continue;
    w.text(std::string("TEXT/") + stem + ".txt",
           std::string(place) + " lies half forgotten beyond the last road. Those who went there speak of old stones, " +
               "cold halls and a treasure that nobody has carried home yet.\n");
  }
}

}  // namespace

DV_DEMO_STEP(126, "tutorial") {
  demo::write_canvas(w, "UI/MARBBTNA.PCX", demo::marble_button(52, 16, false));
  tutorial_pages();
  hint_texts();
  screen_texts();
  site_texts(w);
}
