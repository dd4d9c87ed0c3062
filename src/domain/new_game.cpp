#include "domain/new_game.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "domain/admin_panel.h"
#include "domain/advisors.h"
#include "gamestate/charstore.h"
#include "gamestate/domain_dice.h"
#include "domain/domain_draw.h"
#include "domain/domain_screen.h"
#include "gamestate/domain_turn.h"
#include "gamestate/events.h"
#include "gamestate/gamestate_helpers.h"
#include "domain/domain_helpers.h"
#include "gamestate/multimap.h"
#include "gamestate/random_events.h"
#include "gamestate/records.h"
#include "domain/save_screens.h"
#include "gamestate/savegame.h"
#include "domain/site_screen.h"
#include "gamestate/units.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/safe_format.h"
#include "platform/services/domain_screen.h"
#include "platform/services/front_end.h"
#include "platform/services/net_session.h"
#include "platform/services/sound.h"
#include "platform/strtable.h"
#include "platform/timers.h"
#include "ui/bitmap.h"
#include "platform/app.h"
#include "platform/display.h"
#include "ui/draw.h"
#include "ui/menu.h"
#include "ui/picture.h"
#include "ui/regions.h"
#include "ui/text.h"

int32_t RealmPicked = 0;
int32_t iRegentCard = 1;

