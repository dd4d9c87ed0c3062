// The tutorial games' pages and the hint panels: each text draws its own
// marble box through the mark-up and names the button under it (more, done,
// or the end of the tutorial); the button picture; the texts of the realm
// description, the adventure-site screen and the scenario set-ups; the
// description of every adventure site.
#include <cstdio>
#include <cstdlib>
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
  // The longest head with three-digit numbers is 20 characters, as in "^g00,330,250,260,120", so
  // 40 leaves ample room.
  char head[40];
  // The position and size are padded to three digits, so a y of 58 would be written as 058. The
  // defaults put the box from 330 to 590 across and from 250 to 370 down.
  std::snprintf(head, sizeof head, "^g00,%03d,%03d,%03d,%03d", x, y, w, h);
  char tail[8];
  std::snprintf(tail, sizeof tail, "^g%02d", kind);
  // The box code leads, so whatever the caller put at the front of the body, such as mark codes or
  // a font code, follows the box and precedes the words. The button code closes the text.
  return head + body + tail;
}

// The lessons of the three tutorial games, page by page in the order of the
// page table. Each lesson lights what it teaches: 'A' pages set the actions
// the action bar offers (the pass icon, 11, always among them), 'B' pages the
// administration's buttons (0 the tax list and the collection, 1..4 the other
// lists and the advisors, 5 Collect and End); the turn report's pages ('-')
// leave both as they are; 'E' ends the tutorial.
struct Page {
  // Row of the game's page table this page belongs to. The entries must stand in ascending row
  // order, and within a row in page order, because tutorial_pages takes them one after another and
  // does not search. Gaps such as the one from 5 to 7 are fine where the page table has no pages
  // in the skipped row.
  int row;
  // Picks the mark codes and, for 'E', the button as well: an 'E' page gets the end button
  // wherever it stands in its row.
  char sets;
  // Each page repeats its full set, because the codes made from it first clear what the page
  // before had lit. In row 16 the list grows from "0,5" to "0,1,2,3,4,5" as the lesson brings in
  // one button after another.
  const char* marks;  // mark numbers, comma-separated
  // The words alone: box, marks and button are added around them in tutorial_pages. Mark-up codes
  // open with a caret, so keep that character out of the prose.
  const char* body;
};
// clang-format off
const Page kPages[] = {
    {2, 'A', "15,11",
     "Welcome to the realm of Elinor's heirs. You rule one domain among many; the map shows your provinces in your banner's colours."},
    {2, 'A', "15,11",
     "Each turn your stewards settle the accounts, then you act three times. Between your actions the other rulers act in turn."},
    {2, 'A', "15,11",
     "The icons on the left are your actions. In this first lesson only the ones we teach are lit; the others stay dark until their lesson comes."},
    {2, 'A', "15,11",
     "Your first action is a muster. Soldiers guard your provinces and carry your banner into war, and a realm without them invites its neighbours."},
    {2, 'A', "15,11",
     "Click the muster icon, choose one of your provinces from the list, then set how many units of each kind to raise with the small arrows."},
    {2, 'A', "15,11",
     "Each unit costs gold once when raised and more in upkeep every turn, so raise only what your treasury can feed."},
    {2, 'A', "15,11",
     "Press Act to raise the troops and Done to end the action. The new army stands in its province at once, ready to march."},
    {2, 'A', "15,11",
     "If you would rather wait, the pass icon ends the action without doing anything. Now muster your first troops."},
    {3, 'A', "7,11",
     "Well done. Your second action is diplomacy: the other rulers watch you, and a friend at the border is worth an army."},
    {3, 'A', "7,11",
     "Click the diplomacy icon and choose a realm. Offer gold or a province, ask for peace or an alliance, and the dice tell whether they agree."},
    {3, 'A', "7,11",
     "A ruler who likes you agrees more easily. Try an offer of friendship to a neighbour now, or pass."},
    {4, 'A', "13,11",
     "Your third action finds a lieutenant. A ruler cannot be everywhere; lieutenants lead armies and act in your name."},
    {4, 'A', "13,11",
     "Click the lieutenant icon. The list shows the heroes willing to serve you, with their classes and their price in gold."},
    {4, 'A', "13,11",
     "A warrior leads troops well, a wizard can cast the realm's spells, a priest and a rogue each have their own gifts."},
    {4, 'A', "13,11",
     "Choose one and press Act. The new lieutenant takes the field with a unit of his own in your capital."},
    {4, 'A', "13,11",
     "Lieutenants cost upkeep like any other unit, but a realm with good captains wins battles it would otherwise lose."},
    {4, 'A', "13,11",
     "When your three actions are done, the other realms finish their turns and every army on the march moves."},
    {4, 'A', "13,11",
     "Then the turn ends and your advisors report what happened in the realm. Take your lieutenant now, or pass."},
    {5, '-', "",
     "The turn is over. This is your advisors' report: what the other rulers did, what befell your provinces, and how your neighbours regard you."},
    {5, '-', "",
     "Each advisor's button opens his part of the report: the Consul the gold, the General the armies, the Wizard magic, the Spymaster the other realms."},
    {5, '-', "",
     "Read them when you like; nothing here costs an action. Rulers who never read their reports are often the last to learn of a war."},
    {5, '-', "",
     "Close the report to begin the next turn. Your stewards settle the accounts for you while you learn the actions."},
    {7, 'A', "15,11",
     "A new turn. Muster again if you need more troops, or keep your gold: the lesson goes on with your second action."},
    {8, 'A', "11",
     "Armies march across the map. Click one of your armies to select it, then click a neighbouring province to send it there."},
    {8, 'A', "11",
     "A march takes the rest of the turn: the army sets off when the other rulers have acted and arrives before the turn ends."},
    {8, 'A', "11",
     "An army cannot enter a province it has no right to cross, and a castle holds back armies that besiege it until they are strong enough."},
    {8, 'A', "11",
     "Moving an army costs no action. Send one somewhere now, then press the pass icon to end this action."},
    {9, 'A', "6,7,11",
     "Sometimes peace fails. The war icon declares war on another realm; its armies become your enemies and yours theirs."},
    {9, 'A', "6,7,11",
     "Other rulers remember who starts wars. A realm that declares war too often finds itself without friends."},
    {9, 'A', "6,7,11",
     "Before you declare, count your armies and your neighbour's. Diplomacy is still lit if you would rather make a friend."},
    {9, 'A', "6,7,11",
     "Choose war, diplomacy or the pass icon for your third action of this turn."},
    {10, '-', "",
     "Another turn has passed. Look at the relations in the report: a rising arrow means a ruler thinks better of you, a falling one worse."},
    {10, '-', "",
     "Gifts, alliances and shared enemies raise a ruler's regard; wars, spies and broken promises lower it."},
    {10, '-', "",
     "Close the report when you have read it. This turn you may choose more freely among the actions you have learned."},
    {12, 'A', "7,15,11",
     "Muster and diplomacy are both lit. A strong army makes your offers more persuasive."},
    {12, 'A', "7,15,11",
     "Choose one of them, or pass, for your first action."},
    {13, 'A', "13,15,11",
     "Your second action: take another lieutenant or raise more troops. A lieutenant can lead the new units into the field."},
    {13, 'A', "13,15,11",
     "Remember that every unit eats gold each turn. Look at your treasury in the panel before you choose."},
    {13, 'A', "13,15,11",
     "Choose now, or pass."},
    {14, 'A', "6,7,13,15,11",
     "For your third action every action of this level is open to you: muster, lieutenants, diplomacy and war."},
    // The beginner's game ends with its own lessons: at its rules level the
    // stewards keep the accounts and the action bar has no other icons, so
    // the later lessons are the other two games'.
    {14, 'E', "",
     "You have learned the ways of a young ruler, and the beginner's lessons are over. The advanced tutorial teaches "
     "the administration and the finer actions."},
    {16, 'B', "0,5",
     "This turn you govern the realm yourself. The panel on the left is the administration; its buttons open the lists of your provinces and armies."},
    {16, 'B', "0,5",
     "The first list shows every province you hold with its level and its taxes. Pick a tax level for each: heavy taxes bring gold but anger the people."},
    {16, 'B', "0,1,5",
     "The occupation list shows provinces your armies hold in other realms. You may contest their rule or pillage them for gold."},
    {16, 'B', "0,1,2,5",
     "The army list shows every unit and its upkeep. A unit you do not pay in gold or regency leaves your service at the end of the turn."},
    {16, 'B', "0,1,2,3,5",
     "The province costs list shows holdings, castles and the court. A grand court costs more but pleases the other rulers."},
    {16, 'B', "0,1,2,3,4,5",
     "Your advisors wait behind their own button. They have the same report you read at the end of each turn."},
    {16, 'B', "0,1,2,3,4,5",
     "When you are ready, press Collect. The stewards gather the taxes province by province and the treasury fills before your eyes."},
    {16, 'B', "0,1,2,3,4,5",
     "Then press End to close the accounts and begin your actions. Collect and End now."},
    {17, 'A', "5,11",
     "New icons are lit at this level. Your first action builds a holding: a law court, a temple, a guild or a source of magic."},
    {17, 'A', "5,11",
     "Click the holding icon, choose the province and the kind of holding, and roll. A ruler who owns the province builds more easily."},
    {17, 'A', "5,11",
     "Holdings give regency, the strength of a ruler's name, and some give gold. Law holdings keep the province loyal."},
    {17, 'A', "5,11",
     "A holding in another ruler's province is allowed, but its owner may oppose you with his own regency."},
    {17, 'A', "5,11",
     "Build a holding now, or pass."},
    {18, 'A', "17,11",
     "Your second action is rule: you raise the level of a province or of one of your holdings."},
    {18, 'A', "17,11",
     "A province of higher level pays more taxes and musters better troops, and a holding of higher level gives more regency."},
    {18, 'A', "17,11",
     "Ruling costs gold and regency, more for each level. A province cannot grow past its source potential."},
    {18, 'A', "17,11",
     "Choose the province or holdings to rule from the list; the number beside each is the level it would reach."},
    {18, 'A', "17,11",
     "The dice decide, as always. A ruler whose classes suit the work rolls more easily than one sent outside his skill."},
    {18, 'A', "17,11",
     "If you fail, the gold is spent all the same, so rule where the chance is good."},
    {18, 'A', "17,11",
     "Rule a province or holding now, or pass."},
    {19, 'A', "3,11",
     "Your third action builds a road. A road lets armies cross between two provinces quickly and carries trade."},
    {19, 'A', "3,11",
     "Click the road icon and choose two neighbouring provinces. The road is built at once, without a roll."},
    {19, 'A', "3,11",
     "Roads cost gold, more through hills and forest, and they serve your enemies as well as you."},
    {19, 'A', "3,11",
     "Mountains and rivers without a bridge block most armies; a road opens them."},
    {19, 'A', "3,11",
     "Build where your armies must march often, or where a trade route will need it."},
    {19, 'A', "3,11",
     "Build a road now, or pass."},
    {20, '-', "",
     "The fourth turn of your reign is over. The report now counts your holdings and the regency they give you."},
    {20, '-', "",
     "Regency pays for the great deeds of rule: contests, spells and the favour of your people."},
    {20, '-', "",
     "Close the report to govern the next turn."},
    {21, 'B', "0,1,2,3,4,5",
     "You know the administration now. Check the tax levels and the upkeep of your armies before you collect."},
    {21, 'B', "0,1,2,3,4,5",
     "Your court appears in the province costs list. Raise it to impress your neighbours, lower it to save gold."},
    {21, 'B', "0,1,2,3,4,5",
     "Your regency is capped by your ruler's own worth. The small plus button beside it raises the cap for a price in regency."},
    {21, 'B', "0,1,2,3,4,5",
     "Occupied provinces pay you their taxes only while you pillage them; contesting them instead weakens their owner's rule."},
    {21, 'B', "0,1,2,3,4,5",
     "A realm in debt cannot end its administration: disband troops or lower the court until the treasury is not below zero."},
    {21, 'B', "0,1,2,3,4,5",
     "The numbers at the foot of each list are the totals for this turn."},
    {21, 'B', "0,1,2,3,4,5",
     "When the accounts are right, press Collect and then End."},
    {21, 'B', "0,1,2,3,4,5",
     "Collect and End now."},
    {22, 'A', "18,11",
     "Your first action sets up a trade route between a guild of yours and a distant province. Trade brings gold every turn."},
    {22, 'A', "18,11",
     "Choose the guild and the destination. The longer the route, the more it pays, and roads make it safer. Trade now, or pass."},
    {26, 'B', "0,1,2,3,4,5",
     "At this level every action is yours. The administration works as before: check the lists, then collect."},
    {26, 'B', "0,1,2,3,4,5",
     "The realm filter button on the map hides the units or holdings of realms you do not watch, which helps on a crowded map."},
    {26, 'B', "0,1,2,3,4,5",
     "Your advisors know which realms are plotting against you. Their report is worth a look before a war."},
    {26, 'B', "0,1,2,3,4,5",
     "Pillage and contest settings for occupied provinces stay as you leave them from turn to turn."},
    {26, 'B', "0,1,2,3,4,5",
     "A province whose loyalty falls too low may rebel. Light taxes and law holdings keep it calm."},
    {26, 'B', "0,1,2,3,4,5",
     "Collect and End to begin your actions."},
    {27, 'A', "2,4,11",
     "Two new actions of power: agitate and contest. Agitate raises or lowers a province's loyalty, yours or a rival's."},
    {27, 'A', "2,4,11",
     "Agitating in a rival's province can turn its people against their ruler; in your own it calms them."},
    {27, 'A', "2,4,11",
     "Contest strikes at another ruler's holding: a won contest lowers it, and a contested holding gives its owner nothing."},
    {27, 'A', "2,4,11",
     "Both cost regency, and the target may spend his own regency to oppose you. The dice settle the rest."},
    {27, 'A', "2,4,11",
     "Choose the provinces or holdings in the panel; the number beside each is the roll you need."},
    {27, 'A', "2,4,11",
     "A ruler with a strong law holding in the province contests and agitates more surely."},
    {27, 'A', "2,4,11",
     "Rivals answer in kind, so watch your own holdings after you strike."},
    {27, 'A', "2,4,11",
     "Agitate or contest now, or pass."},
    {28, 'A', "8,11",
     "Espionage sends your spies into another realm. They can learn what stands in a province or strike at a unit."},
    {28, 'A', "8,11",
     "A rogue or a ruler with a thieves' guild nearby makes a better spymaster."},
    {28, 'A', "8,11",
     "A caught spy angers his target. Send your spies now, or pass."},
    {29, 'A', "16,9,11",
     "A wizard or priest who rules can cast realm spells, the great magic of the land, from his sources and temples."},
    {29, 'A', "16,9,11",
     "Ley lines join two of your sources and let a spell reach far from home. The spell and ley line icons are lit."},
    {29, 'A', "16,9,11",
     "A spell costs regency and gold; the strongest need a source of high level near the target. Cast now, or pass."},
    {30, '-', "",
     "Your sixth turn is over. The report tells of spells and spies as well as armies: look for the hand of your rivals in it."},
    {31, 'B', "0,1,2,3,4,5",
     "Govern as you see fit: check the lists, collect the taxes and end the administration."},
    {32, 'A', "10,12,11",
     "Fortify builds or strengthens a castle. A castle holds a province against armies that besiege it."},
    {32, 'A', "10,12,11",
     "Take over claims a province your armies occupy: once its people accept you, it is yours."},
    {32, 'A', "10,12,11",
     "A castle is built over several turns; the panel shows how far it has come."},
    {32, 'A', "10,12,11",
     "A province taken over keeps its holdings, but their owners may contest your rule."},
    {32, 'A', "10,12,11",
     "Both actions need gold, and taking over needs your army to stand in the province."},
    {32, 'A', "10,12,11",
     "Fortify or take over now, or pass."},
    {33, 'A', "14,11",
     "Choose a regent lets a lieutenant act in your place for the next action. His classes then decide how well he rolls."},
    {33, 'A', "14,11",
     "Send a wizard to cast, a priest to rule temples, a rogue to spy; keep yourself for diplomacy and war."},
    {33, 'A', "14,11",
     "A lieutenant who acts cannot also lead his army that turn."},
    {33, 'A', "14,11",
     "Some lieutenants ask for a reward in gold before they serve."},
    {33, 'A', "14,11",
     "Choose a regent now, or pass."},
    {34, 'A', "2,3,4,5,6,7,8,9,10,12,13,14,15,16,17,18,11",
     "Every action is open to you for your last action of this turn."},
    {34, 'A', "2,3,4,5,6,7,8,9,10,12,13,14,15,16,17,18,11",
     "Your rivals have learned from you as you from them. Guard your holdings and keep your friends close."},
    {34, 'A', "2,3,4,5,6,7,8,9,10,12,13,14,15,16,17,18,11",
     "A realm is won over many turns: a province here, a friend there, a war only when it cannot be lost."},
    {34, 'A', "2,3,4,5,6,7,8,9,10,12,13,14,15,16,17,18,11",
     "Keep an eye on your treasury and your regency; the dice favour the ruler who can pay for a second try."},
    {34, 'A', "2,3,4,5,6,7,8,9,10,12,13,14,15,16,17,18,11",
     "When a turn goes badly, remember that your advisors' report names the ruler who did it."},
    {34, 'A', "2,3,4,5,6,7,8,9,10,12,13,14,15,16,17,18,11",
     "Take your action now."},
    {35, '-', "",
     "The tutorial's last turn is over. Read your report: it is the last one your tutors will show you."},
    {35, '-', "",
     "From the next turn on, no lesson holds back any action or button."},
    {35, '-', "",
     "Close the report to take up your throne."},
    {36, 'E', "0,1,2,3,4,5",
     "The lessons are over. The realm is yours to rule as you see fit, and may your line endure."},
};
// clang-format on

