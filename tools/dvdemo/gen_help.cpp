// The help texts of the text viewer ("rules.txt", "qkeyshlp.txt",
// "doshelp.txt" in the language folder; the demo's setup chooses the
// installation folder itself), the viewer's panel and the surround of the
// shrunk 3D view. Sections of the rules begin with an anchor "^#nnn".
#include <cstdio>
#include <string>
#include <vector>

#include "dvdemo/demo.h"
#include "dvdemo/palette.h"
#include "host/host.h"

namespace {

// Both members point at string literals, so the table needs no setup or clean-up. The body is
// plain running text; rules_text() adds the anchor, the colour codes and the line breaks around
// it.
struct Section {
  const char* title;
  const char* body;
};

// The position in this table decides the anchor: the first entry becomes ^#001 and the twelfth, on
// winning, ^#012. A new entry in the middle shifts the numbers of those behind it, so anything
// that refers to a section by number has to move with it. The pieces of a body are joined without
// a separator, so each piece but the last must end in a space.
const Section kRules[] = {
    {"The realm of Draventhal",
     "Draventhal is a land of river valleys, cold hills and old forests, split into provinces that many rulers claim. "
     "You are one of those rulers, a regent whose blood carries a little of the power of the land. Your aim is to "
     "make your realm the strongest of the land: hold the most provinces, keep your people loyal and outlast the "
     "rivals who want the same. The game moves in domain turns; in each of them you gather your income, pay your "
     "court and your troops, and then act three times before the next season comes."},
    {"Provinces and holdings",
     "A province has a level that tells how many people live there and how much it yields. On it stand holdings: "
     "the law of the land, the temples of the faithful, the guilds of the merchants and the sources of magic. "
     "Each holding belongs to a realm, and the realm that owns the province need not own the holdings in it. "
     "Holdings give regency, the measure of a ruler's claim, and most of them also give gold. A wise regent builds "
     "holdings in the provinces he rules and contests those that rivals build there."},
    {"Gold and regency",
     "Gold pays for castles, troops and the upkeep of the court. It is counted in gold bars, and a realm whose "
     "treasury runs dry must disband troops or sell what it built. Regency is the other treasure: it is spent to "
     "support an action, to oppose the action of a rival, or to cast the great spells of the realm. Both are "
     "collected at the start of every turn, and both are lost quickly by a ruler who neglects his lands."},
    {"Taxes and loyalty",
     "In the administration you choose the tax level of each province you rule. Light taxes keep the people "
     "content, heavy taxes fill the treasury and slowly turn the people against you. A province whose loyalty "
     "falls too low may rise in revolt, and a revolt can cost you the province entirely. Troops stationed in a "
     "province calm it; a good harvest, a festival or a new temple can do the same."},
    {"Domain actions",
     "After the administration come three action turns. In each of them you choose one action from the action "
     "bar: create or rule a holding, build a road or a castle, muster troops, send envoys, investigate a rival, "
     "declare war or cast a realm spell. Most actions succeed on a roll of a twenty-sided die against a target "
     "number. Regency spent in support lowers the target; regency spent by rivals in opposition raises it."},
    {"Diplomacy",
     "Realms stand towards each other at war, unfriendly, at peace, allied or bound by vassalage. Envoys can "
     "offer a treaty, ask for tribute, propose an alliance or pay for goodwill. A rival answers according to "
     "its regard for you, which every gift raises and every hostile act lowers. Allies share their view of the "
     "map and come to each other's aid, but an ally who is asked too often may tire of you."},
    {"Armies and battles",
     "Troops are mustered in provinces you rule and move along the roads between provinces. When armies of two "
     "realms at war meet, a battle follows. If your own troops fight, you command them on a field of three rows "
     "and five columns: order each unit to advance, hold or retreat, and keep a reserve to fill the gaps. Battles "
     "between other realms are decided at once, and their outcome is told in your turn report."},
    {"Adventures",
     "From time to time a site of adventure appears on the map: a ruined keep, a cave under the hills, a temple "
     "lost in the marshes. Send a party of your heroes there and you explore it in the first person, fighting "
     "the creatures you meet and gathering treasure. A party that returns alive brings gold to the realm and "
     "experience to its members; a party that falls is lost with everything it carried."},
    {"Realm magic",
     "Regents who hold sources of magic may cast realm spells: blessings on a harvest, blights on a rival's "
     "fields, storms over an army on the march, or the sight that shows a rival's plans. Each spell needs a "
     "source of enough level in the province and costs regency and gold. Spells can be opposed like any other "
     "action, and a rival wizard may spend his own regency to turn yours aside."},
    {"Events of the land",
     "Between the turns the land itself acts. Floods, plagues, good harvests, bandits and great festivals strike "
     "provinces at random, and some of them ask you to choose how to answer. Far away an old enemy gathers "
     "strength, and the realms that squabble among themselves may find that they should have stood together."},
    {"Advisors",
     "Four advisors serve your court: the consul watches the treasury and the provinces, the general the armies, "
     "the wizard the sources of magic and the spymaster the plans of your rivals. Open their reports at the start "
     "of a turn; they warn of revolts, of armies on your borders and of rivals that grow too strong."},
    {"Winning the game",
     "The game is won by the realm that first reaches the score of victory, counted from provinces, holdings, "
     "gold and regency, or by the last realm that still stands. It is lost when your realm holds no province any "
     "longer. Save often: the game keeps one save at the start of every turn, and you may keep many more."},
};

// Builds the whole of the rules as one string: a heading, then for each section its anchor, its
// title in ^F03, a return to ^F02 and the body. The first section thus opens with "^#001^F03The
// realm of Draventhal^F02" and a line break.
std::string rules_text() {
  std::string t = "^F04Rules of Draventhal^F02\n\n";
  int anchor = 1;
  for (const Section& s : kRules) {
    // The longest positive int needs 2 + 10 characters and the closing zero, 13 bytes, so 16
    // suffice. %03d pads but does not cut: 7 gives ^#007, while a thousandth section would get
    // four digits and break the three-digit form.
    char head[16];
    std::snprintf(head, sizeof head, "^#%03d", anchor++);
    t += head;
    t += "^F03";
    t += s.title;
    t += "^F02\n";
    t += s.body;
    // The first break ends the body, which has none of its own; the second leaves an empty line
    // before the next anchor.
    t += "\n\n";
  }
  t += "^F03End of the rules.\n";
  return t;
}

// This text has no anchors, so it is a single piece without sections to jump to. The keys are
// written by hand and nothing here derives them from the key handling, so a changed key must be
// changed here as well.
const char* const kQuickKeys =
    "^F03Quick keys^F02\n\n"
    "F1  help\n"
    "F2  window or full screen\n"
    "F3  chat box (network games)\n"
    "F4  larger or smaller chat box\n"
    "Esc  close the open panel\n"
    "Space  next page of a text\n"
    "Backspace  previous page of a text\n"
    "Arrow keys  scroll the realm map\n";

// The anchors here are part of the literal, unlike those of the rules, which are counted. A
// section put between ^#001 and ^#002 means renumbering by hand. The opening part on running the
// game carries no anchor. As in rules_text(), the anchor stands before the colour code of its
// title.
const char* const kDosHelp =
    "^F03Running Draventhal^F02\n\n"
    "The game runs in a window of 640 by 480 pixels or on the full screen; F2 switches between them. "
    "Start it in the folder of its installation. The command line takes these letters:\n"
    "L  low-resolution pictures, for small machines\n"
    "S name  start in the scene of that name\n"
    "W name  start straight in a 3D level\n"
    "X  skip the introduction\n\n"
    "^#001^F03Setup file^F02\n"
    "The file dvsetup.cfg names the language folder and the CD drive. Lines that begin with # are comments. "
    "The keyword [LOGCOMMENT] writes a detailed log into rand.log.\n\n"
    "^#002^F03When something goes wrong^F02\n"
    "A fatal error is written to Fatal.err in the installation folder before the game ends. Send that file "
    "with a description of what you did when you report the fault.\n";

// A panel: a dark frame with a lighter inner field.
std::vector<uint8_t> panel(int w, int h, uint8_t frame, uint8_t field, uint8_t line) {
  // The cast comes before the multiplication, so the product is formed in size_t and not in int.
  // The buffer starts out full of the frame colour, and the loops below paint only what differs
  // from it.
  std::vector<uint8_t> px(static_cast<size_t>(w) * h, frame);
  // The field keeps 8 pixels away from each side: in the 440 pixel panel it covers 8 to 431 both
  // ways.
  for (int y = 8; y < h - 8; ++y)
    for (int x = 8; x < w - 8; ++x) px[static_cast<size_t>(y) * w + x] = field;
  // Row 4 and row h - 5 mirror each other: with h = 440 they are rows 4 and 435, each with four
  // rows of frame outside it. The line lies inside the 8 pixel frame, so it does not touch the
  // field. The indexes stay within the buffer as long as both sides are longer than 8 pixels.
  for (int x = 4; x < w - 4; ++x) px[4 * static_cast<size_t>(w) + x] = px[(h - 5) * static_cast<size_t>(w) + x] = line;
  for (int y = 4; y < h - 4; ++y) px[static_cast<size_t>(y) * w + 4] = px[static_cast<size_t>(y) * w + w - 5] = line;
  return px;
}

// The surround of the view: stone blocks in two shades.
std::vector<uint8_t> fill_panel(int w, int h) {
  std::vector<uint8_t> px(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Courses are 20 pixels high and blocks 40 wide; odd courses are shifted by half a block so
      // that the upright seams do not line up. For x = 25, y = 30 the course is 1 and the block
      // (25 + 20) / 40 = 1.
      const int row = y / 20, bx = (x + (row & 1) * 20) / 40;
      // A seam is one pixel wide, the top row and the left column of a block. In odd courses the
      // upright seams fall on x = 20, 60, 100 and so on.
      const bool mortar = y % 20 == 0 || (x + (row & 1) * 20) % 40 == 0;
      // Blocks take step 6, 8 or 10 of the stone ramp and seams step 18. The block number rises by
      // one along a course, so neighbours in it never share a step. The pixel at x = 25, y = 30
      // gets 6 + ((1 + 1) % 3) * 2 = 10.
      px[static_cast<size_t>(y) * w + x] =
          mortar ? demo::ramp(demo::RAMP_STONE, 18) : demo::ramp(demo::RAMP_STONE, 6 + ((bx + row) % 3) * 2);
    }
  return px;
}

// Copies the demo's game palette, colours unchanged, into a vector whose data() can be handed to
// the PCX encoder.
std::vector<host::Rgb> grey_palette() {
  const demo::Palette p = demo::game_palette();
  return std::vector<host::Rgb>(p.begin(), p.end());
}

}  // namespace

DV_DEMO_STEP(130, "help texts") {
  w.text("rules.txt", rules_text());
  w.text("qkeyshlp.txt", kQuickKeys);
  w.text("doshelp.txt", kDosHelp);
  const std::vector<host::Rgb> pal = grey_palette();
  // The text viewer: a dark marble field (its text is light) in a stone frame
  // with a gold line.
  const std::vector<uint8_t> viewer = panel(440, 440, demo::ramp(demo::RAMP_STONE, 14),
                                            demo::ramp(demo::RAMP_MARBLE, 22), demo::ramp(demo::RAMP_GOLD, 8));
  // panel() packs its rows w bytes apart without padding, which is why the width is passed a
  // second time after the height.
  w.file("UI/HLPPANL3.PCX", host::encode_pcx8(viewer.data(), 440, 440, 440, pal.data()));
  const std::vector<uint8_t> fill = fill_panel(640, 480);
  w.file("UI/FILLPANL.PCX", host::encode_pcx8(fill.data(), 640, 480, 640, pal.data()));
}