namespace {

// A network game's realm is claimed; the others have not all chosen yet.
bool g_roster_wait = false;

constexpr int CHOICE_PANEL_WIDTH = 216;
constexpr int FIRST_PICK = 11;
constexpr int COLOUR_GREYED = 16;
// The labels beside the realm's statistics: each realm words them in a text
// of its own, the first text's id plus the realm's number (realms 1..34).
constexpr int STATS_LABEL_FIRST = 320;
// The race names on the regent cards: human, elven, dwarven and one more.
constexpr int RACE_TEXT = 2036, RACE_TEXTS = 4;
// The game icon, hidden while a new game's realm is being chosen.
constexpr int MENU_GAME_ICON = 7;

struct ChoicePictures {
  bool loaded = false;
  dv::Bitmap button, area1, area2;
  // The card buttons: [card][button][pressed].
  dv::Bitmap card_button[2][2][2];
};
ChoicePictures g_choice_pics;
// The realm whose cards were drawn last (their pictures belong to it).
int g_card_realm = 0;
bool g_first_paint = true;

void load_choice_pictures() {
  if (g_choice_pics.loaded) return;
  g_choice_pics.loaded = true;
  auto load = [](const char* n) { return dv::load_picture(n, true, false); };
  g_choice_pics.button = load("UI\\REGBTN1A.PCX");
  g_choice_pics.area1 = load("UI\\REGAREA1.PCX");
  g_choice_pics.area2 = load("UI\\REGAREA2.PCX");
  // Card 0 is the upper card (buttons 3 and 4), card 1 the lower (5 and 6).
  static const char* const names[2][2][2] = {
      {{"UI\\REGBTN3A.PCX", "UI\\REGBTN3B.PCX"}, {"UI\\REGBTN4A.PCX", "UI\\REGBTN4B.PCX"}},
      {{"UI\\REGBTN5A.PCX", "UI\\REGBTN5B.PCX"}, {"UI\\REGBTN6A.PCX", "UI\\REGBTN6B.PCX"}}};
  for (int c = 0; c < 2; ++c)
    for (int b = 0; b < 2; ++b)
      for (int p = 0; p < 2; ++p) g_choice_pics.card_button[c][b][p] = load(names[c][b][p]);
}

void separator(int x, int y) { fill_rect(x, y, CHOICE_PANEL_WIDTH - 2 * x, 1, COLOUR_TEXT); }

void set_site_state(int site, int state) { PublishMapField(MAP_SITE, SF_STATE, site, state, 0); }

// Every site lying in the realm goes out of play.
void retire_sites_of(int r) {
  for (int s = 0; s < SITE_COUNT; ++s)
    if (AdventureSiteTable[s].realm == r) set_site_state(s, -1);
}

// ---- the statistics column of the realm choice ----
struct RealmStats {
  int provinces = 0, income = 0, law = 0, guilds = 0, temples = 0, sources = 0, castles = 0, units = 0, friends = 0;
};

RealmStats realm_stats(int r) {
  RealmStats s;
  for (int p = 1; p <= LAST_PROVINCE; ++p) {
    const ProvinceRecord& pr = province[p];
    const bool own = static_cast<int>(pr.owner()) == r;
    if (own) {
      ++s.provinces;
      s.income += ProvinceTaxAverage(static_cast<int>(pr.level()), static_cast<int>(pr.TaxLevel()));
    }
    ForEachProvinceHolding(p, [&](int h) {
      const HoldingRecord& hr = places[h];
      if (static_cast<int>(hr.owner()) != r) return;
      const int kind = static_cast<int>(hr.kind());
      const int lvl = static_cast<int>(hr.level());
      if (kind >= SYM_LAW && kind < SYM_TEMPLE) ++s.law;
      if (kind >= SYM_GUILD && kind < SYM_SOURCE) {
        ++s.guilds;
        if (own) s.income += HoldingIncomeAverage(static_cast<int>(pr.level()), lvl);
      }
      if (kind >= SYM_TEMPLE && kind < SYM_GUILD) {
        ++s.temples;
        if (own) s.income += HoldingIncomeAverage(static_cast<int>(pr.level()), lvl);
      }
      if (kind >= SYM_SOURCE && kind < SYM_CASTLE) ++s.sources;
      if (kind == SYM_CASTLE) ++s.castles;
    });
  }
  for (int u = 1; u < MAX_UNITS; ++u)
    if (static_cast<int>(units[u].Realm()) == r) ++s.units;
  for (int a = 1; a < MATRIX_COLUMNS; ++a)
    if (realm[a].in_play() && RelationLevel(a, r) > 2) ++s.friends;
  return s;
}

// One regent card: frame, portrait, name, classes and attributes, and the
// two buttons (statistics, choose).
void paint_regent_card(int card, int regent, int x, int y) {
  const RegentRecord& g = regents[regent];
  const int r = HomeRealm;
  blit_whole(x, y + 15, g_choice_pics.area1);
  // The portrait's frame opens the realm's description.
  add_region(x, y + 15, 72, 92, 0, RegentCardButton, card, 3, 0, 2013);
  char buf[160];
  // The portrait, or the regent's map symbol when the installation has none.
  const char* symbol = g.icon >= 0 && g.icon < MAP_SYMBOL_COUNT ? MapSymbolNames[g.icon] : nullptr;
  dv::Bitmap portrait;
  if (symbol && *symbol) {
    std::snprintf(buf, sizeof buf, "UI\\PORTS_L\\LG%s.pcx", symbol);
    portrait = dv::load_picture(buf, true, false);
  }
  if (portrait)
    BlitBitmap(x + 4, y + 19, portrait, 0, 0, std::min(64, portrait.width()), std::min(84, portrait.height()));
  else if (const BitmapHeader* b = SymbolBitmap(g.icon))
    BlitBitmap(x + 4 + std::max(0, (64 - b->width) / 2), y + 19 + std::max(0, (84 - b->height) / 2), b, 0, 0,
               std::min<int>(64, b->width), std::min<int>(84, b->height));
  const int tx = x + 80;
  // A line that does not fit the room beside the portrait goes on to the
  // next line after its label; only a single word too long is narrowed.
  const int room = CHOICE_PANEL_WIDTH - tx - 8;
  int ty = y + 34;
  auto card_line = [&](const char* label, const std::string& value) {
    char line[256];
    std::snprintf(line, sizeof line, "%s %s", label, value.c_str());
    char probe[272];
    std::snprintf(probe, sizeof probe, "^F02%s", line);
    // Above the buttons there is room for one line more at most.
    if (TextWidth(probe) <= room || ty + 23 > y + 108) {
      PrintFittedText(tx, ty, COLOUR_TEXT, 2, line, room);
      ty += 12;
      return;
    }
    PrintFittedText(tx, ty, COLOUR_TEXT, 2, label, room);
    PrintFittedText(tx + 6, ty + 11, COLOUR_TEXT, 2, value.c_str(), room - 6);
    ty += 23;
  };
  SetFont(5);
  PrintFittedText(tx, y + 17, 60, 5, UnitDisplayName(g.led_unit), room);
  SetFont(2);
  card_line(text(2014), text(2060 + static_cast<int>(g.attribute1())));
  // Classes, levels and nature as the regent's statistics card shows them:
  // from the character's own record, whose levels grow as the regent gains
  // them (the regent record keeps the levels and words the game began
  // with); the regent record only without the characters.
  const SavedCharacter* ch = CharactersLoaded() ? StoredCharacter(regent) : nullptr;
  char value[128];
  if (ch) {
    const uint8_t* rec = ch->record.data();
    auto cls = [&](int k) { return static_cast<int8_t>(rec[charrec::CLASSES + charrec::CLASS_ENTRY_SIZE * k]); };
    if (cls(1) >= 0 && cls(0) >= 0) {
      std::snprintf(value, sizeof value, "%d/%d", CharacterEffectiveLevel(rec, 0), CharacterEffectiveLevel(rec, 1));
      card_line(
          dv::SafeFormat("%s/%s %s", {text(CharacterClassText(cls(0))), text(CharacterClassText(cls(1))), text(2016)})
              .c_str(),
          value);
    } else {
      std::snprintf(value, sizeof value, "%d", CharacterEffectiveLevel(rec, 0));
      card_line(dv::SafeFormat("%s %s", {text(CharacterClassText(cls(0))), text(2015)}).c_str(), value);
    }
  } else {
    const int c1 = static_cast<int>(g.class1()), c2 = static_cast<int>(g.class2());
    if (c2 != 0) {
      std::snprintf(value, sizeof value, "%d/%d", static_cast<int>(g.level1()), static_cast<int>(g.level2()));
      card_line(dv::SafeFormat("%s/%s %s", {text(2040 + c1), text(2040 + c2), text(2016)}).c_str(), value);
    } else {
      std::snprintf(value, sizeof value, "%d", static_cast<int>(g.level1()));
      card_line(dv::SafeFormat("%s %s", {text(2040 + c1), text(2015)}).c_str(), value);
    }
  }
  // The race, from the character's record.
  if (ch && ch->record[charrec::RACE] < RACE_TEXTS) {
    PrintFittedText(tx, ty, COLOUR_TEXT, 2, text(RACE_TEXT + ch->record[charrec::RACE]), room);
    ty += 12;
  }
  if (ch)
    card_line(text(2017), text(CharacterAlignmentText(ch->record[charrec::ALIGNMENT])));
  else
    card_line(text(2017), dv::SafeFormat("%s, %s", {text(3789 + static_cast<int>(g.attribute2()) % 5),
                                                    text(3794 + static_cast<int>(g.attribute3()) % 7)}));
  card_line(text(2018), std::to_string(static_cast<int>(g.regency_cap())));
  // The two buttons below the card.
  const int by = y + 110;
  const bool taken = network_game() && net_session().RealmPlayerId(r) != -1;
  for (int b = 0; b < 2; ++b) {
    const int bx = x + 85 * b;
    const dv::Bitmap& pic = g_choice_pics.card_button[card == 1 ? 0 : 1][b][0];
    blit_whole(bx, by, pic);
    SetFont(2);
    const int colour = b == 1 && taken ? COLOUR_GREYED : COLOUR_BUTTON;
    PrintTextCentred(bx + 42, by + 14, text(b == 0 ? 202 : 203), colour);
    add_region(bx, by, 84, 28, 0, RegentCardButton, card, b + 1, 0, -1);
  }
}

void flash_card_button(int card, int button) {
  const int y = (card == 1 ? 196 : 340) + 110;
  const int x = 5 + 85 * (button - 1);
  const dv::Bitmap& pressed = g_choice_pics.card_button[card == 1 ? 0 : 1][button - 1][1];
  const dv::Bitmap& normal = g_choice_pics.card_button[card == 1 ? 0 : 1][button - 1][0];
  for (const dv::Bitmap* b : {&pressed, &normal}) {
    blit_whole(x, y, *b);
    SetFont(2);
    PrintTextCentred(x + 42, y + 14, text(button == 1 ? 202 : 203), COLOUR_BUTTON);
    present_rect(0, x, y, 84, 28, 0);
    wait_ticks(2);
  }
}

bool read_initial_conditions(std::string* reason = nullptr) {
  std::string why;
  const SaveStatus st = LoadGameFromFile(INITIAL_CONDITIONS_NAME, &why);
  if (st != SaveStatus::Ok) {
    const std::string said = std::string(SaveStatusName(st)) + (why.empty() ? "" : ": " + why);
    LogLineF("The initial conditions \"%s\" cannot be read: %s", INITIAL_CONDITIONS_NAME, said.c_str());
    if (reason) *reason = said;
    return false;
  }
  return true;
}

void reset_turn_words() {
  RealmOrderCursor = 0;
  ActionTurn = 1;
  AIRoundCounter = 1;
  AIRound = 1;
  ActionsDoneFlag = 0;
  fStartActions = 0;
  iSelectedUnit = -1;
  iInfoUnit = iInfoHolding = iInfoProvince = 0;
  TargetUnit = TargetProvince = 0;
}

// With no game running, or once the player agreed to leave it: the kinds
// of game outside a network game; a network game is left first.
void begin_new_game(int start) {
  if (network_game()) {
    if (start != 7777) front_end().OpenLeaveGamePanel(false);
    return;
  }
  // A failed read is logged by the reader and leaves the game as it was.
  if (!front_end().ShowTutorialMenu(start)) (void)RestartFromInitialConditions(start);
}

// The start word of the entry that asked the question.
int g_asked_start = 0;

// The answer of the question asked while a game runs.
void new_game_answer(bool yes) {
  if (yes) begin_new_game(g_asked_start);
}

}  // namespace