// The mark-up that clears a set and lights the page's marks in it.
std::string mark_codes(char sets, const char* marks) {
  // An empty result leaves the lit marks untouched, which is what the report pages and the end
  // pages get.
  if (sets != 'A' && sets != 'B') return "";
  // Each set has a pair of codes, one to clear and the next number up to light: 10 and 11 for the
  // actions, 12 and 13 for the administration. That is why the loop below can use clear + 1 for
  // either set.
  const int clear = sets == 'A' ? 10 : 12;
  // The clear code is written even if no mark follows. For 'A' with "15,11" the whole result is
  // "^g10^g11,015^g11,011".
  std::string out = "^g" + std::to_string(clear);
  // Walks the list in place. The pointer rests on the first digit of a number at the start of each
  // round, and the terminating null ends the loop, at once for an empty list.
  for (const char* m = marks; *m;) {
    // atoi stops by itself at the comma, so the number needs no copying out of the list.
    const int n = std::atoi(m);
    char code[12];
    std::snprintf(code, sizeof code, "^g%02d,%03d", clear + 1, n);
    out += code;
    while (*m && *m != ',') ++m;
    // Stepping over the comma is what lets the loop move on. Left standing on it, the next round
    // would read 0, find no character to skip and repeat without end.
    if (*m == ',') ++m;
  }
  return out;
}

// Pairs the game's page table with kPages and registers one finished text for each page. The
// game's table decides which pages exist and which text numbers they use; kPages supplies only the
// content. If the two disagree about the pages of a row, the tool stops instead of putting a
// lesson under the wrong number.
void tutorial_pages() {
  // Runs on across all rows and is not reset, so kPages is read as one continuous list.
  size_t next = 0;
  for (int row = 0; row < TUTORIAL_PAGE_ROWS; ++row) {
    // The pages of a row are counted up to the first gap, or to the full width of the table. The
    // count has to be known before any page is built, because the last page of a row gets a
    // different button.
    int count = 0;
    while (count < TUTORIAL_PAGE_COLUMNS && HasTutorialPage(row, count)) ++count;
    for (int page = 0; page < count; ++page) {
      // The number comes from the page table and not from kPages, so the lessons need no text
      // numbers of their own.
      const int id = GetTutorialPageText(row, page);
      // The bounds test must come first: it keeps kPages[next] from being read once the list has
      // run out. The row test catches a row with more or fewer lessons than the page table has
      // pages, at the first page where the two lists part.
      if (next >= sizeof kPages / sizeof kPages[0] || kPages[next].row != row) {
        std::fprintf(stderr, "dvdemo: no tutorial page for text %d\n", id);
        // Ends the whole tool with a failure status. The strdat step comes later in the order, so
        // strdat.dat is not written in this run.
        std::exit(1);
      }
      // Taking the entry also moves on to the next one, so this must happen exactly once for each
      // page.
      const Page& p = kPages[next++];
      const bool last = page + 1 == count;
      // The end button takes precedence over the position in the row. Row 14 shows it: its first
      // page, an 'A' page, gets the more button, and its second, an 'E' page, gets the end button
      // although it is also the last. Row 3 has three plain pages, which get more, more and done.
      const int kind = p.sets == 'E' ? TUTORIAL_BOX_END : last ? TUTORIAL_BOX_DONE : TUTORIAL_BOX_MORE;
      // The mark codes go in front of the words inside the body, so they come after the box code
      // and the page lights its icons before its text begins.
      add_text(id, boxed(mark_codes(p.sets, p.marks) + p.body, kind));
    }
  }
  add_text(3960, "More");
  add_text(3961, "Done");
}