// ---- the new game ----

intptr_t DomainNewGame(int start) {
  const bool allowed = fDomainScreen || iDomainPhase == DOMAIN_PHASE_REALM_CHOICE || IsScenarioGame(iGameType);
  if (!allowed) return 0;
  if (iMouseButton == 2) {
    front_end().ShowHelpPanel(131, 132, 31);
    return 0;
  }
  if (fGameInProgress) {
    g_asked_start = start;
    front_end().AskSaveQuestion(127, new_game_answer);
    return 0;
  }
  begin_new_game(start);
  return 0;
}

bool RestartFromInitialConditions(int, std::string* why) {
  if (!read_initial_conditions(why)) return false;
  RegroupStacks();
  iTurn = 0;
  reset_turn_words();
  EnterRealmChoice(0);
  return true;
}

bool ReloadInitialConditions() {
  if (!read_initial_conditions()) return false;
  RegroupStacks();
  iTurn = 0;
  HomeRealm = 0;
  RealmPicked = 0;
  fGameInProgress = 0;
  reset_turn_words();
  ReloadRealmMap();
  fDomainRedraw = 1;
  return true;
}

void EnterRealmChoice(int keep) {
  dv::reset_adventure_sites_state();
  HomeRealm = 0;
  RealmPicked = 0;
  g_first_paint = true;
  iRegentCard = 1;
  for (int r = 0; r < MATRIX_COLUMNS; ++r) realm[r].set_player_held(0);
  ReloadRealmMap();
  if (!keep) {
    front_end().HideMainPanel();
    ClearAllSiteMarks();
  }
  iPanelWidthTarget = CHOICE_PANEL_WIDTH;
  iDomainPhase = DOMAIN_PHASE_REALM_CHOICE;
  fDomainRedraw = fPanelRepaint = 1;
  load_choice_pictures();
}