// The lines a hint's body takes in its box: words wrapped at the box's text
// width (260 less the margins), reckoned at 8 pixels a letter of font 2
// (its widest run of lower-case letters is narrower), and a line for each
// line break.
int hint_lines(const std::string& body) {
  // 244 / 8 is 30.5, and integer division drops the half, so a line holds 30 letters. The 260 is
  // the box width that hint_texts passes to boxed; change both together.
  constexpr int kLetters = (260 - 16) / 8;
  // Counting starts at one, so even an empty body takes a line. column is the number of letters
  // already placed on the current line.
  int lines = 1, column = 0;
  size_t i = 0;
  while (i < body.size()) {
    if (body[i] == '\n') {
      ++lines;
      column = 0;
      ++i;
      continue;
    }
    size_t end = body.find_first_of(" \n", i);
    // The last word has no space or line break after it, so it runs to the end of the text.
    if (end == std::string::npos) end = body.size();
    const int word = static_cast<int>(end - i);
    // The 1 stands for the space before the word. With 27 letters placed, "rules" would need 27 +
    // 1 + 5 = 33 and moves to the next line. Testing column > 0 keeps a word longer than a whole
    // line from being pushed down again and leaving an empty line behind; it is placed where it is
    // and counted as one line.
    if (column > 0 && column + 1 + word > kLetters) {
      ++lines;
      column = 0;
    } else if (column > 0) {
      // The word stays on the line, so the space in front of it takes up a letter too. The first
      // word of a line has none.
      ++column;
    }
    column += word;
    // Only a space is skipped here. A line break stays in place for the next round, where the
    // branch at the top of the loop counts it. Skipping it as well would lose a line and could
    // choose too small a box.
    i = end < body.size() && body[end] == ' ' ? end + 1 : end;
  }
  return lines;
}