// The realm the choice shows first: realm 11, or in a network game where
// another player holds it the first realm still free, so that Choose never
// starts on a realm nobody may take.
static int first_pick() {
  if (!network_game()) return FIRST_PICK;
  NetSession& n = net_session();
  const auto free = [&](int r) { return realm[r].in_play() && realm[r].selectable() && n.RealmPlayerId(r) == -1; };
  if (free(FIRST_PICK)) return FIRST_PICK;
  for (int r = 1; r < MATRIX_COLUMNS; ++r)
    if (free(r)) return r;
  return FIRST_PICK;
}

void SelectRealmOnMap(int r) {
  if (r < 1 || r >= MATRIX_COLUMNS) return;
  HomeRealm = static_cast<int8_t>(r);
  RealmPicked = 1;
  const DomainPictures& pics = domain_pictures();
  if (pics.map) PaintProvinceMap(0, 0, 0, 0, pics.map.width(), pics.map.height());
  fDomainRedraw = fPanelRepaint = 1;
}

void PaintRealmChoice() {
  if (iPanelWidth != CHOICE_PANEL_WIDTH) {
    iPanelWidthTarget = CHOICE_PANEL_WIDTH;
    return;
  }
  load_choice_pictures();
  if (g_first_paint || !home_valid()) {
    g_first_paint = false;
    // A realm clicked on the map before the choice was first painted (the
    // panel still sliding in) stays chosen.
    if (!RealmPicked || !home_valid()) SelectRealmOnMap(first_pick());
  }
  if (g_card_realm != HomeRealm) g_card_realm = HomeRealm;
  const DomainPictures& pics = domain_pictures();
  if (pics.panel_bk) BlitOpaque(0, 0, pics.panel_bk, 352 - iPanelWidth, 0, iPanelWidth, 480);
  del_regions(RegentCardButton, -1);
  const int r = HomeRealm;
  std::string name = text(static_cast<int>(realm[r].name));
  if (name.empty()) name = RealmNameText(r);
  // The title stands on the panel's dark top: in gold, not in the font's own
  // dark colours (those are for the light title box of the administration).
  SetFont(8);
  PrintTextF(10, 5, 60, "%s", name.c_str());
  SetFont(2);
  PrintText(10, 40, text(204), COLOUR_TEXT);
  const RealmStats s = realm_stats(r);
  if (r >= 1 && r < MATRIX_COLUMNS) PrintText(10, 40, text(STATS_LABEL_FIRST + r), COLOUR_TEXT);
  PrintTextF(100, 40, COLOUR_TEXT, "%d \n%d \n%d \n%d \n%d \n%d \n%d \n%d \n%d", s.provinces, s.income, s.law, s.guilds,
             s.temples, s.sources, s.castles, s.units, s.friends);
  separator(10, 195);
  const int first = 2 * r - 1, second = 2 * r;
  if (ValidRegent(first) && regents[first].led_unit > 0) paint_regent_card(1, first, 5, 196);
  separator(10, 338);
  if (ValidRegent(second) && regents[second].led_unit > 0) paint_regent_card(2, second, 5, 340);
  present_rect(0, 0, 0, iPanelWidth, 480, 0);
}

// ---- the realm description (menu 32) ----

namespace {

// The description's items: the frame, Done and an unseen one for Escape.
constexpr int DESCRIPTION_ITEMS = 3, DESCRIPTION_DONE = 1, DESCRIPTION_ESCAPE = 2;
constexpr int DESCRIPTION_W = 356, DESCRIPTION_H = 372;

// Menu 32 serves other panels too: its items are borrowed while the
// description is open and given back when it closes.
struct DescriptionPanel {
  bool open = false;
  MenuItem saved[DESCRIPTION_ITEMS] = {};
  int saved_count = 0;
  char text[REPORT_TEXT_SIZE] = {};
};
DescriptionPanel g_description;

void give_back_description_items() {
  if (!g_description.open) return;
  MenuDesc* d = menu_desc(MENU_REALM_DESCRIPTION);
  if (d && d->items)
    for (int i = 0; i < g_description.saved_count && i < d->count; ++i) d->items[i] = g_description.saved[i];
  g_description.open = false;
}

}  // namespace

bool RealmDescriptionOpen() { return g_description.open && IsMenuOpen(MENU_REALM_DESCRIPTION); }

bool OpenRealmDescription(int r) {
  MenuDesc* d = menu_desc(MENU_REALM_DESCRIPTION);
  if (!d || !d->items || d->count < DESCRIPTION_ITEMS || g_description.open) return false;
  const char* stem = RealmTextStem(r);
  char name[96];
  std::snprintf(name, sizeof name, "%stext\\%s.txt", szDataPrefix, stem ? stem : "");
  ReadTextIntoBuffer(name, g_description.text, sizeof g_description.text);
  g_description.saved_count = DESCRIPTION_ITEMS;
  for (int i = 0; i < DESCRIPTION_ITEMS; ++i) g_description.saved[i] = d->items[i];
  g_description.open = true;
  MenuItem* it = d->items;
  // The frame over the map, beside the choice's panel.
  it[0].x = CHOICE_PANEL_WIDTH + (640 - CHOICE_PANEL_WIDTH - DESCRIPTION_W) / 2;
  it[0].y = (480 - DESCRIPTION_H) / 2;
  it[0].width = DESCRIPTION_W;
  it[0].height = DESCRIPTION_H;
  it[0].handler = PaintRealmDescription;
  it[0].data = r;
  // The done button, and Escape.
  it[1] = MenuItem{.id = DESCRIPTION_DONE,
                   .kind = ITEM_PICTURE,
                   .text = 2019,
                   .text_colour = COLOUR_BUTTON,
                   .picture = "UI\\REGBTN2A.PCX",
                   .alt_colour = 31,
                   .alt_picture = "UI\\REGBTN2B.PCX",
                   .x = (DESCRIPTION_W - 84) / 2,
                   .y = DESCRIPTION_H - 44,
                   .width = 84,
                   .height = 28,
                   .key = 'D',
                   .handler = CloseRealmDescription,
                   .data = MENU_REALM_DESCRIPTION,
                   .tooltip = -1};
  it[2] = MenuItem{.id = DESCRIPTION_ESCAPE,
                   .kind = ITEM_TEXT,
                   .text = -1,
                   .key = VK_ESCAPE,
                   .handler = CloseRealmDescription,
                   .data = MENU_REALM_DESCRIPTION,
                   .tooltip = -1};
  if (OpenMenu(MENU_REALM_DESCRIPTION) < 0) {
    give_back_description_items();
    return false;
  }
  return true;
}