// The hint panel's texts: the smallest marble box that holds the text (its
// lines 14 pixels apart from 8 below the top) and, below the text, the
// panel's button, whose picture stands at (294, 360): the box ends 12
// pixels under the button, whatever its height.
void hint_texts() {
  // Builds one hint. The body is measured before the font code "^F02" is put in front, so the
  // code's four characters don't count as letters.
  auto hint = [](int id, const std::string& body, bool more) {
    // The bottom edge is the same for every box, so a taller box grows upward and the button keeps
    // its place. Text must end by 352, which leaves 8 pixels above the button at 360.
    constexpr int kBottom = 388, kTextEnd = 352;
    int h = 0;
    // The heights must stay in ascending order, since the first that fits is taken. They hold 3,
    // 5, 9, 14 and 20 lines.
    for (int marble : {90, 120, 170, 240, 330}) {
      // Set before the test, so that a text too long for all five still gets the tallest box, 330.
      h = marble;
      // The left side is where the text ends: the top of the box, 8 pixels of margin and 14 for
      // each line. Text 3517 takes 4 lines. A box of 90 would end it at 298 + 8 + 56 = 362, which
      // is too low, while 120 ends it at 332 and is chosen.
      if (kBottom - marble + 8 + 14 * hint_lines(body) <= kTextEnd) break;
    }
    // The top is worked out from the bottom edge, so a height of 120 gives y = 268. Hints use only
    // the more and done buttons; the end button belongs to the tutorial pages.
    add_text(id, boxed("^F02" + body, more ? TUTORIAL_BOX_MORE : TUTORIAL_BOX_DONE, 190, kBottom - h, 260, h));
  };
  // The hints form four runs, and the last argument links them: true gives the more button because
  // another hint follows, false closes the run. When adding a hint to the end of a run, turn the
  // former last one to true.
  hint(3517, "Quick start\n\nChoose Play a realm and the rules you like.", true);
  // Wraps to 3 lines, just what the smallest box holds: 298 + 8 + 42 = 348. One more line would
  // take the next size.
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

// Adds fixed wording under numbers the screens already use. The sentences here are plain apart
// from 2030, so they can be reworded freely as long as their numbers stay.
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
  // The single %s takes the name of the site. The text must keep exactly this one conversion,
  // since the caller passes its argument to match.
  add_text(2030, "The adventure at %s cannot begin: adventures are not part of this version of the game.");
  // The scenario set-ups without their screens.
  add_text(2031, "Adventure scenarios are not part of this version of the game.");
  add_text(2032, "Battle scenarios are not part of this version of the game.");
}