intptr_t PaintRealmDescription(intptr_t, intptr_t) {
  if (!g_description.open) return 0;
  int x = 0, y = 0;
  if (GetItemPos(MENU_REALM_DESCRIPTION, 0, &x, &y) != 0) return -1;
  SetFont(2);
  // The file is data: its "%" signs are drawn as they stand.
  const std::string body = std::string("^F02^W316") + g_description.text;
  PrintTextArgs(x + 20, y + 18, COLOUR_TEXT, body.c_str());
  return 0;
}

intptr_t CloseRealmDescription(intptr_t id_word, intptr_t) {
  const int id = static_cast<int>(id_word & 0xFFFF);
  if (g_description.open && id == DESCRIPTION_DONE) {
    for (int on = 1; on >= 0; --on) {
      SetItemPressed(MENU_REALM_DESCRIPTION, DESCRIPTION_DONE, on);
      RefreshMenus();
      present_frame();
      wait_ticks(4);
    }
  }
  if (IsMenuOpen(MENU_REALM_DESCRIPTION)) CloseMenu(MENU_REALM_DESCRIPTION);
  give_back_description_items();
  RefreshMenus();
  fDomainRedraw = fPanelRepaint = 1;
  return 0;
}

intptr_t RegentCardButton(intptr_t card, intptr_t button) {
  if (iDomainPhase != DOMAIN_PHASE_REALM_CHOICE || !home_valid()) return 0;
  const int c = card == 2 ? 2 : 1;
  const int regent = 2 * HomeRealm - 2 + c;
  if (button == 3) {
    OpenRealmDescription(HomeRealm);
    return 0;
  }
  if (button == 1) {
    flash_card_button(c, 1);
    if (ValidRegent(regent)) domain_screen().ShowStatCard(regents[regent].character_id, HomeRealm);
    return 0;
  }
  if (button == 2) {
    if (network_game() && net_session().RealmPlayerId(HomeRealm) != -1) return 0;
    flash_card_button(c, 2);
    iRegentCard = c;
    ChooseRealm();
  }
  return 0;
}

void ChooseRealm() {
  sound().stop_all();
  if (network_game()) {
    // The realm is claimed first (a refused claim leaves the choice open);
    // the game starts once every player holds a realm, checked each frame
    // of the wait (RealmRosterTick).
    NetSession& n = net_session();
    if (!n.DoMultiRealmStuff(HomeRealm, iRegentCard == 2 ? 2 : 1)) {
      sound().resume_music();
      return;
    }
    ClearItemFlags(MENU_GAME_ICON, 0, MF_HIDDEN);
    g_roster_wait = true;
    if (!RealmRosterTick()) n.ShowPlayerRoster();
    sound().resume_music();
    return;
  }
  ClearAllSiteMarks();
  retire_sites_of(HomeRealm);
  // The realm is chosen: the game icon shows again.
  ClearItemFlags(MENU_GAME_ICON, 0, MF_HIDDEN);
  ConfirmRealmChoice();
  sound().resume_music();
}

bool RealmRosterTick() {
  if (!g_roster_wait) return false;
  if (!network_game()) {
    g_roster_wait = false;
    return false;
  }
  NetSession& n = net_session();
  n.LookForMessages();
  if (!n.AllPlayersHaveRealms()) return false;
  g_roster_wait = false;
  // A claim may have come before this machine read the initial conditions,
  // which cleared its mark: every player's realm is marked again.
  for (int r = 1; r < MATRIX_COLUMNS; ++r)
    if (n.IsNetworkRealm(r)) realm[r].set_player_held(1);
  ResetSitesForPlayers();
  ConfirmRealmChoice();
  return true;
}

bool RealmRosterWaiting() { return g_roster_wait; }

void ConfirmRealmChoice() {
  if (!home_valid()) return;
  // The regent of the chosen card rules and acts.
  const int regent = 2 * HomeRealm - 2 + (iRegentCard == 2 ? 2 : 1);
  if (ValidRegent(regent) && regents[regent].led_unit > 0) {
    realm[HomeRealm].set_regent(static_cast<uint32_t>(regent));
    ActingRegent = regent;
  } else {
    ActingRegent = static_cast<int32_t>(realm[HomeRealm].regent());
  }
  realm[HomeRealm].set_player_held(1);
  net_session().StartRandSeed();
  // The realm choice's pictures and card regions go.
  ReleaseRealmChoicePictures();
  del_regions(RegentCardButton, -1);
  // A network game's starting items.
  if (network_game() && iTurn == 0) {
    ResetItemPlacement();
    PlaceStartItems();
  }
  // Leader icons and stacks brought up to date.
  RefreshLeaderIcons();
  RegroupStacks();
  // The turn's state reset; no realm acts yet.
  reset_turn_words();
  ActingRealm = NO_ACTING_REALM;
  if (!network_game()) iTurn = 0;
  // The game begins: home provinces, an adventure site, music, the opening event.
  MarkHomeProvinces();
  fGameInProgress = 1;
  fRealmChosen = 1;
  NewAdventureSite();
  sound().resume_music();
  sound().play_music(5);
  CompactEventQueue();
  PostDomainEvent(1, 0, 0, 0);
  // The first report; the administration of turn 0 follows.
  fRefreshDomainScreen = 1;
  iPhaseAfterReport = DOMAIN_PHASE_START_TURN;
  iDomainPhase = DOMAIN_PHASE_REPORT;
  OpenAdvisors(0);
}

void ReleaseRealmChoicePictures() { g_choice_pics = ChoicePictures{}; }

namespace dv {
void reset_new_game_state() {
  RealmPicked = 0;
  iRegentCard = 1;
  g_choice_pics = ChoicePictures{};
  g_card_realm = 0;
  g_first_paint = true;
  give_back_description_items();
  dv::reset_adventure_sites_state();
  reset_site_screen_state();
}
}  // namespace dv