// The description of every adventure site and of the tutor's barrow, read by
// the site screen.
void site_texts(demo::Writer& w) {
  // The bound is inclusive on purpose: the rounds below SITE_COUNT are the numbered sites, and the
  // one extra round is the tutor's barrow.
  for (int s = 0; s <= SITE_COUNT; ++s) {
    const bool tutor = s == SITE_COUNT;
    // The tutor's file name has a name number of its own, while the sites' names lie in a row from
    // NAME_STEM_BASE on.
    const char* stem = GameNameText(tutor ? NAME_TUTOR_STEM : NAME_STEM_BASE + s);
    // The choice also guards the table: on the extra round s equals SITE_COUNT, and the site table
    // is not read with it. int{} gives the table's value the plain int type and would refuse to
    // compile if that could lose part of it.
    const char* place = PlaceNameText(tutor ? TUTOR_SITE_PLACE : int{InitialGameImage().AdventureSiteTable[s].place});
    // A site that lacks either name gets no file, and the loop goes on with the next. Both
    // pointers are used to build strings below, which a null pointer would not allow.
    if (!stem || !place) continue;
    // Unlike the other texts of this step, these go straight to files of their own, named after
    // the stem, and not into the shared text table. The sites differ only in the place name that
    // opens the sentence. It is wrapped in std::string because two plain character pointers can't
    // be joined with +.
    w.text(std::string("TEXT/") + stem + ".txt",
           std::string(place) + " lies half forgotten beyond the last road. Those who went there speak of old stones, " +
               "cold halls and a treasure that nobody has carried home yet.\n");
  }
}

}  // namespace

// The order, 126, lies before the strdat step, which packs the pages, hints and screen texts added
// here. The button picture and the site descriptions don't depend on that step, as they are
// written directly.
DV_DEMO_STEP(126, "tutorial") {
  demo::write_canvas(w, "UI/MARBBTNA.PCX", demo::marble_button(52, 16, false));
  tutorial_pages();
  hint_texts();
  screen_texts();
  // Takes the writer because it produces files; the three calls before it only add to the text
  // table.
  site_texts(w);
}
